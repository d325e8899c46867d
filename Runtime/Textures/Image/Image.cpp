/*
 * Provides views of pixel memory, images that own their pixels, and the operations on them: blits,
 * flip, clear, mip maps, padding and borders. BlitImage is the centre: it tests both images and
 * chooses between a row copy, a format conversion, a scaler, the float blitter and the
 * high-quality resize. Copying, reformatting, placing at an offset and building mip maps are all
 * built on it. Most operations return without writing when an image is invalid or a format has no
 * converter.
 */
#include "Runtime/Textures/Image/Image.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Textures/Image/BlitFloatImage.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Textures/Conversion/PixelConversion.h"

// ---------------------------------------------------------------------------
// ImageReference

ImageReference::ImageReference(int width, int height, int rowBytes, TextureFormat format, void* data)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    // The pointer is taken only with a positive size and an uncompressed format. The other fields
    // are recorded either way, so a refused image still reports the size and format it was given.
    if (width > 0 && height > 0 && IsUncompressedImageFormat(format))
        m_Image = static_cast<uint8_t*>(data);
}

// The result is a view: it shares the pixels and keeps the parent's row bytes, so it must not
// outlive them.
ImageReference ImageReference::ClipImage(int x, int y, int width, int height) const
{
    if (m_Image == nullptr)
        return ImageReference(0, 0, m_RowBytes, m_Format, nullptr);
    const int cx = std::clamp(x, 0, m_Width);
    const int cy = std::clamp(y, 0, m_Height);
    // The sum is done in 64 bits so that a very large width cannot overflow. In an image 8 wide, x
    // = 6 and width = 10 give min(16, 8) - 6 = 2 columns.
    int cw = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(cx) + width, m_Width) - cx);
    int ch = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(cy) + height, m_Height) - cy);
    // Also catches negative sizes. The constructor takes no pointer for a zero size, so an empty
    // clip is an image without pixels.
    if (cw < 1)
        cw = 0;
    if (ch < 1)
        ch = 0;
    uint8_t* data = m_Image + static_cast<intptr_t>(cy) * m_RowBytes +
                    static_cast<intptr_t>(cx) * GetBytesFromTextureFormat(m_Format);
    return ImageReference(cw, ch, m_RowBytes, m_Format, data);
}

// ---------------------------------------------------------------------------
// PixelImage

uint8_t* PixelImage::AllocatePixels(int width, int height, TextureFormat format)
{
    if (width <= 0 || height <= 0 || !IsUncompressedImageFormat(format))
        return nullptr;
    // Row bytes are widened before the multiplication: 131072 bytes by 32768 rows is 4 GiB, which
    // would not fit in 32 bits.
    const size_t size = static_cast<size_t>(GetRowBytesFromWidthAndFormat(width, format)) * height +
                        static_cast<size_t>(GetImageDataPadding());
    return static_cast<uint8_t*>(ORVEX_MALLOC_ALIGNED(kMemNewDelete, size, 16));
}

PixelImage::PixelImage(int width, int height, TextureFormat format)
{
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = GetRowBytesFromWidthAndFormat(width, format);
    // May be null for a bad size or format, while the fields above keep the requested values.
    m_Image = AllocatePixels(width, height, format);
}

PixelImage::~PixelImage()
{
    ORVEX_FREE(kMemNewDelete, m_Image);
}

void PixelImage::SetImageFormat(int width, int height, TextureFormat format, bool exact)
{
    // Must be computed before the fields are overwritten. It measures the current layout, not the
    // block once allocated: after a kept shrink from 64x64 to 32x32, growing back to 64x64
    // allocates again.
    const int64_t had = static_cast<int64_t>(m_RowBytes) * m_Height + GetBytesFromTextureFormat(m_Format);
    const int rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    const int64_t needed = static_cast<int64_t>(rowBytes) * height + GetBytesFromTextureFormat(format);
    const bool valid = width > 0 && height > 0 && IsUncompressedImageFormat(format);
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = rowBytes;
    // With exact the block is kept only for an equal byte count, otherwise also when it is larger.
    // Kept memory is not cleared or converted, so the caller has to write the pixels anew.
    const bool keep = m_Image != nullptr && valid && (exact ? had == needed : had >= needed);
    if (keep)
        return;
    // The old block goes first, so both are never held at once; nothing from it is needed.
    ORVEX_FREE(kMemNewDelete, m_Image);
    m_Image = AllocatePixels(width, height, format);
}

