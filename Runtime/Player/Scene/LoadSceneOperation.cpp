/*
 * Reads a scene's files on the loading thread, then swaps or adds the scene on the main thread.
 * Perform sorts what it reads into two queues: scene objects go to m_AwakeQueue, while the
 * remaining queued IDs are copied to m_Queues for the base class to integrate. IntegrateMainThread
 * lets the base class finish first, then registers and wakes the scene objects; a single or
 * first-scene load destroys the old scene before that. QueueLoadSceneOperation fills in an
 * operation and queues it. Subsystems take part through one shared hook table and through callback
 * lists, whose place in the sequence matters.
 */
#include "Runtime/Player/Scene/LoadSceneOperation.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "Runtime/Files/AssetBundles/AssetBundleManager.h"
#include "Runtime/Files/Loading/PreloadData.h"
#include "Runtime/Files/Loading/PreloadManager.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Scene/RuntimeSceneManager.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"

namespace
{
const int kGlobalGameManagerClassID = 6;
const int kPreloadDataClassID = 150;
const int kDelayedCallRunMask = 16;
// Assets of a scene file: read with it, never woken as scene objects.
const int kSceneAssetClassIDs[] = {21 /* Material */, 213 /* Sprite */, 74 /* AnimationClip */,
                                   27 /* Texture */, 43 /* Mesh */};
const uint32_t kKeptObjectMark = 1u << 16;
const float kLoadWeight = 0.9f;

SceneLoadHooks s_Hooks = {};

void RunHook(void (*hook)())
{
    if (hook != nullptr)
        hook();
}

// Derived classes count too, so a class derived from 27 is treated as an asset just like 27
// itself.
bool IsSceneAsset(int classID)
{
    for (int assetClass : kSceneAssetClassIDs)
    {
        if (IsDerivedFrom(classID, assetClass))
            return true;
    }
    return false;
}

// Looks only in the map and takes no lock itself: Perform, on the loading thread, wraps the call
// in the map lock. Null means there is no map or the ID is not in it.
Object* FindLive(int32_t instanceID)
{
    InstanceIDMap* map = GetInstanceIDMap();
    return map != nullptr ? map->Find(instanceID) : nullptr;
}

// The object flags word has no setter for the kept mark; it shares the word
// with the hide flags, whose setter is the one writer of those bits.
void SetKeptMark(Object& object, bool on)
{
    // SetHideFlags takes the bits already shifted down, so the mark is moved down by the same
    // amount. The other hide flags are read first and written back unchanged. The qualified call
    // uses Object's own setter even where a derived class overrides it.
    const int bit = static_cast<int>(kKeptObjectMark >> kObjectHideFlagsShift);
    const int flags = object.GetHideFlags();
    object.Object::SetHideFlags(on ? (flags | bit) : (flags & ~bit));
}
} // namespace

AfterSceneUnloadCallbacks& GetAfterSceneUnloadCallbacks()
{
    // Built on the first call, so a module may register during static initialisation whatever
    // order the source files are initialised in.
    static AfterSceneUnloadCallbacks s_Callbacks;
    return s_Callbacks;
}

void SetSceneLoadHooks(const SceneLoadHooks& hooks)
{
    // Replaces the whole table: an entry left null in the new one switches off the hook set
    // earlier.
    s_Hooks = hooks;
}

LoadSceneOperation::LoadSceneOperation()
    : m_Scene(nullptr), m_LoadMode(kSceneLoadSingle), m_MustComplete(false), m_AwakeQueue(kMemSerialization),
      m_AllowActivation(true), m_Delayed(false)
{
}

LoadSceneOperation::~LoadSceneOperation() = default;

