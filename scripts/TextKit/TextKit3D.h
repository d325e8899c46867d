#pragma once

// TextKit3D ("Mesh/Glyphora"): the kit's text drawn as a mesh in the 3D
// scene. Changes never rebuild at once: marking the geometry dirty queues the
// text once in the kit's rebuild queue, which rebuilds it before a camera
// renders; any number of changes in one frame cost one build. It hosts the
// buffer routines of the mesh generation: sizing the character records and
// vertex buffers before a build (the first vertex growth after Awake exact,
// later ones by the kit's growth rule), growing the buffers, rescaling the
// packed glyph scale and emptying the mesh.
//
// Main thread only.

#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/Math/Matrix4x4.h"
#include "managed/OrvexEngine/Renderer.h"
#include "scripts/TextKit/TextKitBase.h"
#include "scripts/TextKit/TextKitContainer.h"

namespace text_kit
{
class TextKit3D : public TextKitBase
{
    ZEMBLA_CLASS(TextKit3D, TextKitBase)
public:
    // The fields to their defaults, then the text base's construction.
    void Ctor();
    // The container, a mesh renderer and a mesh filter (added when missing),
    // the mesh (made when missing, on the mesh filter), the font and material, the code buffer, the text info
    // and the size bounds; a text without a font asset warns and stops there.
    void Awake() override;
    // Gives the mesh filter the mesh when it has none and queues a rebuild.
    void OnEnable() override;
    // Leaves the rebuild queues.
    void OnDisable() override;
    // Destroys the mesh and leaves the rebuild queues.
    void OnDestroy() override;
    // A change of the lossy scale rescales the packed glyph scale without a
    // rebuild (not from a z scale of 0, nor with a change pending).
    void LateUpdate();
    // An animated property: rebuild, and the clip rectangle again.
    void OnDidApplyAnimationProperties() override;
    void OnTransformParentChanged() override;
    // The text area again from the container, then a rebuild.
    void OnRectTransformDimensionsChange() override;

    zembla::Ref<OrvexEngine::Mesh> get_mesh() { return m_glyphMesh; }
    // The mesh's local bounds; all zero without a mesh.
    OrvexEngine::Bounds get_bounds();
    // Builds at once when a change is pending.
    void UpdateMeshNow() override;
    // Queues the text once for the geometry rebuild (while active).
    void MarkGeometryDirty() override;
    void MarkLayoutDirty() override;
    // The queue's rebuild: before rendering (stage 3) the pending build.
    void RebuildForStage(OrvexEngine::CanvasUpdateStage stage) override;
    // The size bounds, counters and flags of a rebuild, then the build; only
    // when a change is pending.
    void PrepareForRendering();
    // The text area from the container's size less its margins.
    void UpdateTextArea() override;
    // The container's four local corners.
    zembla::Ref<zembla::Array<OrvexEngine::Vector3>> GetTextAreaCorners() override;
    // Layout passes that measure without uploading (only while active in the
    // hierarchy, and only when the size may have changed).
    void MeasurePreferredWidth();
    void MeasurePreferredHeight();
    // ---- materials and masking ----
    // The font asset (when none: the settings' default, then the fallback
    // resource; a warning when still none), its material on the renderer
    // unless the current one draws the font's atlas, the padding, the
    // underline glyph (a warning when missing, unless the settings silence
    // it) and the caches.
    void ResolveFontAsset() override;
    void ApplySharedMaterial(zembla::Ref<OrvexEngine::Material> material) override;
    void ApplyInstanceMaterial(zembla::Ref<OrvexEngine::Material> material) override;
    // Face and outline go to a per-object material; the width clamped to [0, 1].
    void ApplyFaceColor(OrvexEngine::Color32 color) override;
    void ApplyOutlineColor(OrvexEngine::Color32 color) override;
    void ApplyOutlineWidth(float width) override;
    // Depth test 8 on top (render queue 4000), else 4; cull 2 when culling.
    void ApplyDepthMode() override;
    void ApplyCullMode() override;
    // 0 when orthographic, else 0.875, on the shared material.
    void ApplyPerspectiveFilter();
    // With an environment texture on the shared material: its rotation
    // (Euler degrees) as the environment matrix.
    void RefreshEnvironmentRotation();
    // The shared material's copy, with its keywords and a marked name, as
    // the instance material.
    void CopyMaterial();
    // Mode 2 soft, 1 hard, 0 none on the shared material's mask keywords;
    // any other mode changes nothing. The forms with a rectangle write it.
    void ApplyMaskMode(int32_t mode);
    void ApplyMaskMode(int32_t mode, OrvexEngine::Vector4 clipRect);
    void ApplyMaskMode(int32_t mode, OrvexEngine::Vector4 clipRect, float softnessX, float softnessY);
    void ApplyMaskRect(OrvexEngine::Vector4 clipRect);
    void ApplyMaskRect(OrvexEngine::Vector4 clipRect, float softnessX, float softnessY);
    void StartMasking() override;
    void StopMasking() override;
    // While masking: the container's rectangle less its margins, with the
    // material's softness limited by the margins, on the instance material.
    void RefreshMaskRect();
    int32_t get_maskMode() { return m_maskMode; }
    void set_maskMode(int32_t value);
    // The renderer's shared material (the shared one kept without a renderer).
    zembla::Ref<OrvexEngine::Material> get_material() override;
    // A different material becomes the shared one and the text is rebuilt.
    void set_material(zembla::Ref<OrvexEngine::Material> value) override;
    // The font asset resolved again (ResolveFontAsset).
    void ReloadFontAsset() { ResolveFontAsset(); }
    // The padding of all the renderer's shared materials (with the extra
    // padding and bold flags), and a rebuild raised.
    void RefreshPadding();

