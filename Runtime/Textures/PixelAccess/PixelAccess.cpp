/*
 * Converts texels between their stored formats and ColorRGBA32 or ColorRGBAf: singly, as a
 * bilinear sample, or as a rectangle. Uncompressed data is addressed by row and texel size and
 * goes through the single-texel readers and writers, with faster row converters for some four-byte
 * formats. Compressed data is first decoded to RGBA bytes in a temporary region, which is read and
 * then freed within the same call. The last part fills the four decode values for a usage mode.
 * Nothing here keeps state between calls; formats that are not handled are reported through
 * ErrorString.
 */
#include "Runtime/Textures/PixelAccess/PixelAccess.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Textures/Conversion/HalfConversion.h"
#include "Runtime/Textures/Decompression/DecompressFormats.h"

namespace
{
const char kUnsupportedRead[] =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, "
    "RGBAFloat, RGBAHalf or one of supported compressed formats.";
const char kUnsupportedWrite[] =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";

// Used when bytes are written to float or half formats, as a multiplication; the readers divide by
// 255.0f instead, so the two directions do not share the same arithmetic.
constexpr float kByteToFloatWrite = 0.003921569f;
constexpr float kInv15 = 0.06666667f;
constexpr float kInv31 = 0.032258064f;
constexpr float kInv63 = 0.015873017f;

// Assembles the low byte first, so the result depends neither on the byte order of the machine nor
// on the alignment of p. The bytes 0x34, 0x12 give 0x1234.
inline uint32_t Load16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}
inline void Store16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
// The index counts channels, not bytes. The copy through memcpy is needed because a texel pointer
// into a byte buffer need not be aligned for a float.
inline float LoadFloat(const uint8_t* p, int index)
{
    float v;
    std::memcpy(&v, p + index * 4, 4);
    return v;
}
inline void StoreFloat(uint8_t* p, int index, float v)
{
    std::memcpy(p + index * 4, &v, 4);
}
inline float LoadHalf(const uint8_t* p, int index)
{
    uint16_t h;
    std::memcpy(&h, p + index * 2, 2);
    return FloatFromHalf(h);
}
inline void StoreHalf(uint8_t* p, int index, float v)
{
    const uint16_t h = HalfFromFloatTruncated(v);
    std::memcpy(p + index * 2, &h, 2);
}

// Float to an n-bit channel: below 0 gives 0, above 1 the maximum.
inline uint32_t ToBits(float v, uint32_t max)
{
    // Written as a negated comparison so that NaN also lands here and gives 0; converting NaN to
    // an integer further down would be undefined.
    if (!(v >= 0.0f))
        return 0;
    if (v > 1.0f)
        return max;
    // Adding 0.5 before the truncation rounds to the nearest step: 0.5 with a maximum of 31 is
    // 15.5 + 0.5, which gives 16.
    return static_cast<uint32_t>(v * static_cast<float>(max) + 0.5f);
}

inline uint8_t ToByte(float v)
{
    return static_cast<uint8_t>(ToBits(v, 255));
}

// Repeats the top bits in the freed low bits so that the full range is reached: 31 becomes 248 | 7
// = 255 and 16 becomes 128 | 4 = 132. A plain shift would stop at 248.
inline uint32_t Widen5(uint32_t v)
{
    return (v << 3) | (v >> 2);
}
// The same for six bits, with two bits to fill: 63 becomes 252 | 3 = 255.
inline uint32_t Widen6(uint32_t v)
{
    return (v << 2) | (v >> 4);
}

// The compressed formats that can be read at any position, through DecodeCompressedRegion. The
// ETC2 test is a range, so it depends on the enum values between ETC2_RGB and ETC2_RGBA8 staying
// together.
bool IsDecodedCompressedFormat(TextureFormat format)
{
    return format == kTexFormatETC_RGB4 || (format >= kTexFormatETC2_RGB && format <= kTexFormatETC2_RGBA8) ||
           IsASTCTextureFormat(format);
}

bool IsPVRTCFormat(TextureFormat format)
{
    return format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
}

size_t ImageByteSize(int width, int height, TextureFormat format)
{
    // A size of zero or less becomes 0; cast directly, a negative one would turn into a huge
    // size_t and defeat the bounds tests made with it.
    const int size = CalculateImageSize(width, height, format);
    return size > 0 ? static_cast<size_t>(size) : 0;
}
} // namespace

// ---------------------------------------------------------------------------
// Single texels

