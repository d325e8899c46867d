/*
 * Supplies the functions that convert a row of pixels to another texture format or scale it, each
 * working on one RowJob. GetRowFunction picks one by mode from the 8-bit family's table or from
 * the scalers, and GetFloatFormatConverter uses a separate table for float and half formats.
 * MakeRowConverter builds on the first: where the family has no direct function, RowConverter goes
 * through a scratch row of ARGB32, so ARGB32 is the hub that the other family formats convert to
 * and from. The scalers step through the source in 16.16 fixed point and keep the pixel format.
 */
#include "Runtime/Textures/Conversion/PixelConversion.h"

#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Foundation/Math/MathUtilities.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Textures/Conversion/HalfConversion.h"

namespace
{
// ---------------------------------------------------------------------------
// The 8-bit family: every format is read into A, R, G, B bytes (narrower
// channels widened by replicating their top bits) and written back by keeping
// the top bits. Widening to 8 bits and narrowing again equals the direct
// n-to-m bit rules, so one pair of accessors per format serves every pair.

struct Argb
{
    uint32_t a, r, g, b;
};

// Built from single bytes, so the pointer needs no alignment and the low byte comes first on any
// processor.
inline uint32_t Load16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}
inline void Store16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
// Repeating the top bits makes the range end exactly at 255: 31 gives 248 | 7 = 255, and 16 gives
// 128 | 4 = 132. Shifting right by 3 returns the original value, so a channel survives the trip
// through 8 bits.
inline uint32_t Widen5(uint32_t v)
{
    return (v << 3) | (v >> 2);
}
inline uint32_t Widen6(uint32_t v)
{
    return (v << 2) | (v >> 4);
}

// Each product is cut to an integer on its own, so the three shares of a pixel add up to at most
// 76 + 149 + 29 = 254 and the sum fits a byte. White therefore comes out as 254, not 255.
struct LuminanceTables
{
    uint8_t r[256], g[256], b[256];
    LuminanceTables()
    {
        for (int v = 0; v < 256; ++v)
        {
            r[v] = static_cast<uint8_t>(static_cast<int>(static_cast<float>(v) * 0.299f));
            g[v] = static_cast<uint8_t>(static_cast<int>(static_cast<float>(v) * 0.587f));
            b[v] = static_cast<uint8_t>(static_cast<int>(static_cast<float>(v) * 0.114f));
        }
    }
};

const LuminanceTables& Luminance()
{
    static const LuminanceTables tables;
    return tables;
}

// Each specialisation gives the pixel size, a Load that fills all four channels and a Store that
// drops what the format cannot hold. Formats without alpha load it as 255, and Alpha8 loads its
// colour as 0, so Alpha8 turned into ARGB32 is black with the source's alpha.
template <TextureFormat F> struct Format8;

template <> struct Format8<kTexFormatL8>
{
    static constexpr int kBytes = 1;
    static Argb Load(const uint8_t* p) { return {255, p[0], p[0], p[0]}; }
    static void Store(uint8_t* p, const Argb& c, const LuminanceTables& l)
    {
        p[0] = static_cast<uint8_t>(l.r[c.r] + l.g[c.g] + l.b[c.b]);
    }
};
template <> struct Format8<kTexFormatAlpha8>
{
    static constexpr int kBytes = 1;
    static Argb Load(const uint8_t* p) { return {p[0], 0, 0, 0}; }
    static void Store(uint8_t* p, const Argb& c, const LuminanceTables&) { p[0] = static_cast<uint8_t>(c.a); }
};
template <> struct Format8<kTexFormatRGB565>
{
    static constexpr int kBytes = 2;
    static Argb Load(const uint8_t* p)
    {
        uint32_t w = Load16(p);
        return {255, Widen5(w >> 11), Widen6((w >> 5) & 63), Widen5(w & 31)};
    }
    static void Store(uint8_t* p, const Argb& c, const LuminanceTables&)
    {
        Store16(p, (c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3));
    }
};
template <> struct Format8<kTexFormatRGB24>
{
    static constexpr int kBytes = 3;
    static Argb Load(const uint8_t* p) { return {255, p[0], p[1], p[2]}; }
    static void Store(uint8_t* p, const Argb& c, const LuminanceTables&)
    {
        p[0] = static_cast<uint8_t>(c.r);
        p[1] = static_cast<uint8_t>(c.g);
        p[2] = static_cast<uint8_t>(c.b);
    }
};
template <> struct Format8<kTexFormatBGR24>
{
    static constexpr int kBytes = 3;
    static Argb Load(const uint8_t* p) { return {255, p[2], p[1], p[0]}; }
    static void Store(uint8_t* p, const Argb& c, const LuminanceTables&)
    {
        p[0] = static_cast<uint8_t>(c.b);
        p[1] = static_cast<uint8_t>(c.g);
        p[2] = static_cast<uint8_t>(c.r);
    }
};
template <> struct Format8<kTexFormatARGB4444>
{
    static constexpr int kBytes = 2;
    static Argb Load(const uint8_t* p)
    {
        uint32_t w = Load16(p);
        // A 4-bit channel times 17 repeats its bits in both halves of the byte: 15 becomes 255 and
        // 8 becomes 136, and the shift by 4 in Store gives the same nibble back.
        return {(w >> 12) * 17, ((w >> 8) & 15) * 17, ((w >> 4) & 15) * 17, (w & 15) * 17};
    }
    static void Store(uint8_t* p, const Argb& c, const LuminanceTables&)
    {
        Store16(p, (c.a >> 4) << 12 | (c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4));
    }
};
template <> struct Format8<kTexFormatRGBA4444>
{
    static constexpr int kBytes = 2;
    static Argb Load(const uint8_t* p)
    {
        uint32_t w = Load16(p);
        return {(w & 15) * 17, (w >> 12) * 17, ((w >> 8) & 15) * 17, ((w >> 4) & 15) * 17};
    }
    static void Store(uint8_t* p, const Argb& c, const LuminanceTables&)
    {
        Store16(p, (c.r >> 4) << 12 | (c.g >> 4) << 8 | (c.b >> 4) << 4 | (c.a >> 4));
    }
};

