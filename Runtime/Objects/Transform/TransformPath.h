#pragma once

#include "Runtime/Foundation/Strings/EngineString.h"

class Transform;

// The names of the transforms below `ancestor` down to `transform` (the
// ancestor's own name left out), outermost first, joined by "/"; empty when
// both are the same. For a transform not below the ancestor, the path up to
// its root.
EngineString BuildTransformPath(const Transform& transform, const Transform& ancestor);
