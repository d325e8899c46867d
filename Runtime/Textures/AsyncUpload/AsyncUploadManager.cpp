/*
 * Loads texture data from files in the background and hands it to the graphics device in time
 * slices. A command goes from the request queue to a read slot with space in the staging ring,
 * then to the ready queue and the upload, and finally back to its pool. Slots are filled and
 * emptied in the same circular order, because the ring takes its bytes back only in the order it
 * gave them out. A command's completion counter tells waiters when it is done: they keep the value
 * from queueing time as a fence and wait until it changes. The code at the end connects the
 * manager to the device and the loading thread and ties its lifetime to start-up and cleanup.
 */
#include "Runtime/Textures/AsyncUpload/AsyncUploadManager.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Platform/PlatformInfo.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Files/Loading/LoadOperation.h"
#include "Runtime/Textures/AsyncUpload/AsyncUploadStagingRing.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/Texture/Texture.h"
#include "Runtime/Textures/Texture2D/SharedTextureData.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

// A queue entry: the node the queues link, and the link of the manager's list
// of every node it made. The queues hand out nodes by address only, so every
// node a queue ever holds (its dummy included) is one of these.
struct AsyncUploadManager::QueueNode
{
    AtomicNode node;
    AtomicNode allLink;
};

namespace
{
// The manager that the device hooks use. It is not owned here; the one made at start-up is owned
// through s_ProcessManager.
AsyncUploadManager* s_AsyncUploadManager = nullptr;

// Usage mode whose textures are padded, never scaled.
constexpr int kUsageModeNoScaling = 6;
constexpr uint32_t kMiB = 1024u * 1024u;
constexpr int kCubeFaces = 6;

// Gives the smallest power of two that is not below the value: 3 MiB becomes 4 MiB, and 0 and 1
// both give 1. The value must not exceed 2^31, as the next shift would give 0 and the loop would
// not end.
uint32_t RoundUpToPowerOfTwo(uint32_t value)
{
    uint32_t size = 1;
    while (size < value)
        size <<= 1;
    return size;
}

// The dummy node stays the property of the manager's node list, so FreeQueue destroys the queue
// alone and frees no node.
AtomicQueue* MakeQueue(AtomicNode* dummy)
{
    void* memory = MemoryManagerAllocate(sizeof(AtomicQueue), 16, kMemGfxDevice, kAllocateOptionNone,
                                         __FILE__, __LINE__);
    return new (memory) AtomicQueue(dummy);
}

void FreeQueue(AtomicQueue* queue)
{
    if (queue == nullptr)
        return;
    queue->~AtomicQueue();
    MemoryManagerFree(queue, kMemGfxDevice);
}
} // namespace

// Sets a recycled command back to its defaults by building it anew in place. The counter is
// carried over because a waiter may still hold a fence from the earlier use: with fence 4 and
// counter 5 it sees the work as done, which a counter set back could undo. The two nodes are
// carried over because they hold the pointer to the command, and allNode is still linked into the
// list that the destructor walks.
void AsyncUploadCommand::ResetForReuse()
{
    const uint32_t fence = completion.load(std::memory_order_acquire);
    AtomicNode pool = poolNode;
    AtomicNode all = allNode;
    this->~AsyncUploadCommand();
    new (this) AsyncUploadCommand();
    completion.store(fence, std::memory_order_release);
    poolNode = pool;
    allNode = all;
}

AsyncUploadManager::AsyncUploadManager() : m_Clock(&GetTimeSinceStartup)
{
    // Fills the pools in advance, so that early uploads need no allocation. The size is no limit:
    // when a pool is empty, its users make a new node or command.
    for (int i = 0; i < kPoolSize; ++i)
    {
        m_RequestNodePool.Push(&AcquireQueueNode()->node);
        m_ReadyNodePool.Push(&AcquireQueueNode()->node);
        ReleaseCommand(MakeCommand());
    }
    m_RequestQueue = MakeQueue(&AcquireQueueNode()->node);
    m_ReadyQueue = MakeQueue(&AcquireQueueNode()->node);
}

