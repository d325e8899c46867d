#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"

// A W x H bit array over the corner points of an image's pixels: point (x, y)
// is bit (x + y*W) mod 32 of word (x + y*W) / 32. Points outside the lattice
// read as clear and writes to them are ignored.
class CornerLattice
{
public:
    CornerLattice() : m_Width(0), m_Height(0), m_Words(kMemDefault) {}

    // All points clear.
    void Resize(int width, int height);
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }

    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_Width && y < m_Height; }
    bool Get(int x, int y) const
    {
        if (!Contains(x, y))
            return false;
        size_t bit = BitIndex(x, y);
        return (m_Words[bit >> 5] >> (bit & 31)) & 1u;
    }
    void Set(int x, int y)
    {
        if (Contains(x, y))
            SetBit(BitIndex(x, y));
    }
    void Clear(int x, int y)
    {
        if (Contains(x, y))
        {
            size_t bit = BitIndex(x, y);
            m_Words[bit >> 5] &= ~(1u << (bit & 31));
        }
    }
    // Inverts the points (x, row) for lo <= x < hi.
    void InvertSpan(int row, int lo, int hi);

    void SetBit(size_t bit) { m_Words[bit >> 5] |= 1u << (bit & 31); }
    // Sets the points (x, row) for which isSet(x) holds, 0 <= x < width;
    // the other points of the row are left as they are.
    template <class Predicate> void SetRow(int row, Predicate isSet)
    {
        if (row < 0 || row >= m_Height)
            return;
        size_t bit = BitIndex(0, row);
        int x = 0;
        // Head bits up to the first word boundary, then whole words.
        for (; x < m_Width && (bit & 31) != 0; ++x, ++bit)
            if (isSet(x))
                SetBit(bit);
        for (; x + 32 <= m_Width; x += 32, bit += 32)
        {
            uint32_t word = 0;
            for (int k = 0; k < 32; ++k)
                word |= static_cast<uint32_t>(isSet(x + k)) << k;
            m_Words[bit >> 5] |= word;
        }
        for (; x < m_Width; ++x, ++bit)
            if (isSet(x))
                SetBit(bit);
    }
    // Index of the first set bit at or after bit `from`, or -1 when none is.
    int64_t FindFirstSet(size_t from) const;

    void CopyFrom(const CornerLattice& other);

private:
    size_t BitIndex(int x, int y) const { return static_cast<size_t>(x) + static_cast<size_t>(y) * m_Width; }

    int m_Width;
    int m_Height;
    dynamic_array<uint32_t> m_Words;
};
