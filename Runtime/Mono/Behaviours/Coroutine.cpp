/*
 * Drives script enumerators as coroutines: a step calls MoveNext, reads Current and turns the
 * yielded value into a wait that later leads back to Run. A pending wait owns one reference, and
 * the count tells Create and Run whether the coroutine is still alive. Delayed calls, web requests
 * and async operations are given ContinueCoroutine to resume with and CleanupCoroutine to give the
 * reference back. A coroutine waiting for another is linked to it in both directions and is run by
 * it at its end. A null m_Owner marks a stopped coroutine.
 */
#include "Runtime/Mono/Behaviours/Coroutine.h"

#include "Runtime/Files/Loading/AsyncOperation.h"
#include "Runtime/Files/WWW/WWW.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripting/ScriptingManager.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"

namespace
{
// Delayed-call modes of the waits: the frame clock, not before the next frame.
constexpr int32_t kNextFrameMode = kDelayedCallFrameClock | kDelayedCallNextFrame;

void ReportCoroutineMessage(const char* message, int line, uint32_t mode, int32_t instanceID)
{
    ReportLogMessage(message, 0, "", line, mode, instanceID);
}

int32_t OwnerInstanceID(const MonoBehaviour* owner)
{
    return owner != nullptr ? owner->GetInstanceID() : 0;
}

// The native pointer every yield handle keeps as its first field.
template <class T> T* FirstFieldPointer(ScriptingObjectPtr handle)
{
    return *reinterpret_cast<T**>(reinterpret_cast<char*>(handle) + kScriptingObjectHeaderSize);
}

// Picks out the delayed calls of one coroutine, since several coroutines can share an owner and
// the same callback.
bool IsRecord(void* userData, void* coroutine)
{
    return userData == coroutine;
}

// The pointer from Create can be dropped, because a coroutine that is still going is kept alive by
// the reference of its wait.
void StartCoroutineFromMethodResult(MonoBehaviour& owner, ScriptingMethodPtr method,
                                    ScriptingObjectPtr enumerator)
{
    Coroutine::Create(owner, enumerator, method);
}
} // namespace

// New coroutines go to the front, so the list runs from newest to oldest. The coroutine must not
// be in a list yet, as its links are overwritten.
void CoroutineList::PushFront(Coroutine& coroutine)
{
    coroutine.m_Previous = nullptr;
    coroutine.m_Next = first;
    if (first != nullptr)
        first->m_Previous = &coroutine;
    else
        last = &coroutine;
    first = &coroutine;
    coroutine.m_InList = true;
}

// Does nothing for a coroutine that is not linked, so it may be called twice. Clearing the links
// and the flag leaves it ready to be inserted again.
void CoroutineList::Remove(Coroutine& coroutine)
{
    if (!coroutine.m_InList)
        return;
    if (coroutine.m_Previous != nullptr)
        coroutine.m_Previous->m_Next = coroutine.m_Next;
    else
        first = coroutine.m_Next;
    if (coroutine.m_Next != nullptr)
        coroutine.m_Next->m_Previous = coroutine.m_Previous;
    else
        last = coroutine.m_Previous;
    coroutine.m_Next = nullptr;
    coroutine.m_Previous = nullptr;
    coroutine.m_InList = false;
}

