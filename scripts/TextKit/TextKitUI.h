#pragma once

// TextKitUI ("UI/Glyphora Text"): the kit's text as a maskable graphic of a
// canvas. It takes its text area from its rect transform, rebuilds through
// the canvas update registry (a marking queues it once; the stage before
// rendering builds when a change is pending), answers the layout system from
// the measuring passes (no mesh is built for measuring) and, under canvas
// masks, draws with the kit's shared stencil variant of its base material.
//
// Main thread only.

#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/CanvasRenderer.h"
#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/Math/Matrix4x4.h"
#include "managed/UI/Layout/LayoutInterfaces.h"
#include "scripts/TextKit/TextKitBase.h"

namespace text_kit
{
class TextKitUI : public TextKitBase, public OrvexEngine::ILayoutElement
{
    ZEMBLA_CLASS(TextKitUI, TextKitBase)
public:
    using Material = OrvexEngine::Material;

    // The fields to their defaults, then the text base's construction.
    void Ctor();
    // The canvas, the rect transform and canvas renderer (added when
    // missing), the mesh, the settings, the font and style sheet, the code
    // buffer and text info, and the size bounds; a text without a font
    // asset warns and stops there.
    void Awake() override;
    // Registers with the graphic registry, puts a material on the canvas
    // renderer when it has none, and marks vertices and layout dirty.
    void OnEnable() override;
    // Leaves both registries, clears the canvas renderer and re-marks the layout.
    void OnDisable() override;
    // Releases the stencil variant; destroys the instance material and the mesh.
    void OnDestroy() override;
    // A change of the lossy scale rescales the packed glyph scale without a rebuild.
    void LateUpdate();
    void OnDidApplyAnimationProperties() override;
    // The canvas and stencil id again (masking refreshed when the id
    // changed), then the area, clipping and both markings.
    void OnTransformParentChanged() override;
    void OnRectTransformDimensionsChange() override;

    // Queue once (while active) for the graphic rebuild.
    void MarkGeometryDirty() override;
    // Once (while active): the rect transform is marked for a layout rebuild.
    void MarkLayoutDirty() override;
    // Before rendering (stage 3): the pending build; both dirty flags cleared.
    void RebuildForStage(OrvexEngine::CanvasUpdateStage stage) override;
    // The fit bounds, counters and flags of a rebuild, then the build; only
    // when a change is pending. The rebuild flag is cleared after the build,
    // so a change raised during the build is dropped.
    void PrepareForRendering();
    void UpdateMeshNow() override { PrepareForRendering(); }

    // The rect's size less the margins; the corners refreshed.
    void UpdateTextArea() override;
    // The rect transform's four local corners.
    zembla::Ref<zembla::Array<OrvexEngine::Vector3>> GetTextAreaCorners() override;

    // ---- layout element (measuring only while active in the hierarchy) ----
    void MeasurePreferredWidth();
    void MeasurePreferredHeight();
    void CalculateHorizontalInput() override { MeasurePreferredWidth(); }
    void CalculateVerticalInput() override { MeasurePreferredHeight(); }
    float get_minWidth() override { return m_layoutMinWidth; }
    float get_preferredWidth() override { return TextKitBase::get_preferredWidth(); }
    float get_flexibleWidth() override { return m_layoutFlexWidth; }
    float get_minHeight() override { return m_layoutMinHeight; }
    float get_preferredHeight() override { return TextKitBase::get_preferredHeight(); }
    float get_flexibleHeight() override { return m_layoutFlexHeight; }
    int32_t get_layoutPriority() override { return m_layoutRank; }

    // ---- clipping and masking ----
    // The enclosing rect mask looked up again (the maskable graphic's own).
    void RefreshClipping() override;
    // The stencil id of the masks above and the material for it: a shared
    // variant of the base material (kept while its id holds and the base is
    // unchanged), the instance material's stencil setting, or the base.
    void RefreshMasking() override;

    // ---- properties ----
    OrvexEngine::Bounds get_bounds();
    zembla::Ref<OrvexEngine::Mesh> get_mesh() { return m_glyphMesh; }
    zembla::Ref<OrvexEngine::CanvasRenderer> get_uiRenderer() { return m_textCanvasRenderer; }
    zembla::Ref<TextKitInlineGraphicManager> get_inlineGraphics() { return m_inlineSprites; }
    OrvexEngine::Vector4 get_maskInset() { return m_maskInset; }
    void set_maskInset(OrvexEngine::Vector4 value);
    // The canvas renderer's first material.
    zembla::Ref<Material> get_material() override;
    // A different material becomes the shared one and the text is rebuilt.
    void set_material(zembla::Ref<Material> value) override;
    void ReloadFontAsset() { ResolveFontAsset(); }

