// Scenes of game objects, components and transform hierarchies written by the
// classes' own transfers and loaded through the scene load operation: the
// hierarchy comes to life, damaged data is repaired, loaded hierarchies clone
// through the remap transfer and keep their assets through the unused-asset
// collection. A fresh process: the persistence test classes bring their own
// class list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Files/Loading/PreloadManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Objects/BaseClasses/Behaviour.h"
#include "Runtime/Objects/BaseClasses/BehaviourManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/Cloning/CloneObject.h"
#include "Runtime/Objects/GarbageCollection/GenericSlowGarbageCollector.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/tests/SceneTestUtilities.h"
#include "Runtime/Player/Scene/LoadSceneOperation.h"
#include "Runtime/Player/Scene/RuntimeSceneManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/PersistentFixtures.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"
#include "Testing/TestSupport.h"

namespace
{
// Each test builds live objects, writes them to a file named level0, destroys the sources and
// loads the file back through the preload manager, so what it then inspects comes from the bytes
// in the file. The journal is the state that SceneBehaviour shares with the tests: its
// AwakeAfterLoad appends to it, and it has to be emptied before a load whose order is to be
// checked. The class registry, the message handler and the class callbacks must be up before the
// first test runs, so main starts them in a fixed order and takes them down after the last.
std::vector<std::string> s_AwakeJournal;

// A behaviour with a reference of its own; it joins the update manager while
// enabled and active and notes its after-load calls.
class SceneBehaviour : public Behaviour
{
public:
    // The file stores this ID and main registers the class under it with Behaviour as its base.
    // FindBehaviour searches by the same number, so it must not be shared with another registered
    // class.
    static constexpr int kClassID = 250;

    SceneBehaviour(MemoryLabel label, CreationMode mode) : Behaviour(label, mode), m_Node(this) {}
    int GetClassID() const override { return kClassID; }
    // Notes the state of the game object, not of the behaviour: a disabled behaviour on an active
    // object gives "childA listed", while an enabled one on an inactive object gives the bare
    // "childB". The name in the entry is that of the game object.
    void AwakeAfterLoad(int awakeMode) override
    {
        Behaviour::AwakeAfterLoad(awakeMode);
        GameObject* gameObject = GetGameObjectPtr();
        s_AwakeJournal.push_back(std::string(GetName()) +
                                 (gameObject != nullptr && gameObject->IsInActiveList() ? " listed" : ""));
    }

    // One body serves writing, the three ways of reading, the type tree and the reference remap,
    // so they agree on the fields and their order. A field added here reaches all of them; one
    // left out would be neither saved nor redirected in a clone.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Behaviour::Transfer(transfer);
        transfer.Transfer(m_Target, "m_Target");
    }
    void TransferWrite(StreamWrite& t) override { Transfer(t); }
    void TransferRead(StreamRead& t) override { Transfer(t); }
    void TransferRemap(PPtrRemap& t) override { Transfer(t); }
    void TransferTypeTree(TypeTreeBuild& t) override { Transfer(t); }
    void TransferSwappedRead(SwappedStreamRead& t) override { Transfer(t); }
    void TransferConvertingRead(ConvertingRead& t) override { Transfer(t); }

    // True while the behaviour is in the update manager's list, which takes both an enabled
    // behaviour and an active game object.
    bool IsListed() const { return m_Node.IsInList(); }

    PPtr<Object> m_Target;

protected:
    // The node is a member of the behaviour and is not transferred, so a loaded or cloned
    // behaviour joins the list through this hook and not through its data.
    void AddToManager() override { GetBehaviourManager().AddBehaviour(m_Node, 0); }
    void RemoveFromManager() override { m_Node.RemoveFromList(); }

private:
    BehaviourListNode m_Node;
};

// The instance ID is allocated before the component is attached, since references and the writer's
// mappings name objects by that ID. Once attached, the component goes away with its game object;
// the tests destroy only the latter.
SceneBehaviour& AddBehaviour(GameObject& gameObject)
{
    SceneBehaviour* behaviour = static_cast<SceneBehaviour*>(
        AllocateInstanceID(ProduceObjectOfClass<SceneBehaviour>(kMemBaseObject, kCreationModeRegister)));
    gameObject.AttachComponent(*behaviour);
    return *behaviour;
}

// The position is relative to the parent: (5, 0, 0) below a root at (1, 0, 0) ends up at (6, 0, 0)
// in the world.
GameObject* MakePlaced(const char* name, Transform* parent, const Vector3f& position)
{
    GameObject* gameObject = MakeGameObject(name, parent);
    gameObject->GetTransform().SetLocalPosition(position);
    return gameObject;
}