ColorRGBA32 GetPixelColor32(const uint8_t* p, TextureFormat format)
{
    switch (format)
    {
    // A format without colour reads as white, so that only its alpha carries information.
    case kTexFormatAlpha8:
        return ColorRGBA32(255, 255, 255, p[0]);
    case kTexFormatRGB24:
        return ColorRGBA32(p[0], p[1], p[2], 255);
    case kTexFormatBGR24:
        return ColorRGBA32(p[2], p[1], p[0], 255);
    case kTexFormatRGBA32:
        return ColorRGBA32(p[0], p[1], p[2], p[3]);
    case kTexFormatARGB32:
        return ColorRGBA32(p[1], p[2], p[3], p[0]);
    case kTexFormatBGRA32:
        return ColorRGBA32(p[2], p[1], p[0], p[3]);
    case kTexFormatARGB4444:
    {
        const uint32_t w = Load16(p);
        // Multiplying by 17 repeats the four bits in both halves of the byte: 15 gives 255 and 8
        // gives 136. For the word 0xF800 the result is alpha 255, red 136, green 0 and blue 0.
        return ColorRGBA32(((w >> 8) & 15) * 17, ((w >> 4) & 15) * 17, (w & 15) * 17, (w >> 12) * 17);
    }
    case kTexFormatRGBA4444:
    {
        const uint32_t w = Load16(p);
        return ColorRGBA32((w >> 12) * 17, ((w >> 8) & 15) * 17, ((w >> 4) & 15) * 17, (w & 15) * 17);
    }
    case kTexFormatRGB565:
    {
        const uint32_t w = Load16(p);
        return ColorRGBA32(Widen5(w >> 11), Widen6((w >> 5) & 63), Widen5(w & 31), 255);
    }
    // These formats are read as floats and then clamped and rounded by ToByte, so 2.0 becomes 255.
    // GetPixelColor in turn calls this function for the byte formats; a format listed in both
    // hand-over groups would make the two call each other without end.
    case kTexFormatARGBFloat:
    case kTexFormatRHalf:
    case kTexFormatRGHalf:
    case kTexFormatRGBAHalf:
    case kTexFormatRFloat:
    case kTexFormatRGFloat:
    case kTexFormatRGBAFloat:
    case kTexFormatRGBFloat:
    {
        const ColorRGBAf c = GetPixelColor(p, format);
        return ColorRGBA32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
    }
    default:
        ErrorString(kUnsupportedRead);
        return ColorRGBA32(0, 0, 0, 0);
    }
}

ColorRGBAf GetPixelColor(const uint8_t* p, TextureFormat format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGR24:
    case kTexFormatBGRA32:
    {
        const ColorRGBA32 c = GetPixelColor32(p, format);
        return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    }
    // The packed formats are scaled straight from their own bits instead of going through the byte
    // reader, which avoids a second rounding: 8 of 15 is 8 * kInv15, about 0.5333.
    case kTexFormatARGB4444:
    {
        const uint32_t w = Load16(p);
        return ColorRGBAf(((w >> 8) & 15) * kInv15, ((w >> 4) & 15) * kInv15, (w & 15) * kInv15,
                          (w >> 12) * kInv15);
    }
    case kTexFormatRGBA4444:
    {
        const uint32_t w = Load16(p);
        return ColorRGBAf((w >> 12) * kInv15, ((w >> 8) & 15) * kInv15, ((w >> 4) & 15) * kInv15,
                          (w & 15) * kInv15);
    }
    case kTexFormatRGB565:
    {
        const uint32_t w = Load16(p);
        return ColorRGBAf((w >> 11) * kInv31, ((w >> 5) & 63) * kInv63, (w & 31) * kInv31, 1.0f);
    }
    case kTexFormatARGBFloat:
        return ColorRGBAf(LoadFloat(p, 1), LoadFloat(p, 2), LoadFloat(p, 3), LoadFloat(p, 0));
    case kTexFormatRGBAFloat:
        return ColorRGBAf(LoadFloat(p, 0), LoadFloat(p, 1), LoadFloat(p, 2), LoadFloat(p, 3));
    case kTexFormatRGBFloat:
        return ColorRGBAf(LoadFloat(p, 0), LoadFloat(p, 1), LoadFloat(p, 2), 1.0f);
    // Channels the format does not store read as 1, here and in the cases below.
    case kTexFormatRFloat:
        return ColorRGBAf(LoadFloat(p, 0), 1.0f, 1.0f, 1.0f);
    case kTexFormatRGFloat:
        return ColorRGBAf(LoadFloat(p, 0), LoadFloat(p, 1), 1.0f, 1.0f);
    case kTexFormatRHalf:
        return ColorRGBAf(LoadHalf(p, 0), 1.0f, 1.0f, 1.0f);
    case kTexFormatRGHalf:
        return ColorRGBAf(LoadHalf(p, 0), LoadHalf(p, 1), 1.0f, 1.0f);
    case kTexFormatRGBAHalf:
        return ColorRGBAf(LoadHalf(p, 0), LoadHalf(p, 1), LoadHalf(p, 2), LoadHalf(p, 3));
    default:
        ErrorString(kUnsupportedRead);
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

namespace
{
// The formats of whole 8-bit channels; false, writing nothing, for others.
inline bool StoreByteChannels(uint8_t* p, const ColorRGBA32& c, TextureFormat format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        p[0] = c.a;
        return true;
    case kTexFormatRGB24:
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        return true;
    case kTexFormatBGR24:
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
        return true;
    case kTexFormatRGBA32:
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
        return true;
    case kTexFormatARGB32:
        p[0] = c.a;
        p[1] = c.r;
        p[2] = c.g;
        p[3] = c.b;
        return true;
    case kTexFormatBGRA32:
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
        p[3] = c.a;
        return true;
    case kTexFormatABGR32:
        p[0] = c.a;
        p[1] = c.b;
        p[2] = c.g;
        p[3] = c.r;
        return true;
    default:
        return false;
    }
}
#if defined(__SSE2__)
// The channel (0 red .. 3 alpha) stored at byte place `place` of a texel.
constexpr int ChannelAt(int place, int r, int g, int b)
{
    // The place of alpha is not passed in, because a place that is none of the other three must be
    // alpha. With red at 1, green at 2 and blue at 3, place 0 gives channel 3.
    return place == r ? 0 : place == g ? 1 : place == b ? 2 : 3;
}

// Four floats as ToByte turns each into a byte (in 32-bit lanes).
inline __m128i ClampedBytes(__m128 v)
{
    // The operand order matters. With v and zero exchanged, a NaN would pass through the maximum
    // and then come out of the minimum as 1, which is a byte of 255 instead of 0.
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
}

// One texel's floats in byte-place order, as ToByte gives them: the maximum
// returns its second operand (0) for NaN, as `!(v >= 0)` does, and values in
// 0 .. 1 take the same multiply, add and truncation.
template <int R, int G, int B, int A> inline __m128i TexelToInts(const ColorRGBAf& c)
{
    // _MM_SHUFFLE takes the highest lane first, hence the places from 3 down to 0. For ARGB32 the
    // lanes become alpha, red, green, blue, starting at the lowest.
    constexpr int kOrder = _MM_SHUFFLE(ChannelAt(3, R, G, B), ChannelAt(2, R, G, B), ChannelAt(1, R, G, B),
                                       ChannelAt(0, R, G, B));
    // Reads all four channels at once, so r, g, b and a must lie next to each other in this order
    // in ColorRGBAf.
    __m128 v = _mm_loadu_ps(&c.r);
    if constexpr (kOrder != _MM_SHUFFLE(3, 2, 1, 0))
        v = _mm_shuffle_ps(v, v, kOrder);
    return ClampedBytes(v);
}
#endif

// One texel of four 8-bit channels stored in the byte places R, G, B and A:
// the bytes ToByte gives, four channels at a time. The channels are read
// one by one: a colour its caller has just stored field by field would
// stall a single wide load.
template <int R, int G, int B, int A> inline void StoreTexel32(uint8_t* p, const ColorRGBAf& c)
{
#if defined(__SSE2__)
    const __m128 v = _mm_setr_ps(c[ChannelAt(0, R, G, B)], c[ChannelAt(1, R, G, B)], c[ChannelAt(2, R, G, B)],
                                 c[ChannelAt(3, R, G, B)]);
    // Two narrowing packs take the lanes from 32 to 16 to 8 bits. The values are already 0 to 255,
    // so the saturation changes nothing, and the lowest lane ends up in p[0]. Exactly four bytes
    // are then written, which leaves the next texel alone.
    const __m128i words = _mm_packs_epi32(ClampedBytes(v), _mm_setzero_si128());
    const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    std::memcpy(p, &bytes, sizeof(bytes));
#else
    p[R] = ToByte(c.r);
    p[G] = ToByte(c.g);
    p[B] = ToByte(c.b);
    p[A] = ToByte(c.a);
#endif
}
} // namespace