    // The renderer's sorting layer and order (0, and nothing set, without one).
    int32_t get_sortingLayerID();
    void set_sortingLayerID(int32_t value);
    int32_t get_sortingOrder();
    void set_sortingOrder(int32_t value);
    // Obsolete: the line length of an older layout model; setting it only logs.
    float get_legacyLineLength() { return m_legacyLineLength; }
    void set_legacyLineLength(float value);
    int32_t get_legacyLineSetting() { return m_legacyLineSetting; }

    // The clip rectangle (centre x, y, half width, half height) of a w × h
    // area at a pivot with margins (left, top, right, bottom), and the
    // softness the margins leave of the material's.
    struct MaskArea
    {
        OrvexEngine::Vector4 clipRect;
        float softnessX;
        float softnessY;
    };
    static MaskArea ComputeMaskArea(OrvexEngine::Vector4 margins, float width, float height,
                                    OrvexEngine::Vector2 pivot, float softnessX, float softnessY);

    zembla::Ref<TextKitContainer> get_container();
    // The text's renderer, fetched from the game object when there is none.
    zembla::Ref<OrvexEngine::Renderer> get_meshRenderer();
    bool get_autoFitContainer() { return m_autoFitContainer; }
    // On: queued once for the layout stage, where a default-sized container
    // takes the preferred size.
    void set_autoFitContainer(bool value);

    int32_t SizeTextBuffers(zembla::Ref<zembla::Array<int32_t>> codes) override;
    void GrowMeshBuffers(int32_t quadCount) override;
    // Every packed second coordinate's scale from oldScale to newScale,
    // uploaded as the mesh's second texture coordinates.
    void RescaleGlyphScale(float oldScale, float newScale) override;
    void EmptyMesh() override;
    void BuildTextMesh() override;

    OrvexEngine::Vector2 m_texCoordOffset;
    float m_texCoordLineOffset;
    bool m_rightToLeft;
    OrvexEngine::Vector3 m_lastLossyScale;
    // Found or added in Awake.
    zembla::Ref<OrvexEngine::Renderer> m_meshRenderer;
    zembla::Ref<OrvexEngine::MeshFilter> m_textMeshFilter;
    bool m_isFirstBufferAllocation;
    int32_t m_charBufferInitialLength;
    OrvexEngine::Bounds m_meshBoundsTemplate;
    bool m_maskRectDirty;
    int32_t m_maskMode;
    OrvexEngine::Matrix4x4 m_environmentMatrix;
    zembla::Ref<TextKitContainer> m_container;
    float m_legacyLineLength;
    int32_t m_legacyLineSetting;
    bool m_autoFitContainer;
    bool m_savedAutoSizing;
    // The per-object material masking made; destroyed with the component.
    zembla::Ref<OrvexEngine::Material> m_maskingMaterial;

protected:
    OrvexEngine::Renderer* FindRenderer();
    // The renderer's own material, or the instance copy without a renderer.
    zembla::Ref<OrvexEngine::Material> PerObjectMaterial();
    bool IsRightToLeft() const override { return m_rightToLeft; }
    float SecondCoordinateScale() override;
    OrvexEngine::Vector2 TextureOffset() const override { return m_texCoordOffset; }
    float TextureLineOffset() const override { return m_texCoordLineOffset; }
    bool ContainerHasDefaultSize() override;
};
} // namespace text_kit
