/*
 * Drives one camera controller against a scripted capture device and checks what ends up set on
 * the session, the device and the output. The fixture first makes the main display's GL context
 * current, because a delivered frame becomes a texture there. The tests set capture up with
 * initCapture and, where frames matter, call start. A delivered frame is looked for in the user's
 * record after a pass of the main loop, not right after delivery.
 */
#include "Classes/Orvex/CameraCapture.h"

#include "Classes/Orvex/tests/DisplayTestSupport.h"
#include "Platform/iOS/Foundation/MainQueue.h"
#include "Runtime/Audio/Video/CameraFrames.h"
#include "Testing/LogCapture.h"

namespace
{
const std::set<std::string> kAllPresets = {
    ios::kAVCaptureSessionPreset352x288, ios::kAVCaptureSessionPreset640x480,
    ios::kAVCaptureSessionPreset1280x720, ios::kAVCaptureSessionPreset1920x1080};

// Both ranges begin at 2, so a rate from 2 to 30 lies in both and only their order can decide
// between them; 60 lies in the second alone.
ios::AVCaptureDeviceFormat Ranges2To30And2To60()
{
    ios::AVCaptureDeviceFormat format;
    format.videoSupportedFrameRateRanges = {ios::MakeFrameRateRange(2, 30), ios::MakeFrameRateRange(2, 60)};
    return format;
}

class CameraCaptureTest : public DisplayFixture
{
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        // Textures are made on the main display's context.
        Main().recreateSurface(Params(0, -1, -1));
        ios::EAGLContext::SetCurrentContext(GetMainDisplayEAGLContext());
    }
    void TearDown() override
    {
        // The passes after stop run what is still queued on the main loop while the controller,
        // the device and the display still exist.
        m_Controller.stop();
        for (int i = 0; i < 4; ++i)
            ios::RunMainLoopOnce(0.0);
        // Both settings are made through free functions and not on the fixture's device, so a
        // value left by a test that ended early would reach the next one.
        ios::SetCaptureAuthorization(1, 1);
        ios::ScriptCaptureOutputFailure(false);
        DisplayFixture::TearDown();
    }
    ios::AVCaptureDevice m_Device{kAllPresets, true, Ranges2To30And2To60()};
    // Declared after the device it is given by pointer, so it is destroyed first.
    CameraCaptureController m_Controller;
};
} // namespace

TEST_F(CameraCaptureTest, PresetIsTheNearestWidthTheSessionCanUse)
{
    struct Case
    {
        int64_t width;
        const char* preset;
    };
    // 800 is 160 away from 640 and 480 away from 1280; 1000 is 360 away from 640 and 280 away from
    // 1280. 100 and 4000 lie outside the list and take its two ends.
    const Case cases[] = {{800, ios::kAVCaptureSessionPreset640x480},
                          {1000, ios::kAVCaptureSessionPreset1280x720},
                          {100, ios::kAVCaptureSessionPreset352x288},
                          {4000, ios::kAVCaptureSessionPreset1920x1080}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        ASSERT_TRUE(m_Controller.initCapture(&m_Device, c.width, 600, 30));
        EXPECT_EQ(m_Controller.captureSession()->sessionPreset(), c.preset);
        m_Controller.stop();
    }
    // Without 640 x 480, 800 goes to 1280 x 720.
    ios::AVCaptureDevice wide({ios::kAVCaptureSessionPreset1280x720}, true, Ranges2To30And2To60());
    ASSERT_TRUE(m_Controller.initCapture(&wide, 800, 600, 30));
    EXPECT_EQ(m_Controller.captureSession()->sessionPreset(), ios::kAVCaptureSessionPreset1280x720);
}

TEST_F(CameraCaptureTest, NoUsablePresetAssertsAndTakesTheHighPreset)
{
    // This device accepts none of the listed sizes. Setup logs the message but still returns true,
    // so the fallback does not count as a failed setup.
    ios::AVCaptureDevice device({}, true, Ranges2To30And2To60());
    LogCapture capture;
    capture.Expect("Cannot pick capture preset");
    ASSERT_TRUE(m_Controller.initCapture(&device, 640, 480, 30));
    EXPECT_EQ(m_Controller.captureSession()->sessionPreset(), ios::kAVCaptureSessionPresetHigh);
}

