#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The 8-byte word in front of every block that the heaps take straight from
// the system: (requested size << 1) | padded. When the block had to be padded
// for its alignment, the padding is filled with 0xAA and its length sits in
// the 4 bytes right before the word.
struct AllocationHeader
{
    static constexpr size_t kHeaderSize = 8;
    static constexpr uint8_t kPaddingFill = 0xAA;

    static size_t RawSize(size_t size, size_t alignment) { return size + alignment - 1 + kHeaderSize; }

    static size_t PaddingFor(const void* raw, size_t alignment)
    {
        return (alignment - 1) & (0 - reinterpret_cast<uintptr_t>(raw) - kHeaderSize);
    }

    // Writes the header into a raw block of RawSize bytes; returns the user pointer.
    static void* Write(void* raw, size_t size, size_t alignment)
    {
        const size_t padding = PaddingFor(raw, alignment);
        char* header = static_cast<char*>(raw) + padding;
        const uint64_t word = (static_cast<uint64_t>(size) << 1) | (padding > 0 ? 1u : 0u);
        if (padding > 0)
        {
            memset(raw, kPaddingFill, padding);
            const uint32_t length = static_cast<uint32_t>(padding);
            memcpy(header - sizeof(length), &length, sizeof(length));
        }
        memcpy(header, &word, sizeof(word));
        return header + kHeaderSize;
    }

    static uint64_t Word(const void* user)
    {
        uint64_t word;
        memcpy(&word, static_cast<const char*>(user) - kHeaderSize, sizeof(word));
        return word;
    }
    static size_t Size(const void* user) { return static_cast<size_t>(Word(user) >> 1); }
    static size_t Padding(const void* user)
    {
        if ((Word(user) & 1u) == 0)
            return 0;
        uint32_t length;
        memcpy(&length, static_cast<const char*>(user) - kHeaderSize - sizeof(length), sizeof(length));
        return length;
    }
    static void* Raw(const void* user)
    {
        return const_cast<char*>(static_cast<const char*>(user)) - kHeaderSize - Padding(user);
    }
};
