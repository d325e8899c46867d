/*
 * Packs floats, unsigned integers and unit quaternions into a contiguous bit stream and reads them
 * back. Floats become codes between a stored minimum and range, integers use the narrowest width
 * that fits the largest value, and rotations take 32 bits each. The store functions go through
 * WriteBits, which fills bytes from the low bit up, and the loads read the same order. Each load
 * checks first that the data holds the stated items and returns false without writing otherwise. A
 * bit size of 0 is valid and means that no bytes are stored.
 */
#include "Runtime/Meshes/Compression/PackedBitVector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
// Appends `bits` bits of `value` at stream bit `position` (the bytes start zeroed).
inline void WriteBits(uint8_t* data, uint64_t position, uint32_t value, int bits)
{
    // The low bits of the value go first. Four bits at position 6 put their low two into bits 6
    // and 7 of the first byte and the other two into bits 0 and 1 of the next. Bytes are combined
    // with OR, which is why they have to start at zero.
    uint64_t byte = position >> 3;
    int bit = static_cast<int>(position & 7);
    int done = 0;
    while (done < bits)
    {
        const int take = std::min(8 - bit, bits - done);
        const uint32_t mask = (1u << take) - 1u;
        data[byte] |= static_cast<uint8_t>(((value >> done) & mask) << bit);
        done += take;
        bit = 0;
        ++byte;
    }
}

// Reads `bits` (0 to 32) bits at stream bit `position`; the caller keeps the
// field inside `size` bytes. Reads eight bytes at once where they lie within
// the data.
inline uint32_t ReadBits(const uint8_t* data, uint64_t size, uint64_t position, int bits)
{
    // With no bits to read, the data may be empty, so nothing is touched.
    if (bits == 0)
        return 0;
    const uint64_t byte = position >> 3;
    const int shift = static_cast<int>(position & 7);
    uint64_t window = 0;
    // A field starts at most 7 bits into its byte and is at most 32 bits long, so it spans no more
    // than 39 bits and always fits the 64-bit window.
    if (byte + 8 <= size)
    {
        std::memcpy(&window, data + byte, 8);
    }
    else
    {
        // Near the end of the data the window is built from the bytes that are left, lowest first.
        // This is the order the eight-byte copy gives on a little-endian machine.
        const uint64_t available = size - byte;
        for (uint64_t i = 0; i < available; ++i)
            window |= uint64_t(data[byte + i]) << (8 * i);
    }
    return static_cast<uint32_t>((window >> shift) & ((uint64_t(1) << bits) - 1));
}

inline uint32_t MaxCode(int bits)
{
    // The shift is done in 64 bits because shifting a 32-bit value by 32 is undefined. For 32 bits
    // the result is 0xFFFFFFFF.
    return static_cast<uint32_t>((uint64_t(1) << bits) - 1);
}
} // namespace

void PackedBitVector::Clear()
{
    m_NumItems = 0;
    m_Range = 0.0f;
    m_Start = 0.0f;
    m_Data.clear();
    m_BitSize = 0;
}

bool PackedBitVector::IsConsistent(bool rotations) const
{
    // Rotations have a fixed size of four bytes and leave m_BitSize at 0, so the general formula
    // would not notice missing data.
    if (rotations)
        return m_Data.size() >= uint64_t(m_NumItems) * 4;
    return m_BitSize <= kMaxBitSize && m_Data.size() >= PackedByteCount(m_NumItems, m_BitSize);
}

