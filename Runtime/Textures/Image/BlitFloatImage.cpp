/*
 * Blits images when a half or float pixel format is on either side. BlitFloatImage picks a path
 * from the two formats, the sizes and the mode: conversion among float formats, conversion to or
 * from other formats by way of ARGB32 rows, or bilinear scaling. Conversions go row by row over
 * the overlapping top-left rectangle, handing a RowJob to a function looked up by format, with one
 * scratch row where two steps are needed. Scaling stays within a single 16-byte float format, so a
 * blit that also changes format goes through a temporary PixelImage.
 */
#include "Runtime/Textures/Image/BlitFloatImage.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/FloatToHalf.h"
#include "Runtime/Foundation/Math/MathUtilities.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
constexpr float kByteToFloat = 1.0f / 255.0f;

bool IsHalfOrFloat(TextureFormat format)
{
    return IsHalfFormat(format) || IsFloatFormat(format);
}

// A scratch row of the label NewDelete, freed with the scope.
class ScratchRow
{
public:
    // Callers return on a width of zero or less before they build one, so a negative width never
    // turns into a huge size_t here.
    explicit ScratchRow(size_t bytes) : m_Data(static_cast<uint8_t*>(ORVEX_MALLOC(kMemNewDelete, bytes))) {}
    ~ScratchRow() { ORVEX_FREE(kMemNewDelete, m_Data); }
    // A copy would share m_Data and both destructors would free it.
    ScratchRow(const ScratchRow&) = delete;
    ScratchRow& operator=(const ScratchRow&) = delete;
    uint8_t* Get() const { return m_Data; }

private:
    uint8_t* m_Data;
};

// ---------------------------------------------------------------------------
// Channel stores and loads

inline void StoreFloat(float* out, float value)
{
    *out = value;
}
// The pointer type picks the overload, which lets one row template write floats or halves by
// changing T alone.
inline void StoreFloat(uint16_t* out, float value)
{
    *out = FloatToHalfRounded(value);
}
inline float LoadFloat(const float* in)
{
    return *in;
}
inline float LoadFloat(const uint16_t* in)
{
    return HalfToFloat(*in);
}

inline uint8_t ToByte(float value)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also gives 0
    // instead of reaching the integer cast.
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    // Adding 0.5 before the cut rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<uint8_t>(static_cast<int>(value * 255.0f + 0.5f));
}

// Which byte of an A, R, G, B pixel each destination channel takes: the
// layouts R, RG, RGB and RGBA take R, G, B, A in that order; ARGB keeps the
// byte order.
constexpr int kRGBAFromARGB[4] = {1, 2, 3, 0};
constexpr int kARGBFromARGB[4] = {0, 1, 2, 3};

// 8-bit to float or half: kChannels channels per pixel.
template <typename T, int kChannels, bool kARGBOrder> void FromARGB32Row(const RowJob& job)
{
    const uint8_t* src = static_cast<const uint8_t*>(job.source);
    T* dst = static_cast<T*>(job.destination);
    // order[k] is the source byte for destination channel k. In an RGB layout k = 0 reads byte 1
    // (R), and alpha in byte 0 is never read because kChannels stops at 3.
    const int* order = kARGBOrder ? kARGBFromARGB : kRGBAFromARGB;
    for (int i = 0; i < job.pixelCount; ++i)
    {
        for (int k = 0; k < kChannels; ++k)
            StoreFloat(dst + i * kChannels + k, static_cast<float>(src[i * 4 + order[k]]) * kByteToFloat);
    }
}

// Float or half to 8-bit: channels the source lacks become 255.
template <typename T, int kChannels, bool kARGBOrder> void ToARGB32Row(const RowJob& job)
{
    const T* src = static_cast<const T*>(job.source);
    uint8_t* dst = static_cast<uint8_t*>(job.destination);
    const int* order = kARGBOrder ? kARGBFromARGB : kRGBAFromARGB;
    for (int i = 0; i < job.pixelCount; ++i)
    {
        // Starting from 255 makes a one-channel source with R = 0 come out as A 255, R 0, G 255, B
        // 255.
        uint8_t pixel[4] = {255, 255, 255, 255};
        for (int k = 0; k < kChannels; ++k)
            pixel[order[k]] = ToByte(LoadFloat(src + i * kChannels + k));
        std::memcpy(dst + i * 4, pixel, 4);
    }
}

// The formats in table order: R, RG, RGB, RGBA and ARGB float, then R, RG
// and RGBA half.
struct FloatFormatRow
{
    TextureFormat format;
    RowFunction fromARGB32;
    RowFunction toARGB32;
};

