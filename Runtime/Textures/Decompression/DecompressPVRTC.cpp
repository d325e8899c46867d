/*
 * Decodes PVRTC by blending two colours per pixel, each interpolated from the same four
 * neighbouring blocks. DecompressPVRTC picks the blocks, Twiddle gives their place in the data,
 * and the unpacking functions fill one Neighbourhood with their colours and modulation.
 * Interpolate then yields colours A and B at the pixel and ModulationAt the weight between them.
 * The Neighbourhood is refilled only when the pixel moves to another set of blocks. Width and
 * height must be powers of two, because wrapping and block order work with bit masks.
 */
#include "Runtime/Textures/Decompression/DecompressPVRTC.h"

#include <algorithm>
#include <cstring>

namespace
{
// Holds two scales: 5 bit colour with 4 bit alpha after unpacking, 0 to 255 in all four channels
// after Interpolate.
struct Color
{
    int r, g, b, a;
};

// One 8 byte block: the modulation bits come first, then the two colours. Bit 0 of color is no
// part of a colour but the modulation mode.
struct Word
{
    uint32_t modulation;
    uint32_t color;
};

// Colour A: opaque 5-5-4 (blue widened by repeating its top bit) or
// translucent 3-4-4-3; components widened to 5 bits, alpha to 4.
Color UnpackColorA(uint32_t data)
{
    // Bit 15 marks an opaque colour. Blue has only bits 1 to 4 here, since bit 0 is the mode flag.
    if (data & 0x8000)
        return {static_cast<int>((data & 0x7C00) >> 10), static_cast<int>((data & 0x3E0) >> 5),
                static_cast<int>((data & 0x1E) | ((data & 0x1E) >> 4)), 0xF};
    // Widening repeats the top bits: red 8 becomes 16 | 1 = 17, and the 3 bit blue 5 becomes 20 |
    // 2 = 22. Alpha is only doubled, so it ends at 14 and a translucent colour never reaches full
    // opacity.
    return {static_cast<int>(((data & 0xF00) >> 7) | ((data & 0xF00) >> 11)),
            static_cast<int>(((data & 0xF0) >> 3) | ((data & 0xF0) >> 7)),
            static_cast<int>(((data & 0xE) << 1) | ((data & 0xE) >> 2)),
            static_cast<int>((data & 0x7000) >> 11)};
}

// Colour B: opaque 5-5-5 or translucent 3-4-4-4.
Color UnpackColorB(uint32_t data)
{
    // The upper half has its own opaque flag in bit 31, so one block can pair an opaque colour
    // with a translucent one.
    if (data & 0x80000000u)
        return {static_cast<int>((data & 0x7C000000) >> 26), static_cast<int>((data & 0x3E00000) >> 21),
                static_cast<int>((data & 0x1F0000) >> 16), 0xF};
    return {static_cast<int>(((data & 0xF000000) >> 23) | ((data & 0xF000000) >> 27)),
            static_cast<int>(((data & 0xF00000) >> 19) | ((data & 0xF00000) >> 23)),
            static_cast<int>(((data & 0xF0000) >> 15) | ((data & 0xF0000) >> 19)),
            static_cast<int>((data & 0x70000000) >> 27)};
}

// Block index of block (x, y): bits interleaved, y on the even positions, for
// as many bits as the shorter axis has; the longer axis's high bits on top.
uint32_t Twiddle(uint32_t blocksDown, uint32_t blocksAcross, uint32_t y, uint32_t x)
{
    uint32_t minimum, remaining;
    if (blocksDown < blocksAcross)
    {
        minimum = blocksDown;
        remaining = x;
    }
    else
    {
        minimum = blocksAcross;
        remaining = y;
    }
    uint32_t twiddled = 0, sourceBit = 1, destinationBit = 1;
    int shift = 0;
    // Takes one bit of y and one of x per round. For 4 blocks down and 8 across, y = 3 and x = 5
    // give 7 after two rounds; the x bit left over, 5 >> 2 = 1, goes on top as 1 << 4, so the
    // index is 23.
    while (sourceBit < minimum)
    {
        if (y & sourceBit)
            twiddled |= destinationBit;
        if (x & sourceBit)
            twiddled |= destinationBit << 1;
        sourceBit <<= 1;
        destinationBit <<= 2;
        ++shift;
    }
    remaining >>= shift;
    return twiddled | (remaining << (2 * shift));
}

inline uint32_t ReadLE32(const uint8_t* source, size_t sourceSize, size_t offset)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
    {
        // The end is checked per byte, so a block cut off by the end of the data keeps the bytes
        // it has and gets zeros for the rest.
        const size_t at = offset + static_cast<size_t>(i);
        v = (v << 8) | (at < sourceSize ? source[at] : 0);
    }
    return v;
}

