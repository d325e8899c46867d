/*
 * Checks how the persistent manager turns a path and a local ID into an instance ID, reads objects
 * from serialized files and wakes them. The tests write small fixture files, load them on demand
 * or whole, and judge the result by the awake log, the consistency-check log and the instance ID
 * map. Threaded loads put objects into an activation queue first; integration then registers and
 * wakes them, so some tests look at the queue between the two steps. Where instance IDs are
 * expected as exact numbers, the order of the calls that hand them out matters.
 */
#include <gtest/gtest.h>

#include <climits>

#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/Persistent/GlobalGameManagerLoading.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/PersistentFixtures.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

namespace
{
// Keeps the order of the awake log, so the result can be compared with an expected wake order.
std::vector<int> AwokenClassIDs()
{
    std::vector<int> classIDs;
    for (const AwakeRecord& record : GetAwakeLog())
        classIDs.push_back(record.classID);
    return classIDs;
}
} // namespace

TEST_F(PersistentManagerTest, PathsDifferingOnlyInCaseShareOneIndexAndKeepTheFirstSpelling)
{
    PersistentManager& manager = GetPersistentManager();
    // The flag decides whether an unknown path is added. With false a known path still gives its
    // index, in whatever case it is spelled, and an unknown one gives -1.
    const int32_t first = manager.InsertPathName("Data/Level1", true);
    EXPECT_EQ(manager.InsertPathName("data/LEVEL1", true), first);
    EXPECT_EQ(manager.InsertPathName("DATA/level1", false), first);
    EXPECT_EQ(manager.InsertPathName("Data/Level2", false), -1);
    EXPECT_EQ(manager.PathIndexToPathName(first), "Data/Level1");
}

TEST_F(PersistentManagerTest, FirstInstanceIDIsTwoAndSkippingLowIDsContinuesAt10002)
{
    PersistentManager& manager = GetPersistentManager();
    // The file need not exist to get an ID. New pairs take IDs in steps of two, first 2 and then
    // 4, while the same pair in another case gets its old ID back.
    EXPECT_EQ(manager.InstanceIDFromPathAndLocalID("no/such/file", 7), 2);
    EXPECT_EQ(manager.InstanceIDFromPathAndLocalID("No/Such/File", 7), 2);
    EXPECT_EQ(manager.InstanceIDFromPathAndLocalID("no/such/file", 8), 4);
    manager.SkipLowInstanceIDs();
    EXPECT_EQ(manager.InstanceIDFromPathAndLocalID("no/such/file", 9), 10002);
    // Runtime IDs count downwards from zero, so skipping the low range moves that counter to
    // -10000 or below.
    EXPECT_LE(GetRuntimeInstanceIDCounter(), -10000);
}

TEST_F(PersistentManagerTest, PreallocatedRangeMapsNeighbouringIDsToOnePathID)
{
    InstanceIDRemapper& remapper = GetPersistentManager().GetRemapper();
    // Each path ID takes two instance IDs from the start of the range: path 2 is 10010 + 2 * 2 =
    // 10014, and the odd neighbour 10015 falls back to path 2 as well.
    remapper.SetPreallocatedRange(10010, 10020, 3);
    struct Case
    {
        int32_t instanceID;
        bool found;
        int32_t file;
        int64_t pathID;
    } cases[] = {{10014, true, 3, 2},
                 {10015, true, 3, 2},
                 {10010, true, 3, 0},
                 {10009, false, -1, 0},
                 {10021, false, -1, 0}};
    for (const Case& c : cases)
    {
        FileObjectIdentifier identifier;
        EXPECT_EQ(remapper.InstanceIDToIdentifier(c.instanceID, identifier), c.found) << c.instanceID;
        EXPECT_EQ(identifier.serializedFileIndex, c.file) << c.instanceID;
        EXPECT_EQ(identifier.localIdentifierInFile, c.pathID) << c.instanceID;
    }
    // Path 5 gives 10010 + 5 * 2 = 10020: the end of the range is itself a usable ID.
    EXPECT_EQ(remapper.IdentifierToInstanceID(FileObjectIdentifier{3, 5}), 10020);
}

