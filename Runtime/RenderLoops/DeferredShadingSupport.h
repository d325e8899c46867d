#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

class BaseRenderer;
class Camera;
class CullResults;
class GfxDevice;
class RenderTexture;
class ShaderPropertySheet;
struct CulledLightSet;
struct RenderSurfaceBase;

// Helpers the deferred shading and deferred reflection stages share.

// Device comparison functions and stencil operations.
enum DeferredStencilValues : uint8_t
{
    kStencilCompareNever = 1,
    kStencilCompareEqual = 3,
    kStencilCompareLessEqual = 4,
    kStencilCompareGreater = 5,
    kStencilCompareNotEqual = 6,
    kStencilCompareAlways = 8,
    kStencilOpKeep = 0,
    kStencilOpZero = 1,
    kStencilOpReplace = 2,
    kStencilOpInvert = 5,
};

// Cull modes of a raster state.
enum DeferredCullMode : int32_t
{
    kDeferredCullOff = 0,
    kDeferredCullFront = 1,
    kDeferredCullBack = 2,
};

// Render-texture formats the deferred targets use.
constexpr int kDeferredHalfFormat = 2;
constexpr int kDeferredNormalsFormat = 8;

// The ID of a shader property name (registered when new).
int32_t DeferredPropertyID(const char* name);
// Writes a built-in vector of the device by its name; unknown names do nothing.
void SetBuiltinVectorByName(GfxDevice& device, const char* name, const Vector4f& value);

// Runs the camera's command buffers of one event.
void RunDeferredCameraEvent(Camera& camera, int event);

// Binds `count` colour targets with the depth surface (RenderTexture::SetActive
// flags) and sets the viewport to width x height.
void BindDeferredTargets(RenderTexture* const* targets, int count, RenderSurfaceBase* depth, uint32_t flags,
                         int width, int height);

// The fade record of a camera: "orvex_ShadowFadeCenterAndType" and the four
// fade values ("orvex_LightmapFade"), from its shadow distance. Shadows fade
// out over the last fifth of the distance.
struct DeferredFadeValues
{
    Vector4f centerAndType;
    Vector4f fade;
};
DeferredFadeValues ComputeDeferredFadeValues(const Camera& camera);

// The ambient colour the deferred passes read ("orvex_Ambient"), converted
// to linear when the project renders in linear space.
Vector4f GetDeferredAmbientColor();

// True when an object gets no baked light: its static lightmap index says it
// is not lightmapped and it is not lit through light probes, the scene's
// light-probe set allowing usage 1 when it has probes with coefficients and
// usage 2 when it has probes. Stencil bit 64 of both deferred loops.
bool ReceivesNoBakedLight(const BaseRenderer& renderer, uint16_t staticLightmapIndex);

// The G-buffer stencil reference of an object: 128, 64 without baked light,
// 32 beyond the shadow distance, and its layer's bit (layerBit -1: none).
int ComputeGBufferStencilReference(const BaseRenderer& renderer, uint16_t staticLightmapIndex,
                                   bool beyondShadowDistance, int layerBit);

// True when the main light of the results is a directional light with shadows.
bool MainLightIsDirectionalWithShadows(const CulledLightSet& lights, const CullResults* results);

// "_CameraDepthTexture" and "_LastCameraDepthTexture": the resolved depth
// texture, else the camera target's depth.
void SetCameraDepthTextureGlobals(ShaderPropertySheet& globals, RenderTexture* resolvedDepth,
                                  RenderTexture* cameraTarget, const Camera& camera);

// The reflection-probe values of the deferred passes ("orvex_SpecCube0" and
// its decode values) on the device's built-in values and, when given, a
// local sheet.
void SetReflectionProbeGlobals(GfxDevice& device, ShaderPropertySheet* sheet, TextureID texture,
                               const Vector4f& hdrDecode);
