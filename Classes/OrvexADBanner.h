#pragma once

#include <memory>

#include "Classes/UI/OrvexViewController.h"
#include "Platform/iOS/iAd/AdViews.h"

// The ad views that scripts put over the game: a banner placed by a layout
// code (Classes/OrvexADLayout.h) and a full-screen interstitial. Their
// reports reach the core's queued ad events; the player pauses while an ad
// has the screen. Main thread only.
class OrvexADBanner : public ios::ADBannerViewDelegate
{
public:
    // Ad type 0 standard banner, 1 medium rectangle.
    OrvexADBanner(ios::UIView* parent, int layout, int type = 0);
    ~OrvexADBanner() override;
    OrvexADBanner(const OrvexADBanner&) = delete;
    OrvexADBanner& operator=(const OrvexADBanner&) = delete;

    void layoutBanner(int layout);
    void positionForUserLayout(ios::CGPoint center);
    void showBanner(bool show);
    ios::ADBannerView* view() const { return m_View.get(); }
    bool adVisible() const { return _showingBanner; }

    void bannerViewDidLoadAd(ios::ADBannerView& banner) override;
    void didFailToReceiveAdWithError(ios::ADBannerView& banner, const ios::NSError& error) override;
    bool actionShouldBegin(ios::ADBannerView& banner, bool willLeaveApplication) override;
    void actionDidFinish(ios::ADBannerView& banner) override;

private:
    float layoutXImpl(const ios::UIView& parent) const;
    float layoutYImpl(const ios::UIView& parent) const;
    void layoutBannerImpl();

    struct Listener : OrvexViewControllerListener
    {
        OrvexADBanner* owner = nullptr;
    };
    Listener m_Listener;
    // Shared with the deferred removal from the parent.
    std::shared_ptr<ios::ADBannerView> m_View;
    ios::CGPoint _userLayoutCenter;
    int _bannerLayout = 0;
    bool _showingBanner = false;
};

class OrvexInterstitialAd : public ios::ADInterstitialAdDelegate
{
public:
    OrvexInterstitialAd(ios::UIViewController* presentController, bool autoReload);
    ~OrvexInterstitialAd() override;
    OrvexInterstitialAd(const OrvexInterstitialAd&) = delete;
    OrvexInterstitialAd& operator=(const OrvexInterstitialAd&) = delete;

    void show();
    void reloadAD();
    ios::ADInterstitialAd* interstitial() const { return m_Interstitial.get(); }

    void interstitialAdDidLoad(ios::ADInterstitialAd& ad) override;
    void interstitialAdDidUnload(ios::ADInterstitialAd& ad) override;
    void didFailWithError(ios::ADInterstitialAd& ad, const ios::NSError& error) override;
    bool actionShouldBegin(ios::ADInterstitialAd& ad, bool willLeaveApplication) override;
    void actionDidFinish(ios::ADInterstitialAd& ad) override;

private:
    void _loadAD();
    void _unloadAD();
    void _handleReloadAD();

    struct Listener : OrvexViewControllerListener
    {
        OrvexInterstitialAd* owner = nullptr;
    };
    Listener m_Listener;
    std::unique_ptr<ios::ADInterstitialAd> m_Interstitial;
    ios::UIViewController* _presentController;
    bool _autoReload;
    bool _didShowAd = false;
    bool m_ListenerRegistered = false;
    // Cleared when this object goes, so deferred steps posted earlier skip it.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};