AsyncUploadManager::~AsyncUploadManager()
{
    // Reads in flight write into the staging ring and conversion jobs into
    // their copies: both finish before anything is freed.
    for (ReadSlot& slot : m_Slots)
    {
        // Without a read manager there is nothing to wait on, so a slot still marked pending is
        // passed over.
        if (__atomic_load_n(&slot.read.status, __ATOMIC_ACQUIRE) == kAsyncReadPending &&
            GetAsyncReadManager() != nullptr)
            AsyncReadWaitDone(slot.read);
    }
    // This list links the commands wherever they are, in the pool, a queue or a slot, so the
    // queues need not be drained first.
    for (AtomicNode* node = m_AllCommands.PopAll(); node != nullptr;)
    {
        // The link lies inside the command, so the next one has to be read before the command is
        // freed.
        AtomicNode* next = node->Next();
        AsyncUploadCommand* command = static_cast<AsyncUploadCommand*>(node->GetData(0));
        // A conversion job uses the command and its staging bytes, so it must end before either
        // goes away.
        if (command->conversionScheduled)
            SyncFence(command->conversionFence);
        if (command->convertedData != nullptr)
            command->convertedData->Release();
        if (command->secondData != nullptr)
            command->secondData->Release();
        command->~AsyncUploadCommand();
        MemoryManagerFree(command, kMemGfxDevice);
        node = next;
    }
    // The queues go before the nodes they still point to.
    FreeQueue(m_RequestQueue);
    FreeQueue(m_ReadyQueue);
    for (AtomicNode* link = m_AllNodes.PopAll(); link != nullptr;)
    {
        AtomicNode* next = link->Next();
        QueueNode* node = static_cast<QueueNode*>(link->GetData(0));
        node->~QueueNode();
        MemoryManagerFree(node, kMemGfxDevice);
        link = next;
    }
    FreeStaging();
}

// Makes a new node each time; callers try their pool first. The node is entered in m_AllNodes,
// through which the destructor frees it, so no other code may free it.
AsyncUploadManager::QueueNode* AsyncUploadManager::AcquireQueueNode()
{
    void* memory =
        MemoryManagerAllocate(sizeof(QueueNode), 16, kMemGfxDevice, kAllocateOptionNone, __FILE__, __LINE__);
    QueueNode* node = new (memory) QueueNode();
    node->allLink.SetData(0, node);
    m_AllNodes.Push(&node->allLink);
    return node;
}

// Gives a command with default values, from the pool if it has one. The caller fills it in and
// passes it to QueueCommand; from then on the manager recycles it.
AsyncUploadCommand* AsyncUploadManager::AcquireCommand()
{
    if (AtomicNode* node = m_CommandPool.Pop())
    {
        AsyncUploadCommand* command = static_cast<AsyncUploadCommand*>(node->GetData(0));
        command->ResetForReuse();
        return command;
    }
    return MakeCommand();
}

// A command has two links because it can be in the free pool while it stays in the list of all
// commands. Its memory is freed only in the destructor, so a late waiter can still read the
// counter of a command that has been recycled.
AsyncUploadCommand* AsyncUploadManager::MakeCommand()
{
    void* memory = MemoryManagerAllocate(sizeof(AsyncUploadCommand), alignof(AsyncUploadCommand),
                                         kMemGfxDevice, kAllocateOptionNone, __FILE__, __LINE__);
    AsyncUploadCommand* command = new (memory) AsyncUploadCommand();
    command->poolNode.SetData(0, command);
    command->allNode.SetData(0, command);
    m_AllCommands.Push(&command->allNode);
    return command;
}

void AsyncUploadManager::ReleaseCommand(AsyncUploadCommand* command)
{
    m_CommandPool.Push(&command->poolNode);
}

