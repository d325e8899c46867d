/*
 * Renders depth of field in one of two ways, chosen per frame in OnRenderImage. That method limits
 * the settings, works out the focal fraction and sends the curve to the focus material; each route
 * then calls WriteConfusion before it blurs. DiscPath gathers with the focus material alone, while
 * the sprite paths also append bright points to a GPU buffer and draw them over the blurred image.
 * The routes share frameBlurWidth, the two materials and the two compute buffers. PrepareResources
 * creates the materials and buffers, and OnDisable frees them.
 */
#include "scripts/ImageEffects/ScatterDepthOfField.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Graphics.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/LensCamera.h"

#include <algorithm>

namespace image_effects
{
using OrvexEngine::Camera;
using OrvexEngine::ComputeBuffer;
using OrvexEngine::FilterMode;
using OrvexEngine::Graphics;
using OrvexEngine::Object;
using OrvexEngine::RenderTexture;
using OrvexEngine::Vector4;
using zembla::Ref;

namespace
{
// Passes of the focus material.
constexpr int32_t kConfusionPass = 0;
// Run twice in a row, with the offsets vector set along y for one blit and along x for the other.
constexpr int32_t kNearBlurPass = 2;
constexpr int32_t kNearMergePass = 3;
constexpr int32_t kNearCocPass = 4;
constexpr int32_t kBokehBlurPass = 5;
constexpr int32_t kDownsamplePass = 6;
constexpr int32_t kBokehCompositePass = 9;
// The cheaper disc gather; kHighDiscPass replaces it at sample quality 1 and 2.
constexpr int32_t kLowDiscPass = 11;
constexpr int32_t kUpsamplePass = 12;
constexpr int32_t kDilatedConfusionPass = 13;
constexpr int32_t kBokehDownsamplePass = 15;
constexpr int32_t kVisualizePass = 16;
constexpr int32_t kHighDiscPass = 17;
constexpr int32_t kHighUpsamplePass = 18;
// Softens the small copy of the image that SetBokehValues hands to the sprite material.
constexpr int32_t kSmallBlurPass = 19;
constexpr int32_t kBlurredCopyPass = 20;
constexpr int32_t kBokehMergePass = 21;
// Passes of the bokeh material.
constexpr int32_t kAppendPass = 0;
// The two sprite passes differ by the path that draws them: the first for half-size targets, the
// second for full-size ones.
constexpr int32_t kSpritesHalfPass = 1;
constexpr int32_t kSpritesFullPass = 2;

// Asks for no depth buffer and takes over the format of `like`, so that a copy can carry the same
// channels, including the alpha that holds the confusion.
Ref<RenderTexture> Temporary(int32_t width, int32_t height, const Ref<RenderTexture>& like)
{
    return RenderTexture::GetTemporary(width, height, 0, like->get_format());
}

} // namespace

Ref<zembla::String> ScatterDepthOfField::pointBufferName;

// The defaults choose the half-size disc blur with the high-quality passes and no near blur.
// focusFraction and frameBlurWidth are only starting values, as OnRenderImage works them out again
// before it uses them.
void ScatterDepthOfField::Ctor()
{
    CameraImageEffect::Ctor();
    showFocus = false;
    focusDistance = 10.0f;
    sharpZoneSize = 0.05f;
    aperture = 11.5f;
    blurLimit = 2.0f;
    fullResolution = false;
    blurMethod = 0;
    sampleQuality = 2;
    blurNear = false;
    nearSpread = 1.0f;
    spriteThreshold = 0.5f;
    spawnBias = 0.0875f;
    spriteScale = 1.2f;
    spriteIntensity = 2.5f;
    focusFraction = 10.0f;
    frameBlurWidth = 1.0f;
}

bool ScatterDepthOfField::PrepareResources()
{
    CheckPlatformSupport(true);
    focusMaterial = RequireMaterial(focusShader, focusMaterial);
    // Sprite resources are made only when the device can use them and the method asks for them.
    // OnRenderImage tests spriteMaterial for this reason and otherwise takes the disc path.
    if (dx11Capable && blurMethod == 1)
    {
        spriteMaterial = RequireMaterial(spriteShader, spriteMaterial);
        CreateComputeBuffers();
    }
    if (!effectSupported)
        WarnUnsupported();
    return effectSupported;
}

// The confusion pass works from the camera's depth texture, so the request is made as soon as the
// effect is enabled. Without a camera on the object this raises a NullReferenceException.
void ScatterDepthOfField::OnEnable()
{
    RequestDepthTexture(EffectCameraOf(this));
}

// The compute buffers hold graphics memory that is given back explicitly here, not left to the
// garbage collector.
void ScatterDepthOfField::OnDisable()
{
    FreeComputeBuffers();
    DestroyOwned(focusMaterial);
    DestroyOwned(spriteMaterial);
}

// Goes through the virtual OnDisable, so an override of it runs here too. The buffers may already
// be gone by then, which FreeComputeBuffers allows for.
void ScatterDepthOfField::OnDestroy()
{
    OnDisable();
}

// Clearing each field after its release makes a second call do nothing and lets
// CreateComputeBuffers build new buffers later.
void ScatterDepthOfField::FreeComputeBuffers()
{
    if (!indirectArgsBuffer.IsNull())
        indirectArgsBuffer->Release();
    indirectArgsBuffer = nullptr;
    if (!spritePointBuffer.IsNull())
        spritePointBuffer->Release();
    spritePointBuffer = nullptr;
}

// Creates only what is absent, so repeated calls keep the existing buffers.
void ScatterDepthOfField::CreateComputeBuffers()
{
    if (indirectArgsBuffer.IsNull())
    {
        // One record of 16 bytes holds four 32-bit draw arguments: vertex count, instance count,
        // first vertex and first instance. A new array is zeroed, so the record starts as 0, 1, 0,
        // 0; DrawPoints later puts the number of points into the first slot.
        indirectArgsBuffer = zembla::New<ComputeBuffer>(1, 16, OrvexEngine::kComputeBufferDrawIndirect);
        Ref<zembla::Array<int32_t>> args = zembla::Array<int32_t>::New(4);
        (*args)[1] = 1;
        indirectArgsBuffer->SetData(args);
    }
    // At 90000 points of 28 bytes each the buffer takes 2,520,000 bytes.
    if (spritePointBuffer.IsNull())
        spritePointBuffer = zembla::New<ComputeBuffer>(kMaxSpritePoints, kSpritePointStride,
                                                       OrvexEngine::kComputeBufferAppend);
}

float ScatterDepthOfField::FocusFraction(float worldDistance)
{
    return FocusFractionFor(EffectCameraOf(this), worldDistance);
}

// Writes the confusion into `fromTo` itself. With near blur on and foregroundDilate set, the near
// field's confusion is first extracted at half size, blurred along y and x, and fed back so that
// near objects can blur beyond their outlines; otherwise a single blit does.
void ScatterDepthOfField::WriteConfusion(Ref<RenderTexture> fromTo, bool foregroundDilate)
{
    const LensEffectPropertyIDs& ids = GetLensEffectPropertyIDs();
    // The material keeps its textures between calls, so the overlap from an earlier call, whose
    // temporary has been released, must not reach this one.
    focusMaterial->SetTexture(ids.fgOverlap, nullptr);
    if (!(blurNear && foregroundDilate))
    {
        Graphics::Blit(fromTo.Get(), fromTo, focusMaterial, kConfusionPass);
        return;
    }
    // Half the sides, rounded down: 1920 x 1080 becomes 960 x 540.
    const int32_t w2 = fromTo->get_width() / 2;
    const int32_t h2 = fromTo->get_height() / 2;
    Ref<RenderTexture> t1 = Temporary(w2, h2, fromTo);
    Graphics::Blit(fromTo.Get(), t1, focusMaterial, kNearCocPass);
    const float a = frameBlurWidth * nearSpread;
    const int32_t offsets = GetEffectPropertyIDs().offsets;
    // The step lies in the second component for the vertical blur and moves to the first for the
    // horizontal one; the last component carries the same width both times.
    focusMaterial->SetVector(offsets, Vector4(0.0f, a, 0.0f, a));
    Ref<RenderTexture> t2 = Temporary(w2, h2, fromTo);
    Graphics::Blit(t1.Get(), t2, focusMaterial, kNearBlurPass);
    // Releasing t1 before asking for the next texture of the same size lets the pool hand it out
    // again, so at most two of these are held at once.
    RenderTexture::ReleaseTemporary(t1);
    focusMaterial->SetVector(offsets, Vector4(a, 0.0f, 0.0f, a));
    t1 = Temporary(w2, h2, fromTo);
    Graphics::Blit(t2.Get(), t1, focusMaterial, kNearBlurPass);
    RenderTexture::ReleaseTemporary(t2);
    focusMaterial->SetTexture(ids.fgOverlap, t1);
    // The blit draws onto a texture whose present contents are still wanted, and this tells the
    // engine that keeping them is intended.
    fromTo->MarkRestoreExpected();
    Graphics::Blit(fromTo.Get(), fromTo, focusMaterial, kDilatedConfusionPass);
    RenderTexture::ReleaseTemporary(t1);
}

// Limits are written back into the public fields, so a sharpZoneSize of 3 reads as 2 after the
// first frame. Everything the paths need from the settings is worked out before the branch.
void ScatterDepthOfField::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    if (!PrepareOrCopy(source, destination))
        return;
    Camera* camera = EffectCameraOf(this);
    aperture = std::max(aperture, 0.0f);
    blurLimit = std::max(blurLimit, 0.1f);
    sharpZoneSize = std::clamp(sharpZoneSize, 0.0f, 2.0f);
    // Starting again from blurLimit each frame matters because DiscPath doubles this field at full
    // resolution; without the reset a width of 2 would grow to 4, 8, 16 over successive frames.
    frameBlurWidth = std::max(blurLimit, 0.0f);
    // A live target takes precedence over focusDistance. The conversion also yields false for a
    // destroyed object, in which case the distance is used again.
    if (Object::op_Implicit(focusTarget.Get()))
        focusFraction =
            camera->WorldToViewportPoint(focusTarget->get_position()).z / camera->get_farClipPlane();
    else
        focusFraction = FocusFraction(focusDistance);
    // Must be in place before any path runs, since each calls WriteConfusion with this material.
    // The default aperture of 11.5 is sent as 1.15.
    focusMaterial->SetVector(GetLensEffectPropertyIDs().curveParams,
                             Vector4(1.0f, sharpZoneSize, aperture / 10.0f, focusFraction));
    // Shows the focus visualisation in place of the blurred image and skips the blur paths.
    if (showFocus)
    {
        WriteConfusion(source, true);
        Graphics::Blit(source.Get(), destination, focusMaterial, kVisualizePass);
        return;
    }
    // Asking for sprites is not enough: where no sprite material was made, the frame falls through
    // to DiscPath.
    if (blurMethod == 1 && Object::op_Implicit(spriteMaterial.Get()))
    {
        if (fullResolution)
            SpritePathFull(source, destination);
        else
            SpritePathHalf(source, destination);
        return;
    }
    DiscPath(source, destination);
}

