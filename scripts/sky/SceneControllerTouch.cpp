// The scene controller's touch dispatch: the per-finger slots of the object
// each finger holds and its touch target, fed from a ray per touch per frame.
#include "scripts/sky/SceneController.h"

#include "managed/OrvexEngine/Input.h"
#include "managed/OrvexEngine/Physics.h"
#include "scripts/sky/TouchTarget.h"

namespace app_scripts
{
namespace
{
using OrvexEngine::GameObject;
using OrvexEngine::Object;
using OrvexEngine::Touch;
using OrvexEngine::TouchPhase;
using OrvexEngine::Vector2;
using zembla::Ref;

constexpr int32_t kFingerSlots = 10;
constexpr float kTouchRayLength = 100.0f;
constexpr float kTapLockSeconds = 0.5f;

// Asks the engine whether the object exists instead of comparing the pointer with null.
bool IsLive(Object* object)
{
    return Object::op_Implicit(object);
}
} // namespace

// A finger's slot in fingerTargets has three states: null is free, noTargetMarker means the finger
// has lost its object, and any other value is the object it holds. The steps below move a slot
// between these states, and fingerHandlers keeps the matching touch target.
zembla::Ref<zembla::IEnumerator> SceneController::RunTouchLoop()
{
    touchLoopEnabled = true;
    while (touchLoopEnabled)
    {
        // The finger tables come with Start; until then a frame changes nothing.
        if (!fingerTargets.IsNull() && !fingerHandlers.IsNull() && !touchPositions.IsNull())
        {
            touchCount = OrvexEngine::Input::get_touchCount();
            if (touchCount > 0)
            {
                touchesReleased = false;
            }
            else if (!touchesReleased)
            {
                // touchesReleased makes this cleanup run once, on the first frame without touches.
                // It also frees slots whose touch went away without an Ended phase.
                touchesReleased = true;
                ClampListPosition();
                swipeDelta = Vector2(0.0f, 0.0f);
                for (int32_t slot = fingerTargets->Length() - 1; slot >= 0; --slot)
                    (*fingerTargets)[slot] = nullptr;
            }
            // The frame's touches one by one, as Input.touches lists them,
            // without the array it would make every frame.
            const int32_t frameTouches = touchCount;
            for (int32_t k = 0; k < frameTouches; ++k)
            {
                const Touch touch = OrvexEngine::Input::GetTouch(k);
                const int32_t f = touch.get_fingerId();
                // The finger id indexes the per-finger tables, so an id outside 0 to 9 is skipped
                // before any of them is read.
                if (f < 0 || f >= kFingerSlots)
                    continue;
                const TouchPhase phase = touch.get_phase();
                // fingerDown ends a running Coast, so touching the moving list stops it.
                if (phase == TouchPhase::Began && listFollowActive)
                    fingerDown = true;

                // A missing camera casts no ray: every touch misses.
                bool hit = false;
                // Cleared for each touch, so that a miss does not hand Drag the texture coordinate
                // of an earlier hit.
                lastTouchHit = OrvexEngine::RaycastHit{};
                if (IsLive(touchCamera.Get()))
                {
                    const Vector2 position = touch.get_position();
                    const OrvexEngine::Ray ray =
                        touchCamera->ScreenPointToRay(OrvexEngine::Vector3(position.x, position.y, 0.0f));
                    hit = OrvexEngine::Physics::Raycast(ray, lastTouchHit, kTouchRayLength);
                }
                GameObject* held = (*fingerTargets)[f].Get();
                TouchTarget* handler = (*fingerHandlers)[f].Get();
                const bool holdsObject = held != nullptr && held != noTargetMarker.Get();
                if (hit)
                {
                    (*touchPositions)[f] = touch.get_position();
                    Ref<OrvexEngine::Component> collider = lastTouchHit.get_collider();
                    GameObject* object = IsLive(collider.Get()) ? collider->get_gameObject() : nullptr;
                    // The phase is not tested here, so a finger that came down on nothing takes
                    // the first object it slides onto.
                    if (held == nullptr)
                    {
                        (*fingerTargets)[f] = object;
                        TouchTarget* target =
                            object != nullptr ? object->GetComponent<TouchTarget>() : nullptr;
                        (*fingerHandlers)[f] = target;
                        if (IsLive(target))
                            target->Press((*fingerTargets)[f], touchCount);
                    }
                    else if (holdsObject && held != object)
                    {
                        // Sliding onto another object cancels the press. The marker then keeps
                        // this finger from taking anything else until its slot is freed. The
                        // handler stays in its slot and is told Release(false) once more when the
                        // touch ends.
                        if (IsLive(handler))
                            handler->Release(false);
                        (*fingerTargets)[f] = noTargetMarker;
                    }
                }
                else if (holdsObject)
                {
                    // Sliding off into empty space cancels the press in the same way as reaching
                    // another object.
                    if (IsLive(handler))
                        handler->Release(false);
                    (*fingerTargets)[f] = noTargetMarker;
                }

                if (phase == TouchPhase::Moved)
                {
                    if (listFollowActive)
                        fingerDown = true;
                    swipeDelta = touch.get_deltaPosition();
                    // The slot is read again because the hit handling above may have filled it or
                    // put the marker in it during this frame.
                    GameObject* now = (*fingerTargets)[f].Get();
                    TouchTarget* nowHandler = (*fingerHandlers)[f].Get();
                    if (now != nullptr && now != noTargetMarker.Get() && IsLive(nowHandler))
                        nowHandler->Drag(touchCount, touch.get_deltaPosition(),
                                         lastTouchHit.get_textureCoord());
                }
                else if (phase == TouchPhase::Ended)
                {
                    if (listFollowActive)
                    {
                        // This must come before Coast starts, whose loop runs only while
                        // fingerDown is false. The swipe is passed by value, so zeroing swipeDelta
                        // further down does not take the fling's speed away.
                        fingerDown = false;
                        StartCoroutine(Coast(swipeDelta.x, swipeDelta.y));
                    }
                    GameObject* now = (*fingerTargets)[f].Get();
                    TouchTarget* nowHandler = (*fingerHandlers)[f].Get();
                    if (now != nullptr)
                    {
                        if (now == noTargetMarker.Get())
                        {
                            (*fingerTargets)[f] = nullptr;
                            if (IsLive(nowHandler))
                                nowHandler->Release(false);
                        }
                        else
                        {
                            // Release(true) is reached only when the finger ends while its slot
                            // still holds the object it pressed; each other release passes false.
                            // Input is then locked for half a second.
                            if (IsLive(nowHandler))
                                nowHandler->Release(true);
                            StartCoroutine(LockInput(kTapLockSeconds));
                        }
                    }
                    (*touchPositions)[f] = Vector2(0.0f, 0.0f);
                    swipeDelta = Vector2(0.0f, 0.0f);
                    // Brings the target back between the list's ends before the coast's later
                    // frames move it on.
                    ClampListPosition();
                }
            }
            if (touchCount == 0)
                ClearPendingIds();
        }
        co_yield nullptr;
    }
}

// Marks each slot instead of emptying it, so a finger that is still down cannot press a new
// object. RunTouchLoop turns the marker back into null when that touch ends or on the first frame
// without touches.
void SceneController::ReleaseAllFingers()
{
    if (fingerTargets.IsNull() || fingerHandlers.IsNull())
        return;
    for (int32_t slot = fingerTargets->Length() - 1; slot >= 0; --slot)
    {
        (*fingerTargets)[slot] = noTargetMarker;
        TouchTarget* handler = (*fingerHandlers)[slot].Get();
        if (IsLive(handler))
            handler->Release(false);
    }
}
} // namespace app_scripts
