#pragma once

#include <cstdint>

#include "Runtime/iOS/Shell/OrvexFrameStats.h"

struct RenderSurfaceBase;

// The core's rendering entries for the shell: the API list of the build, the
// frame's back buffer, present, the display list and the per-display sizes.
// Main thread only.

// The build's graphics APIs in preference order as shell API numbers
// (renderer 16 -> 4, 11 -> 3, 8 -> 2; others skipped but counted against
// the capacity); a single 2 when none maps. Answers the count written.
int ListRenderingApis(int capacity, int* apis);

// The shell's present callback, told of every presented frame.
typedef void (*PresentCallback)(const OrvexFrameStats* stats);
void SetPresentCallback(PresentCallback callback);
// Fills the frame's statistics and hands them to the shell.
void PresentFrameToShell();

// Makes the main display's surfaces the frame's back buffer and render target.
void BeginFrameRendering(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);

// Scripts see the display list change in the next frame.
void UpdateDisplayList();

// Sizes of one display as cameras and the canvas read them: 22 values, of
// which only the system width (index 6) and height (index 7) are written.
struct DisplaySurfaceInfo
{
    int32_t values[22];
};
// Index 0 to 7; null for any other index.
DisplaySurfaceInfo* GetDisplaySurfaceInfo(int displayIndex);
void SetDisplaySystemSize(int displayIndex, int width, int height);

// The system width and height in pixels that the shell's display manager
// keeps for the screen with that native handle (activating its display);
// nothing is written for an unknown screen or before the shell installs its
// query.
typedef void (*DisplaySurfaceSizeQuery)(void* screen, int32_t* width, int32_t* height);
void SetDisplaySurfaceSizeQuery(DisplaySurfaceSizeQuery query);
void DisplaySurfaceSize(void* screen, int32_t* width, int32_t* height);
// Hands scripts the handles of the available screens, in the system's
// order (Display.RecreateDisplayList); nothing while the scripting runtime
// is not up. An exception of the script side is logged.
void RecreateScriptDisplayList(void* const* screens, int count);
