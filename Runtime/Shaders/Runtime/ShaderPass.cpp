/*
 * Turns a parsed pass into device calls: it picks one subprogram per stage for the current
 * keywords, gathers their parameter values, and binds them with blend, depth, raster and stencil
 * states. Programs are installed first, then Finalize or PrepareStateProperties collects the
 * property ids the states depend on, and only then can ApplyPass tell whether the caller's state
 * key will do. Device states are built once per key and kept in the pass's cache. Keyword sets
 * found unsupported while selecting are shared among all stages and pruned from them. Grab passes
 * take a separate route that copies the target into a texture and publishes it as a property. The
 * service hooks, grab textures and scratch buffer are shared by all passes and used without
 * locking.
 */
#include "Runtime/Shaders/Runtime/ShaderPass.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Hashing/MurmurHash.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Runtime/StringUtility.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgram.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Shaders/Parser/ShaderParser.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Shaders/PropertyLookup/ShaderPropertyLookup.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Runtime/ShaderProgram.h"

namespace Tintforge
{
namespace
{
// The index of a name is the mode number ResolveLightMode stores, so the order here must match the
// light mode constants; FORWARDBASE, for one, gives 4.
const char* const kLightModeNames[kPassLightModeCount] = {
    "ALWAYS",      "VERTEX",       "VERTEXLM",     "VERTEXLMRGBM",    "FORWARDBASE", "FORWARDADD",
    "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR", "DEFERRED",    "META",
};
const uint32_t kStateHashSeed = 0x9747B28C;
// Counts restarts of the selection loop: ten are allowed, and the eleventh unsupported result
// makes the selection fail.
const int kMaxSelectionRetries = 10;

// Hooks written through GetPassApplyServices. Any of them may be null, so each is tested before it
// is called.
PassApplyServices s_Services;

struct NamedGrab
{
    int32_t nameID;
    void* texture;
};
// Texture of the latest grab without a name; the next such grab replaces it.
void* s_UnnamedGrab = nullptr;
// One texture per grab name, filled by the first pass that uses the name and reused by later ones
// until ReleaseGrabTextures or ResetGrabTextures empties the list.
dynamic_array<NamedGrab> s_NamedGrabs(kMemDynamicArray);

// Decides which ids count as state properties. An id with either of its two top bits set is left
// out: 5 passes, 0x40000005 does not.
bool IsOrdinaryName(int32_t id)
{
    return id != -1 && (static_cast<uint32_t>(id) & 0xC0000000u) == 0;
}

float ResolveValue(const ShaderStateValue& value, const ShaderPropertySheet* material,
                   const ShaderPropertySheet* global)
{
    // An id of -1 marks a literal from the shader text, which needs no property sheet.
    if (value.id == -1)
        return value.val;
    return FindFloatValue(material, global, value.id, nullptr);
}

int ResolveInt(const ShaderStateValue& value, const ShaderPropertySheet* material,
               const ShaderPropertySheet* global, int low, int high)
{
    // The fraction is dropped before clamping, so with a range of 0 to 10 a value of 3.9 gives 3
    // and 12 gives 10. The clamp also keeps the result within the narrow fields it is stored in.
    return std::clamp(static_cast<int>(ResolveValue(value, material, global)), low, high);
}

// A group is unset only if it holds the literals 8, 0, 0, 0. One that names a property counts as
// set, even when the property resolves to those same numbers.
bool IsGroupUnset(const ShaderStateValue (&group)[4])
{
    if (group[0].id != -1 || group[0].val != 8.0f)
        return false;
    for (int i = 1; i < 4; ++i)
        if (group[i].id != -1 || group[i].val != 0.0f)
            return false;
    return true;
}

// The values in the order state properties are collected.
template <typename State, typename Visit> void VisitStateValues(State& state, Visit visit)
{
    // The visiting order fixes the order of the collected ids, and ComputeShaderStateKey hashes
    // values in that order. The stencil reference is absent because ApplyPass resolves it on each
    // call and passes it to the device separately, outside the cached states.
    for (auto* value : {&state.srcBlend, &state.destBlend, &state.srcBlendAlpha, &state.destBlendAlpha,
                        &state.colorMask, &state.alphaToMask, &state.blendOp, &state.blendOpAlpha,
                        &state.zWrite, &state.zTest, &state.culling, &state.offsetUnits, &state.offsetFactor,
                        &state.stencilReadMask, &state.stencilWriteMask})
        visit(*value);
    for (auto& group : state.stencilOp)
        for (auto& value : group)
            visit(value);
}

// Appends at the end rather than sorting, so ids keep the order in which they were first seen.
void AddUnique(std::vector<int32_t>& list, int32_t id)
{
    if (std::find(list.begin(), list.end(), id) == list.end())
        list.push_back(id);
}

void AddUniqueSet(std::vector<ShaderKeywordSet>& list, const ShaderKeywordSet& set)
{
    if (std::find(list.begin(), list.end(), set) == list.end())
        list.push_back(set);
}

bool BlendSupported(const GfxBlendState& blend, const GraphicsCaps& caps)
{
    const int src = blend.srcBlend, dst = blend.dstBlend, op = blend.blendOp, opAlpha = blend.blendOpAlpha;
    if ((src == 3 || src == 6 || dst == 2 || dst == 4) && !caps.hasBlendColorFactors)
        return false;
    if (!caps.hasSeparateAlphaBlend &&
        (blend.srcBlendAlpha != src || blend.dstBlendAlpha != dst || opAlpha != op))
        return false;
    // True when neither operation lies in the range or the device has the feature. With colour
    // operation 0 and alpha operation 3, a device lacking min/max blending is refused because of
    // the alpha operation alone.
    auto needs = [&](int low, int high, bool have)
    { return !((op >= low && op <= high) || (opAlpha >= low && opAlpha <= high)) || have; };
    if (!needs(1, 2, caps.hasBlendSub) || !needs(3, 4, caps.hasBlendMinMax))
        return false;
    if (op >= 5 && op <= 20 && !caps.hasBlendLogicOps)
        return false;
    // Operations 21 to 35 must be the same for colour and alpha: 21 with an alpha operation of 0
    // is refused even where the feature exists.
    if (op >= 21 && op <= 35 && (!caps.hasBlendAdvanced || opAlpha != op))
        return false;
    // Covers the opposite case, such as colour operation 0 with alpha operation 21, which the
    // check above does not reach.
    if (opAlpha >= 21 && opAlpha <= 35 && opAlpha != op)
        return false;
    return true;
}

// Values of the selected stages in one scratch buffer, reused from frame to frame.
dynamic_array<uint8_t>& ScratchValues()
{
    // Both ApplyPass and ValuesHash clear and refill this buffer, so pointers into it hold only
    // until the next call of either.
    static dynamic_array<uint8_t> s_Values(kMemTempAlloc);
    return s_Values;
}

// Appends the values of the selected stages to whatever the buffer already holds. It reports
// offsets rather than pointers because the buffer can move as later stages are added.
void PrepareStageValues(SubProgram* const selected[kShaderStateSlotCount],
                        const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                        dynamic_array<uint8_t>& buffer, size_t offsets[kShaderStateSlotCount])
{
    for (int stage = 0; stage < kShaderStateSlotCount; ++stage)
    {
        // SIZE_MAX marks a stage without a program; callers must test for it before using the
        // offset.
        offsets[stage] = SIZE_MAX;
        if (selected[stage] == nullptr || selected[stage]->GetGpuProgram() == nullptr)
            continue;
        GpuProgramParamTable& params = selected[stage]->GetParams();
        params.MakeReadyIfDirty();
        offsets[stage] = buffer.size();
        params.PrepareValues(material, global, buffer);
    }
}
} // namespace

PassApplyServices& GetPassApplyServices()
{
    return s_Services;
}

int32_t GrabTexturePropertyID()
{
    static const int32_t s_ID = FastPropertyName::LookupOrRegister("_GrabTexture");
    return s_ID;
}

void InsertPropertyID(PropertyNameIDSet& set, int32_t id)
{
    // The set must already be sorted, and the insertion keeps it sorted and free of duplicates:
    // adding 5 to {2, 7} gives {2, 5, 7}, and adding 7 changes nothing.
    auto position = std::lower_bound(set.begin(), set.end(), id);
    if (position == set.end() || *position != id)
        set.insert(position, id);
}

// Gives back the reference InstallProgram took for each filled slot.
ShaderState::~ShaderState()
{
    for (Program*& program : programs)
    {
        if (program != nullptr)
            program->Release();
        program = nullptr;
    }
}

// Puts a program in a stage slot and holds a reference to it. A slot out of range is ignored,
// while a null or empty program leaves the slot as it was and marks the whole state unusable.
void ShaderState::InstallProgram(int slot, Program* program)
{
    if (slot < 0 || slot >= kShaderStateSlotCount)
        return;
    if (program == nullptr || !program->HasSubPrograms())
    {
        unusable = true;
        return;
    }
    // The program's unsupported sets are copied to the state so that PruneUnsupported can remove
    // them from the other stages too.
    for (const ShaderKeywordSet& set : program->GetUnsupportedKeywords())
        AddUniqueSet(unsupported, set);
    // The new reference is taken before the old one is released, so installing the program already
    // in the slot cannot destroy it.
    program->AddRef();
    if (programs[slot] != nullptr)
        programs[slot]->Release();
    programs[slot] = program;
    program->UpdateShadowFlag();
}

// Removes the collected keyword sets from all stages, whichever stage reported them. A stage left
// with no subprograms makes the state unusable.
void ShaderState::PruneUnsupported()
{
    if (unsupported.empty())
        return;
    for (Program* program : programs)
    {
        if (program == nullptr)
            continue;
        program->RemoveSubProgramsWithKeywords(unsupported);
        if (program->GetSubPrograms().empty())
            unusable = true;
    }
}

// Has no default values to consult, so a single property reference is enough to make the state
// property dependent. PrepareStateProperties makes the finer decision.
void ShaderState::Finalize()
{
    statePropertyIDs.clear();
    VisitStateValues(*this,
                     [this](const ShaderStateValue& value)
                     {
                         if (IsOrdinaryName(value.id))
                             AddUnique(statePropertyIDs, value.id);
                     });
    propertyDependent = !statePropertyIDs.empty();
    finalized = true;
}

// Collects the ids afresh and merges them into the shader-wide list. The state is property
// dependent only if a referenced property lacks a float default, or if there are no defaults at
// all; otherwise ApplyPass relies on the key its caller supplies.
void ShaderState::PrepareStateProperties(const ShaderPropertySheet* defaults,
                                         std::vector<int32_t>& shaderWide)
{
    statePropertyIDs.clear();
    propertyDependent = false;
    VisitStateValues(*this,
                     [&](const ShaderStateValue& value)
                     {
                         if (!IsOrdinaryName(value.id))
                             return;
                         AddUnique(statePropertyIDs, value.id);
                         if (defaults == nullptr || defaults->FindOffset(kShaderPropFloat, value.id) == -1)
                             propertyDependent = true;
                     });
    for (int32_t id : statePropertyIDs)
        AddUnique(shaderWide, id);
    finalized = true;
}

bool ShaderState::HasShadowVariants() const
{
    for (const Program* program : programs)
        if (program != nullptr && program->HasShadowVariants())
            return true;
    return false;
}

// Fills only the four descriptions of the entry; the key and the device objects are left to
// EnsureRenderStates. IsSupported relies on this to examine blending without a device.
void ShaderState::ResolveStates(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                                ShaderStateCacheEntry& entry) const
{
    GfxBlendState& blend = entry.blendDesc;
    blend.srcBlend = static_cast<uint8_t>(ResolveInt(srcBlend, material, global, 0, 10));
    blend.dstBlend = static_cast<uint8_t>(ResolveInt(destBlend, material, global, 0, 10));
    blend.srcBlendAlpha = static_cast<uint8_t>(ResolveInt(srcBlendAlpha, material, global, 0, 10));
    blend.dstBlendAlpha = static_cast<uint8_t>(ResolveInt(destBlendAlpha, material, global, 0, 10));
    blend.blendOp = static_cast<uint8_t>(ResolveInt(blendOp, material, global, 0, 35));
    blend.blendOpAlpha = static_cast<uint8_t>(ResolveInt(blendOpAlpha, material, global, 0, 35));
    blend.renderTargetWriteMask = static_cast<uint32_t>(ResolveInt(colorMask, material, global, 0, 15));
    blend.alphaToMask = ResolveValue(alphaToMask, material, global) != 0.0f ? 1 : 0;

    entry.depthDesc.depthWrite = ResolveValue(zWrite, material, global) != 0.0f ? 1 : 0;
    entry.depthDesc.depthFunc = static_cast<uint8_t>(ResolveInt(zTest, material, global, 0, 8));

    // Kept in a local because the choice of stencil groups below depends on it as well.
    const int cull = ResolveInt(culling, material, global, 0, 2);
    entry.rasterDesc.cullMode = cull;
    entry.rasterDesc.depthBias = static_cast<int32_t>(ResolveValue(offsetUnits, material, global));
    entry.rasterDesc.slopeScaledDepthBias = ResolveValue(offsetFactor, material, global);

    GfxStencilState& stencil = entry.stencilDesc;
    // These values stand for any face whose group is unset, since resolveGroup then writes
    // nothing.
    stencil = GfxStencilState{0, 255, 255, 8, 0, 0, 0, 8, 0, 0, 0};
    // Masks keep their low eight bits instead of being clamped, so 300 becomes 44 and not 255.
    stencil.readMask =
        static_cast<uint8_t>(static_cast<int>(ResolveValue(stencilReadMask, material, global)) & 0xFF);
    stencil.writeMask =
        static_cast<uint8_t>(static_cast<int>(ResolveValue(stencilWriteMask, material, global)) & 0xFF);
    const auto& shared = stencilOp[0];
    const auto& second = stencilOp[1];
    const auto& third = stencilOp[2];
    const ShaderStateValue(*front)[4] = &second;
    const ShaderStateValue(*back)[4] = &third;
    // A set first group replaces the per-face ones according to culling. Mode 0 uses it for both
    // faces, mode 1 for the back with the second group in front, and mode 2 for the front with the
    // third group at the back. If it is unset, the second group serves the front and the third the
    // back.
    if (!IsGroupUnset(shared))
    {
        front = cull == 1 ? &second : &shared;
        back = cull == 0 || cull == 1 ? &shared : &third;
    }
    auto resolveGroup =
        [&](const ShaderStateValue(&group)[4], uint8_t& func, uint8_t& pass, uint8_t& fail, uint8_t& zFail)
    {
        if (IsGroupUnset(group))
            return;
        func = static_cast<uint8_t>(ResolveInt(group[0], material, global, 0, 8));
        pass = static_cast<uint8_t>(ResolveInt(group[1], material, global, 0, 7));
        fail = static_cast<uint8_t>(ResolveInt(group[2], material, global, 0, 7));
        zFail = static_cast<uint8_t>(ResolveInt(group[3], material, global, 0, 7));
        // One set face is enough to turn the stencil on; the other then keeps the starting values.
        stencil.stencilEnable = 1;
    };
    resolveGroup(*front, stencil.stencilFuncFront, stencil.stencilPassOpFront, stencil.stencilFailOpFront,
                 stencil.stencilZFailOpFront);
    resolveGroup(*back, stencil.stencilFuncBack, stencil.stencilPassOpBack, stencil.stencilFailOpBack,
                 stencil.stencilZFailOpBack);
}

// The result points into the cache, which EnsureRenderStates appends to, so look entries up after
// that call rather than before it.
const ShaderStateCacheEntry* ShaderState::FindEntry(uint32_t key) const
{
    for (const ShaderStateCacheEntry& entry : stateCache)
        if (entry.key == key)
            return &entry;
    return nullptr;
}

// A known key returns its entry without looking at the sheets, so the key must stand for the
// values they would give. For a new key the values are resolved and cached.
const ShaderStateCacheEntry& ShaderState::EnsureRenderStates(uint32_t key,
                                                             const ShaderPropertySheet* material,
                                                             const ShaderPropertySheet* global)
{
    if (const ShaderStateCacheEntry* found = FindEntry(key))
        return *found;
    ShaderStateCacheEntry entry;
    entry.key = key;
    ResolveStates(material, global, entry);
    // Without a device the entry still records the descriptions, which is all IsSupported reads.
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        entry.blend = device.CreateBlendState(entry.blendDesc);
        entry.depth = device.CreateDepthState(entry.depthDesc);
        entry.raster = device.CreateRasterState(entry.rasterDesc);
        entry.stencil = device.CreateStencilState(entry.stencilDesc);
    }
    stateCache.push_back(entry);
    return stateCache.back();
}

