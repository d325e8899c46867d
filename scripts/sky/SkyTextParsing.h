#pragma once

// The class library's text-to-value conversions as the sky scripts read the
// fields of their replies and records, raising what the library raises.

#include "Platform/Zembla/corlib/DateTime.h"
#include "Platform/Zembla/corlib/String.h"

#include <string_view>

namespace app_scripts
{
// Single.Parse (float style with thousands separators, current culture):
// ArgumentNullException for null, FormatException for a text that is not a
// number in the single-precision range.
float ParseSingleText(const zembla::Ref<zembla::String>& text);
// Single.TryParse and Int32.TryParse of the same styles: 0 for null or for a
// text that does not parse.
float ParseSingleOrZero(const zembla::Ref<zembla::String>& text);
int32_t ParseInt32OrZero(const zembla::Ref<zembla::String>& text);
// Boolean.Parse: "true" or "false" in any letter case, white space around it
// ignored; ArgumentNullException for null, FormatException otherwise.
bool ParseBooleanText(const zembla::Ref<zembla::String>& text);
// Convert.ToDateTime: the minimum date-time for null, else DateTime.Parse.
zembla::DateTime ToDateTimeOrMin(const zembla::Ref<zembla::String>& text);
// Single.ToString with a custom format of "0" or "0." followed by zeros: the
// value rounded to that many decimals (half away from zero), with the
// culture's decimal separator. Any other format raises FormatException.
zembla::Ref<zembla::String> FormatSingleFixed(float value, std::u16string_view format);
// The text with every occurrence of the removed text taken out.
zembla::Ref<zembla::String> RemoveText(const zembla::Ref<zembla::String>& text, std::u16string_view removed);
// The text split at the first character of the separator, empty pieces kept.
zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>>
SplitAtFirstChar(const zembla::Ref<zembla::String>& text, std::u16string_view separator);
} // namespace app_scripts
