/*
 * Computes an obscurance buffer from the projection and the camera's depth, smooths it and
 * composites it over the image. OnRenderImage loads the constants once, then passes a chain of
 * pooled textures from blit to blit: obscurance, optional upsample, blur rounds, composite. Each
 * texture is released as soon as the next has been drawn from it, so no more than two are held at
 * a time. The material is kept between frames and destroyed on disable or destroy, while the
 * shader property IDs are looked up once and shared by all instances.
 */
#include "scripts/ImageEffects/ScreenSpaceAmbientObscurance.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Graphics.h"
#include "scripts/ImageEffects/BlurOptimized.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"

namespace image_effects
{
using OrvexEngine::Camera;
using OrvexEngine::Graphics;
using OrvexEngine::Matrix4x4;
using OrvexEngine::RenderTexture;
using OrvexEngine::Vector4;
using zembla::Ref;

namespace
{
// These index the passes of obscuranceShader and must change together with it. No blit here uses
// pass 3, hence the gap.
constexpr int32_t kObscurancePass = 0;
constexpr int32_t kBlurPass = 1;
constexpr int32_t kCompositePass = 2;
constexpr int32_t kUpsamplePass = 4;

struct ObscuranceIDs
{
    int32_t projectionInfo;
    int32_t inverseProjection;
    int32_t randomTex;
    int32_t radius;
    int32_t radiusSquared;
    int32_t intensity;
    int32_t blurFilterDistance;
    int32_t axis;
    int32_t obscuranceTex;
};

// The lookups run on the first call rather than at program start, because the table is a
// function-local static; later calls return the same table.
const ObscuranceIDs& IDs()
{
    auto id = [](const char* name)
    { return OrvexEngine::Shader::PropertyToID(zembla::String::FromUtf8(name)); };
    // The initialiser is positional: its names must stay in the order of the struct's fields. All
    // of them are int32_t, so a swapped pair would still compile and send values to the wrong
    // properties.
    static const ObscuranceIDs s_IDs{
        id(kPropProjectionInfo), id(kPropInverseProjection), id(kPropRandomTex),          id(kPropRadius),
        id(kPropRadiusSquared),  id(kPropIntensity),         id(kPropBlurFilterDistance), id(kPropAxis),
        id(kPropObscuranceTex)};
    return s_IDs;
}

// No depth buffer and the default format. The caller owns the result and has to hand it to
// ReleaseTemporary.
Ref<RenderTexture> Temporary(int32_t width, int32_t height)
{
    return RenderTexture::GetTemporary(width, height, 0, OrvexEngine::RenderTextureFormat::Default);
}
} // namespace

void ScreenSpaceAmbientObscurance::Ctor()
{
    CameraImageEffect::Ctor();
    obscuranceIntensity = 0.5f;
    sampleRadius = 0.2f;
    blurPasses = 1;
    blurFilterDistance = 1.25f;
    // A shift of 0 computes the obscurance at full size, which also skips the upsample.
    downsampleShift = 0;
}

bool ScreenSpaceAmbientObscurance::PrepareResources()
{
    // Passes true because the effect works from camera depth; ScreenOverlay, which needs none,
    // passes false.
    CheckPlatformSupport(true);
    obscuranceMaterial = RequireMaterial(obscuranceShader, obscuranceMaterial);
    if (!effectSupported)
        WarnUnsupported();
    return effectSupported;
}

void ScreenSpaceAmbientObscurance::Main() {}

void ScreenSpaceAmbientObscurance::OnDisable()
{
    DestroyOwned(obscuranceMaterial);
}

// Shares the cleanup with OnDisable, so DestroyOwned can run twice on the same field when a
// component is disabled and then destroyed.
void ScreenSpaceAmbientObscurance::OnDestroy()
{
    OnDisable();
}

void ScreenSpaceAmbientObscurance::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    if (!PrepareOrCopy(source, destination))
        return;
    OrvexEngine::Material* material = obscuranceMaterial.Get();
    const ObscuranceIDs& ids = IDs();

    Camera* camera = GetComponent<Camera>();
    const Matrix4x4 projection = camera->get_projectionMatrix();
    const Matrix4x4 inverse = Matrix4x4::Inverse(projection);
    const float screenWidth = static_cast<float>(OrvexEngine::Screen::get_width());
    const float screenHeight = static_cast<float>(OrvexEngine::Screen::get_height());
    const float p0 = projection.get_Item(0);
    const float p2 = projection.get_Item(2);
    const float p5 = projection.get_Item(5);
    const float p6 = projection.get_Item(6);
    // Holds a scale in x and y and an offset in z and w that turn a pixel position into a
    // view-space slope. With p0 = 1, p2 = 0 and a width of 1000, x is -0.002 and z is 1, so pixel
    // * x + z runs from 1 at pixel 0 to -1 at pixel 1000. The screen's size is used, so
    // downsampleShift does not alter the vector. p0 and p5 are divisors and must not be zero.
    material->SetVector(ids.projectionInfo, Vector4(-2.0f / (screenWidth * p0), -2.0f / (screenHeight * p5),
                                                    (1.0f - p2) / p0, (1.0f + p6) / p5));
    material->SetMatrix(ids.inverseProjection, inverse);