uint32_t AsyncUploadManager::QueueCommand(AsyncUploadCommand* command)
{
    AtomicNode* node = m_RequestNodePool.Pop();
    // The pool ran empty; the new node joins it once the request has been taken from the queue.
    if (node == nullptr)
        node = &AcquireQueueNode()->node;
    node->SetData(0, command);
    node->SetData(1, nullptr);
    // Taken before the command is visible to Update, which may finish it.
    const uint32_t fence = command->completion.load(std::memory_order_acquire);
    // Counted before the node is visible, so that the matching subtraction in IssueReads cannot
    // come first and take the count below zero.
    m_QueuedCount.fetch_add(1, std::memory_order_acq_rel);
    m_RequestQueue->Enqueue(node);
    m_CommandsSubmitted.fetch_add(1, std::memory_order_acq_rel);
    return fence;
}

// Pending means that the counter still has the value QueueCommand returned: with fence 3, the
// command is done once the counter reads 4. A null command is never pending.
bool AsyncUploadManager::IsCommandPending(const AsyncUploadCommand* command, uint32_t fence) const
{
    return command != nullptr && command->completion.load(std::memory_order_acquire) == fence;
}

uint32_t AsyncUploadManager::GetStagingRingSize() const
{
    return m_Staging != nullptr ? m_Staging->GetSize() : 0;
}

int AsyncUploadManager::GetBusySlotCount() const
{
    int busy = 0;
    // Finished and failed reads count as busy too, until CompleteReads sets their slot back to
    // idle.
    for (const ReadSlot& slot : m_Slots)
        busy += __atomic_load_n(&slot.read.status, __ATOMIC_ACQUIRE) != kAsyncReadIdle ? 1 : 0;
    return busy;
}

// Includes a command held back in m_WaitingCommand, since the count falls only when the read is
// issued or the command is rejected.
int AsyncUploadManager::GetQueuedCount() const
{
    return m_QueuedCount.load(std::memory_order_acquire);
}

void AsyncUploadManager::FinishCommand(AsyncUploadCommand* command)
{
    ++m_CommandsFinished;
    // The counter moves before the command returns to the pool. Once pooled, another thread may
    // take it and read its fence, and a later step would make that new use look finished.
    command->completion.fetch_add(1, std::memory_order_acq_rel);
    ReleaseCommand(command);
}

// The ring is told only a byte count, not an address, so calls must follow the order of
// allocation. Clearing the fields makes a second call for the same command do nothing.
void AsyncUploadManager::ReleaseStaging(AsyncUploadCommand* command)
{
    if (m_Staging != nullptr && command->stagingData != nullptr)
        m_Staging->Release(command->stagingBytes);
    command->stagingData = nullptr;
    command->stagingBytes = 0;
}

void AsyncUploadManager::FreeStaging()
{
    delete m_Staging;
    m_Staging = nullptr;
}

AsyncUploadCommand* AsyncUploadManager::NextRequest()
{
    AtomicNode* node = m_RequestQueue->Dequeue();
    if (node == nullptr)
        return nullptr;
    AsyncUploadCommand* command = static_cast<AsyncUploadCommand*>(node->GetData(0));
    // The command has been read out by now; after this push another thread may take the node and
    // overwrite its data.
    m_RequestNodePool.Push(node);
    return command;
}

