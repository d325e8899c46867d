/*
 * Runs the native side of a script component, turning engine events into calls of script methods
 * looked up by index. AddToManager joins the update lists, schedules a delayed Start, then runs
 * Awake and the enable method; CallPerFrameMethod runs Start itself when the delayed call has not
 * come first. A script call can destroy the behaviour, so the code saves the instance ID before
 * such calls and asks InstanceIsAlive before going on. Results that are enumerators go to the
 * installed coroutine starter. RemoveFromManager undoes the registration, and CleanupBeforeDestroy
 * drops the lists, coroutines, audio filter and script cache.
 */
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"

#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/IIMGUI.h"
#include "Runtime/Mono/Behaviours/ScriptImageFilterHooks.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/BaseClasses/BehaviourManager.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"

namespace
{
constexpr int kAwakeModeDidApplyAnimation = 0x10;
constexpr int kStartDelayedCallMode = 7;
constexpr float kStartDelay = -10.0f;

// Null until SetScriptCoroutineStarter installs one; until then StartCoroutineIfEnumerator ignores
// the enumerators that script methods return.
ScriptCoroutineStarter s_CoroutineStarter = nullptr;

// The cast is unchecked and relies on AddToManager scheduling this with a MonoBehaviour's own ID.
// RemoveFromManager cancels by this function's address, so both places must name the same
// function.
void CallStartDelayed(Object* object, void*)
{
    static_cast<MonoBehaviour*>(object)->CallStart();
}

// The line is a parameter, so the log entry carries the number the caller chose, not one from this
// helper.
void ReportBehaviourError(const EngineString& message, int line, int32_t instanceID)
{
    ReportLogMessage(message.c_str(), 0, __FILE__, line, kLogModeError, instanceID);
}

const ScriptingCoreClasses& CoreClasses()
{
    return GetMonoManagerPtr()->GetCoreClasses();
}

// Needs a non-null argument, since the kind is read from the object's class.
int32_t BoxedKind(ScriptingObjectPtr argument)
{
    return ScriptingTypeGetKind(ScriptingClassGetType(ScriptingObjectGetClass(argument)));
}

// Relies on the kinds from Boolean to R8 being contiguous, so the range also takes in char and the
// integer types of other sizes.
bool IsPrimitiveKind(int32_t kind)
{
    return kind >= kScriptingTypeBoolean && kind <= kScriptingTypeR8;
}

// A double holds every float and int32 exactly, so widening to it loses nothing. Kinds other than
// R8 and R4 are read as int32, so the caller must have ruled out the rest; ConvertArgument does so
// with its numeric test.
double BoxedNumber(ScriptingObjectPtr argument, int32_t kind)
{
    const void* data = ScriptingUnbox(argument);
    switch (kind)
    {
    case kScriptingTypeR8:
        return *static_cast<const double*>(data);
    case kScriptingTypeR4:
        return *static_cast<const float*>(data);
    default:
        return *static_cast<const int32_t*>(data);
    }
}

// The argument converted to the parameter of a one-parameter method; false
// when no conversion applies.
bool ConvertArgument(ScriptingMethodPtr method, ScriptingObjectPtr argument, void*& converted)
{
    ScriptingTypePtr parameterType = ScriptingMethodGetParamType(method, 0);
    const int32_t parameterKind = ScriptingTypeGetKind(parameterType);
    ScriptingClassPtr parameterClass = ScriptingTypeGetClass(parameterType);
    ScriptingClassPtr argumentClass = ScriptingObjectGetClass(argument);
    if (argument == nullptr)
        return false;
    if (IsPrimitiveKind(parameterKind))
    {
        const int32_t argumentKind = BoxedKind(argument);
        const bool numeric = argumentKind == kScriptingTypeR8 || argumentKind == kScriptingTypeR4 ||
                             argumentKind == kScriptingTypeI4;
        ScriptingObjectPtr box = nullptr;
        // An exact kind match passes the original box on. Otherwise only double, float and int32
        // convert among themselves: a boxed int 3 for a float parameter becomes a new box of 3.0f,
        // while a boxed byte for an int parameter leaves box null and the conversion fails.
        if (argumentKind == parameterKind)
            box = argument;
        else if (parameterKind == kScriptingTypeR8 && numeric)
        {
            const double value = BoxedNumber(argument, argumentKind);
            box = ScriptingBox(CoreClasses().doubleClass, &value);
        }
        else if (parameterKind == kScriptingTypeR4 && numeric)
        {
            const float value = static_cast<float>(BoxedNumber(argument, argumentKind));
            box = ScriptingBox(CoreClasses().single, &value);
        }
        else if (parameterKind == kScriptingTypeI4 && numeric)
        {
            // The cast drops the fraction towards zero, so 2.9 becomes 2 and -2.9 becomes -2.
            const int32_t value = static_cast<int32_t>(BoxedNumber(argument, argumentKind));
            box = ScriptingBox(CoreClasses().int32, &value);
        }
        if (box == nullptr)
            return false;
        // The runtime's invoke call takes a value type as a pointer to its raw data but a
        // reference type as the object itself, hence the unboxing here and for structs below.
        converted = ScriptingUnbox(box);
        return true;
    }
    switch (parameterKind)
    {
    case kScriptingTypeString:
        if (argumentClass != CoreClasses().string)
            return false;
        converted = argument;
        return true;
    case kScriptingTypeValueType:
        // Structs must match exactly, as there is no inheritance between value types to allow for.
        if (argumentClass != parameterClass)
            return false;
        converted = ScriptingUnbox(argument);
        return true;
    case kScriptingTypeClass:
        if (!ScriptingClassIsSubclassOf(argumentClass, parameterClass))
            return false;
        converted = argument;
        return true;
    case 28: // System.Object
        // Every managed object fits this parameter, boxed values included, so no class is
        // compared.
        converted = argument;
        return true;
    default:
        return false;
    }
}
} // namespace

