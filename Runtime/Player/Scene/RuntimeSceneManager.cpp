/*
 * Keeps the player's list of scene records, tracks which one is active and which is being
 * integrated, and turns scene requests into file names. A load appends a record, queues an
 * operation for it, and integration runs between PushIntegratingScene and PopIntegratingScene,
 * which marks the scene loaded. The load state decides what may be done with a scene: 1 is
 * loading, 2 is loaded, 0 is unloaded. The active and integrating pointers refer to records the
 * list owns, so code that removes a record has to clear them too.
 */
#include "Runtime/Player/Scene/RuntimeSceneManager.h"

#include <algorithm>
#include <new>

#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Files/AssetBundles/AssetBundleManager.h"
#include "Runtime/Files/Loading/PreloadManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/Component.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Scene/LoadSceneOperation.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Transfer/IDCollectorFunctor.h"

namespace
{
// Null before creation and again from the start of destruction, which is why the lookups below
// test it first.
RuntimeSceneManager* s_RuntimeSceneManager = nullptr;

RuntimeScene* ActiveSceneOfManager()
{
    if (s_RuntimeSceneManager == nullptr)
        return nullptr;
    // Roots made while a loaded scene is integrated belong to that scene.
    if (RuntimeScene* integrating = s_RuntimeSceneManager->GetIntegratingScene())
        return integrating;
    return s_RuntimeSceneManager->GetActiveScene();
}

RuntimeScene* LastSceneOfManager()
{
    if (s_RuntimeSceneManager == nullptr || s_RuntimeSceneManager->GetSceneCount() == 0)
        return nullptr;
    // The count was tested above, because with zero scenes the subtraction would wrap around to
    // the largest size_t.
    return s_RuntimeSceneManager->GetSceneAt(s_RuntimeSceneManager->GetSceneCount() - 1);
}

// The modules' scene-unloading hooks: the scene's objects are gone, its own
// managers not yet.
void RunSceneUnloadingCallbacks(int32_t sceneHandle)
{
    const GlobalCallbacks::SceneList& unloading = GetGlobalCallbacks().sceneUnloading;
    // The size is read again on each pass, so a hook appended during the loop still runs in the
    // same round.
    for (size_t i = 0; i < unloading.size(); ++i)
        unloading[i](sceneHandle);
}
} // namespace

// Works in two stages: a build index is taken from the name or the argument, then the file names
// follow from it. A scene found in an open bundle returns early and keeps buildIndex at -1. Build
// index 3, for instance, ends with the asset path "sharedassets3.assets".
bool GetSceneLoadInfo(const char* name, int32_t index, SceneLoadInfo& info)
{
    info = SceneLoadInfo();
    const BuildSettings* buildSettings = GetBuildSettingsPtr();
    const int32_t sceneCount = buildSettings != nullptr ? buildSettings->GetSceneCount() : 0;
    if (index == -1)
    {
        // A scene of a loaded asset bundle, once its file is open, comes before the build's scenes.
        if (name != nullptr)
            if (AssetBundleManager* bundles = GetAssetBundleManager())
            {
                const std::string bundlePath = bundles->GetBuildPlayerScenePath(name);
                PersistentManager* persistent = GetPersistentManagerPtr();
                // A bundle that knows the scene is not enough: while its file is not open, the
                // search goes on to the build's list.
                if (!bundlePath.empty() && persistent != nullptr &&
                    persistent->IsFileLoaded(bundlePath.c_str()))
                {
                    info.path = bundlePath.c_str();
                    info.levelPath = bundlePath.c_str();
                    info.assetPath = (bundlePath + ".sharedAssets").c_str();
                    return true;
                }
            }
        info.buildIndex = buildSettings != nullptr ? buildSettings->GetSceneIndex(name) : -1;
    }
    else
    {
        // An explicit index skips the name search, so bundle scenes can't be reached through it.
        // Negative values other than -1 end here as well.
        if (index < 0 || index >= sceneCount)
            return false;
        info.buildIndex = index;
    }
    // Passing this test implies that buildSettings is not null, because sceneCount is 0 without
    // it. A name that was not found leaves -1 and falls through to the error.
    if (info.buildIndex >= 0 && info.buildIndex < sceneCount)
    {
        info.path = buildSettings->GetScenes()[info.buildIndex];
        info.levelPath = buildSettings->GetScenePath(info.buildIndex);
    }
    if (!info.path.empty())
    {
        info.assetPath = FormatString("sharedassets%d.assets", info.buildIndex);
        return true;
    }
    ErrorString(
        FormatString("Scene '%s' (%d) couldn't be loaded because it has not been added to the build "
                     "settings or the AssetBundle has not been loaded.\nTo add a scene to the build settings "
                     "use the menu File->Build Settings...",
                     name != nullptr ? name : "", index)
            .c_str());
    return false;
}