// The cast relies on the exact match of the class ID. Callers use the result without a check, so
// the game object must be known to carry a SceneBehaviour.
SceneBehaviour* FindBehaviour(GameObject& gameObject)
{
    return static_cast<SceneBehaviour*>(gameObject.FindComponentByExactClassID(SceneBehaviour::kClassID));
}

// A path that leads nowhere gives null, which the tests assert on before going further.
GameObject* Find(const char* path)
{
    Transform* transform = FindGameObjectByPath(path);
    return transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
}

class SceneHierarchyLoadTest : public PersistentManagerTest
{
protected:
    void SetUp() override
    {
        PersistentManagerTest::SetUp();
        // Follows the base SetUp, which provides m_Folder. The load is given bare names such as
        // "level0", and these resolve against the current directory.
        SetCurrentDirectory(m_Folder.c_str());
        s_AwakeJournal.clear();
    }
    void TearDown() override
    {
        // Loading has to end before the scenes go, because an operation that timed out in
        // LoadLevel may still be queued with its scene.
        GetPreloadManager().WaitForAll();
        RuntimeSceneManager& scenes = *GetRuntimeSceneManager();
        // Takes the scene at index 0 until none is left, as each removal moves the others down.
        while (scenes.GetSceneCount() != 0)
            scenes.DestroyScene(scenes.GetSceneAt(0));
        PersistentManagerTest::TearDown();
    }

    // Loads "level0" additively; false when it takes too long.
    bool LoadLevel(const char* sharedAssets = "")
    {
        RuntimeScene* scene =
            GetRuntimeSceneManager()->CreateScene("level0", "level0", RuntimeScene::Identifier{}, 1);
        LoadSceneOperation* operation =
            QueueLoadSceneOperation(scene, "level0", sharedAssets, kSceneLoadAdditive, false);
        // The load advances only while this thread calls UpdateStep; the pause leaves time for the
        // loading thread. The bound of 5000 rounds turns a load that hangs into a failed test.
        for (int frame = 0; frame < 5000 && !operation->IsDone(); ++frame)
        {
            GetPreloadManager().UpdateStep();
            Thread::Sleep(0.001);
        }
        // Read before Release, because the operation may be gone once this reference is given up.
        const bool done = operation->IsDone();
        operation->Release();
        return done;
    }

    // root (1, 0, 0) with childA (0, 2, 0) holding grandchild (0, 0, 3), and an
    // inactive childB; each has a behaviour, childA's disabled. The
    // grandchild's behaviour refers to the root. Written to "level0", then the
    // source objects are destroyed.
    void WriteHierarchy(bool bigEndian, bool withTypeTrees)
    {
        GameObject* root = MakePlaced("root", nullptr, Vector3f(1, 0, 0));
        GameObject* childA = MakePlaced("childA", &root->GetTransform(), Vector3f(0, 2, 0));
        GameObject* grandchild = MakePlaced("grandchild", &childA->GetTransform(), Vector3f(0, 0, 3));
        GameObject* childB = MakePlaced("childB", &root->GetTransform(), Vector3f(5, 0, 0));
        AddBehaviour(*root);
        // childA and childB are off for different reasons: here the behaviour is disabled on an
        // active object, while childB keeps an enabled behaviour on an object that is made
        // inactive.
        AddBehaviour(*childA).SetEnabled(false);
        AddBehaviour(*grandchild).m_Target = PPtr<Object>(root);
        AddBehaviour(*childB);
        childB->SetActive(false);

        LiveObjectFileWriter writer(15, bigEndian, withTypeTrees);
        // The walk is depth first with parents before children: root, childA, grandchild, childB.
        // The expected awake order rests on it.
        writer.AddHierarchy(*root);
        WriteFile("level0", writer.Write());
        // Has to follow the writing and come before the load, or a search for "/root" could find
        // the source instead of the loaded object. The children and their components go with the
        // root.
        DestroyObjectImmediate(root, 0);
    }
};
} // namespace