// Starts a coroutine and runs its first step before returning. The result is null if the
// enumerator lacks the two methods, or if nothing holds the coroutine after that step, for
// instance because it ended without yielding.
Coroutine* Coroutine::Create(MonoBehaviour& owner, ScriptingObjectPtr enumerator,
                             ScriptingMethodPtr startMethod)
{
    const ScriptingCoreClasses& core = GetScriptingManager().GetCoreClasses();
    ScriptingMethodPtr moveNext = ScriptingObjectGetVirtualMethod(enumerator, core.moveNext);
    ScriptingMethodPtr current = ScriptingObjectGetVirtualMethod(enumerator, core.getCurrent);
    if (moveNext == nullptr || current == nullptr)
    {
        if (startMethod != nullptr)
            ReportCoroutineMessage(
                FormatString("Coroutine '%s' couldn't be started!", ScriptingMethodGetName(startMethod))
                    .c_str(),
                674, kLogModeLog, owner.GetInstanceID());
        else
            ReportCoroutineMessage("Coroutine couldn't be started!", 674, kLogModeLog, owner.GetInstanceID());
        return nullptr;
    }

    Coroutine* coroutine = new Coroutine;
    coroutine->m_Enumerator = enumerator;
    // m_Enumerator is a raw pointer that the garbage collector does not see; the pinned handle
    // keeps the object alive and in place until Release frees it.
    coroutine->m_EnumeratorHandle = ScriptingGCHandleNewPinned(enumerator);
    coroutine->m_StartMethod = startMethod;
    coroutine->m_MoveNext = moveNext;
    coroutine->m_Current = current;
    coroutine->m_Owner = &owner;
    // Linked before the first step, so that script code running in that step already finds the
    // coroutine in its owner's list.
    owner.GetActiveCoroutines().PushFront(*coroutine);

    coroutine->Run();
    // Read before the release, which may delete the object. A count of 2 means the creation
    // reference plus one held by a wait; a count of 1 means the release below ends the coroutine.
    const int32_t count = coroutine->m_RefCount;
    Release(coroutine);
    return count >= 2 ? coroutine : nullptr;
}

// A call on the enumerator whose exception is logged against the owner.
void Coroutine::PrepareEnumeratorCall(ScriptingInvocation& invocation) const
{
    invocation.object = m_Enumerator;
    invocation.contextInstanceID = OwnerInstanceID(m_Owner);
    invocation.logException = true;
}

// Performs one step. The extra reference keeps the coroutine alive while script code runs, since
// that code may stop it or destroy its behaviour.
void Coroutine::Run()
{
    m_NextFrameWait = false;
    ++m_RefCount;
    ScriptingInvocation moveNext(m_MoveNext);
    PrepareEnumeratorCall(moveNext);
    ScriptingExceptionPtr exception = nullptr;
    const bool goesOn = moveNext.InvokeBool(&exception) && exception == nullptr;

    const int32_t count = m_RefCount;
    Release(this);
    // At most one reference before the release means this one is gone.
    if (count <= 1 || exception != nullptr)
        return;

    if (!goesOn)
    {
        // Normal end: the waiter is detached first and then continued in this same call, not a
        // frame later. The release gives back the reference taken when it began to wait. A waiter
        // stopped in the meantime has no owner and is released without running.
        if (Coroutine* waiter = m_ContinueWhenFinished)
        {
            m_ContinueWhenFinished = nullptr;
            waiter->m_WaitingFor = nullptr;
            if (waiter->m_Owner != nullptr)
                waiter->Run();
            Release(waiter);
        }
        return;
    }
    if (m_Owner != nullptr)
        ProcessCurrent();
}

void Coroutine::ProcessCurrent()
{
    ScriptingInvocation current(m_Current);
    current.object = m_Enumerator;
    current.contextInstanceID = OwnerInstanceID(m_Owner);
    current.logException = true;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr value = current.Invoke(&exception);
    if (exception != nullptr)
        return;
    if (value == nullptr)
        ScheduleContinue(kNextFrameMode, 0.0f);
    else
        HandleYield(value);
}

// Queues the next step. The reference taken here belongs to the delayed call and comes back
// through CleanupCoroutine. The flag is set just for a plain wait of one frame, not for a timed or
// fixed-clock one.
void Coroutine::ScheduleContinue(int32_t mode, float delay)
{
    m_NextFrameWait = mode == kNextFrameMode && delay == 0.0f;
    ++m_RefCount;
    ScheduleDelayedCall(&ContinueCoroutine, OwnerInstanceID(m_Owner), this, &CleanupCoroutine, mode, delay,
                        0.0f);
}

