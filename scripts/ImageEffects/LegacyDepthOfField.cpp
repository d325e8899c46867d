/*
 * Builds a depth-of-field image for one camera from full-screen passes over two materials, plus
 * mesh draws for bokeh sprites. OnRenderImage drives the frame: it turns the focus settings into
 * shader parameters, takes the frame textures, writes the blur amount, blurs reduced copies,
 * composites the background, optionally does the same for the near side, and gives the textures
 * back. The helpers share state through material properties and member textures, so a value bound
 * in one step stays in force for later ones and the order of passes matters. The blur helpers also
 * read aspectRatio and baseTexel, which OnRenderImage sets before calling them.
 */
#include "scripts/ImageEffects/LegacyDepthOfField.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Math/Matrix4x4.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/LensCamera.h"
#include "scripts/ImageEffects/ScreenMeshes.h"

#include <algorithm>

namespace image_effects
{
using OrvexEngine::Camera;
using OrvexEngine::Color;
using OrvexEngine::FilterMode;
using OrvexEngine::GL;
using OrvexEngine::Graphics;
using OrvexEngine::Object;
using OrvexEngine::RenderTexture;
using OrvexEngine::RenderTextureFormat;
using OrvexEngine::Vector3;
using OrvexEngine::Vector4;
using zembla::Ref;

// Indexes the focus material's passes, like the first group of constants below, and is used by
// SmoothDownsample. It is static, so a change reaches every instance.
int32_t LegacyDepthOfField::downsamplePass = 6;
// Widens the small-texture blur of a layer that gets sprites, and the sprite quads too. With
// blurStep 1.75 the blur spread becomes 3.5.
float LegacyDepthOfField::spriteBlurFactor = 2.0f;

namespace
{
// A fixed fraction of the image and not a real texel of the target, so a given spread covers the
// same share of the picture at any resolution.
constexpr float kBaseTexel = 0.001953125f; // 1/512

// Passes of the focus material.
constexpr int32_t kBackgroundPass = 0;
// The two focus passes take the place of kForegroundPass and kBackgroundPass in the composites
// while showFocus is set.
constexpr int32_t kForegroundFocusPass = 1;
constexpr int32_t kBackgroundFocusPass = 2;
constexpr int32_t kConfusionPass = 3;
constexpr int32_t kForegroundPass = 4;
constexpr int32_t kForegroundPreparePass = 5;
constexpr int32_t kBokehAddPass = 8;
constexpr int32_t kBokehExtractPass = 11;
// Passes of the gather material.
constexpr int32_t kBackgroundBlurPass = 0;
constexpr int32_t kForegroundSmallBlurPass = 1;
constexpr int32_t kForegroundBlurPass = 2;
constexpr int32_t kTapCombinePass = 3;
constexpr int32_t kMediumBlurPass = 4;

// Clears the reference as well, so a second release does nothing and no member keeps pointing at a
// texture that has gone back to the pool.
void Release(Ref<RenderTexture>& texture)
{
    if (!texture.IsNull())
        RenderTexture::ReleaseTemporary(texture);
    texture = nullptr;
}
} // namespace

// The defaults blur the background only: passQuality 1 keeps the foreground passes off, and
// sprites are disabled. The shaders, the sprite texture and focusTarget are not set here.
void LegacyDepthOfField::Ctor()
{
    CameraImageEffect::Ctor();
    passQuality = 1;
    textureScale = 4;
    simpleFocus = true;
    focusDistance = 1.0f;
    focusSmoothness = 0.5f;
    manualFocusDistance = 0.0f;
    manualNearCurve = 1.0f;
    manualFarCurve = 1.0f;
    activeNearCurve = 2.0f;
    activeFarCurve = 2.0f;
    focusFraction = 0.1f;
    sharpZoneSize = 0.0f;
    smallBlurRepeats = 2;
    blurStep = 1.75f;
    foregroundBias = 1.15f;
    showFocus = false;
    spriteLayers = 1;
    aspectRatio = 1.25f;
    baseTexel = kBaseTexel;
    spritesEnabled = false;
    spritesSupported = true;
    spriteScale = 2.4f;
    spriteIntensity = 0.15f;
    spriteContrastLimit = 0.1f;
    spriteBrightnessLimit = 0.55f;
    spriteTextureDivider = 1;
}

// The sprite material is made only while sprites are both wanted and supported. Switching them on
// later therefore depends on this method running again; until then SplatSprites finds no material
// and draws nothing.
void LegacyDepthOfField::CreateEffectMaterials()
{
    gatherMaterial = RequireMaterial(gatherShader, gatherMaterial);
    focusMaterial = RequireMaterial(focusShader, focusMaterial);
    // The liveness test has to come first: it short-circuits, so an unassigned shader counts as
    // unsupported and is never dereferenced.
    spritesSupported = Object::op_Implicit(spriteShader.Get()) && spriteShader->get_isSupported();
    if (spritesEnabled && spritesSupported)
        spriteMaterial = RequireMaterial(spriteShader, spriteMaterial);
}

// The flag is read after both the platform check and the material creation, so a failure recorded
// by either one counts.
bool LegacyDepthOfField::PrepareResources()
{
    CheckPlatformSupport(true);
    CreateEffectMaterials();
    if (!effectSupported)
        WarnUnsupported();
    return effectSupported;
}

// Requests depth only; the materials are made in CreateEffectMaterials.
void LegacyDepthOfField::OnEnable()
{
    RequestDepthTexture(EffectCameraOf(this));
}

// The quad meshes are shared through ScreenQuadMeshes and not owned by this instance. That is why
// SplatSprites asks for them on each call instead of keeping a reference.
void LegacyDepthOfField::OnDisable()
{
    ScreenQuadMeshes::ReleaseMeshes();
    DestroyOwned(gatherMaterial);
    DestroyOwned(focusMaterial);
    DestroyOwned(spriteMaterial);
}

// OnDisable is virtual, so cleanup added by a derived class runs from here as well.
void LegacyDepthOfField::OnDestroy()
{
    OnDisable();
}

float LegacyDepthOfField::FocusFraction(float worldDistance)
{
    return FocusFractionFor(EffectCameraOf(this), worldDistance);
}

// Scales 3 and 4 give half-size medium textures; any other value keeps full size.
int32_t LegacyDepthOfField::MidDivider()
{
    return textureScale == 3 || textureScale == 4 ? 2 : 1;
}

// Takes the medium divider and returns the one for the small texture. Scale 1 gives 1 and 1 for
// medium and small, scale 2 gives 1 and 2, scale 3 gives 2 and 2, and scale 4 gives 2 and 4.
int32_t LegacyDepthOfField::SmallDivider(int32_t divider)
{
    if (textureScale == 2)
        divider *= 2;
    if (textureScale == 4)
        divider *= 2;
    return divider;
}

// Fills the texture members for one frame, to be paired with ReleaseFrameTextures. For a 1920x1080
// source at textureScale 4, the medium and defocus textures are 960x540 and the small one 480x270.
// The near texture is full size and exists only when the foreground is blurred. With sprites on,
// the active render target is changed as well.
void LegacyDepthOfField::AcquireFrameTextures(bool blurForeground, Ref<RenderTexture> source, int32_t divider,
                                              int32_t lowDivider)
{
    const int32_t w = source->get_width();
    const int32_t h = source->get_height();
    const RenderTextureFormat format = RenderTextureFormat::Default;
    nearTexture = blurForeground ? RenderTexture::GetTemporary(w, h, 0, format) : nullptr;
    midTexture = RenderTexture::GetTemporary(w / divider, h / divider, 0, format);
    defocusTexture = RenderTexture::GetTemporary(w / divider, h / divider, 0, format);
    smallTexture = RenderTexture::GetTemporary(w / lowDivider, h / lowDivider, 0, format);
    if (spritesEnabled)
    {
        // Multiplies the small divider, so spriteTextureDivider 2 on top of a small divider of 4
        // turns 1920x1080 into 240x135. It must be at least 1, as it ends up as an integer
        // divisor.
        const int32_t spriteDivider = spriteTextureDivider * lowDivider;
        spriteTarget = RenderTexture::GetTemporary(w / spriteDivider, h / spriteDivider, 0,
                                                   RenderTextureFormat::ARGBHalf);
        spriteSource = RenderTexture::GetTemporary(w / spriteDivider, h / spriteDivider, 0,
                                                   RenderTextureFormat::ARGBHalf);
        spriteTarget->set_filterMode(FilterMode::Bilinear);
        spriteSource->set_filterMode(FilterMode::Bilinear);
        // Clear acts on the active target, so spriteSource is made active first. Only colour is
        // cleared, as the texture is created with no depth bits.
        RenderTexture::set_active(spriteSource);
        GL::Clear(false, true, Color(0.0f, 0.0f, 0.0f, 0.0f));
    }
    else
    {
        spriteTarget = nullptr;
        spriteSource = nullptr;
    }
    source->set_filterMode(FilterMode::Bilinear);
    defocusTexture->set_filterMode(FilterMode::Bilinear);
    midTexture->set_filterMode(FilterMode::Bilinear);
    smallTexture->set_filterMode(FilterMode::Bilinear);
    if (!nearTexture.IsNull())
        nearTexture->set_filterMode(FilterMode::Bilinear);
}

// Textures that were not taken this frame are null and are skipped, so this works for each
// combination of foreground and sprites.
void LegacyDepthOfField::ReleaseFrameTextures()
{
    Release(nearTexture);
    Release(defocusTexture);
    Release(midTexture);
    Release(smallTexture);
    Release(spriteTarget);
    Release(spriteSource);
}

// The shader is given the texel size of the target, not of the input: 1/960 and 1/540 for a
// 960x540 target. The value stays on the focus material and replaces the one OnRenderImage set for
// the full-size source.
void LegacyDepthOfField::SmoothDownsample(Ref<RenderTexture> from, Ref<RenderTexture> to)
{
    focusMaterial->SetVector(GetLensEffectPropertyIDs().invRenderTargetSize,
                             Vector4(1.0f / static_cast<float>(to->get_width()),
                                     1.0f / static_cast<float>(to->get_height()), 0.0f, 0.0f));
    Graphics::Blit(from.Get(), to, focusMaterial, downsamplePass);
}

// Four passes that bounce between tmp and to: vertical, horizontal, then the two diagonals. The
// count is even, so the result ends in to, and from is read only by the first pass.
void LegacyDepthOfField::BlurFourWay(Ref<RenderTexture> from, Ref<RenderTexture> to, int32_t pass,
                                     float spread, Ref<RenderTexture> tmp)
{
    const int32_t offsets = GetEffectPropertyIDs().offsets;
    const float u = baseTexel;
    // Dividing by the aspect ratio makes the horizontal step as long in pixels as the vertical
    // one. With spread 1.75 on 1920x1080, the vertical step is 0.00342 of the height and the
    // horizontal 0.00192 of the width, both about 3.7 pixels.
    const float across = spread / aspectRatio * u;
    gatherMaterial->SetVector(offsets, Vector4(0.0f, spread * u, 0.0f, 0.0f));
    Graphics::Blit(from.Get(), tmp, gatherMaterial, pass);
    gatherMaterial->SetVector(offsets, Vector4(across, 0.0f, 0.0f, 0.0f));
    Graphics::Blit(tmp.Get(), to, gatherMaterial, pass);
    gatherMaterial->SetVector(offsets, Vector4(across, spread * u, 0.0f, 0.0f));
    Graphics::Blit(to.Get(), tmp, gatherMaterial, pass);
    gatherMaterial->SetVector(offsets, Vector4(across, -spread * u, 0.0f, 0.0f));
    Graphics::Blit(tmp.Get(), to, gatherMaterial, pass);
}

// An iteration count of 1 or less runs one vertical and horizontal pair, 2 runs the four-way blur,
// and 3 or more adds one pair to it. Counts above 3 therefore blur no further.
void LegacyDepthOfField::BlurTexture(Ref<RenderTexture> from, Ref<RenderTexture> to, int32_t iterations,
                                     int32_t pass, float spread)
{
    const int32_t offsets = GetEffectPropertyIDs().offsets;
    const float u = baseTexel;
    // Sized like to, so when from is larger the first pass also does the reduction. That pass
    // writes to tmp and from is not needed afterwards, which lets callers give the same texture as
    // from and to.
    Ref<RenderTexture> tmp =
        RenderTexture::GetTemporary(to->get_width(), to->get_height(), 0, RenderTextureFormat::Default);
    // One vertical and one horizontal pass from `first` into `to`.
    auto pair = [&](const Ref<RenderTexture>& first)
    {
        gatherMaterial->SetVector(offsets, Vector4(0.0f, spread * u, 0.0f, 0.0f));
        Graphics::Blit(first.Get(), tmp, gatherMaterial, pass);
        gatherMaterial->SetVector(offsets, Vector4(spread / aspectRatio * u, 0.0f, 0.0f, 0.0f));
        Graphics::Blit(tmp.Get(), to, gatherMaterial, pass);
    };
    if (iterations > 1)
    {
        BlurFourWay(from, to, pass, spread, tmp);
        if (iterations > 2)
            pair(to);
    }
    else
    {
        pair(from);
    }
    RenderTexture::ReleaseTemporary(tmp);
}

// The unblurred input is bound before the blur starts, so each pass of BlurTexture can sample it
// beside its own source.
void LegacyDepthOfField::BlurNearTexture(Ref<RenderTexture> from, Ref<RenderTexture> to, int32_t iterations,
                                         int32_t pass, float spread)
{
    gatherMaterial->SetTexture(GetLensEffectPropertyIDs().tapHigh, from);
    BlurTexture(from, to, iterations, pass, spread);
}

// Draws the quads into accum and then adds accum onto target through the focus material. Without a
// live sprite material, target is left as it was.
void LegacyDepthOfField::SplatSprites(Ref<RenderTexture> bokehSource, Ref<RenderTexture> accum,
                                      Ref<RenderTexture> target)
{
    if (!Object::op_Implicit(spriteMaterial.Get()))
        return;
    // Both sprite textures are created at the same size, so meshes laid out for accum also match
    // the texels of bokehSource.
    Ref<zembla::Array<Ref<OrvexEngine::Mesh>>> meshes =
        ScreenQuadMeshes::MeshesFor(accum->get_width(), accum->get_height());
    RenderTexture::set_active(accum);
    // The same accum serves the background and then the foreground in one frame. Without this
    // clear, the background sprites would be added a second time.
    GL::Clear(false, true, Color(0.0f, 0.0f, 0.0f, 0.0f));
    GL::PushMatrix();
    GL::LoadIdentity();
    // Point filtering keeps neighbouring texels from mixing when a quad looks up its colour;
    // bilinear is put back at the end.
    bokehSource->set_filterMode(FilterMode::Point);
    const float aspect =
        static_cast<float>(bokehSource->get_width()) / static_cast<float>(bokehSource->get_height());
    // One texel of a two-unit span plus a blur-dependent part. At width 480 with the default
    // settings this is 2/480 + 2.4 * 1.75 * 2 / 512, about 0.0206.
    const float size = 2.0f / static_cast<float>(bokehSource->get_width()) +
                       spriteScale * blurStep * spriteBlurFactor * baseTexel;
    const LensEffectPropertyIDs& ids = GetLensEffectPropertyIDs();
    spriteMaterial->SetTexture(ids.bokehSource, bokehSource);
    spriteMaterial->SetTexture(GetLegacyEffectPropertyIDs().mainTex, spriteTexture);
    // Height is scaled by the aspect ratio to keep quads square in pixels: at 480x270, 0.0206 of
    // the width and 0.0366 of the height cover the same number of pixels.
    spriteMaterial->SetVector(ids.arScale, Vector4(size, size * aspect, 0.5f, 0.5f * aspect));
    spriteMaterial->SetFloat(GetEffectPropertyIDs().intensity, spriteIntensity);
    // Follows the property writes and comes right before the draws, because DrawMeshNow takes no
    // material and uses the pass made current here.
    spriteMaterial->SetPass(0);
    const OrvexEngine::Matrix4x4 identity = OrvexEngine::Matrix4x4::get_identity();
    for (int32_t i = 0; i < meshes->Length(); ++i)
        if (Object::op_Implicit((*meshes)[i].Get()))
            Graphics::DrawMeshNow((*meshes)[i], identity);
    GL::PopMatrix();
    Graphics::Blit(accum.Get(), target, focusMaterial, kBokehAddPass);
    bokehSource->set_filterMode(FilterMode::Bilinear);
}

void LegacyDepthOfField::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    // No frame textures are held yet, so leaving here has nothing to release.
    if (!PrepareOrCopy(source, destination))
        return;
    Camera* camera = EffectCameraOf(this);
    // The floor is written back to the field. It keeps a smoothness of 0 from making the
    // simple-focus curve 0, which is inverted further down.
    focusSmoothness = std::max(focusSmoothness, 0.1f);
    // Settled before anything reads the flag: AcquireFrameTextures and the passes below must agree
    // on whether the sprite textures exist. Sprites turned off here stay off until the field is
    // set again.
    if (spritesEnabled)
        spritesEnabled = spritesSupported;
    const float amplifier = spritesEnabled ? spriteBlurFactor : 1.0f;