// At full size the disc pass goes straight from source to destination. At half size the image is
// shrunk into low1, blurred into low2 and then combined with the sharp source by an upsample pass.
void ScatterDepthOfField::DiscPath(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    source->set_filterMode(FilterMode::Bilinear);
    // A full-size texel is half as wide as a half-size one, so the width doubles to cover the same
    // area, say from 2 to 4. This comes before WriteConfusion because the near blur there scales
    // with the same field.
    if (fullResolution)
        frameBlurWidth *= 2.0f;
    WriteConfusion(source, true);
    const int32_t w = source->get_width();
    const int32_t h = source->get_height();
    Ref<RenderTexture> low1 = Temporary(w >> 1, h >> 1, source);
    Ref<RenderTexture> low2 = Temporary(w >> 1, h >> 1, source);
    // Quality 1 and 2 both use the high disc pass, but only 2 also gets the high upsample pass;
    // any other value uses the cheaper pair.
    const int32_t blurPass = sampleQuality == 1 || sampleQuality == 2 ? kHighDiscPass : kLowDiscPass;
    const int32_t offsets = GetEffectPropertyIDs().offsets;
    if (fullResolution)
    {
        focusMaterial->SetVector(offsets, Vector4(0.0f, frameBlurWidth, 0.025f, frameBlurWidth));
        Graphics::Blit(source.Get(), destination, focusMaterial, blurPass);
    }
    else
    {
        focusMaterial->SetVector(offsets, Vector4(0.0f, frameBlurWidth, 0.1f, frameBlurWidth));
        Graphics::Blit(source.Get(), low1, focusMaterial, kDownsamplePass);
        Graphics::Blit(low1.Get(), low2, focusMaterial, blurPass);
        const LensEffectPropertyIDs& ids = GetLensEffectPropertyIDs();
        focusMaterial->SetTexture(ids.lowRez, low2);
        // WriteConfusion may have left its near-field texture bound, and that temporary has been
        // released by now.
        focusMaterial->SetTexture(ids.fgOverlap, nullptr);
        // Converts the width from half-size to full-size texels: 1920 / 960 = 2, so a width of 2
        // becomes 4.
        const int32_t lowRezStep = w / low2->get_width();
        const float scale = static_cast<float>(lowRezStep) * frameBlurWidth;
        focusMaterial->SetVector(offsets, Vector4(scale, scale, scale, scale));
        Graphics::Blit(source.Get(), destination, focusMaterial,
                       sampleQuality == 2 ? kHighUpsamplePass : kUpsamplePass);
    }
    RenderTexture::ReleaseTemporary(low1);
    RenderTexture::ReleaseTemporary(low2);
}

