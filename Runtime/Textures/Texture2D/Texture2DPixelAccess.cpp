// Texture2D: reading and writing pixels, reading back the render target and
// encoding to PNG or JPG.
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <algorithm>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Textures/Conversion/PixelConversion.h"
#include "Runtime/Textures/Decompression/DecompressFormats.h"
#include "Runtime/Textures/Image/FreshMemoryParts.h"
#include "Runtime/Textures/Image/StreamingCopy.h"
#include "Runtime/Textures/ImageLoading/ImageLoading.h"
#include "Runtime/Textures/PixelAccess/PixelAccess.h"

namespace
{
// Mode flags of the once-only access reports.
constexpr uint32_t kPixelAccessReportMode = 256;

// An RGBA32 row takes four bytes per pixel, so 16384 bytes hold a row of at most 4096 pixels.
// Wider levels do not use bands at all.
constexpr size_t kBandBytes = 16u << 10;

// Every part gets the same instance and only reads it. It borrows the level view and the
// destination of the caller, so both must stay alive until the last part has finished.
struct BandConversion
{
    const ImageReference* level;
    uint8_t* destination;
    size_t rowBytes;
};

// Converts the rows of part `part` of `parts` in bands of its own (a
// converter holds its scratch row, so each part makes one).
void ConvertPartInBands(void* userData, int part, int parts)
{
    const BandConversion& conversion = *static_cast<const BandConversion*>(userData);
    const ImageReference& level = *conversion.level;
    const size_t rowBytes = conversion.rowBytes;
    RowConverter converter = MakeRowConverter(level.GetFormat(), kTexFormatRGBA32);
    alignas(64) uint8_t band[kBandBytes];
    // The caller refuses rows longer than a band, so this is at least 1; with 0 the loop below
    // would never advance. A level 1000 pixels wide has rows of 4000 bytes and gets 4 rows per
    // band.
    const int bandRows = static_cast<int>(kBandBytes / rowBytes);
    const int height = level.GetHeight();
    // A part ends where the same function says the next one starts, so the parts meet without a
    // gap or an overlap and no two workers write the same row.
    const int first = static_cast<int>(FreshMemoryPartStart(height, part, parts));
    const int end = static_cast<int>(FreshMemoryPartStart(height, part + 1, parts));
    RowJob job;
    job.pixelCount = level.GetWidth();
    for (int y = first; y < end; y += bandRows)
    {
        // The last band of a part may be shorter: 10 rows with 4 rows per band go out as 4, 4 and
        // 2.
        const int rows = std::min(bandRows, end - y);
        for (int row = 0; row < rows; ++row)
        {
            job.source = level.GetRowPtr(y + row);
            job.destination = band + row * rowBytes;
            converter.Convert(job);
        }
        // Rows are packed without padding both in the band and in the destination, so the whole
        // band goes out as one run of bytes.
        StreamingStore(conversion.destination + y * rowBytes, band, rows * rowBytes);
    }
}

// A whole level of another 8-bit format read into memory the cache does not
// hold (a new array): converted in bands of rows into a buffer that stays in
// the cache, each band then streamed out; large levels are split by rows over
// the job workers. Converting in place would first read every destination
// line from memory. Returns false, writing nothing, where the level takes the
// plain path (rows too long for a band, RGBA32 already, half or float
// formats, no converter).
bool ConvertLevelIntoFreshMemory(const ImageReference& level, ColorRGBA32* colors)
{
    const TextureFormat format = level.GetFormat();
    const size_t rowBytes = static_cast<size_t>(level.GetWidth()) * sizeof(ColorRGBA32);
    if (rowBytes > kBandBytes || format == kTexFormatRGBA32 || IsHalfFormat(format) || IsFloatFormat(format))
        return false;
    // This converter is made only to learn whether the pair of formats has one. ConvertPartInBands
    // cannot report a failure, so the question must be settled before any part starts.
    if (!MakeRowConverter(format, kTexFormatRGBA32).IsValid())
        return false;
    BandConversion conversion = {&level, reinterpret_cast<uint8_t*>(colors), rowBytes};
    FillFreshMemoryInParts(rowBytes * level.GetHeight(), &ConvertPartInBands, &conversion);
    return true;
}

const char kUnsupportedFormatMessage[] =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";
const char kNotReadableMessage[] =
    "Texture '%s' is not readable, the texture memory can not be accessed from "
    "scripts. You can make the texture readable in the Texture Import Settings.";
} // namespace

