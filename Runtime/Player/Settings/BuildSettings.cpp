/*
 * Holds the build's scene list, feature flags, version and type hashes, stores them through one
 * Transfer template and answers lookups on them. Level file names and the version number are
 * derived, not stored, so SetScenes, SetVersion and AwakeAfterLoad rebuild them. Both hash tables
 * are sorted and freed of duplicate keys when they are set or read, because the lookups use binary
 * search. Start-up callbacks register the class and install the functions through which the bundle
 * loader reads the hashes.
 */
#include "Runtime/Player/Settings/BuildSettings.h"

#include <algorithm>

#include "Runtime/Files/AssetBundles/AssetBundleLoading.h"
#include "Runtime/Foundation/Runtime/StringUtility.h"
#include "Runtime/Foundation/Runtime/VersionNumber.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"

namespace
{
// Scripts sort by the first then the second 64-bit half of their key.
bool ScriptKeyLess(const Hash128& a, const Hash128& b)
{
    // The second half decides only between equal first halves: (1, 9) sorts before (2, 0).
    return a.u64[0] != b.u64[0] ? a.u64[0] < b.u64[0] : a.u64[1] < b.u64[1];
}

// The stable sort keeps entries with equal keys in input order and unique keeps the first of them,
// so the first one given wins: (5, A), (2, B), (5, C) becomes (2, B), (5, A).
template <class Entry, class Less>
void SortUnique(dynamic_array<Entry>& table, const Entry* entries, size_t count, Less less)
{
    // The entries must not lie inside the table itself, since assign overwrites it.
    table.assign(entries, entries + count);
    std::stable_sort(table.begin(), table.end(),
                     [&](const Entry& a, const Entry& b) { return less(a.first, b.first); });
    auto last = std::unique(table.begin(), table.end(),
                            [&](const Entry& a, const Entry& b)
                            { return !less(a.first, b.first) && !less(b.first, a.first); });
    table.resize_uninitialized(static_cast<size_t>(last - table.begin()));
}

// The order passed in has to be the one the table was sorted with, or the search can miss entries.
// An unknown key gives a default Hash128, not an error.
template <class Entry, class Key, class Less>
Hash128 Find(const dynamic_array<Entry>& table, const Key& key, Less less)
{
    auto it =
        std::lower_bound(table.begin(), table.end(), key,
                         [&](const Entry& entry, const Key& sought) { return less(entry.first, sought); });
    // lower_bound stops at the first entry not less than the key, which may be a larger one:
    // seeking 4 among 2, 5, 7 stops at 5, and less(4, 5) rejects it.
    if (it == table.end() || less(key, it->first))
        return Hash128();
    return it->second;
}

bool ClassLess(int32_t a, int32_t b)
{
    return a < b;
}

// The bundle loader compares serialized files against these hashes; it sits
// below the player and reads them through this source.
Hash128 RuntimeClassHashOfBuild(int32_t classID)
{
    // The settings are looked up on each call, so those loaded or replaced after the installation
    // are used.
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr ? settings->GetRuntimeClassHash(classID) : Hash128();
}

Hash128 ScriptHashOfBuild(const Hash128& scriptID)
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr ? settings->GetScriptHash(scriptID) : Hash128();
}

void InstallBuildTypeHashes(void*)
{
    InstallPlayerClassCallbacks(BuildSettings::kClassID, &BuildSettings::RegisterClass, nullptr, nullptr,
                                nullptr);
    SetBuildTypeHashSource(BuildTypeHashSource{&RuntimeClassHashOfBuild, &ScriptHashOfBuild});
}
void RemoveBuildTypeHashes(void*)
{
    // Withdraws the hash functions; the class callbacks installed at start-up are not touched
    // here.
    SetBuildTypeHashSource(BuildTypeHashSource{nullptr, nullptr});
}

InitAndCleanupRegistration s_BuildSettingsRegistration(&InstallBuildTypeHashes, &RemoveBuildTypeHashes, 0);

constexpr const char* kDefaultVersion = "1.6.0";

