#include "Runtime/Foundation/Platform/PlatformSemaphore.h"

#include <cerrno>

void PlatformSemaphore::Create()
{
    sem_init(&m_Semaphore, 0, 0);
    m_Created = true;
}

void PlatformSemaphore::Destroy()
{
    if (!m_Created)
        return;
    sem_destroy(&m_Semaphore);
    m_Created = false;
}

void PlatformSemaphore::Signal()
{
    sem_post(&m_Semaphore);
}

void PlatformSemaphore::WaitForSignal()
{
    while (sem_wait(&m_Semaphore) != 0 && errno == EINTR)
    {
    }
}

void PlatformSemaphore::Reset()
{
    // Draining instead of destroying and re-creating: a thread that is still
    // inside WaitForSignal would otherwise be left on a destroyed semaphore.
    while (sem_trywait(&m_Semaphore) == 0)
    {
    }
}
