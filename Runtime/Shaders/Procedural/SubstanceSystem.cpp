/*
 * Runs procedural texture work on one worker thread and keeps engine objects on the main thread.
 * Requests gather in m_QueueA, which Update swaps into m_QueueB when the worker is idle; answers
 * return through m_QueueC, which Update empties under the answer lock. Linking goes from QueueLink
 * through LinkPending to ApplyRecord. Rendering goes from QueueGeneration through RenderRecord,
 * and its pixels wait in m_UploadsByMaterial for UploadOutputs. Records travel as copies owned by
 * the command that carries them. The main thread must keep calling Update, since a texture read
 * blocks the worker until it is served.
 */
#include "Runtime/Shaders/Procedural/SubstanceSystem.h"

#include <cstring>

#include "Runtime/Files/Loading/ProceduralLoadingHooks.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Platform/PlatformInfo.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Shaders/Procedural/ProceduralMaterial.h"
#include "Runtime/Shaders/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

namespace
{
SubstanceSystem* s_System = nullptr;
double (*s_TimeSource)() = nullptr;

// Looked up by ID each time, because the material can be gone by the time a command about it runs;
// callers then drop the result.
ProceduralMaterial* FindMaterial(int32_t id)
{
    Object* object = InstanceIDToObject(id, 0);
    return object != nullptr && object->GetClassID() == ProceduralMaterial::kClassID
               ? static_cast<ProceduralMaterial*>(object)
               : nullptr;
}

// The value 1 marks a level outside the table: SetMemoryBudget swaps it for 0x4000000 on active
// data and passes it on as it is for idle data.
uint64_t BudgetTable(int level)
{
    switch (level)
    {
    case 0:
        return 0x4000000;
    case 1:
        return 0x8000000;
    case 2:
        return 0x10000000;
    case 3:
        return 0;
    default:
        return 1;
    }
}
} // namespace

SubstanceSystem* GetSubstanceSystem()
{
    return s_System;
}

// The hooks read s_System on each call, so they turn into no-ops once DestroySubstanceSystem has
// cleared it, even though that function leaves them installed.
void SetSubstanceSystem(SubstanceSystem* system)
{
    s_System = system;
    // Loading waits for the system and steps it while it generates.
    ProceduralLoadingHooks& hooks = GetProceduralLoadingHooks();
    if (system != nullptr)
    {
        hooks.isProcessing = [] { return s_System != nullptr && s_System->IsProcessing(); };
        hooks.update = [](bool skipAnimation)
        {
            if (s_System != nullptr)
                s_System->Update(skipAnimation);
        };
    }
    else
        hooks = ProceduralLoadingHooks();
}

void DestroySubstanceSystem()
{
    SubstanceSystem* system = s_System;
    // Cleared first so that code reached from the destructor gets null instead of a system being
    // torn down.
    s_System = nullptr;
    delete system;
}

void SubstanceSystem::SetTimeSource(double (*source)())
{
    s_TimeSource = source;
}

double SubstanceSystem::GetSourceTime()
{
    return s_TimeSource != nullptr ? s_TimeSource() : 0.0;
}

