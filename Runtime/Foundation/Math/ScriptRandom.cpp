#include "Runtime/Foundation/Math/ScriptRandom.h"

#include <ctime>

namespace
{
Rand s_ScriptRandom(static_cast<uint32_t>(std::time(nullptr)));
} // namespace

Rand& GetScriptRandomState() { return s_ScriptRandom; }