TEST_F(PersistentManagerTest, PreallocatedIDsThatDoNotFitAreRefused)
{
    struct Case
    {
        int32_t start;
        int32_t end;
        int64_t pathID;
        int32_t expected;
    } cases[] = {{20002, 20102, 50, 20102},
                 {20002, 20102, 51, 0},
                 {20002, 20102, -1, 0},
                 {2000000000, INT_MAX, int64_t(1) << 40, 0},
                 {2000000000, INT_MAX, INT64_MAX, 0}};
    // The result is start + 2 * path ID, or 0 if that leaves the range: 50 gives 20102 and just
    // fits, 51 would give 20104. The two huge IDs guard the arithmetic: 2 * 2^40 cut to 32 bits is
    // 0 and would pass for the start of the range.
    for (const Case& c : cases)
        EXPECT_EQ(InstanceIDRemapper::PreallocatedInstanceID(c.start, c.end, c.pathID), c.expected)
            << c.pathID;
}

TEST_F(PersistentManagerTest, SceneFileTooLargeForARangeIsRefused)
{
    // At two instance IDs per path ID, this single object would need a range far beyond 32 bits.
    WriteFile("huge", MakePersistentTestFile({{int64_t(1) << 40, kTestAssetClassID}}));
    LogCapture capture;
    capture.Expect("too large to give its objects instance IDs");
    LoadProgress progress;
    EXPECT_EQ(GetPersistentManager().LoadFileCompletelyThreaded(PathOf("huge").c_str(), nullptr, nullptr, -1,
                                                                1, progress),
              1);
    // The refused load leaves nothing behind for integration.
    EXPECT_EQ(GetPersistentManager().GetActivationQueueSize(), 0u);
}

TEST_F(PersistentManagerTest, ReferenceOfFileZeroPathZeroAndUnknownFileIDsGiveZero)
{
    // An entry gives path ID, class ID, value, and then the file ID and path ID of its reference.
    // Object 1 refers to path 0 of file 0, and object 2 to a file ID 9 that the file does not
    // know.
    WriteFile("a",
              MakePersistentTestFile({{1, kTestAssetClassID, 5, 0, 0}, {2, kTestAssetClassID, 6, 9, 1}}));
    PersistentManager& manager = GetPersistentManager();
    TestAsset* first = static_cast<TestAsset*>(
        LoadObjectByInstanceID(manager.InstanceIDFromPathAndLocalID(PathOf("a").c_str(), 1)));
    TestAsset* second = static_cast<TestAsset*>(
        LoadObjectByInstanceID(manager.InstanceIDFromPathAndLocalID(PathOf("a").c_str(), 2)));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->m_Reference.GetInstanceID(), 0);
    EXPECT_EQ(second->m_Reference.GetInstanceID(), 0);
    // A local file ID means something only relative to the file being read, so outside a read
    // there is nothing to resolve it against.
    EXPECT_EQ(manager.LocalIdentifierToInstanceID(0, 1), 0) << "no read in progress";
}

TEST_F(PersistentManagerTest, FileOfANewerFormatVersionLeavesAnErrorText)
{
    SerializedFileDescription description;
    description.version = 16;
    WriteFile("future", WriteSerializedFile(description));
    PersistentManager& manager = GetPersistentManager();
    const std::string path = PathOf("future");
    EXPECT_EQ(manager.GetSerializedFile(path.c_str()), nullptr);
    // The text is kept by path and can still be asked for after the open has returned null.
    EXPECT_EQ(
        std::string(manager.GetLoadErrorText(path.c_str()).c_str()),
        "Failed to load '" + path +
            "' because its serialized file version is higher than what this version of Orvex supports.");
    EXPECT_EQ(std::string(manager.GetLoadErrorText(PathOf("absent").c_str()).c_str()), "");
}