void LoadSceneOperation::Perform()
{
    PersistentManager& manager = GetPersistentManager();
    const char* scenePath = m_ScenePath.c_str();
    const char* sharedPath = m_SharedAssetsPath.c_str();

    dynamic_array<int32_t> preload(kMemSerialization);
    if (!m_SharedAssetsPath.empty())
    {
        // The object with local ID 1 in the shared-assets file is expected to be the preload list.
        // It is read only when it is not live already, and its class is checked before the cast
        // because the file may hold something else there.
        const int32_t preloadID = manager.InstanceIDFromPathAndLocalID(sharedPath, 1);
        LockInstanceIDMap();
        Object* preloadObject = FindLive(preloadID);
        UnlockInstanceIDMap();
        if (preloadObject == nullptr)
            preloadObject = manager.ReadObjectNow(preloadID);
        if (preloadObject != nullptr && IsDerivedFrom(preloadObject->GetClassID(), kPreloadDataClassID))
        {
            PreloadData& data = static_cast<PreloadData&>(*preloadObject);
            CopyPreloadDataAssets(data, preload);
            if (AssetBundleManager* bundles = GetAssetBundleManager())
                bundles->ResolvePreloadData(data.GetDependencies(), preload, false);
        }
    }

    // A load error is reported but does not stop the load; the steps below still run with whatever
    // can be read.
    EngineString error = manager.GetLoadErrorText(scenePath);
    if (!error.empty())
        ErrorString(error.c_str());
    // The scene's shared assets are its file as much as the scene file is: a
    // shared-assets file that is there but cannot be read is said so too
    // (without it the scene loads with its assets missing and nothing says why).
    if (!m_SharedAssetsPath.empty())
    {
        const EngineString sharedError = manager.GetLoadErrorText(sharedPath);
        if (!sharedError.empty())
            ErrorString(sharedError.c_str());
    }

    // keep lists the file's objects to read, and scenePositions the indexes in keep that are scene
    // objects. For example, path IDs 1 (a global manager), 2 (a game object), 3 (a material) and 4
    // (a transform) give keep = {2, 3, 4} and scenePositions = {0, 2}.
    dynamic_array<int64_t> keep(kMemTempAlloc);
    dynamic_array<int32_t> scenePositions(kMemTempAlloc);
    manager.Lock();
    {
        dynamic_array<int64_t> pathIDs(kMemTempAlloc);
        dynamic_array<int32_t> classIDs(kMemTempAlloc);
        manager.ListObjectsAndClassIDs(scenePath, pathIDs, classIDs);
        for (size_t i = 0; i < pathIDs.size(); ++i)
        {
            if (IsDerivedFrom(classIDs[i], kGlobalGameManagerClassID))
                continue;
            keep.push_back(pathIDs[i]);
            if (!IsSceneAsset(classIDs[i]))
                scenePositions.push_back(static_cast<int32_t>(keep.size() - 1));
        }
    }
    manager.Unlock();

    LoadProgress progress(&GetProgressField(), kLoadWeight, static_cast<float>(keep.size() + preload.size()));
    progress.callbacks.push_back(LoadProgress::Callback{&LoadOperation::OnObjectLoaded, &m_Queues});
    manager.LoadObjectListThreaded(preload.data(), static_cast<int>(preload.size()), progress);
    preload = dynamic_array<int32_t>(kMemSerialization);
    if (!m_SharedAssetsPath.empty())
        manager.LoadFileCompletelyThreaded(sharedPath, nullptr, nullptr, -1, 0, progress);
    manager.CopyQueuedInstanceIDs(m_Queues.objects);

    // The lock is held from the scene read until its objects have moved to m_AwakeQueue and the
    // files are closed, so no other thread that needs this lock can get in between and find them
    // still in the shared queue.
    manager.Lock();
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    // Filled with 0 beforehand, so an entry that got no object is recognised below and left out.
    // instanceIDs runs parallel to keep, which is why scenePositions can index it.
    instanceIDs.resize_fill(keep.size(), 0);
    if (!keep.empty())
        manager.LoadFileCompletelyThreaded(scenePath, keep.data(), instanceIDs.data(),
                                           static_cast<int>(keep.size()), 1, progress);
    dynamic_array<int32_t> sceneObjects(kMemTempAlloc);
    for (int32_t position : scenePositions)
    {
        if (instanceIDs[position] != 0)
            sceneObjects.push_back(instanceIDs[position]);
    }
    // Must come before the copy below: once the scene objects are taken out, that copy picks up
    // only what the base class should integrate.
    manager.TakeQueuedObjectsByID(sceneObjects.data(), static_cast<int>(sceneObjects.size()), m_AwakeQueue);
    manager.CopyQueuedInstanceIDs(m_Queues.objects);
    // Files opened as external streams (scenes of asset bundles) stay open.
    if (!manager.IsFileLoaded(scenePath) ||
        !manager.GetStream(manager.InsertPathName(scenePath, true)).isExternalStream)
        manager.UnloadFile(scenePath, true);
    if (!m_SharedAssetsPath.empty() &&
        !manager.GetStream(manager.InsertPathName(sharedPath, true)).isExternalStream)
        manager.UnloadFile(sharedPath, true);
    manager.Unlock();
    SetProgress(kLoadWeight);
}

