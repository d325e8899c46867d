// The full-screen pixel matrix: the viewport and projection of the screen the
// screen manager reports, in pixels.
#include <gtest/gtest.h>

#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Player/Settings/ScreenPixelMatrix.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
class WideScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 320; }
    int GetHeight() const override { return 200; }
};

TEST(FullScreenPixelMatrixTest, ViewportAndProjectionCoverTheScreenInPixels)
{
    RecordingGfxDevice device;
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0.0f, 3.0f, 0.0f));
    device.SetViewMatrix(view);
    SetScreenManager(new WideScreen());
    SetupFullScreenPixelMatrix(device);
    SetScreenManager(nullptr);
    const RectInt viewport = device.GetViewport();
    EXPECT_EQ(0, viewport.x);
    EXPECT_EQ(320, viewport.width);
    EXPECT_EQ(200, viewport.height);
    // Pixel (320, 200) is the top right corner of clip space.
    const Vector4f corner =
        device.GetProjectionMatrix().MultiplyVector4(Vector4f(320.0f, 200.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(1.0f, corner.x);
    EXPECT_FLOAT_EQ(1.0f, corner.y);
    EXPECT_EQ(0.0f, device.GetViewMatrix().Get(1, 3));
}
} // namespace
