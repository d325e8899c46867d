/*
 * Runs a camera's image filters as a chain in which one filter's output becomes the next one's
 * input. Prepare takes two temporaries for the frame, RunStage carries out the after-opaque stage
 * and then the final one, and the final stage gives the temporaries back. The after-opaque stage
 * may leave its result in the second temporary, and GetStageSource has to choose the same texture
 * for the final stage, so the conditions in the two places must stay in step. While a stage runs
 * it owns the shared blit state, which it restores at its end.
 */
#include "Runtime/Camera/ImageFilters.h"

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Shaders/GraphicsHelper/GraphicsHelper.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
bool CanRunImageFilters()
{
    return GetGraphicsCaps().SupportsImageEffects();
}

void ReleaseTemporary(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    if (RenderBufferManager* manager = GetRenderBufferManagerPtr())
        manager->ReleaseTempBuffer(texture);
}

// Tells the device which contents of the filter's destination it need not
// keep: colour unless it is the back buffer, depth unless it is the source's
// depth or the back buffer's (then a restore is only marked as expected).
void DiscardDestinationContents(RenderTexture* source, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (color != nullptr)
    {
        if (color == device.GetBackBufferColorSurface())
            device.MarkRestoreExpected(color);
        else
        {
            RenderSurfaceBase* handle = color;
            device.DiscardContents(handle);
        }
    }
    if (depth != nullptr)
    {
        const bool sourceDepth = source != nullptr && depth == source->GetDepthSurface();
        if (sourceDepth || depth == device.GetBackBufferDepthSurface())
            device.MarkRestoreExpected(depth);
        else
        {
            RenderSurfaceBase* handle = depth;
            device.DiscardContents(handle);
        }
    }
}

// When the stage's source has a depth surface like the active one but not the
// active one, the active colour surface is bound with the source's depth so
// that later drawing keeps testing against the scene's depth.
void KeepSourceDepth(RenderTexture* source)
{
    if (source == nullptr || !IsGfxDevice())
        return;
    RenderSurfaceBase* sourceDepth = source->GetDepthSurface();
    if (sourceDepth == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* activeDepth = device.GetActiveRenderDepthSurface();
    RenderSurfaceBase* activeColor = device.GetActiveRenderColorSurface(0);
    if (activeDepth == nullptr || activeDepth == sourceDepth || activeColor == nullptr)
        return;
    // The active depth already fits the active colour surface, so it serves as the measure: the
    // source's depth can take its place only with the same size, sample count and depth format.
    if (activeDepth->width != sourceDepth->width || activeDepth->height != sourceDepth->height ||
        activeDepth->samples != sourceDepth->samples)
        return;
    const RenderTexture* activeOwner = RenderTexture::FindBySurface(activeDepth);
    const int activeFormat = activeOwner != nullptr ? activeOwner->GetDepthFormat() : -1;
    if (activeFormat != source->GetDepthFormat())
        return;
    GraphicsHelper::SetRenderTargets(device, 1, &activeColor, sourceDepth, 0, -1, 0);
}
} // namespace

RenderTexture* GetImageEffectTemporary(bool depth, bool hdr, int antiAliasing)
{
    RenderBufferManager* manager = GetRenderBufferManagerPtr();
    if (manager == nullptr)
        return nullptr;
    // Width and height of 0 stand for the current camera's pixel size.
    RenderTexture* texture = manager->GetTempBuffer(
        0, 0, depth ? 2 : 0, hdr ? kRTFormatDefaultHDR : kRTFormatDefault, 0, 0, antiAliasing);
    if (texture == nullptr)
        return nullptr;
    Texture::SetUVVerticalFlip(texture, true);
    texture->SetName("ImageEffects Temp");
    return texture;
}

ImageFilterRecord::ImageFilterRecord() = default;

ImageFilterRecord::~ImageFilterRecord()
{
    ReleaseTemporaries();
}

// Keeps each list sorted by component index, with equal indices in order of insertion. With
// indices 1, 3, 3, 5 a new 3 gets position 3, just before the 5; a new 0 matches no entry and goes
// to position 0.
void ImageFilterRecord::AddImageFilter(const ImageFilter& filter)
{
    ImageFilters& list = filter.afterOpaque ? m_AfterOpaqueFilters : m_FinalFilters;
    size_t position = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].componentIndex <= filter.componentIndex)
            position = i + 1;
    }
    list.insert(list.begin() + position, filter);
}

