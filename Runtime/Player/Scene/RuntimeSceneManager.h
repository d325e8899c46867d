#pragma once

#include <cstddef>
#include <cstdint>

#include <set>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/Scene/RuntimeScene.h"

class Object;
class LoadSceneOperation;

// A scene request turned into the files to load.
struct SceneLoadInfo
{
    EngineString path;
    EngineString levelPath;
    EngineString assetPath;
    int32_t buildIndex = -1;
};

// Fills info for a scene name or path (index -1) or a build index. An index
// outside the build settings' list gives false silently; an unknown name
// logs an error and gives false.
bool GetSceneLoadInfo(const char* name, int32_t index, SceneLoadInfo& info);

// The records of the loaded scenes and which one is active. Created by the
// runtime's start-up callback in a block under the SceneManager label and
// destroyed through its virtual destructor by the clean-up callback. Main
// thread only.
class RuntimeSceneManager
{
public:
    RuntimeSceneManager();
    virtual ~RuntimeSceneManager();

    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

    // Appends a new record with a fresh handle.
    RuntimeScene* CreateScene(const char* path, const char* assetPath,
                              const RuntimeScene::Identifier& identifier, int32_t buildIndex);
    // A scene made at run time, which loads nothing: it gets new level managers.
    RuntimeScene* CreateEmptyScene(const char* path);
    // Destroys the scene's level managers and root hierarchies and drops its
    // record, whatever its state.
    void DestroyScene(RuntimeScene* scene);

    // Makes a record for the scene and queues its load (a single load is
    // followed by an unused-asset collection); the caller owns one reference.
    LoadSceneOperation* LoadSceneAsync(const char* path, const char* levelPath, const char* assetPath,
                                       const RuntimeScene::Identifier& identifier, int32_t buildIndex,
                                       int32_t loadMode, bool mustComplete, RuntimeScene** outScene);
    // The same, waiting until every queued load has completed.
    RuntimeScene* LoadScene(const char* path, const char* levelPath, const char* assetPath,
                            const RuntimeScene::Identifier& identifier, int32_t buildIndex, int32_t loadMode);
    // Unloads a loaded scene's objects and level managers (state 0); false for
    // a scene not in the list, still loading, or the last loaded one.
    bool UnloadScene(RuntimeScene* scene);
    bool UnloadAndRemoveScene(RuntimeScene* scene);
    // The initial empty scene of the player, loaded and active.
    bool CreateInitialScene();

    // The active scene, else the last scene of the list, else null.
    RuntimeScene* GetActiveScene() const;
    bool SetActiveScene(RuntimeScene* scene);
    size_t GetSceneCount() const { return m_Scenes.size(); }
    RuntimeScene* GetSceneAt(size_t index) const { return m_Scenes[index]; }
    RuntimeScene* GetSceneByHandle(int32_t handle) const;

    // While a loaded scene is integrated, new root transforms join it.
    void PushIntegratingScene(RuntimeScene* scene);
    // Marks the integrating scene loaded (state 2); it becomes the active
    // scene when none is active.
    void PopIntegratingScene();
    RuntimeScene* GetIntegratingScene() const { return m_IntegratingScene; }

    // Drops every loaded scene (state 2) after running the scene-unloaded
    // callbacks with its handle; scenes still loading stay. The active
    // scene is cleared. The scenes' objects are not touched: a single load
    // has destroyed them already.
    void UnloadLoadedScenes();
    typedef void (*SceneUnloadedCallback)(int32_t sceneHandle);
    void AddSceneUnloadedCallback(SceneUnloadedCallback callback);

    // Keeps a root game object (or a component's root game object) across
    // single scene loads; false with a warning for anything else.
    bool DontDestroyOnLoad(Object& object);
    void ClearDontDestroyOnLoad() { m_DontDestroyOnLoad.clear(); }
    // The kept objects and everything they reference; IDs whose object is
    // gone are dropped.
    void CollectDontDestroyOnLoadObjects(std::set<int32_t>& instanceIDs);

private:
    dynamic_array<RuntimeScene*> m_Scenes;
    RuntimeScene* m_ActiveScene;
    RuntimeScene* m_IntegratingScene;
    dynamic_array<SceneUnloadedCallback> m_UnloadedCallbacks;
    std::set<int32_t> m_DontDestroyOnLoad;
};

// Null outside the runtime's start-up and clean-up.
RuntimeSceneManager* GetRuntimeSceneManager();
void CreateRuntimeSceneManager();
void DestroyRuntimeSceneManager();
