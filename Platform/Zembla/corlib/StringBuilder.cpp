/*
 * Collects UTF-16 units in a growable array and copies them out as a string. The Append overloads
 * reduce their argument to a run of units and pass it to AppendUnits, which alone checks the size,
 * grows the array and advances m_Length. The array's length is the capacity, and only its first
 * m_Length units hold text. ToString copies those units, so later appends do not change a string
 * already returned.
 */
#include "Platform/Zembla/corlib/StringBuilder.h"

#include "Platform/Zembla/ManagedThrow.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace zembla
{
namespace
{
constexpr int32_t kDefaultCapacity = 16;
constexpr uint32_t kConstructorFlags = kMethodAttrPublic | kMethodAttrSpecialName | kMethodAttrRTSpecialName;
} // namespace

void StringBuilder::Ctor()
{
    Ctor(kDefaultCapacity);
}

void StringBuilder::Ctor(int32_t capacity)
{
    // Zero is accepted; the first append then allocates.
    if (capacity < 0)
        RaiseArgumentException("Capacity must be positive.\nParameter name: capacity");
    m_Chars = Array<char16_t>::New(capacity);
    m_Length = 0;
}

void StringBuilder::AppendUnits(const char16_t* units, int32_t count)
{
    if (count <= 0)
        return;
    // The sum is taken in 64 bits so that it cannot overflow, and the check must come before the
    // 32-bit addition below.
    if (static_cast<int64_t>(m_Length) + count > INT32_MAX)
        RaiseOutOfMemoryException();
    const int32_t needed = m_Length + count;
    if (needed > get_Capacity())
    {
        // Doubling keeps repeated small appends cheap, while a large one gets just what it needs:
        // with capacity 16 and length 10, adding 30 units gives max(32, 40) = 40. The next line
        // lifts tiny results to 16.
        int64_t grown = std::max<int64_t>(static_cast<int64_t>(get_Capacity()) * 2, needed);
        grown = std::max<int64_t>(grown, kDefaultCapacity);
        // Doubling can pass the int32_t range, so the size is capped. The cap still holds the
        // text, since needed was checked against the same limit.
        Ref<Array<char16_t>> chars =
            Array<char16_t>::New(static_cast<int32_t>(std::min<int64_t>(grown, INT32_MAX)));
        // The old units must be copied before m_Chars is replaced. With no text yet there may be
        // no old array to read.
        if (m_Length > 0)
            std::memcpy(chars->Data(), m_Chars->Data(), static_cast<size_t>(m_Length) * sizeof(char16_t));
        m_Chars = chars;
    }
    std::memcpy(m_Chars->Data() + m_Length, units, static_cast<size_t>(count) * sizeof(char16_t));
    m_Length = needed;
}

Ref<StringBuilder> StringBuilder::Append(Ref<String> value)
{
    if (value)
        AppendUnits(value->Chars(), value->Length());
    return this;
}

Ref<StringBuilder> StringBuilder::Append(char16_t value)
{
    AppendUnits(&value, 1);
    return this;
}

Ref<StringBuilder> StringBuilder::Append(int32_t value)
{
    // The digits and a possible minus sign are ASCII, so widening each char gives the right unit.
    const std::string digits = std::to_string(value);
    std::u16string units(digits.begin(), digits.end());
    AppendUnits(units.data(), static_cast<int32_t>(units.size()));
    return this;
}

Ref<String> StringBuilder::ToString()
{
    // Returns the shared empty string without touching m_Chars.
    if (m_Length == 0)
        return String::Empty();
    return String::FromUtf16(std::u16string_view(m_Chars->Data(), static_cast<size_t>(m_Length)));
}

void ZemblaDescribe(ClassBuilder<StringBuilder>& c)
{
    c.Name("System.Text", "StringBuilder")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrSealed | kTypeAttrSerializable);
    ZEMBLA_FIELD(c, StringBuilder, m_Chars, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, StringBuilder, m_Length, kFieldAttrPrivate);
    c.Method<static_cast<void (StringBuilder::*)()>(&StringBuilder::Ctor)>(".ctor", kConstructorFlags);
    c.Method<static_cast<void (StringBuilder::*)(int32_t)>(&StringBuilder::Ctor)>(".ctor", kConstructorFlags);
    c.Method<static_cast<Ref<StringBuilder> (StringBuilder::*)(Ref<String>)>(&StringBuilder::Append)>(
        "Append", kMethodAttrPublic);
    c.Method<static_cast<Ref<StringBuilder> (StringBuilder::*)(char16_t)>(&StringBuilder::Append)>(
        "Append", kMethodAttrPublic);
    c.Method<static_cast<Ref<StringBuilder> (StringBuilder::*)(int32_t)>(&StringBuilder::Append)>(
        "Append", kMethodAttrPublic);
    c.Method<&StringBuilder::get_Length>("get_Length", kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&StringBuilder::ToString>("ToString", kMethodAttrPublic | kMethodAttrVirtual);
}
ZEMBLA_REGISTER(StringBuilder);
} // namespace zembla
