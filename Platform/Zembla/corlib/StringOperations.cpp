#include "Platform/Zembla/corlib/String.h"

#include "Platform/Zembla/ManagedThrow.h"

namespace zembla
{
namespace
{
std::u16string_view RequiredView(const Ref<String>& value, const char* name)
{
    if (value.IsNull())
        RaiseArgumentException(name);
    return value->View();
}

void CheckRange(int32_t startIndex, int32_t count, int32_t length)
{
    if (startIndex < 0 || count < 0 || startIndex > length || count > length - startIndex)
        RaiseArgumentException("Index and count must refer to a location within the string.");
}

bool IsWhiteSpace(char16_t unit)
{
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r') || unit == 0x85 || unit == 0xA0 ||
           unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 ||
           unit == 0x202F || unit == 0x205F || unit == 0x3000;
}

int32_t ToIndex(size_t position)
{
    return position == std::u16string_view::npos ? -1 : static_cast<int32_t>(position);
}
} // namespace

Ref<String> String::Trim()
{
    std::u16string_view view = View();
    size_t first = 0;
    while (first < view.size() && IsWhiteSpace(view[first]))
        ++first;
    size_t last = view.size();
    while (last > first && IsWhiteSpace(view[last - 1]))
        --last;
    if (first == 0 && last == view.size())
        return this;
    return FromUtf16(view.substr(first, last - first));
}

bool String::StartsWith(Ref<String> value)
{
    return View().starts_with(RequiredView(value, "value"));
}

bool String::EndsWith(Ref<String> value)
{
    return View().ends_with(RequiredView(value, "value"));
}

bool String::Contains(Ref<String> value)
{
    return View().find(RequiredView(value, "value")) != std::u16string_view::npos;
}

int32_t String::IndexOf(Ref<String> value)
{
    return ToIndex(View().find(RequiredView(value, "value")));
}

int32_t String::IndexOf(Ref<String> value, int32_t startIndex)
{
    std::u16string_view needle = RequiredView(value, "value");
    CheckRange(startIndex, 0, m_Length);
    return ToIndex(View().find(needle, static_cast<size_t>(startIndex)));
}

int32_t String::LastIndexOf(Ref<String> value)
{
    return ToIndex(View().rfind(RequiredView(value, "value")));
}

Ref<String> String::Substring(int32_t startIndex)
{
    return Substring(startIndex, m_Length - startIndex);
}

Ref<String> String::Substring(int32_t startIndex, int32_t length)
{
    CheckRange(startIndex, length, m_Length);
    return FromUtf16(View().substr(static_cast<size_t>(startIndex), static_cast<size_t>(length)));
}

Ref<String> String::Remove(int32_t startIndex, int32_t count)
{
    CheckRange(startIndex, count, m_Length);
    std::u16string text(View());
    text.erase(static_cast<size_t>(startIndex), static_cast<size_t>(count));
    return FromUtf16(text);
}

Ref<String> String::Insert(int32_t startIndex, Ref<String> value)
{
    std::u16string_view inserted = RequiredView(value, "value");
    CheckRange(startIndex, 0, m_Length);
    std::u16string text(View());
    text.insert(static_cast<size_t>(startIndex), inserted);
    return FromUtf16(text);
}

Ref<String> String::Replace(Ref<String> oldValue, Ref<String> newValue)
{
    std::u16string_view from = RequiredView(oldValue, "oldValue");
    if (from.empty())
        RaiseArgumentException("String cannot be of zero length.\nParameter name: oldValue");
    std::u16string_view to = newValue.IsNull() ? std::u16string_view() : newValue->View();
    std::u16string_view view = View();
    std::u16string text;
    size_t position = 0;
    for (size_t found = view.find(from); found != std::u16string_view::npos;
         found = view.find(from, position))
    {
        text.append(view.substr(position, found - position));
        text.append(to);
        position = found + from.size();
    }
    if (position == 0)
        return this;
    text.append(view.substr(position));
    return FromUtf16(text);
}

Ref<String> String::Replace(char16_t oldChar, char16_t newChar)
{
    std::u16string text(View());
    for (char16_t& unit : text)
    {
        if (unit == oldChar)
            unit = newChar;
    }
    return FromUtf16(text);
}

Ref<Array<Ref<String>>> String::Split(char16_t separator)
{
    std::u16string_view view = View();
    int32_t count = 1;
    for (char16_t unit : view)
        count += unit == separator ? 1 : 0;
    Ref<Array<Ref<String>>> pieces = Array<Ref<String>>::New(count);
    size_t start = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        size_t end = view.find(separator, start);
        if (end == std::u16string_view::npos)
            end = view.size();
        pieces->Data()[i] = FromUtf16(view.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

Ref<String> String::Concat(Ref<String> a, Ref<String> b, Ref<String> c)
{
    std::u16string joined;
    for (const Ref<String>& part : {a, b, c})
    {
        if (part)
            joined += part->View();
    }
    return FromUtf16(joined);
}
namespace
{
char16_t FoldAscii(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
}
} // namespace

bool String::EqualsOrdinalIgnoreCase(Ref<String> a, Ref<String> b)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    const std::u16string_view x = a->View();
    const std::u16string_view y = b->View();
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i)
    {
        if (FoldAscii(x[i]) != FoldAscii(y[i]))
            return false;
    }
    return true;
}

int32_t String::GetHashCodeOrdinalIgnoreCase()
{
    uint32_t hash = 2166136261u;
    for (char16_t unit : View())
    {
        hash ^= FoldAscii(unit);
        hash *= 16777619u;
    }
    return static_cast<int32_t>(hash);
}
} // namespace zembla
