#include "Runtime/iOS/Screen/ScreenManagerIPhone.h"

#include <utility>

#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/iOS/Device/DeviceServices.h"

namespace
{
constexpr int kRefreshRate = 60;
constexpr int kIdleSleepTimeout = 15;
constexpr int kNeverSleep = -1;

struct ScreenRecord
{
    int systemWidth = 0;
    int systemHeight = 0;
    int currentWidth = 0;
    int currentHeight = 0;
    int requestedWidth = -1;
    int requestedHeight = -1;
    int actualOrientation = kScreenOrientationUnknown;
    int requestedOrientation = kScreenOrientationUnknown;
};

ScreenRecord s_Screen;

bool IsPortrait(int orientation)
{
    return orientation == kPortrait || orientation == kPortraitUpsideDown;
}
bool IsLandscape(int orientation)
{
    return orientation == kLandscapeLeft || orientation == kLandscapeRight;
}

// Swaps the requested width and height when they disagree with the orientation.
void NormalizeRequestedSize(int orientation)
{
    if (s_Screen.requestedWidth < 1 || s_Screen.requestedHeight < 1)
        return;
    if ((IsPortrait(orientation) && s_Screen.requestedHeight < s_Screen.requestedWidth) ||
        (IsLandscape(orientation) && s_Screen.requestedWidth < s_Screen.requestedHeight))
        std::swap(s_Screen.requestedWidth, s_Screen.requestedHeight);
}
} // namespace

ScreenManagerIPhone::ScreenManagerIPhone()
{
    s_Screen = ScreenRecord();
}

ScreenManagerIPhone::~ScreenManagerIPhone() = default;

void ScreenManagerIPhone::RequestResolution(int width, int height, int fullscreen, int refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullscreen, refreshRate);
    s_Screen.requestedWidth = width;
    s_Screen.requestedHeight = height;
    NormalizeRequestedSize(GetEffectiveRequestedOrientation());
}

ScreenManager::Resolution ScreenManagerIPhone::GetCurrentResolution() const
{
    return Resolution{s_Screen.currentWidth, s_Screen.currentHeight, kRefreshRate};
}

int ScreenManagerIPhone::GetSleepTimeout() const
{
    return IsIdleTimerEnabled() ? kIdleSleepTimeout : kNeverSleep;
}

void ScreenManagerIPhone::SetSleepTimeout(int timeout)
{
    SetIdleTimerEnabled(timeout != kNeverSleep);
}

int ScreenManagerIPhone::GetWidth() const
{
    return s_Screen.currentWidth;
}

int ScreenManagerIPhone::GetHeight() const
{
    return s_Screen.currentHeight;
}

float ScreenManagerIPhone::GetDPI() const
{
    return GetDeviceDPI();
}

void ScreenManagerIPhone::RequestOrientation(int orientation)
{
    ScreenManager::RequestOrientation(orientation);
    s_Screen.requestedOrientation = orientation;
    NormalizeRequestedSize(GetEffectiveRequestedOrientation());
}

int ScreenManagerIPhone::GetScreenOrientation() const
{
    return s_Screen.actualOrientation;
}

void ScreenManagerIPhone::SetScreenOrientation(int)
{
    PrintConsole("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

void InitScreenManager()
{
    SetScreenManager(new ScreenManagerIPhone());
}

int OnUpdateSurfaceSize(int width, int height, int orientation)
{
    s_Screen.systemWidth = width;
    s_Screen.systemHeight = height;
    s_Screen.actualOrientation = orientation;
    if (orientation == kScreenOrientationUnknown)
        return 0;

    const unsigned w = static_cast<unsigned>(width);
    const unsigned h = static_cast<unsigned>(height);
    if (h < w && IsPortrait(orientation))
        s_Screen.actualOrientation = orientation == kPortrait ? kLandscapeLeft : kLandscapeRight;
    else if (w < h && IsLandscape(orientation))
        s_Screen.actualOrientation = orientation == kLandscapeLeft ? kPortraitUpsideDown : kPortrait;

    NormalizeRequestedSize(s_Screen.actualOrientation);
    if (s_Screen.requestedOrientation != kAutoRotation)
        s_Screen.requestedOrientation = s_Screen.actualOrientation;
    s_Screen.currentWidth = s_Screen.requestedWidth > 0 ? s_Screen.requestedWidth : width;
    s_Screen.currentHeight = s_Screen.requestedHeight > 0 ? s_Screen.requestedHeight : height;
    return s_Screen.actualOrientation;
}

void GetRequestedSurfaceSize(int* width, int* height)
{
    *width = s_Screen.requestedWidth > 0 ? s_Screen.requestedWidth : s_Screen.currentWidth;
    *height = s_Screen.requestedHeight > 0 ? s_Screen.requestedHeight : s_Screen.currentHeight;
}

int GetEffectiveRequestedOrientation()
{
    return s_Screen.requestedOrientation == kAutoRotation ? s_Screen.actualOrientation
                                                          : s_Screen.requestedOrientation;
}

bool IsAutorotationRequested()
{
    return s_Screen.requestedOrientation == kAutoRotation;
}

bool IsOrientationEnabled(int orientation)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->IsOrientationEnabled(orientation);
}

void SetCurrentScreenSize(int width, int height)
{
    const bool changed = s_Screen.currentWidth != width || s_Screen.currentHeight != height;
    s_Screen.currentWidth = width;
    s_Screen.currentHeight = height;
    // Cameras that follow the screen's shape take the new aspect.
    if (changed)
        if (CameraRenderRegistry* registry = GetCameraRenderRegistryPtr())
            registry->UpdateImplicitAspects();
}
