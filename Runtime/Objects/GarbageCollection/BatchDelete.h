#pragma once

#include <cstddef>
#include <cstdint>

class Object;

// Deletion of many objects at once in two phases: the objects are prepared on
// the calling thread (event listeners told, instance IDs taken out of the map,
// CleanupBeforeDestroy run) under the instance-ID map lock, and their
// destructors run and their memory is freed later on the "BatchDeleteObjects"
// thread, which takes batches of at most 256 objects from a 1 MiB ring buffer.
// Without that thread (before start-up, after clean-up) a committed batch is
// destroyed and freed on the calling thread.
//
// What this demands of every class's destructor: it runs on the deletion
// thread, after CleanupBeforeDestroy ran on the main thread and after the
// object left the instance-ID map, while the main thread goes on. So a
// destructor
// - touches only the object's own members: it never reads or writes another
//   object, the instance-ID map, a game object's component list, a transform
//   hierarchy, an active-object or scene list, a manager or any other state the
//   main thread owns, and sends no message;
// - leaves nothing linked: intrusive list nodes, callbacks and registrations
//   in shared structures are undone in CleanupBeforeDestroy (a node whose
//   destructor unlinks must already be out of its list);
// - releases only memory of thread-safe allocators (the object's own label,
//   never TempAlloc, which belongs to the thread that allocated it) and shared
//   data whose counts are atomic;
// - logs nothing that needs the main thread and runs no script code.
//
// Slots are filled completely and prepared before anything is placed in the
// ring buffer, so a clean-up that destroys further objects (and commits
// batches of its own) can never publish a half-filled batch.
struct DeleteBatch
{
    static constexpr size_t kMaxObjects = 256;

    uint64_t capacity;
    uint64_t count;
    Object** slots;
};

void StartBatchDeleteThread();
// Lets the thread free every batch submitted before, then ends it.
void StopBatchDeleteThread();
bool IsBatchDeleteThreadRunning();

// Room for min(wanted, 256) objects; the caller fills slots and sets count.
void CreateDeleteBatch(DeleteBatch& batch, size_t wanted);
// Unregisters the batch's objects (null slots are skipped) and hands them to
// the deletion thread. The batch is empty afterwards.
void CommitDeleteBatch(DeleteBatch& batch);

// Deletes the objects of the IDs (looked up in the instance-ID map only; IDs
// not in it are skipped), in batches of at most 256.
void BatchDeleteObjects(const int32_t* instanceIDs, size_t count);

// Called with the number of slots of every committed batch (profiling and
// tests); null to stop.
typedef void (*DeleteBatchCommitObserver)(size_t slotCount);
void SetDeleteBatchCommitObserver(DeleteBatchCommitObserver observer);
