#pragma once

// The two components the event records refer to: the event system a record
// belongs to and the raycaster base that produced a raycast result. Here
// they carry what the records read of them; dispatch, selection and casting
// are the event system's.

#include "managed/UI/UIBehaviour.h"

namespace OrvexEngine
{
class Camera;

class EventSystem : public UIBehaviour
{
    ZEMBLA_CLASS(EventSystem, UIBehaviour)
};

class RaycasterBase : public UIBehaviour
{
    ZEMBLA_CLASS(RaycasterBase, UIBehaviour)
public:
    // The camera the raycaster casts from; null for screen-space overlay.
    virtual zembla::Ref<Camera> get_eventCamera() = 0;
    virtual int32_t get_sortOrderPriority() { return INT32_MIN; }
    virtual int32_t get_renderOrderPriority() { return INT32_MIN; }
};
} // namespace OrvexEngine
