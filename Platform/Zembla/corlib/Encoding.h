#pragma once

// System.Text.Encoding: the two text encodings the engine API needs, UTF-8
// (code page 65001) and 7-bit ASCII (code page 20127), told apart by their
// code page.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"

namespace zembla
{
class Encoding final : public Object
{
    ZEMBLA_CLASS(Encoding, Object)
public:
    static constexpr int32_t kUtf8CodePage = 65001;
    static constexpr int32_t kAsciiCodePage = 20127;

    static Ref<Encoding> get_UTF8();
    static Ref<Encoding> get_ASCII();
    // By web name or alias, ignoring case ("utf-8", "utf8", "us-ascii",
    // "ascii"); any other name raises ArgumentException.
    static Ref<Encoding> GetEncoding(Ref<String> name);

    // A null text raises NullReferenceException. Lone surrogates become
    // U+FFFD in UTF-8; ASCII writes '?' for every unit above 127.
    Ref<Array<uint8_t>> GetBytes(Ref<String> text);
    // A null array raises NullReferenceException. Invalid UTF-8 becomes U+FFFD;
    // ASCII reads bytes above 127 as '?'.
    Ref<String> GetString(Ref<Array<uint8_t>> bytes);
    Ref<String> get_WebName();
    int32_t get_CodePage() { return m_CodePage; }

    int32_t m_CodePage;
};
} // namespace zembla
