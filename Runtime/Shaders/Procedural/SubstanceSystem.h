#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Semaphore.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Shaders/Procedural/SubstanceTypes.h"
#include "Platform/TextureKit/TextureKit.h"

class ImageReference;
class PixelImage;
class ProceduralMaterial;

// A 32-byte command of the processing queues.
struct SubstanceCommand
{
    int32_t number = 4;
    int32_t materialID = 0;
    uint32_t value = 0; // texture instance ID, kit error code or fence
    int32_t reserved = 0;
    union
    {
        void* pointer;
        SubstanceOutputData output;
    };
    SubstanceCommand() : output() {}
};
static_assert(sizeof(SubstanceCommand) == 32, "commands are 32-byte records");

// The process-wide service that links procedural materials, generates their
// outputs through the kit on one worker thread and hands the results back to
// the main thread, where Update uploads them.
//
// Threading: queue A belongs to the main thread; queue B to the worker while
// the busy flag is 1; queue C is written by the worker under the answer lock
// and drained by the main thread only when it takes the lock without waiting.
// Counters are atomics. The worker never touches engine objects.
class SubstanceSystem
{
public:
    enum
    {
        kCommandRegisterMaterial = 0,
        kCommandIdleBudget = 1,
        kCommandReportError = 2,
        kCommandLinkPending = 3,
        kCommandNothing = 4,
        kCommandEnableRendering = 5,
        kCommandRender = 6,
        kCommandGenerateAfterLink = 7,
        kCommandQueueLink = 8,
        kCommandApplyAndGenerate = 9,
        kCommandReleaseHandle = 10,
        kCommandApply = 11,
        kCommandOutput = 12,
        kCommandWaitFence = 13,
        kCommandRebuildDone = 14,
    };
    static constexpr int kMaxMaterialUploadsPerUpdate = 40;

    // Starts the worker thread; rendering starts disabled (see EnableRendering).
    explicit SubstanceSystem(int processorUsage = 0);
    // Stops and joins the worker, then drops every queued record and output.
    ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    // Queues command 5.
    void EnableRendering();

    void Update(bool skipAnimation);
    bool IsProcessing() const;
    void WaitForAll();
    void QueueLink(ProceduralMaterial& material);
    void QueueGeneration(ProceduralMaterial& material, bool afterLinking);
    void RegisterAnimated(ProceduralMaterial& material);
    void UnregisterMaterial(texkit::Handle* handle, int32_t materialID);
    void UnregisterLinkedData(SubstanceLinkedData* data);
    void ReleaseKitHandle(texkit::Handle* handle);
    void ReportError(const char* text, int32_t materialID, uint32_t code);
    void PostToMain(const SubstanceCommand& command);
    void SetActiveLinkedData(SubstanceLinkedData* data);
    void SetMemoryBudget(SubstanceLinkedData& data, bool active, bool raise);
    void ReleaseImagesOfHandle(texkit::Handle* handle);
    void TakeCachedOutputs(std::map<int32_t, SubstanceOutputData>& outputs);
    // The material IDs registered with a kit handle (a copy).
    std::set<int32_t> GetMaterialsOfHandle(texkit::Handle* handle) const;

    // Worker side: asks the main thread to read a texture into destination
    // (given the texture's size and RGBA32 when it has no size) and waits until
    // an Update served it. False when the system shuts down first.
    bool RequestTextureRead(int32_t materialID, int32_t textureID, PixelImage& destination);
    // Main side (step 4 of Update): serves a pending texture-read request.
    void ServeTextureRead();

    // Worker side (public for the linking and generation pass).
    void LinkPending();
    void RenderRecord(ProceduralMaterialData* record);
    texkit::EngineContext& GetEngineContext() { return m_EngineContext; }
    std::map<std::pair<uint32_t, uint32_t>, ProceduralTextureOutput>& GetOutputLookup()
    {
        return m_OutputLookup;
    }
    std::map<int32_t, SubstanceOutputData>& GetReadyOutputs() { return m_ReadyOutputs; }
    ProceduralMaterialData* GetCurrentRecord() const { return m_CurrentRecord; }

