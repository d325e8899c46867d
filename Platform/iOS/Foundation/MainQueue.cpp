/*
 * Queues tasks from any thread and runs them on the main thread together with the registered
 * run-loop sources. One shared state holds both lists behind a mutex; each function copies or
 * swaps out what it needs under the lock and calls tasks and sources only after releasing it, so
 * they may queue more work. A turn runs tasks, then sources, and if neither did anything it blocks
 * once and repeats the pass.
 */
#include "Platform/iOS/Foundation/MainQueue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace ios
{
namespace
{
const std::thread::id s_MainThread = std::this_thread::get_id();

struct MainQueueState
{
    std::mutex mutex;
    std::condition_variable wakeUp;
    std::deque<std::function<void()>> tasks;
    std::vector<const RunLoopSource*> sources;
};

MainQueueState& State()
{
    // Allocated once and not destroyed, so threads that still queue tasks while the program exits
    // find it intact.
    static MainQueueState* state = new MainQueueState();
    return *state;
}
} // namespace

bool IsMainThread()
{
    return std::this_thread::get_id() == s_MainThread;
}

void DispatchAsyncMain(std::function<void()> task)
{
    MainQueueState& state = State();
    std::vector<const RunLoopSource*> sources;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.tasks.push_back(std::move(task));
        sources = state.sources;
    }
    // The condition variable reaches a main thread waiting without sources; wake() below reaches
    // one blocked inside a source's own wait.
    state.wakeUp.notify_all();
    for (const RunLoopSource* source : sources)
        source->wake();
}

void AddMainRunLoopSource(const RunLoopSource* source)
{
    MainQueueState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    for (const RunLoopSource* known : state.sources)
    {
        // A second entry would advance the source twice in each turn.
        if (known == source)
            return;
    }
    state.sources.push_back(source);
}

namespace
{
bool RunQueuedTasks(MainQueueState& state)
{
    // Only the tasks queued before this turn run now; tasks they queue wait for
    // the next turn, as on a serial queue drained once per run-loop pass.
    std::unique_lock<std::mutex> lock(state.mutex);
    // An empty pass allocates nothing (a new deque would).
    if (state.tasks.empty())
        return false;
    std::deque<std::function<void()>> tasks;
    tasks.swap(state.tasks);
    lock.unlock();
    for (std::function<void()>& task : tasks)
        task();
    return !tasks.empty();
}

bool PerformSources(MainQueueState& state)
{
    std::vector<const RunLoopSource*> sources;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        sources = state.sources;
    }
    bool any = false;
    // perform() stands left of || so that a source is advanced even after an earlier one reported
    // work.
    for (const RunLoopSource* source : sources)
        any = source->perform() || any;
    return any;
}
} // namespace

bool MainRunLoopSourcesBusy()
{
    MainQueueState& state = State();
    std::vector<const RunLoopSource*> sources;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        sources = state.sources;
    }
    for (const RunLoopSource* source : sources)
    {
        if (source->busy != nullptr && source->busy())
            return true;
    }
    return false;
}

bool RunMainLoopOnce(double timeoutSeconds)
{
    MainQueueState& state = State();
    bool ran = RunQueuedTasks(state);
    ran = PerformSources(state) || ran;
    // With a timeout of 0 the call is a single pass that does not block.
    if (ran || timeoutSeconds <= 0.0)
        return ran;

    const RunLoopSource* waitSource = nullptr;
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        if (!state.tasks.empty())
        {
            // Queued since the first pass (by a source, or another thread):
            // run it now, without the lock the tasks take themselves.
            lock.unlock();
            const bool tasksRan = RunQueuedTasks(state);
            return PerformSources(state) || tasksRan;
        }
        // Only the first source is waited on; further ones are advanced after its wait returns.
        if (!state.sources.empty())
            waitSource = state.sources.front();
        else
            state.wakeUp.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                  [&] { return !state.tasks.empty(); });
    }
    if (waitSource != nullptr)
        waitSource->wait(timeoutSeconds);
    ran = RunQueuedTasks(state);
    return PerformSources(state) || ran;
}
} // namespace ios
