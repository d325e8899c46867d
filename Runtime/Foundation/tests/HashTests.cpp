/*
 * Checks the CRC32, Murmur, Spooky and string hashes against fixed expected values, since a
 * silently changed hash would no longer match values computed earlier. VerificationCode reduces a
 * whole hash function to one 32-bit number, and the lambdas adapt each function to its signature
 * of key, length, seed and output bytes. Other tests compare a hash with itself or with a plain
 * reference over split, unaligned or chained input. The last one covers Hash128 as a value: its
 * zero default, text form and comparisons.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Foundation/Hashing/Hash128.h"
#include "Runtime/Foundation/Hashing/HashString32.h"
#include "Runtime/Foundation/Hashing/MurmurHash.h"
#include "Runtime/Foundation/Hashing/SpookyHash.h"

namespace
{
// The published verification procedure for hash functions: hash the keys
// {}, {0}, {0,1}, ... {0..254} with seed 256 - length, hash the concatenated
// results with seed 0, and read the first four bytes little-endian.
template <class HashFunction> uint32_t VerificationCode(size_t hashBytes, HashFunction hash)
{
    // Holds the growing key; hashes takes the 256 results side by side, hashBytes apart.
    uint8_t key[256] = {};
    std::vector<uint8_t> hashes(hashBytes * 256);
    for (int i = 0; i < 256; ++i)
    {
        key[i] = static_cast<uint8_t>(i);
        // Only the first i bytes are hashed, so the byte just stored first counts in the next
        // round. The seed falls from 256 for the empty key to 1 for the 255-byte key.
        hash(key, static_cast<size_t>(i), static_cast<uint32_t>(256 - i), &hashes[i * hashBytes]);
    }
    std::vector<uint8_t> final(hashBytes);
    hash(hashes.data(), hashes.size(), 0u, final.data());
    // The top byte is widened to unsigned before the shift, because a promoted int would be
    // shifted into its sign bit.
    return final[0] | (final[1] << 8) | (final[2] << 16) | (static_cast<uint32_t>(final[3]) << 24);
}
} // namespace

TEST(Hash, CRC32MatchesTheStandardCheckValues)
{
    const char* check = "123456789";
    EXPECT_EQ(CRC32End(CRC32Update(CRC32Begin(), check, 9)), 0xCBF43926u);
    EXPECT_EQ(CRC32End(CRC32Update(CRC32Begin(), "", 0)), 0u);

    const char* fox = "The quick brown fox jumps over the lazy dog";
    uint32_t crc = CRC32Begin();
    // The running value passes between updates without the final inversion, so cutting the text
    // after 10 bytes must give the same CRC as one pass.
    crc = CRC32Update(crc, fox, 10);
    crc = CRC32Update(crc, fox + 10, std::strlen(fox) - 10);
    EXPECT_EQ(CRC32End(crc), 0x414FA339u);

    // The constant form agrees, at compile time.
    static_assert(CRC32OfConstantText("123456789") == 0xCBF43926u);
    static_assert(CRC32OfConstantText("") == 0u);
    EXPECT_EQ(CRC32OfConstantText(fox), 0x414FA339u);
}

TEST(Hash, CRC32OfEveryLengthAndAlignmentMatchesTheBitwiseDefinition)
{
    uint8_t bytes[80];
    for (int i = 0; i < 80; ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    // Reference version: one bit at a time, least significant first, with the reflected polynomial
    // and inversion at both ends.
    auto bitwise = [](const uint8_t* data, size_t length)
    {
        uint32_t crc = 0xFFFFFFFFu;
        for (size_t i = 0; i < length; ++i)
        {
            crc ^= data[i];
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
        return crc ^ 0xFFFFFFFFu;
    };
    // Eight start offsets combined with every length that fits in the buffer exercise any
    // unaligned head, wide middle and short tail of a faster implementation.
    for (size_t offset = 0; offset < 8; ++offset)
        for (size_t length = 0; length + offset <= 80; ++length)
            ASSERT_EQ(CRC32End(CRC32Update(CRC32Begin(), bytes + offset, length)),
                      bitwise(bytes + offset, length))
                << "offset " << offset << " length " << length;
}

TEST(Hash, MurmurHashesMatchTheirPublishedVerificationCodes)
{
    uint32_t code64 = VerificationCode(8,
                                       [](const void* key, size_t length, uint32_t seed, uint8_t* out)
                                       {
                                           uint64_t hash = MurmurHash64A(key, length, seed);
                                           std::memcpy(out, &hash, 8);
                                       });
    EXPECT_EQ(code64, 0x1F0D3804u);

    uint32_t code2A = VerificationCode(4,
                                       [](const void* key, size_t length, uint32_t seed, uint8_t* out)
                                       {
                                           uint32_t hash = MurmurHash2A(key, length, seed);
                                           std::memcpy(out, &hash, 4);
                                       });
    EXPECT_EQ(code2A, 0x7FBD4396u);
}

TEST(Hash, MurmurHashReadsUnalignedInput)
{
    alignas(8) uint8_t buffer[40];
    for (int i = 0; i < 40; ++i)
        buffer[i] = static_cast<uint8_t>(i * 7);
    uint8_t shifted[41];
    std::memcpy(shifted + 1, buffer, 40);
    // A length of 37 leaves a tail in both functions: 4 blocks of 8 plus 5 bytes, and 9 words of 4
    // plus 1 byte.
    EXPECT_EQ(MurmurHash64A(shifted + 1, 37, 99), MurmurHash64A(buffer, 37, 99));
    EXPECT_EQ(MurmurHash2A(shifted + 1, 37, 99), MurmurHash2A(buffer, 37, 99));
}

TEST(Hash, SpookyHashMatchesPublishedVectors)
{
    // The reference test's buffer: byte i holds i + 128, hashed with zero seeds
    // over lengths 0 to 7; the low 32 bits of the first word.
    uint8_t buffer[8];
    for (int i = 0; i < 8; ++i)
        buffer[i] = static_cast<uint8_t>(i + 128);
    const uint32_t expected[8] = {0x6BF50919, 0x70DE1D26, 0xA2B37298, 0x35BC5FBF,
                                  0x8223B279, 0x5BCB315E, 0x53FE88A1, 0xF9F1A233};
    for (size_t length = 0; length < 8; ++length)
    {
        uint64_t seed1 = 0, seed2 = 0;
        // The two seeds are read as input and overwritten with the 128-bit result, so they must be
        // reset for each length.
        ComputeHash128(buffer, length, &seed1, &seed2);
        EXPECT_EQ(static_cast<uint32_t>(seed1), expected[length]) << "length " << length;
    }

    // The verification code covers both the short form and, through its
    // 4096-byte final step, the long form.
    uint32_t code = VerificationCode(16,
                                     [](const void* key, size_t length, uint32_t seed, uint8_t* out)
                                     {
                                         // Both halves start from the same seed. With 16-byte
                                         // results the final step hashes 16 * 256 = 4096 bytes.
                                         uint64_t hash1 = seed, hash2 = seed;
                                         SpookyHash::Hash128(key, length, &hash1, &hash2);
                                         std::memcpy(out, &hash1, 8);
                                         std::memcpy(out + 8, &hash2, 8);
                                     });
    EXPECT_EQ(code, 0x893CFCBEu);
}

TEST(Hash, SpookyHashChainsThroughItsSeeds)
{
    const char* text = "chained";
    uint64_t a1 = 0, a2 = 0;
    ComputeHash128(text, 7, &a1, &a2);
    // Feeding the first result back in as seeds must change the output, and c1 and c2 below repeat
    // the same two steps in place.
    uint64_t b1 = a1, b2 = a2;
    ComputeHash128(text, 7, &b1, &b2);
    EXPECT_FALSE(a1 == b1 && a2 == b2);

    uint64_t c1 = 0, c2 = 0;
    ComputeHash128(text, 7, &c1, &c2);
    ComputeHash128(text, 7, &c1, &c2);
    EXPECT_EQ(c1, b1);
    EXPECT_EQ(c2, b2);
}

TEST(Hash, HashString32SignExtendsHighBytes)
{
    EXPECT_EQ(HashString32(""), 0x5902879Eu);
    EXPECT_EQ(HashString32("Horizontal"), 0xF9FFCCC3u);
    // Both bytes are above 0x7F, so hashing them as unsigned values would change the result.
    EXPECT_EQ(HashString32("\xC3\xA9"), 0x4ACA278Eu);
}

TEST(Hash, Hash128IsZeroAtFirstAndPrintsBytesInMemoryOrder)
{
    Hash128 hash;
    EXPECT_EQ(hash.u64[0], 0u);
    EXPECT_EQ(hash.u64[1], 0u);
    EXPECT_EQ(Hash128ToString(hash), "00000000000000000000000000000000");

    const uint8_t bytes[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                               0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xFF};
    std::memcpy(hash.u64, bytes, 16);
    // The digits follow the bytes in memory; printing each 64-bit word as a number would reverse
    // them on a little-endian machine.
    EXPECT_EQ(Hash128ToString(hash), "0123456789abcdef00112233445566ff");

    Hash128 other = hash;
    EXPECT_TRUE(other == hash);
    // Only the second word differs, so comparisons that looked at the first word alone would fail
    // here.
    other.u64[1] ^= 1;
    EXPECT_TRUE(other != hash);
    EXPECT_TRUE(hash < other || other < hash);
}
