#pragma once

// System.Guid: 128-bit identifiers. NewGuid draws a random (version 4)
// identifier from the kernel's random source; its text is 32 lower-case
// hexadecimal digits in groups of 8, 4, 4, 4 and 12 joined by hyphens.

#include "Platform/Zembla/corlib/String.h"

#include <cstdint>
#include <string>

namespace zembla
{
struct Guid
{
    ZEMBLA_VALUE_TYPE(Guid)
    // In the order the text shows them.
    uint8_t _bytes[16];

    // A failing random source raises InvalidOperationException.
    static Guid NewGuid();
    std::string Text() const;
    Ref<String> ToString() const;
};
} // namespace zembla
