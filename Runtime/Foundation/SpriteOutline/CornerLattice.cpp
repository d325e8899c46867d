/*
 * Sizes, inverts, searches and copies a bit array stored row after row without padding, so a row
 * may start in the middle of a word.
 */
#include "Runtime/Foundation/SpriteOutline/CornerLattice.h"

#include <algorithm>

void CornerLattice::Resize(int width, int height)
{
    m_Width = std::max(width, 0);
    m_Height = std::max(height, 0);
    size_t bits = static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height);
    m_Words.clear();
    // Rounds up to whole words: 33 points take 2.
    m_Words.resize_fill((bits + 31) / 32, 0u);
}

void CornerLattice::InvertSpan(int row, int lo, int hi)
{
    if (row < 0 || row >= m_Height)
        return;
    lo = std::max(lo, 0);
    hi = std::min(hi, m_Width);
    if (lo >= hi)
        return;
    size_t begin = BitIndex(lo, row);
    size_t end = BitIndex(hi - 1, row) + 1;
    size_t firstWord = begin >> 5;
    size_t lastWord = (end - 1) >> 5;
    // The masks cover the span's bits in its first and last word. Bits 30 to 34 give 0xC0000000 in
    // word 0 and 0x7 in word 1.
    uint32_t firstMask = ~0u << (begin & 31);
    uint32_t lastMask = ~0u >> (31 - ((end - 1) & 31));
    if (firstWord == lastWord)
    {
        m_Words[firstWord] ^= firstMask & lastMask;
        return;
    }
    m_Words[firstWord] ^= firstMask;
    for (size_t w = firstWord + 1; w < lastWord; ++w)
        m_Words[w] = ~m_Words[w];
    m_Words[lastWord] ^= lastMask;
}

int64_t CornerLattice::FindFirstSet(size_t from) const
{
    size_t bits = static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height);
    if (from >= bits)
        return -1;
    size_t word = from >> 5;
    // Drops the bits before from in the first word.
    uint32_t current = m_Words[word] & (~0u << (from & 31));
    while (current == 0)
    {
        if (++word >= m_Words.size())
            return -1;
        current = m_Words[word];
    }
    // current is non-zero here, which __builtin_ctz requires.
    size_t bit = (word << 5) + static_cast<size_t>(__builtin_ctz(current));
    // Guards against padding bits past the last point.
    return bit < bits ? static_cast<int64_t>(bit) : -1;
}

void CornerLattice::CopyFrom(const CornerLattice& other)
{
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    m_Words.assign(other.m_Words.begin(), other.m_Words.end());
}
