// The mesh of a line: its vertex, texture-coordinate and colour arrays, the
// index arrays of quads, fill joins and thin lines, the end caps in a second
// sub-mesh, tangents, and the colour and width changes made after the build.
// Vertex positions are written by the drawing code.

#include "scripts/Lines/LineObject.h"

#include "managed/OrvexEngine/Renderer.h"
#include "scripts/Lines/LineConstants.h"
#include "scripts/Lines/LineText.h"

#include <cmath>
#include <vector>

namespace line_kit
{
using OrvexEngine::Color;
using OrvexEngine::Color32;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using OrvexEngine::Vector4;
using zembla::Array;
using zembla::Ref;
using zembla::String;

namespace
{
bool HasFrontCap(int32_t kind)
{
    return kind == static_cast<int32_t>(EndCapKind::AtStart) ||
           kind == static_cast<int32_t>(EndCapKind::AtBothEnds) ||
           kind == static_cast<int32_t>(EndCapKind::AtBothEndsMirrored);
}

bool HasBackCap(int32_t kind)
{
    return kind == static_cast<int32_t>(EndCapKind::AtBothEnds) ||
           kind == static_cast<int32_t>(EndCapKind::AtBothEndsMirrored) ||
           kind == static_cast<int32_t>(EndCapKind::AtEnd);
}

// Copies into a new array the entries that fit, so it serves both to append the cap corners and to
// cut them off again. The mesh knows nothing of the new array until it is set there.
template <class E> Ref<Array<E>> Resized(Ref<Array<E>> source, int32_t length)
{
    Ref<Array<E>> result = Array<E>::New(length);
    const int32_t kept = source->Length() < length ? source->Length() : length;
    for (int32_t i = 0; i < kept; ++i)
        result->Data()[i] = source->Data()[i];
    return result;
}
} // namespace

bool LineCapsSet(int32_t kind)
{
    return kind != static_cast<int32_t>(EndCapKind::NoCaps);
}

bool LineHasFrontCap(int32_t kind)
{
    return HasFrontCap(kind);
}

bool LineHasBackCap(int32_t kind)
{
    return HasBackCap(kind);
}

// A name without a record raises an exception instead of returning an empty handle, so callers use
// the result unchecked.
Ref<EndCapRecord> LookUpEndCap(Ref<String> capName)
{
    Ref<EndCapRecord> record;
    if (!LineObject::endCaps->TryGetValue(capName, &record))
        zembla::RaiseArgumentException("The given key was not present in the dictionary.");
    return record;
}

// Replaces the arrays and the index data, then adds caps and resets the ranges. The colours come
// one per segment, or one per point for points, and must cover them all. Positions are left for
// the next draw to write.
void LineObject::BuildMeshArrays(ArrayRef<Color> colors)
{
    const int32_t n = pointCount;
    int32_t count;
    // Thick lines use four corners per segment, thin ones two vertices. Five points in a
    // continuous line give 16 or 8; six points in separate segments give 12 or 6; five thick
    // points give 20.
    if (thinLines)
        count = isPoints ? n : (continuous ? 2 * n - 2 : n);
    else
        count = isPoints ? 4 * n : (continuous ? 4 * n - 4 : 2 * n);
    // Tested before any array is replaced, so a line that is too long keeps its old ones.
    if (count > kMaxLineVertices)
    {
        ReportError(LineText(kErrTooManyVertices, name));
        return;
    }
    vertexCount = count;
    vertices = Array<Vector3>::New(count);
    uvs = Array<Vector2>::New(count);
    vertexColors = Array<Color32>::New(count);

    const int32_t segments = SegmentCount(n);
    if (thinLines)
    {
        if (isPoints)
        {
            for (int32_t p = 0; p < n; ++p)
                (*vertexColors)[p] = Color32::op_Implicit((*colors)[p]);
        }
        else
        {
            for (int32_t s = 0; s < segments; ++s)
            {
                const Color32 color = Color32::op_Implicit((*colors)[s]);
                (*vertexColors)[2 * s] = color;
                (*vertexColors)[2 * s + 1] = color;
            }
        }
    }
    else
    {
        for (int32_t q = 0; q < segments; ++q)
        {
            // Corners v and v + 1 are the segment's start, v + 2 and v + 3 its end; u runs along
            // the line and v across it. The colour and index code relies on this order.
            const int32_t v = 4 * q;
            (*uvs)[v] = Vector2(0.0f, 1.0f);
            (*uvs)[v + 1] = Vector2(0.0f, 0.0f);
            (*uvs)[v + 2] = Vector2(1.0f, 1.0f);
            (*uvs)[v + 3] = Vector2(1.0f, 0.0f);
            const Color32 color = Color32::op_Implicit((*colors)[q]);
            for (int32_t k = 0; k < 4; ++k)
                (*vertexColors)[v + k] = color;
        }
    }

    mesh->set_vertices(vertices);
    mesh->set_uv(uvs);
    mesh->set_colors32(vertexColors);
    BuildTriangles();
    if (!is2D)
        projectedCorners = Array<Vector3>::New(count);
    // The new arrays make earlier normals and tangents stale, so their done flags are dropped.
    if (wantNormals)
        normalsDone = false;
    if (wantTangents)
        tangentsDone = false;
    // Comes after BuildTriangles, since the cap corners are appended behind the line's own and
    // vertexCount goes on counting only the latter.
    if (LineCapsSet(capKind))
        AttachCapQuads();

    SetVisibleFrom(0);
    SetVisibleTo(n - 1);
    SetUpdateFrom(0);
    SetUpdateTo(n - 1);
}

// Looks at the point values of this moment. BuildTriangles uses the answer to decide on the
// closing join, so a later move of an end point does not change the indices by itself.
bool LineObject::IsClosedByEquality()
{
    if (pointCount < 1)
        return false;
    if (is2D)
        return Vector2::op_Equality((*points2D)[0], (*points2D)[pointCount - 1]);
    return Vector3::op_Equality((*points3D)[0], (*points3D)[pointCount - 1]);
}

void LineObject::BuildTriangles()
{
    if (thinLines)
    {
        // Thin vertices are used in order, each once; the topology alone decides whether they are
        // read as pairs or as single points.
        ArrayRef<int32_t> indices = Array<int32_t>::New(vertexCount);
        for (int32_t i = 0; i < vertexCount; ++i)
            (*indices)[i] = i;
        triangleIndexCount = vertexCount;
        mesh->SetIndices(indices,
                         isPoints ? OrvexEngine::kMeshTopologyPoints : OrvexEngine::kMeshTopologyLines, 0);
        return;
    }

    const int32_t quads = vertexCount / 4;
    const bool fillJoins = continuous && !isPoints && joinMode == static_cast<int32_t>(LineJoin::GapFill);
    const bool closed = fillJoins && IsClosedByEquality();
    // Five points with filled joins make 4 quads and 3 inner joins: 24 + 18 = 42 indices, or 48
    // when closed. This sum must agree with the loops below, which write without a bounds check.
    int32_t count = 6 * quads;
    if (fillJoins && pointCount > 2)
        count += 6 * (pointCount - 2);
    if (closed)
        count += 6;

    ArrayRef<int32_t> indices = Array<int32_t>::New(count);
    int32_t* out = indices->Data();
    int32_t i = 0;
    for (int32_t q = 0; q < quads; ++q)
    {
        const int32_t v = 4 * q;
        // The two triangles share the diagonal from v + 1 to v + 2 and wind the same way.
        const int32_t quad[6] = {v, v + 2, v + 1, v + 2, v + 3, v + 1};
        for (int32_t index : quad)
            out[i++] = index;
    }
    if (fillJoins)
    {
        // Joins add no vertices. Each links the end corners o and o + 1 of one quad to the start
        // edge o + 2, o + 3 of the next, one triangle per end corner. The bound leaves out the
        // last quad, which has no successor: with 16 vertices, o is 2, 6 and 10.
        for (int32_t o = 2; o < vertexCount - 2; o += 4)
        {
            const int32_t join[6] = {o, o + 2, o + 3, o + 1, o + 2, o + 3};
            for (int32_t index : join)
                out[i++] = index;
        }
        if (closed)
        {
            // The closing join links the last quad's end corners to corners 0 and 1 of the first
            // quad; with 16 vertices it uses 14, 15, 0 and 1.
            const int32_t o = vertexCount - 2;
            const int32_t join[6] = {o, 0, o + 1, o, 1, o + 1};
            for (int32_t index : join)
                out[i++] = index;
        }
    }
    triangleIndexCount = count;
    mesh->SetTriangles(indices, 0);
}

void LineObject::RebuildTriangles()
{
    const bool caps = LineCapsSet(capKind);
    // The caps come off first and are appended anew, so that the line's own triangles are rebuilt
    // on arrays holding just its own corners.
    if (caps)
        DetachCapQuads();
    BuildTriangles();
    if (caps)
        AttachCapQuads();
}

// Appends two quads behind the line's corners, front first, and draws them as sub-mesh 1 with the
// cap's material. Both are made whatever the cap kind. vertexCount stays as it was, which is how
// DetachCapQuads knows where to cut. Thin lines get no caps.
void LineObject::AttachCapQuads()
{
    if (thinLines)
        return;
    if (vertexCount + kCapVertexCount > kMaxLineVertices)
    {
        ReportError(LineText(kErrCapsTooManyVertices, name));
        return;
    }
    // Looked up before anything changes, so that a missing cap leaves the line as it was.
    Ref<EndCapRecord> record = LookUpEndCap(capName);
    const int32_t n = vertexCount;
    vertices = Resized(vertices, n + kCapVertexCount);
    uvs = Resized(uvs, n + kCapVertexCount);
    vertexColors = Resized(vertexColors, n + kCapVertexCount);

    ArrayRef<int32_t> capIndices = Array<int32_t>::New(12);
    for (int32_t cap = 0; cap < 2; ++cap)
    {
        // With n = 16 the front cap owns corners 16 to 19 and the back cap 20 to 23, so
        // kCapVertexCount must be at least 8.
        const int32_t v = n + 4 * cap;
        const int32_t quad[6] = {v + 2, v + 1, v, v + 2, v + 3, v + 1};
        for (int32_t k = 0; k < 6; ++k)
            (*capIndices)[6 * cap + k] = quad[k];
    }
    const Color32 front = (*vertexColors)[0];
    // The last quad starts at n - 4, which is 12 for 16 vertices; a line with fewer than four
    // falls back to corner 0.
    const Color32 back = (*vertexColors)[n - 4 < 0 ? 0 : n - 4];
    for (int32_t k = 0; k < 4; ++k)
    {
        (*vertexColors)[n + k] = front;
        (*vertexColors)[n + 4 + k] = back;
    }
    (*uvs)[n] = Vector2(0.0f, 0.25f);
    (*uvs)[n + 1] = Vector2(0.0f, 0.0f);
    (*uvs)[n + 2] = Vector2(1.0f, 0.25f);
    (*uvs)[n + 3] = Vector2(1.0f, 0.0f);
    // The front cap shows the lowest quarter of the cap texture. A mirrored back cap reuses that
    // strip with u reversed; other kinds take the top quarter for the back.
    if (record->kind == static_cast<int32_t>(EndCapKind::AtBothEndsMirrored))
    {
        (*uvs)[n + 4] = Vector2(1.0f, 0.25f);
        (*uvs)[n + 5] = Vector2(1.0f, 0.0f);
        (*uvs)[n + 6] = Vector2(0.0f, 0.25f);
        (*uvs)[n + 7] = Vector2(0.0f, 0.0f);
    }
    else
    {
        (*uvs)[n + 4] = Vector2(0.0f, 1.0f);
        (*uvs)[n + 5] = Vector2(0.0f, 0.75f);
        (*uvs)[n + 6] = Vector2(1.0f, 1.0f);
        (*uvs)[n + 7] = Vector2(1.0f, 0.75f);
    }

    mesh->set_vertices(vertices);
    mesh->set_uv(uvs);
    mesh->set_colors32(vertexColors);
    // The second sub-mesh must exist before indices are written to it. The materials below follow
    // the same order: 0 for the line, 1 for the caps.
    mesh->set_subMeshCount(2);
    mesh->SetTriangles(capIndices, 1);
    OrvexEngine::MaterialArray* materials = OrvexEngine::MaterialArray::New(2).Get();
    (*materials)[0] = material;
    (*materials)[1] = record->material;
    lineGameObject->GetComponent<OrvexEngine::Renderer>()->set_sharedMaterials(materials);
}

void LineObject::DetachCapQuads()
{
    vertices = Resized(vertices, vertexCount);
    uvs = Resized(uvs, vertexCount);
    vertexColors = Resized(vertexColors, vertexCount);
    // The cap sub-mesh goes before the shorter vertex array is set, so no remaining triangle
    // refers to a corner that has been cut off.
    mesh->set_subMeshCount(1);
    mesh->set_vertices(vertices);
    mesh->set_uv(uvs);
    mesh->set_colors32(vertexColors);
    OrvexEngine::MaterialArray* materials = OrvexEngine::MaterialArray::New(1).Get();
    (*materials)[0] = material;
    lineGameObject->GetComponent<OrvexEngine::Renderer>()->set_sharedMaterials(materials);
}

// Gives the cap corners the colours of the first and last visible segments. It expects the cap
// quads to be attached and changes only the array; the callers then hand it to the mesh.
void LineObject::CopyCapColors()
{
    if (thinLines)
        return;
    const int32_t n = vertexCount;
    if (HasFrontCap(capKind))
    {
        // A continuous line has a quad per point step, separate segments one per two points:
        // visibleFrom 2 means vertex 8 in the first case and 4 in the second.
        const int32_t source = continuous ? 4 * visibleFrom : 2 * visibleFrom;
        for (int32_t k = 0; k < 4; ++k)
            (*vertexColors)[n + k] = (*vertexColors)[source + k];
    }
    if (HasBackCap(capKind))
    {
        // Here m is the vertex just past the last visible quad. With five continuous points,
        // visibleTo 4 or 5 both give 16, so the colours come from 12; with six points in pairs, 5
        // gives 12 and the source is 8. A range ending at 0 is held at the first quad.
        const int32_t t = visibleTo;
        int32_t m;
        if (continuous)
            m = t == pointCount ? 4 * (t - 1) : 4 * t;
        else
            m = t >= pointCount ? 2 * t : 2 * (t + 1);
        const int32_t source = m - 4 < 0 ? 0 : m - 4;
        for (int32_t k = 0; k < 4; ++k)
            (*vertexColors)[n + 4 + k] = (*vertexColors)[source + k];
    }
}

// Sums the texture directions of the triangles around each vertex, then makes the sum
// perpendicular to the normal. The result reflects the positions in the vertices array at the time
// of the call.
void LineObject::ComputeTangents()
{
    // The tangents are built on the mesh normals. Setting the flag also makes later builds mark
    // normals as due again.
    if (!wantNormals)
    {
        wantNormals = true;
        mesh->RecalculateNormals();
    }
    ArrayRef<int32_t> triangles = mesh->get_triangles();
    ArrayRef<Vector2> texture = mesh->get_uv();
    ArrayRef<Vector3> normals = mesh->get_normals();
    // The array length, unlike vertexCount, includes attached cap corners, which the mesh's
    // triangles may refer to.
    const int32_t count = vertices->Length();
    std::vector<Vector3> first(static_cast<size_t>(count), Vector3::get_zero());
    std::vector<Vector3> second(static_cast<size_t>(count), Vector3::get_zero());
    for (int32_t t = 0; t + 2 < triangles->Length(); t += 3)
    {
        const int32_t i1 = (*triangles)[t];
        const int32_t i2 = (*triangles)[t + 1];
        const int32_t i3 = (*triangles)[t + 2];
        const Vector3 p1 = (*vertices)[i1];
        const Vector3 e1 = (*vertices)[i2] - p1;
        const Vector3 e2 = (*vertices)[i3] - p1;
        const Vector2 w1 = (*texture)[i1];
        const Vector2 w2 = (*texture)[i2];
        const Vector2 w3 = (*texture)[i3];
        const float s1 = w2.x - w1.x;
        const float t1 = w2.y - w1.y;
        const float s2 = w3.x - w1.x;
        const float t2 = w3.y - w1.y;
        // The three texture points must not lie on one line, or the divisor is 0. For a quad's
        // first triangle s1 = 1, t1 = 0, s2 = 0 and t2 = -1, so r = -1 and sdir equals e1, the
        // direction along the line.
        const float r = 1.0f / (s1 * t2 - s2 * t1);
        const Vector3 sdir = (e1 * t2 - e2 * t1) * r;
        const Vector3 tdir = (e2 * s1 - e1 * s2) * r;
        for (const int32_t i : {i1, i2, i3})
        {
            first[static_cast<size_t>(i)] = first[static_cast<size_t>(i)] + sdir;
            second[static_cast<size_t>(i)] = second[static_cast<size_t>(i)] + tdir;
        }
    }
    ArrayRef<Vector4> tangents = Array<Vector4>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector3 normal = (*normals)[i];
        const Vector3 t = first[static_cast<size_t>(i)];
        const Vector3 direction = Vector3::Normalize(t - normal * Vector3::Dot(normal, t));
        // The sign records whether the texture's second direction agrees with the cross product or
        // is mirrored.
        const float w =
            Vector3::Dot(Vector3::Cross(normal, t), second[static_cast<size_t>(i)]) < 0.0f ? -1.0f : 1.0f;
        (*tangents)[i] = Vector4(direction.x, direction.y, direction.z, w);
    }
    mesh->set_tangents(tangents);
}

