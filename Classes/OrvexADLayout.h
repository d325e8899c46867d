#pragma once

// Where an ad banner sits over its parent view. Layout code -1 is manual
// (centre at the user's point); otherwise bits 0-1 give the vertical place
// (0 top, 1 bottom, 2 centre, 3 manual) and bits 2-3 the horizontal place
// (0 left, 1 right, 2 centre, 3 manual). Only the medium rectangle (ad type
// 1) uses the horizontal bits and vertical places above 1; the standard
// banner (type 0) is centred horizontally and only bit 0 counts vertically.
struct BannerLayoutInput
{
    int layout;
    int adType;
    bool showing;
    double parentWidth;
    double parentHeight;
    double bannerWidth;
    double bannerHeight;
    double userCenterX;
    double userCenterY;
};

float BannerCenterX(const BannerLayoutInput& input);
// A banner that is not showing sits below the screen.
float BannerCenterY(const BannerLayoutInput& input);
