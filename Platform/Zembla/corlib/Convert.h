#pragma once

// System.Convert's date-time reading (a null text is DateTime.MinValue, any
// other the current culture's general date parser) and its Base64 forms: the standard alphabet, "=" padding,
// no line breaks. Decoding skips white space; any other character outside the alphabet, a length that is not
// a multiple of four or misplaced padding raises FormatException. A null argument raises
// ArgumentNullException.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/DateTime.h"
#include "Platform/Zembla/corlib/String.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zembla
{
class Convert final : public Object
{
    ZEMBLA_CLASS(Convert, Object)
public:
    static DateTime ToDateTime(Ref<String> value);
    static Ref<String> ToBase64String(Ref<Array<uint8_t>> bytes);
    static Ref<Array<uint8_t>> FromBase64String(Ref<String> text);

    // The same over native memory.
    static Ref<String> ToBase64String(const uint8_t* bytes, size_t count);
};
} // namespace zembla
