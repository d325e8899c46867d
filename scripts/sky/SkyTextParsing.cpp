/*
 * Turns reply and record fields into values, and texts into a form that can be stored between
 * separators. The parsers come in two kinds: the strict ones raise on bad text, the "OrZero" ones
 * answer 0, and both read numbers by the current culture's format. EscapeRecordText and
 * UnescapeRecordText are a pair working from one table, so a change to kRecordEscapes changes what
 * is written and what is read together.
 */
#include "scripts/sky/SkyTextParsing.h"

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/CompositeFormat.h"
#include "Platform/Zembla/corlib/NumberText.h"
#include "scripts/sky/SkyConstants.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace app_scripts
{
using zembla::Ref;
using zembla::String;

namespace
{
// Reading turns back only these three escapes: records written before, which
// hold plain texts, read as they were (a text that happened to hold one of
// the exact escapes is the only one read differently).
constexpr char16_t kEscapeChar = u'%';
struct RecordEscape
{
    char16_t plain;
    std::u16string_view escaped;
};
// The escape character has its own entry so that a text already holding "%7C" survives: it is
// written "%257C" and read back as "%7C". At most one entry can match at a position, so their
// order is free.
constexpr RecordEscape kRecordEscapes[] = {
    {kEscapeChar, u"%25"},
    {kFieldSeparator.front(), u"%7C"},
    {kValueSeparator.front(), u"%7E"},
};
// The codes 7C and 7E are written out by hand above; changing a separator without its code stops
// the build here.
static_assert(kFieldSeparator.front() == u'|' && kValueSeparator.front() == u'~',
              "the escapes name the separators' character codes");

[[noreturn]] void RaiseFormat(const char* message)
{
    zembla::Raise(zembla::New<zembla::FormatException>(String::FromUtf8(message)));
}

// The range from tab to carriage return also takes in line feed, vertical tab and form feed; the
// last test is the no-break space.
bool IsWhiteSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == u'\u00a0';
}

// The second text must already be in lower case, as only the first is folded, and only for A to Z
// ("T" is 84, plus 32 gives 116, "t").
bool EqualsIgnoringCase(std::u16string_view text, std::u16string_view lowerWord)
{
    if (text.size() != lowerWord.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char16_t c = text[i] >= u'A' && text[i] <= u'Z' ? static_cast<char16_t>(text[i] + 32) : text[i];
        if (c != lowerWord[i])
            return false;
    }
    return true;
}
} // namespace

float ParseSingleText(const Ref<String>& text)
{
    if (text.IsNull())
        zembla::RaiseArgumentNullException("s");
    return ParseSingleText(text->View());
}

float ParseSingleText(std::u16string_view text)
{
    float value = 0.0f;
    if (!zembla::TryParseSingle(text, zembla::kNumberStyleFloat | zembla::kNumberStyleAllowThousands,
                                zembla::CurrentNumberFormat(), value))
        RaiseFormat("Input string was not in a correct format.");
    return value;
}

// Failure returns a literal 0, so the result does not depend on what a failed parse leaves in
// value.
float ParseSingleOrZero(const Ref<String>& text)
{
    float value = 0.0f;
    if (text.IsNull() ||
        !zembla::TryParseSingle(text->View(), zembla::kNumberStyleFloat | zembla::kNumberStyleAllowThousands,
                                zembla::CurrentNumberFormat(), value))
        return 0.0f;
    return value;
}

int32_t ParseInt32OrZero(const Ref<String>& text)
{
    int32_t value = 0;
    if (text.IsNull() || !zembla::TryParseInt32(text->View(), zembla::kNumberStyleInteger,
                                                zembla::CurrentNumberFormat(), value))
        return 0;
    return value;
}