// Hashes the resolved floats in the order of the ids, so the same ids in another order generally
// give another key. An empty list gives 0.
uint32_t ComputeShaderStateKey(const std::vector<int32_t>& ids, const ShaderPropertySheet* material,
                               const ShaderPropertySheet* global)
{
    if (ids.empty())
        return 0;
    // Up to 64 values stay on the stack; with 65 or more the vector holds them all.
    float values[64];
    std::vector<float> more;
    float* out = values;
    if (ids.size() > 64)
    {
        more.resize(ids.size());
        out = more.data();
    }
    for (size_t i = 0; i < ids.size(); ++i)
        out[i] = FindFloatValue(material, global, ids[i], nullptr);
    return MurmurHash2A(out, ids.size() * sizeof(float), kStateHashSeed);
}

Pass::Pass(int type) : m_Type(type) {}

// The pass deletes itself with the last reference, so a caller must not touch it after giving up
// its own.
void Pass::Release()
{
    if (--m_RefCount == 0)
        delete this;
}

// Derives the light mode and the soft vegetation flag from the tags. Tags hold ids, so the text is
// fetched by name before it is compared.
void Pass::ResolveLightMode()
{
    // This stays in force when the tag is missing or its text matches no known name; the latter
    // also logs an error.
    m_LightMode = kPassAlways;
    auto found = tags.find(kShaderTagLightMode);
    if (found != tags.end())
    {
        const char* value = GetShaderTagName(found->second);
        int mode = 0;
        // Case is ignored, so "ForwardBase" stops at 4. Reaching kPassLightModeCount means no name
        // matched.
        while (mode < kPassLightModeCount && CompareStringNoCase(value, kLightModeNames[mode]) != 0)
            ++mode;
        if (mode < kPassLightModeCount)
            m_LightMode = mode;
        else
        {
            EngineString message("Invalid lightMode: ");
            message += value;
            ErrorString(message.c_str());
        }
    }
    auto options = tags.find(kShaderTagRequireOptions);
    if (options != tags.end())
    {
        // Upper-casing a copy makes the search ignore case, and the option may stand anywhere in
        // the text. Without the tag the flag keeps its earlier value.
        EngineString upper(GetShaderTagName(options->second));
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        m_SoftVegetation = upper.find("SOFTVEGETATION") != EngineString::npos ? 1 : 0;
    }
}

