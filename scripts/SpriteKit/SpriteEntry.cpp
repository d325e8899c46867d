/*
 * Fills, compares and reads the records that make up one sprite, and describes them to the
 * runtime's class system. The constructors give strings and optional lists an empty value, while
 * boxes, mesh arrays and materials are left for whoever builds or loads the sprite. The accessors
 * read those arrays directly, so a record has to be filled before its bounds or first elements are
 * asked for. The describing functions list the stored fields, and the registrations at the end
 * cover the four record classes.
 */
#include "scripts/SpriteKit/SpriteEntry.h"

namespace sprite_kit
{
using zembla::Array;
using zembla::Ref;
using zembla::String;

void zorpAttachPointEntry::Ctor()
{
    pointName = String::Empty();
}

// Takes over the same three fields that Matches compares. The string reference itself is assigned,
// so both entries then name the same string object. The other entry must not be null.
void zorpAttachPointEntry::CopyFrom(Ref<zorpAttachPointEntry> other)
{
    pointName = other->pointName;
    offset = other->offset;
    angleDegrees = other->angleDegrees;
}

// The angle is compared exactly and is not wrapped: 0 and 360 degrees turn the point the same way
// but do not match.
bool zorpAttachPointEntry::Matches(Ref<zorpAttachPointEntry> other)
{
    return String::op_Equality(pointName, other->pointName) && Vector3::op_Equality(offset, other->offset) &&
           angleDegrees == other->angleDegrees;
}

void zorpColliderPath::Ctor()
{
    points = Array<Vector2>::New(0);
}

// Both lists start empty whatever the kind. The one that belongs to the kind needs at least one
// element before get_FirstPoint or get_FirstValue is called, because they read element 0.
void zorpSpriteShape::Ctor(zorpShapeKind shapeKind, float x, float y, float z, float shapeExtent)
{
    kind = shapeKind;
    origin = Vector3(x, y, z);
    extent = shapeExtent;
    label = String::Empty();
    points = Array<Vector3>::New(0);
    values = Array<float>::New(0);
}

Vector3 zorpSpriteShape::get_FirstPoint()
{
    // The kind decides, not the length, so a value list answers zero without its points being
    // looked at.
    return kind == zorpShapeKind::PointList ? (*points)[0] : Vector3(0.0f, 0.0f, 0.0f);
}

float zorpSpriteShape::get_FirstValue()
{
    return kind == zorpShapeKind::ValueList ? (*values)[0] : 0.0f;
}

// A null and an empty name count alike. Since a sprite id is an index, an unnamed entry still
// occupies its id while being reported as invalid.
bool zorpSpriteEntry::IsValid()
{
    return !String::IsNullOrEmpty(spriteName);
}

// Element 0 is the centre and element 1 the size, so centre (1, 0, 0) with size (4, 2, 0) covers x
// from -1 to 3. The constructor does not create the box, so it must be filled first.
OrvexEngine::Bounds zorpSpriteEntry::GetTrimmedBounds()
{
    return OrvexEngine::Bounds((*trimmedBox)[0], (*trimmedBox)[1]);
}

OrvexEngine::Bounds zorpSpriteEntry::GetFullBounds()
{
    return OrvexEngine::Bounds((*fullBox)[0], (*fullBox)[1]);
}

void zorpSpriteEntry::Ctor()
{
    // The triangles 0-3-1 and 2-3-0 share the edge between vertices 0 and 3, which therefore have
    // to be opposite corners of the quad. One triangle runs along that edge from 0 to 3 and the
    // other from 3 to 0, so both are wound the same way and face the same side.
    static constexpr int32_t kQuadTriangles[6] = {0, 3, 1, 2, 3, 0};
    meshTriangles = Array<int32_t>::New(6);
    for (int32_t i = 0; i < 6; ++i)
        (*meshTriangles)[i] = kQuadTriangles[i];
    // Only these four lists are created empty. The collider vertices and collider triangles are
    // not set here.
    extraShapes = Array<Ref<zorpSpriteShape>>::New(0);
    outlinePaths = Array<Ref<zorpColliderPath>>::New(0);
    edgePaths = Array<Ref<zorpColliderPath>>::New(0);
    attachPointEntries = Array<Ref<zorpAttachPointEntry>>::New(0);
}

namespace
{
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
constexpr uint32_t kType = zembla::kTypeAttrPublic;
} // namespace

ZEMBLA_ENUM(AnchorPoint)
{
    c.Name("", "AnchorPoint").Image("AppScripts").Flags(kType);
}

ZEMBLA_ENUM(zorpSpriteRotation)
{
    c.Name("", "zorpSpriteRotation").Image("AppScripts").Flags(kType);
}

ZEMBLA_ENUM(zorpPhysicsKind)
{
    c.Name("", "zorpPhysicsKind").Image("AppScripts").Flags(kType);
}

ZEMBLA_ENUM(zorpColliderKind)
{
    c.Name("", "zorpColliderKind").Image("AppScripts").Flags(kType);
}

ZEMBLA_ENUM(zorpShapeKind)
{
    c.Name("", "zorpShapeKind").Image("AppScripts").Flags(kType);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpAttachPointEntry>& c)
{
    c.Name("", "zorpAttachPointEntry").Image("AppScripts").Flags(kType | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, zorpAttachPointEntry, pointName, kPublic);
    ZEMBLA_FIELD(c, zorpAttachPointEntry, offset, kPublic);
    ZEMBLA_FIELD(c, zorpAttachPointEntry, angleDegrees, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpColliderPath>& c)
{
    c.Name("", "zorpColliderPath").Image("AppScripts").Flags(kType | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, zorpColliderPath, points, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpSpriteShape>& c)
{
    c.Name("", "zorpSpriteShape").Image("AppScripts").Flags(kType | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, zorpSpriteShape, kind, kPublic);
    ZEMBLA_FIELD(c, zorpSpriteShape, origin, kPublic);
    ZEMBLA_FIELD(c, zorpSpriteShape, extent, kPublic);
    ZEMBLA_FIELD(c, zorpSpriteShape, label, kPublic);
    ZEMBLA_FIELD(c, zorpSpriteShape, points, kPublic);
    ZEMBLA_FIELD(c, zorpSpriteShape, values, kPublic);
}

// The fields are listed in the order in which the class declares them, authoring fields included.
// Keep both lists in step when a field is added.
void ZemblaDescribe(zembla::ClassBuilder<zorpSpriteEntry>& c)
{
    using E = zorpSpriteEntry;
    c.Name("", "zorpSpriteEntry").Image("AppScripts").Flags(kType | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, E, spriteName, kPublic);
    ZEMBLA_FIELD(c, E, trimmedBox, kPublic);
    ZEMBLA_FIELD(c, E, fullBox, kPublic);
    ZEMBLA_FIELD(c, E, unitsPerTexel, kPublic);
    ZEMBLA_FIELD(c, E, meshPositions, kPublic);
    ZEMBLA_FIELD(c, E, meshNormals, kPublic);
    ZEMBLA_FIELD(c, E, meshTangents, kPublic);
    ZEMBLA_FIELD(c, E, meshUVs, kPublic);
    ZEMBLA_FIELD(c, E, meshTriangles, kPublic);
    ZEMBLA_FIELD(c, E, atlasMaterial, kPublic);
    // The only field of the entry that is not stored: the collection sets it again when it is
    // prepared, so a saved value would have no use.
    ZEMBLA_FIELD(c, E, liveMaterial, kPublic | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, E, materialSlot, kPublic);
    ZEMBLA_FIELD(c, E, authoringRef, kPublic);
    ZEMBLA_FIELD(c, E, authoringFlag, kPublic);
    ZEMBLA_FIELD(c, E, authoringValue1, kPublic);
    ZEMBLA_FIELD(c, E, authoringValue2, kPublic);
    ZEMBLA_FIELD(c, E, authoringValue3, kPublic);
    ZEMBLA_FIELD(c, E, authoringValue4, kPublic);
    ZEMBLA_FIELD(c, E, regionRotation, kPublic);
    ZEMBLA_FIELD(c, E, nonQuadGeometry, kPublic);
    ZEMBLA_FIELD(c, E, physicsKind, kPublic);
    ZEMBLA_FIELD(c, E, colliderKind, kPublic);
    ZEMBLA_FIELD(c, E, extraShapes, kPublic);
    ZEMBLA_FIELD(c, E, colliderVertices, kPublic);
    ZEMBLA_FIELD(c, E, colliderTrianglesFront, kPublic);
    ZEMBLA_FIELD(c, E, colliderTrianglesBack, kPublic);
    ZEMBLA_FIELD(c, E, colliderConvex, kPublic);
    ZEMBLA_FIELD(c, E, colliderSmooth, kPublic);
    ZEMBLA_FIELD(c, E, outlinePaths, kPublic);
    ZEMBLA_FIELD(c, E, edgePaths, kPublic);
    ZEMBLA_FIELD(c, E, attachPointEntries, kPublic);
}

ZEMBLA_REGISTER(zorpAttachPointEntry);
ZEMBLA_REGISTER(zorpColliderPath);
ZEMBLA_REGISTER(zorpSpriteShape);
ZEMBLA_REGISTER(zorpSpriteEntry);
} // namespace sprite_kit