bool ParseBooleanText(const Ref<String>& text)
{
    if (text.IsNull())
        zembla::RaiseArgumentNullException("value");
    // Only the view shrinks; the string is untouched. A text of nothing but white space ends
    // empty, matches neither word and raises.
    std::u16string_view view = text->View();
    while (!view.empty() && IsWhiteSpace(view.front()))
        view.remove_prefix(1);
    while (!view.empty() && IsWhiteSpace(view.back()))
        view.remove_suffix(1);
    if (EqualsIgnoringCase(view, u"true"))
        return true;
    if (EqualsIgnoringCase(view, u"false"))
        return false;
    RaiseFormat("String was not recognized as a valid Boolean.");
}

zembla::DateTime ToDateTimeOrMin(const Ref<String>& text)
{
    if (text.IsNull())
        return zembla::DateTime::get_MinValue();
    return zembla::DateTime::Parse(text);
}

// The format only supplies the number of decimals: "0" gives 0 and "0.00" gives 2, counted from
// index 2, after the point.
Ref<String> FormatSingleFixed(float value, std::u16string_view format)
{
    int decimals = 0;
    if (format.empty() || format.front() != u'0' || (format.size() > 1 && format[1] != u'.'))
        RaiseFormat("Format specifier was invalid.");
    for (size_t i = 2; i < format.size(); ++i)
    {
        if (format[i] != u'0')
            RaiseFormat("Format specifier was invalid.");
        ++decimals;
    }
    // Infinities and NaN have no digits to round, so they leave here as the library's own text.
    if (!std::isfinite(value))
        return String::FromUtf16(zembla::SingleText(value));
    // Rounding before printing settles ties away from zero: 0.125 with two decimals becomes 12.5,
    // then 13, then 0.13, where printf alone may print 0.12.
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(static_cast<double>(value) * scale) / scale;
    char buffer[64];
    // Negative zero equals 0.0, so -0.4 with no decimals prints "0" and not "-0". The largest
    // float has 39 integer digits; with sign, point and terminator, 22 decimals still fit the
    // buffer.
    std::snprintf(buffer, sizeof(buffer), "%.*f", decimals, rounded == 0.0 ? 0.0 : rounded);
    std::u16string text;
    for (const char* c = buffer; *c != 0; ++c)
        text.push_back(*c == '.' ? zembla::CurrentNumberFormat().decimalSeparator
                                 : static_cast<char16_t>(*c));
    return String::FromUtf16(text);
}

// Text must not be null; the null replacement is what makes Replace delete.
Ref<String> RemoveText(const Ref<String>& text, std::u16string_view removed)
{
    return text->Replace(String::FromUtf16(removed), nullptr);
}

Ref<zembla::Array<Ref<String>>> SplitAtFirstChar(const Ref<String>& text, std::u16string_view separator)
{
    return text->Split(separator.front());
}

Ref<String> EscapeRecordText(const Ref<String>& text)
{
    if (text.IsNull())
        return text;
    std::u16string out;
    for (const char16_t c : text->View())
    {
        const RecordEscape* escape = nullptr;
        for (const RecordEscape& candidate : kRecordEscapes)
            if (candidate.plain == c)
                escape = &candidate;
        if (escape != nullptr)
            out += escape->escaped;
        else
            out += c;
    }
    return String::FromUtf16(out);
}

Ref<String> UnescapeRecordText(const Ref<String>& text)
{
    // A text without "%" cannot hold an escape, so the same string is returned and nothing is
    // built.
    if (text.IsNull() || text->View().find(kEscapeChar) == std::u16string_view::npos)
        return text;
    const std::u16string_view view = text->View();
    std::u16string out;
    for (size_t i = 0; i < view.size();)
    {
        const RecordEscape* escape = nullptr;
        for (const RecordEscape& candidate : kRecordEscapes)
            if (view.substr(i, candidate.escaped.size()) == candidate.escaped)
                escape = &candidate;
        if (escape != nullptr)
        {
            out += escape->plain;
            // Stepping over the whole escape keeps its result from being read again: "%257C" gives
            // "%", then "7C" is copied, and the separator never appears.
            i += escape->escaped.size();
        }
        else
            out += view[i++];
    }
    return String::FromUtf16(out);
}
} // namespace app_scripts
