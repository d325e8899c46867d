/*
 * Builds the pthread mutex as recursive and destroys it with its owner.
 */
#include "Runtime/Foundation/Threads/Mutex.h"

PlatformMutex::PlatformMutex()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_Mutex, &attributes);
    // The mutex keeps its type after the attributes are destroyed.
    pthread_mutexattr_destroy(&attributes);
}

PlatformMutex::~PlatformMutex()
{
    pthread_mutex_destroy(&m_Mutex);
}
