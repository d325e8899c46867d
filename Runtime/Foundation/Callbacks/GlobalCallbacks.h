#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/FixedCallbackList.h"

class BaseRenderer;
class Camera;
class CullResults;
class GenericSlowGarbageCollector;
struct CullingSourceArrays;
template <class T, size_t kAlignment> class dynamic_array;

// The process-wide record of engine callback lists through which modules hook
// into engine events: 26 single lists (index 0-25, in declaration order), one
// list per renderer type (index 26 + rendererType), then the active-scene
// list (index 40) and the shadow-culling list (index 41). Lists are filled at
// start-up on the main thread and run in registration order; the log sink
// walks logMessage from whichever thread logs, the loading thread walks
// loadingThreadStep.
struct GlobalCallbacks
{
    // (message, first trace text, log type 0..4, called on the main thread)
    typedef void (*LogMessageCallback)(const char* message, const char* stackTrace, int logType,
                                       bool isMainThread);
    typedef void (*MarkRootsCallback)(GenericSlowGarbageCollector& collector);
    typedef void (*Callback)();
    typedef void (*PauseChangedCallback)(bool paused);
    // (device event kind)
    typedef void (*GfxDeviceEventCallback)(int eventType);
    // (scene handle)
    typedef void (*SceneCallback)(int sceneHandle);
    // (scene handle, the loaded-scene record, load mode)
    typedef void (*SceneIntegrationCallback)(int sceneHandle, void* loadedScene, int loadMode);
    typedef void (*CameraCallback)(Camera& camera);
    // (the culling results: the cull data and the visible lists)
    typedef void (*CullingFinishedCallback)(CullResults& results);
    // (the visible renderers of one renderer type, their count, the camera)
    typedef void (*RendererTypeCallback)(BaseRenderer* const* renderers, size_t count, Camera& camera);
    // (handle of the scene that was active, 0 for none; handle of the new one)
    typedef void (*ActiveSceneChangedCallback)(int previousSceneHandle, int newSceneHandle);
    // (a shadowed light's visible casters: one index list per scene node
    // list, five in all; the scene's node lists)
    typedef void (*ShadowCullingCallback)(const dynamic_array<int32_t, alignof(int32_t)>* visibleCasters,
                                          const CullingSourceArrays* sceneNodeData);

    typedef FixedCallbackList<LogMessageCallback> LogMessageList;
    typedef FixedCallbackList<MarkRootsCallback> MarkRootsList;
    typedef FixedCallbackList<Callback> CallbackList;
    typedef FixedCallbackList<PauseChangedCallback> PauseChangedList;
    typedef FixedCallbackList<GfxDeviceEventCallback> GfxDeviceEventList;
    typedef FixedCallbackList<SceneCallback> SceneList;
    typedef FixedCallbackList<SceneIntegrationCallback> SceneIntegrationList;
    typedef FixedCallbackList<CameraCallback> CameraList;
    typedef FixedCallbackList<CullingFinishedCallback> CullingFinishedList;
    typedef FixedCallbackList<RendererTypeCallback> RendererTypeList;
    typedef FixedCallbackList<ActiveSceneChangedCallback> ActiveSceneChangedList;
    typedef FixedCallbackList<ShadowCullingCallback> ShadowCullingList;

    static constexpr int kSingleListCount = 26;
    static constexpr int kRendererTypeCount = 14;

    // 0: the log sink's listeners (a slot left to other modules).
    LogMessageList logMessage;
    // 1: after the project-wide settings managers are preloaded at start-up.
    CallbackList didPreloadGlobalGameManagers;
    // 2: a scene is being unloaded.
    SceneList sceneUnloading;
    // 3: at the end of the engine runtime's initialisation.
    CallbackList didInitializeEngineRuntime;
    // 4: every step of the loading thread.
    CallbackList loadingThreadStep;
    // 5, 6: integration of a loaded scene, in this order.
    SceneIntegrationList beforeLoadedSceneIntegration;
    SceneIntegrationList afterLoadedSceneIntegration;
    // 7: the unused-asset collection marks its extra roots.
    MarkRootsList unusedAssetCollectionRoots;
    // 8: the engine runtime's exit hooks, run when it is cleaned up.
    CallbackList exitCallbacks;
    // 9: graphics device events, for the native plugin interface.
    GfxDeviceEventList gfxDeviceEvent;
    // 10: the end of the player's start without graphics.
    CallbackList initializedEngineWithoutGraphics;
    // 11: run by InitializeGfxDevice before it creates the device.
    CallbackList beforeGfxDeviceCreation;
    // 12: the end of the engine's graphics start-up.
    CallbackList initializedEngineGraphics;
    // 13: the global-illumination glue's hook.
    CallbackList globalIllumination;
    // 14-17: registration points of other modules.
    CallbackList otherModules[4];
    // 18: the player paused (true: fully, in the background) or resumed.
    PauseChangedList playerPauseChanged;
    // 19: player clean-up: the player is quitting, before anything is torn down.
    CallbackList playerQuit;
    // 20, 21: registration points of other modules.
    CallbackList otherModulesLate[2];
    // 22: leaving play mode (the audio manager's hook).
    CallbackList exitPlayMode;
    // 23: before a camera renders.
    CameraList beforeCameraRender;
    // 24: the start of a scripted camera render.
    CameraList beginScriptedCameraRender;
    // 25: after a camera's culling.
    CullingFinishedList cullingFinished;
    // 26 + k: preparation of the visible nodes of renderer type k, and a
    // renderer of type k drawing itself outside the render loop.
    RendererTypeList rendererType[kRendererTypeCount];
    // 40: another loaded scene became the active one (its level managers are
    // in their slots by then).
    ActiveSceneChangedList activeSceneChanged;
    // 41: a shadowed light's casters were culled, before its shadow map is
    // planned.
    ShadowCullingList shadowCulling;
};

static_assert(sizeof(FixedCallbackList<void (*)()>) == 520,
              "callback lists follow each other 520 bytes apart");
static_assert(offsetof(GlobalCallbacks, unusedAssetCollectionRoots) == 7 * 520, "list 7");
static_assert(offsetof(GlobalCallbacks, cullingFinished) == 25 * 520, "list 25");
static_assert(offsetof(GlobalCallbacks, rendererType) == GlobalCallbacks::kSingleListCount * 520, "list 26");
static_assert(offsetof(GlobalCallbacks, activeSceneChanged) == 40 * 520, "list 40");
static_assert(offsetof(GlobalCallbacks, shadowCulling) == 41 * 520, "list 41");
static_assert(sizeof(GlobalCallbacks) == 42 * 520, "42 lists");

// Empties every list (count 0, all slots null); runs once, when the record is
// first reached, before any module registers.
inline void InitializeGlobalCallbacks(GlobalCallbacks& callbacks)
{
    callbacks = GlobalCallbacks();
}

inline GlobalCallbacks& GetGlobalCallbacks()
{
    // Function-local so that the record exists before any static initialiser logs.
    static GlobalCallbacks callbacks = []
    {
        GlobalCallbacks fresh;
        InitializeGlobalCallbacks(fresh);
        return fresh;
    }();
    return callbacks;
}