// One round of work: collect finished reads, upload what is ready within the time slice, then
// adjust the ring and start new reads. The clock is checked before each command, so a long upload
// can run past the slice. With a slice of 0 nothing is uploaded, but reads are still collected and
// issued.
void AsyncUploadManager::Update(GfxDevice& device, int timeSliceMs, int bufferSizeMB)
{
    const double start = m_Clock();
    const double slice = static_cast<double>(timeSliceMs) / 1000.0;

    // Comes first, so that reads which have ended since the last round can be uploaded in this
    // one.
    CompleteReads();

    while (m_Clock() - start < slice)
    {
        AtomicNode* node = m_ReadyQueue->Dequeue();
        if (node == nullptr)
            break;
        AsyncUploadCommand* command = static_cast<AsyncUploadCommand*>(node->GetData(0));
        // The second data slot is null for a good read and set for a failed one.
        const bool readFailed = node->GetData(1) != nullptr;
        m_ReadyNodePool.Push(node);
        if (readFailed)
        {
            // A failed read queued behind uploads: its staging bytes go back
            // in allocation order, after theirs.
            ReleaseStaging(command);
            FinishCommand(command);
            continue;
        }
        if (command->conversionScheduled)
            SyncFence(command->conversionFence);
        const bool uploaded = UploadCommand(device, *command);
        if (command->convertedData != nullptr)
            command->convertedData->Release();
        if (command->secondData != nullptr)
            command->secondData->Release();
        // Cleared because the destructor also visits pooled commands and would release the copies
        // a second time.
        command->convertedData = nullptr;
        command->secondData = nullptr;
        // A failed upload is reported but still finished below, or waiters on its fence would not
        // return.
        if (!uploaded)
            ErrorString("AsyncResourceUpload failed.");
        if (!command->name.empty())
            device.SetTextureDebugName(command->textureID, command->name.c_str());
        // Only after the upload, which may read straight from the staging bytes.
        ReleaseStaging(command);
        FinishCommand(command);
    }

    // Must come before IssueReads, which does nothing without a ring; in the first round with a
    // queued command the ring is made here.
    ResizeStaging(bufferSizeMB);
    IssueReads();
}

// Visits the slots in the order they were issued and stops at the first whose read or conversion
// is not finished, even if later ones are. This keeps the ready queue in the ring's allocation
// order. Returns whether a slot was freed.
bool AsyncUploadManager::CompleteReads()
{
    bool progressed = false;
    for (int visited = 0; visited < kReadSlotCount; ++visited)
    {
        ReadSlot& slot = m_Slots[m_NextSlotToComplete];
        const int32_t state = __atomic_load_n(&slot.read.status, __ATOMIC_ACQUIRE);
        AsyncUploadCommand* command = slot.command;
        if (state == kAsyncReadDone)
        {
            if (command->needsConvertedCopy)
            {
                // The conversion starts on the first visit after the read; later visits only ask
                // the fence, and the slot stays busy until then.
                if (!command->conversionScheduled)
                    ScheduleConversion(*command);
                if (!IsFenceDone(command->conversionFence))
                    break;
            }
            AtomicNode* node = m_ReadyNodePool.Pop();
            if (node == nullptr)
                node = &AcquireQueueNode()->node;
            node->SetData(0, command);
            node->SetData(1, nullptr);
            m_ReadyQueue->Enqueue(node);
        }
        else if (state == kAsyncReadFailed)
        {
            PrintConsole("async texture load: failed to load %s from %s\n", command->name.c_str(),
                         command->path.c_str());
            // With nothing queued ahead, the earlier commands have already given back their bytes,
            // so this one can be finished at once.
            if (m_ReadyQueue->IsEmpty())
            {
                ReleaseStaging(command);
                FinishCommand(command);
            }
            else
            {
                // Commands read before this one still use their staging
                // bytes; the ring gives bytes back only in allocation order.
                AtomicNode* node = m_ReadyNodePool.Pop();
                if (node == nullptr)
                    node = &AcquireQueueNode()->node;
                node->SetData(0, command);
                // The pointer only has to be non-null here: it marks the read as failed for
                // Update.
                node->SetData(1, command);
                m_ReadyQueue->Enqueue(node);
            }
        }
        else
            break;
        // Cleared before the status turns idle, since idle means that the slot can be filled
        // again.
        slot.command = nullptr;
        __atomic_store_n(&slot.read.status, kAsyncReadIdle, __ATOMIC_RELEASE);
        m_NextSlotToComplete = (m_NextSlotToComplete + 1) % kReadSlotCount;
        progressed = true;
    }
    return progressed;
}