void PixelImage::CopyFrom(const ImageReference& other, bool exact)
{
    // Catches only the very same object. A view into this image's own pixels must not be passed,
    // because SetImageFormat may free them before they are read.
    if (&other == this)
        return;
    SetImageFormat(other.GetWidth(), other.GetHeight(), other.GetFormat(), exact);
    BlitImage(*this, other, ImageBlitMode::Copy);
}

void PixelImage::ReformatImage(int width, int height, TextureFormat format, ImageBlitMode mode)
{
    if (width == m_Width && height == m_Height && format == m_Format)
        return;
    // Allocated while the old pixels are still held, since the blit reads them; they are freed
    // only afterwards. For a bad size or format this is null, BlitImage returns at once, and the
    // image ends without pixels.
    uint8_t* pixels = AllocatePixels(width, height, format);
    ImageReference target(width, height, GetRowBytesFromWidthAndFormat(width, format), format, pixels);
    BlitImage(target, *this, mode);
    ORVEX_FREE(kMemNewDelete, m_Image);
    m_Image = pixels;
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = GetRowBytesFromWidthAndFormat(width, format);
}

// ---------------------------------------------------------------------------
// Blits

namespace
{
bool IsHalfOrFloat(TextureFormat format)
{
    return IsHalfFormat(format) || IsFloatFormat(format);
}

void CopyRows(const ImageReference& destination, const ImageReference& source)
{
    const int rows = std::min(source.GetHeight(), destination.GetHeight());
    const size_t bytes = static_cast<size_t>(GetBytesFromTextureFormat(source.GetFormat())) *
                         std::min(source.GetWidth(), destination.GetWidth());
    // memmove allows the two rows to overlap. Rows go from the top, so within one image the
    // destination must not lie below an overlapping source.
    for (int y = 0; y < rows; ++y)
        std::memmove(destination.GetRowPtr(y), source.GetRowPtr(y), bytes);
}

void ConvertRows(const ImageReference& destination, const ImageReference& source)
{
    // Built once for the whole image; without a converter for the pair the destination is not
    // touched.
    RowConverter converter = MakeRowConverter(source.GetFormat(), destination.GetFormat());
    if (!converter.IsValid())
        return;
    const int rows = std::min(source.GetHeight(), destination.GetHeight());
    RowJob job;
    job.pixelCount = std::min(source.GetWidth(), destination.GetWidth());
    for (int y = 0; y < rows; ++y)
    {
        job.source = source.GetRowPtr(y);
        job.destination = destination.GetRowPtr(y);
        converter.Convert(job);
    }
}

// In order of preference: the first entry equal to either format wins, so RGB24 to RGB565 is
// scaled in RGB24.
constexpr TextureFormat kScaleWorkingFormats[] = {kTexFormatARGB32, kTexFormatABGR32,   kTexFormatBGRA32,
                                                  kTexFormatRGBA32, kTexFormatRGB24,    kTexFormatBGR24,
                                                  kTexFormatRGB565, kTexFormatARGB4444, kTexFormatRGBA4444,
                                                  kTexFormatAlpha8, kTexFormatL8};

struct AxisSteps
{
    uint32_t start;
    uint32_t step;
};

AxisSteps ComputeSteps(int sourceSize, int destinationSize, ImageBlitMode mode)
{
    const uint64_t s = static_cast<uint64_t>(sourceSize) << 16;
    AxisSteps steps;
    // Bilinear shrinking centres the samples: 4 to 2 gives step 0x20000 and start 0x8000, so
    // positions 0.5 and 2.5 each blend two pixels evenly.
    if (mode == ImageBlitMode::Bilinear && destinationSize < sourceSize)
    {
        steps.step = static_cast<uint32_t>(s / destinationSize);
        steps.start = (steps.step >> 1) - 0x8000;
    }
    else if (mode == ImageBlitMode::Bilinear)
    {
        // Pins both ends: 3 to 5 gives 0x20000 / 4 = 0x8000, positions 0, 0.5, 1, 1.5 and 2. The
        // max avoids a division by zero for a destination of 1.
        steps.step =
            static_cast<uint32_t>((s - 0x10000) / static_cast<uint64_t>(std::max(destinationSize - 1, 1)));
        steps.start = 0;
    }
    else
    {
        // Point sampling starts half a step in, and the integer part picks the pixel: 2 to 4 gives
        // step 0x8000 and start 0x4000, so the pixels are 0, 0, 1, 1.
        steps.step = static_cast<uint32_t>(s / destinationSize);
        steps.start = steps.step >> 1;
    }
    return steps;
}

void ScaleImage(const ImageReference& destination, const ImageReference& source, ImageBlitMode mode)
{
    const TextureFormat srcFormat = source.GetFormat(), dstFormat = destination.GetFormat();
    TextureFormat working = kTexFormatARGB32;
    if (srcFormat == dstFormat)
        working = srcFormat;
    else if (mode == ImageBlitMode::Point)
        working = source.GetWidth() > destination.GetWidth() ? srcFormat : dstFormat;
    else
        for (TextureFormat candidate : kScaleWorkingFormats)
            if (candidate == srcFormat || candidate == dstFormat)
            {
                working = candidate;
                break;
            }
    // The row scalers are numbered as the point and bilinear blit modes.
    const int rowMode = static_cast<int>(mode);
    RowFunction scaler = GetRowFunction(working, working, rowMode);
    // A format without a scaler of its own goes through ARGB32. That scaler is not tested again,
    // so ARGB32 needs one for both modes.
    if (scaler == nullptr)
    {
        working = kTexFormatARGB32;
        scaler = GetRowFunction(working, working, rowMode);
    }

    const bool convertSource = srcFormat != working;
    const bool convertDestination = dstFormat != working;
    // Both converters are made and tested before the scratch memory is taken, so the early returns
    // have nothing to free.
    RowConverter sourceConverter, destinationConverter;
    if (convertSource)
    {
        sourceConverter = MakeRowConverter(srcFormat, working);
        if (!sourceConverter.IsValid())
            return;
    }
    if (convertDestination)
    {
        destinationConverter = MakeRowConverter(working, dstFormat);
        if (!destinationConverter.IsValid())
            return;
    }

    const int sw = source.GetWidth(), sh = source.GetHeight();
    const int dw = destination.GetWidth(), dh = destination.GetHeight();
    const int workingBytes = GetBytesFromTextureFormat(working);
    // Bilinear needs the upper and lower source rows in working format at once, point just one.
    const int sourceScratchRows = convertSource ? (mode == ImageBlitMode::Bilinear ? 2 : 1) : 0;
    const int scratchRows = sourceScratchRows + (convertDestination ? 1 : 0);
    // Wide enough for whichever converted row is longer, plus one pixel. With sw = 100, dw = 50,
    // both converted at 4 bytes per pixel, a row takes 101 * 4 = 404 bytes.
    const size_t rowStride =
        static_cast<size_t>(std::max(convertSource ? sw : 0, convertDestination ? dw : 0) + 1) *
        static_cast<size_t>(workingBytes);
    uint8_t* scratch = scratchRows > 0
                           ? static_cast<uint8_t*>(ORVEX_MALLOC(kMemNewDelete, rowStride * scratchRows))
                           : nullptr;
    uint8_t* slot[2] = {scratch, sourceScratchRows > 1 ? scratch + rowStride : nullptr};
    // Tells which source row each slot holds; -1 matches no row, so the first lookups convert.
    int slotRow[2] = {-1, -1};
    uint8_t* destinationScratch = convertDestination ? scratch + rowStride * sourceScratchRows : nullptr;

    // Returns a source row in working format, converting only if neither slot holds it. On a miss
    // the preferred slot is overwritten, so the caller must not name a slot whose row it still
    // needs.
    auto convertedRow = [&](int row, int preferredSlot) -> const uint8_t*
    {
        for (int i = 0; i < sourceScratchRows; ++i)
            if (slotRow[i] == row)
                return slot[i];
        RowJob job;
        job.source = source.GetRowPtr(row);
        job.destination = slot[preferredSlot];
        job.pixelCount = sw;
        sourceConverter.Convert(job);
        slotRow[preferredSlot] = row;
        return slot[preferredSlot];
    };

    const AxisSteps xSteps = ComputeSteps(sw, dw, mode);
    const AxisSteps ySteps = ComputeSteps(sh, dh, mode);
    uint32_t y = ySteps.start;
    RowJob job;
    job.pixelCount = dw;
    job.xStart = xSteps.start;
    job.xStep = xSteps.step;
    job.sourceWidth = sw;
    for (int dy = 0; dy < dh; ++dy, y += ySteps.step)
    {
        // The clamp keeps the row inside the source wherever the stepping ends.
        const int upper = std::min(static_cast<int>(y >> 16), sh - 1);
        const int lower = upper + 1 < sh ? upper + 1 : upper;
        if (convertSource)
        {
            if (mode == ImageBlitMode::Bilinear)
            {
                // Keep the upper row in one slot and the lower in the other,
                // reusing rows converted for the previous destination row.
                int upperSlot = slotRow[1] == upper ? 1 : 0;
                job.source = convertedRow(upper, upperSlot);
                // The lower row gets the other slot, so converting it cannot overwrite the upper
                // row just fetched.
                job.source2 = lower == upper ? job.source : convertedRow(lower, 1 - upperSlot);
            }
            else
            {
                job.source = convertedRow(upper, 0);
                job.source2 = job.source;
            }
        }
        else
        {
            job.source = source.GetRowPtr(upper);
            job.source2 = source.GetRowPtr(lower);
        }
        job.yFraction = y & 0xFFFF;
        // The scaler writes working format, so with a different destination format it fills the
        // scratch row, which is converted just below.
        job.destination = convertDestination ? destinationScratch : destination.GetRowPtr(dy);
        scaler(job);
        if (convertDestination)
        {
            RowJob out;
            out.source = destinationScratch;
            out.destination = destination.GetRowPtr(dy);
            out.pixelCount = dw;
            destinationConverter.Convert(out);
        }
    }
    ORVEX_FREE(kMemNewDelete, scratch);
}

// The list is in order of preference, not of quality: for RGB24 and ARGB32 the result is RGB24, so
// the resize runs without alpha. The packed 16-bit formats are tried last and widened to 8 bits
// per channel.
TextureFormat HighQualityWorkingFormat(TextureFormat a, TextureFormat b)
{
    constexpr TextureFormat kList[] = {kTexFormatAlpha8,   kTexFormatRGB24,     kTexFormatBGR24,
                                       kTexFormatRGBA32,   kTexFormatBGRA32,    kTexFormatARGB32,
                                       kTexFormatRGBFloat, kTexFormatARGBFloat, kTexFormatRGBAFloat};
    for (TextureFormat candidate : kList)
        if (candidate == a || candidate == b)
            return candidate;
    if (a == kTexFormatARGB4444 || b == kTexFormatARGB4444)
        return kTexFormatARGB32;
    if (a == kTexFormatRGBA4444 || b == kTexFormatRGBA4444)
        return kTexFormatRGBA32;
    if (a == kTexFormatRGB565 || b == kTexFormatRGB565)
        return kTexFormatRGB24;
    return kTexFormatNone;
}

// The resize itself runs with both images in the working format. Temporaries carry whichever side
// differs, at that side's own size, so the Copy blits around the resize only convert the format
// and cut nothing off.
void BlitHighQuality(const ImageReference& destination, const ImageReference& source, bool sRGB)
{
    const TextureFormat working = HighQualityWorkingFormat(source.GetFormat(), destination.GetFormat());
    const bool sourceWorking = source.GetFormat() == working;
    const bool destinationWorking = destination.GetFormat() == working;
    if (sourceWorking && destinationWorking)
    {
        ResizeImageHighQuality(destination, source, sRGB);
    }
    else if (sourceWorking)
    {
        PixelImage temporary(destination.GetWidth(), destination.GetHeight(), working);
        ResizeImageHighQuality(temporary, source, sRGB);
        BlitImage(destination, temporary, ImageBlitMode::Copy);
    }
    else if (destinationWorking)
    {
        PixelImage temporary(source.GetWidth(), source.GetHeight(), working);
        BlitImage(temporary, source, ImageBlitMode::Copy);
        ResizeImageHighQuality(destination, temporary, sRGB);
    }
    else
    {
        PixelImage converted(source.GetWidth(), source.GetHeight(), working);
        BlitImage(converted, source, ImageBlitMode::Copy);
        PixelImage resized(destination.GetWidth(), destination.GetHeight(), working);
        ResizeImageHighQuality(resized, converted, sRGB);
        BlitImage(destination, resized, ImageBlitMode::Copy);
    }
}
} // namespace

