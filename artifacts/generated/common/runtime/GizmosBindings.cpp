// Native side of the scripts' Gizmos: the player draws no gizmos, so every
// call is accepted and has no effect.

#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "managed/OrvexEngine/Gizmos.h"

namespace OrvexEngine
{
namespace
{
// Gizmo calls from scripts end in empty functions whose parameters are unnamed because nothing
// reads them; RegisterGizmosBindings still gives each managed name a target with the matching
// signature.
void Gizmos_CUSTOM_INTERNAL_CALL_TwoVectors(Vector3*, Vector3*) {}
void Gizmos_CUSTOM_INTERNAL_set_color(Color*) {}
void Gizmos_CUSTOM_INTERNAL_set_matrix(Matrix4x4*) {}
} // namespace

void RegisterGizmosBindings()
{
    // Line, wire cube and cube each pass two vectors by address, so one empty function serves all
    // three names.
    RegisterNativeBinding<Gizmos_TwoVectors>("OrvexEngine.Gizmos::INTERNAL_CALL_DrawLine",
                                             &Gizmos_CUSTOM_INTERNAL_CALL_TwoVectors);
    RegisterNativeBinding<Gizmos_TwoVectors>("OrvexEngine.Gizmos::INTERNAL_CALL_DrawWireCube",
                                             &Gizmos_CUSTOM_INTERNAL_CALL_TwoVectors);
    RegisterNativeBinding<Gizmos_TwoVectors>("OrvexEngine.Gizmos::INTERNAL_CALL_DrawCube",
                                             &Gizmos_CUSTOM_INTERNAL_CALL_TwoVectors);
    // Colour and matrix take one pointer of a different type each, so they need their own
    // functions and binding types.
    RegisterNativeBinding<Gizmos_set_color>("OrvexEngine.Gizmos::INTERNAL_set_color", &Gizmos_CUSTOM_INTERNAL_set_color);
    RegisterNativeBinding<Gizmos_set_matrix>("OrvexEngine.Gizmos::INTERNAL_set_matrix",
                                             &Gizmos_CUSTOM_INTERNAL_set_matrix);
}

ORVEX_NATIVE_BINDING_UNIT(GizmosBindings);
} // namespace OrvexEngine
