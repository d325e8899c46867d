#pragma once

// Two components that show short texts with fades. TipRotator cycles a
// shuffled list of tips through three display slots, a new tip every 1.5 s
// with a colour flash and a scale pulse (the scene controller starts and
// stops it as the tabs change). MessageBanner shows one message at a time: a
// new message waits until the shown one has been asked to give way, then
// fades in after the old one has faded out.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"
#include "scripts/SpriteKit/TextMesh.h"
#include "scripts/TextKit/TextKitBase.h"
#include "scripts/sky/FadeTweenEffect.h"

namespace app_scripts
{
class TipRotator : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TipRotator, OrvexEngine::MonoBehaviour)
public:
    virtual void Awake();
    // Shuffles the tips, gives the three slots their first tips at once and
    // shows the next one every 1.5 s from 1.5 s on. Calling it again shuffles
    // again and adds another repeating invocation.
    virtual void StartTips();
    virtual void StopTips();
    virtual void NextTip();
    // The next non-empty tip in the next slot (an empty tip is skipped a
    // frame later, the slot moving on with it).
    virtual zembla::Ref<zembla::IEnumerator> ShowTip(bool first);
    // The next slot (0, 1, 2, 0, ...) and the next tip, wrapping.
    virtual void Advance();
    // In place, every element leaving its place (a single cycle through all
    // of them); the array becomes tipTexts.
    virtual void Shuffle(zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>> texts);

    static zembla::Ref<TipRotator> instance;

    zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>> tipTexts;
    zembla::Ref<zembla::Array<zembla::Ref<FadeTweenEffect>>> tipEffects;
    zembla::Ref<zembla::Array<zembla::Ref<text_kit::TextKitBase>>> tipViews;
    int32_t slotIndex;
    int32_t tipIndex;
};

class MessageBanner : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(MessageBanner, OrvexEngine::MonoBehaviour)
public:
    void Ctor();
    // Reached by method name. The text already shown is logged
    // (kBannerSameTextLog) and leaves the banner idle.
    virtual zembla::Ref<zembla::IEnumerator> Show(zembla::Ref<zembla::String> text);
    // Text mesh 0 shows the text, committed at once.
    virtual void SetText(zembla::Ref<zembla::String> text);

    zembla::Ref<zembla::Array<zembla::Ref<sprite_kit::zorpTextMesh>>> textMeshes;
    zembla::Ref<zembla::Array<zembla::Ref<FadeTweenEffect>>> effects;
    bool requestPending;
    bool idle;
    zembla::Ref<zembla::String> currentText;
};
} // namespace app_scripts