// The queued call is looked up by the owner's instance ID, so this has to run while m_Owner is
// still set, that is, before Stop.
void Coroutine::CancelScheduledContinue()
{
    m_NextFrameWait = false;
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelDelayedCalls(OwnerInstanceID(m_Owner), &ContinueCoroutine, &IsRecord, this);
}

// Takes a step now while the queued next-frame call stays in place. If the step yields null again,
// that call is reused and nothing new is scheduled; any other outcome cancels it.
void Coroutine::StepAgainInPlace()
{
    m_NextFrameWait = false;
    // Stepped in frame 10, this becomes 11: a queued resume that still arrives in frame 10 is put
    // off by ContinueCoroutine, and one in frame 11 goes ahead.
    m_ResumeFrame = ReadDelayedCallClocks().frameCount + 1;
    ++m_RefCount;
    ScriptingInvocation moveNext(m_MoveNext);
    PrepareEnumeratorCall(moveNext);
    ScriptingExceptionPtr exception = nullptr;
    const bool goesOn = moveNext.InvokeBool(&exception) && exception == nullptr;
    // Stopped in the step: its wait went with it.
    if (m_Owner == nullptr)
    {
        Release(this);
        return;
    }
    if (exception != nullptr || !goesOn)
    {
        // After an exception the waiter stays linked, and the final Release drops its reference
        // without running it. After a normal end it is detached here and run once this coroutine
        // has been stopped.
        Coroutine* waiter = exception == nullptr ? m_ContinueWhenFinished : nullptr;
        if (waiter != nullptr)
        {
            m_ContinueWhenFinished = nullptr;
            waiter->m_WaitingFor = nullptr;
        }
        CancelScheduledContinue();
        Stop();
        if (waiter != nullptr)
        {
            if (waiter->m_Owner != nullptr)
                waiter->Run();
            Release(waiter);
        }
        Release(this);
        return;
    }
    // The same invocation is reused for Current; the object, log context and exception logging set
    // up for MoveNext still apply.
    moveNext.method = m_Current;
    ScriptingObjectPtr value = moveNext.Invoke(&exception);
    if (m_Owner == nullptr)
    {
        Release(this);
        return;
    }
    if (exception != nullptr)
    {
        CancelScheduledContinue();
        Stop();
    }
    else if (value == nullptr)
        m_NextFrameWait = true;
    else
    {
        CancelScheduledContinue();
        HandleYield(value);
    }
    Release(this);
}

