#include "Runtime/Player/Settings/ScreenManager.h"

#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Textures/LowerResBlit/LowerResBlitTexture.h"

namespace
{
ScreenManager* s_ScreenManager = nullptr;
}

ScreenManager::ScreenManager()
    : m_PendingWidth(-1), m_PendingHeight(-1), m_PendingFullscreen(-1), m_PendingRefreshRate(-1),
      m_AllowCursorLock(true), m_CursorInsideWindow(false), m_IsFullscreen(false), m_EnabledOrientations(0),
      m_ScreenOrientation(kPortrait), m_RequestedOrientation(kScreenOrientationUnknown)
{
}

ScreenManager::~ScreenManager()
{
    if (m_LowerResBlitTextureID != 0)
        if (Object* texture = InstanceIDToObject(m_LowerResBlitTextureID, 0))
            DestroyAndFreeObject(texture);
}

LowerResBlitTexture* ScreenManager::GetLowerResBlitTexture()
{
    if (m_LowerResBlitTextureID != 0)
        if (Object* texture = InstanceIDToObject(m_LowerResBlitTextureID, 0))
            return static_cast<LowerResBlitTexture*>(texture);
    LowerResBlitTexture* texture = LowerResBlitTexture::Create();
    m_LowerResBlitTextureID = texture->GetInstanceID();
    return texture;
}

void ScreenManager::RequestResolution(int width, int height, int fullscreen, int refreshRate)
{
    m_PendingWidth = width;
    m_PendingHeight = height;
    m_PendingFullscreen = fullscreen;
    m_PendingRefreshRate = refreshRate;
}

bool ScreenManager::ApplyPendingResolution()
{
    if (!HasPendingResolution())
        return false;
    const int width = m_PendingWidth != -1 ? m_PendingWidth : GetWidth();
    const int height = m_PendingHeight != -1 ? m_PendingHeight : GetHeight();
    const bool fullscreen = m_PendingFullscreen != -1 ? m_PendingFullscreen == 1 : IsFullscreen();
    const int refreshRate =
        m_PendingRefreshRate != -1 ? m_PendingRefreshRate : GetCurrentResolution().refreshRate;
    SetResolutionImmediate(width, height, fullscreen, refreshRate);
    m_PendingWidth = -1;
    m_PendingHeight = -1;
    m_PendingFullscreen = -1;
    m_PendingRefreshRate = -1;
    return true;
}

bool ScreenManager::SetResolutionImmediate(int, int, bool, int)
{
    return false;
}

void ScreenManager::SetCursorInsideWindow(bool inside)
{
    m_CursorInsideWindow = inside;
    SetShowCursor(GetShowCursor() && GetCursorLockState() != 1);
}

void ScreenManager::SetAllowedOrientation(int orientationBit, bool enabled)
{
    if (enabled)
        m_EnabledOrientations |= orientationBit;
    else
        m_EnabledOrientations &= ~orientationBit;
    // The interface may now follow the device to an orientation it could not take before.
    if (GetPlayerServiceHooks().attemptRotationToDeviceOrientation != nullptr)
        GetPlayerServiceHooks().attemptRotationToDeviceOrientation();
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    if (!allow)
        SetCursorLockState(0);
}

void ScreenManager::SetupOrientationFromPlayerSettings()
{
    const PlayerSettings& settings = GetPlayerSettings();
    SetAllowedOrientation(kAutorotateToPortrait, settings.allowedAutorotateToPortrait);
    SetAllowedOrientation(kAutorotateToPortraitUpsideDown, settings.allowedAutorotateToPortraitUpsideDown);
    SetAllowedOrientation(kAutorotateToLandscapeRight, settings.allowedAutorotateToLandscapeRight);
    SetAllowedOrientation(kAutorotateToLandscapeLeft, settings.allowedAutorotateToLandscapeLeft);
}

void ScreenManager::RequestDefaultOrientation(int setting)
{
    // The setting counts landscape right before landscape left, the
    // orientations the other way round.
    switch (setting)
    {
    case 0:
        RequestOrientation(kPortrait);
        break;
    case 1:
        RequestOrientation(kPortraitUpsideDown);
        break;
    case 2:
        RequestOrientation(kLandscapeRight);
        break;
    case 3:
        RequestOrientation(kLandscapeLeft);
        break;
    default:
        break;
    }
}

void ReleaseScreenManager()
{
    SetScreenManager(nullptr);
}

ScreenManager& GetScreenManager()
{
    return *s_ScreenManager;
}

ScreenManager* GetScreenManagerPtr()
{
    return s_ScreenManager;
}

void SetScreenManager(ScreenManager* manager)
{
    if (s_ScreenManager == manager)
        return;
    delete s_ScreenManager;
    s_ScreenManager = manager;
}
