/*
 * Turns a wanted set of data hashes into live kit objects: the set is compared with the hashes
 * already live, and the difference goes to the update manager as queued commands. Missing files
 * have to be in the store before UpdateSystems or UpdateProbeSets runs, because additions read
 * their data from there. Data hashes name what was loaded and kit GUIDs name what is live, so the
 * maps between them must change together. An addition that fails stays out of the key sets, so the
 * next update finds it missing and tries it again.
 */
#include "Runtime/Lighting/GI/GISystemSync.h"

#include <algorithm>
#include <cstring>

#include "Platform/GIKit/GICpuProbeSet.h"
#include "Platform/GIKit/GIUpdateManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Lighting/GI/GIDataStore.h"
#include "Runtime/Lighting/GI/ProbeSetPositions.h"

using gikit::Enlighten::CpuProbeSet;
using gikit::Enlighten::CpuSystem;

// AddProbeSet passes the output array to the kit as plain floats, so a record of any other size
// would shift every probe after the first.
static_assert(sizeof(LightProbeRealtimeRecord) == CpuProbeSet::kFloatsPerProbe * sizeof(float),
              "the kit writes a probe's realtime record whole");

namespace
{
Hash128 ToHash(const gikit::Guid& guid)
{
    Hash128 hash;
    std::memcpy(hash.u64, guid.m_Words, sizeof(hash.u64));
    return hash;
}

void InsertSorted(std::vector<Hash128>& queue, const Hash128& hash)
{
    // With A and C queued, B finds C as its lower bound and goes in before it, while a second C
    // finds itself and is dropped. The end test comes first because the end iterator must not be
    // dereferenced.
    auto at = std::lower_bound(queue.begin(), queue.end(), hash, GIHashLess());
    if (at == queue.end() || *at != hash)
        queue.insert(at, hash);
}
} // namespace

gikit::Guid ToGuid(const Hash128& hash)
{
    gikit::Guid guid;
    std::memcpy(guid.m_Words, hash.u64, sizeof(guid.m_Words));
    return guid;
}

void GISystemSync::Flush()
{
    if (m_Manager != nullptr)
        m_Manager->FlushCommands();
}

bool GISystemSync::LoadMissingSystemData(const char* folder, GIHashSet& wanted)
{
    bool all = true;
    for (const Hash128* it = wanted.Begin(); it != wanted.End(); ++it)
    {
        const Hash128 hash = *it;
        if (m_Store.FindSystem(hash) != nullptr)
            continue;
        // Every file is tried, whatever failed before.
        bool ok = m_Store.LoadInputWorkspace(folder, hash);
        // The load stands left of `&& ok` on purpose: the other way round, an earlier failure
        // would short-circuit the call and skip the file.
        ok = m_Store.LoadVisibilityData(folder, hash) && ok;
        ok = m_Store.LoadSystemCore(folder, hash) && ok;
        ok = m_Store.LoadAlbedoWorkspaceMaterialData(folder, hash) && ok;
        if (!ok)
        {
            ErrorString(
                FormatString("Failed loading system data for hash: 0x%s", Hash128ToString(hash).c_str())
                    .c_str());
            all = false;
        }
    }
    return all;
}

void GISystemSync::LoadMissingProbeSetData(const char* folder, GIHashSet& wanted)
{
    for (const Hash128* it = wanted.Begin(); it != wanted.End(); ++it)
    {
        if (m_Store.FindProbeSet(*it) == nullptr)
            m_Store.LoadProbeSet(folder, *it);
    }
}

// `removed` is filled from the live keys, so only data of systems that were live is unloaded.
// Without `release` that data stays in the store, and adding the same hash later needs no file.
void GISystemSync::UpdateSystems(GIHashSet& wanted, bool release)
{
    dynamic_array<Hash128> added(kMemDynamicArray);
    dynamic_array<Hash128> removed(kMemDynamicArray);
    if (m_SystemKeys.Difference(wanted, added, removed) != 0)
        ApplySystemChanges(added, removed);
    if (release)
        ReleaseRemovedSystemData(removed);
}

void GISystemSync::ReleaseRemovedSystemData(const dynamic_array<Hash128>& removed)
{
    for (const Hash128& hash : removed)
    {
        // The removal is only queued so far. It has to be carried out before the store frees the
        // core, workspace and visibility data the system was allocated from.
        Flush();
        m_Store.UnloadSystem(hash);
    }
}