void PackedBitVector::StoreFloats(const float* source, uint32_t itemsPerChunk, uint32_t strideBytes,
                                  uint32_t chunkCount, int bitSize, bool adjust)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(source);
    // The first pass finds the range over all components together: x, y and z of a position share
    // one minimum and one scale.
    float minimum = std::numeric_limits<float>::infinity();
    float maximum = -std::numeric_limits<float>::infinity();
    for (uint32_t c = 0; c < chunkCount; ++c)
    {
        const float* chunk = reinterpret_cast<const float*>(bytes + size_t(c) * strideBytes);
        for (uint32_t i = 0; i < itemsPerChunk; ++i)
        {
            minimum = std::min(minimum, chunk[i]);
            maximum = std::max(maximum, chunk[i]);
        }
    }
    m_Range = maximum - minimum;
    // Keeps the step size roughly constant instead of the number of steps. A range of 4 adds 2
    // bits, so 10 becomes 12 and the step stays near 1/1024; a range of 0.25 takes 2 away.
    if (adjust && m_Range > 0.0f)
        bitSize += static_cast<int>(std::ceil(std::log2(m_Range)));
    bitSize = std::clamp(bitSize, 0, kMaxBitSize);
    // When all items are equal, the minimum alone describes them and the stream stays empty.
    if (minimum == maximum)
        bitSize = 0;

    m_Start = minimum;
    m_NumItems = itemsPerChunk * chunkCount;
    m_BitSize = static_cast<uint8_t>(bitSize);
    m_Data.resize_fill(static_cast<size_t>(PackedByteCount(m_NumItems, m_BitSize)), 0);
    if (bitSize == 0)
        return;

    const float scale = m_Range > 0.0f ? 1.0f / m_Range : 0.0f;
    const float maxCode = static_cast<float>(MaxCode(bitSize));
    uint64_t position = 0;
    for (uint32_t c = 0; c < chunkCount; ++c)
    {
        const float* chunk = reinterpret_cast<const float*>(bytes + size_t(c) * strideBytes);
        for (uint32_t i = 0; i < itemsPerChunk; ++i)
        {
            // Maps the value to 0 to 1 within the range; the added half makes the later cast round
            // to nearest. With 8 bits and a range of -1 to 1, the value 0 gives t = 0.5, scaled =
            // 128 and code 128, which loads as about 0.004.
            const float t = std::clamp((chunk[i] - m_Start) * scale, 0.0f, 1.0f);
            const float scaled = maxCode * t + 0.5f;
            // Above 24 bits the largest code rounds up to 2^bits in single
            // precision, which would wrap to 0 in the field: keep it at the top.
            const uint64_t code = std::min<uint64_t>(static_cast<uint64_t>(scaled), MaxCode(bitSize));
            WriteBits(m_Data.data(), position, static_cast<uint32_t>(code), bitSize);
            position += bitSize;
        }
    }
}

bool PackedBitVector::LoadFloats(float* destination, uint32_t itemsPerChunk, uint32_t strideBytes,
                                 uint32_t firstItem, int32_t chunkCount) const
{
    // A negative count means as many whole chunks as remain. With 10 items, a first item of 4 and
    // 3 items per chunk, that is 2.
    if (chunkCount < 0)
        chunkCount =
            itemsPerChunk == 0
                ? 0
                : static_cast<int32_t>((m_NumItems - std::min(firstItem, m_NumItems)) / itemsPerChunk);
    // Computed in 64 bits so that a large request cannot wrap below m_NumItems, and tested before
    // the first write, so a refused load leaves the destination unchanged.
    const uint64_t lastItem = uint64_t(firstItem) + uint64_t(chunkCount) * itemsPerChunk;
    if (!IsConsistent() || lastItem > m_NumItems)
        return false;

    const int bits = m_BitSize;
    const double step = bits == 0 ? double(m_Range) : double(m_Range) / double(MaxCode(bits));
    const double start = m_Start;
    uint8_t* out = reinterpret_cast<uint8_t*>(destination);
    if (bits == 0)
    {
        // No codes are stored at this width, so each item is the stored minimum.
        const float value = static_cast<float>(start);
        for (int32_t c = 0; c < chunkCount; ++c)
        {
            // The stride counts bytes between chunk starts. This lets a load fill one channel of
            // interleaved vertices and leave the bytes between chunks alone.
            float* chunk = reinterpret_cast<float*>(out + size_t(c) * strideBytes);
            for (uint32_t i = 0; i < itemsPerChunk; ++i)
                chunk[i] = value;
        }
        return true;
    }
    const uint8_t* data = m_Data.data();
    const uint64_t size = m_Data.size();
    const uint64_t mask = (uint64_t(1) << bits) - 1;
    uint64_t position = uint64_t(firstItem) * bits;
    for (int32_t c = 0; c < chunkCount; ++c)
    {
        float* chunk = reinterpret_cast<float*>(out + size_t(c) * strideBytes);
        for (uint32_t i = 0; i < itemsPerChunk; ++i, position += bits)
        {
            const uint64_t byte = position >> 3;
            uint32_t code;
            // The common case reads its window inline, and only the fields near the end of the
            // data go through ReadBits, which does not read past it.
            if (byte + 8 <= size)
            {
                uint64_t window;
                std::memcpy(&window, data + byte, 8);
                code = static_cast<uint32_t>((window >> (position & 7)) & mask);
            }
            else
            {
                code = ReadBits(data, size, position, bits);
            }
            // Evaluated in double and narrowed once at the end, since codes above 24 bits do not
            // fit a float exactly.
            chunk[i] = static_cast<float>(step * code + start);
        }
    }
    return true;
}

