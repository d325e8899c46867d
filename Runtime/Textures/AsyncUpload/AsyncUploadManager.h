#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Foundation/Threads/AtomicContainers.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class Object;
class SharedTextureData;
class Texture;
class AsyncUploadStagingRing;

// One streamed texture upload: where the pixels lie in a data file and what
// to build from them. The texture fills it on the loading thread; the
// asynchronous upload manager reads the bytes, builds the copies and uploads
// them to the device.
struct AsyncUploadCommand
{
    uint32_t uploadFlags = 0;
    int32_t format = 0;
    EngineString path;
    EngineString name;
    uint32_t dataOffset = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t imageSize = 0;
    int32_t imageCount = 0;
    int32_t wrapMode = 0;

    // The converted copy (RGBA32 for block formats) a device needs when it
    // cannot take the size: its format, GL size and byte size.
    bool needsConvertedCopy = false;
    int32_t convertedFormat = 0;
    int32_t convertedGLWidth = 0;
    int32_t convertedGLHeight = 0;
    int32_t convertedImageSize = 0;
    int32_t convertedImageCount = 0;
    // The copy in the texture's own format at the GL size.
    int32_t ownGLWidth = 0;
    int32_t ownGLHeight = 0;
    int32_t ownImageSize = 0;
    int32_t ownImageCount = 0;

    bool hasMipMap = false;
    int32_t mipCount = 1;
    // The second, unscaled upload and the ID it goes to.
    bool secondUpload = false;
    TextureID secondTextureID = 0;
    int32_t usageMode = 0;
    int32_t colorSpace = 0;
    int32_t dimension = 0;
    Texture* texture = nullptr;
    int32_t filterMode = 0;
    int32_t aniso = 1;
    float mipBias = 0.0f;
    bool dataHasMipMaps = false;
    TextureID textureID = 0;

    // The manager's part. The pixels read from the file (in the staging ring)
    // and the copies the conversion job built from them (null without one).
    uint8_t* stagingData = nullptr;
    uint32_t stagingBytes = 0;
    SharedTextureData* convertedData = nullptr;
    SharedTextureData* secondData = nullptr;
    JobWaitHandle conversionFence;
    bool conversionScheduled = false;
    // The upload fence: advances by one when the command is finished, so a
    // fence value taken at queueing stays done when the command is reused.
    std::atomic<uint32_t> completion{1};
    // Links of the manager's free pool and of its list of every command made.
    AtomicNode poolNode{};
    AtomicNode allNode{};

    // Back to a blank command; the upload fence and the links stay.
    void ResetForReuse();
};

// The streamed uploads: commands are queued from any thread, their bytes read
// from the file into a staging ring by the asynchronous read manager, converted
// on a worker thread where the device needs other copies, and uploaded in a
// time slice of each frame on the thread that owns the device.
//
// Threading: AcquireCommand, QueueCommand and IsCommandPending from any thread;
// Update (and so GfxDevice::AsyncResourceUpload and SyncAsyncResourceUpload)
// only from the thread that owns the device. The read manager's thread
// completes reads into the slots; completion is seen by polling their state.
class AsyncUploadManager
{
public:
    static const int kReadSlotCount = 32;
    static const int kPoolSize = 32;
    // A single command larger than this is refused instead of growing the
    // staging ring without bound.
    static const uint32_t kMaxCommandBytes = 1u << 30;

    using Clock = double (*)();

    AsyncUploadManager();
    virtual ~AsyncUploadManager();
    AsyncUploadManager(const AsyncUploadManager&) = delete;
    AsyncUploadManager& operator=(const AsyncUploadManager&) = delete;

    // A blank command of the pool (or a new one); its upload fence is at least 1.
    virtual AsyncUploadCommand* AcquireCommand();
    // Hands the command over and returns the fence to wait on.
    virtual uint32_t QueueCommand(AsyncUploadCommand* command);
    // True while the command's upload fence still equals `fence`.
    virtual bool IsCommandPending(const AsyncUploadCommand* command, uint32_t fence) const;

    // One frame step: completes reads, uploads ready commands while the time
    // slice lasts (at least one), sizes the staging ring and issues reads.
    void Update(GfxDevice& device, int timeSliceMs, int bufferSizeMB);

    // The monotonic clock of the time slice, in seconds (tests set their own).
    void SetClock(Clock clock) { m_Clock = clock; }

    uint32_t GetStagingSize() const { return m_StagingSize; }
    // The byte size of the ring (a power of two), 0 when none is held.
    uint32_t GetStagingRingSize() const;
    uint32_t GetLargestStagingEverAllocated() const { return m_LargestStagingEverAllocated; }
    uint32_t GetReadsIssued() const { return m_ReadsIssued; }
    uint32_t GetCommandsFinished() const { return m_CommandsFinished; }
    int GetBusySlotCount() const;
    // Commands submitted and not yet given a read slot (the waiting one included).
    int GetQueuedCount() const;

private:
    struct QueueNode;
    struct ReadSlot
    {
        AsyncReadCommand read;
        AsyncUploadCommand* command = nullptr;
    };

    QueueNode* AcquireQueueNode();
    AsyncUploadCommand* MakeCommand();
    void ReleaseQueueNode(AtomicNode* node);
    void ReleaseCommand(AsyncUploadCommand* command);
    void FinishCommand(AsyncUploadCommand* command);
    void ReleaseStaging(AsyncUploadCommand* command);
    bool CompleteReads();
    bool UploadCommand(GfxDevice& device, AsyncUploadCommand& command);
    void ResizeStaging(int bufferSizeMB);
    void IssueReads();
    void ScheduleConversion(AsyncUploadCommand& command);
    static void ConversionJob(void* userData);
    AsyncUploadCommand* NextRequest();
    void FreeStaging();

    uint32_t m_ReadsIssued = 0;
    uint32_t m_CommandsFinished = 0;
    std::atomic<uint32_t> m_CommandsSubmitted{0};
    uint32_t m_StagingSize = 0;
    uint32_t m_LargestStagingNeeded = 0;
    int32_t m_NextSlotToComplete = 0;
    int32_t m_NextSlotToIssue = 0;
    uint32_t m_LargestStagingEverAllocated = 0;

    AtomicQueue* m_RequestQueue = nullptr;
    AtomicQueue* m_ReadyQueue = nullptr;
    AsyncUploadCommand* m_WaitingCommand = nullptr;
    ReadSlot m_Slots[kReadSlotCount];
    AsyncUploadStagingRing* m_Staging = nullptr;

    AtomicStack m_RequestNodePool;
    AtomicStack m_ReadyNodePool;
    AtomicStack m_CommandPool;
    // Every node and command ever made, freed with the manager.
    AtomicStack m_AllNodes;
    AtomicStack m_AllCommands;
    std::atomic<int> m_QueuedCount{0};
    Clock m_Clock;
};

// The process-wide manager, made at start-up; null before and after.
AsyncUploadManager* GetAsyncUploadManager();
// Installs another manager (tests); the caller keeps ownership.
void SetAsyncUploadManager(AsyncUploadManager* manager);

// What the loading thread asks of a loaded object: a Texture2D (or derived)
// starts its streamed upload and answers its command and fence; anything
// else answers {null, 0}.
struct AsyncUploadRequest
{
    AsyncUploadCommand* command = nullptr;
    uint32_t fence = 0;
};
AsyncUploadRequest PrepareTextureForAsyncUpload(Object* object);
