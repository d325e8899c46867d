#pragma once

#include "Runtime/Foundation/Platform/PlatformSemaphore.h"

// Counting semaphore starting at 0. Signal and WaitForSignal from any thread;
// Reset only while no thread waits.
class Semaphore
{
public:
    Semaphore() { m_Platform.Create(); }
    ~Semaphore() { m_Platform.Destroy(); }
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Increments the count and wakes one waiter.
    void Signal() { m_Platform.Signal(); }
    // Waits until the count is positive, then decrements it.
    void WaitForSignal() { m_Platform.WaitForSignal(); }
    void Reset() { m_Platform.Reset(); }

private:
    PlatformSemaphore m_Platform;
};
