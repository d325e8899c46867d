/*
 * Declares BaseValue, which the glue and Core code call.
 */
#pragma once

#include <cstdint>

int BaseValue();
