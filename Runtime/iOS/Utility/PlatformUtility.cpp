/*
 * Gives the platform layer its SHA-1 text and its checked string conversions. Each conversion runs
 * the whole input through IsValidUTF8 and answers an empty string on failure, so no partly
 * converted text gets out.
 */
#include "Runtime/iOS/Utility/PlatformUtility.h"

#include "Runtime/Files/DownloadCache/SHA1.h"

#include <cstdint>
#include <cstring>

std::string SHA1HexDigest(const void* bytes, size_t length)
{
    return ComputeSHA1Hex(bytes, length);
}

bool IsValidUTF8(const char* bytes, size_t length)
{
    const auto* text = reinterpret_cast<const uint8_t*>(bytes);
    size_t i = 0;
    while (i < length)
    {
        const uint8_t lead = text[i];
        size_t extra = 0;
        uint32_t codePoint = 0;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        // C0 and C1 could begin only overlong forms, and leads from F5 on lie past the last code
        // point, so both are refused here along with stray continuation bytes.
        if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1, codePoint = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF)
            extra = 2, codePoint = lead & 0x0F;
        else if (lead >= 0xF0 && lead <= 0xF4)
            extra = 3, codePoint = lead & 0x07;
        else
            return false;
        // The remaining length includes the lead byte, so a sequence needs extra + 1 bytes. This
        // keeps the loop below from reading past the end.
        if (length - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            const uint8_t next = text[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            // Each byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values beyond the last code point.
        if ((extra == 2 && codePoint < 0x800) || (extra == 3 && codePoint < 0x10000) ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
            return false;
        i += extra + 1;
    }
    return true;
}

std::string UTF8ToNSString(const char* text)
{
    if (text == nullptr)
        return std::string();
    const size_t length = std::strlen(text);
    return IsValidUTF8(text, length) ? std::string(text, length) : std::string();
}

std::string UTF8ToNSString(const EngineString& text)
{
    return IsValidUTF8(text.c_str(), text.size()) ? std::string(text.c_str(), text.size()) : std::string();
}

EngineString NSStringToUTF8(const std::string& text)
{
    return IsValidUTF8(text.data(), text.size()) ? EngineString(text.c_str()) : EngineString();
}
