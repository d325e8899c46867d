/*
 * Tests the path of a load from reading to integration, starting with the block queues that carry
 * records between the two halves. An operation's Perform reads objects and queues their IDs, and
 * integration then takes them off the queues, within a time budget and under the integration lock.
 * Some tests drive an operation by hand to hold it at a chosen point, others leave it to a
 * PreloadManager with its loading thread. The last test follows a player's data from the preload
 * list through the shared assets to the first scene.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Files/Loading/LoadOperation.h"
#include "Runtime/Files/Loading/PreloadData.h"
#include "Runtime/Files/Loading/PreloadManager.h"
#include "Runtime/Foundation/Threads/Semaphore.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Testing/ObjectModel/PersistentFixtures.h"

TEST(BlockChainQueue, GrowsByDoublingAndKeepsPushOrderAcrossBlocks)
{
    BlockChainQueue queue(0xffffffffu, 0x1000, kMemSerialization);
    for (int32_t i = 0; i < 2000; ++i)
    {
        queue.Push(&i, sizeof(i));
        // The first block holds 0x1000 / 4 = 1024 records, so the record with index 1023 fills it
        // to the last byte. The next block is added right then, not at the following push.
        if (i == 1023)
        {
            EXPECT_EQ(queue.GetBlockCount(), 2) << "a full block appends the next at once";
            EXPECT_EQ(queue.GetCapacity(), 0x1000 + 0x1000);
        }
    }
    // The second block holds the remaining 2000 - 1024 = 976 records, short of its 1024.
    EXPECT_EQ(queue.GetBlockCount(), 2) << "the second block is not full yet";
    for (int32_t i = 0; i < 2000; ++i)
    {
        // Peek leaves the record in place, and only Pop with the same size moves on to the next
        // one.
        const int32_t* record = static_cast<const int32_t*>(queue.Peek(sizeof(int32_t)));
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(*record, i);
        queue.Pop(sizeof(int32_t));
    }
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(queue.Peek(sizeof(int32_t)), nullptr);
}

TEST(BlockChainQueue, RecordsNeverStraddleTwoBlocks)
{
    // 24-byte upload records: the first 16 KiB block takes 682 of them.
    LoadIntegrationQueues queues;
    for (int32_t i = 0; i < 700; ++i)
    {
        LoadIntegrationQueues::UploadRecord record = {nullptr, uint64_t(i), i, 0};
        queues.uploads.Push(&record, sizeof(record));
        // 682 records take 16368 of 16384 bytes. The 16 bytes left cannot hold another record, so
        // the next push starts a new block instead of splitting the record.
        if (i == 681)
        {
            EXPECT_EQ(queues.uploads.GetBlockCount(), 1);
        }
    }
    EXPECT_EQ(queues.uploads.GetBlockCount(), 2);
    for (int32_t i = 0; i < 700; ++i)
    {
        // The reader must pass the size the writer pushed, here 24 bytes, so that the unused end
        // of the first block is skipped.
        auto* record = static_cast<const LoadIntegrationQueues::UploadRecord*>(queues.uploads.Peek(24));
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(record->instanceID, i);
        queues.uploads.Pop(24);
    }
    EXPECT_TRUE(queues.uploads.Empty());
}

namespace
{
// Writes small asset files whose objects refer to each other, and hands back their instance IDs in
// file order.
class LoadOperationTest : public PersistentManagerTest
{
protected:
    std::vector<int32_t> WriteAssets(const char* name, int count)
    {
        std::vector<TestFileObject> objects;
        // The last field is the local ID each object refers to, the next one in a ring: with 300
        // objects, 1 refers to 2 and 300 refers back to 1.
        for (int i = 1; i <= count; ++i)
            objects.push_back(TestFileObject{i, kTestAssetClassID, i, 0, i % count + 1});
        WriteFile(name, MakePersistentTestFile(objects));
        std::vector<int32_t> instanceIDs;
        // Local IDs start at 1, so the element at index 0 belongs to local ID 1.
        for (int i = 1; i <= count; ++i)
            instanceIDs.push_back(
                GetPersistentManager().InstanceIDFromPathAndLocalID(PathOf(name).c_str(), i));
        return instanceIDs;
    }
};
} // namespace

TEST_F(LoadOperationTest, BudgetOfZeroIntegratesNothingUnlessTheQueuesAreEmpty)
{
    LoadIntegrationQueues queues;
    // Empty queues count as finished, whatever the budget.
    EXPECT_TRUE(LoadOperation::ProcessIntegrationQueues(queues, 0));
    // No object was loaded under this ID, so the record can be consumed but leads to nothing.
    const int32_t instanceID = 42;
    queues.objects.Push(&instanceID, sizeof(instanceID));
    EXPECT_FALSE(LoadOperation::ProcessIntegrationQueues(queues, 0));
    EXPECT_FALSE(queues.objects.Empty());
    // A budget no loaded (or sanitized) run can use up on one object.
    EXPECT_TRUE(LoadOperation::ProcessIntegrationQueues(queues, 1000))
        << "an ID that is not queued is dropped";
}

TEST_F(LoadOperationTest, BusyIntegrationLockPostponesIntegrationWithoutWaiting)
{
    const std::vector<int32_t> ids = WriteAssets("assets", 2);
    LoadOperation* operation = new LoadOperation(ids.data(), static_cast<int>(ids.size()));
    // Called directly on this thread, so the objects are read and queued but nothing has
    // integrated them yet.
    operation->Perform();
    ASSERT_FALSE(operation->GetQueues().objects.Empty()) << "every queued object is announced";

    // The first semaphore reports that the other thread holds the lock, the second tells it to let
    // go. Without the first, the check below could run before the lock was taken.
    Semaphore locked;
    Semaphore release;
    std::thread holder(
        [&]
        {
            IntegrationLock lock = GetPersistentManager().LockIntegration();
            locked.Signal();
            release.WaitForSignal();
        });
    locked.WaitForSignal();
    // Must return without waiting for the lock: the holder lets go only after the signal further
    // down, so a blocking call would hang the test.
    EXPECT_FALSE(operation->IsReadyToIntegrate(1000));
    EXPECT_EQ(GetInstanceIDMap()->Find(ids[0]), nullptr);
    release.Signal();
    holder.join();

    EXPECT_TRUE(operation->IsReadyToIntegrate(1000));
    EXPECT_NE(GetInstanceIDMap()->Find(ids[0]), nullptr);
    EXPECT_NE(GetInstanceIDMap()->Find(ids[1]), nullptr);
    EXPECT_EQ(operation->GetProgress(), 1.0f);
    operation->IntegrateMainThread();
    // Gives up the creator's reference. No manager took part, so there is no other one to drop.
    operation->Release();
}

TEST_F(LoadOperationTest, LoadingThreadReadsWhileTheMainThreadIntegrates)
{
    const std::vector<int32_t> ids = WriteAssets("assets", 300);
    PreloadManager manager;
    LoadOperation* operation = new LoadOperation(ids.data(), static_cast<int>(ids.size()));
    manager.AddToQueue(operation);
    // Bounds the wait, so that a load that never finishes fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!operation->IsDone())
    {
        manager.UpdateStep();
        // The main thread meanwhile finds objects that are read but not integrated.
        for (int32_t instanceID : {ids[0], ids[150], ids[299]})
            (void)InstanceIDToObject(instanceID, kInstanceIDToObjectThreadSafe);
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    }
    manager.Stop();
    for (int32_t instanceID : ids)
    {
        TestAsset* asset = static_cast<TestAsset*>(GetInstanceIDMap()->Find(instanceID));
        ASSERT_NE(asset, nullptr);
        // Lookups and integration may both come across the same object, yet it must go through
        // this step exactly once.
        EXPECT_EQ(asset->m_AfterReadCount, 1);
    }
    EXPECT_EQ(GetAwakeLog().size(), ids.size());
    EXPECT_EQ(GetPersistentManager().GetActivationQueueSize(), 0u);
    EXPECT_EQ(static_cast<TestAsset*>(GetInstanceIDMap()->Find(ids[0]))->m_Reference.GetInstanceID(), ids[1]);
    operation->Release();
}

TEST_F(LoadOperationTest, AsynchronousLoadsRepairEachObjectRightBeforeItWakes)
{
    const std::vector<int32_t> ids = WriteAssets("assets", 3);
    PreloadManager manager;
    LoadOperation* operation = new LoadOperation(ids.data(), static_cast<int>(ids.size()));
    manager.AddToQueue(operation);
    // Frames until the loading thread is done, within a time no loaded
    // machine runs out of (a count of frames ran out under load).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!operation->IsDone())
    {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        manager.UpdateStep();
        std::this_thread::yield();
    }
    manager.Stop();
    ASSERT_EQ(GetConsistencyCheckLog().size(), ids.size());
    ASSERT_EQ(GetAwakeLog().size(), ids.size());
    for (const ConsistencyCheckRecord& record : GetConsistencyCheckLog())
    {
        // Guards the index in the next line. The number of awake calls made before a check is also
        // the index of the first awake call after it, so a check made after one call must belong
        // to the object at index 1.
        ASSERT_LT(record.awakeCallsBefore, GetAwakeLog().size());
        EXPECT_EQ(GetAwakeLog()[record.awakeCallsBefore].instanceID, record.instanceID);
    }
    operation->Release();
}

TEST_F(LoadOperationTest, SharedAssetsFromPreloadDataServeTheFirstScene)
{
    WritePlayerDataFixtures(m_Folder);
    // The file names used below are relative, so they are looked up in the fixture folder.
    SetCurrentDirectory(m_Folder.c_str());
    PersistentManager& manager = GetPersistentManager();
    const std::string shared = "sharedassets0.assets";
    PreloadData* preloadData = static_cast<PreloadData*>(
        LoadObjectByInstanceID(manager.InstanceIDFromPathAndLocalID(shared.c_str(), 1)));
    ASSERT_NE(preloadData, nullptr);
    ASSERT_EQ(preloadData->GetClassID(), PreloadData::kClassID);
    dynamic_array<int32_t> assets(kMemDynamicArray);
    CopyPreloadDataAssets(*preloadData, assets);
    ASSERT_EQ(assets.size(), 3u);
    // The preload data itself has local ID 1, so the first asset it lists is local ID 2.
    EXPECT_EQ(assets[0], manager.InstanceIDFromPathAndLocalID(shared.c_str(), 2));

    PreloadManager preload;
    LoadOperation* operation = new LoadOperation(assets.data(), static_cast<int>(assets.size()));
    preload.AddToQueue(operation);
    // Drives the operation to its end without frame steps, so the shared assets are loaded before
    // the scene refers to them.
    preload.WaitForAll();
    ASSERT_TRUE(operation->IsDone());
    operation->Release();
    preload.Stop();

    // Moves the start of the scene's ID range to a known place, so its objects can be found below
    // as 20006 and 20008.
    manager.GetRemapper().SetHighestInstanceID(20000);
    LoadProgress progress;
    ASSERT_EQ(manager.LoadFileCompletelyThreaded("level0", nullptr, nullptr, -1, 1, progress), 0);
    // The threaded load only reads and queues the scene's objects. They are integrated here,
    // before the test looks them up.
    manager.IntegrateAllQueued();
    TestRecorderObject<kTestComponentClassID>* component =
        static_cast<TestRecorderObject<kTestComponentClassID>*>(GetInstanceIDMap()->Find(20006));
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->m_Reference.GetInstanceID(), 20008) << "scene objects find each other in the range";
    TestRecorderObject<kTestComponentClassID>* other =
        static_cast<TestRecorderObject<kTestComponentClassID>*>(GetInstanceIDMap()->Find(20008));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->m_Reference.GetInstanceID(), assets[0]) << "references into the shared assets";

    dynamic_array<int32_t> none(kMemDynamicArray);
    // Starts with a leftover element, to show that copying an empty list also clears the target.
    none.push_back(7);
    PreloadData* empty = static_cast<PreloadData*>(
        ProduceObject(PreloadData::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    CopyPreloadDataAssets(*empty, none);
    EXPECT_TRUE(none.empty());
    // This object was produced by the test and belongs to no file, so the test destroys it.
    DestroyAndFreeObject(empty);
}
