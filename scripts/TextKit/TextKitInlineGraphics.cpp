/*
 * Gives a text its inline sprites: a manager picks the sprite asset, makes a child object with a
 * graphic, and turns arrays of quad vertices into a mesh on the child's canvas renderer. A lookup
 * by hash or id yields an index, and GetSprite turns that index into a record. For drawing,
 * ReserveQuads hands out a buffer to fill and PlaceSprite sends its quads on; SubmitQuads merely
 * stores an array as the current buffer. The child has to exist before LoadSpriteSet can write the
 * sheet texture into it, so Awake creates it and OnEnable loads the asset. The closing part
 * describes the classes and their fields to the runtime.
 */
#include "scripts/TextKit/TextKitInlineGraphics.h"

#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Resources.h"
#include "managed/OrvexEngine/Serialization.h"
#include "managed/UI/Graphics/VertexHelper.h"
#include "scripts/TextKit/TextKitBase.h"
#include "scripts/TextKit/TextKitRebuildQueue.h"
#include "scripts/TextKit/TextKitResourceNames.h"
#include "scripts/TextKit/TextKitResources.h"
#include "scripts/TextKit/TextKitStyles.h"

namespace text_kit
{
using OrvexEngine::RectTransform;
using OrvexEngine::UIVertex;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using zembla::Array;
using zembla::Ref;
using zembla::String;

namespace
{
constexpr const char* kNoTextWarning =
    "The inline graphics manager needs a text on its object; its sprites have nothing to follow.";
constexpr const char* kNoSpriteAssetWarning = "No sprite asset is assigned to the inline graphics manager.";
constexpr const char* kNoSuchSpriteWarning = "The sprite asset has no sprite of that index.";

void Warn(const char* message, OrvexEngine::Object* context)
{
    OrvexEngine::Debug::LogWarning(Ref<zembla::Object>(String::FromUtf8(message).AsObject()),
                                   Ref<OrvexEngine::Object>(context));
}

Ref<TextKitSpriteAsset> LoadSpriteAssetResource()
{
    return LoadKitResource<TextKitSpriteAsset>(kTextKitSpriteAssetResource);
}

// A reference can be non-null while the engine object behind it is already destroyed, so both
// tests are needed. The null test comes first and keeps a null pointer from reaching the engine's
// check.
bool Alive(OrvexEngine::Object* object)
{
    return object != nullptr && OrvexEngine::Object::op_Implicit(object);
}
} // namespace

// ---- sprite asset ----------------------------------------------------------------

void TextKitSpriteAsset::Ctor()
{
    // A new asset starts with an empty list, not a null one. The manager's lookups still test for
    // null before they read it.
    spriteRecords = zembla::New<SpriteList>();
}

void TextKitSpriteAsset::OnValidate()
{
    TextKitEvents::RaiseAssetChanged(true, Ref<OrvexEngine::Object>(this));
}

// ---- inline graphic --------------------------------------------------------------

Ref<OrvexEngine::Texture> TextKitInlineGraphic::get_drawTexture()
{
    // The white texture is a Texture2D, so it is wrapped again as a plain Texture reference to
    // give both branches one type.
    return texture != nullptr ? texture
                              : Ref<OrvexEngine::Texture>(OrvexEngine::Texture2D::get_whiteTexture().Get());
}

void TextKitInlineGraphic::Awake()
{
    m_manager = Ref<TextKitInlineGraphicManager>(GetComponentInParent<TextKitInlineGraphicManager>());
}

void TextKitInlineGraphic::OnEnable()
{
    if (m_cachedRectTransform == nullptr)
        m_cachedRectTransform = Ref<RectTransform>(GetComponent<RectTransform>());
    // m_manager comes from a search up the hierarchy and can be null here: CreateGraphicChild adds
    // this component before it parents the child. In that case the texture arrives through
    // LoadSpriteSet, which writes it directly.
    if (m_manager != nullptr && m_manager->m_spriteSet != nullptr)
        texture = m_manager->m_spriteSet->atlasTexture;
}

void TextKitInlineGraphic::OnDisable()
{
    MaskableGraphic::OnDisable();
}

void TextKitInlineGraphic::OnRectTransformDimensionsChange()
{
    // Both rectangles are looked up on demand, so this works whether it runs before or after
    // OnEnable. The parent's is kept from the first successful lookup.
    if (m_cachedRectTransform == nullptr)
        m_cachedRectTransform = Ref<RectTransform>(GetComponent<RectTransform>());
    if (m_parentRectTransform == nullptr && get_transform()->get_parent() != nullptr)
        m_parentRectTransform =
            Ref<RectTransform>(get_transform()->get_parent()->GetComponent<RectTransform>());
    if (m_cachedRectTransform == nullptr || m_parentRectTransform == nullptr)
        return;
    const Vector2 own = m_cachedRectTransform->get_pivot();
    const Vector2 parent = m_parentRectTransform->get_pivot();
    // The child's pivot follows the parent's, so that vertices in the text's local space land in
    // the same place. With the parent at (0, 1) and the child at (0.5, 0.5), the child becomes (0,
    // 1); the next call finds them equal and writes nothing.
    if (own.x != parent.x || own.y != parent.y)
        m_cachedRectTransform->set_pivot(parent);
}

// ---- manager ---------------------------------------------------------------------

void TextKitInlineGraphicManager::set_childGraphic(Ref<TextKitInlineGraphic> value)
{
    // Replaces only the graphic reference; the cached rectangle and canvas renderer stay as they
    // are.
    if (m_childGraphic.Get() != value.Get())
        m_childGraphic = value;
}

void TextKitInlineGraphicManager::Awake()
{
    if (GetComponent<TextKitBase>() == nullptr)
        Warn(kNoTextWarning, this);
    CreateGraphicChild();
}

void TextKitInlineGraphicManager::OnEnable()
{
    // CreateGraphicChild fetches the text only when it makes a child. With a stored child it
    // returns early, and this field, which is not stored, is still null here.
    if (m_textComponent == nullptr)
        m_textComponent = Ref<TextKitBase>(GetComponent<TextKitBase>());
    // Passing the current asset back in has two uses: a null one starts the search for a fallback,
    // and a set one has its texture written to the child again.
    LoadSpriteSet(m_spriteSet);
}

void TextKitInlineGraphicManager::OnDestroy()
{
    // The whole child object goes, not just its graphic component. The mesh is an engine object of
    // its own that does not go with the child, so it is destroyed separately, after the renderer
    // that used it.
    if (Alive(m_childGraphic.Get()))
        OrvexEngine::Object::DestroyImmediate(m_childGraphic->get_gameObject());
    if (Alive(m_quadMesh.Get()))
        OrvexEngine::Object::DestroyImmediate(m_quadMesh.Get());
}

void TextKitInlineGraphicManager::CreateGraphicChild()
{
    // A living child, including one restored from the stored field, is kept, so repeated calls
    // never add a second one.
    if (Alive(m_childGraphic.Get()))
        return;
    OrvexEngine::GameObject* child = OrvexEngine::GameObject::New(kTextKitInlineGraphicName);
    m_childGraphic = Ref<TextKitInlineGraphic>(child->AddComponent<TextKitInlineGraphic>());
    m_cachedRectTransform = Ref<RectTransform>(child->GetComponent<RectTransform>());
    m_canvasRenderer = Ref<OrvexEngine::CanvasRenderer>(child->GetComponent<OrvexEngine::CanvasRenderer>());
    if (m_cachedRectTransform != nullptr)
    {
        // Parenting comes first because the anchors below are relative to the parent. The false
        // argument keeps the local values instead of preserving the world position.
        m_cachedRectTransform->SetParent(get_transform(), false);
        m_cachedRectTransform->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
        m_cachedRectTransform->set_anchoredPosition3D(Vector3(0.0f, 0.0f, 0.0f));
        // The size delta is added to the span of the anchors. With zero here and anchors from (0,
        // 0) to (1, 1), a 200 x 50 text gets a 200 x 50 child, which follows later size changes.
        m_cachedRectTransform->set_sizeDelta(Vector2(0.0f, 0.0f));
        m_cachedRectTransform->set_anchorMin(Vector2(0.0f, 0.0f));
        m_cachedRectTransform->set_anchorMax(Vector2(1.0f, 1.0f));
    }
    m_textComponent = Ref<TextKitBase>(GetComponent<TextKitBase>());
}

void TextKitInlineGraphicManager::LoadSpriteSet(Ref<TextKitSpriteAsset> asset)
{
    if (asset == nullptr)
    {
        asset = TextKitSettings::DefaultSpriteSet();
        if (asset == nullptr)
            asset = LoadSpriteAssetResource();
        // With no asset found anywhere, m_spriteSet and the child's texture stay as they were.
        if (asset == nullptr)
            return;
    }
    m_spriteSet = asset;
    if (Alive(m_childGraphic.Get()))
        m_childGraphic->texture = asset->atlasTexture;
    // Sprites already laid out came from the previous asset, so the text must be laid out again
    // and not just redrawn with another texture.
    if (m_textComponent != nullptr && m_isInitialized)
    {
        m_textComponent->set_needsRebuild(true);
        m_textComponent->MarkGeometryDirty();
    }
}

Ref<Array<UIVertex>> TextKitInlineGraphicManager::ReserveQuads(int32_t spriteCount)
{
    // A child destroyed behind the manager's back is made again, with the
    // components it held.
    if (!Alive(m_childGraphic.Get()))
    {
        CreateGraphicChild();
        // The new graphic has no texture yet; loading the current asset again supplies it.
        LoadSpriteSet(m_spriteSet);
    }
    if (m_quadVertices == nullptr)
        m_quadVertices = Array<UIVertex>::New(4);
    const int32_t needed = 4 * spriteCount;
    // For 3 sprites, 12 vertices are needed, so a buffer of 4 is replaced by one of 16, which then
    // also serves 4 sprites. Old contents are not copied over, so callers must refill the buffer
    // after reserving. The array returned is the manager's own, the one ClearQuads wipes.
    if (m_quadVertices->Length() < needed)
        m_quadVertices = Array<UIVertex>::New(OrvexEngine::Mathf::NextPowerOfTwo(needed));
    return m_quadVertices;
}

void TextKitInlineGraphicManager::FollowParentPivot(float x, float y)
{
    // The cached rectangle is not stored, so with a restored child it starts out null and is
    // fetched here.
    if (!Alive(m_cachedRectTransform.Get()) && Alive(m_childGraphic.Get()))
        m_cachedRectTransform = Ref<RectTransform>(m_childGraphic->GetComponent<RectTransform>());
    if (Alive(m_cachedRectTransform.Get()))
        m_cachedRectTransform->set_pivot(Vector2(x, y));
}

void TextKitInlineGraphicManager::ClearQuads()
{
    if (m_quadVertices == nullptr || m_quadVertices->Length() == 0)
        return;
    for (int32_t i = 0; i < m_quadVertices->Length(); ++i)
        (*m_quadVertices)[i] = UIVertex{};
    // Zeroing the array does not touch the mesh already handed to the renderer, so the renderer
    // has to be cleared as well. The array keeps its length for reuse.
    if (Alive(m_canvasRenderer.Get()))
        m_canvasRenderer->Clear();
}

void TextKitInlineGraphicManager::PlaceSprite(Ref<Array<UIVertex>> vertices, int32_t spriteCount)
{
    if (!Alive(m_canvasRenderer.Get()) && Alive(m_childGraphic.Get()))
        m_canvasRenderer =
            Ref<OrvexEngine::CanvasRenderer>(m_childGraphic->GetComponent<OrvexEngine::CanvasRenderer>());
    if (!Alive(m_canvasRenderer.Get()) || vertices == nullptr)
        return;
    // Limits the count to whole quads present in the array: 5 sprites with 16 vertices give 4
    // quads, and a negative count gives 0. Zero quads still send an empty mesh, which replaces the
    // previous drawing.
    const int32_t quads = std::max(0, std::min(spriteCount, vertices->Length() / 4));
    Ref<OrvexEngine::VertexHelper> helper = zembla::New<OrvexEngine::VertexHelper>();
    for (int32_t q = 0; q < quads; ++q)
    {
        for (int32_t k = 0; k < 4; ++k)
            helper->AddVertex((*vertices)[4 * q + k]);
        // Two triangles share the diagonal between corners 0 and 2. For q = 1 they are 4, 5, 6 and
        // 6, 7, 4.
        helper->AddTriangle(4 * q, 4 * q + 1, 4 * q + 2);
        helper->AddTriangle(4 * q + 2, 4 * q + 3, 4 * q);
    }
    // One mesh is kept and refilled on each call, so redrawing does not pile up engine objects.
    if (m_quadMesh == nullptr)
        m_quadMesh = zembla::New<OrvexEngine::Mesh>();
    helper->FillMesh(m_quadMesh);
    // The helper's streams may be released only once FillMesh has read them.
    helper->ReleaseStreams();
    m_canvasRenderer->SetMesh(m_quadMesh);
    // SetMesh brings geometry alone; the material and the sheet texture come from the graphic.
    if (Alive(m_childGraphic.Get()))
        m_childGraphic->ApplyMaterial();
}

Ref<TextKitSprite> TextKitInlineGraphicManager::GetSprite(int32_t index)
{
    if (m_spriteSet == nullptr || m_spriteSet->spriteRecords == nullptr)
    {
        Warn(kNoSpriteAssetWarning, this);
        return nullptr;
    }
    // A -1 from a failed lookup may be passed straight in: it fails this test and ends in the
    // warning and null.
    if (index >= 0 && index < m_spriteSet->spriteRecords->get_Count())
        return m_spriteSet->spriteRecords->get_Item(index);
    Warn(kNoSuchSpriteWarning, this);
    return nullptr;
}

int32_t TextKitInlineGraphicManager::SpriteIndexForHash(int32_t hashCode)
{
    if (m_spriteSet == nullptr || m_spriteSet->spriteRecords == nullptr)
    {
        Warn(kNoSpriteAssetWarning, this);
        return -1;
    }
    // A linear scan in list order, so the earliest of several equal hashes wins. Null entries are
    // skipped but still counted, which keeps the result valid for GetSprite: with a null entry
    // first and a match second, the result is 1. No match is silent.
    for (int32_t i = 0; i < m_spriteSet->spriteRecords->get_Count(); ++i)
    {
        Ref<TextKitSprite> sprite = m_spriteSet->spriteRecords->get_Item(i);
        if (sprite != nullptr && sprite->hashCode == hashCode)
            return i;
    }
    return -1;
}

int32_t TextKitInlineGraphicManager::SpriteIndexForId(int32_t id)
{
    if (m_spriteSet == nullptr || m_spriteSet->spriteRecords == nullptr)
    {
        Warn(kNoSpriteAssetWarning, this);
        return -1;
    }
    // The same scan by id. An id is not a list position: a sprite with id 40 in the third place
    // gives 2.
    for (int32_t i = 0; i < m_spriteSet->spriteRecords->get_Count(); ++i)
    {
        Ref<TextKitSprite> sprite = m_spriteSet->spriteRecords->get_Item(i);
        if (sprite != nullptr && sprite->id == id)
            return i;
    }
    return -1;
}

// ---- description ---------------------------------------------------------------

namespace
{
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
// Private fields described with kStored also carry SerializeField, which is what gets them saved;
// kRunTime fields are marked as not serialized.
constexpr uint32_t kStored = zembla::kFieldAttrPrivate;
constexpr uint32_t kRunTime = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
constexpr uint32_t kMethod = zembla::kMethodAttrPublic;
constexpr uint32_t kMessage = zembla::kMethodAttrPrivate;
} // namespace

// Lists only the fields this class declares itself; id, for one, is inherited from TextKitGlyph.
void ZemblaDescribe(zembla::ClassBuilder<TextKitSprite>& c)
{
    using S = TextKitSprite;
    c.Name("", "TextKitSprite")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, S, name, kPublic);
    ZEMBLA_FIELD(c, S, hashCode, kPublic);
    ZEMBLA_FIELD(c, S, pivot, kPublic);
    ZEMBLA_FIELD(c, S, scale, kPublic);
    ZEMBLA_FIELD(c, S, sprite, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitSpriteAsset>& c)
{
    using A = TextKitSpriteAsset;
    c.Name("", "TextKitSpriteAsset")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, A, atlasTexture, kPublic);
    ZEMBLA_FIELD(c, A, m_spareRefA, kStored).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, A, spriteRecords, kPublic);
    ZEMBLA_FIELD(c, A, m_spareRefB, kStored).Attribute<OrvexEngine::SerializeField>();
    c.Method<&A::OnValidate>("OnValidate", kMessage);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitInlineGraphic>& c)
{
    using G = TextKitInlineGraphic;
    c.Name("", "TextKitInlineGraphic").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, G, texture, kPublic);
    ZEMBLA_FIELD(c, G, m_manager, kRunTime);
    ZEMBLA_FIELD(c, G, m_cachedRectTransform, kRunTime);
    ZEMBLA_FIELD(c, G, m_parentRectTransform, kRunTime);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitInlineGraphicManager>& c)
{
    using M = TextKitInlineGraphicManager;
    c.Name("", "TextKitInlineGraphicManager").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // The asset, the child and its renderer are stored, so a saved child is found again instead of
    // duplicated. The buffers, caches and mesh below are rebuilt at run time.
    ZEMBLA_FIELD(c, M, m_spriteSet, kStored).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, M, m_childGraphic, kStored).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, M, m_canvasRenderer, kStored).Attribute<OrvexEngine::SerializeField>();
    ZEMBLA_FIELD(c, M, m_quadVertices, kRunTime);
    ZEMBLA_FIELD(c, M, m_cachedRectTransform, kRunTime);
    ZEMBLA_FIELD(c, M, m_textComponent, kRunTime);
    ZEMBLA_FIELD(c, M, m_isInitialized, kRunTime);
    ZEMBLA_FIELD(c, M, m_quadMesh, kRunTime);
    // The engine finds messages by these strings, so renaming a method in C++ must leave its
    // string unchanged.
    c.Method<&M::Awake>("Awake", kMessage);
    c.Method<&M::OnEnable>("OnEnable", kMessage);
    c.Method<&M::OnDestroy>("OnDestroy", kMessage);
    c.Method<&M::CreateGraphicChild>("CreateGraphicChild", kMethod);
    c.Method<&M::LoadSpriteSet>("LoadSpriteSet", kMethod);
    c.Method<&M::ReserveQuads>("ReserveQuads", kMethod);
    c.Method<&M::SubmitQuads>("SubmitQuads", kMethod);
    c.Method<&M::FollowParentPivot>("FollowParentPivot", kMethod);
    c.Method<&M::ClearQuads>("ClearQuads", kMethod);
    c.Method<&M::PlaceSprite>("PlaceSprite", kMethod);
    c.Method<&M::GetSprite>("GetSprite", kMethod);
    c.Method<&M::SpriteIndexForHash>("SpriteIndexForHash", kMethod);
    c.Method<&M::SpriteIndexForId>("SpriteIndexForId", kMethod);
}

ZEMBLA_REGISTER(TextKitSprite);
ZEMBLA_REGISTER(TextKitSpriteAsset);
ZEMBLA_REGISTER(TextKitInlineGraphic);
ZEMBLA_REGISTER(TextKitInlineGraphicManager);
} // namespace text_kit
