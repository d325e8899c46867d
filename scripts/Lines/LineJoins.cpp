// What finishes a line's mesh after its quads are placed: miter joins, the
// fill-join triangles at the start of the drawn range, the end caps at the
// visible ends, and the texture coordinates along the length.

#include "scripts/Lines/LineObject.h"

#include "managed/OrvexEngine/Graphics.h"
#include "scripts/Lines/LineConstants.h"
#include "scripts/Lines/LineText.h"

#include <cmath>

namespace line_kit
{
using OrvexEngine::Matrix4x4;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using zembla::Array;
using zembla::Ref;

// Extends edge AB of one quad and edge CD of the next until they cross, and moves the two vertices
// at the join, b and c, to that point. For A (0,0), B (10,0), C (12,2), D (12,10), denom is 80 and
// t is 1.2, so both go to (12,0).
void LineObject::MiterEdges(Array<Vector3>& corners, int32_t a, int32_t b, int32_t c, int32_t d,
                            bool unproject)
{
    const Vector3 A = corners[a];
    const Vector3 B = corners[b];
    const Vector3 C = corners[c];
    const Vector3 D = corners[d];
    const float denom = (B.x - A.x) * (D.y - C.y) - (B.y - A.y) * (D.x - C.x);
    // Parallel edges have no single crossing, so the corners stay where the quads put them.
    if (denom == 0.0f)
        return;
    const float t = ((A.y - C.y) * (D.x - C.x) - (A.x - C.x) * (D.y - C.y)) / denom;
    const Vector3 intersection(A.x + (B.x - A.x) * t, A.y + (B.y - A.y) * t, A.z);
    // The sharper the bend, the further away the crossing lies; beyond the limit the join is left
    // open instead of growing a long spike.
    if (Vector3::SqrMagnitude(intersection - B) > joinDistanceSq)
        return;
    const Vector3 placed = unproject ? camera3D->ScreenToWorldPoint(intersection) : intersection;
    (*vertices)[b] = placed;
    (*vertices)[c] = placed;
}

void LineObject::MiterScreen(int32_t a, int32_t b, int32_t c, int32_t d)
{
    // Reads and writes the same array. A corner moved by an earlier join still lies on its own
    // edge, so the edge's direction holds for the next join.
    MiterEdges(*vertices, a, b, c, d, false);
}

void LineObject::MiterWorld(int32_t a, int32_t b, int32_t c, int32_t d)
{
    // The crossing is found in pixels on the projected corners, which must be filled for this
    // frame, and only the result is turned back into a world position.
    MiterEdges(*projectedCorners, a, b, c, d, true);
}

namespace
{
// The passes of both spaces differ only in the edge function and, for
// separate segments, in the points that tell where one segment meets the next.
template <class Miter>
void MiterContinuousPass(int32_t vertexCount, int32_t first, int32_t end, bool closed, Miter miter)
{
    // A quad has corners 0 and 1 at its start and 2 and 3 at its end, one of each pair per side.
    // Closing a line of 12 vertices thus joins 8-10 with 0-2 and 9-11 with 1-3.
    if (closed)
    {
        miter(vertexCount - 4, vertexCount - 2, 0, 2);
        miter(vertexCount - 3, vertexCount - 1, 1, 3);
    }
    // Here the range counts vertices, and each step joins the quad at c with the one after it.
    // With first 4 and end 12, c takes 0 and 4; first must be at least 4, or c would start below
    // zero.
    for (int32_t c = first - 4; c + 4 < end; c += 4)
    {
        miter(c, c + 2, c + 4, c + 6);
        miter(c + 1, c + 3, c + 5, c + 7);
    }
}

template <class Meet, class Miter>
void MiterSegmentsPass(int32_t vertexCount, int32_t first, int32_t end, bool closed, Meet meet, Miter miter)
{
    if (closed)
    {
        miter(vertexCount - 4, vertexCount - 2, 0, 2);
        miter(vertexCount - 3, vertexCount - 1, 1, 3);
    }
    // Here the range counts points, and first is the odd index of a segment's end. For first 1
    // this gives vertex 4, the start of the quad of points 2 and 3, which is joined to the quad
    // before it if points 1 and 2 meet.
    int32_t v = ((first + 1) / 2) * 4;
    for (int32_t j = first; j < end; j += 2)
    {
        if (meet(j))
        {
            miter(v - 4, v - 2, v, v + 2);
            miter(v - 3, v - 1, v + 1, v + 3);
        }
        // Advances for segments that do not meet as well, to keep v in step with j.
        v += 4;
    }
}
} // namespace

void LineObject::MiterPassContinuous(int32_t first, int32_t end, bool closed)
{
    MiterContinuousPass(vertexCount, first, end, closed,
                        [this](int32_t a, int32_t b, int32_t c, int32_t d) { MiterScreen(a, b, c, d); });
}

void LineObject::MiterPassContinuous3D(int32_t first, int32_t end, bool closed)
{
    MiterContinuousPass(vertexCount, first, end, closed,
                        [this](int32_t a, int32_t b, int32_t c, int32_t d) { MiterWorld(a, b, c, d); });
}

void LineObject::MiterPassSegments(int32_t first, int32_t end, bool closed)
{
    MiterSegmentsPass(
        vertexCount, first, end, closed,
        [this](int32_t j)
        {
            return is2D ? Vector2::op_Equality((*points2D)[j], (*points2D)[j + 1])
                        : Vector3::op_Equality((*points3D)[j], (*points3D)[j + 1]);
        },
        [this](int32_t a, int32_t b, int32_t c, int32_t d) { MiterScreen(a, b, c, d); });
}

void LineObject::MiterPassSegments3D(int32_t first, int32_t end, bool closed)
{
    MiterSegmentsPass(
        vertexCount, first, end, closed,
        [this](int32_t j) { return Vector3::op_Equality((*points3D)[j], (*points3D)[j + 1]); },
        [this](int32_t a, int32_t b, int32_t c, int32_t d) { MiterWorld(a, b, c, d); });
}

bool LineObject::ApproximatelyEqual(float a, float b)
{
    // Rounding to the nearest integer, halves to the even one (the default
    // rounding mode), in single precision.
    const float roundedA = std::nearbyint(a * 100.0f) / 100.0f;
    const float roundedB = std::nearbyint(b * 100.0f) / 100.0f;
    return roundedA == roundedB;
}

bool LineObject::PointsMatch2D(float x1, float y1, float x2, float y2)
{
    return ApproximatelyEqual(x1, x2) && ApproximatelyEqual(y1, y2);
}

bool LineObject::PointsMatch3D(float x1, float y1, float z1, float x2, float y2, float z2)
{
    return ApproximatelyEqual(x1, x2) && ApproximatelyEqual(y1, y2) && ApproximatelyEqual(z1, z2);
}

bool LineObject::IsClosedForMiter(int32_t pointsLength)
{
    // The last quad may be joined to the first only when the whole line is updated. With 10 points
    // that means updateFrom 0 and updateTo 0 or 9.
    if (updateFrom != 0 || !(updateTo == 0 || pointsLength == updateTo + 1) || pointsLength < 1)
        return false;
    if (is2D)
    {
        const Vector2 first = (*points2D)[0];
        const Vector2 last = (*points2D)[pointsLength - 1];
        return PointsMatch2D(first.x, first.y, last.x, last.y);
    }
    const Vector3 first = (*points3D)[0];
    const Vector3 last = (*points3D)[pointsLength - 1];
    return PointsMatch3D(first.x, first.y, first.z, last.x, last.y, last.z);
}

bool LineObject::FinishMesh(bool worldSpace)
{
    if (!OrvexEngine::Object::op_Implicit(mesh.Get()))
    {
        ReportError(LineText(kErrNoMeshStart, name, kErrNoMeshEnd));
        return false;
    }
    if (thinLines)
        return true;

    if (joinMode != static_cast<int32_t>(LineJoin::GapFill))
    {
        // Two triangles per quad make 6 indices for 4 vertices: 40 vertices need 60.
        if (triangleIndexCount != vertexCount + vertexCount / 2)
            BuildTriangles();
    }
    else
    {
        // Fill joins add two triangles per join, doubling the indices to 12 a quad. Ten quads need
        // 120 when closed, and 6 fewer when open, as the last quad then has no join.
        const int32_t expected = IsClosedByEquality() ? 3 * vertexCount : 3 * vertexCount - 6;
        if (triangleIndexCount != expected)
            RebuildTriangles();
    }

    if (joinMode == static_cast<int32_t>(LineJoin::GapFill))
    {
        // Fill triangles reach back to the end corners of the quad before the visible range.
        // Putting both on the range's first corner leaves them without area; for visibleFrom 3,
        // vertices 10 and 11 move onto 12.
        if (visibleFrom > 0)
        {
            const int32_t v = 4 * visibleFrom;
            (*vertices)[v - 1] = (*vertices)[v];
            (*vertices)[v - 2] = (*vertices)[v];
        }
        if (updateFrom > 0)
        {
            const int32_t v = 4 * updateFrom;
            // Only corners still at zero are moved. If the quad before the updated range has been
            // placed, its corners belong to a real join and must stay.
            if (Vector3::op_Equality((*vertices)[v - 1], Vector3::get_zero()) &&
                Vector3::op_Equality((*vertices)[v - 2], Vector3::get_zero()))
            {
                (*vertices)[v - 1] = (*vertices)[v];
                (*vertices)[v - 2] = (*vertices)[v];
            }
        }
    }

    if (LineCapsSet(capKind))
    {
        PlaceCaps(worldSpace);
        if (visibleFrom > 0 || visibleTo < pointCount)
        {
            CopyCapColors();
            mesh->set_colors32(vertexColors);
        }
    }

    if (textureAlongLength)
    {
        ComputeCumulativeLengths();
        const int32_t k = cumulativeLengths->Length();
        const float total = (*cumulativeLengths)[k - 1];
        // Each quad starts at the u where the one before it ended, so the texture runs on without
        // a seam. Running lengths 0, 3 and 4 give u of 0, 0.75 and 1. A running length still at 0
        // makes the inner quotient infinite, and u stays 0.
        float u = 0.0f;
        for (int32_t i = 0; i < k - 1; ++i)
        {
            (*uvs)[4 * i].x = u;
            (*uvs)[4 * i + 1].x = u;
            // A line of coincident points has no length to spread the
            // texture over: it stays at u = 0.
            u = total > 0.0f ? 1.0f / (total / (*cumulativeLengths)[i + 1]) : 0.0f;
            (*uvs)[4 * i + 2].x = u;
            (*uvs)[4 * i + 3].x = u;
        }
        mesh->set_uv(uvs);
    }
    return true;
}

// The caps' vertices follow those of the line: n to n + 3 for the front and n + 4 to n + 7 for the
// back, so the vertex array must reach that far past vertexCount. It runs after the joins, since
// it moves the line's end corners as they then stand.
void LineObject::PlaceCaps(bool worldSpace)
{
    Ref<EndCapRecord> record = LookUpEndCap(capName);
    const int32_t n = vertexCount;
    Array<Vector3>& placed = *vertices;
    Array<Vector3>& source = worldSpace ? *projectedCorners : *vertices;
    const auto unproject = [&](Vector3 screen) { return camera3D->ScreenToWorldPoint(screen); };
    // Moves the end corners a, b of the line outwards by s and puts the cap
    // quad's outer corners L further, its inner corners on the moved ones.
    const auto place = [&](int32_t a, int32_t b, Vector3 length, Vector3 shift, int32_t outerA,
                           int32_t outerB, int32_t innerA, int32_t innerB)
    {
        if (worldSpace)
        {
            placed[outerA] = unproject(source[a] + length + shift);
            placed[outerB] = unproject(source[b] + length + shift);
            placed[a] = unproject(source[a] + shift);
            placed[b] = unproject(source[b] + shift);
        }
        else
        {
            // The outer corners are worked out before the line's own corners move; afterwards the
            // shift would be counted twice.
            placed[outerA] = placed[a] + length + shift;
            placed[outerB] = placed[b] + length + shift;
            placed[a] = placed[a] + shift;
            placed[b] = placed[b] + shift;
        }
        placed[innerA] = placed[a];
        placed[innerB] = placed[b];
    };

    if (LineHasFrontCap(capKind))
    {
        const int32_t e = continuous ? 4 * visibleFrom : 2 * visibleFrom;
        const int32_t widthIndex =
            halfWidths->Length() < 2 ? 0 : (continuous ? visibleFrom : visibleFrom / 2);
        const float w = (*halfWidths)[widthIndex];
        // Points from the far end of the first visible quad to its near end, which is out of the
        // line.
        const Vector3 direction = Vector3::Normalize(source[e] - source[e + 2]);
        const Vector3 length = direction * w * 2.0f * record->frontLengthRatio;
        // With a half width of 5, a length ratio of 1 and an offset ratio of 0.5, the cap is 10
        // long and the shift is 5: a line ending at 100 then ends at 105 and its cap at 115.
        const Vector3 shift = length * record->offsetRatio;
        place(e, e + 1, length, shift, n, n + 1, n + 2, n + 3);
    }
    if (LineHasBackCap(capKind))
    {
        int32_t m;
        // Chooses m so that l falls just past the last visible quad. Ten points shown in full give
        // m 9 and l 36 for a continuous line, and m 10 and l 20 for separate segments.
        if (continuous)
            m = visibleTo == pointCount ? visibleTo - 1 : visibleTo;
        else
            m = visibleTo < pointCount ? visibleTo + 1 : visibleTo;
        int32_t l = continuous ? 4 * m : 2 * m;
        // If nothing lies before the end, the first quad is used, which keeps l - 3 and l - 2
        // valid indices.
        if (l < 3)
            l = 4;
        int32_t widthIndex = 0;
        if (halfWidths->Length() >= 2)
        {
            // The last visible quad is number m - 1, or half that for segments, where two points
            // share one quad.
            widthIndex = m - 1 > 0 ? m - 1 : 0;
            if (!continuous)
                widthIndex /= 2;
        }
        const float w = (*halfWidths)[widthIndex];
        const Vector3 direction = Vector3::Normalize(source[l - 1] - source[l - 3]);
        const Vector3 length = direction * w * 2.0f * record->backLengthRatio;
        const Vector3 shift = length * record->offsetRatio;
        place(l - 2, l - 1, length, shift, n + 6, n + 7, n + 4, n + 5);
    }
}

void LineObject::ComputeCumulativeLengths()
{
    // One entry more than there are quads, with entry 0 staying 0: 10 points need 10 entries when
    // continuous and 6 as segments.
    const int32_t length = continuous ? pointCount : pointCount / 2 + 1;
    if (cumulativeLengths.IsNull() || cumulativeLengths->Length() != length)
        cumulativeLengths = Array<float>::New(length);
    const int32_t c = CheckPointCount();
    if (c < 2)
        return;
    const bool use3D = !points3D.IsNull();
    const auto distance = [&](int32_t a, int32_t b)
    {
        const float squared = use3D ? Vector3::SqrMagnitude((*points3D)[b] - (*points3D)[a])
                                    : Vector2::SqrMagnitude((*points2D)[b] - (*points2D)[a]);
        return std::sqrt(static_cast<double>(squared));
    };
    // Summed in double precision so that rounding does not pile up over many short segments.
    double sum = 0.0;
    if (continuous)
    {
        for (int32_t i = 0; i < c - 1; ++i)
        {
            sum += distance(i, i + 1);
            (*cumulativeLengths)[i + 1] = static_cast<float>(sum);
        }
        return;
    }
    // Adds the length of each segment only; gaps between segments take up no texture. The body
    // runs before the test, which is why fewer than two points must return above.
    for (int32_t k = 0;; ++k)
    {
        sum += distance(2 * k + 1, 2 * k);
        (*cumulativeLengths)[k + 1] = static_cast<float>(sum);
        if (2 * k + 2 >= c - 1)
            break;
    }
}

// Repeats the texture in proportion to the line's width instead of stretching it once over the
// line. Lengths are measured in pixels, so a 3D line needs its 3D camera.
void LineObject::SetUVsByLength()
{
    if (thinLines)
        return;
    const int32_t c = CheckPointCount();
    const int32_t last = continuous ? c - 1 : c;
    const int32_t pointStep = continuous ? 1 : 2;
    const int32_t widthStep = HalfWidthIndexStep();
    float u = uvOffset;
    const Matrix4x4 toWorld = OrvexEngine::Object::op_Implicit(anchorTransform.Get())
                                  ? anchorTransform->get_localToWorldMatrix()
                                  : Matrix4x4::get_identity();
    const auto screenPosition = [&](int32_t p)
    {
        if (is2D)
        {
            Vector2 point = (*points2D)[p];
            if (pointsInViewport)
                point = Vector2(point.x * static_cast<float>(OrvexEngine::Screen::get_width()),
                                point.y * static_cast<float>(OrvexEngine::Screen::get_height()));
            const Vector3 moved = toWorld.MultiplyPoint3x4(Vector3(point.x, point.y, 0.0f));
            return Vector2(moved.x, moved.y);
        }
        const Vector3 screen = camera3D->WorldToScreenPoint(toWorld.MultiplyPoint3x4((*points3D)[p]));
        return Vector2(screen.x, screen.y);
    };
    int32_t widthIndex = 0;
    for (int32_t p = 0, k = 0; p < last; p += pointStep, ++k)
    {
        const float len = (screenPosition(p + 1) - screenPosition(p)).get_magnitude();
        const float hw = (*halfWidths)[widthIndex];
        (*uvs)[4 * k].x = u;
        (*uvs)[4 * k + 1].x = u;
        // A quad advances u by its length divided by its full width and uvScale. With half width
        // 5, length 25 and scale 1, u grows by 2.5; a length of 0 adds nothing.
        u = u + (1.0f / uvScale) / (hw * 2.0f / len);
        (*uvs)[4 * k + 2].x = u;
        (*uvs)[4 * k + 3].x = u;
        // Keeps only the fraction, so the next quad goes on at the same place in a repeating
        // texture while u stays small: after 2.5 it starts at 0.5.
        u = std::fmod(u, 1.0f);
        widthIndex += widthStep;
    }
    mesh->set_uv(uvs);
}
} // namespace line_kit
