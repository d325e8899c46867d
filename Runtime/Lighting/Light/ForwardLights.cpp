/*
 * Decides for each object which lights are drawn per pixel, which per vertex and which are folded
 * into its spherical harmonics, and later turns that choice into device constants, keywords and
 * textures. BuildObjectLightBlock appends one variable-length block to a shared byte buffer and
 * returns its offset; SetupForwardBaseLights reads such a block, while SetupAddLightConstants sets
 * up one further light with its fade. The legacy vertex-lit path packs its lights with
 * PackVertexLitLights before SetupVertexLitLights sends them. The setup functions share one table
 * of parameter slots, in which a negative slot means the value is skipped.
 */
#include "Runtime/Lighting/Light/ForwardLights.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Lighting/Light/RenderNodeHelpers.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/RectIntUtility.h"
#include "Runtime/Gfx/GpuPrograms/BuiltinShaderParamNames.h"
#include "Runtime/Lighting/Light/LightmapSettings.h"
#include "Runtime/Lighting/Light/RenderSettings.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/Texture/Texture.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

namespace
{
// Registered during static initialisation; the property table serves the
// queued name when it is created at start-up.
struct ForwardLightPropertyNames
{
    FastPropertyName lightTexture0;
    ForwardLightPropertyNames() { lightTexture0.Init("_LightTexture0"); }
};
ForwardLightPropertyNames s_PropertyNames;

// Light keyword indices (the first five builtin keywords) and the vertex
// light keyword.
enum
{
    // The first five must stay consecutive: the code that clears the light keywords loops from
    // kKeywordSpot to kKeywordPointCookie.
    kKeywordSpot = 0,
    kKeywordDirectional = 1,
    kKeywordDirectionalCookie = 2,
    kKeywordPoint = 3,
    kKeywordPointCookie = 4,
    kKeywordVertexLightOn = 24,
};

// Linear search by name. Table entries may be null and are passed over, since strcmp must not get
// one; -1 means the matrix has no slot, and the caller then doesn't write it.
int MatrixSlot(const char* name)
{
    for (int i = 0; i < kBuiltinMatrixParamCount; ++i)
    {
        const char* entry = GetBuiltinMatrixParamName(i);
        if (entry != nullptr && std::strcmp(entry, name) == 0)
            return i;
    }
    return -1;
}

// Slot numbers of the parameters written here, looked up by name when the object is made.
struct LightSlots
{
    int worldSpaceLightPos0 = FindBuiltinVectorParamSlot("_WorldSpaceLightPos0");
    int lightColor0 = FindBuiltinVectorParamSlot("_LightColor0");
    int lightMatrix0 = MatrixSlot("_LightMatrix0");
    int fourLightPosX = FindBuiltinVectorParamSlot("orvex_4LightPosX0");
    int fourLightPosY = FindBuiltinVectorParamSlot("orvex_4LightPosY0");
    int fourLightPosZ = FindBuiltinVectorParamSlot("orvex_4LightPosZ0");
    int fourLightAtten = FindBuiltinVectorParamSlot("orvex_4LightAtten0");
    // The first of eight consecutive slots each.
    int lightColor = FindBuiltinVectorParamSlot("orvex_LightColor0");
    int lightPosition = FindBuiltinVectorParamSlot("orvex_LightPosition0");
    int spotDirection = FindBuiltinVectorParamSlot("orvex_SpotDirection0");
    int lightAtten = FindBuiltinVectorParamSlot("orvex_LightAtten0");
    int vertexLightParams = FindBuiltinVectorParamSlot("orvex_VertexLightParams");
};

// The lookups run once, at the first call and not during static initialisation; C++ makes that
// first call thread-safe.
const LightSlots& Slots()
{
    static const LightSlots s_Slots;
    return s_Slots;
}

void SetVector(GfxDevice& device, int slot, const Vector4f& value)
{
    // A parameter without a slot is dropped silently, so callers need no test for single slots.
    // Code that adds an index to a first slot must test the first slot itself, because -1 + 1
    // would look valid.
    if (slot >= 0)
        device.GetBuiltinParamValues().vectors[slot] = value;
}

// A NaN stays NaN. Without branches where it can: the fades clamp a
// quotient just made.
float Clamp01(float x)
{
#if defined(__SSE2__)
    // The constant first: max gives (0 > x ? 0 : x), min (1 < y ? 1 : y).
    return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(1.0f), _mm_max_ss(_mm_set_ss(0.0f), _mm_set_ss(x))));
#else
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
#endif
}

// (score[i] - score[i+1]) / (score[i-1] - score[i+1] + 0.001) clamped, or -1
// when i has no neighbours on both sides or they straddle the 1000 gap
// between render modes.
float NeighbourFade(const LightImportance* candidates, int count, int i)
{
    if (i < 1 || i >= count - 1)
        return -1.0f;
    // Expects the candidates in descending importance. With importances 10, 6 and 2 the fade of
    // the middle one is 4 / 8.001, about 0.5; the nearer a light is to its follower, the weaker it
    // gets.
    const float span = candidates[i - 1].importance - candidates[i + 1].importance;
    // Written as a negation so that a NaN span is turned away as well.
    if (!(span < 1000.0f))
        return -1.0f;
    // The 0.001 keeps the division defined when all three importances are equal; the fade is then
    // 0.
    return Clamp01((candidates[i].importance - candidates[i + 1].importance) / (span + 0.001f));
}