void AsyncUploadManager::ScheduleConversion(AsyncUploadCommand& command)
{
    command.conversionScheduled = true;
    // Without worker threads the conversion runs here, before the call returns.
    if (!JobQueueExists() || GetJobQueueThreadCount() == 0)
    {
        ConversionJob(&command);
        return;
    }
    ScheduleJob(command.conversionFence, &ConversionJob, &command);
}

// Builds the copies for a texture that cannot be uploaded as stored. The padded copy is always
// made, the scaled one only if the usage mode allows scaling. The command owns both until Update
// or the destructor releases them.
void AsyncUploadManager::ConversionJob(void* userData)
{
    AsyncUploadCommand& command = *static_cast<AsyncUploadCommand*>(userData);
    const TextureFormat format = static_cast<TextureFormat>(command.format);
    const int sourceMips =
        command.dataHasMipMaps ? CalculateMipMapCount3D(command.width, command.height, 1) : 1;
    SharedTextureData* source =
        SharedTextureData::Create(kMemTempJobAlloc, command.width, command.height, format, command.imageSize,
                                  command.imageCount, sourceMips, kTextureDataAllocate);
    // The staging bytes are copied into a texture object, because the image copies below work on
    // one.
    std::memcpy(source->GetData(), command.stagingData, source->GetDataSize());

    auto levels = [&](int width, int height)
    { return command.hasMipMap ? CalculateMipMapCount3D(width, height, 1) : 1; };
    SharedTextureData* padded = SharedTextureData::Create(
        kMemTempJobAlloc, command.ownGLWidth, command.ownGLHeight, format, command.ownImageSize,
        command.imageCount, levels(command.ownGLWidth, command.ownGLHeight), kTextureDataAllocateAndFill);
    SharedTextureData* scaled = nullptr;
    if (command.usageMode != kUsageModeNoScaling)
        scaled = SharedTextureData::Create(
            kMemTempJobAlloc, command.convertedGLWidth, command.convertedGLHeight,
            static_cast<TextureFormat>(command.convertedFormat), command.convertedImageSize,
            command.imageCount, levels(command.convertedGLWidth, command.convertedGLHeight),
            kTextureDataAllocateAndFill);
    for (int image = 0; image < command.imageCount; ++image)
    {
        for (int level = 0; level < padded->GetMipCount(); ++level)
            SharedTextureData::CopyImageForUpload(*source, *padded, image, level, true, false);
        if (scaled != nullptr)
        {
            for (int level = 0; level < scaled->GetMipCount(); ++level)
                SharedTextureData::CopyImageForUpload(*source, *scaled, image, level, false, true);
        }
    }
    source->Release();
    if (scaled != nullptr)
    {
        // The scaled copy goes to the main texture and the padded one to the second. Without
        // scaling the padded copy is the main one, and secondData stays null.
        command.convertedData = scaled;
        command.secondData = padded;
    }
    else
        command.convertedData = padded;
}

