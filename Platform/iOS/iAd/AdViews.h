#pragma once

#include <string>

#include "Platform/iOS/UIKit/Screen.h"
#include "Platform/iOS/UIKit/Touch.h"
#include "Platform/iOS/UIKit/WebView.h"

namespace ios
{
class UIViewController;

// Ad views whose ads a test or scenario scripts: an ad arrives (Load), fails
// (Fail), is tapped (Tap, then FinishAction when the ad's own screen closes)
// or is unloaded. Nothing is fetched. Main thread only.

class ADBannerView;
class ADBannerViewDelegate
{
public:
    virtual ~ADBannerViewDelegate() = default;
    virtual void bannerViewDidLoadAd(ADBannerView& banner) = 0;
    virtual void didFailToReceiveAdWithError(ADBannerView& banner, const NSError& error) = 0;
    virtual bool actionShouldBegin(ADBannerView& banner, bool willLeaveApplication) = 0;
    virtual void actionDidFinish(ADBannerView& banner) = 0;
};

// Ad type 0 the standard banner (the parent's width, 50 points high), 1 the
// medium rectangle (300 x 250 points).
class ADBannerView : public UIView
{
public:
    explicit ADBannerView(int adType);

    int AdType() const { return m_AdType; }
    CGSize SizeThatFits(CGSize size) const;
    CGPoint Center() const { return m_Center; }
    void SetCenter(CGPoint center) { m_Center = center; }
    bool IsHidden() const { return m_Hidden; }
    void SetHidden(bool hidden) { m_Hidden = hidden; }
    ADBannerViewDelegate* Delegate() const { return m_Delegate; }
    void SetDelegate(ADBannerViewDelegate* delegate) { m_Delegate = delegate; }
    UIView* Superview() const { return m_Superview; }
    void SetSuperview(UIView* parent) { m_Superview = parent; }
    int LayoutCount() const { return m_LayoutCount; }
    void CountParentLayout() { ++m_LayoutCount; }

    // Scripted ad traffic; each reaches the delegate when there is one.
    void Load();
    void Fail(const NSError& error);
    // A tap on the ad: the action runs when the delegate allows it; an
    // action that stays in the application lasts until FinishAction.
    bool Tap(bool willLeaveApplication);
    void FinishAction();
    bool InAction() const { return m_InAction; }

private:
    int m_AdType;
    CGPoint m_Center;
    bool m_Hidden = false;
    bool m_InAction = false;
    int m_LayoutCount = 0;
    ADBannerViewDelegate* m_Delegate = nullptr;
    UIView* m_Superview = nullptr;
};

class ADInterstitialAd;
class ADInterstitialAdDelegate
{
public:
    virtual ~ADInterstitialAdDelegate() = default;
    virtual void interstitialAdDidLoad(ADInterstitialAd& ad) = 0;
    virtual void interstitialAdDidUnload(ADInterstitialAd& ad) = 0;
    virtual void didFailWithError(ADInterstitialAd& ad, const NSError& error) = 0;
    virtual bool actionShouldBegin(ADInterstitialAd& ad, bool willLeaveApplication) = 0;
    virtual void actionDidFinish(ADInterstitialAd& ad) = 0;
};

// A full-screen ad. Presenting it covers the presenting controller's view
// (its disappear calls), the end of its action uncovers it (appear calls)
// before the delegate hears of the end.
class ADInterstitialAd
{
public:
    ADInterstitialAd();
    ~ADInterstitialAd();
    ADInterstitialAd(const ADInterstitialAd&) = delete;
    ADInterstitialAd& operator=(const ADInterstitialAd&) = delete;

    ADInterstitialAdDelegate* Delegate() const { return m_Delegate; }
    void SetDelegate(ADInterstitialAdDelegate* delegate) { m_Delegate = delegate; }
    bool IsLoaded() const { return m_Loaded; }
    bool IsPresented() const { return m_Presenter != nullptr; }
    // False when no ad is loaded.
    bool presentFromViewController(UIViewController* controller);

    void Load();
    void Unload();
    void Fail(const NSError& error);
    // The user taps the presented ad, then closes it.
    bool BeginAction();
    void FinishAction();

    // Interstitials alive (made and not yet destroyed).
    static int LiveCount();

private:
    ADInterstitialAdDelegate* m_Delegate = nullptr;
    UIViewController* m_Presenter = nullptr;
    bool m_Loaded = false;
};
} // namespace ios
