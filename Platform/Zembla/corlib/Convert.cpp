/*
 * Converts bytes to Base64 and back, and reads dates from text. FromBase64String first tries
 * DecodeCompact, whose null means "not decided" and not "invalid"; the text then goes through two
 * slower passes, one that validates and counts and one that writes. Raising is left to those
 * passes, so the fast path needs no error messages. Both decoders look characters up through
 * SextetOf and refuse unused bits that are not zero, and they must keep agreeing on what is valid.
 */
#include "Platform/Zembla/corlib/Convert.h"

#include "Platform/Zembla/Heap.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/CompositeFormat.h"

#include <vector>

namespace zembla
{
namespace
{
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr const char* kBadBase64 =
    "The input is not a valid Base-64 string as it contains a non-base 64 character, more than two padding "
    "characters, or an illegal character among the padding characters.";

[[noreturn]] void RaiseBadBase64(const char* message)
{
    Raise(New<FormatException>(String::FromUtf8(message)));
}

// -1 for characters outside the alphabet.
struct SextetTable
{
    int8_t values[128];
    constexpr SextetTable() : values()
    {
        // Zero is the value of 'A', so a zeroed entry would pass for a valid character; the whole
        // table is set to -1 first.
        for (int8_t& value : values)
            value = -1;
        // The bound is 64 and not the array size, which includes the terminating zero.
        for (int i = 0; i < 64; ++i)
            values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    }
};
constexpr SextetTable kSextets;

int SextetOf(char16_t c)
{
    // The range test keeps wide characters from indexing past the table. '=' also gives -1, so
    // padding has to be handled before or apart from this look-up.
    return c < 128 ? kSextets.values[c] : -1;
}

// The common case, text without white space or damage, in one pass; null
// for anything else, which the careful pass below decodes or refuses.
Ref<Array<uint8_t>> DecodeCompact(std::u16string_view units)
{
    const size_t length = units.size();
    // Empty text goes to the careful pass, which returns an empty array. A length of at least four
    // also makes the look at the last two units below valid.
    if (length == 0 || length % 4 != 0)
        return nullptr;
    // Just the last two units are examined; an '=' anywhere else fails its look-up and sends the
    // text to the careful pass.
    const size_t padding = units[length - 1] != u'=' ? 0 : units[length - 2] != u'=' ? 1 : 2;
    const size_t byteCount = length / 4 * 3 - padding;
    if (byteCount > static_cast<size_t>(INT32_MAX))
        return nullptr;
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::NewUninitialized(static_cast<int32_t>(byteCount));
    uint8_t* out = bytes->Data();
    const size_t fullGroups = length / 4 - (padding > 0 ? 1 : 0);
    const char16_t* in = units.data();
    for (size_t g = 0; g < fullGroups; ++g, in += 4)
    {
        const int a = SextetOf(in[0]);
        const int b = SextetOf(in[1]);
        const int c = SextetOf(in[2]);
        const int d = SextetOf(in[3]);
        // A single -1 makes the combined value negative, so one test covers all four characters.
        if ((a | b | c | d) < 0)
            return nullptr;
        // "TWFu" gives the sextets 19, 22, 5 and 46, which join to 0x4D616E, the bytes 77, 97 and
        // 110.
        const uint32_t group = (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6) | uint32_t(d);
        *out++ = static_cast<uint8_t>(group >> 16);
        *out++ = static_cast<uint8_t>(group >> 8);
        *out++ = static_cast<uint8_t>(group);
    }
    if (padding > 0)
    {
        const int a = SextetOf(in[0]);
        const int b = SextetOf(in[1]);
        const int c = padding == 1 ? SextetOf(in[2]) : 0;
        if ((a | b | c) < 0)
            return nullptr;
        const uint32_t group = (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6);
        // The bits that fill no whole byte must be zero. "TQ==" joins to 0x4D0000 and gives the
        // byte 77; "TR==" joins to 0x4D1000 and is refused.
        if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0))
            return nullptr;
        *out++ = static_cast<uint8_t>(group >> 16);
        if (padding == 1)
            *out++ = static_cast<uint8_t>(group >> 8);
    }
    return bytes;
}

bool IsWhite(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}
} // namespace

