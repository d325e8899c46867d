#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"

// An array of quantised numbers stored at a chosen number of bits each, in
// one continuous stream: stream bit k is bit (k mod 8) of byte k / 8, every
// value least significant bit first. Three forms share the layout:
// floats between m_Start and m_Start + m_Range (PackedBitVector), unsigned
// integers (PackedIntVector) and unit quaternions at 32 bits each
// (PackedQuatVector). A store expects an empty vector.
//
// Stored vectors are outside input: the loads check that the data holds the
// items asked for (IsConsistent) and write nothing when it does not.
class PackedBitVector
{
public:
    static constexpr int kMaxBitSize = 32;

    explicit PackedBitVector(MemoryLabel label = kMemDefault) : m_Data(label) {}

    // Range form. Chunk c starts at byte c x strideBytes of the source and
    // holds itemsPerChunk consecutive floats. With `adjust`, the bit size
    // grows or shrinks by ceil(log2(range)).
    void StoreFloats(const float* source, uint32_t itemsPerChunk, uint32_t strideBytes, uint32_t chunkCount,
                     int bitSize, bool adjust);
    // chunkCount -1 decodes every item from firstItem on. False (nothing
    // written) when the vector's data does not hold the items asked for.
    bool LoadFloats(float* destination, uint32_t itemsPerChunk, uint32_t strideBytes, uint32_t firstItem = 0,
                    int32_t chunkCount = -1) const;

    // Integer form, at the least bit size that holds the largest value.
    void StoreInts(const uint32_t* values, int32_t count);
    void StoreInts(const uint16_t* values, int32_t count);
    // Writes all m_NumItems values; false (nothing written) when the data
    // does not hold them.
    bool LoadInts(uint32_t* destination) const;
    bool LoadInts(uint16_t* destination) const;

    // Rotation form: (x, y, z, w) quaternions, 32 bits each.
    void StoreRotations(const float* quaternions, int32_t count);
    bool LoadRotations(float* destination) const;

    // Every item lies within the data (m_BitSize at most 32; 32 bits per
    // rotation when `rotations`).
    bool IsConsistent(bool rotations = false) const;
    void Clear();

    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    dynamic_array<uint8_t> m_Data;
    uint8_t m_BitSize = 0;

    static const char* GetTypeString() { return "PackedBitVector"; }
    // The range form's serialized form.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

protected:
    template <class T> void StoreIntegers(const T* values, int32_t count);
    template <class T> bool LoadIntegers(T* destination) const;
};

// The integer form: m_NumItems, m_Data, m_BitSize.
class PackedIntVector : public PackedBitVector
{
public:
    using PackedBitVector::PackedBitVector;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The rotation form: m_NumItems, m_Data (transferred by the clip's code).
class PackedQuatVector : public PackedBitVector
{
public:
    using PackedBitVector::PackedBitVector;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Bytes a vector of `items` items of `bits` bits needs (64-bit, so forged
// counts cannot wrap).
inline uint64_t PackedByteCount(uint64_t items, uint32_t bits)
{
    return (items * bits + 7) / 8;
}
