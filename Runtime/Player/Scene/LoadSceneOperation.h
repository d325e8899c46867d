#pragma once

#include <cstdint>

#include "Runtime/Files/Loading/LoadOperation.h"
#include "Runtime/Foundation/Containers/FixedCallbackList.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/AwakeAfterLoadQueue.h"

class RuntimeScene;

// Load modes of a scene load.
enum SceneLoadMode : int32_t
{
    kSceneLoadSingle = 0,
    kSceneLoadAdditive = 1,
    kSceneLoadFirstScene = 2,
    kSceneLoadAdditiveOther = 5,
};

// The calls a scene load makes into subsystems that live elsewhere (the
// platform's keyboard, audio, render loops, graphics, scripts, particles,
// physics, quality settings) and the engine-wide callback lists it runs.
// Every entry is optional; a null one is skipped.
struct SceneLoadHooks
{
    void (*hideKeyboard)();
    void (*audioSceneWillBeReplaced)();
    void (*beforeAwake)(int32_t sceneHandle, AwakeAfterLoadQueue& queue, int loadMode);
    void (*afterAwake)(int32_t sceneHandle, AwakeAfterLoadQueue& queue, int loadMode);
    void (*afterSceneObjectsDestroyed)();
    void (*afterSceneLoadCleanup)();
    void (*releaseUnusedRenderTextures)();
    void (*invalidateGraphicsState)();
    void (*clearLogMessages)();
    void (*collectManagedGarbage)();
    void (*updateParticleSystems)();
    void (*joinPendingRenderers)();
    void (*physicsAfterLoad)();
    void (*applyQualitySettings)();
    void (*levelWasLoaded)();
};
void SetSceneLoadHooks(const SceneLoadHooks& hooks);

// Run after a scene's objects have been destroyed, in registration order,
// right after the single afterSceneObjectsDestroyed hook: modules whose
// worlds must be rebuilt once their last objects are gone register here.
typedef FixedCallbackList<void (*)()> AfterSceneUnloadCallbacks;
AfterSceneUnloadCallbacks& GetAfterSceneUnloadCallbacks();

// Loads one scene file and its shared assets on the loading thread and turns
// them into the running scene on the main thread. Progress moves to 0.9
// while objects are read, holds there until activation, and becomes 1 once
// integrated; a scene activates at the earliest one integration step after
// the step in which its assets finished integrating.
//
// Threading: Perform on the loading thread (persistent manager locks inside
// and around the scene read); everything else on the main thread. Scene
// objects stay out of the instance-ID map until IntegrateMainThread.
class LoadSceneOperation : public LoadOperation
{
public:
    LoadSceneOperation();
    ~LoadSceneOperation() override;

    void Perform() override;
    bool IsReadyToIntegrate(int budgetMilliseconds) override;
    void IntegrateMainThread() override;
    bool MustCompleteNextFrame() override { return m_MustComplete; }
    bool GetAllowSceneActivation() override { return m_AllowActivation; }
    void SetAllowSceneActivation(bool allow) override { m_AllowActivation = allow; }

    // Destroys the previous scene's game objects (roots first) and prints the
    // time it took.
    static void DestroySceneObjects();
    static void CleanupAfterSceneLoad();

    RuntimeScene* m_Scene;
    EngineString m_ScenePath;
    EngineString m_SharedAssetsPath;
    int32_t m_LoadMode;
    bool m_MustComplete;

private:
    void AwakeSceneObjects();
    void IntegrateSingle();

    AwakeAfterLoadQueue m_AwakeQueue;
    bool m_AllowActivation;
    bool m_Delayed;
};

// Builds the operation for a scene record, marks the scene loading and
// queues it; a single load (modes 0 and 3) is followed by a collection of
// unused assets. Returns the caller's reference.
LoadSceneOperation* QueueLoadSceneOperation(RuntimeScene* scene, const char* scenePath,
                                            const char* sharedAssetsPath, int32_t loadMode,
                                            bool mustCompleteNextFrame);
