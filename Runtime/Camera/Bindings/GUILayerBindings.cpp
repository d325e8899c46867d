// Native side of the scripts' GUILayer: the hit test of the mouse-event
// dispatch.

#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "managed/OrvexEngine/Camera.h"

namespace OrvexEngine
{
namespace
{
// Answers whether a GUI element of the native layer lies under a screen position. The layer
// arrives as an explicit first argument and is unwrapped, only x and y of the position take part
// in the test, and the element found goes back as its managed wrapper, or null for a miss.
GUIElement* GUILayer_CUSTOM_INTERNAL_CALL_HitTest(GUILayer* self, Vector3* screenPosition)
{
    ::GUILayer& layer = *ScriptingSelfUnwrap<::GUILayer>(reinterpret_cast<ScriptingObjectPtr>(self));
    ::GUIElement* element = layer.HitTest(Vector2f(screenPosition->x, screenPosition->y));
    return element != nullptr ? reinterpret_cast<GUIElement*>(ScriptingWrapperFor(element)) : nullptr;
}
} // namespace

void RegisterGUILayerBindings()
{
    RegisterNativeBinding<GUILayer_HitTest>(
        "OrvexEngine.GUILayer::INTERNAL_CALL_HitTest(OrvexEngine.GUILayer,OrvexEngine.Vector3&)",
        &GUILayer_CUSTOM_INTERNAL_CALL_HitTest);
}

ORVEX_NATIVE_BINDING_UNIT(GUILayerBindings);
} // namespace OrvexEngine
