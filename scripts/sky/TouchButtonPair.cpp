/*
 * Tracks which finger holds each of two buttons by testing every current touch against both
 * colliders once a frame. Update walks the touches in order; PressIfHit gives a button to a finger
 * and takes the other button from it, and ReleaseOnLift frees a button when its finger ends. The
 * finger number lives in each TouchButton, while the held flags live in the pair, so the two are
 * updated side by side. A frame without touches resets both.
 */
#include "scripts/sky/TouchButtonPair.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Input.h"
#include "managed/OrvexEngine/Physics.h"
#include "scripts/sky/SkyConstants.h"

namespace app_scripts
{
using OrvexEngine::TouchPhase;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using zembla::Ref;

namespace
{
constexpr int32_t kNoFinger = -1;
constexpr float kPressedScale = 2.0f;
constexpr float kRayLength = 100.0f;
constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
} // namespace

void TouchButton::Ctor()
{
    // A zeroed field would name finger 0 as the holder, so a free button needs the value -1 from
    // the start.
    fingerId = kNoFinger;
}

void TouchButton::ResetButton()
{
    fingerId = kNoFinger;
    ShowReleased();
}

void TouchButton::ReleaseIfFinger(int32_t finger)
{
    if (fingerId == finger)
        ResetButton();
}

void TouchButton::ShowPressed()
{
    // Sets the scale outright rather than multiplying it, so repeated calls do not grow the
    // button, and a release ends at 1 whatever the scale was before.
    get_transform()->set_localScale(Vector3(kPressedScale, kPressedScale, kPressedScale));
}

void TouchButton::ShowReleased()
{
    get_transform()->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
}

void TouchButtonPair::Ctor()
{
    inputEnabled = true;
}

void TouchButtonPair::Update()
{
    if (!inputEnabled)
        return;
    touchCount = OrvexEngine::Input::get_touchCount();
    if (touchCount == 0)
    {
        // Makes the reset and its log run once per touch-free stretch; the next frame with a touch
        // arms it again.
        if (releasedAll)
            return;
        releasedAll = true;
        buttonA->ResetButton();
        buttonB->ResetButton();
        // ResetButton knows nothing of the pair's flags, so they are cleared here, including one
        // left set by a finger that slid away.
        buttonAHeld = false;
        buttonBHeld = false;
        print(zembla::String::FromUtf16(kLogButtonsReleased));
        return;
    }
    releasedAll = false;
    FrameCollider colliderA;
    FrameCollider colliderB;
    for (int32_t i = 0; i < touchCount; ++i)
    {
        const OrvexEngine::Touch touch = OrvexEngine::Input::GetTouch(i);
        const int32_t finger = touch.get_fingerId();
        const Vector2 position = touch.get_position();
        const OrvexEngine::Ray ray = touchCamera->ScreenPointToRay(Vector3(position.x, position.y, 0.0f));
        // Presses come before the phase check, so a touch that ends in this very frame can still
        // take a button and then frees it again below. In the other order it would keep a button
        // after lifting.
        PressIfHit(ray, finger, buttonObjectA, colliderA, buttonA, buttonAHeld, buttonB);
        PressIfHit(ray, finger, buttonObjectB, colliderB, buttonB, buttonBHeld, buttonA);
        const TouchPhase phase = touch.get_phase();
        if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled)
        {
            ReleaseOnLift(finger, buttonA, buttonAHeld);
            ReleaseOnLift(finger, buttonB, buttonBHeld);
        }
    }
}

void TouchButtonPair::PressIfHit(const OrvexEngine::Ray& ray, int32_t finger,
                                 const Ref<OrvexEngine::GameObject>& object, FrameCollider& frameCollider,
                                 const Ref<TouchButton>& button, bool& held, const Ref<TouchButton>& other)
{
    if (!frameCollider.found)
    {
        frameCollider.collider = object->GetComponent<OrvexEngine::Collider>();
        frameCollider.found = true;
    }
    const Ref<OrvexEngine::Collider>& collider = frameCollider.collider;
    OrvexEngine::RaycastHit hit{};
    // A finger that already holds the button changes nothing. Another finger takes it over: with
    // fingers 0 and 1 both on the button, in that touch order, finger 1 holds it at the end of the
    // frame.
    if (!collider->Raycast(ray, hit, kRayLength) || button->fingerId == finger)
        return;
    button->fingerId = finger;
    held = true;
    button->ShowPressed();
    // Frees the other button only if this same finger held it, so a second finger resting there
    // keeps its press. The other held flag is left as it is.
    other->ReleaseIfFinger(finger);
}

void TouchButtonPair::ReleaseOnLift(int32_t finger, const Ref<TouchButton>& button, bool& held)
{
    // A button held by another finger, or by none, is left alone, which lets the caller try both
    // buttons for each lifted finger.
    if (button->fingerId != finger)
        return;
    button->fingerId = kNoFinger;
    held = false;
    button->ShowReleased();
}

void ZemblaDescribe(zembla::ClassBuilder<TouchButton>& c)
{
    c.Name("", "TouchButton").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, TouchButton, fingerId, kPublic);
    c.Method<&TouchButton::ResetButton>("ResetButton", kVirtual);
    c.Method<&TouchButton::ReleaseIfFinger>("ReleaseIfFinger", kVirtual);
    c.Method<&TouchButton::ShowPressed>("ShowPressed", kVirtual);
    c.Method<&TouchButton::ShowReleased>("ShowReleased", kVirtual);
}
ZEMBLA_REGISTER(TouchButton);

void ZemblaDescribe(zembla::ClassBuilder<TouchButtonPair>& c)
{
    c.Name("", "TouchButtonPair").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, TouchButtonPair, inputEnabled, kPublic);
    ZEMBLA_FIELD(c, TouchButtonPair, touchCamera, kPublic);
    ZEMBLA_FIELD(c, TouchButtonPair, touchCount, kPublic);
    ZEMBLA_FIELD(c, TouchButtonPair, releasedAll, kPublic);
    ZEMBLA_FIELD(c, TouchButtonPair, buttonObjectA, kPublic);
    ZEMBLA_FIELD(c, TouchButtonPair, buttonA, kPublic);
    ZEMBLA_FIELD(c, TouchButtonPair, buttonAHeld, kPublic);
    ZEMBLA_FIELD(c, TouchButtonPair, buttonObjectB, kPublic);
    ZEMBLA_FIELD(c, TouchButtonPair, buttonB, kPublic);
    ZEMBLA_FIELD(c, TouchButtonPair, buttonBHeld, kPublic);
    c.Method<&TouchButtonPair::Update>("Update", kVirtual);
}
ZEMBLA_REGISTER(TouchButtonPair);
} // namespace app_scripts
