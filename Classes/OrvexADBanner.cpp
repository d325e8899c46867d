/*
 * Runs a banner ad view and a full-screen interstitial over the game, acting as the delegate of
 * both. A change of layout code, user point, visibility or orientation ends in one layout pass for
 * the banner, which places it by the functions of OrvexADLayout. The interstitial gets a fresh ad
 * by dropping the old object and making a new one. Both hear view controller notifications through
 * a listener that points back to its owner, so it must be unregistered before the owner goes.
 */
#include "Classes/OrvexADBanner.h"

#include "Classes/OrvexADLayout.h"
#include "Platform/iOS/Foundation/MainQueue.h"
#include "Platform/iOS/UIKit/Screen.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/iOS/Input/TouchInput.h"
#include "Runtime/iOS/Shell/CoreEntries.h"

OrvexADBanner::OrvexADBanner(ios::UIView* parent, int layout, int type)
{
    m_Listener.owner = this;
    // Hides the banner for the length of the rotation; the handler below unhides it only if it is
    // meant to show, then lays it out against the parent again.
    m_Listener.interfaceWillChangeOrientation =
        [](OrvexViewControllerListener* listener, const ios::Notification&)
    { static_cast<Listener*>(listener)->owner->m_View->SetHidden(true); };
    m_Listener.interfaceDidChangeOrientation =
        [](OrvexViewControllerListener* listener, const ios::Notification&)
    {
        OrvexADBanner* self = static_cast<Listener*>(listener)->owner;
        if (self->_showingBanner)
            self->m_View->SetHidden(false);
        self->layoutBannerImpl();
    };
    RegisterViewControllerListener(&m_Listener);

    m_View = std::make_shared<ios::ADBannerView>(type);
    m_View->SetContentScaleFactor(ios::GetMainScreen()->scale());
    if (parent != nullptr)
        m_View->SetBounds(parent->BoundsWidth(), parent->BoundsHeight());
    m_View->SetAutoresizingMask(18);
    m_View->SetDelegate(this);
    _bannerLayout = layout;
    _showingBanner = false;
    // The parent is set before the layout call, which does nothing without a superview.
    m_View->SetSuperview(parent);
    layoutBannerImpl();
    SetTouchViewMode(m_View.get(), 1);
}

OrvexADBanner::~OrvexADBanner()
{
    UnregisterViewControllerListener(&m_Listener);
    ForgetTouchView(m_View.get());
    m_View->SetDelegate(nullptr);
    // The posted step holds its own reference, so the view outlives this object until it is taken
    // off its parent. The delegate is cleared first, so the view cannot call back into a destroyed
    // banner.
    std::shared_ptr<ios::ADBannerView> view = std::move(m_View);
    ios::DispatchAsyncMain([view] { view->SetSuperview(nullptr); });
}

float OrvexADBanner::layoutXImpl(const ios::UIView& parent) const
{
    const BannerLayoutInput input{_bannerLayout,          m_View->AdType(),      _showingBanner,
                                  parent.BoundsWidth(),   parent.BoundsHeight(), m_View->BoundsWidth(),
                                  m_View->BoundsHeight(), _userLayoutCenter.x,   _userLayoutCenter.y};
    return BannerCenterX(input);
}

float OrvexADBanner::layoutYImpl(const ios::UIView& parent) const
{
    const BannerLayoutInput input{_bannerLayout,          m_View->AdType(),      _showingBanner,
                                  parent.BoundsWidth(),   parent.BoundsHeight(), m_View->BoundsWidth(),
                                  m_View->BoundsHeight(), _userLayoutCenter.x,   _userLayoutCenter.y};
    return BannerCenterY(input);
}

void OrvexADBanner::layoutBannerImpl()
{
    ios::UIView* parent = m_View->Superview();
    if (parent == nullptr)
        return;
    const ios::CGPoint center{layoutXImpl(*parent), layoutYImpl(*parent)};
    const ios::CGSize size = m_View->SizeThatFits(ios::CGSize{parent->BoundsWidth(), parent->BoundsHeight()});
    m_View->SetCenter(center);
    m_View->SetBounds(size.width, size.height);
    m_View->CountParentLayout();
}

void OrvexADBanner::layoutBanner(int layout)
{
    _bannerLayout = layout;
    layoutBannerImpl();
}

void OrvexADBanner::positionForUserLayout(ios::CGPoint center)
{
    _userLayoutCenter = center;
    layoutBannerImpl();
}

void OrvexADBanner::showBanner(bool show)
{
    // The view is unhidden in both cases: a banner that is switched off is moved out of sight by
    // the layout, since BannerCenterY puts it below the parent when _showingBanner is false.
    m_View->SetHidden(false);
    _showingBanner = show;
    layoutBannerImpl();
}

