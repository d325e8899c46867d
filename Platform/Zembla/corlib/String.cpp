/*
 * Builds managed strings from UTF-8 or UTF-16 text, turns them back into UTF-8, and compares,
 * hashes and joins them. Creation has two layers: a Try form allocates the string and fills it,
 * returning null on failure, and a From form turns that null into OutOfMemoryException. Empty and
 * Concat go through the From forms, so they can raise too. Comparison and hashing work on View(),
 * which is bounded by m_Length, so zero units inside the text count like others.
 */
#include "Platform/Zembla/corlib/String.h"
#include "Platform/Zembla/FieldOffset.h"

#include "Platform/Zembla/Heap.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/StringConversion.h"

#include <cstring>

namespace zembla
{
void ZemblaDescribe(ClassBuilder<String>& c)
{
    c.Name("System", "String")
        .Image(kCorlibAssemblyName)
        .Kind(kTypeString)
        .Flags(kTypeAttrPublic | kTypeAttrSealed | kTypeAttrSerializable | kTypeAttrBeforeFieldInit);
    c.Field<int32_t>("m_stringLength", ZEMBLA_FIELD_OFFSET(String, m_Length), kFieldAttrPrivate);
    c.Field<char16_t>("m_firstChar", ZEMBLA_FIELD_OFFSET(String, m_FirstChar), kFieldAttrPrivate);
    c.Method<&String::get_Length>("get_Length", kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&String::get_Chars>("get_Chars", kMethodAttrPublic | kMethodAttrSpecialName);
    c.Method<&String::ToString>("ToString", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&String::GetHashCode>("GetHashCode", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&String::Equals>("Equals", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&String::op_Equality>("op_Equality", kMethodAttrPublic | kMethodAttrSpecialName);
    // The cast picks the two-argument Concat; a three-argument overload exists, so the bare name
    // would be ambiguous.
    c.Method<static_cast<Ref<String> (*)(Ref<String>, Ref<String>)>(&String::Concat)>("Concat",
                                                                                      kMethodAttrPublic);
    c.Method<&String::IsNullOrEmpty>("IsNullOrEmpty", kMethodAttrPublic);
}
ZEMBLA_REGISTER(String);

String* String::TryNewUtf8(const char* utf8, size_t byteCount)
{
    if (utf8 == nullptr)
        byteCount = 0;
    // Counting first lets the string be allocated at exactly the size Utf8ToUtf16 fills: the two
    // bytes C3 A9 need one unit.
    const size_t length = Utf16LengthOfUtf8(utf8, byteCount);
    // The length field is an int32_t, so a larger count must be refused before the narrowing cast.
    if (length > INT32_MAX)
        return nullptr;
    String* string = AllocateString(static_cast<int32_t>(length));
    if (string != nullptr)
        Utf8ToUtf16(utf8, byteCount, string->Chars());
    return string;
}

String* String::TryNewUtf16(const char16_t* units, int32_t length)
{
    if (units == nullptr)
        length = 0;
    String* string = AllocateString(length);
    // With no units the source may be null, which memcpy must not be given even for zero bytes.
    if (string != nullptr && length > 0)
        std::memcpy(string->Chars(), units, static_cast<size_t>(length) * sizeof(char16_t));
    return string;
}

Ref<String> String::FromUtf8(std::string_view utf8)
{
    String* string = TryNewUtf8(utf8.data(), utf8.size());
    if (string == nullptr)
        RaiseOutOfMemoryException();
    return string;
}

Ref<String> String::FromUtf16(std::u16string_view units)
{
    if (units.size() > INT32_MAX)
        RaiseOutOfMemoryException();
    String* string = TryNewUtf16(units.data(), static_cast<int32_t>(units.size()));
    if (string == nullptr)
        RaiseOutOfMemoryException();
    return string;
}

Ref<String> String::Empty()
{
    // Built on the first call; later calls return the same object.
    static Ref<String> s_Empty = FromUtf8(""); // a managed static: the data segment is scanned
    return s_Empty;
}

std::string String::ToUtf8() const
{
    // Three bytes per unit is the worst case, as a surrogate pair takes four bytes for two units.
    // The resize then drops the unused tail.
    std::string result(static_cast<size_t>(m_Length) * 3, '\0');
    result.resize(Utf16ToUtf8(Chars(), static_cast<size_t>(m_Length), result.data(), result.size()));
    return result;
}

Ref<String> String::ToString()
{
    return this;
}

int32_t String::GetHashCode()
{
    // These are the 32-bit FNV-1a constants, applied per UTF-16 unit rather than per byte.
    // Unsigned arithmetic makes the overflow wrap.
    uint32_t hash = 2166136261u;
    for (char16_t unit : View())
    {
        hash ^= unit;
        hash *= 16777619u;
    }
    return static_cast<int32_t>(hash);
}

bool String::Equals(Ref<Object> other)
{
    // Comparing the exact class is enough because String is final. Null or another type gives
    // false.
    String* string = other.IsNull() || other->GetManagedClass() != ClassOf<String>()
                         ? nullptr
                         : static_cast<String*>(other.AsObject());
    return string != nullptr && string->View() == View();
}

char16_t String::get_Chars(int32_t index)
{
    if (index < 0 || index >= m_Length)
        RaiseIndexOutOfRangeException();
    return Chars()[index];
}

bool String::op_Equality(Ref<String> a, Ref<String> b)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    return a->View() == b->View();
}

Ref<String> String::Concat(Ref<String> a, Ref<String> b)
{
    // Null parts are skipped, so joining two nulls gives an empty string, not null.
    std::u16string joined;
    if (a)
        joined += a->View();
    if (b)
        joined += b->View();
    return FromUtf16(joined);
}

bool String::IsNullOrEmpty(Ref<String> value)
{
    return value.IsNull() || value->Length() == 0;
}
} // namespace zembla
