// World-space drawing: each segment's points are projected through camera3D,
// offset there at right angles to the segment's screen direction by the half
// width, and every corner is unprojected at the depth of its own point. The
// mesh lives in the scene at a constant width in pixels for the camera of its
// last draw. A draw allocates nothing: it rewrites the line's own arrays.

#include "scripts/Lines/LineObject.h"

#include "scripts/Lines/LineConstants.h"
#include "scripts/Lines/LineProjection.h"
#include "scripts/Lines/LineText.h"

namespace line_kit
{
using OrvexEngine::Matrix4x4;
using OrvexEngine::Vector3;
using zembla::Array;

namespace
{
// Points nearer than this to camera3D's plane, or behind it, have no square.
constexpr float kBehindCameraDepth = 0.15f;

// When useDrawMatrix is false, drawMatrix is never read. MultiplyPoint3x4 does no perspective
// divide, so the matrix has to be affine.
Vector3 PlacePoint(Vector3 point, const Matrix4x4& drawMatrix, bool useDrawMatrix)
{
    return useDrawMatrix ? drawMatrix.MultiplyPoint3x4(point) : point;
}
} // namespace

// Runs the checks that can end the draw, fills the line's arrays, then uploads them. Points mode
// branches off before the width and layer checks, so DrawPointsInWorldSpace sets the layer itself.
void LineObject::DrawInWorldSpace()
{
    if (errorRaised || !visible)
        return;
    if (!OrvexEngine::Object::op_Implicit(camera3D.Get()))
    {
        SelectCamera3D();
        if (!OrvexEngine::Object::op_Implicit(camera3D.Get()))
        {
            ReportError(LineText(kErrNoCamera3DStart, name, kErrNoCamera3DEnd));
            return;
        }
    }
    if (is2D)
    {
        ReportError(LineText(kErr2DInWorldStart, name, kErr2DInWorldEnd));
        return;
    }
    if (isPoints)
    {
        DrawPointsInWorldSpace();
        return;
    }
    // Interpolation reads the next width entry, which a single-entry array lacks. Two points pass
    // because their only segment is also the last one, which uses its own width at both ends.
    if (interpolateWidths && halfWidths->Length() == 1 && CheckPointCount() > 2)
    {
        ReportError(LineText(kErrSingleWidthStart, name, kErrSingleWidthEnd));
        return;
    }
    if (layer == -1)
    {
        lineGameObject->set_layer(layer3D);
        SetLayer(layer3D);
    }
    int32_t start = 0;
    int32_t end = 0;
    GetDrawRange(start, end);
    Matrix4x4 drawMatrix;
    const bool useDrawMatrix = GetDrawMatrix(drawMatrix);
    Array<Vector3>& points = *points3D;
    Array<Vector3>& out = *vertices;

    // Thin lines skip the camera maths and upload the placed points, two vertices per segment. A
    // continuous line repeats its inner points: segment 3 fills vertices 6 and 7 from points 3 and
    // 4.
    if (thinLines)
    {
        if (continuous)
        {
            for (int32_t i = start; i < end; ++i)
            {
                out[2 * i] = PlacePoint(points[i], drawMatrix, useDrawMatrix);
                out[2 * i + 1] = PlacePoint(points[i + 1], drawMatrix, useDrawMatrix);
            }
        }
        else
        {
            for (int32_t p = start; p <= end; ++p)
                out[p] = PlacePoint(points[p], drawMatrix, useDrawMatrix);
        }
        if (!FinishMesh(true))
            return;
        // The bounds are computed from the mesh's vertices, so the upload comes first.
        mesh->set_vertices(vertices);
        mesh->RecalculateBounds();
        return;
    }

    Array<Vector3>& corners = *projectedCorners;
    const CameraProjection camera(*camera3D);
    const int32_t widthStep = HalfWidthIndexStep();
    const int32_t pointStep = continuous ? 1 : 2;
    // Both start indexes follow from the first segment. With start 6, a continuous line begins at
    // segment 6, vertex 24; separate pairs begin at segment 3, vertex 12.
    int32_t widthIndex = continuous ? start * widthStep : (start * widthStep) / 2;
    int32_t e = continuous ? 4 * start : 2 * start;
    for (int32_t c = start; c < end; c += pointStep)
    {
        const Vector3 s0 = camera.WorldToScreenPoint(PlacePoint(points[c], drawMatrix, useDrawMatrix));
        const Vector3 s1 = camera.WorldToScreenPoint(PlacePoint(points[c + 1], drawMatrix, useDrawMatrix));
        // The screen direction turned by a quarter: from (0,0) to (10,0) it is (0,-1), so a half
        // width of 2 puts corner e at (0,2) and corner e + 1 at (0,-2). Its z is 0, so each corner
        // keeps its point's depth for the unprojection.
        const Vector3 dir = Vector3(s1.y - s0.y, s0.x - s1.x, 0.0f).get_normalized();
        const Vector3 offset0 = Vector3::op_Multiply(dir, (*halfWidths)[widthIndex]);
        // The last drawn segment has no following one to blend towards, so it does not read
        // widthIndex + 1.
        const Vector3 offset1 = interpolateWidths && c < end - pointStep
                                    ? Vector3::op_Multiply(dir, (*halfWidths)[widthIndex + 1])
                                    : offset0;
        corners[e] = Vector3::op_Subtraction(s0, offset0);
        corners[e + 1] = Vector3::op_Addition(s0, offset0);
        corners[e + 2] = Vector3::op_Subtraction(s1, offset1);
        corners[e + 3] = Vector3::op_Addition(s1, offset1);
        for (int32_t k = 0; k < 4; ++k)
            out[e + k] = camera.ScreenToWorldPoint(corners[e + k]);
        e += 4;
        widthIndex += widthStep;
    }

    if (joinMode == static_cast<int32_t>(LineJoin::Miter))
    {
        const Vector3 first = points[0];
        const Vector3 last = points[pointCount - 1];
        // The ends can be joined only if both are drawn, so matching end points count as closed
        // only over the full range: updateFrom 0, and updateTo 0 or the last index, 9 for 10
        // points.
        const bool closed = PointsMatch3D(first.x, first.y, first.z, last.x, last.y, last.z) &&
                            updateFrom == 0 && (updateTo == 0 || points.Length() == updateTo + 1);
        if (continuous)
            MiterPassContinuous3D(4 * start + 4, 4 * end, closed);
        else
            MiterPassSegments3D(start + 1, end, closed);
    }
    if (!FinishMesh(true))
        return;
    mesh->set_vertices(vertices);
    mesh->RecalculateBounds();
    UpdateNormalsAndTangents();
    if (uvByLength)
        SetUVsByLength();
}

void LineObject::DrawPointsInWorldSpace()
{
    if (layer == -1)
    {
        lineGameObject->set_layer(layer3D);
        SetLayer(layer3D);
    }
    Matrix4x4 drawMatrix;
    const bool useDrawMatrix = GetDrawMatrix(drawMatrix);
    int32_t start = 0;
    int32_t end = 0;
    GetDrawRange(start, end);
    Array<Vector3>& points = *points3D;
    Array<Vector3>& out = *vertices;
    if (thinLines)
    {
        for (int32_t p = start; p <= end; ++p)
            out[p] = PlacePoint(points[p], drawMatrix, useDrawMatrix);
        mesh->set_vertices(vertices);
        mesh->RecalculateBounds();
        return;
    }
    const CameraProjection camera(*camera3D);
    const bool perPoint = halfWidths->Length() > 1;
    int32_t vertexIndex = 4 * start;
    int32_t widthIndex = perPoint ? start : 0;
    for (int32_t p = start; p <= end; ++p)
    {
        const Vector3 s = camera.WorldToScreenPoint(PlacePoint(points[p], drawMatrix, useDrawMatrix));
        if (s.z < kBehindCameraDepth)
        {
            // The continue skips the increments at the foot of the loop, so this relies on
            // CollapseQuad to move both indexes past the square; otherwise later points would land
            // in the wrong slots.
            CollapseQuad(vertexIndex, widthIndex, Vector3::get_zero(), perPoint ? 1 : 0);
            continue;
        }
        const float w = (*halfWidths)[widthIndex];
        // Top left, bottom left, top right, bottom right: a point at (100,50) with w 2 gives
        // (98,52), (98,48), (102,52) and (102,48), all at the point's depth.
        out[vertexIndex] = camera.ScreenToWorldPoint(Vector3(s.x - w, s.y + w, s.z));
        out[vertexIndex + 1] = camera.ScreenToWorldPoint(Vector3(s.x - w, s.y - w, s.z));
        out[vertexIndex + 2] = camera.ScreenToWorldPoint(Vector3(s.x + w, s.y + w, s.z));
        out[vertexIndex + 3] = camera.ScreenToWorldPoint(Vector3(s.x + w, s.y - w, s.z));
        vertexIndex += 4;
        if (perPoint)
            ++widthIndex;
    }
    mesh->set_vertices(vertices);
    mesh->RecalculateBounds();
    UpdateNormalsAndTangents();
}
} // namespace line_kit
