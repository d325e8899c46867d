#pragma once

// The ads plugin: creates the ad banner of the platform's ad view at the top
// or the bottom of the screen and keeps it for the application's lifetime.
// The banners made so far are recorded in order. Main thread only.

#include "Platform/iOS/iAd/AdViews.h"

#include <memory>
#include <vector>

namespace plugins
{
struct CreatedBanner
{
    bool atBottom;
    std::unique_ptr<ios::ADBannerView> view;
};

// Kind 0 the ordinary banner, 1 the medium rectangle.
void CreateBanner(bool atBottom, int32_t kind);
const std::vector<CreatedBanner>& CreatedBanners();
// Removes every banner (tests put the plugin back this way).
void RemoveAllBanners();
} // namespace plugins