Vector4f Scaled(const Vector4f& v, float s)
{
    return Vector4f(v.x * s, v.y * s, v.z * s, v.w * s);
}
} // namespace

int32_t GetLightTexture0PropertyID()
{
    return s_PropertyNames.lightTexture0.index;
}

// Lights are compared by address, so two blocks match only when they point at the same light
// records. The fades and the SH are compared by their bits: equal NaNs match, while 0 and -0
// differ.
bool SameObjectLightBlocks(const ObjectLightBlock& a, const ObjectLightBlock& b)
{
    if (&a == &b)
        return true;
    if (a.mainLight != b.mainLight || a.pixelLightCount != b.pixelLightCount ||
        a.vertexLightCount != b.vertexLightCount ||
        std::memcmp(&a.lastPixelLightFade, &b.lastPixelLightFade, sizeof(float)) != 0 ||
        std::memcmp(&a.lastVertexLightFade, &b.lastVertexLightFade, sizeof(float)) != 0 ||
        std::memcmp(a.sh.sh, b.sh.sh, sizeof(a.sh.sh)) != 0)
        return false;
    // Both blocks have the same counts by now, so one loop stays inside both lists.
    const int count = a.pixelLightCount + a.vertexLightCount;
    for (int i = 0; i < count; ++i)
        if (a.GetLights()[i] != b.GetLights()[i])
            return false;
    return true;
}

// Adds the light as one directional light scaled by `weight`. A point or spot light is seen from
// the centre of the object's world box and weakened by distance; a spot's cone is not taken into
// account. Other light types add nothing.
void AddLightToObjectSH(const VisibleNode& node, const SharedLightData& light, SphericalHarmonicsL2& sh,
                        float weight)
{
    Vector3f direction;
    Vector4f color = light.m_ColorLinear;
    if (light.m_Type == kLightDirectional)
        direction = -light.m_Direction;
    else if (light.m_Type == kLightSpot || light.m_Type == kLightPoint)
    {
        const Vector3f& p = node.transformInfo.worldAABB.GetCenter();
        const Vector3f toLight = light.m_WorldPosition - p;
        const float length = Magnitude(toLight);
        // A light practically at the box centre has no usable direction; the zero vector avoids a
        // division by a length near 0.
        direction = length > 1e-5f ? toLight / length : Vector3f(0.0f, 0.0f, 0.0f);
        const float r2 = light.m_Range * light.m_Range;
        // A light of range 0 reaches nothing.
        if (!(r2 > 0.0f))
            return;
        // Taken from the local box, so the transform's scale does not enter the object size used
        // here.
        const float s2 = SqrMagnitude(node.transformInfo.localAABB.GetExtent());
        const float d2 = length * length;
        // The distance is never taken as less than the object's own size, so a light inside a
        // large object doesn't flare up. With range 10, distance 5 and s2 = 1 this gives 1 / (1 +
        // 25 * 25 / 100), about 0.138.
        float attenuation = 1.0f / (1.0f + 25.0f * std::max(d2, s2) / r2);
        // An object larger than the light's range is lit only in part: with s2 = 400 and r2 = 100
        // the result is cut to a quarter.
        if (s2 > r2)
            attenuation *= r2 / s2;
        color = Scaled(color, attenuation);
    }
    else
        return;
    sh.AddDirectionalLight(direction, ColorRGBA(color.x * weight, color.y * weight, color.z * weight, 1.0f));
}

