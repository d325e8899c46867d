// Native side of the Random bindings of the scripting API: draws from the
// process's one script random state (main thread only).

#include "Runtime/Foundation/Math/ScriptRandom.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "managed/OrvexEngine/Random.h"

namespace OrvexEngine
{
namespace
{
float Random_CUSTOM_get_value()
{
    return GetScriptRandomState().GetFloat();
}

float Random_CUSTOM_Range(float min, float max)
{
    return GetScriptRandomState().Range(min, max);
}

int32_t Random_CUSTOM_RandomRangeInt(int32_t min, int32_t max)
{
    return GetScriptRandomState().RangeInt(min, max);
}
} // namespace

void RegisterRandomBindings()
{
    RegisterNativeBinding<Random_get_value>("OrvexEngine.Random::get_value", &Random_CUSTOM_get_value);
    RegisterNativeBinding<Random_Range>("OrvexEngine.Random::Range", &Random_CUSTOM_Range);
    RegisterNativeBinding<Random_RandomRangeInt>("OrvexEngine.Random::RandomRangeInt",
                                                 &Random_CUSTOM_RandomRangeInt);
}

ORVEX_NATIVE_BINDING_UNIT(RandomBindings);
} // namespace OrvexEngine