// The list nodes are built with a pointer back to this object, which is how a manager's list leads
// to the behaviour. The display mask stays 1 until AddToManager asks the IMGUI module for the real
// one.
MonoBehaviour::MonoBehaviour(MemoryLabel label, CreationMode mode)
    : Behaviour(label, mode), m_ScriptCache(nullptr), m_Methods(nullptr), m_AudioCustomFilter(nullptr),
      m_UpdateNode(this), m_FixedUpdateNode(this), m_LateUpdateNode(this), m_GUINode(this),
      m_RenderObjectNode(this), m_HasGUIMethod(1), m_GUIDisplayMask(1), m_ObjectGUIState(nullptr),
      m_DidAwake(0), m_DidStart(0), m_UseGUILayout(1), m_Destroying(0)
{
}

MonoBehaviour::~MonoBehaviour()
{
    delete m_ObjectGUIState;
    // CleanupBeforeDestroy sets this pointer to null after releasing it, so the reference is given
    // up once whichever of the two runs first.
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
}

// A behaviour on a game object shares that object's name; m_Name counts only when there is no game
// object. SetName picks its target by the same test, so the two stay in step.
const char* MonoBehaviour::GetName() const
{
    if (GameObject* gameObject = GetGameObjectPtr())
        return gameObject->GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetName(name);
    else
        m_Name = name;
}

// True for a persistent state machine behaviour that is not shared between animators. Start, the
// per-frame calls and engine messages are skipped for it. Without a script cache the answer is
// false.
bool MonoBehaviour::IsInert() const
{
    return m_ScriptCache != nullptr && m_ScriptCache->isStateMachineBehaviour &&
           !m_ScriptCache->sharedBetweenAnimators && IsPersistent();
}

// The order of the two tests matters: the map lookup compares only the address, and GetInstance,
// which reads the object, is reached only after a match. Callers must save the ID before the
// script call, because fetching it afterwards would read an object that may be gone. A lost script
// instance also counts as not alive.
bool MonoBehaviour::InstanceIsAlive(int32_t instanceID) const
{
    return GetInstanceIDMap()->Find(instanceID) == this && GetInstance() != nullptr;
}

// Returns false when the script raised an exception. The method's own return value is dropped, so
// an enumerator returned here does not become a coroutine; InvokeMethodOrCoroutine is the path for
// that.
bool MonoBehaviour::InvokeMethodNoArgs(ScriptingMethodPtr method)
{
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = GetInstance();
    invocation.contextInstanceID = GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    return exception == nullptr;
}