    const float nearClip = camera->get_nearClipPlane();
    const float farClip = camera->get_farClipPlane();
    // A live target wins over both distance settings. Its view depth is divided by the far plane,
    // so a target 20 units away with a far plane of 1000 gives 0.02. The field is overwritten each
    // frame.
    if (Object::op_Implicit(focusTarget.Get()))
        focusFraction = camera->WorldToViewportPoint(focusTarget->get_position()).z / farClip;
    else
        focusFraction = FocusFraction(simpleFocus ? focusDistance : manualFocusDistance);
    // The active curves are results, recomputed each frame. In simple mode the transition grows
    // with the focus distance: fraction 0.02 with smoothness 0.5 gives 0.01 on both sides.
    if (simpleFocus)
    {
        activeNearCurve = focusFraction * focusSmoothness;
        activeFarCurve = activeNearCurve;
    }
    else
    {
        activeNearCurve = manualNearCurve;
        activeFarCurve = manualFarCurve;
    }
    // The near side is handled only from passQuality 2 up, and only when the focus lies beyond the
    // near plane, since otherwise there is nothing in front of it to blur.
    const bool blurForeground = passQuality >= 2 && focusDistance > nearClip + OrvexEngine::Mathf::Epsilon;
    aspectRatio = static_cast<float>(source->get_width()) / static_cast<float>(source->get_height());
    baseTexel = kBaseTexel;