void BlitImage(const ImageReference& destination, const ImageReference& source, ImageBlitMode mode)
{
    BlitImage(destination, source, false, mode);
}

// sRGB has an effect only in HighQuality mode; the other paths ignore it.
void BlitImage(const ImageReference& destination, const ImageReference& source, bool sRGB, ImageBlitMode mode)
{
    if (!destination.IsValid() || !source.IsValid())
        return;
    if (mode == ImageBlitMode::HighQuality)
    {
        BlitHighQuality(destination, source, sRGB);
        return;
    }
    // Turns away numbers outside the enumeration, which would otherwise go on to the copy and
    // conversion paths.
    if (mode < ImageBlitMode::Copy || mode > ImageBlitMode::HighQuality)
        return;
    const bool sizesDiffer =
        source.GetWidth() != destination.GetWidth() || source.GetHeight() != destination.GetHeight();
    // Copy with differing sizes does not scale: it handles just the overlapping top-left
    // rectangle.
    const bool scale = sizesDiffer && (mode == ImageBlitMode::Point || mode == ImageBlitMode::Bilinear);
    const bool formatChange = source.GetFormat() != destination.GetFormat();
    // The order of tests matters. A plain copy comes first, so equal float formats need no float
    // code, and the float test precedes ConvertRows and ScaleImage so that those never see a half
    // or float format. BlitFloatImage takes the source first.
    if (!scale && !formatChange)
        CopyRows(destination, source);
    else if (IsHalfOrFloat(source.GetFormat()) || IsHalfOrFloat(destination.GetFormat()))
        BlitFloatImage(source, destination, mode);
    else if (!scale)
        ConvertRows(destination, source);
    else
        ScaleImage(destination, source, mode);
}

