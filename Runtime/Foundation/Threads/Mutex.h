/*
 * Layers a scope guard over a forwarding mutex class and a recursive pthread mutex, so guards may
 * nest on one thread.
 */
#pragma once

#include <pthread.h>

// Recursive mutex: the same thread may lock it again; every lock needs its unlock.
class PlatformMutex
{
public:
    PlatformMutex();
    ~PlatformMutex();
    PlatformMutex(const PlatformMutex&) = delete;
    PlatformMutex& operator=(const PlatformMutex&) = delete;

    void Lock() { pthread_mutex_lock(&m_Mutex); }
    void Unlock() { pthread_mutex_unlock(&m_Mutex); }
    // Also succeeds when the calling thread already holds the lock, and that success needs its own
    // Unlock.
    bool TryLock() { return pthread_mutex_trylock(&m_Mutex) == 0; }

private:
    pthread_mutex_t m_Mutex;
};

class Mutex
{
public:
    void Lock() { m_Platform.Lock(); }
    void Unlock() { m_Platform.Unlock(); }
    bool TryLock() { return m_Platform.TryLock(); }

private:
    PlatformMutex m_Platform;
};

// Locks for its own lifetime; it stores only a pointer, so the mutex must outlive it.
class ScopedMutexLock
{
public:
    explicit ScopedMutexLock(Mutex& mutex) : m_Mutex(&mutex) { m_Mutex->Lock(); }
    ~ScopedMutexLock() { m_Mutex->Unlock(); }
    ScopedMutexLock(const ScopedMutexLock&) = delete;
    ScopedMutexLock& operator=(const ScopedMutexLock&) = delete;

private:
    Mutex* m_Mutex;
};