    material->SetTexture(ids.randomTex, Ref<OrvexEngine::Texture>(randomTexture.Get()));
    material->SetFloat(ids.radius, sampleRadius);
    // Derived from sampleRadius here, so the two uniforms cannot drift apart.
    material->SetFloat(ids.radiusSquared, sampleRadius * sampleRadius);
    material->SetFloat(ids.intensity, obscuranceIntensity);
    material->SetFloat(ids.blurFilterDistance, blurFilterDistance);

    // A shift the script leaves unclamped is taken modulo 32, as the script
    // language takes it, and never gives an empty buffer.
    const int32_t w = source->get_width();
    const int32_t h = source->get_height();
    // At a width of 1920, shift 1 gives 960, shift 33 counts as 1 and gives 960 too, and shift 11
    // would give 0 but is held at 1.
    Ref<RenderTexture> obscurance =
        Temporary(ShiftedWorkSize(w, downsampleShift), ShiftedWorkSize(h, downsampleShift));
    Graphics::Blit(source, obscurance, material, kObscurancePass);
    // Masked the same way as the size: a shift of 32 already produced a full-size buffer and needs
    // no upsample, while 33 produced a half-size one and does.
    if ((downsampleShift & 31) > 0)
    {
        Ref<RenderTexture> full = Temporary(w, h);
        Graphics::Blit(obscurance.Get(), full, material, kUpsamplePass);
        RenderTexture::ReleaseTemporary(obscurance);
        // The variable takes over the full-size texture, so the blur and the composite need not
        // know whether the buffer was ever reduced.
        obscurance = full;
    }
    // With blurPasses at zero or below the loop is skipped and the unblurred obscurance is
    // composited.
    for (int32_t i = 0; i < blurPasses; ++i)
    {
        // Both blits of a round use the same pass and differ only in this axis, so it has to be
        // set again before each of them.
        material->SetVector(ids.axis, Vector4(1.0f, 0.0f, 0.0f, 0.0f));
        Ref<RenderTexture> across = Temporary(w, h);
        Graphics::Blit(obscurance.Get(), across, material, kBlurPass);
        RenderTexture::ReleaseTemporary(obscurance);
        material->SetVector(ids.axis, Vector4(0.0f, 1.0f, 0.0f, 0.0f));
        obscurance = Temporary(w, h);
        Graphics::Blit(across.Get(), obscurance, material, kBlurPass);
        RenderTexture::ReleaseTemporary(across);
    }
    // Bound only now, since every blur round replaces the texture. Its release has to wait until
    // the composite has read it.
    material->SetTexture(ids.obscuranceTex, Ref<OrvexEngine::Texture>(obscurance.Get()));
    Graphics::Blit(source, destination, material, kCompositePass);
    RenderTexture::ReleaseTemporary(obscurance);
}

void ZemblaDescribe(zembla::ClassBuilder<ScreenSpaceAmbientObscurance>& c)
{
    using S = ScreenSpaceAmbientObscurance;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "ScreenSpaceAmbientObscurance").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Attribute<OrvexEngine::RunInEditModeAttribute>();
    c.Attribute<OrvexEngine::ComponentMenuAttribute>(
        "Image Effects/Rendering/Screen Space Ambient Obscurance");
    ZEMBLA_FIELD(c, S, obscuranceIntensity, kPublic);
    ZEMBLA_FIELD(c, S, sampleRadius, kPublic);
    ZEMBLA_FIELD(c, S, blurPasses, kPublic);
    ZEMBLA_FIELD(c, S, blurFilterDistance, kPublic);
    ZEMBLA_FIELD(c, S, downsampleShift, kPublic);
    ZEMBLA_FIELD(c, S, randomTexture, kPublic);
    ZEMBLA_FIELD(c, S, obscuranceShader, kPublic);
    ZEMBLA_FIELD(c, S, obscuranceMaterial, zembla::kFieldAttrPrivate);
    c.Method<&S::PrepareResources>("PrepareResources", kVirtual);
    // The attribute chained below belongs to this method entry, not to the class.
    c.Method<&S::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic)
        .Attribute<OrvexEngine::ImageEffectOpaque>();
    c.Method<&S::OnDisable>("OnDisable", kVirtual);
    c.Method<&S::OnDestroy>("OnDestroy", kVirtual);
    c.Method<&S::Main>("Main", kVirtual);
}

ZEMBLA_REGISTER(ScreenSpaceAmbientObscurance);
} // namespace image_effects