void BlitImageAt(const ImageReference& destination, int x, int y, const ImageReference& source)
{
    if (!destination.IsValid() || !source.IsValid())
        return;
    // The visible part in destination coordinates, in 64 bits so x plus the source width cannot
    // overflow. With x = -2, a source 5 wide and a destination 8 wide, left is 0 and right is 3.
    const int64_t left = std::max<int64_t>(0, x), top = std::max<int64_t>(0, y);
    const int64_t right =
        std::min<int64_t>(destination.GetWidth(), static_cast<int64_t>(x) + source.GetWidth());
    const int64_t bottom =
        std::min<int64_t>(destination.GetHeight(), static_cast<int64_t>(y) + source.GetHeight());
    const int width = static_cast<int>(std::max<int64_t>(0, right - left));
    const int height = static_cast<int>(std::max<int64_t>(0, bottom - top));
    if (width == 0 || height == 0)
        return;
    // left - x is what was cut off at the near edge: for x = -2 the copy starts at source column 2
    // and fills destination columns 0 to 2.
    ImageReference from =
        source.ClipImage(static_cast<int>(left - x), static_cast<int>(top - y), width, height);
    ImageReference to = destination.ClipImage(static_cast<int>(left), static_cast<int>(top), width, height);
    BlitImage(to, from, ImageBlitMode::Copy);
}

