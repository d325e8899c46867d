#include "Classes/OrvexADLayout.h"

#include <gtest/gtest.h>

TEST(ADBannerLayout, CentresFollowLayoutCodeAndAdType)
{
    struct Case
    {
        int layout;
        int adType;
        bool showing;
        float x;
        float y;
    };
    // Parent 320 x 480; standard banner 320 x 50, medium rectangle 300 x 250; user centre (100, 200).
    const Case cases[] = {
        {1, 0, true, 160, 455},   // standard, bottom edge, centred
        {0, 0, true, 160, 25},    // standard, top edge
        {2, 0, true, 160, 25},    // standard: only bit 0 counts
        {13, 0, true, 160, 455},  // standard ignores the horizontal bits
        {-1, 0, true, 160, 200},  // standard manual: x stays centred
        {5, 1, true, 170, 355},   // medium rectangle, bottom right
        {0, 1, true, 150, 125},   // top left
        {10, 1, true, 160, 240},  // centre, centre
        {15, 1, true, 100, 200},  // manual bits
        {-1, 1, true, 100, 200},  // manual code
        {1, 0, false, 160, 530},  // hidden: below the screen
        {-1, 1, false, 100, 730}, // hidden whatever the layout
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layout * 10 + c.adType);
        const bool medium = c.adType == 1;
        const BannerLayoutInput input{
            c.layout, c.adType, c.showing, 320.0, 480.0, medium ? 300.0 : 320.0, medium ? 250.0 : 50.0,
            100.0,    200.0};
        EXPECT_FLOAT_EQ(BannerCenterX(input), c.x);
        EXPECT_FLOAT_EQ(BannerCenterY(input), c.y);
    }
}
