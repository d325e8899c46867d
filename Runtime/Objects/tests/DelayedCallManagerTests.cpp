/*
 * Tests the delayed call manager with a clock that stands still until a test moves it. The fixture
 * puts a fresh manager into its global slot and installs a clock reader that returns s_Clocks, so
 * the free ScheduleDelayedCall queues into that manager at known times. Each queued call carries a
 * pointer to a CallTag, and the callbacks write that tag's name into s_Journal. A test schedules
 * calls, moves the clocks, runs an update pass and compares the journal, which shows both what ran
 * and in which order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/tests/SceneTestUtilities.h"

namespace
{
DelayedCallClocks s_Clocks;

void ReadFakeClocks(DelayedCallClocks& clocks)
{
    clocks = s_Clocks;
}

// What the calls did, in order.
std::vector<std::string> s_Journal;

// Passed as the user data of a call. The queue holds the bare pointer, so a tag has to outlive its
// queue entry: the cleanup still reads the name from it.
struct CallTag
{
    const char* name;
    // Runs inside the callback, after the call is journalled, so a test can schedule, cancel or
    // destroy in the middle of an update pass. Empty means the call just records itself.
    std::function<void()> action;
};

void RecordCall(Object*, void* userData)
{
    CallTag* tag = static_cast<CallTag*>(userData);
    s_Journal.push_back(std::string("call ") + tag->name);
    if (tag->action)
        tag->action();
}

// A second callback address, which lets the cancelling tests tell calls apart by function. It
// ignores the tag's action.
void OtherCall(Object*, void* userData)
{
    s_Journal.push_back(std::string("other ") + static_cast<CallTag*>(userData)->name);
}

void RecordCleanup(void* userData)
{
    s_Journal.push_back(std::string("cleanup ") + static_cast<CallTag*>(userData)->name);
}

// Predicate for searching and cancelling: it sees the user data of a queued call, so it can select
// by tag name. The second argument is unused.
bool NameStartsWithA(void* userData, void*)
{
    return static_cast<CallTag*>(userData)->name[0] == 'a';
}

class DelayedCallManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Clocks = DelayedCallClocks{0.0, 0.0, 0.0, 1};
        s_Journal.clear();
        SetDelayedCallClockReader(&ReadFakeClocks);
        m_Manager = static_cast<DelayedCallManager*>(AllocateInstanceID(
            ProduceObjectOfClass<DelayedCallManager>(kMemBaseObject, kCreationModeRegister)));
        // Read before the slot is overwritten, so that TearDown can put the earlier manager back.
        m_PreviousManager = GetGameManagerPtrFromSlot(kDelayedCallManagerSlot);
        SetGameManagerInSlot(kDelayedCallManagerSlot, m_Manager);
        m_Owner = MakeGameObject("owner");
    }

    void TearDown() override
    {
        DestroyObjectImmediate(m_Manager, 0);
        SetGameManagerInSlot(kDelayedCallManagerSlot, m_PreviousManager);
        // Null when the test has destroyed the owner itself; such a test must reset m_Owner, or
        // the object would be destroyed twice here.
        if (m_Owner != nullptr)
            DestroyObjectImmediate(m_Owner, 0);
        SetDelayedCallClockReader(nullptr);
    }

    // Queues RecordCall for the owner object with RecordCleanup as its cleanup. A repeat rate of 0
    // gives a call that leaves the queue after running once.
    void Schedule(CallTag& tag, int mode, float delay = 0.0f, float repeatRate = 0.0f)
    {
        ScheduleDelayedCall(&RecordCall, m_Owner->GetInstanceID(), &tag, &RecordCleanup, mode, delay,
                            repeatRate);
    }

    // Moves every clock to `time` and starts a new frame.
    void NextFrame(double time)
    {
        s_Clocks.fixedTime = s_Clocks.frameTime = s_Clocks.activeTime = time;
        ++s_Clocks.frameCount;
    }

    // Swapping leaves s_Journal empty, so each check sees just what happened since the previous
    // one.
    std::vector<std::string> TakeJournal()
    {
        std::vector<std::string> journal;
        journal.swap(s_Journal);
        return journal;
    }

    DelayedCallManager* m_Manager = nullptr;
    GameManager* m_PreviousManager = nullptr;
    GameObject* m_Owner = nullptr;
};
} // namespace

// Mode 7 is 1 | 2 | 4, so it runs in the passes with masks 4, 1 and 2, while mode 32 runs in the
// end of frame pass alone. With mask 2 the journal holds mode 2 and then mode 7, each followed by
// its cleanup.
TEST_F(DelayedCallManagerTest, EachPassRunsTheCallsWhoseModeSharesABitWithItsMask)
{
    struct PassCase
    {
        void (*pass)(DelayedCallManager&);
        int mask;
    };
    const PassCase passes[] = {{[](DelayedCallManager& m) { m.UpdateFrameStart(); }, 4},
                               {[](DelayedCallManager& m) { m.UpdateFixedStep(); }, 1},
                               {[](DelayedCallManager& m) { m.UpdateAfterScripts(); }, 2},
                               {[](DelayedCallManager& m) { m.UpdateEndOfFrame(); }, 32},
                               {[](DelayedCallManager& m) { m.UpdateAfterLoad(); }, 16}};
    const int modes[] = {1, 2, 4, 7, 16, 32};
    for (const PassCase& pass : passes)
    {
        SCOPED_TRACE(pass.mask);
        std::vector<std::string> names;
        for (int mode : modes)
            names.push_back("mode " + std::to_string(mode));
        // Tags point into the strings of names, and the queue points at the tags. Both vectors are
        // therefore filled completely before anything is scheduled, since growing them later would
        // move their elements.
        std::vector<CallTag> tags;
        for (const std::string& name : names)
            tags.push_back(CallTag{name.c_str(), nullptr});
        for (size_t i = 0; i < tags.size(); ++i)
            Schedule(tags[i], modes[i]);

        pass.pass(*m_Manager);
        std::vector<std::string> expected;
        for (size_t i = 0; i < tags.size(); ++i)
        {
            if ((modes[i] & pass.mask) != 0)
            {
                expected.push_back("call " + names[i]);
                expected.push_back("cleanup " + names[i]);
            }
        }
        EXPECT_EQ(expected, TakeJournal());
        // The calls of other modes are still queued and refer to tags that die with this
        // iteration, so they must leave now. The cleanups this journals are thrown away.
        m_Manager->ClearAll();
        TakeJournal();
    }
}

TEST_F(DelayedCallManagerTest, ScheduledTimeIsMeasuredOnTheClockOfTheMode)
{
    s_Clocks = DelayedCallClocks{1.0, 2.0, 3.0, 1};
    struct TimeCase
    {
        int mode;
        double expected;
    };
    // With a delay of 0.5, mode 1 gives 1.0 + 0.5 = 1.5 and mode 2 gives 2.0 + 0.5 = 2.5. Mode 3
    // has both bits and gives 1.5, so bit 1 decides the clock. Modes 32 and 8 use the third clock:
    // 3.0 + 0.5 = 3.5.
    const TimeCase cases[] = {{1, 1.5}, {2, 2.5}, {3, 1.5}, {32, 3.5}, {8, 3.5}};
    for (const TimeCase& c : cases)
    {
        CallTag tag{"t", nullptr};
        Schedule(tag, c.mode, 0.5f);
        ASSERT_EQ(1u, m_Manager->GetQueuedCallCount());
        EXPECT_DOUBLE_EQ(c.expected, m_Manager->GetQueuedCalls().begin()->time) << "mode " << c.mode;
        // Bit 8 stores the frame to wait for, the current frame 1 plus 1. Without that bit the
        // entry holds -1.
        EXPECT_EQ((c.mode & 8) != 0 ? 2 : -1, m_Manager->GetQueuedCalls().begin()->frame);
        m_Manager->ClearAll();
    }
}

TEST_F(DelayedCallManagerTest, ANextFrameCallRunsInTheNextFramesUpdateOnly)
{
    CallTag tag{"coroutine", nullptr};
    // Mode 10 is 8 | 2: run after scripts, but not before the next frame. Scheduled in frame 1 it
    // waits for frame 2, although its delay of 0 has already passed.
    Schedule(tag, 10);
    m_Manager->UpdateAfterScripts();
    EXPECT_TRUE(TakeJournal().empty()) << "due, but its frame has not come";
    NextFrame(0.05);
    m_Manager->UpdateAfterScripts();
    EXPECT_EQ((std::vector<std::string>{"call coroutine", "cleanup coroutine"}), TakeJournal());
}

TEST_F(DelayedCallManagerTest, CallsDueAtTheSameTimeRunInSchedulingOrder)
{
    CallTag first{"first", nullptr}, second{"second", nullptr}, early{"early", nullptr};
    Schedule(first, 2, 0.5f);
    Schedule(second, 2, 0.5f);
    // Scheduled last but due first, at 0.25. The two calls at 0.5 tie, and the tie keeps the order
    // in which they were scheduled.
    Schedule(early, 2, 0.25f);
    NextFrame(1.0);
    m_Manager->UpdateAfterScripts();
    EXPECT_EQ((std::vector<std::string>{"call early", "cleanup early", "call first", "cleanup first",
                                        "call second", "cleanup second"}),
              TakeJournal());
}

// The next due time is the previous due time plus the rate, not the current time plus the rate.
// With frames of 0.05 and a rate of 0.01 the call is due at 0.01, 0.02 and 0.03 after the three
// updates, so it lags by 0.04, 0.08 and 0.12. Being overdue does not make it run twice in one
// update.
TEST_F(DelayedCallManagerTest, ARepeatingCallRunsOncePerUpdateAndDriftsBehindTheClock)
{
    CallTag tag{"repeat", nullptr};
    Schedule(tag, 2, 0.0f, 0.01f);
    for (int frame = 1; frame <= 3; ++frame)
    {
        NextFrame(0.05 * frame);
        m_Manager->UpdateAfterScripts();
        EXPECT_EQ(std::vector<std::string>{"call repeat"}, TakeJournal());
        ASSERT_EQ(1u, m_Manager->GetQueuedCallCount());
        const double time = m_Manager->GetQueuedCalls().begin()->time;
        // The rate is passed as a float, so 0.01 is not exact once widened to double; the
        // tolerance absorbs that.
        EXPECT_NEAR(0.01 * frame, time, 1e-7);
        EXPECT_NEAR(0.04 * frame, 0.05 * frame - time, 1e-7);
    }
    m_Manager->ClearAll();
    EXPECT_EQ(std::vector<std::string>{"cleanup repeat"}, TakeJournal())
        << "the cleanup runs once, when it leaves";
}

TEST_F(DelayedCallManagerTest, ACallWhoseObjectIsGoneRunsOnlyItsCleanup)
{
    CallTag tag{"orphan", nullptr};
    Schedule(tag, 2, 0.5f);
    DestroyObjectImmediate(m_Owner, 0);
    m_Owner = nullptr;
    NextFrame(1.0);
    m_Manager->UpdateAfterScripts();
    EXPECT_EQ(std::vector<std::string>{"cleanup orphan"}, TakeJournal());
    EXPECT_EQ(0u, m_Manager->GetQueuedCallCount());
}

TEST_F(DelayedCallManagerTest, ACallScheduledByACallbackWaitsForALaterUpdate)
{
    CallTag inner{"inner", nullptr};
    // The negative delay makes the inner call overdue as soon as it is queued. It still has to
    // wait, otherwise a callback that schedules itself again could keep one update running
    // forever.
    CallTag outer{"outer", [&] { Schedule(inner, 2, -1.0f); }};
    Schedule(outer, 2);
    m_Manager->UpdateAfterScripts();
    EXPECT_EQ((std::vector<std::string>{"call outer", "cleanup outer"}), TakeJournal());
    m_Manager->UpdateAfterScripts();
    EXPECT_EQ((std::vector<std::string>{"call inner", "cleanup inner"}), TakeJournal());
}

TEST_F(DelayedCallManagerTest, CancellingTheNextCallFromACallbackContinuesAfterIt)
{
    CallTag victim{"victim", nullptr}, last{"last", nullptr};
    // Cancels by OtherCall, which matches the victim but neither the canceller nor the last call.
    // The victim is the entry the running pass would visit next, so the pass must not hold on to
    // it.
    CallTag canceller{"canceller",
                      [&] { m_Manager->CancelDelayedCalls(m_Owner->GetInstanceID(), &OtherCall); }};
    Schedule(canceller, 2, 0.1f);
    ScheduleDelayedCall(&OtherCall, m_Owner->GetInstanceID(), &victim, &RecordCleanup, 2, 0.2f, 0.0f);
    Schedule(last, 2, 0.3f);
    NextFrame(1.0);
    m_Manager->UpdateAfterScripts();
    // Cancelling runs the victim's cleanup at once, inside the callback, so it appears before the
    // canceller's own cleanup.
    EXPECT_EQ((std::vector<std::string>{"call canceller", "cleanup victim", "cleanup canceller", "call last",
                                        "cleanup last"}),
              TakeJournal());
}

TEST_F(DelayedCallManagerTest, CancellingMatchesObjectCallbackAndPredicate)
{
    const int32_t owner = m_Owner->GetInstanceID();
    CallTag a1{"a1", nullptr}, b1{"b1", nullptr}, a2{"a2", nullptr};
    Schedule(a1, 2, 1.0f);
    Schedule(b1, 2, 2.0f);
    // Starts with 'a' like a1 but has another callback, so cancelling RecordCall with the
    // predicate must leave it alone. b1 has the right callback and fails the predicate.
    ScheduleDelayedCall(&OtherCall, owner, &a2, &RecordCleanup, 2, 3.0f, 0.0f);

    EXPECT_TRUE(m_Manager->HasDelayedCall(owner, &RecordCall, &NameStartsWithA, nullptr));
    EXPECT_FALSE(m_Manager->HasDelayedCall(owner + 2, &RecordCall));
    // No call was queued for this ID, so nothing leaves; the journal below holds the cleanup of a1
    // alone.
    m_Manager->CancelDelayedCalls(owner + 2, &RecordCall);
    m_Manager->CancelDelayedCalls(owner, &RecordCall, &NameStartsWithA, nullptr);
    EXPECT_EQ(std::vector<std::string>{"cleanup a1"}, TakeJournal());
    EXPECT_FALSE(m_Manager->HasDelayedCall(owner, &RecordCall, &NameStartsWithA, nullptr));

    m_Manager->CancelDelayedCallsOfEither(owner, &RecordCall, &OtherCall);
    EXPECT_EQ((std::vector<std::string>{"cleanup b1", "cleanup a2"}), TakeJournal());
    EXPECT_EQ(0u, m_Manager->GetQueuedCallCount());
}

TEST_F(DelayedCallManagerTest, ClearingRunsDelayedDestructionsOfLiveObjectsAndEveryCleanup)
{
    GameObject* doomed = MakeGameObject("doomed");
    const int32_t doomedID = doomed->GetInstanceID();
    CallTag destroy{"destroy", [&] { DestroyObjectImmediate(doomed, 0); }};
    CallTag plain{"plain", nullptr}, orphan{"orphan", nullptr};
    // Mode 67 is 64 | 2 | 1. Bit 64 makes ClearAll run the call instead of dropping it, provided
    // its object still exists.
    ScheduleDelayedCall(&RecordCall, doomedID, &destroy, &RecordCleanup, 67, 5.0f, 0.0f);
    Schedule(plain, 2, 1.0f);
    // The offset gives an ID with no live object behind it, so even with bit 64 just the cleanup
    // runs.
    ScheduleDelayedCall(&RecordCall, doomedID + 1000000, &orphan, &RecordCleanup, 67, 2.0f, 0.0f);

    m_Manager->ClearAll();
    EXPECT_EQ(
        (std::vector<std::string>{"cleanup plain", "cleanup orphan", "call destroy", "cleanup destroy"}),
        TakeJournal());
    EXPECT_EQ(nullptr, DereferenceInstanceID(doomedID));
    EXPECT_EQ(0u, m_Manager->GetQueuedCallCount());
}