template <class T> void PackedBitVector::StoreIntegers(const T* values, int32_t count)
{
    // The largest value sets the width for every item. A largest value of 5 needs 3 bits; if all
    // are 0 the width is 0 and no data is stored, so a single large value makes the whole vector
    // bigger.
    uint32_t largest = 0;
    for (int32_t i = 0; i < count; ++i)
        largest = std::max<uint32_t>(largest, values[i]);
    int bits = 0;
    while (bits < 32 && (largest >> bits) != 0)
        ++bits;
    m_NumItems = count > 0 ? static_cast<uint32_t>(count) : 0;
    m_BitSize = static_cast<uint8_t>(count > 0 ? bits : 0);
    m_Data.resize_fill(static_cast<size_t>(PackedByteCount(m_NumItems, m_BitSize)), 0);
    uint64_t position = 0;
    for (uint32_t i = 0; i < m_NumItems && bits != 0; ++i, position += bits)
        WriteBits(m_Data.data(), position, static_cast<uint32_t>(values[i]) & MaxCode(bits), bits);
}

template <class T> bool PackedBitVector::LoadIntegers(T* destination) const
{
    if (!IsConsistent())
        return false;
    const int bits = m_BitSize;
    const uint8_t* data = m_Data.data();
    const uint64_t size = m_Data.size();
    uint64_t position = 0;
    // The destination needs room for m_NumItems values. At width 0, ReadBits returns 0 for each,
    // which restores a list of zeros from its count alone.
    for (uint32_t i = 0; i < m_NumItems; ++i, position += bits)
        destination[i] = static_cast<T>(ReadBits(data, size, position, bits));
    return true;
}

void PackedBitVector::StoreInts(const uint32_t* values, int32_t count)
{
    StoreIntegers(values, count);
}
void PackedBitVector::StoreInts(const uint16_t* values, int32_t count)
{
    StoreIntegers(values, count);
}
bool PackedBitVector::LoadInts(uint32_t* destination) const
{
    return LoadIntegers(destination);
}
bool PackedBitVector::LoadInts(uint16_t* destination) const
{
    return LoadIntegers(destination);
}

