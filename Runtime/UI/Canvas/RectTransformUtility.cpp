/*
 * Tests whether a screen point hits a UI rectangle and snaps element-space points to the canvas's
 * pixel grid. The hit test takes the rectangle to world corners, then uses a flat x-y test or,
 * given a camera, a ray test. Snapping first gathers matrices, scale and ancestor rounding into
 * one PixelSnapSpace, then carries each point to canvas space, rounds it and carries it back.
 * Nothing is kept between calls.
 */
#include "Runtime/UI/Canvas/RectTransformUtility.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/UI/Canvas/Canvas.h"

namespace UI
{
namespace
{
constexpr float kMinimumW = 1e-7f;

// Here length is the squared edge length. A zero-length edge keeps t at 0, which avoids 0 / 0 and
// gives the distance to a.
float SqrDistanceToSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const Vector2f edge(b.x - a.x, b.y - a.y);
    const float length = SqrMagnitude(edge);
    float t = 0.0f;
    if (length > 0.0f)
        t = std::clamp(((p.x - a.x) * edge.x + (p.y - a.y) * edge.y) / length, 0.0f, 1.0f);
    const Vector2f closest(a.x + edge.x * t, a.y + edge.y * t);
    return SqrMagnitude(Vector2f(p.x - closest.x, p.y - closest.y));
}

// Even-odd rule: each edge crossing the point's horizontal line to its right flips the result; z
// is ignored. Corners must run round the outline, since array neighbours are taken as edges.
bool ContainsInWorldPlane(const Vector3f corners[4], const Vector2f& p)
{
    bool inside = false;
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& a = corners[(i + 1) & 3];
        const Vector3f& b = corners[i];
        // When this holds, a.y and b.y differ, so the division cannot be by zero. With a (0, 0), b
        // (4, 10) and p (1, 5), xAtY is 2 and the result flips.
        if ((p.y < a.y) != (p.y < b.y))
        {
            const float xAtY = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < xAtY)
                inside = !inside;
        }
    }
    if (inside)
        return true;
    // Outside by the crossing test: inside only when the point lies on an edge.
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& a = corners[(i + 1) & 3];
        const Vector3f& b = corners[i];
        if (SqrDistanceToSegment(p, Vector2f(a.x, a.y), Vector2f(b.x, b.y)) == 0.0f)
            return true;
    }
    return false;
}

// The point transformed by the matrix with the perspective division; false
// (and the zero point) when w is too small to divide by.
bool TransformPointProjective(const Matrix4x4f& m, const Vector3f& p, Vector3f& out)
{
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    if (std::fabs(w) <= kMinimumW)
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    const float inverse = 1.0f / w;
    const Vector3f q = m.MultiplyPoint3(p);
    out = Vector3f(q.x * inverse, q.y * inverse, q.z * inverse);
    return true;
}

// What snapping needs of the element and its canvas.
struct PixelSnapSpace
{
    Matrix4x4f toCanvas;   // element space to canvas space
    Matrix4x4f fromCanvas; // its inverse
    Vector3f residue;
    float scale;
    float rectX;
    float rectY;
};

// Fills the space only when it returns true; false means the caller keeps its input. A zero scale
// is refused because both this function and SnapPoint divide by it.
bool GetPixelSnapSpace(const Transform& element, const Canvas* canvas, PixelSnapSpace& space)
{
    if (canvas == nullptr || canvas->GetRenderMode() == kWorldSpace)
        return false;
    const float scale = canvas->GetScaleFactor();
    if (scale == 0.0f || canvas->GetGameObjectPtr() == nullptr)
        return false;
    RectTransform* canvasRect = DynamicCastToRectTransform(canvas->GetGameObject().GetTransformPtr());
    if (canvasRect == nullptr)
        return false;

    space.toCanvas = canvasRect->GetWorldToLocalMatrix();
    space.toCanvas *= element.GetLocalToWorldMatrix();
    InvertMatrix4x4General(space.toCanvas, space.fromCanvas);
    // What the ancestors' own rounding will add once they are snapped too.
    float sumX = 0.0f;
    float sumY = 0.0f;
    // Starts at the parent, so the element's own offset is not counted. At scale 2 a local x of
    // 5.2 is 10.4 pixels, which rounds to 10 and adds -0.4, or -0.2 once divided by the scale.
    for (const Transform* t = element.GetParent(); t != nullptr && t != canvasRect; t = t->GetParent())
    {
        const float x = t->GetLocalPosition().x * scale;
        const float y = t->GetLocalPosition().y * scale;
        sumX += std::floor(x + 0.4999f) - x;
        sumY += std::floor(y + 0.4999f) - y;
    }
    space.residue = Vector3f(sumX / scale, sumY / scale, 0.0f);
    space.scale = scale;
    const Rectf& rect = canvasRect->GetRect();
    space.rectX = rect.x;
    space.rectY = rect.y;
    return true;
}

