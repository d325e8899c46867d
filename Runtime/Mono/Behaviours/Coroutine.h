#pragma once

// The native record of a script coroutine: the enumerator a script method
// returned, stepped by the engine. Each step runs the script to its next
// yield; the yielded value says what resumes it (a delayed call of the
// DelayedCallManager, the completion of an operation or a download, or the
// end of another coroutine).
//
// References: the creator holds one, and so does each step in progress, each
// scheduled delayed call or completion callback that will resume the
// coroutine, and each wait for another coroutine. The release that reaches 0
// finishes the record; it is freed then, unless a managed "Coroutine" object
// still refers to it, whose finalizer frees it later.
//
// Main thread only (the managed finalizers run there too).

#include <cstdint>

#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

class AsyncOperation;
class MonoBehaviour;
class ScriptingInvocation;

class Coroutine
{
public:
    // Steps the new coroutine once. Null when it could not start or ended
    // within that first step.
    static Coroutine* Create(MonoBehaviour& owner, ScriptingObjectPtr enumerator,
                             ScriptingMethodPtr startMethod);

    // The delayed-call and completion callback; userData is the record.
    static void ContinueCoroutine(Object* object, void* userData);
    // The clean-up paired with it.
    static void CleanupCoroutine(void* userData);
    static void Release(Coroutine* coroutine);
    // The managed object's finalizer.
    static void ReleaseFromManaged(Coroutine* coroutine);

    // Leaves the owner's list and forgets the owner and the waits it holds.
    // Callers cancel the delayed calls that would resume it first.
    void Stop();
    void Run();
    // Steps a coroutine that waits for nothing but the next frame once more,
    // now, as the first step of a coroutine started now: it is not resumed
    // before the next frame, and a step that yields no value keeps the wait
    // it has (nothing is cancelled or scheduled). A step that ends, raises or
    // yields a value ends that wait and goes on as Run would.
    void StepAgainInPlace();
    // Suspended with one next-frame resume scheduled, and not in a step.
    bool WaitsForNextFrameOnly() const { return m_NextFrameWait && m_Owner != nullptr; }

    bool IsInList() const { return m_InList; }
    bool IsDone() const { return m_Done != 0; }
    int32_t GetReferenceCount() const { return m_RefCount; }
    const char* GetStartMethodName() const;
    ScriptingObjectPtr GetEnumerator() const { return m_Enumerator; }
    MonoBehaviour* GetOwner() const { return m_Owner; }

    Coroutine* m_Next = nullptr;
    Coroutine* m_Previous = nullptr;
    bool m_InList = false;
    ScriptingObjectPtr m_Enumerator = nullptr; // kept alive by m_EnumeratorHandle
    ScriptingGCHandle m_EnumeratorHandle = 0;
    ScriptingMethodPtr m_StartMethod = nullptr;
    ScriptingMethodPtr m_MoveNext = nullptr;
    ScriptingMethodPtr m_Current = nullptr;
    MonoBehaviour* m_Owner = nullptr;
    int32_t m_RefCount = 1;
    int32_t m_HeldByManaged = 0;
    uint8_t m_Done = 0;
    Coroutine* m_ContinueWhenFinished = nullptr;
    Coroutine* m_WaitingFor = nullptr;
    AsyncOperation* m_AsyncOperation = nullptr;
    // The scheduled resume is a next-frame one with no delay.
    bool m_NextFrameWait = false;
    // A resume in an earlier frame count waits for the next frame instead.
    int32_t m_ResumeFrame = 0;

private:
    void PrepareEnumeratorCall(ScriptingInvocation& invocation) const;
    void ProcessCurrent();
    void HandleYield(ScriptingObjectPtr value);
    void ScheduleContinue(int32_t mode, float delay);
    void CancelScheduledContinue();
    void RemoveFromOwnerList();
};

// A managed "Coroutine" object for the record (null stays null); marks the
// record as held by managed code.
ScriptingObjectPtr WrapCoroutine(Coroutine* coroutine);

// The owner's coroutines, newest first.
struct CoroutineList
{
    Coroutine* first = nullptr;
    Coroutine* last = nullptr;

    bool IsEmpty() const { return first == nullptr; }
    void PushFront(Coroutine& coroutine);
    void Remove(Coroutine& coroutine);
};

// Installs the starter MonoBehaviour uses for methods that return an
// enumerator.
void InstallScriptCoroutineStarter();
