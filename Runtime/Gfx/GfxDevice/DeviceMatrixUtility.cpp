/*
 * Computes orthographic projections, converts points between world and viewport space, and derives
 * frustum planes, reading and writing matrices through the device. The projection setters do not
 * refresh the device's planes themselves; UpdateDeviceFrustumPlanes has to run after a projection
 * or view change for the planes to match. It keeps a memo per thread to skip that work when
 * nothing changed.
 */
#include "Runtime/Gfx/GfxDevice/DeviceMatrixUtility.h"

#include <cmath>
#include <cstring>

#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/RectIntUtility.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"

namespace
{
bool ActiveTargetFlipped(GfxDevice& device)
{
    // Render textures are drawn upside down relative to the back buffer.
    return device.GetInvertProjectionMatrix();
}

Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f result = a;
    result *= b;
    return result;
}

// The matrix a device's frustum planes were last made from on this thread,
// and the planes made: a blit sets the same unit projection again for every
// pass, and the planes of an unchanged matrix are the ones the device holds.
struct FrustumPlanesMemo
{
    const GfxDevice* device;
    float source[16];
    float planes[24];
};
static_assert(sizeof(Plane) * 6 == sizeof(FrustumPlanesMemo::planes), "six planes of four floats");
// Zeroed, so its device pointer is null and the first call on a thread computes the planes.
thread_local FrustumPlanesMemo t_FrustumPlanesMemo = {};
} // namespace

void SetOrthoFromRect(const Rectf& rect, Matrix4x4f& matrix)
{
    matrix.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
}

void ApplyHalfTexelOffset(bool flip, Matrix4x4f& matrix, bool targetFlipped)
{
    if (!GetGraphicsCaps().needsHalfTexelOffset)
        return;
    // Each true flag turns the y sign around once, so two flips cancel and leave +0.5.
    float s = 0.5f;
    if (targetFlipped)
        s = -s;
    if (flip)
        s = -s;
    // Element (0, 0) is the clip-space width of one rectangle unit: for 200 pixels it is 2 / 200 =
    // 0.01, and half of it, 0.005, moves the image by half a pixel.
    matrix.Get(0, 3) -= 0.5f * matrix.Get(0, 0);
    matrix.Get(1, 3) -= s * matrix.Get(1, 1);
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setIdentityView, bool flip)
{
    Matrix4x4f projection;
    SetOrthoFromRect(rect, projection);
    ApplyHalfTexelOffset(flip, projection, ActiveTargetFlipped(device));
    device.SetProjectionMatrix(projection);
    if (setIdentityView)
        device.SetViewMatrix(Matrix4x4f());
}

void SetUnitOrthoProjection(int flags, GfxDevice& device, float zNear, float zFar)
{
    Matrix4x4f matrix;
    matrix.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, zNear, zFar);
    if (GetGraphicsCaps().needsHalfTexelOffset && (flags & 1) == 0)
    {
        // Half a texel of the active target, in unit-square units.
        const RenderSurfaceBase* surface = device.GetActiveRenderColorSurface(0);
        const RectInt viewport = device.GetViewport();
        // A missing colour surface or a size of 0 falls back to the viewport; if that is empty
        // too, the matrix stays unshifted.
        const float width =
            static_cast<float>(surface != nullptr && surface->width > 0 ? surface->width : viewport.width);
        const float height =
            static_cast<float>(surface != nullptr && surface->height > 0 ? surface->height : viewport.height);
        if (width > 0.0f && height > 0.0f)
        {
            const float sy = ActiveTargetFlipped(device) ? -0.5f : 0.5f;
            // The scale here spans the whole target, so it is divided by the size: at 200 pixels,
            // 0.5 * 2 / 200 = 0.005, half a pixel in clip units.
            matrix.Get(0, 3) -= 0.5f * matrix.Get(0, 0) / width;
            matrix.Get(1, 3) -= sy * matrix.Get(1, 1) / height;
        }
    }
    device.SetProjectionMatrix(matrix);
    const Matrix4x4f identity;
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
}

void SetViewportFromRect(GfxDevice& device, const Rectf& rect)
{
    device.SetViewport(RoundRectToRectInt(rect));
}