bool LoadSceneOperation::IsReadyToIntegrate(int budgetMilliseconds)
{
    if (!LoadOperation::IsReadyToIntegrate(budgetMilliseconds))
        return false;
    // The first time the base class is ready in state kPerformed, this sets m_Delayed and answers
    // false; the next such call answers true. In other states the base class's answer stands
    // without the extra step.
    if (m_Delayed || GetState() != kPerformed)
        return true;
    m_Delayed = true;
    return false;
}

void LoadSceneOperation::AwakeSceneObjects()
{
    if (m_Scene != nullptr)
    {
        m_Scene->ExtractLevelGameManagers(m_AwakeQueue);
        // Additive loads leave the global manager slots to the scene already running. Otherwise
        // each of this scene's managers takes its slot, and one that is not live sets the slot to
        // null.
        if (m_LoadMode != kSceneLoadAdditive && m_LoadMode != kSceneLoadAdditiveOther)
        {
            for (int i = 0; i < RuntimeScene::kLevelGameManagerCount; ++i)
            {
                Object* manager = FindLive(m_Scene->GetLevelGameManagerID(i));
                SetGameManagerInSlot(RuntimeScene::kFirstLevelGameManagerSlot + i,
                                     static_cast<GameManager*>(manager));
            }
        }
    }
    const int32_t handle = m_Scene != nullptr ? m_Scene->GetHandle() : 0;
    if (s_Hooks.beforeAwake != nullptr)
        s_Hooks.beforeAwake(handle, m_AwakeQueue, m_LoadMode);
    // Works on sorted copies, so objects are handled bucket by bucket and by ascending instance ID
    // within each: 42, 10, 26 become 10, 26, 42. The loops below look each ID up again instead of
    // holding pointers, because waking one object may destroy another.
    AwakeAfterLoadQueue::ItemArray items[AwakeAfterLoadQueue::kBucketCount];
    for (int bucket = 0; bucket < AwakeAfterLoadQueue::kBucketCount; ++bucket)
    {
        items[bucket] = AwakeAfterLoadQueue::ItemArray(kMemTempAlloc);
        const AwakeAfterLoadQueue::ItemArray& stored = m_AwakeQueue.GetBucket(bucket);
        items[bucket].assign(stored.begin(), stored.end());
        std::sort(items[bucket].begin(), items[bucket].end(),
                  [](const AwakeAfterLoadQueue::Item& a, const AwakeAfterLoadQueue::Item& b)
                  { return a.instanceID < b.instanceID; });
    }
    // The data came from a file and may be broken (component lists, children
    // and parents that disagree, parent cycles): every scene object is
    // repaired before any of them wakes and walks the hierarchy.
    for (const AwakeAfterLoadQueue::ItemArray& bucket : items)
    {
        for (const AwakeAfterLoadQueue::Item& item : bucket)
        {
            if (Object* object = FindLive(item.instanceID))
                object->CheckConsistency();
        }
    }
    for (const AwakeAfterLoadQueue::ItemArray& bucket : items)
    {
        for (const AwakeAfterLoadQueue::Item& item : bucket)
        {
            if (Object* object = DereferenceInstanceID(item.instanceID))
                object->AwakeAfterLoad(3);
        }
    }
    if (s_Hooks.afterAwake != nullptr)
        s_Hooks.afterAwake(handle, m_AwakeQueue, m_LoadMode);
    // The modules' scene-integration hooks, with the loaded objects.
    const GlobalCallbacks::SceneIntegrationList& integration =
        GetGlobalCallbacks().afterLoadedSceneIntegration;
    for (size_t i = 0; i < integration.size(); ++i)
        integration[i](handle, &m_AwakeQueue, m_LoadMode);
}