void MonoBehaviour::CallAwake()
{
    // Set before the call, so that if Awake causes this behaviour to be activated again,
    // AddToManager does not run Awake a second time.
    m_DidAwake = 1;
    ScriptingMethodPtr awake = GetMethod(kAwake);
    if (awake == nullptr)
        return;
    const int32_t instanceID = GetInstanceID();
    // An Awake that raises disables the behaviour, unless it also destroyed it. AddToManager
    // notices through its GetEnabled test and leaves before the enable method.
    if (!InvokeMethodNoArgs(awake) && InstanceIsAlive(instanceID))
        SetEnabled(false);
}

// Callers set m_DidStart first; this method does not check it.
void MonoBehaviour::RunStartMethods()
{
    const int32_t instanceID = GetInstanceID();
    if (ScriptingMethodPtr main = GetMethod(kCoroutineMain))
        InvokeMethodOrCoroutine(main);
    // The first method may have destroyed the behaviour, and the lookup of the second would then
    // read a dead object.
    if (!InstanceIsAlive(instanceID))
        return;
    if (ScriptingMethodPtr start = GetMethod(kCoroutineStart))
        InvokeMethodOrCoroutine(start);
}

void MonoBehaviour::CallStart()
{
    // The delayed call can arrive after CallPerFrameMethod has already run Start, or after the
    // behaviour was enabled again; m_DidStart makes it do nothing then.
    if (m_DidStart != 0 || IsInert() || GetInstance() == nullptr)
        return;
    // Set before the script runs, so a nested call cannot start the behaviour twice.
    m_DidStart = 1;
    RunStartMethods();
}

void MonoBehaviour::CallPerFrameMethod(int index)
{
    if (IsInert() || GetInstance() == nullptr)
        return;
    // An update can come before the delayed Start call. Running Start here keeps the rule that no
    // per-frame method runs before it.
    if (m_DidStart == 0)
    {
        const int32_t instanceID = GetInstanceID();
        m_DidStart = 1;
        RunStartMethods();
        // Start may have destroyed the behaviour or its instance.
        if (!InstanceIsAlive(instanceID))
            return;
    }
    // The managed object must still point back to this native object; if the link is cut or leads
    // elsewhere, the script is not called.
    if (ScriptingObjectGetCachedPtr(GetInstance()) != this)
        return;
    ScriptingMethodPtr method = GetMethod(index);
    // Checked after Start, which may have disabled the behaviour or deactivated its game object.
    if (method == nullptr || !IsActive())
        return;
    InvokeMethodNoArgs(method);
}

void MonoBehaviour::AwakeAfterLoad(int awakeMode)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->UpdateSupportedMessages();
    // Without a script instance there is nothing to call, so only the base class does its work.
    if (GetInstance() == nullptr)
    {
        Behaviour::AwakeAfterLoad(awakeMode);
        return;
    }
    const bool inert = IsInert();
    GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
    const int32_t instanceID = GetInstanceID();
    // The mode is a set of bits: 0x14 contains 0x10 and gets the call, 0x04 does not.
    if ((awakeMode & kAwakeModeDidApplyAnimation) != 0 && !inert && active)
    {
        if (ScriptingMethodPtr applied = GetMethod(kDidApplyAnimationProperties))
            InvokeMethodNoArgs(applied);
        if (!InstanceIsAlive(instanceID))
            return;
    }
    // Awake is not called on this path; AddToManager calls it when m_DidAwake is still 0.
    if (!inert && GetEnabled() && active)
    {
        Behaviour::AwakeAfterLoad(awakeMode);
        return;
    }
    // The enabled case has returned above, so this picks a disabled component on an active object:
    // it still gets its one Awake, but not the enable method.
    const bool disabledOnActiveObject = !inert && m_DidAwake == 0 && active;
    const bool scriptOnly = (GetScriptType() == kScriptTypeScriptableObjectDerived && m_DidAwake == 0) ||
                            (m_ScriptCache != nullptr && m_ScriptCache->isStateMachineBehaviour && !inert);
    if (!disabledOnActiveObject && !scriptOnly)
    {
        Behaviour::AwakeAfterLoad(awakeMode);
        return;
    }
    CallAwake();
    if (!InstanceIsAlive(instanceID))
        return;
    // Script-only objects get the enable method right after Awake. A disabled component has to
    // wait until AddToManager runs for it.
    if (scriptOnly && !disabledOnActiveObject)
    {
        if (ScriptingMethodPtr enable = GetMethod(kAddToManager))
            InvokeMethodNoArgs(enable);
        if (!InstanceIsAlive(instanceID))
            return;
    }
    Behaviour::AwakeAfterLoad(awakeMode);
}