// The mask may be null, which is what both callers pass when near blur is off. The threshold is
// limited only on its way to the shader: a field value of 0 stays 0 but is sent as 0.005.
void ScatterDepthOfField::SetBokehValues(Ref<RenderTexture> blurred, Ref<RenderTexture> mask)
{
    const LensEffectPropertyIDs& ids = GetLensEffectPropertyIDs();
    spriteMaterial->SetTexture(ids.blurredColor, blurred);
    spriteMaterial->SetFloat(ids.spawnHeuristic, spawnBias);
    spriteMaterial->SetVector(
        ids.bokehParams,
        Vector4(spriteScale, spriteIntensity, std::clamp(spriteThreshold, 0.005f, 4.0f), frameBlurWidth));
    spriteMaterial->SetTexture(ids.fgCocMask, mask);
}

void ScatterDepthOfField::AppendPoints(Ref<RenderTexture> from, Ref<RenderTexture> into)
{
    // Slot 1 is used because the blit's own colour target occupies slot 0.
    Graphics::SetRandomWriteTarget(1, spritePointBuffer);
    Graphics::Blit(from.Get(), into, spriteMaterial, kAppendPass);
    // The buffer has to be unbound for writing before DrawPoints can bind it for reading.
    Graphics::ClearRandomWriteTargets();
}

