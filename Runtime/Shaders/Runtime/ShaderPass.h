#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"
#include "Runtime/Gfx/Keywords/ShaderKeywords.h"
#include "Runtime/Shaders/Parser/ShaderTags.h"

class ShaderPropertySheet;
struct ShaderPassContext;
struct VertexChannelBindings;

namespace Tintforge
{
class Pass;
class Program;
class SubProgram;

enum PassType
{
    kPassNormal = 0,
    kPassUnresolvedUse = 1,
    kPassGrab = 2,
};

enum PassLightMode
{
    kPassAlways = 0,
    kPassVertex = 1,
    kPassVertexLM = 2,
    kPassVertexLMRGBM = 3,
    kPassForwardBase = 4,
    kPassForwardAdd = 5,
    kPassPrePassBase = 6,
    kPassPrePassFinal = 7,
    kPassShadowCaster = 8,
    kPassShadowCollector = 9,
    kPassDeferred = 10,
    kPassMeta = 11,
    kPassLightModeCount = 12,
};

enum ShaderStateSlot
{
    kShaderStateSlotCount = 6, // 1 vertex, 2 fragment, 0 and 3 to 5 the others
};

// A render-state value: a literal, or the property that holds it.
struct ShaderStateValue
{
    float val = 0.0f;
    int32_t id = -1;
};

// One cache entry of device states, by state key.
struct ShaderStateCacheEntry
{
    uint32_t key = 0;
    DeviceBlendState* blend = nullptr;
    DeviceDepthState* depth = nullptr;
    DeviceRasterState* raster = nullptr;
    DeviceStencilState* stencil = nullptr;
    GfxBlendState blendDesc{};
    GfxDepthState depthDesc{};
    GfxRasterState rasterDesc{};
    GfxStencilState stencilDesc{};
};

// The render state of a normal pass with its programs.
struct ShaderState
{
    std::vector<ShaderStateCacheEntry> stateCache;
    ShaderStateValue culling, offsetUnits, offsetFactor;
    ShaderStateValue srcBlend, destBlend, srcBlendAlpha, destBlendAlpha;
    ShaderStateValue colorMask, alphaToMask, blendOp, blendOpAlpha;
    ShaderStateValue zTest, zWrite;
    ShaderStateValue stencilRef, stencilReadMask{255.0f, -1}, stencilWriteMask{255.0f, -1};
    // (comparison, pass, fail, depth-fail): shared, second (front), third (back).
    ShaderStateValue stencilOp[3][4] = {
        {{8.0f, -1}, {}, {}, {}}, {{8.0f, -1}, {}, {}, {}}, {{8.0f, -1}, {}, {}, {}}};
    int32_t gpuProgramID = -1;
    Program* programs[kShaderStateSlotCount] = {};
    std::vector<ShaderKeywordSet> unsupported;
    bool unusable = false;
    // The property IDs that drive render-state values, in visiting order.
    std::vector<int32_t> statePropertyIDs;
    bool propertyDependent = false;
    bool finalized = false;

    ShaderState() = default;
    ShaderState(const ShaderState&) = delete;
    ShaderState& operator=(const ShaderState&) = delete;
    ~ShaderState();

    // Takes a reference to a program that has variants; one without makes
    // the state unusable.
    void InstallProgram(int slot, Program* program);
    void SetProgram(int slot, Program* program) { InstallProgram(slot, program); }
    // Removes the unsupported keyword sets' variants from every program.
    void PruneUnsupported();
    // Collects the property IDs of the values (every named one).
    void Finalize();
    // Collects the IDs of the values; the state depends on properties when
    // one of them is missing from the shader's defaults. New IDs are added
    // to `shaderWide`.
    void PrepareStateProperties(const ShaderPropertySheet* defaults, std::vector<int32_t>& shaderWide);
    bool HasShadowVariants() const;
    // Creates the device states for `key` unless cached.
    const ShaderStateCacheEntry& EnsureRenderStates(uint32_t key, const ShaderPropertySheet* material,
                                                    const ShaderPropertySheet* global);
    const ShaderStateCacheEntry* FindEntry(uint32_t key) const;
    // The device descriptions of the values.
    void ResolveStates(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                       ShaderStateCacheEntry& entry) const;
};
using PassState = ShaderState;

// 0 for no IDs; else MurmurHash2A of the listed float values.
uint32_t ComputeShaderStateKey(const std::vector<int32_t>& ids, const ShaderPropertySheet* material,
                               const ShaderPropertySheet* global);

// What applying a pass needs of the shader objects and of the render loops
// (cameras, render textures): installed by them, a null entry is skipped.
struct PassApplyServices
{
    // The first pass of the error shader's active subshader, or null.
    Pass* (*errorShaderPass)() = nullptr;
    // Queue `shader` for repair: into its unsupported-variant list when
    // `unsupportedVariants`, else into its broken-shader list.
    void (*queueShaderForRepair)(void* shader, bool unsupportedVariants) = nullptr;

