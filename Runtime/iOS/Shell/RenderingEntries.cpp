/*
 * Carries the shell's rendering calls into the engine and the engine's frame statistics and screen
 * list back out. A frame starts in BeginFrameRendering, which hands the surfaces to the Metal
 * device or to the general one, and ends in PresentFrameToShell, which gathers timings and device
 * counters for the installed callback. The callback, the size query and the table of display sizes
 * are plain statics without a lock, so calls must stay on one thread.
 */
#include "Runtime/iOS/Shell/RenderingEntries.h"

#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Platform/Zembla/corlib/Array.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/iOS/Shell/CoreEntries.h"
#include "Runtime/iOS/Shell/MetalEntries.h"

#include <algorithm>

namespace
{
PresentCallback s_PresentCallback = nullptr;
// Zero until SetDisplaySystemSize writes an entry, so a reader can meet a size of 0 x 0.
DisplaySurfaceInfo s_DisplayInfo[8] = {};
} // namespace

int ListRenderingApis(int capacity, int* apis)
{
    int count = 0;
    const BuildSettings* settings = GetBuildSettingsPtr();
    if (settings != nullptr && capacity > 0)
    {
        const dynamic_array<int32_t>& renderers = settings->GetGraphicsAPIs();
        // The capacity limits the entries read, not the ones written. With capacity 2 and
        // renderers {5, 16, 8}, only 5 and 16 are read, 5 is skipped, and the answer is one entry,
        // 4. As count never passes places, apis cannot overflow.
        const int places = std::min(capacity, static_cast<int>(renderers.size()));
        for (int i = 0; i < places; ++i)
        {
            switch (renderers[i])
            {
            case 16:
                apis[count++] = 4;
                break;
            case 11:
                apis[count++] = 3;
                break;
            case 8:
                apis[count++] = 2;
                break;
            default:
                break;
            }
        }
    }
    // The fallback below serves missing build settings, an empty list and a list in which nothing
    // mapped. With a capacity below 1, apis is not touched.
    if (count > 0)
        return count;
    if (capacity < 1)
        return 0;
    apis[0] = 2;
    return 1;
}

void SetPresentCallback(PresentCallback callback)
{
    s_PresentCallback = callback;
}

void PresentFrameToShell()
{
    const FrameTimingStats& timing = GetFrameTimingStats();
    // Zeroed first, so the graphics values read 0 when there is no device.
    OrvexFrameStats stats = {};
    stats.fixedBehaviourTime = timing.fixedBehaviourTime;
    stats.fixedPhysicsTime = timing.fixedPhysicsTime;
    stats.behaviourTime = timing.behaviourTime;
    stats.delayedCallTime = timing.delayedCallTime;
    stats.skinningTime = timing.skinningTime;
    stats.directorStagesTime = timing.directorStagesTime;
    stats.renderTime = timing.renderTime;
    stats.fixedStepCount = timing.fixedStepCount;
    if (IsGfxDevice())
    {
        // The device's totals and counters in the record's order: submissions,
        // their time, drawn ranges, range primitives and vertices, the second
        // time, then draw calls and batches with their objects, primitives
        // and vertices.
        const GfxDeviceStats& device = GetGfxDevice().GetFrameStats();
        stats.gfxFrameTime = uint64_t(device.m_MainThreadTicks[0]);
        stats.gfxPresentTime = uint64_t(device.m_MainThreadTicks[1]);
        stats.gfxDrawCalls = device.m_DrawCounters[GfxDeviceStats::kDrawSubmissions];
        stats.gfxTriangles = uint64_t(device.m_DrawTicks[0]);
        stats.gfxBatches = device.m_DrawCounters[GfxDeviceStats::kRangeDraws];
        stats.gfxBatchedDrawCalls = device.m_DrawCounters[GfxDeviceStats::kRangePrimitives];
        stats.gfxSetPassCalls = device.m_DrawCounters[GfxDeviceStats::kRangeVertices];
        stats.gfxVertices = uint64_t(device.m_DrawTicks[1]);
        // Relies on the eight counters from kDrawCalls on lying next to each other in the device's
        // enumeration, in the order of gfxCounters; a counter inserted among them would shift the
        // values the shell receives.
        for (int i = 0; i < 8; ++i)
            stats.gfxCounters[i] = device.m_DrawCounters[GfxDeviceStats::kDrawCalls + i];
    }
    // The record lives on this stack frame, so the callback must copy whatever it wants to keep
    // after returning.
    if (s_PresentCallback != nullptr)
        s_PresentCallback(&stats);
}

void SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The surfaces are taken as a pair: if either is null, the present back buffer stays as it is.
    if (!IsGfxDevice() || color == nullptr || depth == nullptr)
        return;
    GetGfxDevice().SetBackBufferColorDepthSurface(color, depth);
}

void BeginFrameRendering(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The Metal device opens the frame's command buffer as it takes the pair.
    if (GetDisplayDeviceMetal() != nullptr)
        BeginMetalFrameRendering(color, depth);
    else
        SetBackBufferSurfaces(color, depth);
}

void UpdateDisplayList()
{
    // Only marks the event as pending; no script runs inside this call.
    SetPlatformEventPending(kPlatformEventDisplaysUpdated);
}

DisplaySurfaceInfo* GetDisplaySurfaceInfo(int displayIndex)
{
    if (displayIndex < 0 || displayIndex >= 8)
        return nullptr;
    // Points into the static table, so the pointer stays valid and later size changes show through
    // it.
    return &s_DisplayInfo[displayIndex];
}

void SetDisplaySystemSize(int displayIndex, int width, int height)
{
    // An index outside 0 to 7 gives null here, and the size is dropped silently.
    if (DisplaySurfaceInfo* info = GetDisplaySurfaceInfo(displayIndex))
    {
        info->values[6] = width;
        info->values[7] = height;
    }
}

namespace
{
DisplaySurfaceSizeQuery s_DisplaySurfaceSizeQuery = nullptr;
}

void SetDisplaySurfaceSizeQuery(DisplaySurfaceSizeQuery query)
{
    s_DisplaySurfaceSizeQuery = query;
}

void DisplaySurfaceSize(void* screen, int32_t* width, int32_t* height)
{
    // Without a query the outputs keep their old values, so the caller should set them beforehand.
    if (s_DisplaySurfaceSizeQuery != nullptr)
        s_DisplaySurfaceSizeQuery(screen, width, height);
}

void RecreateScriptDisplayList(void* const* screens, int count)
{
    // A count of 0 passes and hands scripts an empty array, while a negative one could not size
    // the array.
    if (GetMonoManagerPtr() == nullptr || count < 0)
        return;
    ScriptingMethodPtr method = GetCommonScriptingClasses().displayRecreateDisplayList;
    if (method == nullptr)
        return;
    // The handles are copied as opaque pointer values and are not dereferenced here. The reference
    // is held until the function ends, so the array outlasts the invocation.
    zembla::Ref<zembla::Array<void*>> handles = zembla::Array<void*>::New(count);
    for (int i = 0; i < count; ++i)
        handles->Data()[i] = screens[i];
    ScriptingInvocation invocation(method);
    invocation.AddArray(handles.Get());
    invocation.InvokeIgnoringException();
}
