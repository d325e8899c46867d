/*
 * Implements how a graphic follows the masks above it. Hierarchy, canvas and enable changes mark
 * the cached stencil depth stale, look up the parent rect mask again and mark the material dirty.
 * The depth is recomputed only when ModifyMaterial next runs and finds it stale. Rect masks work
 * the other way: the graphic adds itself to the nearest one as a clip target, and that mask then
 * pushes its clip rect and cull test through ApplyClipRect and UpdateCulling. The held mask
 * material and the rect mask registration both have to be given back on disable.
 */
#include "managed/UI/Graphics/MaskableGraphic.h"

#include "managed/OrvexEngine/Serialization.h"
#include "managed/UI/Masking/Mask.h"
#include "managed/UI/Masking/MaskHierarchy.h"
#include "managed/UI/Masking/RectMask2D.h"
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

// Strict: rects that only touch do not overlap.
bool Overlaps(const Rect& a, const Rect& b)
{
    // With a spanning 0 to 10 and b 10 to 20 on x, b.x < a.x + a.width is 10 < 10, so the result
    // is false.
    return b.x + b.width > a.x && b.x < a.x + a.width && b.y + b.height > a.y && b.y < a.y + a.height;
}
} // namespace

void MaskableGraphic::Ctor()
{
    Graphic::Ctor();
    // m_CachedStencilDepth needs no starting value, because this flag makes ModifyMaterial compute
    // it before the first use.
    m_StencilDepthStale = true;
    m_Maskable = true;
    m_CullStateChanged = zembla::New<CullStateChangedEvent>();
    // One slot per rect corner, reused by each get_canvasSpaceRect call so that culling does not
    // allocate.
    m_Corners = zembla::Array<Vector3>::New(4);
}

// Depth 1 gives 1, depth 3 gives 7 and depth 0 gives 0. The unsigned shift also keeps depth 31
// defined, giving 0x7FFFFFFF.
int32_t MaskableGraphic::StencilBitsBelow(int32_t depth)
{
    const uint32_t shift = static_cast<uint32_t>(depth) & 31u;
    return static_cast<int32_t>((1u << shift) - 1u);
}

void MaskableGraphic::set_maskable(bool value)
{
    if (value == m_Maskable)
        return;
    m_Maskable = value;
    m_StencilDepthStale = true;
    MarkMaterialDirty();
}

// Returns the base material unchanged at depth 0, otherwise a variant whose stencil test must
// equal all the bits below the depth. At depth 2, reference and read mask are both 3, so a pixel
// passes only where both low bits are set.
Ref<Material> MaskableGraphic::ModifyMaterial(Ref<Material> baseMaterial)
{
    if (m_StencilDepthStale)
    {
        Ref<Transform> own(get_transform());
        Ref<Transform> root = MaskHierarchy::FindSortingRoot(own);
        // A graphic that is not maskable counts as depth 0, so it takes the base material and
        // ignores the masks above it.
        m_CachedStencilDepth = m_Maskable ? MaskHierarchy::ComputeStencilDepth(own, root) : 0;
        m_StencilDepthStale = false;
    }
    // A graphic beside a mask gets its stencil write from the mask instead.
    if (m_CachedStencilDepth > 0 && GetComponent<Mask>() == nullptr)
    {
        const int32_t bits = StencilBitsBelow(m_CachedStencilDepth);
        Ref<Material> test = StencilMaterialCache::AddStencilMaterial(baseMaterial, bits, kStencilKeep,
                                                                      kCompareEqual, kColorWriteAll, bits, 0);
        // The old material is handed back only after the new one has been obtained, so when both
        // requests match, the shared entry is still held in between.
        StencilMaterialCache::RemoveStencilMaterial(m_MaskMaterial);
        m_MaskMaterial = test;
        return m_MaskMaterial;
    }
    return baseMaterial;
}

void MaskableGraphic::RefreshMasking()
{
    m_StencilDepthStale = true;
    MarkMaterialDirty();
}

Rect MaskableGraphic::get_canvasSpaceRect()
{
    // Overwrites the scratch array, so the corners of an earlier call do not survive this one.
    get_rectTransform()->GetWorldCorners(m_Corners);
    Vector3* corners = m_Corners->Data();
    Ref<Canvas> canvas = get_canvas();
    if (Alive(canvas.Get()))
    {
        Transform* canvasTransform = canvas->get_transform();
        for (int32_t i = 0; i < 4; ++i)
            corners[i] = canvasTransform->InverseTransformPoint(corners[i]);
    }
    // Corners 0 and 2 are diagonal opposites, so their difference gives the width and height.
    return Rect(corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y);
}

// An invalid clip rect culls the graphic outright, without an overlap test. The event and the
// geometry rebuild follow only when the cull flag flips.
void MaskableGraphic::UpdateCulling(Rect clipRect, bool validRect)
{
    Ref<CanvasRenderer> renderer = get_canvasRenderer();
    // A renderer that has not moved keeps its present cull state, whatever the arguments are.
    if (!renderer->get_hasMoved())
        return;
    const bool cull = !validRect || !Overlaps(get_canvasSpaceRect(), clipRect);
    const bool wasCulled = renderer->get_cull();
    renderer->set_cull(cull);
    if (cull == wasCulled)
        return;
    m_CullStateChanged->Invoke(cull);
    MarkGeometryDirty();
}