void MonoBehaviour::AddToManager()
{
    if (IsInert() || GetInstance() == nullptr)
        return;
    const int32_t instanceID = GetInstanceID();
    // Scheduled before Awake and the enable method run below, so if either of them takes the
    // behaviour out again, RemoveFromManager finds the call and can cancel it.
    if (GetMethod(kCoroutineStart) != nullptr || GetMethod(kCoroutineMain) != nullptr)
        ScheduleDelayedCall(&CallStartDelayed, instanceID, nullptr, nullptr, kStartDelayedCallMode,
                            kStartDelay, 0.0f);

    const int32_t order = GetScriptExecutionOrder();
    // A behaviour joins only the lists whose method its script has, so scripts without these
    // methods cost nothing per frame. The execution order is the same for all three lists.
    if (GetMethod(kUpdate) != nullptr)
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (GetMethod(kFixedUpdate) != nullptr)
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (GetMethod(kLateUpdate) != nullptr)
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    if (GetMethod(kGUI) != nullptr)
    {
        if (IIMGUI* imgui = GetIIMGUI())
        {
            m_GUIDisplayMask = imgui->GetGUITargetDisplayMask(GetScriptClass());
            imgui->AddToGUIList(m_GUINode);
        }
        else
        {
            PrintConsole(
                "OnGUI function detected on MonoBehaviour, but not called, because IMGUI module is stripped.\n");
        }
    }

    if (m_DidAwake == 0)
    {
        CallAwake();
        // Awake may have destroyed or disabled the behaviour; in both cases the enable method and
        // the filters below must be left out.
        if (!InstanceIsAlive(instanceID) || !GetEnabled())
            return;
    }
    if (ScriptingMethodPtr enable = GetMethod(kAddToManager); enable != nullptr && IsActive())
    {
        InvokeMethodNoArgs(enable);
        if (!InstanceIsAlive(instanceID) || !GetEnabled())
            return;
    }
    if (GetMethod(kRenderImageFilter) != nullptr)
    {
        // The hook is null until it is installed, in which case the image filter is not
        // registered.
        if (void (*add)(MonoBehaviour&) = GetScriptImageFilterHooks().addImageFilter)
            add(*this);
    }
    // Besides ending the bypass, this creates the audio filter on first use, through
    // GetAudioCustomFilterDSP, when the script has an audio read method.
    SetAudioFilterBypass(false);
}

// The one shared set of hooks, made on the first call. It is returned by reference so that an
// installer can fill it in; users test each hook for null.
ScriptImageFilterHooks& GetScriptImageFilterHooks()
{
    static ScriptImageFilterHooks s_Hooks;
    return s_Hooks;
}

bool MonoBehaviour::DoGUI(int32_t layoutType, int32_t displayIndex)
{
    IIMGUI* imgui = GetIIMGUI();
    ScriptingMethodPtr method = GetMethod(kGUI);
    ScriptingObjectPtr instance = GetInstance();
    if (imgui == nullptr || method == nullptr || instance == nullptr)
        return false;
    return imgui->CallOnGUI(displayIndex, GetObjectGUIState(), layoutType, 0, method,
                            ToManagedObject(instance), GetInstanceID());
}

// Made on first use, so behaviours that draw no GUI carry none. The behaviour owns it, and the
// destructor deletes it.
ObjectGUIState& MonoBehaviour::GetObjectGUIState()
{
    if (m_ObjectGUIState == nullptr)
        m_ObjectGUIState = new ObjectGUIState();
    return *m_ObjectGUIState;
}

