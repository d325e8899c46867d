#pragma once

#include "Runtime/Player/Settings/ScreenManager.h"

// The screen manager of this platform. It answers the size the engine renders
// at, the orientation the shell reports and the sleep timeout through the
// idle timer, and keeps requested sizes with width and height swapped to
// agree with the orientation (portrait wants height at least width,
// landscape the opposite). Its state is one module-wide record: there is one
// screen. Until the shell reports a surface the size and orientation are 0.
//
// Main thread only.
class ScreenManagerIPhone : public ScreenManager
{
public:
    ScreenManagerIPhone();
    ~ScreenManagerIPhone() override;

    void RequestResolution(int width, int height, int fullscreen, int refreshRate) override;
    // A requested size takes effect at the next surface update.
    bool SetResolutionImmediate(int, int, bool, int) override { return true; }
    Resolution GetCurrentResolution() const override;
    // 15 while the idle timer is enabled, -1 (never) while it is disabled.
    int GetSleepTimeout() const override;
    // -1 disables the idle timer, any other value enables it.
    void SetSleepTimeout(int timeout) override;
    int GetWidth() const override;
    int GetHeight() const override;
    float GetDPI() const override;
    void RequestOrientation(int orientation) override;
    int GetScreenOrientation() const override;
    // The orientation follows the device and the shell; this only warns.
    void SetScreenOrientation(int orientation) override;
};

// Entries through which the shell reports its surface and reads the requests.

// The shell's surface changed size: records it and the orientation, makes the
// orientation agree with the surface's shape, and takes the rendering size
// from the requested size where one is set. Answers the actual orientation
// (0 when none was given).
int OnUpdateSurfaceSize(int width, int height, int orientation);
// The requested width when above 0, else the current one; likewise the height.
void GetRequestedSurfaceSize(int* width, int* height);
// The requested orientation, or the actual one while automatic rotation is requested.
int GetEffectiveRequestedOrientation();
bool IsAutorotationRequested();
bool IsOrientationEnabled(int orientation);
// The size the engine renders at from now on.
void SetCurrentScreenSize(int width, int height);
