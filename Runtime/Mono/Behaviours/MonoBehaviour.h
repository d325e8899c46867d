#pragma once

// The native component that carries a script instance. The behaviour
// managers, the message registry, the cameras, the GUI and the audio module
// treat it as an ordinary Behaviour; this class wakes, enables, updates,
// messages, disables and destroys the script: "Awake" once, "OnEnable" each
// time it is added to its managers, "Start" once (at the next delayed-call
// pass, or on demand before the first per-frame call), "OnDisable" each time
// it leaves them, "OnDestroy" when it had awoken. Every step stops as soon as
// the instance is gone (a script may destroy its own component).
//
// The same class carries scriptable objects (script type 1), which have no
// game object.
//
// Main thread only.

#include <cstdint>

#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Mono/Behaviours/Coroutine.h"
#include "Runtime/Mono/Scripting/MonoScriptCache.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/Behaviour.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"

class AudioCustomFilter;
namespace audiokit
{
class DSP;
}

class MonoScript;
struct MessageData;
struct ObjectGUIState;
class GUIManager;

class MonoBehaviour : public Behaviour
{
public:
    static constexpr int kClassID = 114;

    MonoBehaviour(MemoryLabel label, CreationMode mode);
    ~MonoBehaviour() override;

    int GetClassID() const override { return kClassID; }
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int awakeMode) override;
    void SmartReset() override {}
    const char* GetName() const override;
    void SetName(const char* name) override;
    bool IsScriptComponent() const override { return true; }
    int GetSupportedMessages() override;
    void WillDestroyComponent() override;
    void Deactivate(int deactivateMode) override;
    void Update() override { CallPerFrameMethod(kUpdate); }
    void FixedUpdate() override { CallPerFrameMethod(kFixedUpdate); }
    void LateUpdate() override { CallPerFrameMethod(kLateUpdate); }

    void TransferWrite(StreamWrite& transfer) override;
    void TransferRead(StreamRead& transfer) override;
    void TransferRemap(PPtrRemap& transfer) override;
    void TransferTypeTree(TypeTreeBuild& transfer) override;
    void TransferSwappedRead(SwappedStreamRead& transfer) override;
    void TransferConvertingRead(ConvertingRead& transfer) override;

    // ---- life cycle and calls ----
    void CallAwake();
    void CallStart();
    void CallPerFrameMethod(int index);
    bool InvokeMethodNoArgs(ScriptingMethodPtr method);
    // Calls with one optional argument, converted to the parameter's type.
    ScriptingObjectPtr CallMethodChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument,
                                         ScriptingExceptionPtr* exception);
    void InvokeMethodOrCoroutine(ScriptingMethodPtr method, ScriptingObjectPtr argument = nullptr);
    bool CallMethodByName(const char* name);
    ScriptingMethodPtr FindMethod(const char* name) const;
    bool WillUnloadScriptObject();

    static void HandleEngineMessage(Object* receiver, int32_t messageID, MessageData& data);
    static bool CanHandleEngineMessage(Object* receiver, int32_t messageID, MessageData& data);

    // ---- script binding ----
    void SetScript(int32_t scriptInstanceID, ScriptingObjectPtr instance = nullptr);
    void SetScriptFromClass(ScriptingClassPtr klass, ScriptingObjectPtr instance = nullptr);
    void CopyScriptFrom(const MonoBehaviour& other);
    void RebuildInstanceWithClass(ScriptingClassPtr klass, ScriptingObjectPtr instance);
    bool RebuildInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance, MonoScript* script);
    void ReleaseInstance();
    void CheckScriptPresent();
    // Binds a behaviour just produced for a file to its script (class may be null).
    void SetupScript(int32_t scriptInstanceID, ScriptingClassPtr klass, MonoScript* script);

    EngineString GetScriptClassName() const;
    EngineString GetScriptFullName() const;
    int32_t GetScriptExecutionOrder() const;

    ScriptingObjectPtr GetInstance() const { return GetCachedScriptingObject(); }
    ScriptingClassPtr GetScriptClass() const
    {
        return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
    }
    int32_t GetScriptType() const { return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : -1; }
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    int32_t GetScriptInstanceID() const { return m_Script.GetInstanceID(); }
    ScriptingMethodPtr GetMethod(int index) const
    {
        return m_Methods != nullptr && static_cast<size_t>(index) < m_Methods->size() ? (*m_Methods)[index]
                                                                                      : nullptr;
    }
    bool DidAwake() const { return m_DidAwake != 0; }
    bool DidStart() const { return m_DidStart != 0; }
    bool GetUseGUILayout() const { return m_UseGUILayout != 0; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use ? 1 : 0; }
    // ---- immediate-mode GUI ----
    // Runs OnGUI for the display's current event through the GUI module;
    // true when the event ended as used.
    bool DoGUI(int32_t layoutType, int32_t displayIndex);
    // Created on first use.
    ObjectGUIState& GetObjectGUIState();
    // Bit i: OnGUI takes display i's events (asked of the module when the
    // behaviour joins the GUI list).
    int32_t GetGUIDisplayMask() const { return m_GUIDisplayMask; }
    // Inert: a state machine behaviour asset not shared between animators.
    bool IsInert() const;

    // ---- coroutines (MonoBehaviourCoroutines.cpp) ----
    Coroutine* StartCoroutineByName(const char* name, ScriptingObjectPtr argument);
    ScriptingObjectPtr StartCoroutineFromEnumerator(ScriptingObjectPtr enumerator);
    // The start for engine-side callers that keep no handle: no managed
    // "Coroutine" object is made. A coroutine of this behaviour over the same
    // enumerator that waits for nothing but the next frame is stepped again
    // in place (Coroutine::StepAgainInPlace) instead of being stopped and
    // replaced; one waiting for anything else is stopped first. The caller
    // resets the enumerator to its first step before.
    void StartCoroutineWithoutHandle(ScriptingObjectPtr enumerator);
    ScriptingObjectPtr StartCoroutineManaged(const char* name, ScriptingObjectPtr argument);
    void StopCoroutineByName(const char* name);
    void StopCoroutineByEnumerator(ScriptingObjectPtr enumerator);
    void StopCoroutine(Coroutine* coroutine);
    void StopAllCoroutines();
    CoroutineList& GetActiveCoroutines() { return m_ActiveCoroutines; }

    // ---- invocations by name (MonoBehaviourCoroutines.cpp) ----
    // Raises the engine exception for a repeat rate that is neither 0 nor above 0.00001.
    void InvokeDelayed(ScriptingStringPtr methodName, float delay, float repeatRate);
    void CancelInvoke(const char* name);
    void CancelAllInvokes();
    bool IsInvoking(const char* name) const;
    bool IsInvokingAny() const;

    // ---- script audio filter (through the audio module; null without it) ----
    // The filter's kit unit, making the filter first when the script has
    // "OnAudioFilterRead" and the game object is active in the hierarchy.
    audiokit::DSP* GetAudioCustomFilterDSP();
    // The unit of an existing filter only.
    audiokit::DSP* GetExistingAudioCustomFilterDSP();
    void SetAudioFilterBypass(bool bypass);
    AudioCustomFilter* GetAudioCustomFilter() const { return m_AudioCustomFilter; }

    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    template <class TransferFunction> void TransferNativeFields(TransferFunction& transfer);
    // Every read: the native fields, the script they name bound, then the script's fields.
    template <class TransferFunction> void TransferReadWithScript(TransferFunction& transfer);
    bool InstanceIsAlive(int32_t instanceID) const;
    void RunStartMethods();
    void LeaveAllLists();

    PPtr<MonoScript> m_Script;
    EngineString m_Name;
    MonoScriptCache* m_ScriptCache;
    const dynamic_array<ScriptingMethodPtr>* m_Methods;
    AudioCustomFilter* m_AudioCustomFilter;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    BehaviourListNode m_GUINode;
    BehaviourListNode m_RenderObjectNode;
    int32_t m_HasGUIMethod;
    int32_t m_GUIDisplayMask;
    ObjectGUIState* m_ObjectGUIState;
    uint8_t m_DidAwake;
    uint8_t m_DidStart;
    uint8_t m_UseGUILayout;
    uint8_t m_Destroying;
    CoroutineList m_ActiveCoroutines;
};

// The callback of every invocation by name: calls the behaviour's
// parameterless method of that name; false when there is none.
bool InvokeDelayedCallback(MonoBehaviour& behaviour, const char* methodName);

// Tells the GUI manager how to run script components (display mask, layout
// flag, OnGUI, control ID list).
void InstallMonoBehaviourGUICalls(GUIManager& manager);

// Reset and second reset, then, when asked, the after-load call with mode 4.
void ResetAndAwakeObject(Object& object, bool awake);

// Starts a coroutine from what a method returned, when the method returns an
// enumerator. The coroutine unit installs the starter; without it nothing starts.
using ScriptCoroutineStarter = void (*)(MonoBehaviour& owner, ScriptingMethodPtr method,
                                        ScriptingObjectPtr enumerator);
void SetScriptCoroutineStarter(ScriptCoroutineStarter starter);
void StartCoroutineIfEnumerator(MonoBehaviour& owner, ScriptingMethodPtr method, ScriptingObjectPtr result);

// The object as a behaviour when its class derives from MonoBehaviour, else null.
MonoBehaviour* DynamicCastToMonoBehaviour(Object* object);