// Turns the update range, counted in points, into colour indices from first up to but not
// including end. Points 2 to 4 of a continuous line give colours 2 and 3; points 2 to 5 in pairs
// give 1 and 2.
void LineObject::GetColorRange(int32_t length, int32_t& first, int32_t& end)
{
    first = updateFrom == 0 ? 0 : (continuous ? updateFrom : updateFrom / 2);
    end = length;
    if (updateTo > 0)
        end = continuous ? updateTo : (updateTo + 1) / 2;
    // A point has a colour of its own, so the last one must be counted in.
    if (isPoints)
        end += 1;
}

// A null array or one of the wrong length is reported and changes no colour. Otherwise only the
// segments in the update range are rewritten.
void LineObject::ApplyColors(ArrayRef<Color> colors)
{
    if (colors.IsNull())
    {
        ReportError(kErrNullColors);
        return;
    }
    if (isPoints)
    {
        if (colors->Length() != CheckPointCount())
        {
            ReportError(String::Concat(LineText(kOperationNames[0]), LineText(kErrPointsArrayLength), name));
            return;
        }
    }
    else if (CheckArrayLength(colors->Length(), 0))
        return;

    int32_t first = 0;
    int32_t end = 0;
    GetColorRange(colors->Length(), first, end);
    const int32_t h = thinLines ? (isPoints ? 1 : 2) : 4;
    const int32_t half = h == 1 ? 1 : h / 2;
    for (int32_t k = first; k < end; ++k)
    {
        const Color32 own = Color32::op_Implicit((*colors)[k]);
        // When interpolating, a segment starts in the colour of the one before: with red then
        // blue, vertices 4 and 5 are red, 6 and 7 blue. The first segment of the range has no
        // predecessor here and uses its own colour throughout.
        const Color32 start = interpolateColors && k > first ? Color32::op_Implicit((*colors)[k - 1]) : own;
        for (int32_t j = 0; j < h; ++j)
            (*vertexColors)[k * h + j] = j < half && h > 1 ? start : own;
    }
    if (LineCapsSet(capKind))
        CopyCapColors();
    mesh->set_colors32(vertexColors);
}

