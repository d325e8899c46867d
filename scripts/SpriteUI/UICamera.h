#pragma once

// zorpUICamera: marks the engine camera on its object as one through which
// the UI manager hit-tests UI items, with the layers it tests and whether it
// casts a 3D physics ray through the screen point or tests a 2D physics point
// at the screen point's world position. Registered with the manager while
// enabled. Main thread only.

#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Math/Geometry.h"

namespace sprite_ui
{
enum class zorpUIRaycastKind : int32_t
{
    Ray3D = 0,
    Point2D = 1,
};
ZEMBLA_ENUM(zorpUIRaycastKind);

class zorpUICamera : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpUICamera, OrvexEngine::MonoBehaviour)
public:
    void Ctor();

    zorpUIRaycastKind get_RaycastKind() const { return m_raycastKind; }
    void SetRaycastMask(OrvexEngine::LayerMask mask) { m_raycastMask = mask; }
    // The tested layers that the view camera also draws.
    OrvexEngine::LayerMask get_EffectiveMask();
    // The engine camera on the same object (null when there is none).
    OrvexEngine::Camera* get_ViewCamera();

    // ---- engine entry points ----
    void OnEnable();
    void OnDisable();

    // ---- serialized ----
    OrvexEngine::LayerMask m_raycastMask;
    zorpUIRaycastKind m_raycastKind;

    zembla::Ref<OrvexEngine::Camera> viewCameraCache;
};
} // namespace sprite_ui
