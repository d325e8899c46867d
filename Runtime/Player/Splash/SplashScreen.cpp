/*
 * Decides whether the start-up splash still shows, works out where its two images go and how
 * opaque they are, and draws them. DrawSplashScreenAt makes its cheap tests first, finds both
 * images, asks CalculateSplashLayout for rectangles and alpha, and only then touches the graphics
 * device. The layout functions depend on their arguments alone. Finding and drawing go through two
 * replaceable function pointers.
 */
#include "Runtime/Player/Splash/SplashScreen.h"

#include "Runtime/Files/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Platform/PlatformInfo.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/ScreenManager.h"

#include <algorithm>

const char* const kSplashLogoImageName = "OrvexSplash-cube.png";
const char* const kSplashLetteringImageName = "OrvexSplash-text.png";

namespace
{
const int kTexture2DClassID = 28;
// The splash counts from the process start.
const double kSplashStartTime = 0.0;
// Start plus length is 4.5 s, the same moment as kSplashLength, so the images reach alpha 0 just
// as the splash ends. Change the three together.
const float kFadeStart = 3.8f;
const float kFadeLength = 0.70000005f;
// Largest first, because SplashLogoSize takes the first size that fits.
const int kLogoSizes[] = {512, 256};
const ColorRGBA kBackgroundColor(34.0f / 255.0f, 44.0f / 255.0f, 55.0f / 255.0f, 1.0f);

Object* FindBuiltinSplashImage(const char* name)
{
    // An image the built-in resources do not list, or that their file does
    // not hold, is no error here: the splash simply does not show.
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    const int32_t instanceID = resources.GetResourceInstanceID(kTexture2DClassID, name);
    if (instanceID == 0)
        return nullptr;
    Object* image = DereferenceInstanceID(instanceID);
    // The ID may still lead to no object or to one of another class; both give null.
    return image != nullptr && IsDerivedFrom(image->GetClassID(), kTexture2DClassID) ? image : nullptr;
}

// Never null, since the setter puts the default back for null, so it is called untested.
// s_DrawImage may be null and is tested before drawing.
SplashImageLookup s_FindImage = &FindBuiltinSplashImage;
SplashImageDraw s_DrawImage = nullptr;
} // namespace

bool IsSplashScreenEnabled()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->m_ShowOrvexSplashScreen;
}

int SplashLogoSize(int width, int height)
{
    // 2.3 logos of 512 need 1177.6 pixels, so 1920 x 1080 gets 256 and 2560 x 1440 gets 512.
    const int smaller = std::min(width, height);
    for (int size : kLogoSizes)
        if (smaller >= size * 2.3)
            return size;
    return 256;
}

float SplashAlpha(double seconds)
{
    // The clamp holds alpha at 1 before the fade and at 0 after it. At 4.15 s, e is about 0.5, s
    // is 0.25 * 2 = 0.5, and alpha is 0.5.
    const float e = std::clamp((static_cast<float>(seconds) - kFadeStart) / kFadeLength, 0.0f, 1.0f);
    const float s = e * e * (3.0f - 2.0f * e);
    return 1.0f - s;
}

bool CalculateSplashLayout(int width, int height, double seconds, SplashLayout& layout)
{
    // On false, layout is left untouched.
    if (seconds >= kSplashLength)
        return false;
    const int u = SplashLogoSize(width, height);
    layout.logoSize = u;
    layout.alpha = SplashAlpha(seconds);
    // Whole pixels: each division is an integer one.
    const int logoLeft = width / 2 - u / 2;
    // This is the upper edge, from which the negative height runs down. At 1920 x 1080, u is 256:
    // left is 960 - 128 = 832, top is 28 + 540 + 128 = 696, and the lower edge is 440.
    const int logoTop = u / 9 + height / 2 + u / 2;
    layout.logo = SplashRect{static_cast<float>(logoLeft), static_cast<float>(logoTop), static_cast<float>(u),
                             static_cast<float>(-u)};
    // On the same screen j is 307 and k is 65: left is 960 - 153 = 807 and top is -85 + 540 + 32 =
    // 487.
    const int j = static_cast<int>(u * 1.2);
    const int k = static_cast<int>(j * 0.213);
    const int letteringLeft = width / 2 - j / 2;
    const int letteringTop = u / -3 + height / 2 + k / 2;
    layout.lettering = SplashRect{static_cast<float>(letteringLeft), static_cast<float>(letteringTop),
                                  static_cast<float>(j), static_cast<float>(-k)};
    return true;
}

void DrawSplashScreen()
{
    DrawSplashScreenAt(GetTimeSinceStartup() - kSplashStartTime);
}

void DrawSplashScreenAt(double seconds)
{
    if (!IsSplashScreenEnabled() || seconds >= kSplashLength)
        return;
    if (s_DrawImage == nullptr || !IsGfxDevice())
        return;
    Object* logo = s_FindImage(kSplashLogoImageName);
    Object* lettering = s_FindImage(kSplashLetteringImageName);
    if (logo == nullptr || lettering == nullptr)
        return;

    const ScreenManager* screen = GetScreenManagerPtr();
    const int width = screen != nullptr ? screen->GetWidth() : 0;
    const int height = screen != nullptr ? screen->GetHeight() : 0;
    SplashLayout layout;
    if (!CalculateSplashLayout(width, height, seconds, layout))
        return;

    GfxDevice& device = GetGfxDevice();
    // Only a frame begun here is ended here, on the early return too; a caller's open frame stays
    // open.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    if (!device.IsValidState())
    {
        device.HandleInvalidState();
        if (beganFrame)
            device.EndFrame();
        return;
    }
    // The background takes no part in the fade: it stays opaque until the splash ends.
    device.Clear(7, kBackgroundColor, 1.0f, 0);

    // Held by value, so the matrices set below do not change them before they are put back.
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    RectInt viewport;
    viewport.width = width;
    viewport.height = height;
    device.SetViewport(viewport);
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);

    s_DrawImage(logo, layout.logo, ColorRGBA32(ColorRGBA(0.5f, 0.5f, 0.5f, layout.alpha)));
    s_DrawImage(lettering, layout.lettering, ColorRGBA32(ColorRGBA(1.0f, 1.0f, 1.0f, layout.alpha)));

    if (beganFrame)
        device.EndFrame();
    device.SetWorldMatrix(savedWorld);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
}

void SetSplashScreenImageFunctions(SplashImageLookup lookup, SplashImageDraw draw)
{
    s_FindImage = lookup != nullptr ? lookup : &FindBuiltinSplashImage;
    s_DrawImage = draw;
}

void ResetSplashScreenImageFunctions()
{
    SetSplashScreenImageFunctions(nullptr, nullptr);
}
