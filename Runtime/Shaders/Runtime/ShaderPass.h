#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"
#include "Runtime/Shaders/Parser/ShaderTags.h"

namespace Tintforge
{
class Program;

enum PassType
{
    kPassNormal = 0,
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
    kShaderStateSlotCount = 6, // 0 unused, 1 vertex ... 5 domain
};

// A render-state value: a literal, or (value 0) the property that holds it.
struct ShaderStateValue
{
    float val = 0.0f;
    int32_t id = -1;
};

// The render state of a normal pass with its programs.
struct ShaderState
{
    ShaderStateValue culling, offsetUnits, offsetFactor;
    ShaderStateValue srcBlend, destBlend, srcBlendAlpha, destBlendAlpha;
    ShaderStateValue colorMask, alphaToMask, blendOp, blendOpAlpha;
    ShaderStateValue zTest, zWrite;
    ShaderStateValue stencilRef, stencilReadMask, stencilWriteMask;
    // (comparison, pass, fail, depth-fail) for both faces, front, back.
    ShaderStateValue stencilOp[3][4];
    int32_t gpuProgramID = -1;
    Program* programs[kShaderStateSlotCount] = {};
    // The sorted property IDs the render state reads (for state keys).
    std::vector<int32_t> statePropertyIDs;
    bool finalized = false;

    ShaderState() = default;
    ShaderState(const ShaderState&) = delete;
    ShaderState& operator=(const ShaderState&) = delete;
    ~ShaderState();

    // Takes a reference to the program.
    void SetProgram(int slot, Program* program);
    void Finalize();
};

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
    // From the LightMode tag; an unknown name logs "Invalid lightMode: ".
    void UpdateLightMode();
    int GetLightMode() const { return m_LightMode; }
    bool HasTag(int32_t key) const { return tags.count(key) != 0; }
    // A normal pass needs its vertex and fragment programs.
    bool IsSupported() const;
    bool PassUsesShadowPrograms() const;

    EngineString name;
    ShaderTagMap tags;
    int32_t grabTextureID = -1;
    ShaderState state;
    PropertyNameIDSet propertyIDs; // sorted

private:
    ~Pass() = default;

    int m_RefCount = 1;
    int m_Type;
    int m_LightMode = kPassAlways;
};

// Inserts into a sorted set of IDs.
void InsertPropertyID(PropertyNameIDSet& set, int32_t id);
} // namespace Tintforge
