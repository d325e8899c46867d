#pragma once

// GenericBinding, BoundCurve and IAnimationBinding live with the module
// interfaces, where the modules that register custom bindings reach them.
#include "Runtime/Objects/Modules/ModuleInterfaces.h"

// Transform channel kinds of a class-4 binding's attribute.
enum TransformBindingKind : uint32_t
{
    kBindTransformPosition = 1,
    kBindTransformRotation = 2,
    kBindTransformScale = 3,
    kBindTransformEuler = 4,
};

// The strict weak order in which the bindings of several clips are merged
// and sorted: transform bindings first, by channel (an Euler binding counts
// as rotation) and then path; the rest by class ID, then isPPtrCurve, custom
// type, path, script and attribute.
bool GenericBindingLess(const GenericBinding& a, const GenericBinding& b);
