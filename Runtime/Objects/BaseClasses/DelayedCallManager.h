#pragma once

#include <cstdint>
#include <set>

#include "Runtime/Objects/BaseClasses/GameManager.h"
#include "Runtime/Foundation/Memory/LabelledAllocator.h"

// Mode bits of a delayed call: which clock its delay is measured on and which
// updates may run it.
enum DelayedCallMode : int32_t
{
    kDelayedCallFixedClock = 1,  // fixed-step clock; runs in updates with bit 1 (after each fixed step)
    kDelayedCallFrameClock = 2,  // frame clock; runs in updates with bit 2 (after the scripts' updates)
    kDelayedCallFrameStart = 4,  // runs in updates with bit 4 (at the start of the frame)
    kDelayedCallNextFrame = 8,   // not before the next frame
    kDelayedCallAfterLoad = 16,  // runs in the update after a scene load has completed
    kDelayedCallEndOfFrame = 32, // runs in the end-of-frame update, after rendering
    kDelayedCallRunOnClear = 64, // clearing the manager still runs it for a live object
};

typedef void DelayedCallback(Object* object, void* userData);
typedef void DelayedCallCleanup(void* userData);
typedef bool DelayedCallPredicate(void* userData, void* argument);

struct DelayedCall
{
    double time;      // due when the active clock reaches it
    int32_t frame;    // first frame count it may run in; -1 for any
    float repeatRate; // added to time after each run of a repeating call
    bool repeat;      // repeatRate != 0
    void* userData;
    DelayedCallback* callback;
    DelayedCallCleanup* cleanup; // releases userData when the call leaves the queue; may be null
    int32_t object;              // instance ID of the object the call belongs to
    int32_t mode;                // DelayedCallMode bits
    int32_t stamp;               // the manager's update counter when it was scheduled

    // Equal times keep their scheduling order (insertion after equal keys).
    bool operator<(const DelayedCall& other) const { return time < other.time; }
};

// The clocks the queue is measured on, read from the time manager, which
// lives with the player. It installs its reader when it starts and removes it
// when it goes; without a reader every clock reads 0 and the frame count 0.
struct DelayedCallClocks
{
    double fixedTime;  // the fixed-step clock
    double frameTime;  // the frame clock
    double activeTime; // the clock of the step in progress
    int32_t frameCount;
};
typedef void (*DelayedCallClockReader)(DelayedCallClocks& clocks);
void SetDelayedCallClockReader(DelayedCallClockReader reader);
DelayedCallClocks ReadDelayedCallClocks();

// The engine's timer queue (game-manager slot 8): calls scheduled for an
// object at a time, optionally repeating, run by the player loop in the
// update whose mask shares a bit with their mode. Coroutines, delayed
// destruction, invocations and web-request completions run through it.
//
// Main thread only; no locks. Callbacks may schedule and cancel calls while an
// update runs; a call scheduled during an update waits for a later update.
class DelayedCallManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = 98;
    typedef std::multiset<DelayedCall, std::less<DelayedCall>, LabelledAllocator<DelayedCall, kMemManager>>
        Container;

    DelayedCallManager(MemoryLabel label, CreationMode mode);
    // Frees every queued call without running cleanups.
    ~DelayedCallManager() override;

    // ClearAll, then the game-manager clean-up that empties the slot.
    void CleanupBeforeDestroy() override;
    int GetClassID() const override { return kClassID; }

    virtual void Update(int modeMask);

    // The passes of the player loop.
    void UpdateFrameStart() { Update(kDelayedCallFrameStart); }
    void UpdateFixedStep() { Update(kDelayedCallFixedClock); }
    void UpdateAfterScripts() { Update(kDelayedCallFrameClock); }
    void UpdateEndOfFrame() { Update(kDelayedCallEndOfFrame); }
    void UpdateAfterLoad() { Update(kDelayedCallAfterLoad); }

    void Schedule(DelayedCallback* callback, int32_t object, void* userData, DelayedCallCleanup* cleanup,
                  int32_t mode, float delay, float repeatRate);
    // Removes every call of the object with that callback for which the
    // predicate (when given) holds, running their cleanups, not their callbacks.
    void CancelDelayedCalls(int32_t object, DelayedCallback* callback,
                            DelayedCallPredicate* predicate = nullptr, void* argument = nullptr);
    void CancelDelayedCallsOfEither(int32_t object, DelayedCallback* callbackA, DelayedCallback* callbackB);
    bool HasDelayedCall(int32_t object, DelayedCallback* callback, DelayedCallPredicate* predicate = nullptr,
                        void* argument = nullptr) const;
    // Runs the callbacks of run-on-clear calls of live objects and every
    // cleanup, in time order, then empties the queue.
    void ClearAll();

    size_t GetQueuedCallCount() const { return m_Calls.size(); }
    const Container& GetQueuedCalls() const { return m_Calls; }
    int32_t GetUpdateCounter() const { return m_UpdateCounter; }

    static void RegisterClass();

private:
    template <class Match> void CancelMatching(const Match& match);

    Container m_Calls;
    Container::iterator m_Next;
    Container::node_type m_SpareNode; // one freed node, reused by the next Schedule
    int32_t m_UpdateCounter;
};

// The manager of game-manager slot 8; the Ptr form is null before it exists.
DelayedCallManager& GetDelayedCallManager();
DelayedCallManager* GetDelayedCallManagerPtr();

void ScheduleDelayedCall(DelayedCallback* callback, int32_t object, void* userData,
                         DelayedCallCleanup* cleanup, int32_t mode, float delay, float repeatRate);