// ---------------------------------------------------------------------------
// Flip and clear

namespace
{
template <int kUnit> void SwapUnits(uint8_t* a, uint8_t* b, size_t bytes)
{
    uint8_t t[kUnit];
    // Stops before an incomplete unit, so bytes must be a multiple of kUnit or the tail stays
    // unswapped.
    for (size_t i = 0; i + kUnit <= bytes; i += kUnit)
    {
        std::memcpy(t, a + i, kUnit);
        std::memcpy(a + i, b + i, kUnit);
        std::memcpy(b + i, t, kUnit);
    }
}
} // namespace

void FlipVertically(const ImageReference& image)
{
    // Fewer than two rows have nothing to swap.
    if (!image.IsValid() || image.GetHeight() < 2)
        return;
    const TextureFormatLayout* layout = GetTextureFormatLayout(image.GetFormat());
    const size_t bytes = static_cast<size_t>(image.GetWidth()) * GetBytesFromTextureFormat(image.GetFormat());
    // The unit is the pixel size, or the channel size for half and float. Both divide the row
    // evenly: three RGB float pixels are 36 bytes, swapped as nine units of 4.
    int unit = GetBytesFromTextureFormat(image.GetFormat());
    if (layout->kind == kLayoutHalf)
        unit = 2;
    else if (layout->kind == kLayoutFloat)
        unit = 4;
    // Works in place from both ends. With an odd height the middle row stays: for 5 rows, 0 swaps
    // with 4 and 1 with 3.
    for (int top = 0, bottom = image.GetHeight() - 1; top < bottom; ++top, --bottom)
    {
        uint8_t* a = image.GetRowPtr(top);
        uint8_t* b = image.GetRowPtr(bottom);
        switch (unit)
        {
        case 1:
            SwapUnits<1>(a, b, bytes);
            break;
        case 2:
            SwapUnits<2>(a, b, bytes);
            break;
        case 3:
            SwapUnits<3>(a, b, bytes);
            break;
        default:
            SwapUnits<4>(a, b, bytes);
            break;
        }
    }
}

