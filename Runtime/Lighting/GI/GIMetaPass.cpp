/*
 * Draws the materials of a list of renderers flat into lightmap space and turns the result into a
 * reduced RGBA image. RenderGIAlbedo and RenderGIEmission check the device and go through
 * RenderAndDilate, which has RenderGIMetaPass render and read back a full-size image, then dilates
 * and halves it. DrawGIMetaPass does the drawing, after setting the shader globals for the mode.
 * RenderGIMetaPass sets up the target and matrices around the draws and puts the matrices and the
 * frame state back afterwards.
 */
#include "Runtime/Lighting/GI/GIMetaPass.h"

#include <utility>

#include "Runtime/Camera/ImmediateMeshDrawing.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/GI/GIImageDilation.h"
#include "Runtime/Lighting/GI/GILightInputs.h"
#include "Runtime/Lighting/Light/LightmapSettings.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
FastPropertyName s_OneOverOutputBoost;
FastPropertyName s_MaxOutputValue;
FastPropertyName s_UseLinearSpace;
struct MetaPropertyNames
{
    // Statics of one translation unit are constructed in the order of their definition, so the
    // three names above exist before Init runs on them; keep this object below them.
    MetaPropertyNames()
    {
        s_OneOverOutputBoost.Init("orvex_OneOverOutputBoost");
        s_MaxOutputValue.Init("orvex_MaxOutputValue");
        s_UseLinearSpace.Init("orvex_UseLinearSpace");
    }
} s_MetaPropertyNames;

bool HasUsableDevice()
{
    return IsGfxDevice() && GetGfxDevice().GetRenderer() != kGfxRendererUnsupported;
}

// The width and height are the render size: 128 x 128 with one step fills a destination of 64 x
// 64. The destination is not written when the render fails.
bool RenderAndDilate(GIMetaMode mode, int width, int height, const dynamic_array<GIMetaRenderer>& renderers,
                     uint8_t* destination, int steps, int passes, int drawFlags, const GIChartMap* chartMap,
                     const Hash128& systemHash)
{
    PixelImage image;
    if (!RenderGIMetaPass(mode, width, height, renderers, drawFlags, image))
        return false;
    return DilateAndDownsampleGIImage(image.GetImageData(), width, height, steps, passes, destination,
                                      chartMap, systemHash);
}
} // namespace

int FindMetaPass(const Material& material)
{
    Shader* shader = material.GetShader();
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    const Tintforge::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const Tintforge::SubShader* subShader = runtime != nullptr ? runtime->GetActiveSubShader() : nullptr;
    if (subShader == nullptr)
        return -1;
    // Searches from the end, so the last meta pass wins. 0 is a valid result; callers have to test
    // for a negative one.
    for (int pass = subShader->GetPassCount() - 1; pass >= 0; --pass)
    {
        if (subShader->GetPass(pass)->GetLightMode() == Tintforge::kPassMeta)
            return pass;
    }
    return -1;
}

bool IsGIMetaEmissive(uint32_t lightmapFlags, int drawFlags)
{
    // Bit 2 overrides the others: flags 1 are drawn, flags 5 (1 + 4) are not, and flags 2 are
    // drawn when draw flag 4 is set.
    if ((lightmapFlags & 4u) != 0)
        return false;
    return (lightmapFlags & 1u) != 0 || ((drawFlags & 4) != 0 && (lightmapFlags & 2u) != 0);
}

void DrawGIMetaPass(int drawFlags, const dynamic_array<GIMetaRenderer>& renderers, GIMetaMode mode)
{
    Material* standard = Material::GetDefaultMaterial();
    const int standardPass = standard != nullptr ? FindMetaPass(*standard) : -1;
    ShaderPassContext& globals = GlobalPassContext();
    globals.properties.SetVector(FastPropertyName::LookupOrRegister("orvex_MetaVertexControl"), 0, 1, 0, 0);
    const bool emission = mode == kGIMetaEmission;
    globals.properties.SetVector(FastPropertyName::LookupOrRegister("orvex_MetaFragmentControl"),
                                 emission ? 0 : 1, emission ? 1 : 0, 0, 0);
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    // The shader gets the reciprocal, so a boost of 4 arrives as 0.25; without settings the boost
    // is 1.
    const float boost = settings != nullptr ? settings->GetGISettings().m_AlbedoBoost : 1.0f;
    globals.properties.SetFloat(s_OneOverOutputBoost.index, false, 1.0f / boost);
    globals.properties.SetFloat(s_MaxOutputValue.index, false, 0.97f);
    globals.properties.SetFloat(s_UseLinearSpace.index, false, GetActiveColorSpace() == 1 ? 1.0f : 0.0f);
    GfxDevice& device = GetGfxDevice();
    for (const GIMetaRenderer& entry : renderers)
    {
        MeshRenderer* renderer = FindGIMeshRendererByID(entry.instanceID);
        Mesh* mesh = renderer != nullptr ? renderer->GetCachedMesh() : nullptr;
        if (mesh == nullptr || renderer->GetMaterialCount() == 0)
            continue;
        const Mesh* extra = renderer->GetAdditionalVertexStreamsMesh();
        const Vector4f scaleOffset(entry.scaleOffset[0], entry.scaleOffset[1], entry.scaleOffset[2],
                                   entry.scaleOffset[3]);
        // Both transforms get the same value, so the mesh lands in this renderer's part of the
        // lightmap whichever of the two a meta pass reads. They change per renderer and have to be
        // set before its draws.
        device.GetBuiltinParamValues().GetVector(kShaderVecLightmapST) = scaleOffset;
        device.GetBuiltinParamValues().GetVector(kShaderVecDynamicLightmapST) = scaleOffset;
        for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
        {
            Material* material = renderer->GetMaterial(slot);
            int pass = material != nullptr ? FindMetaPass(*material) : -1;
            // The fallback comes before the emission test below, so a substituted slot is judged
            // by the default material's flags, not by its own.
            if (material == nullptr || pass < 0)
            {
                material = standard;
                pass = standardPass;
            }
            if (material == nullptr || pass < 0)
            {
                PrintConsole(
                    "GI: material does not have Meta pass, and could not find default material. Object "
                    "will not be affecting GI.\n");
                continue;
            }
            if (emission && !IsGIMetaEmissive(material->GetLightmapFlags(), drawFlags))
                continue;
            // Slot n draws submesh n; materials beyond the last submesh have nothing to draw.
            if (slot >= mesh->GetSubMeshCount())
                continue;
            if (const VertexChannelBindings* bindings = material->SetPass(pass, globals, 0))
                DrawMeshSubset(*bindings, *mesh, slot, extra);
        }
    }
}

