// Coroutines started and stopped on a script behaviour, and the invocation of
// its methods by name after a delay.

#include "Runtime/Mono/Behaviours/MonoBehaviour.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripting/ScriptingManager.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"

namespace
{
// Invocations run after a fixed step or after the scripts' updates, whichever comes first.
constexpr int32_t kInvokeMode = kDelayedCallFixedClock | kDelayedCallFrameClock;
// An exclusive lower bound on the repeat rate: InvokeDelayed accepts rates above it, and exactly
// 0, which Invoke passes for a call that is not to repeat.
constexpr float kMinimumRepeatRate = 0.00001f;

// Falls back to the behaviour's own name because the start methods also refuse, and log, when
// there is no game object at all.
const char* OwnerName(const MonoBehaviour& owner)
{
    GameObject* gameObject = owner.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetName() : owner.GetName();
}

// Serves as the filter on pending ContinueCoroutine calls, whose user data is the Coroutine, and
// is also called directly on list entries by StopCoroutineByName. A coroutine without a start name
// matches no name.
bool CoroutineStartedAs(void* userData, void* name)
{
    const char* started = static_cast<Coroutine*>(userData)->GetStartMethodName();
    return started != nullptr && std::strcmp(started, static_cast<const char*>(name)) == 0;
}

bool CoroutineRuns(void* userData, void* enumerator)
{
    return static_cast<Coroutine*>(userData)->GetEnumerator() == enumerator;
}

// Compares addresses only; neither pointer is dereferenced.
bool IsCoroutine(void* userData, void* coroutine)
{
    return userData == coroutine;
}

// The address of this function is also the key by which the cancel and query methods below find
// named invocations. Coroutine continuations are queued under a different callback, so cancelling
// one kind leaves the other alone.
void InvokeCallback(Object* object, void* userData)
{
    InvokeDelayedCallback(*static_cast<MonoBehaviour*>(object), static_cast<const char*>(userData));
}

// Pairs with the malloc in InvokeDelayed; the two must change together.
void FreeMethodName(void* userData)
{
    std::free(userData);
}

bool InvocationNamed(void* userData, void* name)
{
    return std::strcmp(static_cast<const char*>(userData), static_cast<const char*>(name)) == 0;
}
} // namespace

// Calls the named method once to get its enumerator, then gives that to Coroutine::Create together
// with the method. The result is null if the behaviour is inactive, the method is missing or
// throws, or its declared return type is not the enumerator interface.
Coroutine* MonoBehaviour::StartCoroutineByName(const char* name, ScriptingObjectPtr argument)
{
    if (GetGameObjectPtr() == nullptr || !IsActive())
    {
        ReportLogMessage(
            FormatString("Coroutine '%s' couldn't be started because the the game object '%s' is "
                         "inactive!",
                         name, OwnerName(*this))
                .c_str(),
            0, "", 877, kLogModeError, GetInstanceID());
        return nullptr;
    }
    ScriptingMethodPtr method = FindMethod(name);
    if (method == nullptr)
    {
        ReportLogMessage(FormatString("Coroutine '%s' couldn't be started!", name).c_str(), 0, "", 884,
                         kLogModeError, GetInstanceID());
        return nullptr;
    }
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = CallMethodChecked(method, argument, &exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, GetInstanceID(), "");
        return nullptr;
    }
    // The declared return type decides, not the class of the returned object: a method declared to
    // return a plain object is turned down even if it hands back an enumerator. The method has
    // already been called by now, so an ordinary method still has its effects but yields no
    // coroutine.
    ScriptingClassPtr returned = ScriptingTypeGetClass(ScriptingMethodGetReturnType(method));
    if (result == nullptr || returned == nullptr ||
        returned != GetScriptingManager().GetCoreClasses().iEnumerator)
        return nullptr;
    return Coroutine::Create(*this, result, method);
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineFromEnumerator(ScriptingObjectPtr enumerator)
{
    if (GetGameObjectPtr() == nullptr || !IsActive())
    {
        ReportLogMessage(
            FormatString("Coroutine couldn't be started because the the game object '%s' is inactive!",
                         OwnerName(*this))
                .c_str(),
            0, "", 737, kLogModeError, GetInstanceID());
        return nullptr;
    }
    // There is no start method here, hence the null; the coroutine is later found by its
    // enumerator or its own address.
    return WrapCoroutine(Coroutine::Create(*this, enumerator, nullptr));
}

