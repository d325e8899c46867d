#pragma once

#include <cstdint>

namespace zembla
{
struct Method;
}

class Camera;

namespace UI
{
class Canvas;

// The depth-test mode the "UI/Default" passes read from the global property
// "orvex_GUIZTestMode": Always while overlay canvases draw, LessEqual while
// camera and world canvases go to the cameras.
constexpr float kCanvasZTestAlways = 8.0f;
constexpr float kCanvasZTestLessEqual = 4.0f;

// The renderer sorting value of a canvas batch: the sorting layer's value in
// the upper 16 bits and the sorting order in the lower, each offset by 32768.
uint32_t CanvasSortingValue(int sortingLayerValue, int sortingOrder);

// Hands the canvas's batches (and, at their nested batches, its nested
// canvases') to the camera's render queue, or to the scene's (every camera)
// when camera is null, as one canvas batch renderer per batch, numbered by
// `drawNumber`. A camera that is not active and enabled gets nothing unless
// forced.
void SubmitCanvasToCamera(Canvas& canvas, Camera* camera, bool forced, uint16_t& drawNumber);
// Draws a screen-space overlay canvas (and its nested canvases in place) on
// the device, in screen pixels.
void DrawOverlayCanvas(Canvas& canvas);

// Where the managed will-render method comes from: without a provider the
// module looks it up itself (once per load of the scripting classes); the
// scripting bridge installs its UI module cache.
using CanvasWillRenderMethodProvider = zembla::Method* (*)();
void SetCanvasWillRenderMethodProvider(CanvasWillRenderMethodProvider provider);

// The frame's canvas steps, in the slots of the player loop.
// Raises the managed will-render event, then updates every sorting root's batches.
void SendWillRenderAndUpdateCanvasBatches();
void SubmitWorldSpaceCanvases();
void SubmitCameraSpaceCanvases();
// Sets the viewport to the screen and draws the overlay canvases of the display.
void DrawOverlayCanvases(int displayIndex);
// The on-demand render of one camera: camera canvases are placed, the
// will-render event raised and the batches built, then the world canvases
// and the camera's own canvases are submitted to it.
void SubmitCanvasesForCamera(Camera& camera);
// Every live canvas waits for and releases its batch data (the device's
// resources are being reloaded).
void ReleaseAllCanvasBatchData();

// Fills the four drawing slots of the player loop and registers the
// per-camera submission and the release callback; the reverse undoes it.
void InstallCanvasDrawing();
void UninstallCanvasDrawing();
} // namespace UI
