#include "Runtime/Player/Settings/BuildSettings.h"

#include <algorithm>

#include "Runtime/Files/AssetBundles/AssetBundleLoading.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"

namespace
{
// Scripts sort by the first then the second 64-bit half of their key.
bool ScriptKeyLess(const Hash128& a, const Hash128& b)
{
    return a.u64[0] != b.u64[0] ? a.u64[0] < b.u64[0] : a.u64[1] < b.u64[1];
}

template <class Entry, class Less>
void SortUnique(dynamic_array<Entry>& table, const Entry* entries, size_t count, Less less)
{
    table.assign(entries, entries + count);
    std::stable_sort(table.begin(), table.end(), [&](const Entry& a, const Entry& b) { return less(a.first, b.first); });
    auto last = std::unique(table.begin(), table.end(), [&](const Entry& a, const Entry& b) {
        return !less(a.first, b.first) && !less(b.first, a.first);
    });
    table.resize_uninitialized(static_cast<size_t>(last - table.begin()));
}

template <class Entry, class Key, class Less>
Hash128 Find(const dynamic_array<Entry>& table, const Key& key, Less less)
{
    auto it = std::lower_bound(table.begin(), table.end(), key,
                               [&](const Entry& entry, const Key& sought) { return less(entry.first, sought); });
    if (it == table.end() || less(key, it->first))
        return Hash128();
    return it->second;
}

bool ClassLess(int32_t a, int32_t b) { return a < b; }

// The bundle loader compares serialized files against these hashes; it sits
// below the player and reads them through this source.
Hash128 RuntimeClassHashOfBuild(int32_t classID)
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr ? settings->GetRuntimeClassHash(classID) : Hash128();
}

Hash128 ScriptHashOfBuild(const Hash128& scriptID)
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr ? settings->GetScriptHash(scriptID) : Hash128();
}

void InstallBuildTypeHashes(void*) { SetBuildTypeHashSource(BuildTypeHashSource{&RuntimeClassHashOfBuild, &ScriptHashOfBuild}); }
void RemoveBuildTypeHashes(void*) { SetBuildTypeHashSource(BuildTypeHashSource{nullptr, nullptr}); }

InitAndCleanupRegistration s_BuildSettingsRegistration(&InstallBuildTypeHashes, &RemoveBuildTypeHashes, 0);
} // namespace

BuildSettings::BuildSettings(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), m_RuntimeClassHashes(label), m_ScriptHashes(label)
{
}

BuildSettings::~BuildSettings() = default;

Hash128 BuildSettings::GetRuntimeClassHash(int32_t classID) const
{
    return Find(m_RuntimeClassHashes, classID, &ClassLess);
}

Hash128 BuildSettings::GetScriptHash(const Hash128& scriptID) const
{
    return Find(m_ScriptHashes, scriptID, &ScriptKeyLess);
}

void BuildSettings::SetRuntimeClassHashes(const ClassHash* entries, size_t count)
{
    SortUnique(m_RuntimeClassHashes, entries, count, &ClassLess);
}

void BuildSettings::SetScriptHashes(const ScriptHash* entries, size_t count)
{
    SortUnique(m_ScriptHashes, entries, count, &ScriptKeyLess);
}

BuildSettings* GetBuildSettingsPtr()
{
    return dynamic_cast<BuildSettings*>(GetGameManagerPtrFromSlot(kBuildSettingsSlot));
}

BuildSettings& GetBuildSettings()
{
    return static_cast<BuildSettings&>(GetGameManagerFromSlot(kBuildSettingsSlot));
}