TEST_F(CameraCaptureTest, FrameRateRangeIsTheNearestAndTheFirstOnATie)
{
    ASSERT_TRUE(m_Controller.initCapture(&m_Device, 640, 480, 60));
    // Compared by address: the result points into the active format's own array and is not a copy,
    // so it must not be kept once that format is replaced.
    EXPECT_EQ(m_Controller.pickFrameRateRange(60), &m_Device.activeFormat().videoSupportedFrameRateRanges[1]);
    EXPECT_EQ(ios::CMTimeCompare(m_Device.activeVideoMinFrameDuration(),
                                 ios::MakeFrameRateRange(2, 60).minFrameDuration),
              0);
    // 15 lies inside both ranges, and 1 misses both by the same amount, 2 - 1 = 1. In each case
    // the earlier entry wins.
    EXPECT_EQ(m_Controller.pickFrameRateRange(15), &m_Device.activeFormat().videoSupportedFrameRateRanges[0]);
    EXPECT_EQ(m_Controller.pickFrameRateRange(1), &m_Device.activeFormat().videoSupportedFrameRateRanges[0]);

    // A format without ranges is logged too, yet initCapture still succeeds.
    ios::AVCaptureDevice empty(kAllPresets, true, ios::AVCaptureDeviceFormat{});
    CameraCaptureController other;
    LogCapture capture;
    capture.Expect("Cannot pick frame rate range");
    ASSERT_TRUE(other.initCapture(&empty, 640, 480, 30));
}

TEST_F(CameraCaptureTest, WithoutActiveFormatsTheOutputLimitsTheRate)
{
    ios::AVCaptureDevice old(kAllPresets, false, ios::AVCaptureDeviceFormat{});
    ASSERT_TRUE(m_Controller.initCapture(&old, 640, 480, 24));
    // The requested 24 frames a second become a shortest frame duration of 1/24 second, held by
    // the output because this device has no active format to set it on.
    EXPECT_EQ(m_Controller.captureOutput()->minFrameDuration().value, 1);
    EXPECT_EQ(m_Controller.captureOutput()->minFrameDuration().timescale, 24);
    EXPECT_TRUE(m_Controller.captureOutput()->alwaysDiscardsLateVideoFrames());
    EXPECT_FALSE(old.isLocked());
}

TEST_F(CameraCaptureTest, DeniedAccessOrMissingInputOrOutputSetsNothingUp)
{
    // Each refusal is lifted before the next one is tried, so each false result has a single
    // cause.
    ios::SetCaptureAuthorization(1, 2);
    EXPECT_FALSE(m_Controller.initCapture(&m_Device, 640, 480, 30));
    ios::SetCaptureAuthorization(1, 1);
    m_Device.setRefusesInput(true);
    EXPECT_FALSE(m_Controller.initCapture(&m_Device, 640, 480, 30));
    m_Device.setRefusesInput(false);
    ios::ScriptCaptureOutputFailure(true);
    EXPECT_FALSE(m_Controller.initCapture(&m_Device, 640, 480, 30));
    EXPECT_EQ(m_Controller.captureSession(), nullptr);
    EXPECT_EQ(m_Controller.captureDevice(), nullptr);
}

TEST_F(CameraCaptureTest, FramesWhileRunningReachTheCoresRecord)
{
    CameraTextureRecord record;
    ASSERT_TRUE(m_Controller.initCapture(&m_Device, 640, 480, 30));
    // The controller writes to this local record when a frame arrives, so the record has to live
    // until stop.
    m_Controller.setUserData(&record);
    const std::vector<uint8_t> frame(8 * 6 * 4, 200);
    // Capture is set up but not started, so this frame must not reach the record.
    m_Device.DeliverFrame(8, 6, frame);
    ios::RunMainLoopOnce(0.0);
    EXPECT_FALSE(record.newFrame);

    m_Controller.start();
    m_Device.DeliverFrame(8, 6, frame);
    ios::RunMainLoopOnce(0.0);
    EXPECT_TRUE(record.newFrame);
    EXPECT_NE(record.nativeTexture, 0u);
    EXPECT_EQ(m_Controller.width(), 8u);
    EXPECT_EQ(m_Controller.height(), 6u);

    // Cleared by hand, so that a true below could come only from the frame delivered while paused.
    record.newFrame = false;
    m_Controller.pause();
    m_Device.DeliverFrame(8, 6, frame);
    ios::RunMainLoopOnce(0.0);
    EXPECT_FALSE(record.newFrame);
    m_Controller.stop();
    EXPECT_EQ(m_Controller.captureSession(), nullptr);
}