    // Grab passes. The size of the grab (the active render texture's, else
    // the camera's pixel rectangle) and whether the camera renders HDR; false
    // without a current camera.
    bool (*grabTarget)(float& width, float& height, bool& hdr) = nullptr;
    void* (*getTempBuffer)(int width, int height, int depth, int format, int antiAliasing) = nullptr;
    void (*releaseTempBuffer)(void* texture) = nullptr;
    void (*setTextureName)(void* texture, const char* name) = nullptr;
    // Copies the camera's render rectangle into the texture and clears its
    // vertical UV flip.
    void (*grabPixels)(void* texture) = nullptr;
    void (*setFilterMode)(void* texture, int mode) = nullptr;
    void (*publishTexture)(ShaderPropertySheet& sheet, int32_t nameID, void* texture, const float scale[2],
                           const float offset[2]) = nullptr;
};
PassApplyServices& GetPassApplyServices();

// One pass of a subshader. Reference counted (a use pass shares the passes of
// another shader); main thread.
class Pass
{
public:
    explicit Pass(int type);
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    void AddRef() { ++m_RefCount; }
    void Release();

    int GetType() const { return m_Type; }
    // From the "LIGHTMODE" tag ("Invalid lightMode: " for an unknown one) and
    // the soft-vegetation flag from "REQUIREOPTIONS".
    void ResolveLightMode();
    void UpdateLightMode() { ResolveLightMode(); }
    int GetLightMode() const { return m_LightMode; }
    bool RequiresSoftVegetation() const { return m_SoftVegetation != 0; }
    bool HasTag(int32_t key) const { return tags.count(key) != 0; }
    bool IsSupported() const;
    bool PassUsesShadowPrograms() const { return state.HasShadowVariants(); }

    // Prepares the device for drawing with the pass: the vertex variant's
    // channel bindings, or null (grab passes, unresolved passes, no vertex
    // variant). `shader` is handed to the repair queue.
    const VertexChannelBindings* ApplyPass(uint32_t stateKey, const ShaderPropertySheet* material,
                                           ShaderPassContext& context, void* shader, int subShaderIndex);
    // Selects one variant per stage for `keywords`; false when it failed and
    // the error shader's were taken.
    bool SelectSubPrograms(const ShaderKeywordSet& keywords, SubProgram* selected[kShaderStateSlotCount],
                           void* shader);
    uint32_t ValuesHash(const ShaderKeywordSet& keywords, const ShaderPropertySheet* material,
                        const ShaderPropertySheet* global, void* shader);

    EngineString name;
    ShaderTagMap tags;
    int32_t grabTextureID = -1;
    ShaderState state;
    PropertyNameIDSet propertyIDs; // sorted

private:
    ~Pass() = default;
    void ApplyGrabPass(ShaderPassContext& context);

    int m_RefCount = 1;
    int m_Type;
    int m_LightMode = kPassAlways;
    int m_SoftVegetation = 0;
};

// Releases the frame's grab textures to the render-buffer manager.
void ReleaseGrabTextures();
// Forgets them without releasing (engine start).
void ResetGrabTextures();
// The property ID of "_GrabTexture".
int32_t GrabTexturePropertyID();

// Inserts into a sorted set of IDs.
void InsertPropertyID(PropertyNameIDSet& set, int32_t id);
} // namespace Tintforge
