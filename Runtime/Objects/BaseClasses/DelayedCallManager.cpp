/*
 * Runs queued callbacks for objects once their time is due and releases the data that came with
 * them. Schedule turns a delay into an absolute time and inserts a node into m_Calls; Update walks
 * from the front and takes a due call out, or moves it to its next time, before running its
 * callback. That order, with the shared iterator m_Next, lets callbacks schedule, cancel or clear
 * during a walk. Objects are held by instance ID and looked up at run time, so a call can outlive
 * its object; then its cleanup runs without its callback.
 */
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"

#include <cfloat>
#include <iterator>
#include <utility>

#include "Runtime/Objects/BaseClasses/RendererBounds.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"

namespace
{
DelayedCallClockReader s_ClockReader = nullptr;

// The object of a call, without loading anything.
Object* FindLiveObject(int32_t instanceID)
{
    // ID 0 stands for no object. For it, and for an object that is gone, the result is null and
    // the callers skip the callback.
    if (instanceID == 0)
        return nullptr;
    InstanceIDMap* map = GetInstanceIDMap();
    return map != nullptr ? map->Find(instanceID) : nullptr;
}
} // namespace

void SetDelayedCallClockReader(DelayedCallClockReader reader)
{
    s_ClockReader = reader;
}

DelayedCallClocks ReadDelayedCallClocks()
{
    DelayedCallClocks clocks{0.0, 0.0, 0.0, 0};
    if (s_ClockReader != nullptr)
        s_ClockReader(clocks);
    return clocks;
}

DelayedCallManager::DelayedCallManager(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), m_Next(m_Calls.end()), m_UpdateCounter(0)
{
}

DelayedCallManager::~DelayedCallManager() = default;

void DelayedCallManager::CleanupBeforeDestroy()
{
    // The base clean-up empties the manager slot, so the queue is cleared first: callbacks and
    // cleanups that schedule or cancel still find the manager there.
    ClearAll();
    GlobalGameManager::CleanupBeforeDestroy();
}

void DelayedCallManager::Schedule(DelayedCallback* callback, int32_t object, void* userData,
                                  DelayedCallCleanup* cleanup, int32_t mode, float delay, float repeatRate)
{
    const DelayedCallClocks clocks = ReadDelayedCallClocks();
    // With both clock bits set the earlier clock wins: fixed time 4.98 and frame time 5.01 give a
    // base of 4.98. With neither bit the delay counts from the active clock.
    double base = DBL_MAX;
    if ((mode & kDelayedCallFixedClock) != 0)
        base = clocks.fixedTime;
    if ((mode & kDelayedCallFrameClock) != 0 && clocks.frameTime < base)
        base = clocks.frameTime;
    if ((mode & (kDelayedCallFixedClock | kDelayedCallFrameClock)) == 0)
        base = clocks.activeTime;

    DelayedCall call;
    call.time = static_cast<double>(delay) + base;
    // Scheduled in frame 7 with the next-frame bit, the call gets frame 8 and Update passes it
    // over while the frame count is still 7.
    call.frame = (mode & kDelayedCallNextFrame) != 0 ? clocks.frameCount + 1 : -1;
    call.repeatRate = repeatRate;
    call.repeat = repeatRate != 0.0f;
    call.userData = userData;
    call.callback = callback;
    call.cleanup = cleanup;
    call.object = object;
    call.mode = mode;
    // Update raises the counter before its walk, so a call scheduled by a callback carries the
    // running update's number and is recognised there.
    call.stamp = m_UpdateCounter;
    if (!m_SpareNode.empty())
    {
        m_SpareNode.value() = call;
        m_Calls.insert(std::move(m_SpareNode));
    }
    else
    {
        m_Calls.insert(call);
    }
}

void DelayedCallManager::Update(int modeMask)
{
    const DelayedCallClocks clocks = ReadDelayedCallClocks();
    const double now = clocks.activeTime;
    ++m_UpdateCounter;

    Container::iterator at = m_Calls.begin();
    while (at != m_Calls.end() && at->time <= now)
    {
        // Kept in a member, not a local, because a callback may cancel the very call that comes
        // next; CancelMatching and ClearAll then move m_Next on.
        m_Next = std::next(at);
        const DelayedCall& queued = *at;
        // A call that may not run in this pass stays queued, and the walk goes on, since later
        // entries can have other modes.
        if ((queued.mode & modeMask) == 0 || queued.stamp == m_UpdateCounter ||
            queued.frame > clocks.frameCount)
        {
            at = m_Next;
            continue;
        }

        // Copied because the callback may cancel its own queued node, which would leave the
        // reference dangling.
        const DelayedCall call = queued;
        Object* object = FindLiveObject(call.object);
        if (object != nullptr && call.repeat)
        {
            // The same node goes back in at its new time: a repeating call
            // costs no allocation per run.
            Container::node_type node = m_Calls.extract(at);
            // Counted from the due time, not from now, so lateness does not add up: due at 10.0
            // with rate 0.5 and run at 10.02, the next time is 10.5.
            node.value().time += node.value().repeatRate;
            if ((call.mode & kDelayedCallNextFrame) != 0)
                node.value().frame = clocks.frameCount + 1;
            // Repeats usually land at the back: that insertion needs no search.
            if (m_Calls.empty() || !(node.value() < *m_Calls.rbegin()))
                m_Calls.insert(m_Calls.end(), std::move(node));
            else
                m_Calls.insert(std::move(node));
            // The call is already queued again, so its callback can cancel it; the cleanup then
            // releases userData while the callback is still running.
            call.callback(object, call.userData);
        }
        else
        {
            // The node is kept for the next call scheduled: a call that
            // schedules its successor (a coroutine step) allocates nothing.
            if (m_SpareNode.empty())
                m_SpareNode = m_Calls.extract(at);
            else
                m_Calls.erase(at);
            // The call has left the queue, so a cancel from inside the callback cannot run its
            // cleanup a second time.
            if (object != nullptr)
                call.callback(object, call.userData);
            if (call.cleanup != nullptr)
                call.cleanup(call.userData);
        }
        at = m_Next;
    }
    m_Next = m_Calls.end();
}