// Slots 1 and 2, vertex and fragment, must both be filled in a normal pass, and its blending must
// suit the device. Grab passes need only render texture support, and a use that was never resolved
// always fails.
bool Pass::IsSupported() const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (m_Type == kPassUnresolvedUse)
        return false;
    if (m_Type == kPassGrab)
        return caps.renderTextures && caps.npotRenderTextureLevel > 0;
    if (state.programs[1] == nullptr)
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Pass '%s' has no vertex shader\n", GetCurrentShaderName().c_str(),
                     name.c_str());
        return false;
    }
    if (state.programs[2] == nullptr)
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Pass '%s' has no fragment shader\n", GetCurrentShaderName().c_str(),
                     name.c_str());
        return false;
    }
    if (state.unusable)
        return false;
    ShaderStateCacheEntry resolved;
    const GfxBlendState* blend = nullptr;
    // Blending is judged by the first cached entry if there is one. Otherwise it is resolved
    // without any sheets into a temporary entry, which is not cached.
    if (!state.stateCache.empty())
        blend = &state.stateCache.front().blendDesc;
    else
    {
        state.ResolveStates(nullptr, nullptr, resolved);
        blend = &resolved.blendDesc;
    }
    return BlendSupported(*blend, caps);
}

// Fills one subprogram per stage and returns true, or returns false with the error pass's
// subprograms in their place. Entries may be null either way, so callers must test them.
bool Pass::SelectSubPrograms(const ShaderKeywordSet& keywords, SubProgram* selected[kShaderStateSlotCount],
                             void* shader)
{
    int retries = 0;
    bool failed = false;
    for (int stage = 0; stage < kShaderStateSlotCount; ++stage)
    {
        selected[stage] = nullptr;
        Program* program = state.programs[stage];
        if (program == nullptr)
            continue;
        ShaderKeywordSet chosen;
        int status = kSubProgramFound;
        selected[stage] = program->FindSubProgram(keywords, chosen, status);
        if (status != kSubProgramUnsupported)
            continue;
        // Every stage learns of the failure, for both the requested and the chosen set, so that
        // the next round cannot pair a replacement in one stage with the refused variant in
        // another.
        for (Program* other : state.programs)
        {
            if (other == nullptr)
                continue;
            other->AddUnsupportedKeywords(keywords);
            other->AddUnsupportedKeywords(chosen);
        }
        // Stages already picked may no longer fit, so all are dropped. Setting the stage to -1
        // lets the loop's increment restart at 0.
        std::fill(selected, selected + kShaderStateSlotCount, nullptr);
        if (++retries > kMaxSelectionRetries)
            failed = true;
        else
            stage = -1;
    }
    // Pruning waits until the loop is done, then records what the programs learned in the state.
    // It may empty a stage, which counts as failure even if the selection itself succeeded.
    if (retries > 0)
    {
        for (const Program* program : state.programs)
            if (program != nullptr)
                for (const ShaderKeywordSet& set : program->GetUnsupportedKeywords())
                    AddUniqueSet(state.unsupported, set);
        state.PruneUnsupported();
        failed = failed || state.unusable;
    }
    // A fragment program of kind 6 is not accepted without a vertex subprogram beside it.
    if (selected[1] == nullptr && selected[2] != nullptr && selected[2]->GetGpuProgram() != nullptr &&
        selected[2]->GetGpuProgram()->m_Kind == 6)
        failed = true;
    if (!failed)
        return true;

    // The error pass supplies the first subprogram of each stage whatever the keywords are.
    // Without such a pass all stages stay null.
    Pass* errorPass = s_Services.errorShaderPass != nullptr ? s_Services.errorShaderPass() : nullptr;
    for (int stage = 0; stage < kShaderStateSlotCount; ++stage)
    {
        selected[stage] = nullptr;
        Program* program = errorPass != nullptr ? errorPass->state.programs[stage] : nullptr;
        if (program == nullptr || program->GetSubPrograms().empty())
            continue;
        selected[stage] = program->GetSubPrograms().front();
        selected[stage]->EnsureGpuProgram();
    }
    // The second argument tells the hook whether an unsupported variant was met during selection.
    if (s_Services.queueShaderForRepair != nullptr)
        s_Services.queueShaderForRepair(shader, retries > 0);
    return false;
}

