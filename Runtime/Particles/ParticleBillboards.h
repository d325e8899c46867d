#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class Camera;
class ColorModule;
class ColorBySpeedModule;
class InitialModule;
class ParticleArrays;
class ParticleSystem;
class ParticleSystemRenderer;
class RotationBySpeedModule;
class RotationModule;
class SizeBySpeedModule;
class SizeModule;
class UVModule;

// The renderer's settings as a geometry job reads them: a copy taken on the
// main thread, so the renderer may change while the job runs.
struct ParticleRenderSettings
{
    int32_t m_RenderMode = 0;
    int32_t m_SortMode = 0;
    float m_MinParticleSize = 0.0f;
    float m_MaxParticleSize = 0.5f;
    float m_CameraVelocityScale = 0.0f;
    float m_VelocityScale = 0.0f;
    float m_LengthScale = 2.0f;
    float m_SortingFudge = 0.0f;
    float m_NormalDirection = 1.0f;
    int32_t m_RenderAlignment = 0;
    Vector3f m_Pivot = Vector3f(0.0f, 0.0f, 0.0f);
    float m_MaxMeshExtent = 0.0f;

    static ParticleRenderSettings From(const ParticleSystemRenderer& renderer);
};

// Orientation of camera-facing quads (render mode 0).
enum ParticleRenderAlignment
{
    AlignView = 0,
    AlignWorld = 1,
    AlignLocal = 2,
};

// Sort orders of the particles before their quads are written.
enum ParticleSortMode
{
    kSortNone = 0,
    kSortByDistance = 1,
    kSortOldestInFront = 2,
    kSortYoungestInFront = 3,
};

// The per-particle render values of one job: colours, full sizes and, when
// the texture-sheet module is on, the sheet positions in [0, 1). One block
// under the temporary job label.
struct ParticleRenderArrays
{
    ColorRGBA32* m_Colors = nullptr;
    float* m_Sizes = nullptr;
    float* m_SheetFrames = nullptr;
    size_t m_Count = 0;

    static ParticleRenderArrays* Create(size_t count, bool withSheetFrames);
    static void Destroy(ParticleRenderArrays* arrays);
};

// The modules a geometry job reads (owned by the system).
struct ParticleRenderModules
{
    const InitialModule* initial = nullptr;
    const ColorModule* color = nullptr;
    const ColorBySpeedModule* colorBySpeed = nullptr;
    const RotationModule* rotation = nullptr;
    const RotationBySpeedModule* rotationBySpeed = nullptr;
    const SizeModule* size = nullptr;
    const SizeBySpeedModule* sizeBySpeed = nullptr;
    const UVModule* uv = nullptr;

    static ParticleRenderModules From(ParticleSystem& system);
};

// The matrices, size limits and quad axes one job writes its quads with.
// View space looks down -Z.
struct ParticleRenderData
{
    Matrix4x4f m_WorldToCamera;
    Matrix4x4f m_CameraToWorld;
    Matrix4x4f m_SystemToWorld;
    Matrix4x4f m_SystemToCamera;
    Matrix4x4f m_SystemRotationScale;
    Vector3f m_CameraVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    uint16_t m_SheetTilesX = 1;
    // Low 15 bits: rows; bit 15: sheet frames are present.
    uint16_t m_SheetTilesY = 1;
    float m_MinSizePerDepth = 0.0f;
    float m_MaxSizePerDepth = 0.0f;
    float m_MinSizeConstant = 0.0f;
    float m_MaxSizeConstant = 0.0f;
    float m_SheetFrameCount = 1.0f;
    float m_InvTilesX = 1.0f;
    float m_InvTilesY = 1.0f;
    Vector3f m_QuadAxisA = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_QuadAxisB = Vector3f(0.0f, 0.0f, 0.0f);
    float m_NormalBend = 0.0f;
    Vector3f m_NormalBase = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_EmitterScale = Vector3f(1.0f, 1.0f, 1.0f);
    bool m_UniformRotation = false;
};

constexpr uint16_t kSheetFramesPresent = 0x8000;

// One quad corner: 52 bytes, channels position, normal, colour, texcoord 0
// and tangent (mask 0x8F). The tangent carries the next sheet frame's UV,
// the blend towards it and 0.
struct ParticleVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    float uv[2];
    float nextUV[4];
};
static_assert(sizeof(ParticleVertex) == 52, "a particle vertex is 52 bytes");
constexpr uint32_t kParticleVertexChannelMask = 0x8F;
constexpr size_t kParticleQuadBytes = 4 * sizeof(ParticleVertex);

// The width of the camera's view at its near plane, in world units.
float CalculateParticleViewWidth(const Camera& camera);

// Main thread: the camera and system parts of a job's render data. The
// sheet-frames bit of m_SheetTilesY is kept.
void SetupRenderData(const ParticleRenderSettings& settings, ParticleSystem& system, const Camera& camera,
                     ParticleRenderData& data, float viewWidth);
// Any thread: the rest of the render data, the sort, and the particles'
// render values.
void CompleteRenderData(const ParticleRenderModules& modules, ParticleRenderArrays& arrays,
                        ParticleArrays& particles, ParticleRenderData& data,
                        const ParticleRenderSettings& settings);
// Reorders the storage for sort modes 1 to 3 (others leave it as it is):
// by distance farthest first, or by age.
void SortParticles(const ParticleRenderData& data, ParticleArrays& particles, int sortMode);
// Writes four vertices per particle (render modes 0 to 3) in particle order.
void GenerateBillboardVertices(const ParticleRenderData& data, const ParticleRenderSettings& settings,
                               const ParticleArrays& particles, const ParticleRenderArrays& arrays,
                               ParticleVertex* out);
