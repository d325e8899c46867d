/*
 * Keeps the state that sprites share: the entry shown from a collection, its tint and scale, the
 * sorting order and the colliders that follow the entry. A change of index or scale is stored
 * first, then passed to the Refresh methods, then to the collider, and the updated event is raised
 * last. spriteCollection is the serialized reference; resolvedCollection is what its Effective()
 * returned, and get_CurrentDefinition reads entries through it. The resolved one is not
 * serialized, so it is filled at start-up or on demand by ResolveCollection. Collider code
 * branches on the entry's physics kind and then on its collider kind.
 */
#include "scripts/SpriteKit/BaseSprite.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "scripts/SpriteKit/GeometryBuilder.h"
#include "scripts/SpriteKit/KitCamera.h"
#include "scripts/SpriteKit/KitObjects.h"

#include <cmath>

namespace sprite_kit
{
using OrvexEngine::BoxCollider;
using OrvexEngine::BoxCollider2D;
using OrvexEngine::Color32;
using OrvexEngine::EdgeCollider2D;
using OrvexEngine::MeshCollider;
using OrvexEngine::PolygonCollider2D;
using OrvexEngine::Renderer;
using zembla::Array;
using zembla::List;
using zembla::Ref;
using zembla::String;

namespace
{
constexpr const char* kSpriteNameNotFound = "Sprite name not found in the sprite collection: ";
constexpr const char* kOldCollectionData =
    "The sprite collection's data is too old to fit sprites to pixels; rebuild the collection";
constexpr const char* kNoCameraToFit = "No camera to fit the sprite to pixels";
constexpr const char* kColliderMismatchStart = "The sprite on ";
constexpr const char* kColliderMismatchEnd =
    " asks for one kind of collider while the other kind is present; the existing colliders are kept";
// Where an unused 3D box waits: far behind everything, without volume.
const Vector3 kParkedBoxCenter(0.0f, 0.0f, -100000.0f);

bool Differs(Vector3 a, Vector3 b)
{
    return !(a == b);
}
} // namespace

zembla::Object* RequiresSpriteMeshComponents()
{
    return zembla::New<OrvexEngine::RequiresComponentsAttribute>(
               Ref<zembla::SystemType>(OrvexEngine::TypeOf<OrvexEngine::MeshFilter>()),
               Ref<zembla::SystemType>(OrvexEngine::TypeOf<OrvexEngine::MeshRenderer>()))
        .AsObject();
}

void zorpSpriteUpdatedHandler::Invoke(Ref<zorpBaseSprite> sprite)
{
    void* arguments[] = {sprite.AsObject()};
    InvokeWithArguments(arguments);
}

void zorpBaseSprite::Ctor()
{
    tintColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    spriteScale = Vector3(1.0f, 1.0f, 1.0f);
    // The lists must exist from the start: SyncPaths2D and DisableAll read their counts without a
    // null test.
    polygonColliders2D = zembla::New<List<Ref<PolygonCollider2D>>>(1);
    edgeColliders2D = zembla::New<List<Ref<EdgeCollider2D>>>(1);
}

std::string zorpBaseSprite::ObjectName()
{
    Ref<String> name = get_gameObject()->get_name();
    return name == nullptr ? std::string() : name->ToUtf8();
}

OrvexEngine::MeshFilter* zorpBaseSprite::Filter()
{
    OrvexEngine::MeshFilter* filter = GetComponent<OrvexEngine::MeshFilter>();
    // Adding a filter when none is found lets StartUpWithOwnMesh use the result without a test.
    if (filter == nullptr)
        filter = get_gameObject()->AddComponent<OrvexEngine::MeshFilter>();
    return filter;
}

// ---- properties ----

void zorpBaseSprite::set_SpriteCollection(Ref<zorpSpriteCollectionData> value)
{
    // Only the two references change: the index is not clamped and nothing is refreshed, unlike
    // SelectSprite. The value must not be null, since Effective() is called on it.
    spriteCollection = value;
    resolvedCollection = value->Effective();
}

void zorpBaseSprite::set_TintColor(Color value)
{
    if (value == tintColor)
        return;
    // A tint alters neither shape nor collider, so only the colours are refreshed and no updated
    // event is raised.
    tintColor = value;
    ResolveCollection();
    RefreshColors();
}

void zorpBaseSprite::set_SpriteScale(Vector3 value)
{
    if (!Differs(value, spriteScale))
        return;
    // Stored before the refresh because the vertices and the collider are both computed from this
    // field. The event comes last, so handlers see the finished state.
    spriteScale = value;
    ResolveCollection();
    RefreshVertices();
    SyncCollider();
    RaiseSpriteUpdated();
}

void zorpBaseSprite::set_MirrorX(bool value)
{
    Vector3 scale = spriteScale;
    // Mirroring lives in the sign of the scale, and taking the absolute value first makes repeated
    // calls harmless. With x at 2, true gives -2, true again gives -2 and set_SpriteScale returns
    // early, and false gives 2.
    scale.x = value ? -std::fabs(scale.x) : std::fabs(scale.x);
    set_SpriteScale(scale);
}

void zorpBaseSprite::set_MirrorY(bool value)
{
    Vector3 scale = spriteScale;
    scale.y = value ? -std::fabs(scale.y) : std::fabs(scale.y);
    set_SpriteScale(scale);
}

int32_t zorpBaseSprite::get_SortingOrder()
{
    return get_RendererComponent()->get_sortingOrder();
}

void zorpBaseSprite::set_SortingOrder(int32_t value)
{
    Ref<Renderer> renderer = get_RendererComponent();
    if (renderer->get_sortingOrder() == value)
        return;
    // The field is the serialized copy that BaseStartUp writes to the renderer and that
    // RecalculateBiasedBounds reads.
    sortingOrderValue = value;
    renderer->set_sortingOrder(value);
}

Ref<Renderer> zorpBaseSprite::get_RendererComponent()
{
    return CachedComponent(*this, rendererCache);
}

Ref<zorpSpriteEntry> zorpBaseSprite::get_CurrentDefinition()
{
    ResolveCollection();
    // Null when no collection can be resolved. The index is not tested, so with a collection
    // present spriteIndex must lie within its entries.
    if (resolvedCollection == nullptr)
        return nullptr;
    return (*resolvedCollection->entries)[spriteIndex];
}

// ---- selection ----

void zorpBaseSprite::ResolveCollection()
{
    // Fills only an empty cache. Where the collection itself may resolve differently than before,
    // Effective() has to be called again, as ForceRebuild does.
    if (resolvedCollection == nullptr && spriteCollection != nullptr)
        resolvedCollection = spriteCollection->Effective();
}

void zorpBaseSprite::set_SpriteIndex(int32_t value)
{
    // The value is compared before clamping. With ten entries and index 9 current, a request for 9
    // returns here, while 12 goes on, is clamped to 9 and still runs the refreshes and the event.
    if (value == spriteIndex)
        return;
    ResolveCollection();
    const int32_t count = resolvedCollection->entries->Length();
    const int32_t index = OrvexEngine::Mathf::Clamp(value, 0, count - 1);
    bool verticesOnly = false;
    // The current index can be out of range, for instance the -1 set by SelectSprite. There is no
    // previous entry to compare with then, and the geometry is rebuilt in full.
    if (spriteIndex >= 0 && spriteIndex < count)
    {
        zorpSpriteEntry& previous = *(*resolvedCollection->entries)[spriteIndex];
        zorpSpriteEntry& next = *(*resolvedCollection->entries)[index];
        // The lighter refresh needs both the same vertex count and the same nonQuadGeometry flag.
        // Going from 4 vertices to 6 takes RefreshGeometry; 4 to 4 with equal flags takes
        // RefreshVertices. The test is made while spriteIndex still names the old entry.
        verticesOnly =
            VertexCount() == next.meshPositions->Length() && previous.nonQuadGeometry == next.nonQuadGeometry;
    }
    // Must be set before the refreshes and the collider update, which work on the current entry.
    spriteIndex = index;
    if (verticesOnly)
        RefreshVertices();
    else
        RefreshGeometry();
    RefreshMaterial();
    SyncCollider();
    RaiseSpriteUpdated();
}

bool zorpBaseSprite::SelectSprite(Ref<String> name)
{
    // The fallback of -1 tells an unknown name from a real entry; the sprite then stays as it was
    // and the error names what was asked for.
    const int32_t index = spriteCollection->IndexOfSpriteName(name, -1);
    if (index == -1)
    {
        OrvexEngine::Debug::LogError(
            String::FromUtf8(kSpriteNameNotFound + (name ? name->ToUtf8() : std::string())),
            Ref<OrvexEngine::Object>(this));
        return false;
    }
    set_SpriteIndex(index);
    return true;
}

void zorpBaseSprite::SelectSprite(Ref<zorpSpriteCollectionData> collection, int32_t index)
{
    if (OrvexEngine::Object::op_Inequality(collection.Get(), spriteCollection.Get()))
    {
        spriteCollection = collection;
        resolvedCollection = collection->Effective();
        // An index of -1 differs from any real one, so set_SpriteIndex neither returns early nor
        // compares with an entry of the former collection. Going from entry 3 of one collection to
        // entry 3 of another would otherwise change nothing on screen.
        spriteIndex = -1;
        set_SpriteIndex(index);
        RefreshMaterial();
        return;
    }
    set_SpriteIndex(index);
}

bool zorpBaseSprite::SelectSprite(Ref<zorpSpriteCollectionData> collection, Ref<String> name)
{
    // Looked up before anything is assigned, so an unknown name leaves both the old collection and
    // the old sprite in place.
    const int32_t index = collection->IndexOfSpriteName(name, -1);
    if (index == -1)
    {
        OrvexEngine::Debug::LogError(
            String::FromUtf8(kSpriteNameNotFound + (name ? name->ToUtf8() : std::string())),
            Ref<OrvexEngine::Object>(this));
        return false;
    }
    SelectSprite(collection, index);
    return true;
}

int32_t zorpBaseSprite::IndexOfSprite(Ref<String> name)
{
    ResolveCollection();
    // The fallback here is 0, so an unknown name yields the first entry's index and cannot be told
    // from a match. SelectSprite by name does report a failed lookup.
    return resolvedCollection->IndexOfSpriteName(name, 0);
}

bool zorpBaseSprite::UsesCollection(Ref<zorpSpriteCollectionData> collection)
{
    return OrvexEngine::Object::op_Equality(collection.Get(), spriteCollection.Get());
}

int32_t zorpBaseSprite::DefinitionVertexCount()
{
    // Needs a resolved collection, as the entry is used without a null test.
    return get_CurrentDefinition()->meshPositions->Length();
}

int32_t zorpBaseSprite::DefinitionIndexCount()
{
    return get_CurrentDefinition()->meshTriangles->Length();
}

// ---- geometry ----

void zorpBaseSprite::FillScaledGeometry(ArrayRef<Vector3> positions, ArrayRef<Vector3> normals,
                                        ArrayRef<Vector4> tangents)
{
    // Positions must have room for every vertex of the entry. Normals and tangents are optional:
    // an empty array skips them, and one that is not empty must be as long as the positions. They
    // are copied as they are, without the scale.
    zorpSpriteEntry& entry = *get_CurrentDefinition();
    const int32_t count = entry.meshPositions->Length();
    for (int32_t i = 0; i < count; ++i)
        (*positions)[i] = Vector3::Scale((*entry.meshPositions)[i], spriteScale);
    if (LengthOf(normals) > 0)
        for (int32_t i = 0; i < count; ++i)
            (*normals)[i] = (*entry.meshNormals)[i];
    if (LengthOf(tangents) > 0)
        for (int32_t i = 0; i < count; ++i)
            (*tangents)[i] = (*entry.meshTangents)[i];
}

void zorpBaseSprite::FillVertexColors(ArrayRef<Color32> colors)
{
    // A tint change runs this for every sprite each frame, so the entry's
    // vertex count is read here, without the calls of DefinitionVertexCount.
    ResolveCollection();
    // Used without a null test after ResolveCollection, so a collection must be assigned before
    // colours are filled.
    zorpSpriteCollectionData& collection = *resolvedCollection;
    const int32_t count = (*collection.entries)[spriteIndex]->meshPositions->Length();
    zorpGeometryBuilder::FillColors(colors, 0, count, collection.colorsPremultiplied, tintColor);
}

namespace
{
Vector3 Abs(Vector3 v)
{
    return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}

OrvexEngine::Bounds ScaledBox(ArrayRef<Vector3> box, Vector3 scale)
{
    // Element 0 is the centre and element 1 the full size. The centre takes the signed scale so
    // that it moves across when mirrored, while the size takes the magnitude so that it stays
    // positive. Centre 1 and size 4 at scale -2 give centre -2 and size 8.
    return OrvexEngine::Bounds(Vector3::Scale((*box)[0], scale), Vector3::Scale((*box)[1], Abs(scale)));
}
} // namespace

OrvexEngine::Bounds zorpBaseSprite::GetBounds()
{
    return ScaledBox(get_CurrentDefinition()->trimmedBox, spriteScale);
}

OrvexEngine::Bounds zorpBaseSprite::GetUntrimmedBounds()
{
    return ScaledBox(get_CurrentDefinition()->fullBox, spriteScale);
}

OrvexEngine::Bounds zorpBaseSprite::DepthBiasedBounds(Bounds bounds, int32_t order)
{
    // The namespace is spelled out because the bare name would find this member and call it again
    // without end.
    return sprite_kit::DepthBiasedBounds(bounds, order);
}

void zorpBaseSprite::FitToPixels()
{
    ResolveCollection();
    zorpCamera::FitSource source = zorpCamera::FitSource::NoCamera;
    // The call also fills source, which tells where the factor came from and decides which of the
    // messages below applies.
    const float factor = zorpCamera::PixelFitScale(*this, resolvedCollection->inverseOrthoSize,
                                                   resolvedCollection->halfReferenceHeight, source);
    if (source == zorpCamera::FitSource::KitCamera && resolvedCollection->dataVersion <= 1)
        OrvexEngine::Debug::LogError(String::FromUtf8(kOldCollectionData), Ref<OrvexEngine::Object>(this));
    if (source == zorpCamera::FitSource::NoCamera)
        OrvexEngine::Debug::LogError(String::FromUtf8(kNoCameraToFit), Ref<OrvexEngine::Object>(this));
    // Reached after either message too: the errors report the condition but do not end the fit.
    set_SpriteScale(zorpCamera::SignedScale(factor, spriteScale));
}

void zorpBaseSprite::AdjustUntrimmedBounds(Vector3 minDelta, Vector3 maxDelta)
{
    using OrvexEngine::Mathf;
    // The deltas move the minimum and maximum corners of the untrimmed box, in the sprite's local
    // space. This is done by changing the scale and then shifting the transform, so that each
    // corner ends where it was asked to.
    zorpSpriteEntry& entry = *get_CurrentDefinition();
    const Vector3 magnitude(std::fabs(spriteScale.x), std::fabs(spriteScale.y), std::fabs(spriteScale.z));
    const Vector3 boxCenter = (*entry.fullBox)[0];
    const Vector3 boxSize = (*entry.fullBox)[1];
    const Vector3 center = Vector3::Scale(boxCenter, spriteScale);
    const Vector3 size = Vector3::Scale(boxSize, magnitude);
    const Vector3 oldMin = center - size * 0.5f;
    // Moving the maximum outwards grows the box, and moving the minimum outwards, which is a
    // negative delta, grows it as well.
    const Vector3 newSize = size + maxDelta - minDelta;
    // This is the new scale magnitude along x, not yet a ratio to the old one. The entry's box
    // must have a width and a height other than zero.
    float kx = newSize.x / boxSize.x;
    float ky = newSize.y / boxSize.y;
    if (kx * boxSize.x < 0.1f * entry.unitsPerTexel.x && kx < magnitude.x)
    {
        // A drag that would shrink the box below a tenth of a texel is refused on this axis. The
        // old scale is kept and the minimum delta dropped, as the sprite would otherwise slide
        // without changing size. Growing from a tiny size is still allowed, because the test also
        // requires a smaller scale than now.
        kx = magnitude.x;
        minDelta.x = 0.0f;
    }
    if (ky * boxSize.y < 0.1f * entry.unitsPerTexel.y && ky < magnitude.y)
    {
        ky = magnitude.y;
        minDelta.y = 0.0f;
    }
    // The ratio of new to old scale. A scale of about zero gives 0 instead of a division by zero,
    // so that axis stays flat.
    const float rx = Mathf::Approximately(magnitude.x, 0.0f) ? 0.0f : kx / magnitude.x;
    const float ry = Mathf::Approximately(magnitude.y, 0.0f) ? 0.0f : ky / magnitude.y;
    // The shift that puts the rescaled minimum corner on the moved one. For a centred box 2 wide
    // at scale 1, the old minimum is -1; a maximum delta of 2 gives width 4 and ratio 2, so the
    // shift is -1 + 2 = 1 and the box runs from -1 to 3.
    const Vector3 offset = (minDelta + oldMin) - Vector3(oldMin.x * rx, oldMin.y * ry, 0.0f);
    OrvexEngine::Transform* transform = get_transform();
    transform->set_position(transform->TransformPoint(Vector3(offset.x, offset.y, 0.0f)));
    // The ratio multiplies the signed scale, so a mirrored sprite stays mirrored. Depth is left
    // alone. The setter also refreshes the vertices and the collider and raises the event.
    set_SpriteScale(Vector3(rx * spriteScale.x, ry * spriteScale.y, spriteScale.z));
}

Vector2 zorpBaseSprite::AdjustTexelBounds(Vector3 minDelta, Vector3 maxDelta, Vector2 sizeInTexels,
                                          AnchorPoint anchorPoint)
{
    using OrvexEngine::Mathf;
    // The counterpart of AdjustUntrimmedBounds for a sprite whose size is given in texels. It
    // moves the transform but leaves the scale alone and returns the new size, which the caller
    // has to apply.
    zorpSpriteEntry& entry = *get_CurrentDefinition();
    const float tx = entry.unitsPerTexel.x;
    const float ty = entry.unitsPerTexel.y;
    const float w = sizeInTexels.x;
    const float h = sizeInTexels.y;
    // The scale keeps its sign here, so a mirrored axis has a negative size. That is why the
    // limits below compare absolute values.
    const Vector3 size(w * tx * spriteScale.x, h * ty * spriteScale.y, 0.0f);
    const int32_t anchor = static_cast<int32_t>(anchorPoint);
    // Anchors are numbered in rows of three. Anchor 5 is column 2 and row 1, giving fractions 1
    // and 0.5, so the corner lies one full width and half a height away from the pivot.
    const int32_t column = anchor % 3, row = anchor / 3;
    const float fx = static_cast<float>(column) * 0.5f;
    const float fy = static_cast<float>(row) * 0.5f;
    const Vector3 corner(-fx * size.x, -fy * size.y, 0.0f);
    const Vector3 newSize = size + maxDelta - minDelta;
    float gx = newSize.x / (w * tx);
    float gy = newSize.y / (h * ty);
    if (std::fabs(w * tx * gx) < 0.1f * tx && std::fabs(gx) < std::fabs(spriteScale.x))
    {
        // As above, a size under a tenth of a texel is refused when it would shrink the axis, and
        // the delta goes with it so that the sprite does not move.
        gx = spriteScale.x;
        minDelta.x = 0.0f;
    }
    if (std::fabs(h * ty * gy) < 0.1f * ty && std::fabs(gy) < std::fabs(spriteScale.y))
    {
        gy = spriteScale.y;
        minDelta.y = 0.0f;
    }
    const float rx = Mathf::Approximately(spriteScale.x, 0.0f) ? 0.0f : gx / spriteScale.x;
    const float ry = Mathf::Approximately(spriteScale.y, 0.0f) ? 0.0f : gy / spriteScale.y;
    // In column 0 the corner's x is 0, so the shift is just the minimum delta; other anchors add
    // the part by which their corner moves as the size changes.
    const Vector3 offset = (minDelta + corner) - Vector3(corner.x * rx, corner.y * ry, 0.0f);
    OrvexEngine::Transform* transform = get_transform();
    transform->set_position(transform->TransformPoint(Vector3(offset.x, offset.y, 0.0f)));
    // The whole change goes into the texel size. At 0.01 units per texel and scale 1, 100 texels
    // are 1 unit wide; a maximum delta of 0.5 makes that 1.5, the ratio is 1.5 and 150 texels are
    // returned.
    return Vector2(rx * w, ry * h);
}

void zorpBaseSprite::ForceRebuild()
{
    if (spriteCollection == nullptr)
        return;
    // Resolved again even when a result is held, so a collection that now resolves differently is
    // picked up.
    resolvedCollection = spriteCollection->Effective();
    // The collection may have fewer entries than the stored index expects. The setter raises the
    // updated event itself, so handlers are called twice in this case.
    if (spriteIndex < 0 || spriteIndex >= resolvedCollection->entries->Length())
        set_SpriteIndex(0);
    Rebuild();
    RaiseSpriteUpdated();
}

// ---- colliders ----

void zorpBaseSprite::MatchColliderKindToPhysics()
{
    Ref<zorpSpriteEntry> entry = get_CurrentDefinition();
    if (entry == nullptr)
        return;
    OrvexEngine::GameObject* object = get_gameObject();
    if (entry->physicsKind == zorpPhysicsKind::Physics2D)
    {
        // Removed at once, so the box of the other kind is gone before the new one is added; a
        // deferred removal would leave both on the object for a while.
        if (BoxCollider* box = GetComponent<BoxCollider>())
            OrvexEngine::Object::DestroyImmediate(box, true);
        // Cleared along with the component, so later collider updates do not work on the destroyed
        // box.
        boxColliderRef = nullptr;
        boxCollider2DRef = GetComponent<BoxCollider2D>();
        if (boxCollider2DRef == nullptr)
            boxCollider2DRef = object->AddComponent<BoxCollider2D>();
    }
    else
    {
        if (BoxCollider2D* box = GetComponent<BoxCollider2D>())
            OrvexEngine::Object::DestroyImmediate(box, true);
        boxCollider2DRef = nullptr;
        boxColliderRef = GetComponent<BoxCollider>();
        if (boxColliderRef == nullptr)
            boxColliderRef = object->AddComponent<BoxCollider>();
    }
}

void zorpBaseSprite::SetUpCollider()
{
    Ref<zorpSpriteEntry> entryRef = get_CurrentDefinition();
    zorpSpriteEntry& entry = *entryRef;
    // An entry of this kind makes no statement about colliders, so those on the object are left
    // untouched.
    if (entry.colliderKind == zorpColliderKind::Unset)
        return;
    if (entry.physicsKind == zorpPhysicsKind::Physics2D)
    {
        // The 2D path adds its own components as needed, so the set-up below is for 3D only.
        SyncCollider();
        return;
    }
    OrvexEngine::GameObject* object = get_gameObject();
    if (GetComponent<OrvexEngine::Collider>() != nullptr)
    {
        // Colliders already on the object are adopted before one is added. A live one also rules
        // out creating the other kind in the branches below.
        boxColliderRef = GetComponent<BoxCollider>();
        meshColliderRef = GetComponent<MeshCollider>();
    }
    if ((WantsBoxCollider() || entry.colliderKind == zorpColliderKind::BoxShape) &&
        !IsLive(meshColliderRef.Get()))
    {
        if (!IsLive(boxColliderRef.Get()))
            boxColliderRef = object->AddComponent<BoxCollider>();
    }
    else if (entry.colliderKind == zorpColliderKind::MeshShape && !IsLive(boxColliderRef.Get()))
    {
        if (!IsLive(meshColliderRef.Get()))
            meshColliderRef = object->AddComponent<MeshCollider>();
        // The mesh is reused between calls, and clearing it drops the old triangles before a
        // possibly smaller set of vertices is assigned.
        if (colliderMesh == nullptr)
            colliderMesh = zembla::New<OrvexEngine::Mesh>();
        else
            colliderMesh->Clear();
        const int32_t count = entry.colliderVertices->Length();
        colliderMeshPositions = Array<Vector3>::New(count);
        // Scaled into an array of its own, because the entry's vertices belong to the collection
        // and serve other sprites too.
        for (int32_t i = 0; i < count; ++i)
            (*colliderMeshPositions)[i] = Vector3::Scale((*entry.colliderVertices)[i], spriteScale);
        colliderMesh->set_vertices(colliderMeshPositions);
        // Mirroring an odd number of axes turns the triangles inside out. Scale (-1, 1, 1) has a
        // negative product and takes the back set, while (-1, -1, 1) has a positive one and keeps
        // the front set.
        const float handedness = spriteScale.x * spriteScale.y * spriteScale.z;
        colliderMesh->set_triangles(handedness >= 0.0f ? entry.colliderTrianglesFront
                                                       : entry.colliderTrianglesBack);
        // Handed over only after the vertices and triangles are in place, so the collider receives
        // the finished mesh.
        meshColliderRef->set_sharedMesh(colliderMesh);
        meshColliderRef->set_convex(entry.colliderConvex);
        if (OrvexEngine::Rigidbody* body = GetComponent<OrvexEngine::Rigidbody>())
            body->set_centerOfMass(Vector3(0.0f, 0.0f, 0.0f));
    }
    else if (entry.colliderKind != zorpColliderKind::NoCollider && OrvexEngine::Application::get_isPlaying())
    {
        // Reported only while the application is playing; NoCollider entries do not get here.
        OrvexEngine::Debug::LogError(
            String::FromUtf8(kColliderMismatchStart + ObjectName() + kColliderMismatchEnd),
            Ref<OrvexEngine::Object>(this));
    }
    // A box created above has no centre or size from the entry yet; this call sets them.
    SyncCollider();
}

void zorpBaseSprite::SyncCollider()
{
    Ref<zorpSpriteEntry> entry = get_CurrentDefinition();
    // Requires a current entry. Any physics kind other than Physics3D takes the 2D path.
    if (entry->physicsKind == zorpPhysicsKind::Physics3D)
        SyncCollider3D(*entry);
    else
        SyncCollider2D(*entry);
}

void zorpBaseSprite::SyncCollider3D(zorpSpriteEntry& entry)
{
    // An index change can lead from an entry without a box to one that needs it, so the box is
    // found or added here as well as in SetUpCollider.
    if (entry.colliderKind == zorpColliderKind::BoxShape && !IsLive(boxColliderRef.Get()))
    {
        boxColliderRef = GetComponent<BoxCollider>();
        if (boxColliderRef == nullptr)
            boxColliderRef = get_gameObject()->AddComponent<BoxCollider>();
    }
    if (!IsLive(boxColliderRef.Get()) || entry.colliderKind == zorpColliderKind::Unset)
        return;
    if (entry.colliderKind == zorpColliderKind::BoxShape)
    {
        boxColliderRef->set_center(Vector3::Scale((*entry.colliderVertices)[0], spriteScale));
        // Element 0 of colliderVertices is the centre and element 1 half the size, hence the
        // doubling: a half of 0.5 at scale 3 gives a size of 3.
        boxColliderRef->set_size(Vector3::Scale((*entry.colliderVertices)[1] * 2.0f, spriteScale));
    }
    else
    {
        // The box is kept as a component for later box entries and parked meanwhile. Mesh entries
        // come this way too, if a live box is held.
        boxColliderRef->set_center(kParkedBoxCenter);
        boxColliderRef->set_size(Vector3(0.0f, 0.0f, 0.0f));
    }
}

// Gives each path a collider of its own and treats the list as a pool that grows but does not
// shrink. With three colliders and one path, the first gets the points and the other two are
// disabled; a later entry with two paths enables the second again.
template <class C>
void zorpBaseSprite::SyncPaths2D(Ref<List<Ref<C>>> colliders, ArrayRef<Ref<zorpColliderPath>> paths)
{
    // Null paths count as none, which disables every collider in the list.
    const int32_t pathCount = paths != nullptr ? paths->Length() : 0;
    // Slots whose collider is gone are refilled first, so the loops below can use each item
    // without testing it.
    for (int32_t i = 0; i < colliders->get_Count(); ++i)
        if (!IsLive(colliders->get_Item(i).Get()))
            colliders->set_Item(i, get_gameObject()->template AddComponent<C>());
    while (colliders->get_Count() < pathCount)
        colliders->Add(get_gameObject()->template AddComponent<C>());
    const bool scaled = spriteScale.x != 1.0f || spriteScale.y != 1.0f;
    for (int32_t i = 0; i < pathCount; ++i)
    {
        Ref<C> collider = colliders->get_Item(i);
        if (!collider->get_enabled())
            collider->set_enabled(true);
        ArrayRef<Vector2> points = (*paths)[i]->points;
        if (scaled)
        {
            // Scaled points go into a new array because the path's own belongs to the entry. At
            // scale 1 the entry's array is passed on without a copy.
            ArrayRef<Vector2> own = Array<Vector2>::New(points->Length());
            for (int32_t k = 0; k < points->Length(); ++k)
                (*own)[k] = Vector2((*points)[k].x * spriteScale.x, (*points)[k].y * spriteScale.y);
            points = own;
        }
        collider->set_points(points);
    }
    for (int32_t i = pathCount; i < colliders->get_Count(); ++i)
        colliders->get_Item(i)->set_enabled(false);
}

namespace
{
// Unlike SyncPaths2D, this skips colliders that are gone instead of replacing them, as none are
// needed here.
template <class C> void DisableAll(Ref<List<Ref<C>>> colliders)
{
    for (int32_t i = 0; i < colliders->get_Count(); ++i)
        if (IsLive(colliders->get_Item(i).Get()))
            colliders->get_Item(i)->set_enabled(false);
}
} // namespace

void zorpBaseSprite::SyncCollider2D(zorpSpriteEntry& entry)
{
    switch (entry.colliderKind)
    {
    case zorpColliderKind::NoCollider:
        // Colliders are switched off, not removed, so returning to an entry that has them costs no
        // new components.
        if (IsLive(boxCollider2DRef.Get()) && boxCollider2DRef->get_enabled())
            boxCollider2DRef->set_enabled(false);
        DisableAll(polygonColliders2D);
        DisableAll(edgeColliders2D);
        break;
    case zorpColliderKind::MeshShape:
        if (IsLive(boxCollider2DRef.Get()))
            boxCollider2DRef->set_enabled(false);
        // An entry may have both outline and edge paths; each list is matched separately, and a
        // list without paths ends up disabled.
        SyncPaths2D(polygonColliders2D, entry.outlinePaths);
        SyncPaths2D(edgeColliders2D, entry.edgePaths);
        break;
    case zorpColliderKind::BoxShape:
    {
        if (boxCollider2DRef == nullptr)
        {
            // A box already on the object is adopted before one is added, which avoids a second
            // box.
            boxCollider2DRef = GetComponent<BoxCollider2D>();
            if (boxCollider2DRef == nullptr)
                boxCollider2DRef = get_gameObject()->AddComponent<BoxCollider2D>();
        }
        DisableAll(polygonColliders2D);
        DisableAll(edgeColliders2D);
        if (!boxCollider2DRef->get_enabled())
            boxCollider2DRef->set_enabled(true);
        const Vector3 center = (*entry.colliderVertices)[0];
        const Vector3 half = (*entry.colliderVertices)[1];
        // The offset keeps the sign of the scale so that it mirrors, while the size must not turn
        // negative. Centre 0.5 and half 1 at scale -2 give offset -1 and size 4.
        boxCollider2DRef->set_offset(Vector2(center.x * spriteScale.x, center.y * spriteScale.y));
        boxCollider2DRef->set_size(
            Vector2(std::fabs(2.0f * half.x * spriteScale.x), std::fabs(2.0f * half.y * spriteScale.y)));
        break;
    }
    // Other kinds, Unset among them, leave the 2D colliders as they are.
    default:
        break;
    }
}

// ---- start-up and events ----

void zorpBaseSprite::BaseStartUp()
{
    // Resolved afresh, not through ResolveCollection, which would keep a result already held.
    if (spriteCollection != nullptr)
        resolvedCollection = spriteCollection->Effective();
    // Puts the serialized order back on the renderer, whatever order it came up with.
    if (Ref<Renderer> renderer = get_RendererComponent(); IsLive(renderer.Get()))
        renderer->set_sortingOrder(sortingOrderValue);
}

Ref<OrvexEngine::Mesh> zorpBaseSprite::NewSpriteMesh()
{
    return NewKitMesh();
}

void zorpBaseSprite::StartUpWithOwnMesh(Ref<OrvexEngine::Mesh>& mesh)
{
    BaseStartUp();
    mesh = NewSpriteMesh();
    // The mesh is also returned through the reference parameter, so the caller holds the same one
    // that the filter shows.
    Filter()->set_mesh(mesh);
    if (IsLive(spriteCollection.Get()) &&
        (spriteIndex < 0 || spriteIndex >= spriteCollection->get_SpriteCount()))
        spriteIndex = 0;
}

void zorpBaseSprite::AssignEntryMaterial()
{
    Ref<zorpSpriteEntry> entry = get_CurrentDefinition();
    Ref<Renderer> renderer = get_RendererComponent();
    if (entry == nullptr || !IsLive(renderer.Get()))
        return;
    // Assigned only when it differs, so moving between entries that share a material leaves the
    // renderer alone.
    if (OrvexEngine::Object::op_Inequality(renderer->get_sharedMaterial().Get(), entry->liveMaterial.Get()))
        renderer->set_material(entry->liveMaterial);
}

void zorpBaseSprite::RecalculateBiasedBounds(OrvexEngine::Mesh* mesh)
{
    // The bounds are recomputed from the vertices before the bias is applied, so repeated calls do
    // not add one bias on top of another.
    mesh->RecalculateBounds();
    mesh->set_bounds(DepthBiasedBounds(mesh->get_bounds(), sortingOrderValue));
}

void zorpBaseSprite::ColliderDepth(float& centerZ, float& halfDepth)
{
    // Without a live box the depth is 1 unit around zero. With one, its present depth is read
    // back, so refitting width and height can keep it: a z size of 3 gives a half depth of 1.5.
    centerZ = 0.0f;
    halfDepth = 0.5f;
    if (IsLive(boxColliderRef.Get()))
    {
        centerZ = boxColliderRef->get_center().z;
        halfDepth = boxColliderRef->get_size().z * 0.5f;
    }
}

void zorpBaseSprite::SyncFittedBox(bool fit, Vector3 center, Vector3 halfSize)
{
    if (!fit)
        return;
    Ref<zorpSpriteEntry> entry = get_CurrentDefinition();
    // Updates only a box that already exists and adds none. The half size is doubled, so (2, 1)
    // becomes 4 by 2, and no scale is applied: the caller passes values that are already scaled.
    if (entry->physicsKind == zorpPhysicsKind::Physics3D)
    {
        if (IsLive(boxColliderRef.Get()))
        {
            boxColliderRef->set_size(halfSize * 2.0f);
            boxColliderRef->set_center(center);
        }
    }
    else if (IsLive(boxCollider2DRef.Get()))
    {
        boxCollider2DRef->set_size(Vector2(halfSize.x * 2.0f, halfSize.y * 2.0f));
        boxCollider2DRef->set_offset(Vector2(center.x, center.y));
    }
}

void zorpBaseSprite::RaiseSpriteUpdated()
{
    if (spriteUpdatedHandlers != nullptr)
        spriteUpdatedHandlers->Invoke(Ref<zorpBaseSprite>(this));
}

void zorpBaseSprite::add_SpriteUpdated(Ref<zorpSpriteUpdatedHandler> handler)
{
    // Combine returns the joined delegate instead of changing the one held, so the result has to
    // be stored.
    spriteUpdatedHandlers = Ref<zorpSpriteUpdatedHandler>::FromObject(
        zembla::Delegate::Combine(spriteUpdatedHandlers, handler).AsObject());
}

void zorpBaseSprite::remove_SpriteUpdated(Ref<zorpSpriteUpdatedHandler> handler)
{
    // Removing the last handler leaves null, which is why RaiseSpriteUpdated tests for it.
    spriteUpdatedHandlers = Ref<zorpSpriteUpdatedHandler>::FromObject(
        zembla::Delegate::Remove(spriteUpdatedHandlers, handler).AsObject());
}

void ZemblaDescribe(zembla::ClassBuilder<zorpSpriteUpdatedHandler>& c)
{
    c.Name("", "zorpSpriteUpdatedHandler")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&zorpSpriteUpdatedHandler::Invoke>("Invoke",
                                                zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(zorpSpriteUpdatedHandler);

void ZemblaDescribe(zembla::ClassBuilder<zorpBaseSprite>& c)
{
    using S = zorpBaseSprite;
    constexpr uint32_t kSerialized = zembla::kFieldAttrPublic;
    // Fields marked this way are not saved with the scene and start empty after loading: the
    // resolved collection and the renderer are found again on use, while handlers must be added
    // again by their owners.
    constexpr uint32_t kCache = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    c.Name("", "zorpBaseSprite")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract);
    ZEMBLA_FIELD(c, S, spriteCollection, kSerialized);
    ZEMBLA_FIELD(c, S, resolvedCollection, kCache);
    ZEMBLA_FIELD(c, S, tintColor, kSerialized);
    ZEMBLA_FIELD(c, S, spriteScale, kSerialized);
    ZEMBLA_FIELD(c, S, spriteIndex, kSerialized);
    // Collider references are saved, so a loaded sprite goes on with the components it already has
    // instead of adding new ones.
    ZEMBLA_FIELD(c, S, boxCollider2DRef, kSerialized);
    ZEMBLA_FIELD(c, S, polygonColliders2D, kSerialized);
    ZEMBLA_FIELD(c, S, edgeColliders2D, kSerialized);
    ZEMBLA_FIELD(c, S, boxColliderRef, kSerialized);
    ZEMBLA_FIELD(c, S, meshColliderRef, kSerialized);
    ZEMBLA_FIELD(c, S, colliderMeshPositions, kSerialized);
    ZEMBLA_FIELD(c, S, colliderMesh, kSerialized);
    ZEMBLA_FIELD(c, S, rendererCache, kCache);
    ZEMBLA_FIELD(c, S, sortingOrderValue, kSerialized);
    ZEMBLA_FIELD(c, S, spriteUpdatedHandlers, kCache);
}
ZEMBLA_REGISTER(zorpBaseSprite);
} // namespace sprite_kit