// A format without a row here has no path through bytes: the lookups below return null and the
// image conversions then leave the destination untouched.
const FloatFormatRow kFloatFormats[] = {
    {kTexFormatRFloat, &FromARGB32Row<float, 1, false>, &ToARGB32Row<float, 1, false>},
    {kTexFormatRGFloat, &FromARGB32Row<float, 2, false>, &ToARGB32Row<float, 2, false>},
    {kTexFormatRGBFloat, &FromARGB32Row<float, 3, false>, &ToARGB32Row<float, 3, false>},
    {kTexFormatRGBAFloat, &FromARGB32Row<float, 4, false>, &ToARGB32Row<float, 4, false>},
    {kTexFormatARGBFloat, &FromARGB32Row<float, 4, true>, &ToARGB32Row<float, 4, true>},
    {kTexFormatRHalf, &FromARGB32Row<uint16_t, 1, false>, &ToARGB32Row<uint16_t, 1, false>},
    {kTexFormatRGHalf, &FromARGB32Row<uint16_t, 2, false>, &ToARGB32Row<uint16_t, 2, false>},
    {kTexFormatRGBAHalf, &FromARGB32Row<uint16_t, 4, false>, &ToARGB32Row<uint16_t, 4, false>},
};

const FloatFormatRow* FindFloatFormat(TextureFormat format)
{
    for (const FloatFormatRow& row : kFloatFormats)
    {
        if (row.format == format)
            return &row;
    }
    return nullptr;
}

void ReportScaleRefusal(TextureFormat source, TextureFormat destination)
{
    // Equal formats mean the format itself cannot be scaled; differing formats are refused
    // whatever they are.
    if (source == destination)
        ErrorString("Bilinear floating-point blitter is only supported for RGBA float formats");
    else
        ErrorString("Bilinear floating-point blitter is not supported for different pixel formats");
}

bool CanScale(TextureFormat source, TextureFormat destination)
{
    // Sixteen bytes per pixel means four 32-bit channels. Their order does not matter, since
    // BilinearBlitFloat blends each channel on its own, so RGBA and ARGB both pass.
    return source == destination && IsFloatFormat(source) && GetBytesFromTextureFormat(source) == 16;
}

// Rows of one format are copied as they are.
void CopyImageRows(const ImageReference& source, const ImageReference& destination)
{
    const int width = std::min(source.GetWidth(), destination.GetWidth());
    const int rows = std::min(source.GetHeight(), destination.GetHeight());
    const size_t bytes = static_cast<size_t>(width) * GetBytesFromTextureFormat(source.GetFormat());
    for (int y = 0; y < rows; ++y)
        std::memmove(destination.GetRowPtr(y), source.GetRowPtr(y), bytes);
}

// Two row steps through a scratch row of the intermediate format.
void ConvertImageRowsThrough(const ImageReference& source, const ImageReference& destination,
                             TextureFormat middle, RowFunction first, RowFunction second)
{
    const int width = std::min(source.GetWidth(), destination.GetWidth());
    const int rows = std::min(source.GetHeight(), destination.GetHeight());
    // Must come before the cast to size_t below, which would turn a negative width into a very
    // large allocation.
    if (width <= 0 || rows <= 0)
        return;
    // One row is enough because the second step uses it up before the next row is converted.
    ScratchRow scratch(static_cast<size_t>(width) * GetBytesFromTextureFormat(middle));
    for (int y = 0; y < rows; ++y)
    {
        RowJob job;
        job.source = source.GetRowPtr(y);
        job.destination = scratch.Get();
        job.pixelCount = width;
        first(job);
        job.source = scratch.Get();
        job.destination = destination.GetRowPtr(y);
        second(job);
    }
}