// Draws straight away into the active render target, so the target, the argument buffer and all
// the material values have to be ready before SetPass and the draw.
void ScatterDepthOfField::DrawPoints(Ref<RenderTexture> target, float texelWidth, float texelHeight,
                                     int32_t pass)
{
    Graphics::SetRenderTarget(target);
    // Copies the append counter to byte 0 of the arguments. After 1200 appended points the record
    // reads 1200, 1, 0, 0: one instance of 1200 vertices, with the count never read back by the
    // CPU.
    ComputeBuffer::CopyCount(spritePointBuffer.Get(), indirectArgsBuffer.Get(), 0);
    if (pointBufferName.IsNull())
        pointBufferName = zembla::String::FromUtf8(kPropPointBuffer);
    spriteMaterial->SetBuffer(pointBufferName, spritePointBuffer);
    spriteMaterial->SetTexture(GetLegacyEffectPropertyIDs().mainTex, spriteTexture);
    spriteMaterial->SetVector(GetLensEffectPropertyIDs().screen,
                              Vector4(texelWidth, texelHeight, frameBlurWidth, 0.0f));
    // Applies the material state for the draw that follows; values set on the material after this
    // call would not reach that draw.
    spriteMaterial->SetPass(pass);
    Graphics::DrawProceduralIndirect(OrvexEngine::kMeshTopologyPoints, indirectArgsBuffer, 0);
}

