#pragma once

// OrvexEngine.iOS.ADBannerView and ADInterstitialAd: each owns one native ad
// object (released by the finalizer) and announces the ad's events through
// static delegate fields, invoked by the core in the frame after the event
// (static Fire methods, found by name). A combined delegate runs its handlers
// in the order they were combined.

#include "Platform/Zembla/corlib/Delegate.h"
#include "Platform/Zembla/FieldOffset.h"

#include <cstddef>

namespace OrvexEngine::iOS
{
#define ORVEX_AD_CALLBACK(Name)                                                                              \
    class Name final : public zembla::MulticastDelegate                                                      \
    {                                                                                                        \
        ZEMBLA_CLASS(Name, zembla::MulticastDelegate)                                                        \
    public:                                                                                                  \
        void Invoke() { InvokeWithArguments(nullptr); }                                                      \
    }

ORVEX_AD_CALLBACK(BannerWasClickedCallback);
ORVEX_AD_CALLBACK(BannerWasLoadedCallback);
ORVEX_AD_CALLBACK(BannerFailedToLoadCallback);
ORVEX_AD_CALLBACK(InterstitialWasLoadedCallback);
ORVEX_AD_CALLBACK(InterstitialWasViewedCallback);
#undef ORVEX_AD_CALLBACK

class ADBannerView final : public zembla::Object
{
    ZEMBLA_CLASS(ADBannerView, zembla::Object)
public:
    void Ctor() {}
    void Finalize() { Native_DestroyBanner(bannerPtr); }
    static void Native_DestroyBanner(void* banner);

    static void FireBannerWasClicked();
    static void FireBannerWasLoaded();
    static void FireBannerFailedToLoad();

    // The native banner object.
    void* bannerPtr;

    static zembla::Ref<BannerWasClickedCallback> bannerWasClickedCallbacks;
    static zembla::Ref<BannerWasLoadedCallback> bannerWasLoadedCallbacks;
    static zembla::Ref<BannerFailedToLoadCallback> bannerFailedToLoadCallbacks;
};
static_assert(ZEMBLA_FIELD_OFFSET(ADBannerView, bannerPtr) == zembla::kObjectHeaderSize,
              "the native-handle field comes first");

class ADInterstitialAd final : public zembla::Object
{
    ZEMBLA_CLASS(ADInterstitialAd, zembla::Object)
public:
    void Ctor() {}
    void Finalize() { Native_DestroyInterstitial(interstitialPtr); }
    static void Native_DestroyInterstitial(void* interstitial);

    static void FireInterstitialWasLoaded();
    static void FireInterstitialWasViewed();

    // The native interstitial object, null when there is none.
    void* interstitialPtr;

    static zembla::Ref<InterstitialWasLoadedCallback> interstitialWasLoadedCallbacks;
    static zembla::Ref<InterstitialWasViewedCallback> interstitialWasViewedCallbacks;
};
static_assert(ZEMBLA_FIELD_OFFSET(ADInterstitialAd, interstitialPtr) == zembla::kObjectHeaderSize,
              "the native-handle field comes first");
} // namespace OrvexEngine::iOS
