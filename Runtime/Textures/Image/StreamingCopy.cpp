/*
 * Copies large blocks with non-temporal stores, cut into parts that can run on several threads.
 * StreamingCopy leaves small sizes to memcpy and hands the rest to FillFreshMemoryInParts with
 * CopyPart as the callback; CopyPart works out its byte range and passes it to StreamingStore.
 * That function copies the partial lines at the ends with memcpy and the whole lines with AVX2 or
 * SSE2. The parts share one CopyParts, which they only read.
 */
#include "Runtime/Textures/Image/StreamingCopy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Runtime/Textures/Image/FreshMemoryParts.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{
constexpr size_t kLine = 64;

#if defined(__x86_64__)
// Whole lines from a line-aligned destination.
__attribute__((target("avx2"))) void StreamLinesAvx2(uint8_t* destination, const uint8_t* source,
                                                     size_t lines)
{
    for (size_t i = 0; i < lines; ++i, destination += kLine, source += kLine)
    {
        // The source may have any alignment, hence the unaligned loads; the stream stores fault
        // unless the destination is 32-byte aligned.
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 32));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(destination), low);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(destination + 32), high);
    }
}

// SSE2 belongs to the x86-64 baseline, so this version needs no processor check.
void StreamLinesSse2(uint8_t* destination, const uint8_t* source, size_t lines)
{
    for (size_t i = 0; i < lines; ++i, destination += kLine, source += kLine)
        for (size_t part = 0; part < kLine; part += 16)
            _mm_stream_si128(reinterpret_cast<__m128i*>(destination + part),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + part)));
}

bool HasAvx2()
{
    static const bool s_Avx2 = __builtin_cpu_supports("avx2");
    return s_Avx2;
}
#endif
} // namespace

void StreamingStore(void* destination, const void* source, size_t size)
{
    if (size == 0)
        return;
#if defined(__x86_64__)
    auto* to = static_cast<uint8_t*>(destination);
    const auto* from = static_cast<const uint8_t*>(source);
    // The partial lines at both ends go through the cache.
    const size_t head = std::min((kLine - reinterpret_cast<uintptr_t>(to) % kLine) % kLine, size);
    // For a destination 10 bytes into a line and a size of 200, head is 54, two whole lines follow
    // and 18 bytes remain for the last memcpy. The outer modulo turns an aligned destination into
    // a head of 0.
    std::memcpy(to, from, head);
    to += head;
    from += head;
    size -= head;
    const size_t lines = size / kLine;
    if (lines != 0)
    {
        if (HasAvx2())
            StreamLinesAvx2(to, from, lines);
        else
            StreamLinesSse2(to, from, lines);
        // Streaming stores are weakly ordered. The fence makes them visible before any later
        // store, such as one that tells another thread this part is done.
        _mm_sfence();
    }
    std::memcpy(to + lines * kLine, from + lines * kLine, size - lines * kLine);
#else
    std::memcpy(destination, source, size);
#endif
}

namespace
{
struct CopyParts
{
    uint8_t* destination;
    const uint8_t* source;
    size_t size;
};

// Where part `part` of `parts` starts: on a cache line of the destination, so
// no line is written by two threads.
size_t CopyPartStart(const CopyParts& copy, int part, int parts)
{
    if (part == 0)
        return 0;
    if (part == parts)
        return copy.size;
    const uintptr_t start = reinterpret_cast<uintptr_t>(copy.destination);
    // The address is rounded up, not the offset: with start 4112 and a raw offset of 1000, 5112
    // becomes 5120 and the part starts at offset 1008.
    const uintptr_t boundary =
        (start + FreshMemoryPartStart(copy.size, part, parts) + kLine - 1) / kLine * kLine;
    // Rounding up can pass the end of the copy; the clamp then leaves an empty part, which
    // StreamingStore skips.
    return std::min<size_t>(boundary - start, copy.size);
}

void CopyPart(void* userData, int part, int parts)
{
    const CopyParts& copy = *static_cast<const CopyParts*>(userData);
    const size_t begin = CopyPartStart(copy, part, parts);
    // The end comes from the same function as the next part's begin, so neighbouring parts meet
    // without gap or overlap.
    const size_t end = CopyPartStart(copy, part + 1, parts);
    StreamingStore(copy.destination + begin, copy.source + begin, end - begin);
}
} // namespace

void StreamingCopy(void* destination, const void* source, size_t size)
{
    if (size >= kStreamingCopyMinBytes)
    {
        // Lives on this stack frame, so the call below must not return before the last part has
        // finished.
        CopyParts copy = {static_cast<uint8_t*>(destination), static_cast<const uint8_t*>(source), size};
        FillFreshMemoryInParts(size, &CopyPart, &copy);
    }
    else if (size != 0)
        std::memcpy(destination, source, size);
}
