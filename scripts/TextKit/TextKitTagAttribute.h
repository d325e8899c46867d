#pragma once

// TextKitTagAttribute: one attribute of the rich-text tag being read, and the
// two hashes tags are recognised by. Attribute 0 is the tag name with its
// =value. Tag and attribute names are keyed by the name hash (h * 7 + unit),
// text values by the value hash ((h * 33) ^ unit), both from 0 over the
// UTF-16 units with 32-bit wrap-around.

#include "Platform/Zembla/corlib/Reflection.h"

#include <cstdint>
#include <string_view>

namespace text_kit
{
struct TextKitTagAttribute
{
    ZEMBLA_VALUE_TYPE(TextKitTagAttribute)

    int32_t nameHash;
    // Index in the tag's characters of the first value character; 0 while
    // no value has started.
    int32_t valueStart;
    // Index of a '.' inside a numeric value; 0 when there is none.
    int32_t decimalPoint;
    int32_t valueLength;
    // The value hash of a text value; 0 for numbers and colours.
    int32_t valueHash;
};

constexpr int32_t TagNameHashStep(int32_t hash, char16_t unit)
{
    const uint32_t h = static_cast<uint32_t>(hash);
    return static_cast<int32_t>((h << 3) - h + unit);
}

constexpr int32_t TagValueHashStep(int32_t hash, char16_t unit)
{
    const uint32_t h = static_cast<uint32_t>(hash);
    return static_cast<int32_t>(((h << 5) + h) ^ unit);
}

constexpr int32_t TagNameHash(std::u16string_view name)
{
    int32_t hash = 0;
    for (char16_t unit : name)
        hash = TagNameHashStep(hash, unit);
    return hash;
}

constexpr int32_t TagValueHash(std::u16string_view value)
{
    int32_t hash = 0;
    for (char16_t unit : value)
        hash = TagValueHashStep(hash, unit);
    return hash;
}
} // namespace text_kit
