#pragma once

// The small press controls: zorpUISoundItem plays a clip on each of its
// item's four press events through the UI audio manager; zorpUIUpDownButton
// shows an up object normally and a down object while pressed;
// zorpUIUpDownHoverButton adds a hover object and reports when the button
// becomes or stops being over (pressed or hovered). Main thread only.

#include "managed/OrvexEngine/Audio.h"
#include "scripts/SpriteUI/UIBaseItemControl.h"

namespace sprite_ui
{
class zorpUISoundItem : public zorpUIBaseItemControl
{
    ZEMBLA_CLASS(zorpUISoundItem, zorpUIBaseItemControl)
public:
    void PlayPressClip() { Play(m_pressClip); }
    void PlayLiftClip() { Play(m_liftClip); }
    void PlayClickClip() { Play(m_clickClip); }
    void PlayReleaseClip() { Play(m_releaseClip); }

    // ---- engine entry points ----
    // Subscribes the players of the clips set now; a clip set later plays
    // from the next enable on.
    void OnEnable();
    void OnDisable();

    // ---- serialized ----
    zembla::Ref<OrvexEngine::AudioClip> m_pressClip;
    zembla::Ref<OrvexEngine::AudioClip> m_liftClip;
    zembla::Ref<OrvexEngine::AudioClip> m_clickClip;
    zembla::Ref<OrvexEngine::AudioClip> m_releaseClip;

private:
    static void Play(const zembla::Ref<OrvexEngine::AudioClip>& clip);
    void Subscribe(bool add);
};

class zorpUIUpDownButton : public zorpUIBaseItemControl
{
    ZEMBLA_CLASS(zorpUIUpDownButton, zorpUIBaseItemControl)
public:
    bool get_LiftOnRelease() const { return m_liftOnRelease; }
    // Takes effect at the next enable.
    void set_LiftOnRelease(bool value) { m_liftOnRelease = value; }

    void OnItemPressed();
    void OnItemLifted();
    void SetState();

    // ---- engine entry points ----
    void OnEnable();
    void OnDisable();
    void Start() { SetState(); }

    // ---- serialized ----
    zembla::Ref<OrvexEngine::GameObject> m_liftedVisual;
    zembla::Ref<OrvexEngine::GameObject> m_pressedVisual;
    bool m_liftOnRelease;
    bool m_isPressedNow;
};

class zorpUIUpDownHoverButton;

// Takes the button whose over state changed.
class zorpUIUpDownHoverButtonHandler final : public zembla::MulticastDelegate
{
    ZEMBLA_CLASS(zorpUIUpDownHoverButtonHandler, zembla::MulticastDelegate)
public:
    void Invoke(zembla::Ref<zorpUIUpDownHoverButton> button);
};

class zorpUIUpDownHoverButton : public zorpUIBaseItemControl
{
    ZEMBLA_CLASS(zorpUIUpDownHoverButton, zorpUIBaseItemControl)
public:
    void Ctor();

    bool get_LiftOnRelease() const { return m_liftOnRelease; }
    // Takes effect at the next enable.
    void set_LiftOnRelease(bool value) { m_liftOnRelease = value; }
    // Pressed or hovered.
    bool get_IsOver() const { return m_isPressedNow || m_isHoveredNow; }
    // True marks hovered, false clears pressed and hovered; then the state,
    // OverChanged and the message.
    void set_IsOver(bool value);

    // These four raise OverChanged when the over state turns, and send no
    // message.
    void OnItemPressed();
    void OnItemLifted();
    void OnItemHoverEnter();
    void OnItemHoverExit();
    void SetState();

    void add_OverChanged(zembla::Ref<zorpUIUpDownHoverButtonHandler> handler)
    {
        AddHandler(overChanged, handler);
    }
    void remove_OverChanged(zembla::Ref<zorpUIUpDownHoverButtonHandler> handler)
    {
        RemoveHandler(overChanged, handler);
    }

    // ---- engine entry points ----
    void OnEnable();
    void OnDisable();
    void Start() { SetState(); }

    // ---- serialized ----
    zembla::Ref<OrvexEngine::GameObject> m_liftedVisual;
    zembla::Ref<OrvexEngine::GameObject> m_pressedVisual;
    zembla::Ref<OrvexEngine::GameObject> m_hoverVisual;
    bool m_liftOnRelease;
    bool m_isPressedNow;
    bool m_isHoveredNow;
    zembla::Ref<zembla::String> m_hoverChangeMessage;

    zembla::Ref<zorpUIUpDownHoverButtonHandler> overChanged;

private:
    void Subscribe(bool add);
};
} // namespace sprite_ui
