/*
 * Simulates banner and full-screen ads whose events are triggered by calls such as Load, Fail and
 * Tap and passed on to an optional delegate. A banner remembers whether an action is running
 * inside the application; an interstitial remembers whether it is loaded and which controller
 * presents it. State is updated before delegates or controllers are notified of a load, failure or
 * finish, so they see the new state.
 */
#include "Platform/iOS/iAd/AdViews.h"

#include "Platform/iOS/UIKit/ViewController.h"

namespace ios
{
namespace
{
int s_LiveInterstitials = 0;
} // namespace

ADBannerView::ADBannerView(int adType)
    : UIView(adType == 1 ? 300.0 : 320.0, adType == 1 ? 250.0 : 50.0), m_AdType(adType)
{
}

CGSize ADBannerView::SizeThatFits(CGSize size) const
{
    if (m_AdType == 1)
        return CGSize{300.0, 250.0};
    // Takes the offered width at a fixed height: 480 by 100 gives 480 by 50. Type 1 ignores the
    // offer.
    return CGSize{size.width, 50.0};
}

void ADBannerView::Load()
{
    if (m_Delegate != nullptr)
        m_Delegate->bannerViewDidLoadAd(*this);
}

void ADBannerView::Fail(const NSError& error)
{
    if (m_Delegate != nullptr)
        m_Delegate->didFailToReceiveAdWithError(*this, error);
}

bool ADBannerView::Tap(bool willLeaveApplication)
{
    if (m_Delegate == nullptr || !m_Delegate->actionShouldBegin(*this, willLeaveApplication))
        return false;
    // An action that leaves the application is not tracked, so a later FinishAction reports
    // nothing for it.
    m_InAction = !willLeaveApplication;
    return true;
}

void ADBannerView::FinishAction()
{
    if (!m_InAction)
        return;
    m_InAction = false;
    if (m_Delegate != nullptr)
        m_Delegate->actionDidFinish(*this);
}

ADInterstitialAd::ADInterstitialAd()
{
    ++s_LiveInterstitials;
}
ADInterstitialAd::~ADInterstitialAd()
{
    --s_LiveInterstitials;
}
int ADInterstitialAd::LiveCount()
{
    return s_LiveInterstitials;
}

bool ADInterstitialAd::presentFromViewController(UIViewController* controller)
{
    if (!m_Loaded || controller == nullptr || m_Presenter != nullptr)
        return false;
    // Set before the controller is notified, so a second presentation attempted from those calls
    // is refused.
    m_Presenter = controller;
    controller->viewWillDisappear(true);
    controller->viewDidDisappear(true);
    return true;
}

void ADInterstitialAd::Load()
{
    m_Loaded = true;
    if (m_Delegate != nullptr)
        m_Delegate->interstitialAdDidLoad(*this);
}

void ADInterstitialAd::Unload()
{
    // The presenter is kept, so an ad unloaded while on screen can still be closed through
    // FinishAction.
    m_Loaded = false;
    if (m_Delegate != nullptr)
        m_Delegate->interstitialAdDidUnload(*this);
}

void ADInterstitialAd::Fail(const NSError& error)
{
    m_Loaded = false;
    if (m_Delegate != nullptr)
        m_Delegate->didFailWithError(*this, error);
}

bool ADInterstitialAd::BeginAction()
{
    // The delegate is asked only while the ad is presented; without a delegate the answer is
    // false.
    return m_Presenter != nullptr && m_Delegate != nullptr && m_Delegate->actionShouldBegin(*this, false);
}

void ADInterstitialAd::FinishAction()
{
    UIViewController* presenter = m_Presenter;
    if (presenter == nullptr)
        return;
    // Cleared first, so a nested call returns early and a still loaded ad can be presented again.
    // The delegate is told last, after the controller has reappeared.
    m_Presenter = nullptr;
    presenter->viewWillAppear(true);
    presenter->viewDidAppear(true);
    if (m_Delegate != nullptr)
        m_Delegate->actionDidFinish(*this);
}
} // namespace ios