// Text after the last "/", cut at the last "." when one follows that "/".
std::string_view FileNameWithoutExtension(std::string_view path)
{
    // "Assets/Levels/Town.unity" gives "Town". The dot is sought in the name alone, so one in a
    // folder name is not taken for an extension.
    const size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

// The path without its extension and without everything up to and including
// its first "/"; empty for a path without "/".
std::string_view PathPastFirstFolder(std::string_view path)
{
    const size_t firstSlash = path.find('/');
    if (firstSlash == std::string_view::npos)
        return std::string_view();
    const size_t lastSlash = path.rfind('/');
    // "Assets/Levels/Town.unity" gives "Levels/Town". A dot before the last slash belongs to a
    // folder, and the path then runs to its end.
    const size_t dot = path.rfind('.');
    const size_t end = dot != std::string_view::npos && dot > lastSlash ? dot : path.size();
    return path.substr(firstSlash + 1, end - firstSlash - 1);
}

bool EqualsNoCase(std::string_view a, const char* b)
{
    // A string_view need not end in a null character, so the text is copied to get a C string for
    // the comparison.
    EngineString left(a.data(), a.size());
    return CompareStringNoCase(left.c_str(), b) == 0;
}
} // namespace

BuildSettings::BuildSettings(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), hasShadows(true), hasSoftShadows(true), hasLocalLightShadows(true),
      enableDynamicBatching(true), isDebugBuild(true), usesOnMouseEvents(true), hasClusterRendering(false),
      m_Scenes(label), m_LevelNames(label), m_PreloadedPlugins(label), m_UnusedFlags{},
      m_Version(kDefaultVersion), m_VersionNumber(VersionStringToNumber(kDefaultVersion)),
      m_RuntimeClassHashes(label), m_ScriptHashes(label), m_GraphicsAPIs(label)
{
}

BuildSettings::~BuildSettings() = default;

// The transfer carries neither the level names nor the version number, so both are derived once
// the stored fields have been read.
void BuildSettings::AwakeAfterLoad(int)
{
    NameLevelFiles();
    m_VersionNumber = VersionStringToNumber(m_Version.c_str());
}

// Keeps one name per scene at the same index, "level0", "level1" and so on, so an index into
// m_Scenes also fits GetScenePath.
void BuildSettings::NameLevelFiles()
{
    m_LevelNames.clear();
    for (size_t i = 0; i < m_Scenes.size(); ++i)
        m_LevelNames.push_back(FormatString("level%d", static_cast<int>(i)));
}

// Reading, writing and the type tree share this function, so the order, names and type strings
// here define the stored format. Moving or dropping a line changes how existing data is read.
template <class TransferFunction> void BuildSettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Scenes, "scenes");
    transfer.Transfer(m_PreloadedPlugins, "preloadedPlugins");
    static const char* const kUnusedFlagNames[7] = {"buildFlag0", "buildFlag1", "buildFlag2", "buildFlag3",
                                                    "buildFlag4", "buildFlag5", "buildFlag6"};
    // Six of the seven unused flags are stored here and the last one after hasLocalLightShadows;
    // they hold the positions of the fields around them.
    for (int i = 0; i < 6; ++i)
        transfer.TransferWithTypeString(m_UnusedFlags[i], kUnusedFlagNames[i], "bool");
    transfer.Transfer(hasShadows, "hasShadows");
    transfer.Transfer(hasSoftShadows, "hasSoftShadows");
    transfer.Transfer(hasLocalLightShadows, "hasLocalLightShadows");
    transfer.TransferWithTypeString(m_UnusedFlags[6], kUnusedFlagNames[6], "bool");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(hasClusterRendering, "hasClusterRendering");
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Align();
    transfer.Transfer(m_AuthToken, "m_AuthToken");
    transfer.Align();
    transfer.TransferWithTypeString(m_RuntimeClassHashes, "runtimeClassHashes", "map");
    transfer.TransferWithTypeString(m_ScriptHashes, "scriptHashes", "map");
    transfer.Transfer(m_GraphicsAPIs, "m_GraphicsAPIs");
    if constexpr (TransferFunction::kIsReading)
    {
        // Stored maps are sorted already; a damaged file must not break the searches.
        dynamic_array<ClassHash> classHashes(m_RuntimeClassHashes);
        // The setter assigns into the member, so it needs a separate copy as its source.
        SetRuntimeClassHashes(classHashes.data(), classHashes.size());
        dynamic_array<ScriptHash> scriptHashes(m_ScriptHashes);
        SetScriptHashes(scriptHashes.data(), scriptHashes.size());
    }
}

