/*
 * Drives script coroutines, delayed invocations and their managed bindings under a fake clock,
 * frame by frame. Scripts and enumerators write each step to a shared call log, and Frame moves
 * the clocks and runs the passes of one player-loop frame in order, so a log string shows both
 * whether something ran and in which pass. Most tests call NewScript first, which gets the
 * start-up frame out of the way and clears the log. They then start work, run frames, and check
 * the log together with the behaviour's list of active coroutines and the queue of delayed calls.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Files/Loading/AsyncOperation.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/Behaviours/Coroutine.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/Objects/BaseClasses/BehaviourManager.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/YieldInstructions.h"

using namespace mono_test;
using OrvexEngine::WaitForSeconds;
using zembla::ClassOf;
using zembla::IEnumerator;
using zembla::New;

namespace mono_test
{
// The enumerator methods are C++ coroutines whose bodies do not run when the method is called, but
// when the returned enumerator is stepped. Only the methods described further down can be started
// or invoked by name; Immediate, Seconds and WaitFor are called directly by the tests.
class CoroutineScript : public MonoBehaviour
{
    ZEMBLA_CLASS(CoroutineScript, MonoBehaviour)
public:
    void Update() { CallLog().push_back("Update"); }
    void Tick() { CallLog().push_back("Tick"); }
    void Other() { CallLog().push_back("Other"); }
    Ref<IEnumerator> Immediate()
    {
        CallLog().push_back("Immediate");
        co_return;
    }
    Ref<IEnumerator> YieldNull()
    {
        CallLog().push_back("before");
        co_yield nullptr;
        CallLog().push_back("after");
    }
    Ref<IEnumerator> Seconds(float seconds)
    {
        co_yield New<WaitForSeconds>(seconds);
        CallLog().push_back("waited");
    }
    // Never ends by itself, so a test that starts it must see it stopped, refused or left behind
    // with its object.
    Ref<IEnumerator> Loop()
    {
        for (;;)
        {
            co_yield New<WaitForSeconds>(1.0f);
            CallLog().push_back("Loop");
        }
    }
    // The tag tells in the log which of several waiting coroutines went on.
    Ref<IEnumerator> WaitFor(Ref<zembla::Object> awaited, int32_t tag)
    {
        co_yield awaited;
        CallLog().push_back("resumed " + std::to_string(tag));
    }
};

// An enumerator whose Current stops every coroutine of its behaviour, then
// hands out another enumerator to wait for.
class StoppingEnumerator : public zembla::Object, public IEnumerator
{
    ZEMBLA_CLASS(StoppingEnumerator, zembla::Object)
public:
    // True on the first call and false from then on, so Current is asked for once at most by a
    // caller that stops at false.
    bool MoveNext() override { return m_Steps++ == 0; }
    Ref<zembla::Object> get_Current() override
    {
        CallLog().push_back("Current");
        // Stopping comes before the new enumerator is handed out, so the coroutine being stepped
        // is already gone when its yielded value arrives. The enumerator returned here must then
        // never be stepped; if it were, "Immediate" would show up in the log.
        m_Script->StopAllCoroutines();
        return Ref<zembla::Object>::FromObjectUnchecked(m_Script->Immediate().AsObject());
    }
    void Reset() override {}

    Ref<CoroutineScript> m_Script;
    int32_t m_Steps = 0;
};

void ZemblaDescribe(zembla::ClassBuilder<StoppingEnumerator>& c)
{
    c.Name("AppScripts", "StoppingEnumerator").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // Declares the interface to the runtime as well; the C++ base class alone does not describe it
    // there.
    c.Implements<IEnumerator>();
    ZEMBLA_FIELD(c, StoppingEnumerator, m_Script, zembla::kFieldAttrPrivate);
    c.Method<&StoppingEnumerator::MoveNext>("MoveNext",
                                            zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&StoppingEnumerator::get_Current>("get_Current", zembla::kMethodAttrPublic |
                                                                  zembla::kMethodAttrVirtual |
                                                                  zembla::kMethodAttrSpecialName);
    c.Method<&StoppingEnumerator::Reset>("Reset", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(StoppingEnumerator);

// Counts its steps into the call log; it ends after m_Limit steps (0: never)
// and yields m_Yielded (null: the next frame).
class CountingEnumerator : public zembla::Object, public IEnumerator
{
    ZEMBLA_CLASS(CountingEnumerator, zembla::Object)
public:
    bool MoveNext() override
    {
        // The step is logged before the limit is tested, so the last call is logged too. With a
        // limit of 2, step 1 returns true since 1 < 2, and step 2 is logged but returns false,
        // which ends the coroutine without another yield.
        CallLog().push_back("step " + std::to_string(++m_Steps));
        return m_Limit == 0 || m_Steps < m_Limit;
    }
    Ref<zembla::Object> get_Current() override { return m_Yielded; }
    void Reset() override {}

    Ref<zembla::Object> m_Yielded;
    // Neither counter has an initializer here: the tests count on a new object starting with
    // zeros, which makes the first entry "step 1" and the default limit endless.
    int32_t m_Steps;
    int32_t m_Limit;
};

void ZemblaDescribe(zembla::ClassBuilder<CountingEnumerator>& c)
{
    c.Name("AppScripts", "CountingEnumerator").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Implements<IEnumerator>();
    ZEMBLA_FIELD(c, CountingEnumerator, m_Yielded, zembla::kFieldAttrPrivate);
    c.Method<&CountingEnumerator::MoveNext>("MoveNext",
                                            zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&CountingEnumerator::get_Current>("get_Current", zembla::kMethodAttrPublic |
                                                                  zembla::kMethodAttrVirtual |
                                                                  zembla::kMethodAttrSpecialName);
    c.Method<&CountingEnumerator::Reset>("Reset", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(CountingEnumerator);

// Update has to be described for the player loop to find it; Tick, Other and Loop are the names
// that the tests pass as strings.
void ZemblaDescribe(zembla::ClassBuilder<CoroutineScript>& c)
{
    c.Name("AppScripts", "CoroutineScript").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&CoroutineScript::Update>("Update", zembla::kMethodAttrPublic);
    c.Method<&CoroutineScript::Tick>("Tick", zembla::kMethodAttrPublic);
    c.Method<&CoroutineScript::Other>("Other", zembla::kMethodAttrPublic);
    c.Method<&CoroutineScript::YieldNull>("YieldNull", zembla::kMethodAttrPublic);
    c.Method<&CoroutineScript::Loop>("Loop", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(CoroutineScript);
} // namespace mono_test

namespace
{
// The one time source for the delayed calls during a test. Frame moves it, and one test also moves
// it by hand.
DelayedCallClocks s_Clocks;

void ReadFakeClocks(DelayedCallClocks& clocks)
{
    clocks = s_Clocks;
}

// A background operation the test completes by hand.
class ManualOperation : public AsyncOperation
{
public:
    // Setting m_Done does not tell anyone waiting: the test must also call
    // InvokeCompletionCallback for a coroutine to go on.
    bool IsDone() override { return m_Done; }
    float GetProgress() override { return m_Done ? 1.0f : 0.0f; }
    int GetPriority() override { return m_Priority; }
    void SetPriority(int priority) override { m_Priority = priority; }
    bool m_Done = false;
    // Not zero, so the priority test can tell a stored 0 from a value that was never changed.
    int m_Priority = 3;
};

// Turns an exception into "Class: message", or gives "none" when the call returns normally, so
// tests can compare one string. Only managed exceptions are caught; any other kind goes through to
// the test framework.
template <class F> std::string ThrownMessage(F&& call)
{
    try
    {
        call();
    }
    catch (const zembla::ManagedThrow& thrown)
    {
        return std::string(
                   ScriptingClassGetName(ScriptingObjectGetClass(FromManagedObject(thrown.GetException())))) +
               ": " + ScriptingStringToCpp(thrown.GetException()->get_Message().Get()).c_str();
    }
    return "none";
}

class CoroutineTest : public ScriptComponentTest
{
protected:
    void SetUp() override
    {
        ScriptComponentTest::SetUp();
        // Zeroed for each test, because the clocks are static and would otherwise keep the time of
        // the test before.
        s_Clocks = {};
        SetDelayedCallClockReader(&ReadFakeClocks);
    }
    void TearDown() override
    {
        // The fixture is torn down first, so delayed calls that still run during clean-up read the
        // fake clocks and not the real ones.
        ScriptComponentTest::TearDown();
        SetDelayedCallClockReader(nullptr);
    }

    // One frame of the player loop: the frame-start pass, a fixed step, the
    // scripts' updates, the pass after them and the end-of-frame pass.
    void Frame(double seconds = 0.1)
    {
        // Both the frame count and the times move before any pass, since the passes decide by them
        // what is due. All three times get the same value, so a wait falls due together whichever
        // clock it uses.
        ++s_Clocks.frameCount;
        s_Clocks.frameTime += seconds;
        s_Clocks.fixedTime = s_Clocks.frameTime;
        s_Clocks.activeTime = s_Clocks.frameTime;
        // The order of these calls is what the expected logs rest on: delayed calls due at frame
        // start or in the fixed step appear before "Update", those of the frame clock after it,
        // and end-of-frame ones last.
        m_Calls->Update(kDelayedCallFrameStart);
        m_Calls->Update(kDelayedCallFixedClock);
        GetBehaviourManager().Update();
        m_Calls->Update(kDelayedCallFrameClock);
        m_Calls->Update(kDelayedCallEndOfFrame);
    }

    // Makes an object with one CoroutineScript and returns its managed side. For an active object
    // it runs a frame first, so the fake time is already 0.1 on the first call. A second call in
    // the same test leaves the earlier object alive, and its Update goes on logging, while
    // m_Behaviour moves to the new one.
    CoroutineScript& NewScript(const char* name = "Player", bool active = true)
    {
        GameObject& gameObject = NewGameObject(name, active);
        m_Behaviour = &AddScript(gameObject, ClassOf<CoroutineScript>());
        if (active)
            Frame(); // Start
        CallLog().clear();
        return *reinterpret_cast<CoroutineScript*>(
            ToManagedObject(ScriptingObjectForInstanceID(m_Behaviour->GetInstanceID(), nullptr, 0)));
    }

    ::MonoBehaviour* m_Behaviour = nullptr;
};
} // namespace

// The body ends on its first step, so nothing is left to wait for: the start gives back a null
// handle and the behaviour keeps no record.
TEST_F(CoroutineTest, CoroutineThatNeverYieldsFinishesInsideTheStartCall)
{
    CoroutineScript& script = NewScript();
    EXPECT_EQ(script.StartCoroutine(script.Immediate()).Get(), nullptr);
    EXPECT_EQ(JoinedCallLog(), "Immediate");
    EXPECT_TRUE(m_Behaviour->GetActiveCoroutines().IsEmpty());
}

TEST_F(CoroutineTest, YieldingNullResumesInTheNextFrameAfterUpdate)
{
    CoroutineScript& script = NewScript();
    Ref<OrvexEngine::Coroutine> handle = script.StartCoroutine(script.YieldNull());
    EXPECT_NE(handle.Get(), nullptr);
    // Neither the frame count nor the time has moved since the start, so running the late passes
    // now must not resume the coroutine.
    m_Calls->Update(kDelayedCallFrameClock);
    m_Calls->Update(kDelayedCallEndOfFrame);
    EXPECT_EQ(JoinedCallLog(), "before");
    Frame();
    EXPECT_EQ(JoinedCallLog(), "before Update after");
    EXPECT_TRUE(m_Behaviour->GetActiveCoroutines().IsEmpty());
    // The handle gives its record back now: the conservative collector may
    // still see a stale copy of it when the process ends, and then never
    // finalizes it.
    if (handle.Get() != nullptr)
        handle->ReleaseCoroutine();
}

TEST_F(CoroutineTest, WaitForSecondsResumesOnceTheFrameClockHasReachedIt)
{
    struct Case
    {
        float seconds;
        int framesOfTenthToResume;
    };
    // The time moves by 0.1 a frame. A wait of 0.35 is not over after three frames (0.3) and is
    // after the fourth (0.4). A wait of zero still takes one frame, as it does not go on inside
    // the start call.
    for (const Case& c : {Case{0.0f, 1}, Case{0.35f, 4}})
    {
        CoroutineScript& script = NewScript();
        script.StartCoroutine(script.Seconds(c.seconds));
        int frames = 0;
        while (CallLog().empty() || CallLog().back() != "waited")
        {
            // Stops the loop if the coroutine never resumes.
            ASSERT_LT(frames, 10);
            Frame();
            ++frames;
        }
        EXPECT_EQ(frames, c.framesOfTenthToResume) << c.seconds;
    }
}

TEST_F(CoroutineTest, FixedUpdateAndEndOfFrameYieldsResumeInTheirOwnPasses)
{
    // Before the frame's updates (the fixed step), or after all of them.
    const struct
    {
        Ref<zembla::Object> (*make)();
        bool beforeUpdates;
    } cases[] = {
        {[]() -> Ref<zembla::Object> { return New<OrvexEngine::WaitForFixedUpdate>(); }, true},
        {[]() -> Ref<zembla::Object> { return New<OrvexEngine::WaitForEndOfFrame>(); }, false},
    };
    int32_t tag = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.beforeUpdates ? "fixed update" : "end of frame");
        CoroutineScript& script = NewScript();
        Ref<OrvexEngine::Coroutine> handle = script.StartCoroutine(script.WaitFor(c.make(), ++tag));
        EXPECT_NE(handle.Get(), nullptr);
        // Not in a pass of the other kind.
        m_Calls->Update(c.beforeUpdates ? kDelayedCallEndOfFrame : kDelayedCallFixedClock);
        EXPECT_EQ(JoinedCallLog(), "");
        Frame();
        const std::string resumed = "resumed " + std::to_string(tag);
        ASSERT_FALSE(CallLog().empty());
        // The fixed step comes before the updates, so its entry is the first of the frame; the
        // end-of-frame pass comes after them, so its entry is the last.
        EXPECT_EQ(c.beforeUpdates ? CallLog().front() : CallLog().back(), resumed) << JoinedCallLog();
        EXPECT_EQ(std::count(CallLog().begin(), CallLog().end(), resumed), 1) << JoinedCallLog();
        // Not compared with one, because in the second round the script from the first is still
        // alive and updates as well.
        EXPECT_NE(std::count(CallLog().begin(), CallLog().end(), std::string("Update")), 0);
        EXPECT_TRUE(m_Behaviour->GetActiveCoroutines().IsEmpty());
        if (handle.Get() != nullptr)
            handle->ReleaseCoroutine();
    }
}

// The first coroutine is done after one frame, but its handle can still be yielded. The waiter
// then has nothing to wait for, runs to its end inside the start call and so gets a null handle.
TEST_F(CoroutineTest, YieldingAFinishedCoroutineContinuesAtOnce)
{
    CoroutineScript& script = NewScript();
    Ref<OrvexEngine::Coroutine> first = script.StartCoroutine(script.YieldNull());
    Frame();
    CallLog().clear();
    EXPECT_EQ(script.StartCoroutine(script.WaitFor(first, 1)).Get(), nullptr);
    EXPECT_EQ(JoinedCallLog(), "resumed 1");
}

// The awaited coroutine takes 0.15 seconds, so it ends in the second frame, and the first waiter
// goes on in the same pass, right after "waited". The second waiter is refused with a message and
// stays stuck: "resumed 2" does not appear in any of the five frames.
TEST_F(CoroutineTest, OnlyOneCoroutineMayWaitForAnother)
{
    CoroutineScript& script = NewScript();
    Ref<OrvexEngine::Coroutine> awaited = script.StartCoroutine(script.Seconds(0.15f));
    script.StartCoroutine(script.WaitFor(awaited, 1));
    {
        LogCapture capture;
        capture.Expect(
            "Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can "
            "wait for another coroutine!");
        script.StartCoroutine(script.WaitFor(awaited, 2));
    }
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(JoinedCallLog(), "Update Update waited resumed 1 Update Update Update");
}

TEST_F(CoroutineTest, AnOperationCanBeYieldedByOneCoroutineOnly)
{
    CoroutineScript& script = NewScript();
    ManualOperation* operation = new ManualOperation;
    Ref<OrvexEngine::AsyncOperation> handle = New<OrvexEngine::AsyncOperation>();
    handle->m_Ptr = operation; // the handle's reference is the creator's
    script.StartCoroutine(script.WaitFor(handle, 1));
    {
        LogCapture capture;
        capture.Expect(
            "This asynchronous operation is already being yielded from another coroutine. An asynchronous "
            "operation can only be yielded once.");
        script.StartCoroutine(script.WaitFor(handle, 2));
    }
    Frame();
    // The refused second waiter is not stuck: it goes on in the next frame, as if it had yielded
    // null. The first one still waits, since the operation is not done.
    EXPECT_EQ(JoinedCallLog(), "Update resumed 2");
    // Marked as done before the callback runs, so the operation already reports its final state
    // when the waiter resumes.
    operation->m_Done = true;
    operation->InvokeCompletionCallback();
    EXPECT_EQ(JoinedCallLog(), "Update resumed 2 resumed 1");
    // The waiters have given back whatever they held; the one reference left is the handle's,
    // released on the next line.
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    handle->InternalDestroy();
}

// Both coroutines have the same name and one stop call ends both. Twelve frames of 0.5 seconds
// cover six seconds, time enough for a surviving one-second loop to log several times, and the
// empty queue shows that no resume was left behind.
TEST_F(CoroutineTest, StoppingByNameStopsEveryCoroutineOfThatNameOnADelayedCall)
{
    CoroutineScript& script = NewScript();
    script.StartCoroutine(String::FromUtf8("Loop"));
    script.StartCoroutine(String::FromUtf8("Loop"));
    script.StopCoroutine(String::FromUtf8("Loop"));
    for (int i = 0; i < 12; ++i)
        Frame(0.5);
    EXPECT_EQ(JoinedCallLog().find("Loop"), std::string::npos);
    EXPECT_TRUE(m_Behaviour->GetActiveCoroutines().IsEmpty());
    EXPECT_EQ(m_Calls->GetQueuedCallCount(), 0u);
}

// One coroutine waits on time and the other for the next frame, so both kinds of wait are covered.
// The log is cleared after reactivation, and six seconds of frames must bring neither "Loop" nor
// "after".
TEST_F(CoroutineTest, DeactivationStopsAllCoroutinesAndReactivationRestartsNone)
{
    CoroutineScript& script = NewScript();
    script.StartCoroutine(script.Loop());
    script.StartCoroutine(script.YieldNull());
    GameObject& gameObject = *m_Behaviour->GetGameObjectPtr();
    gameObject.SetActive(false);
    EXPECT_TRUE(m_Behaviour->GetActiveCoroutines().IsEmpty());
    gameObject.SetActive(true);
    CallLog().clear();
    for (int i = 0; i < 12; ++i)
        Frame(0.5);
    EXPECT_EQ(JoinedCallLog().find("Loop"), std::string::npos);
    EXPECT_EQ(JoinedCallLog().find("after"), std::string::npos);
}

TEST_F(CoroutineTest, StartingOnAnInactiveGameObjectLogsAndReturnsNull)
{
    CoroutineScript& script = NewScript("Hidden", false);
    LogCapture capture;
    // Started by name, the message quotes the method; started from an enumerator, as in the next
    // one, there is no name to give.
    capture.Expect("Coroutine 'Loop' couldn't be started because the the game object 'Hidden' is inactive!");
    capture.Expect("Coroutine couldn't be started because the the game object 'Hidden' is inactive!");
    EXPECT_EQ(script.StartCoroutine(String::FromUtf8("Loop")).Get(), nullptr);
    EXPECT_EQ(script.StartCoroutine(script.Loop()).Get(), nullptr);
}

TEST_F(CoroutineTest, ResumingAStoppedCoroutineReportsAContinueFailure)
{
    CoroutineScript& script = NewScript();
    Ref<OrvexEngine::Coroutine> handle = script.StartCoroutine(script.Loop());
    ::Coroutine* record = static_cast<::Coroutine*>(handle->m_Ptr);
    // Without the extra reference, stopping could free the record, and the calls below would use
    // freed memory.
    record->m_RefCount += 1; // what a pending completion would hold
    script.StopCoroutine(handle);
    LogCapture capture;
    capture.Expect("Coroutine continue failure");
    ::Coroutine::ContinueCoroutine(m_Behaviour, record);
    ::Coroutine::CleanupCoroutine(record);
    EXPECT_TRUE(record->IsDone());
}

// Current stops the coroutine while it is being started. The start must notice that the record is
// no longer active and drop the yielded enumerator: no error, no "Immediate" in the log, and only
// updates in the next two frames.
TEST_F(CoroutineTest, EnumeratorWhoseCurrentStopsItsOwnCoroutineEndsItQuietly)
{
    CoroutineScript& script = NewScript();
    Ref<StoppingEnumerator> enumerator = New<StoppingEnumerator>();
    enumerator->m_Script = &script;
    script.StartCoroutine(enumerator);
    EXPECT_EQ(JoinedCallLog(), "Current");
    EXPECT_TRUE(m_Behaviour->GetActiveCoroutines().IsEmpty());
    Frame();
    Frame();
    EXPECT_EQ(JoinedCallLog(), "Current Update Update");
}

// The coroutine has finished, but its record lives on as long as the managed handle holds it.
// Releasing the handle frees the record and clears the pointer, so a later release has nothing
// left to free.
TEST_F(CoroutineTest, ReleasedManagedHandleFreesADoneRecord)
{
    CoroutineScript& script = NewScript();
    Ref<OrvexEngine::Coroutine> handle = script.StartCoroutine(script.YieldNull());
    Frame();
    ASSERT_NE(handle->m_Ptr, nullptr);
    EXPECT_TRUE(static_cast<::Coroutine*>(handle->m_Ptr)->IsDone());
    handle->ReleaseCoroutine(); // ASan reports a leak or a double free otherwise
    EXPECT_EQ(handle->m_Ptr, nullptr);
}

// ---- the start without a handle ----

TEST_F(CoroutineTest, StartWithoutHandleStepsACoroutineWaitingForTheNextFrameAgainInPlace)
{
    // The test works on the native behaviour in m_Behaviour, so the managed script returned here
    // is not needed.
    NewScript();
    Ref<CountingEnumerator> enumerator = New<CountingEnumerator>();
    ScriptingObjectPtr routine = FromManagedObject(enumerator.Get());
    m_Behaviour->StartCoroutineWithoutHandle(routine);
    ASSERT_FALSE(m_Behaviour->GetActiveCoroutines().IsEmpty());
    ::Coroutine* record = m_Behaviour->GetActiveCoroutines().first;
    EXPECT_EQ(record->m_HeldByManaged, 0) << "no managed handle";
    // Passing the same enumerator again is what links this call to the record already waiting. It
    // is stepped at once, so "step 2" is logged before any frame runs, and the record and its one
    // queued resume are kept rather than doubled.
    m_Behaviour->StartCoroutineWithoutHandle(routine);
    EXPECT_EQ(JoinedCallLog(), "step 1 step 2");
    EXPECT_EQ(m_Behaviour->GetActiveCoroutines().first, record);
    EXPECT_EQ(record->m_Next, nullptr) << "one record";
    EXPECT_EQ(m_Calls->GetQueuedCallCount(), 1u) << "its one resume";
    Frame();
    EXPECT_EQ(JoinedCallLog(), "step 1 step 2 Update step 3");

    // Stepped again after the updates of a frame whose pass has its resume
    // due: that resume waits for the next frame, as a new start's would.
    CallLog().clear();
    // The clocks are moved by hand because the start must fall between the new frame's beginning
    // and its late passes, which Frame runs in one go.
    ++s_Clocks.frameCount;
    s_Clocks.frameTime += 0.1;
    s_Clocks.activeTime = s_Clocks.fixedTime = s_Clocks.frameTime;
    m_Behaviour->StartCoroutineWithoutHandle(routine);
    m_Calls->Update(kDelayedCallFrameClock);
    m_Calls->Update(kDelayedCallEndOfFrame);
    EXPECT_EQ(JoinedCallLog(), "step 4");
    Frame();
    Frame();
    EXPECT_EQ(JoinedCallLog(), "step 4 Update step 5 Update step 6");
    EXPECT_EQ(m_Calls->GetQueuedCallCount(), 1u);
}

// With a limit of 2, the first start logs step 1 and waits, and the second steps in place and
// reaches the end. The resume queued by the first start must go with it: a leftover would step the
// finished enumerator again in the next frame.
TEST_F(CoroutineTest, StartWithoutHandleEndsTheWaitOfAnInPlaceStepThatEnds)
{
    NewScript();
    Ref<CountingEnumerator> enumerator = New<CountingEnumerator>();
    enumerator->m_Limit = 2;
    ScriptingObjectPtr routine = FromManagedObject(enumerator.Get());
    m_Behaviour->StartCoroutineWithoutHandle(routine);
    m_Behaviour->StartCoroutineWithoutHandle(routine);
    EXPECT_TRUE(m_Behaviour->GetActiveCoroutines().IsEmpty());
    EXPECT_EQ(m_Calls->GetQueuedCallCount(), 0u);
    Frame();
    EXPECT_EQ(JoinedCallLog(), "step 1 step 2 Update");
}

// Waiting on time is not stepped in place but replaced. The first start is at 0.1 and would resume
// at 0.25; the second, at 0.2, resumes at 0.35. So the frame at 0.3 logs just "Update", where a
// surviving first wait would add a step, and step 3 comes at 0.4.
TEST_F(CoroutineTest, StartWithoutHandleReplacesACoroutineWaitingForAnythingElse)
{
    NewScript();
    Ref<CountingEnumerator> enumerator = New<CountingEnumerator>();
    enumerator->m_Yielded = Ref<zembla::Object>(New<WaitForSeconds>(0.15f).Get());
    ScriptingObjectPtr routine = FromManagedObject(enumerator.Get());
    m_Behaviour->StartCoroutineWithoutHandle(routine);
    Frame();
    m_Behaviour->StartCoroutineWithoutHandle(routine);
    ASSERT_FALSE(m_Behaviour->GetActiveCoroutines().IsEmpty());
    EXPECT_EQ(m_Behaviour->GetActiveCoroutines().first->m_Next, nullptr) << "the old one stopped";
    EXPECT_EQ(m_Calls->GetQueuedCallCount(), 1u);
    Frame();
    Frame();
    EXPECT_EQ(JoinedCallLog(), "step 1 Update step 2 Update Update step 3");

    LogCapture capture;
    capture.Expect("Coroutine couldn't be started because the the game object 'Player' is inactive!");
    m_Behaviour->GetGameObjectPtr()->SetActive(false);
    // Deactivation has already stopped the running coroutine, and this start is refused with a
    // message, so the list stays empty.
    m_Behaviour->StartCoroutineWithoutHandle(routine);
    EXPECT_TRUE(m_Behaviour->GetActiveCoroutines().IsEmpty());
}

// ---- invocations ----

TEST_F(CoroutineTest, InvokeWithoutDelayRunsOnceAtTheNextPass)
{
    CoroutineScript& script = NewScript();
    // A delay of zero still goes through the queue: nothing runs inside the call, and "Tick" comes
    // ahead of the next frame's "Update".
    script.Invoke(String::FromUtf8("Tick"), 0.0f);
    EXPECT_EQ(JoinedCallLog(), "");
    EXPECT_TRUE(script.IsInvoking(String::FromUtf8("Tick")));
    Frame();
    Frame();
    EXPECT_EQ(JoinedCallLog(), "Tick Update Update");
    EXPECT_FALSE(script.IsInvoking());
}

// The first call is due after 1.0 second and the others every 0.5 after it. The last step jumps
// from 2.0 to 3.2 in a single frame, and the calls due at 2.5 and 3.0 both run in it, which takes
// the count from 3 to 5.
TEST_F(CoroutineTest, RepeatingInvocationRunsOncePerElapsedInterval)
{
    CoroutineScript& script = NewScript();
    script.InvokeRepeating(String::FromUtf8("Tick"), 1.0f, 0.5f);
    auto ticks = []
    {
        int count = 0;
        for (const std::string& entry : CallLog())
            count += entry == "Tick" ? 1 : 0;
        return count;
    };
    const double start = s_Clocks.frameTime;
    struct Step
    {
        double at;
        int ticks;
    };
    for (const Step& step :
         {Step{0.9, 0}, Step{1.0, 1}, Step{1.4, 1}, Step{1.5, 2}, Step{2.0, 3}, Step{3.2, 5}})
    {
        // Turns a time measured from the start into the length of one frame. For the step to 1.5
        // the clock stands at 1.4, so the frame lasts 0.1.
        Frame(start + step.at - s_Clocks.frameTime);
        EXPECT_EQ(ticks(), step.ticks) << step.at;
    }
}

TEST_F(CoroutineTest, RepeatRateMustExceedTheMinimum)
{
    CoroutineScript& script = NewScript();
    struct Case
    {
        float rate;
        const char* thrown;
    };
    // The limit itself is refused, since the rate has to be larger. Zero is accepted although it
    // is below the limit, while a negative rate is not.
    for (const Case& c : {Case{0.00001f, "Exception: Invoke repeat rate has to be larger than 0.00001F)"},
                          Case{-1.0f, "Exception: Invoke repeat rate has to be larger than 0.00001F)"},
                          Case{0.0001f, "none"}, Case{0.0f, "none"}})
    {
        const std::string thrown =
            ThrownMessage([&] { script.InvokeRepeating(String::FromUtf8("Tick"), 1.0f, c.rate); });
        EXPECT_NE(thrown.find(c.thrown), std::string::npos) << c.rate << " " << thrown;
    }
    // The two accepted rates queued one call each, and the two refused ones left nothing behind.
    EXPECT_EQ(m_Calls->GetQueuedCallCount(), 2u);
}

TEST_F(CoroutineTest, CancellingOneNameLeavesTheOthers)
{
    CoroutineScript& script = NewScript();
    script.Invoke(String::FromUtf8("Tick"), 0.0f);
    script.Invoke(String::FromUtf8("Tick"), 0.0f);
    script.Invoke(String::FromUtf8("Other"), 0.0f);
    // A name that was never scheduled is ignored, and the three waiting calls stay.
    script.CancelInvoke(String::FromUtf8("Missing"));
    // Removes both calls with this name in one go; "Other" alone is left to run in the next frame.
    script.CancelInvoke(String::FromUtf8("Tick"));
    EXPECT_FALSE(script.IsInvoking(String::FromUtf8("Tick")));
    EXPECT_TRUE(script.IsInvoking());
    Frame();
    EXPECT_EQ(JoinedCallLog(), "Other Update");
    script.Invoke(String::FromUtf8("Tick"), 5.0f);
    script.CancelInvoke();
    EXPECT_FALSE(script.IsInvoking());
}

TEST_F(CoroutineTest, DestroyingTheObjectDropsPendingInvocationsSilently)
{
    NewScript();
    CoroutineScript& script =
        *reinterpret_cast<CoroutineScript*>(ToManagedObject(m_Behaviour->GetInstance()));
    // With no first delay the call would be due in the very next frame, so an empty log there
    // means that it was dropped.
    script.InvokeRepeating(String::FromUtf8("Tick"), 0.0f, 0.5f);
    // From here on m_Behaviour points to a destroyed object and must not be used; the checks below
    // read only the log and the queue.
    DestroyObjectImmediate(m_Behaviour->GetGameObjectPtr(), 0);
    Frame();
    EXPECT_EQ(JoinedCallLog(), "");
    EXPECT_EQ(m_Calls->GetQueuedCallCount(), 0u);
}

// ---- bindings ----

TEST_F(CoroutineTest, InvokeSchedulesOneCallWithoutRepeat)
{
    CoroutineScript& script = NewScript();
    script.Invoke(String::FromUtf8("Tick"), 2.0f);
    ASSERT_EQ(m_Calls->GetQueuedCallCount(), 1u);
    const DelayedCall& call = *m_Calls->GetQueuedCalls().begin();
    EXPECT_EQ(call.repeatRate, 0.0f);
    EXPECT_FALSE(call.repeat);
    // The queue stores the absolute time at which the call is due, not the delay.
    EXPECT_DOUBLE_EQ(call.time, s_Clocks.frameTime + 2.0);
    EXPECT_EQ(call.mode, 3);
}

TEST_F(CoroutineTest, CoroutineBindingsCheckTheirArgumentsFirst)
{
    CoroutineScript& script = NewScript();
    // A handle on an engine object that is not a script component.
    Ref<ScriptBehaviour> notScript = New<ScriptBehaviour>();
    // The handle takes the ID and pointer of the delayed call manager: a live engine object, so
    // the null check passes and the type check is what fails.
    notScript->m_InstanceID = m_Calls->GetInstanceID();
    notScript->m_CachedPtr = m_Calls;
    // Has neither ID nor pointer, so the bindings treat it as a handle whose engine object is
    // gone.
    Ref<ScriptBehaviour> destroyed = New<ScriptBehaviour>();

    // Both the name and the object are wrong here. The message is the one for a null argument, not
    // the one that the next line gets for a missing object, so the argument is checked first.
    EXPECT_EQ(ThrownMessage([&] { destroyed->StartCoroutine(Ref<String>()); }),
              "NullReferenceException: (null)");
    EXPECT_EQ(ThrownMessage([&] { destroyed->StartCoroutine(String::FromUtf8("Loop")); }),
              "NullReferenceException: ");
    EXPECT_EQ(ThrownMessage([&] { notScript->StartCoroutine(String::FromUtf8("Loop")); }),
              "ArgumentException: Coroutines can only be started from a MonoBehaviour");
    EXPECT_EQ(ThrownMessage([&] { notScript->StartCoroutine(script.Loop()); }),
              "ArgumentException: Coroutines can only be started from a MonoBehaviour");
    EXPECT_EQ(ThrownMessage([&] { notScript->StopCoroutine(script.Loop()); }),
              "ArgumentException: Coroutines can only be stopped on a MonoBehaviour");
    // Stopping by name does nothing on an object that is not a script, whereas stopping by
    // enumerator throws, as the check above shows.
    EXPECT_EQ(ThrownMessage([&] { notScript->StopCoroutine(String::FromUtf8("Loop")); }), "none");
    EXPECT_EQ(ThrownMessage([&] { script.StopCoroutine(Ref<OrvexEngine::Coroutine>()); }),
              "NullReferenceException: (null)");
    EXPECT_EQ(ThrownMessage([&] { script.StopCoroutine(Ref<IEnumerator>()); }),
              "NullReferenceException: (null)");
}

TEST_F(CoroutineTest, NegativeOperationPriorityLogsAndStoresZero)
{
    ManualOperation* operation = new ManualOperation;
    Ref<OrvexEngine::AsyncOperation> handle = New<OrvexEngine::AsyncOperation>();
    handle->m_Ptr = operation;
    {
        LogCapture capture;
        capture.Expect("Priority can't be set to negative value");
        handle->set_priority(-5);
    }
    // The operation began with priority 3, so the 0 was really stored and the negative value was
    // not just ignored.
    EXPECT_EQ(handle->get_priority(), 0);
    EXPECT_FALSE(handle->get_isDone());
    handle->InternalDestroy();
    // Once the handle has let go of its operation, reading a property throws instead of following
    // the old pointer.
    EXPECT_EQ(ThrownMessage([&] { handle->get_isDone(); }), "NullReferenceException: GetRef");
}

TEST_F(CoroutineTest, BehaviourEnabledBindings)
{
    CoroutineScript& script = NewScript();
    EXPECT_TRUE(script.get_enabled());
    EXPECT_TRUE(script.get_isActiveAndEnabled());
    script.set_enabled(false);
    // The managed setter must reach the native behaviour. The game object stays active, so the
    // false on the next line comes from the enabled flag alone.
    EXPECT_FALSE(m_Behaviour->GetEnabled());
    EXPECT_FALSE(script.get_isActiveAndEnabled());
    script.set_useGUILayout(false);
    EXPECT_FALSE(script.get_useGUILayout());
}

TEST_F(CoroutineTest, ScriptableObjectsAreCreatedByTypeAndByTheNameOfALoadedScript)
{
    // No call to NewScript clears the log in this test, so it is done here.
    CallLog().clear();
    {
        LogCapture capture;
        capture.Expect("Instance of Settings couldn't be created because there is no script with that name.");
        // A Settings class does exist, as the creation by type below shows, but this name does not
        // lead to a script: the call logs a message and returns null.
        EXPECT_EQ(ScriptableObject::CreateInstance(String::FromUtf8("Settings")).Get(), nullptr);
    }
    Ref<ScriptableObject> byType = ScriptableObject::CreateInstanceFromType(
        Ref<zembla::Object>(ToManagedObject(ScriptingClassGetSystemType(ClassOf<Settings>()))));
    ASSERT_NE(byType.Get(), nullptr);
    EXPECT_NE(byType->m_InstanceID, 0);
    // Both callbacks have run, in this order, by the time the creating call returns.
    EXPECT_EQ(JoinedCallLog(), "Settings.Awake Settings.OnEnable");
    m_Created.push_back(byType->m_InstanceID);
}