    const LensEffectPropertyIDs& ids = GetLensEffectPropertyIDs();
    focusMaterial->SetFloat(ids.foregroundExtrude, foregroundBias);
    // The shader gets a slope. Simple mode stores a width, so it is inverted (0.01 becomes 100),
    // while the manual curves are passed through as slopes already.
    const float a = simpleFocus ? 1.0f / activeNearCurve : activeNearCurve;
    const float b = simpleFocus ? 1.0f / activeFarCurve : activeFarCurve;
    // The sharp zone is sent as half its size relative to the clip range: size 10 between planes
    // at 1 and 101 gives 0.05.
    focusMaterial->SetVector(ids.curveParams,
                             Vector4(a, b, sharpZoneSize / (farClip - nearClip) * 0.5f, focusFraction));
    focusMaterial->SetVector(ids.invRenderTargetSize,
                             Vector4(1.0f / static_cast<float>(source->get_width()),
                                     1.0f / static_cast<float>(source->get_height()), 0.0f, 0.0f));

    const int32_t divider = MidDivider();
    AcquireFrameTextures(blurForeground, source, divider, SmallDivider(divider));

    // The blur amount goes back into source, so this must precede the downsample, whose result
    // carries it on to the blurs.
    Graphics::Blit(source.Get(), source, focusMaterial, kConfusionPass);
    SmoothDownsample(source, midTexture);
    BlurTexture(midTexture, midTexture, 1, kMediumBlurPass, blurStep);

