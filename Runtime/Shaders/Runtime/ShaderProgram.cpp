/*
 * Holds the variants of one shader stage and picks, for a requested keyword set, the one that fits
 * best. A selection scores the keyword sets, compiles the winner on first use and caches the
 * answer. A winner that cannot run is listed as unsupported instead, so the next selection passes
 * it over. Variants and their keyword sets sit in two parallel vectors that must change together,
 * while the cache holds plain pointers into the first.
 */
#include "Runtime/Shaders/Runtime/ShaderProgram.h"

#include <bit>
#include <climits>

#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgram.h"
#include "Runtime/Shaders/Parser/ShaderParser.h"

namespace Tintforge
{
namespace
{
// "SHADOWS_DEPTH", "SHADOWS_SCREEN" and "SHADOWS_CUBE" have fixed indices.
const uint64_t kShadowKeywordMask = (uint64_t(1) << 6) | (uint64_t(1) << 7) | (uint64_t(1) << 8);

// A keyword the variant has but the request lacks costs as much as sixteen matches gain. For a
// request of A and C, a variant with A and B scores 1 - 16 = -15 and loses to a variant without
// keywords, which scores 0.
int Score(const ShaderKeywordSet& variant, const ShaderKeywordSet& requested)
{
    int matched = std::popcount(variant.bits[0] & requested.bits[0]) +
                  std::popcount(variant.bits[1] & requested.bits[1]);
    int missing = std::popcount(variant.bits[0] & ~requested.bits[0]) +
                  std::popcount(variant.bits[1] & ~requested.bits[1]);
    return matched - 16 * missing;
}

void DestroyGpuProgramOf(GpuProgram* program)
{
    if (IsGfxDevice())
        GetGfxDevice().DestroyGpuProgram(program);
    else
        delete program;
}
} // namespace

// Without a device this is false, so callers then judge a variant by its program alone.
bool IsNullDevice()
{
    return IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererUnsupported;
}

// The shader name is captured here because compiling happens later, when another shader may be the
// current one.
SubProgram::SubProgram(int programType, const EngineString& source, PropertyNameIDSet* idSet)
    : code(kMemShader), m_ProgramType(programType), m_Source(source), m_ShaderName(GetCurrentShaderName()),
      m_IDSet(idSet)
{
}

SubProgram::~SubProgram()
{
    if (m_GpuProgram != nullptr)
        DestroyGpuProgramOf(m_GpuProgram);
}

void SubProgram::EnsureGpuProgram()
{
    if (m_GpuProgram != nullptr || m_ProgramType <= 0 || !IsGfxDevice())
        return;
    const uint8_t* bytes = code.data();
    size_t size = code.size();
    // Without code bytes, the source text itself is handed to the device.
    if (size == 0)
    {
        bytes = reinterpret_cast<const uint8_t*>(m_Source.data());
        size = m_Source.size();
    }
    GfxDevice& device = GetGfxDevice();
    CreateGpuProgramOutput output;
    output.names = m_IDSet;
    output.shaderName = m_ShaderName.c_str();
    m_GpuProgram = device.CreateGpuProgram(m_ProgramType, bytes, size, output);
    if (m_GpuProgram != nullptr)
        device.SetGpuProgramDebugName(m_GpuProgram, m_ShaderName.c_str());
    if (output.params != nullptr)
        m_Params = *output.params;
    if (output.channels != nullptr)
        m_Channels = *output.channels;
    if (m_GpuProgram != nullptr)
    {
        // Swapping with an empty local array frees the bytes when the block ends. From here on the
        // source and the shader name read as empty too.
        dynamic_array<uint8_t> released(kMemShader);
        code.swap(released);
        m_Source.clear();
        m_Source.shrink_to_fit();
        m_ShaderName.clear();
    }
}

Program::Program(int variantCount, int stage) : m_Stage(stage)
{
    const size_t count = static_cast<size_t>(variantCount > 0 ? variantCount : 0);
    m_SubPrograms.reserve(count);
    m_KeywordSets.reserve(count);
    ShaderKeywordSet empty;
    // The hash map marks free buckets with this key, so it must be set before the first insert,
    // and a request equal to it must never reach the cache.
    empty.bits[0] = ~uint64_t(0);
    m_Cache.set_empty_key(empty);
    m_Cache.resize(16);
}

Program::~Program()
{
    for (SubProgram* variant : m_SubPrograms)
        delete variant;
}

void Program::Release()
{
    if (--m_RefCount == 0)
        delete this;
}

void Program::AddSubProgram(SubProgram* variant)
{
    m_Changed = true;
    GpuProgram* gpu = variant->GetGpuProgram();
    // A variant not compiled yet has no program to judge; it is kept and tested when first
    // selected. Its keywords must be final by now, since they are copied into the parallel vector.
    if (gpu == nullptr || gpu->IsSupported() || IsNullDevice())
    {
        m_SubPrograms.push_back(variant);
        m_KeywordSets.push_back(variant->keywords);
        return;
    }
    AddUnsupportedKeywords(variant->keywords);
    delete variant;
}

int Program::BestMatch(const ShaderKeywordSet& requested, const std::vector<ShaderKeywordSet>& excluded) const
{
    int best = -1;
    int bestScore = INT_MIN;
    for (size_t i = 0; i < m_KeywordSets.size(); ++i)
    {
        const ShaderKeywordSet& set = m_KeywordSets[i];
        int score = Score(set, requested);
        // Only a strictly higher score replaces the best, so the earliest variant wins a tie.
        // Excluded sets leave the best score untouched and cannot hide a weaker usable one.
        if (score <= bestScore)
            continue;
        bool isExcluded = false;
        for (const ShaderKeywordSet& other : excluded)
            isExcluded = isExcluded || other == set;
        if (isExcluded)
            continue;
        best = static_cast<int>(i);
        bestScore = score;
    }
    return best;
}

SubProgram* Program::FindSubProgram(const ShaderKeywordSet& requested, ShaderKeywordSet& chosen, int& status)
{
    status = kSubProgramFound;
    chosen = requested;
    if (gpuProgramID == -1 && m_SubPrograms.empty())
        return nullptr;
    auto cached = m_Cache.find(requested);
    if (cached != m_Cache.end())
    {
        // A cached null means that no variant was left to choose; the chosen set then stays the
        // requested one.
        if (cached->second != nullptr)
            chosen = cached->second->keywords;
        return cached->second;
    }
    SubProgram* result = nullptr;
    int index = BestMatch(requested, m_Unsupported);
    if (index >= 0)
    {
        result = m_SubPrograms[static_cast<size_t>(index)];
        chosen = m_KeywordSets[static_cast<size_t>(index)];
        result->EnsureGpuProgram();
        GpuProgram* gpu = result->GetGpuProgram();
        if (!((gpu != nullptr && gpu->IsSupported()) || IsNullDevice()))
        {
            // This failure is not cached. Listing the chosen set makes the next call's BestMatch
            // move on to another variant.
            AddUnsupportedKeywords(requested);
            AddUnsupportedKeywords(chosen);
            m_Changed = true;
            status = kSubProgramUnsupported;
            return result;
        }
    }
    m_Cache.insert(std::make_pair(requested, result));
    return result;
}

void Program::AddUnsupportedKeywords(const ShaderKeywordSet& set)
{
    for (const ShaderKeywordSet& listed : m_Unsupported)
        if (listed == set)
            return;
    m_Unsupported.push_back(set);
}

void Program::RemoveSubProgramsWithKeywords(const std::vector<ShaderKeywordSet>& sets)
{
    // The cache may point to variants deleted below, so it is emptied first.
    m_Cache.clear();
    for (size_t i = 0; i < m_SubPrograms.size();)
    {
        bool listed = false;
        for (const ShaderKeywordSet& set : sets)
            listed = listed || set == m_KeywordSets[i];
        if (!listed)
        {
            ++i;
            continue;
        }
        delete m_SubPrograms[i];
        // The last variant fills the gap and the index stays put, so the moved one is tested next:
        // removing A from A, B, C leaves C, B. This can change which variant wins a tie.
        m_SubPrograms[i] = m_SubPrograms.back();
        m_KeywordSets[i] = m_KeywordSets.back();
        m_SubPrograms.pop_back();
        m_KeywordSets.pop_back();
    }
}

void Program::UpdateShadowFlag()
{
    // The flag is recomputed from the sets held now and goes stale when variants are added or
    // removed until this runs again.
    m_ShadowVariants = false;
    for (const ShaderKeywordSet& set : m_KeywordSets)
        m_ShadowVariants = m_ShadowVariants || (set.bits[0] & kShadowKeywordMask) != 0;
}
} // namespace Tintforge
