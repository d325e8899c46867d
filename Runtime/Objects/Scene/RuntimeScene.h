#pragma once

#include <cstdint>

#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/Utility/IntrusiveList.h"

class AwakeAfterLoadQueue;
class Transform;

// The record of one loaded scene: its handle, path and name, its four level
// game managers (game-manager table slots 23 to 26) and the list of its root
// transforms. Records are made and unloaded by the scene manager; main thread only.
class RuntimeScene
{
public:
    static constexpr int kLevelGameManagerCount = 4;
    static constexpr int kFirstLevelGameManagerSlot = 23;
    struct Identifier
    {
        uint8_t bytes[16];
    };
    typedef List<Transform> RootList;

    RuntimeScene(int32_t handle, const char* path, const char* assetPath, const Identifier& identifier,
                 int32_t buildIndex);
    ~RuntimeScene();

    RuntimeScene(const RuntimeScene&) = delete;
    RuntimeScene& operator=(const RuntimeScene&) = delete;

    // Takes the level managers out of a freshly loaded set of objects; a slot
    // without one gets a new manager.
    void ExtractLevelGameManagers(AwakeAfterLoadQueue& queue);
    void CreateLevelGameManagers();
    void DestroyLevelGameManagers();
    // Destroys every root game object with its hierarchy.
    void DestroyRoots();

    // A transform already in a root list stays where it is.
    void AddRootTransform(Transform& transform);
    // Unlinks a transform from its scene's root list; its scene pointer stays.
    static void RemoveRootTransform(Transform& transform, bool ignored);

    int32_t GetHandle() const { return m_Handle; }
    const EngineString& GetPath() const { return m_Path; }
    const EngineString& GetName() const { return m_Name; }
    // A scene loaded by name carries the name exactly as the script gave it.
    void SetName(const char* name) { m_Name = name; }
    const EngineString& GetAssetPath() const { return m_AssetPath; }
    const Identifier& GetIdentifier() const { return m_Identifier; }
    int32_t GetBuildIndex() const { return m_BuildIndex; }
    int32_t GetLoadState() const { return m_LoadState; }
    void SetLoadState(int32_t state) { m_LoadState = state; }
    int32_t GetLevelGameManagerID(int index) const { return m_LevelGameManagers[index]; }
    const RootList& GetRoots() const { return m_Roots; }
    size_t GetRootCount() const { return m_Roots.size_slow(); }

private:
    int32_t m_Handle;
    EngineString m_Path;
    EngineString m_Name;
    EngineString m_AssetPath;
    Identifier m_Identifier;
    int32_t m_BuildIndex;
    int32_t m_LoadState;
    int32_t m_LevelGameManagers[kLevelGameManagerCount];
    RootList m_Roots;
};

// The scene manager lives with the player; transforms only ask it which scene
// a new root joins. It installs these look-ups when it is created and clears
// them when it goes; both answer null without a scene manager.
typedef RuntimeScene* (*RuntimeSceneLookup)();
void SetRuntimeSceneLookups(RuntimeSceneLookup activeScene, RuntimeSceneLookup lastScene);
RuntimeScene* GetActiveRuntimeScene();
RuntimeScene* GetLastRuntimeScene();