// The four byte orders of the 32-bit formats: indices of A, R, G, B.
template <int IA, int IR, int IG, int IB> struct Format8Bytes4
{
    static constexpr int kBytes = 4;
    // The template arguments are byte positions in memory, so this pair works the same for either
    // byte order of the processor.
    static Argb Load(const uint8_t* p) { return {p[IA], p[IR], p[IG], p[IB]}; }
    static void Store(uint8_t* p, const Argb& c, const LuminanceTables&)
    {
        p[IA] = static_cast<uint8_t>(c.a);
        p[IR] = static_cast<uint8_t>(c.r);
        p[IG] = static_cast<uint8_t>(c.g);
        p[IB] = static_cast<uint8_t>(c.b);
    }
};
template <> struct Format8<kTexFormatARGB32> : Format8Bytes4<0, 1, 2, 3>
{
};
template <> struct Format8<kTexFormatABGR32> : Format8Bytes4<0, 3, 2, 1>
{
};
template <> struct Format8<kTexFormatBGRA32> : Format8Bytes4<3, 2, 1, 0>
{
};
template <> struct Format8<kTexFormatRGBA32> : Format8Bytes4<3, 0, 1, 2>
{
};

// Load returns its channels by value before Store writes, so a row can be converted in place when
// D's pixels are no larger than S's. Widening in place would overwrite source pixels not yet read:
// the first ARGB32 pixel written over an L8 row covers its next three pixels.
template <TextureFormat S, TextureFormat D> void ConvertRow8(const RowJob& job)
{
    const LuminanceTables& l = Luminance();
    const uint8_t* src = static_cast<const uint8_t*>(job.source);
    uint8_t* dst = static_cast<uint8_t*>(job.destination);
    for (int i = 0; i < job.pixelCount; ++i)
    {
        Format8<D>::Store(dst, Format8<S>::Load(src), l);
        src += Format8<S>::kBytes;
        dst += Format8<D>::kBytes;
    }
}

// Byte-order changes between 32-bit formats move bytes within one word.
template <int IA, int IR, int IG, int IB, int OA, int OR, int OG, int OB> void Swizzle32Row(const RowJob& job)
{
    const uint8_t* src = static_cast<const uint8_t*>(job.source);
    uint8_t* dst = static_cast<uint8_t*>(job.destination);
    for (int i = 0; i < job.pixelCount; ++i)
    {
        uint32_t in;
        std::memcpy(&in, src + i * 4, 4);
        // The first four arguments are the byte positions of A, R, G and B in the source, the last
        // four those in the destination. Turning a byte position into a shift by eight times as
        // much relies on a little-endian word. With <0, 1, 2, 3, 3, 2, 1, 0> the bytes A R G B
        // come out as B G R A.
        uint32_t out = ((in >> (IA * 8)) & 0xFF) << (OA * 8) | ((in >> (IR * 8)) & 0xFF) << (OR * 8) |
                       ((in >> (IG * 8)) & 0xFF) << (OG * 8) | ((in >> (IB * 8)) & 0xFF) << (OB * 8);
        std::memcpy(dst + i * 4, &out, 4);
    }
}

// RGBA32 (R G B A) to ARGB32 (A R G B) is a rotation of the little-endian
// word; four pixels at a time where the processor has vector registers (a
// whole block is loaded before it is stored, so a row converted in place
// comes out the same).
template <int kRight> void RotateWordsRow(const RowJob& job)
{
    const uint8_t* src = static_cast<const uint8_t*>(job.source);
    uint8_t* dst = static_cast<uint8_t*>(job.destination);
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= job.pixelCount; i += 4)
    {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4));
        const __m128i out = _mm_or_si128(_mm_srli_epi32(in, kRight), _mm_slli_epi32(in, 32 - kRight));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4), out);
    }
#endif
    // Handles the last pixelCount % 4 pixels after the vector loop, or the whole row where that
    // loop is not compiled in.
    for (; i < job.pixelCount; ++i)
    {
        uint32_t in;
        std::memcpy(&in, src + i * 4, 4);
        uint32_t out = (in >> kRight) | (in << (32 - kRight));
        std::memcpy(dst + i * 4, &out, 4);
    }
}