// Chooses a wait by the class of the yielded object. The order of the tests matters: an object
// that is an enumerator is run as a nested coroutine even if it would also match a later test.
// Values that match nothing wait one frame.
void Coroutine::HandleYield(ScriptingObjectPtr value)
{
    // Current may have stopped this coroutine (or destroyed its behaviour):
    // then there is nothing to wait for and nothing to continue.
    if (m_Owner == nullptr)
        return;
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    ScriptingClassPtr klass = ScriptingObjectGetClass(value);
    auto is = [klass](ScriptingClassPtr base)
    { return base != nullptr && ScriptingClassIsSubclassOf(klass, base); };
    char* fields = reinterpret_cast<char*>(value) + kScriptingObjectHeaderSize;

    if (is(classes.waitForSeconds))
    {
        ScheduleContinue(kNextFrameMode, *reinterpret_cast<const float*>(fields));
        return;
    }
    if (is(classes.waitForFixedUpdate))
    {
        ScheduleContinue(kDelayedCallFixedClock, 0.0f);
        return;
    }
    if (is(classes.waitForEndOfFrame))
    {
        ScheduleContinue(kDelayedCallEndOfFrame, -1.0f);
        return;
    }
    if (is(GetScriptingManager().GetCoreClasses().iEnumerator))
    {
        // Create already runs the first nested step, which can finish the nested coroutine or stop
        // this one. If it finished, this one goes on in the next frame; if this one was stopped,
        // no wait is set up.
        Coroutine* nested = Create(*m_Owner, value, nullptr);
        if (nested == nullptr || m_Owner == nullptr)
        {
            if (m_Owner != nullptr)
                ScheduleContinue(kNextFrameMode, 0.0f);
            return;
        }
        // The nested coroutine's pointer to its waiter owns this reference. Both links are set
        // together, so that whichever side goes first can clear the other.
        ++m_RefCount;
        nested->m_ContinueWhenFinished = this;
        m_WaitingFor = nested;
        return;
    }
    if (is(classes.coroutine))
    {
        Coroutine* other = FirstFieldPointer<Coroutine>(value);
        // Waiting for a finished coroutine costs no frame: the next step runs at once.
        if (other == nullptr || other->IsDone())
        {
            Run();
            return;
        }
        // There is room for one waiter only, and overwriting the pointer would lose the first
        // waiter's reference. The second gets a message and no wait.
        if (other->m_ContinueWhenFinished != nullptr)
        {
            ReportCoroutineMessage(
                "Another coroutine is already waiting for this coroutine!\nCurrently only one "
                "coroutine can wait for another coroutine!",
                362, kLogModeLog, OwnerInstanceID(m_Owner));
            return;
        }
        ++m_RefCount;
        other->m_ContinueWhenFinished = this;
        m_WaitingFor = other;
        return;
    }
    if (is(classes.www))
    {
        WWW* request = FirstFieldPointer<WWW>(value);
        if (request == nullptr)
            return;
        ++m_RefCount;
        WWW::ScheduleCompletionCallback(request, &ContinueCoroutine, m_Owner, this, &CleanupCoroutine);
        return;
    }
    if (is(classes.asyncOperation))
    {
        AsyncOperation* operation = FirstFieldPointer<AsyncOperation>(value);
        if (operation != nullptr && !operation->IsDone())
        {
            if (operation->HasCompletionCallback())
            {
                ReportCoroutineMessage("This asynchronous operation is already being yielded from another "
                                       "coroutine. An asynchronous operation can only be yielded once.",
                                       402, kLogModeError, OwnerInstanceID(m_Owner));
                ScheduleContinue(kNextFrameMode, 0.0f);
                return;
            }
            ++m_RefCount;
            // Retained before the old operation is released, because both may be the same object
            // and releasing first could free it.
            operation->Retain();
            if (m_AsyncOperation != nullptr)
                m_AsyncOperation->Release();
            m_AsyncOperation = operation;
            operation->SetCompletionCallback(&ContinueCoroutine, m_Owner, this, &CleanupCoroutine);
            return;
        }
    }
    ScheduleContinue(kNextFrameMode, 0.0f);
}

void Coroutine::ContinueCoroutine(Object* object, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    // Stop clears the owner, so a resume that arrives after a stop ends here with an error and
    // does not run the enumerator.
    if (coroutine->m_Owner == nullptr || static_cast<Object*>(coroutine->m_Owner) != object)
    {
        ReportCoroutineMessage("Coroutine continue failure", 65, kLogModeError,
                               object != nullptr ? object->GetInstanceID() : 0);
        return;
    }
    // Stepped again in place in the frame this resume was due: it waits for
    // the next frame, as a coroutine started then would.
    if (coroutine->m_ResumeFrame > ReadDelayedCallClocks().frameCount)
    {
        coroutine->ScheduleContinue(kNextFrameMode, 0.0f);
        return;
    }
    coroutine->Run();
}

void Coroutine::CleanupCoroutine(void* userData)
{
    Release(static_cast<Coroutine*>(userData));
}

void Coroutine::RemoveFromOwnerList()
{
    if (m_InList && m_Owner != nullptr)
        m_Owner->GetActiveCoroutines().Remove(*this);
}

