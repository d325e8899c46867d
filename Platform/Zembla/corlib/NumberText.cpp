#include "Platform/Zembla/corlib/NumberText.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/CompositeFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace zembla
{
namespace
{
bool IsWhite(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool StartsWithAt(std::u16string_view text, size_t at, std::u16string_view symbol)
{
    return !symbol.empty() && text.substr(at).starts_with(symbol);
}

std::u16string_view TrimmedForStyles(std::u16string_view text, int32_t styles)
{
    if (styles & kNumberStyleAllowLeadingWhite)
        while (!text.empty() && IsWhite(text.front()))
            text.remove_prefix(1);
    if (styles & kNumberStyleAllowTrailingWhite)
        while (!text.empty() && IsWhite(text.back()))
            text.remove_suffix(1);
    return text;
}

// A number text the style allows, rewritten in the plain form from_chars
// reads: [-]digits[.digits][e[-]digits]. False when the style refuses it.
struct ScannedNumber
{
    std::string plain;
    bool hasFraction = false;
    bool hasExponent = false;
};

bool ScanNumber(std::u16string_view text, int32_t styles, const NumberFormat& format, ScannedNumber& result)
{
    text = TrimmedForStyles(text, styles);
    const size_t n = text.size();
    size_t i = 0;
    bool signSeen = false;
    bool negative = false;
    bool parenthesis = false;
    bool currencySeen = false;
    for (;;)
    {
        if (!signSeen && (styles & kNumberStyleAllowLeadingSign))
        {
            if (StartsWithAt(text, i, format.negativeSign))
            {
                signSeen = negative = true;
                i += format.negativeSign.size();
                continue;
            }
            if (StartsWithAt(text, i, format.positiveSign))
            {
                signSeen = true;
                i += format.positiveSign.size();
                continue;
            }
        }
        if (!signSeen && (styles & kNumberStyleAllowParentheses) && i < n && text[i] == u'(')
        {
            signSeen = negative = parenthesis = true;
            ++i;
            continue;
        }
        if (!currencySeen && (styles & kNumberStyleAllowCurrencySymbol) &&
            StartsWithAt(text, i, format.currencySymbol))
        {
            currencySeen = true;
            i += format.currencySymbol.size();
            continue;
        }
        break;
    }

    // The plain form is written as it is read, behind a slot for the sign
    // (dropped at the end when the number is not negative).
    std::string& plain = result.plain;
    plain.assign(1, '-');
    size_t digitCount = 0;
    while (i < n)
    {
        const char16_t c = text[i];
        if (c >= u'0' && c <= u'9')
        {
            plain.push_back(static_cast<char>(c));
            ++digitCount;
        }
        else if (!(styles & kNumberStyleAllowThousands) || c != format.groupSeparator || digitCount == 0)
            break;
        ++i;
    }
    if (digitCount == 0)
        plain.push_back('0');
    size_t fractionCount = 0;
    if ((styles & kNumberStyleAllowDecimalPoint) && i < n && text[i] == format.decimalSeparator)
    {
        ++i;
        plain.push_back('.');
        while (i < n && text[i] >= u'0' && text[i] <= u'9')
        {
            plain.push_back(static_cast<char>(text[i++]));
            ++fractionCount;
        }
        if (fractionCount == 0)
            plain.pop_back();
    }
    if (digitCount == 0 && fractionCount == 0)
        return false;

    bool hasExponent = false;
    if ((styles & kNumberStyleAllowExponent) && i < n && (text[i] == u'e' || text[i] == u'E'))
    {
        size_t j = i + 1;
        plain.push_back('e');
        if (StartsWithAt(text, j, format.negativeSign))
        {
            plain.push_back('-');
            j += format.negativeSign.size();
        }
        else if (StartsWithAt(text, j, format.positiveSign))
            j += format.positiveSign.size();
        const size_t firstDigit = j;
        while (j < n && text[j] >= u'0' && text[j] <= u'9')
            plain.push_back(static_cast<char>(text[j++]));
        if (j == firstDigit)
            return false;
        hasExponent = true;
        i = j;
    }

    for (;;)
    {
        if (!currencySeen && (styles & kNumberStyleAllowCurrencySymbol) &&
            StartsWithAt(text, i, format.currencySymbol))
        {
            currencySeen = true;
            i += format.currencySymbol.size();
            continue;
        }
        if (!signSeen && (styles & kNumberStyleAllowTrailingSign))
        {
            if (StartsWithAt(text, i, format.negativeSign))
            {
                signSeen = negative = true;
                i += format.negativeSign.size();
                continue;
            }
            if (StartsWithAt(text, i, format.positiveSign))
            {
                signSeen = true;
                i += format.positiveSign.size();
                continue;
            }
        }
        if (parenthesis && i < n && text[i] == u')')
        {
            parenthesis = false;
            ++i;
            continue;
        }
        break;
    }
    if (i != n || parenthesis)
        return false;

    if (!negative)
        plain.erase(0, 1);
    result.hasFraction = fractionCount != 0;
    result.hasExponent = hasExponent;
    return true;
}

// Every number text the styles allow holds a digit; most texts that are not
// numbers are refused here without a scan.
bool HasDigit(std::u16string_view text)
{
    for (char16_t c : text)
        if (c >= u'0' && c <= u'9')
            return true;
    return false;
}

// Most number texts are already in the plain form: [-]digits[.digits], in a
// culture whose signs and separator are those of the plain form. Such a text
// is copied as it is into `plain` (room for its units), which is what
// ScanNumber would make of it; false for any other text, which then goes
// through ScanNumber.
bool CopyPlainNumber(std::u16string_view text, int32_t styles, const NumberFormat& format, char* plain)
{
    if (format.negativeSign != u"-" || format.decimalSeparator != u'.')
        return false;
    size_t i = 0;
    if (i < text.size() && text[i] == u'-')
    {
        if (!(styles & kNumberStyleAllowLeadingSign))
            return false;
        ++i;
    }
    const size_t firstDigit = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    if (i == firstDigit)
        return false;
    if (i < text.size())
    {
        if (text[i] != u'.' || !(styles & kNumberStyleAllowDecimalPoint))
            return false;
        const size_t firstFractionDigit = ++i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        if (i == firstFractionDigit || i != text.size())
            return false;
    }
    for (size_t k = 0; k < text.size(); ++k)
        plain[k] = static_cast<char>(text[k]);
    return true;
}

template <class F>
bool TryParseFloating(std::u16string_view text, int32_t styles, const NumberFormat& format, F& value)
{
    const std::u16string_view trimmed = TrimmedForStyles(text, styles);
    if (trimmed == format.nanSymbol)
    {
        value = std::numeric_limits<F>::quiet_NaN();
        return true;
    }
    if (trimmed == format.positiveInfinity)
    {
        value = std::numeric_limits<F>::infinity();
        return true;
    }
    if (trimmed == format.negativeInfinity)
    {
        value = -std::numeric_limits<F>::infinity();
        return true;
    }
    // A short text in the plain form is read from a copy on the stack.
    char copy[32];
    ScannedNumber scanned;
    const char* begin = copy;
    const char* end = copy + text.size();
    if (text.size() > sizeof(copy) || !CopyPlainNumber(text, styles, format, copy))
    {
        if (!HasDigit(text) || !ScanNumber(text, styles, format, scanned))
            return false;
        begin = scanned.plain.data();
        end = begin + scanned.plain.size();
    }
    F parsed{};
    auto [stop, error] = std::from_chars(begin, end, parsed);
    if (stop != end)
        return false;
    if (error == std::errc::result_out_of_range)
    {
        // Too small to hold reads as zero (or the nearest tiny value); too
        // large overflows. from_chars leaves the value alone, so ask strtod,
        // which tells the two apart (the plain form is the same in any C locale
        // that uses the full stop, as this process does).
        const double rounded = std::strtod(std::string(begin, end).c_str(), nullptr);
        if (!std::isfinite(rounded) ||
            std::fabs(rounded) > static_cast<double>(std::numeric_limits<F>::max()))
            return false;
        parsed = static_cast<F>(rounded);
    }
    else if (error != std::errc())
        return false;
    value = parsed;
    return true;
}

template <class F> std::u16string GeneralText(F value, int precision, const NumberFormat& format)
{
    if (std::isnan(value))
        return std::u16string(format.nanSymbol);
    if (std::isinf(value))
        return std::u16string(value > 0 ? format.positiveInfinity : format.negativeInfinity);
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof(buffer), "%.*G", precision, static_cast<double>(value));
    std::u16string text;
    for (int i = 0; i < length; ++i)
    {
        if (buffer[i] == '.')
            text += format.decimalSeparator;
        else if (buffer[i] == '-' && i == 0)
            text += format.negativeSign;
        else
            text += static_cast<char16_t>(buffer[i]);
    }
    return text;
}

Ref<String> ToManaged(const std::u16string& text)
{
    return String::FromUtf16(text);
}
} // namespace

const NumberFormat& InvariantNumberFormat()
{
    static const NumberFormat s_Format{u'.', u',', u"\u00A4", u"+", u"-", u"NaN", u"Infinity", u"-Infinity"};
    return s_Format;
}

const NumberFormat& EnUsNumberFormat()
{
    static const NumberFormat s_Format{u'.', u',', u"$", u"+", u"-", u"NaN", u"Infinity", u"-Infinity"};
    return s_Format;
}

const NumberFormat& CurrentNumberFormat()
{
    return EnUsNumberFormat();
}

std::u16string Int32Text(int32_t value)
{
    char buffer[16];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    (void)error;
    return std::u16string(buffer, end);
}

std::u16string SingleText(float value, const NumberFormat& format)
{
    return GeneralText(value, 7, format);
}
std::u16string DoubleText(double value, const NumberFormat& format)
{
    return GeneralText(value, 15, format);
}

bool TryParseInt32(std::u16string_view text, int32_t styles, const NumberFormat& format, int32_t& value)
{
    // Plain digits with an optional minus sign, the usual case, directly.
    const bool minus = !text.empty() && text.front() == u'-' && format.negativeSign == u"-" &&
                       (styles & kNumberStyleAllowLeadingSign);
    const size_t first = minus ? 1 : 0;
    if (text.size() > first && text.size() - first <= 9)
    {
        int32_t parsed = 0;
        size_t i = first;
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
            parsed = parsed * 10 + (text[i] - u'0');
        if (i == text.size())
        {
            value = minus ? -parsed : parsed;
            return true;
        }
    }
    if (!HasDigit(text))
        return false;
    ScannedNumber scanned;
    if (!ScanNumber(text, styles, format, scanned))
        return false;
    if (scanned.hasFraction || scanned.hasExponent)
    {
        // Allowed by the style, but the value must still be a whole int32.
        double whole = 0;
        const char* end = scanned.plain.data() + scanned.plain.size();
        auto [stop, error] = std::from_chars(scanned.plain.data(), end, whole);
        if (error != std::errc() || stop != end || whole != std::floor(whole) || whole < -2147483648.0 ||
            whole > 2147483647.0)
            return false;
        value = static_cast<int32_t>(whole);
        return true;
    }
    int64_t parsed = 0;
    const bool negative = scanned.plain.front() == '-';
    const int64_t limit = negative ? int64_t{2147483648} : int64_t{2147483647};
    for (size_t i = negative ? 1 : 0; i < scanned.plain.size(); ++i)
    {
        parsed = parsed * 10 + (scanned.plain[i] - '0');
        if (parsed > limit)
            return false;
    }
    value = static_cast<int32_t>(negative ? -parsed : parsed);
    return true;
}

bool TryParseSingle(std::u16string_view text, int32_t styles, const NumberFormat& format, float& value)
{
    return TryParseFloating(text, styles, format, value);
}

bool TryParseDouble(std::u16string_view text, int32_t styles, const NumberFormat& format, double& value)
{
    return TryParseFloating(text, styles, format, value);
}

int32_t ParseInt32(Ref<String> text)
{
    if (text.IsNull())
        RaiseArgumentNullException("s");
    return ParseInt32(text->View());
}

int32_t ParseInt32(std::u16string_view text)
{
    int32_t value = 0;
    if (!TryParseInt32(text, kNumberStyleInteger, CurrentNumberFormat(), value))
        Raise(New<FormatException>(String::FromUtf8("Input string was not in a correct format.")));
    return value;
}

Ref<String> Int32ToString(int32_t value)
{
    return ToManaged(Int32Text(value));
}

std::u16string Int32Text(int32_t value, std::u16string_view format)
{
    const bool negative = value < 0;
    std::u16string digits = Int32Text(value);
    if (negative)
        digits.erase(0, 1);
    auto signedPadded = [&](size_t width)
    {
        std::u16string text = negative ? u"-" : u"";
        if (digits.size() < width)
            text.append(width - digits.size(), u'0');
        return text + digits;
    };
    if (format.empty() || format == u"G" || format == u"g" || format == u"D" || format == u"d")
        return signedPadded(0);
    if ((format[0] == u'D' || format[0] == u'd') && format.size() <= 3)
    {
        size_t width = 0;
        for (size_t i = 1; i < format.size(); ++i)
        {
            if (format[i] < u'0' || format[i] > u'9')
                Raise(New<FormatException>(String::FromUtf8("Format specifier was invalid.")));
            width = width * 10 + static_cast<size_t>(format[i] - u'0');
        }
        return signedPadded(width);
    }
    const size_t first = format.find_first_of(u"0#");
    if (first == std::u16string_view::npos)
    {
        // A one-letter format names a standard one this library does not write.
        if (format.size() <= 3 &&
            ((format[0] >= u'A' && format[0] <= u'Z') || (format[0] >= u'a' && format[0] <= u'z')))
            Raise(New<FormatException>(String::FromUtf8("Format specifier was invalid.")));
        return std::u16string(negative ? u"-" : u"") + std::u16string(format);
    }
    const size_t last = format.find_last_of(u"0#");
    size_t zeros = 0;
    for (size_t i = first; i <= last; ++i)
        zeros += format[i] == u'0';
    std::u16string text(format.substr(0, first));
    std::u16string number = signedPadded(zeros);
    return text + number + std::u16string(format.substr(last + 1));
}

Ref<String> Int32ToString(int32_t value, Ref<String> format)
{
    return ToManaged(Int32Text(value, format == nullptr ? std::u16string_view() : format->View()));
}
Ref<String> SingleToString(float value)
{
    return ToManaged(SingleText(value));
}
Ref<String> DoubleToString(double value)
{
    return ToManaged(DoubleText(value));
}
} // namespace zembla
