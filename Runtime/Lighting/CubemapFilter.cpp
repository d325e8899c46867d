/*
 * Filters cubemaps on the GPU by drawing one full quad per face, with the cube direction of each
 * corner as texture coordinate. A CubemapFilterPass carries the applied material and the per-face
 * values through a run; callers fill the values, and RenderCubemapFace hands them to the device
 * and draws. CubemapBlend mixes two cubemaps into a target. ConvolveCubemap blurs level by level,
 * alternating between source and scratch, then either remaps the finished chain by roughness or
 * copies the odd levels back. The materials are cached between runs until
 * CleanupCubemapFilterMaterials drops them.
 */
#include "Runtime/Lighting/CubemapFilter.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Gfx/GfxDevice/DeviceMatricesScope.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
constexpr int kHideAndDontSave = 61;
// kCubemapFilterFirstDepth is one such step below 1, so the second face drawn in a convolution
// lies at 1 - 2/65536.
constexpr float kDepthStep = 1.0f / 65536.0f;
constexpr int kFilterPoint = 0;
constexpr int kFilterTrilinear = 2;

// The corner directions c0..c3 of each cube face.
const float kFaceCorners[6][4][3] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}}, {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}, {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}}, {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};

struct FilterPropertyIDs
{
    FilterPropertyIDs()
    {
        const char* const names[8] = {"_MainTex", "_Texel", "_Level", "_Scale",
                                      "_Radius",  "_TexA",  "_TexB",  "_value"};
        // Paired with names by index: slot i receives the id of name i, so both arrays must keep
        // the same order.
        int32_t* const slots[8] = {&mainTex, &texel, &level, &scale, &radius, &texA, &texB, &value};
        for (int i = 0; i < 8; ++i)
        {
            FastPropertyName property;
            property.Init(names[i]);
            *slots[i] = property.index;
        }
    }
    int32_t mainTex, texel, level, scale, radius, texA, texB, value;
};

const FilterPropertyIDs& IDs()
{
    // Built on the first call, not during static initialisation, and reused afterwards.
    static const FilterPropertyIDs ids;
    return ids;
}

PPtr<Material> s_BlendMaterial;
PPtr<Material> s_BlurMaterial;
PPtr<Material> s_CopyMaterial;

Shader* FindFilterShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}

Material* GetBlendMaterial()
{
    // If the cached pointer no longer yields a material, the code falls through and makes a new
    // one.
    if (Material* material = s_BlendMaterial)
        return material;
    Shader* shader = FindFilterShader("Hidden/CubeBlend");
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(*shader, kHideAndDontSave);
    s_BlendMaterial = PPtr<Material>(material);
    return material;
}

// The blur and copy materials are made together, or neither.
bool GetBlurAndCopyMaterials(Material*& blur, Material*& copy)
{
    blur = s_BlurMaterial;
    copy = s_CopyMaterial;
    if (blur != nullptr && copy != nullptr)
        return true;
    Shader* blurShader = FindFilterShader("Hidden/CubeBlur");
    Shader* copyShader = FindFilterShader("Hidden/CubeCopy");
    // Both shaders are looked up before either material is created, so a missing one leaves
    // nothing half made.
    if (blurShader == nullptr || copyShader == nullptr)
        return false;
    blur = Material::CreateMaterial(*blurShader, kHideAndDontSave);
    copy = Material::CreateMaterial(*copyShader, kHideAndDontSave);
    s_BlurMaterial = PPtr<Material>(blur);
    s_CopyMaterial = PPtr<Material>(copy);
    return true;
}

int CubeSize(const RenderTexture& texture)
{
    return texture.GetWidth();
}

// Draws the faces of the mask of one level: the depth moves closer after
// each face drawn.
void DrawFaces(CubemapFilterPass& pass, RenderTexture* target, int level, int faceMask, float& z,
               void (*setValues)(CubemapFilterPass&, const void*), const void* values)
{
    for (int face = 0; face < 6; ++face)
    {
        if ((faceMask & (1 << face)) == 0)
            continue;
        // Set again for each face, because RenderCubemapFace clears the pass's values once it has
        // handed them over.
        setValues(pass, values);
        RenderCubemapFace(*pass.device, pass, target, level, face, z);
        // z is the caller's variable, so the depth keeps falling across levels and materials of
        // one run. Faces outside the mask use up no step.
        z -= kDepthStep;
    }
}

struct CopyValues
{
    Texture* source;
    float level;
};

void SetCopyValues(CubemapFilterPass& pass, const void* data)
{
    const CopyValues& values = *static_cast<const CopyValues*>(data);
    pass.properties.SetTextureNoScaleOffset(IDs().mainTex, values.source);
    pass.properties.SetFloat(IDs().level, false, values.level);
}

struct BlurValues
{
    Texture* source;
    // One over the edge length of the level being written, while level names the one being read, a
    // step sharper.
    float texel;
    float level;
};