// This and the four functions after it each bind the shared template to one transfer type, so a
// new field belongs in Transfer.
void BuildSettings::TransferWrite(StreamWrite& transfer)
{
    Transfer(transfer);
}
void BuildSettings::TransferRead(StreamRead& transfer)
{
    Transfer(transfer);
}
void BuildSettings::TransferTypeTree(TypeTreeBuild& transfer)
{
    Transfer(transfer);
}
void BuildSettings::TransferSwappedRead(SwappedStreamRead& transfer)
{
    Transfer(transfer);
}
void BuildSettings::TransferConvertingRead(ConvertingRead& transfer)
{
    Transfer(transfer);
}

// Every transfer kind, for callers that transfer the record directly.
template void BuildSettings::Transfer<StreamWrite>(StreamWrite&);
template void BuildSettings::Transfer<StreamRead>(StreamRead&);
template void BuildSettings::Transfer<PPtrRemap>(PPtrRemap&);
template void BuildSettings::Transfer<TypeTreeBuild>(TypeTreeBuild&);
template void BuildSettings::Transfer<SwappedStreamRead>(SwappedStreamRead&);
template void BuildSettings::Transfer<ConvertingRead>(ConvertingRead&);

// Compares without regard to case against the bare file name and the path past its first folder;
// the first match in build order wins. With "Assets/A/Town.unity" before "Assets/B/Town.unity",
// "Town" gives the first and "B/Town" the second.
int BuildSettings::GetSceneIndex(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (size_t i = 0; i < m_Scenes.size(); ++i)
    {
        const std::string_view path(m_Scenes[i].data(), m_Scenes[i].size());
        if (EqualsNoCase(FileNameWithoutExtension(path), name) ||
            EqualsNoCase(PathPastFirstFolder(path), name))
            return static_cast<int>(i);
    }
    return -1;
}

// Gives the level file's name, such as "level2", not the entry of m_Scenes; an index outside the
// list gives an empty string.
EngineString BuildSettings::GetScenePath(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_LevelNames.size()))
        return EngineString();
    return m_LevelNames[static_cast<size_t>(index)];
}

void BuildSettings::SetScenes(const dynamic_array<EngineString>& scenes)
{
    m_Scenes = scenes;
    // Without this GetScenePath would go on answering for the previous list.
    NameLevelFiles();
}

void BuildSettings::SetVersion(const char* version)
{
    // Null is stored as an empty version, and the number is derived again at once so that the two
    // agree.
    m_Version = version != nullptr ? version : "";
    m_VersionNumber = VersionStringToNumber(m_Version.c_str());
}

void BuildSettings::RegisterClass()
{
    // The base class has to be registered before a class that names it as its parent.
    RegisterBaseClassIfNeeded(GlobalGameManager::kClassID);
    RegisterObjectClass(kClassID, GlobalGameManager::kClassID, "BuildSettings", sizeof(BuildSettings),
                        &ProduceObjectOfClass<BuildSettings>, false);
}

Hash128 BuildSettings::GetRuntimeClassHash(int32_t classID) const
{
    return Find(m_RuntimeClassHashes, classID, &ClassLess);
}

Hash128 BuildSettings::GetScriptHash(const Hash128& scriptID) const
{
    return Find(m_ScriptHashes, scriptID, &ScriptKeyLess);
}

// Replaces the whole table. The input may be unsorted and may repeat a class.
void BuildSettings::SetRuntimeClassHashes(const ClassHash* entries, size_t count)
{
    SortUnique(m_RuntimeClassHashes, entries, count, &ClassLess);
}

void BuildSettings::SetScriptHashes(const ScriptHash* entries, size_t count)
{
    SortUnique(m_ScriptHashes, entries, count, &ScriptKeyLess);
}

// Null when the slot is empty or holds a manager of another class.
BuildSettings* GetBuildSettingsPtr()
{
    return dynamic_cast<BuildSettings*>(GetGameManagerPtrFromSlot(kBuildSettingsSlot));
}

// The cast is not checked, so the slot has to hold a BuildSettings; where that is uncertain,
// GetBuildSettingsPtr is the one to call.
BuildSettings& GetBuildSettings()
{
    return static_cast<BuildSettings&>(GetGameManagerFromSlot(kBuildSettingsSlot));
}
