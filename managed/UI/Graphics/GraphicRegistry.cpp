/*
 * Maps each canvas to the set of graphics registered under it, so a caller can get a canvas's
 * graphics without walking the hierarchy. Registering creates a canvas's set on first use,
 * unregistering takes the graphic out of it, and a query hands back the list behind it. All three
 * go through one lazily made instance.
 */
#include "managed/UI/Graphics/GraphicRegistry.h"

namespace OrvexEngine
{
using zembla::Ref;

Ref<GraphicRegistry> GraphicRegistry::s_Instance;
Ref<GraphicRegistry::GraphicList> GraphicRegistry::s_EmptyList;

Ref<GraphicRegistry> GraphicRegistry::get_instance()
{
    if (s_Instance.IsNull())
    {
        Ref<GraphicRegistry> registry = zembla::New<GraphicRegistry>();
        // The map is in place before the instance is published, so callers can use it without a
        // null test.
        registry->graphicsByCanvas = zembla::New<zembla::Dictionary<Ref<Canvas>, Ref<GraphicSet>>>();
        s_Instance = registry;
    }
    return s_Instance;
}

void GraphicRegistry::RegisterGraphic(Ref<Canvas> canvas, Ref<Graphic> graphic)
{
    if (!OrvexEngine::Object::op_Implicit(canvas.Get()))
        return;
    GraphicRegistry* registry = get_instance().Get();
    Ref<GraphicSet> graphics;
    if (registry->graphicsByCanvas->TryGetValue(canvas, &graphics))
    {
        // Registering the same graphic twice leaves one entry; a set made below starts empty, so
        // plain Add is enough there.
        graphics->AddUnique(graphic);
        return;
    }
    graphics = zembla::New<GraphicSet>();
    graphics->Add(graphic);
    registry->graphicsByCanvas->Add(canvas, graphics);
}

void GraphicRegistry::UnregisterGraphic(Ref<Canvas> canvas, Ref<Graphic> graphic)
{
    if (!OrvexEngine::Object::op_Implicit(canvas.Get()))
        return;
    Ref<GraphicSet> graphics;
    // The set stays in the map even when its last graphic goes, and the next registration on that
    // canvas reuses it.
    if (get_instance()->graphicsByCanvas->TryGetValue(canvas, &graphics))
        graphics->Remove(graphic);
}

// Returns the set's own list, not a copy: later registrations show up in it, and callers must not
// change it. A null canvas raises.
Ref<GraphicRegistry::GraphicList> GraphicRegistry::GetGraphics(Ref<Canvas> canvas)
{
    if (canvas.IsNull())
        zembla::RaiseArgumentNullException("canvas");
    Ref<GraphicSet> graphics;
    if (get_instance()->graphicsByCanvas->TryGetValue(canvas, &graphics))
        return graphics->m_List;
    // One list serves every canvas without a set, so adding to it would show graphics under all of
    // them.
    if (s_EmptyList.IsNull())
        s_EmptyList = zembla::New<GraphicList>();
    return s_EmptyList;
}

void ZemblaDescribe(zembla::ClassBuilder<GraphicRegistry>& c)
{
    using R = GraphicRegistry;
    // The runtime name sits in OrvexEngine.UI, unlike the C++ namespace.
    c.Name("OrvexEngine.UI", "GraphicRegistry")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    ZEMBLA_FIELD(c, R, graphicsByCanvas, zembla::kFieldAttrPrivate | zembla::kFieldAttrInitOnly);
    c.StaticField("s_Instance", &R::s_Instance, zembla::kFieldAttrPrivate);
    c.StaticField("s_EmptyList", &R::s_EmptyList, zembla::kFieldAttrPrivate | zembla::kFieldAttrInitOnly);
    constexpr uint32_t kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    c.Method<&R::get_instance>("get_instance", kStatic | zembla::kMethodAttrSpecialName);
    c.Method<&R::RegisterGraphic>("RegisterGraphic", kStatic);
    c.Method<&R::UnregisterGraphic>("UnregisterGraphic", kStatic);
    c.Method<&R::GetGraphics>("GetGraphics", kStatic);
}
ZEMBLA_REGISTER(GraphicRegistry);
} // namespace OrvexEngine
