#pragma once

// zorpGeometryBuilder: writes the geometry of sprite entries into arrays the
// caller owns, at offsets the caller gives, so that one sprite and many
// sprites in one combined mesh share the same code. Every operation has a
// count half (how many vertices and indices) and a write half. Writes go
// through the runtime's checked arrays: an array too short for the counts,
// or a tiled entry that is not a quad, raises the index error; a missing
// array raises the null-reference error. Nothing here allocates.
//
// A quad entry lists its corners bottom left, bottom right, top left, top
// right, in positions and in texture coordinates alike.

#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Math/Matrix4x4.h"
#include "scripts/SpriteKit/SpriteEntry.h"

namespace sprite_kit
{
class zorpGeometryBuilder : public zembla::Object
{
    ZEMBLA_CLASS(zorpGeometryBuilder, zembla::Object)
public:
    using Matrix4x4 = OrvexEngine::Matrix4x4;

    // The 12 outward triangles of the box over boxCorners; B is wound the
    // other way from A and serves matrices that keep the handedness.
    static ArrayRef<int32_t> boxTrianglesA;
    static ArrayRef<int32_t> boxTrianglesB;
    // The unit box's corners: index = 2 (x > 0) + 4 (y > 0) + (z > 0).
    static ArrayRef<Vector3> boxCorners;
    // Scratch for the box colliders, written in place.
    static Matrix4x4 boxMatrix;

    // ---- plain sprites ----
    static void SpriteCounts(zembla::Ref<zorpSpriteEntry> entry, int32_t& vertexCount, int32_t& indexCount);
    // Positions scaled component by component; normals and tangents (either
    // may be null) copied unchanged when the entry has them.
    static void WriteSpriteGeometry(ArrayRef<Vector3> positions, ArrayRef<Vector2> uvs,
                                    ArrayRef<Vector3> normals, ArrayRef<Vector4> tangents, int32_t offset,
                                    zembla::Ref<zorpSpriteEntry> entry, Vector3 scale);
    static void WriteSpriteTriangles(ArrayRef<int32_t> indices, int32_t offset, int32_t baseVertex,
                                     zembla::Ref<zorpSpriteEntry> entry);
    // (4, 6) for an entry of exactly four positions, else (0, 0).
    static void ClippedCounts(zembla::Ref<zorpSpriteEntry> entry, int32_t& vertexCount, int32_t& indexCount);
    // (16, 48 border only, else 54) for an entry of exactly four positions, else (0, 0).
    static void SlicedCounts(zembla::Ref<zorpSpriteEntry> entry, bool borderOnly, int32_t& vertexCount,
                             int32_t& indexCount);

    // ---- colours ----
    // The colour as Color32 (each channel clamped, times 255, truncated;
    // r, g and b first multiplied by a when premultiplied) into colors[start,
    // start + count); nothing for a count of 0 or less.
    static void FillColors(ArrayRef<OrvexEngine::Color32> colors, int32_t start, int32_t count,
                           bool premultiplied, OrvexEngine::Color color);

    // ---- sliced sprites ----
    // The 4 x 4 grid of a quad entry stretched to w x h texels: the insets
    // (fractions of the quad) keep their size, the anchor places the origin.
    // Vertex (row r, column c) is written at start + 4r + c, rows from the
    // bottom. Nothing but a zero centre and half size for any other entry.
    static void BuildSlicedGrid(ArrayRef<Vector3> positions, ArrayRef<Vector2> uvs, int32_t start,
                                Vector3& center, Vector3& halfSize, zembla::Ref<zorpSpriteEntry> entry,
                                AnchorPoint anchor, Vector3 scale, Vector2 sizeInTexels,
                                Vector2 insetsLeftBottom, Vector2 insetsRightTop, float colliderCenterZ,
                                float colliderHalfDepth);
    // The grid's 54 indices (the centre cell's 6 last, left out when hollow).
    static void WriteSlicedTriangles(ArrayRef<int32_t> indices, int32_t start, int32_t baseVertex,
                                     zembla::Ref<zorpSpriteEntry> entry, bool hollow);
    // Normals and tangents of positions inside the rectangle (minimum,
    // maximum), blended from a four-corner entry's; other entries leave the
    // out arrays alone, and short out arrays receive their first entries.
    static void InterpolateQuadNormals(ArrayRef<Vector3> positions, ArrayRef<Vector3> entryNormals,
                                       ArrayRef<Vector4> entryTangents, ArrayRef<Vector3> outNormals,
                                       ArrayRef<Vector4> outTangents, Vector3 minimum, Vector3 maximum);

    // ---- clipped sprites ----
    // The part of a quad entry between the fractions clipMin and clipMax of
    // its untrimmed rectangle, cut in positions and texture coordinates.
    static void BuildClippedQuad(ArrayRef<Vector3> positions, ArrayRef<Vector2> uvs, int32_t start,
                                 Vector3& center, Vector3& halfSize, zembla::Ref<zorpSpriteEntry> entry,
                                 Vector3 scale, Vector2 clipMin, Vector2 clipMax, float colliderCenterZ,
                                 float colliderHalfDepth);
    static void WriteClippedQuadTriangles(ArrayRef<int32_t> indices, int32_t start, int32_t baseVertex,
                                          zembla::Ref<zorpSpriteEntry> entry);

    // ---- tiled sprites ----
    // Tiles covering width x height texels with the entry's full rectangle:
    // 4 vertices and 6 indices each.
    static void TiledCounts(zembla::Ref<zorpSpriteEntry> entry, float width, float height,
                            int32_t& vertexCount, int32_t& indexCount);
    // Rows from the bottom, columns from the left; the last row and column are
    // cut to what is left of the area, their texture coordinates with them.
    // boxCenter and boxExtents receive the collider box around the area.
    static void BuildTiledGeometry(ArrayRef<Vector3> positions, ArrayRef<Vector2> uvs, int32_t offset,
                                   Vector3& boxCenter, Vector3& boxExtents,
                                   zembla::Ref<zorpSpriteEntry> entry, AnchorPoint anchor, Vector3 scale,
                                   float width, float height, float colliderCenterZ, float colliderHalfDepth);
    static void WriteTiledTriangles(ArrayRef<int32_t> indices, int32_t offset, int32_t baseVertex,
                                    zembla::Ref<zorpSpriteEntry> entry, float width, float height);

    // ---- colliders ----
    // The eight corners of the box (centre, half size, both scaled) through
    // matrix, and its 36 indices wound for the handedness of scale and matrix.
    static void AppendBoxCollider(ArrayRef<Vector3> vertices, ArrayRef<int32_t> indices, int32_t vertexOffset,
                                  int32_t indexOffset, int32_t baseVertex, const Matrix4x4& matrix,
                                  Vector3 center, Vector3 halfSize, Vector3 scale);
    // The entry's collider mesh, scaled, through matrix; the front triangles
    // while scale and matrix keep the handedness, else the back ones.
    static void AppendMeshCollider(ArrayRef<Vector3> vertices, ArrayRef<int32_t> indices,
                                   int32_t vertexOffset, int32_t indexOffset, int32_t baseVertex,
                                   zembla::Ref<zorpSpriteEntry> entry, const Matrix4x4& matrix,
                                   Vector3 scale);

    // The anchor's point of a width x height image in pixels, y counted from
    // the top; (0, 0) for a value outside the nine anchors.
    static Vector2 AnchorOffset(AnchorPoint anchor, int32_t width, int32_t height);

    // Sets up the class-wide tables; runs once, before the first use.
    static void EnsureTables();
};
} // namespace sprite_kit
