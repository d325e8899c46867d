/*
 * Plays the staged opening, closing and reminder pop of one list row by telling faders when to
 * tint, fade and bounce. Open is the main path: it picks a palette position from the entry's flag,
 * runs one element after another through Pop and PopIn, then slides and shows the scene's two
 * panel groups. Entries, curves, palette and sound all come from singletons, which must be set
 * before these routines run. LowerForSnapshot and RaiseAfterSnapshot work as a pair around a
 * snapshot.
 */
#include "scripts/sky/EntryRow.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/sky/AudioPlayer.h"
#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/EntryListPresenter.h"
#include "scripts/sky/SceneController.h"

#include <utility>

namespace app_scripts
{
using OrvexEngine::Color;
using OrvexEngine::Vector3;
using OrvexEngine::WaitForSeconds;
using zembla::Ref;

namespace
{
// Much shorter than the 0.2 s fade, so the next element starts while the last one is still fading
// in.
constexpr float kPopWait = 0.025f;
constexpr float kPopFadeSeconds = 0.2f;
constexpr float kCloseFadeSeconds = 0.2f;
constexpr int32_t kPopCurve = 18;
constexpr int32_t kStatusCurve = 20;
// With the p + 1 used in Open, positions 6, 7, 11, 12 and 13 are read, so the palette needs at
// least 14 colours.
constexpr int32_t kActivePalette = 6;
constexpr int32_t kOtherPalette = 12;
constexpr int32_t kStatusPalette = 11;
constexpr float kHiddenPathY = -1000.0f;
constexpr float kSnapshotHiddenY = -100.0f;
constexpr float kOtherSlideX = 0.6f;

Color PaletteColour(int32_t position)
{
    return (*ColourHelper::instance->palette)[position];
}

Ref<OrvexEngine::AnimationCurve> Curve(int32_t index)
{
    return (*SceneController::instance->curves)[index];
}

Ref<EntryRecord> Entry(int32_t index)
{
    return (*EntryListPresenter::instance->entries)[index];
}

void SetLocalX(const Ref<OrvexEngine::Transform>& transform, float x)
{
    const Vector3 position = transform->get_localPosition();
    transform->set_localPosition(Vector3(x, position.y, position.z));
}
} // namespace

void SetLocalY(const Ref<OrvexEngine::Component>& part, float y)
{
    const Ref<OrvexEngine::Transform> transform = part->get_transform();
    const Vector3 position = transform->get_localPosition();
    transform->set_localPosition(Vector3(position.x, y, position.z));
}

void EntryRow::DisableCollider()
{
    rowCollider->set_enabled(false);
}

void EntryRow::CloseDetail()
{
    for (int32_t i = closeFades->Length() - 1; i >= 0; --i)
        (*closeFades)[i]->FadeOut(kCloseFadeSeconds);
    statusFade->FadeOut(kCloseFadeSeconds);
    // Undoes the -1000 that Open sets when hidePath is true.
    SetLocalY(pathFade, 0.0f);
}

// Not a coroutine itself: it hands back PopIn's enumerator, which does nothing for the row until
// the caller starts it.
Ref<zembla::IEnumerator> EntryRow::Pop(Fader fader, int32_t position)
{
    return PopIn(fader, position, kPopWait);
}

// With a reminder the waits add up to 0.3 + 8 pops of 0.025 + 0.75 + 0.15 + 0.1 = 1.5 s, and a
// little more in practice since each wait ends on a frame. Without one there are 7 pops.
Ref<zembla::IEnumerator> EntryRow::Open(int32_t record, int32_t, bool hidePath)
{
    const Ref<EntryRecord> entry = Entry(record);
    bodyFade->FadeOut(0.6f);
    SetLocalY(pathFade, hidePath ? kHiddenPathY : 0.0f);
    // Read once before the first wait, so the palette, slide and panel choices below agree even if
    // the entry changes meanwhile.
    const bool active = entry->visibleFlag == 1;
    const int32_t p = active ? kActivePalette : kOtherPalette;
    co_yield zembla::New<WaitForSeconds>(0.3f);
    co_yield StartCoroutine(Pop(dayTimeFade, p));
    co_yield StartCoroutine(Pop(alertFade, p));
    // PopIn plays the same clip as it starts, so this element is sounded twice.
    AudioPlayer::instance->PlayClip4();
    if (active)
        co_yield StartCoroutine(Pop(activeFade, -1));
    else
        co_yield StartCoroutine(Pop(statusFade, kStatusPalette));
    const std::pair<Fader, KitText> details[] = {{startClockFade, startClockText},
                                                 {keyClockFade, keyClockText},
                                                 {valueFade, valueText},
                                                 {directionFade, directionText}};
    for (const auto& [fader, text] : details)
    {
        co_yield StartCoroutine(Pop(fader, p + 1));
        // The fader was tinted with p + 1 and its text gets p, one wait later: 7 and 6 for an
        // active entry, 13 and 12 for the others.
        text->set_color(PaletteColour(p));
    }
    if (entry->reminderOn == 1)
        co_yield StartCoroutine(Pop(reminderFade, p == kActivePalette ? kActivePalette : kStatusPalette));
    else
        reminderFade->FadeOut(0.0f);
    // Started but not waited for: the path routine runs alongside, and the 0.75 s below is a fixed
    // pause, not tied to its end.
    StartCoroutine(EntryListPresenter::instance->ShowPathRoutine());
    co_yield zembla::New<WaitForSeconds>(0.75f);
    const Ref<SceneController> scene = SceneController::instance;
    const float slide = active ? 0.0f : kOtherSlideX;
    // Both groups get the same offset before any of their panels is shown, so the slide itself is
    // a jump made out of sight of the fades.
    SetLocalX(scene->bottomPanels->slidePivot, slide);
    SetLocalX(scene->topPanels->slidePivot, slide);
    EntryListPresenter::instance->ShowReminderColour(record, false);
    // The bounce is the length of the scale tween in seconds, so a panel is fully faded in (0.075
    // s) well before it settles (0.4 s).
    const auto showPanel = [this](const Fader& panel, float fade, float bounce)
    {
        panel->FadeIn(fade);
        StartCoroutine(panel->SettleScaleTween(Curve(kPopCurve), 0.0f, bounce, 1.0f));
    };
    showPanel(scene->topPanels->panelC, 0.075f, 0.4f);
    showPanel(scene->bottomPanels->panelC, 0.075f, 0.4f);
    co_yield zembla::New<WaitForSeconds>(0.15f);
    showPanel(scene->topPanels->panelB, 0.075f, 0.4f);
    showPanel(scene->bottomPanels->panelB, 0.075f, 0.4f);
    if (active)
    {
        // Panel D is faded in for active entries only.
        showPanel(scene->topPanels->panelD, 0.075f, 0.4f);
        showPanel(scene->bottomPanels->panelD, 0.075f, 0.4f);
    }
    else
    {
        // By now the 0.45 s bounce from this element's own pop is over, as at least 0.9 s of waits
        // lie between, so this second bounce cuts nothing short.
        StartCoroutine(statusFade->SettleScaleTween(Curve(kStatusCurve), 0.0f, 0.5f, 1.0f));
    }
    co_yield zembla::New<WaitForSeconds>(0.1f);
    scene->topPanels->panelA->FadeIn(0.2f);
    scene->bottomPanels->panelA->FadeIn(0.2f);
}

// Makes the same colour choice as Open, 6 for an active entry and 11 otherwise, but for the
// presenter's selected index, which must be a valid position in its entries.
Ref<zembla::IEnumerator> EntryRow::PopReminder()
{
    const Ref<EntryListPresenter> presenter = EntryListPresenter::instance;
    const int32_t position =
        Entry(presenter->selectedIndex)->visibleFlag == 1 ? kActivePalette : kStatusPalette;
    co_yield StartCoroutine(PopIn(reminderFade, position, kPopWait));
}

// The fader is taken by value so that the coroutine holds its own reference across the wait.
Ref<zembla::IEnumerator> EntryRow::PopIn(Fader fader, int32_t position, float wait)
{
    if (position != -1)
    {
        const Color colour = PaletteColour(position);
        // Alpha is written too, and the fade below starts from the alpha it finds, so the palette
        // colour also sets where the fade begins.
        fader->SetColour(colour.r, colour.g, colour.b, colour.a);
    }
    AudioPlayer::instance->PlayClip4();
    fader->FadeIn(kPopFadeSeconds);
    // Runs on the row and is not waited for: the pop ends after the wait while the bounce goes on.
    // Offset 0 and amplitude 1 make the scale equal to the curve's value.
    StartCoroutine(fader->SettleScaleTween(Curve(kPopCurve), 0.0f, 0.45f, 1.0f));
    co_yield zembla::New<WaitForSeconds>(wait);
}

Ref<zembla::IEnumerator> EntryRow::LowerForSnapshot()
{
    // The move comes before the yield, so a caller that waits on this routine goes on only after
    // the part has been lowered.
    SetLocalY(snapshotHidden, kSnapshotHiddenY);
    co_yield nullptr;
}

void EntryRow::RaiseAfterSnapshot()
{
    // Returns to 0, not to a remembered height, so the part's resting local y has to be 0.
    SetLocalY(snapshotHidden, 0.0f);
}

void ZemblaDescribe(zembla::ClassBuilder<EntryRow>& c)
{
    using T = EntryRow;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    constexpr uint32_t kField = zembla::kFieldAttrPublic;
    c.Name("", "EntryRow").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, T, recordIndex, kField);
    ZEMBLA_FIELD(c, T, displayPosition, kField);
    ZEMBLA_FIELD(c, T, rowCollider, kField);
    ZEMBLA_FIELD(c, T, snapshotHidden, kField);
    ZEMBLA_FIELD(c, T, bodyFade, kField);
    ZEMBLA_FIELD(c, T, mainText, kField);
    ZEMBLA_FIELD(c, T, detailFade, kField);
    ZEMBLA_FIELD(c, T, tintRenderer, kField);
    ZEMBLA_FIELD(c, T, tintFade, kField);
    ZEMBLA_FIELD(c, T, flashFade, kField);
    ZEMBLA_FIELD(c, T, activeFade, kField);
    ZEMBLA_FIELD(c, T, star1, kField);
    ZEMBLA_FIELD(c, T, star2, kField);
    ZEMBLA_FIELD(c, T, star3, kField);
    ZEMBLA_FIELD(c, T, star4, kField);
    ZEMBLA_FIELD(c, T, star5, kField);
    ZEMBLA_FIELD(c, T, dayTimeText, kField);
    ZEMBLA_FIELD(c, T, dayTimeFade, kField);
    ZEMBLA_FIELD(c, T, countdownText, kField);
    ZEMBLA_FIELD(c, T, alertFade, kField);
    ZEMBLA_FIELD(c, T, statusFade, kField);
    ZEMBLA_FIELD(c, T, startClockFade, kField);
    ZEMBLA_FIELD(c, T, startClockText, kField);
    ZEMBLA_FIELD(c, T, keyClockFade, kField);
    ZEMBLA_FIELD(c, T, keyClockText, kField);
    ZEMBLA_FIELD(c, T, valueFade, kField);
    ZEMBLA_FIELD(c, T, valueText, kField);
    ZEMBLA_FIELD(c, T, directionFade, kField);
    ZEMBLA_FIELD(c, T, directionText, kField);
    ZEMBLA_FIELD(c, T, reminderIconFade, kField);
    ZEMBLA_FIELD(c, T, reminderFade, kField);
    ZEMBLA_FIELD(c, T, pathFade, kField);
    ZEMBLA_FIELD(c, T, dimMark, kField);
    ZEMBLA_FIELD(c, T, mark1, kField);
    ZEMBLA_FIELD(c, T, mark2, kField);
    ZEMBLA_FIELD(c, T, mark3, kField);
    ZEMBLA_FIELD(c, T, mark4, kField);
    ZEMBLA_FIELD(c, T, mark5, kField);
    ZEMBLA_FIELD(c, T, closeFades, kField);
    ZEMBLA_FIELD(c, T, nameText, kField);
    // Pop is left out of the registered methods; it is only reached from Open.
    c.Method<&T::DisableCollider>("DisableCollider", kVirtual);
    c.Method<&T::CloseDetail>("CloseDetail", kVirtual);
    c.Method<&T::Open>("Open", kVirtual);
    c.Method<&T::PopReminder>("PopReminder", kVirtual);
    c.Method<&T::PopIn>("PopIn", kVirtual);
    c.Method<&T::LowerForSnapshot>("LowerForSnapshot", kVirtual);
    c.Method<&T::RaiseAfterSnapshot>("RaiseAfterSnapshot", kVirtual);
}
ZEMBLA_REGISTER(EntryRow);
} // namespace app_scripts