// color is in the order R, G, B, A whatever the pixel layout; flags choose whether the colour
// channels, the alpha channel or both are written.
void ClearImage(const ImageReference& image, const uint8_t color[4], int flags)
{
    if (!image.IsValid())
        return;
    const TextureFormat format = image.GetFormat();
    if (IsHalfOrFloat(format))
    {
        ErrorString("Clearing float images not supported in player");
        return;
    }
    if (format == kTexFormatPacked16)
        return;
    const TextureFormatLayout* layout = GetTextureFormatLayout(format);
    auto place = [](const TextureFormatChannel& channel, uint8_t value) -> uint32_t
    {
        if (channel.bits == 0)
            return 0;
        // Keeps the top bits of the byte and moves them into place: for a 5-bit channel, 200
        // becomes 200 >> 3 = 25.
        return (static_cast<uint32_t>(value) >> (8 - channel.bits)) << channel.shift;
    };
    // Covers the bits to be replaced. Without flags it stays 0 and each pixel is written back
    // unchanged.
    uint32_t mask = 0;
    if (flags & kClearImageColor)
        mask |= layout->red.mask | layout->green.mask | layout->blue.mask;
    if (flags & kClearImageAlpha)
        mask |= layout->alpha.mask;
    const uint32_t value = (place(layout->red, color[0]) | place(layout->green, color[1]) |
                            place(layout->blue, color[2]) | place(layout->alpha, color[3])) &
                           mask;
    const int bytes = layout->bytesPerPixel;
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        uint8_t* p = image.GetRowPtr(y);
        for (int x = 0; x < image.GetWidth(); ++x, p += bytes)
        {
            // Zeroed first, because the copy fills just 1 to 3 bytes for the smaller formats.
            uint32_t old = 0;
            std::memcpy(&old, p, bytes);
            // Bits outside the mask come from the old pixel, so clearing colour alone keeps the
            // alpha.
            const uint32_t updated = (value & mask) | (old & ~mask);
            std::memcpy(p, &updated, bytes);
        }
    }
}

// ---------------------------------------------------------------------------
// Mip maps, padding and borders