namespace
{
// The choice bits of a light by its index: from the set's classification,
// or from the record when the set has none.
struct ClassifiedBits
{
    // Indexed by light, so this reader may be used only when choiceBits has one entry per light;
    // BuildLitBlockFor tests that.
    const uint8_t* bits;
    explicit ClassifiedBits(const CulledLightSet& lights) : bits(lights.choiceBits.data()) {}
    uint32_t operator()(const CulledLight*, int index) const { return bits[index]; }
};
struct RecordBits
{
    explicit RecordBits(const CulledLightSet&) {}
    uint32_t operator()(const CulledLight* light, int) const { return ClassifyCulledLight(*light); }
};

// Offset of the next block in the buffer, made room for with `lights` light
// pointers.
ObjectLightBlock& AppendBlock(dynamic_array<uint8_t>& buffer, int lights, size_t& offset)
{
    // Rounds up to a multiple of 8, so that the block and its pointers are aligned: size 13 gives
    // 16, and 16 stays 16.
    offset = (buffer.size() + 7) & ~size_t(7);
    // Growing may move the buffer. References into earlier blocks don't survive this, which is why
    // blocks are handed out as offsets.
    buffer.resize_uninitialized(
        offset + sizeof(ObjectLightBlock) + sizeof(const CulledLight*) * static_cast<size_t>(lights), true);
    // The memory is uninitialised: the builder has to write every field of the block, the SH
    // included.
    return *reinterpret_cast<ObjectLightBlock*>(buffer.data() + offset);
}

// The buffer ends after the block's lights.
void EndBlock(dynamic_array<uint8_t>& buffer, size_t offset, const ObjectLightBlock& block)
{
    // Gives back the slots reserved but not used. The two counts must be set before this, and the
    // list's first pixelLightCount + vertexLightCount entries are what remains.
    buffer.resize_uninitialized(offset + sizeof(ObjectLightBlock) +
                                sizeof(const CulledLight*) *
                                    static_cast<size_t>(block.pixelLightCount + block.vertexLightCount));
}

// The legacy vertex-lit path: the first lights, in order, per vertex.
[[gnu::noinline]] int32_t BuildVertexLitBlock(dynamic_array<uint8_t>& buffer,
                                              const LightImportance* candidates, int candidateCount,
                                              const CulledLightSet& lights, bool* shFromObject)
{
    // A negative count is treated as 0, and lights beyond the limit are dropped.
    const int count = std::min(std::max(candidateCount, 0), kMaxVertexLitLights);
    size_t offset;
    ObjectLightBlock& block = AppendBlock(buffer, count, offset);
    const CulledLight** list = const_cast<const CulledLight**>(block.GetLights());
    block.sh.SetZero();
    for (int j = 0; j < count; ++j)
        list[j] = &lights.lights[static_cast<size_t>(candidates[j].index)];
    // No main or per-pixel light here: the whole list counts as vertex lights, and fades of 1
    // leave them at full strength.
    block.mainLight = nullptr;
    block.pixelLightCount = 0;
    block.vertexLightCount = count;
    block.lastPixelLightFade = 1.0f;
    block.lastVertexLightFade = 1.0f;
    EndBlock(buffer, offset, block);
    if (shFromObject != nullptr)
        *shFromObject = false;
    return static_cast<int32_t>(offset);
}

// A light that takes neither the pixel nor the vertex path goes into the
// SH. Out of line: most objects fold none in, and the choice loop keeps its
// values in registers without this call's.
[[gnu::noinline]] void FoldChosenLight(const VisibleNode& node, const CulledLight& light, bool directional,
                                       SphericalHarmonicsL2& sh, bool& objectSH)
{
    // Dereferences lightData, so the caller must have seen kChoiceHasLightData first.
    AddLightToObjectSH(node, *light.lightData, sh, 1.0f);
    // A directional light adds the same to every object, whereas a point or spot light depends on
    // where the object is; only those mark the SH as the object's own.
    objectSH = objectSH || !directional;
}

// The set's main light when it can be the object's: no cookie, not mixed
// lightmapping under probes, and a layer of the renderer lit.
[[gnu::always_inline]] inline const CulledLight* SetMainLight(const CulledLightSet& lights,
                                                              const BaseRenderer* renderer, bool usesProbes)
{
    // A main light is the first record of the set. The pointer is not dereferenced before the test
    // for an empty set.
    const CulledLight* const base = lights.lights.data();
    if (lights.hasMainLight && !lights.lights.empty() && !base->hasCookie &&
        !(usesProbes && base->lightmapState == kLightmapStateMixed))
    {
        // A light that lights every layer needs no layer of the renderer.
        const uint32_t mask = base->cullingMask;
        // Layer 5 tests bit 0x20 of the mask. The layer is held to 0..31, since a shift by 32 or
        // more is undefined, and a node without a renderer counts as layer 0.
        if (mask == 0xFFFFFFFFu ||
            (mask & (renderer != nullptr ? 1u << (renderer->GetLayer() & 31) : 1u)) != 0)
            return base;
    }
    return nullptr;
}

// The last vertex light fades in by its neighbour's importance (1 without).
[[gnu::always_inline]] inline float LastVertexFade(const LightImportance* candidates, int count,
                                                   int vertexCount, int k)
{
    // `k` is a position in the candidate list, not in the vertex list. A negative result of
    // NeighbourFade means no fade applies, so the light stays at 1.
    float lastVertexFade = 1.0f;
    if (vertexCount > 0)
    {
        const float vertexFade = NeighbourFade(candidates, count, k);
        if (vertexFade >= 0.0f)
            lastVertexFade = vertexFade;
    }
    return lastVertexFade;
}

// One pointer at a time: a counted loop became a library call, and a wide
// copy of the slots just written one by one (what four unconditional copies
// compile to) waits on those stores.
[[gnu::always_inline]] inline void CopyVertexLights(const CulledLight** to,
                                                    const CulledLight* const* vertexList, int vertexCount)
{
    if (vertexCount > 0)
        to[0] = vertexList[0];
    if (vertexCount > 1)
        to[1] = vertexList[1];
    if (vertexCount > 2)
        to[2] = vertexList[2];
    if (vertexCount > 3)
        to[3] = vertexList[3];
}

// The renderer's probe light joins the SH (zero light when it has none).
[[gnu::always_inline]] inline void AddProbeLight(const VisibleNode& node, ObjectLightBlock& block,
                                                 bool& objectSH)
{
    // Adds to what block.sh already holds, so that must be set by now. The renderer is
    // dereferenced: call this only when probes are used, which implies a renderer.
    SphericalHarmonicsL2 probe;
    GetRendererLightProbeSH(*node.renderer, node.transformInfo.worldAABB, probe);
    block.sh.Add(probe);
    objectSH = true;
}

// One object's block from its on-screen candidates. One instance per
// lightmapping and per source of the choice bits, each with its own
// registers.
template <bool Lightmapped, class ReadBits>
[[gnu::noinline]] int32_t BuildLitBlock(dynamic_array<uint8_t>& buffer, const LightImportance* candidates,
                                        int count, const CulledLightSet& lights, const VisibleNode& node,
                                        const ForwardLightSettings& settings, bool* shFromObject)
{
    const uint32_t flags = settings.flags;
    size_t offset;
    // Room for a faded light listed twice.
    ObjectLightBlock& block = AppendBlock(buffer, count + 1, offset);
    const CulledLight** list = const_cast<const CulledLight**>(block.GetLights());

    // May be null. In the probe test below, usage 0 minus 1 wraps to a huge unsigned value, so one
    // comparison lets only usages 1 and 2 through.
    const BaseRenderer* renderer = node.renderer;
    // Only usages 1 and 2 can take probes.
    const bool usesProbes = renderer != nullptr &&
                            static_cast<uint32_t>(renderer->m_LightProbeUsage - 1) < 2u &&
                            ShouldUseLightProbes(*renderer, (flags & kForwardLightsProbeTetrahedra) != 0,
                                                 (flags & kForwardLightsProbes) != 0);
    // With probes the SH starts empty, because the probe light is added at the end and replaces
    // the ambient light. Without them it starts from the ambient SH. Lights folded in later add to
    // either.
    if (usesProbes)
        block.sh.SetZero();
    else
        std::memcpy(block.sh.sh, settings.ambientSH.sh, sizeof(block.sh.sh));

    const ReadBits readBits(lights);
    const CulledLight* const base = lights.lights.data();
    const CulledLight* mainLight = SetMainLight(lights, renderer, usesProbes);

    // Without per-pixel lights no light takes the pixel path.
    const int allowedPixel = (flags & kForwardLightsNoPixelLights) == 0 ? settings.pixelLightCount : -1;
    // A realtime light on a lightmapped object is neither skipped as the main
    // light nor taken as one.
    constexpr uint32_t realtimeOnLightmap = Lightmapped ? uint32_t(kChoiceRealtime) : 0u;
    // Masking with all of these and comparing with kChoiceDirectional alone asks several things at
    // once: directional, not marked unimportant, no cookie and, on a lightmapped object, not
    // realtime.
    constexpr uint32_t mainTest =
        kChoiceNotImportant | kChoiceDirectional | kChoiceCookie | realtimeOnLightmap;
    // Zero when per-pixel lights are off, so the test in `take` fails for important lights as
    // well.
    const uint32_t important = allowedPixel >= 0 ? uint32_t(kChoiceImportant) : 0u;
    // The vertex lights from vertex[1]: a faded per-pixel light goes in front
    // of them at vertex[0].
    const CulledLight* vertex[kMaxForwardVertexLights + 1];
    // Starts one slot in, so that a faded light can be put in front later without moving the
    // others.
    const CulledLight** vertexList = vertex + 1;
    int vertexCount = 0;
    bool objectSH = false;
    // The per-pixel lights end at `pixelEnd`; automatic ones are taken while
    // it is below `pixelLimit`. A limit past the block's count + 1 slots is
    // never reached: it is held at their end.
    const CulledLight** pixelEnd = list;
    // With 4 allowed and 2 candidates the limit is list + 3, which two lights cannot reach, so no
    // fade is made. With 0 allowed it equals `list`, and no automatic light goes per pixel.
    const CulledLight** const pixelLimit = list + std::min(std::max(allowedPixel, 0), count + 1);
    // The automatic per-pixel light that fills the allowed count fades out,
    // its fade made as soon as it is found.
    int g = -1;
    // Negative means no per-pixel light fades.
    float pixelFade = -1.0f;
    // Places one light by the first rule that fits: automatic below the limit, important, vertex,
    // SH. Candidates must come in list order, since each path fills up first come, first served.
    const auto take = [&](const LightImportance* c, int index, uint32_t bits)
    {
        const CulledLight* light = base + index;
        // Stored ahead: the slot past the list is free until a light takes it.
        *pixelEnd = light;
        // A light is automatic or important, never both: the more common
        // automatic test goes first.
        if ((bits & kChoiceAuto) != 0 && pixelEnd < pixelLimit)
        {
            // Important lights use up places too. With a limit of 2 and the candidates important,
            // automatic, automatic, the second light fills the count and gets the fade, and the
            // third moves on to the cheaper paths.
            if (++pixelEnd == pixelLimit)
            {
                // The position among the candidates, not in the pixel list: the two differ once a
                // main light has been skipped, and the fade needs the candidate's neighbours.
                g = static_cast<int>(c - candidates);
                pixelFade = NeighbourFade(candidates, count, g);
            }
            return;
        }
        // Not held by the limit: important lights go per pixel even when the allowed count is
        // full.
        if ((bits & important) != 0)
        {
            ++pixelEnd;
            return;
        }
        // On a lightmapped object a light that didn't go per pixel is dropped here: neither vertex
        // lights nor SH take it.
        if constexpr (!Lightmapped)
        {
            // Not directional and fewer than four taken (the count is at
            // most four), in one test.
            static_assert(kMaxForwardVertexLights == 4, "the count's bit 2 says the vertex lights are full");
            if (((bits & kChoiceDirectional) | (static_cast<uint32_t>(vertexCount) & 4u)) == 0)
                vertexList[vertexCount++] = light;
            else if ((bits & kChoiceHasLightData) != 0)
                FoldChosenLight(node, *light, (bits & kChoiceDirectional) != 0, block.sh, objectSH);
        }
    };
    const LightImportance* c = candidates;
    const LightImportance* const end = candidates + count;
    // The set offered no main light, so the first candidate that passes the test becomes it.
    // Lights ahead of it are placed as usual. If none passes, `c` ends at `end` and the second
    // loop has nothing to do.
    if (mainLight == nullptr)
    {
        for (; c != end; ++c)
        {
            const int index = c->index;
            const uint32_t bits = readBits(base + index, index);
            if ((bits & mainTest) == kChoiceDirectional)
            {
                mainLight = base + index;
                // Steps past the main light, so it is not also listed as a per-pixel light.
                ++c;
                break;
            }
            take(c, index, bits);
        }
    }
    // With a main light, the set's first light (index 0) is skipped.
    for (; c != end; ++c)
    {
        const int index = c->index;
        const uint32_t bits = readBits(base + index, index);
        if (index == 0 && (bits & realtimeOnLightmap) == 0)
            continue;
        take(c, index, bits);
    }
    // Slots from here on may hold a light stored ahead but not taken; the vertex lights overwrite
    // them or EndBlock cuts them off.
    const int pixelCount = static_cast<int>(pixelEnd - list);

    // The last per-pixel light fades out; below the cut it fades in on the
    // cheaper path.
    int k = pixelCount + vertexCount - 1;
    float lastPixelFade = 1.0f;
    // False for -1, that is when no automatic light filled the limit or it had no usable
    // neighbours.
    if (pixelFade >= 0.0f)
    {
        lastPixelFade = pixelFade;
        if constexpr (!Lightmapped)
        {
            const int fadedIndex = candidates[g].index;
            const CulledLight* faded = base + fadedIndex;
            // Vertex lights are never directional, so the rest of a fading directional light goes
            // into the SH: a pixel fade of 0.7 leaves a weight of 0.3.
            if ((readBits(faded, fadedIndex) & kChoiceDirectional) != 0)
            {
                if (faded->lightData != nullptr)
                    AddLightToObjectSH(node, *faded->lightData, block.sh, 1.0f - pixelFade);
            }
            else
            {
                // The light now stands in both lists, which is what the extra slot of the block is
                // for. SetupForwardBaseLights gives this first vertex light 1 minus the pixel
                // fade, so the two parts add up to the whole light.
                vertexList = vertex;
                vertex[0] = list[pixelCount - 1];
                // With four vertex lights already there the list would grow to five. The former
                // fourth falls out, and `k` moves back to the candidate before it. Otherwise `k`
                // stays, because the added light was already counted among the per-pixel ones.
                if (++vertexCount > kMaxForwardVertexLights)
                {
                    vertexCount = kMaxForwardVertexLights;
                    --k;
                }
            }
        }
    }
    const float lastVertexFade = LastVertexFade(candidates, count, vertexCount, k);
    // The vertex lights follow the per-pixel ones directly. This has to wait until pixelCount is
    // final, as the slots behind it were scratch space during the choice.
    CopyVertexLights(list + pixelCount, vertexList, vertexCount);

    if (usesProbes)
        AddProbeLight(node, block, objectSH);
    block.mainLight = mainLight;
    block.pixelLightCount = pixelCount;
    block.vertexLightCount = vertexCount;
    block.lastPixelLightFade = lastPixelFade;
    block.lastVertexLightFade = lastVertexFade;
    EndBlock(buffer, offset, block);
    if (shFromObject != nullptr)
        *shFromObject = objectSH;
    return static_cast<int32_t>(offset);
}

// Turns two run-time facts, lightmapping and whether the set has its choice bits, into template
// arguments, so the loops don't test them for every light.
int32_t BuildLitBlockFor(dynamic_array<uint8_t>& buffer, const LightImportance* candidates, int count,
                         const CulledLightSet& lights, const VisibleNode& node,
                         const ForwardLightSettings& settings, bool* shFromObject)
{
    const bool lightmapped = (settings.flags & kForwardLightsLightmapped) != 0;
    // Equal sizes mean every light has been classified; otherwise the bits are worked out from
    // each record as it is read.
    if (lights.choiceBits.size() == lights.lights.size())
        return lightmapped ? BuildLitBlock<true, ClassifiedBits>(buffer, candidates, count, lights, node,
                                                                 settings, shFromObject)
                           : BuildLitBlock<false, ClassifiedBits>(buffer, candidates, count, lights, node,
                                                                  settings, shFromObject);
    return lightmapped ? BuildLitBlock<true, RecordBits>(buffer, candidates, count, lights, node, settings,
                                                         shFromObject)
                       : BuildLitBlock<false, RecordBits>(buffer, candidates, count, lights, node, settings,
                                                          shFromObject);
}

// Lists up to this long are filtered on the stack.
constexpr int kStackCandidates = 32;

// Off-screen lights light nothing here; only lists that hold some are
// copied, without them.
[[gnu::noinline]] int32_t BuildOnScreenBlock(dynamic_array<uint8_t>& buffer,
                                             const LightImportance* candidates, int count,
                                             const CulledLightSet& lights, const VisibleNode& node,
                                             const ForwardLightSettings& settings, bool* shFromObject)
{
    LightImportance stack[kStackCandidates];
    // Declared at function level because `onScreen` may point into it until the block is built.
    dynamic_array<LightImportance> heap(kMemTempAlloc);
    LightImportance* onScreen = stack;
    // 32 candidates still fit on the stack; 33 go to the temporary allocation, sized for the case
    // that all are kept.
    if (count > kStackCandidates)
    {
        heap.resize_uninitialized(static_cast<size_t>(count));
        onScreen = heap.data();
    }
    // Keeps the order of the candidates. The fades are then made from the neighbours that remain,
    // not from off-screen lights.
    int kept = 0;
    if (lights.choiceBits.size() == lights.lights.size())
    {
        for (int j = 0; j < count; ++j)
            if ((lights.choiceBits[static_cast<size_t>(candidates[j].index)] & kChoiceOnScreen) != 0)
                onScreen[kept++] = candidates[j];
    }
    else
    {
        for (int j = 0; j < count; ++j)
            if (lights.lights[static_cast<size_t>(candidates[j].index)].onScreen)
                onScreen[kept++] = candidates[j];
    }
    // `kept` may be 0; the block then has no candidate lights but still gets its SH and possibly
    // the set's main light.
    return BuildLitBlockFor(buffer, onScreen, kept, lights, node, settings, shFromObject);
}
} // namespace

