// Native side of the scripts' Light: its colour.

#include "Runtime/Lighting/Light/Light.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "managed/OrvexEngine/Light.h"

namespace OrvexEngine
{
namespace
{
// Reads the colour of the native light behind the managed one and writes it, component by
// component, into the caller's Color. The result travels through the pointer instead of a return
// value, so the pointer must not be null; the light is unchanged.
void Light_CUSTOM_INTERNAL_get_color(Light* self, Color* color)
{
    const ColorRGBA value =
        ScriptingSelfUnwrap<::Light>(reinterpret_cast<ScriptingObjectPtr>(self))->GetColor();
    *color = Color(value.r, value.g, value.b, value.a);
}
} // namespace

void RegisterLightBindings()
{
    RegisterNativeBinding<Light_ColorByRef>("OrvexEngine.Light::INTERNAL_get_color(OrvexEngine.Color&)",
                                            &Light_CUSTOM_INTERNAL_get_color);
}

ORVEX_NATIVE_BINDING_UNIT(LightBindings);
} // namespace OrvexEngine
