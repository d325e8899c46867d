#include "Runtime/iOS/Shell/RenderingEntries.h"

#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/iOS/Shell/CoreEntries.h"

#include <algorithm>

namespace
{
PresentCallback s_PresentCallback = nullptr;
DisplaySurfaceInfo s_DisplayInfo[8] = {};
} // namespace

int ListRenderingApis(int capacity, int* apis)
{
    int count = 0;
    const BuildSettings* settings = GetBuildSettingsPtr();
    if (settings != nullptr && capacity > 0)
    {
        const dynamic_array<int32_t>& renderers = settings->GetGraphicsAPIs();
        const int places = std::min(capacity, static_cast<int>(renderers.size()));
        for (int i = 0; i < places; ++i)
        {
            switch (renderers[i])
            {
                case 16: apis[count++] = 4; break;
                case 11: apis[count++] = 3; break;
                case 8: apis[count++] = 2; break;
                default: break;
            }
        }
    }
    if (count > 0)
        return count;
    if (capacity < 1)
        return 0;
    apis[0] = 2;
    return 1;
}

void SetPresentCallback(PresentCallback callback) { s_PresentCallback = callback; }

void PresentFrameToShell()
{
    const FrameTimingStats& timing = GetFrameTimingStats();
    OrvexFrameStats stats = {};
    stats.fixedBehaviourTime = timing.fixedBehaviourTime;
    stats.fixedPhysicsTime = timing.fixedPhysicsTime;
    stats.behaviourTime = timing.behaviourTime;
    stats.delayedCallTime = timing.delayedCallTime;
    stats.skinningTime = timing.skinningTime;
    stats.directorStagesTime = timing.directorStagesTime;
    stats.renderTime = timing.renderTime;
    stats.fixedStepCount = timing.fixedStepCount;
    if (s_PresentCallback != nullptr)
        s_PresentCallback(&stats);
}

void SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (!IsGfxDevice() || color == nullptr || depth == nullptr)
        return;
    GetGfxDevice().SetBackBufferColorDepthSurface(color, depth);
}

void BeginFrameRendering(RenderSurfaceBase* color, RenderSurfaceBase* depth) { SetBackBufferSurfaces(color, depth); }

void UpdateDisplayList() { SetPlatformEventPending(kPlatformEventDisplaysUpdated); }

DisplaySurfaceInfo* GetDisplaySurfaceInfo(int displayIndex)
{
    if (displayIndex < 0 || displayIndex >= 8)
        return nullptr;
    return &s_DisplayInfo[displayIndex];
}

void SetDisplaySystemSize(int displayIndex, int width, int height)
{
    if (DisplaySurfaceInfo* info = GetDisplaySurfaceInfo(displayIndex))
    {
        info->values[6] = width;
        info->values[7] = height;
    }
}
