/*
 * Cycles shuffled tips through three display slots and shows banner messages one at a time, both
 * through coroutines spread over frames. StartTips fills the slots, then a repeating invocation
 * starts one ShowTip per tick; these runs share slotIndex and tipIndex, which Advance moves.
 * Overlapping Show calls hand the banner over through two flags: requestPending asks the shown
 * message to leave, and idle tells the waiting call that it has gone.
 */
#include "scripts/sky/TipRotator.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Random.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SkyConstants.h"

namespace app_scripts
{
namespace
{
using zembla::Ref;
using zembla::String;

constexpr float kTipSeconds = 1.5f;
constexpr int32_t kSlots = 3;
constexpr int32_t kFlashColour = 6;
constexpr int32_t kRestColour = 7;
constexpr int32_t kPulseCurve = 4;
constexpr float kFlashSeconds = 0.2f;
constexpr float kBannerFadeIn = 0.4f;
constexpr float kBannerFadeOut = 2.0f;
} // namespace

Ref<TipRotator> TipRotator::instance;

void TipRotator::Awake()
{
    instance = this;
}

void TipRotator::StartTips()
{
    // Shuffled first, because the ShowTip calls below read tipTexts. From slot 0 and tip 0, in a
    // list of four or more non-empty tips, they fill slots 1, 2 and 0 with tips 1, 2 and 3.
    Shuffle(tipTexts);
    for (int32_t i = 0; i < kSlots; ++i)
        StartCoroutine(ShowTip(true));
    InvokeRepeating(String::FromUtf16(kMethodNextTip), kTipSeconds, kTipSeconds);
}

void TipRotator::StopTips()
{
    // Ends the repeats only; a ShowTip already under way still finishes its flash.
    CancelInvoke(String::FromUtf16(kMethodNextTip));
}

void TipRotator::NextTip()
{
    StartCoroutine(ShowTip(false));
}

Ref<zembla::IEnumerator> TipRotator::ShowTip(bool first)
{
    Advance();
    Ref<String> tip = (*tipTexts)[tipIndex];
    // The loop ends only at a non-empty tip, so the list needs at least one. The view and the
    // effect are then taken from the slot reached last.
    while (String::IsNullOrEmpty(tip))
    {
        Advance();
        co_yield nullptr;
        tip = (*tipTexts)[tipIndex];
    }
    (*tipViews)[slotIndex]->set_text(tip);
    // Kept in a local so that the rest colour goes back to this same slot after the wait, wherever
    // slotIndex stands by then.
    const Ref<FadeTweenEffect> effect = (*tipEffects)[slotIndex];
    if (first)
    {
        SetPaletteColour(*effect, kRestColour);
        co_return;
    }
    effect->FadeOut(0.0f);
    SetPaletteColour(*effect, kFlashColour);
    effect->FadeIn(kFlashSeconds);
    StartCoroutine(
        effect->SettleScaleTween((*SceneController::instance->curves)[kPulseCurve], 0.0f, 0.75f, 1.0f));
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(kFlashSeconds);
    SetPaletteColour(*effect, kRestColour);
}

void TipRotator::Advance()
{
    slotIndex = slotIndex == kSlots - 1 ? 0 : slotIndex + 1;
    tipIndex = tipIndex == tipTexts->Length() - 1 ? 0 : tipIndex + 1;
}

void TipRotator::Shuffle(Ref<zembla::Array<Ref<String>>> texts)
{
    for (int32_t i = texts->Length() - 1; i >= 1; --i)
    {
        // The upper bound is exclusive, so j stays below i. For A, B, C: i = 2 with j = 0 gives C,
        // B, A, then i = 1 allows only j = 0 and gives B, C, A.
        const int32_t j = OrvexEngine::Random::RandomRangeInt(0, i);
        const Ref<String> kept = (*texts)[i];
        (*texts)[i] = (*texts)[j];
        (*texts)[j] = kept;
    }
    tipTexts = texts;
}

void MessageBanner::Ctor()
{
    // Without this the first Show would wait for a message that was never shown.
    idle = true;
}

Ref<zembla::IEnumerator> MessageBanner::Show(Ref<String> text)
{
    // Raised before the wait, since it ends the loop of the call whose message is on screen; that
    // call fades out and sets idle.
    requestPending = true;
    while (!idle)
        co_yield nullptr;
    idle = false;
    // Withdrawn before this call reaches its own loop on the flag, which would otherwise end at
    // once.
    requestPending = false;
    if (String::op_Equality(text, currentText))
    {
        print(String::FromUtf16(kBannerSameTextLog));
        idle = true;
        co_return;
    }
    currentText = text;
    const Ref<FadeTweenEffect> banner = (*effects)[0];
    banner->SetVisible(false);
    banner->SetAlpha(0.0f);
    SetText(text);
    banner->FadeIn(kBannerFadeIn);
    while (!requestPending)
        co_yield nullptr;
    banner->FadeOut(kBannerFadeOut);
    // Counts frame times down over the length of the fade, so that idle is not set earlier. Frames
    // of 0.5 s make four passes.
    float timer = kBannerFadeOut;
    while (timer > 0.0f)
    {
        timer -= OrvexEngine::Time::get_deltaTime();
        co_yield nullptr;
    }
    idle = true;
}

void MessageBanner::SetText(Ref<String> text)
{
    (*textMeshes)[0]->set_Text(text);
    sprite_kit::zorpTextMesh::CommitAll();
}

void ZemblaDescribe(zembla::ClassBuilder<TipRotator>& c)
{
    using T = TipRotator;
    constexpr uint32_t kField = zembla::kFieldAttrPublic;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "TipRotator").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &T::instance, kField);
    ZEMBLA_FIELD(c, T, tipTexts, kField);
    ZEMBLA_FIELD(c, T, tipEffects, kField);
    ZEMBLA_FIELD(c, T, tipViews, kField);
    ZEMBLA_FIELD(c, T, slotIndex, kField);
    ZEMBLA_FIELD(c, T, tipIndex, kField);
    c.Method<&T::Awake>("Awake", kVirtual);
    c.Method<&T::StartTips>("StartTips", kVirtual);
    c.Method<&T::StopTips>("StopTips", kVirtual);
    // The repeating invocation finds the method by name, so this text and kMethodNextTip have to
    // agree.
    c.Method<&T::NextTip>("NextTip", kVirtual);
    c.Method<&T::ShowTip>("ShowTip", kVirtual);
    c.Method<&T::Advance>("Advance", kVirtual);
    c.Method<&T::Shuffle>("Shuffle", kVirtual);
}
ZEMBLA_REGISTER(TipRotator);

void ZemblaDescribe(zembla::ClassBuilder<MessageBanner>& c)
{
    using T = MessageBanner;
    constexpr uint32_t kField = zembla::kFieldAttrPublic;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "MessageBanner").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, T, textMeshes, kField);
    ZEMBLA_FIELD(c, T, effects, kField);
    ZEMBLA_FIELD(c, T, requestPending, kField);
    ZEMBLA_FIELD(c, T, idle, kField);
    ZEMBLA_FIELD(c, T, currentText, kField);
    c.Method<&T::Show>("Show", kVirtual);
    c.Method<&T::SetText>("SetText", kVirtual);
}
ZEMBLA_REGISTER(MessageBanner);
} // namespace app_scripts
