#pragma once

#include <cstdint>

// Packs a version text such as "5.3.0p0" into 32 bits so versions compare as
// integers. Nibbles from the top: major tens, major units, minor, fix, release
// type (a 4, b 6, d 2, f 8, p 10, r 8, others 0), then the hundreds, tens and
// units of the release number. "5.3.0p0" gives 0x0530A000.
uint32_t VersionStringToNumber(const char* text);
