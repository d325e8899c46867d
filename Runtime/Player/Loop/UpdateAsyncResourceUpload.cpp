/*
 * Passes an upload time slice and buffer size to the graphics device, taken from the active
 * quality level or from fixed defaults.
 */
#include "Runtime/Player/Loop/UpdateAsyncResourceUpload.h"

#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Settings/QualitySettings.h"

namespace
{
// The values of a quality level made by default.
constexpr int kDefaultTimeSliceMs = 2;
constexpr int kDefaultBufferSizeMB = 4;
} // namespace

void UpdateAsyncResourceUpload()
{
    if (!IsGfxDevice())
        return;
    const QualitySettings* quality = GetQualitySettingsIfExists();
    // Settings that exist but hold no levels take the defaults too, since GetCurrent would have no
    // level to return; the call then gets 2 and 4.
    if (quality != nullptr && quality->GetQualitySettingsCount() != 0)
        GetGfxDevice().AsyncResourceUpload(quality->GetCurrent().asyncUploadTimeSlice,
                                           quality->GetCurrent().asyncUploadBufferSize);
    else
        GetGfxDevice().AsyncResourceUpload(kDefaultTimeSliceMs, kDefaultBufferSizeMB);
}