void SetBlurValues(CubemapFilterPass& pass, const void* data)
{
    const BlurValues& values = *static_cast<const BlurValues*>(data);
    pass.properties.SetTextureNoScaleOffset(IDs().mainTex, values.source);
    pass.properties.SetFloat(IDs().texel, false, values.texel);
    pass.properties.SetFloat(IDs().scale, false, 1.0f);
    pass.properties.SetFloat(IDs().radius, false, 3.0f);
    pass.properties.SetFloat(IDs().level, false, values.level);
}

void CopyLevel(CubemapFilterPass& pass, Material* copy, Texture* from, RenderTexture* to, int level,
               float sampleLevel, int faceMask, float& z)
{
    pass.SetMaterial(copy);
    const CopyValues values{from, sampleLevel};
    DrawFaces(pass, to, level, faceMask, z, &SetCopyValues, &values);
}
} // namespace

void CleanupCubemapFilterMaterials()
{
    PPtr<Material>* const materials[3] = {&s_BlendMaterial, &s_BlurMaterial, &s_CopyMaterial};
    for (PPtr<Material>* material : materials)
    {
        if (Material* object = *material)
            DestroyObjectImmediate(object, 0);
        *material = PPtr<Material>();
    }
}

void CubemapFilterPass::SetMaterial(Material* inMaterial)
{
    // Successive draws with one material apply its pass only once. This holds as long as nothing
    // else applies a pass to the device during the run.
    if (inMaterial == material)
        return;
    material = inMaterial;
    channels = material != nullptr ? material->SetPass(0, GlobalPassContext(), 0) : nullptr;
}

void RenderCubemapFace(GfxDevice& device, CubemapFilterPass& pass, RenderTexture* target, int mipLevel,
                       int face, float z)
{
    RenderTexture::SetActive(target, mipLevel, face, 0);
    SetUnitOrthoProjection(0, device, -1.0f, 100.0f);
    device.SetShaderPropertiesCopied(pass.properties);
    // The sheet is emptied before the quad is drawn, so the draw relies on the device having taken
    // the values in the call above.
    pass.properties.Clear(true);
    const float(*c)[3] = kFaceCorners[face];
    device.ImmediateBegin(kPrimitiveQuads, pass.channels);
    // Each texture coordinate must come before its vertex. The corners go in the order c0, c3, c2,
    // c1, walking round the unit square. For face 0, c0 = (1, 1, 1) lands at (0, 0) and c2 = (1,
    // -1, -1) at (1, 1), so the middle of the quad gets (1, 0, 0), the axis of that face.
    device.ImmediateTexCoordAll(c[0][0], c[0][1], c[0][2]);
    device.ImmediateVertex(0.0f, 0.0f, z);
    device.ImmediateTexCoordAll(c[3][0], c[3][1], c[3][2]);
    device.ImmediateVertex(0.0f, 1.0f, z);
    device.ImmediateTexCoordAll(c[2][0], c[2][1], c[2][2]);
    device.ImmediateVertex(1.0f, 1.0f, z);
    device.ImmediateTexCoordAll(c[1][0], c[1][1], c[1][2]);
    device.ImmediateVertex(1.0f, 0.0f, z);
    device.ImmediateEnd();
}

int CubemapBlend(Texture* a, Texture* b, RenderTexture* destination, float t)
{
    Material* material = GetBlendMaterial();
    if (material == nullptr || destination == nullptr || !IsGfxDevice())
        return 0;
    GfxDevice& device = GetGfxDevice();
    const float value = std::clamp(t, 0.0f, 1.0f);
    // The inputs go on the material before SetMaterial applies its pass, so that the pass sees
    // them.
    material->SetTexture(IDs().texA, a);
    material->SetTexture(IDs().texB, b);
    material->SetFloat(IDs().value, value);
    CubemapFilterPass pass(device);
    pass.SetMaterial(material);
    const int size = CubeSize(*destination);
    for (int level = 0; (size >> level) > 0; ++level)
    {
        for (int face = 0; face < 6; ++face)
        {
            // The per-face values replace the pass's on the device, so they
            // carry the blend's inputs as well as the level.
            pass.properties.SetTextureNoScaleOffset(IDs().texA, a);
            pass.properties.SetTextureNoScaleOffset(IDs().texB, b);
            pass.properties.SetFloat(IDs().value, false, value);
            pass.properties.SetFloat(IDs().level, false, static_cast<float>(level));
            // The depth stays the same throughout, since each level and face is drawn just once
            // here.
            RenderCubemapFace(device, pass, destination, level, face, kCubemapFilterFirstDepth);
        }
    }
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    return 1;
}

