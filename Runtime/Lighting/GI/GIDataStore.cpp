/*
 * Keeps loaded GI objects in two maps keyed by hash and tracks in hash sets which systems and
 * probe sets are pending or committed. Loading goes through LoadGIDataBlock, and a core that loads
 * with its companion files makes its hash pending; CommitPending then moves it on. Unloading
 * releases the record and takes the hash out of both sets, so maps and sets stay in step.
 */
#include "Runtime/Lighting/GI/GIDataStore.h"

#include "Runtime/Lighting/GI/GIDataFiles.h"

GIDataStore::~GIDataStore()
{
    UnloadAll();
}

template <class T>
bool GIDataStore::LoadSystemField(T* RadiosityData::*field, const char* folder, const Hash128& hash)
{
    // Loading into a local first means that a failed load neither creates a record nor disturbs an
    // existing one.
    T* loaded = nullptr;
    if (!LoadGIDataBlock(loaded, folder, hash))
        return false;
    RadiosityData& data = m_Systems.try_emplace(hash, RadiosityData{}).first->second;
    // A second load of the same file replaces the first without leaking it.
    if (data.*field != nullptr)
    {
        // A temporary record holding just the old pointer lets Release free that one object, while
        // the other fields of the live record stay.
        RadiosityData previous{};
        previous.*field = data.*field;
        previous.Release();
    }
    data.*field = loaded;
    return true;
}

bool GIDataStore::LoadInputWorkspace(const char* folder, const Hash128& hash)
{
    return LoadSystemField(&RadiosityData::m_InputWorkspace, folder, hash);
}

bool GIDataStore::LoadVisibilityData(const char* folder, const Hash128& hash)
{
    return LoadSystemField(&RadiosityData::m_VisibilityData, folder, hash);
}

bool GIDataStore::LoadAlbedoWorkspaceMaterialData(const char* folder, const Hash128& hash)
{
    return LoadSystemField(&RadiosityData::m_AlbedoWorkspaceMaterialData, folder, hash);
}

bool GIDataStore::LoadSystemCore(const char* folder, const Hash128& hash)
{
    if (!LoadSystemField(&RadiosityData::m_RadSystemCore, folder, hash))
        return false;
    // The core is already stored at this point, so a failure removes the whole record, including
    // an input workspace or visibility data loaded earlier.
    if (!LoadSystemField(&RadiosityData::m_RGBXTexture, folder, hash) ||
        !LoadSystemField(&RadiosityData::m_ChartMap, folder, hash))
    {
        UnloadSystem(hash);
        return false;
    }
    m_PendingSystems.Insert(hash);
    return true;
}

bool GIDataStore::LoadProbeSet(const char* folder, const Hash128& hash)
{
    gikit::RadProbeSetCore* core = nullptr;
    if (!LoadGIDataBlock(core, folder, hash))
        return false;
    ProbeSetData& data = m_ProbeSets.try_emplace(hash, ProbeSetData{}).first->second;
    // An existing record is released before the new core goes in. If the positions then fail, the
    // probe set is gone altogether, not restored to its earlier state.
    data.Release();
    data.m_RadProbeSetCore = core;
    if (!LoadGIDataBlock(data.m_Positions, folder, hash))
    {
        UnloadProbeSet(hash);
        return false;
    }
    m_PendingProbeSets.Insert(hash);
    return true;
}

void GIDataStore::CommitPending()
{
    // The pending set is normalised before it is appended and cleared only afterwards, as clearing
    // first would lose the hashes.
    m_PendingSystems.Normalize();
    m_CommittedSystems.Append(m_PendingSystems);
    m_PendingSystems.Clear();
    m_PendingProbeSets.Normalize();
    m_CommittedProbeSets.Append(m_PendingProbeSets);
    m_PendingProbeSets.Clear();
}

void GIDataStore::UnloadSystem(const Hash128& hash)
{
    auto found = m_Systems.find(hash);
    if (found != m_Systems.end())
    {
        found->second.Release();
        m_Systems.erase(found);
    }
    m_CommittedSystems.Remove(hash);
    // Also removed from the pending set, so that a later CommitPending cannot commit a hash
    // without a record.
    m_PendingSystems.Remove(hash);
}

void GIDataStore::UnloadProbeSet(const Hash128& hash)
{
    auto found = m_ProbeSets.find(hash);
    if (found != m_ProbeSets.end())
    {
        found->second.Release();
        m_ProbeSets.erase(found);
    }
    m_CommittedProbeSets.Remove(hash);
    m_PendingProbeSets.Remove(hash);
}

void GIDataStore::RemoveSystemsNotIn(GIHashSet& wanted)
{
    dynamic_array<Hash128> added;
    dynamic_array<Hash128> removed;
    // The hashes to drop are collected first because UnloadSystem changes the committed set. Only
    // committed systems are compared, so pending ones stay: with A and B committed and only B
    // wanted, A is unloaded.
    m_CommittedSystems.Difference(wanted, added, removed);
    for (const Hash128& hash : removed)
        UnloadSystem(hash);
}

void GIDataStore::RemoveProbeSetsNotIn(GIHashSet& wanted)
{
    dynamic_array<Hash128> added;
    dynamic_array<Hash128> removed;
    m_CommittedProbeSets.Difference(wanted, added, removed);
    for (const Hash128& hash : removed)
        UnloadProbeSet(hash);
}

void GIDataStore::UnloadAll()
{
    // Released before the map is cleared, since the pointers cannot be reached afterwards.
    for (auto& entry : m_Systems)
        entry.second.Release();
    m_Systems.clear();
    for (auto& entry : m_ProbeSets)
        entry.second.Release();
    m_ProbeSets.clear();
    m_CommittedSystems.Clear();
    m_PendingSystems.Clear();
    m_CommittedProbeSets.Clear();
    m_PendingProbeSets.Clear();
}

// The pointer leads into the map's own node: loading or unloading other systems keeps it valid,
// unloading this one ends it.
RadiosityData* GIDataStore::FindSystem(const Hash128& hash)
{
    auto found = m_Systems.find(hash);
    return found != m_Systems.end() ? &found->second : nullptr;
}

ProbeSetData* GIDataStore::FindProbeSet(const Hash128& hash)
{
    auto found = m_ProbeSets.find(hash);
    return found != m_ProbeSets.end() ? &found->second : nullptr;
}
