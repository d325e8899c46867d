#pragma once

// OrvexEngine.Physics2D: ray casts against the 2D colliders of the scene,
// through the 2D physics bindings.

#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Physics2D/Physics2DTypes.h"

#include <limits>

namespace OrvexEngine
{
ORVEX_NATIVE_BINDING(Physics2D_INTERNAL_CALL_Internal_Raycast,
                     int32_t (*)(Vector2*, Vector2*, float, int32_t, float, float, RaycastHit2D*));
ORVEX_NATIVE_BINDING(Physics2D_INTERNAL_CALL_RaycastAll,
                     zembla::Array<RaycastHit2D>* (*)(Vector2*, Vector2*, float, int32_t, float, float));
ORVEX_NATIVE_BINDING(Physics2D_INTERNAL_CALL_OverlapPoint, Component* (*)(Vector2*, int32_t, float, float));

class Physics2D final : public zembla::Object
{
    ZEMBLA_CLASS(Physics2D, zembla::Object)
public:
    // Every layer but "Ignore Raycast".
    static constexpr int32_t DefaultRaycastLayers = ~(1 << 2);

    // The first hit of the cast; its collider is null when nothing was hit.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance,
                                int32_t layerMask = DefaultRaycastLayers,
                                float minDepth = -std::numeric_limits<float>::infinity(),
                                float maxDepth = std::numeric_limits<float>::infinity());
    // Every hit of the cast, nearest first.
    static zembla::Ref<zembla::Array<RaycastHit2D>>
    RaycastAll(Vector2 origin, Vector2 direction, float distance, int32_t layerMask = DefaultRaycastLayers,
               float minDepth = -std::numeric_limits<float>::infinity(),
               float maxDepth = std::numeric_limits<float>::infinity());
    // A collider on the layers, between the depths, that holds the point;
    // null when none does.
    static zembla::Ref<Component> OverlapPoint(Vector2 point, int32_t layerMask = DefaultRaycastLayers,
                                               float minDepth = -std::numeric_limits<float>::infinity(),
                                               float maxDepth = std::numeric_limits<float>::infinity());
};
} // namespace OrvexEngine