TEST_F(PersistentManagerTest, LoadingAnOpenExternalStreamAgainFailsUntilItIsUnloaded)
{
    WriteFile("bundle", MakePersistentTestFile({{1, kTestAssetClassID}}));
    PersistentManager& manager = GetPersistentManager();
    const std::string path = PathOf("bundle");
    ASSERT_TRUE(manager.LoadExternalStream(path.c_str(), path.c_str(), 0x100));
    EXPECT_TRUE(manager.IsFileLoaded(path.c_str()));
    {
        // The capture lives in its own block so that it covers the second load alone.
        LogCapture capture;
        capture.Expect("Tryng to load a stream which is already loaded.");
        EXPECT_FALSE(manager.LoadExternalStream(path.c_str(), path.c_str(), 0x100));
    }
    manager.UnloadUnusedStreams();
    EXPECT_TRUE(manager.IsSerializedFileOpen(path.c_str())) << "external streams are never unused";
    manager.UnloadFile(path.c_str(), true);
    EXPECT_FALSE(manager.IsFileLoaded(path.c_str()));
    // The same call that was refused while the stream was open succeeds once UnloadFile has closed
    // it.
    EXPECT_TRUE(manager.LoadExternalStream(path.c_str(), path.c_str(), 0x100));
}

TEST_F(PersistentManagerTest, LoadingOnDemandResolvesReferencesAndAwakesTheObject)
{
    WriteFile("assets",
              MakePersistentTestFile({{1, kTestAssetClassID, 11, 0, 2}, {2, kTestAssetClassID, 22, 0, 1}}));
    PersistentManager& manager = GetPersistentManager();
    const int32_t firstID = manager.InstanceIDFromPathAndLocalID(PathOf("assets").c_str(), 1);
    PPtr<TestAsset> first(firstID);
    // Casting the PPtr is what loads the object; until then only its ID exists.
    ASSERT_NE(static_cast<TestAsset*>(first), nullptr);
    EXPECT_EQ(first->m_Value, 11);
    EXPECT_EQ(first->m_AfterReadCount, 1);
    EXPECT_TRUE(first->IsPersistent());
    // File ID 0 in a reference means the file that holds it, so the ID equals the one asked for
    // with this path and local ID 2.
    const int32_t secondID = first->m_Reference.GetInstanceID();
    EXPECT_EQ(secondID, manager.InstanceIDFromPathAndLocalID(PathOf("assets").c_str(), 2));
    EXPECT_EQ(GetInstanceIDMap()->Find(secondID), nullptr) << "references are mapped, not loaded";
    // Following the reference loads object 2, which points back to object 1. The cycle does no
    // harm because reading a reference only maps it to an ID.
    TestAsset* second = static_cast<TestAsset*>(static_cast<Object*>(first->m_Reference));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_Reference.GetInstanceID(), firstID);
    // One wake for each object, in the order in which they were loaded.
    ASSERT_EQ(GetAwakeLog().size(), 2u);
    EXPECT_EQ(GetAwakeLog()[0].instanceID, firstID);
    EXPECT_EQ(GetAwakeLog()[0].mode, 3);
}

TEST_F(PersistentManagerTest, DereferencingDuringAReadLogsTheRecursionErrorAndGivesNull)
{
    WriteFile("assets", MakePersistentTestFile({{1, kTestAssetClassID, 1, 0, 2}, {2, kTestAssetClassID, 2}}));
    // Makes the test asset follow its own reference in the middle of being read.
    SetDereferenceDuringRead(true);
    LogCapture capture;
    capture.Expect("Recursive Serialization is not supported. You can't dereference a PPtr while loading.");
    TestAsset* first = static_cast<TestAsset*>(LoadObjectByInstanceID(
        GetPersistentManager().InstanceIDFromPathAndLocalID(PathOf("assets").c_str(), 1)));
    ASSERT_NE(first, nullptr);
    // Only the nested dereference fails: the object itself loads, and its reference keeps a usable
    // ID for later.
    EXPECT_EQ(first->m_DereferencedDuringRead, nullptr);
    EXPECT_NE(first->m_Reference.GetInstanceID(), 0);
}