void LoadSceneOperation::DestroySceneObjects()
{
    const auto start = std::chrono::steady_clock::now();
    dynamic_array<int32_t> ids(kMemDynamicArray);
    // All IDs are gathered before anything is destroyed, so destruction does not disturb the
    // search. Persistent objects and those carrying the kept mark are left out.
    FindObjectIDsOfClassID(GameObject::kClassID, ids, false);
    dynamic_array<int32_t> candidates(kMemDynamicArray);
    for (int32_t id : ids)
    {
        Object* object = FindLive(id);
        if (object != nullptr && (object->GetFlagsWord() & kKeptObjectMark) == 0 && !object->IsPersistent())
            candidates.push_back(id);
    }
    // Roots go first, and a game object without a transform counts as a root. Destroying one can
    // remove later candidates, hence the fresh lookup by ID and the class check before the cast.
    for (int32_t id : candidates)
    {
        Object* object = FindLive(id);
        if (object == nullptr || !IsDerivedFrom(object->GetClassID(), GameObject::kClassID))
            continue;
        Transform* transform = static_cast<GameObject*>(object)->GetTransformPtr();
        if (transform == nullptr || transform->GetParent() == nullptr)
            DestroyObjectImmediate(object, 0);
    }
    // Picks up candidates that outlived the first pass, such as a child whose parent was not
    // itself a candidate.
    for (int32_t id : candidates)
    {
        if (Object* object = FindLive(id))
            DestroyObjectImmediate(object, 0);
    }
    if (RuntimeSceneManager* scenes = GetRuntimeSceneManager())
        scenes->UnloadLoadedScenes();
    RunHook(s_Hooks.afterSceneObjectsDestroyed);
    AfterSceneUnloadCallbacks& afterUnload = GetAfterSceneUnloadCallbacks();
    for (size_t i = 0; i < afterUnload.size(); ++i)
        afterUnload[i]();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
    // Nanoseconds become seconds, then milliseconds: 2,500,000 ns is 0.0025 s and prints as about
    // 2.5 ms. The callbacks above are part of the measured time.
    PrintConsole("UnloadTime: %f ms\n",
                 static_cast<double>(static_cast<float>(elapsed.count() * 1e-9) * 1000.0f));
}

void LoadSceneOperation::CleanupAfterSceneLoad()
{
    RunHook(s_Hooks.afterSceneLoadCleanup);
    RunHook(s_Hooks.releaseUnusedRenderTextures);
    RunHook(s_Hooks.invalidateGraphicsState);
    RunHook(s_Hooks.clearLogMessages);
    RunHook(s_Hooks.collectManagedGarbage);
    RunHook(s_Hooks.updateParticleSystems);
    RunHook(s_Hooks.joinPendingRenderers);
    RunHook(s_Hooks.physicsAfterLoad);
    // Delayed calls matching the mask run after the physics hook and before quality settings are
    // applied.
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->Update(kDelayedCallRunMask);
    RunHook(s_Hooks.applyQualitySettings);
}

