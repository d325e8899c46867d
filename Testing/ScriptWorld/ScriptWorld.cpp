/*
 * Gives engine scripts a small world to run in: the constructor swaps in fresh managers, a
 * frame-counted clock, a touch view and device services, and Restore takes them out again. Tests
 * create objects and scripts, feed touches and sensor readings, then call Step, which hands input
 * to the core and runs the player loop one frame at a time. The clock and the fed device
 * generation are file-level state reached through plain function pointers, so only one world can
 * exist at a time. Objects go before the managers they may use, and the managers leave their slots
 * before they are destroyed.
 */
#include "Testing/ScriptWorld/ScriptWorld.h"

#include "Platform/Zembla/corlib/Thread.h"

#include "Classes/OrvexAppController.h"
#include "Classes/OrvexSensors.h"
#include "Platform/iOS/CoreLocation/LocationManager.h"
#include "Platform/iOS/CoreMotion/MotionManager.h"
#include "Platform/iOS/UIKit/Device.h"
#include "Platform/iOS/UIKit/Touch.h"
#include "Platform/Zembla/Heap.h"
#include "Runtime/Files/Loading/PreloadManager.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripting/ScriptingManager.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Scene/RuntimeScene.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Scene/RuntimeSceneManager.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/iOS/Device/DeviceServices.h"
#include "Runtime/iOS/Input/TouchInput.h"
#include "Runtime/iOS/Screen/ScreenManagerIPhone.h"
#include "Runtime/iOS/Shell/CoreEntries.h"
#include "managed/OrvexEngine/iOS/iOSBindingSignatures.h"

#include <cmath>
#include <map>

// The editor switch of Application.get_isEditor (the web bindings).
void SetApplicationIsEditorForTests(bool editor);

