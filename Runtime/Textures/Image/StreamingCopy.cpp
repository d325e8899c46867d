#include "Runtime/Textures/Image/StreamingCopy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{
#if defined(__x86_64__)
constexpr size_t kLine = 64;

// Whole lines from a line-aligned destination.
__attribute__((target("avx2"))) void StreamLinesAvx2(uint8_t* destination, const uint8_t* source, size_t lines)
{
    for (size_t i = 0; i < lines; ++i, destination += kLine, source += kLine)
    {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 32));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(destination), low);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(destination + 32), high);
    }
}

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
        _mm_sfence();
    }
    std::memcpy(to + lines * kLine, from + lines * kLine, size - lines * kLine);
#else
    std::memcpy(destination, source, size);
#endif
}

void StreamingCopy(void* destination, const void* source, size_t size)
{
    if (size >= kStreamingCopyMinBytes)
        StreamingStore(destination, source, size);
    else if (size != 0)
        std::memcpy(destination, source, size);
}
