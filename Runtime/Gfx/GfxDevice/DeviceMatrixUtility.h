#pragma once

#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/Transform/RectTransform.h"

class GfxDevice;

// The matrix helpers of cameras, render loops, filters and the GUI: pixel and
// unit orthographic projections, world <-> viewport points and the device's
// cached frustum planes.

// Orthographic projection of the rectangle (left x, right x + width, bottom y,
// top y + height) with near -1 and far 100.
void SetOrthoFromRect(const Rectf& rect, Matrix4x4f& matrix);

// Moves the projection by half a texel when the device samples texel corners
// (the graphics caps say so); the y shift follows the active target's flip and
// the flip argument.
void ApplyHalfTexelOffset(bool flip, Matrix4x4f& matrix, bool targetFlipped);

// Projection of the rectangle in pixels on the device; with setIdentityView
// the view matrix becomes identity.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setIdentityView, bool flip);

// Projection of the unit square (0 to 1 on both axes) with the given planes,
// shifted by half a texel of the active target when the caps ask for it and
// bit 0 of flags is clear; identity view and world matrices.
void SetUnitOrthoProjection(int flags, GfxDevice& device, float zNear, float zFar);

// The device viewport becomes the rounded rectangle.
void SetViewportFromRect(GfxDevice& device, const Rectf& rect);

// The viewport point of a world point: x and y in pixels, z its distance in
// front of the camera. False (and a zero point) when the point projects to
// w = 0.
bool ProjectPointToViewport(const Vector3f& point, const Matrix4x4f& cameraToWorld,
                            const Matrix4x4f& worldToClip, const RectInt& viewport, Vector3f& out);

// The world point at the given depth in front of the camera on the ray
// through the viewport point (x, y in pixels, z the depth). False (and a zero
// point) when the ray cannot be found.
bool UnprojectViewportPoint(const Vector3f& point, const Matrix4x4f& cameraToWorld,
                            const Matrix4x4f& clipToWorld, const RectInt& viewport, Vector3f& out);

// The six normalised frustum planes of a matrix (left, right, bottom, top,
// near, far), facing inside.
void ExtractFrustumPlanes(const Matrix4x4f& matrix, Plane planes[6]);

// The device's cached frustum planes from its projection times view matrix.
void UpdateDeviceFrustumPlanes(GfxDevice& device);