void OrvexADBanner::bannerViewDidLoadAd(ios::ADBannerView&)
{
    EntryADBannerLoaded();
}

void OrvexADBanner::didFailToReceiveAdWithError(ios::ADBannerView&, const ios::NSError& error)
{
    PrintConsole("ADBannerView error: %s\n", error.localizedDescription.c_str());
    _showingBanner = false;
    EntryADBannerFailed();
    layoutBannerImpl();
}

bool OrvexADBanner::actionShouldBegin(ios::ADBannerView&, bool willLeaveApplication)
{
    // An ad that leaves the application does not pause the player here; one that runs over the
    // game does, until actionDidFinish.
    if (!willLeaveApplication)
        EntrySetPaused(1);
    return true;
}

void OrvexADBanner::actionDidFinish(ios::ADBannerView&)
{
    EntrySetPaused(0);
    EntryADBannerClicked();
}

OrvexInterstitialAd::OrvexInterstitialAd(ios::UIViewController* presentController, bool autoReload)
    : _presentController(presentController), _autoReload(autoReload)
{
    m_Listener.owner = this;
    // The interstitial covers the game's view: the player pauses until the
    // view comes back.
    m_Listener.viewDidDisappear = [](OrvexViewControllerListener*, const ios::Notification&)
    { EntrySetPaused(1); };
    // Coming back to the game resumes the player and takes the listener off again, so one
    // registration serves one showing and the next show() registers anew.
    m_Listener.viewWillAppear = [](OrvexViewControllerListener* listener, const ios::Notification&)
    {
        OrvexInterstitialAd* self = static_cast<Listener*>(listener)->owner;
        EntrySetPaused(0);
        UnregisterViewControllerListener(&self->m_Listener);
        self->m_ListenerRegistered = false;
    };
    _loadAD();
}

OrvexInterstitialAd::~OrvexInterstitialAd()
{
    *m_Alive = false;
    if (m_ListenerRegistered)
        UnregisterViewControllerListener(&m_Listener);
    _unloadAD();
}

void OrvexInterstitialAd::_loadAD()
{
    m_Interstitial = std::make_unique<ios::ADInterstitialAd>();
    m_Interstitial->SetDelegate(this);
}

// Clears the delegate before the ad is destroyed, so its teardown cannot call into this object.
void OrvexInterstitialAd::_unloadAD()
{
    if (m_Interstitial != nullptr)
        m_Interstitial->SetDelegate(nullptr);
    m_Interstitial.reset();
}

// With _autoReload off the old ad is dropped and m_Interstitial stays null until reloadAD() is
// called.
void OrvexInterstitialAd::_handleReloadAD()
{
    _unloadAD();
    if (_autoReload)
        _loadAD();
}

void OrvexInterstitialAd::reloadAD()
{
    _unloadAD();
    _loadAD();
}

void OrvexInterstitialAd::show()
{
    // Registered before the ad is presented, so the view's disappearance is seen and pauses the
    // player; the flag keeps a second show() from registering twice.
    if (!m_ListenerRegistered)
    {
        RegisterViewControllerListener(&m_Listener);
        m_ListenerRegistered = true;
    }
    _didShowAd = true;
    if (m_Interstitial != nullptr)
        m_Interstitial->presentFromViewController(_presentController);
}

void OrvexInterstitialAd::interstitialAdDidLoad(ios::ADInterstitialAd&)
{
    EntryADInterstitialLoaded();
}

void OrvexInterstitialAd::interstitialAdDidUnload(ios::ADInterstitialAd&)
{
    _handleReloadAD();
}

void OrvexInterstitialAd::didFailWithError(ios::ADInterstitialAd&, const ios::NSError& error)
{
    PrintConsole("ADInterstitialAd error: %s\n", error.localizedDescription.c_str());
    reloadAD();
}

bool OrvexInterstitialAd::actionShouldBegin(ios::ADInterstitialAd&, bool)
{
    EntryADInterstitialViewed();
    return true;
}

void OrvexInterstitialAd::actionDidFinish(ios::ADInterstitialAd&)
{
    if (!_didShowAd)
        return;
    _didShowAd = false;
    // The reload destroys the ad that is making this call, so it waits for a later step on the
    // main queue. The copied pointer keeps the flag readable even if this object has gone by then,
    // and a false value skips the reload.
    std::shared_ptr<bool> alive = m_Alive;
    ios::DispatchAsyncMain(
        [this, alive]
        {
            if (*alive)
                _handleReloadAD();
        });
}