void SetPixelBytes(uint8_t* p, const ColorRGBA32& c, TextureFormat format)
{
    // The whole-byte formats are finished here; what goes on below is the packed formats, the
    // float formats and the unsupported ones.
    if (StoreByteChannels(p, c, format))
        return;
    switch (format)
    {
    case kTexFormatARGB4444:
        // Bytes are cut to their top bits, not rounded. This differs from SetPixelColor: a byte of
        // 31 is stored as 1 here, while 31 / 255 as a float is rounded to 2 there.
        Store16(p, (c.a >> 4) << 12 | (c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4));
        return;
    case kTexFormatRGBA4444:
        Store16(p, (c.r >> 4) << 12 | (c.g >> 4) << 8 | (c.b >> 4) << 4 | (c.a >> 4));
        return;
    case kTexFormatRGB565:
        Store16(p, (c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3));
        return;
    default:
        break;
    }
    // The channels are in red, green, blue, alpha order, and a format with fewer channels stores
    // the first `count` of them. The rest of the colour is dropped.
    const float channels[4] = {c.r * kByteToFloatWrite, c.g * kByteToFloatWrite, c.b * kByteToFloatWrite,
                               c.a * kByteToFloatWrite};
    int count = 0;
    bool half = false;
    switch (format)
    {
    case kTexFormatRHalf:
        count = 1;
        half = true;
        break;
    case kTexFormatRGHalf:
        count = 2;
        half = true;
        break;
    case kTexFormatRGBAHalf:
        count = 4;
        half = true;
        break;
    case kTexFormatRFloat:
        count = 1;
        break;
    case kTexFormatRGFloat:
        count = 2;
        break;
    case kTexFormatRGBFloat:
        count = 3;
        break;
    case kTexFormatRGBAFloat:
        count = 4;
        break;
    default:
        ErrorString(kUnsupportedWrite);
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        if (half)
            StoreHalf(p, i, channels[i]);
        else
            StoreFloat(p, i, channels[i]);
    }
}