TEST_F(SceneHierarchyLoadTest, HierarchyComesToLifeWithItsLinksPlacesActivationAndAwakeOrder)
{
    struct Variant
    {
        bool bigEndian;
        bool withTypeTrees;
    };
    // All four combinations of byte order and type trees. Without type trees the file does not
    // describe its own layout, so reading depends on the classes' transfers matching what was
    // written.
    const Variant variants[] = {{false, true}, {true, true}, {false, false}, {true, false}};
    for (const Variant variant : variants)
    {
        SCOPED_TRACE(std::string(variant.bigEndian ? "big-endian" : "little-endian") +
                     (variant.withTypeTrees ? " with type trees" : " without type trees"));
        WriteHierarchy(variant.bigEndian, variant.withTypeTrees);
        // Drops whatever building the source objects may have noted, so that the journal holds the
        // load alone.
        s_AwakeJournal.clear();
        ASSERT_TRUE(LoadLevel());

        GameObject* root = Find("/root");
        ASSERT_NE(nullptr, root);
        Transform& rootTransform = root->GetTransform();
        EXPECT_EQ(nullptr, rootTransform.GetParent());
        ASSERT_EQ(2, rootTransform.GetChildrenCount());
        GameObject& childA = rootTransform.GetChild(0).GetGameObject();
        GameObject& childB = rootTransform.GetChild(1).GetGameObject();
        EXPECT_STREQ("childA", childA.GetName());
        EXPECT_STREQ("childB", childB.GetName());
        ASSERT_EQ(1, childA.GetTransform().GetChildrenCount());
        GameObject& grandchild = childA.GetTransform().GetChild(0).GetGameObject();
        EXPECT_STREQ("grandchild", grandchild.GetName());
        EXPECT_EQ(&childA.GetTransform(), grandchild.GetTransform().GetParent());

        EXPECT_EQ(Vector3f(0, 0, 3), grandchild.GetTransform().GetLocalPosition());
        // No object is rotated or scaled, so the local positions add up: (1, 0, 0) + (0, 2, 0) +
        // (0, 0, 3) = (1, 2, 3).
        EXPECT_EQ(Vector3f(1, 2, 3), grandchild.GetTransform().GetPosition());
        EXPECT_EQ(Vector3f(6, 0, 0), childB.GetTransform().GetPosition());

        EXPECT_TRUE(root->IsActiveInHierarchy());
        EXPECT_TRUE(childA.IsActiveInHierarchy());
        EXPECT_TRUE(grandchild.IsActiveInHierarchy());
        EXPECT_FALSE(childB.IsActiveInHierarchy());
        EXPECT_FALSE(childB.IsInActiveList());

        EXPECT_TRUE(FindBehaviour(*root)->IsListed());
        EXPECT_FALSE(FindBehaviour(childA)->GetEnabled());
        EXPECT_FALSE(FindBehaviour(childA)->IsListed());
        EXPECT_TRUE(FindBehaviour(grandchild)->IsListed());
        EXPECT_FALSE(FindBehaviour(childB)->IsListed());
        EXPECT_EQ(root->GetInstanceID(), FindBehaviour(grandchild)->m_Target.GetInstanceID());

        // Game objects and components wake in one bucket in file order, so
        // every game object is in its active list before its behaviour wakes.
        const std::vector<std::string> expected = {"root listed", "childA listed", "grandchild listed",
                                                   "childB"};
        // The comparison is exact, so a behaviour that woke twice or not at all would fail it too.
        // Disabled and inactive behaviours also wake, hence four entries.
        EXPECT_EQ(expected, s_AwakeJournal);

        // Leaves no "/root" behind for the next variant to find.
        DestroyObjectImmediate(root, 0);
    }
}

