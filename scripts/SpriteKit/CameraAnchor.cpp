/*
 * Places an object at one of nine points of a camera's view, plus an offset in pixels.
 * UpdatePosition gets the camera, kit camera and anchor through the getters, which convert older
 * stored fields on first use and cache their lookups. A live kit camera without perspective
 * projection gives a local position from its extents; any other camera gives a world position
 * through its pixel rectangle.
 */
#include "scripts/SpriteKit/CameraAnchor.h"
#include "scripts/SpriteKit/KitObjects.h"

#include <cmath>

namespace sprite_kit
{
using OrvexEngine::Camera;
using OrvexEngine::Rect;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using zembla::Ref;

void zorpCameraAnchor::Ctor()
{
    legacyAnchor = -1;
    anchorPoint = 6;
}

// Moves an old value over once, swapping the top and bottom rows: 1 becomes 7, 8 becomes 2, and 3
// to 5 stay. Resetting legacyAnchor to -1 keeps later reads from overwriting anchorPoint.
int32_t zorpCameraAnchor::get_AnchorPoint()
{
    if (legacyAnchor != -1)
    {
        // Version-0 rows ran from the top.
        int32_t converted = legacyAnchor;
        if (legacyAnchor >= 0 && legacyAnchor <= 2)
            converted = legacyAnchor + 6;
        else if (legacyAnchor >= 6 && legacyAnchor <= 8)
            converted = legacyAnchor - 6;
        anchorPoint = converted;
        legacyAnchor = -1;
    }
    return anchorPoint;
}

Camera* zorpCameraAnchor::get_AnchorCamera()
{
    // A stored kit camera replaces anchorCamera once and is then cleared; if it is no longer live,
    // the result is null.
    if (legacyKitCamera != nullptr)
    {
        anchorCamera = IsLive(legacyKitCamera.Get()) ? legacyKitCamera->GetComponent<Camera>() : nullptr;
        legacyKitCamera = nullptr;
    }
    return anchorCamera.Get();
}

void zorpCameraAnchor::set_AnchorCamera(Camera* value)
{
    anchorCamera = value;
    kitCameraKey = nullptr;
}

zorpCamera* zorpCameraAnchor::get_KitCamera()
{
    Camera* camera = get_AnchorCamera();
    // The component is looked up only when the camera differs from the key. Finding none is
    // remembered too.
    if (kitCameraKey.Get() != camera)
    {
        kitCameraCache = IsLive(camera) ? camera->GetComponent<zorpCamera>() : nullptr;
        kitCameraKey = camera;
    }
    return kitCameraCache.Get();
}

OrvexEngine::Transform* zorpCameraAnchor::get_CachedTransform()
{
    if (!IsLive(transformCache.Get()))
        transformCache = get_transform();
    return transformCache.Get();
}

void zorpCameraAnchor::UpdatePosition()
{
    Camera* camera = get_AnchorCamera();
    if (!IsLive(camera))
        return;
    OrvexEngine::Transform* transform = get_CachedTransform();
    const float z = transform->get_localPosition().z;
    zorpCamera* kit = get_KitCamera();
    // Reads the projection through settings, so a live kit camera must have them.
    const bool useKit = IsLive(kit) && kit->settings->projection != zorpProjectionKind::PerspectiveProjection;
    Rect area;
    float unit = 1.0f;
    if (useKit)
    {
        area = useNativeExtents ? kit->nativeExtents : kit->viewExtents;
        // Turns pixel offsets into the units of the extents; on the other path unit stays 1
        // because the area is already in pixels.
        unit = kit->UnitsPerPixelAt(1.0f);
    }
    else
    {
        area = Rect(0, 0, static_cast<float>(camera->get_pixelWidth()),
                    static_cast<float>(camera->get_pixelHeight()));
    }
    const int32_t anchor = get_AnchorPoint();
    Vector3 p(0, 0, 0);
    if (anchor >= 0 && anchor <= 8)
    {
        const float xMin = area.x;
        const float xMax = area.x + area.width;
        const float yMin = area.y;
        const float yMax = area.y + area.height;
        // Columns run left to right and rows bottom to top. For an 800 by 600 pixel camera, anchor
        // 6 is column 0, row 2, so the point is (0, 600); an offset of (10, -20) makes it (10,
        // 580).
        const int32_t column = anchor % 3;
        const int32_t row = anchor / 3;
        p.x = column == 0 ? xMin : column == 1 ? (xMin + xMax) * 0.5f : xMax;
        p.y = row == 0 ? yMin : row == 1 ? (yMin + yMax) * 0.5f : yMax;
        // Keeps the object's own local z on the kit path; on the other path the same value is the
        // depth given to ScreenToWorldPoint.
        p.z = z;
    }
    p = p + Vector3(unit * offsetPixels.x, unit * offsetPixels.y, 0.0f);
    if (useKit)
    {
        // Written only on a change, so an object at rest does not touch its transform.
        if (Vector3::op_Inequality(transform->get_localPosition(), p))
            transform->set_localPosition(p);
        return;
    }
    // A camera without pixels (no screen or target yet) has no such point.
    if (area.width <= 0.0f || area.height <= 0.0f)
        return;
    const Vector3 world = camera->ScreenToWorldPoint(p);
    // A non-finite result must not reach the transform, so the object stays where it was.
    if (!std::isfinite(world.x) || !std::isfinite(world.y) || !std::isfinite(world.z))
        return;
    if (Vector3::op_Inequality(transform->get_position(), world))
        transform->set_position(world);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpCameraAnchor>& c)
{
    using A = zorpCameraAnchor;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    // The kit camera and transform caches are rebuilt on demand, so they are not serialized. The
    // two legacy fields stay registered so that stored values can reach the getters that convert
    // them.
    constexpr uint32_t kCache = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "zorpCameraAnchor").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, A, legacyAnchor, kPublic);
    ZEMBLA_FIELD(c, A, anchorPoint, kPublic);
    ZEMBLA_FIELD(c, A, useNativeExtents, kPublic);
    ZEMBLA_FIELD(c, A, offsetPixels, kPublic);
    ZEMBLA_FIELD(c, A, legacyKitCamera, kPublic);
    ZEMBLA_FIELD(c, A, anchorCamera, kPublic);
    ZEMBLA_FIELD(c, A, kitCameraKey, kCache);
    ZEMBLA_FIELD(c, A, kitCameraCache, kCache);
    ZEMBLA_FIELD(c, A, transformCache, kCache);
    c.Method<&A::Start>("Start", kMessage);
    c.Method<&A::LateUpdate>("LateUpdate", kMessage);
    c.Method<&A::UpdatePosition>("UpdatePosition", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(zorpCameraAnchor);
} // namespace sprite_kit