// Appends the object's block and returns its byte offset in `buffer`. The block stores pointers
// into lights.lights, so the set must stay alive and unmoved as long as the block is used.
// `shFromObject` may be null; otherwise it reports whether probes or folded point or spot lights
// went into the SH.
int32_t BuildObjectLightBlock(dynamic_array<uint8_t>& buffer, const LightImportance* candidates,
                              int candidateCount, const CulledLightSet& lights, const VisibleNode& node,
                              const ForwardLightSettings& settings, bool* shFromObject)
{
    if ((settings.flags & kForwardLightsVertexLit) != 0)
        return BuildVertexLitBlock(buffer, candidates, candidateCount, lights, shFromObject);
    // Without candidates a block is still made: the object needs its ambient or probe light and
    // may have the set's main light.
    if (candidateCount <= 0)
        return BuildLitBlockFor(buffer, candidates, 0, lights, node, settings, shFromObject);
    // The filtering copy is paid for only by objects flagged as having an off-screen light in
    // their list.
    if (node.litByOffscreenLight != 0)
        return BuildOnScreenBlock(buffer, candidates, candidateCount, lights, node, settings, shFromObject);
    return BuildLitBlockFor(buffer, candidates, candidateCount, lights, node, settings, shFromObject);
}

void SetLightKeywords(const SharedLightData& light, ShaderKeywordSet& keywords)
{
    // All five are cleared first, so at most one is on afterwards, whatever the previous light
    // left. An unknown type leaves all of them off.
    for (int k = kKeywordSpot; k <= kKeywordPointCookie; ++k)
        keywords.Disable(k);
    switch (light.m_Type)
    {
    case kLightSpot:
        keywords.Enable(kKeywordSpot);
        break;
    case kLightDirectional:
        keywords.Enable(light.HasCookie() ? kKeywordDirectionalCookie : kKeywordDirectional);
        break;
    case kLightPoint:
        keywords.Enable(light.HasCookie() ? kKeywordPointCookie : kKeywordPoint);
        break;
    default:
        break;
    }
}

