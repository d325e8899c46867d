#pragma once

#include <cstdint>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Lighting/CulledLights.h"

class CullResults;
class GfxDevice;
class Material;
class Mesh;
class RenderLoop;
class RenderTexture;
class Texture;
struct DeviceStencilState;
struct LightShadowData;
struct ShaderPassContext;
struct ShadowCullData;
class ShadowMapJobHeader;
struct VertexChannelBindings;

// The lighting stage of the deferred loops: every visible light is added to
// the light buffer as a full-screen or screen-rectangle quad, a spot pyramid
// or a point sphere, the stencil buffer limiting it to the pixels it may
// light. The light geometry, the light-volume meshes, the cookie, the layer
// stencil table and the stencil marking are shared with the pre-pass loop.
// Main thread only.

// The shader property IDs of the lighting stage, registered once at start.
struct DeferredLightPropertyIDs
{
    int32_t lightPos = -1;                              // "_LightPos"
    int32_t lightDir = -1;                              // "_LightDir"
    int32_t lightColor = -1;                            // "_LightColor"
    int32_t lightTexture0 = -1;                         // "_LightTexture0"
    int32_t lightBuffer = -1;                           // "_LightBuffer"
    int32_t lightAsQuad = -1;                           // "_LightAsQuad"
    int32_t stencilNonBackground = -1;                  // "_StencilNonBackground"
    int32_t shadowMapTexture = -1;                      // "_ShadowMapTexture"
    int32_t cameraDepthTexture = -1;                    // "_CameraDepthTexture"
    int32_t cameraNormalsTexture = -1;                  // "_CameraNormalsTexture"
    int32_t lastCameraDepthTexture = -1;                // "_LastCameraDepthTexture"
    int32_t lastCameraNormalsTexture = -1;              // "_LastCameraNormalsTexture"
    int32_t cameraReflectionsTexture = -1;              // "_CameraReflectionsTexture"
    int32_t cameraGBufferTexture[4] = {-1, -1, -1, -1}; // "_CameraGBufferTexture0".."3"
    int32_t srcBlend = -1;                              // "_SrcBlend"
    int32_t dstBlend = -1;                              // "_DstBlend"
};

// Registers the names (once; later calls do nothing) and returns the IDs.
// Runs at engine start; callers may also call it before first use.
const DeferredLightPropertyIDs& InitializeLightPropertyIDs();
const DeferredLightPropertyIDs& GetLightPropertyIDs();

// Stencil bits of layers that lights exclude: the first four such layers
// (walking 0 to 31) get bits 3, 2, 1 and 0; later ones none (-1).
struct LayerStencilTable
{
    uint32_t layerMask = 0;
    int32_t stencilBits[32];
    int32_t layerCount = 0;

    LayerStencilTable()
    {
        for (int32_t& bit : stencilBits)
            bit = -1;
    }
};

// The layers at least one light excludes: the complement of the AND of the
// culling masks of all lights whose mask is not 0; 0 without such lights.
uint32_t GetLayersExcludedByLights();
void BuildLayerStencilTable(LayerStencilTable& table, uint32_t layerMask);
// The stencil bits of the layers a light with this culling mask excludes.
uint32_t GetLightExcludedStencilBits(uint32_t cullingMask, const LayerStencilTable& table);

// One light to draw: the cull results' light, its shadow job (none when
// there is no shadow map to render for it) and its precomputed shadow data.
struct VisibleLightEntry
{
    const CulledLight* light = nullptr;
    ShadowMapJobHeader* shadowJob = nullptr;
    const LightShadowData* precomputedShadowData = nullptr;
};

// The lights of one deferred run; the main light has its own entry and is
// drawn last.
struct VisibleLightList
{
    VisibleLightEntry* entries = nullptr;
    int32_t count = 0;
    VisibleLightEntry mainLight;
    bool hasMainLight = false;
};

// The lighting mode of a light: 2 for area lights; for lights actually
// lightmapped 1 when their lightmapping is 1, else 2; else 0.
int GetLightLightingMode(const SharedLightData& light);

