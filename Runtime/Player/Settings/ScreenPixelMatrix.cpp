#include "Runtime/Player/Settings/ScreenPixelMatrix.h"

#include "Runtime/Gfx/GfxDevice/DeviceMatrixUtility.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/RectIntUtility.h"
#include "Runtime/Player/Settings/ScreenManager.h"

void SetupFullScreenPixelMatrix(GfxDevice& device)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return;
    const Rectf rect(0.0f, 0.0f, static_cast<float>(screen->GetWidth()),
                     static_cast<float>(screen->GetHeight()));
    device.SetViewport(RoundRectToRectInt(rect));
    LoadPixelMatrix(rect, device, true, false);
}
