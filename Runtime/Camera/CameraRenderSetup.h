#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

struct QualitySetting;
struct ShaderKeywordSet;

// What the camera's render set-up (Camera::SetupRender, its shader
// properties, Camera::Clear, CreateCameraRenderState) shares with the render
// loops' camera render.
namespace camera_render_setup
{
void SetKeyword(ShaderKeywordSet& set, int index, bool enabled);
// The current quality level, or null without quality settings.
const QualitySetting* CurrentQuality();
int32_t PropertyID(const char* name);
} // namespace camera_render_setup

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

// The view matrix of one cube map face (0..5: +X, -X, +Y, -Y, +Z, -Z) seen
// from `position`.
Matrix4x4f GetCubemapFaceViewMatrix(int face, const Vector3f& position);