TEST_F(PersistentManagerTest, SceneFileTakesAPreallocatedRangeAboveTheHighestID)
{
    WriteFile("level", MakePersistentTestFile({{1, kTestAssetClassID, 1, 0, 50},
                                               {7, kTestAssetClassID, 7, 0, 1},
                                               {50, kTestAssetClassID, 50, 0, 7}}));
    PersistentManager& manager = GetPersistentManager();
    // The range starts at the next ID, 20002, and must reach path ID 50, so it ends at 20002 + 50
    // * 2 = 20102.
    manager.GetRemapper().SetHighestInstanceID(20000);
    const int64_t pathIDs[] = {1, 7, 50};
    int32_t instanceIDs[3] = {};
    LoadProgress progress;
    ASSERT_EQ(
        manager.LoadFileCompletelyThreaded(PathOf("level").c_str(), pathIDs, instanceIDs, 3, 1, progress), 0);
    // Path 1 gives 20002 + 2 and path 7 gives 20002 + 14. The gaps between path IDs stay unused.
    EXPECT_EQ(instanceIDs[0], 20004);
    EXPECT_EQ(instanceIDs[1], 20016);
    EXPECT_EQ(instanceIDs[2], 20102);
    // References inside the file go through the same range: object 1 points to path 50 and object
    // 50 to path 7.
    EXPECT_EQ(static_cast<TestAsset*>(manager.FindLoadedObjectInQueue(20004))->m_Reference.GetInstanceID(),
              20102);
    EXPECT_EQ(static_cast<TestAsset*>(manager.FindLoadedObjectInQueue(20102))->m_Reference.GetInstanceID(),
              20016);
    // The highest ID has moved to the end of the range, so the next new object cannot collide with
    // the scene's.
    EXPECT_EQ(manager.InstanceIDFromPathAndLocalID("another", 1), 20104);
    FileObjectIdentifier identifier;
    EXPECT_FALSE(manager.InstanceIDToIdentifier(20004, identifier)) << "the range ends with the load";

    manager.IntegrateAllQueued();
    Object* sceneObject = GetInstanceIDMap()->Find(20016);
    ASSERT_NE(sceneObject, nullptr);
    // Objects of a scene load have no file behind them once they are integrated, unlike those
    // loaded on demand.
    EXPECT_FALSE(sceneObject->IsPersistent());
}

// The canvas bucket between them is checked by class ID in the object model's
// tests: the real canvas class cannot be loaded here.
TEST_F(PersistentManagerTest, IntegrationAwakesManagersComponentsAnimatorsThenBehaviours)
{
    // The classes are stored in a different order from the one they wake in, so the expected order
    // can only come from integration.
    WriteFile("scene", MakePersistentTestFile({{1, kTestBehaviourClassID},
                                               {2, kTestAnimatorClassID},
                                               {3, kTestRecorderBehaviourClassID},
                                               {4, kTestComponentClassID},
                                               {5, kTestManagerClassID},
                                               {6, kTestBehaviourClassID}}));
    ASSERT_EQ(GetPersistentManager().LoadFileCompletely(PathOf("scene").c_str()), 0);
    // The recorder behaviour wakes in the components' bucket, not with the behaviours. There it
    // comes first because its path ID 3 gives a lower instance ID than the component's 4.
    const std::vector<int> expected = {kTestManagerClassID,   kTestRecorderBehaviourClassID,
                                       kTestComponentClassID, kTestAnimatorClassID,
                                       kTestBehaviourClassID, kTestBehaviourClassID};
    EXPECT_EQ(AwokenClassIDs(), expected);
    EXPECT_LT(GetAwakeLog()[1].instanceID, GetAwakeLog()[2].instanceID) << "components wake by instance ID";
    EXPECT_LT(GetAwakeLog()[4].instanceID, GetAwakeLog()[5].instanceID) << "a bucket wakes by instance ID";
}