// Works at half size: shrink the image, split off the bright points, merge the near field, blur
// what is left, draw the sprites on top and composite with the source.
void ScatterDepthOfField::SpritePathHalf(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    const int32_t w = source->get_width();
    const int32_t h = source->get_height();
    const int32_t offsets = GetEffectPropertyIDs().offsets;
    Ref<RenderTexture> low = Temporary(w >> 1, h >> 1, source);
    Ref<RenderTexture> low2 = Temporary(w >> 1, h >> 1, source);
    // Passing false keeps the near field out of the alpha even when blurNear is on, because this
    // path blurs and merges it separately through fg.
    WriteConfusion(source, false);
    source->set_filterMode(FilterMode::Bilinear);
    Graphics::Blit(source.Get(), low, focusMaterial, kDownsamplePass);

    // These are half the size of low, so 1920 gives 960 and then 480. The two small blurs go from
    // super1 to super2 and back, which leaves the result in super1.
    Ref<RenderTexture> super1 = Temporary(low->get_width() >> 1, low->get_height() >> 1, source);
    Ref<RenderTexture> super2 = Temporary(low->get_width() >> 1, low->get_height() >> 1, source);
    Graphics::Blit(low.Get(), super1, focusMaterial, kBokehDownsamplePass);
    focusMaterial->SetVector(offsets, Vector4(0.0f, 1.5f, 0.0f, 1.5f));
    Graphics::Blit(super1.Get(), super2, focusMaterial, kSmallBlurPass);
    focusMaterial->SetVector(offsets, Vector4(1.5f, 0.0f, 0.0f, 1.5f));
    Graphics::Blit(super2.Get(), super1, focusMaterial, kSmallBlurPass);

    // Stays null without near blur; that null is passed on as the mask and is tested again before
    // the release at the end.
    Ref<RenderTexture> fg;
    if (blurNear)
    {
        fg = Temporary(w >> 1, h >> 1, source);
        Graphics::Blit(source.Get(), fg, focusMaterial, kNearCocPass);
    }
    SetBokehValues(super1, fg);
    // Reads low and leaves the image in low2. super1 is bound to the sprite material for this
    // blit, so it is released only afterwards.
    AppendPoints(low, low2);
    RenderTexture::ReleaseTemporary(super1);
    RenderTexture::ReleaseTemporary(super2);

    if (blurNear)
    {
        const float a = frameBlurWidth * nearSpread;
        focusMaterial->SetVector(offsets, Vector4(0.0f, a, 0.0f, a));
        // low is free as scratch space now that the append blit has moved the image to low2. The
        // blurred near field ends up back in fg and is merged into low2.
        Graphics::Blit(fg.Get(), low, focusMaterial, kNearBlurPass);
        focusMaterial->SetVector(offsets, Vector4(a, 0.0f, 0.0f, a));
        Graphics::Blit(low.Get(), fg, focusMaterial, kNearBlurPass);
        Graphics::Blit(fg.Get(), low2, focusMaterial, kNearMergePass);
    }
    // Blurs along x into low and along y back into low2, so that low2 holds the finished
    // background for the sprites.
    focusMaterial->SetVector(offsets, Vector4(frameBlurWidth, 0.0f, 0.0f, frameBlurWidth));
    Graphics::Blit(low2.Get(), low, focusMaterial, kBokehBlurPass);
    focusMaterial->SetVector(offsets, Vector4(0.0f, frameBlurWidth, 0.0f, frameBlurWidth));
    Graphics::Blit(low.Get(), low2, focusMaterial, kBokehBlurPass);

    // The texel size is that of the target, 1 / 960 for a width of 960.
    DrawPoints(low2, 1.0f / static_cast<float>(low2->get_width()),
               1.0f / static_cast<float>(low2->get_height()), kSpritesHalfPass);

    const LensEffectPropertyIDs& ids = GetLensEffectPropertyIDs();
    focusMaterial->SetTexture(ids.lowRez, low2);
    focusMaterial->SetTexture(ids.fgOverlap, fg);
    const int32_t lowRezStep = w / low2->get_width();
    const float scale = static_cast<float>(lowRezStep) * frameBlurWidth;
    focusMaterial->SetVector(offsets, Vector4(scale, scale, scale, scale));
    Graphics::Blit(source.Get(), destination, focusMaterial, kBokehCompositePass);
    if (!fg.IsNull())
        RenderTexture::ReleaseTemporary(fg);
    RenderTexture::ReleaseTemporary(low);
    RenderTexture::ReleaseTemporary(low2);
}

