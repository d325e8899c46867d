#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class Camera;
class GfxDevice;
class Material;
class Shader;
class VertexBuffer;

// The sky around a camera: a six-pass material as a cube with one pass per
// face, any other sky material over a unit sphere. Both vertex buffers are
// process-wide, made on first use on the current device and kept until
// ReleaseSkyboxBuffers (engine shutdown); buffers of a device that is no
// longer the current one are forgotten, not drawn.
//
// Main thread only (through the device interface).

struct SkyboxCubeVertex
{
    Vector3f position;
    uint32_t color;
    Vector2f uv;
};
static_assert(sizeof(SkyboxCubeVertex) == 24, "position, colour, two-component texture coordinate");

struct SkyboxSphereVertex
{
    Vector3f position;
    uint32_t color;
    Vector3f uv;
};
static_assert(sizeof(SkyboxSphereVertex) == 28, "position, colour, three-component texture coordinate");

constexpr int kSkyboxCubeVertexCount = 36;
// Position, colour and the first texture coordinate.
constexpr uint32_t kSkyboxChannelMask = 13;

// Draws the sky for the camera around its position; nothing for a null
// material or without a device. The device matrices are restored afterwards.
void RenderSkybox(Material* material, const Camera& camera);
// The projection RenderSkybox draws a non-stereo camera with: near plane n
// and no far plane.
Matrix4x4f GetSkyboxProjectionWithoutFarPlane(const Camera& camera, float n);

// Sun direction and colour, cleared vertex lights and a black ambient probe
// for the sky pass.
void SetSkyboxLightParams(GfxDevice& device);

// Face `face` (0 +z, 1 -z, 2 +x, 3 -x, 4 +y, 5 -y) with pass `face` of the
// material's active subshader; nothing for a missing or unusable pass or one
// that fails to apply.
void DrawSkyboxFace(Material& material, int face);
// The whole sphere once for each usable pass of light mode always, vertex or
// forward base of the shader's active subshader.
void DrawSkyboxSphere(Material& material, Shader& shader);

// Null without a device or when the device gives no buffer.
VertexBuffer* GetSkyboxCubeBuffer();
VertexBuffer* GetSkyboxSphereBuffer();
// The vertex count of the sphere buffer (0 before it is made).
int GetSkyboxSphereVertexCount();
// Deletes the buffers that were made on the current device and forgets both.
void ReleaseSkyboxBuffers();

// The cube's 36 vertices, faces in the order above, two triangles each.
const SkyboxCubeVertex* GetSkyboxCubeVertices();
// The sphere's triangle list: the octahedron split three times, then the
// triangles near the horizon split twice more.
void BuildSkyboxSphere(dynamic_array<Vector3f>& positions);
