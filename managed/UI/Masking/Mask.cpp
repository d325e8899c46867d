/*
 * Swaps the material of the graphic beside the mask for one that marks the stencil buffer, and
 * gives the renderer a second material that removes the mark again. ModifyMaterial takes the
 * nesting depth from MaskHierarchy, derives the stencil values from it and gets both materials
 * from StencilMaterialCache. The two are held in m_MaskMaterial and m_RestoreMaterial until they
 * are replaced or the mask is disabled. Enabling and disabling also broadcast to the descendants,
 * because their own stencil depth depends on this mask.
 */
#include "managed/UI/Masking/Mask.h"

#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Serialization.h"
#include "managed/UI/Graphics/Graphic.h"
#include "managed/UI/Masking/MaskHierarchy.h"
#include "managed/UI/Masking/StencilMaterialCache.h"

namespace OrvexEngine
{
using zembla::Ref;

namespace
{
bool Alive(OrvexEngine::Object* object)
{
    return OrvexEngine::Object::op_Implicit(object);
}

// Gives the held material back to the cache and holds the new one.
void Replace(Ref<Material>& held, const Ref<Material>& next)
{
    // Callers build the new material as an argument, so it has been taken from the cache before
    // the old one is given back here. An empty reference as the new value just releases the held
    // one.
    StencilMaterialCache::RemoveStencilMaterial(held);
    held = next;
}
} // namespace

void Mask::Ctor()
{
    m_ShowGraphic = true;
}

Ref<RectTransform> Mask::get_rectTransform()
{
    if (m_RectTransform.IsNull())
        m_RectTransform = Ref<RectTransform>(GetComponent<RectTransform>());
    return m_RectTransform;
}

Ref<Graphic> Mask::get_graphic()
{
    // Only an empty reference triggers the lookup. A graphic destroyed later stays cached, which
    // is why callers test the result with Alive.
    if (m_Graphic.IsNull())
        m_Graphic = Ref<Graphic>(GetComponent<Graphic>());
    return m_Graphic;
}

void Mask::set_showGraphic(bool value)
{
    if (value == m_ShowGraphic)
        return;
    // The flag is stored before the graphic is marked dirty, since ModifyMaterial reads it to
    // choose the color mask.
    m_ShowGraphic = value;
    Ref<Graphic> graphic = get_graphic();
    if (Alive(graphic.Get()))
        graphic->MarkMaterialDirty();
}

bool Mask::AcceptsRaycastAt(Vector2 screenPoint, Ref<Camera> eventCamera)
{
    // A disabled mask filters nothing: it accepts every point, so it does not block raycasts.
    if (!get_isActiveAndEnabled())
        return true;
    return RectTransformUtility::RectangleContainsScreenPoint(get_rectTransform(), screenPoint, eventCamera);
}

Ref<Material> Mask::ModifyMaterial(Ref<Material> baseMaterial)
{
    Ref<Graphic> graphic = get_graphic();
    if (!Alive(graphic.Get()))
        return baseMaterial;
    Ref<Transform> own(get_transform());
    // The count starts at the parent, so this mask is not part of its own depth. A mask with no
    // other mask above it gets 0.
    const int32_t depth = MaskHierarchy::ComputeStencilDepth(own, MaskHierarchy::FindSortingRoot(own));
    if (depth >= kMaxStencilDepth)
    {
        Debug::LogError(
            zembla::String::FromUtf8("Attempting to use a stencil mask with depth > 8; this mask writes no "
                                     "stencil bit and renders with its own material.")
                .AsObject(),
            Ref<OrvexEngine::Object>(get_gameObject()));
        return baseMaterial;
    }
    const int32_t colorMask = m_ShowGraphic ? kColorWriteAll : kColorWriteNone;
    Ref<CanvasRenderer> renderer = graphic->get_canvasRenderer();
    // With no outer mask there are no lower bits to test or preserve: the mask material writes 1
    // unconditionally and the restore material zeroes the stencil.
    if (depth == 0)
    {
        Replace(m_MaskMaterial, StencilMaterialCache::AddStencilMaterial(baseMaterial, 1, kStencilReplace,
                                                                         kCompareAlways, colorMask));
        Replace(m_RestoreMaterial, StencilMaterialCache::AddStencilMaterial(baseMaterial, 1, kStencilZero,
                                                                            kCompareAlways, kColorWriteNone));
    }
    else
    {
        // At depth 2 the bit is 4 and the outer masks own bits 1 and 2. The mask material has
        // reference 7, read mask 3 and write mask 7: it passes where both outer bits are set and
        // writes 7. The restore material has reference 3 with the same masks, so it passes in the
        // same area and writes 3, which drops only bit 4.
        const int32_t bit = 1 << depth;
        Replace(m_MaskMaterial,
                StencilMaterialCache::AddStencilMaterial(baseMaterial, bit | (bit - 1), kStencilReplace,
                                                         kCompareEqual, colorMask, bit - 1, bit | (bit - 1)));
        renderer->set_hasPopInstruction(true);
        Replace(m_RestoreMaterial, StencilMaterialCache::AddStencilMaterial(
                                       baseMaterial, bit - 1, kStencilReplace, kCompareEqual, kColorWriteNone,
                                       bit - 1, bit | (bit - 1)));
    }
    // The pop list has a single slot, and its count is set before slot 0 is filled.
    renderer->set_popMaterialCount(1);
    renderer->SetPopMaterial(m_RestoreMaterial, 0);
    return m_MaskMaterial;
}

void Mask::OnEnable()
{
    Ref<Graphic> graphic = get_graphic();
    if (Alive(graphic.Get()))
    {
        graphic->get_canvasRenderer()->set_hasPopInstruction(true);
        graphic->MarkMaterialDirty();
    }
    // An enabled mask adds a level for everything below it, so descendants have to compute their
    // stencil depth again.
    MaskHierarchy::BroadcastStencilChange(Ref<Component>(this));
}

void Mask::OnDisable()
{
    Ref<Graphic> graphic = get_graphic();
    if (Alive(graphic.Get()))
    {
        graphic->MarkMaterialDirty();
        Ref<CanvasRenderer> renderer = graphic->get_canvasRenderer();
        // The renderer lets go of its pop material before the restore material is returned to the
        // cache below.
        renderer->set_hasPopInstruction(false);
        renderer->set_popMaterialCount(0);
    }
    Replace(m_MaskMaterial, Ref<Material>());
    Replace(m_RestoreMaterial, Ref<Material>());
    MaskHierarchy::BroadcastStencilChange(Ref<Component>(this));
}

namespace
{
zembla::Object* RequiresRectTransform()
{
    return zembla::New<RequiresComponentsAttribute>(Ref<zembla::SystemType>(TypeOf<RectTransform>()))
        .AsObject();
}
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<Mask>& c)
{
    using M = Mask;
    c.Name("OrvexEngine.UI", "Mask").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Attribute<ComponentMenuAttribute>("UI/Mask");
    c.Implements<IRaycastLocationFilter>();
    c.Implements<IMaterialModifier>();
    c.Attribute<RequiresComponentsAttribute>(&RequiresRectTransform);
    c.Attribute<SingleInstanceAttribute>();
    c.Attribute<RunInEditModeAttribute>();
    ZEMBLA_FIELD(c, M, m_RectTransform, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    // This is the only field described as serialized. The others are looked up or built again at
    // run time.
    ZEMBLA_FIELD(c, M, m_ShowGraphic, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, M, m_Graphic, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, M, m_MaskMaterial, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, M, m_RestoreMaterial, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    c.Method<&M::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Method<&M::get_rectTransform>("get_rectTransform", kAccessor);
    c.Method<&M::get_graphic>("get_graphic", kAccessor);
    c.Method<&M::get_showGraphic>("get_showGraphic", kAccessor);
    c.Method<&M::set_showGraphic>("set_showGraphic", kAccessor);
    c.Method<&M::AcceptsRaycastAt>("AcceptsRaycastAt", kVirtual);
    c.Method<&M::ModifyMaterial>("ModifyMaterial", kVirtual);
}
ZEMBLA_REGISTER(Mask);
} // namespace OrvexEngine
