#pragma once

// Whether a component's game object is active in the hierarchy, asked in one
// native call: what get_gameObject()->get_activeInHierarchy() answers, for
// the engine's own callers on hot paths (not offered to scripts). A destroyed
// component, or one without a game object, raises NullReferenceException
// with an empty message, as the two calls do.
//
// Main thread only.

#include "Runtime/Mono/Scripting/NativeBinding.h"

#include <cstdint>

namespace OrvexEngine
{
class Component;

ORVEX_NATIVE_BINDING(Component_IsGameObjectActiveInHierarchy, int32_t (*)(Component*));

bool IsGameObjectActiveInHierarchy(Component* component);
} // namespace OrvexEngine