// One float to the nearest half through the float-to-half tables; a carry out
// of the mantissa moves into the exponent (and past the largest finite half
// into infinity).
inline uint16_t RoundFloatToHalf(const FloatToHalfTables& tables, float value)
{
    const uint32_t bits = FloatBits(value);
    // The tables are indexed by the exponent without the sign, so the sign is moved from bit 31 to
    // bit 15 and joined at the end.
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const uint32_t exponent = (bits >> 23) & 0xFFu;
    const uint32_t mantissa = bits & 0x007FFFFFu;
    // Infinity and NaN skip the rounding; adding to a NaN's mantissa could carry and change what
    // it is.
    if (exponent == 0xFFu)
        return FloatToHalf(value);
    const uint32_t shift = tables.shift[exponent];
    // Adds half of the last kept place, so the shift below rounds instead of cutting. With a shift
    // of 13 that is 0x1000. From 24 up no mantissa bit survives the shift, and the base alone is
    // the result.
    const uint32_t rounded = shift < 24 ? mantissa + (1u << (shift - 1)) : mantissa;
    // The sum is an addition, not an OR, so that a carry reaches the exponent. For 65520 the
    // mantissa 0x7FF000 + 0x1000 = 0x800000, shifted by 13, is 0x400; added to the base 0x7800 it
    // gives 0x7C00, infinity.
    uint32_t half = tables.base[exponent] + (rounded >> shift);
    // Patterns above 0x7C00 are NaNs in the half format, so a finite value must not end there.
    if (half > 0x7C00u)
        half = 0x7C00u;
    return static_cast<uint16_t>(sign | half);
}

// Float rows to half rows of the same channel layout, value by value.
template <int kChannels> void FloatToHalfSameLayoutRow(const RowJob& job)
{
    // Fetched once per row and passed down, so the loop does not repeat the call for each value.
    const FloatToHalfTables& tables = GetFloatToHalfTables();
    const float* src = static_cast<const float*>(job.source);
    uint16_t* dst = static_cast<uint16_t*>(job.destination);
    // Both sides hold the same channels in the same order, so the row is treated as one flat run:
    // 10 RGBA pixels are 40 values.
    const int count = job.pixelCount * kChannels;
    for (int i = 0; i < count; ++i)
        dst[i] = RoundFloatToHalf(tables, src[i]);
}

// The float-to-half conversions whose channels line up one to one.
RowFunction GetSameLayoutFloatToHalf(TextureFormat source, TextureFormat destination)
{
    if (source == kTexFormatRFloat && destination == kTexFormatRHalf)
        return &FloatToHalfSameLayoutRow<1>;
    if (source == kTexFormatRGFloat && destination == kTexFormatRGHalf)
        return &FloatToHalfSameLayoutRow<2>;
    // ARGB float is not paired with RGBA half, since its channels would need reordering and this
    // routine copies position by position.
    if (source == kTexFormatRGBAFloat && destination == kTexFormatRGBAHalf)
        return &FloatToHalfSameLayoutRow<4>;
    return nullptr;
}

// Between two half or float formats of the same size.
void ConvertBetweenFloatFormats(const ImageReference& source, const ImageReference& destination)
{
    const TextureFormat sf = source.GetFormat(), df = destination.GetFormat();
    if (sf == df)
    {
        CopyImageRows(source, destination);
        return;
    }
    // Asked before GetFloatFormatConverter so that these pairs go through RoundFloatToHalf and are
    // rounded.
    if (RowFunction sameLayout = GetSameLayoutFloatToHalf(sf, df))
    {
        ConvertImageRows(source, destination, sameLayout);
        return;
    }
    if (RowFunction direct = GetFloatFormatConverter(sf, df))
    {
        ConvertImageRows(source, destination, direct);
        return;
    }
    // With no direct converter, RGBA float serves as the meeting point. Both halves of the route
    // must exist; otherwise the destination is left as it was.
    RowFunction first = GetFloatFormatConverter(sf, kTexFormatRGBAFloat);
    RowFunction second = GetFloatFormatConverter(kTexFormatRGBAFloat, df);
    if (first != nullptr && second != nullptr)
        ConvertImageRowsThrough(source, destination, kTexFormatRGBAFloat, first, second);
}

// 16.16 stepping across a source of size s for a destination of size d.
uint32_t ScaleStep(int s, int d, uint32_t& start)
{
    const uint64_t scaled = static_cast<uint64_t>(s) << 16;
    // Shrinking: the step is the size ratio and the start centres the samples. From 4 to 2 the
    // step is 0x20000 and the start 0x8000, so samples fall at 0.5 and 2.5, each midway between
    // two pixels. The step is at least 65536 here, so the subtraction cannot go below zero.
    if (d < s)
    {
        const uint32_t step = static_cast<uint32_t>(scaled / static_cast<uint64_t>(d));
        start = step / 2 - 32768;
        return step;
    }
    start = 0;
    // Enlarging or equal size: the first and last samples sit on the first and last source pixels.
    // From 2 to 3 the step is 65536 / 2 = 0x8000, giving 0, 0.5 and 1. A destination of 1 would
    // divide by zero without the replacement.
    const uint64_t divisor = d > 1 ? static_cast<uint64_t>(d - 1) : 1;
    return static_cast<uint32_t>((scaled - 65536) / divisor);
}
} // namespace