    // spriteLayers is a bit mask: 1 puts sprites on the background, 2 on the foreground, 3 on
    // both.
    const bool backgroundBokeh = spritesEnabled && (spriteLayers & 1) != 0;
    float spread = blurStep;
    if (backgroundBokeh)
    {
        focusMaterial->SetVector(ids.bokehThreshold,
                                 Vector4(spriteContrastLimit, spriteBrightnessLimit, 0.95f, 0.0f));
        // Bright spots are taken from the medium texture into spriteSource, and SplatSprites draws
        // them once the blurred background is complete.
        Graphics::Blit(midTexture.Get(), spriteSource, focusMaterial, kBokehExtractPass);
        Graphics::Blit(midTexture.Get(), smallTexture);
        spread = blurStep * amplifier;
    }
    else
    {
        SmoothDownsample(midTexture, smallTexture);
    }
    BlurTexture(smallTexture, smallTexture, smallBlurRepeats, kBackgroundBlurPass, spread);

    gatherMaterial->SetTexture(ids.tapLow, smallTexture);
    gatherMaterial->SetTexture(ids.tapMedium, midTexture);
    // There is no source texture because the pass reads its two inputs from tapLow and tapMedium,
    // bound just above.
    Graphics::Blit(nullptr, defocusTexture, gatherMaterial, kTapCombinePass);
    if (backgroundBokeh)
        SplatSprites(spriteSource, spriteTarget, defocusTexture);