RuntimeSceneManager::RuntimeSceneManager()
    : m_Scenes(kMemSceneManager), m_ActiveScene(nullptr), m_IntegratingScene(nullptr),
      m_UnloadedCallbacks(kMemSceneManager)
{
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    for (RuntimeScene* scene : m_Scenes)
        ORVEX_DELETE(scene, kMemSceneManager);
}

// The list owns the record from here on. The returned pointer is valid until the scene is
// destroyed, removed, or dropped by UnloadLoadedScenes.
RuntimeScene* RuntimeSceneManager::CreateScene(const char* path, const char* assetPath,
                                               const RuntimeScene::Identifier& identifier, int32_t buildIndex)
{
    RuntimeScene* scene = ORVEX_NEW(RuntimeScene, kMemSceneManager)(NextInstanceIDNoLock(), path, assetPath,
                                                                    identifier, buildIndex);
    m_Scenes.push_back(scene);
    return scene;
}

// The path serves as the asset path too, and -1 marks a scene outside the build list. The load
// state is left to the caller; CreateInitialScene sets it to 2.
RuntimeScene* RuntimeSceneManager::CreateEmptyScene(const char* path)
{
    RuntimeScene* scene = CreateScene(path, path, RuntimeScene::Identifier{}, -1);
    scene->CreateLevelGameManagers();
    return scene;
}

void RuntimeSceneManager::DestroyScene(RuntimeScene* scene)
{
    // The pointer is merely compared until it is found in the list, so an unknown scene is ignored
    // without being dereferenced.
    RuntimeScene** at = std::find(m_Scenes.begin(), m_Scenes.end(), scene);
    if (at == m_Scenes.end())
        return;
    // Managers go before roots here, the reverse of UnloadScene, and no unload callbacks are run.
    scene->DestroyLevelGameManagers();
    scene->DestroyRoots();
    m_Scenes.erase(at);
    // No successor is chosen; GetActiveScene falls back to the last scene of the list until one is
    // set.
    if (m_ActiveScene == scene)
        m_ActiveScene = nullptr;
    if (m_IntegratingScene == scene)
        m_IntegratingScene = nullptr;
    ORVEX_DELETE(scene, kMemSceneManager);
}

// The record joins the list before the load has run, so GetSceneCount includes it right away, and
// outScene is filled before the operation is queued.
LoadSceneOperation* RuntimeSceneManager::LoadSceneAsync(const char* path, const char* levelPath,
                                                        const char* assetPath,
                                                        const RuntimeScene::Identifier& identifier,
                                                        int32_t buildIndex, int32_t loadMode,
                                                        bool mustComplete, RuntimeScene** outScene)
{
    RuntimeScene* scene = CreateScene(path, assetPath, identifier, buildIndex);
    if (outScene != nullptr)
        *outScene = scene;
    return QueueLoadSceneOperation(scene, levelPath, assetPath, loadMode, mustComplete);
}

RuntimeScene* RuntimeSceneManager::LoadScene(const char* path, const char* levelPath, const char* assetPath,
                                             const RuntimeScene::Identifier& identifier, int32_t buildIndex,
                                             int32_t loadMode)
{
    RuntimeScene* scene = nullptr;
    LoadSceneOperation* operation =
        LoadSceneAsync(path, levelPath, assetPath, identifier, buildIndex, loadMode, true, &scene);
    GetPreloadManager().WaitForAll();
    // Gives back the reference that LoadSceneAsync left to its caller. The scene is returned
    // without looking at how the load ended.
    operation->Release();
    return scene;
}

