/*
 * Decodes ETC blocks of 4 x 4 pixels straight into an RGBA image. DecompressETC walks the blocks,
 * reads each as a big-endian 64-bit word and passes it to DecodeETC2ColorBlock, which works out
 * the mode and either builds a palette for WritePalette or computes a gradient in DecodePlanar.
 * For RGBA8, DecodeEACAlphaBlock runs after the colour step, since that step writes alpha as 255.
 * No state is kept between blocks, and writes are clipped to the destination size.
 */
#include "Runtime/Textures/Decompression/DecompressETC.h"

#include <algorithm>
#include <cstring>

namespace
{
// The row comes from a sub-block's 3-bit table number, the column from the low bit of the pixel
// index; the high bit of that index supplies the sign.
const int kIntensityTable[8][2] = {{2, 8},   {5, 17},  {9, 29},   {13, 42},
                                   {18, 60}, {24, 80}, {33, 106}, {47, 183}};
// Offsets that the T and H modes add to and subtract from their base colours.
const int kDistanceTable[8] = {3, 6, 11, 16, 23, 32, 41, 64};
// The row is chosen once per alpha block, the column by each pixel's 3-bit index. The first four
// columns lower the alpha, the others raise it or leave it.
const int kEACModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11},  {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},  {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},   {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8},
};

// Both ends are included: Bits(w, 63, 59) shifts by 59 and keeps 5 bits. A range of all 64 bits is
// not allowed, since the mask would need a shift by 64.
inline uint32_t Bits(uint64_t word, int high, int low)
{
    return static_cast<uint32_t>((word >> low) & ((1ull << (high - low + 1)) - 1));
}
inline int Clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}
// Repeats the four bits, so 0xA becomes 0xAA and 15 becomes 255. The wider versions below also
// fill the low bits from the top ones, so that the largest input reaches exactly 255.
inline int Extend4(uint32_t v)
{
    return static_cast<int>(v * 17);
}
inline int Extend5(uint32_t v)
{
    // For example 16 gives 128 | 4 = 132, and 31 gives 248 | 7 = 255.
    return static_cast<int>((v << 3) | (v >> 2));
}
inline int Extend6(uint32_t v)
{
    return static_cast<int>((v << 2) | (v >> 4));
}
inline int Extend7(uint32_t v)
{
    return static_cast<int>((v << 1) | (v >> 6));
}
inline int SignExtend3(uint32_t v)
{
    // Two's complement in three bits: 5 becomes -3, and the range is -4 to 3.
    return (v & 4) ? static_cast<int>(v) - 8 : static_cast<int>(v);
}

// Each component must already lie in 0 to 255, because the parts are merged with OR and a larger
// or negative one would spill into its neighbours. On a little-endian machine the bytes land in
// memory as R, G, B, A.
inline uint32_t Pack(int r, int g, int b, int a)
{
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
           static_cast<uint32_t>(a) << 24;
}

inline void Store(uint8_t* out, int pitch, int x, int y, uint32_t rgba)
{
    // Copied with memcpy so that the destination needs no alignment.
    std::memcpy(out + y * pitch + x * 4, &rgba, 4);
}

inline void PutAlpha(uint8_t* out, int pitch, int x, int y, int a)
{
    out[y * pitch + x * 4 + 3] = static_cast<uint8_t>(a);
}

// Blends three colours: o at the origin, h four pixels to the right and v four pixels down. The
// bit ranges have gaps because the skipped bits hold the values that select this mode. With ro = 0
// and rh = 255, the pixel x = 2, y = 0 gets (2 * 255 + 2) >> 2 = 128. The far corner can leave the
// range, hence the clamp.
void DecodePlanar(uint64_t w, uint8_t* out, int pitch, int columns, int rows)
{
    const int ro = Extend6(Bits(w, 62, 57));
    const int go = Extend7(Bits(w, 56, 56) << 6 | Bits(w, 54, 49));
    const int bo = Extend6(Bits(w, 48, 48) << 5 | Bits(w, 44, 43) << 3 | Bits(w, 41, 39));
    const int rh = Extend6(Bits(w, 38, 34) << 1 | Bits(w, 32, 32));
    const int gh = Extend7(Bits(w, 31, 25));
    const int bh = Extend6(Bits(w, 24, 19));
    const int rv = Extend6(Bits(w, 18, 13));
    const int gv = Extend7(Bits(w, 12, 6));
    const int bv = Extend6(Bits(w, 5, 0));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            Store(out, pitch, x, y,
                  Pack(Clamp255((x * (rh - ro) + y * (rv - ro) + 4 * ro + 2) >> 2),
                       Clamp255((x * (gh - go) + y * (gv - go) + 4 * go + 2) >> 2),
                       Clamp255((x * (bh - bo) + y * (bv - bo) + 4 * bo + 2) >> 2), 255));
}

