/*
 * Computes an occlusion image from the camera's depth and normals, optionally blurs it, and
 * darkens the frame with it. OnEnable asks the camera for the depth-and-normals texture, and Start
 * checks the platform and the shader's pass count before any frame is drawn. OnRenderImage then
 * chains its passes through temporary render textures, handing each result to the next pass
 * through the same material property. Pass numbers, settings and the shader's pass layout
 * therefore have to change together.
 */
#include "scripts/ImageEffects/Legacy/ScreenSpaceAmbientOcclusion.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/SystemInfo.h"
#include "scripts/ImageEffects/CameraImageEffect.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/Legacy/ShaderImageEffect.h"

#include <cmath>

namespace image_effects
{
using OrvexEngine::Camera;
using OrvexEngine::Graphics;
using OrvexEngine::Material;
using OrvexEngine::Mathf;
using OrvexEngine::Object;
using OrvexEngine::RenderTexture;
using OrvexEngine::Vector4;
using zembla::Ref;

namespace
{
// Pi / 180; std::tan takes radians while the camera's field of view is in degrees.
constexpr float kDegreesToRadians = 0.017453292f;

// Turns a missing camera into a managed null reference exception at this point, so callers can use
// the result without a test.
Camera* CameraOf(OrvexEngine::Component* component)
{
    Camera* camera = component->GetComponent<Camera>();
    if (camera == nullptr)
        zembla::RaiseNullReferenceException();
    return camera;
}
} // namespace

void ScreenSpaceAmbientOcclusion::Ctor()
{
    occlusionRadius = 0.4f;
    sampleLevel = 1;
    occlusionStrength = 1.5f;
    blurWidth = 2;
    downsampleFactor = 2;
    depthFalloff = 1.0f;
    minDepthDelta = 0.01f;
    occlusionSupported = false;
}

// A null result stands for a missing shader; whether the shader is supported is left to the
// caller.
Ref<Material> ScreenSpaceAmbientOcclusion::CreateMaterial(Ref<OrvexEngine::Shader> shader)
{
    if (!Object::op_Implicit(shader.Get()))
        return nullptr;
    return NewLegacyMaterial(shader.Get());
}

// Works on a copy of the reference, so the caller's field goes on naming the destroyed material.
// The liveness test in CreateMaterials sees that and builds a new one.
void ScreenSpaceAmbientOcclusion::DestroyMaterial(Ref<Material> material)
{
    DestroyIfAlive(material.Get());
}

// Cheap to call every frame, as it returns at once while the material is alive. The noise texture
// is bound only when a material is made, so a different noiseTexture takes effect with the next
// material.
void ScreenSpaceAmbientOcclusion::CreateMaterials()
{
    if (Object::op_Implicit(occlusionMaterial.Get()) || !Object::op_Implicit(occlusionShader.Get()) ||
        !occlusionShader->get_isSupported())
        return;
    occlusionMaterial = CreateMaterial(occlusionShader);
    occlusionMaterial->SetTexture(GetLegacyEffectPropertyIDs().randomTex, noiseTexture);
}

void ScreenSpaceAmbientOcclusion::Start()
{
    occlusionSupported = false;
    if (OrvexEngine::SystemInfo::get_supportsImageEffects() &&
        OrvexEngine::SystemInfo::SupportsRenderTextureFormat(kFormatDepth))
    {
        CreateMaterials();
        // OnRenderImage addresses passes up to index 4, so a shader with any other pass count than
        // five is turned down here. The test needs the material, hence CreateMaterials first.
        occlusionSupported =
            Object::op_Implicit(occlusionMaterial.Get()) && occlusionMaterial->get_passCount() == kPassCount;
    }
    if (!occlusionSupported)
        set_enabled(false);
}

void ScreenSpaceAmbientOcclusion::OnEnable()
{
    Camera* camera = CameraOf(this);
    // Or-ing the flag in keeps depth modes that the camera already had for other users.
    camera->set_depthTextureMode(static_cast<OrvexEngine::DepthTextureMode>(
        camera->get_depthTextureMode() | OrvexEngine::kDepthTextureDepthNormals));
}

void ScreenSpaceAmbientOcclusion::OnDisable()
{
    DestroyMaterial(occlusionMaterial);
}

// sampleLevel is used directly as a pass index, so its range of 0 to 2 keeps it off the blur and
// composite passes. The lower bounds of downsampleFactor and depthFalloff keep the divisions in
// OnRenderImage away from zero, and a blurWidth of 0 is allowed because it turns the blur off.
void ScreenSpaceAmbientOcclusion::ClampSettings()
{
    occlusionRadius = Mathf::Clamp(occlusionRadius, 0.05f, 1.0f);
    sampleLevel = Mathf::Clamp(sampleLevel, 0, 2);
    occlusionStrength = Mathf::Clamp(occlusionStrength, 0.5f, 4.0f);
    blurWidth = Mathf::Clamp(blurWidth, 0, 4);
    downsampleFactor = Mathf::Clamp(downsampleFactor, 1, 6);
    depthFalloff = Mathf::Clamp(depthFalloff, 0.2f, 2.0f);
    minDepthDelta = Mathf::Clamp(minDepthDelta, 0.00001f, 0.5f);
}

void ScreenSpaceAmbientOcclusion::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    // The shader is tested again because the public field may have been changed or its shader
    // destroyed since Start.
    if (!occlusionSupported || !Object::op_Implicit(occlusionShader.Get()) ||
        !occlusionShader->get_isSupported())
    {
        set_enabled(false);
        return;
    }
    // Brings the material back after a disable and enable, since OnDisable destroyed it while
    // occlusionSupported stayed true.
    CreateMaterials();
    ClampSettings();
    const LegacyEffectPropertyIDs& ids = GetLegacyEffectPropertyIDs();
    const int32_t width = source->get_width();
    const int32_t height = source->get_height();
    Ref<RenderTexture> occlusion =
        RenderTexture::GetTemporary(width / downsampleFactor, height / downsampleFactor, 0);

