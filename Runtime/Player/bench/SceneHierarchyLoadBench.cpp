// Scenes of game objects written by the classes' own transfers.
//
// Loading: a scene file of 10,000 game objects, each with a transform and one
// behaviour, in chains of depth 5, end to end through the scene load
// operation (read on the loading thread, repair, awake, activation). The
// baseline reads the same bytes with the same transfers as the operation does
// and registers the objects, without repair, awake or activation; the
// difference is what the scene's coming to life costs.
//
// Cloning: CloneObject of a loaded hierarchy of about 1,000 objects (334
// game objects with a transform and a behaviour, four children per node)
// against building the same hierarchy by hand.
//
// The fixture files are written with the test support's serialized-file
// writer, compiled into this program: the benchmark build has no test libraries.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Files/Loading/PreloadManager.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/AwakeAfterLoadQueue.h"
#include "Runtime/Objects/BaseClasses/Behaviour.h"
#include "Runtime/Objects/BaseClasses/BehaviourManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/Cloning/CloneObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Scene/LoadSceneOperation.h"
#include "Runtime/Player/Scene/RuntimeSceneManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/ObjectModel/SerializedFileWriter.cpp"

namespace
{
constexpr int kSceneGameObjects = 10000;
// Must divide kSceneGameObjects evenly: the load benchmark expects exactly 10,000 game objects,
// and a depth of 3 would write only 9,999.
constexpr int kChainDepth = 5;
constexpr int kCloneGameObjects = 334;
constexpr int kChildrenPerNode = 4;

// The smallest behaviour that still joins the behaviour manager, so waking and activating a node
// includes that work. It declares no transfer of its own.
class BenchBehaviour : public Behaviour
{
public:
    // SetUpBenchmarks registers the class under this ID, and ProduceObject finds it by the same
    // ID.
    static constexpr int kClassID = 250;
    BenchBehaviour(MemoryLabel label, CreationMode mode) : Behaviour(label, mode), m_Node(this) {}
    int GetClassID() const override { return kClassID; }

protected:
    void AddToManager() override { GetBehaviourManager().AddBehaviour(m_Node, 0); }
    // The node is a member of this object, so it has to leave the manager's list before the
    // object's memory goes.
    void RemoveFromManager() override { m_Node.RemoveFromList(); }

private:
    BehaviourListNode m_Node;
};

// Makes one live, active game object with a transform and a BenchBehaviour, under parent or as a
// root for null. The classes must be registered before the first call. The caller gets rid of the
// node by destroying the root of its hierarchy.
GameObject& MakeNode(Transform* parent)
{
    GameObject& gameObject = *static_cast<GameObject*>(
        ProduceObject(GameObject::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    gameObject.Reset();
    gameObject.SetName("Node");
    Transform& transform = *static_cast<Transform*>(
        ProduceObject(Transform::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    transform.Reset();
    gameObject.AttachComponent(transform);
    gameObject.AttachComponent(*static_cast<Component*>(
        ProduceObject(BenchBehaviour::kClassID, 0, kMemBaseObject, kCreationModeRegister)));
    if (parent != nullptr)
        transform.SetParent(parent, Transform::kDisableTransformMessage);
    transform.SetLocalPosition(Vector3f(1, 0, 0));
    // Woken and activated only now, when both components are attached and the parent and position
    // are set.
    gameObject.AwakeAfterLoad(4);
    gameObject.Activate();
    return gameObject;
}

// Builds a tree of count nodes, breadth first, and returns its root. count must be at least 1, as
// the root is made unconditionally.
GameObject& BuildTree(int count)
{
    std::vector<GameObject*> nodes(static_cast<size_t>(count));
    nodes[0] = &MakeNode(nullptr);
    for (int i = 1; i < count; ++i)
    {
        // Nodes 1 to 4 go under node 0, 5 to 8 under node 1, and node 333 under node 83. The
        // parent's index is always below i, so the parent already exists. With 334 nodes, four
        // levels hold 85 and the fifth holds the other 249.
        GameObject& parent = *nodes[static_cast<size_t>((i - 1) / kChildrenPerNode)];
        nodes[static_cast<size_t>(i)] = &MakeNode(parent.GetTransformPtr());
    }
    return *nodes[0];
}

// Set once by WriteFixtures, read by the benchmarks, and used again by TearDownBenchmarks to
// delete the files.
std::string s_Folder;
std::string s_ScenePath;
std::string s_ClonePath;

// Scene files from live objects, which are destroyed afterwards.
void WriteFixtures()
{
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/orvex-hierarchy-bench-XXXXXX";
    s_Folder = mkdtemp(pattern);
    s_ScenePath = s_Folder + "/level0";
    s_ClonePath = s_Folder + "/level1";
    {
        LiveObjectFileWriter writer;
        std::vector<GameObject*> roots;
        // 10,000 / 5 gives 2,000 chains. Each pass of the inner loop hangs a new node under the
        // last one, so only the first node of a chain is a root.
        for (int chain = 0; chain < kSceneGameObjects / kChainDepth; ++chain)
        {
            GameObject* node = &MakeNode(nullptr);
            roots.push_back(node);
            for (int level = 1; level < kChainDepth; ++level)
                node = &MakeNode(node->GetTransformPtr());
        }
        for (GameObject* root : roots)
            writer.AddHierarchy(*root);
        WriteBytesToPath(s_ScenePath, writer.Write());
        // Destroyed only after the file is written from them. Any left alive would be counted by
        // LiveIDsOfClass and fail the load benchmark's exact count.
        for (GameObject* root : roots)
            DestroyObjectImmediate(root, 0);
    }
    {
        LiveObjectFileWriter writer;
        GameObject& root = BuildTree(kCloneGameObjects);
        writer.AddHierarchy(root);
        WriteBytesToPath(s_ClonePath, writer.Write());
        DestroyObjectImmediate(&root, 0);
    }
}

// Matches the exact class, not derived ones. It returns a copied list of IDs, so callers can
// destroy objects without changing the map while it is being walked. The IDs come in the map's own
// order.
std::vector<int32_t> LiveIDsOfClass(int classID)
{
    std::vector<int32_t> ids;
    GetInstanceIDMap()->ForEach(
        [&](int32_t instanceID, Object* object)
        {
            if (object != nullptr && object->GetClassID() == classID)
                ids.push_back(instanceID);
        });
    return ids;
}

// Destroys every live game object, whichever scene or benchmark made it, by destroying the roots.
void DestroyRoots()
{
    for (int32_t id : LiveIDsOfClass(GameObject::kClassID))
    {
        // Looked up afresh each time, because destroying an earlier root takes its children along
        // and their IDs are still in the list.
        Object* object = GetInstanceIDMap()->Find(id);
        if (object == nullptr)
            continue;
        GameObject& gameObject = static_cast<GameObject&>(*object);
        // A child met before its root is skipped here and goes when the root does. A game object
        // without a transform counts as a root.
        if (gameObject.GetTransformPtr() == nullptr || gameObject.GetTransform().GetParent() == nullptr)
            DestroyObjectImmediate(&gameObject, 0);
    }
}

// Loads a scene file additively through the scene load operation; false unless it came to life.
bool LoadScene(const std::string& path, RuntimeScene*& scene)
{
    // scene is set before the load starts, so the caller has a scene to destroy even when the
    // result is false.
    scene = GetRuntimeSceneManager()->CreateScene(path.c_str(), path.c_str(), RuntimeScene::Identifier{}, 1);
    LoadSceneOperation* operation =
        QueueLoadSceneOperation(scene, path.c_str(), "", kSceneLoadAdditive, false);
    // No player loop runs in this program, so the preload manager is stepped from here until the
    // operation is done.
    while (!operation->IsDone())
        GetPreloadManager().UpdateStep();
    // The operation is not touched after this; the result is read from the scene.
    operation->Release();
    return scene->GetLoadState() == 2;
}

void BM_LoadSceneOf10000GameObjects(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Only LoadScene is timed. Each iteration gets a new persistent manager, so no load
        // profits from what an earlier one left in it.
        state.PauseTiming();
        CreateAsyncReadManager();
        CreatePersistentManager();
        RuntimeScene* scene = nullptr;
        state.ResumeTiming();

        const bool loaded = LoadScene(s_ScenePath, scene);

        state.PauseTiming();
        const std::vector<int32_t> ids = LiveIDsOfClass(GameObject::kClassID);
        // The size test comes first and so keeps back() off an empty list. It also catches objects
        // left over from an earlier iteration. Only one object is checked for being active, as a
        // sample.
        const bool active =
            ids.size() == size_t(kSceneGameObjects) &&
            static_cast<GameObject*>(GetInstanceIDMap()->Find(ids.back()))->IsActiveInHierarchy();
        DestroyRoots();
        GetRuntimeSceneManager()->DestroyScene(scene);
        DestroyPersistentManager();
        if (!loaded || !active)
        {
            state.SkipWithError("scene did not come to life");
            // SkipWithError marks the run as failed but does not leave the loop by itself.
            break;
        }
        state.ResumeTiming();
    }
}

// The scene operation's read and registration of the same file on the calling
// thread: the objects are read with preallocated instance IDs by the same
// transfers and entered in the instance-ID map, but neither repaired, woken
// nor activated.
void BM_BaselineReadSameObjectsWithoutAwake(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        CreateAsyncReadManager();
        CreatePersistentManager();
        PersistentManager& manager = GetPersistentManager();
        AwakeAfterLoadQueue queue(kMemTempAlloc);
        state.ResumeTiming();

        manager.Lock();
        dynamic_array<int64_t> pathIDs(kMemTempAlloc);
        dynamic_array<int32_t> classIDs(kMemTempAlloc);
        manager.ListObjectsAndClassIDs(s_ScenePath.c_str(), pathIDs, classIDs);
        dynamic_array<int32_t> ids(kMemTempAlloc);
        // One slot for each path ID. What the slots hold after the load serves as the objects'
        // instance IDs in all the later steps.
        ids.resize_fill(pathIDs.size(), 0);
        LoadProgress progress;
        manager.LoadFileCompletelyThreaded(s_ScenePath.c_str(), pathIDs.data(), ids.data(),
                                           static_cast<int>(pathIDs.size()), 1, progress);
        // The loaded objects move into the queue before the file is unloaded; RegisterObjects then
        // enters them in the instance-ID map once the manager is unlocked.
        manager.TakeQueuedObjectsByID(ids.data(), static_cast<int>(ids.size()), queue);
        manager.UnloadFile(s_ScenePath.c_str(), true);
        manager.Unlock();
        queue.RegisterObjects();

        state.PauseTiming();
        // Three objects per game object make 30,000. Finding the last ID shows that registration
        // took place, and the size test guards the index.
        const bool registered = ids.size() == size_t(kSceneGameObjects) * 3 &&
                                GetInstanceIDMap()->Find(ids[ids.size() - 1]) != nullptr;
        DestroyPersistentManager();
        for (int32_t id : ids)
        {
            // These objects were never repaired or woken, so each is deleted singly by its ID
            // instead of through a root. IDs that lead to no object are passed over.
            if (Object* object = GetInstanceIDMap()->Find(id))
                DeleteObjectLocked(object);
        }
        if (!registered)
        {
            state.SkipWithError("not registered");
            break;
        }
        state.ResumeTiming();
    }
}

// The hierarchy is loaded once, outside the timed loop, and then cloned in every iteration.
void BM_CloneLoadedHierarchyOf1000Objects(benchmark::State& state)
{
    CreateAsyncReadManager();
    CreatePersistentManager();
    RuntimeScene* scene = nullptr;
    if (!LoadScene(s_ClonePath, scene))
    {
        state.SkipWithError("hierarchy not loaded");
        return;
    }
    GameObject* root = nullptr;
    for (int32_t id : LiveIDsOfClass(GameObject::kClassID))
    {
        GameObject* gameObject = static_cast<GameObject*>(GetInstanceIDMap()->Find(id));
        // The file holds a single tree, so one game object has no parent. This relies on the other
        // benchmarks having destroyed their own objects.
        if (gameObject->GetTransform().GetParent() == nullptr)
            root = gameObject;
    }
    for (auto _ : state)
    {
        Object* clone = CloneObject(*root);
        state.PauseTiming();
        // Each clone goes before the next is made, outside the timing, so the number of live
        // objects does not grow with the iterations.
        DestroyObjectImmediate(clone, 0);
        state.ResumeTiming();
    }
    DestroyRoots();
    GetRuntimeSceneManager()->DestroyScene(scene);
    DestroyPersistentManager();
}

// The timed part includes waking and activating each node in turn, since MakeNode does both.
void BM_BaselineBuildHierarchyOf1000ObjectsByHand(benchmark::State& state)
{
    for (auto _ : state)
    {
        GameObject& root = BuildTree(kCloneGameObjects);
        state.PauseTiming();
        DestroyObjectImmediate(&root, 0);
        state.ResumeTiming();
    }
}

// Each benchmark uses the same unit as its baseline, so the two can be compared directly. Of the
// seven repetitions only the aggregates, such as mean and median, are reported.
BENCHMARK(BM_LoadSceneOf10000GameObjects)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BaselineReadSameObjectsWithoutAwake)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CloneLoadedHierarchyOf1000Objects)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BaselineBuildHierarchyOf1000ObjectsByHand)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    StartBenchmarkObjectModel();
    // Registered before the class registry is initialised, so that BenchBehaviour is in it along
    // with the other classes.
    RegisterObjectClass(BenchBehaviour::kClassID, Behaviour::kClassID, "BenchBehaviour",
                        sizeof(BenchBehaviour), &ProduceObjectOfClass<BenchBehaviour>, false);
    InitializeClassRegistry();
    CreateMessageHandler();
    InitializeGameManagerClassIDs();
    RunModuleInitializeCallbacks(GetModuleCallbacks());
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();
    CreateFileSystem();
    CreateRuntimeSceneManager();
    // Last, because it produces, wakes and activates live objects and so uses the classes, tables
    // and managers set up above.
    WriteFixtures();
    return true;
}

void TearDownBenchmarks()
{

    // The preload manager is stopped and released first, while the scene manager and the file
    // system still exist.
    StopPreloadManager();
    ReleasePreloadManager();
    DestroyRuntimeSceneManager();
    std::remove(s_ScenePath.c_str());
    std::remove(s_ClonePath.c_str());
    // rmdir removes only an empty folder, so both files have to be deleted before it.
    rmdir(s_Folder.c_str());
    DestroyFileSystem();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
