/*
 * Checks that each reported camera frame replaces the stored texture, raises the new-frame flag
 * again after a reader cleared it, and is counted.
 */
#include "Runtime/Audio/Video/CameraFrames.h"

#include <gtest/gtest.h>

TEST(CameraFrames, EachFrameIsStoredAndMarkedNew)
{
    CameraTextureRecord record;
    ReportCameraFrame(17, &record);
    EXPECT_EQ(record.nativeTexture, 17u);
    EXPECT_TRUE(record.newFrame);
    record.newFrame = false;
    ReportCameraFrame(18, &record);
    EXPECT_EQ(record.nativeTexture, 18u);
    EXPECT_TRUE(record.newFrame);
    EXPECT_EQ(record.frameCount, 2u);
    // Without a record nothing happens.
    ReportCameraFrame(19, nullptr);
}
