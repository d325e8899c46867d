#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"

class SharedLightData;
struct QualitySetting;
struct GraphicsCaps;

// The layout decisions of a light's shadow map, made on the main thread
// before its set-up job: cascades and their split distances, the map's size
// and format, and the fit into video memory.

// Formats a shadow map is drawn in (render-texture format numbers).
enum ShadowMapFormat : int32_t
{
    kShadowFormatARGB32 = 0,
    kShadowFormatDepth = 1,
    kShadowFormatShadowMap = 3,
    kShadowFormatRGFloat = 12,
    kShadowFormatRFloat = 14,
    kShadowFormatRHalf = 15,
    // No format fits: the light draws without a shadow map.
    kShadowFormatNone = -1,
};

constexpr int kMaxShadowCascades = 4;

// A directional light's cascade count and its split distances along the
// view: distances[0] is the camera's near plane and distances[count] the
// shadow distance; fractions run from 0 to 1 over the same entries. Entries
// past count grow by 1.01 a step.
struct ShadowCascadeSplits
{
    int count = 1;
    float distances[kMaxShadowCascades + 1] = {};
    float fractions[kMaxShadowCascades + 1] = {};
};

// The device's answers to the shadow questions, read from GraphicsCaps.
struct ShadowDeviceCaps
{
    float videoMemoryMB = 0.0f;
    int maxTextureSize = 0;
    int maxCubemapSize = 0;
    bool nativeShadowMaps = false;
    bool pointLightShadows = false;
    bool prefersPackedPointShadows = false;
    bool renderFormats[4] = {}; // formats 0, 12, 14, 15 in this order
};
ShadowDeviceCaps GetShadowDeviceCaps(const GraphicsCaps& caps);

// The current quality level, or null without quality settings.
const QualitySetting* GetCurrentShadowQuality();
// The cascade switch of the graphics settings (off without settings).
bool AreCascadedShadowMapsOn();

// The light's own resolution index (0 low .. 3 very high), or the quality
// level's "shadowResolution" when the light says -1.
int GetLightShadowResolution(const SharedLightData& light);

// 1 for spot and point lights and for a directional light seen by an
// orthographic camera; else the quality level's cascade count when the
// cascade switch is on, else 1. Counts other than 2 and 4 give 1.
int GetShadowCascadeCount(int lightType, bool orthographicCamera, bool cascadeSwitch, int qualityCascades);

void ComputeShadowCascadeSplits(int count, float cameraNear, float shadowDistance, float cascade2Split,
                                const Vector3f& cascade4Split, ShadowCascadeSplits& splits);

// The side of a square shadow map before format and memory: from the camera's
// pixel size, the light's screen rectangle size (viewport units) and the
// resolution shift (3 minus the resolution index), within the type's limits.
int ComputeShadowMapSize(int lightType, const ShadowDeviceCaps& caps, float pixelWidth, float pixelHeight,
                         float rectWidth, float rectHeight, int resolutionShift);

// The render-texture format of the map, or kShadowFormatNone (point lights
// the device cannot shadow). cube is set for point lights.
int ChooseShadowMapFormat(int lightType, const ShadowDeviceCaps& caps, bool& cube);

// The budget in KB is 30% of the video memory left beside what textures and
// render textures take. Halves width and height until the map's estimated
// size fits or a side runs too small; false when the final map is too small
// to use (width below 5 or height 4 or less).
int ComputeShadowMemoryBudgetKB(float videoMemoryMB, int64_t renderTextureBytes, int64_t textureBytes);
bool FitShadowMapToMemory(int& width, int& height, int format, bool cube, int budgetKB);

// B: maps clip space -1..1 to 0..1 in x, y and z.
const Matrix4x4f& GetClipToTextureMatrix();

// A spot light's shadow view and projection from its world-to-light matrix,
// cotangent of half its angle, shadow near plane and range; returns the
// world-to-shadow matrix B x projection x view.
Matrix4x4f ComputeSpotShadowMatrices(const Matrix4x4f& worldToLight, float cotanHalfAngle,
                                     float shadowNearPlane, float range, Matrix4x4f& view,
                                     Matrix4x4f& projection);

// A point light's six cube-face views (faces +X, -X, +Y, -Y, +Z, -Z), their
// negated view directions, and the 90-degree projection.
void ComputePointShadowFaces(const Vector3f& lightPosition, float shadowNearPlane, float range,
                             Matrix4x4f views[6], Vector3f viewDirections[6], Matrix4x4f& projection);

// Cascade atlas layout: columns and rows for a cascade count.
void GetShadowCascadeLayout(int count, int& columns, int& rows);

// Moves each used cascade's world-to-shadow matrix into its cell of the
// atlas, zeroes the unused ones, then gives every unused cascade a copy of the
// lowest-numbered used one (cascade 3 when none is used).
void PackShadowCascadeMatrices(Matrix4x4f matrices[kMaxShadowCascades], const bool used[kMaxShadowCascades],
                               int columns, int rows);

// The viewport of cascade (column, row): a single cascade keeps a one-pixel
// border on every side, cascades of an atlas touch.
void GetShadowCascadeViewport(int column, int row, int cascadeWidth, int cascadeHeight, int cascadeCount,
                              int viewport[4]);
