#pragma once

// The component on every touchable object of the sky scene. The scene
// controller's touch dispatch calls Press, Drag and Release for the finger
// that holds the object; a row of switches set in the scene data turns them
// into calls on the application's shared components. Besides that mapping
// it shows a highlight at the object while it is pressed and keeps whether
// it is pressed. Every coroutine it starts runs on the target itself.
//
// The sound switches play the press and tap clips through the application's
// audio player. A switch whose shared component is absent raises
// NullReferenceException and ends the operation there. The introduction
// card's switches: marksCarouselTouched marks the card touched at a press and
// closes it at a release; releaseStopsCarousel asks for its link.

#include "managed/OrvexEngine/Component.h"
#include "scripts/sky/EntryRow.h"
#include "scripts/sky/FadeTweenEffect.h"

namespace app_scripts
{
class TouchTarget : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TouchTarget, OrvexEngine::MonoBehaviour)
public:
    // Ignored while the scene controller's input is locked, unless
    // worksWhileLocked; held is not used.
    virtual void Press(zembla::Ref<OrvexEngine::GameObject> held, int32_t touchCount);
    // No lock or disabled test; textureCoord is not used.
    virtual void Drag(int32_t touchCount, OrvexEngine::Vector2 delta, OrvexEngine::Vector2 textureCoord);
    // Ignored while the input is locked (worksWhileLocked or not); tapped
    // when the finger lifted while still on the object.
    virtual void Release(bool tapped);
    // pressed = false unless disabled.
    virtual void ClearPressed();

    bool disabled;
    bool pressed;
    bool logTouches;
    bool worksWhileLocked;
    bool pressPlaysSound;
    bool tapPlaysSound;
    bool pressBounces;
    bool drivesCamera;
    bool tapShowsHint;
    bool releaseStopsCarousel;
    bool tapSelectsShortcutA;
    bool tapSelectsShortcutB;
    bool tapTogglesAltFlag;
    bool tapClosesStarField;
    bool tapOpensStarField;
    bool tapSelectsTab1;
    bool tapSelectsTab0;
    bool tapSelectsTab2;
    bool pressRestarts;
    bool tapAsksReview;
    bool pressCyclesReminderMode;
    bool releaseTogglesReminder;
    bool tapTogglesCompass;
    bool releaseTakesSnapshot;
    bool tapOpensWebPage;
    bool tapTogglesFollow;
    bool tapOpensPathView;
    bool tapOpensList;
    bool tapTogglesAltView;
    bool marksCarouselTouched;
    bool dragTurnsGauge;
    bool tapGoesBack;
    bool tapOpensDetail;
    zembla::Ref<FadeTweenEffect> highlight;
    zembla::Ref<EntryRow> rowView;
    zembla::Ref<FadeTweenEffect> bounceTarget;

private:
    void Tap();
    void AfterRelease();
    bool SwipeInProgress() const;
    bool HighlightAlive() const;
};
} // namespace app_scripts