void ImageFilterRecord::RemoveImageFilter(Object* component, ImageFilterFunction function)
{
    for (ImageFilters* list : {&m_AfterOpaqueFilters, &m_FinalFilters})
    {
        // Walks backwards so that an erase shifts only entries already visited. The test comes
        // before the decrement takes effect, which ends the loop at 0 without wrapping the
        // unsigned index.
        for (size_t i = list->size(); i-- > 0;)
        {
            if ((*list)[i].component == component && (*list)[i].function == function)
                list->erase(list->begin() + i);
        }
    }
}

void ImageFilterRecord::ReleaseTemporaries()
{
    // The pool may hand a returned texture to someone else, so the record must not go on reporting
    // it as current.
    if (m_CurrentTexture != nullptr &&
        (m_CurrentTexture == m_FirstTemporary || m_CurrentTexture == m_SecondTemporary))
        m_CurrentTexture = nullptr;
    ReleaseTemporary(m_FirstTemporary);
    if (m_SecondTemporary != m_FirstTemporary)
        ReleaseTemporary(m_SecondTemporary);
    m_FirstTemporary = nullptr;
    m_SecondTemporary = nullptr;
}

void ImageFilterRecord::Prepare(bool force, bool hdr, int antiAliasing)
{
    if (IsEmpty() && !force)
        return;
    // Temporaries left by a frame whose final stage never ran go back first.
    ReleaseTemporaries();
    if (!CanRunImageFilters())
    {
        static bool s_Reported = false;
        if (!s_Reported)
        {
            s_Reported = true;
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        }
        return;
    }
    // The second temporary can hold the after-opaque result, so one filter in that list that turns
    // the image LDR is enough to make it an LDR texture, even with hdr set. It gets one sample and
    // no depth, as it receives filter output and not the camera's geometry.
    bool ldrAfterOpaque = false;
    for (const ImageFilter& filter : m_AfterOpaqueFilters)
        ldrAfterOpaque = ldrAfterOpaque || filter.transformsToLDR;
    m_FirstTemporary = GetImageEffectTemporary(true, hdr, antiAliasing);
    m_SecondTemporary = GetImageEffectTemporary(false, hdr && !ldrAfterOpaque, 1);
}

// Chooses the second temporary exactly when RunStage sent the after-opaque output there. With one
// filter in each list, no intermediate and no copy, that is the second; with copyDecision set it
// is the first.
RenderTexture* ImageFilterRecord::GetStageSource(bool intermediate, bool copyDecision) const
{
    if (m_AfterOpaqueFilters.empty() || (m_FinalFilters.empty() && !intermediate) ||
        (!intermediate && copyDecision))
        return m_FirstTemporary;
    return m_SecondTemporary;
}

