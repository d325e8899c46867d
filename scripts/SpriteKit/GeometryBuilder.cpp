/*
 * Writes the vertices, texture coordinates, normals, colours and triangle indices of sprites and
 * their colliders into arrays supplied by the caller. For whole, clipped, sliced and tiled sprites
 * a counts method tells how much room is needed; the matching geometry and triangle methods then
 * write from a given offset, so several sprites can share one mesh. Counts and writers rest on the
 * same tests, and must be given the same entry and size to agree. Quad corners run bottom left,
 * bottom right, top left, top right throughout. The only shared state is the set of box tables,
 * built on first use, and a scratch matrix.
 */
#include "scripts/SpriteKit/GeometryBuilder.h"

#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Math/Mathf.h"

#include <cmath>
#include <limits>

namespace sprite_kit
{
using OrvexEngine::Mathf;
using zembla::Array;
using zembla::Ref;

// Set A holds the triangles of set B with the winding reversed, for boxes that a negative scale
// turns inside out.
ArrayRef<int32_t> zorpGeometryBuilder::boxTrianglesA;
ArrayRef<int32_t> zorpGeometryBuilder::boxTrianglesB;
ArrayRef<Vector3> zorpGeometryBuilder::boxCorners;
// Scratch space: AppendBoxCollider overwrites it on each call, so no value survives from one box
// to the next.
OrvexEngine::Matrix4x4 zorpGeometryBuilder::boxMatrix = OrvexEngine::Matrix4x4::get_identity();

namespace
{
// Each face of the box as two triangles whose corners turn clockwise seen
// from outside.
constexpr int32_t kBoxTrianglesB[36] = {0, 1, 5, 0, 5, 4, 2, 7, 3, 2, 6, 7, 0, 3, 1, 0, 2, 3,
                                        4, 5, 7, 4, 7, 6, 0, 4, 6, 0, 6, 2, 1, 7, 5, 1, 3, 7};

constexpr int32_t kTileVertices = 4;
constexpr int32_t kTileIndices = 6;

Vector3 Scaled(Vector3 v, Vector3 scale)
{
    return Vector3::Scale(v, scale);
}

// Tiles along one axis: the smallest whole number of tile sizes covering
// extent; none for an empty or degenerate tile or area.
int64_t TilesAlong(double extent, double tileSize)
{
    // An extent of 250 with tiles of 100 gives 2.5, rounded up to 3; the third tile is later cut
    // to half its size.
    const double tiles = std::ceil(extent / tileSize);
    // A tile size of 0 gives infinity or NaN here, and a negative ratio rounds to less than 1; all
    // of them mean no tiles.
    if (!std::isfinite(tiles) || tiles < 1.0)
        return 0;
    // Converting a double that is too large for the integer type is undefined, so huge counts
    // become the largest value, which TileGrid then rejects.
    if (tiles > static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(tiles);
}

// Tile columns and rows of a tiled entry; (0, 0), after an error, when the
// tiles would not fit in one mesh's index range.
void TileGrid(zorpSpriteEntry& entry, float width, float height, int32_t& columns, int32_t& rows)
{
    // Element 0 of fullBox is the centre and element 1 the size. Tiling repeats the untrimmed
    // size, so transparent margins are kept between the pictures.
    const Vector3 size = (*entry.fullBox)[1];
    // Width is in texels and the tile size in units, hence the factor. The sprite's scale is
    // absent because it stretches area and tile alike and leaves their ratio unchanged.
    const int64_t nx = TilesAlong(static_cast<double>(width) * entry.unitsPerTexel.x, size.x);
    const int64_t ny = TilesAlong(static_cast<double>(height) * entry.unitsPerTexel.y, size.y);
    // Six indices per tile must stay countable in 32 bits, which allows 2147483647 / 6 = 357913941
    // tiles.
    constexpr int64_t kMaxTiles = std::numeric_limits<int32_t>::max() / kTileIndices;
    // Each count is tested alone before the product, so the multiplication cannot overflow 64 bits
    // even when TilesAlong returned its largest value.
    if (nx > 0 && ny > 0 && (nx > kMaxTiles || ny > kMaxTiles || nx * ny > kMaxTiles))
    {
        OrvexEngine::Debug::LogError(zembla::String::FromUtf8("Tiled sprite area needs too many tiles"));
        columns = rows = 0;
        return;
    }
    columns = static_cast<int32_t>(nx);
    rows = static_cast<int32_t>(ny);
}

// Column (0 left, 1 centre, 2 right) and row (0 bottom, 1 centre, 2 top) of
// an anchor; false outside the nine.
bool AnchorCell(AnchorPoint anchor, int32_t& column, int32_t& row)
{
    const int32_t value = static_cast<int32_t>(anchor);
    if (value < 0 || value > 8)
        return false;
    // Anchor 5 gives column 2 and row 1, the middle of the right edge.
    column = value % 3;
    row = value / 3;
    return true;
}
} // namespace

void zorpGeometryBuilder::EnsureTables()
{
    // boxCorners is the mark that the tables are ready, which is why it is assigned last, after
    // both triangle sets are filled.
    if (boxCorners != nullptr)
        return;
    boxTrianglesA = Array<int32_t>::New(36);
    boxTrianglesB = Array<int32_t>::New(36);
    // Swapping the last two corners of a triangle reverses its winding: 0, 1, 5 in set B becomes
    // 0, 5, 1 in set A.
    for (int32_t i = 0; i < 36; i += 3)
    {
        (*boxTrianglesB)[i] = kBoxTrianglesB[i];
        (*boxTrianglesB)[i + 1] = kBoxTrianglesB[i + 1];
        (*boxTrianglesB)[i + 2] = kBoxTrianglesB[i + 2];
        (*boxTrianglesA)[i] = kBoxTrianglesB[i];
        (*boxTrianglesA)[i + 1] = kBoxTrianglesB[i + 2];
        (*boxTrianglesA)[i + 2] = kBoxTrianglesB[i + 1];
    }
    ArrayRef<Vector3> corners = Array<Vector3>::New(8);
    // The bits of the corner number choose the sides: bit 0 is z, bit 1 is x and bit 2 is y.
    // Corner 5 is therefore (-1, 1, 1). The triangle table depends on this numbering.
    for (int32_t i = 0; i < 8; ++i)
        (*corners)[i] = Vector3((i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f, (i & 1) ? 1.0f : -1.0f);
    boxCorners = corners;
}

void zorpGeometryBuilder::SpriteCounts(Ref<zorpSpriteEntry> entry, int32_t& vertexCount, int32_t& indexCount)
{
    // These lengths are exactly what WriteSpriteGeometry and WriteSpriteTriangles write, whatever
    // the shape of the entry.
    vertexCount = entry->meshPositions->Length();
    indexCount = entry->meshTriangles->Length();
}

void zorpGeometryBuilder::WriteSpriteGeometry(ArrayRef<Vector3> positions, ArrayRef<Vector2> uvs,
                                              ArrayRef<Vector3> normals, ArrayRef<Vector4> tangents,
                                              int32_t offset, Ref<zorpSpriteEntry> entry, Vector3 scale)
{
    Array<Vector3>& source = *entry->meshPositions;
    Array<Vector2>& sourceUVs = *entry->meshUVs;
    Array<Vector3>& out = *positions;
    Array<Vector2>& outUVs = *uvs;
    const int32_t count = source.Length();
    for (int32_t i = 0; i < count; ++i)
    {
        out[offset + i] = Scaled(source[i], scale);
        outUVs[offset + i] = sourceUVs[i];
    }
    const ArrayRef<Vector3>& sourceNormals = entry->meshNormals;
    // Normals are optional on both sides: they are copied only if the caller passed an array and
    // the entry has some. An entry that has them needs one per position, since the loop runs over
    // the position count.
    if (normals != nullptr && sourceNormals != nullptr && sourceNormals->Length() > 0)
        for (int32_t i = 0; i < count; ++i)
            (*normals)[offset + i] = (*sourceNormals)[i];
    const ArrayRef<Vector4>& sourceTangents = entry->meshTangents;
    if (tangents != nullptr && sourceTangents != nullptr && sourceTangents->Length() > 0)
        for (int32_t i = 0; i < count; ++i)
            (*tangents)[offset + i] = (*sourceTangents)[i];
}

void zorpGeometryBuilder::WriteSpriteTriangles(ArrayRef<int32_t> indices, int32_t offset, int32_t baseVertex,
                                               Ref<zorpSpriteEntry> entry)
{
    Array<int32_t>& source = *entry->meshTriangles;
    Array<int32_t>& out = *indices;
    const int32_t count = source.Length();
    // offset is a place in the index array and baseVertex a place in the vertex array. For a
    // second quad in a shared mesh, offset 6 and baseVertex 4 turn the entry's 0, 3, 1 into 4, 7,
    // 5.
    for (int32_t i = 0; i < count; ++i)
        out[offset + i] = baseVertex + source[i];
}

void zorpGeometryBuilder::ClippedCounts(Ref<zorpSpriteEntry> entry, int32_t& vertexCount, int32_t& indexCount)
{
    // Anything but a quad counts as zero, matching BuildClippedQuad and WriteClippedQuadTriangles,
    // which write nothing for it.
    const bool quad = entry->meshPositions->Length() == 4;
    vertexCount = quad ? 4 : 0;
    indexCount = quad ? 6 : 0;
}

void zorpGeometryBuilder::SlicedCounts(Ref<zorpSpriteEntry> entry, bool borderOnly, int32_t& vertexCount,
                                       int32_t& indexCount)
{
    const bool quad = entry->meshPositions->Length() == 4;
    // The grid has 4 x 4 shared vertices. Nine cells of six indices make 54, and leaving out the
    // centre cell makes 48.
    vertexCount = quad ? 16 : 0;
    indexCount = quad ? (borderOnly ? 48 : 54) : 0;
}

void zorpGeometryBuilder::TiledCounts(Ref<zorpSpriteEntry> entry, float width, float height,
                                      int32_t& vertexCount, int32_t& indexCount)
{
    int32_t columns = 0;
    int32_t rows = 0;
    TileGrid(*entry, width, height, columns, rows);
    // A grid of 3 columns and 2 rows needs 6 x 4 = 24 vertices and 6 x 6 = 36 indices. The limit
    // in TileGrid keeps both products within 32 bits.
    vertexCount = columns * rows * kTileVertices;
    indexCount = columns * rows * kTileIndices;
}

void zorpGeometryBuilder::BuildTiledGeometry(ArrayRef<Vector3> positions, ArrayRef<Vector2> uvs,
                                             int32_t offset, Vector3& boxCenter, Vector3& boxExtents,
                                             Ref<zorpSpriteEntry> entry, AnchorPoint anchor, Vector3 scale,
                                             float width, float height, float colliderCenterZ,
                                             float colliderHalfDepth)
{
    boxCenter = Vector3::get_zero();
    boxExtents = Vector3::get_zero();
    zorpSpriteEntry& e = *entry;
    Array<Vector3>& corners = *e.meshPositions;
    Array<Vector2>& cornerUVs = *e.meshUVs;
    // The entry must have at least four corners and four texture coordinates, as they are read
    // here without a test.
    const Vector3 p0 = corners[0];
    const Vector3 p1 = corners[1];
    const Vector3 p2 = corners[2];
    const Vector3 p3 = corners[3];
    const Vector2 uv0 = cornerUVs[0];
    const Vector2 uv1 = cornerUVs[1];
    const Vector2 uv2 = cornerUVs[2];
    const Vector2 uv3 = cornerUVs[3];
    const Vector3 tileSize = (*e.fullBox)[1];
    int32_t columns = 0;
    int32_t rows = 0;
    TileGrid(e, width, height, columns, rows);

    const Vector2 texel = e.unitsPerTexel;
    // The requested area in scaled units, the measure in which the tiles are laid out below.
    const Vector2 total(scale.x * width * texel.x, scale.y * height * texel.y);
    // A tenth of a texel, so that rounding in the sums below does not cause a last tile that
    // really fits to be cut.
    const Vector2 tolerance(0.1f * texel.x * scale.x, 0.1f * texel.y * scale.y);
    Vector3 anchorOffset = Vector3::get_zero();
    int32_t column = 0;
    int32_t row = 0;
    if (AnchorCell(anchor, column, row))
    {
        // Column 0 keeps the left edge at the object, 1 moves the area left by half its width and
        // 2 by all of it. A value outside the nine leaves the offset at zero, the same as bottom
        // left.
        anchorOffset.x = -0.5f * static_cast<float>(column) * total.x;
        anchorOffset.y = -0.5f * static_cast<float>(row) * total.y;
    }
    boxCenter = Vector3(anchorOffset.x + 0.5f * total.x, anchorOffset.y + 0.5f * total.y, colliderCenterZ);
    boxExtents = Vector3(0.5f * total.x, 0.5f * total.y, colliderHalfDepth);

    const Vector3 low = Scaled(p0, scale);
    // Taking off the entry's own bottom-left corner puts the first tile exactly on anchorOffset,
    // wherever the entry's pivot is.
    const Vector3 origin = anchorOffset - low;
    const float stepX = tileSize.x * scale.x;
    const float stepY = tileSize.y * scale.y;
    const bool rotated = e.regionRotation != zorpSpriteRotation::NotRotated;
    Array<Vector3>& out = *positions;
    Array<Vector2>& outUVs = *uvs;
    int32_t v = offset;
    for (int32_t r = 0; r < rows; ++r)
    {
        const float y0 = static_cast<float>(r) * stepY;
        // The share of this row that is visible. With a total of 250 and a step of 100, rows 0 and
        // 1 give 1; row 2 would end at 300, so it gets 50 / 100 = 0.5. For a mirrored sprite both
        // values are negative and fmod keeps the sign, so -50 / -100 is 0.5 again.
        const float fy = std::fabs(y0 + stepY) > tolerance.y + std::fabs(total.y)
                             ? std::fmod(total.y, stepY) / stepY
                             : 1.0f;
        for (int32_t c = 0; c < columns; ++c)
        {
            const float x0 = static_cast<float>(c) * stepX;
            const float fx = std::fabs(x0 + stepX) > tolerance.x + std::fabs(total.x)
                                 ? std::fmod(total.x, stepX) / stepX
                                 : 1.0f;
            const Vector3 tile = origin + Vector3(x0, y0, 0.0f);
            // The exact comparison works because an uncut tile gets the literal 1.0f.
            if (fx == 1.0f && fy == 1.0f)
            {
                // Whole tiles copy the entry's four corners unchanged, while cut tiles are rebuilt
                // from corners 0 and 3 alone.
                out[v] = tile + low;
                out[v + 1] = tile + Scaled(p1, scale);
                out[v + 2] = tile + Scaled(p2, scale);
                out[v + 3] = tile + Scaled(p3, scale);
                outUVs[v] = uv0;
                outUVs[v + 1] = uv1;
                outUVs[v + 2] = uv2;
                outUVs[v + 3] = uv3;
            }
            else
            {
                const Vector3 high =
                    Scaled(Vector3(Mathf::Lerp(p0.x, p3.x, fx), Mathf::Lerp(p0.y, p3.y, fy), p0.z), scale);
                out[v] = tile + Vector3(low.x, low.y, low.z);
                out[v + 1] = tile + Vector3(high.x, low.y, low.z);
                out[v + 2] = tile + Vector3(low.x, high.y, low.z);
                out[v + 3] = tile + Vector3(high.x, high.y, low.z);
                if (!rotated)
                {
                    // Cutting the texture coordinates by the same share as the positions trims the
                    // picture instead of squeezing it.
                    const Vector2 uvMax(Mathf::Lerp(uv0.x, uv3.x, fx), Mathf::Lerp(uv0.y, uv3.y, fy));
                    outUVs[v] = uv0;
                    outUVs[v + 1] = Vector2(uvMax.x, uv0.y);
                    outUVs[v + 2] = Vector2(uv0.x, uvMax.y);
                    outUVs[v + 3] = uvMax;
                }
                else
                {
                    // In a turned region the sprite's height runs along texture x, so fx and fy
                    // change places. With texture corners (0, 0) and (1, 1), fx 0.5 and fy 1 give
                    // uvMax (1, 0.5), and the bottom-right vertex gets (0, 0.5).
                    const Vector2 uvMax(Mathf::Lerp(uv0.x, uv3.x, fy), Mathf::Lerp(uv0.y, uv3.y, fx));
                    outUVs[v] = uv0;
                    outUVs[v + 1] = Vector2(uv0.x, uvMax.y);
                    outUVs[v + 2] = Vector2(uvMax.x, uv0.y);
                    outUVs[v + 3] = uvMax;
                }
            }
            // Tiles follow one another row by row from the bottom left, four vertices each, which
            // is the layout WriteTiledTriangles counts on.
            v += kTileVertices;
        }
    }
}

void zorpGeometryBuilder::WriteTiledTriangles(ArrayRef<int32_t> indices, int32_t offset, int32_t baseVertex,
                                              Ref<zorpSpriteEntry> entry, float width, float height)
{
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    // The grid is worked out again from width and height, so they must be the values given to
    // BuildTiledGeometry, or the indices would point at the wrong vertices.
    TiledCounts(entry, width, height, vertexCount, indexCount);
    Array<int32_t>& quad = *entry->meshTriangles;
    // Only the first six of the entry's indices are used, one quad's worth, and repeated for each
    // tile.
    int32_t q[kTileIndices];
    for (int32_t j = 0; j < kTileIndices; ++j)
        q[j] = quad[j];
    Array<int32_t>& out = *indices;
    const int32_t tiles = vertexCount / kTileVertices;
    // Tile 2 with baseVertex 0 uses vertices 8 to 11 and fills index places 12 to 17, counted from
    // offset.
    for (int32_t k = 0; k < tiles; ++k)
        for (int32_t j = 0; j < kTileIndices; ++j)
            out[offset + k * kTileIndices + j] = baseVertex + k * kTileVertices + q[j];
}

void zorpGeometryBuilder::AppendBoxCollider(ArrayRef<Vector3> vertices, ArrayRef<int32_t> indices,
                                            int32_t vertexOffset, int32_t indexOffset, int32_t baseVertex,
                                            const Matrix4x4& matrix, Vector3 center, Vector3 halfSize,
                                            Vector3 scale)
{
    EnsureTables();
    boxMatrix = Matrix4x4::get_identity();
    // The diagonal stretches the unit cube to the scaled half size and the last column moves it to
    // the scaled centre. With centre 0.5, half size 0.5 and scale 2 on an axis, corners -1 and 1
    // land on 0 and 2.
    boxMatrix.e00 = halfSize.x * scale.x;
    boxMatrix.e11 = halfSize.y * scale.y;
    boxMatrix.e22 = halfSize.z * scale.z;
    boxMatrix.e03 = center.x * scale.x;
    boxMatrix.e13 = center.y * scale.y;
    boxMatrix.e23 = center.z * scale.z;
    // The box is placed in the sprite's space first and taken through the caller's matrix
    // afterwards.
    const Matrix4x4 transform = matrix * boxMatrix;
    Array<Vector3>& out = *vertices;
    Array<Vector3>& corners = *boxCorners;
    for (int32_t i = 0; i < 8; ++i)
        out[vertexOffset + i] = transform.MultiplyPoint3x4(corners[i]);
    // An odd number of negative factors means the box is mirrored and its faces would point
    // inwards, so the reversed set A is used. A scale of (-1, 1, 1) with an identity matrix gives
    // -1. Zero counts as not mirrored.
    const float handedness = scale.x * scale.y * scale.z * matrix.e00 * matrix.e11 * matrix.e22;
    Array<int32_t>& triangles = handedness >= 0.0f ? *boxTrianglesB : *boxTrianglesA;
    Array<int32_t>& outIndices = *indices;
    for (int32_t j = 0; j < 36; ++j)
        outIndices[indexOffset + j] = baseVertex + triangles[j];
}

void zorpGeometryBuilder::AppendMeshCollider(ArrayRef<Vector3> vertices, ArrayRef<int32_t> indices,
                                             int32_t vertexOffset, int32_t indexOffset, int32_t baseVertex,
                                             Ref<zorpSpriteEntry> entry, const Matrix4x4& matrix,
                                             Vector3 scale)
{
    zorpSpriteEntry& e = *entry;
    Array<Vector3>& source = *e.colliderVertices;
    Array<Vector3>& out = *vertices;
    // Scale comes before the matrix, as in AppendBoxCollider. The caller must have room for all of
    // the entry's collider vertices and for the triangles of the side chosen below.
    for (int32_t i = 0; i < source.Length(); ++i)
        out[vertexOffset + i] = matrix.MultiplyPoint3x4(Scaled(source[i], scale));
    // A mirroring scale turns the mesh inside out just as a mirroring matrix
    // does, so both choose the winding.
    const float handedness = scale.x * scale.y * scale.z * matrix.e00 * matrix.e11 * matrix.e22;
    Array<int32_t>& triangles = handedness >= 0.0f ? *e.colliderTrianglesFront : *e.colliderTrianglesBack;
    Array<int32_t>& outIndices = *indices;
    for (int32_t j = 0; j < triangles.Length(); ++j)
        outIndices[indexOffset + j] = baseVertex + triangles[j];
}

void zorpGeometryBuilder::FillColors(ArrayRef<OrvexEngine::Color32> colors, int32_t start, int32_t count,
                                     bool premultiplied, OrvexEngine::Color color)
{
    if (count <= 0)
        return;
    // The colour was passed by value, so multiplying it here does not touch the caller's. It has
    // to be done before the conversion to bytes, to work at full precision.
    if (premultiplied)
    {
        color.r *= color.a;
        color.g *= color.a;
        color.b *= color.a;
    }
    auto channel = [](float value) -> uint8_t
    {
        if (!(value >= 0.0f)) // below 0, and NaN, give 0
            return 0;
        // Together with the test above this keeps the value within 0 to 1, because converting a
        // float that does not fit into a byte is undefined.
        if (value > 1.0f)
            return 255;
        // The fraction is dropped, so 0.5 becomes 127. Premultiplied (1, 0.5, 0) with alpha 0.5
        // ends up as 127, 63, 0, 127.
        return static_cast<uint8_t>(value * 255.0f);
    };
    const OrvexEngine::Color32 packed(channel(color.r), channel(color.g), channel(color.b), channel(color.a));
    Array<OrvexEngine::Color32>& out = *colors;
    for (int32_t i = 0; i < count; ++i)
        out[start + i] = packed;
}

namespace
{
// The nine cells of the sliced grid, two triangles each (wound as a quad
// entry's), the centre cell last so that a hollow grid stops before it.
constexpr int32_t kSlicedCellOrder[9][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 2},
                                            {2, 0}, {2, 1}, {2, 2}, {1, 1}};
// Six indices for each of nine cells, or for the first eight when the centre is left out.
constexpr int32_t kSlicedIndexCount = 54;
constexpr int32_t kHollowIndexCount = 48;

bool IsQuad(zorpSpriteEntry& entry)
{
    return entry.meshPositions->Length() == 4;
}
} // namespace

void zorpGeometryBuilder::BuildSlicedGrid(ArrayRef<Vector3> positions, ArrayRef<Vector2> uvs, int32_t start,
                                          Vector3& center, Vector3& halfSize, Ref<zorpSpriteEntry> entry,
                                          AnchorPoint anchor, Vector3 scale, Vector2 sizeInTexels,
                                          Vector2 insetsLeftBottom, Vector2 insetsRightTop,
                                          float colliderCenterZ, float colliderHalfDepth)
{
    // Cleared before the test, so an entry that cannot be sliced reports an empty box and leaves
    // the arrays as they were.
    center = Vector3::get_zero();
    halfSize = Vector3::get_zero();
    zorpSpriteEntry& e = *entry;
    // Texture coordinates 0, 1 and 2 are read below, so at least three are required.
    if (!IsQuad(e) || e.meshUVs->Length() < 3)
        return;
    Array<Vector3>& corners = *e.meshPositions;
    Array<Vector2>& cornerUVs = *e.meshUVs;
    const float tx = e.unitsPerTexel.x;
    const float ty = e.unitsPerTexel.y;
    const float w = sizeInTexels.x;
    const float h = sizeInTexels.y;
    float ax = 0.0f;
    float ay = 0.0f;
    int32_t column = 0;
    int32_t row = 0;
    if (AnchorCell(anchor, column, row))
    {
        // The offset is cut to whole texels: a centred width of 101 moves by -50 and not -50.5,
        // which keeps the edges on texel boundaries. ax and ay stay in texels until they are
        // multiplied by tx and ty.
        ax = column == 0 ? 0.0f : column == 1 ? -std::trunc(w * 0.5f) : -std::trunc(w);
        ay = row == 0 ? 0.0f : row == 1 ? -std::trunc(h * 0.5f) : -std::trunc(h);
    }
    const float width = w * tx;
    const float height = h * ty;
    // Uses the same truncated offset as the vertices, so the box covers the drawn grid. For width
    // 101 centred at 0.01 units per texel, the centre is 0.505 - 0.5 = 0.005 before scaling.
    center =
        Vector3(scale.x * (width * 0.5f + tx * ax), scale.y * (height * 0.5f + ty * ay), colliderCenterZ);
    halfSize = Vector3(scale.x * width * 0.5f, scale.y * height * 0.5f, colliderHalfDepth);

    const float quadWidth = corners[1].x - corners[0].x;
    const float quadHeight = corners[2].y - corners[0].y;
    const float ox = tx * ax;
    const float oy = ty * ay;
    // Insets are fractions of the entry's own quad and not of the requested size, so borders keep
    // their thickness as the sprite grows. With a quad 100 high, insets of 0.25, a height of 300
    // and oy 0, the rows lie at 0, 25, 275 and 300.
    const float rowY[4] = {oy, oy + insetsLeftBottom.y * quadHeight,
                           oy + height - insetsRightTop.y * quadHeight, oy + height};
    const float columnX[4] = {ox, ox + insetsLeftBottom.x * quadWidth,
                              ox + width - insetsRightTop.x * quadWidth, ox + width};
    const Vector2 u0 = cornerUVs[0];
    // The texture axes are taken from the bottom-right and top-left corners as vectors, so a
    // turned region works without a case of its own.
    const Vector2 alongU = cornerUVs[1] - u0;
    const Vector2 alongV = cornerUVs[2] - u0;
    // These fractions match rowY: the same insets of 0.25 give 0, 0.25, 0.75 and 1, so only the
    // middle bands of the picture are stretched.
    const float rowV[4] = {0.0f, insetsLeftBottom.y, 1.0f - insetsRightTop.y, 1.0f};
    const float columnU[4] = {0.0f, insetsLeftBottom.x, 1.0f - insetsRightTop.x, 1.0f};
    Array<Vector3>& outPositions = *positions;
    Array<Vector2>& outUVs = *uvs;
    for (int32_t r = 0; r < 4; ++r)
    {
        const Vector2 rowOrigin = u0 + alongV * rowV[r];
        for (int32_t c = 0; c < 4; ++c)
        {
            // The scale is applied last, to the finished grid point, so borders and middle grow by
            // the same factor.
            outPositions[start + 4 * r + c] = Scaled(Vector3(columnX[c], rowY[r], 0.0f), scale);
            outUVs[start + 4 * r + c] = rowOrigin + alongU * columnU[c];
        }
    }
}

void zorpGeometryBuilder::WriteSlicedTriangles(ArrayRef<int32_t> indices, int32_t start, int32_t baseVertex,
                                               Ref<zorpSpriteEntry> entry, bool hollow)
{
    if (!IsQuad(*entry))
        return;
    Array<int32_t>& out = *indices;
    // The hollow count ends after eight cells, just before the centre one.
    const int32_t count = hollow ? kHollowIndexCount : kSlicedIndexCount;
    for (int32_t i = 0; i < count; i += 6)
    {
        const int32_t r = kSlicedCellOrder[i / 6][0];
        const int32_t c = kSlicedCellOrder[i / 6][1];
        // The cell's bottom-left vertex. In a grid four wide, +1 is its right neighbour, +4 the
        // one above and +5 the one diagonally opposite. The centre cell starts at 5 and becomes 5,
        // 10, 6, 9, 10, 5.
        const int32_t bl = baseVertex + 4 * r + c;
        const int32_t cell[6] = {bl, bl + 5, bl + 1, bl + 4, bl + 5, bl};
        for (int32_t j = 0; j < 6; ++j)
            out[start + i + j] = cell[j];
    }
}

void zorpGeometryBuilder::InterpolateQuadNormals(ArrayRef<Vector3> positions, ArrayRef<Vector3> entryNormals,
                                                 ArrayRef<Vector4> entryTangents,
                                                 ArrayRef<Vector3> outNormals, ArrayRef<Vector4> outTangents,
                                                 Vector3 minimum, Vector3 maximum)
{
    // Normals and tangents are decided separately, and each needs exactly four entry values, one
    // per corner.
    const bool normals = entryNormals != nullptr && entryNormals->Length() == 4 && outNormals != nullptr;
    const bool tangents = entryTangents != nullptr && entryTangents->Length() == 4 && outTangents != nullptr;
    if (!normals && !tangents)
        return;
    Array<Vector3>& points = *positions;
    for (int32_t i = 0; i < points.Length(); ++i)
    {
        // Position as a fraction of the rectangle from minimum to maximum, which must differ in
        // both x and y because they form the divisors. Points outside the rectangle are not
        // clamped.
        const float u = (points[i].x - minimum.x) / (maximum.x - minimum.x);
        const float v = (points[i].y - minimum.y) / (maximum.y - minimum.y);
        // Bilinear weights that add up to 1. In the middle, with u and v at 0.5, each corner
        // counts 0.25, and on a corner that corner counts alone. The result is not normalised
        // again.
        const float wBL = (1.0f - u) * (1.0f - v);
        const float wBR = u * (1.0f - v);
        const float wTL = (1.0f - u) * v;
        const float wTR = u * v;
        // An output array shorter than the positions is filled as far as it goes.
        if (normals && i < outNormals->Length())
        {
            Array<Vector3>& n = *entryNormals;
            (*outNormals)[i] = n[0] * wBL + n[1] * wBR + n[2] * wTL + n[3] * wTR;
        }
        if (tangents && i < outTangents->Length())
        {
            Array<Vector4>& t = *entryTangents;
            (*outTangents)[i] = t[0] * wBL + t[1] * wBR + t[2] * wTL + t[3] * wTR;
        }
    }
}

void zorpGeometryBuilder::BuildClippedQuad(ArrayRef<Vector3> positions, ArrayRef<Vector2> uvs, int32_t start,
                                           Vector3& center, Vector3& halfSize, Ref<zorpSpriteEntry> entry,
                                           Vector3 scale, Vector2 clipMin, Vector2 clipMax,
                                           float colliderCenterZ, float colliderHalfDepth)
{
    // A non-quad entry thus reports an empty box, and its vertices are left untouched.
    center = Vector3::get_zero();
    halfSize = Vector3::get_zero();
    zorpSpriteEntry& e = *entry;
    if (!IsQuad(e))
        return;
    const Vector3 fullCenter = (*e.fullBox)[0];
    const Vector3 fullSize = (*e.fullBox)[1];
    const Vector3 fmin = fullCenter - fullSize * 0.5f;
    const Vector3 fmax = fullCenter + fullSize * 0.5f;
    // The clip fractions refer to the untrimmed picture, so half way means half of the picture as
    // drawn, even if one side was trimmed more than the other.
    const float x0 = Mathf::Lerp(fmin.x, fmax.x, clipMin.x);
    const float x1 = Mathf::Lerp(fmin.x, fmax.x, clipMax.x);
    const float y0 = Mathf::Lerp(fmin.y, fmax.y, clipMin.y);
    const float y1 = Mathf::Lerp(fmin.y, fmax.y, clipMax.y);
    const Vector3 trimmedSize = (*e.trimmedBox)[1];
    const Vector3 tmin = (*e.trimmedBox)[0] - trimmedSize * 0.5f;
    // Converts the cut into fractions of the trimmed quad that really exists. With a full box from
    // 0 to 100 trimmed to 20 to 80, a clip at 0.5 lies at 50 and gives 30 / 60 = 0.5, while one at
    // 0.9 lies at 90 and is clamped to 1.
    const Vector2 a(Mathf::Clamp01((x0 - tmin.x) / trimmedSize.x),
                    Mathf::Clamp01((y0 - tmin.y) / trimmedSize.y));
    const Vector2 b(Mathf::Clamp01((x1 - tmin.x) / trimmedSize.x),
                    Mathf::Clamp01((y1 - tmin.y) / trimmedSize.y));

    Array<Vector3>& corners = *e.meshPositions;
    const Vector3 p0 = corners[0];
    const Vector3 p3 = corners[3];
    const float z = scale.z * p0.z;
    // m and M are the two opposite corners of the cut quad, already scaled; the collider box is
    // taken from them and so shrinks along with the picture.
    const Vector3 m(scale.x * Mathf::Lerp(p0.x, p3.x, a.x), scale.y * Mathf::Lerp(p0.y, p3.y, a.y), z);
    const Vector3 M(scale.x * Mathf::Lerp(p0.x, p3.x, b.x), scale.y * Mathf::Lerp(p0.y, p3.y, b.y), z);
    center = Vector3(m.x + (M.x - m.x) * 0.5f, m.y + (M.y - m.y) * 0.5f, colliderCenterZ);
    halfSize = Vector3((M.x - m.x) * 0.5f, (M.y - m.y) * 0.5f, colliderHalfDepth);

    Array<Vector3>& outPositions = *positions;
    outPositions[start + 0] = Vector3(m.x, m.y, z);
    outPositions[start + 1] = Vector3(M.x, m.y, z);
    outPositions[start + 2] = Vector3(m.x, M.y, z);
    outPositions[start + 3] = Vector3(M.x, M.y, z);

    Array<Vector2>& cornerUVs = *e.meshUVs;
    const Vector2 u0 = cornerUVs[0];
    const Vector2 u3 = cornerUVs[3];
    auto U = [&](float t) { return Mathf::Lerp(u0.x, u3.x, t); };
    auto V = [&](float t) { return Mathf::Lerp(u0.y, u3.y, t); };
    Array<Vector2>& outUVs = *uvs;
    // The texture is cut by the same fractions a and b as the positions, so the visible part keeps
    // its proportions.
    if (e.regionRotation == zorpSpriteRotation::NotRotated)
    {
        const Vector2 A(U(a.x), V(a.y));
        const Vector2 B(U(b.x), V(b.y));
        outUVs[start + 0] = A;
        outUVs[start + 1] = Vector2(B.x, A.y);
        outUVs[start + 2] = Vector2(A.x, B.y);
        outUVs[start + 3] = B;
    }
    else
    {
        // A turned region: the fractions swap axes.
        const Vector2 A(U(a.y), V(a.x));
        const Vector2 B(U(b.y), V(b.x));
        outUVs[start + 0] = A;
        // In a turned region a step to the sprite's right changes texture y, so the bottom-right
        // vertex takes its y from B and keeps the x of A.
        outUVs[start + 1] = Vector2(A.x, B.y);
        outUVs[start + 2] = Vector2(B.x, A.y);
        outUVs[start + 3] = B;
    }
}

void zorpGeometryBuilder::WriteClippedQuadTriangles(ArrayRef<int32_t> indices, int32_t start,
                                                    int32_t baseVertex, Ref<zorpSpriteEntry> entry)
{
    // Agrees with ClippedCounts, which reserves no indices for such an entry.
    if (!IsQuad(*entry))
        return;
    // Two triangles that share the diagonal from corner 0 to corner 3, in the same order as the
    // cells of WriteSlicedTriangles.
    static constexpr int32_t kQuad[6] = {0, 3, 1, 2, 3, 0};
    Array<int32_t>& out = *indices;
    for (int32_t i = 0; i < 6; ++i)
        out[start + i] = baseVertex + kQuad[i];
}

Vector2 zorpGeometryBuilder::AnchorOffset(AnchorPoint anchor, int32_t width, int32_t height)
{
    int32_t column = 0;
    int32_t row = 0;
    if (!AnchorCell(anchor, column, row))
        return Vector2(0.0f, 0.0f);
    // Halves are cut to whole pixels, so a width of 101 has its middle at 50.
    const float halfWidth = std::trunc(static_cast<float>(width) * 0.5f);
    const float halfHeight = std::trunc(static_cast<float>(height) * 0.5f);
    const float x = column == 0 ? 0.0f : column == 1 ? halfWidth : static_cast<float>(width);
    // Here y counts downwards, so the bottom row gets the full height and the top row 0. For 101 x
    // 50, anchor 2 gives (101, 50) and anchor 4 gives (50, 25). A value outside the nine gives (0,
    // 0), the same as top left.
    const float y = row == 0 ? static_cast<float>(height) : row == 1 ? halfHeight : 0.0f;
    return Vector2(x, y);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpGeometryBuilder>& c)
{
    constexpr uint32_t kStatic = zembla::kFieldAttrPublic;
    c.Name("", "zorpGeometryBuilder").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("boxTrianglesA", &zorpGeometryBuilder::boxTrianglesA, kStatic);
    c.StaticField("boxTrianglesB", &zorpGeometryBuilder::boxTrianglesB, kStatic);
    c.StaticField("boxCorners", &zorpGeometryBuilder::boxCorners, kStatic);
    c.StaticField("boxMatrix", &zorpGeometryBuilder::boxMatrix, kStatic);
}
ZEMBLA_REGISTER(zorpGeometryBuilder);
} // namespace sprite_kit
