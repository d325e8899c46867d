#pragma once

// zorpBaseSprite: the base of the kit's mesh sprites. It names one entry of a
// sprite collection, carries the tint, scale (a negative x or y mirrors),
// and sorting order, keeps the game object's 3D or 2D colliders in line with
// the entry's collider data, and declares the operations through which each
// sprite kind builds and refreshes its own mesh. Setters compare first and
// then run the narrowest refresh. Main thread only.

#include "Platform/Zembla/corlib/Delegate.h"
#include "Platform/Zembla/corlib/List.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/Mesh.h"
#include "managed/OrvexEngine/Physics/Colliders.h"
#include "managed/OrvexEngine/Physics2D/Colliders2D.h"
#include "managed/OrvexEngine/Renderer.h"
#include "scripts/SpriteKit/SpriteCollectionData.h"

namespace sprite_kit
{
class zorpBaseSprite;

// The require-component attribute of the sprite kinds: a MeshFilter and a
// MeshRenderer on the sprite's game object.
zembla::Object* RequiresSpriteMeshComponents();

// Takes the sprite that changed.
class zorpSpriteUpdatedHandler final : public zembla::MulticastDelegate
{
    ZEMBLA_CLASS(zorpSpriteUpdatedHandler, zembla::MulticastDelegate)
public:
    void Invoke(zembla::Ref<zorpBaseSprite> sprite);
};

class zorpBaseSprite : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpBaseSprite, OrvexEngine::MonoBehaviour)
public:
    using Color = OrvexEngine::Color;
    using Bounds = OrvexEngine::Bounds;

    // The hide flags of what the kit makes at run time: not saved, not
    // unloaded as unused.
    static constexpr OrvexEngine::HideFlags kRuntimeHideFlags = static_cast<OrvexEngine::HideFlags>(52);

    void Ctor();

    // ---- replaceable operations, in slot order ----
    // The first six belong to the sprite kinds; the class is abstract.
    virtual void RefreshMaterial() {}
    virtual void RefreshColors() {}
    virtual void RefreshVertices() {}
    virtual void RefreshGeometry() {}
    virtual int32_t VertexCount() { return 0; }
    virtual void Rebuild() {}
    virtual void AdjustBounds(Vector3 /*minDelta*/, Vector3 /*maxDelta*/) {}
    virtual bool WantsBoxCollider() { return false; }
    virtual void SyncCollider();
    virtual void SetUpCollider();
    virtual void ForceRebuild();

    // ---- properties ----
    zembla::Ref<zorpSpriteCollectionData> get_SpriteCollection() { return spriteCollection; }
    void set_SpriteCollection(zembla::Ref<zorpSpriteCollectionData> value);
    Color get_TintColor() const { return tintColor; }
    void set_TintColor(Color value);
    Vector3 get_SpriteScale() const { return spriteScale; }
    void set_SpriteScale(Vector3 value);
    bool get_MirrorX() const { return spriteScale.x < 0.0f; }
    void set_MirrorX(bool value);
    bool get_MirrorY() const { return spriteScale.y < 0.0f; }
    void set_MirrorY(bool value);
    int32_t get_SortingOrder();
    void set_SortingOrder(int32_t value);
    zembla::Ref<OrvexEngine::Renderer> get_RendererComponent();
    int32_t get_SpriteIndex() const { return spriteIndex; }
    void set_SpriteIndex(int32_t value);
    // The displayed entry; null without a collection.
    zembla::Ref<zorpSpriteEntry> get_CurrentDefinition();
    zembla::Ref<zorpSpriteEntry> CurrentDefinition() { return get_CurrentDefinition(); }

    // ---- operations ----
    void ResolveCollection();
    void SelectSprite(int32_t index) { set_SpriteIndex(index); }
    // An unknown name logs an error, answers false and changes nothing.
    bool SelectSprite(zembla::Ref<zembla::String> name);
    void SelectSprite(zembla::Ref<zorpSpriteCollectionData> collection, int32_t index);
    bool SelectSprite(zembla::Ref<zorpSpriteCollectionData> collection, zembla::Ref<zembla::String> name);
    int32_t IndexOfSprite(zembla::Ref<zembla::String> name);
    bool UsesCollection(zembla::Ref<zorpSpriteCollectionData> collection);
    int32_t DefinitionVertexCount();
    int32_t DefinitionIndexCount();
    // The entry's positions times the scale; its normals and tangents copied
    // into destinations that are not empty.
    void FillScaledGeometry(ArrayRef<Vector3> positions, ArrayRef<Vector3> normals,
                            ArrayRef<Vector4> tangents);
    void FillVertexColors(ArrayRef<OrvexEngine::Color32> colors);
    Bounds GetBounds();
    Bounds GetUntrimmedBounds();
    void FitToPixels();
    void MatchColliderKindToPhysics();
    // A copy of the bounds with its centre z at -0.01 x order.
    static Bounds DepthBiasedBounds(Bounds bounds, int32_t order);

    void add_SpriteUpdated(zembla::Ref<zorpSpriteUpdatedHandler> handler);
    void remove_SpriteUpdated(zembla::Ref<zorpSpriteUpdatedHandler> handler);

    zembla::Ref<zorpSpriteCollectionData> spriteCollection;
    zembla::Ref<zorpSpriteCollectionData> resolvedCollection;
    Color tintColor;
    Vector3 spriteScale;
    int32_t spriteIndex;
    zembla::Ref<OrvexEngine::BoxCollider2D> boxCollider2DRef;
    zembla::Ref<zembla::List<zembla::Ref<OrvexEngine::PolygonCollider2D>>> polygonColliders2D;
    zembla::Ref<zembla::List<zembla::Ref<OrvexEngine::EdgeCollider2D>>> edgeColliders2D;
    zembla::Ref<OrvexEngine::BoxCollider> boxColliderRef;
    zembla::Ref<OrvexEngine::MeshCollider> meshColliderRef;
    ArrayRef<Vector3> colliderMeshPositions;
    zembla::Ref<OrvexEngine::Mesh> colliderMesh;
    zembla::Ref<OrvexEngine::Renderer> rendererCache;
    int32_t sortingOrderValue;
    zembla::Ref<zorpSpriteUpdatedHandler> spriteUpdatedHandlers;