Vector2f SnapPoint(const PixelSnapSpace& space, const Vector2f& point)
{
    Vector3f q;
    TransformPointProjective(
        space.toCanvas, Vector3f(point.x + space.residue.x, point.y + space.residue.y, space.residue.z), q);
    const float s = space.scale;
    // With scale 2, rectX -400 and q.x 10.3, floor(20.6 + 400 + 0.5) is 421, so x becomes (-400 +
    // 421) / 2 = 10.5. z passes through unrounded for the way back.
    const Vector3f snapped((space.rectX + std::floor(s * q.x - space.rectX + 0.5f)) / s,
                           (space.rectY + std::floor(s * q.y - space.rectY + 0.5f)) / s, q.z);
    Vector3f back;
    TransformPointProjective(space.fromCanvas, snapped, back);
    return Vector2f(back.x, back.y);
}
} // namespace

bool RectangleContainsScreenPoint(RectTransform* rectTransform, const Vector2f& screenPoint,
                                  const Camera* camera)
{
    if (rectTransform == nullptr)
        return false;
    const Rectf& r = rectTransform->GetRect();
    const Matrix4x4f toWorld = rectTransform->GetLocalToWorldMatrix();
    // Outline order matters to both tests: neighbours form the edges, and corners 0 and 2 form the
    // diagonal shared by the two triangles.
    const Vector3f corners[4] = {
        toWorld.MultiplyPoint3(Vector3f(r.x, r.y, 0.0f)),
        toWorld.MultiplyPoint3(Vector3f(r.x, r.y + r.height, 0.0f)),
        toWorld.MultiplyPoint3(Vector3f(r.x + r.width, r.y + r.height, 0.0f)),
        toWorld.MultiplyPoint3(Vector3f(r.x + r.width, r.y, 0.0f)),
    };
    if (camera == nullptr)
        return ContainsInWorldPlane(corners, screenPoint);
    const CameraRay cameraRay = camera->ScreenPointToRay(screenPoint);
    const Ray ray(cameraRay.origin, cameraRay.direction);
    float t = 0.0f;
    return IntersectRayTriangle(ray, corners[0], corners[1], corners[2], &t) ||
           IntersectRayTriangle(ray, corners[0], corners[2], corners[3], &t);
}

Vector2f PixelAdjustPoint(const Vector2f& point, const Transform* element, const Canvas* canvas)
{
    PixelSnapSpace space;
    if (element == nullptr || !GetPixelSnapSpace(*element, canvas, space))
        return point;
    return SnapPoint(space, point);
}

Rectf PixelAdjustRect(RectTransform* rectTransform, const Canvas* canvas)
{
    if (rectTransform == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const Rectf r = rectTransform->GetRect();
    PixelSnapSpace space;
    if (!GetPixelSnapSpace(*rectTransform, canvas, space))
        return r;
    // Each edge is snapped through its midpoint, and the size is the difference of snapped edges.
    // At scale 1 with no offsets, x 0.3 and width 10.4 give edges 0 and 11, so the width becomes
    // 11.
    const Vector2f left = SnapPoint(space, Vector2f(r.x, r.y + r.height * 0.5f));
    const Vector2f bottom = SnapPoint(space, Vector2f(r.x + r.width * 0.5f, r.y));
    const Vector2f right = SnapPoint(space, Vector2f(r.x + r.width, r.y + r.height * 0.5f));
    const Vector2f top = SnapPoint(space, Vector2f(r.x + r.width * 0.5f, r.y + r.height));
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}
} // namespace UI
