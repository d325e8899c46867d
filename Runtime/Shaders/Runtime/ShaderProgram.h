#pragma once

#include <cstdint>
#include <vector>

#include <google/dense_hash_map>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/Keywords/ShaderKeywords.h"

class GpuProgram;

namespace Tintforge
{
// One variant of one program stage: its keywords, parameter table, vertex
// bindings and device program. The device program is created on the first
// selection; its code bytes are dropped once it compiled.
class SubProgram
{
public:
    SubProgram(int programType, const EngineString& source, PropertyNameIDSet* idSet);
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;
    ~SubProgram();

    // Compiles the device program unless there is one; a variant without a
    // program type has nothing to compile. A failed compile keeps the code
    // for the next try.
    void EnsureGpuProgram();
    void CreateDeviceProgramNow() { EnsureGpuProgram(); }

    int GetProgramType() const { return m_ProgramType; }
    const EngineString& GetSource() const { return m_Source; }
    const EngineString& GetShaderName() const { return m_ShaderName; }
    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    GpuProgramParamTable& GetParams() { return m_Params; }
    const GpuProgramParamTable& GetParams() const { return m_Params; }
    VertexChannelBindings& GetChannels() { return m_Channels; }
    const VertexChannelBindings& GetChannels() const { return m_Channels; }

    ShaderKeywordSet keywords;
    dynamic_array<uint8_t> code;

private:
    int m_ProgramType;
    EngineString m_Source;
    EngineString m_ShaderName;
    PropertyNameIDSet* m_IDSet; // the pass's, not owned
    GpuProgramParamTable m_Params;
    VertexChannelBindings m_Channels;
    GpuProgram* m_GpuProgram = nullptr;
};

struct KeywordSetHash
{
    size_t operator()(const ShaderKeywordSet& set) const
    {
        uint64_t h = set.bits[0] * 4097u + 0x7ED55D16u;
        h = (h ^ (h >> 19) ^ 0xC761C23Cu) * 33u + 0x165667B1u;
        return static_cast<size_t>(h);
    }
};

enum SubProgramStatus
{
    kSubProgramFound = 0,
    kSubProgramUnsupported = 2,
};

// The variants of one program stage of a pass, with the per-keyword-set
// selection cache. Reference counted; selected on one thread at a time.
class Program
{
public:
    // `stage` is the stage index (1 vertex, 2 fragment).
    Program(int variantCount, int stage);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void AddRef() { ++m_RefCount; }
    void Release();

    // Keeps the variant, or, when its device program is unusable (on a
    // device other than the null device), records its keyword set as
    // unsupported and deletes it.
    void AddSubProgram(SubProgram* variant);

    // The best variant for `requested` (cached); `chosen` gets its keyword
    // set. Status 2 when the chosen variant's program cannot run: both sets
    // are then recorded as unsupported and the caller selects again.
    SubProgram* FindSubProgram(const ShaderKeywordSet& requested, ShaderKeywordSet& chosen, int& status);
    // The position of the best variant for `requested` that is not in
    // `excluded`, or -1.
    int BestMatch(const ShaderKeywordSet& requested, const std::vector<ShaderKeywordSet>& excluded) const;
    void AddUnsupportedKeywords(const ShaderKeywordSet& set);
    // Destroys the variants whose keyword set is listed; empties the cache.
    void RemoveSubProgramsWithKeywords(const std::vector<ShaderKeywordSet>& sets);
    bool HasSubPrograms() const { return m_Changed && !m_SubPrograms.empty(); }
    void UpdateShadowFlag();
    bool HasShadowVariants() const { return m_ShadowVariants; }

    int GetStage() const { return m_Stage; }
    int GetProgramType() const { return m_Stage; }
    const std::vector<SubProgram*>& GetSubPrograms() const { return m_SubPrograms; }
    const std::vector<ShaderKeywordSet>& GetKeywordSets() const { return m_KeywordSets; }
    const std::vector<ShaderKeywordSet>& GetUnsupportedKeywords() const { return m_Unsupported; }
    size_t GetCacheSize() const { return m_Cache.size(); }
    bool UsesShadows() const { return m_ShadowVariants; }

    // Given by the shader at creation; -1 for none.
    int32_t gpuProgramID = -1;

private:
    ~Program();

    int m_RefCount = 1;
    std::vector<SubProgram*> m_SubPrograms;
    std::vector<ShaderKeywordSet> m_KeywordSets;
    google::dense_hash_map<ShaderKeywordSet, SubProgram*, KeywordSetHash> m_Cache;
    int m_Stage;
    std::vector<ShaderKeywordSet> m_Unsupported;
    bool m_Changed = false;
    bool m_ShadowVariants = false;
};

// Whether the current device counts every variant as usable (the null device).
bool IsNullDevice();
} // namespace Tintforge
