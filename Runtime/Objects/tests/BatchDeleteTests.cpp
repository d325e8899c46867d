/*
 * Deletes objects by instance ID in batches and checks two things: the slot counts reported at
 * each commit and how many destructors ran. The fixture installs an observer that appends each
 * committed size to a shared vector, while a counting object type bumps a shared counter as it
 * dies. With the deletion thread running, destruction may lag behind the commit, so the counter is
 * read only after the thread has been stopped. Without the thread, it can be read as soon as the
 * delete call returns.
 */
#include <atomic>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/NamedObject.h"
#include "Runtime/Objects/GarbageCollection/BatchDelete.h"

namespace
{
std::vector<size_t> s_CommittedBatches;
// Atomic because destructors may run on the deletion thread while the test thread owns the checks.
std::atomic<int> s_Destructed{0};

void RecordBatch(size_t slotCount)
{
    s_CommittedBatches.push_back(slotCount);
}

class CountedObject : public NamedObject
{
public:
    CountedObject(MemoryLabel label, CreationMode mode) : NamedObject(label, mode) {}
    ~CountedObject() override { s_Destructed.fetch_add(1); }
};

int32_t MakeCountedObject()
{
    return AllocateInstanceID(ProduceObjectOfClass<CountedObject>(kMemBaseObject, kCreationModeRegister))
        ->GetInstanceID();
}

class BatchDelete : public testing::Test
{
protected:
    void SetUp() override
    {
        s_CommittedBatches.clear();
        s_Destructed.store(0);
        SetDeleteBatchCommitObserver(RecordBatch);
    }
    // The observer is a global hook, so it is removed again before tests outside this fixture run.
    void TearDown() override { SetDeleteBatchCommitObserver(nullptr); }
};
} // namespace

TEST_F(BatchDelete, SixHundredObjectsGoInBatchesOf256And256And88OnTheDeletionThread)
{
    StartBatchDeleteThread();
    std::vector<int32_t> ids;
    for (int i = 0; i < 600; ++i)
        ids.push_back(MakeCountedObject());
    BatchDeleteObjects(ids.data(), ids.size());
    // Two full batches of 256 take 512 of the 600 IDs, and the remaining 88 go out as a short last
    // batch.
    EXPECT_EQ(s_CommittedBatches, (std::vector<size_t>{256, 256, 88}));
    // The objects left the map before their batch was submitted.
    for (int32_t id : ids)
        EXPECT_EQ(DereferenceInstanceID(id), nullptr);
    // Stopping lets the thread free everything submitted before.
    StopBatchDeleteThread();
    EXPECT_EQ(s_Destructed.load(), 600);
}

TEST_F(BatchDelete, WithoutTheThreadACommitDeletesAtOnceAndSkipsMissingIDs)
{
    // Immediate deletion is what is under test, so a thread left running by an earlier test has to
    // stop this one here.
    ASSERT_FALSE(IsBatchDeleteThreadRunning());
    const int32_t ids[] = {MakeCountedObject(), -999999, MakeCountedObject()};
    BatchDeleteObjects(ids, 3);
    // The missing ID still takes up a slot: three slots are committed, but only two objects are
    // destroyed.
    EXPECT_EQ(s_CommittedBatches, (std::vector<size_t>{3}));
    EXPECT_EQ(s_Destructed.load(), 2);
}

namespace
{
int32_t s_NestedID = 0;

// Its clean-up deletes another object through a batch of its own, and that
// other object also sits in the outer batch.
class NestingObject : public NamedObject
{
public:
    NestingObject(MemoryLabel label, CreationMode mode) : NamedObject(label, mode) {}
    void CleanupBeforeDestroy() override
    {
        const int32_t nested[] = {s_NestedID};
        BatchDeleteObjects(nested, 1);
    }
};
} // namespace

TEST_F(BatchDelete, CleanUpThatDeletesFurtherObjectsPublishesOnlyFilledBatches)
{
    StartBatchDeleteThread();
    s_NestedID = MakeCountedObject();
    Object* nesting =
        AllocateInstanceID(ProduceObjectOfClass<NestingObject>(kMemBaseObject, kCreationModeRegister));
    const int32_t ids[] = {nesting->GetInstanceID(), s_NestedID, MakeCountedObject()};
    BatchDeleteObjects(ids, 3);
    StopBatchDeleteThread();
    // The inner batch commits its single slot while the outer one is still being filled, hence 1
    // before 3. The outer batch keeps three slots although the nested object is already gone.
    // NestingObject does not count its destruction, so the total is two.
    EXPECT_EQ(s_CommittedBatches, (std::vector<size_t>{1, 3}));
    EXPECT_EQ(s_Destructed.load(), 2);
    for (int32_t id : ids)
        EXPECT_EQ(DereferenceInstanceID(id), nullptr);
}