void PackedBitVector::StoreRotations(const float* quaternions, int32_t count)
{
    // Each rotation is a 3-bit header and three components of 9, 10 and 10 bits, 32 in all. The
    // largest component is left out, because unit length gives its size back and the header keeps
    // its index and sign.
    m_NumItems = count > 0 ? static_cast<uint32_t>(count) : 0;
    m_BitSize = 0;
    m_Data.resize_fill(size_t(m_NumItems) * 4, 0);
    uint64_t position = 0;
    for (uint32_t q = 0; q < m_NumItems; ++q)
    {
        const float* v = quaternions + size_t(q) * 4;
        int largest = 0;
        // The strict comparison keeps the lowest index when components tie.
        for (int j = 1; j < 4; ++j)
            if (std::fabs(v[j]) > std::fabs(v[largest]))
                largest = j;
        const uint32_t sign = v[largest] < 0.0f ? 1u : 0u;
        WriteBits(m_Data.data(), position, static_cast<uint32_t>(largest) + 4u * sign, 3);
        position += 3;
        for (int j = 0; j < 4; ++j)
        {
            if (j == largest)
                continue;
            // The component after the left-out one, wrapping from 3 to 0, gets 9 bits.
            // LoadRotations repeats this choice, so the two must change together.
            const int width = j == (largest + 1) % 4 ? 9 : 10;
            // Maps -1 to 1 onto 0 to 1. For the quaternion 0, 0, 0, 1 the header is 3, component 0
            // gets code 255 of 511, and components 1 and 2 get 511 of 1023.
            const float t = std::clamp((v[j] + 1.0f) * 0.5f, 0.0f, 1.0f);
            const uint32_t code = static_cast<uint32_t>(static_cast<float>(MaxCode(width)) * t);
            WriteBits(m_Data.data(), position, code, width);
            position += width;
        }
    }
}

bool PackedBitVector::LoadRotations(float* destination) const
{
    if (!IsConsistent(true))
        return false;
    const uint8_t* data = m_Data.data();
    const uint64_t size = m_Data.size();
    for (uint32_t q = 0; q < m_NumItems; ++q)
    {
        // Rotations are 32 bits each, so every one starts on a four-byte boundary and can be found
        // without reading those before it.
        uint64_t position = uint64_t(q) * 32;
        const uint32_t header = ReadBits(data, size, position, 3);
        position += 3;
        const int largest = static_cast<int>(header & 3);
        float* out = destination + size_t(q) * 4;
        float sum = 0.0f;
        for (int j = 0; j < 4; ++j)
        {
            if (j == largest)
                continue;
            const int width = j == (largest + 1) % 4 ? 9 : 10;
            const uint32_t code = ReadBits(data, size, position, width);
            position += width;
            // Inverts the mapping: code 255 at 9 bits gives 255 / 255.5 - 1, about -0.002.
            const float value = static_cast<float>(code / (double(MaxCode(width)) * 0.5) - 1.0);
            out[j] = value;
            sum += value * value;
        }
        // The left-out component follows from the squares of the other three adding up to 1 with
        // it. Header bit 2 restores its sign.
        const float last = std::sqrt(1.0f - sum);
        out[largest] = (header & 4) != 0 ? -last : last;
    }
    return true;
}

template <class TransferFunction> void PackedBitVector::Transfer(TransferFunction& transfer)
{
    // The vector holds plain numbers and no object references, so a remapping pass has nothing to
    // visit.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemap>)
        return;
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Range, "m_Range");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_Data, "m_Data");
    // The data is a run of bytes of any length and m_BitSize is a single byte, so each is followed
    // by an alignment step.
    transfer.Align();
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
}

template <class TransferFunction> void PackedIntVector::Transfer(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, PPtrRemap>)
        return;
    // Range and start are left out because the integer functions neither set nor use them.
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
}

template <class TransferFunction> void PackedQuatVector::Transfer(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, PPtrRemap>)
        return;
    // The bit size is left out as well: a rotation takes 32 bits in every case, so the count alone
    // describes the data.
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
}

ORVEX_INSTANTIATE_TRANSFER(PackedBitVector);
ORVEX_INSTANTIATE_TRANSFER(PackedIntVector);
ORVEX_INSTANTIATE_TRANSFER(PackedQuatVector);
