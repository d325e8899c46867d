// Screen-space drawing: the points of a line become the vertex positions of
// its mesh in the line camera's space, where one unit is one pixel, x grows to
// the right and y upwards, and every vertex lies at the depth currentZ. 2D
// points are pixels (or screen fractions); 3D points are projected through
// camera3D. A draw allocates nothing: it rewrites the line's own arrays.

#include "scripts/Lines/LineObject.h"

#include "managed/OrvexEngine/Graphics.h"
#include "scripts/Lines/LineConstants.h"
#include "scripts/Lines/LineProjection.h"
#include "scripts/Lines/LineText.h"

#include <cmath>
#include <optional>

namespace line_kit
{
using OrvexEngine::Matrix4x4;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using zembla::Array;

namespace
{
// Projected points nearer than this to the 3D camera's plane, or behind it,
// are put behind the line camera.
constexpr float kBehindCameraDepth = 0.15f;
} // namespace

// Rebuilds the mesh for the current camera and screen. The order matters: currentZ and the draw
// range must be known before the quads are built, and the vertices must be in the mesh before its
// normals and bounds are read. A hidden line, or one that has already raised an error, is left as
// it is.
void LineObject::DrawInScreenSpace()
{
    if (errorRaised || !visible)
        return;
    // A missing line camera is set up on demand, and only a second failed test is reported as an
    // error.
    if (!OrvexEngine::Object::op_Implicit(lineCamera.Get()))
    {
        SetUpLineCamera();
        if (!OrvexEngine::Object::op_Implicit(lineCamera.Get()))
        {
            ReportError(LineText(kErrNoLineCameraStart, name, kErrNoLineCameraEnd));
            return;
        }
    }
    if (isPoints)
    {
        DrawPointsInScreenSpace();
        return;
    }
    // Interpolation reads the next segment's half-width, which a single entry cannot supply. Two
    // points are fine, because the last segment uses its own half-width at both ends.
    if (interpolateWidths && halfWidths->Length() == 1 && CheckPointCount() > 2)
    {
        ReportError(LineText(kErrSingleWidthStart, name, kErrSingleWidthEnd));
        return;
    }
    Matrix4x4 drawMatrix;
    const bool useDrawMatrix = GetDrawMatrix(drawMatrix);
    const int32_t halfHeight = GetScreenHeight() / 2;
    // A higher screenDepth lies nearer to the line camera. Orthographic depths run from 101 at
    // screenDepth 0 to 1 at 100. In perspective the base is half the screen height, where a 90
    // degree view shows one unit per pixel, and screenDepth only adds tiny steps: a height of 1080
    // with screenDepth 0 gives 540.01. currentZ is shared between lines, so every draw sets it
    // before building.
    currentZ = orthographic
                   ? 101.0f - static_cast<float>(screenDepth)
                   : static_cast<float>(halfHeight) + static_cast<float>(100 - screenDepth) * 0.0001f;
    int32_t start = 0;
    int32_t end = 0;
    GetDrawRange(start, end);
    if (is2D)
        BuildQuads2D(start, end, drawMatrix, useDrawMatrix);
    else if (continuous)
        BuildProjectedQuads(start, end, drawMatrix, useDrawMatrix);
    else
        BuildProjectedSegmentQuads(start, end, drawMatrix, useDrawMatrix);
    // When this returns false the draw ends before the new vertices reach the mesh.
    if (!FinishMesh(false))
        return;
    mesh->set_vertices(vertices);
    UpdateNormalsAndTangents();
    const Vector3 center = mesh->get_bounds().get_center();
    const int32_t halfWidth = GetScreenWidth() / 2;
    // SetScreenBounds stores exactly these halves as the centre, so an exact float comparison is
    // enough to tell whether the screen box is in place.
    if (center.x != static_cast<float>(halfWidth) || center.y != static_cast<float>(halfHeight))
        SetScreenBounds();
    if (uvByLength)
        SetUVsByLength();
}

// Starts from the update range, whose outside vertices keep their earlier positions. A limit on
// the visible points replaces the matching end and also collapses what lies beyond it: with 10
// points and visibleTo 6, end becomes 6 and CollapseVertices gets 6 to 10.
void LineObject::GetDrawRange(int32_t& start, int32_t& end)
{
    start = updateFrom;
    end = updateTo;
    if (visibleFrom > 0)
    {
        start = visibleFrom;
        CollapseVertices(0, visibleFrom);
    }
    if (visibleTo < pointCount - 1)
    {
        end = visibleTo;
        CollapseVertices(visibleTo, pointCount);
    }
}

// Hides the points from up to but not including to by moving their vertices to the origin, where
// they cover no area. The mesh keeps its size, so the triangle or line indices stay valid. Each
// branch follows one vertex layout, which must match the one the builders write.
void LineObject::CollapseVertices(int32_t from, int32_t to)
{
    const int32_t n = vertexCount;
    const Vector3 zero = Vector3::get_zero();
    if (thinLines && isPoints)
    {
        for (int32_t p = from; p < to; ++p)
            (*vertices)[p] = zero;
    }
    else if (thinLines && continuous)
    {
        // There is one segment fewer than points, so the last step is dropped when it would pass
        // the end of the array: 5 points have 8 vertices, 8 < 10, and the loop stops after segment
        // 3.
        for (int32_t a = from; a < to - (n < 2 * to ? 1 : 0); ++a)
        {
            (*vertices)[2 * a] = zero;
            (*vertices)[2 * a + 1] = zero;
        }
    }
    else if (thinLines)
    {
        for (int32_t p = from; p < to; ++p)
            (*vertices)[p] = zero;
    }
    else if (continuous)
    {
        // The same limit for quads: 5 joined points have 16 vertices and 16 < 20, so quad 4 is not
        // touched. A mesh with a quad for each of 5 points has 20 and reaches its last quad.
        for (int32_t a = from; a < to - (n < 4 * to ? 1 : 0); ++a)
        {
            for (int32_t k = 0; k < 4; ++k)
                (*vertices)[4 * a + k] = zero;
        }
    }
    else
    {
        // Separate segments have 4 vertices for 2 points, thus 2 per point: points 2 and 3 own
        // vertices 4 to 7.
        for (int32_t v = 2 * from; v < 2 * to; ++v)
            (*vertices)[v] = zero;
    }
}

// The anchor's transform wins over the line's own matrix and is read at each draw, so a moving
// anchor is followed. False means the result is the identity and callers can skip the
// multiplication.
bool LineObject::GetDrawMatrix(Matrix4x4& result)
{
    if (OrvexEngine::Object::op_Implicit(anchorTransform.Get()))
    {
        result = anchorTransform->get_localToWorldMatrix();
        return true;
    }
    if (useMatrix)
    {
        result = matrix;
        return true;
    }
    result = Matrix4x4::get_identity();
    return false;
}

Vector3 LineObject::TransformPoint2D(Vector2 point, const Matrix4x4& drawMatrix, bool useDrawMatrix) const
{
    Vector3 result(point.x, point.y, 0.0f);
    if (useDrawMatrix)
        result = drawMatrix.MultiplyPoint3x4(result);
    // Scaling comes after the matrix, so the matrix works on screen fractions here. On a 1920 by
    // 1080 screen (0.5, 0.5) becomes (960, 540).
    if (pointsInViewport)
    {
        result.x *= static_cast<float>(OrvexEngine::Screen::get_width());
        result.y *= static_cast<float>(OrvexEngine::Screen::get_height());
    }
    // Whatever depth the matrix gave is dropped; a 2D line lies in one plane.
    result.z = currentZ;
    return result;
}

Vector3 LineObject::ProjectPoint3D(const CameraProjection& projection, Vector3 point,
                                   const Matrix4x4& drawMatrix, bool useDrawMatrix)
{
    const Vector3 world = useDrawMatrix ? drawMatrix.MultiplyPoint3x4(point) : point;
    return projection.WorldToScreenPoint(world);
}

// Four equal corners make a quad without area. Both indices advance just as for a full quad, so
// the segments after it still meet their own vertices and widths.
void LineObject::CollapseQuad(int32_t& vertexIndex, int32_t& widthIndex, Vector3 point, int32_t widthStep)
{
    for (int32_t k = 0; k < 4; ++k)
        (*vertices)[vertexIndex + k] = point;
    vertexIndex += 4;
    widthIndex += widthStep;
}

void LineObject::BuildQuads2D(int32_t start, int32_t end, const Matrix4x4& drawMatrix, bool useDrawMatrix)
{
    Array<Vector2>& points = *points2D;
    Array<Vector3>& out = *vertices;
    if (thinLines)
    {
        if (continuous)
        {
            // Each inner point is written twice, as the end of one segment and the start of the
            // next. Here end is the index of the last point, so i + 1 never passes it.
            for (int32_t i = start; i < end; ++i)
            {
                out[2 * i] = TransformPoint2D(points[i], drawMatrix, useDrawMatrix);
                out[2 * i + 1] = TransformPoint2D(points[i + 1], drawMatrix, useDrawMatrix);
            }
        }
        else
        {
            for (int32_t p = start; p <= end; ++p)
                out[p] = TransformPoint2D(points[p], drawMatrix, useDrawMatrix);
        }
        return;
    }

    const int32_t widthStep = HalfWidthIndexStep();
    const int32_t pointStep = continuous ? 1 : 2;
    // Joined lines use 4 vertices per point step, separate segments 4 per two points. With a width
    // step of 1, start 6 gives vertex 24 and width 6 when joined, but vertex 12 and width 3 for
    // separate segments, where start must be even.
    int32_t vertexIndex = continuous ? 4 * start : 2 * start;
    int32_t widthIndex = continuous ? start * widthStep : (start * widthStep) / 2;
    for (int32_t i = start; i < end; i += pointStep)
    {
        Vector3 p0 = TransformPoint2D(points[i], drawMatrix, useDrawMatrix);
        Vector3 p1 = TransformPoint2D(points[i + 1], drawMatrix, useDrawMatrix);
        // Equal ends have no direction, and the division by their distance below would give NaN
        // corners.
        if (p0.x == p1.x && p0.y == p1.y)
        {
            CollapseQuad(vertexIndex, widthIndex, p0, widthStep);
            continue;
        }
        const float dx = p1.x - p0.x;
        const float dy = p1.y - p0.y;
        const Vector3 direction = (p1 - p0) / std::sqrt(dx * dx + dy * dy);
        // Both ends move outwards along the segment by endExtension pixels, before the corners are
        // placed.
        if (endExtension != 0.0f)
        {
            p0 = p0 - direction * endExtension;
            p1 = p1 + direction * endExtension;
        }
        // The direction turned a quarter to the right. From (0, 0) to (10, 0) with half-width 2
        // the corners are (0, 2), (0, -2), (10, 2) and (10, -2).
        const Vector3 across(direction.y, -direction.x, 0.0f);
        const Vector3 offset0 = across * (*halfWidths)[widthIndex];
        // The far end takes the next segment's half-width, so neighbours meet at equal width. The
        // last segment has no next one and keeps its own.
        const Vector3 offset1 =
            interpolateWidths && i < end - pointStep ? across * (*halfWidths)[widthIndex + 1] : offset0;
        out[vertexIndex] = p0 - offset0;
        out[vertexIndex + 1] = p0 + offset0;
        out[vertexIndex + 2] = p1 - offset1;
        out[vertexIndex + 3] = p1 + offset1;
        vertexIndex += 4;
        widthIndex += widthStep;
    }

    // Extended ends no longer meet at the shared point, so they are not mitred.
    if (endExtension == 0.0f && joinMode == static_cast<int32_t>(LineJoin::Miter))
    {
        const bool closed = IsClosedForMiter(points.Length());
        // A draw from point 0 starts at vertex 4, the second quad, because the first has no quad
        // before it.
        if (continuous)
            MiterPassContinuous(start > 0 ? 4 * start : 4, 4 * end, closed);
        else
            MiterPassSegments(start + 1, end, closed);
    }
}

namespace
{
// The corners of the quad from s0 (depth z0) to s1 (depth z1) in screen space,
// the ends reaching halfWidth0 and halfWidth1 to each side.
void PlaceProjectedQuad(Array<Vector3>& out, int32_t vertexIndex, Vector3 s0, float z0, Vector3 s1, float z1,
                        float halfWidth0, float halfWidth1)
{
    const float dx = s1.x - s0.x;
    const float dy = s1.y - s0.y;
    // The division needs ends that differ in x or y; the callers collapse the other quads first.
    const Vector3 across = Vector3(s1.y - s0.y, s0.x - s1.x, 0.0f) / std::sqrt(dx * dx + dy * dy);
    const Vector3 offset0 = across * halfWidth0;
    const Vector3 offset1 = across * halfWidth1;
    // The projected z is a distance from the 3D camera, not a mesh depth, so z0 and z1 take its
    // place.
    const Vector3 start(s0.x, s0.y, z0);
    const Vector3 end(s1.x, s1.y, z1);
    out[vertexIndex] = start - offset0;
    out[vertexIndex + 1] = start + offset0;
    out[vertexIndex + 2] = end - offset1;
    out[vertexIndex + 3] = end + offset1;
}
} // namespace

// Builds a joined 3D line. Each projected point is carried over as the start of the next segment,
// so n segments need n + 1 projections.
void LineObject::BuildProjectedQuads(int32_t start, int32_t end, const Matrix4x4& drawMatrix,
                                     bool useDrawMatrix)
{
    if (!OrvexEngine::Object::op_Implicit(camera3D.Get()))
    {
        ReportError(kErrNoCamera3D);
        return;
    }
    const CameraProjection projection(*camera3D);
    Array<Vector3>& points = *points3D;
    Array<Vector3>& out = *vertices;
    // The negative depth puts a point behind the line camera, though its x and y are kept.
    const auto depthOf = [](Vector3 screen) { return screen.z < kBehindCameraDepth ? -currentZ : currentZ; };
    Vector3 s0 = ProjectPoint3D(projection, points[start], drawMatrix, useDrawMatrix);
    float z0 = depthOf(s0);
    if (thinLines)
    {
        for (int32_t j = start; j < end; ++j)
        {
            const Vector3 s1 = ProjectPoint3D(projection, points[j + 1], drawMatrix, useDrawMatrix);
            const float z1 = depthOf(s1);
            out[2 * j] = Vector3(s0.x, s0.y, z0);
            out[2 * j + 1] = Vector3(s1.x, s1.y, z1);
            s0 = s1;
            z0 = z1;
        }
        return;
    }

    const int32_t widthStep = HalfWidthIndexStep();
    int32_t vertexIndex = 4 * start;
    int32_t widthIndex = start * widthStep;
    for (int32_t j = start; j < end; ++j)
    {
        const Vector3 s1 = ProjectPoint3D(projection, points[j + 1], drawMatrix, useDrawMatrix);
        const float z1 = depthOf(s1);
        // Only x and y count: two different world points on one line of sight land on the same
        // pixel and give no direction.
        if (s0.x == s1.x && s0.y == s1.y)
            CollapseQuad(vertexIndex, widthIndex, Vector3(s0.x, s0.y, z0), widthStep);
        else
        {
            const float halfWidth0 = (*halfWidths)[widthIndex];
            const float halfWidth1 =
                interpolateWidths && j < end - 1 ? (*halfWidths)[widthIndex + 1] : halfWidth0;
            PlaceProjectedQuad(out, vertexIndex, s0, z0, s1, z1, halfWidth0, halfWidth1);
            vertexIndex += 4;
            widthIndex += widthStep;
        }
        s0 = s1;
        z0 = z1;
    }
    if (joinMode == static_cast<int32_t>(LineJoin::Miter))
        MiterPassContinuous(4 * start + 4, 4 * end, IsClosedForMiter(points.Length()));
}

// Builds separate 3D segments. Points 2k and 2k + 1 form one segment, so no projected point is
// reused and both ends are computed in each step.
void LineObject::BuildProjectedSegmentQuads(int32_t start, int32_t end, const Matrix4x4& drawMatrix,
                                            bool useDrawMatrix)
{
    if (!OrvexEngine::Object::op_Implicit(camera3D.Get()))
    {
        ReportError(kErrNoCamera3D);
        return;
    }
    const CameraProjection projection(*camera3D);
    Array<Vector3>& points = *points3D;
    Array<Vector3>& out = *vertices;
    const auto depthOf = [](Vector3 screen) { return screen.z < kBehindCameraDepth ? -currentZ : currentZ; };
    if (thinLines)
    {
        for (int32_t p = start; p <= end; ++p)
        {
            const Vector3 s = ProjectPoint3D(projection, points[p], drawMatrix, useDrawMatrix);
            out[p] = Vector3(s.x, s.y, depthOf(s));
        }
        return;
    }

    const int32_t widthStep = HalfWidthIndexStep();
    int32_t vertexIndex = 2 * start;
    // Halved because start counts points while there is one width per segment: start 4 with a
    // width step of 1 is segment 2.
    int32_t widthIndex = (start * widthStep) / 2;
    for (int32_t i = start; i < end; i += 2)
    {
        const Vector3 s0 = ProjectPoint3D(projection, points[i], drawMatrix, useDrawMatrix);
        const float z0 = depthOf(s0);
        const Vector3 s1 = ProjectPoint3D(projection, points[i + 1], drawMatrix, useDrawMatrix);
        if (s0.x == s1.x && s0.y == s1.y)
        {
            CollapseQuad(vertexIndex, widthIndex, Vector3(s0.x, s0.y, z0), widthStep);
            continue;
        }
        const float halfWidth0 = (*halfWidths)[widthIndex];
        const float halfWidth1 =
            interpolateWidths && i < end - 2 ? (*halfWidths)[widthIndex + 1] : halfWidth0;
        PlaceProjectedQuad(out, vertexIndex, s0, z0, s1, depthOf(s1), halfWidth0, halfWidth1);
        vertexIndex += 4;
        widthIndex += widthStep;
    }
    if (joinMode == static_cast<int32_t>(LineJoin::Miter))
        MiterPassSegments(start + 1, end, IsClosedForMiter(points.Length()));
}

// Draws each point as one vertex or as an upright square. It goes through the same depth, matrix
// and range steps as a line, but has no joins, normals or length-based UVs.
void LineObject::DrawPointsInScreenSpace()
{
    Matrix4x4 drawMatrix;
    const bool useDrawMatrix = GetDrawMatrix(drawMatrix);
    const int32_t halfHeight = GetScreenHeight() / 2;
    currentZ = orthographic
                   ? 101.0f - static_cast<float>(screenDepth)
                   : static_cast<float>(halfHeight) + static_cast<float>(100 - screenDepth) * 0.0001f;
    int32_t start = 0;
    int32_t end = 0;
    GetDrawRange(start, end);
    Array<Vector3>& out = *vertices;
    // Optional because the projection needs a 3D camera, which a 2D line does without. It is taken
    // once for all points.
    std::optional<CameraProjection> projection;
    if (!is2D)
        projection.emplace(*camera3D);
    if (thinLines)
    {
        for (int32_t p = start; p <= end; ++p)
        {
            if (is2D)
                out[p] = TransformPoint2D((*points2D)[p], drawMatrix, useDrawMatrix);
            else
            {
                const Vector3 s = ProjectPoint3D(*projection, (*points3D)[p], drawMatrix, useDrawMatrix);
                // A point behind the 3D camera goes to the origin at depth 0 instead of currentZ.
                out[p] = s.z < kBehindCameraDepth ? Vector3::get_zero() : Vector3(s.x, s.y, currentZ);
            }
        }
    }
    else
    {
        float w = (*halfWidths)[0];
        const bool perPoint = halfWidths->Length() > 1;
        int32_t vertexIndex = 4 * start;
        int32_t widthIndex = start;
        for (int32_t p = start; p <= end; ++p)
        {
            Vector3 centre;
            if (is2D)
                centre = TransformPoint2D((*points2D)[p], drawMatrix, useDrawMatrix);
            else
            {
                const Vector3 s = ProjectPoint3D(*projection, (*points3D)[p], drawMatrix, useDrawMatrix);
                if (s.z < kBehindCameraDepth)
                {
                    // The hidden point still uses up its half-width when each point has one;
                    // otherwise the points after it would be drawn with the wrong sizes.
                    CollapseQuad(vertexIndex, widthIndex, s, perPoint ? 1 : 0);
                    continue;
                }
                centre = Vector3(s.x, s.y, currentZ);
            }
            if (perPoint)
                w = (*halfWidths)[widthIndex++];
            // Corners run upper left, lower left, upper right, lower right. Centre (100, 50) with
            // w = 3 gives (97, 53), (97, 47), (103, 53) and (103, 47).
            out[vertexIndex] = Vector3(centre.x - w, centre.y + w, centre.z);
            out[vertexIndex + 1] = Vector3(centre.x - w, centre.y - w, centre.z);
            out[vertexIndex + 2] = Vector3(centre.x + w, centre.y + w, centre.z);
            out[vertexIndex + 3] = Vector3(centre.x + w, centre.y - w, centre.z);
            vertexIndex += 4;
        }
    }
    mesh->set_vertices(vertices);
    const Vector3 center = mesh->get_bounds().get_center();
    const int32_t halfWidth = GetScreenWidth() / 2;
    if (center.x != static_cast<float>(halfWidth) || center.y != static_cast<float>(halfHeight))
        SetScreenBounds();
}

// Each result is computed once and then kept by later draws until its done flag is cleared.
// Normals come first, so they are ready when the tangents are computed.
void LineObject::UpdateNormalsAndTangents()
{
    if (wantNormals && !normalsDone)
    {
        mesh->RecalculateNormals();
        normalsDone = true;
    }
    if (wantTangents && !tangentsDone)
    {
        ComputeTangents();
        tangentsDone = true;
    }
}

void LineObject::SetScreenBounds()
{
    const float width = static_cast<float>(GetScreenWidth());
    const float height = static_cast<float>(GetScreenHeight());
    // Whole-number halves, as in the centre test of the draws: a height of 1081 gives 540 in both
    // places. A centre of 540.5 would fail that test at every draw.
    const int32_t halfWidthPixels = GetScreenWidth() / 2;
    const int32_t halfHeightPixels = GetScreenHeight() / 2;
    const float halfWidth = static_cast<float>(halfWidthPixels);
    const float halfHeight = static_cast<float>(halfHeightPixels);
    OrvexEngine::Bounds bounds;
    if (orthographic)
    {
        // Extents are half sizes. Depth 50.5 with 51 to each side covers -0.5 to 101.5, which
        // holds every currentZ for a screenDepth from 0 to 100. The sides reach 100 screens out,
        // so a line partly off screen is not culled.
        bounds.set_center(Vector3(halfWidth, halfHeight, 50.5f));
        bounds.set_extents(Vector3(width * 100.0f, height * 100.0f, 51.0f));
    }
    else
    {
        bounds.set_center(Vector3(halfWidth, halfHeight, halfHeight));
        // The perspective depths differ from half the height by at most 0.01 for a screenDepth
        // from 0 to 100, so 0.1 to each side is enough.
        bounds.set_extents(Vector3(width * 100.0f, height * 100.0f, 0.1f));
    }
    mesh->set_bounds(bounds);
}
} // namespace line_kit
