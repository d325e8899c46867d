#pragma once

// The 3D camera's projection taken once per draw: its world-to-clip matrix
// and inverse, its camera-to-world matrix and its rounded pixel rect. The
// conversions give, bit for bit, what the camera's own WorldToScreenPoint and
// ScreenToWorldPoint give, the same operations in the same order, without a
// call into the engine per point. Taken again at every draw, so a camera
// moved or resized between draws is followed.

#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Math/Matrix4x4.h"

namespace line_kit
{
class CameraProjection
{
public:
    explicit CameraProjection(OrvexEngine::Camera& camera);

    OrvexEngine::Vector3 WorldToScreenPoint(OrvexEngine::Vector3 point) const;
    OrvexEngine::Vector3 ScreenToWorldPoint(OrvexEngine::Vector3 point) const;

private:
    OrvexEngine::Matrix4x4 m_WorldToClip;
    OrvexEngine::Matrix4x4 m_ClipToWorld;
    OrvexEngine::Vector3 m_Position;
    // The camera-to-world z axis, normalised (zero when too short).
    OrvexEngine::Vector3 m_AxisZ;
    int32_t m_ViewX;
    int32_t m_ViewY;
    int32_t m_ViewWidth;
    int32_t m_ViewHeight;
    bool m_Orthographic;
};
} // namespace line_kit