// Pixel (x, y) uses bit k = x * 4 + y of each index half. Every pixel takes
// one of the block's colours by its index and, in the individual and
// differential modes, its sub-block (the right half, or with the flip bit the
// lower half: bits 0xFF00 or 0xCCCC of k).
template <int kColumns, int kRows>
inline void WritePixels(uint32_t msb, uint32_t lsb, uint32_t subMask, const uint32_t palette[8], uint8_t* out,
                        int pitch, int columns, int rows)
{
    // A template argument of 0 means that the run-time size counts. Whole blocks use constant 4 x
    // 4 bounds, which the compiler can unroll.
    const int cols = kColumns > 0 ? kColumns : columns;
    const int rws = kRows > 0 ? kRows : rows;
    for (int y = 0; y < rws; ++y)
    {
        uint8_t* row = out + y * pitch;
        for (int x = 0; x < cols; ++x)
        {
            const int k = x * 4 + y;
            // Pixel (2, 1) has k = 9, which is set in 0xFF00, so it belongs to the second
            // sub-block. With msb 1 and lsb 0 its index is 4 + 2 = 6, which is palette[1][2].
            const uint32_t index = ((msb >> k) & 1) << 1 | ((lsb >> k) & 1) | ((subMask >> k) & 1) << 2;
            std::memcpy(row + x * 4, &palette[index], 4);
        }
    }
}

void WritePalette(uint64_t w, const uint32_t palette[2][4], bool flip, uint8_t* out, int pitch, int columns,
                  int rows)
{
    const uint32_t msb = static_cast<uint32_t>(w >> 16) & 0xFFFF, lsb = static_cast<uint32_t>(w) & 0xFFFF;
    const uint32_t subMask = flip ? 0xCCCC : 0xFF00;
    // Both sub-block palettes are addressed as one run of eight colours, so the sub-block becomes
    // bit 2 of the index.
    const uint32_t* flat = &palette[0][0];
    if (columns == 4 && rows == 4)
        WritePixels<4, 4>(msb, lsb, subMask, flat, out, pitch, 4, 4);
    else
        WritePixels<0, 0>(msb, lsb, subMask, flat, out, pitch, columns, rows);
}
} // namespace

