/*
 * Converts points between world space and screen pixels for one camera. The constructor takes a
 * snapshot of the camera's matrices, position, view axis and pixel rect, and both conversions read
 * only that, so a camera that has moved needs a new object. A screen point's z is the distance
 * along the view direction, which lets the result of one conversion be fed to the other.
 */
#include "scripts/Lines/LineProjection.h"

#include <cmath>

namespace line_kit
{
using OrvexEngine::Matrix4x4;
using OrvexEngine::Vector3;

namespace
{
// Below this length a direction has no normal.
constexpr float kNormalEpsilon = 0.00001f;
// Below these a homogeneous w, or a distance along the view, is none.
constexpr float kWEpsilon = 1e-7f;
constexpr float kDistanceEpsilon = 1e-6f;

Vector3 Sub(Vector3 a, Vector3 b)
{
    return Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
}

float Dot(Vector3 a, Vector3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
} // namespace

CameraProjection::CameraProjection(OrvexEngine::Camera& camera)
{
    const Matrix4x4 worldToCamera = camera.get_worldToCameraMatrix();
    // Multiplied in this order, the world-to-camera step applies to a point first and the
    // projection second.
    m_WorldToClip = Matrix4x4::op_Multiply(camera.get_projectionMatrix(), worldToCamera);
    m_ClipToWorld = Matrix4x4::Inverse(m_WorldToClip);
    const Matrix4x4 cameraToWorld = Matrix4x4::Inverse(worldToCamera);
    // The fourth column of the camera-to-world matrix is the camera's position, the third its z
    // axis. The camera looks along minus z, hence the sign changes below.
    m_Position = Vector3(cameraToWorld.e03, cameraToWorld.e13, cameraToWorld.e23);
    const Vector3 axisZ(cameraToWorld.e02, cameraToWorld.e12, cameraToWorld.e22);
    const float length = std::sqrt(Dot(axisZ, axisZ));
    // Normalised so that dot products with it are distances; an axis too short to normalise
    // becomes zero and makes every depth 0.
    m_AxisZ = length > kNormalEpsilon ? Vector3(axisZ.x / length, axisZ.y / length, axisZ.z / length)
                                      : Vector3(0.0f, 0.0f, 0.0f);
    // The pixel rect rounded as the engine rounds viewports.
    const OrvexEngine::Rect rect = camera.get_pixelRect();
    m_ViewX = static_cast<int32_t>(std::floor(rect.x + 0.5f));
    m_ViewY = static_cast<int32_t>(std::floor(rect.y + 0.5f));
    // The right edge is rounded first and the left edge subtracted, so neighbouring views meet
    // without a gap: x 10.4 and width 100.3 give left 10, right 111, width 101.
    m_ViewWidth = static_cast<int32_t>(rect.x + rect.width + 0.5f) - m_ViewX;
    m_ViewHeight = static_cast<int32_t>(rect.y + rect.height + 0.5f) - m_ViewY;
    const Matrix4x4& c = m_ClipToWorld;
    // With this bottom row w is 1 for every point, so there is no perspective.
    m_Orthographic = c.e30 == 0.0f && c.e31 == 0.0f && c.e32 == 0.0f && c.e33 == 1.0f;
}

// Maps -1..1 onto the view: 0.5 in a view 800 wide at x 0 gives 600. A point behind the camera
// still gets x and y, and its z is negative.
Vector3 CameraProjection::WorldToScreenPoint(Vector3 p) const
{
    const Matrix4x4& m = m_WorldToClip;
    const float x = m.e00 * p.x + m.e01 * p.y + m.e02 * p.z + m.e03 * 1.0f;
    const float y = m.e10 * p.x + m.e11 * p.y + m.e12 * p.z + m.e13 * 1.0f;
    const float w = m.e30 * p.x + m.e31 * p.y + m.e32 * p.z + m.e33 * 1.0f;
    if (std::fabs(w) <= kWEpsilon)
        return Vector3(0.0f, 0.0f, 0.0f);
    return Vector3(static_cast<float>(m_ViewX) + (x / w + 1.0f) * static_cast<float>(m_ViewWidth) * 0.5f,
                   static_cast<float>(m_ViewY) + (y / w + 1.0f) * static_cast<float>(m_ViewHeight) * 0.5f,
                   -Dot(Sub(p, m_Position), m_AxisZ));
}

Vector3 CameraProjection::ScreenToWorldPoint(Vector3 p) const
{
    const Vector3 origin(0.0f, 0.0f, 0.0f);
    // An empty view would mean dividing by zero below.
    if (m_ViewWidth <= 0 || m_ViewHeight <= 0)
        return origin;
    const float nx = (p.x - static_cast<float>(m_ViewX)) * 2.0f / static_cast<float>(m_ViewWidth) - 1.0f;
    const float ny = (p.y - static_cast<float>(m_ViewY)) * 2.0f / static_cast<float>(m_ViewHeight) - 1.0f;
    const Matrix4x4& c = m_ClipToWorld;
    const float hx = c.e00 * nx + c.e01 * ny + c.e02 * 0.95f + c.e03 * 1.0f;
    const float hy = c.e10 * nx + c.e11 * ny + c.e12 * 0.95f + c.e13 * 1.0f;
    const float hz = c.e20 * nx + c.e21 * ny + c.e22 * 0.95f + c.e23 * 1.0f;
    const float hw = c.e30 * nx + c.e31 * ny + c.e32 * 0.95f + c.e33 * 1.0f;
    if (std::fabs(hw) <= kWEpsilon)
        return origin;
    // Just some point on the pixel's ray; p.z then decides how far along the ray the result lies.
    const Vector3 onRay(hx / hw, hy / hw, hz / hw);
    const Vector3 forward(-m_AxisZ.x, -m_AxisZ.y, -m_AxisZ.z);
    const Vector3 offset = Sub(onRay, m_Position);
    const float distance = Dot(offset, forward);
    if (std::fabs(distance) < kDistanceEpsilon)
        return origin;
    if (m_Orthographic)
    {
        // Parallel rays: slide along the view direction. At distance 10 with p.z 4 the point moves
        // back by 6.
        const float along = distance - p.z;
        return Sub(onRay, Vector3(forward.x * along, forward.y * along, forward.z * along));
    }
    // Perspective rays meet at the camera, so the offset is scaled: distance 8 and p.z 2 turn (4,
    // 0, 8) into (1, 0, 2).
    const float scale = p.z / distance;
    return Vector3(m_Position.x + offset.x * scale, m_Position.y + offset.y * scale,
                   m_Position.z + offset.z * scale);
}
} // namespace line_kit
