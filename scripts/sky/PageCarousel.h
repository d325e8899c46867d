#pragma once

// The row of sideways pages of the sky view: the current page and the
// wrap-around indices of its neighbours, the strip that carries the pages
// (its x damped towards its target every frame), the turning of drag steps
// into page changes, and the introduction card that waits for the user and
// may end by opening a web link. The swipe tracker feeds the drag steps and
// the settle at the end of a swipe; each page carries a PagePanel.
//
// Main thread only.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"
#include "scripts/sky/FadeTweenEffect.h"

namespace app_scripts
{
class PagePanel;

class PageCarousel : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(PageCarousel, OrvexEngine::MonoBehaviour)
public:
    // In the order of their slots.
    virtual void Awake();
    virtual void Start();
    virtual void ResetDrag();
    virtual void Next();
    virtual void Previous();
    virtual void ShowPage(int32_t page);
    virtual void SnapBack();
    virtual void LeavePanel();
    virtual void Layout();
    virtual void Drag(float delta);
    virtual int32_t WrapIndex(int32_t i);
    virtual void Update();
    virtual void Settle(bool keepLocked);
    virtual zembla::Ref<zembla::IEnumerator> Intro();
    virtual void RequestLink();

    static zembla::Ref<PageCarousel> instance;

    bool swipeLocked;
    zembla::Ref<OrvexEngine::Component> strip;
    float pageWidth;
    zembla::Ref<zembla::String> pageTag;
    zembla::Ref<PagePanel> currentPanel;
    int32_t previousIndex;
    int32_t pageIndex;
    int32_t nextIndex;
    float dragFactor;
    int32_t stripX;
    float dragStartX;
    float dragOffset;
    int32_t dragDirection;
    zembla::Ref<zembla::Array<zembla::Ref<OrvexEngine::Transform>>> pages;
    zembla::Ref<zembla::Array<zembla::Ref<FadeTweenEffect>>> pageEffects;
    bool introOpen;
    bool introTouched;
    float targetX;
    float currentX;
    float smoothTime;
    float velocity;
    zembla::Ref<OrvexEngine::Transform> introPivot;
    zembla::Ref<FadeTweenEffect> introBackdrop;
    zembla::Ref<FadeTweenEffect> introCard;
    zembla::Ref<FadeTweenEffect> linkNotice;
    bool introRunning;
    bool linkRequested;

private:
    // Moves the strip's resting place by the step and turns to the page.
    void Turn(float step, int32_t page);
};
} // namespace app_scripts