namespace script_world
{
namespace
{
// The world's clock: whole frames of the fixed frame time, so that every
// frame's delta time is the same float.
double s_StartSeconds = 0.0;
// Advanced by Step alone, so world time stands still between steps however long the test takes.
int s_ClockFrames = 0;
double s_ClockFrameSeconds = ScriptWorld::kDefaultFrameSeconds;
double WorldNow()
{
    // Multiplying the frame count avoids the rounding error that repeated adding would build up:
    // from 1000, 3 frames of 0.02 seconds give 1000.06.
    return s_StartSeconds + s_ClockFrames * s_ClockFrameSeconds;
}

// The device generation as scripts read it: the generation fed to the world,
// else the platform's answer for the model fed, asked anew on every call (the
// engine's own answer is looked up once per process).
constexpr int kNoGeneration = -1;
// Kept outside the world because the binding below is a plain function without a world to ask.
int s_FedGeneration = kNoGeneration;
int32_t WorldDeviceGeneration()
{
    if (s_FedGeneration != kNoGeneration)
        return s_FedGeneration;
    return DeviceGenerationForModel(ios::GetHardwareModel().c_str());
}

// The class is registered on demand, since the object is produced from its class ID alone. Reset
// then gives the manager its default values before it goes into a slot.
template <class T> T* NewManager()
{
    if (!IsClassRegistered(T::kClassID))
        T::RegisterClass();
    auto* manager = static_cast<T*>(ProduceObject(T::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    manager->Reset();
    return manager;
}
} // namespace

// The platform's view the touches land on, handing them to the core's touch
// store as the game view does.
class TouchView : public ios::UIView
{
public:
    TouchView() : ios::UIView(ScriptWorld::kScreenWidth, ScriptWorld::kScreenHeight) {}
    void TouchesBegan(const ios::UITouchRef* touches, int count, const ios::UIEvent& event) override
    {
        EntryTouchesBegan(touches, count, event);
    }
    void TouchesMoved(const ios::UITouchRef* touches, int count, const ios::UIEvent& event) override
    {
        EntryTouchesMoved(touches, count, event);
    }
    void TouchesEnded(const ios::UITouchRef* touches, int count, const ios::UIEvent& event) override
    {
        EntryTouchesEnded(touches, count, event);
    }
    void TouchesCancelled(const ios::UITouchRef* touches, int count, const ios::UIEvent& event) override
    {
        EntryTouchesCancelled(touches, count, event);
    }

    // Fingers now down, by the test's own ID. A finger keeps the same touch from began to ended,
    // which lets moves and ends refer to the touch that began.
    std::map<int, ios::UITouchRef> fingers;
};

// Saves each piece of global state just before replacing it, so that Restore can undo it.
ScriptWorld::ScriptWorld(double frameSeconds) : m_FrameSeconds(frameSeconds)
{
    // The clock is set up and made the time source before the time manager is created, so any time
    // read while that manager resets is the world's.
    s_StartSeconds = 1000.0;
    s_ClockFrames = 0;
    s_ClockFrameSeconds = frameSeconds;
    TimeManager::SetRealtimeSource(&WorldNow);
    // A script's exception is logged and ends what met it, as the scripts
    // expect; the process goes on.
    m_PreviousExceptionsFatal = GetScriptExceptionsFatal();
    // The earlier setting was read just above and goes back at the end of Restore.
    SetScriptExceptionsFatal(false);
    // Coroutines step through the enumerator methods of the core classes, which
    // a scripting manager started without its awake may not have looked up yet.
    if (ScriptingManager* scripting =
            static_cast<ScriptingManager*>(GetGameManagerPtrFromSlot(kMonoManagerSlot)))
    {
        ScriptingCoreClasses& core = scripting->GetCoreClasses();
        // This one method stands for the whole group: when it is null, all four entries are looked
        // up, and otherwise none is touched.
        if (core.moveNext == nullptr)
        {
            core.iEnumerator = RequireScriptingClass("mscorlib.dll", "System.Collections", "IEnumerator");
            core.moveNext =
                RequireScriptingMethod("mscorlib.dll", "System.Collections", "IEnumerator", "MoveNext");
            core.getCurrent =
                RequireScriptingMethod("mscorlib.dll", "System.Collections", "IEnumerator", "get_Current");
            core.dispose = RequireScriptingMethod("mscorlib.dll", "System", "IDisposable", "Dispose");
        }
    }

    // Reads the slot's present manager before overwriting it. The list keeps the order of
    // installation, which Restore walks backwards.
    const auto install = [this](int slot, GameManager* manager)
    {
        m_PreviousManagers.emplace_back(slot, GetGameManagerPtrFromSlot(slot));
        SetGameManagerInSlot(slot, manager);
    };
    m_Time = NewManager<TimeManager>();
    m_Time->ResetTime();
    install(kTimeManagerSlot, m_Time);
    // Unlike the managers from NewManager, this one gets its instance ID in a separate step and no
    // Reset; the build settings below are made the same way.
    m_Calls = static_cast<DelayedCallManager*>(
        AllocateInstanceID(ProduceObjectOfClass<DelayedCallManager>(kMemBaseObject, kCreationModeRegister)));
    install(kDelayedCallManagerSlot, m_Calls);
    m_PlayerSettings = NewManager<PlayerSettings>();
    install(kPlayerSettingsSlot, m_PlayerSettings);
    m_Input = NewManager<InputManager>();
    install(kInputManagerSlot, m_Input);
    m_Quality = NewManager<QualitySettings>();
    install(kQualitySettingsSlot, m_Quality);
    m_Build = static_cast<BuildSettings*>(
        AllocateInstanceID(ProduceObjectOfClass<BuildSettings>(kMemBaseObject, kCreationModeRegister)));
    // The order gives the build indices: Loading is 0 and Sky is 1, the values
    // LatestSceneLoadBuildIndex can report for them.
    dynamic_array<EngineString> scenes(kMemTempAlloc);
    scenes.push_back(EngineString("Loading"));
    scenes.push_back(EngineString("Sky"));
    m_Build->SetScenes(scenes);
    install(kBuildSettingsSlot, m_Build);
    // The baseline for telling scenes the scripts loaded from those that were already there; 0
    // when there is no scene manager yet.
    m_ScenesBefore = GetRuntimeSceneManager() != nullptr ? GetRuntimeSceneManager()->GetSceneCount() : 0;

    // The engine owns its screen manager: the world puts one in only where
    // none is, and takes it out again.
    m_Screen = GetScreenManagerPtr();
    if (m_Screen == nullptr)
    {
        m_Screen = new ScreenManagerIPhone();
        SetScreenManager(m_Screen);
        m_OwnsScreen = true;
    }
    // Read before any script runs, since scripts can change both the sleep timeout and the frame
    // rate.
    m_PreviousSleepTimeout = m_Screen->GetSleepTimeout();
    m_PreviousFrameRate = GetTargetFrameRate();

    s_FedGeneration = kNoGeneration;
    // Replaces the engine's answer with the function above. The binding is not taken out again;
    // Restore clears the fed generation, after which it answers by model.
    RegisterNativeBinding<OrvexEngine::iOS::Device_get_generation>("OrvexEngine.iOS.Device::get_generation",
                                                                   &WorldDeviceGeneration);
    RegisterSensorServices();
    SetFeatureSwitches();
    SetContentOrientation(1);
    ResetInput();
    m_View = std::make_unique<TouchView>();
    // The core gets a bare pointer while the world owns the view, so Restore has to clear that
    // pointer before freeing the view.
    SetMainTouchView(m_View.get());
}

ScriptWorld::~ScriptWorld()
{
    Restore();
}

// Must run at most once per world, because it clears the screen pointer that it also uses. The
// order of the steps matters: threads, objects, pending loads, device state, managers, and last
// the clock.
void ScriptWorld::Restore()
{
    // Threads the scripts started end with the world, before its objects go.
    zembla::JoinStartedThreads();
    // Instance IDs are kept instead of pointers because an object may already be gone, destroyed
    // by a script for example; its ID then finds nothing and is skipped.
    for (int32_t instanceID : m_Created)
    {
        if (::Object* object = DereferenceInstanceID(instanceID))
            DestroyObjectImmediate(object, kDestroyObjectForced);
    }
    m_Created.clear();

    // Scene loads the scripts asked for are dropped with the loading queue,
    // before a later world's frames would integrate them.
    if (LatestSceneLoadBuildIndex() != -1)
    {
        StopPreloadManager();
        ReleasePreloadManager();
    }

    // From here to the view's release, state goes to fixed values and not to saved ones, so a
    // later world starts the same whatever this one did.
    SetApplicationIsEditorForTests(false);
    SetApplicationPlaying(true);
    ios::SetHardwareModel("");
    s_FedGeneration = kNoGeneration;
    SetHeadingUpdatesEnabled(false);
    StopMotionSensors();
    ios::ClearMotionReadings();
    // Cleared before the view is freed below, or the core would be left with a dangling pointer.
    SetMainTouchView(nullptr);
    ResetTouches();
    ResetInput();
    m_View.reset();

    SetTargetFrameRate(m_PreviousFrameRate);
    m_Screen->SetSleepTimeout(m_PreviousSleepTimeout);
    if (m_OwnsScreen)
        SetScreenManager(nullptr);
    m_Screen = nullptr;

    // Backwards, so that if a slot was ever installed twice, the oldest manager ends up in it.
    // This comes before the managers are destroyed, so that no slot points at a dead one.
    for (auto it = m_PreviousManagers.rbegin(); it != m_PreviousManagers.rend(); ++it)
        SetGameManagerInSlot(it->first, it->second);
    m_PreviousManagers.clear();
    DestroyObjectImmediate(m_Build, 0);
    DestroyObjectImmediate(m_Quality, 0);
    DestroyObjectImmediate(m_Input, 0);
    DestroyObjectImmediate(m_PlayerSettings, 0);
    DestroyAndFreeObject(m_Calls);
    DestroyObjectImmediate(m_Time, 0);
    // Taken out only after the managers are destroyed, so code that asks for the time during their
    // destruction still gets the world's.
    TimeManager::SetRealtimeSource(nullptr);
    SetScriptExceptionsFatal(m_PreviousExceptionsFatal);

    // Coroutine and invocation records of the destroyed scripts are freed
    // with their managed handles.
    for (int i = 0; i < 3; ++i)
    {
        // Repeated because a finalizer can drop the last reference to another object, which only a
        // later collection finds.
        ScriptingCollectGarbage();
        zembla::RunPendingFinalizers();
    }
}

// The object is made natively and returned as its managed wrapper. The world notes its instance ID
// and destroys it in Restore, so the caller has nothing to free.
OrvexEngine::GameObject* ScriptWorld::NewObject(const char* name, OrvexEngine::GameObject* parent)
{
    GameObject& native = CreateGameObjectWithName(name);
    m_Created.push_back(native.GetInstanceID());
    auto* gameObject = static_cast<OrvexEngine::GameObject*>(ToManagedObject(ScriptingWrapperFor(&native)));
    if (parent != nullptr)
        gameObject->get_transform()->SetParent(parent->get_transform(), false);
    return gameObject;
}

// Builds the component by hand in a fixed order: defaults, attachment, script class, awake.
// Attaching comes before awake so that the script already has its game object when it wakes. The
// game object must still have its native side, as the pointer is used unchecked.
zembla::Object* ScriptWorld::AddScript(OrvexEngine::GameObject* gameObject, zembla::Class* scriptClass)
{
    auto* native = static_cast<GameObject*>(gameObject->GetCachedPtr());
    auto* behaviour = static_cast<::MonoBehaviour*>(
        ProduceObject(::MonoBehaviour::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    behaviour->Reset();
    native->AttachComponent(*behaviour);
    behaviour->SetScriptFromClass(scriptClass, nullptr);
    behaviour->AwakeAfterLoad(4);
    return ToManagedObject(behaviour->GetInstance());
}

void ScriptWorld::Step(int frames)
{
    for (int frame = 0; frame < frames; ++frame)
    {
        // Input goes first, so touches sent since the last step are handed over before this
        // frame's loop runs. The clock moves next, so the loop sees exactly one more frame of
        // time.
        EntryUpdateInput();
        ++s_ClockFrames;
        PlayerLoop();
        ++m_Frames;
    }
}

void ScriptWorld::StepSeconds(double seconds)
{
    // Rounds up to whole frames: at 0.02 seconds a frame, 0.05 seconds is 2.5 and runs 3. The
    // small subtraction stops a quotient such as 5.0000000000001 from costing a sixth frame; 0
    // seconds runs none.
    Step(static_cast<int>(std::ceil(seconds / m_FrameSeconds - 1e-9)));
}

void ScriptWorld::DeliverHeading(double trueHeading, double magneticHeading)
{
    ios::CLHeading heading;
    heading.trueHeading = trueHeading;
    heading.magneticHeading = magneticHeading;
    // The time stamp moves with the world's frames: 50 frames of 0.02 seconds add 1 second.
    // Headings delivered without a step between them carry the same stamp.
    heading.timestamp = 1.5e9 + s_ClockFrames * m_FrameSeconds;
    ios::DeliverHeading(heading);
}

// Sets the raw gyro reading and the device motion reading alike, so both sources agree whichever
// one is read.
void ScriptWorld::SetRotationRate(double x, double y, double z)
{
    ios::CMGyroData gyro;
    gyro.rotationRate = {x, y, z};
    ios::SetGyroReading(gyro);
    ios::CMDeviceMotion motion;
    motion.rotationRate = {x, y, z};
    ios::SetDeviceMotionReading(motion);
}

// The changed list holds only the new fingers, while the event lists every finger now down,
// including those from earlier calls. Touch times count from the world's start, without the
// clock's 1000-second offset.
void ScriptWorld::TouchesBegan(const std::vector<Finger>& fingers)
{
    std::vector<ios::UITouchRef> changed;
    const double time = s_ClockFrames * m_FrameSeconds;
    for (const Finger& finger : fingers)
    {
        // Points of the view have their origin at the top left.
        ios::UITouchRef touch = ios::MakeTouch(m_View.get(), finger.x, kScreenHeight - finger.y, time);
        // An ID that is already down gets a new touch here, and the old one is forgotten without
        // an end; lift a finger before reusing its ID.
        m_View->fingers[finger.id] = touch;
        changed.push_back(touch);
    }
    ios::UIEvent event;
    for (const auto& [id, touch] : m_View->fingers)
        event.allTouches.push_back(touch);
    ios::SendTouchEvent(*m_View, changed, event);
}

void ScriptWorld::TouchesMoved(const std::vector<Finger>& fingers)
{
    std::vector<ios::UITouchRef> changed;
    const double time = s_ClockFrames * m_FrameSeconds;
    for (const Finger& finger : fingers)
    {
        // The finger must be down: at() throws std::out_of_range for an unknown ID.
        ios::UITouchRef& touch = m_View->fingers.at(finger.id);
        // Test positions count y from the bottom and the view from the top, so y 0 becomes
        // kScreenHeight.
        touch->MoveTo(finger.x, kScreenHeight - finger.y, time);
        touch->phase = ios::UITouchPhaseMoved;
        changed.push_back(touch);
    }
    ios::UIEvent event;
    for (const auto& [id, touch] : m_View->fingers)
        event.allTouches.push_back(touch);
    ios::SendTouchEvent(*m_View, changed, event);
}

void ScriptWorld::TouchesEnded(const std::vector<int>& fingerIds)
{
    std::vector<ios::UITouchRef> changed;
    ios::UIEvent event;
    // Gathered before the loop below erases anything, so the event still lists the fingers that
    // are ending.
    for (const auto& [id, touch] : m_View->fingers)
        event.allTouches.push_back(touch);
    for (int id : fingerIds)
    {
        // Taken by value because the map entry is erased below, which would leave a reference
        // dangling. An unknown ID, or one listed twice, throws here.
        ios::UITouchRef touch = m_View->fingers.at(id);
        touch->phase = ios::UITouchPhaseEnded;
        changed.push_back(touch);
        m_View->fingers.erase(id);
    }
    ios::SendTouchEvent(*m_View, changed, event);
}

void ScriptWorld::SetDeviceModel(const char* model)
{
    ios::SetHardwareModel(model);
}

void ScriptWorld::SetDeviceGeneration(int generation)
{
    // Wins over the device model until the world ends; passing -1 goes back to the model's answer.
    s_FedGeneration = generation;
}

void ScriptWorld::SetEditor(bool editor)
{
    SetApplicationIsEditorForTests(editor);
}

void ScriptWorld::SetPlaying(bool playing)
{
    SetApplicationPlaying(playing);
}

bool ScriptWorld::IsGyroRunning() const
{
    // Asks for device motion updates, not raw gyro updates, and answers false when no motion
    // manager exists.
    const ios::CMMotionManager* manager = ios::GetFirstMotionManager();
    return manager != nullptr && manager->IsDeviceMotionActive();
}

bool ScriptWorld::AreHeadingUpdatesOn() const
{
    const ios::CLLocationManager* manager = ios::GetFirstLocationManager();
    return manager != nullptr && manager->IsUpdatingHeading();
}

int ScriptWorld::TargetFrameRate() const
{
    return GetTargetFrameRate();
}

int ScriptWorld::SleepTimeout() const
{
    // Valid only until Restore, which clears the screen pointer.
    return m_Screen->GetSleepTimeout();
}

int ScriptWorld::QualityLevel() const
{
    return m_Quality->GetCurrentIndex();
}

int ScriptWorld::LatestSceneLoadBuildIndex() const
{
    const RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    if (scenes == nullptr || scenes->GetSceneCount() <= m_ScenesBefore)
        return -1;
    // The newest scene is the last in the list. With 1 scene before the world and 1 loaded since,
    // the count is 2 and the scene at position 1 answers; the check above ensures that there is
    // such a scene.
    return scenes->GetSceneAt(scenes->GetSceneCount() - 1)->GetBuildIndex();
}

int ScriptWorld::QualityLevelCount() const
{
    return m_Quality->GetQualitySettingsCount();
}
} // namespace script_world
