#pragma once

// zorpCameraAnchor: pins its game object to one of nine points of a camera's
// visible area (corners, edge midpoints, centre) plus an offset in native
// pixels. Under an orthographic kit camera the object is placed in the
// camera's local space from the camera's published extents; with any other
// camera a screen-pixel point is turned into a world position. Main thread
// only.

#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Vector.h"
#include "scripts/SpriteKit/KitCamera.h"

namespace sprite_kit
{
class zorpCameraAnchor : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpCameraAnchor, OrvexEngine::MonoBehaviour)
public:
    void Ctor();

    // 0..8, row x 3 + column from the bottom left; a pending version-0 value
    // (rows counted from the top) is converted on the first read.
    int32_t get_AnchorPoint();
    void set_AnchorPoint(int32_t value) { anchorPoint = value; }
    OrvexEngine::Vector2 get_OffsetPixels() const { return offsetPixels; }
    void set_OffsetPixels(OrvexEngine::Vector2 value) { offsetPixels = value; }
    bool get_UseNativeExtents() const { return useNativeExtents; }
    void set_UseNativeExtents(bool value) { useNativeExtents = value; }
    // A version-0 kit-camera reference becomes its engine camera on the first read.
    OrvexEngine::Camera* get_AnchorCamera();
    void set_AnchorCamera(OrvexEngine::Camera* value);
    zorpCamera* get_KitCamera();
    OrvexEngine::Transform* get_CachedTransform();

    void UpdatePosition();

    // ---- engine entry points ----
    void Start() { UpdatePosition(); }
    void LateUpdate() { UpdatePosition(); }

    int32_t legacyAnchor;
    int32_t anchorPoint;
    bool useNativeExtents;
    OrvexEngine::Vector2 offsetPixels;
    zembla::Ref<zorpCamera> legacyKitCamera;
    zembla::Ref<OrvexEngine::Camera> anchorCamera;
    zembla::Ref<OrvexEngine::Camera> kitCameraKey;
    zembla::Ref<zorpCamera> kitCameraCache;
    zembla::Ref<OrvexEngine::Transform> transformCache;
};
} // namespace sprite_kit