void LoadSceneOperation::IntegrateSingle()
{
    RunHook(s_Hooks.hideKeyboard);
    std::set<int32_t> kept;
    if (RuntimeSceneManager* scenes = GetRuntimeSceneManager())
        scenes->CollectDontDestroyOnLoadObjects(kept);
    // Only objects marked here are remembered, so one that already carried the mark keeps it after
    // the load. DestroySceneObjects spares objects by this mark, so it has to be set before that
    // call.
    dynamic_array<int32_t> marked(kMemTempAlloc);
    for (int32_t id : kept)
    {
        Object* object = DereferenceInstanceID(id);
        if (object != nullptr && (object->GetFlagsWord() & kKeptObjectMark) == 0)
        {
            SetKeptMark(*object, true);
            marked.push_back(id);
        }
    }
    RunHook(s_Hooks.audioSceneWillBeReplaced);
    // The scene being integrated is still loading, so dropping the loaded
    // scenes keeps its record.
    DestroySceneObjects();
    // The marks come off by ID, since an object may have gone during the teardown; those are
    // skipped.
    for (int32_t id : marked)
    {
        if (Object* object = FindLive(id))
            SetKeptMark(*object, false);
    }
    // Registration waits until the old scene is gone. Registered any earlier, the new game objects
    // would be found by DestroySceneObjects and destroyed with the old ones.
    m_AwakeQueue.RegisterObjects();
    AwakeSceneObjects();
    CleanupAfterSceneLoad();

    // Sent after the new objects have woken, so they can receive it too. The value is the scene's
    // build index, or 0 without a scene record.
    MessageData data;
    data.kind = kMessageParameterInt;
    data.value = m_Scene != nullptr ? m_Scene->GetBuildIndex() : 0;
    BroadcastMessageToActiveGameObjects(kOnLevelWasLoaded, data);
    RunHook(s_Hooks.levelWasLoaded);
    if (TimeManager* time = GetTimeManagerPtr())
        time->NotifyLevelLoaded();
}

void LoadSceneOperation::IntegrateMainThread()
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    if (scenes != nullptr)
        scenes->PushIntegratingScene(m_Scene);
    // The base class integrates the assets first, so they are in place when the scene objects that
    // refer to them wake.
    LoadOperation::IntegrateMainThread();
    switch (m_LoadMode)
    {
    case kSceneLoadSingle:
        IntegrateSingle();
        break;
    case kSceneLoadAdditive:
    case kSceneLoadAdditiveOther:
        m_AwakeQueue.RegisterObjects();
        AwakeSceneObjects();
        break;
    case kSceneLoadFirstScene:
        IntegrateSingle();
        RunHook(s_Hooks.physicsAfterLoad);
        break;
    default:
        break;
    }
    if (scenes != nullptr)
    {
        // Popped before the scene is made active; additive loads leave the active scene as it was.
        scenes->PopIntegratingScene();
        // A scene loaded alone replaces the others: it is the active one.
        if (m_Scene != nullptr && (m_LoadMode == kSceneLoadSingle || m_LoadMode == kSceneLoadFirstScene))
            scenes->SetActiveScene(m_Scene);
    }
    // The objects are integrated by now, so the queues' contents and blocks are released even if
    // the caller holds on to its reference.
    m_AwakeQueue.Clear();
    m_Queues.objects.FreeBlocks();
    m_Queues.uploads.FreeBlocks();
    SetProgress(1.0f);
}

LoadSceneOperation* QueueLoadSceneOperation(RuntimeScene* scene, const char* scenePath,
                                            const char* sharedAssetsPath, int32_t loadMode,
                                            bool mustCompleteNextFrame)
{
    LoadSceneOperation* operation = new LoadSceneOperation();
    operation->m_Scene = scene;
    operation->m_ScenePath = scenePath != nullptr ? scenePath : "";
    operation->m_SharedAssetsPath = sharedAssetsPath != nullptr ? sharedAssetsPath : "";
    operation->m_LoadMode = loadMode;
    operation->m_MustComplete = mustCompleteNextFrame;
    if (scene != nullptr)
        scene->SetLoadState(1);
    // Every field and the scene's load state are set before this, because the loading thread may
    // start Perform once the operation is queued.
    GetPreloadManager().AddToQueue(operation);
    // Queued behind the load, so the collection comes after the old scene's objects are gone. Its
    // reference is not needed here and is dropped at once.
    if (loadMode == kSceneLoadSingle || loadMode == 3)
        UnloadUnusedAssetsOperation::Queue(1)->Release();
    return operation;
}
