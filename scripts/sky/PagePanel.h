#pragma once

// The panel of one page of the page carousel: on entry it sets the camera rig
// and the scene up for its page kind (0 the auto-turning sky, 1 the place,
// 2 the tracked path, 3 the day), shows the page's one-time hint the first
// time and then reveals the page's parts; on exit it undoes the kind's scene
// changes and fades the parts out. The scene controller fades the parts of
// the current panel as the views change.
//
// Main thread only: its coroutines coordinate through the carousel's, the
// swipe tracker's and the settings screen's flags and through `ready`.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"
#include "scripts/sky/FadeTweenEffect.h"

namespace app_scripts
{
class TextColourSweep;

class PagePanel : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(PagePanel, OrvexEngine::MonoBehaviour)
public:
    void Ctor();

    // In the order of their slots.
    virtual zembla::Ref<zembla::IEnumerator> Start();
    virtual zembla::Ref<zembla::IEnumerator> Enter();
    virtual zembla::Ref<zembla::IEnumerator> ShowHint(bool delayed);
    virtual void Leave();
    virtual void HideMain();
    virtual void ShowMain();
    virtual zembla::Ref<zembla::IEnumerator> FadeOutParts();
    virtual void DimParts();
    virtual void FadeInParts();
    virtual zembla::Ref<zembla::IEnumerator> FadeInStaged();
    virtual zembla::Ref<zembla::IEnumerator> ShowExtras();
    virtual void HideExtras();

    int32_t pageKind;
    float pageZoom;
    float largeScreenZoom;
    float pageTilt;
    float pageFramePitch;
    float pageFrameYaw;
    bool fadeListPanel;
    bool fadeSkyPanel;
    int32_t hintShown;
    zembla::Ref<FadeTweenEffect> hint;
    zembla::Ref<FadeTweenEffect> revealFaderA;
    zembla::Ref<FadeTweenEffect> extraFaderA;
    zembla::Ref<FadeTweenEffect> extraFaderB;
    bool hintVisible;
    bool revealDelayOnce;
    zembla::Ref<FadeTweenEffect> revealFaderB;
    bool hasExtras;
    zembla::Ref<FadeTweenEffect> extraFaderC;
    zembla::Ref<FadeTweenEffect> stagedFader;
    zembla::Ref<TextColourSweep> titleSweep;
    bool ready;
};
} // namespace app_scripts
