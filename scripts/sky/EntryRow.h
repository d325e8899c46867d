#pragma once

// One row of the entry list: its parts (texts, rating stars, marks and the
// faders of its elements) come from the scene, and the entry list presenter
// fills them. The row plays the opening of an entry's detail (its elements
// popped in one after another with palette tints and a bounce, the panel
// groups slid and shown), the closing fade, the reminder pop, and lowers one
// part out of view around a snapshot. Each pop clicks through the audio
// player, as does the opening before its active or status element: the
// scene's audio player must have built its sources first.
//
// Main thread only: the sequence is a chain of coroutines on the row, each
// pop waited for before the next.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Physics/Colliders.h"
#include "scripts/SpriteKit/BaseSprite.h"
#include "scripts/TextKit/TextKitBase.h"
#include "scripts/sky/FadeTweenEffect.h"

namespace app_scripts
{
class EntryRow : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(EntryRow, OrvexEngine::MonoBehaviour)
public:
    using Fader = zembla::Ref<FadeTweenEffect>;
    using KitText = zembla::Ref<text_kit::TextKitBase>;
    using Sprite = zembla::Ref<sprite_kit::zorpBaseSprite>;
    using Part = zembla::Ref<OrvexEngine::Component>;

    // In the order of their slots.
    virtual void DisableCollider();
    // closeFades out (last to first) and statusFade out, 0.2 s each; the
    // path element back at local y 0.
    virtual void CloseDetail();
    // The opening of entry r's detail; the second number is not read, and
    // hidePath moves the path element out of view.
    virtual zembla::Ref<zembla::IEnumerator> Open(int32_t record, int32_t unused, bool hidePath);
    // Pops reminderFade for the presenter's selected entry.
    virtual zembla::Ref<zembla::IEnumerator> PopReminder();
    // A palette tint (none for position -1), a fade in of 0.2 s and a bounce,
    // then the wait.
    virtual zembla::Ref<zembla::IEnumerator> PopIn(Fader fader, int32_t position, float wait);
    virtual zembla::Ref<zembla::IEnumerator> LowerForSnapshot();
    virtual void RaiseAfterSnapshot();

    int32_t recordIndex;
    int32_t displayPosition;
    zembla::Ref<OrvexEngine::Collider> rowCollider;
    Part snapshotHidden;
    Fader bodyFade;
    KitText mainText;
    Fader detailFade;
    Fader tintRenderer;
    Fader tintFade;
    Fader flashFade;
    Fader activeFade;
    Sprite star1;
    Sprite star2;
    Sprite star3;
    Sprite star4;
    Sprite star5;
    KitText dayTimeText;
    Fader dayTimeFade;
    KitText countdownText;
    Fader alertFade;
    Fader statusFade;
    Fader startClockFade;
    KitText startClockText;
    Fader keyClockFade;
    KitText keyClockText;
    Fader valueFade;
    KitText valueText;
    Fader directionFade;
    KitText directionText;
    Fader reminderIconFade;
    Fader reminderFade;
    Fader pathFade;
    Part dimMark;
    Part mark1;
    Part mark2;
    Part mark3;
    Part mark4;
    Part mark5;
    zembla::Ref<zembla::Array<Fader>> closeFades;
    // The entry's body name, which the list shows beside the main text's day
    // and time (it fades with the body).
    KitText nameText;

private:
    // Pops the fader with the palette position, 0.025 s apart.
    zembla::Ref<zembla::IEnumerator> Pop(Fader fader, int32_t position);
};

// The part's local position with y replaced, x and z kept.
void SetLocalY(const zembla::Ref<OrvexEngine::Component>& part, float y);
} // namespace app_scripts
