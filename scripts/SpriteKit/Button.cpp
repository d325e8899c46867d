/*
 * Runs a push button by polling input each frame and handing an accepted press to a coroutine.
 * Start fills in the camera, sprite ids, collider and audio source that the later steps read, so
 * it has to run before Update. Update looks for a new press and starts TrackPress, which sets
 * isDown and keeps Update idle until the press ends. TrackPress asks FindPointer and PointerHits
 * for the pointer's state once per pass, and turns changes into sounds, sprites, events and nested
 * ScaleTween runs that all scale from pressStartScale.
 */
#include "scripts/SpriteKit/Button.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Input.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Physics.h"
#include "managed/OrvexEngine/Physics/Colliders.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/SpriteKit/KitCamera.h"
#include "scripts/SpriteKit/KitObjects.h"

#include <limits>

namespace sprite_kit
{
using OrvexEngine::Collider;
using OrvexEngine::Input;
using OrvexEngine::RaycastHit;
using OrvexEngine::Time;
using zembla::IEnumerator;
using zembla::Ref;
using zembla::String;

namespace
{
// Local z size of the box that Start adds when the object has no collider.
constexpr float kColliderDepth = 0.2f;
} // namespace

void zorpButtonHandler::Invoke(Ref<zorpButton> button)
{
    void* arguments[] = {button.AsObject()};
    InvokeWithArguments(arguments);
}

// An id of -1 means no image to show. The pressed image starts with the up image's name, and a
// pressScale of exactly 1 turns the scale tweens off.
void zorpButton::Ctor()
{
    downSpriteName = String::FromUtf8(kDefaultDownSpriteName);
    upSpriteName = String::FromUtf8(kDefaultUpSpriteName);
    pressedSpriteName = String::FromUtf8(kDefaultUpSpriteName);
    downSpriteId = -1;
    upSpriteId = -1;
    pressedSpriteId = -1;
    messageName = String::Empty();
    pressScale = 1.1f;
    scaleTime = 0.05f;
    pressedHoldTime = 0.3f;
}

// Delegate lists are immutable, so the result has to be stored back into the field. Removing the
// last handler yields null, which Raise allows for.
void zorpButton::Combine(Ref<zorpButtonHandler>& list, Ref<zorpButtonHandler> handler, bool add)
{
    Ref<zembla::Delegate> combined =
        add ? zembla::Delegate::Combine(list, handler) : zembla::Delegate::Remove(list, handler);
    list = Ref<zorpButtonHandler>::FromObject(combined.AsObject());
}

void zorpButton::Raise(const Ref<zorpButtonHandler>& handlers)
{
    if (handlers != nullptr)
        handlers->Invoke(Ref<zorpButton>(this));
}

// Needs a non-null targetSprite unless the name is empty; Start calls it only after that check.
int32_t zorpButton::ResolveId(const Ref<String>& name)
{
    return String::IsNullOrEmpty(name) ? -1 : targetSprite->IndexOfSprite(name);
}

void zorpButton::Start()
{
    // A live camera that is already set is kept. Otherwise the search goes from this object up
    // through its parents, then to the kit's primary camera, and last to the engine's main camera.
    if (!IsLive(viewCamera.Get()))
    {
        for (OrvexEngine::Transform* at = get_transform(); at != nullptr && viewCamera == nullptr;
             at = at->get_parent())
            viewCamera = at->GetComponent<OrvexEngine::Camera>();
        if (viewCamera == nullptr)
            if (Ref<zorpCamera> kit = zorpCamera::get_Primary(); IsLive(kit.Get()))
                viewCamera = kit->GetComponent<OrvexEngine::Camera>();
        if (viewCamera == nullptr)
            viewCamera = OrvexEngine::Camera::get_main();
    }
    targetSprite = GetComponent<zorpBaseSprite>();
    // Without a sprite on the object the ids keep the values they had.
    if (targetSprite != nullptr)
    {
        downSpriteId = ResolveId(downSpriteName);
        upSpriteId = ResolveId(upSpriteName);
        pressedSpriteId = ResolveId(pressedSpriteName);
    }
    // The hit tests cast against a 3D collider, so one must exist. An existing collider of any
    // shape is left as it is; an added box keeps its x and y size and changes only in depth.
    if (GetComponent<Collider>() == nullptr)
    {
        OrvexEngine::BoxCollider* box = get_gameObject()->AddComponent<OrvexEngine::BoxCollider>();
        const Vector3 size = box->get_size();
        box->set_size(Vector3(size.x, size.y, kColliderDepth));
    }
    const bool hasClip = downSound != nullptr || upSound != nullptr || pressedSound != nullptr;
    if (hasClip && GetComponent<OrvexEngine::AudioSource>() == nullptr)
        get_gameObject()->AddComponent<OrvexEngine::AudioSource>()->set_playOnAwake(false);
}

// Casts twice: first against this collider alone, then against the whole scene but only up to just
// before the first hit. With a hit at distance 10 the second ray stops at 9.99, so a collider met
// at 9.5 blocks the press, while this one lies beyond the ray's end. Needs viewCamera to be set.
bool zorpButton::PressHits(Vector3 screenPoint)
{
    const OrvexEngine::Ray ray = viewCamera->ScreenPointToRay(screenPoint);
    RaycastHit hit;
    Collider* collider = GetComponent<Collider>();
    if (collider == nullptr || !collider->Raycast(ray, hit, kPressDistance))
        return false;
    RaycastHit nearer;
    return !OrvexEngine::Physics::Raycast(ray, nearer, hit.get_distance() - kFrontTolerance);
}

// Unlike PressHits this ignores what lies in front, so an object that slides over the button
// during a press does not count as leaving it.
bool zorpButton::PointerHits(Vector3 screenPoint)
{
    const OrvexEngine::Ray ray = viewCamera->ScreenPointToRay(screenPoint);
    RaycastHit hit;
    Collider* collider = GetComponent<Collider>();
    return collider != nullptr && collider->Raycast(ray, hit, std::numeric_limits<float>::infinity());
}

void zorpButton::Update()
{
    // One press at a time: further fingers are ignored until TrackPress clears the flag.
    if (isDown)
        return;
    if (Input::get_multiTouchEnabled())
    {
        for (int32_t i = 0, n = Input::get_touchCount(); i < n; ++i)
        {
            const OrvexEngine::Touch touch = Input::GetTouch(i);
            // Only a touch that begins on the button counts; a finger that slides onto it from
            // elsewhere starts nothing.
            if (touch.get_phase() != OrvexEngine::TouchPhase::Began)
                continue;
            const OrvexEngine::Vector2 position = touch.get_position();
            if (PressHits(Vector3(position.x, position.y, 0.0f)))
            {
                // The finger id is passed on, not the index i, because a finger's index can change
                // as others lift.
                StartCoroutine(TrackPress(touch.get_fingerId()));
                return;
            }
        }
    }
    if (Input::GetMouseButtonDown(0) && PressHits(Input::get_mousePosition()))
        StartCoroutine(TrackPress(-1));
}

// Answers false once the finger has ended, was canceled or is no longer listed, which ends the
// loop in TrackPress. The position may be left unwritten then, so use it only after true.
bool zorpButton::FindPointer(int32_t fingerId, Vector3& position)
{
    if (fingerId == -1)
    {
        position = Input::get_mousePosition();
        return Input::GetMouseButton(0);
    }
    bool found = false;
    for (int32_t i = 0, n = Input::get_touchCount(); i < n; ++i)
    {
        const OrvexEngine::Touch touch = Input::GetTouch(i);
        if (touch.get_fingerId() != fingerId)
            continue;
        const OrvexEngine::TouchPhase phase = touch.get_phase();
        if (phase == OrvexEngine::TouchPhase::Ended || phase == OrvexEngine::TouchPhase::Canceled)
            return false;
        const OrvexEngine::Vector2 at = touch.get_position();
        position = Vector3(at.x, at.y, 0.0f);
        found = true;
    }
    return found;
}

void zorpButton::ShowSprite(int32_t id)
{
    if (id != -1)
        targetSprite->set_SpriteIndex(id);
}

// Stays silent without a clip or an audio source. Start adds the source only if a clip is set by
// then.
void zorpButton::PlaySound(const Ref<OrvexEngine::AudioClip>& clip)
{
    if (clip == nullptr)
        return;
    if (OrvexEngine::AudioSource* source = GetComponent<OrvexEngine::AudioSource>())
        source->PlayOneShot(clip);
}

Ref<IEnumerator> zorpButton::TrackPress(int32_t fingerId)
{
    // Set before the first yield so that Update does not start a second press.
    isDown = true;
    bool inside = true;
    // Taken before any tween, so every factor applies to the resting scale and repeated leaving
    // and entering cannot add up.
    pressStartScale = get_transform()->get_localScale();
    const bool tweens = pressScale != 1.0f;
    if (tweens)
        co_yield StartCoroutine(ScaleTween(1.0f, pressScale));
    PlaySound(downSound);
    ShowSprite(downSpriteId);
    Raise(Down);
    Vector3 pointer;
    // A release during the opening tween skips this loop with inside still true, so a quick tap
    // counts as a full press.
    while (FindPointer(fingerId, pointer))
    {
        const bool hit = PointerHits(pointer);
        // No change since the last pass: Held is raised once per pass while inside, and nothing is
        // raised while outside.
        if (hit == inside)
        {
            if (inside)
                Raise(Held);
        }
        else if (hit)
        {
            if (tweens)
                co_yield StartCoroutine(ScaleTween(1.0f, pressScale));
            PlaySound(downSound);
            ShowSprite(downSpriteId);
            Raise(Down);
            inside = true;
            // Coming back in raises Down and then Held in the same pass, as the first pass of a
            // press does.
            Raise(Held);
        }
        else
        {
            if (tweens)
                co_yield StartCoroutine(ScaleTween(pressScale, 1.0f));
            PlaySound(upSound);
            ShowSprite(upSpriteId);
            Raise(Up);
            inside = false;
        }
        co_yield nullptr;
    }
    // A release outside needs nothing more, since leaving already restored the scale and the up
    // image and raised Up.
    if (inside)
    {
        if (tweens)
            co_yield StartCoroutine(ScaleTween(pressScale, 1.0f));
        PlaySound(pressedSound);
        ShowSprite(pressedSpriteId);
        if (messageTarget != nullptr)
            messageTarget->SendMessage(messageName.Get(), nullptr,
                                       OrvexEngine::SendMessageOptions::RequireReceiver);
        // Listeners see Up before Pressed, and both after the message to the target.
        Raise(Up);
        Raise(Pressed);
        // The message or a handler may have deactivated this object, and a coroutine cannot be
        // started on an inactive one. The hold is then skipped and the up image returns at once.
        if (get_gameObject()->get_activeInHierarchy())
            co_yield StartCoroutine(RealtimeWait(pressedHoldTime));
        ShowSprite(upSpriteId);
    }
    isDown = false;
}

// Uses real time, so it also runs while game time is paused. From 1 to 1.1 over 0.05 seconds, the
// factor at 0.025 seconds is 1.05.
Ref<IEnumerator> zorpButton::ScaleTween(float from, float to)
{
    const float start = Time::get_realtimeSinceStartup();
    const Vector3 baseScale = pressStartScale;
    for (;;)
    {
        const float elapsed = Time::get_realtimeSinceStartup() - start;
        // A scaleTime of zero leaves here at once, before the division below.
        if (!(elapsed < scaleTime))
            break;
        const float factor =
            OrvexEngine::Mathf::Lerp(from, to, OrvexEngine::Mathf::Clamp01(elapsed / scaleTime));
        get_transform()->set_localScale(baseScale * factor);
        co_yield nullptr;
    }
    // Frames rarely land on the exact end time, so the final scale is set outright.
    get_transform()->set_localScale(baseScale * to);
}

Ref<IEnumerator> zorpButton::RealtimeWait(float seconds)
{
    const float start = Time::get_realtimeSinceStartup();
    while (Time::get_realtimeSinceStartup() - start < seconds)
        co_yield nullptr;
}

void ZemblaDescribe(zembla::ClassBuilder<zorpButtonHandler>& c)
{
    c.Name("", "zorpButtonHandler")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&zorpButtonHandler::Invoke>("Invoke", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(zorpButtonHandler);

void ZemblaDescribe(zembla::ClassBuilder<zorpButton>& c)
{
    using B = zorpButton;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    // Handler lists are run-time state and are kept out of the serialized data.
    constexpr uint32_t kHandlers = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "zorpButton").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, B, viewCamera, kPublic);
    ZEMBLA_FIELD(c, B, downSpriteName, kPublic);
    ZEMBLA_FIELD(c, B, upSpriteName, kPublic);
    ZEMBLA_FIELD(c, B, pressedSpriteName, kPublic);
    ZEMBLA_FIELD(c, B, downSpriteId, kPublic);
    ZEMBLA_FIELD(c, B, upSpriteId, kPublic);
    ZEMBLA_FIELD(c, B, pressedSpriteId, kPublic);
    ZEMBLA_FIELD(c, B, downSound, kPublic);
    ZEMBLA_FIELD(c, B, upSound, kPublic);
    ZEMBLA_FIELD(c, B, pressedSound, kPublic);
    ZEMBLA_FIELD(c, B, messageTarget, kPublic);
    ZEMBLA_FIELD(c, B, messageName, kPublic);
    ZEMBLA_FIELD(c, B, targetSprite, kPublic);
    ZEMBLA_FIELD(c, B, isDown, kPublic);
    ZEMBLA_FIELD(c, B, pressScale, kPublic);
    ZEMBLA_FIELD(c, B, scaleTime, kPublic);
    ZEMBLA_FIELD(c, B, pressedHoldTime, kPublic);
    ZEMBLA_FIELD(c, B, Pressed, kHandlers);
    ZEMBLA_FIELD(c, B, Held, kHandlers);
    ZEMBLA_FIELD(c, B, Down, kHandlers);
    ZEMBLA_FIELD(c, B, Up, kHandlers);
    ZEMBLA_FIELD(c, B, pressStartScale, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    c.Method<&B::Start>("Start", kMessage);
    c.Method<&B::OnEnable>("OnEnable", kMessage);
    c.Method<&B::Update>("Update", kMessage);
}
ZEMBLA_REGISTER(zorpButton);
} // namespace sprite_kit