// Binds programs, values and states, and returns the vertex channels of the selected subprogram.
// Null means a grab pass, a pass that cannot be drawn, no device, or no vertex subprogram.
const VertexChannelBindings* Pass::ApplyPass(uint32_t stateKey, const ShaderPropertySheet* material,
                                             ShaderPassContext& context, void* shader, int subShaderIndex)
{
    (void)subShaderIndex;
    if (m_Type == kPassGrab)
    {
        ApplyGrabPass(context);
        return nullptr;
    }
    if (m_Type != kPassNormal || !IsGfxDevice())
        return nullptr;

    SubProgram* selected[kShaderStateSlotCount];
    // The result can be ignored because a failure has already put the error subprograms, or nulls,
    // into the array.
    SelectSubPrograms(context.keywords, selected, shader);

    GfxDevice& device = GetGfxDevice();
    const ShaderPropertySheet* global = &context.properties;
    dynamic_array<uint8_t>& buffer = ScratchValues();
    buffer.clear();
    size_t offsets[kShaderStateSlotCount];
    PrepareStageValues(selected, material, global, buffer, offsets);
    const GpuProgram* gpuPrograms[kShaderStageCount] = {};
    const GpuProgramParamTable* params[kShaderStageCount] = {};
    const uint8_t* values[kShaderStageCount] = {};
    // Pointers into the buffer are taken only now, when it has stopped growing. Stages without a
    // program keep null in all three arrays.
    for (int stage = 0; stage < kShaderStateSlotCount && stage < kShaderStageCount; ++stage)
    {
        if (offsets[stage] == SIZE_MAX)
            continue;
        gpuPrograms[stage] = selected[stage]->GetGpuProgram();
        params[stage] = &selected[stage]->GetParams();
        values[stage] = buffer.data() + offsets[stage];
    }
    device.SetShadersFromProperties(gpuPrograms, params, values, material, global);

    uint32_t key = stateKey;
    // The caller's key does not cover properties without defaults, so a dependent pass hashes its
    // own ids and makes sure that entry exists before the lookup.
    if (state.propertyDependent)
    {
        key = ComputeShaderStateKey(state.statePropertyIDs, material, global);
        state.EnsureRenderStates(key, material, global);
    }
    const ShaderStateCacheEntry* entry = state.FindEntry(key);
    // An unknown key falls back to the first cached entry; only an empty cache leads to new states
    // being created here.
    if (entry == nullptr)
        entry = state.stateCache.empty() ? &state.EnsureRenderStates(key, material, global)
                                         : &state.stateCache.front();
    device.SetBlendState(entry->blend);
    device.SetDepthState(entry->depth);
    device.SetRasterState(entry->raster);
    const int stencilRef = static_cast<int>(ResolveValue(state.stencilRef, material, global));
    // With stencil off in the context, only the reference is updated and the bound stencil state
    // is left alone.
    if (context.stencil)
        device.SetStencilState(entry->stencil, stencilRef);
    else
        device.SetStencilRefBits(stencilRef);
    return selected[1] != nullptr ? &selected[1]->GetChannels() : nullptr;
}