// Returns false, with nothing sent, for a dimension other than 2D or cube. For 2D, converted
// copies take the place of the staging bytes where they exist.
bool AsyncUploadManager::UploadCommand(GfxDevice& device, AsyncUploadCommand& command)
{
    const int limit = Texture::GetMasterTextureLimit();
    const TextureFormat format = static_cast<TextureFormat>(command.format);
    if (command.dimension == kTexDim2D)
    {
        auto upload = [&](TextureID id, const uint8_t* data, size_t size, int width, int height, int mipCount,
                          TextureFormat dataFormat)
        {
            UploadTexture2DToGfxDevice(id, data, size, width, height, mipCount, dataFormat,
                                       command.uploadFlags, command.usageMode, command.colorSpace, limit,
                                       device);
            device.SetTextureParams(id, kTexDim2D, command.filterMode, command.wrapMode, command.aniso,
                                    mipCount > 1, command.mipBias, command.colorSpace, 0);
        };
        auto uploadCopy = [&](TextureID id, const SharedTextureData& copy)
        {
            upload(id, copy.GetData(), copy.GetDataSize(), copy.GetWidth(), copy.GetHeight(),
                   copy.GetMipCount(), copy.GetFormat());
        };
        // Widened before multiplying, so the product is not limited to 32 bits on a 64-bit
        // platform.
        const size_t dataSize =
            static_cast<size_t>(command.imageSize) * static_cast<size_t>(command.imageCount);
        if (command.convertedData != nullptr)
            uploadCopy(command.textureID, *command.convertedData);
        else
            upload(command.textureID, command.stagingData, dataSize, command.width, command.height,
                   command.mipCount, format);
        if (command.secondUpload)
        {
            if (command.secondData != nullptr)
                uploadCopy(command.secondTextureID, *command.secondData);
            else
                upload(command.secondTextureID, command.stagingData, dataSize, command.width, command.height,
                       command.mipCount, format);
        }
        return true;
    }
    if (command.dimension == kTexDimCUBE)
    {
        const size_t dataSize =
            static_cast<size_t>(command.imageSize) * static_cast<size_t>(command.imageCount);
        // imageSize covers the six faces together, so it is divided to get one: 6144 bytes give
        // 1024 for each face.
        UploadTextureCubeToGfxDevice(command.textureID, command.stagingData, dataSize,
                                     command.imageSize / kCubeFaces, command.width, format, command.mipCount,
                                     command.uploadFlags, command.colorSpace, device);
        device.SetTextureParams(command.textureID, kTexDimCUBE, command.filterMode, command.wrapMode,
                                command.aniso, command.mipCount > 1, command.mipBias, command.colorSpace, 0);
        return true;
    }
    return false;
}

// Replaces or frees the ring only while no command holds bytes in it. With 5 reads issued and 3
// commands finished, two still use it, and the ring stays as it is.
void AsyncUploadManager::ResizeStaging(int bufferSizeMB)
{
    if (m_ReadsIssued != m_CommandsFinished)
        return;
    uint32_t issued = m_ReadsIssued;
    // If as many commands were submitted as issued, none is waiting either: the ring is freed and
    // the counters start again at 0. The exchange fails if another command has been submitted in
    // the meantime, so that one is not lost from the count.
    if (m_CommandsSubmitted.compare_exchange_strong(issued, 0, std::memory_order_acq_rel))
    {
        FreeStaging();
        m_StagingSize = 0;
        m_ReadsIssued = 0;
        m_CommandsFinished = 0;
        return;
    }
    // At least 1 MB and at most the command cap: a ring of 0 bytes would never
    // learn what its commands need, and the byte count must fit 32 bits.
    const uint32_t setting = static_cast<uint32_t>(std::clamp(bufferSizeMB, 1, 1024)) * kMiB;
    const uint32_t needed = std::max(setting, m_LargestStagingNeeded);
    // A ring that is large enough is kept, so a smaller setting takes effect only after the
    // manager has been idle.
    if (m_Staging != nullptr && m_StagingSize >= needed)
        return;
    FreeStaging();
    m_Staging = new AsyncUploadStagingRing(RoundUpToPowerOfTwo(needed), kMemGfxDevice);
    // If the memory cannot be had, the ring is dropped; commands stay queued, and the next round
    // tries again.
    if (m_Staging->GetData() == nullptr)
    {
        FreeStaging();
        m_StagingSize = 0;
        return;
    }
    // Keeps the size asked for, not the rounded one: a need of 3 MiB is stored as 3 MiB although
    // the ring has 4.
    m_StagingSize = needed;
    m_LargestStagingEverAllocated = std::max(m_LargestStagingEverAllocated, m_Staging->GetSize());
}