void SetPixelColor(uint8_t* p, const ColorRGBAf& c, TextureFormat format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        p[0] = ToByte(c.a);
        return;
    case kTexFormatARGB4444:
        Store16(p, ToBits(c.a, 15) << 12 | ToBits(c.r, 15) << 8 | ToBits(c.g, 15) << 4 | ToBits(c.b, 15));
        return;
    case kTexFormatRGBA4444:
        Store16(p, ToBits(c.r, 15) << 12 | ToBits(c.g, 15) << 8 | ToBits(c.b, 15) << 4 | ToBits(c.a, 15));
        return;
    case kTexFormatRGB565:
        Store16(p, ToBits(c.r, 31) << 11 | ToBits(c.g, 63) << 5 | ToBits(c.b, 31));
        return;
    case kTexFormatRGBA32:
        StoreTexel32<0, 1, 2, 3>(p, c);
        return;
    case kTexFormatARGB32:
        StoreTexel32<1, 2, 3, 0>(p, c);
        return;
    case kTexFormatBGRA32:
        StoreTexel32<2, 1, 0, 3>(p, c);
        return;
    case kTexFormatABGR32:
        StoreTexel32<3, 2, 1, 0>(p, c);
        return;
    case kTexFormatRGB24:
    case kTexFormatBGR24:
        // StoreTexel32 cannot serve the three-byte formats: it writes four bytes and would
        // overwrite the first byte of the next texel.
        StoreByteChannels(p, ColorRGBA32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)), format);
        return;
    // From here on the channels are stored without clamping to 0 to 1, so float and half textures
    // can carry values outside that range. The integer formats above clamp in ToBits or its vector
    // form.
    case kTexFormatRHalf:
        StoreHalf(p, 0, c.r);
        return;
    case kTexFormatRGHalf:
        StoreHalf(p, 0, c.r);
        StoreHalf(p, 1, c.g);
        return;
    case kTexFormatRGBAHalf:
        for (int i = 0; i < 4; ++i)
            StoreHalf(p, i, c[i]);
        return;
    case kTexFormatRFloat:
        StoreFloat(p, 0, c.r);
        return;
    case kTexFormatRGFloat:
        StoreFloat(p, 0, c.r);
        StoreFloat(p, 1, c.g);
        return;
    case kTexFormatRGBFloat:
        for (int i = 0; i < 3; ++i)
            StoreFloat(p, i, c[i]);
        return;
    case kTexFormatRGBAFloat:
        for (int i = 0; i < 4; ++i)
            StoreFloat(p, i, c[i]);
        return;
    // Alpha comes first in this layout, so the channels cannot be stored in index order as in the
    // RGBA case.
    case kTexFormatARGBFloat:
        StoreFloat(p, 0, c.a);
        StoreFloat(p, 1, c.r);
        StoreFloat(p, 2, c.g);
        StoreFloat(p, 3, c.b);
        return;
    default:
        ErrorString(kUnsupportedWrite);
        return;
    }
}

int AddressTexel(int p, int n, bool clamp)
{
    // Clamping holds the coordinate at the nearest edge; an empty dimension gives 0, as it does
    // when repeating. Callers must therefore still test for an empty image before they use the
    // result.
    if (clamp)
        return n < 1 ? 0 : std::min(std::max(p, 0), n - 1);
    if (n <= 0)
        return 0;
    // Lifts a negative coordinate to a positive one, since % keeps the sign of its left operand.
    // For p = -5 and n = 4, p / n is -1, so 2 * 4 is added and 3 % 4 gives 3. The sum is formed in
    // 64 bits because the added amount can exceed an int when p is near its lower limit.
    if (p < 0)
        p = static_cast<int>(static_cast<int64_t>(p) + (1 - static_cast<int64_t>(p) / n) * n);
    return p % n;
}

void SetImagePixel(const ImageReference& image, int x, int y, bool clamp, const ColorRGBAf& color)
{
    SetLevelPixel(image.GetImageData(), image.GetWidth(), image.GetHeight(), image.GetRowBytes(),
                  image.GetFormat(), x, y, clamp, color);
}

