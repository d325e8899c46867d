#include "Platform/Plugins/AdBanner.h"

namespace plugins
{
namespace
{
std::vector<CreatedBanner>& Banners()
{
    static std::vector<CreatedBanner> banners;
    return banners;
}
} // namespace

void CreateBanner(bool atBottom, int32_t kind)
{
    Banners().push_back(CreatedBanner{atBottom, std::make_unique<ios::ADBannerView>(kind)});
}

const std::vector<CreatedBanner>& CreatedBanners()
{
    return Banners();
}

void RemoveAllBanners()
{
    Banners().clear();
}
} // namespace plugins
