/*
 * Computes a 128-bit hash from two seeds, by one of two routes chosen by length. Short inputs run
 * through a four-word state, with ShortMix between the blocks and ShortEnd at the close. Longer
 * ones use a twelve-word state: Mix takes in whole 96-byte blocks, and End adds a padded last
 * block and stirs the state. Both routes write their result over the seeds. The rotation counts
 * and the order of steps define the hash, so changing one changes stored values.
 */
#include "Runtime/Foundation/Hashing/SpookyHash.h"

#include <cstring>

namespace
{
const size_t kNumVars = 12;
const size_t kBlockSize = kNumVars * 8;
const size_t kBufferSize = 2 * kBlockSize;
const uint64_t kSpookyConstant = 0xDEADBEEFDEADBEEFull;

// k must lie in 1 to 63; at 0 or 64 one of the shifts would be as wide as the type, which is
// undefined.
inline uint64_t Rot64(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

inline uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Twelve steps of one pattern, with indices wrapping modulo 12: step i adds data[i] to s[i], XORs
// and rotates, and passes the change to neighbouring words. Later blocks and End go on spreading
// it.
inline void Mix(const uint64_t* data, uint64_t* s)
{
    s[0] += data[0];
    s[2] ^= s[10];
    s[11] ^= s[0];
    s[0] = Rot64(s[0], 11);
    s[11] += s[1];
    s[1] += data[1];
    s[3] ^= s[11];
    s[0] ^= s[1];
    s[1] = Rot64(s[1], 32);
    s[0] += s[2];
    s[2] += data[2];
    s[4] ^= s[0];
    s[1] ^= s[2];
    s[2] = Rot64(s[2], 43);
    s[1] += s[3];
    s[3] += data[3];
    s[5] ^= s[1];
    s[2] ^= s[3];
    s[3] = Rot64(s[3], 31);
    s[2] += s[4];
    s[4] += data[4];
    s[6] ^= s[2];
    s[3] ^= s[4];
    s[4] = Rot64(s[4], 17);
    s[3] += s[5];
    s[5] += data[5];
    s[7] ^= s[3];
    s[4] ^= s[5];
    s[5] = Rot64(s[5], 28);
    s[4] += s[6];
    s[6] += data[6];
    s[8] ^= s[4];
    s[5] ^= s[6];
    s[6] = Rot64(s[6], 39);
    s[5] += s[7];
    s[7] += data[7];
    s[9] ^= s[5];
    s[6] ^= s[7];
    s[7] = Rot64(s[7], 57);
    s[6] += s[8];
    s[8] += data[8];
    s[10] ^= s[6];
    s[7] ^= s[8];
    s[8] = Rot64(s[8], 55);
    s[7] += s[9];
    s[9] += data[9];
    s[11] ^= s[7];
    s[8] ^= s[9];
    s[9] = Rot64(s[9], 54);
    s[8] += s[10];
    s[10] += data[10];
    s[0] ^= s[8];
    s[9] ^= s[10];
    s[10] = Rot64(s[10], 22);
    s[9] += s[11];
    s[11] += data[11];
    s[1] ^= s[9];
    s[10] ^= s[11];
    s[11] = Rot64(s[11], 46);
    s[10] += s[0];
}

// The same kind of twelve-step round as Mix, but without input.
inline void EndPartial(uint64_t* h)
{
    h[11] += h[1];
    h[2] ^= h[11];
    h[1] = Rot64(h[1], 44);
    h[0] += h[2];
    h[3] ^= h[0];
    h[2] = Rot64(h[2], 15);
    h[1] += h[3];
    h[4] ^= h[1];
    h[3] = Rot64(h[3], 34);
    h[2] += h[4];
    h[5] ^= h[2];
    h[4] = Rot64(h[4], 21);
    h[3] += h[5];
    h[6] ^= h[3];
    h[5] = Rot64(h[5], 38);
    h[4] += h[6];
    h[7] ^= h[4];
    h[6] = Rot64(h[6], 33);
    h[5] += h[7];
    h[8] ^= h[5];
    h[7] = Rot64(h[7], 10);
    h[6] += h[8];
    h[9] ^= h[6];
    h[8] = Rot64(h[8], 13);
    h[7] += h[9];
    h[10] ^= h[7];
    h[9] = Rot64(h[9], 38);
    h[8] += h[10];
    h[11] ^= h[8];
    h[10] = Rot64(h[10], 53);
    h[9] += h[11];
    h[0] ^= h[9];
    h[11] = Rot64(h[11], 42);
    h[10] += h[0];
    h[1] ^= h[10];
    h[0] = Rot64(h[0], 54);
}

// The last block is added without a Mix; the three rounds spread it until it reaches h[0] and
// h[1], the two words the caller returns.
inline void End(const uint64_t* data, uint64_t* h)
{
    for (size_t i = 0; i < kNumVars; ++i)
        h[i] += data[i];
    EndPartial(h);
    EndPartial(h);
    EndPartial(h);
}

// Twelve rotate, add and XOR steps. It takes no data itself: Short adds input to the words before
// and after the call.
inline void ShortMix(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h2 = Rot64(h2, 50);
    h2 += h3;
    h0 ^= h2;
    h3 = Rot64(h3, 52);
    h3 += h0;
    h1 ^= h3;
    h0 = Rot64(h0, 30);
    h0 += h1;
    h2 ^= h0;
    h1 = Rot64(h1, 41);
    h1 += h2;
    h3 ^= h1;
    h2 = Rot64(h2, 54);
    h2 += h3;
    h0 ^= h2;
    h3 = Rot64(h3, 48);
    h3 += h0;
    h1 ^= h3;
    h0 = Rot64(h0, 38);
    h0 += h1;
    h2 ^= h0;
    h1 = Rot64(h1, 37);
    h1 += h2;
    h3 ^= h1;
    h2 = Rot64(h2, 62);
    h2 += h3;
    h0 ^= h2;
    h3 = Rot64(h3, 34);
    h3 += h0;
    h1 ^= h3;
    h0 = Rot64(h0, 5);
    h0 += h1;
    h2 ^= h0;
    h1 = Rot64(h1, 36);
    h1 += h2;
    h3 ^= h1;
}

inline void ShortEnd(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h3 ^= h2;
    h2 = Rot64(h2, 15);
    h3 += h2;
    h0 ^= h3;
    h3 = Rot64(h3, 52);
    h0 += h3;
    h1 ^= h0;
    h0 = Rot64(h0, 26);
    h1 += h0;
    h2 ^= h1;
    h1 = Rot64(h1, 51);
    h2 += h1;
    h3 ^= h2;
    h2 = Rot64(h2, 28);
    h3 += h2;
    h0 ^= h3;
    h3 = Rot64(h3, 9);
    h0 += h3;
    h1 ^= h0;
    h0 = Rot64(h0, 47);
    h1 += h0;
    h2 ^= h1;
    h1 = Rot64(h1, 54);
    h2 += h1;
    h3 ^= h2;
    h2 = Rot64(h2, 32);
    h3 += h2;
    h0 ^= h3;
    h3 = Rot64(h3, 25);
    h0 += h3;
    h1 ^= h0;
    h0 = Rot64(h0, 63);
    h1 += h0;
}
} // namespace

// The seeds start a and b, the constant starts c and d, and a and b become the result.
void SpookyHash::Short(const void* bytes, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    size_t remainder = length % 32;
    uint64_t a = *hash1;
    uint64_t b = *hash2;
    uint64_t c = kSpookyConstant;
    uint64_t d = kSpookyConstant;

    // Below 16 bytes there is no block to mix; remainder then equals length and the switch does
    // all the reading.
    if (length > 15)
    {
        const uint8_t* end = p + (length / 32) * 32;
        for (; p < end; p += 32)
        {
            c += Load64(p);
            d += Load64(p + 8);
            ShortMix(a, b, c, d);
            // The second half of the block goes in after the mix and is stirred by the next
            // ShortMix or by ShortEnd.
            a += Load64(p + 16);
            b += Load64(p + 24);
        }
        // Leaves at most 15 bytes for the switch. With length 60 the loop takes 32, this step 16,
        // and 12 remain.
        if (remainder >= 16)
        {
            c += Load64(p);
            d += Load64(p + 8);
            ShortMix(a, b, c, d);
            p += 16;
            remainder -= 16;
        }
    }

    // The length fills the top byte of d, which the tail bytes below leave free, as the highest is
    // shifted by 48. Only its low 8 bits survive, enough for the lengths below 192 that Hash128
    // passes.
    d += static_cast<uint64_t>(length) << 56;
    // Counts 13 to 15 fall into case 12 and 9 to 11 into case 8, so the first 8 bytes are loaded
    // as one word into c and the rest goes into d.
    switch (remainder)
    {
    case 15:
        d += static_cast<uint64_t>(p[14]) << 48;
        [[fallthrough]];
    case 14:
        d += static_cast<uint64_t>(p[13]) << 40;
        [[fallthrough]];
    case 13:
        d += static_cast<uint64_t>(p[12]) << 32;
        [[fallthrough]];
    case 12:
        d += Load32(p + 8);
        c += Load64(p);
        break;
    case 11:
        d += static_cast<uint64_t>(p[10]) << 16;
        [[fallthrough]];
    case 10:
        d += static_cast<uint64_t>(p[9]) << 8;
        [[fallthrough]];
    case 9:
        d += static_cast<uint64_t>(p[8]);
        [[fallthrough]];
    case 8:
        c += Load64(p);
        break;
    case 7:
        c += static_cast<uint64_t>(p[6]) << 48;
        [[fallthrough]];
    case 6:
        c += static_cast<uint64_t>(p[5]) << 40;
        [[fallthrough]];
    case 5:
        c += static_cast<uint64_t>(p[4]) << 32;
        [[fallthrough]];
    case 4:
        c += Load32(p);
        break;
    case 3:
        c += static_cast<uint64_t>(p[2]) << 16;
        [[fallthrough]];
    case 2:
        c += static_cast<uint64_t>(p[1]) << 8;
        [[fallthrough]];
    case 1:
        c += static_cast<uint64_t>(p[0]);
        break;
    // Reached for length 0 and for multiples of 16, such as 32 or 48.
    case 0:
        c += kSpookyConstant;
        d += kSpookyConstant;
    }
    ShortEnd(a, b, c, d);
    *hash1 = a;
    *hash2 = b;
}

void SpookyHash::Hash128(const void* bytes, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    if (length < kBufferSize)
    {
        Short(bytes, length, hash1, hash2);
        return;
    }

    uint64_t h[kNumVars];
    // The two seeds and the constant repeat through the state in groups of three.
    h[0] = h[3] = h[6] = h[9] = *hash1;
    h[1] = h[4] = h[7] = h[10] = *hash2;
    h[2] = h[5] = h[8] = h[11] = kSpookyConstant;

    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    // With length 200 this covers two blocks, 192 bytes, and leaves 8.
    const uint8_t* end = p + (length / kBlockSize) * kBlockSize;
    uint64_t block[kNumVars];
    for (; p < end; p += kBlockSize)
    {
        std::memcpy(block, p, kBlockSize);
        Mix(block, h);
    }

    size_t remainder = length - (end - static_cast<const uint8_t*>(bytes));
    uint8_t last[kBlockSize];
    std::memcpy(last, end, remainder);
    std::memset(last + remainder, 0, kBlockSize - remainder);
    // The remainder is at most 95, so the last byte is free and can hold it. Without it, zero
    // bytes at the end of the input would look the same as the padding. A remainder of 0 still
    // gives a final block of zeros.
    last[kBlockSize - 1] = static_cast<uint8_t>(remainder);
    std::memcpy(block, last, kBlockSize);
    End(block, h);

    *hash1 = h[0];
    *hash2 = h[1];
}

void ComputeHash128(const void* bytes, size_t length, uint64_t* seed1, uint64_t* seed2)
{
    SpookyHash::Hash128(bytes, length, seed1, seed2);
}