// Removals run first so that changed data can replace a system under the same GUID. If hash H1 is
// live as G and H2 also carries G, removing H1 clears G from m_Systems and H2 is accepted; in the
// other order H2 would be refused as a duplicate and H1 then removed, leaving neither.
void GISystemSync::ApplySystemChanges(const dynamic_array<Hash128>& added,
                                      const dynamic_array<Hash128>& removed)
{
    for (const Hash128& hash : removed)
    {
        auto entry = m_SystemTable.find(hash);
        if (entry == m_SystemTable.end())
            continue;
        const Hash128 guid = entry->second;
        if (m_Manager != nullptr)
            m_Manager->EnqueueRemoveSystem(ToGuid(guid), 0);
        m_GuidToHash.erase(guid);
        m_Systems.erase(guid);
        m_SystemTable.erase(entry);
        m_SystemKeys.Remove(hash);
    }
    for (const Hash128& hash : added)
    {
        RadiosityData* data = m_Store.FindSystem(hash);
        // Without a manager removals still clear the tables, but additions end here.
        if (data == nullptr || data->m_RadSystemCore == nullptr || m_Manager == nullptr)
        {
            ErrorString("Error adding system: Data not available.");
            continue;
        }
        CpuSystem* system = m_Manager->AllocateSystem(data->m_RadSystemCore, data->m_InputWorkspace,
                                                      data->m_VisibilityData, 1);
        if (system == nullptr)
        {
            ErrorString("Error adding system: Failed to allocate system.");
            continue;
        }
        const gikit::Guid guid = gikit::GetGuid(*data->m_RadSystemCore);
        // A second data hash of a live system's GUID would be refused by the
        // kit after we counted it live: it is not handed over at all.
        if (m_Systems.count(ToHash(guid)) != 0)
        {
            system->Release();
            ErrorString("Error adding system: Failed to add system to manager.");
            continue;
        }
        if (!m_Manager->EnqueueAddSystem(system))
        {
            // The kit did not take the system: it is ours to free.
            system->Release();
            m_Manager->EnqueueRemoveSystem(guid, 0);
            ErrorString("Error adding system: Failed to add system to manager.");
            continue;
        }
        // The environment is addressed by GUID, so it follows the accepted add. SetEnvironmentGuid
        // only stores its value; a later change is not sent from here to systems already added.
        m_Manager->EnqueueSetSystemEnvironment(guid, m_EnvironmentGuid);
        // The tables are written only once the kit has accepted the system, so a failure above
        // leaves no entry to undo.
        const Hash128 key = ToHash(guid);
        m_SystemTable[hash] = key;
        m_SystemKeys.Insert(hash);
        m_Systems[key] = system;
        m_GuidToHash[key] = hash;
        QueueAlbedoRequest(key);
    }
    // Sent once per batch, behind all its adds and removes, and also when every addition failed.
    if (m_Manager != nullptr && (!added.empty() || !removed.empty()))
        m_Manager->EnqueueSetUpdateCount(-1);
}

// `firstProbe` is read for added sets only; a set that stays live keeps the output address it was
// allocated with.
void GISystemSync::UpdateProbeSets(GIHashSet& wanted, bool release,
                                   const std::map<Hash128, int32_t, GIHashLess>& firstProbe)
{
    dynamic_array<Hash128> added(kMemDynamicArray);
    dynamic_array<Hash128> removed(kMemDynamicArray);
    if (m_ProbeSetKeys.Difference(wanted, added, removed) != 0)
        ApplyProbeSetChanges(added, removed, firstProbe);
    if (release)
        ReleaseRemovedProbeSetData(removed);
}

void GISystemSync::ReleaseRemovedProbeSetData(const dynamic_array<Hash128>& removed)
{
    for (const Hash128& hash : removed)
    {
        Flush();
        m_Store.UnloadProbeSet(hash);
    }
}

void GISystemSync::ApplyProbeSetChanges(const dynamic_array<Hash128>& added,
                                        const dynamic_array<Hash128>& removed,
                                        const std::map<Hash128, int32_t, GIHashLess>& firstProbe)
{
    for (const Hash128& hash : removed)
    {
        auto entry = m_ProbeSetTable.find(hash);
        if (entry == m_ProbeSetTable.end())
            continue;
        const Hash128 guid = entry->second;
        if (m_Manager != nullptr)
            m_Manager->EnqueueRemoveProbeSet(ToGuid(guid), 0);
        m_GuidToHash.erase(guid);
        m_ProbeSets.erase(guid);
        m_ProbeSetTable.erase(entry);
        m_ProbeSetKeys.Remove(hash);
    }
    for (const Hash128& hash : added)
    {
        ProbeSetData* data = m_Store.FindProbeSet(hash);
        if (data == nullptr || data->m_RadProbeSetCore == nullptr || m_Manager == nullptr)
        {
            ErrorString("Error adding system: Data not available.");
            continue;
        }
        // The bookkeeping is split: AddProbeSet records the GUID side, and the hash side is
        // recorded here only when it succeeds.
        if (AddProbeSet(hash, firstProbe))
        {
            m_ProbeSetTable[hash] = ToHash(gikit::GetGuid(*data->m_RadProbeSetCore));
            m_ProbeSetKeys.Insert(hash);
        }
    }
    if (m_Manager != nullptr && (!added.empty() || !removed.empty()))
        m_Manager->EnqueueSetUpdateCount(-1);
}

