/*
 * Defines the process-wide script generator, seeded during the program's static initialisation.
 */
#include "Runtime/Foundation/Math/ScriptRandom.h"

#include <ctime>

Rand g_ScriptRandomState(static_cast<uint32_t>(std::time(nullptr)));