// Bytes 11 22 33 44 (R G B A) load as 0x44332211; turned right by 24 bits they are 0x33221144,
// stored as 44 11 22 33 (A R G B).
void RGBA32ToARGB32Row(const RowJob& job)
{
    RotateWordsRow<24>(job);
}

// A turn by 8 undoes the turn by 24, as the two add up to the full 32 bits.
void ARGB32ToRGBA32Row(const RowJob& job)
{
    RotateWordsRow<8>(job);
}

// RGB565 to ARGB32 through a 64K-entry table of finished words.
void RGB565ToARGB32Row(const RowJob& job)
{
    // Built on the first call and kept for the life of the process, 256 KB in all.
    static const uint32_t* table = []
    {
        uint32_t* t = new uint32_t[65536];
        // Alpha goes into the lowest byte, which little-endian storage puts first. Pure red,
        // 0xF800, becomes 0x0000FFFF, stored as FF FF 00 00: full alpha, full red, no green, no
        // blue.
        for (uint32_t w = 0; w < 65536; ++w)
            t[w] = 0xFFu | Widen5(w >> 11) << 8 | Widen6((w >> 5) & 63) << 16 | Widen5(w & 31) << 24;
        return t;
    }();
    const uint8_t* src = static_cast<const uint8_t*>(job.source);
    uint8_t* dst = static_cast<uint8_t*>(job.destination);
    for (int i = 0; i < job.pixelCount; ++i)
    {
        uint32_t out = table[Load16(src + i * 2)];
        std::memcpy(dst + i * 4, &out, 4);
    }
}

// Slots of the 8-bit family, in table order.
constexpr TextureFormat kFamily[11] = {kTexFormatL8,     kTexFormatAlpha8,   kTexFormatRGB565,
                                       kTexFormatRGB24,  kTexFormatARGB4444, kTexFormatARGB32,
                                       kTexFormatBGR24,  kTexFormatABGR32,   kTexFormatRGBA4444,
                                       kTexFormatBGRA32, kTexFormatRGBA32};

// A linear search over eleven entries; -1 tells callers that the format is outside the family. The
// tables are filled and read through this same function, so the order of kFamily only has to agree
// with itself.
int FamilySlot(TextureFormat format)
{
    for (int i = 0; i < 11; ++i)
        if (kFamily[i] == format)
            return i;
    return -1;
}

struct DirectPair
{
    TextureFormat source, destination;
    RowFunction function;
};

#define ORVEX_PAIR(S, D)                                                                                     \
    {                                                                                                        \
        S, D, &ConvertRow8<S, D>                                                                             \
    }
// Every family format other than ARGB32 has a pair to ARGB32 and a pair from it. MakeRowConverter
// depends on that for combinations not listed here, such as L8 to BGR24, so a new format needs
// both pairs. No format is paired with itself.
const DirectPair kDirectPairs[] = {
    ORVEX_PAIR(kTexFormatL8, kTexFormatRGB565),
    ORVEX_PAIR(kTexFormatL8, kTexFormatRGB24),
    ORVEX_PAIR(kTexFormatL8, kTexFormatARGB4444),
    ORVEX_PAIR(kTexFormatL8, kTexFormatARGB32),
    ORVEX_PAIR(kTexFormatAlpha8, kTexFormatARGB32),
    ORVEX_PAIR(kTexFormatRGB565, kTexFormatL8),
    ORVEX_PAIR(kTexFormatRGB565, kTexFormatRGB24),
    ORVEX_PAIR(kTexFormatRGB565, kTexFormatARGB4444),
    {kTexFormatRGB565, kTexFormatARGB32, &RGB565ToARGB32Row},
    ORVEX_PAIR(kTexFormatRGB565, kTexFormatBGR24),
    ORVEX_PAIR(kTexFormatRGB24, kTexFormatL8),
    ORVEX_PAIR(kTexFormatRGB24, kTexFormatRGB565),
    ORVEX_PAIR(kTexFormatRGB24, kTexFormatARGB4444),
    ORVEX_PAIR(kTexFormatRGB24, kTexFormatARGB32),
    ORVEX_PAIR(kTexFormatARGB4444, kTexFormatL8),
    ORVEX_PAIR(kTexFormatARGB4444, kTexFormatRGB565),
    ORVEX_PAIR(kTexFormatARGB4444, kTexFormatRGB24),
    ORVEX_PAIR(kTexFormatARGB4444, kTexFormatARGB32),
    ORVEX_PAIR(kTexFormatARGB4444, kTexFormatABGR32),
    ORVEX_PAIR(kTexFormatARGB32, kTexFormatL8),
    ORVEX_PAIR(kTexFormatARGB32, kTexFormatAlpha8),
    ORVEX_PAIR(kTexFormatARGB32, kTexFormatRGB565),
    ORVEX_PAIR(kTexFormatARGB32, kTexFormatRGB24),
    ORVEX_PAIR(kTexFormatARGB32, kTexFormatARGB4444),
    ORVEX_PAIR(kTexFormatARGB32, kTexFormatBGR24),
    {kTexFormatARGB32, kTexFormatABGR32, &Swizzle32Row<0, 1, 2, 3, 0, 3, 2, 1>},
    ORVEX_PAIR(kTexFormatARGB32, kTexFormatRGBA4444),
    {kTexFormatARGB32, kTexFormatBGRA32, &Swizzle32Row<0, 1, 2, 3, 3, 2, 1, 0>},
    {kTexFormatARGB32, kTexFormatRGBA32, &ARGB32ToRGBA32Row},
    ORVEX_PAIR(kTexFormatBGR24, kTexFormatARGB32),
    {kTexFormatABGR32, kTexFormatARGB32, &Swizzle32Row<0, 3, 2, 1, 0, 1, 2, 3>},
    ORVEX_PAIR(kTexFormatRGBA4444, kTexFormatARGB32),
    ORVEX_PAIR(kTexFormatRGBA4444, kTexFormatABGR32),
    {kTexFormatBGRA32, kTexFormatARGB32, &Swizzle32Row<3, 2, 1, 0, 0, 1, 2, 3>},
    {kTexFormatBGRA32, kTexFormatABGR32, &Swizzle32Row<3, 2, 1, 0, 0, 3, 2, 1>},
    {kTexFormatRGBA32, kTexFormatARGB32, &RGBA32ToARGB32Row},
    {kTexFormatRGBA32, kTexFormatABGR32, &Swizzle32Row<3, 0, 1, 2, 0, 3, 2, 1>},
};
#undef ORVEX_PAIR