// Unlike StartCoroutineFromEnumerator, this looks for a coroutine already running the same
// enumerator before it creates one, so that the enumerator is not driven by two coroutines at
// once.
void MonoBehaviour::StartCoroutineWithoutHandle(ScriptingObjectPtr enumerator)
{
    if (GetGameObjectPtr() == nullptr || !IsActive())
    {
        ReportLogMessage(
            FormatString("Coroutine couldn't be started because the the game object '%s' is inactive!",
                         OwnerName(*this))
                .c_str(),
            0, "", 737, kLogModeError, GetInstanceID());
        return;
    }
    for (Coroutine* coroutine = m_ActiveCoroutines.last; coroutine != nullptr;
         coroutine = coroutine->m_Previous)
    {
        if (coroutine->GetEnumerator() != enumerator)
            continue;
        // A coroutine that merely waits for the next frame is stepped again and kept; one in any
        // other wait is stopped and replaced by a new coroutine on the same enumerator.
        if (coroutine->WaitsForNextFrameOnly())
        {
            coroutine->StepAgainInPlace();
            return;
        }
        // The break must follow the stop: going on with the loop would read m_Previous from a
        // coroutine that has just been stopped.
        StopCoroutineByEnumerator(enumerator);
        break;
    }
    Coroutine::Create(*this, enumerator, nullptr);
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineManaged(const char* name, ScriptingObjectPtr argument)
{
    // StartCoroutineByName gives null for a refused start, and that null goes through
    // WrapCoroutine too.
    return WrapCoroutine(StartCoroutineByName(name, argument));
}

void MonoBehaviour::StopCoroutineByName(const char* name)
{
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelDelayedCalls(GetInstanceID(), &Coroutine::ContinueCoroutine, &CoroutineStartedAs,
                                  const_cast<char*>(name));
    // Searches from the last entry backwards and returns after the first match, without touching
    // the list again once Stop has run.
    for (Coroutine* coroutine = m_ActiveCoroutines.last; coroutine != nullptr;
         coroutine = coroutine->m_Previous)
    {
        if (CoroutineStartedAs(coroutine, const_cast<char*>(name)))
        {
            coroutine->Stop();
            return;
        }
    }
}

void MonoBehaviour::StopCoroutineByEnumerator(ScriptingObjectPtr enumerator)
{
    if (enumerator == nullptr)
        return;
    // The pending continuation is cancelled before Stop, while the Coroutine that the filter reads
    // through the user data is still in place.
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelDelayedCalls(GetInstanceID(), &Coroutine::ContinueCoroutine, &CoroutineRuns, enumerator);
    for (Coroutine* coroutine = m_ActiveCoroutines.last; coroutine != nullptr;
         coroutine = coroutine->m_Previous)
    {
        if (coroutine->GetEnumerator() == enumerator)
        {
            coroutine->Stop();
            return;
        }
    }
}

void MonoBehaviour::StopCoroutine(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    // A coroutine of another behaviour is waited for under its own owner's ID.
    const int32_t owner =
        coroutine->GetOwner() != nullptr ? coroutine->GetOwner()->GetInstanceID() : GetInstanceID();
    // The address filter limits the cancelling to this one coroutine; others of the same owner
    // keep their pending continuations.
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelDelayedCalls(owner, &Coroutine::ContinueCoroutine, &IsCoroutine, coroutine);
    coroutine->Stop();
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_ActiveCoroutines.IsEmpty())
        return;
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelDelayedCalls(GetInstanceID(), &Coroutine::ContinueCoroutine);
    // Reads the list's end anew on each pass, so the loop ends only because Stop takes the
    // coroutine off the list.
    while (Coroutine* oldest = m_ActiveCoroutines.last)
        oldest->Stop();
}

void MonoBehaviour::InvokeDelayed(ScriptingStringPtr methodName, float delay, float repeatRate)
{
    // Written as a negated test so that NaN, which fails both comparisons, is refused as well. A
    // rate of 0.5 or 0 passes; -1 does not.
    if (!(repeatRate > kMinimumRepeatRate || repeatRate == 0.0f))
        RaiseOrvexException("Invoke repeat rate has to be larger than 0.00001F)");
    const EngineString name = ScriptingStringToCpp(methodName);
    // The call runs after this method has returned and its local string is gone, so it needs a
    // copy of its own. The extra byte holds the terminator: "Fire" takes 5 bytes. FreeMethodName
    // goes along to release it.
    char* copy = static_cast<char*>(std::malloc(name.size() + 1));
    std::memcpy(copy, name.c_str(), name.size() + 1);
    ScheduleDelayedCall(&InvokeCallback, GetInstanceID(), copy, &FreeMethodName, kInvokeMode, delay,
                        repeatRate);
}

void MonoBehaviour::CancelInvoke(const char* name)
{
    // The const_cast only fits the untyped filter argument; InvocationNamed just reads the name.
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelDelayedCalls(GetInstanceID(), &InvokeCallback, &InvocationNamed,
                                  const_cast<char*>(name));
}

void MonoBehaviour::CancelAllInvokes()
{
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelDelayedCalls(GetInstanceID(), &InvokeCallback);
}

bool MonoBehaviour::IsInvoking(const char* name) const
{
    const DelayedCallManager* calls = GetDelayedCallManagerPtr();
    return calls != nullptr &&
           calls->HasDelayedCall(GetInstanceID(), &InvokeCallback, &InvocationNamed, const_cast<char*>(name));
}

bool MonoBehaviour::IsInvokingAny() const
{
    const DelayedCallManager* calls = GetDelayedCallManagerPtr();
    return calls != nullptr && calls->HasDelayedCall(GetInstanceID(), &InvokeCallback);
}

bool InvokeDelayedCallback(MonoBehaviour& behaviour, const char* methodName)
{
    // Without a managed instance there is nothing to call the method on, so the invocation ends
    // quietly with false.
    if (behaviour.GetInstance() == nullptr)
        return false;
    return behaviour.CallMethodByName(methodName);
}