// The modulation values of the 2 x 2 neighbourhood, in units of eighths, and
// the per-pixel modes (2 bpp interpolation modes).
struct Neighbourhood
{
    // At 4 bpp these are final weights and only the first 8 columns are used. At 2 bpp they are
    // codes 0 to 3, which ModulationAt turns into weights.
    int values[16][8]; // [x][y]
    int modes[16][8];
    // Upper left, upper right, lower left and lower right block, the order in which Interpolate
    // weighs them.
    Color a[4], b[4]; // P, Q, R, S
};

// Writes one block into its quarter of the neighbourhood. The offsets are multiples of 4, so the
// checkerboard of stored texels runs on unbroken across block borders.
void UnpackModulation(const Word& word, int offsetX, int offsetY, Neighbourhood& n, int bpp)
{
    uint32_t mode = word.color & 1;
    uint32_t bits = word.modulation;
    if (bpp == 2)
    {
        if (mode)
        {
            // The first stored value's low bit tells the two directional modes
            // from the one that averages all four neighbours; the centre texel's
            // low bit tells horizontal from vertical.
            if (bits & 1)
            {
                // Bit 20 is the low bit of the eleventh stored value, texel (4, 2). Once read as a
                // flag it is overwritten with the value's high bit, so that value becomes 0 or 3;
                // the same is done for the first value below. Both repairs must precede the loop,
                // which shifts the bits away.
                mode = (bits & (1u << 20)) ? 3 : 2;
                if (bits & (1u << 21))
                    bits |= 1u << 20;
                else
                    bits &= ~(1u << 20);
            }
            if (bits & 2)
                bits |= 1;
            else
                bits &= ~1u;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 8; ++x)
                {
                    n.modes[x + offsetX][y + offsetY] = static_cast<int>(mode);
                    // Only texels with x + y even are stored, 16 values of 2 bits. The others keep
                    // whatever was there before, and ModulationAt must not read them directly.
                    if (((x ^ y) & 1) == 0)
                    {
                        n.values[x + offsetX][y + offsetY] = static_cast<int>(bits & 3);
                        bits >>= 2;
                    }
                }
        }
        else
        {
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 8; ++x)
                {
                    n.modes[x + offsetX][y + offsetY] = 0;
                    // One bit per texel picks an end of the scale: code 3 becomes weight 8, code 0
                    // stays 0.
                    n.values[x + offsetX][y + offsetY] = (bits & 1) ? 3 : 0;
                    bits >>= 1;
                }
        }
        return;
    }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            int value = static_cast<int>(bits & 3);
            if (mode)
            {
                // Punch-through weights; 2 also clears the alpha (+10 marks it).
                static const int kPunch[4] = {0, 4, 14, 8};
                value = kPunch[value];
            }
            else
            {
                static const int kStandard[4] = {0, 3, 5, 8};
                value = kStandard[value];
            }
            n.values[x + offsetX][y + offsetY] = value;
            n.modes[x + offsetX][y + offsetY] = static_cast<int>(mode);
            bits >>= 2;
        }
}

int ModulationAt(const Neighbourhood& n, int x, int y, int bpp)
{
    if (bpp == 4)
        return n.values[x][y];
    static const int kRep[4] = {0, 3, 5, 8};
    const int mode = n.modes[x][y];
    // A texel between stored ones averages its direct neighbours, whose x + y is even, so those
    // were written whatever the mode of their block. The caller stays at least one texel inside
    // the array, which keeps the - 1 and + 1 in range.
    if (mode == 0 || ((x ^ y) & 1) == 0)
        return kRep[n.values[x][y]];
    if (mode == 1)
        return (kRep[n.values[x][y - 1]] + kRep[n.values[x][y + 1]] + kRep[n.values[x - 1][y]] +
                kRep[n.values[x + 1][y]] + 2) /
               4;
    // Mode 2 averages left and right, mode 3 above and below, rounding up: weights 3 and 8 give 12
    // / 2 = 6.
    if (mode == 2)
        return (kRep[n.values[x - 1][y]] + kRep[n.values[x + 1][y]] + 1) / 2;
    return (kRep[n.values[x][y - 1]] + kRep[n.values[x][y + 1]] + 1) / 2;
}

