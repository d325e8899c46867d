#pragma once

// Asked by a graphic's hit test of every component on the graphic and its
// ancestors: false when a raycast at the screen point must not hit the
// graphics below the component.

#include "managed/OrvexEngine/Math/Vector.h"
#include "Platform/Zembla/Object.h"

namespace OrvexEngine
{
class Camera;

class IRaycastLocationFilter
{
    ZEMBLA_INTERFACE(IRaycastLocationFilter)
public:
    virtual bool AcceptsRaycastAt(Vector2 screenPoint, zembla::Ref<Camera> eventCamera) = 0;

protected:
    ~IRaycastLocationFilter() = default;
};
} // namespace OrvexEngine
