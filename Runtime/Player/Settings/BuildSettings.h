#pragma once

#include <cstdint>
#include <utility>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Hashing/Hash128.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"

// The settings that describe the build itself (game-manager slot 10). This
// holds what the loaders compare files against: the hash recorded at build
// time for each native class and for each script. Both tables stay sorted by
// key so a lookup is a binary search.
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

    // Zero when the class has no recorded hash.
    Hash128 GetRuntimeClassHash(int32_t classID) const;
    // Keyed by the script's 16-byte ID; zero when the script has no recorded hash.
    Hash128 GetScriptHash(const Hash128& scriptID) const;

    // Replace a table; the entries are sorted here, a repeated key keeps its first entry.
    void SetRuntimeClassHashes(const ClassHash* entries, size_t count);
    void SetScriptHashes(const ScriptHash* entries, size_t count);

private:
    dynamic_array<ClassHash> m_RuntimeClassHashes;
    dynamic_array<ScriptHash> m_ScriptHashes;
};

// The build settings in slot 10; null while none (or another class) is there.
BuildSettings* GetBuildSettingsPtr();
BuildSettings& GetBuildSettings();