// Source and spare swap roles after a filter. In a final stage with three filters, the first
// temporary as source and a null destination, the images go first to second, second to first,
// first to back buffer.
void ImageFilterRecord::RunStage(RenderTexture* destination, bool intermediate, int stage, bool copyDecision,
                                 bool hdr)
{
    if (!CanRunImageFilters())
        return;
    const bool afterOpaque = stage == kImageFilterStageAfterOpaque;
    m_CurrentTexture = RenderTexture::GetActive();

    RenderTexture* source;
    if (afterOpaque)
    {
        source = m_FirstTemporary;
        if (intermediate || (!copyDecision && !m_FinalFilters.empty()))
            destination = m_SecondTemporary;
    }
    else
    {
        source = GetStageSource(intermediate, copyDecision);
    }

    BlitState& blitState = GetBlitState();
    const BlitState savedState = blitState;
    blitState.filterCallInProgress = false;
    blitState.source = source;
    blitState.finalDestination = destination;
    // The source moves along the chain in the loop below; the depth binding afterwards needs the
    // one the stage began with.
    RenderTexture* const stageSource = source;

    // Filters may add or remove filters while they run: walk a copy.
    const ImageFilters filters(afterOpaque ? m_AfterOpaqueFilters : m_FinalFilters);
    const auto isRecordTemporary = [this](const RenderTexture* texture)
    { return texture != nullptr && (texture == m_FirstTemporary || texture == m_SecondTemporary); };
    // The temporary the next intermediate result goes to: neither the source
    // nor the stage's destination.
    RenderTexture* spare = nullptr;
    // Stays null when the temporaries are the source and the destination, as in an after-opaque
    // stage writing to the second one. The loop then takes a texture from the pool if a filter
    // before the last needs it.
    for (RenderTexture* candidate : {m_FirstTemporary, m_SecondTemporary})
    {
        if (spare == nullptr && candidate != nullptr && candidate != source && candidate != destination)
            spare = candidate;
    }
    bool stageHDR = hdr;

    for (size_t i = 0; i < filters.size(); ++i)
    {
        const ImageFilter& filter = filters[i];
        const bool last = i + 1 == filters.size();
        bool turnedLDR = false;
        RenderTexture* target;
        if (last)
        {
            target = destination;
            turnedLDR = filter.transformsToLDR && stageHDR;
        }
        else
        {
            if (filter.transformsToLDR && stageHDR)
            {
                // The spare at hand is HDR, so an LDR texture replaces it. If the spare was one of
                // the record's temporaries, the replacement takes over its slot and is released
                // with the record; otherwise the stage itself gives it back at the end.
                RenderTexture* replacement = GetImageEffectTemporary(false, false, 1);
                if (spare != nullptr)
                {
                    if (spare == m_FirstTemporary)
                        m_FirstTemporary = replacement;
                    else if (spare == m_SecondTemporary)
                        m_SecondTemporary = replacement;
                    ReleaseTemporary(spare);
                }
                spare = replacement;
                stageHDR = false;
                turnedLDR = true;
            }
            else if (spare == nullptr)
            {
                spare = GetImageEffectTemporary(false, stageHDR, 1);
            }
            target = spare;
            // Without a target the filter is skipped. The source is left alone, so the next filter
            // reads the same image.
            if (target == nullptr)
                continue;
        }

        blitState.filterCallInProgress = true;
        RenderSurfaceBase* color = nullptr;
        RenderSurfaceBase* depth = nullptr;
        if (!GetRenderTextureSurfaces(target, color, depth))
        {
            blitState.filterCallInProgress = false;
            continue;
        }
        DiscardDestinationContents(source, color, depth);
        if (filter.function != nullptr)
            filter.function(filter.component, source, target);
        blitState.filterCallInProgress = false;

        RenderTexture* previous = source;
        if (previous != nullptr)
            Texture::SetUVVerticalFlip(previous, true);
        if (turnedLDR && previous != nullptr)
        {
            // The HDR image is not read again: give it back (the record's own
            // temporaries go back at the end of the final stage).
            if (previous != destination && !isRecordTemporary(previous))
                ReleaseTemporary(previous);
            // An HDR texture must not become the next target. With the spare null, a following
            // filter that is not the last takes a fresh one, and stageHDR is already false by
            // then, so it is LDR.
            previous = nullptr;
        }
        source = target;
        spare = previous;
    }

    // A final stage without filters still has to bring the image from its source to the
    // destination when the camera rendered through an intermediate texture.
    const bool blitted = !afterOpaque && intermediate && filters.empty();
    if (blitted)
        Blit(source, destination);

    // Has to come before the releases below, as it binds the depth surface of a texture that may
    // go back to the pool there.
    KeepSourceDepth(stageSource);

    if (!filters.empty() || blitted)
        m_CurrentTexture = destination;

    // Intermediate textures this stage took from the pool go back.
    const auto releaseIfOwned = [&](RenderTexture* texture)
    {
        // The destination belongs to the caller and the record's temporaries have their own
        // release, so both are left out.
        if (texture != nullptr && texture != destination && !isRecordTemporary(texture))
            ReleaseTemporary(texture);
    };
    releaseIfOwned(spare);
    // Guards against giving the same texture back twice.
    if (source != spare)
        releaseIfOwned(source);
    // The after-opaque stage keeps the temporaries, because the final stage reads one of them.
    // This also clears the current texture if the output ended in a temporary.
    if (!afterOpaque)
        ReleaseTemporaries();

    blitState = savedState;
}
