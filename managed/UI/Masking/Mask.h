#pragma once

// Turns the graphic on its object into a stencil writer: the graphic draws
// with a material that writes this mask's stencil bit (one bit per nesting
// level, eight levels), and its renderer's pop instruction draws the restore
// material after the children, undoing the write. With `showGraphic` false
// the graphic only writes the stencil. Raycasts outside the mask's rect do
// not reach what is below it.
//
// Main thread only.

#include "managed/OrvexEngine/RectTransform.h"
#include "managed/UI/Graphics/RaycastLocationFilter.h"
#include "managed/UI/Masking/MaskInterfaces.h"
#include "managed/UI/UIBehaviour.h"

namespace OrvexEngine
{
class Graphic;

class Mask : public UIBehaviour, public IRaycastLocationFilter, public IMaterialModifier
{
    ZEMBLA_CLASS(Mask, UIBehaviour)
public:
    // The mask's graphic is shown.
    void Ctor();

    // The deepest nesting that still owns a stencil bit is 7.
    static constexpr int32_t kMaxStencilDepth = 8;

    zembla::Ref<RectTransform> get_rectTransform();
    // Looked up again while none has been found.
    zembla::Ref<Graphic> get_graphic();
    bool get_showGraphic() { return m_ShowGraphic; }
    void set_showGraphic(bool value);

    bool AcceptsRaycastAt(Vector2 screenPoint, zembla::Ref<Camera> eventCamera) override;
    zembla::Ref<Material> ModifyMaterial(zembla::Ref<Material> baseMaterial) override;
    void OnEnable() override;
    void OnDisable() override;

    zembla::Ref<RectTransform> m_RectTransform;
    bool m_ShowGraphic;
    zembla::Ref<Graphic> m_Graphic;
    zembla::Ref<Material> m_MaskMaterial;
    zembla::Ref<Material> m_RestoreMaterial;
};
} // namespace OrvexEngine
