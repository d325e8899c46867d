#pragma once

// For every canvas, the set of enabled graphics that have it as their
// nearest active canvas, so that the graphic raycaster reads its canvas's
// graphics instead of searching the hierarchy. A set once made for a canvas
// stays for the process, also when it empties or its canvas is destroyed; a
// null or destroyed canvas is ignored by registration and removal. The order
// of a set is that of registration, changed by removals (the last entry
// takes the removed one's place).
//
// Main thread only.

#include "Platform/Zembla/corlib/Dictionary.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/UI/UIIndexedSet.h"
#include "managed/UI/Graphics/Graphic.h"

namespace OrvexEngine
{
class GraphicRegistry final : public zembla::Object
{
    ZEMBLA_CLASS(GraphicRegistry, zembla::Object)
public:
    using GraphicSet = UIIndexedSet<zembla::Ref<Graphic>>;
    using GraphicList = zembla::List<zembla::Ref<Graphic>>;

    static zembla::Ref<GraphicRegistry> get_instance();

    static void RegisterGraphic(zembla::Ref<Canvas> canvas, zembla::Ref<Graphic> graphic);
    static void UnregisterGraphic(zembla::Ref<Canvas> canvas, zembla::Ref<Graphic> graphic);
    // The live list of the canvas's set (callers only read it), or the one
    // shared empty list; ArgumentNullException for a null canvas.
    static zembla::Ref<GraphicList> GetGraphics(zembla::Ref<Canvas> canvas);

    zembla::Ref<zembla::Dictionary<zembla::Ref<Canvas>, zembla::Ref<GraphicSet>>> graphicsByCanvas;

    static zembla::Ref<GraphicRegistry> s_Instance;
    static zembla::Ref<GraphicList> s_EmptyList;
};
} // namespace OrvexEngine
