#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

class Camera;
class CullResults;
struct CameraMatricesSnapshot;
struct ShaderPassContext;

// Fills the render loops' slots of the camera render hooks
// (Runtime/Camera/CameraRenderHooks.h): the cameras' loops, their render, its
// temporaries and the loops' built-in textures. Every program that draws with
// cameras calls it at start-up, before its first camera is made.
void InstallCameraRendering();

// Draws one culled camera into its target: script messages, depth textures,
// the render loop, flares, image effects, the GUI layer and the command-buffer
// events, then returns the per-render temporaries.
void CameraRender(Camera& camera, CullResults& results, ShaderPassContext& passContext,
                  const CameraMatricesSnapshot* snapshot, int renderFlags);

// Called by CameraRender with the camera after its render loop and its
// post-render messages, while the camera's matrices are still set: the GI
// debug views install theirs while their cycler exists. Null for none.
using CameraRenderedHook = void (*)(Camera& camera);
void SetCameraRenderedHook(CameraRenderedHook hook);
CameraRenderedHook GetCameraRenderedHook();

// Returns what a render borrowed from the temporary-texture pool: command
// buffer temporaries, the render loop's slots, the depth textures and the
// shadow texture cache.
void ReleaseCameraRenderTemporaries(Camera& camera);

// The scripting API's clear of the active target with a camera's skybox.
void ClearWithSkybox(bool clearDepth, Camera& camera);