// The static casts rely on every behaviour in the GUI lists being a MonoBehaviour, as those
// AddToManager puts there are.
void InstallMonoBehaviourGUICalls(GUIManager& manager)
{
    manager.m_BehaviourCalls.GetTargetDisplayMask = [](Behaviour& behaviour)
    { return static_cast<MonoBehaviour&>(behaviour).GetGUIDisplayMask(); };
    manager.m_BehaviourCalls.UsesLayout = [](Behaviour& behaviour)
    { return static_cast<MonoBehaviour&>(behaviour).GetUseGUILayout(); };
    manager.m_BehaviourCalls.DoGUI = [](Behaviour& behaviour, int32_t layoutType, int32_t displayIndex)
    { return static_cast<MonoBehaviour&>(behaviour).DoGUI(layoutType, displayIndex); };
    manager.m_BehaviourCalls.GetObjectGUIState = [](Behaviour& behaviour) -> ObjectGUIState&
    { return static_cast<MonoBehaviour&>(behaviour).GetObjectGUIState(); };
}

// Runs in RemoveFromManager and again in CleanupBeforeDestroy, so it must cope with nodes that are
// in no list. It looks up a method, so it has to run before the script cache is dropped.
void MonoBehaviour::LeaveAllLists()
{
    if (GetMethod(kRenderImageFilter) != nullptr)
    {
        if (void (*remove)(MonoBehaviour&) = GetScriptImageFilterHooks().removeImageFilter)
            remove(*this);
    }
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
}

void MonoBehaviour::RemoveFromManager()
{
    // Comes before the early return, so a behaviour that has lost its script instance still leaves
    // the lists.
    LeaveAllLists();
    if (IsInert() || GetInstance() == nullptr)
        return;
    const int32_t instanceID = GetInstanceID();
    // The disable methods pair with an Awake that ran; a behaviour that never awoke gets neither.
    if (m_DidAwake != 0)
    {
        if (ScriptingMethodPtr disable = GetMethod(kRemoveFromManager))
            InvokeMethodNoArgs(disable);
        if (!InstanceIsAlive(instanceID))
            return;
        if (ScriptingMethodPtr disableInternal = GetMethod(kRemoveFromManagerInternal))
            InvokeMethodNoArgs(disableInternal);
    }
    if (!InstanceIsAlive(instanceID))
        return;
    // Drops a Start that is still pending, so a behaviour disabled before it started is not
    // started while disabled. Enabling it again schedules a new call.
    if (GetMethod(kCoroutineStart) != nullptr || GetMethod(kCoroutineMain) != nullptr)
    {
        if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
            calls->CancelDelayedCalls(instanceID, &CallStartDelayed);
    }
    SetAudioFilterBypass(true);
}

void MonoBehaviour::Deactivate(int deactivateMode)
{
    // Coroutines stop when the object is deactivated. RemoveFromManager does not stop them itself.
    StopAllCoroutines();
    Behaviour::Deactivate(deactivateMode);
}

void MonoBehaviour::WillDestroyComponent()
{
    // Catches a script that destroys the same object from within its own destroy or disable
    // method; the nested request is reported and the callbacks are not run twice.
    if (m_Destroying != 0)
    {
        ReportLogMessage("DestroyImmediate should not be called on the same game object when destroying a "
                         "MonoBehaviour",
                         0, __FILE__, __LINE__, kLogModeError, GetInstanceID());
        return;
    }
    m_Destroying = 1;
    // A script that never had Awake called gets no destroy call either.
    if (GetInstance() == nullptr || m_DidAwake == 0)
        return;
    const int32_t instanceID = GetInstanceID();
    // ScriptableObject types are not components in the update managers, so their disable methods
    // are called here, before the destroy method.
    if (GetScriptType() == kScriptTypeScriptableObjectDerived)
    {
        if (ScriptingMethodPtr disable = GetMethod(kRemoveFromManager))
            InvokeMethodNoArgs(disable);
        if (!InstanceIsAlive(instanceID))
            return;
        if (ScriptingMethodPtr disableInternal = GetMethod(kRemoveFromManagerInternal))
            InvokeMethodNoArgs(disableInternal);
        if (!InstanceIsAlive(instanceID))
            return;
    }
    if (ScriptingMethodPtr destroy = GetMethod(kOnDestroy))
        InvokeMethodNoArgs(destroy);
}