TEST_F(PersistentManagerTest, WholeFileAndOnDemandLoadsRepairEveryObjectOnceBeforeAnyWakes)
{
    WriteFile("assets", MakePersistentTestFile({{1, kTestAssetClassID, 1, 0, 2},
                                                {2, kTestAssetClassID, 2, 0, 1},
                                                {3, kTestManagerClassID}}));
    // The on-demand case gets a file of its own, since the first case has already loaded all of
    // the other one.
    WriteFile("more", MakePersistentTestFile({{1, kTestAssetClassID, 1}}));
    PersistentManager& manager = GetPersistentManager();
    const struct
    {
        const char* path;
        bool (*load)(const std::string& path);
        size_t objects;
    } cases[] = {
        {"whole file",
         [](const std::string& path) { return GetPersistentManager().LoadFileCompletely(path.c_str()) == 0; },
         2},
        {"on demand",
         [](const std::string& path)
         {
             return LoadObjectByInstanceID(
                        GetPersistentManager().InstanceIDFromPathAndLocalID(path.c_str(), 1)) != nullptr;
         },
         1},
    };
    const std::string paths[] = {PathOf("assets"), PathOf("more")};
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(cases[i].path);
        // Both logs are shared by the cases, so the counts below hold only if each case starts
        // from empty ones.
        GetAwakeLog().clear();
        GetConsistencyCheckLog().clear();
        ASSERT_TRUE(cases[i].load(paths[i]));
        // The manager of the file has no repair of its own; the test objects record theirs.
        ASSERT_EQ(GetConsistencyCheckLog().size(), cases[i].objects);
        // The record holds the number of wakes seen before this repair; zero for every record
        // means that all repairs came before the first wake.
        for (const ConsistencyCheckRecord& record : GetConsistencyCheckLog())
            EXPECT_EQ(record.awakeCallsBefore, 0u) << record.instanceID;
        // The whole file also wakes its manager, 2 + 1 = 3, while the on-demand load wakes just
        // the one object.
        EXPECT_EQ(GetAwakeLog().size(), cases[i].objects + (i == 0 ? 1 : 0));
    }
    EXPECT_EQ(manager.GetActivationQueueSize(), 0u);
}

TEST_F(PersistentManagerTest, WholeFileLoadOfAMissingFileReturnsOneAndReadsNothing)
{
    // A missing file gives 1, the same result as a refused scene load, where 0 means success.
    EXPECT_EQ(GetPersistentManager().LoadFileCompletely(PathOf("missing").c_str()), 1);
    EXPECT_TRUE(GetAwakeLog().empty());
}

TEST_F(PersistentManagerTest, ListLoadSkipsLoadedObjectsButAdvancesTheProgress)
{
    WriteFile("assets", MakePersistentTestFile({{1, kTestAssetClassID, 1}, {2, kTestAssetClassID, 2}}));
    PersistentManager& manager = GetPersistentManager();
    const int32_t first = manager.InstanceIDFromPathAndLocalID(PathOf("assets").c_str(), 1);
    const int32_t second = manager.InstanceIDFromPathAndLocalID(PathOf("assets").c_str(), 2);
    ASSERT_NE(LoadObjectByInstanceID(first), nullptr);
    // Drops the wake of the first object, so the single record checked at the end belongs to the
    // second.
    GetAwakeLog().clear();

    // Starts at -1, so the final 1.0 must have been written by the load.
    std::atomic<float> output{-1.0f};
    LoadProgress progress(&output, 0.9f, 0.0f);
    // A loaded object, the null ID and an object still to be read: only the last one reaches the
    // queue.
    const int32_t list[] = {first, 0, second};
    manager.LoadObjectListThreaded(list, 3, progress);
    EXPECT_EQ(output.load(), 1.0f) << "a total of 0 reads as done";
    EXPECT_EQ(manager.GetActivationQueueSize(), 1u);
    EXPECT_NE(manager.FindLoadedObjectInQueue(second), nullptr);
    EXPECT_EQ(GetInstanceIDMap()->Find(second), nullptr) << "read objects wait for integration";
    Object* queued = manager.FindLoadedObjectInQueue(second);
    // The same pointer comes back, so the queued object is registered and woken rather than read a
    // second time.
    EXPECT_EQ(manager.LoadObject(second), queued) << "a read object is integrated at once";
    EXPECT_EQ(GetInstanceIDMap()->Find(second), queued);
    EXPECT_EQ(GetAwakeLog().size(), 1u);
}

