/*
 * Draws a source texture over a render target as a full-screen quad, either through the hidden
 * copy material or through passes the caller picks. Each entry point binds the destination through
 * SetBlitTarget, puts the source into the material for the length of the call, sets a unit
 * orthographic projection and then applies and draws pass by pass. GetRenderTextureSurfaces picks
 * the surfaces to bind and consults the shared BlitState, so a running image filter can change
 * which depth surface is used. Binding has to come before drawing, and whether the old target was
 * multisampled has to be read before binding.
 */
#include "Runtime/Camera/Blit.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Gfx/GfxDevice/RectIntUtility.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/GfxDevice/DeviceMatricesScope.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Shaders/GraphicsHelper/GraphicsHelper.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
constexpr int kHideAndDontSave = 61;
// The texture usage mode of textures whose data fills only part of the
// device texture.
constexpr int kUsageModeSubRect = 6;

// Resolved to a pointer again on each GetBlitCopyMaterial call; when that gives null, a new
// material is made.
PPtr<Material> s_BlitCopyMaterial;

// Runs as an exit callback. It drops the reference only and does not destroy the material itself.
void ForgetBlitCopyMaterial()
{
    s_BlitCopyMaterial = PPtr<Material>();
}

int32_t MainTexID()
{
    // The name is looked up on the first call rather than during static construction, and later
    // calls only return the stored index.
    static FastPropertyName s_MainTex;
    if (s_MainTex.index == FastPropertyName::kUninitialized)
        s_MainTex.Init("_MainTex");
    return s_MainTex.index;
}

// With no active render texture, which means the back buffer, the answer is false.
bool IsActiveTargetMultisampled()
{
    const RenderTexture* active = RenderTexture::GetActive();
    return active != nullptr && active->GetAntiAliasing() > 1;
}

// Makes the pass current and returns the channel bindings that the following draw needs, so it has
// to run before each quad. A missing shader or a negative sub-shader index falls back to
// sub-shader 0.
const VertexChannelBindings* ApplyMaterialPass(Material& material, int pass)
{
    Shader* shader = material.GetShader();
    const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    return material.SetPass(pass, GlobalPassContext(), subShader < 0 ? 0 : subShader);
}

// Sets the source as the material's main texture for the length of a blit and
// clears it afterwards.
class MainTextureScope
{
public:
    MainTextureScope(Material& material, Texture* source, const Vector2f& scale, const Vector2f& offset)
        : m_Material(material)
    {
        // Without a source or a "_MainTex" property the material is left as it is, and m_Set stays
        // false so the destructor leaves it alone too.
        if (source == nullptr || !material.HasProperty(MainTexID()))
            return;
        m_Set = true;
        material.SetTexture(MainTexID(), source);
        const float scaleValues[2] = {scale.x, scale.y};
        const float offsetValues[2] = {offset.x, offset.y};
        material.SetTextureScaleAndOffset(MainTexID(), scaleValues, offsetValues);
    }
    ~MainTextureScope()
    {
        // The slot is set to null, not to the texture it held before the blit. This keeps the
        // material from referring to the source after the call.
        if (m_Set)
            m_Material.SetTexture(MainTexID(), nullptr);
    }
    MainTextureScope(const MainTextureScope&) = delete;
    MainTextureScope& operator=(const MainTextureScope&) = delete;

private:
    // Held by reference, so the material has to outlive the scope.
    Material& m_Material;
    bool m_Set = false;
};
} // namespace

BlitState& GetBlitState()
{
    static BlitState s_State;
    return s_State;
}

Material* GetBlitCopyMaterial()
{
    if (Material* cached = s_BlitCopyMaterial)
        return cached;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/BlitCopy") : nullptr;
    // A failure is not remembered: the next call looks for the shader again, so a blit made too
    // early does not block later ones.
    if (shader == nullptr)
    {
        ErrorString("Unable to use Blit. Shader is not yet initialized!");
        return nullptr;
    }
    Material* material = Material::CreateMaterial(*shader, kHideAndDontSave);
    s_BlitCopyMaterial = material;
    GlobalCallbacks::CallbackList& exit = GetGlobalCallbacks().exitCallbacks;
    // The material can be made more than once in a run, so the check keeps the callback from being
    // registered twice.
    if (!exit.Contains(&ForgetBlitCopyMaterial))
        exit.Register(&ForgetBlitCopyMaterial);
    return material;
}

