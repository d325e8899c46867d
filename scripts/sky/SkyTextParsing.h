#pragma once

// The class library's text-to-value conversions as the sky scripts read the
// fields of their replies and records, raising what the library raises, and
// the escaping of the outside texts those records store.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/DateTime.h"
#include "Platform/Zembla/corlib/String.h"

#include <string_view>

namespace app_scripts
{
// Single.Parse (float style with thousands separators, current culture):
// ArgumentNullException for null, FormatException for a text that is not a
// number in the single-precision range.
float ParseSingleText(const zembla::Ref<zembla::String>& text);
// The same parse of a text read in place (no null to refuse).
float ParseSingleText(std::u16string_view text);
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
// The first kMax fields of a text split at a separator, read in place: the
// same texts as the first pieces of the split, with no strings made. An
// index from the field count up to kMax raises IndexOutOfRangeException, as
// the split's array does.
template <int kMax> class TextFields
{
public:
    TextFields(std::u16string_view text, char16_t separator) : m_Count(0)
    {
        size_t start = 0;
        while (m_Count < kMax)
        {
            const size_t end = text.find(separator, start);
            m_Fields[m_Count++] = text.substr(start, end == std::u16string_view::npos ? end : end - start);
            if (end == std::u16string_view::npos)
                break;
            start = end + 1;
        }
    }
    std::u16string_view At(int32_t index) const
    {
        if (index < 0 || index >= m_Count)
            zembla::RaiseIndexOutOfRangeException();
        return m_Fields[index];
    }

private:
    std::u16string_view m_Fields[kMax];
    int32_t m_Count;
};
// An outside text (a lookup key, a place name, a reply's value) as a stored
// record holds it: kFieldSeparator, kValueSeparator and the escape character
// "%" written as "%7C", "%7E" and "%25", so that the text cannot split its
// record. Null stays null.
zembla::Ref<zembla::String> EscapeRecordText(const zembla::Ref<zembla::String>& text);
// The text back from its record: only those three escapes are turned back,
// so a record written before escaping, holding a plain text, reads as it was
// (unless the text held one of the exact escapes).
zembla::Ref<zembla::String> UnescapeRecordText(const zembla::Ref<zembla::String>& text);
} // namespace app_scripts