void* SubstanceOnMalloc(size_t size, size_t alignment)
{
    void* memory = MemoryManagerAllocate(size, alignment < 16 ? 16 : alignment, kMemSubstance,
                                         kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (memory == nullptr)
        ErrorString(
            FormatString("Could not allocate %d bytes in OnMalloc (SubstanceSystem)", static_cast<int>(size))
                .c_str());
    return memory;
}

void SubstanceOnFree(void* pointer)
{
    if (pointer != nullptr)
        ORVEX_FREE(kMemSubstance, pointer);
}

SubstanceSystem::SubstanceSystem(int processorUsage) : m_ProcessorUsage(processorUsage)
{
    m_EngineContext.allocate = &SubstanceOnMalloc;
    m_EngineContext.output = &SubstanceSystem::OnOutput;
    m_EngineContext.userData = this;
    m_Worker.SetName("SubstanceWorker");
    m_Worker.Run(&SubstanceSystem::WorkerMain, this);
}

// The flag is set before the signals so that a woken worker sees it. The worker checks it between
// batches, so a batch in progress runs to its end, and after WaitForExit the queues need no locks.
// What was never executed still owns records, pixels or handles, which are released here.
SubstanceSystem::~SubstanceSystem()
{
    m_Quit.store(true);
    m_WakeSemaphore.Signal();
    // A worker waiting for a texture read gives up once it sees the quit flag.
    m_AnswerSemaphore.Signal();
    m_Worker.WaitForExit(false);
    for (std::vector<SubstanceCommand>* queue : {&m_QueueA, &m_QueueB, &m_QueueC})
    {
        for (SubstanceCommand& command : *queue)
            DropCommand(command);
        queue->clear();
    }
    for (ProceduralMaterialData* record : m_LinkList)
        OrvexDelete(record, kMemSubstance);
    m_LinkList.clear();
    for (auto& [id, entries] : m_UploadsByMaterial)
        for (auto& entry : entries)
            SubstanceOnFree(entry.second.pixels);
    m_UploadsByMaterial.clear();
    for (auto& [id, output] : m_ReadyOutputs)
        SubstanceOnFree(output.pixels);
    m_ReadyOutputs.clear();
    m_Pending.store(0);
    m_OutputsWaiting.store(0);
    m_FencesPending.store(0);
    if (s_System == this)
        s_System = nullptr;
}

// What pointer means depends on the number: an owned record, an owned kit handle, or something
// borrowed, such as the text of kCommandReportError, which the default case leaves alone.
void SubstanceSystem::DropCommand(SubstanceCommand& command)
{
    switch (command.number)
    {
    case kCommandIdleBudget:
    case kCommandRender:
    case kCommandQueueLink:
    case kCommandApplyAndGenerate:
    case kCommandApply:
        OrvexDelete(static_cast<ProceduralMaterialData*>(command.pointer), kMemSubstance);
        break;
    case kCommandOutput:
        SubstanceOnFree(command.output.pixels);
        break;
    case kCommandReleaseHandle:
        texkit::HandleRelease(static_cast<texkit::Handle*>(command.pointer));
        break;
    default:
        break;
    }
    command.number = kCommandNothing;
}

// One signal covers one whole batch. The busy flag falls only after m_QueueB has been emptied, and
// that lets Update swap queues without a lock.
void* SubstanceSystem::WorkerMain(void* data)
{
    auto* system = static_cast<SubstanceSystem*>(data);
    for (;;)
    {
        system->m_WakeSemaphore.WaitForSignal();
        if (system->m_Quit.load())
            break;
        system->Execute(system->m_QueueB);
        system->m_WorkerBusy.store(0);
    }
    return nullptr;
}

// Takes no lock. m_QueueA is filled on the main thread, while m_QueueC may be touched only with
// the answer lock held.
void SubstanceSystem::Append(std::vector<SubstanceCommand>& queue, const SubstanceCommand& command)
{
    m_Pending.fetch_add(1);
    queue.push_back(command);
}

void SubstanceSystem::FreeQueueIfLarge(std::vector<SubstanceCommand>& queue)
{
    if (queue.capacity() > 32)
        std::vector<SubstanceCommand>().swap(queue);
    else
        queue.clear();
}

void SubstanceSystem::Execute(std::vector<SubstanceCommand>& queue)
{
    for (size_t i = 0; i < queue.size(); ++i)
    {
        SubstanceCommand command = queue[i];
        ExecuteCommand(command);
        // Counted off after the command ran, so that follow-ups it appended are already counted
        // and IsProcessing sees no gap.
        m_Pending.fetch_sub(1);
    }
    FreeQueueIfLarge(queue);
}

// Both threads come through here: the worker with m_QueueB, the main thread with m_QueueC. On the
// main thread the answer lock is held, so a case that runs there must not call PostToMain, which
// would wait for a lock its own thread holds.
void SubstanceSystem::ExecuteCommand(SubstanceCommand& command)
{
    switch (command.number)
    {
    case kCommandRegisterMaterial:
    {
        ScopedMutexLock lock(m_HandleMaterialsMutex);
        m_HandleMaterials[static_cast<texkit::Handle*>(command.pointer)].insert(command.materialID);
        break;
    }
    case kCommandIdleBudget:
    {
        auto* record = static_cast<ProceduralMaterialData*>(command.pointer);
        if (record->linkedData != nullptr)
            SetMemoryBudget(*record->linkedData, false, false);
        OrvexDelete(record, kMemSubstance);
        break;
    }
    case kCommandReportError:
    {
        ProceduralMaterial* material = FindMaterial(command.materialID);
        ErrorStringObject(FormatString("%s Material(%s) Error Code (%u)",
                                       static_cast<const char*>(command.pointer),
                                       material != nullptr ? material->GetName() : "INVALID", command.value)
                              .c_str(),
                          material != nullptr ? material->GetInstanceID() : 0);
        break;
    }
    case kCommandLinkPending:
        LinkPending();
        break;
    case kCommandEnableRendering:
        m_RenderingEnabled.store(1);
        break;
    case kCommandRender:
        RenderRecord(static_cast<ProceduralMaterialData*>(command.pointer));
        break;
    case kCommandGenerateAfterLink:
        if (ProceduralMaterial* material = FindMaterial(command.materialID))
            QueueGeneration(*material, true);
        break;
    case kCommandQueueLink:
        m_LinkList.push_back(static_cast<ProceduralMaterialData*>(command.pointer));
        break;
    case kCommandApplyAndGenerate:
    {
        auto* record = static_cast<ProceduralMaterialData*>(command.pointer);
        // Read before ApplyRecord, which deletes the record.
        const int32_t id = record->materialID;
        ApplyRecord(record);
        if (ProceduralMaterial* material = FindMaterial(id))
            QueueGeneration(*material, false);
        break;
    }
    case kCommandReleaseHandle:
        texkit::HandleRelease(static_cast<texkit::Handle*>(command.pointer));
        break;
    case kCommandApply:
        ApplyRecord(static_cast<ProceduralMaterialData*>(command.pointer));
        break;
    case kCommandOutput:
        m_UploadsByMaterial[command.materialID].emplace_back(static_cast<int32_t>(command.value),
                                                             command.output);
        m_OutputsWaiting.fetch_add(1);
        break;
    case kCommandWaitFence:
        // The wait blocks the worker, not the main thread, and IsProcessing stays true until it is
        // over.
        if (IsGfxDevice())
            GetGfxDevice().WaitOnCPUFence(command.value);
        m_FencesPending.fetch_sub(1);
        break;
    case kCommandRebuildDone:
        if (ProceduralMaterial* material = FindMaterial(command.materialID))
            material->AddPendingRebuilds(-1);
        break;
    default:
        break;
    }
}

void SubstanceSystem::EnableRendering()
{
    SubstanceCommand command;
    command.number = kCommandEnableRendering;
    Append(m_QueueA, command);
}

// The main thread's step: pass on link requests, take in answers, start the worker, serve its
// texture read, animate, upload. Answers come before the swap so that work they queue can leave in
// the same call. It does not wait for the worker; a busy answer lock or worker just means that
// part happens in a later call.
void SubstanceSystem::Update(bool skipAnimation)
{
    // However many QueueLink calls came in, one kCommandLinkPending follows their records in the
    // queue, so three requests become one link pass.
    if (m_LinkRequests.exchange(0) > 0)
    {
        SubstanceCommand command;
        command.number = kCommandLinkPending;
        Append(m_QueueA, command);
    }
    int32_t expected = 0;
    if (m_AnswerLock.compare_exchange_strong(expected, 1))
    {
        Execute(m_QueueC);
        m_AnswerLock.store(0);
        if (m_AnswerWaiter.exchange(0) == 1)
            m_AnswerSemaphore.Signal();
    }
    expected = 0;
    if (!m_QueueA.empty() && m_WorkerBusy.compare_exchange_strong(expected, 1))
    {
        m_QueueA.swap(m_QueueB);
        m_WakeSemaphore.Signal();
    }
    ServeTextureRead();
    if (!m_Waiting && !skipAnimation && IsApplicationPlaying())
    {
        const float time = static_cast<float>(GetSourceTime());
        // Erasing moves the next ID into slot i, so i advances only when the material was found.
        for (size_t i = 0; i < m_Animated.size();)
        {
            if (ProceduralMaterial* material = FindMaterial(m_Animated[i]))
            {
                material->UpdateAnimation(time);
                ++i;
            }
            else
                m_Animated.erase(m_Animated.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    UploadOutputs();
}

// Uploads whole materials, a limited number per call, which spreads the cost over updates. Freeing
// after the upload loop covers pixels the entries still hold; those set to null are skipped by
// SubstanceOnFree. A material that is gone still has its pixels freed and its outputs counted off,
// or IsProcessing would stay true.
void SubstanceSystem::UploadOutputs()
{
    int handled = 0;
    while (handled < kMaxMaterialUploadsPerUpdate && !m_UploadsByMaterial.empty())
    {
        auto first = m_UploadsByMaterial.begin();
        ++handled;
        std::vector<std::pair<int32_t, SubstanceOutputData>>& entries = first->second;
        ProceduralMaterial* material = FindMaterial(first->first);
        if (material != nullptr)
        {
            for (auto& [textureID, output] : entries)
            {
                Object* object = InstanceIDToObject(textureID, 0);
                if (object != nullptr && object->GetClassID() == ProceduralTexture::kClassID)
                    static_cast<ProceduralTexture*>(object)->UploadGeneratedOutput(output);
                else
                {
                    SubstanceOnFree(output.pixels);
                    output.pixels = nullptr;
                }
                m_OutputsWaiting.fetch_sub(1);
            }
            for (auto& entry : entries)
                SubstanceOnFree(entry.second.pixels);
            ProceduralMaterialData& data = material->GetData();
            // Gives back the user added in AttachLinkedData; clearing the flag keeps a later
            // upload from doing it twice.
            if ((data.m_Flags & kSubstanceHoldsLinkedUser) != 0)
            {
                data.m_Flags &= ~kSubstanceHoldsLinkedUser;
                if (data.linkedData != nullptr)
                    data.linkedData->RemoveUser();
            }
            material->AddPendingRebuilds(-1);
        }
        else
        {
            for (auto& entry : entries)
                SubstanceOnFree(entry.second.pixels);
            m_OutputsWaiting.fetch_sub(static_cast<int32_t>(entries.size()));
        }
        m_UploadsByMaterial.erase(first);
    }
    // A fence is inserted only once no output is left waiting. m_FencesPending rises here, so
    // processing is not seen as over until the worker has waited for the fence.
    if (handled > 0 && m_OutputsWaiting.load() == 0)
    {
        m_FencesPending.fetch_add(1);
        SubstanceCommand command;
        command.number = kCommandWaitFence;
        command.value = IsGfxDevice() ? GetGfxDevice().InsertCPUFence() : 0;
        Append(m_QueueA, command);
    }
}

bool SubstanceSystem::IsProcessing() const
{
    return m_Pending.load() > 0 || m_OutputsWaiting.load() > 0 || m_FencesPending.load() > 0;
}

void SubstanceSystem::WaitForAll()
{
    // While this is set Update leaves animation out, which might otherwise keep adding work. Off
    // the main thread the loop only sleeps and depends on the main thread calling Update.
    m_Waiting = true;
    while (IsProcessing())
    {
        if (Thread::IsMainThread())
            Update(false);
        Thread::Sleep(0.001);
    }
    m_Waiting = false;
}

void SubstanceSystem::QueueLink(ProceduralMaterial& material)
{
    if (material.IsBroken() || material.IsLinked())
        return;
    for (const SubstanceCommand& command : m_QueueA)
        if (command.number == kCommandQueueLink &&
            static_cast<ProceduralMaterialData*>(command.pointer)->materialID == material.GetInstanceID())
            return;
    SubstanceCommand command;
    command.number = kCommandQueueLink;
    command.materialID = material.GetInstanceID();
    command.pointer = material.CopyToRecord();
    Append(m_QueueA, command);
    m_LinkRequests.fetch_add(1);
}

// An unlinked material is sent to link first; the flag set for on-demand materials tells
// LinkPending to generate once that is done, so it must be set before QueueLink copies the record.
// A linked one gets a render or, with afterLinking, an idle budget for its handle.
void SubstanceSystem::QueueGeneration(ProceduralMaterial& material, bool afterLinking)
{
    if (material.IsBroken())
        return;
    if (!material.IsLinked())
    {
        if (IsApplicationPlaying() &&
            (material.GetLoadingBehavior() == 0 || material.GetLoadingBehavior() == 5))
            material.SetSubstanceFlags(material.GetSubstanceFlags() | kSubstanceGenerateAfterLink);
        QueueLink(material);
        return;
    }
    SubstanceCommand command;
    command.materialID = material.GetInstanceID();
    if (afterLinking)
    {
        ReleaseImagesOfHandle(material.GetSubstanceHandle());
        for (const SubstanceCommand& queued : m_QueueA)
            if (queued.number == kCommandIdleBudget &&
                static_cast<ProceduralMaterialData*>(queued.pointer)->linkedData ==
                    material.GetData().linkedData)
                return;
        command.number = kCommandIdleBudget;
    }
    else
    {
        for (const SubstanceCommand& queued : m_QueueA)
            if (queued.number == kCommandRender && queued.materialID == material.GetInstanceID())
            {
                // A queued render lowers the pending count once when it finishes, so a request
                // merged into it lowers its own share here.
                material.AddPendingRebuilds(-1);
                return;
            }
        command.number = kCommandRender;
    }
    command.pointer = material.CopyToRecord();
    Append(m_QueueA, command);
}

void SubstanceSystem::RegisterAnimated(ProceduralMaterial& material)
{
    if ((material.GetSubstanceFlags() & kSubstanceAnimated) == 0)
        return;
    for (int32_t id : m_Animated)
        if (id == material.GetInstanceID())
            return;
    m_Animated.push_back(material.GetInstanceID());
}

void SubstanceSystem::UnregisterMaterial(texkit::Handle* handle, int32_t materialID)
{
    ScopedMutexLock lock(m_HandleMaterialsMutex);
    auto found = m_HandleMaterials.find(handle);
    if (found != m_HandleMaterials.end())
        found->second.erase(materialID);
}

void SubstanceSystem::UnregisterLinkedData(SubstanceLinkedData* data)
{
    {
        ScopedMutexLock lock(m_HandleMaterialsMutex);
        m_HandleMaterials.erase(data->handle);
    }
    // Clears the active pointer only if it is this data; left in place, SetActiveLinkedData would
    // later read the handle of freed data.
    SubstanceLinkedData* expected = data;
    m_ActiveLinkedData.compare_exchange_strong(expected, nullptr);
}

void SubstanceSystem::ReleaseKitHandle(texkit::Handle* handle)
{
    // The worker may be using the handle, so the main thread queues the release behind its batch.
    // With the worker idle it can go at once, as Update, on this same thread, is what starts a
    // batch.
    if (Thread::IsMainThread() && m_WorkerBusy.load() != 0)
    {
        SubstanceCommand command;
        command.number = kCommandReleaseHandle;
        command.pointer = handle;
        Append(m_QueueA, command);
        return;
    }
    texkit::HandleRelease(handle);
}

// Only the pointer to the text is queued, so the text must live until Update prints it; string
// literals do.
void SubstanceSystem::ReportError(const char* text, int32_t materialID, uint32_t code)
{
    SubstanceCommand command;
    command.number = kCommandReportError;
    command.materialID = materialID;
    command.value = code;
    command.pointer = const_cast<char*>(text);
    PostToMain(command);
}

void SubstanceSystem::AcquireAnswerLock()
{
    for (;;)
    {
        int32_t expected = 0;
        if (m_AnswerLock.compare_exchange_strong(expected, 1))
            return;
        m_AnswerWaiter.store(1);
        // The main thread may have released the lock before seeing the flag:
        // try once more before sleeping.
        expected = 0;
        if (m_AnswerLock.compare_exchange_strong(expected, 1))
        {
            m_AnswerWaiter.store(0);
            return;
        }
        // Texture reads and shutdown signal this semaphore too, so waking proves nothing and the
        // loop tries for the lock again.
        m_AnswerSemaphore.WaitForSignal();
    }
}

void SubstanceSystem::ReleaseAnswerLock()
{
    m_AnswerLock.store(0);
}

void SubstanceSystem::PostToMain(const SubstanceCommand& command)
{
    AcquireAnswerLock();
    Append(m_QueueC, command);
    ReleaseAnswerLock();
}

// Puts the previous data on its idle budget before the new data gets its active one, except when
// both have the same handle, which would only be set twice. The pointer is null during the change.
void SubstanceSystem::SetActiveLinkedData(SubstanceLinkedData* data)
{
    SubstanceLinkedData* previous = m_ActiveLinkedData.exchange(nullptr);
    if (previous != nullptr && data != nullptr && previous->handle != data->handle)
        SetMemoryBudget(*previous, false, false);
    if (data != nullptr)
        SetMemoryBudget(*data, true, false);
    m_ActiveLinkedData.store(data);
}

void SubstanceSystem::SetMemoryBudget(SubstanceLinkedData& data, bool active, bool raise)
{
    uint8_t record[112] = {};
    const int processors = GetProcessorCount();
    int used = 32;
    if (m_ProcessorUsage == 1)
        used = 1;
    else if (m_ProcessorUsage == 2)
        used = processors / 2 > 1 ? processors / 2 : 1;
    // For usage 2 on 8 processors, used is 4: bytes 4 to 7 become 9 and bytes 8 to 35 become 1. On
    // one processor the half rounds to 0 and is lifted to 1.
    for (int i = 0; i < 32; ++i)
        record[4 + i] = i < used ? 9 : 1;
    if (raise)
        ++data.budgetLevel;
    uint64_t budget;
    if (active)
    {
        budget = BudgetTable(data.budgetLevel);
        if (budget == 1)
            budget = 0x4000000;
    }
    else
        budget = BudgetTable(data.idleLevel);
    std::memcpy(record + 72, &budget, 8);
    if (texkit::HandleSetBudget(data.handle, record, 0) != 0)
    {
        ErrorString(raise ? "Failed to update substance memory budget"
                          : "Failed to set substance memory budget");
        return;
    }
    if (!raise)
        texkit::HandleStart(data.handle, 0);
}

void SubstanceSystem::ReleaseImagesOfHandle(texkit::Handle* handle)
{
    for (int32_t id : GetMaterialsOfHandle(handle))
        if (ProceduralMaterial* material = FindMaterial(id))
            material->GetData().ReleaseImages();
}

// Returns a copy, so callers can walk it after the lock is gone while other threads register or
// remove materials.
std::set<int32_t> SubstanceSystem::GetMaterialsOfHandle(texkit::Handle* handle) const
{
    ScopedMutexLock lock(m_HandleMaterialsMutex);
    auto found = m_HandleMaterials.find(handle);
    return found != m_HandleMaterials.end() ? found->second : std::set<int32_t>();
}

// Hands one texture read to the main thread and blocks until it is answered. There is a single
// request slot, and its fields are filled before m_ReadRequest publishes them. It returns false
// only on shutdown; a texture that cannot be read still counts as served, with a red image.
bool SubstanceSystem::RequestTextureRead(int32_t materialID, int32_t textureID, PixelImage& destination)
{
    m_ReadMaterialID = materialID;
    m_ReadTextureID = textureID;
    m_ReadDestination = &destination;
    m_ReadServed.store(0);
    m_ReadRequest.store(1);
    if (Thread::IsMainThread())
    {
        // A generation run on the main thread (tests, tools) serves itself.
        ServeTextureRead();
        m_ReadServed.store(0);
        return true;
    }
    // The answer semaphore also wakes answer-lock waiters: wait until the
    // request was really served.
    while (m_ReadServed.exchange(0) == 0)
    {
        if (m_Quit.load())
        {
            // Taking the request back here guarantees that the main thread will not write to
            // destination, which the caller deletes on false.
            int32_t expected = 1;
            if (m_ReadRequest.compare_exchange_strong(expected, 0))
                return false;
            // The main thread took the request just now: wait for its answer.
        }
        m_AnswerSemaphore.WaitForSignal();
    }
    return true;
}

void SubstanceSystem::ServeTextureRead()
{
    int32_t expected = 1;
    if (!m_ReadRequest.compare_exchange_strong(expected, 0))
        return;
    PixelImage& destination = *m_ReadDestination;
    Object* object = DereferenceInstanceID(m_ReadTextureID);
    Texture* texture = dynamic_cast<Texture*>(object);
    if (texture != nullptr && !destination.IsValid() && texture->GetDataWidth() > 0 &&
        texture->GetDataHeight() > 0)
        destination.SetImageFormat(texture->GetDataWidth(), texture->GetDataHeight(), kTexFormatRGBA32, true);
    bool read = false;
    if (texture != nullptr && destination.IsValid())
        read = texture->ExtractImage(destination, ImageBlitMode::Bilinear, false, 0);
    if (read)
        FlipVertically(destination);
    else
    {
        if (texture != nullptr)
        {
            ProceduralMaterial* material = FindMaterial(m_ReadMaterialID);
            const char* name = material != nullptr ? material->GetName() : "INVALID";
            bool inMemory = true;
            if (texture->GetClassID() == Texture2D::kClassID)
                inMemory = static_cast<Texture2D*>(texture)->IsReadable();
            else if (texture->GetClassID() == ProceduralTexture::kClassID)
                inMemory = static_cast<ProceduralTexture*>(texture)->HasGeneratedData();
            ErrorStringObject(
                FormatString(inMemory
                                 ? "ProceduralMaterial(%s): Texture input is compressed in undecompressable "
                                   "format, you should switch it to RAW, then reimport the material"
                                 : "ProceduralMaterial(%s): Unexpected error (Texture input is not in RAM), "
                                   "try a reimport",
                             name)
                    .c_str(),
                texture->GetInstanceID());
        }
        // Without a usable size the kit still gets an image, 1 by 1 and opaque red; a failed 256
        // by 256 texture gives 256 by 256 of red.
        if (!destination.IsValid())
            destination.SetImageFormat(1, 1, kTexFormatRGBA32, true);
        const uint8_t red[4] = {255, 0, 0, 255};
        ClearImage(destination, red, kClearImageColor | kClearImageAlpha);
    }
    // Set before the signal, or the woken worker would find nothing served and sleep again.
    m_ReadServed.store(1);
    m_AnswerSemaphore.Signal();
}

// Takes over the pixels and leaves outputs empty, so each buffer keeps a single owner.
void SubstanceSystem::TakeCachedOutputs(std::map<int32_t, SubstanceOutputData>& outputs)
{
    for (auto& [id, output] : m_ReadyOutputs)
        SubstanceOnFree(output.pixels);
    m_ReadyOutputs.swap(outputs);
    outputs.clear();
}

// Called by the kit for each finished output, with pixels that now belong to the system. The UID
// is the linked one; the lookup that PushOutputs filled turns it into a texture ID. If it is not
// there the pixels are freed, and a second delivery for a texture replaces the first.
void SubstanceSystem::OnOutput(uint32_t uid, const texkit::OutputData& output, void* userData)
{
    auto* system = static_cast<SubstanceSystem*>(userData);
    for (const auto& [key, record] : system->m_OutputLookup)
        if (key.first == uid)
        {
            SubstanceOutputData& ready = system->m_ReadyOutputs[record.textureInstanceID];
            SubstanceOnFree(ready.pixels);
            ready.pixels = output.pixels;
            ready.width = output.width;
            ready.height = output.height;
            ready.format[0] = output.format[0];
            ready.format[1] = output.format[1];
            ready.mipCount = output.mipCount;
            return;
        }
    SubstanceOnFree(output.pixels);
}

void SubstanceSystem::LinkPending()
{
    if (m_LinkList.empty())
        return;
    PackSubstances(m_LinkList);
    bool generate = false;
    int32_t lastID = 0;
    for (ProceduralMaterialData* record : m_LinkList)
    {
        SubstanceCommand command;
        command.materialID = record->materialID;
        command.pointer = record;
        const bool onDemand = record->m_LoadingBehavior == 0 || record->m_LoadingBehavior == 5;
        // While playing, loading behaviors 0 and 5 are only applied unless a generation was asked
        // for; outside play mode a record that is not broken is generated whatever its behavior.
        if (record->IsBroken() ||
            ((record->m_Flags & kSubstanceGenerateAfterLink) == 0 && IsApplicationPlaying() && onDemand))
            command.number = kCommandApply;
        else
        {
            command.number = kCommandApplyAndGenerate;
            generate = generate || !onDemand;
        }
        lastID = record->materialID;
        PostToMain(command);
    }
    if (generate)
    {
        SubstanceCommand command;
        // One ID is sent for the pass, since records attached in it share the handle whose idle
        // budget this leads to. It is posted last, after the commands that apply them.
        command.number = kCommandGenerateAfterLink;
        command.materialID = lastID;
        PostToMain(command);
    }
    // The records now belong to the posted commands, so only the pointers are dropped.
    m_LinkList.clear();
}

void SubstanceSystem::RenderRecord(ProceduralMaterialData* record)
{
    if (m_RenderingEnabled.load() < 1)
    {
        OrvexDelete(record, kMemSubstance);
        return;
    }
    m_CurrentRecord = record;
    for (auto& [id, output] : m_ReadyOutputs)
        SubstanceOnFree(output.pixels);
    m_ReadyOutputs.clear();
    const bool produced = RunGeneration(*record, m_ReadyOutputs);
    const int32_t materialID = record->materialID;
    // One lock around the whole answer puts the record and its outputs into the same Update, with
    // the record applied before the pixels are uploaded. Append is used directly since PostToMain
    // would try to take the lock again.
    AcquireAnswerLock();
    SubstanceCommand apply;
    apply.number = kCommandApply;
    apply.materialID = materialID;
    apply.pointer = record;
    Append(m_QueueC, apply);
    if (produced)
    {
        for (auto& [textureID, output] : m_ReadyOutputs)
        {
            SubstanceCommand command;
            command.number = kCommandOutput;
            command.materialID = materialID;
            command.value = static_cast<uint32_t>(textureID);
            command.output = output;
            Append(m_QueueC, command);
        }
        m_ReadyOutputs.clear();
    }
    else
    {
        SubstanceCommand command;
        command.number = kCommandRebuildDone;
        command.materialID = materialID;
        Append(m_QueueC, command);
    }
    ReleaseAnswerLock();
    m_CurrentRecord = nullptr;
}

// Takes ownership: the record is deleted even when its material is gone.
void SubstanceSystem::ApplyRecord(ProceduralMaterialData* record)
{
    if (ProceduralMaterial* material = FindMaterial(record->materialID))
        material->ApplyProcessedData(*record);
    OrvexDelete(record, kMemSubstance);
}
