#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"

// Screenshots asked for by scripts. A request is only recorded here; the
// platform layer asks at the end of a rendered frame, before presenting,
// whether one is pending and has it captured then: the pixels are read back
// on the main thread, converted, encoded as PNG and written on the one save
// thread (at most one save runs; each capture joins the previous one, and so
// does the object teardown at shutdown).
//
// Threading: request and capture on the main thread.

// Records a request for the file name inside the user documents folder; the
// size factor is clamped to [0, 16]. A new request replaces a pending one.
void RequestScreenshot(const char* fileName, int32_t sizeFactor);
bool IsScreenshotRequested();
// The pending request's full path and size factor; empty and 0 when none.
EngineString GetRequestedScreenshotPath();
int32_t GetRequestedScreenshotSizeFactor();
// Drops the pending request.
void ClearScreenshotRequest();

// Captures the pending request from the frame just rendered (the device's
// back buffer) and hands the image to the save thread; clears the request.
// Logs "Failed to capture screen shot" when the read-back fails.
void CaptureScreenshotIfRequested();
// Joins a save still running.
void WaitForScreenshotThread();

// The cameras of the camera render registry as super-sampling needs them.
// Projections are 4 x 4 column-major.
struct ScreenshotCamera
{
    int32_t instanceID;
    float viewport[4];
};
struct ScreenshotCameraHooks
{
    void (*collectCameras)(dynamic_array<ScreenshotCamera>& cameras) = nullptr;
    // Resets the camera's projection to the one its settings give and answers
    // it with the pixel size of its viewport; false when the camera is gone.
    bool (*resetProjection)(int32_t instanceID, float projection[16], bool& orthographic, float& pixelWidth,
                            float& pixelHeight) = nullptr;
    void (*setProjection)(int32_t instanceID, const float projection[16]) = nullptr;
    // Gives the camera its normalized viewport back (and its computed projection).
    void (*restoreViewport)(int32_t instanceID, const float viewport[4]) = nullptr;
};
ScreenshotCameraHooks& GetScreenshotCameraHooks();

// The sub-pixel shift of tile (column j, row i) of n: an orthographic
// projection loses it from its translation, a perspective one gains it in
// the first two terms of its third column.
void ShiftProjectionForTile(float projection[16], bool orthographic, float pixelWidth, float pixelHeight,
                            int column, int row, int factor);