ColorRGBAf GetImagePixel(const ImageReference& image, int x, int y)
{
    // There is no clamping or repeating here: coordinates outside the image give transparent
    // black, as an invalid image does.
    if (!image.IsValid() || x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    return GetPixelColor(image.GetRowPtr(y) + x * GetBytesFromTextureFormat(image.GetFormat()),
                         image.GetFormat());
}

// ---------------------------------------------------------------------------
// Compressed regions

DecodedRegion DecodeCompressedRegion(const uint8_t* data, int width, int height, TextureFormat format, int x,
                                     int y, int regionWidth, int regionHeight)
{
    // The caller owns the pixels of the returned region and releases them with FreeDecodedRegion.
    // A region whose pixels are null means that nothing was decoded.
    DecodedRegion region;
    if (data == nullptr || width <= 0 || height <= 0)
        return region;
    const size_t sourceSize = ImageByteSize(width, height, format);
    // PVRTC is decoded as a whole whatever rectangle was asked for, because its texels are blended
    // from neighbouring blocks and cannot be taken from one block alone. The buffer then has the
    // image's own width as its stride, counted in pixels.
    if (IsPVRTCFormat(format))
    {
        region.pixels = static_cast<uint8_t*>(
            ORVEX_MALLOC_ALIGNED(kMemTempAlloc, static_cast<size_t>(width) * height * 4, 16));
        DecodeCompressedImage(format, width, height, data, sourceSize, width, height, region.pixels);
        region.stride = width;
        return region;
    }
    // Blocks of k x k pixels, stored row-major.
    const int k = IsASTCTextureFormat(format) ? GetASTCFootprint(format) : GetTextureFormatBlockSize(format);
    const size_t blockBytes = (IsASTCTextureFormat(format) || format == kTexFormatETC2_RGBA8) ? 16 : 8;
    // Rounded up, because a partly covered block at the right edge is still stored in full: a
    // width of 10 with 4 x 4 blocks takes 3 blocks per row.
    const int blocksAcross = (width + k - 1) / k;
    // Moves the start back to a block corner. This expects x and y not to be negative; the callers
    // here fold or check them first.
    const int x0 = x - x % k, y0 = y - y % k;
    // Rounds the end up to a whole block. With k = 4, x = 5 and a region width of 6, x0 is 4 and
    // the decoded width is 10 / 4 * 4 = 8, which covers columns 4 to 11. The result can reach past
    // the image edge.
    const int decodedWidth = (x + regionWidth - x0 + k - 1) / k * k;
    const int decodedHeight = (y + regionHeight - y0 + k - 1) / k * k;
    if (decodedWidth <= 0 || decodedHeight <= 0)
        return region;
    region.pixels = static_cast<uint8_t*>(
        ORVEX_MALLOC_ALIGNED(kMemTempAlloc, static_cast<size_t>(decodedWidth) * decodedHeight * 4, 16));
    region.stride = decodedWidth;
    region.originX = x0;
    region.originY = y0;
    // One row of blocks is decoded per pass, because the blocks of the next row do not follow
    // directly in the source unless the region spans the full width.
    for (int strip = 0; strip < decodedHeight / k; ++strip)
    {
        // For an image 16 wide with 4 x 4 blocks of 8 bytes, a region starting at (4, 4) has its
        // first strip at (1 * 4 + 1) * 8 = 40.
        const size_t offset =
            (static_cast<size_t>(y0 / k + strip) * blocksAcross + static_cast<size_t>(x0 / k)) * blockBytes;
        // A strip that starts beyond the computed image size is passed a null source and zero
        // bytes, so no pointer past the data is formed.
        const uint8_t* source = offset < sourceSize ? data + offset : nullptr;
        const size_t remaining = offset < sourceSize ? sourceSize - offset : 0;
        DecodeCompressedImage(format, decodedWidth, k, source, remaining, decodedWidth, k,
                              region.pixels + static_cast<size_t>(strip) * decodedWidth * k * 4);
    }
    return region;
}

void FreeDecodedRegion(DecodedRegion& region)
{
    // The label must be the one the region was allocated with.
    ORVEX_FREE(kMemTempAlloc, region.pixels);
    region.pixels = nullptr;
}

ColorRGBAf GetCompressedPixel(const uint8_t* data, int width, int height, TextureFormat format, bool clamp,
                              int x, int y)
{
    // Coordinates are folded before anything else, so every later step works with a position
    // inside the image, or with 0 when a dimension is empty.
    x = AddressTexel(x, width, clamp);
    y = AddressTexel(y, height, clamp);
    if (IsDecodedCompressedFormat(format))
    {
        // Each call allocates, decodes and frees the block around one texel. Reading many texels
        // is much cheaper through GetImageBlock, which decodes each block once.
        DecodedRegion region = DecodeCompressedRegion(data, width, height, format, x, y, 1, 1);
        if (region.pixels == nullptr)
            return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
        const uint8_t* p = region.pixels + ((x - region.originX) + (y - region.originY) * region.stride) * 4;
        const ColorRGBAf color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
        FreeDecodedRegion(region);
        return color;
    }
    // Compressed formats that cannot be decoded by position, PVRTC among them, give opaque white
    // with an error, whereas missing data gives transparent black without one.
    if (IsCompressedTextureFormat(format))
    {
        ErrorString(kUnsupportedRead);
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // Uncompressed formats are accepted too, with rows laid out by GetRowBytesFromWidthAndFormat.
    if (data == nullptr || width <= 0 || height <= 0)
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    const int bpp = GetBytesFromTextureFormat(format);
    return GetPixelColor(
        data + static_cast<size_t>(y) * GetRowBytesFromWidthAndFormat(width, format) + x * bpp, format);
}

ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, TextureFormat format, bool clamp,
                                 float u, float v)
{
    if (IsCompressedTextureFormat(format) && !IsDecodedCompressedFormat(format))
    {
        ErrorString(kUnsupportedRead);
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
    if (data == nullptr || width <= 0 || height <= 0)
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    // Far-off or undefined coordinates are pinned to a range where the integer
    // conversion is defined; addressing folds them into the image anyway.
    auto pin = [](float f) { return std::isnan(f) ? 0.0f : std::clamp(f, -1.0e9f, 1.0e9f); };
    // No half-texel shift is applied: u = 0 falls exactly on texel 0, and u = 0.25 with a width of
    // 10 gives 2.5, an even mix of texels 2 and 3.
    const float x = pin(static_cast<float>(width) * u);
    const float y = pin(static_cast<float>(height) * v);
    // Subtracting almost 1 before the truncation makes negative values round down: -0.25 gives -1
    // and later a weight of 0.75. A plain cast would give 0 and a negative weight.
    const int x0 = x >= 0.0f ? static_cast<int>(x) : static_cast<int>(x - 0.99999994f);
    const int y0 = y >= 0.0f ? static_cast<int>(y) : static_cast<int>(y - 0.99999994f);
    ColorRGBAf c00, c10, c01, c11;
    if (IsDecodedCompressedFormat(format))
    {
        ColorRGBAf block[4];
        // When all four texels lie inside the image they are fetched with one decode. At an edge
        // the neighbours may clamp or wrap to a distant place, so each is then fetched by itself;
        // the same path is taken if the block read fails.
        if (x0 >= 0 && y0 >= 0 && x0 + 1 < width && y0 + 1 < height &&
            GetImageBlock(data, width, height, format, x0, y0, 2, 2, block))
        {
            c00 = block[0];
            c10 = block[1];
            c01 = block[2];
            c11 = block[3];
        }
        else
        {
            c00 = GetCompressedPixel(data, width, height, format, clamp, x0, y0);
            c10 = GetCompressedPixel(data, width, height, format, clamp, x0 + 1, y0);
            c01 = GetCompressedPixel(data, width, height, format, clamp, x0, y0 + 1);
            c11 = GetCompressedPixel(data, width, height, format, clamp, x0 + 1, y0 + 1);
        }
    }
    else
    {
        const int rowBytes = GetRowBytesFromWidthAndFormat(width, format);
        const int bpp = GetBytesFromTextureFormat(format);
        // Each neighbour is folded separately. With a width of 4 and x0 = 3, the right neighbour
        // is column 0 when repeating and column 3 when clamping.
        const int xa = AddressTexel(x0, width, clamp), xb = AddressTexel(x0 + 1, width, clamp);
        const int ya = AddressTexel(y0, height, clamp), yb = AddressTexel(y0 + 1, height, clamp);
        c00 = GetPixelColor(data + static_cast<size_t>(ya) * rowBytes + xa * bpp, format);
        c10 = GetPixelColor(data + static_cast<size_t>(ya) * rowBytes + xb * bpp, format);
        c01 = GetPixelColor(data + static_cast<size_t>(yb) * rowBytes + xa * bpp, format);
        c11 = GetPixelColor(data + static_cast<size_t>(yb) * rowBytes + xb * bpp, format);
    }
    // The weights come from the unfolded x0 and y0; folded indices would give a wrong fraction for
    // coordinates outside the image.
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    ColorRGBAf result;
    for (int i = 0; i < 4; ++i)
        result[i] =
            (c00[i] * (1.0f - fx) + c10[i] * fx) * (1.0f - fy) + (c01[i] * (1.0f - fx) + c11[i] * fx) * fy;
    return result;
}

// ---------------------------------------------------------------------------
// Blocks

namespace
{
// Rows of the four-byte formats, with each channel at its place in the texel,
// converted with the single-texel arithmetic, without the per-texel format
// switch.
template <int R, int G, int B, int A> void ReadByteRow(const uint8_t* row, int count, ColorRGBAf* to)
{
    for (int i = 0; i < count; ++i)
    {
        const uint8_t* p = row + i * 4;
        to[i] = ColorRGBAf(p[R] / 255.0f, p[G] / 255.0f, p[B] / 255.0f, p[A] / 255.0f);
    }
}

template <int R, int G, int B, int A> void WriteByteRow(uint8_t* row, int count, const ColorRGBAf* from)
{
    int i = 0;
#if defined(__SSE2__)
    // Four texels at a time; the channels are 0 .. 255, so the saturating
    // packs keep them.
    for (; i + 4 <= count; i += 4)
    {
        // Each pack places its first operand in the low half, so the four texels reach memory in
        // their original order. The unaligned store is needed because a row can start at any
        // address.
        const __m128i low =
            _mm_packs_epi32(TexelToInts<R, G, B, A>(from[i]), TexelToInts<R, G, B, A>(from[i + 1]));
        const __m128i high =
            _mm_packs_epi32(TexelToInts<R, G, B, A>(from[i + 2]), TexelToInts<R, G, B, A>(from[i + 3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i * 4), _mm_packus_epi16(low, high));
    }
#endif
    // Finishes the texels left over from the groups of four, or the whole row without SSE2. A
    // count of 10 leaves two texels for this loop.
    for (; i < count; ++i)
    {
        uint8_t* p = row + i * 4;
        p[R] = ToByte(from[i].r);
        p[G] = ToByte(from[i].g);
        p[B] = ToByte(from[i].b);
        p[A] = ToByte(from[i].a);
    }
}

// False for a format without a row converter.
bool ReadByteRowOf(TextureFormat format, const uint8_t* row, int count, ColorRGBAf* to)
{
    switch (format)
    {
    case kTexFormatRGBA32:
        ReadByteRow<0, 1, 2, 3>(row, count, to);
        return true;
    case kTexFormatARGB32:
        ReadByteRow<1, 2, 3, 0>(row, count, to);
        return true;
    case kTexFormatBGRA32:
        ReadByteRow<2, 1, 0, 3>(row, count, to);
        return true;
    default:
        return false;
    }
}

// BGRA32 has a row reader but no row writer, in step with SetImageBlock, which does not accept
// that format. False means that nothing was written and the caller must convert texel by texel.
bool WriteByteRowOf(TextureFormat format, uint8_t* row, int count, const ColorRGBAf* from)
{
    switch (format)
    {
    case kTexFormatRGBA32:
        WriteByteRow<0, 1, 2, 3>(row, count, from);
        return true;
    case kTexFormatARGB32:
        WriteByteRow<1, 2, 3, 0>(row, count, from);
        return true;
    default:
        return false;
    }
}

bool CheckBlockRectangle(int width, int height, int x, int y, int blockWidth, int blockHeight)
{
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // The sums are formed in 64 bits so that x = 1 with a blockWidth of 2147483647 is refused
    // instead of wrapping to a negative number that would pass.
    if (x < 0 || y < 0 || static_cast<int64_t>(x) + blockWidth > width ||
        static_cast<int64_t>(y) + blockHeight > height)
    {
        // Every test that holds formats the message; the last one is reported.
        char message[255];
        message[0] = 0;
        if (x < 0)
            snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", x);
        if (y < 0)
            snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", y);
        if (static_cast<int64_t>(x) + blockWidth > width)
            snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", x,
                     blockWidth, width);
        if (static_cast<int64_t>(y) + blockHeight > height)
            snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", y,
                     blockHeight, height);
        ErrorString(message);
        return false;
    }
    return true;
}

bool TakesDecodingPath(TextureFormat format, int width, int height, int x, int y, int blockWidth,
                       int blockHeight)
{
    if (IsDecodedCompressedFormat(format))
        return true;
    // PVRTC qualifies only when the whole image is requested. A partial rectangle goes on to the
    // callers' format lists, which do not contain it, and is reported as unsupported.
    return IsPVRTCFormat(format) && x == 0 && y == 0 && blockWidth == width && blockHeight == height;
}

// Passes each texel of the rectangle to emit, with its row-major index in the caller's block, so
// that the float and the byte version share one loop. When decoding gives no buffer it returns
// false without having called emit.
template <typename Emit>
bool DecodeBlock(const uint8_t* data, int width, int height, TextureFormat format, int x, int y,
                 int blockWidth, int blockHeight, Emit emit)
{
    DecodedRegion region = DecodeCompressedRegion(data, width, height, format, x, y, blockWidth, blockHeight);
    if (region.pixels == nullptr)
        return false;
    for (int j = 0; j < blockHeight; ++j)
        for (int i = 0; i < blockWidth; ++i)
        {
            // Translates image coordinates into the region, which starts at a block corner and can
            // be wider than the rectangle. With x = 5, originX = 4 and y at originY, the first
            // texel is at byte 4.
            const uint8_t* p =
                region.pixels + ((x + i - region.originX) + (y + j - region.originY) * region.stride) * 4;
            emit(j * blockWidth + i, ColorRGBA32(p[0], p[1], p[2], p[3]));
        }
    FreeDecodedRegion(region);
    return true;
}
} // namespace

bool GetImageBlock(const uint8_t* data, int width, int height, TextureFormat format, int x, int y,
                   int blockWidth, int blockHeight, ColorRGBAf* out)
{
    // Must come first: the decoding below relies on a rectangle that is not empty and lies inside
    // the image. The caller provides room in out for blockWidth * blockHeight colours.
    if (!CheckBlockRectangle(width, height, x, y, blockWidth, blockHeight))
        return false;
    if (TakesDecodingPath(format, width, height, x, y, blockWidth, blockHeight))
        return DecodeBlock(data, width, height, format, x, y, blockWidth, blockHeight,
                           [out](int i, const ColorRGBA32& c)
                           { out[i] = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); });
    // Block reads accept fewer formats than GetPixelColor does; the 4444 and the one- and
    // two-channel float formats, for example, are refused with an error.
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32:
    case kTexFormatRGBAHalf:
    case kTexFormatRGB565:
    case kTexFormatRGBAFloat:
        break;
    default:
        ErrorString(kUnsupportedRead);
        return false;
    }
    // Missing data fails without an error message, unlike a bad rectangle or format.
    if (data == nullptr)
        return false;
    const int rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    const int bpp = GetBytesFromTextureFormat(format);
    for (int j = 0; j < blockHeight; ++j)
    {
        const uint8_t* row = data + static_cast<size_t>(y + j) * rowBytes + static_cast<size_t>(x) * bpp;
        ColorRGBAf* to = out + static_cast<size_t>(j) * blockWidth;
        // The three four-byte formats are converted a row at a time; the others take the per-texel
        // loop below.
        if (ReadByteRowOf(format, row, blockWidth, to))
            continue;
        for (int i = 0; i < blockWidth; ++i)
            to[i] = GetPixelColor(row + i * bpp, format);
    }
    return true;
}

