#pragma once

#include <cstdint>
#include <utility>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Hashing/Hash128.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"

class ConvertingRead;
class PPtrRemap;
class StreamRead;
class StreamWrite;
class SwappedStreamRead;
class TypeTreeBuild;

// The settings that describe the build itself (game-manager slot 10): the
// scenes in build order and the level files they were written to, build-time
// feature switches, the content version, the graphics APIs in order of
// preference, and what the loaders compare files against: the hash recorded
// at build time for each native class and for each script. Both hash tables
// stay sorted by key so a lookup is a binary search.
//
// Main thread only; the tables are replaced as a whole.
class BuildSettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = 141;

    typedef std::pair<int32_t, Hash128> ClassHash;
    typedef std::pair<Hash128, Hash128> ScriptHash;

    BuildSettings(MemoryLabel label, CreationMode mode);
    ~BuildSettings() override;

    int GetClassID() const override { return kClassID; }
    // Names the level files after the scenes and packs the version.
    void AwakeAfterLoad(int awakeMode) override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    void TransferWrite(StreamWrite& transfer) override;
    void TransferRead(StreamRead& transfer) override;
    void TransferRemap(PPtrRemap&) override {}
    void TransferTypeTree(TypeTreeBuild& transfer) override;
    void TransferSwappedRead(SwappedStreamRead& transfer) override;
    void TransferConvertingRead(ConvertingRead& transfer) override;

    // The build index of the first scene whose file name, or whose path past
    // its first folder, equals the name without regard to ASCII case (both
    // without extension); -1 when none does.
    int GetSceneIndex(const char* name) const;
    // The level file of a build index ("level<index>"); empty outside the list.
    EngineString GetScenePath(int index) const;
    int GetSceneCount() const { return static_cast<int>(m_Scenes.size()); }
    const dynamic_array<EngineString>& GetScenes() const { return m_Scenes; }
    const dynamic_array<EngineString>& GetLevelNames() const { return m_LevelNames; }
    // Replaces the scene list and renames the level files after it.
    void SetScenes(const dynamic_array<EngineString>& scenes);
    const dynamic_array<EngineString>& GetPreloadedPlugins() const { return m_PreloadedPlugins; }

    const EngineString& GetVersion() const { return m_Version; }
    // Replaces the content version and its packed number.
    void SetVersion(const char* version);
    uint32_t GetVersionNumber() const { return m_VersionNumber; }
    const EngineString& GetAuthToken() const { return m_AuthToken; }
    // Device types in order of preference: 8 OpenGL ES 2, 11 OpenGL ES 3, 16 Metal.
    dynamic_array<int32_t>& GetGraphicsAPIs() { return m_GraphicsAPIs; }
    const dynamic_array<int32_t>& GetGraphicsAPIs() const { return m_GraphicsAPIs; }

    // Zero when the class has no recorded hash.
    Hash128 GetRuntimeClassHash(int32_t classID) const;
    // Keyed by the script's 16-byte ID; zero when the script has no recorded hash.
    Hash128 GetScriptHash(const Hash128& scriptID) const;

    // Replace a table; the entries are sorted here, a repeated key keeps its first entry.
    void SetRuntimeClassHashes(const ClassHash* entries, size_t count);
    void SetScriptHashes(const ScriptHash* entries, size_t count);

    static void RegisterClass();

    bool hasShadows;
    bool hasSoftShadows;
    bool hasLocalLightShadows;
    bool enableDynamicBatching;
    bool isDebugBuild;
    bool usesOnMouseEvents;
    bool hasClusterRendering;

private:
    void NameLevelFiles();

    dynamic_array<EngineString> m_Scenes;
    dynamic_array<EngineString> m_LevelNames;
    dynamic_array<EngineString> m_PreloadedPlugins;
    // Build-time switches the player reads and does not use, kept for writing
    // back: six before the shadow switches, one after them.
    uint8_t m_UnusedFlags[7];
    EngineString m_AuthToken;
    EngineString m_Version;
    uint32_t m_VersionNumber;
    dynamic_array<ClassHash> m_RuntimeClassHashes;
    dynamic_array<ScriptHash> m_ScriptHashes;
    dynamic_array<int32_t> m_GraphicsAPIs;
};

// The build settings in slot 10; null while none (or another class) is there.
BuildSettings* GetBuildSettingsPtr();
BuildSettings& GetBuildSettings();