// Callers rely on a true result to use m_TexData without a null test of their own, so the null
// test has to stay part of this check.
bool Texture2D::CheckPixelAccess() const
{
    // Data read without its bytes (an unreadable texture) counts as none.
    if (m_TexData != nullptr && m_TexData->HasBuffer() && m_DataWidth != 0 && m_DataHeight != 0)
        return true;
    ReportNoPixelAccess();
    return false;
}

void Texture2D::ReportNoPixelAccess() const
{
    // CheckPixelAccess fails either for missing pixels or for a zero size. If the data is there,
    // the size must be the cause; otherwise m_IsReadable picks between the two texts for missing
    // data.
    const bool hasData = m_TexData != nullptr && m_TexData->HasBuffer();
    EngineString message;
    if (hasData)
        message = FormatString("Texture '%s' is degenerate (dimensions %dx%d)", GetName(), m_DataWidth,
                               m_DataHeight);
    else if (m_IsReadable)
        message = FormatString("Texture '%s' has no data", GetName());
    else
        message = FormatString(kNotReadableMessage, GetName());
    // The instance ID makes the once-only report count per texture, so a loop over thousands of
    // texels logs one line and a second texture still gets its own.
    ReportLogMessageOnce(message.c_str(), kPixelAccessReportMode, GetInstanceID());
}

void Texture2D::SetPixel(int image, int x, int y, const ColorRGBAf& color)
{
    if (!CheckPixelAccess())
        return;
    const int imageCount = m_TexData != nullptr ? m_TexData->GetImageCount() : 0;
    if (image < 0 || image >= imageCount)
    {
        ErrorStringObject(
            FormatString("SetPixel called on an undefined image (valid values are 0 - %d", imageCount - 1)
                .c_str(),
            GetInstanceID());
        return;
    }
    // The base level of the image as GetWritableImageReference views it,
    // written without the view: this runs once per texel.
    if (m_TexData->GetRefCount() != 1)
        UnshareTextureData();
    // The reference is taken after the unsharing above, because that step can put another data
    // object into m_TexData.
    SharedTextureData& data = *m_TexData;
    const TextureFormat format = data.GetFormat();
    // Block formats store groups of pixels together, so there is no single texel to overwrite. The
    // format decides which of the two messages is reported.
    if (!data.HasBuffer() || IsCompressedTextureFormat(format))
    {
        ErrorStringObject(IsCompressedTextureFormat(GetTextureFormat())
                              ? kUnsupportedFormatMessage
                              : "Unable to retrieve image reference",
                          GetInstanceID());
        return;
    }
    const int width = std::max(1, data.GetWidth());
    const int height = std::max(1, data.GetHeight());
    // Images lie one after another, each with all its levels, and level 0 comes first. With an
    // image size of 1024 bytes, image 2 starts at byte 2048. The product is formed in size_t so
    // that large arrays do not overflow an int.
    uint8_t* base = data.GetData() + static_cast<size_t>(image) * static_cast<size_t>(data.GetImageSize());
    // The coordinates are passed on unchecked, together with a flag that is true for every wrap
    // mode but 0. Only level 0 of the CPU data is written; the smaller levels keep their old
    // pixels.
    SetLevelPixel(base, width, height, GetRowBytesFromWidthAndFormat(width, format), format, x, y,
                  GetWrapMode() != 0, color);
}

ColorRGBAf Texture2D::GetPixelBilinear(int image, float u, float v) const
{
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    if (!CheckPixelAccess())
        return white;
    const int imageCount = m_TexData->GetImageCount();
    if (image < 0 || image >= imageCount)
    {
        ErrorStringObject(
            FormatString("GetPixelBilinear called on an undefined image (valid values are 0 - %d",
                         imageCount - 1)
                .c_str(),
            GetInstanceID());
        return white;
    }
    // Sampling uses level 0 of the chosen image only, whatever smaller levels exist.
    return GetImagePixelBilinear(m_TexData->GetImageData(image, 0), m_DataWidth, m_DataHeight,
                                 m_TexData->GetFormat(), GetWrapMode() != 0, u, v);
}

