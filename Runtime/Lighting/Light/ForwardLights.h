#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/SphericalHarmonicsL2.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Lighting/CulledLights.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Gfx/Keywords/ShaderKeywords.h"

class GfxDevice;
struct ShaderPassContext;

// Per-object forward lights: which of an object's candidate lights light it
// as its main light, per pixel, per vertex or through its ambient SH, with
// the fades that hide the switch between those, and the builtin shader
// constants, light keywords, light texture and scissor rectangle of the
// forward and vertex-lit passes. Main thread (the render loops).

// Bits of ForwardLightSettings::flags.
enum ForwardLightFlags : uint32_t
{
    kForwardLightsLightmapped = 1,
    // Legacy vertex-lit path: vertex lights only, up to 8.
    kForwardLightsVertexLit = 2,
    kForwardLightsNoPixelLights = 4,
    // Light probes exist with tetrahedra / with probes at all (the
    // renderer's light-probe test for usage 1 and 2).
    kForwardLightsProbeTetrahedra = 8,
    kForwardLightsProbes = 16,
};

constexpr int kMaxForwardVertexLights = 4;
constexpr int kMaxVertexLitLights = 8;

// What the render loop hands over for one pass over its objects.
struct ForwardLightSettings
{
    uint32_t flags = 0;
    // The quality level's pixel light count; 0 without forward lighting.
    int32_t pixelLightCount = 0;
    // The scene's ambient probe.
    SphericalHarmonicsL2 ambientSH;
};

// One object's lights in the loop's block buffer: this header, then the
// pointers of the per-pixel lights followed by those of the vertex lights.
struct ObjectLightBlock
{
    SphericalHarmonicsL2 sh;
    const CulledLight* mainLight;
    int32_t pixelLightCount;
    int32_t vertexLightCount;
    float lastPixelLightFade;
    float lastVertexLightFade;

    const CulledLight* const* GetLights() const
    {
        return reinterpret_cast<const CulledLight* const*>(this + 1);
    }
    const CulledLight* const* GetPixelLights() const { return GetLights(); }
    const CulledLight* const* GetVertexLights() const { return GetLights() + pixelLightCount; }
};
static_assert(sizeof(ObjectLightBlock) % alignof(const CulledLight*) == 0,
              "light pointers follow the header");

// Two blocks with the same lights, fades and SH, bit for bit.
bool SameObjectLightBlocks(const ObjectLightBlock& a, const ObjectLightBlock& b);

// Appends one object's block to `buffer` (8-byte aligned offsets) and
// returns its offset. `candidates` are (index into `lights`, score) pairs in
// descending score order. When `shFromObject` is given it says whether the
// block's SH depends on the object's place (its probes or a local light
// folded in), which a caller sharing blocks between objects must know.
int32_t BuildObjectLightBlock(dynamic_array<uint8_t>& buffer, const LightImportance* candidates,
                              int candidateCount, const CulledLightSet& lights, const VisibleNode& node,
                              const ForwardLightSettings& settings, bool* shFromObject = nullptr);

// Folds one light into an object's SH, attenuated for a local light by its
// distance to the object's bounds centre, scaled by `weight`.
void AddLightToObjectSH(const VisibleNode& node, const SharedLightData& light, SphericalHarmonicsL2& sh,
                        float weight);

// Base pass: the four vertex lights ("VERTEXLIGHT_ON"), the main light.
void SetupForwardBaseLights(GfxDevice& device, const ObjectLightBlock& block, ShaderPassContext& context);
// One per-pixel light's pass, its colour scaled by `fade`.
void SetupAddLightConstants(GfxDevice& device, const SharedLightData& light, ShaderPassContext& context,
                            float fade);
// "_LightColor0" (the vertex-light colour times `fade`) and "_LightTexture0".
void SetLightColorAndTexture(GfxDevice& device, const SharedLightData& light, ShaderPassContext& context,
                             float fade);
// Exactly one of "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT",
// "POINT_COOKIE" (none for an area light).
void SetLightKeywords(const SharedLightData& light, ShaderKeywordSet& keywords);
// World to light-texture space; false (nothing written) for a directional
// light without a cookie and for area lights.
bool ComputeLightMatrix(const SharedLightData& light, Matrix4x4f& out);

// The legacy vertex-lit passes: up to 8 of the block's lights, their
// colours scaled by the culled light's fade, then their constants in view
// space.
int PackVertexLitLights(int count, const CulledLight* const* lights,
                        VertexLightRecord packed[kMaxVertexLitLights]);
void SetupVertexLitLights(GfxDevice& device, int count, const VertexLightRecord* packed,
                          ShaderKeywordSet& keywords);

// The scissor rectangle of a light's screen rect (viewport units) inside the
// camera's pixel rect; RestoreScissorRect puts back the previous one, or
// switches the scissor off when none was on.
void SetLightScissorRect(const Vector4f& screenRect, const Rectf& cameraPixelRect, bool skipOffset,
                         GfxDevice& device);
void RestoreScissorRect(bool hadScissor, const RectInt& previous, GfxDevice& device);

// The property ID of "_LightTexture0", registered at start-up.
int32_t GetLightTexture0PropertyID();