void AsyncUploadManager::IssueReads()
{
    if (m_Staging == nullptr)
        return;
    AsyncUploadCommand* command = m_WaitingCommand != nullptr ? m_WaitingCommand : NextRequest();
    m_WaitingCommand = nullptr;
    // Only the next slot in turn is tested. If it is busy the loop ends, even if another is idle,
    // because the order of the slots must be kept.
    while (command != nullptr &&
           __atomic_load_n(&m_Slots[m_NextSlotToIssue].read.status, __ATOMIC_ACQUIRE) == kAsyncReadIdle)
    {
        // Negative sizes count as 0, and the product is formed in 64 bits so that it cannot wrap
        // before the check against the cap.
        const uint64_t dataSize = static_cast<uint64_t>(std::max(0, command->imageSize)) *
                                  static_cast<uint64_t>(std::max(0, command->imageCount));
        // Rounded up to a multiple of 4, so 10 bytes take 12 in the ring.
        const uint64_t bytes = (dataSize + 3u) & ~uint64_t(3);
        if (bytes > kMaxCommandBytes)
        {
            // Counted as issued and finished at once, so the ring's idle test
            // still balances.
            ErrorString("AsyncResourceUpload failed.");
            m_QueuedCount.fetch_sub(1, std::memory_order_acq_rel);
            ++m_ReadsIssued;
            FinishCommand(command);
            command = NextRequest();
            continue;
        }
        const uint32_t staging = static_cast<uint32_t>(bytes);
        // Notes the need so that ResizeStaging can grow the ring once it is idle. With a size of 1
        // MiB, a command of 5 MiB waits until the commands in flight are done and then gets a ring
        // of 8 MiB.
        if (staging >= m_StagingSize)
            m_LargestStagingNeeded = std::max(m_LargestStagingNeeded, staging);
        uint8_t* data = m_Staging->Allocate(staging);
        if (data == nullptr)
            break;
        command->stagingData = data;
        command->stagingBytes = staging;

        ReadSlot& slot = m_Slots[m_NextSlotToIssue];
        slot.command = command;
        slot.read.path = command->path;
        slot.read.buffer = data;
        slot.read.offset = command->dataOffset;
        // The exact size, without the rounding, so the read does not ask for more than the
        // texture's data.
        slot.read.size = dataSize;
        slot.read.kind = kAsyncReadKindRead;
        slot.read.userData = command;
        ++m_ReadsIssued;
        m_QueuedCount.fetch_sub(1, std::memory_order_acq_rel);
        m_NextSlotToIssue = (m_NextSlotToIssue + 1) % kReadSlotCount;
        // Starts the read, so the path, buffer, offset and size must be in place by now.
        AsyncReadRequest(slot.read);
        command = NextRequest();
    }
    // Taken from the queue but not issued (no ring space or no free slot): it
    // goes first next time.
    m_WaitingCommand = command;
}

// ---------------------------------------------------------------------------

AsyncUploadManager* GetAsyncUploadManager()
{
    return s_AsyncUploadManager;
}

// Only swaps the pointer: the previous manager is not destroyed, and the new one still belongs to
// the caller.
void SetAsyncUploadManager(AsyncUploadManager* manager)
{
    s_AsyncUploadManager = manager;
}

namespace
{
// The device's upload steps (GfxDevice::AsyncResourceUpload and
// SyncAsyncResourceUpload) run the current manager.
void UpdateCurrentManager(GfxDevice& device, int timeSliceMs, int bufferSizeMB)
{
    if (AsyncUploadManager* manager = GetAsyncUploadManager())
        manager->Update(device, timeSliceMs, bufferSizeMB);
}

// Blocks by running the manager itself until the command's counter moves past the fence. The
// command must have been queued with the current manager, or the loop would not end. It returns at
// once if the work is already done.
void SyncCurrentManager(GfxDevice& device, AsyncUploadCommand* command, uint32_t fence, int bufferSizeMB)
{
    AsyncUploadManager* manager = GetAsyncUploadManager();
    if (manager == nullptr || command == nullptr)
        return;
    while (manager->IsCommandPending(command, fence))
    {
        manager->Update(device, 2, bufferSizeMB);
        if (manager->IsCommandPending(command, fence))
            std::this_thread::yield();
    }
}

struct DeviceUploadHooks
{
    // Runs during static initialisation, so the hooks are set before a manager exists; both
    // functions accept that there is none.
    DeviceUploadHooks()
    {
        GfxDeviceTextureHooks& hooks = GetGfxDeviceTextureHooks();
        hooks.asyncUpload = &UpdateCurrentManager;
        hooks.syncAsyncUpload = &SyncCurrentManager;
    }
} s_DeviceUploadHooks;
} // namespace