void CreateMipMap(uint8_t* data, int width, int height, int depth, TextureFormat format)
{
    if (data == nullptr || !IsUncompressedImageFormat(format))
        return;
    const int bpp = GetBytesFromTextureFormat(format);
    const int levels = CalculateMipMapCount3D(width, height, depth);
    int w = width, h = height, d = depth;
    uint8_t* current = data;
    uint8_t* temporary = nullptr;
    for (int level = 1; level < levels; ++level)
    {
        // A side that has reached 1 stays there while the others go on halving: 8x2 becomes 4x1,
        // then 2x1, then 1x1.
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2), nd = std::max(1, d / 2);
        const size_t sliceBytes = static_cast<size_t>(w) * h * bpp;
        const size_t nextSliceBytes = static_cast<size_t>(nw) * nh * bpp;
        // The next level starts after the last slice of this one, so the source and the
        // destination never overlap.
        uint8_t* next = current + sliceBytes * std::max(1, d);
        if (d < 2)
        {
            BlitImage(ImageReference(nw, nh, nw * bpp, format, next),
                      ImageReference(w, h, w * bpp, format, current), ImageBlitMode::Bilinear);
        }
        else
        {
            // Taken once, at the size of the first reduced slice. Later levels have slices no
            // larger, so it fits them too.
            if (temporary == nullptr)
                temporary = static_cast<uint8_t*>(ORVEX_MALLOC(kMemTempAlloc, nextSliceBytes));
            for (int k = 0; k < nd; ++k)
            {
                uint8_t* out = next + nextSliceBytes * k;
                ImageReference outImage(nw, nh, nw * bpp, format, out);
                // Slice k of the next level comes from slices 2k and 2k + 1: the first is shrunk
                // straight into place, the second into the temporary, and then the two are
                // averaged.
                BlitImage(outImage, ImageReference(w, h, w * bpp, format, current + sliceBytes * (2 * k)),
                          ImageBlitMode::Bilinear);
                if (2 * k + 1 < d)
                {
                    BlitImage(ImageReference(nw, nh, nw * bpp, format, temporary),
                              ImageReference(w, h, w * bpp, format, current + sliceBytes * (2 * k + 1)),
                              ImageBlitMode::Bilinear);
                    for (size_t i = 0; i < nextSliceBytes; ++i)
                        out[i] = static_cast<uint8_t>((temporary[i] + out[i]) >> 1);
                }
            }
        }
        current = next;
        w = nw;
        h = nh;
        d = nd;
    }
    ORVEX_FREE(kMemTempAlloc, temporary);
}

void PadCompressedImage(TextureFormat format, const uint8_t* source, int width, int height,
                        uint8_t* destination, int destinationWidth, int destinationHeight, bool zeroFill)
{
    if (source == nullptr || destination == nullptr || width <= 0 || height <= 0)
        return;
    int blockBytes = 16;
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatETC_RGB4:
    case kTexFormatATC_RGB4:
    case kTexFormatEAC_R:
    case kTexFormatEAC_R_SIGNED:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1:
        blockBytes = 8;
        break;
    default:
        break;
    }
    // Sizes are counted in blocks of 4x4 pixels, rounded up: a DXT1 width of 10 has 3 blocks, 24
    // bytes.
    const size_t sourceRow = static_cast<size_t>(blockBytes) * ((width + 3) / 4);
    const size_t destinationRow = static_cast<size_t>(blockBytes) * ((destinationWidth + 3) / 4);
    const int sourceRows = (height + 3) / 4;
    const int destinationRows = (destinationHeight + 3) / 4;
    // The smaller of the two rows, so a narrower destination crops the source. From width 10 to 16
    // in DXT1, 24 bytes are copied and the remaining 8 are cleared if zeroFill is set.
    const size_t copied = std::min(sourceRow, destinationRow);
    for (int row = 0; row < std::min(sourceRows, destinationRows); ++row)
    {
        uint8_t* out = destination + destinationRow * row;
        std::memcpy(out, source + sourceRow * row, copied);
        if (zeroFill)
            std::memset(out + copied, 0, destinationRow - copied);
    }
    // Block rows below the source have nothing to copy. Without zeroFill they keep their old
    // contents, as does the space to the right.
    if (zeroFill)
        for (int row = sourceRows; row < destinationRows; ++row)
            std::memset(destination + destinationRow * row, 0, destinationRow);
}

void ReplicateImageBorder(const ImageReference& image, int usedWidth, int usedHeight)
{
    // At least one used row and column are needed, since the last of each is what gets repeated.
    if (!image.IsValid() || usedWidth < 1 || usedHeight < 1 || usedWidth > image.GetWidth() ||
        usedHeight > image.GetHeight())
        return;
    const int bpp = GetBytesFromTextureFormat(image.GetFormat());
    const int width = image.GetWidth();
    // Columns are extended before rows. In an 8x8 image with 5x6 used, columns 5 to 7 of rows 0 to
    // 5 repeat column 4.
    for (int y = 0; y < usedHeight; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        for (int x = usedWidth; x < width; ++x)
            std::memcpy(row + x * bpp, row + (usedWidth - 1) * bpp, bpp);
    }
    // This row is already full width, so copying it whole also fills the corner with the last used
    // pixel. Doing the rows first would copy unset columns downwards.
    const uint8_t* last = image.GetRowPtr(usedHeight - 1);
    for (int y = usedHeight; y < image.GetHeight(); ++y)
        std::memcpy(image.GetRowPtr(y), last, static_cast<size_t>(width) * bpp);
}