// Both ends of the range are inclusive.
void LineObject::ApplyColorRange(int32_t from, int32_t to, Color color)
{
    const int32_t h = thinLines ? (isPoints ? 1 : 2) : 4;
    const int32_t segments = SegmentCount(CheckPointCount());
    // Interpolation shifts the range by half a segment, because the start of the next one shares
    // this colour. Segment 1 of a thick line covers vertices 4 to 7 normally, 6 to 9 when
    // interpolating.
    const int32_t offset = interpolateColors ? h / 2 : 0;
    // The limit keeps writes off the cap corners behind the line: with four quads, interpolated
    // segment 3 would span 14 to 17 and is cut to 14 and 15.
    const auto clamp = [limit = segments * h](int32_t v) { return v < 0 ? 0 : (v > limit ? limit : v); };
    const int32_t lo = clamp(from * h + offset);
    const int32_t hi = clamp((to + 1) * h + offset);
    const Color32 value = Color32::op_Implicit(color);
    for (int32_t v = lo; v < hi; ++v)
        (*vertexColors)[v] = value;
    if (LineCapsSet(capKind) && (from <= 0 || to >= segments - 1))
        CopyCapColors();
    mesh->set_colors32(vertexColors);
}

void LineObject::ApplyColor(Color color)
{
    // The upper bound lies past the last segment on purpose of simplicity; ApplyColorRange clamps
    // the excess.
    ApplyColorRange(0, CheckPointCount(), color);
}

