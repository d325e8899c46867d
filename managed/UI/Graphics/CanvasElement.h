#pragma once

// An element that the canvas update registry rebuilds, and the stages of its
// passes in the order they run.

#include "managed/OrvexEngine/Component.h"

namespace OrvexEngine
{
enum class CanvasUpdateStage : int32_t
{
    BeforeLayout = 0,
    Layout = 1,
    AfterLayout = 2,
    BeforeRender = 3,
    LateBeforeRender = 4,
};
ZEMBLA_ENUM(CanvasUpdateStage);

class ICanvasElement
{
    ZEMBLA_INTERFACE(ICanvasElement)
public:
    // This element's work for one stage of the pass whose queue holds it.
    virtual void RebuildForStage(CanvasUpdateStage stage) = 0;
    // Orders the layout queue and is the context of the pass's error logs.
    virtual zembla::Ref<Transform> get_elementTransform() = 0;
    // The element left the layout queue (after the pass, or removed or dropped).
    virtual void OnLayoutPassDone() = 0;
    // The element left the graphic queue.
    virtual void OnGraphicPassDone() = 0;
    // The element's engine object no longer exists.
    virtual bool IsElementDestroyed() = 0;

protected:
    ~ICanvasElement() = default;
};
} // namespace OrvexEngine
