/*
 * Implements text, hashing, boxed equality and the plane-ray test for the geometry structs, and
 * describes each struct to the runtime. Equality unboxes the other object first and then compares
 * member by member; Bounds leaves the work to Vector3's own Equals and hash. The described fields
 * are private to managed code although the C++ members are public, so scripts see the names given
 * here but go through the accessors.
 */
#include "managed/OrvexEngine/Math/Geometry.h"

#include "managed/OrvexEngine/EngineApiString.h"
#include "managed/OrvexEngine/Math/Mathf.h"

namespace OrvexEngine
{
// ---- Rect -------------------------------------------------------------------

Ref<String> Rect::ToString() const
{
    return EngineApiString::Format("(x {0}, y {1}, width {2}, height {3})",
                                   BoxArguments(x, y, width, height));
}

int32_t Rect::GetHashCode() const
{
    // Width, y and height are shifted by different amounts before the XOR, so equal values in two
    // fields do not simply cancel: a square's width and height still both affect the result.
    return FloatHash(x) ^ HashShiftLeft(FloatHash(width), 2) ^ HashShiftRight(FloatHash(y), 2) ^
           HashShiftRight(FloatHash(height), 1);
}

bool Rect::Equals(Ref<zembla::Object> other) const
{
    // Null here means there is no Rect to compare with, and the && chain stops before reading it.
    const Rect* r = UnboxExactly<Rect>(other);
    return r != nullptr && FloatEquals(x, r->x) && FloatEquals(y, r->y) && FloatEquals(width, r->width) &&
           FloatEquals(height, r->height);
}

void ZemblaDescribe(zembla::ClassBuilder<Rect>& c)
{
    c.Name("OrvexEngine", "Rect")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, Rect, x, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Rect, y, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Rect, width, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Rect, height, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(Rect);

// ---- Bounds -----------------------------------------------------------------

Ref<String> Bounds::ToString() const
{
    // Prints the half size as stored, not the full size: a box of size 2 shows extents of 1.
    return EngineApiString::Format("(center {0}, extents {1})", BoxArguments(m_Center, m_Extent));
}

int32_t Bounds::GetHashCode() const
{
    // The shift keeps the hash from being zero whenever centre and extents are the same vector.
    return m_Center.GetHashCode() ^ HashShiftLeft(m_Extent.GetHashCode(), 2);
}

bool Bounds::Equals(Ref<zembla::Object> other) const
{
    const Bounds* b = UnboxExactly<Bounds>(other);
    if (b == nullptr)
        return false;
    // Vector3::Equals takes an object, so each vector of the other box has to be boxed before the
    // call.
    auto box = [](Vector3 v)
    { return Ref<zembla::Object>::FromObjectUnchecked(zembla::BoxResult<Vector3>(v)); };
    return m_Center.Equals(box(b->m_Center)) && m_Extent.Equals(box(b->m_Extent));
}

void ZemblaDescribe(zembla::ClassBuilder<Bounds>& c)
{
    c.Name("OrvexEngine", "Bounds")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, Bounds, m_Center, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Bounds, m_Extent, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(Bounds);

// ---- Ray --------------------------------------------------------------------

Ref<String> Ray::ToString() const
{
    return EngineApiString::Format("(origin {0}, direction {1})", BoxArguments(origin, direction));
}

void ZemblaDescribe(zembla::ClassBuilder<Ray>& c)
{
    // Unlike Rect and Bounds, Ray is not flagged serializable; Plane and LayerMask are not either.
    c.Name("OrvexEngine", "Ray").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, Ray, origin, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Ray, direction, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(Ray);

// ---- Plane ------------------------------------------------------------------

bool Plane::Raycast(Ray ray, float& enter) const
{
    const Vector3 dir = ray.direction;
    const Vector3 o = ray.origin;
    // How fast the ray moves along the normal for each unit of travel; negative when it heads
    // against the normal.
    const float vdot = (dir.x * normal.x + dir.y * normal.y) + dir.z * normal.z;
    // Minus the origin's signed distance from the plane, which is the amount still to cover along
    // the normal.
    const float ndot = -((o.x * normal.x + o.y * normal.y) + o.z * normal.z) - distance;
    // A ray parallel to the plane has to leave here, before vdot is used as a divisor.
    if (Mathf::Approximately(vdot, 0.0f))
    {
        enter = 0.0f;
        return false;
    }
    // With normal (0, 1, 0) and distance 0, a ray from (0, 5, 0) going down has vdot -1 and ndot
    // -5, so enter is 5. From (0, -5, 0) enter is -5: the result is false, yet enter is still
    // written.
    enter = ndot / vdot;
    return enter > 0.0f;
}

void ZemblaDescribe(zembla::ClassBuilder<Plane>& c)
{
    c.Name("OrvexEngine", "Plane").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, Plane, normal, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Plane, distance, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(Plane);

// ---- LayerMask --------------------------------------------------------------

void ZemblaDescribe(zembla::ClassBuilder<LayerMask>& c)
{
    c.Name("OrvexEngine", "LayerMask").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, LayerMask, m_Mask, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(LayerMask);
} // namespace OrvexEngine