// Returns true when the length is wrong and the error has been reported, so callers leave on true.
// Five continuous points need 4 entries, six points in pairs need 3. The operation index picks the
// name in the message: 0 for colours, 1 for widths.
bool LineObject::CheckArrayLength(int32_t length, int32_t operation)
{
    EnsureLineStatics();
    const char* kindText = nullptr;
    if (continuous && length != pointCount - 1)
        kindText = kErrStripArrayLength;
    else if (!continuous && length != pointCount / 2)
        kindText = kErrSegmentsArrayLength;
    if (kindText == nullptr)
        return false;
    Ref<String> text = String::Concat((*operationNames)[operation], LineText(kindText), name);
    ReportError(text);
    return true;
}

void LineObject::ApplyWidths(ArrayRef<float> widths)
{
    if (widths.IsNull())
    {
        ReportError(kErrNullWidths);
        return;
    }
    if (isPoints)
    {
        if (widths->Length() != CheckPointCount())
        {
            ReportError(String::Concat(LineText(kOperationNames[1]), LineText(kErrPointsArrayLength), name));
            return;
        }
    }
    else if (CheckArrayLength(widths->Length(), 1))
        return;
    // Widths need quads, so a thin line is rebuilt as a thick one, but only after the array has
    // passed its checks.
    if (thinLines)
        SwitchThinLines(false);
    halfWidths = Array<float>::New(widths->Length());
    // Stored as the distance from the centre to each side: a width of 3 becomes 1.5.
    for (int32_t i = 0; i < widths->Length(); ++i)
        (*halfWidths)[i] = (*widths)[i] * 0.5f;
}

void LineObject::SwitchThinLines(bool value)
{
    // One colour per segment (per point), read from the layout in use: the
    // end vertex of every thin pair or quad, every vertex of thin points.
    const int32_t segments = SegmentCount(pointCount);
    ArrayRef<Color> colors = Array<Color>::New(segments);
    for (int32_t s = 0; s < segments; ++s)
    {
        int32_t source;
        if (thinLines)
            source = isPoints ? s : 2 * s + 1;
        else
            source = 4 * s + 2;
        (*colors)[s] = Color32::op_Implicit((*vertexColors)[source]);
    }
    // Changes only after the colours are read, since the flag tells which layout vertexColors has.
    thinLines = value;
    // Cleared first, so old indices never meet a smaller vertex array: five continuous points drop
    // from 16 vertices to 8 when going thin.
    mesh->Clear();
    BuildMeshArrays(colors);
}
} // namespace line_kit