    focusMaterial->SetTexture(ids.tapLowBackground, defocusTexture);
    focusMaterial->SetTexture(ids.tapMedium, midTexture);
    // With a foreground still to come, the result goes to nearTexture, as destination is written
    // by the last composite. Otherwise this is the final image.
    Graphics::Blit(source.Get(), blurForeground ? nearTexture : destination, focusMaterial,
                   showFocus ? kBackgroundFocusPass : kBackgroundPass);

    if (blurForeground)
    {
        // Overwrites source with the background result prepared for the near pass. From here on
        // the medium, small and defocus textures are reused, their background content having been
        // consumed by the composite above.
        Graphics::Blit(nearTexture.Get(), source, focusMaterial, kForegroundPreparePass);
        SmoothDownsample(source, midTexture);
        BlurNearTexture(midTexture, midTexture, 1, kForegroundBlurPass, blurStep);
        const bool foregroundBokeh = spritesEnabled && (spriteLayers & 2) != 0;
        if (foregroundBokeh)
        {
            // Half the contrast limit of the background, 0.05 instead of 0.1 by default, and 0 in
            // place of 0.95 as the third value.
            focusMaterial->SetVector(ids.bokehThreshold,
                                     Vector4(spriteContrastLimit * 0.5f, spriteBrightnessLimit, 0.0f, 0.0f));
            Graphics::Blit(midTexture.Get(), spriteSource, focusMaterial, kBokehExtractPass);
            Graphics::Blit(midTexture.Get(), smallTexture);
            BlurNearTexture(smallTexture, smallTexture, smallBlurRepeats, kForegroundSmallBlurPass,
                            blurStep * amplifier);
        }
        else
        {
            // Goes straight from medium to small, so the first blur pass also reduces the size and
            // the medium texture serves as tapHigh.
            BlurNearTexture(midTexture, smallTexture, smallBlurRepeats, kForegroundSmallBlurPass, blurStep);
        }
        // Stretches the small result to the medium size before the composite samples it.
        Graphics::Blit(smallTexture.Get(), defocusTexture);
        focusMaterial->SetTexture(ids.tapLowForeground, defocusTexture);
        Graphics::Blit(source.Get(), destination, focusMaterial,
                       showFocus ? kForegroundFocusPass : kForegroundPass);
        // Has to follow the composite, which writes destination and would cover sprites added
        // earlier.
        if (foregroundBokeh)
            SplatSprites(spriteSource, spriteTarget, destination);
    }
    ReleaseFrameTextures();
}