namespace
{
// The checks and the level choice that GetPixels and GetPixels32Block share;
// the reader gets the level's start, size and format.
template <class Reader>
bool ReadTextureBlock(const Texture2D& texture, int blockWidth, int blockHeight, int mipLevel, int image,
                      Reader reader)
{
    // An empty block succeeds before anything else is checked, so it reports nothing even on a
    // texture without data, and the caller's colors stay untouched.
    if (blockWidth == 0 || blockHeight == 0)
        return true;
    if (!texture.CheckPixelAccess())
        return false;
    const SharedTextureData& data = *texture.GetPixelData();
    // Only the levels the buffer holds can be read.
    if (mipLevel < 0 || mipLevel >= texture.CountMipmaps() || mipLevel >= data.GetStoredLevelCount())
    {
        ErrorStringObject("Invalid mip level", texture.GetInstanceID());
        return false;
    }
    if (image < 0 || image >= data.GetImageCount())
    {
        ErrorStringObject(FormatString("GetPixels called on an undefined image (valid values are 0 - %d",
                                       data.GetImageCount() - 1)
                              .c_str(),
                          texture.GetInstanceID());
        return false;
    }
    const int width = data.GetWidth();
    const int height = data.GetHeight();
    const TextureFormat format = data.GetFormat();
    // The offset is the size of all the levels before the wanted one. For level 2 of an 8 x 8
    // RGBA32 image that is 256 bytes for level 0 plus 64 for level 1, so 320.
    const uint8_t* start =
        data.GetImageData(image, 0) + CalculateImageMipMapSize(width, height, format, mipLevel);
    // Each level halves the size but never drops below one pixel: level 2 of an 8 x 2 image is 2 x
    // 1. The block position is not checked here but is left to the reader.
    return reader(start, std::max(1, width >> mipLevel), std::max(1, height >> mipLevel), format);
}
} // namespace

// The lambda captures by reference, which is fine because ReadTextureBlock runs it before
// returning. It is skipped when a check fails, and then colors is not written.
bool Texture2D::GetPixels(int x, int y, int blockWidth, int blockHeight, int mipLevel, ColorRGBAf* colors,
                          int image) const
{
    return ReadTextureBlock(
        *this, blockWidth, blockHeight, mipLevel, image,
        [&](const uint8_t* start, int width, int height, TextureFormat format)
        { return GetImageBlock(start, width, height, format, x, y, blockWidth, blockHeight, colors); });
}

bool Texture2D::GetPixels32Block(int x, int y, int blockWidth, int blockHeight, int mipLevel,
                                 ColorRGBA32* colors, int image) const
{
    return ReadTextureBlock(
        *this, blockWidth, blockHeight, mipLevel, image,
        [&](const uint8_t* start, int width, int height, TextureFormat format)
        { return GetImageBlock32(start, width, height, format, x, y, blockWidth, blockHeight, colors); });
}