// Builds the matrix from world space to the light's texture space. Returns false, with `out`
// untouched, for a directional light without a cookie and for unknown types.
bool ComputeLightMatrix(const SharedLightData& light, Matrix4x4f& out)
{
    const float inverseRange = 1.0f / light.m_Range;
    switch (light.m_Type)
    {
    case kLightPoint:
        // Distances come out as fractions of the range: with range 10, a point 5 units away gets
        // length 0.5.
        out.SetScale(Vector3f(inverseRange, inverseRange, inverseRange));
        out *= light.m_WorldToLight;
        return true;
    case kLightDirectional:
    {
        if (!light.HasCookie())
            return false;
        // A cookie of size 0 is taken at size 1 rather than divided by.
        const float inverseSize = light.m_CookieSize != 0.0f ? 1.0f / light.m_CookieSize : 1.0f;
        // Centres the cookie on the light's axis: with size 10, x = 5 in light space becomes 5 /
        // 10 + 0.5 = 1, the cookie's edge. The z scale of 0 flattens depth, which a directional
        // cookie doesn't use.
        Matrix4x4f scale;
        scale.SetScale(Vector3f(inverseSize, inverseSize, 0.0f));
        out.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        out *= scale;
        out *= light.m_WorldToLight;
        return true;
    }
    case kLightSpot:
    {
        // w = 2 z tan(half angle): the cookie spans the cone at every depth.
        out.SetIdentity();
        // At a full angle of 90 degrees the cotangent is 1 and w = 2z, so a point on the cone's
        // edge, x = z, has x / w = 0.5.
        out.Get(3, 2) = 2.0f / light.m_CotanHalfSpotAngle;
        // Clears the identity's 1, so that w depends on z alone.
        out.Get(3, 3) = 0.0f;
        Matrix4x4f scale;
        scale.SetScale(Vector3f(inverseRange, inverseRange, inverseRange));
        out *= scale;
        out *= light.m_WorldToLight;
        return true;
    }
    default:
        return false;
    }
}