// Finds the largest power of two p = 2^e not above b, then interpolates linearly up to the next
// one, which approximates log2(b) - 1. For size 128 and level 3, r = 0.5 and b is about 68.6, so p
// = 64 and the result is 5 + 4.6 / 64, about 5.07. Level 6 gives b = 256 and exactly 7, the value
// also returned for the 1-texel level.
float ConvolutionSampleLevel(int level, int size)
{
    if ((size >> level) == 1)
        return 7.0f;
    const float r = static_cast<float>(level) / 6.0f;
    const float b = std::pow(r, 1.9f) * 2.0f * static_cast<float>(size);
    for (int e = 8; e >= 0; --e)
    {
        const float p = std::ldexp(1.0f, e);
        if (p <= b)
            return static_cast<float>(e - 1) + (b - p) / p;
    }
    // Rougher than nothing: the sharpest level.
    return 0.0f;
}

bool CanSampleExplicitMipLevels()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererOpenGLES20)
        return caps.gles.hasShaderTextureLod;
    return caps.shaderLevel > 20;
}

int ConvolveCubemap(RenderTexture* source, RenderTexture* scratch, int flags, int faceMask, int firstLevel,
                    int lastLevel, bool finalPass)
{
    Material* blur = nullptr;
    Material* copy = nullptr;
    // The materials are asked for last, so a call rejected by an earlier check creates none.
    if (source == nullptr || scratch == nullptr || !IsGfxDevice() || !CanSampleExplicitMipLevels() ||
        !GetBlurAndCopyMaterials(blur, copy))
        return -1;
    GfxDevice& device = GetGfxDevice();

    // 1.
    source->SetFilterMode(kFilterPoint);
    scratch->SetFilterMode(kFilterPoint);
    DeviceMatricesScope matrices(device);
    // Only a frame begun here is ended here; a caller's open frame is left open.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();

    CubemapFilterPass pass(device);
    float z = kCubemapFilterFirstDepth;
    const int n = CubeSize(*source);
    const bool separate = scratch != source;
    // Face 5 is the last one drawn. A caller that spreads the faces over several calls gets 1 only
    // from a call whose mask includes it.
    const bool faceFive = (faceMask & (1 << 5)) != 0;

    // 2. The blur chain.
    bool complete = false;
    // Odd levels are written to scratch and even ones to source, each read from the other texture.
    // With n = 8, source level 0 makes scratch 1, that makes source 2, and that makes scratch 3.
    // Level 0 is never blurred.
    for (int i = 1; (n >> i) >= 1; ++i)
    {
        if (lastLevel != -1 && i > lastLevel)
            continue;
        if (i < firstLevel)
        {
            // An even firstLevel reads its input from scratch, where an earlier run may not have
            // left it. For firstLevel 4, level 3 is copied over first; for firstLevel 3, the input
            // is level 2, which already lies in source.
            if (i == firstLevel - 1 && (i & 1) != 0 && separate && (flags & 1) == 0)
                CopyLevel(pass, copy, source, scratch, i, static_cast<float>(i), faceMask, z);
            continue;
        }
        pass.SetMaterial(blur);
        const bool odd = (i & 1) != 0;
        const BlurValues values{odd ? static_cast<Texture*>(source) : static_cast<Texture*>(scratch),
                                1.0f / static_cast<float>(n >> i), static_cast<float>(i - 1)};
        DrawFaces(pass, odd ? scratch : source, i, faceMask, z, &SetBlurValues, &values);
        // Stays false when lastLevel stops the chain before the 1-texel level, which rules out the
        // final remap.
        complete = (n >> i) == 1;
    }

    int result = 0;
    // Scratch already holds the odd levels from firstLevel up, so only the even ones and those
    // below firstLevel are copied into it.
    if (complete && finalPass)
    {
        // 3. T takes the whole blurred chain, then S the remapped levels.
        for (int j = 0; (n >> j) >= 1; ++j)
            if (j < firstLevel || (j & 1) == 0)
                CopyLevel(pass, copy, source, scratch, j, static_cast<float>(j), faceMask, z);
        // The remap samples fractional levels such as 5.07, which need blending between two mips;
        // point filtering would snap to one.
        scratch->SetFilterMode(kFilterTrilinear);
        // Starts at 1, so the sharp level 0 of the source is kept.
        for (int t = 1; (n >> t) >= 1; ++t)
            CopyLevel(pass, copy, scratch, source, t, ConvolutionSampleLevel(t, n), faceMask, z);
        result = faceFive ? 1 : 0;
    }
    else if (separate)
    {
        // 4. The odd levels back into S.
        int lastCopiedSize = 0;
        // Level 0 is never written to scratch by the blur chain, so there is nothing to bring back
        // for it.
        const int first = std::max(firstLevel, 1);
        for (int t = first; (n >> t) >= 1 && (lastLevel == -1 || t <= lastLevel); ++t)
        {
            if ((t & 1) == 0)
                continue;
            CopyLevel(pass, copy, scratch, source, t, static_cast<float>(t), faceMask, z);
            lastCopiedSize = n >> t;
        }
        result = lastCopiedSize == 1 && faceFive ? 1 : 0;
    }

    // 5.
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    // An unfinished source stays point filtered, which is also how the next run sets it.
    if (result == 1)
        source->SetFilterMode(kFilterTrilinear);
    if (beganFrame)
        device.EndFrame();
    return result;
}