struct DirectTable
{
    RowFunction functions[11][11] = {};
    DirectTable()
    {
        // FamilySlot's result is used as an index without a test, so both formats of each pair
        // have to be in kFamily. Combinations not listed stay null.
        for (const DirectPair& pair : kDirectPairs)
            functions[FamilySlot(pair.source)][FamilySlot(pair.destination)] = pair.function;
    }
};

const DirectTable& Direct()
{
    static const DirectTable table;
    return table;
}

// ---------------------------------------------------------------------------
// Float and half formats: channels matched by name; a channel the source lacks
// is written as one.

template <TextureFormat F> struct FloatFormat;
// Element index of R, G, B, A (-1: absent), element count, half or float.
#define ORVEX_FLOAT_FORMAT(F, R, G, B, A, COUNT, HALF)                                                       \
    template <> struct FloatFormat<F>                                                                        \
    {                                                                                                        \
        static constexpr int kIndex[4] = {R, G, B, A};                                                       \
        static constexpr int kCount = COUNT;                                                                 \
        static constexpr bool kHalf = HALF;                                                                  \
    };
ORVEX_FLOAT_FORMAT(kTexFormatRFloat, 0, -1, -1, -1, 1, false)
ORVEX_FLOAT_FORMAT(kTexFormatRGFloat, 0, 1, -1, -1, 2, false)
ORVEX_FLOAT_FORMAT(kTexFormatRGBFloat, 0, 1, 2, -1, 3, false)
ORVEX_FLOAT_FORMAT(kTexFormatRGBAFloat, 0, 1, 2, 3, 4, false)
ORVEX_FLOAT_FORMAT(kTexFormatARGBFloat, 1, 2, 3, 0, 4, false)
ORVEX_FLOAT_FORMAT(kTexFormatRHalf, 0, -1, -1, -1, 1, true)
ORVEX_FLOAT_FORMAT(kTexFormatRGHalf, 0, 1, -1, -1, 2, true)
ORVEX_FLOAT_FORMAT(kTexFormatRGBAHalf, 0, 1, 2, 3, 4, true)
#undef ORVEX_FLOAT_FORMAT

template <TextureFormat S, TextureFormat D> void ConvertFloatRow(const RowJob& job)
{
    using Src = FloatFormat<S>;
    using Dst = FloatFormat<D>;
    // Fetched once per row, which leaves a plain array read for each channel of a half source.
    const uint32_t* halfTable = GetHalfToFloatTable();
    const uint8_t* src = static_cast<const uint8_t*>(job.source);
    uint8_t* dst = static_cast<uint8_t*>(job.destination);
    const int srcStride = Src::kCount * (Src::kHalf ? 2 : 4);
    const int dstStride = Dst::kCount * (Dst::kHalf ? 2 : 4);
    for (int i = 0; i < job.pixelCount; ++i, src += srcStride, dst += dstStride)
    {
        // Walks the channels of the destination, so source channels it lacks are dropped:
        // RGBAFloat to RGFloat copies two floats of four. Each channel is written before the next
        // is read, so source and destination must not overlap when the order differs. RGBAFloat to
        // ARGBFloat in place would put R over G before G was read.
        for (int channel = 0; channel < 4; ++channel)
        {
            const int out = Dst::kIndex[channel];
            if (out < 0)
                continue;
            const int in = Src::kIndex[channel];
            float value = 1.0f;
            if (in >= 0)
            {
                if constexpr (Src::kHalf)
                {
                    uint16_t h;
                    std::memcpy(&h, src + in * 2, 2);
                    value = FloatFromBits(halfTable[h]);
                }
                else
                {
                    // Copied through memcpy because the row pointer is only known as bytes and may
                    // not be aligned for a float.
                    std::memcpy(&value, src + in * 4, 4);
                }
            }
            if constexpr (Dst::kHalf)
            {
                uint16_t h = HalfFromFloatRounded(value);
                std::memcpy(dst + out * 2, &h, 2);
            }
            else
            {
                std::memcpy(dst + out * 4, &value, 4);
            }
        }
    }
}

