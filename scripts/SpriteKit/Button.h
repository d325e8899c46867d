#pragma once

// zorpButton: the older, deprecated push button. A touch or mouse press whose
// ray hits the button's collider with nothing in front of it starts one
// coroutine per press that follows the pointer: it swaps the sprite between
// the down, up and pressed images, scales the button while it is held, raises
// Down, Up, Held and Pressed, and on a release inside sends a message to the
// target object. Reads touches and the mouse directly. Main thread only.

#include "Platform/Zembla/Iterator.h"
#include "Platform/Zembla/corlib/Delegate.h"
#include "managed/OrvexEngine/Audio.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Component.h"
#include "scripts/SpriteKit/BaseSprite.h"

namespace sprite_kit
{
class zorpButton;

// Takes the button that raises the event.
class zorpButtonHandler final : public zembla::MulticastDelegate
{
    ZEMBLA_CLASS(zorpButtonHandler, zembla::MulticastDelegate)
public:
    void Invoke(zembla::Ref<zorpButton> button);
};

class zorpButton : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpButton, OrvexEngine::MonoBehaviour)
public:
    static constexpr const char* kDefaultDownSpriteName = "button_down";
    static constexpr const char* kDefaultUpSpriteName = "button_up";
    // The depth a press may lie behind another collider's hit and still count.
    static constexpr float kFrontTolerance = 0.01f;
    static constexpr float kPressDistance = 1.0e8f;

    void Ctor();

    void add_Pressed(zembla::Ref<zorpButtonHandler> handler) { Combine(Pressed, handler, true); }
    void remove_Pressed(zembla::Ref<zorpButtonHandler> handler) { Combine(Pressed, handler, false); }
    void add_Held(zembla::Ref<zorpButtonHandler> handler) { Combine(Held, handler, true); }
    void remove_Held(zembla::Ref<zorpButtonHandler> handler) { Combine(Held, handler, false); }
    void add_Down(zembla::Ref<zorpButtonHandler> handler) { Combine(Down, handler, true); }
    void remove_Down(zembla::Ref<zorpButtonHandler> handler) { Combine(Down, handler, false); }
    void add_Up(zembla::Ref<zorpButtonHandler> handler) { Combine(Up, handler, true); }
    void remove_Up(zembla::Ref<zorpButtonHandler> handler) { Combine(Up, handler, false); }

    // The press of one finger (-1: the mouse), to its release.
    zembla::Ref<zembla::IEnumerator> TrackPress(int32_t fingerId);
    // The remembered scale times a factor from one value to the other over
    // scaleTime real-time seconds.
    zembla::Ref<zembla::IEnumerator> ScaleTween(float from, float to);
    zembla::Ref<zembla::IEnumerator> RealtimeWait(float seconds);

    // ---- engine entry points ----
    void Start();
    void OnEnable() { isDown = false; }
    void Update();

    zembla::Ref<OrvexEngine::Camera> viewCamera;
    zembla::Ref<zembla::String> downSpriteName;
    zembla::Ref<zembla::String> upSpriteName;
    zembla::Ref<zembla::String> pressedSpriteName;
    int32_t downSpriteId;
    int32_t upSpriteId;
    int32_t pressedSpriteId;
    // Sound clips, played once each through the object's audio source (one
    // is added at start when a clip is set and the object has none).
    zembla::Ref<OrvexEngine::AudioClip> downSound;
    zembla::Ref<OrvexEngine::AudioClip> upSound;
    zembla::Ref<OrvexEngine::AudioClip> pressedSound;
    zembla::Ref<OrvexEngine::GameObject> messageTarget;
    zembla::Ref<zembla::String> messageName;
    zembla::Ref<zorpBaseSprite> targetSprite;
    bool isDown;
    float pressScale;
    float scaleTime;
    float pressedHoldTime;
    zembla::Ref<zorpButtonHandler> Pressed;
    zembla::Ref<zorpButtonHandler> Held;
    zembla::Ref<zorpButtonHandler> Down;
    zembla::Ref<zorpButtonHandler> Up;
    Vector3 pressStartScale;

private:
    static void Combine(zembla::Ref<zorpButtonHandler>& list, zembla::Ref<zorpButtonHandler> handler,
                        bool add);
    void Raise(const zembla::Ref<zorpButtonHandler>& handlers);
    // Whether a press at the screen point hits this collider first.
    bool PressHits(Vector3 screenPoint);
    // Whether the ray through the screen point hits this collider at all.
    bool PointerHits(Vector3 screenPoint);
    // The pointer of the finger while it is down.
    static bool FindPointer(int32_t fingerId, Vector3& position);
    void ShowSprite(int32_t id);
    void PlaySound(const zembla::Ref<OrvexEngine::AudioClip>& clip);
    int32_t ResolveId(const zembla::Ref<zembla::String>& name);
};
} // namespace sprite_kit