void DecodeETC2ColorBlock(uint64_t w, bool punchThrough, uint8_t* out, int pitch, int columns, int rows)
{
    // Alpha is written opaque here; the RGBA8 walk overwrites it with the EAC
    // alpha afterwards.
    const bool diffBit = Bits(w, 33, 33) != 0;
    // In the punch-through format bit 33 no longer chooses between the individual and differential
    // modes, as the latter is always used. A clear bit instead means that index 2 is transparent.
    const bool transparentIndex = punchThrough && !diffBit;
    const bool differential = punchThrough || diffBit;
    const bool flip = Bits(w, 32, 32) != 0;
    uint32_t palette[2][4];
    int base[2][3];
    if (differential)
    {
        const int r = static_cast<int>(Bits(w, 63, 59)), dr = SignExtend3(Bits(w, 58, 56));
        const int g = static_cast<int>(Bits(w, 55, 51)), dg = SignExtend3(Bits(w, 50, 48));
        const int b = static_cast<int>(Bits(w, 47, 43)), db = SignExtend3(Bits(w, 42, 40));
        // The 5-bit base plus its offset must stay within 0 to 31 in an ordinary block; a sum
        // outside marks another mode. For example r = 30 with dr = 3 gives 33 and selects T mode.
        // Red is tested first, then green for H mode and blue for planar, so the order matters
        // when several overflow.
        const bool tMode = r + dr < 0 || r + dr > 31;
        const bool hMode = !tMode && (g + dg < 0 || g + dg > 31);
        if (tMode || hMode)
        {
            int paint[4][3];
            if (tMode)
            {
                // The first red value is split around bit 58, because the bits in between are used
                // to force the red overflow.
                const int c1[3] = {Extend4(Bits(w, 60, 59) << 2 | Bits(w, 57, 56)), Extend4(Bits(w, 55, 52)),
                                   Extend4(Bits(w, 51, 48))};
                const int c2[3] = {Extend4(Bits(w, 47, 44)), Extend4(Bits(w, 43, 40)),
                                   Extend4(Bits(w, 39, 36))};
                // Three index bits are collected around bit 33, which keeps its meaning as the
                // mode bit.
                const int d = kDistanceTable[Bits(w, 35, 34) << 1 | Bits(w, 32, 32)];
                for (int c = 0; c < 3; ++c)
                {
                    paint[0][c] = c1[c];
                    paint[1][c] = Clamp255(c2[c] + d);
                    paint[2][c] = c2[c];
                    paint[3][c] = Clamp255(c2[c] - d);
                }
            }
            else
            {
                const uint32_t r1 = Bits(w, 62, 59), g1 = Bits(w, 58, 56) << 1 | Bits(w, 52, 52),
                               b1 = Bits(w, 51, 51) << 3 | Bits(w, 49, 47);
                const uint32_t r2 = Bits(w, 46, 43), g2 = Bits(w, 42, 39), b2 = Bits(w, 38, 35);
                // The lowest bit of the distance index is not stored but follows from the order of
                // the two colours: 0x800 against 0x7FF gives 1. The comparison uses the 4-bit
                // values before they are widened.
                const uint32_t order = ((r1 << 8) | (g1 << 4) | b1) >= ((r2 << 8) | (g2 << 4) | b2) ? 1 : 0;
                const int d = kDistanceTable[Bits(w, 34, 34) << 2 | Bits(w, 32, 32) << 1 | order];
                const int c1[3] = {Extend4(r1), Extend4(g1), Extend4(b1)};
                const int c2[3] = {Extend4(r2), Extend4(g2), Extend4(b2)};
                for (int c = 0; c < 3; ++c)
                {
                    paint[0][c] = Clamp255(c1[c] + d);
                    paint[1][c] = Clamp255(c1[c] - d);
                    paint[2][c] = Clamp255(c2[c] + d);
                    paint[3][c] = Clamp255(c2[c] - d);
                }
            }
            // Both halves receive the same four colours, so the sub-block no longer matters. The
            // flip argument below is a plain false, since bit 32 is part of the distance in these
            // modes.
            for (int i = 0; i < 4; ++i)
                palette[0][i] = palette[1][i] = Pack(paint[i][0], paint[i][1], paint[i][2], 255);
            if (transparentIndex)
                palette[0][2] = palette[1][2] = 0;
            WritePalette(w, palette, false, out, pitch, columns, rows);
            return;
        }
        // Planar blocks have no pixel indices, so they come out opaque even when the transparent
        // index is in force.
        if (b + db < 0 || b + db > 31)
        {
            DecodePlanar(w, out, pitch, columns, rows);
            return;
        }
        base[0][0] = Extend5(static_cast<uint32_t>(r));
        base[0][1] = Extend5(static_cast<uint32_t>(g));
        base[0][2] = Extend5(static_cast<uint32_t>(b));
        // The sums are known to lie in 0 to 31 here, because any overflow has left the function
        // above.
        base[1][0] = Extend5(static_cast<uint32_t>(r + dr));
        base[1][1] = Extend5(static_cast<uint32_t>(g + dg));
        base[1][2] = Extend5(static_cast<uint32_t>(b + db));
    }
    else
    {
        // Individual mode: two independent colours of 4 bits per channel, stored in alternating
        // nibbles.
        base[0][0] = Extend4(Bits(w, 63, 60));
        base[1][0] = Extend4(Bits(w, 59, 56));
        base[0][1] = Extend4(Bits(w, 55, 52));
        base[1][1] = Extend4(Bits(w, 51, 48));
        base[0][2] = Extend4(Bits(w, 47, 44));
        base[1][2] = Extend4(Bits(w, 43, 40));
    }
    const uint32_t table[2] = {Bits(w, 39, 37), Bits(w, 36, 34)};
    for (int sub = 0; sub < 2; ++sub)
        for (int index = 0; index < 4; ++index)
        {
            // Table row 0 gives the modifiers 2, 8, -2 and -8 for indices 0 to 3.
            int modifier = kIntensityTable[table[sub]][index & 1];
            if (index & 2)
                modifier = -modifier;
            // With transparency in force, index 0 is the plain base colour and index 2 is replaced
            // below by zero in all four channels.
            if (transparentIndex && index == 0)
                modifier = 0;
            palette[sub][index] = Pack(Clamp255(base[sub][0] + modifier), Clamp255(base[sub][1] + modifier),
                                       Clamp255(base[sub][2] + modifier), 255);
        }
    if (transparentIndex)
        palette[0][2] = palette[1][2] = 0;
    WritePalette(w, palette, flip, out, pitch, columns, rows);
}

