/*
 * Formats printf-style text by writing it into a stack array and then building the requested
 * string type from the bytes. The variadic and va_list entry points share one template, so both
 * string types get the same cutting and failure behaviour.
 */
#include "Runtime/Foundation/Strings/StringFormat.h"

#include <cstdio>
#include <cstring>

namespace
{
template <class StringType> StringType FormatIntoBuffer(const char* format, va_list args)
{
    char buffer[kFormatStringBufferSize];
    int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    // A negative result means formatting failed, and the caller receives an empty string.
    if (written < 0)
        return StringType();
    // vsnprintf reports the length the full output would have had, so 12,000 must be clamped to
    // the 10,239 bytes actually stored.
    size_t length = static_cast<size_t>(written);
    if (length >= sizeof(buffer))
        length = sizeof(buffer) - 1;
    return StringType(buffer, length);
}
} // namespace

EngineString FormatStringV(const char* format, va_list args)
{
    return FormatIntoBuffer<EngineString>(format, args);
}

EngineString FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EngineString result = FormatIntoBuffer<EngineString>(format, args);
    va_end(args);
    return result;
}

ScratchString FormatScratchStringV(const char* format, va_list args)
{
    return FormatIntoBuffer<ScratchString>(format, args);
}

ScratchString FormatScratchString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ScratchString result = FormatIntoBuffer<ScratchString>(format, args);
    va_end(args);
    return result;
}

EngineString ConcatEngineString(const char* text, const EngineString& string)
{
    const size_t length = std::strlen(text);
    EngineString result;
    result.reserve(length + string.size());
    result.append(text, length);
    result.append(string.data(), string.size());
    return result;
}
