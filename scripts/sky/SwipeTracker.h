#pragma once

// The swipe tracker of the page row: every frame it looks at all touches; the
// first touch that begins in the bottom quarter of the screen becomes the
// tracked touch, which drags the page carousel once it has moved sideways
// beyond the threshold, and settles the carousel when it ends. A touch above
// the bottom quarter locks the tracker until a touch ends. Other components
// read `touchCount` and `dragging` (taps on touch targets do nothing while a
// drag is in progress) and set `suspended` while they need the screen.
//
// Main thread only.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Input.h"

namespace app_scripts
{
class SwipeTracker : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(SwipeTracker, OrvexEngine::MonoBehaviour)
public:
    // The tracked-touch slots hold this many touch indices; touches of a
    // higher index are not looked at.
    static constexpr int32_t kTouchSlots = 10;
    // The value of the tracked-touch entry when no touch is tracked.
    static constexpr int32_t kNoTouch = 7;

    void Ctor();

    // In the order of their slots.
    virtual void Awake();
    virtual zembla::Ref<zembla::IEnumerator> Start();
    virtual zembla::Ref<zembla::IEnumerator> TouchLoop();
    virtual void BeginTouch(OrvexEngine::Vector2 position);
    virtual void Lock();
    virtual void Unlock();
    virtual void EndTouch();
    virtual void TrackDrag(OrvexEngine::Touch touch, OrvexEngine::Vector2 position,
                           OrvexEngine::Vector2 movement);
    virtual OrvexEngine::Vector2 DragVector(OrvexEngine::Touch touch);

    static zembla::Ref<SwipeTracker> instance;

    float touchHeightFraction;
    zembla::Ref<zembla::Array<int32_t>> activeTouch;
    zembla::Ref<zembla::Array<int32_t>> touchClaimed;
    float dragScale;
    float dragGain;
    int32_t touchCount;
    bool resetDone;
    bool running;
    zembla::Ref<OrvexEngine::Camera> touchCamera;
    bool locked;
    bool suspended;
    bool touchBegun;
    bool dragging;
    OrvexEngine::Vector2 startPosition;
    float dragThreshold;
    float lastDeltaX;

private:
    // One touch of a frame with touches.
    void LookAtTouch(int32_t index, const OrvexEngine::Touch& touch);
};
} // namespace app_scripts
