#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Platform/GIKit/GIKitObjects.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Hashing/Hash128.h"
#include "Runtime/Lighting/GI/GIHashSet.h"
#include "Runtime/Lighting/LightProbes.h"

// The kit GUID of the same 16 bytes.
gikit::Guid ToGuid(const Hash128& hash);

class GIDataStore;
namespace gikit::Enlighten
{
class CpuProbeSet;
class CpuSystem;
class MultithreadCpuUpdateManager;
} // namespace gikit::Enlighten

// Keeps the kit's live systems and probe sets in line with the wanted sets:
// loads missing data into the store, applies differences through the update
// manager (removals before additions), and frees the data of what was
// removed, each after a flush of the worker. Main thread.
class GISystemSync
{
public:
    explicit GISystemSync(GIDataStore& store) : m_Store(store) {}

    // Null while there is none; changes then only touch the tables.
    void SetUpdateManager(gikit::Enlighten::MultithreadCpuUpdateManager* manager) { m_Manager = manager; }
    void SetEnvironmentGuid(const gikit::Guid& guid) { m_EnvironmentGuid = guid; }

    // Every file of each wanted system not in the store; false when any
    // failed (each failed system logs "Failed loading system data for hash:
    // 0x<32 digits>").
    bool LoadMissingSystemData(const char* folder, GIHashSet& wanted);
    // Failures are silent here.
    void LoadMissingProbeSetData(const char* folder, GIHashSet& wanted);

    void UpdateSystems(GIHashSet& wanted, bool release);
    // `firstProbe` gives each probe set's first entry in the probe output.
    void UpdateProbeSets(GIHashSet& wanted, bool release,
                         const std::map<Hash128, int32_t, GIHashLess>& firstProbe);
    void RemoveAllSystemsAndProbeSets(bool release);
    // n entries, all zero (after a flush: the worker writes into them). The
    // light probes read the array as their realtime output.
    void ResizeProbeOutput(size_t count);

    GIHashSet& GetSystemTable() { return m_SystemKeys; }
    GIHashSet& GetProbeSetTable() { return m_ProbeSetKeys; }
    gikit::Enlighten::CpuSystem* FindSystem(const Hash128& guid) const;
    // The GUID of the live system loaded under the data hash, or null.
    const Hash128* FindSystemGuid(const Hash128& dataHash) const;
    gikit::Enlighten::CpuProbeSet* FindProbeSet(const Hash128& guid) const;
    // The data hash a live system's or probe set's GUID was loaded under, or zero.
    Hash128 GetSystemDataHash(const Hash128& guid) const;
    size_t GetSystemCount() const { return m_Systems.size(); }
    size_t GetProbeSetCount() const { return m_ProbeSets.size(); }
    void QueueAlbedoRequest(const Hash128& systemGuid);
    // Every live system.
    void QueueAllAlbedoRequests();
    // Gives every live system `count` updates to run.
    void SetRequestedUpdateCounts(int32_t count);
    bool AnySystemHasRequestedUpdates() const;
    // Systems whose albedo is to be computed next frame, sorted, unique.
    std::vector<Hash128>& GetAlbedoRequests() { return m_AlbedoRequests; }
    dynamic_array<LightProbeRealtimeRecord>& GetProbeOutput() { return m_ProbeOutput; }

private:
    void ApplySystemChanges(const dynamic_array<Hash128>& added, const dynamic_array<Hash128>& removed);
    // Each removed entry's data unloaded from the store, the commands flushed before each.
    void ReleaseRemovedSystemData(const dynamic_array<Hash128>& removed);
    void ReleaseRemovedProbeSetData(const dynamic_array<Hash128>& removed);
    void ApplyProbeSetChanges(const dynamic_array<Hash128>& added, const dynamic_array<Hash128>& removed,
                              const std::map<Hash128, int32_t, GIHashLess>& firstProbe);
    bool AddProbeSet(const Hash128& hash, const std::map<Hash128, int32_t, GIHashLess>& firstProbe);
    void Flush();

    GIDataStore& m_Store;
    gikit::Enlighten::MultithreadCpuUpdateManager* m_Manager = nullptr;
    gikit::Guid m_EnvironmentGuid{{0, 8}};
    // The system and probe-set tables: data hash -> GUID, with their keys.
    GIHashSet m_SystemKeys;
    std::map<Hash128, Hash128, GIHashLess> m_SystemTable;
    GIHashSet m_ProbeSetKeys;
    std::map<Hash128, Hash128, GIHashLess> m_ProbeSetTable;
    std::map<Hash128, Hash128, GIHashLess> m_GuidToHash;
    std::map<Hash128, gikit::Enlighten::CpuSystem*, GIHashLess> m_Systems;
    std::map<Hash128, gikit::Enlighten::CpuProbeSet*, GIHashLess> m_ProbeSets;
    std::vector<Hash128> m_AlbedoRequests;
    dynamic_array<LightProbeRealtimeRecord> m_ProbeOutput{kMemDynamicArray};
};
