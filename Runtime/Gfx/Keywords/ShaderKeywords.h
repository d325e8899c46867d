#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"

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
    void Disable(int index) { bits[index / 64] &= ~(uint64_t(1) << (index % 64)); }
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

// The set of the space-separated names in `text` (byte 32 only separates;
// empty tokens are skipped), registering new names. Allocates nothing for
// texts under about 2 KB.
ShaderKeywordSet ShaderKeywordSetFromString(const char* text);
ShaderKeywordSet ShaderKeywordSetFromString(const EngineString& text);

using KeywordNames = dynamic_array<EngineString>;
// The names of the set bits, sorted by bytes.
void ShaderKeywordSetToNames(const ShaderKeywordSet& set, KeywordNames& names);
// The sorted names joined by single spaces.
void ShaderKeywordSetToString(const ShaderKeywordSet& set, EngineString& text);
void JoinKeywordNames(const KeywordNames& names, EngineString& text);
void SortAndJoinKeywordNames(const KeywordNames& names, EngineString& text);
