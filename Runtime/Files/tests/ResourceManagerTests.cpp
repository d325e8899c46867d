/*
 * Builds resource managers by hand and checks them through serialization, path lookup, the type
 * tree, dependency preloading and the global manager slot. The fixture holds the manager under
 * test in m_Manager and frees it after each test, while a test that creates a second manager frees
 * that one itself. Suite set-up has to register the classes first, since managers are produced by
 * class ID. The preload test also writes a serialized file and takes the load order from the
 * shared awake log.
 */
#include <gtest/gtest.h>

#include "Runtime/Files/ResourceManager/ResourceManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Testing/ObjectModel/PersistentFixtures.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

namespace
{
// The downcast is unchecked and holds because the object is produced from ResourceManager's own
// class ID. The caller owns the result and ends it with DestroyAndFreeObject.
ResourceManager* NewResourceManager()
{
    return static_cast<ResourceManager*>(
        ProduceObject(ResourceManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
}

// Keeps the ids in the order given. The preload test depends on this, because dependencies are
// expected to load in list order.
ResourceManager_Dependency Dependency(int32_t object, const std::vector<int32_t>& dependencies)
{
    ResourceManager_Dependency entry;
    entry.m_Object = PPtr<Object>(object);
    for (int32_t id : dependencies)
        entry.m_Dependencies.push_back(PPtr<Object>(id));
    return entry;
}

class ResourceManagerTest : public PersistentManagerTest
{
protected:
    // ResourceManager is registered before InitializeClassRegistry runs, so the registry is set up
    // with the class already known.
    static void SetUpTestSuite()
    {
        InitializePersistenceTestClasses();
        RegisterNativeClass_ResourceManager();
        InitializeClassRegistry();
    }
    void TearDown() override
    {
        // The manager goes before the base fixture is torn down, while the persistent manager
        // environment it was created in still stands.
        DestroyAndFreeObject(m_Manager);
        PersistentManagerTest::TearDown();
    }

    ResourceManager* m_Manager = nullptr;
};
} // namespace

TEST_F(ResourceManagerTest, ReadSortsDependenciesAndPathsAreFoundLowerCased)
{
    m_Manager = NewResourceManager();
    ASSERT_NE(nullptr, m_Manager);
    EXPECT_TRUE(IsDerivedFrom(ResourceManager::kClassID, GlobalGameManager::kClassID));
    ResourceContainer& container = m_Manager->GetContainer();
    // The same path is stored twice on purpose: the container keeps both entries, and a lookup has
    // to return 40 and 42 together.
    container.emplace(EngineString("textures/logo"), PPtr<Object>(40));
    container.emplace(EngineString("textures/logo"), PPtr<Object>(42));
    container.emplace(EngineString("textures/logo2"), PPtr<Object>(44));
    container.emplace(EngineString("ü/Ä"), PPtr<Object>(46));
    // Stored out of order: every read must restore the order of the binary search.
    m_Manager->GetDependentAssets() = {Dependency(44, {8}), Dependency(40, {2, 4}), Dependency(42, {})};

    MemoryStream stream;
    stream.Write(*m_Manager);
    ResourceManager* read = NewResourceManager();
    StreamRead transfer(0);
    stream.Read(*read, transfer);

    ResourceManager::DependentAssets& assets = read->GetDependentAssets();
    ASSERT_EQ(3u, assets.size());
    // The entries were written as 44, 40, 42 and come back ascending by object id. The entry for
    // 42 survives although its dependency list is empty.
    EXPECT_EQ(40, assets[0].m_Object.GetInstanceID());
    EXPECT_EQ(42, assets[1].m_Object.GetInstanceID());
    EXPECT_EQ(44, assets[2].m_Object.GetInstanceID());
    ASSERT_EQ(2u, assets[0].m_Dependencies.size());
    // The dependency lists travel with their objects during the sort: {2, 4} still belongs to 40
    // and keeps its inner order.
    EXPECT_EQ(4, assets[0].m_Dependencies[1].GetInstanceID());

    // Lookup lower-cases the query but matches whole paths, so "Textures/LOGO" finds both logo
    // entries and "textures/log" is no prefix match. Only ASCII letters change: "ü/Ä" is found
    // with its capital Ä intact, while "Ü/Ä" keeps its Ü and misses the key.
    struct Case
    {
        const char* path;
        std::vector<int32_t> found;
    } cases[] = {
        {"Textures/LOGO", {40, 42}},
        {"textures/logo2", {44}},
        {"textures/log", {}},
        {"ü/Ä", {46}},
        {"Ü/Ä", {}},
    };
    for (const Case& c : cases)
    {
        std::vector<int32_t> found;
        // A path without entries gives an empty range, where first equals second, so the loop
        // below adds nothing.
        ResourceManager::Range range = read->FindResourcesByPath(c.path);
        for (ResourceManager::Iterator it = range.first; it != range.second; ++it)
            found.push_back(it->second.GetInstanceID());
        EXPECT_EQ(c.found, found) << c.path;
    }
    // This copy is not m_Manager, so TearDown would not free it.
    DestroyAndFreeObject(read);
}

TEST_F(ResourceManagerTest, TypeTreeNamesTheContainerThenTheDependencies)
{
    m_Manager = NewResourceManager();
    TypeTree tree;
    GenerateTypeTree(*m_Manager, tree, 0);
    TypeTreeCursor root = tree.Root();
    EXPECT_STREQ("ResourceManager", root.Type());
    // Exactly two children are required before going on, so that the first and the last child are
    // known to be different nodes.
    ASSERT_EQ(2u, root.ChildCount());
    EXPECT_STREQ("m_Container", root.FirstChild().Name());
    EXPECT_STREQ("map", root.FirstChild().Type());
    EXPECT_STREQ("m_DependentAssets", root.LastChild().Name());
    EXPECT_STREQ("vector", root.LastChild().Type());
}

TEST_F(ResourceManagerTest, DependenciesLoadDepthFirstInListOrderAndCyclesEnd)
{
    // A -> [B, D], B -> [C, A]: the walk loads B, goes into B's list (C, then
    // A itself, already visited so not followed again) and ends with D.
    SerializedFileDescription description;
    description.withTypeTrees = false;
    SerializedFileDescription::Type type;
    type.typeID = kTestAssetClassID;
    description.types.push_back(type);
    for (int64_t pathID : {1, 2, 3, 4})
    {
        SerializedFileDescription::Object object;
        object.pathID = pathID;
        object.typeID = object.classID = kTestAssetClassID;
        AppendValue(object.bytes, int32_t(pathID), false);
        AppendValue(object.bytes, int32_t(0), false);
        AppendValue(object.bytes, int64_t(0), false);
        description.objects.push_back(object);
    }
    WriteFile("resources.assets", WriteSerializedFile(description));
    const std::string path = PathOf("resources.assets");
    // Indexed by path ID, so slot 0 stays unused; ids[1] to ids[4] are A to D.
    int32_t ids[5] = {};
    for (int64_t pathID = 1; pathID <= 4; ++pathID)
        ids[pathID] = GetPersistentManager().InstanceIDFromPathAndLocalID(path.c_str(), pathID);

    m_Manager = NewResourceManager();
    m_Manager->GetDependentAssets() = {Dependency(ids[1], {ids[2], ids[4]}),
                                       Dependency(ids[2], {ids[3], ids[1]})};
    // The list was assigned directly, in path ID order rather than by instance ID. Lookup is a
    // binary search, so it has to be sorted before preloading.
    m_Manager->SortDependentAssets();

    m_Manager->PreloadDependencies(ids[1]);
    std::vector<int32_t> order;
    for (const AwakeRecord& record : GetAwakeLog())
        order.push_back(record.instanceID);
    // A is not loaded up front: it wakes third, only because B's list names it. D comes last,
    // since B's whole list is finished before A's own list goes on.
    EXPECT_EQ((std::vector<int32_t>{ids[2], ids[3], ids[1], ids[4]}), order);

    // Cleared so that the check below sees only what the second preload adds.
    GetAwakeLog().clear();
    m_Manager->PreloadDependencies(ids[4]); // no entry: nothing happens
    EXPECT_TRUE(GetAwakeLog().empty());
}

TEST_F(ResourceManagerTest, SlotAnswersOnlyForAResourceManager)
{
    EXPECT_EQ(nullptr, GetResourceManager());
    m_Manager = NewResourceManager();
    SetGameManagerInSlot(kResourceManagerSlot, m_Manager);
    EXPECT_EQ(m_Manager, GetResourceManager());
    // Empties the slot before TearDown frees the manager; otherwise the slot would go on pointing
    // at a destroyed object.
    SetGameManagerInSlot(kResourceManagerSlot, nullptr);
}
