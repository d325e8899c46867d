#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Lighting/CulledLights.h"

class CullResults;
struct ShadowCullData;
struct ShadowedLightCullingList;

// The light-culling job cuts the local lights into ranges of at least this
// many lights.
constexpr int kMinimumLightsPerCullingJob = 16;

// What the local-light set-up measures lights against: the plane through the
// camera facing its view direction, the near and far clip distances, the
// shadow distance and whether shadows are possible at all (a shadow distance
// beyond the near clip).
struct CulledLightCameraPlane
{
    Plane plane;
    float nearClip = 0.0f;
    float farClip = 0.0f;
    float shadowDistance = 0.0f;
    bool shadowsPossible = false;
};

// A light's rectangle on screen in viewport units (0..1) and whether its
// volume projects onto the screen at all.
struct LightScreenRect
{
    Vector4f rect{0.0f, 0.0f, 0.0f, 0.0f};
    bool valid = false;
};

// The plane, distances and shadow flag of the camera record.
CulledLightCameraPlane MakeCulledLightCameraPlane(const ShadowCullData& cullingData);

// The light's volume (the cube of half-size range around a point light, the
// pyramid of a spot light's cone) clipped just beyond the camera's near
// plane and projected with the camera's world-to-clip matrix.
void ComputeLightScreenRect(const SharedLightData& light, const ShadowCullData& cullingData,
                            LightScreenRect& out);

// Sets up the record of one local light (takes a reference on its data):
// bounds, near and far plane crossings, shadows and screen state. A spot
// light beyond the far plane, and a mixed-mode light without visible
// shadows, end off screen with a zero rectangle.
void SetupCulledLight(const CulledLightCameraPlane& cameraPlane, const ShadowCullData& cullingData,
                      const SharedLightData& light, const Matrix4x4f& lightMatrix, const Vector4f& sphere,
                      bool onScreen, int32_t listIndex, CulledLight& out, float rectX, float rectY,
                      float rectWidth, float rectHeight, float fade);

// The main light first (when there is one), then the other directional
// lights in list order; sets the set's main-light and shadow flags and its
// directional count.
void AddDirectionalCulledLights(const SharedLightData* const* lights, int count, CulledLightSet& set);

// What a cull found among the local lights: the visible and the just-outside
// lights (indices into the local-light arrays), with one screen rectangle and
// one fade per local light.
struct LocalLightCullingOutput
{
    const SharedLightData* const* lights = nullptr;
    const Vector4f* spheres = nullptr;
    const int32_t* visible = nullptr;
    int32_t visibleCount = 0;
    const int32_t* offScreen = nullptr;
    int32_t offScreenCount = 0;
    const LightScreenRect* rects = nullptr;
    const float* fades = nullptr;
};

// Adds the local lights, spot before point: the visible ones with a usable
// rectangle on screen, then the off-screen ones (with the visible lights
// whose rectangle is invalid, at fade 1), keeping the group counts. The
// light-culling job ranges set up the same records in the same order.
void AddLocalCulledLights(const CulledLightCameraPlane& cameraPlane, const ShadowCullData& cullingData,
                          const LocalLightCullingOutput& culled, CulledLightSet& set);

// The camera plane, then AddLocalCulledLights.
void SetupCulledLightsForCamera(const ShadowCullData& cullingData, const LocalLightCullingOutput& culled,
                                CulledLightSet& set);

// Gives each record in [first, end) whose shadows are visible, that is on
// screen and whose light casts shadows a new entry of the shadow-cull list
// (holding the record's index) in its shadow slot; the others get an empty
// slot. The list must have room for every entry (it is reserved up front,
// so the slots stay valid). Returns the number of entries added.
int AssignShadowCullEntries(CulledLightSet& set, ShadowedLightCullingList& shadowCullList, int first,
                            int end);

// The light part of a camera's cull: gathers the lights of the light
// manager, culls the local lights against the camera's planes on jobs, and
// fills the results' CulledLightSet and shadow-cull list. The results'
// shadow culling record must be prepared. No lights: the set stays empty
// and no job is scheduled.
void CullLights(CullResults& results);
