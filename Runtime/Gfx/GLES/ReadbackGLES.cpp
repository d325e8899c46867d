// The OpenGL ES device's resolves and read-backs: multisample resolves,
// depth resolves, screenshots, image read-back and grabs of the current
// target into a texture.
#include <GLES3/gl32.h>
#include <algorithm>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Gfx/GLES/GfxDeviceGLES.h"
#include "Runtime/Gfx/GLES/RenderTargetStateGLES.h"
#include "Runtime/Gfx/GLES/SurfaceStorageGLES.h"
#include "Runtime/Gfx/GLES/TextureRecordGLES.h"
#include "Runtime/Gfx/GLES/TranslateGLES.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Textures/Image/Image.h"

namespace
{
constexpr GLenum kHalfFloatOES = 36193;
constexpr int kRowRGBA8 = 3;

const TextureRecordGLES* RecordOf(TextureID texture)
{
    if (texture == 0 || !TextureIdMap::IsInitialized())
        return nullptr;
    return static_cast<const TextureRecordGLES*>(TextureIdMap::QueryNativeTexture(texture));
}

uint64_t WriteStampOf(TextureID texture)
{
    const TextureRecordGLES* record = RecordOf(texture);
    return record != nullptr ? record->writeStamp : 0;
}

int RowOf(const RenderSurfaceGLES& surface)
{
    return surface.formatRow != 0 ? surface.formatRow : kRowRGBA8;
}

bool IsHalfOrFloatType(GLenum type)
{
    return type == GL_FLOAT || type == GL_HALF_FLOAT || type == kHalfFloatOES;
}
} // namespace

ChannelClassGLES ChannelClassOfFormatGLES(uint32_t baseFormat)
{
    switch (baseFormat)
    {
    case GL_DEPTH_COMPONENT:
    case GL_DEPTH_STENCIL:
        return {true, 0, false};
    case GL_RED:
        return {true, 1, false};
    case GL_RG:
        return {true, 2, false};
    case GL_RGB:
    case GL_RGB_INTEGER:
        return {true, 3, false};
    case GL_RGBA:
    case GL_RGBA_INTEGER:
        return {true, 3, true};
    case GL_ALPHA:
        return {true, 0, true};
    default:
        return {false, 0, false};
    }
}

bool GfxDeviceGLES::ResolveNeeded(const RenderSurfaceGLES& source, const RenderSurfaceGLES* destination)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.multisampledRenderTextures || caps.multisampledTextureRendering)
        return false;
    const TranslateGLES& translate = *m_GL.translate();
    if (destination != nullptr && caps.gles.hasFramebufferBlit &&
        translate.IsFloatFormat(RowOf(source)) != translate.IsFloatFormat(RowOf(*destination)))
        return true;
    if (source.backBuffer != 0)
    {
        // The screen's framebuffer is the current draw framebuffer here.
        GLint samples = 0;
        m_GL.Call<void(GLenum, GLint*)>(kGL_GetIntegerv, GLenum(GL_SAMPLES), &samples);
        return samples > 0;
    }
    return source.samples > 1;
}

