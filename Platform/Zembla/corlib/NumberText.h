#pragma once

// Number texts of the class library: the decimal form of 32-bit integers, the
// general forms of single (7 significant digits, "G7") and double precision
// (15, "G15") numbers, and parsing under the number styles, for the invariant
// and the en-US cultures (the current culture is en-US). The general form is
// fixed-point unless the exponent is below -5 or reaches the precision, then
// scientific with an upper-case E, a sign and at least two exponent digits
// (1E+07); not-a-number and the infinities are "NaN", "Infinity" and
// "-Infinity".
//
// Parsing never raises: the Try forms return false for text the style does
// not allow, for overflow and for an empty or null text.

#include "Platform/Zembla/corlib/String.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zembla
{
// System.Globalization.NumberStyles.
enum NumberStyles : int32_t
{
    kNumberStyleNone = 0,
    kNumberStyleAllowLeadingWhite = 1,
    kNumberStyleAllowTrailingWhite = 2,
    kNumberStyleAllowLeadingSign = 4,
    kNumberStyleAllowTrailingSign = 8,
    kNumberStyleAllowParentheses = 16,
    kNumberStyleAllowDecimalPoint = 32,
    kNumberStyleAllowThousands = 64,
    kNumberStyleAllowExponent = 128,
    kNumberStyleAllowCurrencySymbol = 256,
    kNumberStyleInteger = 7,
    kNumberStyleFloat = 167,
    kNumberStyleNumber = 111,
    kNumberStyleAny = 511,
};

// The culture's symbols that number texts use.
struct NumberFormat
{
    char16_t decimalSeparator;
    char16_t groupSeparator;
    std::u16string_view currencySymbol;
    std::u16string_view positiveSign;
    std::u16string_view negativeSign;
    std::u16string_view nanSymbol;
    std::u16string_view positiveInfinity;
    std::u16string_view negativeInfinity;
};

const NumberFormat& InvariantNumberFormat();
const NumberFormat& EnUsNumberFormat();
const NumberFormat& CurrentNumberFormat();

std::u16string Int32Text(int32_t value);
// Int32.ToString(format): "", "G" and "D" give the decimal form, "D<n>" pads
// it with zeros to n digits; a custom format of "0" and "#" placeholders pads
// to the number of zeros, its other characters standing before or after the
// digits as they do in the format. Any other standard format raises
// FormatException.
std::u16string Int32Text(int32_t value, std::u16string_view format);
std::u16string SingleText(float value, const NumberFormat& format = CurrentNumberFormat());
std::u16string DoubleText(double value, const NumberFormat& format = CurrentNumberFormat());

bool TryParseInt32(std::u16string_view text, int32_t styles, const NumberFormat& format, int32_t& value);
bool TryParseSingle(std::u16string_view text, int32_t styles, const NumberFormat& format, float& value);
bool TryParseDouble(std::u16string_view text, int32_t styles, const NumberFormat& format, double& value);

// Int32.Parse of the current culture: ArgumentNullException for null,
// FormatException for a text that is not a whole number in the int32 range.
int32_t ParseInt32(Ref<String> text);
// The same parse of a text read in place (no null to refuse).
int32_t ParseInt32(std::u16string_view text);

// The same as managed strings.
Ref<String> Int32ToString(int32_t value);
Ref<String> Int32ToString(int32_t value, Ref<String> format);
Ref<String> SingleToString(float value);
Ref<String> DoubleToString(double value);
} // namespace zembla
