#pragma once

// A lock with a condition to wait on. lock and unlock make it usable with
// std::lock_guard; wait runs with the lock held, gives it up while it waits
// and holds it again when it returns. signal wakes one waiter, broadcast
// every waiter. Any thread.

#include <condition_variable>
#include <mutex>

namespace ios
{
class NSCondition
{
public:
    NSCondition() = default;
    NSCondition(const NSCondition&) = delete;
    NSCondition& operator=(const NSCondition&) = delete;

    void lock() { m_Mutex.lock(); }
    void unlock() { m_Mutex.unlock(); }
    // May return without a signal: callers wait in a loop over their predicate.
    void wait()
    {
        std::unique_lock<std::mutex> held(m_Mutex, std::adopt_lock);
        m_Condition.wait(held);
        held.release();
    }
    void signal() { m_Condition.notify_one(); }
    void broadcast() { m_Condition.notify_all(); }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
};
} // namespace ios