    // ---- font and materials ----
    // The font asset (when none: the settings' default, then the fallback
    // resource; a warning when still none), its material as the base unless
    // the base draws the font's atlas, the underline glyph, and the material
    // for the stencil id on the canvas renderer.
    void ResolveFontAsset() override;
    // A null material means the base; the stencil variant for the id as in
    // masking, with the given material as its base.
    void ApplySharedMaterial(zembla::Ref<Material> material) override;
    // Logs the change and makes the material the base.
    void ApplyBaseMaterial(zembla::Ref<Material> material) override;
    // 0 on a screen-overlay canvas or for an overlay text, else 4.
    void ApplyDepthMode() override;
    // The stencil variant released; a copy of the material (kept while it
    // is that material) with the stencil setting for the id as the common one.
    void ApplyInstanceMaterial(zembla::Ref<Material> material) override;
    // Face and outline go to the per-object instance, made once from the
    // common material; the width clamped to [0, 1].
    void ApplyFaceColor(OrvexEngine::Color32 color) override;
    void ApplyOutlineColor(OrvexEngine::Color32 color) override;
    void ApplyOutlineWidth(float width) override;
    // 2 when culling, else 0, on the canvas renderer's first material.
    void ApplyCullMode() override;
    // 0 when orthographic, else 0.875.
    void ApplyPerspectiveFilter();
    // With the environment texture set on the common material, its rotation
    // as the environment matrix (kept in m_environmentMatrix).
    void RefreshEnvironmentRotation() { WriteEnvironmentRotation(m_environmentMatrix); }
    // A copy with the keywords and a marked name, never saved.
    zembla::Ref<Material> CopyMaterial(zembla::Ref<Material> source);
    // The mask keywords on a per-object instance (masking noted even when the
    // material has no clip rectangle), and off again with the instance dropped.
    void StartMasking() override;
    void StopMasking() override;
    // The rect's area less the margins, offset by the local position, as the
    // common material's clip rectangle.
    void RefreshMaskRect();
    // The padding of the canvas renderer's first material.
    void RefreshPadding();

    // ---- buffers ----
    int32_t SizeTextBuffers(zembla::Ref<zembla::Array<int32_t>> codes) override;
    // The buffers resized and their mesh given to the canvas renderer.
    void GrowMeshBuffers(int32_t quadCount) override;
    void RescaleGlyphScale(float oldScale, float newScale) override;
    // The canvas renderer shows no mesh, nor the inline graphic any sprite.
    void EmptyMesh() override;
    void BuildTextMesh() override;
    // The sprite record's vertices: texture coordinates over the manager's
    // sprite sheet and the colour of the tint rules.
    void RecordSpriteVertices(OrvexEngine::Color32 vertexColor) override;
    // firstVertex, and the four vertices bottom-left, top-left, top-right,
    // bottom-right into the manager's buffer at vertexIndex.
    void CopySpriteVertices(int32_t characterIndex, int32_t vertexIndex) override;
    // The mesh to the canvas renderer, the laid sprites to the manager's.
    void PresentCanvasMesh() override;

    OrvexEngine::Vector2 m_texCoordOffset;
    float m_texCoordLineOffset;
    OrvexEngine::Vector3 m_lastLossyScale;
    zembla::Ref<zembla::Array<OrvexEngine::Vector3>> m_textAreaCorners;
    zembla::Ref<OrvexEngine::CanvasRenderer> m_textCanvasRenderer;
    zembla::Ref<OrvexEngine::Canvas> m_parentCanvas;
    bool m_isFirstBufferAllocation;
    int32_t m_charBufferInitialLength;
    int32_t m_stencilDepth;
    OrvexEngine::Vector4 m_maskInset;
    OrvexEngine::Matrix4x4 m_environmentMatrix;
    bool m_hasAwoken;

protected:
    bool IsCanvasText() const override { return true; }
    OrvexEngine::Vector2 TextureOffset() const override { return m_texCoordOffset; }
    float TextureLineOffset() const override { return m_texCoordLineOffset; }

private:
    // The material for the stencil id from the given base: the variant kept
    // while its id holds and the base is unchanged, else a new one; the base
    // itself (the variant released) for id 0.
    zembla::Ref<Material> StencilMaterialFor(zembla::Ref<Material> base, int32_t stencilId);
    // The common material on the canvas renderer with its main texture.
    void ShowCommonMaterial();
    // The instance material made current (made from the common one when none).
    void UseInstanceMaterial();
};
} // namespace text_kit