void SetLightColorAndTexture(GfxDevice& device, const SharedLightData& light, ShaderPassContext& context,
                             float fade)
{
    // Set before the texture's early return, so the colour is written even when the texture
    // property has no ID.
    SetVector(device, Slots().lightColor0, Scaled(light.m_VertexLight.color, fade));
    const int32_t textureID = GetLightTexture0PropertyID();
    if (textureID < 0)
        return;
    const Texture* texture = light.m_HasCookie ? light.GetCookie() : nullptr;
    if (texture == nullptr)
    {
        // Without a cookie, a point light gets the builtin attenuation texture and a spot light
        // the scene's default cookie. For a directional light nothing is set and the property
        // keeps its value.
        if (light.m_Type == kLightPoint)
            texture = GetBuiltinAttenuationTexture();
        else if (light.m_Type == kLightSpot)
        {
            const RenderSettings* settings = GetRenderSettings();
            texture = settings != nullptr ? settings->GetDefaultSpotCookie() : nullptr;
        }
    }
    if (texture != nullptr)
        context.properties.SetTexture(textureID, texture);
}

namespace
{
void SetLightMatrixKeywordsAndColor(GfxDevice& device, const SharedLightData& light,
                                    ShaderPassContext& context, float fade)
{
    // When the matrix has no slot or the light needs none, the device keeps the matrix it had;
    // keywords and colour are set either way.
    const int matrixSlot = Slots().lightMatrix0;
    Matrix4x4f matrix;
    if (matrixSlot >= 0 && ComputeLightMatrix(light, matrix))
        device.GetBuiltinParamValues().matrices[matrixSlot] = matrix;
    SetLightKeywords(light, context.keywords);
    SetLightColorAndTexture(device, light, context, fade);
}
} // namespace