void MonoBehaviour::CleanupBeforeDestroy()
{
    LeaveAllLists();
    StopAllCoroutines();
    // If the audio module is absent, the pointer is only cleared.
    if (m_AudioCustomFilter != nullptr)
    {
        if (IAudio* audio = GetIAudio())
            audio->DestroyAudioCustomFilter(m_AudioCustomFilter);
        m_AudioCustomFilter = nullptr;
    }
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
    // Cleared so that the destructor does not release the cache a second time.
    m_ScriptCache = nullptr;
    m_Methods = nullptr;
    Behaviour::CleanupBeforeDestroy();
}

audiokit::DSP* MonoBehaviour::GetAudioCustomFilterDSP()
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    if (m_AudioCustomFilter == nullptr)
    {
        // The filter is made only for a script with an audio read method, on an active game
        // object. Once made, it is reused without repeating these tests.
        GameObject* gameObject = GetGameObjectPtr();
        if (GetMethod(kAudioFilterRead) == nullptr || gameObject == nullptr || !gameObject->IsActive())
            return nullptr;
        m_AudioCustomFilter = audio->CreateAudioCustomFilter(this);
        if (m_AudioCustomFilter == nullptr)
            return nullptr;
    }
    return audio->GetOrCreateFilterDSP(m_AudioCustomFilter);
}

// Unlike GetAudioCustomFilterDSP, this never creates a filter, so it suits callers that only want
// to look.
audiokit::DSP* MonoBehaviour::GetExistingAudioCustomFilterDSP()
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr || m_AudioCustomFilter == nullptr)
        return nullptr;
    return audio->GetFilterDSP(m_AudioCustomFilter);
}

void MonoBehaviour::SetAudioFilterBypass(bool bypass)
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return;
    if (audiokit::DSP* dsp = GetAudioCustomFilterDSP())
        audio->SetFilterBypass(dsp, bypass);
}

bool MonoBehaviour::WillUnloadScriptObject()
{
    // The behaviour names a script that can no longer be found, so no script method is called and
    // the unload may go on.
    if (m_Script.GetInstanceID() != 0 &&
        static_cast<Object*>(DereferenceInstanceID(m_Script.GetInstanceID())) == nullptr)
        return true;
    if (GetInstance() == nullptr)
        return true;
    const int32_t instanceID = GetInstanceID();
    if (GetScriptType() == kScriptTypeScriptableObjectDerived ||
        (m_ScriptCache != nullptr && m_ScriptCache->isStateMachineBehaviour && !IsInert()))
    {
        if (ScriptingMethodPtr disable = GetMethod(kRemoveFromManager))
            InvokeMethodNoArgs(disable);
        if (!InstanceIsAlive(instanceID))
            return false;
        if (ScriptingMethodPtr disableInternal = GetMethod(kRemoveFromManagerInternal))
            InvokeMethodNoArgs(disableInternal);
    }
    // False tells the caller that the object or its script instance did not survive the disable
    // calls.
    return InstanceIsAlive(instanceID);
}

bool MonoBehaviour::CallMethodByName(const char* name)
{
    ScriptingMethodPtr method =
        FindScriptingMethodInHierarchy(GetScriptClass(), name, kScriptingSearchNoParameters);
    if (method == nullptr)
        return false;
    // The result of the call is ignored: true means the method was found, not that it ran without
    // an exception.
    InvokeMethodNoArgs(method);
    return true;
}

ScriptingMethodPtr MonoBehaviour::FindMethod(const char* name) const
{
    if (GetInstance() == nullptr)
        return nullptr;
    return FindScriptingMethodInHierarchy(GetScriptClass(), name, kScriptingSearchInstanceOnly);
}

