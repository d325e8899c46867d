#pragma once

// The base of every graphic that masks can act on. Under stencil masks it
// renders with a shared test material that passes only inside every mask
// above it (its stencil depth, recomputed lazily when marked stale); under a
// rect mask it takes the rect mask's clip rect and is culled when it lies
// wholly outside, raising `cullStateChanged` when that changes.
//
// Main thread only.

#include "managed/UI/Graphics/Graphic.h"
#include "managed/UI/Masking/MaskInterfaces.h"

namespace OrvexEngine
{
class RectMask2D;

class CullStateChangedEvent final : public ScriptEvent<bool>
{
    ZEMBLA_CLASS(CullStateChangedEvent, ScriptEvent<bool>)
};

class MaskableGraphic : public Graphic, public IMaterialModifier, public IMaskTarget, public IClippable
{
    ZEMBLA_CLASS(MaskableGraphic, Graphic)
public:
    // Stale depth, maskable, the event and the corner scratch made.
    void Ctor();

    // The stencil read mask (and reference) of a test at the depth: the
    // depth's low bits set. The shift count is taken modulo 32, so depth 32
    // gives 0 (no test) rather than an undefined shift.
    static int32_t StencilBitsBelow(int32_t depth);

    bool get_maskable() { return m_Maskable; }
    void set_maskable(bool value);
    zembla::Ref<CullStateChangedEvent> get_cullStateChanged() { return m_CullStateChanged; }
    void set_cullStateChanged(zembla::Ref<CullStateChangedEvent> value) { m_CullStateChanged = value; }

    zembla::Ref<Material> ModifyMaterial(zembla::Ref<Material> baseMaterial) override;
    void RefreshMasking() override;
    void RefreshClipping() override { UpdateParentRectMask(); }
    zembla::Ref<RectTransform> get_rectTransform() override { return Graphic::get_rectTransform(); }
    void UpdateCulling(Rect clipRect, bool validRect) override;
    void ApplyClipRect(Rect clipRect, bool validRect) override;

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;

    // The rect in the space of the graphic's own canvas (world space without one).
    Rect get_canvasSpaceRect();

    bool m_StencilDepthStale;
    zembla::Ref<Material> m_MaskMaterial;
    zembla::Ref<RectMask2D> m_ParentRectMask;
    bool m_Maskable;
    zembla::Ref<CullStateChangedEvent> m_CullStateChanged;
    int32_t m_CachedStencilDepth;
    zembla::Ref<zembla::Array<Vector3>> m_Corners;

private:
    void UpdateParentRectMask();
};
} // namespace OrvexEngine
