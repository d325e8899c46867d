#pragma once

#include <cstddef>
#include <cstring>

// Fixed-buffer text helpers of the file-system handlers.
namespace filepath
{
inline void ToLowerInPlace(char* text)
{
    for (; *text; ++text)
        if (*text >= 'A' && *text <= 'Z')
            *text = static_cast<char>(*text - 'A' + 'a');
}

// Copies at most capacity - 1 bytes and terminates; returns whether all of source fit.
inline bool CopyPathText(char* destination, size_t capacity, const char* source)
{
    size_t length = strnlen(source, capacity);
    bool fits = length < capacity;
    if (!fits)
        length = capacity - 1;
    memcpy(destination, source, length);
    destination[length] = 0;
    return fits;
}
} // namespace filepath
