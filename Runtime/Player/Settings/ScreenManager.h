#pragma once

#include <cstdint>

class LowerResBlitTexture;

// Screen orientations: 0 none requested, 1 portrait, 2 portrait upside down,
// 3 landscape left, 4 landscape right, 5 automatic rotation (requests only).
enum ScreenOrientation
{
    kScreenOrientationUnknown = 0,
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
    kAutoRotation = 5,
};

// Bits of the autorotation mask: bit (orientation - 1) per orientation the
// device may rotate to.
enum EnabledOrientation
{
    kAutorotateToPortrait = 1,
    kAutorotateToPortraitUpsideDown = 2,
    kAutorotateToLandscapeLeft = 4,
    kAutorotateToLandscapeRight = 8,
};

// The core's single view of the screen: its size, resolution changes that
// scripts or settings request and the frame loop applies once per frame, the
// orientation with the orientations the device may rotate to, the sleep
// timeout and the cursor state desktop platforms need. The platform supplies
// the subclass (InitScreenManager); the base answers the neutral values.
//
// Main thread only; no locks.
class ScreenManager
{
public:
    struct Resolution
    {
        int width;
        int height;
        int refreshRate;
    };

    ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;
    virtual ~ScreenManager();

    // Stores the request; -1 in a value means "keep the current one", and a
    // full-screen value of 1 asks for full screen, any other windowed.
    virtual void RequestResolution(int width, int height, int fullscreen, int refreshRate);
    // Applies the last request of the frame; false when nothing is pending.
    virtual bool ApplyPendingResolution();
    virtual bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate);
    virtual void SetCurrentDisplay(int) {}
    virtual int GetRefreshRate() const { return GetCurrentResolution().refreshRate; }
    virtual Resolution GetCurrentResolution() const { return Resolution{GetWidth(), GetHeight(), 0}; }
    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool) {}
    // 0 unlocked, 1 locked.
    virtual int GetCursorLockState() const { return 0; }
    virtual void SetCursorLockState(int) {}
    // Seconds before the screen dims; -1 never.
    virtual int GetSleepTimeout() const { return -1; }
    virtual void SetSleepTimeout(int) {}
    virtual bool GetCursorInsideWindow() const { return m_CursorInsideWindow; }
    virtual void SetCursorInsideWindow(bool inside);
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual float GetDPI() const { return 0.0f; }
    virtual bool IsFullscreen() const { return m_IsFullscreen; }
    virtual bool IsStereoRendering() const { return false; }
    virtual void RequestOrientation(int orientation) { m_RequestedOrientation = orientation; }
    virtual int GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int orientation) { m_ScreenOrientation = orientation; }
    // Adds or removes one bit of the autorotation mask.
    virtual void SetAllowedOrientation(int orientationBit, bool enabled);

    void SetAllowCursorLock(bool allow);
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }
    // Enables the autorotation orientations the player settings allow.
    void SetupOrientationFromPlayerSettings();
    // The player settings' default orientation (0 portrait, 1 portrait upside
    // down, 2 landscape right, 3 landscape left) as a request.
    void RequestDefaultOrientation(int setting);

    int GetRequestedOrientation() const { return m_RequestedOrientation; }
    int GetEnabledOrientations() const { return m_EnabledOrientations; }
    bool IsOrientationEnabled(int orientation) const
    {
        return orientation >= 1 && orientation <= 4 &&
               (m_EnabledOrientations & (1 << (orientation - 1))) != 0;
    }
    bool HasPendingResolution() const
    {
        return m_PendingWidth != -1 || m_PendingHeight != -1 || m_PendingFullscreen != -1 ||
               m_PendingRefreshRate != -1;
    }
    int GetPendingWidth() const { return m_PendingWidth; }
    int GetPendingHeight() const { return m_PendingHeight; }
    int GetPendingFullscreen() const { return m_PendingFullscreen; }
    int GetPendingRefreshRate() const { return m_PendingRefreshRate; }

    // The texture the present step binds a lower-resolution target to: made
    // on the first call, the same object afterwards (made again only when the
    // object clean-up destroyed it), destroyed with the manager.
    LowerResBlitTexture* GetLowerResBlitTexture();

private:
    int32_t m_PendingWidth;
    int32_t m_PendingHeight;
    int32_t m_PendingFullscreen;
    int32_t m_PendingRefreshRate;
    bool m_AllowCursorLock;
    bool m_CursorInsideWindow;
    bool m_IsFullscreen;
    int32_t m_EnabledOrientations;
    int32_t m_ScreenOrientation;
    int32_t m_RequestedOrientation;
    // Kept by instance ID: the object clean-up at shutdown may destroy it first.
    int32_t m_LowerResBlitTextureID = 0;
};

// Creates the platform's screen manager and makes it the one instance
// (defined by the platform layer, whose start-up hands it to the player's as
// the service entry initScreenManager); ReleaseScreenManager destroys it.
void InitScreenManager();
void ReleaseScreenManager();
// Only valid between InitScreenManager and ReleaseScreenManager.
ScreenManager& GetScreenManager();
ScreenManager* GetScreenManagerPtr();
// Makes the manager (created with new) the instance; the previous one is destroyed.
void SetScreenManager(ScreenManager* manager);