// The position in this array is the index into FloatTable, both when it is filled and when
// FloatSlot looks a format up.
constexpr TextureFormat kFloatFormats[8] = {kTexFormatRFloat,    kTexFormatRGFloat,   kTexFormatRGBFloat,
                                            kTexFormatRGBAFloat, kTexFormatARGBFloat, kTexFormatRHalf,
                                            kTexFormatRGHalf,    kTexFormatRGBAHalf};

int FloatSlot(TextureFormat format)
{
    for (int i = 0; i < 8; ++i)
        if (kFloatFormats[i] == format)
            return i;
    return -1;
}

template <int S, int... D>
constexpr void FillFloatRow(RowFunction (&row)[8], std::integer_sequence<int, D...>)
{
    ((row[D] = &ConvertFloatRow<kFloatFormats[S], kFloatFormats[D]>), ...);
}

// Expands at compile time to one ConvertFloatRow instance for each of the 64 combinations of
// source and destination.
template <int... S>
constexpr void FillFloatTable(RowFunction (&table)[8][8], std::integer_sequence<int, S...>)
{
    (FillFloatRow<S>(table[S], std::make_integer_sequence<int, 8>()), ...);
}

struct FloatTable
{
    RowFunction functions[8][8] = {};
    FloatTable()
    {
        FillFloatTable(functions, std::make_integer_sequence<int, 8>());
        // A format paired with itself needs no conversion, so the diagonal is emptied again and
        // the lookup answers null for it.
        for (int i = 0; i < 8; ++i)
            functions[i][i] = nullptr;
    }
};

// ---------------------------------------------------------------------------
// Scalers.

inline int ClampColumn(uint32_t x, int width)
{
    // The upper 16 bits of x are the column and the lower 16 the fraction, so 0x28000 is column 2
    // and a half, and columns go up to 65535. A width of 0 turns the clamp off, and the caller
    // then answers for each column being inside the row.
    int c = static_cast<int>(x >> 16);
    if (width > 0 && c >= width)
        c = width - 1;
    return c;
}

// Takes the column below the position without rounding to the nearest. From xStart 0 with xStep
// 0x18000 the columns are 0, 1, 3, 4 and so on.
template <int kBytes> void PointScaleRow(const RowJob& job)
{
    const uint8_t* src = static_cast<const uint8_t*>(job.source);
    uint8_t* dst = static_cast<uint8_t*>(job.destination);
    uint32_t x = job.xStart;
    for (int i = 0; i < job.pixelCount; ++i, x += job.xStep)
        std::memcpy(dst + i * kBytes, src + ClampColumn(x, job.sourceWidth) * kBytes, kBytes);
}

// One bilinear scaler per channel count of 8-bit channels.
template <int kChannels> void BilinearScaleRow8(const RowJob& job)
{
    const uint8_t* upper = static_cast<const uint8_t*>(job.source);
    // Without a second row both are the same one, and the vertical blend then returns the
    // horizontal result unchanged, whatever fy is.
    const uint8_t* lower = static_cast<const uint8_t*>(job.source2 ? job.source2 : job.source);
    uint8_t* dst = static_cast<uint8_t*>(job.destination);
    const uint32_t fy = (job.yFraction >> 8) & 0xFF;
    uint32_t x = job.xStart;
    for (int i = 0; i < job.pixelCount; ++i, x += job.xStep)
    {
        const int c = ClampColumn(x, job.sourceWidth);
        // The last column is its own right neighbour. With sourceWidth 0 there is no such stop,
        // and the pixel after c is read even when its weight is 0, so it has to be readable.
        const int n = (job.sourceWidth > 0 && c + 1 >= job.sourceWidth) ? c : c + 1;
        const uint32_t fx = (x >> 8) & 0xFF;
        for (int k = 0; k < kChannels; ++k)
        {
            // The weights add up to 256, and each of the three blends rounds down. Values 10 and
            // 21 at fx = 128 give (1280 + 2688) >> 8 = 15, not 15.5. As fx ends at 255, the right
            // neighbour never gets the full weight.
            uint32_t top = (upper[c * kChannels + k] * (256 - fx) + upper[n * kChannels + k] * fx) >> 8;
            uint32_t bottom = (lower[c * kChannels + k] * (256 - fx) + lower[n * kChannels + k] * fx) >> 8;
            dst[i * kChannels + k] = static_cast<uint8_t>((top * (256 - fy) + bottom * fy) >> 8);
        }
    }
}