// Relies on ApplyProbeSetChanges having checked the data, its core and the manager. A set missing
// from `firstProbe` returns false without a log line.
bool GISystemSync::AddProbeSet(const Hash128& hash, const std::map<Hash128, int32_t, GIHashLess>& firstProbe)
{
    auto first = firstProbe.find(hash);
    if (first == firstProbe.end())
        return false;
    ProbeSetData* data = m_Store.FindProbeSet(hash);
    const gikit::Guid guid = gikit::GetGuid(*data->m_RadProbeSetCore);
    const uint32_t probes = gikit::Enlighten::GetProbeCount(data->m_RadProbeSetCore);
    // The set's probes must lie inside the output array the worker writes.
    const size_t start = static_cast<size_t>(std::max(first->second, 0));
    float* output = first->second >= 0 && start + probes <= m_ProbeOutput.size()
                        ? &m_ProbeOutput[start].channels[0].x
                        : nullptr;
    const float* positions = data->m_Positions != nullptr && !data->m_Positions->m_Positions.empty()
                                 ? &data->m_Positions->m_Positions[0].x
                                 : nullptr;
    // A range that does not fit skips the allocation and ends in the same error as a failed one.
    CpuProbeSet* probeSet =
        output != nullptr ? m_Manager->AllocateProbeSet(data->m_RadProbeSetCore, 0, positions, 4, output)
                          : nullptr;
    if (probeSet == nullptr)
    {
        ErrorString("Error adding probe set: Failed to allocate probe set.");
        return false;
    }
    if (!m_Manager->EnqueueAddProbeSet(probeSet))
    {
        // The manager did not take the probe set, so it is still ours to release.
        probeSet->Release();
        ErrorString("Error adding probe set: Failed to add probe set to manager.");
        return false;
    }
    m_Manager->EnqueueSetSystemEnvironment(guid, m_EnvironmentGuid);
    const Hash128 key = ToHash(guid);
    m_ProbeSets[key] = probeSet;
    m_GuidToHash[key] = hash;
    return true;
}

void GISystemSync::RemoveAllSystemsAndProbeSets(bool release)
{
    // Against an empty wanted set every live key counts as removed and nothing as added, which is
    // why an empty first-probe map is enough.
    GIHashSet none;
    UpdateSystems(none, release);
    UpdateProbeSets(none, release, {});
}

// The kit holds raw addresses into this array from AddProbeSet, and growing it can move the
// storage, so probe sets have to be added again after a resize.
void GISystemSync::ResizeProbeOutput(size_t count)
{
    Flush();
    m_ProbeOutput.resize_uninitialized(count);
    const Vector4f zero(0.0f, 0.0f, 0.0f, 0.0f);
    // The resize leaves new entries uninitialised, so all records are cleared, including those
    // that held earlier results.
    for (LightProbeRealtimeRecord& record : m_ProbeOutput)
        record.channels[0] = record.channels[1] = record.channels[2] = zero;
}

CpuSystem* GISystemSync::FindSystem(const Hash128& guid) const
{
    auto found = m_Systems.find(guid);
    return found != m_Systems.end() ? found->second : nullptr;
}

// The pointer leads into the table's map node: it survives changes to other systems but dangles
// once this one is removed.
const Hash128* GISystemSync::FindSystemGuid(const Hash128& dataHash) const
{
    auto found = m_SystemTable.find(dataHash);
    return found != m_SystemTable.end() ? &found->second : nullptr;
}

CpuProbeSet* GISystemSync::FindProbeSet(const Hash128& guid) const
{
    auto found = m_ProbeSets.find(guid);
    return found != m_ProbeSets.end() ? found->second : nullptr;
}

Hash128 GISystemSync::GetSystemDataHash(const Hash128& guid) const
{
    auto found = m_GuidToHash.find(guid);
    return found != m_GuidToHash.end() ? found->second : Hash128();
}

void GISystemSync::QueueAlbedoRequest(const Hash128& systemGuid)
{
    InsertSorted(m_AlbedoRequests, systemGuid);
}

// Merges with requests already pending; a system queued earlier is not queued twice.
void GISystemSync::QueueAllAlbedoRequests()
{
    for (const auto& system : m_Systems)
        InsertSorted(m_AlbedoRequests, system.first);
}

void GISystemSync::SetRequestedUpdateCounts(int32_t count)
{
    for (const auto& system : m_Systems)
        system.second->SetRequestedUpdateCount(count);
}

bool GISystemSync::AnySystemHasRequestedUpdates() const
{
    for (const auto& system : m_Systems)
    {
        // Zero and negative counts both mean nothing requested.
        if (system.second->GetRequestedUpdateCount() > 0)
            return true;
    }
    return false;
}