Color Interpolate(const Color (&c)[4], int u, int v, int blockWidth, int bpp)
{
    // The four weights add up to blockWidth * 4, which is 16 at 4 bpp and 32 at 2 bpp; the shifts
    // below depend on that sum.
    const int wu = blockWidth - u, wv = 4 - v;
    auto mix = [&](int Color::*m)
    { return c[0].*m * wu * wv + c[1].*m * u * wv + c[2].*m * wu * v + c[3].*m * u * v; };
    Color out{mix(&Color::r), mix(&Color::g), mix(&Color::b), mix(&Color::a)};
    const int colorShift = bpp == 4 ? 1 : 2;
    const int alphaShift = bpp == 4 ? 0 : 1;
    out.r >>= colorShift;
    out.g >>= colorShift;
    out.b >>= colorShift;
    out.a >>= alphaShift;
    // Stretches the result to the full byte. At 4 bpp, red 31 in all four blocks gives 496,
    // shifted to 248, plus 7 = 255; alpha 15 gives 240 + 15 = 255.
    out.r += out.r >> 5;
    out.g += out.g >> 5;
    out.b += out.b >> 5;
    out.a += out.a >> 4;
    return out;
}
} // namespace

void DecompressPVRTC(int bpp, int width, int height, const uint8_t* source, size_t sourceSize,
                     int destinationWidth, int destinationHeight, uint8_t* destination)
{
    if (width <= 0 || height <= 0)
        return;
    const int blockWidth = bpp == 2 ? 8 : 4;
    // At least 2 x 2 blocks are addressed however small the image, in line with the 32 byte
    // minimum in CalculateImageSize.
    const int blocksAcross = std::max(2, width / blockWidth);
    const int blocksDown = std::max(2, height / 4);
    const int maskX = blocksAcross - 1, maskY = blocksDown - 1;
    // Only the part common to image and destination is written; a larger destination keeps its old
    // pixels beyond it.
    const int columns = std::min(width, destinationWidth);
    const int rows = std::min(height, destinationHeight);
    const int half = blockWidth / 2;

    Neighbourhood n;
    std::memset(&n, 0, sizeof(n));
    // Block positions are never negative, so -1 makes the first pixel load its blocks.
    int cachedX = -1, cachedY = -1;
    for (int y = 0; y < rows; ++y)
    {
        for (int x = 0; x < columns; ++x)
        {
            // Block colours sit at block centres, so the position is moved back by half a block to
            // find the upper left of the four. The mask wraps at the edge: with width 16 at 4 bpp,
            // x = 0 gives 15 & -2 = 14, which is block 3, and its right neighbour wraps to block
            // 0.
            const int px = (width - 1) & (x - half);
            const int py = (height - 1) & (y - 2);
            const int bx0 = px / blockWidth, by0 = py / 4;
            if (bx0 != cachedX || by0 != cachedY)
            {
                const int bx[2] = {bx0 & maskX, (bx0 + 1) & maskX};
                const int by[2] = {by0 & maskY, (by0 + 1) & maskY};
                for (int j = 0; j < 2; ++j)
                    for (int i = 0; i < 2; ++i)
                    {
                        const size_t index =
                            Twiddle(static_cast<uint32_t>(blocksDown), static_cast<uint32_t>(blocksAcross),
                                    static_cast<uint32_t>(by[j]), static_cast<uint32_t>(bx[i]));
                        Word word{ReadLE32(source, sourceSize, index * 8),
                                  ReadLE32(source, sourceSize, index * 8 + 4)};
                        n.a[j * 2 + i] = UnpackColorA(word.color);
                        n.b[j * 2 + i] = UnpackColorB(word.color);
                        UnpackModulation(word, i * blockWidth, j * 4, n, bpp);
                    }
                cachedX = bx0;
                cachedY = by0;
            }
            const int u = px & (blockWidth - 1), v = py & 3;
            const Color ca = Interpolate(n.a, u, v, blockWidth, bpp);
            const Color cb = Interpolate(n.b, u, v, blockWidth, bpp);
            // Adding the half block again gives the pixel's own texel within the 2 x 2 blocks.
            int modulation = ModulationAt(n, u + half, v + 2, bpp);
            bool punch = false;
            // Ordinary weights end at 8, so only the punch-through 14 passes: it blends with
            // weight 4 and writes alpha 0.
            if (modulation > 10)
            {
                modulation -= 10;
                punch = true;
            }
            uint8_t* out = destination + (static_cast<size_t>(y) * destinationWidth + x) * 4;
            // Weight 0 gives colour A and 8 gives colour B. With A = 255, B = 0 and weight 3 the
            // result is 1275 >> 3 = 159.
            out[0] = static_cast<uint8_t>((ca.r * (8 - modulation) + cb.r * modulation) >> 3);
            out[1] = static_cast<uint8_t>((ca.g * (8 - modulation) + cb.g * modulation) >> 3);
            out[2] = static_cast<uint8_t>((ca.b * (8 - modulation) + cb.b * modulation) >> 3);
            out[3] = punch ? 0 : static_cast<uint8_t>((ca.a * (8 - modulation) + cb.a * modulation) >> 3);
        }
    }
}