bool GetImageBlock32(const uint8_t* data, int width, int height, TextureFormat format, int x, int y,
                     int blockWidth, int blockHeight, ColorRGBA32* out)
{
    if (!CheckBlockRectangle(width, height, x, y, blockWidth, blockHeight))
        return false;
    // Decoded texels are already RGBA bytes, so they are stored unchanged, with no trip through
    // floats.
    if (TakesDecodingPath(format, width, height, x, y, blockWidth, blockHeight))
        return DecodeBlock(data, width, height, format, x, y, blockWidth, blockHeight,
                           [out](int i, const ColorRGBA32& c) { out[i] = c; });
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatBGRA32:
    case kTexFormatRGBAHalf:
    case kTexFormatRGBAFloat:
        break;
    default:
        ErrorString(kUnsupportedRead);
        return false;
    }
    if (data == nullptr)
        return false;
    const int rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    const int bpp = GetBytesFromTextureFormat(format);
    for (int j = 0; j < blockHeight; ++j)
    {
        const uint8_t* row = data + static_cast<size_t>(y + j) * rowBytes + static_cast<size_t>(x) * bpp;
        for (int i = 0; i < blockWidth; ++i)
            out[j * blockWidth + i] = GetPixelColor32(row + i * bpp, format);
    }
    return true;
}

