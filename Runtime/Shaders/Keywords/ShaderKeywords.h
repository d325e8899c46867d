#pragma once

#include <cstdint>

// Shader keywords ("SHADOWS_SCREEN", "FOG_LINEAR"...) by index 0 to 127 in one
// process-wide registry. The builtin keywords take indices 0 to 30 in a fixed
// order; other names take the next index when first asked for. Main thread only.
enum
{
    kMaxShaderKeywords = 128,
    kBuiltinShaderKeywordCount = 31,
};

// 128 bits: keyword index n is bit n % 64 of word n / 64.
struct ShaderKeywordSet
{
    uint64_t bits[2] = {0, 0};

    void Enable(int index) { bits[index / 64] |= uint64_t(1) << (index % 64); }
    bool IsEnabled(int index) const { return (bits[index / 64] >> (index % 64)) & 1; }
    void Reset() { bits[0] = bits[1] = 0; }
    bool operator==(const ShaderKeywordSet&) const = default;
};

void InitShaderKeywords();
void CleanupShaderKeywords();

// The index of a name, registering it when new. Past 128 names a new name
// logs the registry's warning once and answers 127.
int32_t GetShaderKeywordIndex(const char* name);
// The name of an index, or "" when no name has it.
const char* GetShaderKeywordName(int32_t index);