// Follows the order of SpritePathHalf at full size, with tmp and dest2 as working images. It also
// overwrites source along the way.
void ScatterDepthOfField::SpritePathFull(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    const int32_t w = source->get_width();
    const int32_t h = source->get_height();
    const int32_t offsets = GetEffectPropertyIDs().offsets;
    frameBlurWidth = std::max(frameBlurWidth, 0.1f);
    Ref<RenderTexture> tmp = Temporary(w, h, source);
    Ref<RenderTexture> dest2 = Temporary(w, h, source);
    WriteConfusion(source, false);

    Ref<RenderTexture> super1 = Temporary(w >> 1, h >> 1, source);
    Ref<RenderTexture> super2 = Temporary(w >> 1, h >> 1, source);
    Graphics::Blit(source.Get(), super1, focusMaterial, kBokehDownsamplePass);
    focusMaterial->SetVector(offsets, Vector4(0.0f, 1.5f, 0.0f, 1.5f));
    Graphics::Blit(super1.Get(), super2, focusMaterial, kSmallBlurPass);
    focusMaterial->SetVector(offsets, Vector4(1.5f, 0.0f, 0.0f, 1.5f));
    Graphics::Blit(super2.Get(), super1, focusMaterial, kSmallBlurPass);
    // super2 is free once the small blur has ended in super1, so it carries the near-field mask
    // from here on.
    if (blurNear)
        Graphics::Blit(source.Get(), super2, focusMaterial, kNearCocPass);

    SetBokehValues(super1, blurNear ? super2 : Ref<RenderTexture>());
    AppendPoints(source, tmp);
    if (blurNear)
    {
        const float a = nearSpread * frameBlurWidth;
        focusMaterial->SetVector(offsets, Vector4(0.0f, a, 0.0f, a));
        // super1 has served its purpose in the append blit and becomes scratch space; the blurred
        // near field returns to super2 before the merge into tmp.
        Graphics::Blit(super2.Get(), super1, focusMaterial, kNearBlurPass);
        focusMaterial->SetVector(offsets, Vector4(a, 0.0f, 0.0f, a));
        Graphics::Blit(super1.Get(), super2, focusMaterial, kNearBlurPass);
        Graphics::Blit(super2.Get(), tmp, focusMaterial, kNearMergePass);
    }
    // dest2 needs this base copy before the merge pass below draws onto it.
    Graphics::Blit(tmp.Get(), dest2, focusMaterial, kBlurredCopyPass);
    focusMaterial->SetVector(offsets, Vector4(frameBlurWidth, 0.0f, 0.0f, frameBlurWidth));
    // source can serve as the target of the horizontal blur because the image now lives in tmp,
    // which the append blit filled.
    Graphics::Blit(tmp.Get(), source, focusMaterial, kBokehBlurPass);
    focusMaterial->SetVector(offsets, Vector4(0.0f, frameBlurWidth, 0.0f, frameBlurWidth));
    Graphics::Blit(source.Get(), dest2, focusMaterial, kBokehMergePass);

    DrawPoints(dest2, 1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h), kSpritesFullPass);
    // The sprites were drawn onto dest2, so the finished image reaches the destination by a plain
    // copy.
    Graphics::Blit(dest2.Get(), destination);
    RenderTexture::ReleaseTemporary(dest2);
    RenderTexture::ReleaseTemporary(super1);
    RenderTexture::ReleaseTemporary(super2);
    RenderTexture::ReleaseTemporary(tmp);
}

