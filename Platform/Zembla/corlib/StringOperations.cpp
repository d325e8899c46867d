/*
 * Searches, trims, cuts, splits and rewrites managed strings by plain unit values, without culture
 * rules. Strings that must not be null pass through RequiredView and positions through CheckRange;
 * results are then built from views or from a native copy by FromUtf16, leaving the original
 * unchanged. FindUnit is the scan beneath Split and, through FindText, the string form of Replace,
 * while the IndexOf methods use the standard view searches. Equality and hashing that ignore case
 * share FoldAscii, which keeps them in agreement.
 */
#include "Platform/Zembla/corlib/String.h"

#include "Platform/Zembla/ManagedThrow.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zembla
{
namespace
{
#if defined(__SSE2__)
// Which of the eight units at `units` equal `wanted`: two mask bits per unit.
inline unsigned EqualUnitsMask(const char16_t* units, __m128i wanted)
{
    // The load is unaligned because a scan may begin at any unit.
    const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(loaded, wanted)));
}
#endif

// The position of the first `unit` at or after `start`, or the view's size
// when there is none; eight units are compared at a time.
size_t FindUnit(std::u16string_view view, char16_t unit, size_t start)
{
    const char16_t* data = view.data();
    size_t i = start;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(unit));
    // The bound keeps each load inside the view; the loop below handles the last few units. A
    // start at or past the end skips both loops and returns the size.
    for (; i + 8 <= view.size(); i += 8)
    {
        if (const unsigned mask = EqualUnitsMask(data + i, wanted))
            return i + static_cast<size_t>(__builtin_ctz(mask)) / 2;
    }
#endif
    for (; i < view.size(); ++i)
    {
        if (data[i] == unit)
            return i;
    }
    return view.size();
}

// How many of the view's units are `unit`.
size_t CountUnit(std::u16string_view view, char16_t unit)
{
    const char16_t* data = view.data();
    size_t count = 0;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(unit));
    while (i + 8 <= view.size())
    {
        // Each lane counts its matches as -1s, for at most 4096 steps at a
        // time; the lanes are then added up in pairs, negated.
        __m128i matches = _mm_setzero_si128();
        // After 4096 steps a lane is at -4096 at the lowest, well inside the 16-bit range.
        for (int step = 0; step < 4096 && i + 8 <= view.size(); ++step, i += 8)
            matches = _mm_add_epi16(
                matches,
                _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)), wanted));
        alignas(16) int32_t sums[4];
        // Multiplying by -1 and adding neighbours widens to 32 bits: lanes of -3 and -2 become 5.
        _mm_store_si128(reinterpret_cast<__m128i*>(sums), _mm_madd_epi16(matches, _mm_set1_epi16(-1)));
        count += static_cast<size_t>(sums[0] + sums[1] + sums[2] + sums[3]);
    }
#endif
    for (; i < view.size(); ++i)
        count += data[i] == unit ? 1 : 0;
    return count;
}

// The position of `needle` (not empty) at or after `start`, or npos: each
// place of its first unit found by FindUnit, the rest compared there.
size_t FindText(std::u16string_view view, std::u16string_view needle, size_t start)
{
    // The first test keeps the unsigned subtraction in the second from wrapping.
    while (start < view.size() && view.size() - start >= needle.size())
    {
        const size_t at = FindUnit(view, needle[0], start);
        // Covers both no match, where FindUnit returns the size and nothing is left, and a match
        // too near the end. Later matches would have even less room.
        if (view.size() - at < needle.size())
            return std::u16string_view::npos;
        if (view.substr(at, needle.size()) == needle)
            return at;
        // Moves on by one unit, not by the needle's length, so overlapping candidates are tried:
        // "aab" in "aaab" fails at 0 and matches at 1.
        start = at + 1;
    }
    return std::u16string_view::npos;
}

// The view points into the string's own units, so it must not outlive that string.
std::u16string_view RequiredView(const Ref<String>& value, const char* name)
{
    if (value.IsNull())
        RaiseArgumentException(name);
    return value->View();
}

void CheckRange(int32_t startIndex, int32_t count, int32_t length)
{
    // Written as a subtraction because startIndex + count could overflow; startIndex is already
    // known not to exceed length. A start equal to length passes with a count of zero.
    if (startIndex < 0 || count < 0 || startIndex > length || count > length - startIndex)
        RaiseArgumentException("Index and count must refer to a location within the string.");
}

