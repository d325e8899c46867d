#include <gtest/gtest.h>

#include "Testing/RecordingGfxDevice.h"

// In a fresh process the first texture ID is 11.
TEST(TextureIDStartTests, FirstTextureIDIsEleven)
{
    RecordingGfxDevice device;
    EXPECT_EQ(11, device.GfxDevice::CreateTextureID());
    EXPECT_EQ(12, device.GfxDevice::CreateTextureID());
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