template <class Match> void DelayedCallManager::CancelMatching(const Match& match)
{
    // The removed calls leave the queue before any cleanup runs, so a cleanup
    // that schedules or cancels finds the queue consistent.
    Container removed;
    for (Container::iterator at = m_Calls.begin(); at != m_Calls.end();)
    {
        if (!match(*at))
        {
            ++at;
            continue;
        }
        // An update in progress would continue at m_Next, so it must step past a node that is
        // about to leave the queue.
        if (at == m_Next)
            ++m_Next;
        Container::iterator following = std::next(at);
        // Nodes arrive in queue order, so the end hint fits and the cleanups below run in time
        // order.
        removed.insert(removed.end(), m_Calls.extract(at));
        at = following;
    }
    for (const DelayedCall& call : removed)
    {
        if (call.cleanup != nullptr)
            call.cleanup(call.userData);
    }
}

void DelayedCallManager::CancelDelayedCalls(int32_t object, DelayedCallback* callback,
                                            DelayedCallPredicate* predicate, void* argument)
{
    CancelMatching(
        [=](const DelayedCall& call)
        {
            // The predicate is asked last, so it sees userData belonging to this object and
            // callback alone.
            return call.object == object && call.callback == callback &&
                   (predicate == nullptr || predicate(call.userData, argument));
        });
}

void DelayedCallManager::CancelDelayedCallsOfEither(int32_t object, DelayedCallback* callbackA,
                                                    DelayedCallback* callbackB)
{
    CancelMatching(
        [=](const DelayedCall& call)
        { return call.object == object && (call.callback == callbackA || call.callback == callbackB); });
}

bool DelayedCallManager::HasDelayedCall(int32_t object, DelayedCallback* callback,
                                        DelayedCallPredicate* predicate, void* argument) const
{
    // The queue is ordered by time alone, so finding an object's call takes a walk over all
    // entries.
    for (const DelayedCall& call : m_Calls)
    {
        if (call.object == object && call.callback == callback &&
            (predicate == nullptr || predicate(call.userData, argument)))
            return true;
    }
    return false;
}

void DelayedCallManager::ClearAll()
{
    // Taken out first so that an update in progress stops and calls scheduled
    // by these callbacks are cleared in the next round instead of being
    // dropped without their cleanup.
    while (!m_Calls.empty())
    {
        Container calls;
        calls.swap(m_Calls);
        // Swapping moved the nodes into the local container; m_Next must not go on pointing at one
        // of them.
        m_Next = m_Calls.end();
        for (const DelayedCall& call : calls)
        {
            if ((call.mode & kDelayedCallRunOnClear) != 0)
            {
                if (Object* object = FindLiveObject(call.object))
                    call.callback(object, call.userData);
            }
            if (call.cleanup != nullptr)
                call.cleanup(call.userData);
        }
    }
    m_Next = m_Calls.end();
}

void DelayedCallManager::RegisterClass()
{
    RegisterBaseClassIfNeeded(GlobalGameManager::kClassID);
    RegisterObjectClass(kClassID, GlobalGameManager::kClassID, "DelayedCallManager",
                        sizeof(DelayedCallManager), &ProduceObjectOfClass<DelayedCallManager>, false);
}

DelayedCallManager& GetDelayedCallManager()
{
    return static_cast<DelayedCallManager&>(GetGameManagerFromSlot(kDelayedCallManagerSlot));
}

DelayedCallManager* GetDelayedCallManagerPtr()
{
    return static_cast<DelayedCallManager*>(GetGameManagerPtrFromSlot(kDelayedCallManagerSlot));
}

void ScheduleDelayedCall(DelayedCallback* callback, int32_t object, void* userData,
                         DelayedCallCleanup* cleanup, int32_t mode, float delay, float repeatRate)
{
    GetDelayedCallManager().Schedule(callback, object, userData, cleanup, mode, delay, repeatRate);
}

namespace
{
void DestroyDelayedObject(Object* object, void*)
{
    DestroyObjectImmediate(object, 0);
}
} // namespace

void DestroyObjectDelayed(Object* object, float delay)
{
    constexpr int32_t kDestroyDelayedMode =
        kDelayedCallRunOnClear | kDelayedCallFrameClock | kDelayedCallFixedClock;
    // A null object is queued under ID 0, which finds nothing when due, so the call lapses without
    // effect.
    ScheduleDelayedCall(&DestroyDelayedObject, object != nullptr ? object->GetInstanceID() : 0, nullptr,
                        nullptr, kDestroyDelayedMode, delay, 0.0f);
}