bool RenderGIMetaPass(GIMetaMode mode, int width, int height, const dynamic_array<GIMetaRenderer>& renderers,
                      int drawFlags, PixelImage& image)
{
    image.ReformatImage(width, height, kTexFormatARGB32, ImageBlitMode::Copy);
    GfxDevice& device = GetGfxDevice();
    // A frame is begun here just when none is open, and both exits end it under the same
    // condition, so a caller's own frame stays open.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    RenderBufferManager* buffers = GetRenderBufferManagerPtr();
    RenderTexture* target = buffers != nullptr ? buffers->GetTempBuffer(width, height, 0, 0, 0,
                                                                        mode == kGIMetaEmission ? 1 : 0, 1)
                                               : nullptr;
    if (target == nullptr)
    {
        if (beganFrame)
            device.EndFrame();
        return false;
    }
    RenderTexture::SetActive(target, 0, -1);
    // Alpha 0 marks the texels nothing was drawn on. The dilation fills those from covered
    // neighbours, so the clear colour has to keep alpha 0.
    device.Clear(kGfxClearAll, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    const bool inverted = device.GetInvertProjectionMatrix();
    device.SetInvertProjectionMatrix(false);
    Matrix4x4f ortho;
    // With identity world and view matrices the unit square fills the target: x = 0.25 falls at
    // column 64 of 256.
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);

    DrawGIMetaPass(drawFlags, renderers, mode);
    // The second draw, in wireframe, reaches texels along triangle edges whose centres the filled
    // triangles miss; a very thin chart could otherwise leave no texel at all.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(true);
    DrawGIMetaPass(drawFlags, renderers, mode);
    device.SetWireframe(wireframe);
    const bool readBack = device.ReadbackImage(image, 0, 0, width, height, 0, 0);

    device.SetInvertProjectionMatrix(inverted);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    // Released after the read-back, as the buffer may be handed out again from here on.
    buffers->ReleaseTempBuffer(target);
    if (beganFrame)
        device.EndFrame();
    // A, R, G, B to R, G, B, A.
    for (int y = 0; y < height; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        for (int x = 0; x < width; ++x)
        {
            uint8_t* pixel = row + x * 4;
            // Alpha is saved first because its byte is the first one overwritten: 255, 10, 20, 30
            // becomes 10, 20, 30, 255. The dilation expects alpha last.
            const uint8_t alpha = pixel[0];
            pixel[0] = pixel[1];
            pixel[1] = pixel[2];
            pixel[2] = pixel[3];
            pixel[3] = alpha;
        }
    }
    // The target that was active before the call is not remembered; a caller that needs it has to
    // set it again.
    RenderTexture::SetActive(nullptr);
    return readBack;
}

bool RenderGIAlbedo(int width, int height, const dynamic_array<GIMetaRenderer>& renderers,
                    uint8_t* destination, int steps, int passes, int drawFlags, const GIChartMap* chartMap,
                    const Hash128& systemHash)
{
    if (!HasUsableDevice())
    {
        ErrorString("Error: Global Illumination requires a graphics device to render albedo.");
        return false;
    }
    return RenderAndDilate(kGIMetaAlbedo, width, height, renderers, destination, steps, passes, drawFlags,
                           chartMap, systemHash);
}

bool RenderGIEmission(int width, int height, const dynamic_array<GIMetaRenderer>& renderers,
                      uint8_t* destination, int steps, int passes, int drawFlags, const GIChartMap* chartMap,
                      const Hash128& systemHash)
{
    // Fails without a message, unlike the albedo render.
    if (!HasUsableDevice())
        return false;
    return RenderAndDilate(kGIMetaEmission, width, height, renderers, destination, steps, passes, drawFlags,
                           chartMap, systemHash);
}