TEST_F(SceneHierarchyLoadTest, DamagedObjectsAreRepairedWithTheirMessagesAndTheRestOfTheFileLoads)
{
    GameObject* root = MakeGameObject("root");
    GameObject* child = MakeGameObject("child", &root->GetTransform());
    // Links the file gets through outside objects mapped onto the wrong path IDs:
    // the root's father becomes the child (a cycle) and its second child the
    // child's game object (the wrong class).
    Transform* fakeFather = MakeTransform("fakeFather");
    root->GetTransform().SetParent(fakeFather, 0);
    Transform* fakeChild = MakeTransform("fakeChild", &root->GetTransform());

    LiveObjectFileWriter writer;
    // The objects are added one by one, since AddHierarchy would also write fakeChild, which must
    // appear in the file only as a reference.
    writer.Add(*root);
    writer.Add(root->GetTransform());
    writer.Add(*child);
    writer.Add(child->GetTransform());
    // External index 0 means the file itself. The root's father is thus written as the child's
    // transform, while the child's father is still the root, which closes the cycle.
    writer.MapExternalReference(fakeFather->GetInstanceID(), 0, writer.GetPathID(child->GetTransform()));
    writer.MapExternalReference(fakeChild->GetInstanceID(), 0, writer.GetPathID(*child));
    // A game object whose component count is larger than its bytes.
    SerializedFileDescription::Object damaged;
    // Must differ from the path IDs that the writer gave to the four objects above.
    damaged.pathID = 100;
    damaged.typeID = GameObject::kClassID;
    damaged.classID = GameObject::kClassID;
    // The count claims 2147483632 components, but the whole record is 8 bytes long.
    AppendValue(damaged.bytes, int32_t(0x7FFFFFF0), false);
    AppendValue(damaged.bytes, int32_t(0), false);
    writer.GetDescription().objects.push_back(damaged);
    WriteFile("level0", writer.Write());
    // The root was placed under fakeFather, so this one call removes all the source objects.
    DestroyObjectImmediate(fakeFather->GetGameObjectPtr(), 0);

    {
        LogCapture capture;
        // The damaged game object accounts for the first two messages: its data is rejected, and
        // as it then has no components it is given a Transform. The other two come from the cycle
        // and from the child of the wrong class.
        capture.Expect("is corrupted", 1);
        capture.Expect("Transform component could not be found on game object. Adding one!", 1);
        capture.Expect(
            "CheckConsistency: Transform parent chain forms a cycle; removed the link to the parent", 1);
        capture.Expect("CheckConsistency: Transform child can't be loaded", 1);
        ASSERT_TRUE(LoadLevel());
    }

    dynamic_array<Object*> gameObjects;
    FindObjectsOfClassID(GameObject::kClassID, gameObjects, true);
    std::vector<GameObject*> loaded;
    for (Object* object : gameObjects)
    {
        if (!object->IsPersistent())
            loaded.push_back(static_cast<GameObject*>(object));
    }
    // Root, child and the damaged game object, which stays in the scene after its repair.
    ASSERT_EQ(3u, loaded.size());
    GameObject* loadedRoot = nullptr;
    GameObject* loadedChild = nullptr;
    for (GameObject* gameObject : loaded)
    {
        EXPECT_NE(nullptr, gameObject->GetTransformPtr());
        if (std::string(gameObject->GetName()) == "root")
            loadedRoot = gameObject;
        if (std::string(gameObject->GetName()) == "child")
            loadedChild = gameObject;
    }
    ASSERT_NE(nullptr, loadedRoot);
    ASSERT_NE(nullptr, loadedChild);
    EXPECT_TRUE(loadedRoot->IsActiveInHierarchy());
    EXPECT_TRUE(loadedChild->IsActiveInHierarchy());
    // Whichever of the two was repaired first is now the other's parent.
    Transform& a = loadedRoot->GetTransform();
    Transform& b = loadedChild->GetTransform();
    EXPECT_TRUE((a.GetParent() == &b && b.GetParent() == nullptr) ||
                (b.GetParent() == &a && a.GetParent() == nullptr));
    EXPECT_EQ(Vector3f(0, 0, 0), a.GetPosition());
    // IDs are kept instead of pointers because destroying a parent also destroys its child. If the
    // child became the root's parent, the root is skipped and goes with the child; in the other
    // case the child's ID no longer finds anything.
    std::vector<int32_t> ids;
    for (GameObject* gameObject : loaded)
        ids.push_back(gameObject->GetInstanceID());
    for (int32_t id : ids)
    {
        GameObject* gameObject = static_cast<GameObject*>(GetInstanceIDMap()->Find(id));
        if (gameObject != nullptr && gameObject->GetTransform().GetParent() == nullptr)
            DestroyObjectImmediate(gameObject, 0);
    }
}