void GfxDeviceGLES::ResolveSurface(RenderSurfaceGLES& source, RenderSurfaceGLES& destination)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.multisampledRenderTextures || caps.multisampledTextureRendering)
        return;
    RenderTargetStateGLES* targets = renderTargetState();
    const RenderTargetSetGLES& active = targets->set(RenderTargetStateGLES::kActiveSet);
    if (active.depth != nullptr && active.depth->storeAction == 1)
        targets->CarryOutStoreActions(true);
    int index = active.colorCount;
    for (int i = 0; i < active.colorCount && i < kMaxColorRenderTargets; ++i)
    {
        const RenderSurfaceGLES* color = active.color[i];
        if (color == nullptr)
            continue;
        const bool same = source.renderbuffer != 0 ? color->renderbuffer == source.renderbuffer
                                                   : color->textureID == source.textureID;
        if (same)
        {
            index = i;
            break;
        }
    }
    // A source outside the current set is read from a framebuffer of its own.
    uint32_t sourceFramebuffer = m_GL.boundFramebuffer(0);
    if (index == active.colorCount)
    {
        sourceFramebuffer = targets->GetFramebufferForColorSurface(&source);
        index = 0;
    }
    const uint32_t destinationFramebuffer = targets->GetFramebufferForColorSurface(&destination);
    // Level 1 resolves through its multisample extension where the driver has it.
    if (m_GL.level() == kGfxLevelES2 && source.samples >= 2 &&
        m_GL.entry(kGL_ResolveMultisampleFramebuffer) != nullptr)
    {
        const uint32_t previousRead = m_GL.boundFramebuffer(1);
        const uint32_t previousDraw = m_GL.boundFramebuffer(0);
        m_GL.BindFramebuffer(1, sourceFramebuffer);
        m_GL.BindFramebuffer(0, destinationFramebuffer);
        m_GL.Call<void()>(kGL_ResolveMultisampleFramebuffer);
        m_GL.BindFramebuffer(1, previousRead);
        m_GL.BindFramebuffer(0, previousDraw);
    }
    else
        m_GL.ResolveFramebuffer(sourceFramebuffer, index + 3, destinationFramebuffer, destination.width,
                                destination.height, 0);
    targets->CarryOutStoreActions(false);
}

void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    // 1.
    if (source == nullptr || destination == nullptr || source->colorSurface == 0 ||
        destination->colorSurface == 0)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    // 2.
    if (RecordOf(destination->textureID) == nullptr || source->textureID == 0 || destination->textureID == 0)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    // 3.
    m_State.barriers.IssueNow(m_GL, WriteStampOf(destination->textureID), kBarrierFramebuffer);
    renderTargetState()->ApplyPending();
    ResolveSurface(*static_cast<RenderSurfaceGLES*>(source), *static_cast<RenderSurfaceGLES*>(destination));
}

void GfxDeviceGLES::ResolveDepthIntoTexture(RenderSurfaceBase*, RenderSurfaceBase* depthSurface)
{
    if (depthSurface == nullptr)
        return;
    m_State.barriers.IssueNow(m_GL, WriteStampOf(depthSurface->textureID), kBarrierFramebuffer);
    RenderTargetStateGLES* targets = renderTargetState();
    targets->ApplyPending();
    if (!GetGraphicsCaps().gles.hasFramebufferBlit)
        return;
    const uint32_t current = m_GL.boundFramebuffer(0);
    const uint32_t destination =
        targets->GetFramebufferForDepthSurface(static_cast<RenderSurfaceGLES*>(depthSurface));
    m_GL.ResolveFramebuffer(current, 1, destination, depthSurface->width, depthSurface->height, 1);
    // Bind the current set again.
    targets->ForgetAppliedState();
    targets->ApplyPending();
}

void GfxDeviceGLES::SetBackBufferColorDepthSurface(const RenderSurfaceBase* color,
                                                   const RenderSurfaceBase* depth)
{
    RenderTargetStateGLES* targets = renderTargetState();
    if (color != nullptr && depth != nullptr)
        targets->SetBackBufferSurfaces(*static_cast<const RenderSurfaceGLES*>(color),
                                       *static_cast<const RenderSurfaceGLES*>(depth),
                                       targets->backBufferFramebuffer());
    m_BackBufferColor = &targets->backBufferColor();
    m_BackBufferDepth = &targets->backBufferDepth();
}

RenderSurfaceGLES GfxDeviceGLES::CreateTemporarySurface(int width, int height, int formatRow)
{
    RenderSurfaceGLES surface{};
    surface.width = width;
    surface.height = height;
    surface.samples = 1;
    surface.colorSurface = 1;
    CreateColorSurfaceStorage(m_GL, surface, formatRow);
    return surface;
}

void GfxDeviceGLES::ReleaseTemporarySurface(RenderSurfaceGLES& surface)
{
    renderTargetState()->DestroySurface(&surface, m_Contexts);
}