// Returns the command and fence to wait for. The request stays as constructed for a null object,
// one that is not a Texture2D, or a texture that queues no upload.
AsyncUploadRequest PrepareTextureForAsyncUpload(Object* object)
{
    AsyncUploadRequest request;
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), Texture2D::kClassID))
        return request;
    Texture2D& texture = static_cast<Texture2D&>(*object);
    // The post-load hook may have queued it already: one upload per load.
    if (!texture.IsAsyncUploadQueued() && !texture.AwakeFromLoadThreaded())
        return request;
    request.command = texture.GetAsyncUploadCommand();
    // The fence belongs with the command: commands are reused, so the pointer alone cannot tell
    // one upload from a later one.
    request.fence = texture.GetAsyncUploadFence();
    return request;
}

namespace
{
// The manager made at start-up, which is destroyed at cleanup even if another one has been made
// current since.
AsyncUploadManager* s_ProcessManager = nullptr;

// What load operations ask of each loaded object on the loading thread. A
// texture loaded without a device is never uploaded, so the load does not
// wait for it.
void StartTextureUpload(Object& object, void*& command, uint64_t& sequence)
{
    // Cleared first, so each early return tells the loader that there is nothing to wait for.
    command = nullptr;
    sequence = 0;
    if (!IsGfxDevice())
        return;
    const AsyncUploadRequest request = PrepareTextureForAsyncUpload(&object);
    if (request.command == nullptr)
        return;
    command = request.command;
    sequence = request.fence;
}

// The loader can compare this with the sequence it was given; a different value means that the
// upload is over. The command must not be null.
uint64_t CurrentUploadSequence(const void* command)
{
    return static_cast<const AsyncUploadCommand*>(command)->completion.load(std::memory_order_acquire);
}

// Handed out by address, so it has to exist for as long as the hooks are installed.
const TextureUploadHooks s_TextureUploadHooks = {&StartTextureUpload, &CurrentUploadSequence};

void CreateProcessManager(void*)
{
    void* memory = MemoryManagerAllocate(sizeof(AsyncUploadManager), alignof(AsyncUploadManager), kMemDefault,
                                         kAllocateOptionNone, __FILE__, __LINE__);
    s_ProcessManager = new (memory) AsyncUploadManager();
    SetAsyncUploadManager(s_ProcessManager);
    SetTextureUploadHooks(&s_TextureUploadHooks);
}

void DestroyProcessManager(void*)
{
    AsyncUploadManager* manager = s_ProcessManager;
    if (manager == nullptr)
        return;
    // The loading hooks go first, so that no new load asks for an upload while the manager is
    // taken down.
    SetTextureUploadHooks(nullptr);
    // If another manager has been made current, it is left in place.
    if (GetAsyncUploadManager() == manager)
        SetAsyncUploadManager(nullptr);
    s_ProcessManager = nullptr;
    // The object was built in memory from the memory manager, so it is destroyed by hand and freed
    // under the same label, kMemDefault.
    manager->~AsyncUploadManager();
    MemoryManagerFree(manager, kMemDefault);
}

InitAndCleanupRegistration s_AsyncUploadRegistration(&CreateProcessManager, &DestroyProcessManager);
} // namespace