TEST_F(PersistentManagerTest, DestroyedAssetsAreNeverReadAgainAndKeepTheirFileOpen)
{
    WriteFile("assets", MakePersistentTestFile({{1, kTestAssetClassID}, {2, kTestAssetClassID}}));
    PersistentManager& manager = GetPersistentManager();
    const std::string path = PathOf("assets");
    Object* first = LoadObjectByInstanceID(manager.InstanceIDFromPathAndLocalID(path.c_str(), 1));
    ASSERT_NE(first, nullptr);
    DestroyAndFreeObject(first);
    dynamic_array<int64_t> listed(kMemDynamicArray);
    manager.ListObjectsInFile(path.c_str(), listed);
    // Only path ID 2 is left: destroying an object also takes it out of the list of its file.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], 2);
    // With false, InsertPathName only looks up the index of the path opened above.
    EXPECT_EQ(manager.GetFileForObject(manager.InsertPathName(path.c_str(), false), 1), nullptr);
    // One destroyed object is enough to keep the file from counting as unused.
    manager.UnloadUnusedStreams();
    EXPECT_TRUE(manager.IsSerializedFileOpen(path.c_str()));
    // The path and local ID still get an instance ID, but loading it gives null instead of a fresh
    // copy.
    EXPECT_EQ(LoadObjectByInstanceID(manager.InstanceIDFromPathAndLocalID(path.c_str(), 1)), nullptr);
}

TEST_F(PersistentManagerTest, PathRemapKeysAreCaseInsensitiveAndNeverReplaced)
{
    PersistentManager& manager = GetPersistentManager();
    manager.SetPathRemap("Library/Thing", "/first");
    // Apart from case this is the key already set, so the call changes nothing and the lookup
    // still gives /first.
    manager.SetPathRemap("library/THING", "/second");
    EXPECT_EQ(std::string(manager.ResolvePath("LIBRARY/thing").c_str()), "/first");
    manager.SetPathRemap("library/thing", "");
    // A path without a remap entry comes back as it was given.
    EXPECT_EQ(std::string(manager.ResolvePath("/abs/other").c_str()), "/abs/other");
    EXPECT_NE(std::string(manager.ResolvePath("library/thing").c_str()), "/first");
}

TEST_F(PersistentManagerTest, GlobalManagersLoadFromTheDataFiles)
{
    WritePlayerDataFixtures(m_Folder);
    // The managers are loaded below by bare file names, so the working directory must already be
    // the data folder.
    SetCurrentDirectory(m_Folder.c_str());
    ASSERT_TRUE(PreloadGlobalGameManagersFromDataFolder(m_Folder.c_str()));
    // Preloading alone fills these slots, before LoadGlobalGameManagers is called.
    ASSERT_NE(GetGameManagerPtrFromSlot(kPlayerSettingsSlot), nullptr);
    EXPECT_EQ(GetGameManagerPtrFromSlot(kPlayerSettingsSlot)->GetClassID(), 129);
    EXPECT_EQ(GetGameManagerPtrFromSlot(kRuntimeInitializeOnLoadManagerSlot)->GetClassID(), 300);

    EXPECT_EQ(
        std::string(
            LoadGlobalGameManagers("globalgamemanagers", "globalgamemanagers.assets", 0xFFFFFFFFu).c_str()),
        "");
    PersistentManager& manager = GetPersistentManager();
    const int32_t listedAsset = manager.InstanceIDFromPathAndLocalID("globalgamemanagers.assets", 3);
    // Find never loads, so the asset must have been brought in and integrated by the call above.
    ASSERT_NE(GetInstanceIDMap()->Find(listedAsset), nullptr);
    EXPECT_EQ(manager.GetActivationQueueSize(), 0u);
    // Loading the global managers also skips the low IDs: the next new object gets 10002, just as
    // after SkipLowInstanceIDs.
    EXPECT_EQ(manager.InstanceIDFromPathAndLocalID("later", 1), 10002);
    EXPECT_LE(GetRuntimeInstanceIDCounter(), -10000);
}

TEST_F(PersistentManagerTest, StartUpWithoutGlobalManagersFileFails)
{
    // No fixture files are written into the folder here, so preloading finds no managers and
    // reports false.
    EXPECT_FALSE(PreloadGlobalGameManagersFromDataFolder(m_Folder.c_str()));
}