    Camera* camera = CameraOf(this);
    const float far = camera->get_farClipPlane();
    // Half the height of the view at the far plane. A field of view of 60 degrees and a far plane
    // at 100 give y = tan(30 degrees) * 100 = 57.7, and an aspect of 16:9 makes x 102.6.
    const float y = std::tan(camera->get_fieldOfView() * kDegreesToRadians * 0.5f) * far;
    const float x = y * camera->get_aspect();
    occlusionMaterial->SetVector(ids.farCorner, Vector4(x, y, far, 0.0f));
    // A size of 1 stands in when there is no noise texture, so the divisions below still work.
    float noiseWidth = 1.0f, noiseHeight = 1.0f;
    if (Object::op_Implicit(noiseTexture.Get()))
    {
        noiseWidth = static_cast<float>(noiseTexture->get_width());
        noiseHeight = static_cast<float>(noiseTexture->get_height());
    }
    // Repeats of the noise across the reduced buffer: a 960 x 540 buffer and a 64 x 64 noise
    // texture give 15 and 8.4375.
    occlusionMaterial->SetVector(
        ids.noiseScale, Vector4(static_cast<float>(occlusion->get_width()) / noiseWidth,
                                static_cast<float>(occlusion->get_height()) / noiseHeight, 0.0f, 0.0f));
    occlusionMaterial->SetVector(
        ids.occlusionParams, Vector4(occlusionRadius, minDepthDelta, 1.0f / depthFalloff, occlusionStrength));

    const bool blurred = blurWidth > 0;
    // When blurring, the source image is first handed over in the downward blur; otherwise this
    // pass receives it.
    Graphics::Blit(blurred ? Ref<RenderTexture>() : source, occlusion, occlusionMaterial, sampleLevel);
    if (blurred)
    {
        Ref<RenderTexture> across = RenderTexture::GetTemporary(width, height, 0);
        // The step is in texture coordinates: a blurWidth of 2 on a 1920-pixel-wide image is 2 /
        // 1920, or two full-size pixels, whatever the downsample factor.
        occlusionMaterial->SetVector(
            ids.blurOffset,
            Vector4(static_cast<float>(blurWidth) / static_cast<float>(width), 0.0f, 0.0f, 0.0f));
        occlusionMaterial->SetTexture(ids.occlusionTex, occlusion);
        Graphics::Blit(Ref<RenderTexture>(), across, occlusionMaterial, kBlurPass);
        // Released as soon as the pass that reads it has been issued. The material property is
        // pointed at the next texture before another blit uses it.
        RenderTexture::ReleaseTemporary(occlusion);

        Ref<RenderTexture> down = RenderTexture::GetTemporary(width, height, 0);
        occlusionMaterial->SetVector(
            ids.blurOffset,
            Vector4(0.0f, static_cast<float>(blurWidth) / static_cast<float>(height), 0.0f, 0.0f));
        occlusionMaterial->SetTexture(ids.occlusionTex, across);
        Graphics::Blit(source, down, occlusionMaterial, kBlurPass);
        RenderTexture::ReleaseTemporary(across);
        // The variable takes over the blurred texture, so the composite and the final release
        // below serve both paths and each temporary is released once.
        occlusion = down;
    }
    occlusionMaterial->SetTexture(ids.occlusionTex, occlusion);
    Graphics::Blit(source, destination, occlusionMaterial, kCompositePass);
    RenderTexture::ReleaseTemporary(occlusion);
}

void ZemblaDescribe(zembla::ClassBuilder<ScreenSpaceAmbientOcclusion>& c)
{
    using S = ScreenSpaceAmbientOcclusion;
    // Start derives both hidden fields again from the shader, so nothing is lost by not
    // serializing them.
    constexpr uint32_t kHidden = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    c.Name("", "ScreenSpaceAmbientOcclusion").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Attribute<OrvexEngine::ComponentMenuAttribute>(
        "Image Effects/Rendering/Screen Space Ambient Occlusion");
    ZEMBLA_FIELD(c, S, occlusionRadius, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, S, sampleLevel, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, S, occlusionStrength, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, S, blurWidth, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, S, downsampleFactor, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, S, depthFalloff, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, S, minDepthDelta, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, S, occlusionShader, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, S, occlusionMaterial, kHidden);
    ZEMBLA_FIELD(c, S, noiseTexture, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, S, occlusionSupported, kHidden);
    c.Method<&S::Start>("Start", zembla::kMethodAttrPrivate);
    c.Method<&S::OnEnable>("OnEnable", zembla::kMethodAttrPrivate);
    c.Method<&S::OnDisable>("OnDisable", zembla::kMethodAttrPrivate);
    c.Method<&S::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic)
        .Attribute<OrvexEngine::ImageEffectOpaque>();
}

ZEMBLA_REGISTER(ScreenSpaceAmbientOcclusion);
} // namespace image_effects