bool GfxDeviceGLES::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32)
{
    if (rgba32 == nullptr || width <= 0 || height <= 0)
        return false;
    renderTargetState()->ApplyPending();
    // Read from what is being drawn to.
    m_GL.BindFramebuffer(1, m_GL.boundFramebuffer(0));
    m_GL.Call<void(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>(
        kGL_ReadPixels, x, y, width, height, GLenum(GL_RGBA), GLenum(GL_UNSIGNED_BYTE), rgba32);
    return true;
}

bool GfxDeviceGLES::ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX,
                                  int destY)
{
    // Nothing is written outside the image.
    if (!image.IsValid() || destX < 0 || destY < 0 || width <= 0 || height <= 0 ||
        destX + width > image.GetWidth() || destY + height > image.GetHeight())
        return false;
    const int format = image.GetFormat();
    int bytesPerPixel = 0;
    switch (format)
    {
    case kTexFormatAlpha8:
        bytesPerPixel = 1;
        break;
    case kTexFormatRGB24:
        bytesPerPixel = 3;
        break;
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
        bytesPerPixel = 4;
        break;
    case kTexFormatRGB565:
        bytesPerPixel = 2;
        break;
    case kTexFormatRGBAHalf:
        bytesPerPixel = 8;
        break;
    case kTexFormatARGBFloat:
    case kTexFormatRGBAFloat:
        bytesPerPixel = 16;
        break;
    default:
        return false;
    }
    // 1.
    RenderTargetStateGLES* targets = renderTargetState();
    targets->ApplyPending();
    const uint32_t previousDraw = m_GL.boundFramebuffer(0);
    const uint32_t previousRead = m_GL.boundFramebuffer(1);
    m_GL.BindFramebuffer(1, previousDraw);
    // 2.
    RenderSurfaceGLES* source = targets->set(RenderTargetStateGLES::kActiveSet).color[0];
    RenderSurfaceGLES temporary{};
    bool useTemporary = false;
    if (source != nullptr && ResolveNeeded(*source, nullptr))
    {
        temporary = CreateTemporarySurface(source->width, source->height, RowOf(*source));
        ResolveSurface(*source, temporary);
        m_GL.BindFramebuffer(1, targets->GetFramebufferForColorSurface(&temporary));
        useTemporary = true;
    }
    // 3.
    const TranslateGLES& translate = *m_GL.translate();
    const FormatDescGLES& imageDesc = translate.formatDesc(translate.GetFormatRow(format, false));
    const bool wide =
        format == kTexFormatARGBFloat || format == kTexFormatRGBAHalf || format == kTexFormatRGBAFloat;
    GLenum readFormat = GL_RGBA;
    GLenum readType =
        wide ? (m_GL.level() == kGfxLevelES2 ? kHalfFloatOES : GLenum(GL_HALF_FLOAT)) : GL_UNSIGNED_BYTE;
    if (GetGraphicsCaps().gles.hasImplementationColorReadFormat)
    {
        GLint value = 0;
        m_GL.Call<void(GLenum, GLint*)>(kGL_GetIntegerv, GLenum(GL_IMPLEMENTATION_COLOR_READ_FORMAT), &value);
        readFormat = GLenum(value);
        m_GL.Call<void(GLenum, GLint*)>(kGL_GetIntegerv, GLenum(GL_IMPLEMENTATION_COLOR_READ_TYPE), &value);
        readType = GLenum(value);
    }
    // 4.
    GLenum ownBase = 0;
    if (format == kTexFormatAlpha8)
        ownBase = GL_ALPHA;
    else if (format == kTexFormatRGB24 || format == kTexFormatRGB565)
        ownBase = GL_RGB;
    else if (format == kTexFormatRGBA32 || format == kTexFormatRGBAHalf || format == kTexFormatRGBAFloat)
        ownBase = GL_RGBA;
    const bool direct =
        (imageDesc.type == readType && imageDesc.format == readFormat && width == image.GetWidth() &&
         readFormat == ownBase) ||
        (format == kTexFormatRGBAFloat && (readType == GL_HALF_FLOAT || readType == kHalfFloatOES)) ||
        (format == kTexFormatRGBAHalf && !IsGfxLevelES(m_GL.level()) && readType == GL_FLOAT);
    m_GL.Call<void(GLenum, GLint)>(kGL_PixelStorei, GLenum(GL_PACK_ALIGNMENT), 1);
    if (direct)
    {
        // Rows are read one by one so the image's stride is kept.
        for (int row = 0; row < height; ++row)
            m_GL.Call<void(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>(
                kGL_ReadPixels, x, y + row, width, 1, readFormat, readType,
                image.GetRowPtr(destY + row) + size_t(destX) * size_t(bytesPerPixel));
    }
    else
    {
        const bool floatRead = IsHalfOrFloatType(readType) && wide;
        const int readAs = floatRead ? kTexFormatRGBAFloat : kTexFormatRGBA32;
        const int pixelBytes = floatRead ? 16 : 4;
        uint8_t* pixels = static_cast<uint8_t*>(
            ORVEX_MALLOC_ALIGNED(kMemTempAlloc, size_t(width) * size_t(height) * size_t(pixelBytes), 16));
        m_GL.Call<void(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>(
            kGL_ReadPixels, x, y, width, height, GLenum(GL_RGBA),
            floatRead ? GLenum(GL_FLOAT) : GLenum(GL_UNSIGNED_BYTE), pixels);
        ImageReference from(width, height, width * pixelBytes, readAs, pixels);
        ImageReference to = image.ClipImage(destX, destY, width, height);
        BlitImage(to, from, ImageBlitMode::Copy);
        ORVEX_FREE(kMemTempAlloc, pixels);
    }
    m_GL.Call<void(GLenum, GLint)>(kGL_PixelStorei, GLenum(GL_PACK_ALIGNMENT), 4);
    // 5.
    m_GL.BindFramebuffer(1, previousRead);
    m_GL.BindFramebuffer(0, previousDraw);
    if (useTemporary)
        ReleaseTemporarySurface(temporary);
    return true;
}

void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase*, int x, int y,
                                          int width, int height)
{
    RenderSurfaceGLES* destination = static_cast<RenderSurfaceGLES*>(color);
    if (destination == nullptr || destination->backBuffer != 0 || width <= 0 || height <= 0)
        return;
    RenderTargetStateGLES* targets = renderTargetState();
    targets->ApplyPending();
    // 1.
    const uint32_t previousDraw = m_GL.boundFramebuffer(0);
    const uint32_t previousRead = m_GL.boundFramebuffer(1);
    m_GL.BindFramebuffer(1, previousDraw);
    RenderSurfaceGLES* source = targets->set(RenderTargetStateGLES::kActiveSet).color[0];
    if (source == nullptr)
    {
        m_GL.BindFramebuffer(1, previousRead);
        return;
    }
    const TranslateGLES& translate = *m_GL.translate();
    const int sourceRow = RowOf(*source);
    const int destinationRow = RowOf(*destination);
    const ChannelClassGLES sourceClass = ChannelClassOfFormatGLES(translate.formatDesc(sourceRow).format);
    const ChannelClassGLES destinationClass =
        ChannelClassOfFormatGLES(translate.formatDesc(destinationRow).format);
    const bool classCovers = sourceClass.valid && destinationClass.valid &&
                             sourceClass.channels >= destinationClass.channels &&
                             (sourceClass.alpha || !destinationClass.alpha);
    const uint64_t destinationStamp = WriteStampOf(destination->textureID);
    // 2. and 3.
    RenderSurfaceGLES temporary{};
    bool useTemporary = false;
    uint32_t sourceFramebuffer = previousDraw;
    if (ResolveNeeded(*source, destination))
    {
        m_State.barriers.IssueNow(m_GL, destinationStamp, kBarrierFramebuffer);
        const bool whole = x == 0 && y == 0 && width == source->width && height == source->height;
        if (whole && (sourceRow == destinationRow || classCovers))
        {
            ResolveSurface(*source, *destination);
            m_GL.BindFramebuffer(0, previousDraw);
            m_GL.BindFramebuffer(1, previousRead);
            return;
        }
        temporary = CreateTemporarySurface(source->width, source->height, sourceRow);
        ResolveSurface(*source, temporary);
        sourceFramebuffer = targets->GetFramebufferForColorSurface(&temporary);
        m_GL.BindFramebuffer(1, sourceFramebuffer);
        source = &temporary;
        useTemporary = true;
    }
    // 4.
    const GfxTextureBinding binding{0, 0, destination->textureID};
    SetTextures(0, 1, &binding);
    m_State.barriers.IssueNow(m_GL, destinationStamp, kBarrierTextureUpdate);
    // 5.
    const bool sourceInteger = translate.IsIntegerFormat(sourceRow);
    const bool destinationInteger = translate.IsIntegerFormat(destinationRow);
    const bool sameKind = sourceInteger == destinationInteger;
    const bool desktop = !IsGfxLevelES(m_GL.level());
    if (source->textureID != 0 && !sourceInteger)
    {
        const float rect[4] = {float(x) / float(source->width), float(y) / float(source->height),
                               float(width) / float(source->width), float(height) / float(source->height)};
        m_GL.BindFramebuffer(0, targets->GetFramebufferForColorSurface(destination));
        m_GL.Call<void(GLint, GLint, GLsizei, GLsizei)>(kGL_Viewport, 0, 0, width, height);
        if (BlitProgramGLES* blit = targets->GetBlitProgram())
            blit->Draw(*this, source->textureID, rect);
        m_State.units[0] = TextureUnitGLES{GetTextureNameGLES(source->textureID), 2, -1};
        m_GL.BindFramebuffer(0, previousDraw);
        targets->ForgetAppliedState();
    }
    else if (sourceRow == destinationRow || (sameKind && desktop) ||
             (sameKind && !translate.IsFloatFormat(sourceRow) && !translate.IsFloatFormat(destinationRow) &&
              classCovers && (destinationClass.channels > 0 || destinationClass.alpha) &&
              (sourceClass.channels > 0 || sourceClass.alpha)))
    {
        m_GL.Call<void(GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei)>(
            kGL_CopyTexSubImage2D, GLenum(GL_TEXTURE_2D), 0, 0, 0, x, y, width, height);
    }
    else if (GetGraphicsCaps().gles.hasFramebufferBlit && sameKind)
    {
        const uint32_t from = useTemporary ? sourceFramebuffer : targets->activeFramebuffer();
        m_GL.BlitFramebuffer(from, 3, targets->GetFramebufferForColorSurface(destination), 0,
                             RectIntGLES{x, y, width, height}, RectIntGLES{0, 0, width, height}, 0);
    }
    else if (destinationRow == kRowRGBA8)
    {
        m_State.barriers.IssueNow(m_GL, destinationStamp, kBarrierPixelBuffer);
        const size_t size = size_t(width) * size_t(height) * 4;
        uint8_t* pixels = static_cast<uint8_t*>(ORVEX_MALLOC_ALIGNED(kMemTempAlloc, size, 16));
        m_GL.Call<void(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>(
            kGL_ReadPixels, x, y, width, height, GLenum(GL_RGBA), GLenum(GL_UNSIGNED_BYTE), pixels);
        m_GL.UploadTextureSubImage(GetTextureNameGLES(destination->textureID), 2, kRowRGBA8, 0, 0, 0, 0,
                                   width, height, 1, size, pixels);
        ORVEX_FREE(kMemTempAlloc, pixels);
    }
    else
        ErrorString(FormatString("Unsupported render texture format :%d", destinationRow).c_str());
    // 6.
    m_GL.BindFramebuffer(1, previousRead);
    if (useTemporary)
    {
        m_GL.BindFramebuffer(0, previousDraw);
        ReleaseTemporarySurface(temporary);
    }
}
