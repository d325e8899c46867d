/*
 * Draws a UI element as a coloured quad and keeps its canvas renderer in step with its state.
 * Setters and behaviour messages only mark layout, geometry or material dirty and queue the
 * element; RebuildForStage later does the flagged work through ApplyGeometry and ApplyMaterial.
 * The enable, parent and canvas messages keep the cached canvas and the GraphicRegistry entry in
 * agreement, so an entry must be removed under the old canvas before the new one is used. The work
 * mesh and vertex helper are static and shared between graphics, so their contents last only until
 * the next graphic is built.
 */
#include "managed/UI/Graphics/Graphic.h"

#include "managed/OrvexEngine/Serialization.h"
#include "managed/OrvexEngine/Attributes.h"
#include "Platform/Zembla/corlib/Delegate.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/GameObjectActivity.h"
#include "managed/UI/Graphics/CanvasUpdateRegistry.h"
#include "managed/UI/Graphics/GraphicRegistry.h"
#include "managed/UI/Graphics/RaycastLocationFilter.h"
#include "managed/UI/Layout/LayoutRebuilder.h"
#include "managed/UI/Masking/MaskInterfaces.h"
#include "managed/UI/UIObjectPool.h"

#include <typeinfo>
#include <unordered_map>

namespace OrvexEngine
{
using zembla::Ref;
using ComponentListPool = UIListPool<Ref<Component>>;

Ref<Material> Graphic::s_SharedDefaultMaterial;
// Fetched by OnEnable; until a graphic has been enabled, get_drawTexture returns null.
Ref<Texture2D> Graphic::s_SharedWhiteTexture;
Ref<Mesh> Graphic::s_SharedWorkMesh;
Ref<VertexHelper> Graphic::s_SharedVertexHelper;

namespace
{
// The work mesh never reaches a saved scene or the hierarchy.
constexpr HideFlags kWorkMeshHideFlags = static_cast<HideFlags>(61);

bool Alive(OrvexEngine::Object* object)
{
    return OrvexEngine::Object::op_Implicit(object);
}

// Exact comparison with no tolerance, so the smallest change counts. A NaN channel equals nothing,
// not even itself, and so always counts as a change.
bool SameColor(Color a, Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The joined delegate is the return value, so the caller has to store it back into its field.
Ref<Graphic::DirtyListener> Combined(const Ref<Graphic::DirtyListener>& listeners,
                                     const Ref<Graphic::DirtyListener>& action)
{
    return Ref<Graphic::DirtyListener>::FromObject(zembla::Delegate::Combine(listeners, action).AsObject());
}

Ref<Graphic::DirtyListener> Removed(const Ref<Graphic::DirtyListener>& listeners,
                                    const Ref<Graphic::DirtyListener>& action)
{
    return Ref<Graphic::DirtyListener>::FromObject(zembla::Delegate::Remove(listeners, action).AsObject());
}

// A field without listeners is null and must not be invoked.
void Notify(const Ref<Graphic::DirtyListener>& listeners)
{
    if (!listeners.IsNull())
        listeners->Invoke();
}

// The component as an I, or null. Whether a component is an I is a fact of
// its class, so each class is cast once and the answer kept: the cast walks
// the whole class tree (interfaces included), and most components are not
// modifiers. Keyed by the class's type record; a class seen under two records
// only takes a second entry. Main thread, as the graphic passes are.
template <class I> I* As(Component* component)
{
    if (component == nullptr)
        return nullptr;
    static std::unordered_map<const std::type_info*, bool> s_Implements;
    // A single lookup both finds the class and tells whether it is new; the placeholder false is
    // replaced by the real answer just below.
    const auto [entry, inserted] = s_Implements.try_emplace(&typeid(*component), false);
    if (inserted)
        entry->second = dynamic_cast<I*>(component) != nullptr;
    return entry->second ? dynamic_cast<I*>(component) : nullptr;
}

// The components of the object in the engine's order, into a pooled list.
Ref<ManagedList<Component>> ComponentsOf(Component* component)
{
    // The list belongs to the pool: the caller has to give it back, which the callers here do by
    // wrapping it in a PooledListScope.
    Ref<ManagedList<Component>> list = ComponentListPool::Get();
    component->GetComponents(TypeOf<Component>(), list.Get());
    return list;
}
} // namespace

void Graphic::Ctor()
{
    m_Color = Color::get_white();
    m_ReceivesRaycasts = true;
    // Starts on the Mesh route of ApplyGeometry, which calls the Mesh overloads of OnPopulateMesh
    // and ModifyMesh.
    useMeshOverloads = true;
    if (m_ColorTweenRunner.IsNull())
        m_ColorTweenRunner = zembla::New<TweenRunner<ColorTween>>();
    // The runner needs a behaviour to run its coroutine on, so it has to be bound before the first
    // fade.
    m_ColorTweenRunner->Init(Ref<MonoBehaviour>(this));
}

Ref<Material> Graphic::get_sharedDefaultMaterial()
{
    // Tested for being alive and not just for null, so a destroyed material is fetched again.
    if (!Alive(s_SharedDefaultMaterial.Get()))
        s_SharedDefaultMaterial = Canvas::GetDefaultCanvasMaterial();
    return s_SharedDefaultMaterial;
}

Ref<Mesh> Graphic::get_sharedWorkMesh()
{
    // Made again if the mesh was destroyed. Callers must not keep anything in it, since each
    // rebuild overwrites it.
    if (!Alive(s_SharedWorkMesh.Get()))
    {
        s_SharedWorkMesh = zembla::New<Mesh>();
        s_SharedWorkMesh->set_name(zembla::String::FromUtf8("Shared UI Mesh").Get());
        s_SharedWorkMesh->set_hideFlags(kWorkMeshHideFlags);
    }
    return s_SharedWorkMesh;
}

Ref<VertexHelper> Graphic::get_sharedVertexHelper()
{
    if (s_SharedVertexHelper.IsNull())
    {
        s_SharedVertexHelper = zembla::New<VertexHelper>();
        s_SharedVertexHelper->Ctor();
    }
    return s_SharedVertexHelper;
}

void Graphic::set_color(Color value)
{
    if (SameColor(m_Color, value))
        return;
    m_Color = value;
    // The colour is written into the vertices by OnPopulateMesh, so a new one needs new geometry
    // and leaves the material alone.
    MarkGeometryDirty();
}

int32_t Graphic::get_depth()
{
    // Needs a CanvasRenderer on the object, which the class asks for through its
    // RequiresComponents attribute.
    return get_canvasRenderer()->get_absoluteDepth();
}

Ref<RectTransform> Graphic::get_rectTransform()
{
    // Looked up again only while null, unlike the canvas and the renderer below, which are also
    // looked up again once they are no longer alive.
    if (m_RectTransform.IsNull())
        m_RectTransform = Ref<RectTransform>(GetComponent<RectTransform>());
    return m_RectTransform;
}

Ref<Canvas> Graphic::get_canvas()
{
    // While no canvas is found, each call walks the parents again, and the result may still be
    // null.
    if (!Alive(m_Canvas.Get()))
        FindCanvas();
    return m_Canvas;
}

Ref<CanvasRenderer> Graphic::get_canvasRenderer()
{
    if (!Alive(m_CanvasRenderer.Get()))
        m_CanvasRenderer = Ref<CanvasRenderer>(GetComponent<CanvasRenderer>());
    return m_CanvasRenderer;
}

Rect Graphic::GetPixelSnappedRect()
{
    Ref<Canvas> canvas = get_canvas();
    // Snapping applies only under a pixel-perfect canvas; without one, or without any canvas, the
    // rectangle is returned as it is.
    if (Alive(canvas.Get()) && canvas->get_pixelPerfect())
        return RectTransformUtility::PixelAdjustRect(get_rectTransform(), canvas);
    return get_rectTransform()->get_rect();
}

Vector2 Graphic::PixelSnapPoint(Vector2 point)
{
    Ref<Canvas> canvas = get_canvas();
    if (Alive(canvas.Get()) && canvas->get_pixelPerfect())
        return RectTransformUtility::PixelAdjustPoint(point, Ref<Transform>(get_transform()), canvas);
    return point;
}

// Walks from this object to the root and caches the first canvas that is active and enabled. With
// a disabled canvas on the parent and an enabled one on the grandparent, the grandparent's is
// taken.
void Graphic::FindCanvas()
{
    // One pooled list serves the whole walk, and both ways out have to release it.
    Ref<ManagedList<Component>> canvases = ComponentListPool::Get();
    bool anyCanvas = false;
    for (Transform* t = get_transform(); Alive(t); t = t->get_parent())
    {
        // A canvas on an object skipped here does not set anyCanvas, so if there is no other, the
        // cached canvas is cleared at the end.
        if (!IsGameObjectActiveInHierarchy(t))
            continue;
        t->GetComponents(TypeOf<Canvas>(), canvases.Get());
        const int32_t count = canvases->get_Count();
        for (int32_t i = 0; i < count; ++i)
        {
            // Set before the enabled test, so that a disabled canvas on an active object is enough
            // to keep the cached one.
            anyCanvas = true;
            auto* canvas = static_cast<Canvas*>(canvases->get_Item(i).Get());
            if (Alive(canvas) && canvas->get_isActiveAndEnabled())
            {
                m_Canvas = Ref<Canvas>(canvas);
                ComponentListPool::Release(canvases);
                return;
            }
        }
    }
    // Only inactive or disabled canvases above: the cached one stays.
    if (!anyCanvas)
        m_Canvas = Ref<Canvas>();
    ComponentListPool::Release(canvases);
}

// ---- dirty marking ----

void Graphic::MarkAllDirty()
{
    MarkLayoutDirty();
    MarkGeometryDirty();
    MarkMaterialDirty();
}

void Graphic::MarkLayoutDirty()
{
    // Marks on an inactive graphic are dropped without loss, because OnEnable marks everything
    // again.
    if (!IsActive())
        return;
    // Layout goes through LayoutRebuilder with the rect transform; unlike the other two marks, it
    // sets no flag on the graphic.
    LayoutRebuilder::MarkForRebuild(get_rectTransform());
    Notify(m_LayoutDirtyListeners);
}

void Graphic::MarkGeometryDirty()
{
    if (!IsActive())
        return;
    // The flag says which work is due, as geometry and material share one place in the graphic
    // queue. Marking both in a frame queues the element once, and RebuildForStage then does both
    // parts.
    geometryDirty = true;
    CanvasUpdateRegistry::RegisterForGraphicRebuild(Ref<ICanvasElement>::FromObject(this));
    Notify(m_GeometryDirtyListeners);
}

void Graphic::MarkMaterialDirty()
{
    if (!IsActive())
        return;
    materialDirty = true;
    CanvasUpdateRegistry::RegisterForGraphicRebuild(Ref<ICanvasElement>::FromObject(this));
    Notify(m_MaterialDirtyListeners);
}

void Graphic::AddLayoutDirtyListener(Ref<DirtyListener> action)
{
    m_LayoutDirtyListeners = Combined(m_LayoutDirtyListeners, action);
}
void Graphic::RemoveLayoutDirtyListener(Ref<DirtyListener> action)
{
    m_LayoutDirtyListeners = Removed(m_LayoutDirtyListeners, action);
}
void Graphic::AddGeometryDirtyListener(Ref<DirtyListener> action)
{
    m_GeometryDirtyListeners = Combined(m_GeometryDirtyListeners, action);
}
void Graphic::RemoveGeometryDirtyListener(Ref<DirtyListener> action)
{
    m_GeometryDirtyListeners = Removed(m_GeometryDirtyListeners, action);
}
void Graphic::AddMaterialDirtyListener(Ref<DirtyListener> action)
{
    m_MaterialDirtyListeners = Combined(m_MaterialDirtyListeners, action);
}
void Graphic::RemoveMaterialDirtyListener(Ref<DirtyListener> action)
{
    m_MaterialDirtyListeners = Removed(m_MaterialDirtyListeners, action);
}

// ---- material ----

Ref<Material> Graphic::get_material()
{
    // An unset or destroyed material gives way to the fallback, so the field itself may stay null.
    if (Alive(m_Material.Get()))
        return m_Material;
    return get_fallbackMaterial();
}

void Graphic::set_material(Ref<Material> value)
{
    // Assigning the material already held queues no rebuild.
    if (OrvexEngine::Object::op_Equality(m_Material.Get(), value.Get()))
        return;
    m_Material = value;
    MarkMaterialDirty();
}

Ref<Material> Graphic::get_drawMaterial()
{
    Ref<Material> current = get_material();
    // Modifiers form a chain in component order, each given the previous one's result: with two of
    // them, the second receives what the first returned. Without modifiers, the plain material is
    // used.
    PooledListScope<Ref<Component>> components(ComponentsOf(this));
    const int32_t count = components->get_Count();
    for (int32_t i = 0; i < count; ++i)
        if (auto* modifier = As<IMaterialModifier>(components->get_Item(i).Get()))
            current = modifier->ModifyMaterial(current);
    return current;
}

Ref<Texture> Graphic::get_drawTexture()
{
    return Ref<Texture>(s_SharedWhiteTexture.Get());
}

// ---- rebuild ----

void Graphic::RebuildForStage(CanvasUpdateStage stage)
{
    const bool culled = get_canvasRenderer()->get_cull();
    // Work is done only in the last stage before rendering. A culled graphic keeps its dirty
    // flags, so a rebuild that comes once it is no longer culled still does the work.
    if (stage != CanvasUpdateStage::BeforeRender || culled)
        return;
    if (geometryDirty)
    {
        ApplyGeometry();
        geometryDirty = false;
    }
    if (materialDirty)
    {
        ApplyMaterial();
        materialDirty = false;
    }
}

void Graphic::ApplyMaterial()
{
    if (!IsActive())
        return;
    Ref<CanvasRenderer> renderer = get_canvasRenderer();
    // The single slot is set up before index 0 is filled.
    renderer->set_materialCount(1);
    renderer->SetMaterial(get_drawMaterial(), 0);
    renderer->SetTexture(get_drawTexture());
}

// Builds the mesh in three steps: populate, let the modifiers change it, hand it to the renderer.
// With useMeshOverloads the steps work on the shared mesh directly; otherwise they work on the
// vertex helper, which is turned into the mesh once at the end.
void Graphic::ApplyGeometry()
{
    Ref<RectTransform> rect = get_rectTransform();
    bool hasArea = false;
    if (Alive(rect.Get()))
    {
        const Rect r = rect->get_rect();
        // Only a negative side counts as no area. A rectangle of 0 by 20 is still populated, one
        // of -5 by 20 is not.
        hasArea = r.width >= 0.0f && r.height >= 0.0f;
    }
    Ref<Mesh> workMesh = get_sharedWorkMesh();
    Ref<VertexHelper> helper = get_sharedVertexHelper();
    if (useMeshOverloads)
    {
        // Without an area the mesh has to be cleared, since it still holds the geometry of the
        // graphic built before.
        if (hasArea)
            OnPopulateMesh(workMesh);
        else
            workMesh->Clear();
    }
    else if (hasArea)
        OnPopulateMesh(helper);
    else
        helper->Clear();

    {
        // Modifiers run even on cleared geometry. The inner block ends the list's scope before the
        // mesh is handed over.
        PooledListScope<Ref<Component>> components(ComponentsOf(this));
        const int32_t count = components->get_Count();
        for (int32_t i = 0; i < count; ++i)
        {
            auto* modifier = As<IMeshModifier>(components->get_Item(i).Get());
            if (modifier == nullptr)
                continue;
            if (useMeshOverloads)
                modifier->ModifyMesh(workMesh);
            else
                modifier->ModifyMesh(helper);
        }
    }

    // On the Mesh route the mesh is already filled, and filling it again from the helper would
    // discard what the modifiers did.
    if (!useMeshOverloads)
        helper->FillMesh(workMesh);
    // Has to happen before another graphic is built, as that one overwrites the same mesh.
    get_canvasRenderer()->SetMesh(workMesh);
}

// Runs the VertexHelper overload and copies its result, so a subclass that overrides only that one
// works on both routes.
void Graphic::OnPopulateMesh(Ref<Mesh> mesh)
{
    Ref<VertexHelper> helper = get_sharedVertexHelper();
    OnPopulateMesh(helper);
    helper->FillMesh(mesh);
}

void Graphic::AddRectQuad(VertexHelper* vh, const Rect& r, Color32 color, Vector2 uvMin, Vector2 uvMax)
{
    // Turns position and size into corners: x 10, y 20, width 100, height 50 gives the corners
    // (10, 20) and (110, 70).
    AddRectQuad(vh, Vector2(r.x, r.y), Vector2(r.x + r.width, r.y + r.height), color, uvMin, uvMax);
}

void Graphic::AddRectQuad(VertexHelper* vh, Vector2 min, Vector2 max, Color32 color, Vector2 uvMin,
                          Vector2 uvMax)
{
    const float x0 = min.x, y0 = min.y, x1 = max.x, y1 = max.y;
    // Read before the vertices are added, so that a quad can follow others in the same helper.
    // With 4 vertices present, the new ones are 4 to 7 and the triangles 4, 5, 6 and 6, 7, 4.
    const int32_t start = vh->get_vertexCount();
    // Corners go from the minimum up the left side, across the top and down the right side; the
    // triangle indices depend on this order.
    vh->AddVertex(Vector3(x0, y0, 0.0f), color, Vector2(uvMin.x, uvMin.y));
    vh->AddVertex(Vector3(x0, y1, 0.0f), color, Vector2(uvMin.x, uvMax.y));
    vh->AddVertex(Vector3(x1, y1, 0.0f), color, Vector2(uvMax.x, uvMax.y));
    vh->AddVertex(Vector3(x1, y0, 0.0f), color, Vector2(uvMax.x, uvMin.y));
    vh->AddTriangle(start, start + 1, start + 2);
    vh->AddTriangle(start + 2, start + 3, start);
}

void Graphic::OnPopulateMesh(Ref<VertexHelper> vh)
{
    const Rect r = GetPixelSnappedRect();
    // The helper is shared and may still hold another graphic's vertices.
    vh->Clear();
    AddRectQuad(vh.Get(), r, Color32::op_Implicit(m_Color), Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
}

// ---- hit test ----

bool Graphic::TestRaycast(Vector2 screenPoint, Ref<Camera> eventCamera)
{
    // The point counts as a hit only if no canvas group or location filter refuses it, on this
    // object or any parent up to the root. A disabled graphic is never hit.
    if (!get_isActiveAndEnabled())
        return false;
    PooledListScope<Ref<Component>> components;
    // Once set, it stays set for the rest of the walk and silences later groups only; location
    // filters higher up are still asked.
    bool ignoreParentGroups = false;
    for (Transform* t = get_transform(); t != nullptr; t = t->get_parent())
    {
        t->GetComponents(TypeOf<Component>(), components.Get());
        const int32_t count = components->get_Count();
        for (int32_t i = 0; i < count; ++i)
        {
            Component* component = components->get_Item(i).Get();
            bool accepts = true;
            // Groups are tested before the filter interface so that they come under the
            // ignore-parents rule.
            if (auto* group = dynamic_cast<CanvasGroup*>(component))
            {
                // A group that ignores its parents is still asked; the groups
                // above it are not.
                if (ignoreParentGroups)
                    continue;
                ignoreParentGroups = group->get_ignoreParentGroups();
                accepts = group->AcceptsRaycast(screenPoint, eventCamera);
            }
            else if (auto* filter = dynamic_cast<IRaycastLocationFilter*>(component))
                accepts = filter->AcceptsRaycastAt(screenPoint, eventCamera);
            if (!accepts)
                return false;
        }
    }
    return true;
}

// ---- colour fades ----

void Graphic::FadeColorTo(Color target, float duration, bool ignoreTimeScale, bool useAlpha)
{
    FadeColorTo(target, duration, ignoreTimeScale, useAlpha, true);
}

void Graphic::FadeColorTo(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB)
{
    Ref<CanvasRenderer> renderer = get_canvasRenderer();
    // With neither colour nor alpha selected there is nothing to fade.
    if (renderer.IsNull() || (!useRGB && !useAlpha))
        return;
    Color current;
    // The fade starts from the renderer's colour and is applied there; m_Color keeps its value and
    // no geometry is marked dirty.
    renderer->GetColorInto(current);
    // All four channels are compared, whatever the mode. An alpha-only fade aims at black, so it
    // is skipped only if the renderer is already black with that alpha.
    if (SameColor(current, target))
        return;
    // The receiver is bound to one renderer, so it is reused from fade to fade and made anew only
    // when the renderer is a different one.
    if (m_FadeReceiver.IsNull() || m_FadeReceiverRenderer.Get() != renderer.Get())
    {
        Ref<ColorTweenCallback> receiver = zembla::New<ColorTweenCallback>();
        receiver->AddListener(zembla::NewDelegate<ScriptAction<Color>>(
            Ref<zembla::Object>(renderer.Get()),
            zembla::FindMethod(zembla::ClassOf<CanvasRenderer>(), "SetColor", 1, 1)));
        receiver->SendStraightTo(renderer);
        m_FadeReceiver = receiver;
        m_FadeReceiverRenderer = renderer;
    }
    // At least one of the two flags is set here, so the last case can only mean alpha alone.
    const ColorTweenMode mode = useRGB && useAlpha
                                    ? ColorTweenMode::All
                                    : (useRGB ? ColorTweenMode::RGBOnly : ColorTweenMode::AlphaOnly);
    // The record's fields written straight into the runner's coroutine: a
    // record built here and copied would be reloaded whole right after being
    // stored a field at a time.
    m_ColorTweenRunner->RunWritten(
        [&](ColorTween& record)
        {
            record.changed = m_FadeReceiver;
            record.startColor = current;
            record.targetColor = target;
            record.mode = mode;
            record.duration = duration;
            record.ignoreTimeScale = ignoreTimeScale;
        });
}

// Black with the alpha: the colour an alpha-only fade aims at.
static Color AlphaOnlyColor(float alpha)
{
    return Color(0.0f, 0.0f, 0.0f, alpha);
}

void Graphic::FadeAlphaTo(float alpha, float duration, bool ignoreTimeScale)
{
    FadeColorTo(AlphaOnlyColor(alpha), duration, ignoreTimeScale, true, false);
}

// ---- behaviour messages ----

void Graphic::OnEnable()
{
    // The canvas is looked up first, because the graphic is registered under it.
    FindCanvas();
    GraphicRegistry::RegisterGraphic(m_Canvas, Ref<Graphic>(this));
    if (!Alive(s_SharedWhiteTexture.Get()))
        s_SharedWhiteTexture = Texture2D::get_whiteTexture();
    MarkAllDirty();
}

void Graphic::OnDisable()
{
    // Uses the cached canvas without a new search, so the entry is removed from where it was
    // added.
    GraphicRegistry::UnregisterGraphic(m_Canvas, Ref<Graphic>(this));
    // Takes the element out of the rebuild queues so that a disabled graphic is not rebuilt.
    CanvasUpdateRegistry::UnregisterFromRebuild(Ref<ICanvasElement>::FromObject(this));
    Ref<CanvasRenderer> renderer = get_canvasRenderer();
    if (!renderer.IsNull())
        renderer->Clear();
    // Called directly because MarkLayoutDirty does nothing once the graphic is inactive, yet the
    // layout around it has to close the gap.
    LayoutRebuilder::MarkForRebuild(get_rectTransform());
}

void Graphic::OnRectTransformDimensionsChange()
{
    if (!IsGameObjectActiveInHierarchy(this))
        return;
    // Allowed during the layout pass too: the graphic stages come later in the same frame and pick
    // it up.
    MarkGeometryDirty();
    // A size change made by the layout pass itself queues no other layout.
    if (!CanvasUpdateRegistry::IsInLayoutPass())
        MarkLayoutDirty();
}

void Graphic::OnBeforeTransformParentChanged()
{
    // Runs while the transform still has its old parent, so both the registry entry and the layout
    // mark concern the place being left. OnTransformParentChanged does the joining half.
    GraphicRegistry::UnregisterGraphic(m_Canvas, Ref<Graphic>(this));
    LayoutRebuilder::MarkForRebuild(get_rectTransform());
}

void Graphic::OnTransformParentChanged()
{
    // An inactive graphic stays unregistered here; OnEnable finds the canvas when it is enabled.
    if (!IsActive())
        return;
    FindCanvas();
    GraphicRegistry::RegisterGraphic(m_Canvas, Ref<Graphic>(this));
    MarkAllDirty();
}

void Graphic::OnDidApplyAnimationProperties()
{
    // Nothing tells which properties the animation wrote, so all three parts are marked.
    MarkAllDirty();
}

void Graphic::OnCanvasHierarchyChanged()
{
    // FindCanvas overwrites the cached canvas, and the old one is needed to remove the old entry.
    Ref<Canvas> previous = m_Canvas;
    FindCanvas();
    // The entry is moved only if the canvas really differs; otherwise the registration is left as
    // it is.
    if (OrvexEngine::Object::op_Inequality(previous.Get(), m_Canvas.Get()))
    {
        GraphicRegistry::UnregisterGraphic(previous, Ref<Graphic>(this));
        GraphicRegistry::RegisterGraphic(m_Canvas, Ref<Graphic>(this));
    }
}

namespace
{
zembla::Object* RequiresRectTransformAndRenderer()
{
    return zembla::New<RequiresComponentsAttribute>(Ref<zembla::SystemType>(TypeOf<RectTransform>()),
                                                    Ref<zembla::SystemType>(TypeOf<CanvasRenderer>()))
        .AsObject();
}
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<IMeshModifier>& c)
{
    c.Name("OrvexEngine.UI", "IMeshModifier").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    constexpr uint32_t kAbstract =
        zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual | zembla::kMethodAttrAbstract;
    // ModifyMesh is overloaded, so the cast has to pick the one whose address is meant.
    c.Method<static_cast<void (IMeshModifier::*)(Ref<Mesh>)>(&IMeshModifier::ModifyMesh)>("ModifyMesh",
                                                                                          kAbstract);
    c.Method<static_cast<void (IMeshModifier::*)(Ref<VertexHelper>)>(&IMeshModifier::ModifyMesh)>(
        "ModifyMesh", kAbstract);
}
ZEMBLA_REGISTER(IMeshModifier);

void ZemblaDescribe(zembla::ClassBuilder<Graphic>& c)
{
    using G = Graphic;
    c.Name("OrvexEngine.UI", "Graphic")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract);
    c.Implements<ICanvasElement>();
    c.Attribute<RequiresComponentsAttribute>(&RequiresRectTransformAndRenderer);
    c.Attribute<SingleInstanceAttribute>();
    c.Attribute<RunInEditModeAttribute>();
    // Data saved with this field under the name m_Mat still loads because of the second attribute.
    ZEMBLA_FIELD(c, G, m_Material, zembla::kFieldAttrFamily)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("m_Mat");
    ZEMBLA_FIELD(c, G, m_Color, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, G, m_ReceivesRaycasts, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    // From here on the instance fields are caches, flags, listeners and fade state, which are made
    // at run time and not stored. Only the material, the colour and the raycast switch above are
    // saved.
    ZEMBLA_FIELD(c, G, m_RectTransform, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, G, m_CanvasRenderer, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, G, m_Canvas, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, G, geometryDirty, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, G, materialDirty, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, G, m_LayoutDirtyListeners, zembla::kFieldAttrFamily | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, G, m_GeometryDirtyListeners, zembla::kFieldAttrFamily | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, G, m_MaterialDirtyListeners, zembla::kFieldAttrFamily | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, G, m_ColorTweenRunner, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, G, useMeshOverloads, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, G, m_FadeReceiver, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, G, m_FadeReceiverRenderer, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    c.StaticField("s_SharedDefaultMaterial", &G::s_SharedDefaultMaterial, zembla::kFieldAttrFamily);
    c.StaticField("s_SharedWhiteTexture", &G::s_SharedWhiteTexture, zembla::kFieldAttrFamily);
    c.StaticField("s_SharedWorkMesh", &G::s_SharedWorkMesh, zembla::kFieldAttrPrivate);
    c.StaticField("s_SharedVertexHelper", &G::s_SharedVertexHelper, zembla::kFieldAttrPrivate);
    c.Method<&G::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Method<&G::get_color>("get_color", kAccessor);
    c.Method<&G::set_color>("set_color", kAccessor);
    c.Method<&G::get_receivesRaycasts>("get_receivesRaycasts", kAccessor);
    c.Method<&G::set_receivesRaycasts>("set_receivesRaycasts", kAccessor);
    c.Method<&G::get_depth>("get_depth", kAccessor);
    c.Method<&G::get_rectTransform>("get_rectTransform", kAccessor);
    c.Method<&G::get_canvas>("get_canvas", kAccessor);
    c.Method<&G::get_canvasRenderer>("get_canvasRenderer", kAccessor);
    c.Method<&G::GetPixelSnappedRect>("GetPixelSnappedRect", zembla::kMethodAttrPublic);
    c.Method<&G::PixelSnapPoint>("PixelSnapPoint", zembla::kMethodAttrPublic);
    c.Method<static_cast<void (G::*)(Color, float, bool, bool)>(&G::FadeColorTo)>("FadeColorTo",
                                                                                  zembla::kMethodAttrPublic);
    c.Method<static_cast<void (G::*)(Color, float, bool, bool, bool)>(&G::FadeColorTo)>(
        "FadeColorTo", zembla::kMethodAttrPublic);
    c.Method<&G::FadeAlphaTo>("FadeAlphaTo", zembla::kMethodAttrPublic);
    c.Method<&G::RebuildForStage>("RebuildForStage", kVirtual);
    c.Method<&G::MarkAllDirty>("MarkAllDirty", kVirtual);
    c.Method<&G::MarkLayoutDirty>("MarkLayoutDirty", kVirtual);
    c.Method<&G::MarkGeometryDirty>("MarkGeometryDirty", kVirtual);
    c.Method<&G::MarkMaterialDirty>("MarkMaterialDirty", kVirtual);
    c.Method<&G::get_fallbackMaterial>("get_fallbackMaterial", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&G::get_material>("get_material", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&G::set_material>("set_material", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&G::get_drawMaterial>("get_drawMaterial", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&G::get_drawTexture>("get_drawTexture", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&G::ApplyMaterial>("ApplyMaterial", kVirtual);
    c.Method<&G::ApplyGeometry>("ApplyGeometry", kVirtual);
    // Only the VertexHelper overload is described here; the Mesh one has no entry in this table.
    c.Method<static_cast<void (G::*)(Ref<VertexHelper>)>(&G::OnPopulateMesh)>("OnPopulateMesh", kVirtual);
    c.Method<&G::ResizeToNative>("ResizeToNative", kVirtual);
    c.Method<&G::TestRaycast>("TestRaycast", kVirtual);
}
ZEMBLA_REGISTER(Graphic);
} // namespace OrvexEngine