void SetupForwardBaseLights(GfxDevice& device, const ObjectLightBlock& block, ShaderPassContext& context)
{
    const LightSlots& slots = Slots();
    // Held to four, the size of the arrays below; a block from the vertex-lit path may list more.
    const int vertexCount = std::min(block.vertexLightCount, kMaxForwardVertexLights);
    if (vertexCount > 0)
    {
        float x[4], y[4], z[4], atten[4];
        for (int i = 0; i < kMaxForwardVertexLights; ++i)
        {
            // All four slots are written each time. Unused ones get black, position 0 and
            // attenuation 1, so nothing of the previous object's lights shows through.
            Vector4f color(0.0f, 0.0f, 0.0f, 0.0f);
            x[i] = y[i] = z[i] = 0.0f;
            atten[i] = 1.0f;
            if (i < vertexCount)
            {
                const SharedLightData* data = block.GetVertexLights()[i]->lightData;
                float fade = 1.0f;
                // A pixel fade other than 1 is taken to mean that the first vertex light is the
                // one fading out of the per-pixel path: at 0.7 it gets 0.3. This goes before the
                // last-light rule, so a lone vertex light that is both first and last uses it.
                if (i == 0 && block.lastPixelLightFade != 1.0f)
                    fade = 1.0f - block.lastPixelLightFade;
                else if (i == vertexCount - 1)
                    fade = block.lastVertexLightFade;
                if (data != nullptr)
                {
                    x[i] = data->m_WorldPosition.x;
                    y[i] = data->m_WorldPosition.y;
                    z[i] = data->m_WorldPosition.z;
                    atten[i] = data->m_VertexLight.attenuation;
                    color = Scaled(data->m_VertexLight.color, fade);
                }
            }
            if (slots.lightColor >= 0)
                SetVector(device, slots.lightColor + i, color);
        }
        // Stored by component: one vector holds the x of all four lights, the next the y, then the
        // z.
        SetVector(device, slots.fourLightPosX, Vector4f(x[0], x[1], x[2], x[3]));
        SetVector(device, slots.fourLightPosY, Vector4f(y[0], y[1], y[2], y[3]));
        SetVector(device, slots.fourLightPosZ, Vector4f(z[0], z[1], z[2], z[3]));
        SetVector(device, slots.fourLightAtten, Vector4f(atten[0], atten[1], atten[2], atten[3]));
        context.keywords.Enable(kKeywordVertexLightOn);
    }
    else
        context.keywords.Disable(kKeywordVertexLightOn);

    const SharedLightData* main = block.mainLight != nullptr ? block.mainLight->lightData : nullptr;
    if (main == nullptr)
    {
        // Without a main light only its colour is cleared; position, matrix, light keywords and
        // texture stay as they were.
        SetVector(device, slots.lightColor0, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        return;
    }
    // The direction is negated to point towards the light, and w = 0 marks it as a direction.
    SetVector(device, slots.worldSpaceLightPos0,
              Vector4f(-main->m_Direction.x, -main->m_Direction.y, -main->m_Direction.z, 0.0f));
    SetLightMatrixKeywordsAndColor(device, *main, context, 1.0f);
}

void SetupAddLightConstants(GfxDevice& device, const SharedLightData& light, ShaderPassContext& context,
                            float fade)
{
    // The shader tells the kinds apart by w: 0 with a direction towards the light, 1 with a world
    // position.
    if (light.m_Type == kLightDirectional)
        SetVector(device, Slots().worldSpaceLightPos0,
                  Vector4f(-light.m_Direction.x, -light.m_Direction.y, -light.m_Direction.z, 0.0f));
    else
        SetVector(device, Slots().worldSpaceLightPos0,
                  Vector4f(light.m_WorldPosition.x, light.m_WorldPosition.y, light.m_WorldPosition.z, 1.0f));
    SetLightMatrixKeywordsAndColor(device, light, context, fade);
}

// Copies up to kMaxVertexLitLights light records and returns how many were filled. Null lights and
// lights without data are passed over without using a place, so the result may be below `count`,
// and it is this result that SetupVertexLitLights needs.
int PackVertexLitLights(int count, const CulledLight* const* lights,
                        VertexLightRecord packed[kMaxVertexLitLights])
{
    int packedCount = 0;
    for (int i = 0; i < count && packedCount < kMaxVertexLitLights; ++i)
    {
        const CulledLight* light = lights[i];
        if (light == nullptr || light->lightData == nullptr)
            continue;
        VertexLightRecord& out = packed[packedCount++];
        out = light->lightData->m_VertexLight;
        // The fade scales red, green and blue only; w is set to 1 whatever the record held.
        out.color =
            Vector4f(out.color.x * light->fade, out.color.y * light->fade, out.color.z * light->fade, 1.0f);
    }
    return packedCount;
}

void SetupVertexLitLights(GfxDevice& device, int count, const VertexLightRecord* packed,
                          ShaderKeywordSet& keywords)
{
    const LightSlots& slots = Slots();
    const Matrix4x4f& view = device.GetViewMatrix();
    // Keeps the reads of `packed` and the slots within kMaxVertexLitLights, also for a negative
    // count.
    count = std::clamp(count, 0, kMaxVertexLitLights);
    bool anySpot = false;
    bool anyLocal = false;
    for (int i = 0; i < kMaxVertexLitLights; ++i)
    {
        // Values for a slot without a light: black, with a direction along z that is never zero.
        Vector4f color(0.0f, 0.0f, 0.0f, 0.0f);
        Vector4f position(0.0f, 0.0f, 1.0f, 0.0f);
        Vector4f spotDirection(0.0f, 0.0f, 1.0f, 0.0f);
        Vector4f atten(-1.0f, 1.0f, 0.0f, 0.0f);
        if (i < count)
        {
            const VertexLightRecord& light = packed[i];
            color = light.color;
            const Vector3f p(light.position.x, light.position.y, light.position.z);
            if (light.type == kLightDirectional)
            {
                // For a directional light the record's position field holds its direction. It is
                // rotated into view space without translation and negated to point towards the
                // light.
                const Vector3f d = view.MultiplyVector3(p);
                position = Vector4f(-d.x, -d.y, -d.z, 0.0f);
            }
            else
            {
                const Vector3f v = view.MultiplyPoint3(p);
                position = Vector4f(v.x, v.y, v.z, 1.0f);
                anyLocal = true;
            }
            const float range2 = light.range * light.range;
            // For lights without a cone, -1 and 1 take the places of the cone's cosine and scale.
            // No cosine is below -1, so no direction falls outside.
            atten = Vector4f(-1.0f, 1.0f, light.attenuation, range2);
            if (light.type == kLightSpot)
            {
                anySpot = true;
                const Vector3f d = view.MultiplyVector3(
                    Vector3f(light.spotDirection.x, light.spotDirection.y, light.spotDirection.z));
                spotDirection = Vector4f(-d.x, -d.y, -d.z, 0.0f);
                // spotAngle is the full angle in degrees. At 60 the half angle is 30 degrees,
                // cosHalf 0.866, cosQuarter 0.966, and the scale 1 / 0.0999, about 10: 0 at the
                // cone's edge and 1 from half the half angle inwards.
                const float halfAngle = light.spotAngle * 0.5f * (3.14159265f / 180.0f);
                const float cosHalf = std::cos(halfAngle);
                const float cosQuarter = std::cos(halfAngle * 0.5f);
                const float difference = cosQuarter - cosHalf;
                // An angle of 0 makes both cosines equal; the scale is then 1 instead of a
                // division by 0.
                atten = Vector4f(cosHalf, difference != 0.0f ? 1.0f / difference : 1.0f, light.attenuation,
                                 range2);
            }
        }
        if (slots.lightColor >= 0)
            SetVector(device, slots.lightColor + i, color);
        if (slots.lightPosition >= 0)
            SetVector(device, slots.lightPosition + i, position);
        // Unused slots get only the black colour and the default position; their spot direction
        // and attenuation keep the old values.
        if (i < count)
        {
            if (slots.spotDirection >= 0)
                SetVector(device, slots.spotDirection + i, spotDirection);
            if (slots.lightAtten >= 0)
                SetVector(device, slots.lightAtten + i, atten);
        }
    }
    SetVector(device, slots.vertexLightParams, Vector4f(static_cast<float>(count), 0.0f, 1.0f, 0.0f));
    for (int k = kKeywordSpot; k <= kKeywordPointCookie; ++k)
        keywords.Disable(k);
    // One spot light is enough to select the spot keyword for the whole set. The point keyword is
    // used when there are only point and perhaps directional lights, and with directional lights
    // alone both stay off.
    if (anySpot)
        keywords.Enable(kKeywordSpot);
    else if (anyLocal)
        keywords.Enable(kKeywordPoint);
}

// `screenRect` is given in fractions of the camera's rectangle. For a camera 800 wide starting at
// x = 100, x = 0.25 becomes 200, and 300 with the offset; `skipOffset` leaves it at 200.
void SetLightScissorRect(const Vector4f& screenRect, const Rectf& cameraPixelRect, bool skipOffset,
                         GfxDevice& device)
{
    Rectf rect(screenRect.x * cameraPixelRect.width, screenRect.y * cameraPixelRect.height,
               screenRect.z * cameraPixelRect.width, screenRect.w * cameraPixelRect.height);
    if (!skipOffset)
    {
        rect.x += cameraPixelRect.x;
        rect.y += cameraPixelRect.y;
    }
    // Rounded only after the offset is added, so a fractional camera origin is rounded together
    // with the rectangle and not separately.
    RectInt pixels = RoundRectToRectInt(rect);
    AdjustDeviceRect(pixels);
    device.SetScissorRect(pixels);
}

// Counterpart to SetLightScissorRect. The caller saves the scissor state beforehand; `previous` is
// read only when `hadScissor` is true.
void RestoreScissorRect(bool hadScissor, const RectInt& previous, GfxDevice& device)
{
    if (hadScissor)
        device.SetScissorRect(previous);
    else
        device.DisableScissor();
}