void MaskableGraphic::ApplyClipRect(Rect clipRect, bool validRect)
{
    if (validRect)
        get_canvasRenderer()->EnableRectClipping(clipRect);
    else
        get_canvasRenderer()->DisableRectClipping();
}

// Moves the registration from the old rect mask to the current one. While the graphic is inactive
// or not maskable, newParent stays null, so this only unregisters.
void MaskableGraphic::UpdateParentRectMask()
{
    Ref<RectMask2D> newParent;
    if (m_Maskable && IsActive())
        newParent = MaskHierarchy::FindParentRectMask(Ref<IClippable>::FromObject(this));
    // Unregisters only on a real change, and only from a mask that still exists.
    if (newParent.Get() != m_ParentRectMask.Get() && Alive(m_ParentRectMask.Get()))
        m_ParentRectMask->RemoveClipTarget(Ref<IClippable>::FromObject(this));
    // Also when it is the same one: it sends its clip rect and cull again.
    if (Alive(newParent.Get()))
        newParent->AddClipTarget(Ref<IClippable>::FromObject(this));
    m_ParentRectMask = newParent;
}

void MaskableGraphic::OnEnable()
{
    Graphic::OnEnable();
    m_StencilDepthStale = true;
    UpdateParentRectMask();
    MarkMaterialDirty();
}

void MaskableGraphic::OnDisable()
{
    Graphic::OnDisable();
    m_StencilDepthStale = true;
    MarkMaterialDirty();
    // Runs after the base has disabled, so that the IsActive check inside can see the new state
    // and leave the rect mask.
    UpdateParentRectMask();
    StencilMaterialCache::RemoveStencilMaterial(m_MaskMaterial);
    // Forgotten once handed back, so a later ModifyMaterial does not return the same material
    // twice.
    m_MaskMaterial = Ref<Material>();
}

void MaskableGraphic::OnTransformParentChanged()
{
    Graphic::OnTransformParentChanged();
    m_StencilDepthStale = true;
    UpdateParentRectMask();
    MarkMaterialDirty();
}

void MaskableGraphic::OnCanvasHierarchyChanged()
{
    Graphic::OnCanvasHierarchyChanged();
    m_StencilDepthStale = true;
    UpdateParentRectMask();
    MarkMaterialDirty();
}

void ZemblaDescribe(zembla::ClassBuilder<CullStateChangedEvent>& c)
{
    c.Name("OrvexEngine.UI", "CullStateChangedEvent")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    // The type system sees the event as nested in MaskableGraphic, although C++ declares it at
    // namespace level.
    c.DeclaringClass<MaskableGraphic>();
}
ZEMBLA_REGISTER(CullStateChangedEvent);

void ZemblaDescribe(zembla::ClassBuilder<MaskableGraphic>& c)
{
    using G = MaskableGraphic;
    c.Name("OrvexEngine.UI", "MaskableGraphic")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract);
    c.Implements<IMaterialModifier>();
    c.Implements<IMaskTarget>();
    c.Implements<IClippable>();
    // Runtime state that is not saved; the stale flag makes the depth come from the current
    // hierarchy rather than from stored data.
    constexpr uint32_t kTransient = zembla::kFieldAttrFamily | zembla::kFieldAttrNotSerialized;
    ZEMBLA_FIELD(c, G, m_StencilDepthStale, kTransient);
    ZEMBLA_FIELD(c, G, m_MaskMaterial, kTransient);
    ZEMBLA_FIELD(c, G, m_ParentRectMask, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, G, m_Maskable, kTransient);
    // The field is private, so the attribute is what gets the event's listeners saved.
    ZEMBLA_FIELD(c, G, m_CullStateChanged, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, G, m_CachedStencilDepth, kTransient);
    ZEMBLA_FIELD(c, G, m_Corners,
                 zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized | zembla::kFieldAttrInitOnly);
    c.Method<&G::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Method<&G::get_maskable>("get_maskable", kAccessor);
    c.Method<&G::set_maskable>("set_maskable", kAccessor);
    c.Method<&G::get_cullStateChanged>("get_cullStateChanged", kAccessor);
    c.Method<&G::set_cullStateChanged>("set_cullStateChanged", kAccessor);
    c.Method<&G::ModifyMaterial>("ModifyMaterial", kVirtual);
    c.Method<&G::RefreshMasking>("RefreshMasking", kVirtual);
    c.Method<&G::RefreshClipping>("RefreshClipping", kVirtual);
    c.Method<&G::UpdateCulling>("UpdateCulling", kVirtual);
    c.Method<&G::ApplyClipRect>("ApplyClipRect", kVirtual);
}
ZEMBLA_REGISTER(MaskableGraphic);
} // namespace OrvexEngine