ScriptingObjectPtr MonoBehaviour::CallMethodChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument,
                                                    ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    const int32_t parameterCount = ScriptingMethodGetParamCount(method);
    // A method with no parameters is called even when an argument was given; the argument is
    // dropped.
    if (parameterCount == 0)
        return ScriptingRuntimeInvoke(method, GetInstance(), nullptr, exception);
    if (parameterCount >= 2 || argument == nullptr)
    {
        EngineString message = FormatString("Failed to call function %s of class %s\n",
                                            ScriptingMethodGetName(method), GetScriptClassName().c_str());
        if (argument == nullptr && parameterCount == 1)
            message += FormatString("Calling function %s with no parameters but the function requires %d.",
                                    ScriptingMethodGetName(method), parameterCount);
        else
            message += FormatString("Calling function %s with 1 parameter but the function requires %d.",
                                    ScriptingMethodGetName(method), parameterCount);
        ReportBehaviourError(message, argument == nullptr && parameterCount == 1 ? 781 : 787,
                             GetInstanceID());
        return nullptr;
    }
    void* converted = nullptr;
    if (ConvertArgument(method, argument, converted))
    {
        void* arguments[1] = {converted};
        return ScriptingRuntimeInvoke(method, GetInstance(), arguments, exception);
    }
    // When no direct conversion applies, such as a boxed byte for an int parameter, a managed
    // helper gets the instance, the method's name and the argument and makes the call instead.
    // Without that helper the result is null with no exception set.
    ScriptingMethodPtr invokeMember = GetCommonScriptingClasses().setupCoroutineInvokeMember;
    if (invokeMember == nullptr)
        return nullptr;
    void* arguments[3] = {GetInstance(), ScriptingStringNew(ScriptingMethodGetName(method)), argument};
    return ScriptingRuntimeInvoke(invokeMember, nullptr, arguments, exception);
}

void MonoBehaviour::InvokeMethodOrCoroutine(ScriptingMethodPtr method, ScriptingObjectPtr argument)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = CallMethodChecked(method, argument, &exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, GetInstanceID(), "");
        return;
    }
    if (result != nullptr)
        StartCoroutineIfEnumerator(*this, method, result);
}

void MonoBehaviour::HandleEngineMessage(Object* receiver, int32_t messageID, MessageData& data)
{
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(receiver);
    if (behaviour.IsInert() || behaviour.GetInstance() == nullptr)
        return;
    // Message methods follow the fixed ones in the same table, so message ID 5 is found at index
    // kMethodCount + 5.
    ScriptingMethodPtr method = behaviour.GetMethod(kMethodCount + messageID);
    if (method == nullptr)
        return;
    const MessageIdentifier message = GetMessageHandler()->MessageIDToMessageIdentifier(messageID);
    // Only messages marked EnabledOnly are held back from a disabled behaviour; the others still
    // reach it.
    if (!behaviour.GetEnabled() && (message.options & EnabledOnly) != 0)
        return;
    ScriptingInvocation invocation(method);
    invocation.object = behaviour.GetInstance();
    invocation.contextInstanceID = behaviour.GetInstanceID();
    switch (data.kind)
    {
    case kMessageParameterNone:
        break;
    case kMessageParameterInt:
        invocation.AddInt(static_cast<int32_t>(data.value));
        break;
    case kMessageParameterBool:
        invocation.AddBool(static_cast<int32_t>(data.value) != 0);
        break;
    case kMessageParameterFloat:
    {
        // The float travels as its bit pattern, so the bits are copied, not converted: 0x3F800000
        // gives 1.0, where a numeric conversion would give 1065353216.
        float value;
        const int32_t bits = static_cast<int32_t>(data.value);
        std::memcpy(&value, &bits, sizeof(value));
        invocation.AddFloat(value);
        break;
    }
    case kMessageParameterScriptObject:
    {
        ScriptingObjectPtr object = reinterpret_cast<ScriptingObjectPtr>(data.scriptObject);
        ScriptingClassPtr parameterClass = ScriptingTypeGetClass(ScriptingMethodGetParamType(method, 0));
        // An object of the wrong class is reported and the method is not called. A null object
        // skips the comparison and is passed on as null.
        if (object != nullptr && parameterClass != nullptr &&
            !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(object), parameterClass))
        {
            ReportBehaviourError(
                FormatString("%s couldn't be called because the expected parameter %s doesn't "
                             "match %s.",
                             ScriptingMethodGetName(method), ScriptingClassGetName(parameterClass),
                             ScriptingClassGetName(ScriptingObjectGetClass(object))),
                1165, behaviour.GetInstanceID());
            return;
        }
        invocation.AddObject(object);
        break;
    }
    case kMessageParameterCollision:
    {
        // The physics module makes the managed collision from its record.
        IPhysics* physics = GetIPhysics();
        // Without the physics module the script still gets the call, with a null collision.
        invocation.AddObject(physics != nullptr
                                 ? reinterpret_cast<ScriptingObjectPtr>(
                                       physics->CreateManagedCollision(reinterpret_cast<void*>(data.value)))
                                 : nullptr);
        break;
    }
    case kMessageParameterCollision2D:
    {
        IPhysics2D* physics = GetIPhysics2D();
        const auto* record = reinterpret_cast<const Collision2DRecord*>(data.value);
        invocation.AddObject(
            physics != nullptr && record != nullptr
                ? reinterpret_cast<ScriptingObjectPtr>(physics->CreateManagedCollision2D(*record))
                : nullptr);
        break;
    }
    default:
        // Every remaining kind is taken to carry a native Object pointer, and the script receives
        // its managed wrapper.
        invocation.AddObject(ScriptingWrapperFor(reinterpret_cast<Object*>(data.value)));
        break;
    }
    // The arguments were added by message kind, without regard to what the method declares, so
    // they must be fitted to its parameters before the call.
    invocation.AdjustArgumentsToMatchMethod();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    if (result != nullptr && exception == nullptr)
        StartCoroutineIfEnumerator(behaviour, method, result);
}

