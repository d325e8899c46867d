#pragma once

#include <semaphore.h>

// Counting semaphore of the platform, starting at count 0. Signal and
// WaitForSignal may be called from any thread; Create, Destroy and Reset only
// by the owner while no thread waits on it.
class PlatformSemaphore
{
public:
    void Create();
    void Destroy();
    void Signal();
    // Waits without a time-out; interrupted waits resume.
    void WaitForSignal();
    // Brings the count back to 0.
    void Reset();

private:
    sem_t m_Semaphore;
    bool m_Created = false;
};
