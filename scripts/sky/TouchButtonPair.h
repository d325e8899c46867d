#pragma once

// Two on-screen 3D objects as press-and-hold buttons under multi-touch. The
// pair watches the touches each frame and decides which finger holds each
// button: a touch whose ray (100 units from touchCamera) hits a button's
// collider takes it over, and a finger sliding from one button onto the other
// hands the press over. A button is freed when its finger lifts, or when no
// finger touches the screen at all (logged once as kLogButtonsReleased).
// A freed-by-sliding button keeps its held flag until its finger lifts.

#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Geometry.h"

namespace OrvexEngine
{
class Camera;
class Collider;
} // namespace OrvexEngine

namespace app_scripts
{
// A button: its finger (-1 when free), shown pressed at scale 2.
class TouchButton : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TouchButton, OrvexEngine::MonoBehaviour)
public:
    void Ctor();
    virtual void ResetButton();
    virtual void ReleaseIfFinger(int32_t finger);
    virtual void ShowPressed();
    virtual void ShowReleased();

    int32_t fingerId;
};

class TouchButtonPair : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TouchButtonPair, OrvexEngine::MonoBehaviour)
public:
    void Ctor();
    virtual void Update();

    bool inputEnabled;
    zembla::Ref<OrvexEngine::Camera> touchCamera;
    int32_t touchCount;
    bool releasedAll;
    zembla::Ref<OrvexEngine::GameObject> buttonObjectA;
    zembla::Ref<TouchButton> buttonA;
    bool buttonAHeld;
    zembla::Ref<OrvexEngine::GameObject> buttonObjectB;
    zembla::Ref<TouchButton> buttonB;
    bool buttonBHeld;

private:
    // A button object's collider, looked up at its first use in a frame: the
    // step adds and removes no components, so every touch of the frame sees
    // the one GetComponent would give it.
    struct FrameCollider
    {
        zembla::Ref<OrvexEngine::Collider> collider;
        bool found = false;
    };
    // Step 4.2 for one button: the touch's ray hits its collider and it is not
    // this finger's yet.
    void PressIfHit(const OrvexEngine::Ray& ray, int32_t finger,
                    const zembla::Ref<OrvexEngine::GameObject>& object, FrameCollider& frameCollider,
                    const zembla::Ref<TouchButton>& button, bool& held,
                    const zembla::Ref<TouchButton>& other);
    static void ReleaseOnLift(int32_t finger, const zembla::Ref<TouchButton>& button, bool& held);
};
} // namespace app_scripts