// Writes only the alpha byte of each pixel and leaves the colours already there. Alpha is the base
// plus modifier times multiplier: base 100, multiplier 2 and a modifier of -15 give 70. A
// multiplier of 0 makes the whole block equal to the base.
void DecodeEACAlphaBlock(uint64_t w, uint8_t* out, int pitch, int columns, int rows)
{
    const int base = static_cast<int>(Bits(w, 63, 56));
    const int multiplier = static_cast<int>(Bits(w, 55, 52));
    const int* modifiers = kEACModifiers[Bits(w, 51, 48)];
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
        {
            const int k = 4 * x + y;
            // Indices run down the columns from the top of the low 48 bits: pixel (0, 0) uses bits
            // 47 to 45 and pixel (3, 3) bits 2 to 0.
            const int index = static_cast<int>((w >> (45 - 3 * k)) & 7);
            PutAlpha(out, pitch, x, y, Clamp255(base + modifiers[index] * multiplier));
        }
}

namespace
{
// A block word read most significant byte first; bytes past the source are zero.
uint64_t FetchWord(const uint8_t* source, size_t sourceSize, size_t offset)
{
    // The quick path applies when all eight bytes exist; swapping assumes a little-endian machine.
    // Otherwise the word is put together byte by byte: with 12 source bytes and offset 8, four
    // bytes fill the upper half and the lower half is zero.
    if (offset + 8 <= sourceSize)
    {
        uint64_t bigEndian;
        std::memcpy(&bigEndian, source + offset, 8);
        return __builtin_bswap64(bigEndian);
    }
    uint64_t word = 0;
    for (int i = 0; i < 8; ++i)
    {
        const size_t at = offset + static_cast<size_t>(i);
        word = (word << 8) | (at < sourceSize ? source[at] : 0);
    }
    return word;
}
} // namespace

// Formats other than the two tested below are read as 8-byte opaque blocks. An empty source size
// decodes as zero words and never touches the source pointer.
void DecompressETC(TextureFormat format, int width, int height, const uint8_t* source, size_t sourceSize,
                   int destinationWidth, int destinationHeight, uint8_t* destination)
{
    if (height <= 0 || width <= 0)
        return;
    // Rounded up, so a width of 10 has 3 blocks across.
    const int blocksAcross = (width + 3) / 4;
    const int blocksDown = (height + 3) / 4;
    const bool rgba = format == kTexFormatETC2_RGBA8;
    const bool punchThrough = format == kTexFormatETC2_RGBA1;
    const size_t blockBytes = rgba ? 16 : 8;
    const int pitch = destinationWidth * 4;
    for (int by = 0; by < blocksDown; ++by)
    {
        // Clipping follows the destination, not the source size. A destination height of 6 leaves
        // 2 rows for the second block row, while a partly used source block is written whole if
        // there is room for it.
        const int rows = std::min(4, destinationHeight - 4 * by);
        if (rows <= 0)
            break;
        for (int bx = 0; bx < blocksAcross; ++bx)
        {
            const int columns = std::min(4, destinationWidth - 4 * bx);
            if (columns <= 0)
                break;
            // The stride between block rows comes from the source width, so blocks skipped at the
            // right edge of a narrower destination are still counted.
            const size_t offset = (static_cast<size_t>(by) * blocksAcross + bx) * blockBytes;
            uint8_t* out =
                destination + static_cast<size_t>(4 * by) * pitch + static_cast<size_t>(4 * bx) * 4;
            // A 16-byte block holds the alpha word first and the colour word after it.
            const uint64_t color = FetchWord(source, sourceSize, rgba ? offset + 8 : offset);
            DecodeETC2ColorBlock(color, punchThrough, out, pitch, columns, rows);
            if (rgba)
                DecodeEACAlphaBlock(FetchWord(source, sourceSize, offset), out, pitch, columns, rows);
        }
    }
}