// Fills the list from the cull results' lights (the main light is the one
// at cullResults.mainLightIndex, the first light, when it is 0 or above).
// Each light gets the shadow data precomputed for it, or when there is none
// and it casts shadows with shadows on in the quality level, a shadow job
// for the receiver bounds (an empty box gives none).
void PrepareVisibleLightList(VisibleLightList& list, const CulledLightSet& activeLights,
                             const CullResults& cullResults, const ShadowCullData* shadowCullData,
                             const AABB& receiverBounds);
// Releases every entry's shadow job (the main light's too) and the array.
void ReleaseVisibleLightList(VisibleLightList& list);

// The device matrices the lighting stage saves and puts back.
struct SavedDeviceMatrices
{
    Matrix4x4f world;
    Matrix4x4f view;
    Matrix4x4f projection;
};

// Draws every light of the list into the light buffer (G-buffer RT3: the
// fourth entry of gbuffer) with deferredShadingMaterial's pass 0; camera
// events 6 before and 7 after. fadeValues are the camera's four shadow-fade
// values. Nothing without a material.
void RenderDeferredLights(RenderLoop& loop, Material* deferredShadingMaterial, VisibleLightList& lights,
                          RenderTexture* cameraTarget, RenderTexture* const gbuffer[4],
                          const Vector4f& fadeValues, const LayerStencilTable& stencilTable,
                          bool leftoverReceivesShadows);
// One light (see RenderDeferredLights).
void RenderDeferredLight(RenderLoop& loop, Material& deferredShadingMaterial, VisibleLightEntry& entry,
                         int qualityShadows, RenderTexture* lightBuffer, RenderTexture* cameraTarget,
                         const DeviceStencilState* disabledStencil, const SavedDeviceMatrices& savedMatrices,
                         const Vector4f& fadeValues, const LayerStencilTable& stencilTable,
                         bool leftoverReceivesShadows, ShaderPassContext& globalProperties);

// The light's geometry with the applied pass: a viewport quad over the
// light's screen rectangle (directional lights, forceQuad, other kinds), the
// pyramid of a spot light or the sphere of a point light. A missing mesh
// draws nothing.
void DrawLightGeometry(RenderLoop& loop, const CulledLight& light, const Vector3f& position,
                       const Matrix4x4f& worldToLight, bool forceQuad, const VertexChannelBindings* pass);
// A quad over the viewport rectangle (x0, x1, y0, y1 in 0..1) whose texture
// coordinates are the camera-space corners at `distance`.
void DrawViewportQuad(RenderLoop& loop, const VertexChannelBindings* pass, float x0, float x1, float y0,
                      float y1, float distance);
// Applies the default material's pass 0 with the stencil state that marks
// (bit 4) where the scene lies inside a closed volume drawn with it.
const VertexChannelBindings* MarkVolumeInStencil(GfxDevice& device, ShaderPassContext& properties,
                                                 uint32_t excludedBits, uint32_t referenceBits);
// Sets "_LightTexture0" on the material: the light's cookie, else the
// render settings' spot cookie. Returns the texture set (null: none).
Texture* SetLightCookieTexture(const SharedLightData& light, Material& material);
// The light matrix the deferred light passes read ("_LightMatrix0"): the
// world-to-light matrix of a point light (its shader divides by the range),
// the cookie projection of a directional light, the cone-to-cookie
// projection of a spot light; false, nothing written, for area lights.
bool ComputeDeferredLightMatrix(const SharedLightData& light, Matrix4x4f& out);

// The light-volume meshes, looked up by their built-in names (and kept).
void LoadLightVolumeMeshes();
// Kept meshes (null when missing): "icosahedron.fbx", "icosphere.fbx",
// "pyramid.fbx".
Mesh* GetLightVolumeIcosahedron();
Mesh* GetLightVolumeIcosphere();
Mesh* GetLightVolumePyramid();
