#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

class Camera;
class CullResults;
struct CameraMatricesSnapshot;
struct ShaderPassContext;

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

// The device state a nested render changes: viewport, active render texture,
// sRGB write, current camera, matrices and the camera depth textures.
struct SavedDeviceState
{
    RectInt viewport{0, 0, 0, 0};
    int32_t activeRenderTextureID = 0;
    bool sRGBWrite = false;
    int32_t cameraID = 0;
    Matrix4x4f viewMatrix;
    Matrix4x4f worldMatrix;
    Matrix4x4f projectionMatrix;
    bool hasDepthTexture = false;
    bool hasDepthNormalsTexture = false;
    // The stored texture values of "_CameraDepthTexture" and
    // "_CameraDepthNormalsTexture" when set.
    uint8_t depthTextureValue[32] = {};
    uint8_t depthNormalsTextureValue[32] = {};
};

void SaveDeviceState(SavedDeviceState& state);
void RestoreDeviceState(const SavedDeviceState& state);

// The scripting API's clear of the active target with a camera's skybox.
void ClearWithSkybox(bool clearDepth, Camera& camera);

// The view matrix of one cube map face (0..5: +X, -X, +Y, -Y, +Z, -Z) seen
// from `position`.
Matrix4x4f GetCubemapFaceViewMatrix(int face, const Vector3f& position);
