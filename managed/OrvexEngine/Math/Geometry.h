#pragma once

// Rect, Bounds, Ray, Plane and LayerMask: the scripting API's rectangle,
// axis-aligned box, ray, plane and layer bit mask. All their members run
// here; they reach the core only as by-reference arguments of bindings,
// where the core reads the same layouts.

#include "managed/OrvexEngine/Math/Vector.h"

namespace OrvexEngine
{
struct Rect
{
    ZEMBLA_VALUE_TYPE(Rect)

    float x; // minimum corner
    float y;
    float width;
    float height;

    Rect() = default;
    Rect(float inX, float inY, float inWidth, float inHeight)
        : x(inX), y(inY), width(inWidth), height(inHeight)
    {
    }

    static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax)
    {
        return Rect(xmin, ymin, xmax - xmin, ymax - ymin);
    }
    void Set(float newX, float newY, float newWidth, float newHeight)
    {
        *this = Rect(newX, newY, newWidth, newHeight);
    }
    float get_x() const { return x; }
    void set_x(float value) { x = value; }
    float get_y() const { return y; }
    void set_y(float value) { y = value; }
    float get_width() const { return width; }
    void set_width(float value) { width = value; }
    float get_height() const { return height; }
    void set_height(float value) { height = value; }
    Vector2 get_position() const { return Vector2(x, y); }
    Vector2 get_min() const { return Vector2(x, y); }
    Vector2 get_size() const { return Vector2(width, height); }
    Vector2 get_center() const { return Vector2(x + width * 0.5f, y + height * 0.5f); }
    Vector2 get_max() const { return Vector2(x + width, y + height); }
    float get_xMin() const { return x; }
    float get_yMin() const { return y; }
    float get_xMax() const { return x + width; }
    float get_yMax() const { return y + height; }
    Ref<String> ToString() const;
    // Half-open: the left and bottom edges are inside, the right and top edges are not.
    bool Contains(Vector2 point) const
    {
        return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
    }
    bool Contains(Vector3 point) const
    {
        return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
    }
    // Strict: rectangles that only share an edge do not overlap.
    bool Overlaps(Rect other) const
    {
        return other.x + other.width > x && other.x < x + width && other.y + other.height > y &&
               other.y < y + height;
    }
    int32_t GetHashCode() const;
    bool Equals(Ref<zembla::Object> other) const;
    static bool op_Equality(Rect a, Rect b)
    {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
    static bool op_Inequality(Rect a, Rect b) { return !op_Equality(a, b); }
};

struct Bounds
{
    ZEMBLA_VALUE_TYPE(Bounds)

    Vector3 m_Center;
    Vector3 m_Extent; // half the size on each axis

    Bounds() = default;
    Bounds(Vector3 center, Vector3 size) : m_Center(center), m_Extent(size * 0.5f) {}

    Vector3 get_center() const { return m_Center; }
    void set_center(Vector3 value) { m_Center = value; }
    Vector3 get_extents() const { return m_Extent; }
    void set_extents(Vector3 value) { m_Extent = value; }
    Vector3 get_size() const { return m_Extent * 2.0f; }
    void set_size(Vector3 value) { m_Extent = value * 0.5f; }
    Vector3 get_min() const { return m_Center - m_Extent; }
    Vector3 get_max() const { return m_Center + m_Extent; }
    void SetMinMax(Vector3 min, Vector3 max)
    {
        m_Extent = (max - min) * 0.5f;
        m_Center = min + m_Extent;
    }
    void set_min(Vector3 value) { SetMinMax(value, get_max()); }
    void set_max(Vector3 value) { SetMinMax(get_min(), value); }
    void Encapsulate(Vector3 point)
    {
        SetMinMax(Vector3::Min(get_min(), point), Vector3::Max(get_max(), point));
    }
    Ref<String> ToString() const;
    int32_t GetHashCode() const;
    bool Equals(Ref<zembla::Object> other) const;
    static bool op_Equality(Bounds a, Bounds b)
    {
        return Vector3::op_Equality(a.m_Center, b.m_Center) && Vector3::op_Equality(a.m_Extent, b.m_Extent);
    }
    static bool op_Inequality(Bounds a, Bounds b) { return !op_Equality(a, b); }
};

struct Ray
{
    ZEMBLA_VALUE_TYPE(Ray)

    Vector3 origin;
    Vector3 direction;

    Ray() = default;
    // The direction is normalised; one too short to have a direction becomes zero.
    Ray(Vector3 inOrigin, Vector3 inDirection) : origin(inOrigin), direction(Vector3::Normalize(inDirection))
    {
    }

    Vector3 get_origin() const { return origin; }
    Vector3 get_direction() const { return direction; }
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
    Ref<String> ToString() const;
};

struct Plane
{
    ZEMBLA_VALUE_TYPE(Plane)

    Vector3 normal; // unit length
    float distance; // every p with Dot(normal, p) + distance = 0

    Plane() = default;
    Plane(Vector3 inNormal, Vector3 inPoint)
        : normal(Vector3::Normalize(inNormal)), distance(-Vector3::Dot(Vector3::Normalize(inNormal), inPoint))
    {
    }

    Vector3 get_normal() const { return normal; }
    float get_distance() const { return distance; }
    // True when the ray meets the plane in front of its origin; enter is the
    // distance along the ray (0 for a parallel ray, negative behind the origin).
    bool Raycast(Ray ray, float& enter) const;
};

struct LayerMask
{
    ZEMBLA_VALUE_TYPE(LayerMask)

    int32_t m_Mask; // bit n for layer n

    int32_t get_value() const { return m_Mask; }
    static int32_t op_Implicit(LayerMask mask) { return mask.m_Mask; }
    static LayerMask op_Implicit(int32_t intVal)
    {
        LayerMask mask;
        mask.m_Mask = intVal;
        return mask;
    }
};

static_assert(kIsBindingValue<Rect> && sizeof(Rect) == 16 && offsetof(Rect, height) == 12);
static_assert(kIsBindingValue<Bounds> && sizeof(Bounds) == 24 && offsetof(Bounds, m_Extent) == 12);
static_assert(kIsBindingValue<Ray> && sizeof(Ray) == 24 && offsetof(Ray, direction) == 12);
static_assert(kIsBindingValue<Plane> && sizeof(Plane) == 16 && offsetof(Plane, distance) == 12);
static_assert(kIsBindingValue<LayerMask> && sizeof(LayerMask) == 4);
} // namespace OrvexEngine