bool SetImageBlock(uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                   int blockHeight, int colorCount, const ColorRGBAf* colors)
{
    if (IsCompressedTextureFormat(format))
    {
        ErrorString(kUnsupportedWrite);
        return false;
    }
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // The product is formed in 64 bits so that large dimensions cannot wrap to a small count. A 3
    // x 2 block needs at least 6 colours; extra ones are ignored.
    if (static_cast<int64_t>(colorCount) < static_cast<int64_t>(blockWidth) * blockHeight)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (x < 0 || y < 0 || static_cast<int64_t>(x) + blockWidth > width ||
        static_cast<int64_t>(y) + blockHeight > height)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    // The number of leading float channels to copy unchanged; 0 sends the texel through
    // SetPixelColor for conversion.
    int floatCount = 0;
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatRHalf:
    case kTexFormatRGHalf:
    case kTexFormatRGBAHalf:
        break;
    case kTexFormatRFloat:
        floatCount = 1;
        break;
    case kTexFormatRGFloat:
        floatCount = 2;
        break;
    case kTexFormatRGBAFloat:
        floatCount = 4;
        break;
    default:
        ErrorString(kUnsupportedWrite);
        return false;
    }
    if (data == nullptr)
        return false;
    const int rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    const int bpp = GetBytesFromTextureFormat(format);
    for (int j = 0; j < blockHeight; ++j)
    {
        uint8_t* row = data + static_cast<size_t>(y + j) * rowBytes + static_cast<size_t>(x) * bpp;
        if (WriteByteRowOf(format, row, blockWidth, colors + static_cast<size_t>(j) * blockWidth))
            continue;
        for (int i = 0; i < blockWidth; ++i)
        {
            const ColorRGBAf& c = colors[j * blockWidth + i];
            // The copy starts at c.r, so it relies on the channels being stored in order: RGFloat
            // takes 8 bytes, red and green. Values are neither clamped nor rounded.
            if (floatCount > 0)
                std::memcpy(row + i * bpp, &c.r, static_cast<size_t>(floatCount) * 4);
            else
                SetPixelColor(row + i * bpp, c, format);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Decode values

void GetTextureDecodeValues(int usageMode, bool linear, float out[4])
{
    out[3] = 0.0f;
    // Modes 1 and 7 share their values, as do modes 2 and 5. The linear flag matters only for
    // those four; mode 4 and the default give the same result either way.
    switch (usageMode)
    {
    case 1:
    case 7:
        out[0] = linear ? 4.594794f : 2.0f;
        out[1] = 0.01f;
        out[2] = 0.0f;
        return;
    case 2:
    case 5:
        out[0] = linear ? 34.493244f : 5.0f;
        out[1] = linear ? 2.2f : 1.0f;
        out[2] = 0.0f;
        return;
    case 4:
        out[0] = 2.0f;
        out[1] = 0.01f;
        out[2] = -1.0f;
        return;
    default:
        out[0] = 1.0f;
        out[1] = 0.01f;
        out[2] = 0.0f;
        return;
    }
}

namespace
{
// Follows the sRGB curve below 1 and a plain power of 2.2 above it. For example, 0.5 gives about
// 0.214 and 2.0 gives about 4.595. The two curves meet at exactly 1, which is returned without
// computing a power.
float GammaToLinear(float v)
{
    if (v <= 0.04045f)
        return v / 12.92f;
    if (v < 1.0f)
        return std::pow((v + 0.055f) / 1.055f, 2.4f);
    if (v == 1.0f)
        return 1.0f;
    return std::pow(v, 2.2f);
}
} // namespace

void GetTextureDecodeValuesForIntensity(int usageMode, bool linear, float intensity, float out[4])
{
    // Common values are set first, so the cases below write only what differs. At intensity 1 the
    // results agree with GetTextureDecodeValues, apart from rounding.
    out[1] = 0.01f;
    out[2] = 0.0f;
    out[3] = 0.0f;
    switch (usageMode)
    {
    case 0:
        out[0] = linear ? GammaToLinear(intensity) : intensity;
        return;
    case 1:
    case 7:
        // The doubling comes before the conversion, and the curve is not linear, so the order
        // matters: an intensity of 0.5 gives GammaToLinear(1.0) = 1, while doubling afterwards
        // would give about 0.428.
        out[0] = linear ? GammaToLinear(2.0f * intensity) : 2.0f * intensity;
        return;
    case 2:
    case 5:
        // Here the factor is applied after the conversion, the reverse of the case above. The
        // common out[1] is then replaced as well.
        out[0] = linear ? GammaToLinear(intensity) * 34.493244f : 5.0f * intensity;
        out[1] = linear ? 2.2f : 1.0f;
        return;
    // Neither the intensity nor the linear flag has any effect in this mode.
    case 4:
        out[0] = 2.0f;
        out[2] = -1.0f;
        return;
    // An unknown mode ignores the intensity, unlike mode 0, which passes it on.
    default:
        out[0] = 1.0f;
        return;
    }
}
