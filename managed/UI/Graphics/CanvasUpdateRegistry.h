#pragma once

// Changes to the canvas UI are applied once per frame, just before the
// canvases are rendered: elements register for a layout or a graphic rebuild,
// and the registry's will-render handler runs the layout stages over the
// layout queue (nearest the root first), the clipping pass, then the graphic
// stages over the graphic queue. Queues hold an element once.
//
// During the layout pass, layout registrations (and the layout part of
// removals) are refused with an error while graphic ones are served in the
// same frame; during the graphic pass it is the other way round, and layout
// registrations wait for the next frame.
//
// Main thread only.

#include "managed/OrvexEngine/UI/UIIndexedSet.h"
#include "managed/UI/Graphics/CanvasElement.h"

namespace OrvexEngine
{
class CanvasUpdateRegistry final : public zembla::Object
{
    ZEMBLA_CLASS(CanvasUpdateRegistry, zembla::Object)
public:
    using ElementQueue = UIIndexedSet<zembla::Ref<ICanvasElement>>;

    // Made at the first touch; the making subscribes the passes to the
    // canvases' will-render event, once for the process.
    static zembla::Ref<CanvasUpdateRegistry> get_instance();

    static void RegisterForLayoutRebuild(zembla::Ref<ICanvasElement> element);
    static bool TryRegisterForLayoutRebuild(zembla::Ref<ICanvasElement> element);
    static bool RegisterForGraphicRebuild(zembla::Ref<ICanvasElement> element);
    // Tells the element both done notifications, also when it was not queued.
    static void UnregisterFromRebuild(zembla::Ref<ICanvasElement> element);
    static bool IsInLayoutPass();
    static bool IsInGraphicPass();

    // The will-render handler.
    void RunPasses();

    // The number of parents above the transform (0 for a root or null).
    static int32_t CountAncestors(zembla::Ref<Transform> transform);
    static int32_t CompareByAncestorCount(zembla::Ref<ICanvasElement> a, zembla::Ref<ICanvasElement> b);

    bool inLayoutPass;
    bool inGraphicPass;
    zembla::Ref<ElementQueue> layoutQueue;
    zembla::Ref<ElementQueue> graphicQueue;

    static zembla::Ref<CanvasUpdateRegistry> s_Instance;
    static zembla::Ref<zembla::Comparison<zembla::Ref<ICanvasElement>>> s_CompareByAncestorCount;

private:
    bool InternalRegisterForLayoutRebuild(zembla::Ref<ICanvasElement> element);
    bool InternalRegisterForGraphicRebuild(zembla::Ref<ICanvasElement> element);
    void InternalUnregisterFromLayout(zembla::Ref<ICanvasElement> element);
    void InternalUnregisterFromGraphic(zembla::Ref<ICanvasElement> element);
    void DropInvalidElements();
};
} // namespace OrvexEngine
