#pragma once

// System.String: the header, the length in UTF-16 units, then the units
// (followed by a zero unit that is not counted).

#include "Platform/Zembla/Object.h"

#include <string>
#include <string_view>

namespace zembla
{
template <class E> class Array;

constexpr int32_t kStringLengthOffset = 16;
constexpr int32_t kStringCharsOffset = 20;

class String final : public Object
{
    ZEMBLA_CLASS(String, Object)
public:
    int32_t Length() const { return m_Length; }
    char16_t* Chars()
    {
        return reinterpret_cast<char16_t*>(reinterpret_cast<char*>(this) + kStringCharsOffset);
    }
    const char16_t* Chars() const
    {
        return reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(this) + kStringCharsOffset);
    }
    std::u16string_view View() const { return std::u16string_view(Chars(), static_cast<size_t>(m_Length)); }
    std::string ToUtf8() const;

    // Null when the heap is exhausted (the throwing forms raise OutOfMemoryException).
    static String* TryNewUtf8(const char* utf8, size_t byteCount);
    static String* TryNewUtf16(const char16_t* units, int32_t length);
    static Ref<String> FromUtf8(std::string_view utf8);
    static Ref<String> FromUtf16(std::u16string_view units);
    static Ref<String> Empty();

    Ref<String> ToString() override;
    int32_t GetHashCode() override;
    bool Equals(Ref<Object> other) override;
    int32_t get_Length() { return m_Length; }
    char16_t get_Chars(int32_t index);
    static bool op_Equality(Ref<String> a, Ref<String> b);
    static Ref<String> Concat(Ref<String> a, Ref<String> b);
    static bool IsNullOrEmpty(Ref<String> value);

    // String operations (StringOperations.cpp). A null string argument raises
    // ArgumentException; an index or count outside the string raises
    // ArgumentException too.
    Ref<String> Trim();
    bool StartsWith(Ref<String> value);
    bool EndsWith(Ref<String> value);
    bool Contains(Ref<String> value);
    // -1 when absent; ordinal comparison.
    int32_t IndexOf(Ref<String> value);
    int32_t IndexOf(Ref<String> value, int32_t startIndex);
    int32_t LastIndexOf(Ref<String> value);
    Ref<String> Substring(int32_t startIndex);
    Ref<String> Substring(int32_t startIndex, int32_t length);
    Ref<String> Remove(int32_t startIndex, int32_t count);
    Ref<String> Insert(int32_t startIndex, Ref<String> value);
    // Every occurrence; an empty oldValue raises ArgumentException, a null newValue removes.
    Ref<String> Replace(Ref<String> oldValue, Ref<String> newValue);
    Ref<String> Replace(char16_t oldChar, char16_t newChar);
    // The pieces between the separators, empty ones included.
    Ref<Array<Ref<String>>> Split(char16_t separator);
    static Ref<String> Concat(Ref<String> a, Ref<String> b, Ref<String> c);
    // Ordinal comparison ignoring the case of the ASCII letters; two nulls are equal.
    static bool EqualsOrdinalIgnoreCase(Ref<String> a, Ref<String> b);
    // A hash that agrees with EqualsOrdinalIgnoreCase.
    int32_t GetHashCodeOrdinalIgnoreCase();

    int32_t m_Length;
    char16_t m_FirstChar;
};
} // namespace zembla
