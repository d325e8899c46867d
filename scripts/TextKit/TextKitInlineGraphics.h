#pragma once

// Inline sprites of a text: the sprite asset (a sheet texture and its sprite
// records), the manager on the text's object that looks sprites up and owns
// a child graphic, and that child, which draws the sprite quads the manager
// hands its canvas renderer with the sheet as texture.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/List.h"
#include "managed/OrvexEngine/CanvasRenderer.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Mesh.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/UI/Graphics/MaskableGraphic.h"
#include "scripts/TextKit/TextKitFontAsset.h"

#include <cstdint>

namespace text_kit
{
class TextKitBase;
class TextKitInlineGraphicManager;

// A sprite: glyph metrics in sheet pixels, addressed by id or name hash.
class TextKitSprite : public TextKitGlyph
{
    ZEMBLA_CLASS(TextKitSprite, TextKitGlyph)
public:
    void Ctor() { scale = 1.0f; }

    zembla::Ref<zembla::String> name;
    int32_t hashCode;
    OrvexEngine::Vector2 pivot;
    // Drawn at scale x the font's ascender / height, times the text scale.
    float scale;
    zembla::Ref<OrvexEngine::Object> sprite;
};

class TextKitSpriteAsset : public OrvexEngine::ScriptableObject
{
    ZEMBLA_CLASS(TextKitSpriteAsset, OrvexEngine::ScriptableObject)
public:
    using SpriteList = zembla::List<zembla::Ref<TextKitSprite>>;

    void Ctor();
    // Announces the asset as changed.
    void OnValidate();

    zembla::Ref<OrvexEngine::Texture> atlasTexture;
    zembla::Ref<OrvexEngine::Object> m_spareRefA;
    zembla::Ref<SpriteList> spriteRecords;
    zembla::Ref<OrvexEngine::Object> m_spareRefB;
};

class TextKitInlineGraphic : public OrvexEngine::MaskableGraphic
{
    ZEMBLA_CLASS(TextKitInlineGraphic, OrvexEngine::MaskableGraphic)
public:
    void Ctor() { MaskableGraphic::Ctor(); }

    // The sheet, or the canvas UI's white texture without one.
    zembla::Ref<OrvexEngine::Texture> get_drawTexture() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    // Only the manager fills the renderer: no geometry of its own.
    void ApplyGeometry() override {}
    void OnTransformParentChanged() override {}

    zembla::Ref<OrvexEngine::Texture> texture;
    zembla::Ref<TextKitInlineGraphicManager> m_manager;
    zembla::Ref<OrvexEngine::RectTransform> m_cachedRectTransform;
    zembla::Ref<OrvexEngine::RectTransform> m_parentRectTransform;
};

class TextKitInlineGraphicManager : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextKitInlineGraphicManager, OrvexEngine::MonoBehaviour)
public:
    using UIVertex = OrvexEngine::UIVertex;

    void Ctor() {}

    zembla::Ref<TextKitSpriteAsset> get_spriteSet() { return m_spriteSet; }
    void set_spriteSet(zembla::Ref<TextKitSpriteAsset> value) { LoadSpriteSet(value); }
    zembla::Ref<TextKitInlineGraphic> get_childGraphic() { return m_childGraphic; }
    void set_childGraphic(zembla::Ref<TextKitInlineGraphic> value);
    zembla::Ref<OrvexEngine::CanvasRenderer> get_canvasRenderer() { return m_canvasRenderer; }
    zembla::Ref<zembla::Array<UIVertex>> get_quadVertices() { return m_quadVertices; }

    // Warns when the object has no text; makes the child either way.
    void Awake();
    void OnEnable();
    void OnDestroy();

    // The child object with its graphic, stretched over the text's rectangle.
    void CreateGraphicChild();
    // The asset, else the settings' default, else the sprite-asset resource;
    // none keeps no asset. A set-up manager has its text rebuilt.
    void LoadSpriteSet(zembla::Ref<TextKitSpriteAsset> asset);
    // A vertex buffer with room for 4 per sprite: the current one when it is
    // large enough, else a new empty one of the next power of two.
    zembla::Ref<zembla::Array<UIVertex>> ReserveQuads(int32_t spriteCount);
    void SubmitQuads(zembla::Ref<zembla::Array<UIVertex>> vertices) { m_quadVertices = vertices; }
    void FollowParentPivot(float x, float y);
    // Every vertex to zero and the renderer emptied, when there are vertices.
    void ClearQuads();
    // The first 4n vertices to the child's renderer as n quads, then its
    // material and texture.
    void PlaceSprite(zembla::Ref<zembla::Array<UIVertex>> vertices, int32_t spriteCount);
    // Null (with a warning) without an asset or for an index past the list.
    zembla::Ref<TextKitSprite> GetSprite(int32_t index);
    // The first sprite of the hash (or id); -1 for none, with a warning
    // without an asset.
    int32_t SpriteIndexForHash(int32_t hashCode);
    int32_t SpriteIndexForId(int32_t id);

    zembla::Ref<TextKitSpriteAsset> m_spriteSet;
    zembla::Ref<TextKitInlineGraphic> m_childGraphic;
    zembla::Ref<OrvexEngine::CanvasRenderer> m_canvasRenderer;
    zembla::Ref<zembla::Array<UIVertex>> m_quadVertices;
    zembla::Ref<OrvexEngine::RectTransform> m_cachedRectTransform;
    zembla::Ref<TextKitBase> m_textComponent;
    bool m_isInitialized;
    // The mesh the quads are handed over in (run time only).
    zembla::Ref<OrvexEngine::Mesh> m_quadMesh;
};
} // namespace text_kit