uint16_t FloatToHalfRounded(float value)
{
    return RoundFloatToHalf(GetFloatToHalfTables(), value);
}

RowFunction GetRowConverterFromARGB32(TextureFormat destination)
{
    const FloatFormatRow* row = FindFloatFormat(destination);
    return row != nullptr ? row->fromARGB32 : nullptr;
}

RowFunction GetRowConverterToARGB32(TextureFormat source)
{
    const FloatFormatRow* row = FindFloatFormat(source);
    return row != nullptr ? row->toARGB32 : nullptr;
}

void ConvertImageRows(const ImageReference& source, const ImageReference& destination, RowFunction converter)
{
    // Lets callers pass the result of a format lookup without testing it; nothing is written then.
    if (converter == nullptr)
        return;
    const int width = std::min(source.GetWidth(), destination.GetWidth());
    const int rows = std::min(source.GetHeight(), destination.GetHeight());
    if (width <= 0)
        return;
    // One job serves all rows: only the two row pointers change between calls.
    RowJob job;
    job.pixelCount = width;
    for (int y = 0; y < rows; ++y)
    {
        job.source = source.GetRowPtr(y);
        job.destination = destination.GetRowPtr(y);
        converter(job);
    }
}

void ConvertImageToFloatFormat(const ImageReference& source, const ImageReference& destination)
{
    // Looked up first, so an unsupported destination returns before any converter is built or
    // memory taken.
    RowFunction toFloat = GetRowConverterFromARGB32(destination.GetFormat());
    if (toFloat == nullptr)
        return;
    if (source.GetFormat() == kTexFormatARGB32)
    {
        ConvertImageRows(source, destination, toFloat);
        return;
    }
    // Other source formats are first brought to ARGB32 bytes, so the float result carries at most
    // 8 bits of precision per channel.
    RowConverter toBytes = MakeRowConverter(source.GetFormat(), kTexFormatARGB32);
    if (!toBytes.IsValid())
        return;
    const int width = std::min(source.GetWidth(), destination.GetWidth());
    const int rows = std::min(source.GetHeight(), destination.GetHeight());
    if (width <= 0 || rows <= 0)
        return;
    // Four bytes per pixel, the size of ARGB32.
    ScratchRow scratch(static_cast<size_t>(width) * 4);
    for (int y = 0; y < rows; ++y)
    {
        RowJob job;
        job.source = source.GetRowPtr(y);
        job.destination = scratch.Get();
        job.pixelCount = width;
        toBytes.Convert(job);
        job.source = scratch.Get();
        job.destination = destination.GetRowPtr(y);
        toFloat(job);
    }
}

void ConvertImageFromFloatFormat(const ImageReference& source, const ImageReference& destination)
{
    // This step clamps to 0..1, so values above 1 become 255 whatever the final format is.
    RowFunction toBytes = GetRowConverterToARGB32(source.GetFormat());
    if (toBytes == nullptr)
        return;
    if (destination.GetFormat() == kTexFormatARGB32)
    {
        ConvertImageRows(source, destination, toBytes);
        return;
    }
    RowConverter fromBytes = MakeRowConverter(kTexFormatARGB32, destination.GetFormat());
    if (!fromBytes.IsValid())
        return;
    const int width = std::min(source.GetWidth(), destination.GetWidth());
    const int rows = std::min(source.GetHeight(), destination.GetHeight());
    if (width <= 0 || rows <= 0)
        return;
    ScratchRow scratch(static_cast<size_t>(width) * 4);
    for (int y = 0; y < rows; ++y)
    {
        RowJob job;
        job.source = source.GetRowPtr(y);
        job.destination = scratch.Get();
        job.pixelCount = width;
        toBytes(job);
        job.source = scratch.Get();
        job.destination = destination.GetRowPtr(y);
        fromBytes.Convert(job);
    }
}