bool ProjectPointToViewport(const Vector3f& point, const Matrix4x4f& cameraToWorld,
                            const Matrix4x4f& worldToClip, const RectInt& viewport, Vector3f& out)
{
    const Vector4f clip = worldToClip.MultiplyVector4(Vector4f(point.x, point.y, point.z, 1.0f));
    if (std::fabs(clip.w) <= 1e-7f)
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    const Vector3f axisZ = NormalizeSafe(cameraToWorld.GetAxisZ());
    // Maps -1..1 onto the viewport: with x 10, width 200 and clip.x / clip.w = 0.5, the result is
    // 10 + 1.5 * 200 * 0.5 = 160.
    out.x =
        static_cast<float>(viewport.x) + (clip.x / clip.w + 1.0f) * static_cast<float>(viewport.width) * 0.5f;
    out.y = static_cast<float>(viewport.y) +
            (clip.y / clip.w + 1.0f) * static_cast<float>(viewport.height) * 0.5f;
    // The camera looks along its negative Z axis, hence the minus; the axis is normalised so that
    // camera scale does not change the distance.
    out.z = -Dot(point - cameraToWorld.GetPosition(), axisZ);
    return true;
}

bool UnprojectViewportPoint(const Vector3f& point, const Matrix4x4f& cameraToWorld,
                            const Matrix4x4f& clipToWorld, const RectInt& viewport, Vector3f& out)
{
    out = Vector3f(0.0f, 0.0f, 0.0f);
    // An empty viewport has no points to unproject.
    if (viewport.width <= 0 || viewport.height <= 0)
        return false;
    const float nx =
        (point.x - static_cast<float>(viewport.x)) * 2.0f / static_cast<float>(viewport.width) - 1.0f;
    const float ny =
        (point.y - static_cast<float>(viewport.y)) * 2.0f / static_cast<float>(viewport.height) - 1.0f;
    // Depth 0.95 just picks one point on the ray; the requested depth is applied at the end.
    const Vector4f h = clipToWorld.MultiplyVector4(Vector4f(nx, ny, 0.95f, 1.0f));
    if (std::fabs(h.w) <= 1e-7f)
        return false;
    const Vector3f onRay(h.x / h.w, h.y / h.w, h.z / h.w);
    const Vector3f position = cameraToWorld.GetPosition();
    const Vector3f forward = -NormalizeSafe(cameraToWorld.GetAxisZ());
    const Vector3f offset = onRay - position;
    const float distance = Dot(offset, forward);
    // A point level with the camera gives no usable ratio to scale by.
    if (std::fabs(distance) < 1e-6f)
        return false;
    // A last row of 0, 0, 0, 1 keeps w at 1, which means parallel rays.
    const bool orthographic = clipToWorld.Get(3, 0) == 0.0f && clipToWorld.Get(3, 1) == 0.0f &&
                              clipToWorld.Get(3, 2) == 0.0f && clipToWorld.Get(3, 3) == 1.0f;
    // Orthographic rays slide along forward: distance 95 and depth 10 step back 85. Perspective
    // rays scale from the camera: distance 4 and depth 10 multiply the offset by 2.5.
    out = orthographic ? onRay - forward * (distance - point.z) : position + offset * (point.z / distance);
    return true;
}

void ExtractFrustumPlanes(const Matrix4x4f& m, Plane planes[6])
{
    const Vector4f r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    // A point is inside when -w <= x, y, z <= w, so r3 + r0 is non-negative for x >= -w. Near uses
    // r3 + r2, so the matrix must use the -w..w depth range, not 0..w.
    const Vector4f combos[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i)
    {
        planes[i] = Plane(combos[i].x, combos[i].y, combos[i].z, combos[i].w);
        planes[i].NormalizeRobust();
    }
}

void UpdateDeviceFrustumPlanes(GfxDevice& device)
{
    const Matrix4x4f matrix = Multiply(device.GetProjectionMatrix(), device.GetViewMatrix());
    FrustumPlanesMemo& memo = t_FrustumPlanesMemo;
    // Compared bit for bit: the same bits give the same planes, and planes
    // the device no longer holds (another device at the address, say) are
    // made again.
    if (memo.device == &device && std::memcmp(memo.source, matrix.m_Data, sizeof(memo.source)) == 0 &&
        std::memcmp(memo.planes, device.GetFrustumPlanes(), sizeof(memo.planes)) == 0)
        return;
    Plane planes[6];
    ExtractFrustumPlanes(matrix, planes);
    device.SetFrustumPlanes(planes);
    memo.device = &device;
    std::memcpy(memo.source, matrix.m_Data, sizeof(memo.source));
    std::memcpy(memo.planes, planes, sizeof(memo.planes));
}