// The order matters: another scene becomes active first, then the root objects go, then the
// callbacks run, and the level managers go last, so that callbacks still find them. The record
// stays in the list with state 0.
bool RuntimeSceneManager::UnloadScene(RuntimeScene* scene)
{
    if (std::find(m_Scenes.begin(), m_Scenes.end(), scene) == m_Scenes.end())
        return false;
    // Already unloaded counts as success, which lets UnloadAndRemoveScene delete a record that was
    // unloaded earlier.
    if (scene->GetLoadState() == 0)
        return true;
    if (scene->GetLoadState() == 1)
        return false;
    size_t notUnloaded = 0;
    // Scenes still loading count as well. With one loaded scene and one loading the total is 2, so
    // the loaded one may go although no other is ready to become active.
    for (RuntimeScene* other : m_Scenes)
        notUnloaded += other->GetLoadState() != 0 ? 1 : 0;
    if (notUnloaded == 1)
    {
        WarningString(
            FormatString("Unloading the last scene %s(index: %d), is not supported. Please use "
                         "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another "
                         "scene.",
                         scene->GetPath().c_str(), scene->GetBuildIndex())
                .c_str());
        return false;
    }
    if (m_ActiveScene == scene)
    {
        // Takes the first loaded scene in list order. Its level managers reach the global slots
        // while those of the outgoing scene still exist.
        for (RuntimeScene* other : m_Scenes)
        {
            if (other != scene && other->GetLoadState() == 2)
            {
                SetActiveScene(other);
                break;
            }
        }
        // Still the active one when no other scene is in state 2.
        if (m_ActiveScene == scene)
            m_ActiveScene = nullptr;
    }
    scene->DestroyRoots();
    for (SceneUnloadedCallback callback : m_UnloadedCallbacks)
        callback(scene->GetHandle());
    RunSceneUnloadingCallbacks(scene->GetHandle());
    scene->DestroyLevelGameManagers();
    scene->SetLoadState(0);
    return true;
}

// A refused unload removes nothing. After true the record is deleted and the caller's pointer must
// not be used again.
bool RuntimeSceneManager::UnloadAndRemoveScene(RuntimeScene* scene)
{
    if (!UnloadScene(scene))
        return false;
    m_Scenes.erase(std::find(m_Scenes.begin(), m_Scenes.end(), scene));
    if (m_IntegratingScene == scene)
        m_IntegratingScene = nullptr;
    ORVEX_DELETE(scene, kMemSceneManager);
    return true;
}

// Sets the active pointer directly, so the slot installation and the active-scene callbacks of
// SetActiveScene don't run here.
bool RuntimeSceneManager::CreateInitialScene()
{
    RuntimeScene* scene = CreateEmptyScene("");
    scene->SetLoadState(2);
    m_ActiveScene = scene;
    return true;
}

// Holds one scene, not a stack: a second push replaces the first, and one pop clears it.
void RuntimeSceneManager::PushIntegratingScene(RuntimeScene* scene)
{
    m_IntegratingScene = scene;
}

void RuntimeSceneManager::PopIntegratingScene()
{
    RuntimeScene* scene = m_IntegratingScene;
    // Cleared before SetActiveScene, so that roots made by its callbacks go to the active scene
    // again.
    m_IntegratingScene = nullptr;
    if (scene == nullptr)
        return;
    // State 2 has to be set first, because SetActiveScene refuses a scene in another state.
    scene->SetLoadState(2);
    // Becoming active installs the scene's managers and tells the list, so
    // that its render settings take effect.
    if (m_ActiveScene == nullptr)
        SetActiveScene(scene);
}

void RuntimeSceneManager::AddSceneUnloadedCallback(SceneUnloadedCallback callback)
{
    m_UnloadedCallbacks.push_back(callback);
}

void RuntimeSceneManager::UnloadLoadedScenes()
{
    // The index advances past scenes that stay; erasing shifts the next one into the same
    // position. For states 2, 1, 2 it goes 0, 0, 1 and one record remains.
    for (size_t i = 0; i < m_Scenes.size();)
    {
        RuntimeScene* scene = m_Scenes[i];
        if (scene->GetLoadState() == 1)
        {
            ++i;
            continue;
        }
        for (SceneUnloadedCallback callback : m_UnloadedCallbacks)
            callback(scene->GetHandle());
        m_Scenes.erase(m_Scenes.begin() + i);
        if (m_IntegratingScene == scene)
            m_IntegratingScene = nullptr;
        ORVEX_DELETE(scene, kMemSceneManager);
    }
    // With no active scene left, PopIntegratingScene makes the next scene it finishes the active
    // one.
    m_ActiveScene = nullptr;
}

bool RuntimeSceneManager::DontDestroyOnLoad(Object& object)
{
    GameObject* gameObject = nullptr;
    if (IsDerivedFrom(object.GetClassID(), GameObject::kClassID))
        gameObject = static_cast<GameObject*>(&object);
    else if (IsDerivedFrom(object.GetClassID(), Component::kClassID))
        gameObject = static_cast<Component&>(object).GetGameObjectPtr();
    // A game object without a transform is accepted as a root.
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (gameObject == nullptr || (transform != nullptr && transform->GetParent() != nullptr))
    {
        WarningStringObject(
            "DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.",
            object.GetInstanceID());
        return false;
    }
    // Keeps the instance ID and not a pointer, so an object destroyed later can be recognised and
    // dropped. Repeated calls leave one entry.
    m_DontDestroyOnLoad.insert(gameObject->GetInstanceID());
    if (transform != nullptr && transform->GetScene() != nullptr)
        RuntimeScene::RemoveRootTransform(*transform, false);
    return true;
}