bool IsWhiteSpace(char16_t unit)
{
    // The range from tab to carriage return also takes in line feed, vertical tab and form feed.
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r') || unit == 0x85 || unit == 0xA0 ||
           unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 ||
           unit == 0x202F || unit == 0x205F || unit == 0x3000;
}

int32_t ToIndex(size_t position)
{
    // Positions fit in an int32_t because a string's length does.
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
    // Stopping at first matters for a string of only white space: three spaces leave both at 3 and
    // give an empty result.
    while (last > first && IsWhiteSpace(view[last - 1]))
        --last;
    if (first == 0 && last == view.size())
        return this;
    return FromUtf16(view.substr(first, last - first));
}

bool String::StartsWith(Ref<String> value)
{
    // An empty value matches any string here, as it does in EndsWith and Contains.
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
    // A start equal to the length is allowed; only an empty value is found there.
    CheckRange(startIndex, 0, m_Length);
    return ToIndex(View().find(needle, static_cast<size_t>(startIndex)));
}

int32_t String::LastIndexOf(Ref<String> value)
{
    // An empty value is found at the end, so the result is then the length.
    return ToIndex(View().rfind(RequiredView(value, "value")));
}

Ref<String> String::Substring(int32_t startIndex)
{
    // A start past the end makes the count negative, which CheckRange rejects: length 5 and start
    // 7 give -2.
    return Substring(startIndex, m_Length - startIndex);
}

Ref<String> String::Substring(int32_t startIndex, int32_t length)
{
    // Must run before the casts to size_t, which would turn a negative number into a huge one.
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
    // FindText reads the needle's first unit, so an empty one must not reach it.
    if (from.empty())
        RaiseArgumentException("String cannot be of zero length.\nParameter name: oldValue");
    std::u16string_view to = newValue.IsNull() ? std::u16string_view() : newValue->View();
    std::u16string_view view = View();
    std::u16string text;
    size_t position = 0;
    for (size_t found = FindText(view, from, 0); found != std::u16string_view::npos;
         found = FindText(view, from, position))
    {
        // position is 0 only before the first match, since the needle is not empty. Reserving here
        // spares a string without matches the buffer.
        if (position == 0)
            text.reserve(view.size());
        text.append(view.substr(position, found - position));
        text.append(to);
        // The search resumes after the match in the original text, so inserted text is not
        // searched and matches do not overlap: replacing "aa" with "b" in "aaa" gives "ba".
        position = found + from.size();
    }
    if (position == 0)
        return this;
    text.append(view.substr(position));
    return FromUtf16(text);
}

Ref<String> String::Replace(char16_t oldChar, char16_t newChar)
{
    // Unlike the string form, this builds a new string even when no unit matches.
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
    // There is one more piece than there are separators, so an empty string gives one empty piece.
    const int32_t count = 1 + static_cast<int32_t>(CountUnit(view, separator));
    Ref<Array<Ref<String>>> pieces = Array<Ref<String>>::New(count);
    size_t start = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // For the last piece FindUnit returns the view's size, which ends it at the end of the
        // text. "a,,b" gives the ranges 0 to 1, 2 to 2 and 3 to 4.
        const size_t end = FindUnit(view, separator, start);
        pieces->Data()[i] = FromUtf16(view.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

Ref<String> String::Concat(Ref<String> a, Ref<String> b, Ref<String> c)
{
    // Null parts add nothing; three nulls give an empty string.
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
    // Adding 32 turns 'A' (65) into 'a' (97). Letters outside ASCII stay as they are.
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
}
} // namespace

bool String::EqualsOrdinalIgnoreCase(Ref<String> a, Ref<String> b)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    const std::u16string_view x = a->View();
    const std::u16string_view y = b->View();
    // Folding maps one unit to one unit, so different lengths cannot be equal. The test also keeps
    // y[i] in range below.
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
    // Takes the same steps as GetHashCode but folds each unit first, so "Ab" and "aB" hash alike.
    // The folding must stay the same as in EqualsOrdinalIgnoreCase, or equal strings could get
    // different hashes.
    uint32_t hash = 2166136261u;
    for (char16_t unit : View())
    {
        hash ^= FoldAscii(unit);
        hash *= 16777619u;
    }
    return static_cast<int32_t>(hash);
}
} // namespace zembla
