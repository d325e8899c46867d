#pragma once

// Light: the scripts' handle on the core's light component; scripts read its
// colour.

#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"

namespace OrvexEngine
{
class Light;
ORVEX_NATIVE_BINDING(Light_ColorByRef, void (*)(Light*, Color*));

class Light : public Behaviour
{
    ZEMBLA_CLASS(Light, Behaviour)
public:
    // The light's colour (gamma space).
    Color get_color();
    void INTERNAL_get_color(Color* value);
};
} // namespace OrvexEngine
