#pragma once

// System.Text.StringBuilder: a growable buffer of UTF-16 units on the heap.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"

namespace zembla
{
class StringBuilder final : public Object
{
    ZEMBLA_CLASS(StringBuilder, Object)
public:
    void Ctor();
    // A negative capacity raises ArgumentException.
    void Ctor(int32_t capacity);
    // Appending null adds nothing.
    Ref<StringBuilder> Append(Ref<String> value);
    Ref<StringBuilder> Append(char16_t value);
    Ref<StringBuilder> Append(int32_t value);
    int32_t get_Length() { return m_Length; }
    int32_t get_Capacity() { return m_Chars ? m_Chars->Length() : 0; }
    Ref<String> ToString() override;

    Ref<Array<char16_t>> m_Chars;
    int32_t m_Length;

private:
    void AppendUnits(const char16_t* units, int32_t count);
};
} // namespace zembla