    int GetProcessorUsage() const { return m_ProcessorUsage; }
    void SetProcessorUsage(int usage) { m_ProcessorUsage = usage; }
    int32_t GetOutputsWaiting() const { return m_OutputsWaiting.load(); }
    bool IsWorkerBusy() const { return m_WorkerBusy.load() != 0; }
    // Where Update reads the current time for animation (the player installs
    // its time manager's clock); null reads 0.
    static void SetTimeSource(double (*source)());
    // The current time of that source (0 without one).
    static double GetSourceTime();

private:
    static void* WorkerMain(void* system);
    void Append(std::vector<SubstanceCommand>& queue, const SubstanceCommand& command);
    void Execute(std::vector<SubstanceCommand>& queue);
    void ExecuteCommand(SubstanceCommand& command);
    void AcquireAnswerLock();
    void ReleaseAnswerLock();
    void UploadOutputs();
    void ApplyRecord(ProceduralMaterialData* record);
    void DropCommand(SubstanceCommand& command);
    static void FreeQueueIfLarge(std::vector<SubstanceCommand>& queue);
    static void OnOutput(uint32_t uid, const texkit::OutputData& output, void* userData);

    texkit::EngineContext m_EngineContext;
    std::map<std::pair<uint32_t, uint32_t>, ProceduralTextureOutput> m_OutputLookup;
    Semaphore m_WakeSemaphore;
    Semaphore m_AnswerSemaphore;
    std::atomic<int32_t> m_Pending{0};
    std::atomic<int32_t> m_WorkerBusy{0};
    std::vector<SubstanceCommand> m_QueueA;
    std::vector<SubstanceCommand> m_QueueB;
    std::vector<SubstanceCommand> m_QueueC;
    std::atomic<int32_t> m_AnswerLock{0};
    std::atomic<int32_t> m_AnswerWaiter{0};
    std::atomic<int32_t> m_LinkRequests{0};
    std::vector<ProceduralMaterialData*> m_LinkList;
    ProceduralMaterialData* m_CurrentRecord = nullptr;
    std::map<int32_t, SubstanceOutputData> m_ReadyOutputs;
    std::map<int32_t, std::vector<std::pair<int32_t, SubstanceOutputData>>> m_UploadsByMaterial;
    std::atomic<int32_t> m_OutputsWaiting{0};
    std::atomic<int32_t> m_FencesPending{0};
    std::atomic<int32_t> m_RenderingEnabled{0};
    std::vector<int32_t> m_Animated;
    std::atomic<SubstanceLinkedData*> m_ActiveLinkedData{nullptr};
    int m_ProcessorUsage;
    bool m_Waiting = false;
    // Changed on the main thread (command 0, material destruction) and by the
    // last release of linked data, which can run on the worker.
    std::map<texkit::Handle*, std::set<int32_t>> m_HandleMaterials;
    mutable Mutex m_HandleMaterialsMutex;
    // The texture-read request: written by the worker before the request flag
    // goes to 1, read by the main thread after it took the flag back to 0.
    int32_t m_ReadMaterialID = 0;
    int32_t m_ReadTextureID = 0;
    PixelImage* m_ReadDestination = nullptr;
    std::atomic<int32_t> m_ReadRequest{0};
    std::atomic<int32_t> m_ReadServed{0};
    Thread m_Worker;
    std::atomic<bool> m_Quit{false};
};

SubstanceSystem* GetSubstanceSystem();
// Makes the global system (enabling procedural materials); null destroys it.
void SetSubstanceSystem(SubstanceSystem* system);
// Stops and deletes the global system, if there is one (player shutdown).
void DestroySubstanceSystem();

// The kit's allocator: memory label Substance with the requested alignment.
void* SubstanceOnMalloc(size_t size, size_t alignment);
void SubstanceOnFree(void* pointer);

// The linking pass and the generation of one record (worker side).
void PackSubstances(std::vector<ProceduralMaterialData*>& records);
bool RunGeneration(ProceduralMaterialData& record, std::map<int32_t, SubstanceOutputData>& readyOutputs);

// The disk cache of generated outputs (worker side).
bool LoadFromCache(ProceduralMaterialData& record, std::set<uint32_t>& loaded);
void WriteToCache(ProceduralMaterialData& record, const std::map<int32_t, SubstanceOutputData>& readyOutputs,
                  const std::set<uint32_t>& loaded);
// The entry folder name of a material hash: each byte as a decimal number.
std::string GetSubstanceCacheFolderName(const Hash128& hash);
bool ReadCachedOutput(const std::string& path, const ProceduralTextureOutput& record,
                      SubstanceOutputData& output);
bool WriteCachedOutput(const std::string& path, const ProceduralTextureOutput& record,
                       const SubstanceOutputData& output);