// Four 8-bit channels spread over the 16-bit lanes of one 64-bit word, so one
// multiply weighs all four.
inline uint64_t SpreadChannels(uint32_t w)
{
    // Bytes 0 and 2 stay at bits 0 and 16, and bytes 1 and 3 move to bits 32 and 48, which leaves
    // eight free bits above each channel for the product with a weight.
    return static_cast<uint64_t>(w & 0x00FF00FF) | static_cast<uint64_t>(w & 0xFF00FF00) << 24;
}
inline uint32_t PackChannels(uint64_t x)
{
    // Undoes SpreadChannels: the shift by 24 takes bits 32 and 48 back to 8 and 24, and the masks
    // drop what the shift brings along from other lanes.
    return static_cast<uint32_t>(x & 0x00FF00FF) | (static_cast<uint32_t>(x >> 24) & 0xFF00FF00);
}
inline uint64_t LerpChannels(uint64_t a, uint64_t b, uint32_t f)
{
    // The two weights add up to 256, so a lane reaches at most 255 * 256 = 65280 and does not
    // carry into the next one. The shift moves the low bits of each lane into the top of the lane
    // below, and the mask removes them. Each channel comes out as in BilinearScaleRow8.
    return ((a * (256 - f) + b * f) >> 8) & 0x00FF00FF00FF00FFull;
}

// The mean of two bytes in each byte lane, rounded down.
inline __m128i FloorMean8(__m128i a, __m128i b)
{
    // Uses a + b = 2 (a & b) + (a ^ b), so the mean needs no ninth bit: 5 and 8 give 0 + (13 >> 1)
    // = 6. SSE2 has no shift for bytes, so the 16-bit shift lets a bit in from the neighbouring
    // byte, which 0x7F clears. The ready-made _mm_avg_epu8 rounds up and would give 7.
    const __m128i half = _mm_and_si128(_mm_srli_epi16(_mm_xor_si128(a, b), 1), _mm_set1_epi8(0x7F));
    return _mm_add_epi8(_mm_and_si128(a, b), half);
}

