#pragma once

#include <cstdint>

#include "Runtime/Camera/Culling/CullingParameters.h"

class Camera;
class CullResults;
class Shader;

// The input of one camera's cull, built on the stack by each caller.
struct CameraCullingParameters
{
    Camera* camera = nullptr;
    Shader* replacementShader = nullptr;
    // Shader-tag ID of the replacement tag; -1 when none or empty.
    int32_t replacementTagID = -1;
    // CameraCullFlags bits.
    int32_t cullFlags = 0;

    CameraCullingParameters() = default;
    CameraCullingParameters(Camera& cullCamera, int32_t flags) : camera(&cullCamera), cullFlags(flags) {}
};

// What the node tests read of the camera: planes, mask, layer distances.
struct CameraCullingData
{
    bool orthographic = false;
    Vector3f position{0.0f, 0.0f, 0.0f};
    float fieldOfView = 0.0f;
    float orthographicSize = 0.0f;
    int32_t viewportHeight = 0;
    Plane planes[6];
    int32_t planeCount = 6;
    uint32_t cullingMask = 0xFFFFFFFFu;
    float layerFarDistances[kCullingLayerCount] = {};
    int32_t layerCullMode = kLayerCullPlanar;
    Matrix4x4f worldToClip;
    Vector3f cameraPosition{0.0f, 0.0f, 0.0f};
};

// Fills the culling data of the camera: the planes of its world-to-clip
// matrix (near and far from the viewing direction with an implicit
// world-to-camera matrix) and the far distance of every layer.
void FillCameraCullingData(const Camera& camera, CameraCullingData& data);
// Copies the culling data into the scene culling parameters.
void ApplyCameraCullingData(const CameraCullingData& data, SceneCullingParameters& params);

// Culls the renderer scene for one camera into the results.
void CameraCull(Camera& camera, const CameraCullingParameters& parameters, CullResults& results);