TEST_F(SceneHierarchyLoadTest, CloningALoadedHierarchyPointsItsReferencesInsideTheClone)
{
    WriteHierarchy(false, true);
    ASSERT_TRUE(LoadLevel());
    GameObject* root = Find("/root");
    ASSERT_NE(nullptr, root);

    GameObject* clone = static_cast<GameObject*>(CloneObject(*root));
    ASSERT_NE(nullptr, clone);
    EXPECT_NE(root, clone);
    // Only the top object's name gets the suffix; the grandchild below keeps its own.
    EXPECT_STREQ("root(Clone)", clone->GetName());
    Transform& cloneTransform = clone->GetTransform();
    EXPECT_EQ(nullptr, cloneTransform.GetParent());
    ASSERT_EQ(2, cloneTransform.GetChildrenCount());
    GameObject& childA = cloneTransform.GetChild(0).GetGameObject();
    ASSERT_EQ(1, childA.GetTransform().GetChildrenCount());
    GameObject& grandchild = childA.GetTransform().GetChild(0).GetGameObject();
    EXPECT_STREQ("grandchild", grandchild.GetName());
    EXPECT_EQ(Vector3f(1, 2, 3), grandchild.GetTransform().GetPosition());

    // The behaviours' data came through the stream; the reference to the
    // source root now names the clone's root.
    EXPECT_FALSE(FindBehaviour(childA)->GetEnabled());
    // The link to the owner is redirected like m_Target; a link left as it was would name the
    // source's childA.
    EXPECT_EQ(&childA, FindBehaviour(childA)->GetGameObjectPtr());
    EXPECT_EQ(clone->GetInstanceID(), FindBehaviour(grandchild)->m_Target.GetInstanceID());
    // The clone's behaviour is in the update list through a node of its own.
    EXPECT_TRUE(FindBehaviour(grandchild)->IsListed());

    DestroyObjectImmediate(clone, 0);
    DestroyObjectImmediate(root, 0);
}

TEST_F(SceneHierarchyLoadTest, AnAssetReferencedFromALoadedSceneSurvivesTheUnusedAssetCollection)
{
    // Both assets are in the preload list, so both are loaded although the scene refers only to
    // the one with path ID 2.
    WriteFile("sharedassets0.assets", MakePreloadDataFile({{0, 2}, {0, 3}}, {{2, kTestAssetClassID, 20},
                                                                             {3, kTestAssetClassID, 30}}));
    // Gives the user a live object to refer to while it is written. The mapping below turns that
    // reference into path ID 2 of the shared assets file.
    TestAsset* stand = static_cast<TestAsset*>(
        AllocateInstanceID(ProduceObjectOfClass<TestAsset>(kMemBaseObject, kCreationModeRegister)));
    GameObject* user = MakeGameObject("user");
    AddBehaviour(*user).m_Target = PPtr<Object>(stand);
    LiveObjectFileWriter writer;
    writer.AddHierarchy(*user);
    writer.MapExternalReference(stand->GetInstanceID(), writer.AddExternal("sharedassets0.assets"), 2);
    WriteFile("level0", writer.Write());
    DestroyObjectImmediate(user, 0);
    DestroyObjectImmediate(stand, 0);

    ASSERT_TRUE(LoadLevel("sharedassets0.assets"));
    const int32_t used = GetPersistentManager().InstanceIDFromPathAndLocalID("sharedassets0.assets", 2);
    const int32_t unused = GetPersistentManager().InstanceIDFromPathAndLocalID("sharedassets0.assets", 3);
    // Both must be in memory at this point, otherwise the missing one after the collection would
    // prove nothing.
    ASSERT_NE(nullptr, GetInstanceIDMap()->Find(used));
    ASSERT_NE(nullptr, GetInstanceIDMap()->Find(unused));
    GameObject* loaded = Find("/user");
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(used, FindBehaviour(*loaded)->m_Target.GetInstanceID());

    // The scene must still be alive here. Being in the preload list keeps neither asset; what
    // separates them is the m_Target of the loaded behaviour, so the collector has to follow that
    // field.
    UnloadUnusedAssets(false);
    EXPECT_NE(nullptr, GetInstanceIDMap()->Find(used));
    EXPECT_EQ(nullptr, GetInstanceIDMap()->Find(unused));
    DestroyObjectImmediate(loaded, 0);
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    OrvexTestRuntimeInitialize();
    InitializePersistenceTestClasses();
    // Added to the registry made above; its derivation table is computed again.
    RegisterObjectClass(SceneBehaviour::kClassID, Behaviour::kClassID, "SceneBehaviour",
                        sizeof(SceneBehaviour), &ProduceObjectOfClass<SceneBehaviour>, false);
    // Loading creates the object for a class ID in the file through the registered function, so
    // SceneBehaviour has to be registered before the first load.
    InitializeClassRegistry();
    CreateMessageHandler();
    RunModuleInitializeCallbacks(GetModuleCallbacks());
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    // Comes after the class callbacks, so that the tables cover the messages registered by then.
    BuildMessageHandlerTables();
    const int result = RUN_ALL_TESTS();
    // Stopped and released first, so that no loading work runs while the classes and the message
    // handler go down.
    StopPreloadManager();
    ReleasePreloadManager();
    RunClassCleanupCallbacks();
    RunModuleCleanupCallbacks(GetModuleCallbacks());
    DestroyMessageHandler();
    DestroyDefaultCursorRecord();
    OrvexTestRuntimeCleanup();
    return result;
}
