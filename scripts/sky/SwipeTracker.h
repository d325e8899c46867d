#pragma once

// The swipe tracker of the page swipes. It holds so far only what the touch
// targets and the views read and set: its published instance, whether a
// sideways drag is in progress (taps on touch targets then do nothing) and
// whether it is suspended; the touch loop comes with the page swipes.

#include "managed/OrvexEngine/Component.h"

namespace app_scripts
{
class SwipeTracker : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(SwipeTracker, OrvexEngine::MonoBehaviour)
public:
    virtual void Awake();

    static zembla::Ref<SwipeTracker> instance;

    int32_t touchCount;
    bool suspended;
    bool dragging;
};
} // namespace app_scripts
