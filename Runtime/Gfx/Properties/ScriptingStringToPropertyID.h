#pragma once

#include <cstddef>
#include <cstdint>

// The shader property ID of a script string, given as its UTF-16 units: -1
// for a null string (null `units`); otherwise the ID of its UTF-8 text,
// registered when new. Equal texts give equal IDs for the whole run.
int32_t ScriptingStringToPropertyID(const uint16_t* units, size_t unitCount);
