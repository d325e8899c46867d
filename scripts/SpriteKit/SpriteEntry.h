#pragma once

// The sprite kit's data records: one sprite of a collection (zorpSpriteEntry)
// with its collider outlines, extra shapes and attach points, and the anchor
// numbering every sprite kind shares. A sprite is named by (collection,
// sprite id), the id being the index of its entry in the collection.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/Math/Vector.h"

namespace sprite_kit
{
template <class E> using ArrayRef = zembla::Ref<zembla::Array<E>>;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using OrvexEngine::Vector4;

// Which point of a sprite's rectangle sits at its object's origin: row x 3 +
// column, rows from the bottom, columns from the left.
enum class AnchorPoint : int32_t
{
    BottomLeft = 0,
    BottomCenter = 1,
    BottomRight = 2,
    CenterLeft = 3,
    Center = 4,
    CenterRight = 5,
    TopLeft = 6,
    TopCenter = 7,
    TopRight = 8,
};
ZEMBLA_ENUM(AnchorPoint);

// How a sprite's atlas region is turned.
enum class zorpSpriteRotation : int32_t
{
    NotRotated = 0,
    Rotated = 1,
    RotatedImported = 2,
};
ZEMBLA_ENUM(zorpSpriteRotation);

enum class zorpPhysicsKind : int32_t
{
    Physics3D = 0,
    Physics2D = 1,
};
ZEMBLA_ENUM(zorpPhysicsKind);

enum class zorpColliderKind : int32_t
{
    Unset = 0, // the sprite leaves colliders alone
    NoCollider = 1,
    BoxShape = 2,
    MeshShape = 3,
    Reserved = 4, // no run-time handling
};
ZEMBLA_ENUM(zorpColliderKind);

enum class zorpShapeKind : int32_t
{
    PointList = 0,
    ValueList = 1,
};
ZEMBLA_ENUM(zorpShapeKind);

// A named point of a sprite, in its unscaled local space, turned about z.
class zorpAttachPointEntry : public zembla::Object
{
    ZEMBLA_CLASS(zorpAttachPointEntry, zembla::Object)
public:
    void Ctor();

    void CopyFrom(zembla::Ref<zorpAttachPointEntry> other);
    // Same name (ordinal), offset (the engine's vector equality) and angle.
    bool Matches(zembla::Ref<zorpAttachPointEntry> other);

    zembla::Ref<zembla::String> pointName;
    Vector3 offset;
    float angleDegrees;
};

// One closed outline or open path of a 2D collider.
class zorpColliderPath : public zembla::Object
{
    ZEMBLA_CLASS(zorpColliderPath, zembla::Object)
public:
    void Ctor();

    ArrayRef<Vector2> points;
};

// An extra shape record of a sprite: a list of points or of values.
class zorpSpriteShape : public zembla::Object
{
    ZEMBLA_CLASS(zorpSpriteShape, zembla::Object)
public:
    void Ctor(zorpShapeKind shapeKind, float x, float y, float z, float shapeExtent);

    // The first point of a point list, else zero; the first value of a value
    // list, else 0.
    Vector3 get_FirstPoint();
    float get_FirstValue();

    zorpShapeKind kind;
    Vector3 origin;
    float extent;
    zembla::Ref<zembla::String> label;
    ArrayRef<Vector3> points;
    ArrayRef<float> values;
};

// One sprite: its geometry in local units, its material, its collider and
// its attach points. The authoring fields are never read at run time but
// keep their place in the stored data.
class zorpSpriteEntry : public zembla::Object
{
    ZEMBLA_CLASS(zorpSpriteEntry, zembla::Object)
public:
    // meshTriangles holds the quad's two triangles; the lists start empty.
    void Ctor();

    // Named with at least one character.
    bool IsValid();
    OrvexEngine::Bounds GetTrimmedBounds();
    OrvexEngine::Bounds GetFullBounds();

    zembla::Ref<zembla::String> spriteName;
    ArrayRef<Vector3> trimmedBox; // centre, then size
    ArrayRef<Vector3> fullBox;    // centre, then size, of the untrimmed rectangle
    Vector2 unitsPerTexel;
    ArrayRef<Vector3> meshPositions;
    ArrayRef<Vector3> meshNormals;
    ArrayRef<Vector4> meshTangents;
    ArrayRef<Vector2> meshUVs;
    ArrayRef<int32_t> meshTriangles;
    zembla::Ref<OrvexEngine::Material> atlasMaterial;
    zembla::Ref<OrvexEngine::Material> liveMaterial;
    int32_t materialSlot;
    zembla::Ref<zembla::Object> authoringRef;
    bool authoringFlag;
    int32_t authoringValue1;
    int32_t authoringValue2;
    int32_t authoringValue3;
    int32_t authoringValue4;
    zorpSpriteRotation regionRotation;
    int32_t nonQuadGeometry;
    zorpPhysicsKind physicsKind;
    zorpColliderKind colliderKind;
    ArrayRef<zembla::Ref<zorpSpriteShape>> extraShapes;
    // BoxShape: [centre, half size]; MeshShape: the collider mesh's vertices.
    ArrayRef<Vector3> colliderVertices;
    ArrayRef<int32_t> colliderTrianglesFront; // while the scale's product is zero or positive
    ArrayRef<int32_t> colliderTrianglesBack;  // the same, wound the other way
    bool colliderConvex;
    bool colliderSmooth;
    ArrayRef<zembla::Ref<zorpColliderPath>> outlinePaths;
    ArrayRef<zembla::Ref<zorpColliderPath>> edgePaths;
    ArrayRef<zembla::Ref<zorpAttachPointEntry>> attachPointEntries;
};
} // namespace sprite_kit