// Hashes the pass address, the keywords and the stage values, so equal hashes suggest draws that
// can share one setup. The address makes the result meaningful only while the program runs and the
// pass lives. Other pass types select nothing and hash just the address and keywords.
uint32_t Pass::ValuesHash(const ShaderKeywordSet& keywords, const ShaderPropertySheet* material,
                          const ShaderPropertySheet* global, void* shader)
{
    SubProgram* selected[kShaderStateSlotCount] = {};
    if (m_Type == kPassNormal)
        SelectSubPrograms(keywords, selected, shader);
    dynamic_array<uint8_t>& buffer = ScratchValues();
    buffer.clear();
    const Pass* self = this;
    // The prefix is sized and written first because PrepareStageValues appends behind it.
    buffer.resize_uninitialized(sizeof(self) + sizeof(keywords));
    std::memcpy(buffer.data(), &self, sizeof(self));
    std::memcpy(buffer.data() + sizeof(self), &keywords, sizeof(keywords));
    size_t offsets[kShaderStateSlotCount];
    PrepareStageValues(selected, material, global, buffer, offsets);
    return MurmurHash2A(buffer.data(), buffer.size(), kStateHashSeed);
}

// Copies the current target into a texture and publishes it in the context's properties. Without a
// target, the needed hooks or a buffer it returns early and publishes nothing.
void Pass::ApplyGrabPass(ShaderPassContext& context)
{
    const PassApplyServices& services = s_Services;
    float width = 0.0f, height = 0.0f;
    bool hdr = false;
    if (services.grabTarget == nullptr || services.getTempBuffer == nullptr ||
        !services.grabTarget(width, height, hdr))
        return;
    // Adding one half rounds to the nearest pixel: 1279.6 gives 1280, where a plain cast would
    // give 1279.
    const int w = static_cast<int>(width + 0.5f);
    const int h = static_cast<int>(height + 0.5f);
    auto newTexture = [&]() -> void*
    {
        void* texture = services.getTempBuffer(w, h, 2, hdr ? 9 : 7, 1);
        if (texture != nullptr && services.setTextureName != nullptr)
            services.setTextureName(texture, "GrabPass Temp");
        return texture;
    };
    auto grab = [&](void* texture)
    {
        if (services.grabPixels != nullptr)
            services.grabPixels(texture);
    };
    void* texture = nullptr;
    if (grabTextureID == -1)
    {
        // An unnamed grab always copies anew, so the previous buffer goes back first. The pointer
        // is cleared before the request, so a failed one leaves nothing stale behind.
        if (s_UnnamedGrab != nullptr && services.releaseTempBuffer != nullptr)
            services.releaseTempBuffer(s_UnnamedGrab);
        s_UnnamedGrab = nullptr;
        texture = newTexture();
        if (texture == nullptr)
            return;
        s_UnnamedGrab = texture;
        grab(texture);
    }
    else
    {
        auto named = std::find_if(s_NamedGrabs.begin(), s_NamedGrabs.end(),
                                  [this](const NamedGrab& entry) { return entry.nameID == grabTextureID; });
        // A texture already grabbed under this name is published again without another copy, so
        // later passes see the picture as it was at the first grab.
        if (named != s_NamedGrabs.end() && named->texture != nullptr)
            texture = named->texture;
        else
        {
            // A failed request adds no entry, so the next pass with this name tries again.
            texture = newTexture();
            if (texture == nullptr)
                return;
            s_NamedGrabs.push_back(NamedGrab{grabTextureID, texture});
            grab(texture);
        }
    }
    if (services.setFilterMode != nullptr)
        services.setFilterMode(texture, 1);
    if (services.publishTexture != nullptr)
    {
        const float scale[2] = {1.0f, 1.0f};
        const float offset[2] = {0.0f, 0.0f};
        services.publishTexture(context.properties,
                                grabTextureID == -1 ? GrabTexturePropertyID() : grabTextureID, texture, scale,
                                offset);
    }
}

// Returns the buffers through the hook and forgets them; the next grab, named or not, then starts
// with a new buffer.
void ReleaseGrabTextures()
{
    if (s_Services.releaseTempBuffer != nullptr)
    {
        if (s_UnnamedGrab != nullptr)
            s_Services.releaseTempBuffer(s_UnnamedGrab);
        for (const NamedGrab& entry : s_NamedGrabs)
            if (entry.texture != nullptr)
                s_Services.releaseTempBuffer(entry.texture);
    }
    // The pointers are dropped even when no release hook is installed.
    s_UnnamedGrab = nullptr;
    s_NamedGrabs.clear();
}

// Forgets the textures without handing them back, unlike ReleaseGrabTextures, so it suits only
// buffers that need no release from here.
void ResetGrabTextures()
{
    s_UnnamedGrab = nullptr;
    s_NamedGrabs.clear();
}
} // namespace Tintforge