bool Texture2D::GetPixels32(int mipLevel, ColorRGBA32* colors, int count, bool toFreshMemory) const
{
    // Missing data and a level out of range return false without a report here, unlike in
    // GetPixels; only a zero size and a small buffer are reported.
    if (m_TexData == nullptr || !m_TexData->HasBuffer())
        return false;
    if (m_DataWidth == 0 || m_DataHeight == 0)
    {
        ErrorStringObject(FormatString("GetPixels32 called on a degenerate image (dimensions %dx%d)",
                                       m_DataWidth, m_DataHeight)
                              .c_str(),
                          GetInstanceID());
        return false;
    }
    if (mipLevel < 0 || mipLevel >= m_TexData->GetStoredLevelCount())
        return false;
    const auto reportSmallBuffer = [count](int width, int height)
    {
        ErrorString(
            FormatString("GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d",
                         count, width, height)
                .c_str());
    };
    const TextureFormat format = m_TexData->GetFormat();
    ImageReference level;
    if (m_TexData->GetImageReference(level, 0, mipLevel))
    {
        const int width = level.GetWidth();
        const int height = level.GetHeight();
        // The pixel count is compared in 64 bits because width times height can exceed an int. A
        // larger buffer than needed is accepted, and only its first width x height entries are
        // written.
        if (count < 0 || static_cast<int64_t>(count) < static_cast<int64_t>(width) * height)
        {
            reportSmallBuffer(width, height);
            return false;
        }
        const size_t bytes = static_cast<size_t>(width) * height * 4;
        // The direct copy needs source rows without padding, since it moves the level as one run
        // of bytes. The second condition does the conversion itself when it holds; when it returns
        // false nothing has been written, so the blit can do the whole level.
        if (toFreshMemory && level.GetFormat() == kTexFormatRGBA32 && level.GetRowBytes() == width * 4)
            StreamingCopy(colors, level.GetImageData(), bytes);
        else if (!(toFreshMemory && bytes >= kStreamingCopyMinBytes &&
                   ConvertLevelIntoFreshMemory(level, colors)))
            BlitImage(ImageReference(width, height, width * 4, kTexFormatRGBA32, colors), level,
                      ImageBlitMode::Copy);
        return true;
    }
    // A level that cannot be viewed as plain pixels is decoded if its format is a block format;
    // anything else fails.
    if (!IsCompressedTextureFormat(format))
        return false;

    // A level smaller than one block is still stored as a full block, so its size is raised to the
    // block minimum. With a minimum of 4, level 3 of a 16 x 16 texture is 4 x 4 rather than 2 x 2,
    // and count must be at least 16.
    const int minimum = GetMinimumTextureMipSizeForFormat(format);
    const int width = std::max(m_DataWidth >> mipLevel, minimum);
    const int height = std::max(m_DataHeight >> mipLevel, minimum);
    if (count < 0 || static_cast<int64_t>(count) < static_cast<int64_t>(width) * height)
    {
        reportSmallBuffer(width, height);
        return false;
    }
    const uint8_t* source = m_TexData->GetImageData(0, mipLevel);
    // The decoder may read from the start of this level to the end of image 0, so the bytes of
    // later images are not counted.
    const size_t sourceSize = static_cast<size_t>(m_TexData->GetData() + m_TexData->GetImageSize() - source);
    if (width % minimum == 0 && height % minimum == 0)
        return DecodeCompressedImage(format, width, height, source, sourceSize, width, height,
                                     reinterpret_cast<uint8_t*>(colors));
    // Decoding writes whole blocks, which would run past the caller's rows when the size is not a
    // multiple of the block. A width of 10 with a minimum of 4 becomes (10 + 3) / 4 * 4 = 12, and
    // the copy below keeps only the 10 real columns.
    const int scratchWidth = (width + minimum - 1) / minimum * minimum;
    const int scratchHeight = (height + minimum - 1) / minimum * minimum;
    PixelImage scratch(scratchWidth, scratchHeight, kTexFormatRGBA32);
    if (!DecodeCompressedImage(format, width, height, source, sourceSize, scratchWidth, scratchHeight,
                               scratch.GetImageData()))
        return false;
    BlitImage(ImageReference(width, height, width * 4, kTexFormatRGBA32, colors),
              scratch.ClipImage(0, 0, width, height), ImageBlitMode::Copy);
    return true;
}

void Texture2D::SetPixels32(int mipLevel, const ColorRGBA32* colors, int count)
{
    // A degenerate texture has no pixels to replace (its level views are one pixel wide).
    if (m_TexData == nullptr || m_DataWidth == 0 || m_DataHeight == 0 || mipLevel < 0 ||
        mipLevel >= m_TexData->GetStoredLevelCount())
        return;
    ImageReference level;
    if (!GetWritableImageReference(level, 0, mipLevel))
        return;
    // The count must match exactly, whereas GetPixels32 accepts a larger one: a 64 x 32 level
    // takes 2048 colors and nothing else.
    if (static_cast<int64_t>(count) != static_cast<int64_t>(level.GetWidth()) * level.GetHeight())
        return;
    // The view takes a non-const pointer, hence the cast; the blit only reads from it and converts
    // to the level's own format.
    const ImageReference source(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, kTexFormatRGBA32,
                                const_cast<ColorRGBA32*>(colors));
    BlitImage(level, source, ImageBlitMode::Copy);
}