// Drops one reference; the last one ends the coroutine and undoes its links. A waiter still
// attached at this point is released without being run, as Run detaches it first on a normal end.
void Coroutine::Release(Coroutine* coroutine)
{
    if (--coroutine->m_RefCount > 0)
        return;
    coroutine->m_Done = 1;
    if (Coroutine* waiter = coroutine->m_ContinueWhenFinished)
    {
        coroutine->m_ContinueWhenFinished = nullptr;
        if (waiter->m_WaitingFor == coroutine)
            waiter->m_WaitingFor = nullptr;
        Release(waiter);
    }
    if (Coroutine* awaited = coroutine->m_WaitingFor)
    {
        // No release goes with this link: the count is already zero, so the reference it stood for
        // has been given back.
        awaited->m_ContinueWhenFinished = nullptr;
        coroutine->m_WaitingFor = nullptr;
    }
    // Needs m_Owner to reach the list, so it comes before the owner is cleared.
    coroutine->RemoveFromOwnerList();
    coroutine->m_Owner = nullptr;
    if (AsyncOperation* operation = coroutine->m_AsyncOperation)
    {
        // Cleared without its clean-up: the reference that clean-up would
        // release is already gone.
        if (operation->HasCompletionCallback())
            operation->SetCompletionCallback(nullptr, nullptr, nullptr, nullptr);
        coroutine->m_AsyncOperation = nullptr;
        operation->Release();
    }
    if (coroutine->m_EnumeratorHandle != 0)
        ScriptingGCHandleFree(coroutine->m_EnumeratorHandle);
    coroutine->m_EnumeratorHandle = 0;
    coroutine->m_Enumerator = nullptr;
    // While a managed handle still points here, the finished object is kept so that IsDone can be
    // read through it; ReleaseFromManaged deletes it later.
    if (coroutine->m_HeldByManaged == 0)
        delete coroutine;
}

// The managed side's half of the ownership: it deletes a coroutine that has already ended, and
// otherwise clears the flag so that the last Release deletes it.
void Coroutine::ReleaseFromManaged(Coroutine* coroutine)
{
    if (coroutine == nullptr || coroutine->m_HeldByManaged == 0)
        return;
    if (coroutine->m_RefCount == 0)
    {
        if (coroutine->IsInList())
            ReportCoroutineMessage("coroutine->IsInList()", 151, kLogModeError, 0);
        delete coroutine;
        return;
    }
    coroutine->m_HeldByManaged = 0;
}

// Gives back the reference held through an awaited coroutine or operation, which may delete this
// object, so callers that go on using it must hold one of their own. A queued delayed call is not
// cancelled here.
void Coroutine::Stop()
{
    RemoveFromOwnerList();
    m_Owner = nullptr;
    if (Coroutine* awaited = m_WaitingFor)
    {
        awaited->m_ContinueWhenFinished = nullptr;
        m_WaitingFor = nullptr;
        Release(this);
    }
    else if (m_AsyncOperation != nullptr)
    {
        Release(this);
    }
}

const char* Coroutine::GetStartMethodName() const
{
    return m_StartMethod != nullptr ? ScriptingMethodGetName(m_StartMethod) : nullptr;
}

ScriptingObjectPtr WrapCoroutine(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return nullptr;
    ScriptingObjectPtr managed = ScriptingObjectNew(GetCommonScriptingClasses().coroutine);
    if (managed == nullptr)
        return nullptr;
    // Set once the handle exists; if the allocation fails, ownership stays with the reference
    // count alone. The pointer goes into the first field, where HandleYield reads it back when a
    // script yields the handle.
    coroutine->m_HeldByManaged = 1;
    *reinterpret_cast<Coroutine**>(reinterpret_cast<char*>(managed) + kScriptingObjectHeaderSize) = coroutine;
    return managed;
}

void InstallScriptCoroutineStarter()
{
    SetScriptCoroutineStarter(&StartCoroutineFromMethodResult);
}
