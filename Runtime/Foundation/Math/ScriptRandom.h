#pragma once

#include "Runtime/Foundation/Math/Random.h"

// The random state that scripts draw from (the Random class of the scripting
// API): one xorshift generator for the whole process, seeded once from the
// clock in whole seconds when the program starts. Main thread only, no lock.
extern Rand g_ScriptRandomState;

inline Rand& GetScriptRandomState()
{
    return g_ScriptRandomState;
}