void Texture2D::ReadPixels(int image, int sx, int sy, int width, int height, int dx, int dy, bool flip,
                           bool rebuildMipMaps)
{
    // This also refuses textures of zero size, since no position lies inside them. It guarantees
    // that at least one column and one row remain when the rectangle is cut to the texture further
    // down.
    if (dx < 0 || dy < 0 || dx >= m_DataWidth || dy >= m_DataHeight)
    {
        ErrorStringObject("Trying to read pixels out of bounds", GetInstanceID());
        return;
    }
    if (width < 0 || height < 0)
    {
        ErrorStringObject("Negative read pixels rectangle width|height", GetInstanceID());
        return;
    }
    // Without a device (a headless player) there is nothing to read from.
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    // This only reports; the read still goes ahead.
    if (device != nullptr && !device->IsInsideFrame() &&
        device->GetActiveRenderColorSurface(0) == device->GetBackBufferColorSurface())
        ErrorStringObject(
            "ReadPixels was called to read pixels from system frame buffer, while not inside drawing "
            "frame.",
            GetInstanceID());
    const int imageCount = GetImageCount();
    if (image < 0 || image >= imageCount)
    {
        ErrorStringObject(FormatString("ReadPixels called on undefined image %d (valid values are 0 - %d",
                                       image, imageCount - 1)
                              .c_str(),
                          GetInstanceID());
        return;
    }
    const TextureFormat format = GetTextureFormat();
    const int renderer = device != nullptr ? device->GetRenderer() : 0;
    // Without a device the renderer is 0, so Alpha8 is refused there. The other formats do not
    // depend on the renderer.
    const bool accepted = format == kTexFormatRGB24 || format == kTexFormatARGB32 ||
                          format == kTexFormatARGBFloat || format == kTexFormatRGBAHalf ||
                          format == kTexFormatRGBAFloat ||
                          (format == kTexFormatAlpha8 && (renderer == 8 || renderer == 11 || renderer == 16));
    if (!accepted)
    {
        ErrorStringObject(
            "Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or "
            "RGBAHalf",
            GetInstanceID());
        return;
    }
    ImageReference level;
    if (!GetWritableImageReference(level, image, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return;
    }
    // Columns left of the render target are dropped: sx = -10 with width 100 becomes sx = 0 with
    // width 90. The width was checked to be non-negative, so the sum cannot overflow.
    if (sx < 0)
    {
        width += sx;
        sx = 0;
    }
    if (sy < 0)
    {
        height += sy;
        sy = 0;
    }
    // The far edge is cut to the texture: with dx = 64 in a texture 128 wide, a width of 100
    // becomes 64.
    width = std::min(width, m_DataWidth - dx);
    height = std::min(height, m_DataHeight - dy);
    // An empty rectangle is not an error. The missing device is tested only here, so a headless
    // player still reports bad arguments as any other does.
    if (width <= 0 || height <= 0 || device == nullptr)
        return;
    device->ReadbackImage(level, sx, sy, width, height, dx, dy);
    // Only the rectangle just read is flipped, after the cutting above, so the pixels around it
    // keep their place.
    if (flip)
        FlipVertically(level.ClipImage(dx, dy, width, height));
    if (rebuildMipMaps && HasMipMap())
        RebuildMipMap();
}

bool Texture2D::EncodeTo(dynamic_array<uint8_t>& out, int kind, int quality)
{
    if (IsCompressedTextureFormat(GetTextureFormat()))
    {
        ErrorStringObject(kUnsupportedFormatMessage, GetInstanceID());
        return false;
    }
    ImageReference level;
    // Encoding only reads the pixels, yet it takes the writable view, which is why this method
    // cannot be const.
    if (!GetWritableImageReference(level, 0, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return false;
    }
    // A degenerate texture has no pixels to encode (its level view is one pixel wide).
    const bool hasPixels = m_DataWidth != 0 && m_DataHeight != 0;
    // The size is tested first, so neither encoder runs on a texture without pixels. The quality
    // matters for JPG only.
    const bool encoded =
        hasPixels && (kind == 0 ? EncodeImagePNG(level, out) : EncodeImageJPG(level, out, quality));
    if (encoded && !out.empty())
        return true;
    // An encoder that reports success but gives no bytes counts as failed too. Clearing here keeps
    // partial output from the caller; the two early returns above leave out as it was.
    out.clear();
    ErrorString(FormatString("Failed to encode to %s", kind == 0 ? "PNG" : "JPG").c_str());
    return false;
}