void BilinearBlitFloat(const ImageReference& source, const ImageReference& destination)
{
    // Failing formats are logged and the destination stays unwritten. Callers get no return value,
    // so BlitFloatImage makes the same test before it relies on the result.
    if (!CanScale(source.GetFormat(), destination.GetFormat()))
    {
        ReportScaleRefusal(source.GetFormat(), destination.GetFormat());
        return;
    }
    const int sw = source.GetWidth(), sh = source.GetHeight();
    const int dw = destination.GetWidth(), dh = destination.GetHeight();
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    uint32_t xStart, yStart;
    const uint32_t xStep = ScaleStep(sw, dw, xStart);
    const uint32_t yStep = ScaleStep(sh, dh, yStart);
    // Source rows are read while destination rows are written, so the two images must not share
    // pixels.
    uint32_t y = yStart;
    for (int dy = 0; dy < dh; ++dy, y += yStep)
    {
        const int upper = std::min(static_cast<int>(y >> 16), sh - 1);
        // At the last row both pointers name the same row, so the blend stays inside the image and
        // the fraction has no effect.
        const int lower = std::min(upper + 1, sh - 1);
        // Dividing by 65536 keeps the weight in 0 up to just below 1: y = 0x18000 gives row 1 with
        // weight 0.5 on row 2.
        const float fy = static_cast<float>(y & 0xFFFF) / 65536.0f;
        const float* top = reinterpret_cast<const float*>(source.GetRowPtr(upper));
        const float* bottom = reinterpret_cast<const float*>(source.GetRowPtr(lower));
        float* out = reinterpret_cast<float*>(destination.GetRowPtr(dy));
        uint32_t x = xStart;
        for (int dx = 0; dx < dw; ++dx, x += xStep)
        {
            const int column = std::min(static_cast<int>(x >> 16), sw - 1);
            const int right = std::min(column + 1, sw - 1);
            const float fx = static_cast<float>(x & 0xFFFF) / 65536.0f;
            for (int k = 0; k < 4; ++k)
            {
                // Blends along x in both rows, then along y. With fx = 0.25, values 0 and 8 give 0
                // * 0.75 + 8 * 0.25 = 2.
                const float t = top[column * 4 + k] * (1.0f - fx) + top[right * 4 + k] * fx;
                const float b = bottom[column * 4 + k] * (1.0f - fx) + bottom[right * 4 + k] * fx;
                out[dx * 4 + k] = t * (1.0f - fy) + b * fy;
            }
        }
    }
}

// The source comes first here, the reverse of BlitImage. When neither format is half or float, no
// branch applies and nothing is written.
void BlitFloatImage(const ImageReference& source, const ImageReference& destination, ImageBlitMode mode)
{
    if (!source.IsValid() || !destination.IsValid())
        return;
    const TextureFormat sf = source.GetFormat(), df = destination.GetFormat();
    const bool sizesDiffer =
        source.GetWidth() != destination.GetWidth() || source.GetHeight() != destination.GetHeight();
    // Point has no sampling of its own for these formats: it is scaled by BilinearBlitFloat just
    // like Bilinear.
    const bool scale = sizesDiffer && (mode == ImageBlitMode::Point || mode == ImageBlitMode::Bilinear);
    const bool sourceFloat = IsHalfOrFloat(sf), destinationFloat = IsHalfOrFloat(df);

    if (sourceFloat && destinationFloat)
    {
        // Scaling between two different float formats ends in an error, because BilinearBlitFloat
        // needs one format on both sides.
        if (!scale)
            ConvertBetweenFloatFormats(source, destination);
        else
            BilinearBlitFloat(source, destination);
        return;
    }
    if (sourceFloat)
    {
        if (!scale)
        {
            ConvertImageFromFloatFormat(source, destination);
            return;
        }
        // Scaled in the source's format first, then converted.
        if (!CanScale(sf, sf))
        {
            ReportScaleRefusal(sf, sf);
            return;
        }
        // Blending before the clamp to bytes keeps bright values in play: 2.0 and 0.0 averaged
        // give 1.0, byte 255, whereas clamping first would average 1.0 and 0.0 to 0.5, byte 128.
        PixelImage scaled(destination.GetWidth(), destination.GetHeight(), sf);
        BilinearBlitFloat(source, scaled);
        ConvertImageFromFloatFormat(scaled, destination);
        return;
    }
    if (destinationFloat)
    {
        if (!scale)
        {
            ConvertImageToFloatFormat(source, destination);
            return;
        }
        // Converted at the source's size first, then scaled.
        if (!CanScale(df, df))
        {
            ReportScaleRefusal(df, df);
            return;
        }
        // The temporary has the destination's format at the source's size, which gives
        // BilinearBlitFloat equal formats on both sides.
        PixelImage converted(source.GetWidth(), source.GetHeight(), df);
        ConvertImageToFloatFormat(source, converted);
        BilinearBlitFloat(converted, destination);
    }
}