void ScatterDepthOfField::Main() {}

// Only the methods named here are known to the runtime. The path methods and the sprite helpers
// are plain C++ members and can be renamed without touching this list.
void ZemblaDescribe(zembla::ClassBuilder<ScatterDepthOfField>& c)
{
    using D = ScatterDepthOfField;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    constexpr uint32_t kPrivate = zembla::kFieldAttrPrivate;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "ScatterDepthOfField").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Attribute<OrvexEngine::RunInEditModeAttribute>();
    c.Attribute<OrvexEngine::ComponentMenuAttribute>(
        "Image Effects/Camera/Depth of Field (Lens Blur, Scatter, DX11)");
    ZEMBLA_FIELD(c, D, showFocus, kPublic);
    ZEMBLA_FIELD(c, D, focusDistance, kPublic);
    ZEMBLA_FIELD(c, D, sharpZoneSize, kPublic);
    ZEMBLA_FIELD(c, D, aperture, kPublic);
    ZEMBLA_FIELD(c, D, focusTarget, kPublic);
    ZEMBLA_FIELD(c, D, blurLimit, kPublic);
    ZEMBLA_FIELD(c, D, fullResolution, kPublic);
    ZEMBLA_FIELD(c, D, blurMethod, kPublic);
    ZEMBLA_FIELD(c, D, sampleQuality, kPublic);
    ZEMBLA_FIELD(c, D, blurNear, kPublic);
    ZEMBLA_FIELD(c, D, nearSpread, kPublic);
    ZEMBLA_FIELD(c, D, focusShader, kPublic);
    ZEMBLA_FIELD(c, D, focusMaterial, kPrivate);
    ZEMBLA_FIELD(c, D, spriteShader, kPublic);
    ZEMBLA_FIELD(c, D, spriteMaterial, kPrivate);
    ZEMBLA_FIELD(c, D, spriteThreshold, kPublic);
    ZEMBLA_FIELD(c, D, spawnBias, kPublic);
    ZEMBLA_FIELD(c, D, spriteTexture, kPublic);
    ZEMBLA_FIELD(c, D, spriteScale, kPublic);
    ZEMBLA_FIELD(c, D, spriteIntensity, kPublic);
    ZEMBLA_FIELD(c, D, focusFraction, kPrivate);
    ZEMBLA_FIELD(c, D, indirectArgsBuffer, kPrivate);
    ZEMBLA_FIELD(c, D, spritePointBuffer, kPrivate);
    ZEMBLA_FIELD(c, D, frameBlurWidth, kPrivate);
    // The static field is registered by its address, unlike the instance fields above.
    c.StaticField("pointBufferName", &D::pointBufferName, kPrivate);
    c.Method<&D::PrepareResources>("PrepareResources", kVirtual);
    c.Method<&D::OnEnable>("OnEnable", kVirtual);
    c.Method<&D::OnDisable>("OnDisable", kVirtual);
    c.Method<&D::OnDestroy>("OnDestroy", kVirtual);
    c.Method<&D::FreeComputeBuffers>("FreeComputeBuffers", kVirtual);
    c.Method<&D::CreateComputeBuffers>("CreateComputeBuffers", kVirtual);
    c.Method<&D::FocusFraction>("FocusFraction", kVirtual);
    c.Method<&D::WriteConfusion>("WriteConfusion", kVirtual);
    c.Method<&D::OnRenderImage>("OnRenderImage", kVirtual);
    c.Method<&D::Main>("Main", kVirtual);
}

ZEMBLA_REGISTER(ScatterDepthOfField);
} // namespace image_effects
