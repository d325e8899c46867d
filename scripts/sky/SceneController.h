#pragma once

// The scene controller, as far as the camera rig, the clock and the settings
// reach it: the shared library of animation curves, the busy flag of its
// sequences, the overlay fader, the clock label and the automatic-reminder
// label, and the alert flash. The rest of the controller comes with its own
// scripts.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/AnimationCurve.h"
#include "scripts/sky/FadeTweenEffect.h"

namespace app_scripts
{
class SceneController : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(SceneController, OrvexEngine::MonoBehaviour)
public:
    virtual void Awake();
    // The clock label's text: the time keeper's local time of its last
    // refresh as a clock time (written once the label is a text-kit text).
    virtual void UpdateClockText();
    // The flash of an event's alerts; it comes with the controller's hints
    // and flashes, until then it ends at once.
    virtual zembla::Ref<zembla::IEnumerator> FlashAlert();

    static zembla::Ref<SceneController> instance;

    zembla::Ref<zembla::Array<zembla::Ref<OrvexEngine::AnimationCurve>>> curves;
    bool busy;
    zembla::Ref<FadeTweenEffect> overlayFader;
    zembla::Ref<OrvexEngine::Component> clockText;
    zembla::Ref<OrvexEngine::Component> reminderModeText;
};
} // namespace app_scripts