// A row halved with both weights at 128 (the steps of a mip level): each
// lerp of a and b is then (128 a + 128 b) >> 8, the mean of the two rounded
// down, so four output pixels are two such means of the two source rows and
// one of the results, to the bit those of the general loop. Answers the
// pixels written, a multiple of four; the general loop does the rest.
int HalveRow8x4(const uint8_t* upper, const uint8_t* lower, uint8_t* dst, int pixelCount, int firstColumn)
{
    int i = 0;
    for (; i + 4 <= pixelCount; i += 4)
    {
        // Four output pixels use eight source pixels, 32 bytes of each row. The caller has checked
        // that all of them lie inside the row, as nothing is clamped here.
        const uint8_t* u = upper + (firstColumn + 2 * i) * 4;
        const uint8_t* l = lower + (firstColumn + 2 * i) * 4;
        const __m128i u0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u));
        const __m128i u1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + 16));
        const __m128i l0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l));
        const __m128i l1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l + 16));
        // Even pixels (the columns) and odd ones (their right neighbours).
        const __m128 uf0 = _mm_castsi128_ps(u0), uf1 = _mm_castsi128_ps(u1);
        const __m128 lf0 = _mm_castsi128_ps(l0), lf1 = _mm_castsi128_ps(l1);
        // The float shuffle is used because it picks whole 32-bit pixels from two registers; the
        // casts change no bits. This one takes pixels 0, 2, 4 and 6, the next 1, 3, 5 and 7.
        const __m128i uEven = _mm_castps_si128(_mm_shuffle_ps(uf0, uf1, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i uOdd = _mm_castps_si128(_mm_shuffle_ps(uf0, uf1, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m128i lEven = _mm_castps_si128(_mm_shuffle_ps(lf0, lf1, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i lOdd = _mm_castps_si128(_mm_shuffle_ps(lf0, lf1, _MM_SHUFFLE(3, 1, 3, 1)));
        // The horizontal means have to come first, as in the general loop, because rounding down
        // makes the order matter. With 1, 0 above and 1, 2 below, this order gives means 0 and 1
        // and then 0; vertical first would give 1 and 1 and then 1.
        const __m128i out = FloorMean8(FloorMean8(uEven, uOdd), FloorMean8(lEven, lOdd));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4), out);
    }
    return i;
}

void BilinearScaleRow8x4(const RowJob& job)
{
    const uint8_t* upper = static_cast<const uint8_t*>(job.source);
    const uint8_t* lower = static_cast<const uint8_t*>(job.source2 ? job.source2 : job.source);
    uint8_t* dst = static_cast<uint8_t*>(job.destination);
    const uint32_t fy = (job.yFraction >> 8) & 0xFF;
    uint32_t x = job.xStart;
    int i = 0;
    // Halving with both weights at 128, every neighbour inside the row.
    const int firstColumn = static_cast<int>(job.xStart >> 16);
    // A step of 0x20000 is two whole columns, so the fraction of xStart stays the same for every
    // pixel and testing it once is enough. The width test covers the right neighbour of the last
    // pixel: 128 output pixels from column 0 need 256 source columns.
    if (job.xStep == 0x20000 && fy == 128 && ((job.xStart >> 8) & 0xFF) == 128 && job.pixelCount > 0 &&
        (job.sourceWidth == 0 || firstColumn + 2 * job.pixelCount <= job.sourceWidth))
    {
        i = HalveRow8x4(upper, lower, dst, job.pixelCount, firstColumn);
        // Moves x on by the pixels already written so the loop below continues in step. Of 10
        // pixels, 8 are done by then, x has grown by 0x100000, and 2 remain.
        x += static_cast<uint32_t>(i) * job.xStep;
    }
    for (; i < job.pixelCount; ++i, x += job.xStep)
    {
        const int c = ClampColumn(x, job.sourceWidth);
        const int n = (job.sourceWidth > 0 && c + 1 >= job.sourceWidth) ? c : c + 1;
        const uint32_t fx = (x >> 8) & 0xFF;
        uint32_t u0, u1, l0, l1;
        std::memcpy(&u0, upper + c * 4, 4);
        std::memcpy(&u1, upper + n * 4, 4);
        std::memcpy(&l0, lower + c * 4, 4);
        std::memcpy(&l1, lower + n * 4, 4);
        const uint64_t top = LerpChannels(SpreadChannels(u0), SpreadChannels(u1), fx);
        const uint64_t bottom = LerpChannels(SpreadChannels(l0), SpreadChannels(l1), fx);
        const uint32_t out = PackChannels(LerpChannels(top, bottom, fy));
        std::memcpy(dst + i * 4, &out, 4);
    }
}

// Packed 16-bit pixels: each channel (shift, bits) interpolated at its own width
// with the weight precision of the narrowest channel.
template <int kWeightBits, int S0, int B0, int S1, int B1, int S2, int B2, int S3, int B3>
void BilinearScaleRow16(const RowJob& job)
{
    // A weight of W stands for one. With five weight bits W is 32, and a fraction of 0x8000
    // becomes 0x8000 >> 11 = 16, one half.
    constexpr uint32_t W = 1u << kWeightBits;
    const uint8_t* upper = static_cast<const uint8_t*>(job.source);
    const uint8_t* lower = static_cast<const uint8_t*>(job.source2 ? job.source2 : job.source);
    uint8_t* dst = static_cast<uint8_t*>(job.destination);
    const uint32_t fy = (job.yFraction & 0xFFFF) >> (16 - kWeightBits);
    constexpr int kShift[4] = {S0, S1, S2, S3};
    constexpr int kBits[4] = {B0, B1, B2, B3};
    uint32_t x = job.xStart;
    for (int i = 0; i < job.pixelCount; ++i, x += job.xStep)
    {
        const int c = ClampColumn(x, job.sourceWidth);
        const int n = (job.sourceWidth > 0 && c + 1 >= job.sourceWidth) ? c : c + 1;
        const uint32_t fx = (x & 0xFFFF) >> (16 - kWeightBits);
        const uint32_t u0 = Load16(upper + c * 2), u1 = Load16(upper + n * 2);
        const uint32_t l0 = Load16(lower + c * 2), l1 = Load16(lower + n * 2);
        uint32_t out = 0;
        for (int k = 0; k < 4; ++k)
        {
            // A width of 0 marks a channel the format does not have, such as the fourth one of
            // RGB565.
            if (kBits[k] == 0)
                continue;
            const uint32_t mask = (1u << kBits[k]) - 1;
            auto ch = [&](uint32_t w) { return (w >> kShift[k]) & mask; };
            // Channels are blended at their stored width without being widened first. Green values
            // 10 and 21 at fx = 16 of 32 give (160 + 336) >> 5 = 15. As the weights add up to W, a
            // result stays within its channel's range and cannot run into the next field.
            uint32_t top = (ch(u0) * (W - fx) + ch(u1) * fx) >> kWeightBits;
            uint32_t bottom = (ch(l0) * (W - fx) + ch(l1) * fx) >> kWeightBits;
            out |= (((top * (W - fy) + bottom * fy) >> kWeightBits) & mask) << kShift[k];
        }
        Store16(dst + i * 2, out);
    }
}
} // namespace

// Null means either that a format is not one of the eight float and half formats or that both
// formats are the same; a caller that treats these cases differently has to compare the formats
// itself.
RowFunction GetFloatFormatConverter(TextureFormat source, TextureFormat destination)
{
    static const FloatTable table;
    const int s = FloatSlot(source), d = FloatSlot(destination);
    if (s < 0 || d < 0)
        return nullptr;
    return table.functions[s][d];
}

// The destination format counts only for kRowConvert. The scalers write the format they read, so
// scaling into another format takes two separate passes. Null means that the combination is not
// supported.
RowFunction GetRowFunction(TextureFormat source, TextureFormat destination, int mode)
{
    switch (mode)
    {
    case kRowConvert:
    {
        const int s = FamilySlot(source), d = FamilySlot(destination);
        if (s < 0 || d < 0)
            return nullptr;
        return Direct().functions[s][d];
    }
    case kRowPointScale:
        // Packed16 reads with the RGBA32 layout but its pixels are 2 bytes:
        // the copy goes by the pixel's real size.
        switch (source == kTexFormatPacked16 ? 2 : GetTextureFormatLayout(source)->bytesPerPixel)
        {
        case 1:
            return &PointScaleRow<1>;
        case 2:
            return &PointScaleRow<2>;
        case 3:
            return &PointScaleRow<3>;
        case 4:
            return &PointScaleRow<4>;
        default:
            return nullptr;
        }
    case kRowBilinearScale:
        switch (source)
        {
        case kTexFormatL8:
        // Blending treats the channels alike, so formats that differ only in channel order share
        // one scaler.
        case kTexFormatAlpha8:
            return &BilinearScaleRow8<1>;
        case kTexFormatRGB24:
        case kTexFormatBGR24:
            return &BilinearScaleRow8<3>;
        case kTexFormatARGB32:
        case kTexFormatABGR32:
        case kTexFormatBGRA32:
        case kTexFormatRGBA32:
            return &BilinearScaleRow8x4;
        case kTexFormatRGB565:
            // The arguments are the weight bits, then shift and width for red (11, 5), green (5,
            // 6) and blue (0, 5), and an empty fourth channel.
            return &BilinearScaleRow16<5, 11, 5, 5, 6, 0, 5, 0, 0>;
        case kTexFormatARGB4444:
        case kTexFormatRGBA4444:
            // Both 4444 formats are four nibbles at shifts 0, 4, 8 and 12; which nibble is alpha
            // makes no difference to the blend.
            return &BilinearScaleRow16<4, 0, 4, 4, 4, 8, 4, 12, 4>;
        default:
            return nullptr;
        }
    default:
        return nullptr;
    }
}

// Prefers the direct function, which needs no scratch row. Only the 8-bit family is searched, so a
// float format leaves null stages here and has to go through GetFloatFormatConverter.
RowConverter MakeRowConverter(TextureFormat source, TextureFormat destination)
{
    RowConverter converter;
    if (RowFunction direct = GetRowFunction(source, destination, kRowConvert))
    {
        converter.m_First = direct;
        return converter;
    }
    converter.m_TwoStage = true;
    converter.m_First = GetRowFunction(source, kTexFormatARGB32, kRowConvert);
    converter.m_Second = GetRowFunction(kTexFormatARGB32, destination, kRowConvert);
    return converter;
}

RowConverter::RowConverter(RowConverter&& other) noexcept
{
    *this = std::move(other);
}

// Hands the scratch buffer over and frees the one held before. The self test matters, as otherwise
// the buffer would be freed and then kept. The move constructor runs through here as well, so
// m_Scratch needs a valid value, such as null, before the call.
RowConverter& RowConverter::operator=(RowConverter&& other) noexcept
{
    if (this != &other)
    {
        ORVEX_FREE(kMemNewDelete, m_Scratch);
        m_TwoStage = other.m_TwoStage;
        m_First = other.m_First;
        m_Second = other.m_Second;
        m_Scratch = other.m_Scratch;
        m_ScratchCapacity = other.m_ScratchCapacity;
        m_ScratchBytesPerPixel = other.m_ScratchBytesPerPixel;
        // With the pointer cleared, only one of the two converters frees the buffer. The capacity
        // goes to 0 with it so that the source object, which keeps its functions, allocates a new
        // buffer if it is used again.
        other.m_Scratch = nullptr;
        other.m_ScratchCapacity = 0;
    }
    return *this;
}

RowConverter::~RowConverter()
{
    ORVEX_FREE(kMemNewDelete, m_Scratch);
}

// In the two-stage case the whole row is in m_Scratch before the destination is touched, so source
// and destination may be the same memory even if the pixels grow. The scratch row belongs to the
// converter, so two threads must not run one two-stage converter at the same time.
void RowConverter::Convert(const RowJob& job)
{
    if (!IsValid() || job.pixelCount <= 0)
        return;
    if (!m_TwoStage)
    {
        m_First(job);
        return;
    }
    // The buffer only grows, so rows of equal or shorter length reuse it. The old contents are not
    // copied over, as the first stage rewrites every pixel that the second one reads.
    if (m_ScratchCapacity < job.pixelCount)
    {
        ORVEX_FREE(kMemNewDelete, m_Scratch);
        m_Scratch = static_cast<uint8_t*>(
            ORVEX_MALLOC(kMemNewDelete, static_cast<size_t>(job.pixelCount + 1) * m_ScratchBytesPerPixel));
        m_ScratchCapacity = job.pixelCount;
    }
    // Both stages start from a copy of the job, so they share the pixel count and the other
    // fields, and only the scratch end of each is replaced.
    RowJob first = job;
    first.destination = m_Scratch;
    m_First(first);
    RowJob second = job;
    second.source = m_Scratch;
    m_Second(second);
}

// Uses the tables of the L8 Store, so a single pixel gets exactly the value a row conversion gives
// it: pure red is 76.
uint8_t LuminanceFromRGB(uint8_t r, uint8_t g, uint8_t b)
{
    const LuminanceTables& l = Luminance();
    return static_cast<uint8_t>(l.r[r] + l.g[g] + l.b[b]);
}