bool GetRenderTextureSurfaces(RenderTexture* texture, RenderSurfaceBase*& outColor,
                              RenderSurfaceBase*& outDepth)
{
    // Cleared first so that both outputs are null on every path that returns false.
    outColor = nullptr;
    outDepth = nullptr;
    if (texture == nullptr)
    {
        if (!IsGfxDevice())
            return false;
        GfxDevice& device = GetGfxDevice();
        outColor = device.GetBackBufferColorSurface();
        outDepth = device.GetBackBufferDepthSurface();
        return true;
    }
    if (!texture->IsCreated() && !texture->Create())
        return false;
    outColor = texture->GetColorSurface();
    outDepth = texture->GetDepthSurface();
    // A filter writing the stage's final image keeps testing against the
    // depth of the image it reads.
    const BlitState& state = GetBlitState();
    RenderTexture* source = state.source;
    // Example: a filter reads a 1280x720 source and writes a 1280x720 final destination, so the
    // destination's colour is paired with the source's depth. With a 640x360 destination the sizes
    // differ and it keeps its own depth.
    if (texture == state.finalDestination && state.filterCallInProgress && source != nullptr &&
        texture->GetWidth() == source->GetWidth() && texture->GetHeight() == source->GetHeight())
    {
        outDepth = source->GetDepthSurface();
    }
    return true;
}

void SetBlitTarget(RenderTexture* texture, uint32_t flags, int cubeFace)
{
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    if (!GetRenderTextureSurfaces(texture, color, depth))
        return;
    // With its own depth, or for the back buffer, the ordinary activation is enough. Only a
    // borrowed depth surface needs the explicit setup below.
    if (texture == nullptr || depth == texture->GetDepthSurface())
    {
        RenderTexture::SetActive(texture, 0, cubeFace, flags);
        return;
    }
    // The destination's colour with another texture's depth.
    RenderTargetSetup setup;
    SetRenderTargetSurfaces(setup, 1, &color, depth, 0, cubeFace, flags);
    if (!ApplyRenderTargetSetup(setup, &texture))
        return;
    GfxDevice& device = GetGfxDevice();
    // This path does not go through SetActive, so the viewport and the projection flip are set
    // here by hand.
    if ((flags & kRTActivateKeepViewport) == 0 && color != nullptr)
        device.SetViewport(RectInt{0, 0, color->width, color->height});
    device.SetInvertProjectionMatrix(!GetGraphicsCaps().uvStartsAtTop && texture->GetFlipProjection());
}