protected:
    // The base part of every sprite kind's start-up hook.
    void BaseStartUp();
    // The start-up of a sprite kind with its own mesh: the base part, the
    // mesh made (kit hide flags) and shown, an out-of-range index set to 0.
    void StartUpWithOwnMesh(zembla::Ref<OrvexEngine::Mesh>& mesh);
    static zembla::Ref<OrvexEngine::Mesh> NewSpriteMesh();
    // The entry's live material on the renderer unless it is there already.
    void AssignEntryMaterial();
    // The engine's bounds of the mesh, put back with the depth bias.
    void RecalculateBiasedBounds(OrvexEngine::Mesh* mesh);
    // The collider depth of the grid and clip builders: the 3D box's centre z
    // and half depth, else 0 and 0.5.
    void ColliderDepth(float& centerZ, float& halfDepth);
    // Rescales and moves the sprite so that its untrimmed box grows by the
    // deltas at its corners; a side never shrinks below a tenth of a texel.
    void AdjustUntrimmedBounds(Vector3 minDelta, Vector3 maxDelta);
    // The same for the kinds sized in texels: moves the sprite and returns the
    // new size; the scale is left alone.
    Vector2 AdjustTexelBounds(Vector3 minDelta, Vector3 maxDelta, Vector2 sizeInTexels,
                              AnchorPoint anchorPoint);
    // The box collider of the sprite kinds that fit one to their rectangle.
    void SyncFittedBox(bool fit, Vector3 center, Vector3 halfSize);
    void RaiseSpriteUpdated();
    // The mesh filter of the game object, added when missing.
    OrvexEngine::MeshFilter* Filter();
    // The game object's name for messages.
    std::string ObjectName();

private:
    void SyncCollider3D(zorpSpriteEntry& entry);
    void SyncCollider2D(zorpSpriteEntry& entry);
    template <class C>
    void SyncPaths2D(zembla::Ref<zembla::List<zembla::Ref<C>>> colliders,
                     ArrayRef<zembla::Ref<zorpColliderPath>> paths);
};
} // namespace sprite_kit
