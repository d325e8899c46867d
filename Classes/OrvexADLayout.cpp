/*
 * Turns a layout code and the sizes of parent and banner into a centre point, one axis per
 * function.
 */
#include "Classes/OrvexADLayout.h"

namespace
{
float PlaceAlong(int place, double parent, double banner, double user)
{
    switch (place)
    {
    case 0:
        return static_cast<float>(banner / 2.0);
    case 1:
        // With a parent 480 high and a banner 50 high the centre lands at 455, so the edges meet.
        return static_cast<float>(parent - banner / 2.0);
    case 2:
        return static_cast<float>(parent / 2.0);
    default:
        return static_cast<float>(user);
    }
}
} // namespace

float BannerCenterX(const BannerLayoutInput& input)
{
    if (input.adType != 1)
        return static_cast<float>(input.parentWidth / 2.0);
    if (input.layout == -1)
        return static_cast<float>(input.userCenterX);
    return PlaceAlong((input.layout >> 2) & 3, input.parentWidth, input.bannerWidth, input.userCenterX);
}

float BannerCenterY(const BannerLayoutInput& input)
{
    if (!input.showing)
        return static_cast<float>(input.parentHeight + input.bannerHeight);
    if (input.layout == -1)
        return static_cast<float>(input.userCenterY);
    // For a standard banner, code 2 masks to 0 (top) and 3 to 1 (bottom).
    const int place = input.layout & (input.adType == 1 ? 3 : 1);
    return PlaceAlong(place, input.parentHeight, input.bannerHeight, input.userCenterY);
}
