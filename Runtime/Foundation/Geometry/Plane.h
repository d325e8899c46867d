#pragma once

#include "Runtime/Foundation/Math/Vector3f.h"

// normal and distance: a point p is in front of (inside) the plane when
// dot(normal, p) + distance >= 0.
struct Plane
{
    Vector3f normal;
    float distance;

    Plane() : normal(0.0f, 0.0f, 0.0f), distance(0.0f) {}
    Plane(const Vector3f& inNormal, float inDistance) : normal(inNormal), distance(inDistance) {}
    Plane(float a, float b, float c, float d) : normal(a, b, c), distance(d) {}

    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
    bool GetSide(const Vector3f& p) const { return GetDistanceToPoint(p) >= 0.0f; }

    void SetNormalAndPosition(const Vector3f& inNormal, const Vector3f& point)
    {
        normal = inNormal;
        distance = -Dot(inNormal, point);
    }
    // Counter-clockwise points a, b, c seen from the front.
    void Set3Points(const Vector3f& a, const Vector3f& b, const Vector3f& c)
    {
        normal = Normalize(Cross(b - a, c - a));
        distance = -Dot(normal, a);
    }
    // Scales normal and distance so that the normal has unit length.
    void NormalizeRobust()
    {
        float inverseLength;
        normal = ::NormalizeRobust(normal, inverseLength);
        distance *= inverseLength;
    }
};
static_assert(sizeof(Plane) == 16, "a plane is four floats");
