/*
 * Connects the banner and interstitial ad classes to the managed type system and to their native
 * functions. An event comes in through a static Fire method, which hands the matching static
 * delegate field to InvokeIfSet; with no handler set, the event is dropped. Release goes the other
 * way: the finalizers call the Native_Destroy functions, which forward the pointer through a
 * binding slot. The describe functions publish the names, flags and fields under which managed
 * code and the core find all this.
 */
#include "managed/OrvexEngine/iOS/AdClasses.h"

#include "Platform/Zembla/BindingSlot.h"
#include "managed/OrvexEngine/iOS/iOSBindingSignatures.h"

namespace OrvexEngine::iOS
{
// Handlers belong to the class and not to one ad object, so an event reaches the same handlers
// whichever banner caused it. A null field means that nobody listens.
zembla::Ref<BannerWasClickedCallback> ADBannerView::bannerWasClickedCallbacks;
zembla::Ref<BannerWasLoadedCallback> ADBannerView::bannerWasLoadedCallbacks;
zembla::Ref<BannerFailedToLoadCallback> ADBannerView::bannerFailedToLoadCallbacks;
zembla::Ref<InterstitialWasLoadedCallback> ADInterstitialAd::interstitialWasLoadedCallbacks;
zembla::Ref<InterstitialWasViewedCallback> ADInterstitialAd::interstitialWasViewedCallbacks;

namespace
{
constexpr uint32_t kStaticPublic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
// The two special-name flags are what the CLI metadata rules ask of a method named .ctor.
constexpr uint32_t kConstructor =
    zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName | zembla::kMethodAttrRTSpecialName;

// Shared by the five events. Delegates are immutable, so adding or removing a handler stores a new
// delegate in the field; the list already running is unaffected and the change counts from the
// next event.
template <class D> void InvokeIfSet(const zembla::Ref<D>& callbacks)
{
    // A copy: a handler may replace the field while the others run.
    zembla::Ref<D> handlers = callbacks;
    if (!handlers.IsNull())
        handlers->Invoke();
}

// Describes what the five callback types have in common. The declaring class differs between them,
// so each caller adds it afterwards.
template <class D> void DescribeCallback(zembla::ClassBuilder<D>& c, const char* name)
{
    c.Name("OrvexEngine.iOS", name)
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    // The template keyword is needed because the type of c depends on D; without it the < would be
    // parsed as less-than.
    c.template Method<&D::Invoke>("Invoke", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
} // namespace

// Called by the finalizer with the object's bannerPtr.
void ADBannerView::Native_DestroyBanner(void* banner)
{
    // The text is the full managed signature, with void* spelled System.IntPtr, and it is the key
    // by which the native function is found. constinit makes the slot ready at compile time, so a
    // call needs no initialisation guard.
    static constinit zembla::BindingSlot<ADBannerView_Native_DestroyBanner::Function> s_Binding{
        "OrvexEngine.iOS.ADBannerView::Native_DestroyBanner(System.IntPtr)"};
    s_Binding(banner);
}

// This and the other Fire methods take no arguments and don't say which ad object the event came
// from.
void ADBannerView::FireBannerWasClicked()
{
    InvokeIfSet(bannerWasClickedCallbacks);
}
void ADBannerView::FireBannerWasLoaded()
{
    InvokeIfSet(bannerWasLoadedCallbacks);
}
void ADBannerView::FireBannerFailedToLoad()
{
    InvokeIfSet(bannerFailedToLoadCallbacks);
}

// Passes the pointer on as it is. The finalizer doesn't test it, so a null interstitialPtr reaches
// the binding too.
void ADInterstitialAd::Native_DestroyInterstitial(void* interstitial)
{
    static constinit zembla::BindingSlot<ADInterstitialAd_Native_DestroyInterstitial::Function> s_Binding{
        "OrvexEngine.iOS.ADInterstitialAd::Native_DestroyInterstitial(System.IntPtr)"};
    s_Binding(interstitial);
}

void ADInterstitialAd::FireInterstitialWasLoaded()
{
    InvokeIfSet(interstitialWasLoadedCallbacks);
}
void ADInterstitialAd::FireInterstitialWasViewed()
{
    InvokeIfSet(interstitialWasViewedCallbacks);
}

void ZemblaDescribe(zembla::ClassBuilder<BannerWasClickedCallback>& c)
{
    DescribeCallback(c, "BannerWasClickedCallback");
    // Makes the callback a type nested in ADBannerView, so managed code sees it as a member of
    // that class.
    c.DeclaringClass<ADBannerView>();
}
void ZemblaDescribe(zembla::ClassBuilder<BannerWasLoadedCallback>& c)
{
    DescribeCallback(c, "BannerWasLoadedCallback");
    c.DeclaringClass<ADBannerView>();
}
void ZemblaDescribe(zembla::ClassBuilder<BannerFailedToLoadCallback>& c)
{
    DescribeCallback(c, "BannerFailedToLoadCallback");
    c.DeclaringClass<ADBannerView>();
}
void ZemblaDescribe(zembla::ClassBuilder<InterstitialWasLoadedCallback>& c)
{
    DescribeCallback(c, "InterstitialWasLoadedCallback");
    // The interstitial callbacks nest in ADInterstitialAd, following the class whose static field
    // holds them.
    c.DeclaringClass<ADInterstitialAd>();
}
void ZemblaDescribe(zembla::ClassBuilder<InterstitialWasViewedCallback>& c)
{
    DescribeCallback(c, "InterstitialWasViewedCallback");
    c.DeclaringClass<ADInterstitialAd>();
}
ZEMBLA_REGISTER(BannerWasClickedCallback);
ZEMBLA_REGISTER(BannerWasLoadedCallback);
ZEMBLA_REGISTER(BannerFailedToLoadCallback);
ZEMBLA_REGISTER(InterstitialWasLoadedCallback);
ZEMBLA_REGISTER(InterstitialWasViewedCallback);

void ZemblaDescribe(zembla::ClassBuilder<ADBannerView>& c)
{
    c.Name("OrvexEngine.iOS", "ADBannerView")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    // Private for managed code although the C++ member is public. The header asserts that this
    // field directly follows the object header, so a new field must not be placed before it.
    ZEMBLA_FIELD(c, ADBannerView, bannerPtr, zembla::kFieldAttrPrivate);
    // Static fields are registered by address, so managed code and the Fire methods work on the
    // same variable.
    c.StaticField("bannerWasClickedCallbacks", &ADBannerView::bannerWasClickedCallbacks,
                  zembla::kFieldAttrPrivate);
    c.StaticField("bannerWasLoadedCallbacks", &ADBannerView::bannerWasLoadedCallbacks,
                  zembla::kFieldAttrPrivate);
    c.StaticField("bannerFailedToLoadCallbacks", &ADBannerView::bannerFailedToLoadCallbacks,
                  zembla::kFieldAttrPrivate);
    c.Method<&ADBannerView::Ctor>(".ctor", kConstructor);
    c.Method<&ADBannerView::Native_DestroyBanner>("Native_DestroyBanner",
                                                  zembla::kMethodAttrPrivate | zembla::kMethodAttrStatic);
    // The core finds the Fire methods by these strings, so a changed name here cuts off the event
    // even though the C++ still compiles.
    c.Method<&ADBannerView::FireBannerWasClicked>("FireBannerWasClicked", kStaticPublic);
    c.Method<&ADBannerView::FireBannerWasLoaded>("FireBannerWasLoaded", kStaticPublic);
    c.Method<&ADBannerView::FireBannerFailedToLoad>("FireBannerFailedToLoad", kStaticPublic);
}
ZEMBLA_REGISTER(ADBannerView);

// Built like the banner's description, with two events instead of three; a change to the scheme of
// one belongs in both.
void ZemblaDescribe(zembla::ClassBuilder<ADInterstitialAd>& c)
{
    c.Name("OrvexEngine.iOS", "ADInterstitialAd")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    ZEMBLA_FIELD(c, ADInterstitialAd, interstitialPtr, zembla::kFieldAttrPrivate);
    c.StaticField("interstitialWasLoadedCallbacks", &ADInterstitialAd::interstitialWasLoadedCallbacks,
                  zembla::kFieldAttrPrivate);
    c.StaticField("interstitialWasViewedCallbacks", &ADInterstitialAd::interstitialWasViewedCallbacks,
                  zembla::kFieldAttrPrivate);
    c.Method<&ADInterstitialAd::Ctor>(".ctor", kConstructor);
    c.Method<&ADInterstitialAd::Native_DestroyInterstitial>(
        "Native_DestroyInterstitial", zembla::kMethodAttrPrivate | zembla::kMethodAttrStatic);
    c.Method<&ADInterstitialAd::FireInterstitialWasLoaded>("FireInterstitialWasLoaded", kStaticPublic);
    c.Method<&ADInterstitialAd::FireInterstitialWasViewed>("FireInterstitialWasViewed", kStaticPublic);
}
ZEMBLA_REGISTER(ADInterstitialAd);
} // namespace OrvexEngine::iOS
