#pragma once

#include <map>

#include "Runtime/Lighting/GI/GIHashSet.h"
#include "Runtime/Lighting/GI/RadiosityData.h"

// Everything loaded from the precomputed GI data files of the loaded scenes:
// per GI system its RadiosityData, per probe set its ProbeSetData, and the
// sets of systems and probe sets that are loaded. New loads wait in the
// pending sets until CommitPending. Systems and probe sets are named by
// their hash; `folder` is the scene's GI folder. Main thread.
class GIDataStore
{
public:
    GIDataStore() = default;
    ~GIDataStore();
    GIDataStore(const GIDataStore&) = delete;
    GIDataStore& operator=(const GIDataStore&) = delete;

    // One file each: on success the object goes into the system's record
    // (made on first use); on failure nothing changes.
    bool LoadInputWorkspace(const char* folder, const Hash128& hash);
    bool LoadVisibilityData(const char* folder, const Hash128& hash);
    bool LoadAlbedoWorkspaceMaterialData(const char* folder, const Hash128& hash);
    // The radiosity core, then the RGBX texture and the chart map; when
    // either of those fails the whole system is unloaded. Success makes the
    // system pending.
    bool LoadSystemCore(const char* folder, const Hash128& hash);
    // The probe-set core, then the positions; when those fail the probe set
    // is unloaded. Success makes the probe set pending.
    bool LoadProbeSet(const char* folder, const Hash128& hash);

    // The pending systems and probe sets join the committed ones; the
    // pending sets are emptied and their storage freed.
    void CommitPending();

    void UnloadSystem(const Hash128& hash);
    void UnloadProbeSet(const Hash128& hash);
    // Unloads every committed system (probe set) not in the wanted set;
    // wanted ones that are not loaded are the caller's to load.
    void RemoveSystemsNotIn(GIHashSet& wanted);
    void RemoveProbeSetsNotIn(GIHashSet& wanted);
    void UnloadAll();

    RadiosityData* FindSystem(const Hash128& hash);
    ProbeSetData* FindProbeSet(const Hash128& hash);

    GIHashSet& GetCommittedSystems() { return m_CommittedSystems; }
    GIHashSet& GetPendingSystems() { return m_PendingSystems; }
    GIHashSet& GetCommittedProbeSets() { return m_CommittedProbeSets; }
    GIHashSet& GetPendingProbeSets() { return m_PendingProbeSets; }

private:
    template <class T>
    bool LoadSystemField(T* RadiosityData::*field, const char* folder, const Hash128& hash);

    GIHashSet m_CommittedSystems;
    GIHashSet m_PendingSystems;
    std::map<Hash128, RadiosityData, GIHashLess> m_Systems;
    GIHashSet m_CommittedProbeSets;
    GIHashSet m_PendingProbeSets;
    std::map<Hash128, ProbeSetData, GIHashLess> m_ProbeSets;
};
