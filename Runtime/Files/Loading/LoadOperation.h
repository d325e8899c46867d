#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Files/Loading/AsyncOperation.h"
#include "Runtime/Serialize/Persistent/BlockChainQueue.h"

class Object;

// What the loading thread announces to the main thread while a load runs:
// instance IDs of objects to integrate early (textures, meshes, animation
// clips, then everything left in the activation queue) and the texture
// uploads that must finish before the load may complete.
struct LoadIntegrationQueues
{
    struct UploadRecord
    {
        void* command;
        uint64_t sequence;
        int32_t instanceID;
        int32_t padding;
    };
    static_assert(sizeof(UploadRecord) == 24, "upload records are 24 bytes");

    LoadIntegrationQueues();

    BlockChainQueue objects;
    BlockChainQueue uploads;
};

// How a texture starts its asynchronous upload and how the upload's command
// is read back; installed by the module that owns textures. An upload is
// finished once the command's sequence value differs from the one recorded.
struct TextureUploadHooks
{
    // Fills the command and its sequence value; a value whose low 32 bits
    // are 0 means no upload was started.
    void (*startUpload)(Object& texture, void*& command, uint64_t& sequence);
    uint64_t (*currentSequence)(const void* command);
};
void SetTextureUploadHooks(const TextureUploadHooks* hooks);
const TextureUploadHooks* GetTextureUploadHooks();

// Reads a list of objects on the loading thread and integrates them on the
// main thread a few at a time, within the frame's budget.
class LoadOperation : public PreloadManagerOperation
{
public:
    explicit LoadOperation(const int32_t* instanceIDs = nullptr, int count = 0);
    ~LoadOperation() override;

    void Perform() override;
    bool IsReadyToIntegrate(int budgetMilliseconds) override;
    void IntegrateMainThread() override;

    // The per-object callback on the loading thread (user data: the queues).
    static void OnObjectLoaded(Object& object, void* queues);
    // True when both queues are empty afterwards.
    static bool ProcessIntegrationQueues(LoadIntegrationQueues& queues, int budgetMilliseconds);

    dynamic_array<int32_t>& GetInstanceIDs() { return m_InstanceIDs; }
    LoadIntegrationQueues& GetQueues() { return m_Queues; }

protected:
    dynamic_array<int32_t> m_InstanceIDs;
    LoadIntegrationQueues m_Queues;
};

// Unloads unused serialized files on the loading thread, then collects unused
// assets on the main thread while the loading thread waits.
class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    explicit UnloadUnusedAssetsOperation(uint8_t mode) : m_Mode(mode) {}

    // Queued, and returned with the creator's reference.
    static UnloadUnusedAssetsOperation* Queue(uint8_t mode);

    void Perform() override;
    bool CanLoadingThreadContinue() override { return false; }
    void IntegrateMainThread() override;

private:
    uint8_t m_Mode;
};