Ref<String> Convert::ToBase64String(const uint8_t* bytes, size_t count)
{
    // Rounds up to whole groups of three bytes: 4 bytes give 6 / 3 * 4 = 8 characters. The loop
    // and the tail below fill exactly this many.
    const size_t length = (count + 2) / 3 * 4;
    if (length > static_cast<size_t>(INT32_MAX))
        RaiseOutOfMemoryException();
    String* text = AllocateString(static_cast<int32_t>(length));
    if (text == nullptr)
        RaiseOutOfMemoryException();
    char16_t* out = text->Chars();
    size_t i = 0;
    for (; i + 3 <= count; i += 3)
    {
        const uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        *out++ = kAlphabet[(group >> 18) & 63];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = kAlphabet[(group >> 6) & 63];
        *out++ = kAlphabet[group & 63];
    }
    // One or two bytes are left. The byte 77 alone becomes "TQ==", the bytes 77 and 97 become
    // "TWE=".
    if (i < count)
    {
        const bool two = i + 1 < count;
        const uint32_t group = (uint32_t{bytes[i]} << 16) | (two ? uint32_t{bytes[i + 1]} << 8 : 0u);
        *out++ = kAlphabet[(group >> 18) & 63];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = two ? kAlphabet[(group >> 6) & 63] : '=';
        *out++ = '=';
    }
    return Ref<String>(text);
}

DateTime Convert::ToDateTime(Ref<String> value)
{
    return value == nullptr ? DateTime::get_MinValue() : DateTime::Parse(value);
}

Ref<String> Convert::ToBase64String(Ref<Array<uint8_t>> bytes)
{
    if (bytes.IsNull())
        RaiseArgumentNullException("inArray");
    return ToBase64String(bytes->Data(), static_cast<size_t>(bytes->Length()));
}

Ref<Array<uint8_t>> Convert::FromBase64String(Ref<String> text)
{
    if (text.IsNull())
        RaiseArgumentNullException("s");
    const std::u16string_view units = text->View();
    if (Ref<Array<uint8_t>> bytes = DecodeCompact(units))
        return bytes;
    size_t significant = 0;
    size_t padding = 0;
    for (char16_t c : units)
    {
        // White space is skipped wherever it stands, even between or after padding characters.
        if (IsWhite(c))
            continue;
        if (c == u'=')
            ++padding;
        else if (padding > 0 || SextetOf(c) < 0)
            RaiseBadBase64(kBadBase64);
        // Padding counts as well, since it takes a place in its group of four. Once it has begun,
        // another alphabet character raises, so two padded texts joined together are refused.
        ++significant;
    }
    if (significant % 4 != 0)
        RaiseBadBase64("Invalid length for a Base-64 char array or string.");
    if (padding > 2)
        RaiseBadBase64(kBadBase64);
    // Cannot wrap below zero: any padding means at least four significant characters, hence three
    // bytes before at most two are taken off.
    const size_t byteCount = significant / 4 * 3 - padding;
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::NewUninitialized(static_cast<int32_t>(byteCount));
    uint8_t* out = bytes->Data();
    size_t written = 0;
    uint32_t group = 0;
    int sextets = 0;
    for (char16_t c : units)
    {
        if (IsWhite(c) || c == u'=')
            continue;
        // The first pass has refused everything outside the alphabet, so the look-up cannot give
        // -1 here.
        group = (group << 6) | static_cast<uint32_t>(SextetOf(c));
        if (++sextets == 4)
        {
            out[written++] = static_cast<uint8_t>(group >> 16);
            out[written++] = static_cast<uint8_t>(group >> 8);
            out[written++] = static_cast<uint8_t>(group);
            group = 0;
            sextets = 0;
        }
    }
    // A remainder of one sextet cannot occur, because the total is a multiple of four with at most
    // two padding characters. The shift moves the sextets to where a full group has them, so the
    // byte positions and the test for unused bits match DecodeCompact.
    if (sextets == 3)
    {
        group <<= 6;
        if ((group & 0xFF) != 0)
            RaiseBadBase64(kBadBase64);
        out[written++] = static_cast<uint8_t>(group >> 16);
        out[written++] = static_cast<uint8_t>(group >> 8);
    }
    else if (sextets == 2)
    {
        group <<= 12;
        if ((group & 0xFFFF) != 0)
            RaiseBadBase64(kBadBase64);
        out[written++] = static_cast<uint8_t>(group >> 16);
    }
    return bytes;
}

void ZemblaDescribe(ClassBuilder<Convert>& c)
{
    c.Name("System", "Convert")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrSealed | kTypeAttrAbstract);
    // The cast picks the overload that takes a managed array; the one over native memory is not
    // described to the runtime.
    c.Method<static_cast<Ref<String> (*)(Ref<Array<uint8_t>>)>(&Convert::ToBase64String)>(
        "ToBase64String", kMethodAttrPublic | kMethodAttrStatic);
    c.Method<&Convert::ToDateTime>("ToDateTime", kMethodAttrPublic | kMethodAttrStatic);
    c.Method<&Convert::FromBase64String>("FromBase64String", kMethodAttrPublic | kMethodAttrStatic);
}
ZEMBLA_REGISTER(Convert);
} // namespace zembla
