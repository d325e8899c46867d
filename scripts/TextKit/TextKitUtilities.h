#pragma once

// TextKitUtilities: the kit's shared text helpers. The name hash keys the
// per-object caches of fonts and materials and the values of tag attributes;
// the folded form hashes a name with its letters in upper case, for keys that
// ignore case.

#include "Platform/Zembla/corlib/String.h"

#include <cstdint>

namespace text_kit
{
class TextKitUtilities : public zembla::Object
{
    ZEMBLA_CLASS(TextKitUtilities, zembla::Object)
public:
    // h = (h * 33) ^ unit over the UTF-16 units, from 0, wrapping at 32 bits;
    // 0 for a null or empty text.
    static uint32_t HashText(zembla::Ref<zembla::String> text);
    // The same from 5381 over LookupCharA of each unit.
    static uint32_t HashTextFolded(zembla::Ref<zembla::String> text);
    // The upper-case letter of an ASCII lower-case one; any other unit as it is.
    static char16_t LookupCharA(char16_t c);
};
} // namespace text_kit