void LegacyDepthOfField::Main() {}

// The access flags here are runtime metadata and are separate from C++ access, which is public for
// all members. The materials, frame textures and derived sizes are marked private, while
// focusFraction and the active curves are public although each frame overwrites them.
void ZemblaDescribe(zembla::ClassBuilder<LegacyDepthOfField>& c)
{
    using D = LegacyDepthOfField;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    constexpr uint32_t kPrivate = zembla::kFieldAttrPrivate;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "LegacyDepthOfField").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Attribute<OrvexEngine::RunInEditModeAttribute>();
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Image Effects/Camera/Depth of Field (deprecated)");
    ZEMBLA_FIELD(c, D, passQuality, kPublic);
    ZEMBLA_FIELD(c, D, textureScale, kPublic);
    ZEMBLA_FIELD(c, D, simpleFocus, kPublic);
    ZEMBLA_FIELD(c, D, focusDistance, kPublic);
    ZEMBLA_FIELD(c, D, focusSmoothness, kPublic);
    ZEMBLA_FIELD(c, D, manualFocusDistance, kPublic);
    ZEMBLA_FIELD(c, D, manualNearCurve, kPublic);
    ZEMBLA_FIELD(c, D, manualFarCurve, kPublic);
    ZEMBLA_FIELD(c, D, activeNearCurve, kPublic);
    ZEMBLA_FIELD(c, D, activeFarCurve, kPublic);
    ZEMBLA_FIELD(c, D, focusFraction, kPublic);
    ZEMBLA_FIELD(c, D, focusTarget, kPublic);
    ZEMBLA_FIELD(c, D, sharpZoneSize, kPublic);
    ZEMBLA_FIELD(c, D, smallBlurRepeats, kPublic);
    ZEMBLA_FIELD(c, D, blurStep, kPublic);
    ZEMBLA_FIELD(c, D, foregroundBias, kPublic);
    ZEMBLA_FIELD(c, D, gatherShader, kPublic);
    ZEMBLA_FIELD(c, D, gatherMaterial, kPrivate);
    ZEMBLA_FIELD(c, D, focusShader, kPublic);
    ZEMBLA_FIELD(c, D, focusMaterial, kPrivate);
    ZEMBLA_FIELD(c, D, showFocus, kPublic);
    ZEMBLA_FIELD(c, D, spriteLayers, kPublic);
    ZEMBLA_FIELD(c, D, aspectRatio, kPrivate);
    ZEMBLA_FIELD(c, D, baseTexel, kPrivate);
    ZEMBLA_FIELD(c, D, spritesEnabled, kPublic);
    ZEMBLA_FIELD(c, D, spritesSupported, kPrivate);
    ZEMBLA_FIELD(c, D, spriteShader, kPublic);
    ZEMBLA_FIELD(c, D, spriteTexture, kPublic);
    ZEMBLA_FIELD(c, D, spriteScale, kPublic);
    ZEMBLA_FIELD(c, D, spriteIntensity, kPublic);
    ZEMBLA_FIELD(c, D, spriteContrastLimit, kPublic);
    ZEMBLA_FIELD(c, D, spriteBrightnessLimit, kPublic);
    ZEMBLA_FIELD(c, D, spriteTextureDivider, kPublic);
    ZEMBLA_FIELD(c, D, spriteMaterial, kPrivate);
    ZEMBLA_FIELD(c, D, nearTexture, kPrivate);
    ZEMBLA_FIELD(c, D, midTexture, kPrivate);
    ZEMBLA_FIELD(c, D, defocusTexture, kPrivate);
    ZEMBLA_FIELD(c, D, smallTexture, kPrivate);
    ZEMBLA_FIELD(c, D, spriteTarget, kPrivate);
    ZEMBLA_FIELD(c, D, spriteSource, kPrivate);
    // Statics have no place in an instance, so they are described by address.
    c.StaticField("downsamplePass", &D::downsamplePass, kPrivate);
    c.StaticField("spriteBlurFactor", &D::spriteBlurFactor, kPrivate);
    c.Method<&D::CreateEffectMaterials>("CreateEffectMaterials", kVirtual);
    c.Method<&D::PrepareResources>("PrepareResources", kVirtual);
    c.Method<&D::OnEnable>("OnEnable", kVirtual);
    c.Method<&D::OnDisable>("OnDisable", kVirtual);
    c.Method<&D::OnDestroy>("OnDestroy", kVirtual);
    c.Method<&D::FocusFraction>("FocusFraction", kVirtual);
    c.Method<&D::MidDivider>("MidDivider", kVirtual);
    c.Method<&D::SmallDivider>("SmallDivider", kVirtual);
    c.Method<&D::OnRenderImage>("OnRenderImage", kVirtual);
    c.Method<&D::BlurTexture>("BlurTexture", kVirtual);
    c.Method<&D::BlurNearTexture>("BlurNearTexture", kVirtual);
    c.Method<&D::BlurFourWay>("BlurFourWay", kVirtual);
    c.Method<&D::SmoothDownsample>("SmoothDownsample", kVirtual);
    c.Method<&D::SplatSprites>("SplatSprites", kVirtual);
    c.Method<&D::AcquireFrameTextures>("AcquireFrameTextures", kVirtual);
    c.Method<&D::ReleaseFrameTextures>("ReleaseFrameTextures", kVirtual);
    c.Method<&D::Main>("Main", kVirtual);
}

ZEMBLA_REGISTER(LegacyDepthOfField);
} // namespace image_effects