// The first pass drops kept IDs whose object is gone and gathers the references of the rest; the
// second removes dead IDs from the result, including those the caller had put in beforehand.
// Without an instance ID map both sets end up empty.
void RuntimeSceneManager::CollectDontDestroyOnLoadObjects(std::set<int32_t>& instanceIDs)
{
    InstanceIDMap* map = GetInstanceIDMap();
    for (auto it = m_DontDestroyOnLoad.begin(); it != m_DontDestroyOnLoad.end();)
    {
        Object* object = map != nullptr ? map->Find(*it) : nullptr;
        if (object == nullptr)
        {
            it = m_DontDestroyOnLoad.erase(it);
            continue;
        }
        CollectReferencedObjects(*object, instanceIDs);
        ++it;
    }
    for (auto it = instanceIDs.begin(); it != instanceIDs.end();)
    {
        if (map == nullptr || map->Find(*it) == nullptr)
            it = instanceIDs.erase(it);
        else
            ++it;
    }
}

RuntimeScene* RuntimeSceneManager::GetActiveScene() const
{
    if (m_ActiveScene != nullptr)
        return m_ActiveScene;
    return m_Scenes.empty() ? nullptr : m_Scenes.back();
}

bool RuntimeSceneManager::SetActiveScene(RuntimeScene* scene)
{
    if (std::find(m_Scenes.begin(), m_Scenes.end(), scene) == m_Scenes.end())
        return false;
    // Asking for the scene that is already active gives false too, so listeners are told about
    // real changes only.
    if (scene->GetLoadState() != 2 || scene == m_ActiveScene)
        return false;
    RuntimeScene* previous = m_ActiveScene;
    // Switched before the slots and callbacks, so a listener that asks for the active scene gets
    // the new one.
    m_ActiveScene = scene;
    // A slot whose manager is gone keeps what it holds.
    for (int i = 0; i < RuntimeScene::kLevelGameManagerCount; ++i)
    {
        InstanceIDMap* map = GetInstanceIDMap();
        if (Object* manager = map != nullptr ? map->Find(scene->GetLevelGameManagerID(i)) : nullptr)
            SetGameManagerInSlot(RuntimeScene::kFirstLevelGameManagerSlot + i,
                                 static_cast<GameManager*>(manager));
    }
    // Handle 0 tells listeners that no scene was active before.
    const int previousHandle = previous != nullptr ? previous->GetHandle() : 0;
    const GlobalCallbacks::ActiveSceneChangedList& callbacks = GetGlobalCallbacks().activeSceneChanged;
    for (size_t i = 0; i < callbacks.size(); ++i)
        callbacks[i](previousHandle, scene->GetHandle());
    return true;
}

RuntimeScene* RuntimeSceneManager::GetSceneByHandle(int32_t handle) const
{
    for (RuntimeScene* scene : m_Scenes)
    {
        if (scene->GetHandle() == handle)
            return scene;
    }
    return nullptr;
}

RuntimeSceneManager* GetRuntimeSceneManager()
{
    return s_RuntimeSceneManager;
}

void CreateRuntimeSceneManager()
{
    // A second call keeps the existing manager and its scenes.
    if (s_RuntimeSceneManager != nullptr)
        return;
    void* memory = MemoryManagerAllocate(sizeof(RuntimeSceneManager), 16, kMemSceneManager,
                                         kAllocateOptionNone, __FILE__, __LINE__);
    s_RuntimeSceneManager = new (memory) RuntimeSceneManager();
    SetRuntimeSceneLookups(&ActiveSceneOfManager, &LastSceneOfManager);
}

void DestroyRuntimeSceneManager()
{
    if (s_RuntimeSceneManager == nullptr)
        return;
    // The lookups are withdrawn and the pointer is cleared before the destructor runs, so code
    // called during destruction finds no manager instead of a half-destroyed one.
    SetRuntimeSceneLookups(nullptr, nullptr);
    RuntimeSceneManager* manager = s_RuntimeSceneManager;
    s_RuntimeSceneManager = nullptr;
    // Counterpart of the placement new: the destructor is called by hand, then the block is freed
    // under the label it was allocated with.
    manager->~RuntimeSceneManager();
    MemoryManagerFree(manager, kMemSceneManager);
}

static InitAndCleanupRegistration
    s_RuntimeSceneManagerRegistration([](void*) { CreateRuntimeSceneManager(); },
                                      [](void*) { DestroyRuntimeSceneManager(); }, 0);