void Blit(Texture* source, RenderTexture* destination)
{
    // With both arguments null this branch is skipped, and the copy material is drawn to the back
    // buffer without a source.
    if (source == nullptr && destination != nullptr)
    {
        // No source: copy what the active target shows.
        RectInt rect{0, 0, destination->GetWidth(), destination->GetHeight()};
        if (Camera* camera = GetCameraRenderRegistry().GetCurrentCamera())
            rect = RoundRectToRectInt(camera->GetPixelRect());
        destination->GrabPixels(rect.x, rect.y, rect.width, rect.height);
        return;
    }
    Material* material = GetBlitCopyMaterial();
    if (material == nullptr)
        return;
    BlitMaterial(source, destination, material, -1, true, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

void BlitMaterial(Texture* source, RenderTexture* destination, Material* material, int pass, bool setRT,
                  int cubeFace, const Vector2f& textureScale, const Vector2f& textureOffset)
{
    if (material == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Read before SetBlitTarget, which changes the active target that this looks at.
    const bool multisampled = IsActiveTargetMultisampled();
    // The destination is bound even with setRT false when the active target is multisampled or a
    // random write target is active.
    if (multisampled || setRT || device.HasActiveRandomWriteTarget())
        SetBlitTarget(destination, multisampled ? 2u : 0u, cubeFace);

    // Has to be in place before the first pass is applied and stays until the last quad is drawn.
    MainTextureScope mainTexture(*material, source, textureScale, textureOffset);
    bool flipped = false;
    float uMax = 1.0f, vMax = 1.0f;
    if (source != nullptr)
    {
        // A negative vertical texel size marks a source stored upside down; the quad's coordinates
        // are then flipped.
        flipped = source->GetTexelSizeY() < 0.0f;
        if (source->GetUsageMode() == kUsageModeSubRect && source->GetGLWidth() > 0 &&
            source->GetGLHeight() > 0)
        {
            // Limits the quad to the filled part: 100x50 of data in a 128x64 device texture gives
            // uMax = vMax = 0.78125.
            uMax = static_cast<float>(source->GetDataWidth()) / static_cast<float>(source->GetGLWidth());
            vMax = static_cast<float>(source->GetDataHeight()) / static_cast<float>(source->GetGLHeight());
        }
    }

    DeviceMatricesScope matrices(device);
    SetUnitOrthoProjection(true, device, -1.0f, 100.0f);
    const int passCount = material->GetPassCount();
    // Only -1 means every pass. Other negative values and values from passCount upwards are
    // reported and draw nothing, though the target may already have been bound by then.
    if (pass == -1)
    {
        for (int i = 0; i < passCount; ++i)
        {
            const VertexChannelBindings* channels = ApplyMaterialPass(*material, i);
            GraphicsHelper::DrawQuad(device, channels, flipped, uMax, vMax);
        }
    }
    else if (pass < 0 || pass >= passCount)
    {
        ErrorString(FormatString("Invalid pass number (%d) for Graphics.Blit. Material=%s, npasses=%d", pass,
                                 material->GetName(), passCount)
                        .c_str());
    }
    else
    {
        const VertexChannelBindings* channels = ApplyMaterialPass(*material, pass);
        GraphicsHelper::DrawQuad(device, channels, flipped, uMax, vMax);
    }
}

void BlitMultiTap(Texture* source, RenderTexture* destination, Material* material, int tapCount,
                  const Vector2f* offsets, int cubeFace)
{
    if (material == nullptr || !IsGfxDevice())
        return;
    // Zero taps keeps the code below from reading a null offsets array; the quad is still drawn,
    // without texture coordinates.
    if (offsets == nullptr || tapCount < 0)
        tapCount = 0;
    GfxDevice& device = GetGfxDevice();
    SetBlitTarget(destination, IsActiveTargetMultisampled() ? 2u : 0u, cubeFace);

    MainTextureScope mainTexture(*material, source, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    float width = 1.0f, height = 1.0f;
    bool flipped = false;
    if (source != nullptr)
    {
        // At least 1, because the tap offsets are divided by these sizes.
        width = static_cast<float>(std::max(source->GetGLWidth(), 1));
        height = static_cast<float>(std::max(source->GetGLHeight(), 1));
        flipped = source->GetTexelSizeY() < 0.0f;
    }
    const float ySign = flipped ? -1.0f : 1.0f;

    DeviceMatricesScope matrices(device);
    SetUnitOrthoProjection(true, device, -1.0f, 100.0f);
    static const float kCorners[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    const int passCount = material->GetPassCount();
    for (int pass = 0; pass < passCount; ++pass)
    {
        const Vector2f first = tapCount > 0 ? offsets[0] : Vector2f(0.0f, 0.0f);
        // Carries the first tap's offset in x and y and the flip as 1 or 0 in the last component.
        // It is set before the pass is applied so that the pass picks it up.
        material->SetColor(FastPropertyName::LookupOrRegister("_BlurOffsets"),
                           ColorRGBA(first.x, first.y, 0.0f, flipped ? 1.0f : 0.0f));
        const VertexChannelBindings* channels = ApplyMaterialPass(*material, pass);
        device.ImmediateBegin(kPrimitiveQuads, channels);
        for (const float* corner : kCorners)
        {
            const float u = corner[0];
            const float v = flipped ? 1.0f - corner[1] : corner[1];
            for (int tap = 0; tap < tapCount; ++tap)
            {
                // Turns source pixels into texture coordinates. For a flipped 256x128 source, an
                // offset of (2, 1) gives du = 0.0078125 and dv = -0.0078125, so the tap moves the
                // same way in the image as in an unflipped one.
                const float du = source != nullptr ? offsets[tap].x / width : 0.0f;
                const float dv = source != nullptr ? ySign * offsets[tap].y / height : 0.0f;
                device.ImmediateTexCoord(tap, u + du, v + dv, 0.0f);
            }
            // The vertex comes after its texture coordinates, since in immediate mode it takes the
            // coordinates set before it.
            device.ImmediateVertex(corner[0], corner[1], 0.1f);
        }
        device.ImmediateEnd();
    }
}