// Tells only whether the script has the method. HandleEngineMessage may still decline, as it also
// tests for inert and disabled behaviours.
bool MonoBehaviour::CanHandleEngineMessage(Object* receiver, int32_t messageID, MessageData&)
{
    const MonoBehaviour& behaviour = *static_cast<const MonoBehaviour*>(receiver);
    return behaviour.GetInstance() != nullptr && behaviour.GetMethod(kMethodCount + messageID) != nullptr;
}

int MonoBehaviour::GetSupportedMessages()
{
    if (GetInstance() == nullptr)
        return 0;
    MessageHandler* handler = GetMessageHandler();
    auto has = [&](const char* name)
    {
        const int32_t id = handler->MessageNameToID(name);
        // A negative ID means the name is not a known message; it must be ruled out first, as it
        // would otherwise index one of the fixed methods.
        return id >= 0 && GetMethod(kMethodCount + id) != nullptr;
    };
    // Each bit stands for one message or group. A script with only OnCollisionEnter and
    // OnTriggerStay gives (1 << 1) | (1 << 9), which is 514.
    int bits = 0;
    if (has("OnCollisionStay"))
        bits |= 1 << 0;
    if (has("OnCollisionEnter") || has("OnCollisionExit"))
        bits |= 1 << 1;
    if (has("OnWillRenderObject"))
        bits |= 1 << 4;
    if (has("OnAnimatorMove"))
        bits |= 1 << 6;
    if (has("OnAnimatorIK"))
        bits |= 1 << 7;
    if (has("OnCollisionEnter2D") || has("OnCollisionExit2D") || has("OnCollisionStay2D"))
        bits |= 1 << 8;
    if (has("OnTriggerStay"))
        bits |= 1 << 9;
    return bits;
}

void ResetAndAwakeObject(Object& object, bool awake)
{
    object.Reset();
    object.SmartReset();
    // Comes last so that the object awakes with its reset values. Mode 4 lacks the 0x10 bit, so a
    // MonoBehaviour does not get the animation-applied call here.
    if (awake)
        object.AwakeAfterLoad(4);
}

void SetScriptCoroutineStarter(ScriptCoroutineStarter starter)
{
    s_CoroutineStarter = starter;
}

void StartCoroutineIfEnumerator(MonoBehaviour& owner, ScriptingMethodPtr method, ScriptingObjectPtr result)
{
    ScriptingClassPtr returned = ScriptingTypeGetClass(ScriptingMethodGetReturnType(method));
    // The declared return type decides, not the object returned: a method declared to return
    // System.Object starts no coroutine even when it returns an enumerator.
    if (s_CoroutineStarter != nullptr && returned != nullptr && returned == CoreClasses().iEnumerator)
        s_CoroutineStarter(owner, method, result);
}

// Accepts null and tests the engine's class ID, which makes the static cast below valid.
MonoBehaviour* DynamicCastToMonoBehaviour(Object* object)
{
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), MonoBehaviour::kClassID))
        return nullptr;
    return static_cast<MonoBehaviour*>(object);
}
