/*
 * Splits JSON text into events in one pass, without tracking nesting or checking grammar.
 * Characters gather in a token, a colon turns the token into the key, and a comma or closing
 * bracket hands both over. For {"a":1,"b":[2]} the builder sees Open(map), Store("1", "a"),
 * Open(list, "b"), Close("2") and Close with nothing. The views it receives point into buffers
 * that are cleared right after the call, so it must copy what it keeps.
 */
#pragma once

// The character switch of the JSON parser, apart from what it builds: the
// scan keeps the quoted flag, the token and the key, and hands each
// structural event to a builder:
//
//   void Open(bool map, std::u16string_view trimmedKey);   // { or [
//   void Close(std::u16string_view token, std::u16string_view trimmedKey); // } or ]
//   void Store(std::u16string_view token, std::u16string_view key);        // , with a token
//
// The tree builder of JsonTree.cpp makes nodes; a builder that makes nothing
// measures the scan alone.

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/CompositeFormat.h"
#include "scripts/json/JsonConstants.h"

#include <string>
#include <string_view>

namespace app_scripts
{
inline bool IsJsonKeyWhite(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == u'\u0085' || c == u'\u00A0' || c == u'\u1680' ||
           (c >= u'\u2000' && c <= u'\u200A') || c == u'\u2028' || c == u'\u2029' || c == u'\u202F' ||
           c == u'\u205F' || c == u'\u3000';
}

// Returns a narrower view of the same characters, so it lives only as long as they do. A key of
// white space alone becomes empty.
inline std::u16string_view TrimJsonKey(std::u16string_view key)
{
    while (!key.empty() && IsJsonKeyWhite(key.front()))
        key.remove_prefix(1);
    while (!key.empty() && IsJsonKeyWhite(key.back()))
        key.remove_suffix(1);
    return key;
}

// Takes either letter case, so b and B both give 11; -1 marks a character that is no hex digit.
inline int JsonHexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Characters that the switch below treats other than by appending them.
inline bool IsJsonQuotedSpecial(char16_t c)
{
    return c == u'"' || c == u'\\' || c == u'\r' || c == u'\n';
}

// Must list each character the switch handles specially outside quotes; one left out would be
// swallowed into a run and never reach its case.
inline bool IsJsonUnquotedSpecial(char16_t c)
{
    switch (c)
    {
    case u'{':
    case u'[':
    case u'}':
    case u']':
    case u':':
    case u',':
    case u'"':
    case u'\r':
    case u'\n':
    case u' ':
    case u'\t':
    case u'\\':
        return true;
    default:
        return false;
    }
}

// Raises kJsonErrOpenQuote when the text ends inside quotes.
template <class Builder> void ScanJsonText(const char16_t* text, int32_t length, Builder& builder)
{
    bool quoted = false;
    std::u16string token;
    std::u16string key;
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t c = text[i];
        // Runs of ordinary characters go into the token at once.
        if (quoted ? !IsJsonQuotedSpecial(c) : !IsJsonUnquotedSpecial(c))
        {
            int32_t end = i + 1;
            if (quoted)
                while (end < length && !IsJsonQuotedSpecial(text[end]))
                    ++end;
            else
                while (end < length && !IsJsonUnquotedSpecial(text[end]))
                    ++end;
            token.append(text + i, static_cast<size_t>(end - i));
            // Stops on the last character of the run because the loop adds one. For true, at the
            // start, end is 4, i becomes 3 and the comma comes next.
            i = end - 1;
            continue;
        }
        switch (c)
        {
        case u'{':
        case u'[':
            if (quoted)
            {
                token += c;
                break;
            }
            builder.Open(c == u'{', TrimJsonKey(key));
            key.clear();
            token.clear();
            break;
        case u'}':
        case u']':
            if (quoted)
            {
                token += c;
                break;
            }
            // The last value has no comma after it, so the closing bracket carries it. The builder
            // is not told which bracket closed, so [1} passes as a list.
            builder.Close(token, TrimJsonKey(key));
            key.clear();
            token.clear();
            break;
        case u':':
            if (quoted)
            {
                token += c;
                break;
            }
            // The swap moves the token into the key without copying and leaves the old key in
            // token, hence the clear.
            key.swap(token);
            token.clear();
            break;
        case u',':
            if (quoted)
            {
                token += c;
                break;
            }
            // After a nested container closes the token is empty, and the comma then has nothing
            // to store.
            if (!token.empty())
                builder.Store(token, key);
            key.clear();
            token.clear();
            break;
        case u'"':
            // The mark is not kept, so "1" and 1 give the same token, and closing quotes do not
            // end it: "ab"cd gives abcd.
            quoted = !quoted;
            break;
        // Raw line breaks are dropped even inside quotes; only the escaped forms reach the token.
        case u'\r':
        case u'\n':
            break;
        case u' ':
        case u'\t':
            if (quoted)
                token += c;
            break;
        case u'\\':
            // Steps onto the escaped character in either state. Outside quotes both characters are
            // dropped, so an escaped quote there does not open a quoted part.
            ++i;
            if (quoted)
            {
                if (i >= length)
                    zembla::RaiseIndexOutOfRangeException();
                const char16_t escaped = text[i];
                switch (escaped)
                {
                case u't':
                    token += u'\t';
                    break;
                case u'r':
                    token += u'\r';
                    break;
                case u'n':
                    token += u'\n';
                    break;
                case u'b':
                    token += u'\b';
                    break;
                case u'f':
                    token += u'\f';
                    break;
                case u'u':
                {
                    // The four digits stand at i + 1 to i + 4. With i at 2, a length of 6 leaves
                    // three and raises, while 7 is enough.
                    if (length - (i + 1) < 4)
                        zembla::RaiseArgumentException(
                            "Index and length must refer to a location within the string.");
                    uint32_t unit = 0;
                    for (int32_t k = 1; k <= 4; ++k)
                    {
                        const int digit = JsonHexDigit(text[i + k]);
                        if (digit < 0)
                            zembla::Raise(zembla::New<zembla::FormatException>(
                                zembla::String::FromUtf8("Could not find any recognizable digits.")));
                        unit = unit * 16 + static_cast<uint32_t>(digit);
                    }
                    // Each escape gives one UTF-16 unit, 0041 making 4 * 16 + 1 = 65, the letter
                    // A. A character outside the basic plane takes two escapes in a row.
                    token += static_cast<char16_t>(unit);
                    i += 4;
                    break;
                }
                default:
                    token += escaped;
                    break;
                }
            }
            break;
        default:
            token += c;
            break;
        }
    }
    // Checked only at the end, when the builder has already received the earlier events. A token
    // left over outside quotes is dropped, so the text 42 alone gives no event.
    if (quoted)
        zembla::Raise(zembla::New<zembla::Exception>(zembla::String::FromUtf8(kJsonErrOpenQuote)));
}
} // namespace app_scripts
