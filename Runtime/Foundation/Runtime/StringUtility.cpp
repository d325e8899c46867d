/*
 * Stateless text helpers for comparing, joining, trimming and splitting strings and for converting
 * between text and numbers or bytes. Results come back by value or go into storage the caller
 * passes in. Functions given a bare pointer without a length read up to a zero byte, while those
 * given a view or a length are bounded by it. Case folding covers ASCII letters only and ignores
 * the locale.
 */
#include "Runtime/Foundation/Runtime/StringUtility.h"

#include <cstdio>
#include <cstdlib>

namespace
{
inline char FoldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// There is no failure value: a character that is neither digit nor letter counts as 0.
inline int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    return 0;
}

void AppendPiece(dynamic_array<EngineString>& output, const char* begin, const char* end)
{
    // Empty pieces are dropped here, so Split never outputs an empty string.
    if (end > begin)
        output.push_back(EngineString(begin, static_cast<size_t>(end - begin)));
}
} // namespace

EngineString ToLower(std::string_view text)
{
    EngineString result(text.data(), text.size());
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = FoldCase(result[i]);
    return result;
}

bool StringEquals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (a[i] != b[i])
            return false;
        // Contents after a shared zero byte are not compared, though the full lengths must still
        // match.
        if (a[i] == '\0')
            break;
    }
    return true;
}

// A buffer shorter than the prefix fails at its own terminator, so nothing beyond it is read. An
// empty prefix matches.
bool BeginsWith(const char* buffer, const char* prefix)
{
    for (; *prefix != '\0'; ++buffer, ++prefix)
    {
        if (*buffer != *prefix)
            return false;
    }
    return true;
}

int CompareStrings(const char* a, const char* b)
{
    // Comparing as unsigned makes bytes above 0x7F sort after ASCII, whether or not char is
    // signed.
    const unsigned char* left = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* right = reinterpret_cast<const unsigned char*>(b);
    while (*left != 0 && *left == *right)
    {
        ++left;
        ++right;
    }
    return static_cast<int>(*left) - static_cast<int>(*right);
}

int CompareStringNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        // Folding to lower case affects the order too: '_' (95) sorts before 'A', which is
        // compared as 'a' (97).
        int left = static_cast<unsigned char>(FoldCase(*a));
        int right = static_cast<unsigned char>(FoldCase(*b));
        if (left != right || left == 0)
            return left - right;
    }
}

EngineString ConcatCStrings(const char* a, const char* b)
{
    EngineString result(a);
    result.append(b);
    return result;
}

EngineString AppendCString(const EngineString& string, const char* c)
{
    EngineString result(string);
    result.append(c);
    return result;
}

ScratchString JoinWithSeparator(std::string_view a, std::string_view separator, std::string_view b)
{
    ScratchString result;
    result.reserve(a.size() + separator.size() + b.size());
    result.append(a.data(), a.size());
    // The separator appears only between two non-empty parts, so joining "a" with an empty string
    // gives just "a".
    if (!a.empty() && !b.empty())
        result.append(separator.data(), separator.size());
    result.append(b.data(), b.size());
    return result;
}

EngineString Trim(std::string_view text, std::string_view characters)
{
    // With nothing left to keep, first is npos and must not be used as an offset. Trimming spaces
    // from "  ab " finds first 2 and last 3, so the length is 2.
    size_t first = text.find_first_not_of(characters);
    if (first == std::string_view::npos)
        return EngineString();
    size_t last = text.find_last_not_of(characters);
    return EngineString(text.data() + first, last - first + 1);
}

// Appends to output without clearing it. A maxPieces of 0 means no limit; otherwise the last piece
// is the uncut remainder: "a,,b,c" with a limit of 2 gives "a" and ",b,c", and without a limit
// "a", "b", "c".
void Split(std::string_view text, char separator, dynamic_array<EngineString>& output, size_t maxPieces)
{
    const char* cursor = text.data();
    const char* end = text.data() + text.size();
    // Handled apart because the loop tests the limit only after it may have cut a piece.
    if (maxPieces == 1)
    {
        AppendPiece(output, cursor, end);
        return;
    }

    size_t cuts = 0;
    const char* pieceStart = cursor;
    for (; cursor != end; ++cursor)
    {
        if (*cursor != separator)
            continue;
        // Leading or repeated separators do not count towards the limit.
        if (cursor > pieceStart)
        {
            AppendPiece(output, pieceStart, cursor);
            ++cuts;
        }
        pieceStart = cursor + 1;
        if (maxPieces != 0 && cuts == maxPieces - 1)
            break;
    }
    AppendPiece(output, pieceStart, end);
}

void SplitRange(const char* bytes, size_t length, char separator, dynamic_array<EngineString>& output)
{
    Split(std::string_view(bytes, length), separator, output, 0);
}

long StringToLong(const char* text)
{
    if (text == nullptr)
        return 0;
    return std::strtol(text, nullptr, 10);
}

EngineString IntToString(int32_t value)
{
    // The longest value, -2147483648, needs 11 characters and a terminator.
    char buffer[16];
    int length = std::snprintf(buffer, sizeof(buffer), "%i", value);
    return EngineString(buffer, static_cast<size_t>(length));
}

// Reads an optional sign, digits and a fraction, with no leading spaces or exponent: "-1.25e3"
// gives -1.25 and a consumed count of 5.
float SimpleStringToFloat(const char* text, int* consumed)
{
    const char* cursor = text;
    bool negative = false;
    if (*cursor == '+' || *cursor == '-')
    {
        negative = *cursor == '-';
        ++cursor;
    }

    double value = 0.0;
    while (*cursor >= '0' && *cursor <= '9')
    {
        value = value * 10.0 + (*cursor - '0');
        ++cursor;
    }
    if (*cursor == '.')
    {
        ++cursor;
        double weight = 0.1;
        while (*cursor >= '0' && *cursor <= '9')
        {
            value += (*cursor - '0') * weight;
            weight *= 0.1;
            ++cursor;
        }
    }

    if (consumed != nullptr)
        *consumed = static_cast<int>(cursor - text);
    return static_cast<float>(negative ? -value : value);
}

EngineString BytesToHexString(const void* bytes, size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    const unsigned char* input = static_cast<const unsigned char*>(bytes);
    EngineString result;
    result.resize(count * 2);
    for (size_t i = 0; i < count; ++i)
    {
        result[2 * i] = kDigits[input[i] >> 4];
        result[2 * i + 1] = kDigits[input[i] & 0xF];
    }
    return result;
}

// Writes at most count bytes and returns how many; an odd last digit is ignored, so "abc" with
// count 4 writes the single byte 0xab and returns 1.
size_t HexStringToBytes(std::string_view text, size_t count, void* output)
{
    unsigned char* out = static_cast<unsigned char*>(output);
    size_t available = text.size() / 2;
    size_t written = count < available ? count : available;
    for (size_t i = 0; i < written; ++i)
        out[i] =
            static_cast<unsigned char>((HexDigitValue(text[2 * i]) << 4) + HexDigitValue(text[2 * i + 1]));
    return written;
}
