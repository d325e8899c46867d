// Per-object forward lights: the light block of an object and the light
// constants of the forward and vertex-lit passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Gfx/GpuPrograms/BuiltinShaderParamNames.h"
#include "Runtime/Lighting/Light/ForwardLights.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Lighting/Light/tests/ForwardLightsDirectBlock.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
// A square 2D texture for a light's cookie, destroyed with the scope.
struct ScopedCookie
{
    ScopedCookie()
        : texture(static_cast<Texture2D*>(
              ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreationModeRegister)))
    {
        EXPECT_TRUE(texture->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, -1, nullptr));
    }
    // The texture is destroyed at once, so a light that points to it must not be used after this
    // scope ends.
    ~ScopedCookie() { DestroyObjectImmediate(texture, 0); }
    // A copy would destroy the same texture a second time.
    ScopedCookie(const ScopedCookie&) = delete;
    ScopedCookie& operator=(const ScopedCookie&) = delete;

    Texture2D* texture;
};

// One light as a test states it. The score is taken as it is and nothing sorts the descs, so a
// test lists them in descending score unless it rewrites the candidates afterwards.
struct LightDesc
{
    int type;
    // Goes into `renderMode`: 0 is auto, 1 important, 2 not important. The random tests also use
    // 3, which stands for no known mode.
    int mode;
    float score;
    bool cookie = false;
};

// A camera's culled lights made from descs, each with its own shared record
// (placed along +x, range 10).
class LightSetFixture
{
public:
    // Builds three parallel lists: shared record, culled light and candidate i all come from desc
    // i. Tests may then change the lights in place, but must not resize the lists, as blocks and
    // culled lights hold pointers into them.
    explicit LightSetFixture(const std::vector<LightDesc>& descs)
    {
        // Sized in full before the loop takes addresses of its elements; growing it later would
        // leave `lightData` dangling.
        m_Data.resize(descs.size());
        set.lights.resize_initialized(descs.size());
        for (size_t i = 0; i < descs.size(); ++i)
        {
            SharedLightData& data = m_Data[i];
            data.m_Type = descs[i].type;
            data.m_HasCookie = descs[i].cookie;
            // Light i stands at x = 2 + i, so the first three are at 2, 3 and 4. The base pass
            // test recognises its vertex lights by these positions.
            data.m_WorldPosition = Vector3f(2.0f + static_cast<float>(i), 0.0f, 0.0f);
            data.m_ColorLinear = Vector4f(1.0f, 0.5f, 0.25f, 1.0f);
            CulledLight& light = set.lights[i];
            light.lightData = &data;
            light.type = descs[i].type;
            light.renderMode = descs[i].mode;
            light.hasCookie = descs[i].cookie;
            light.onScreen = true;
            // Candidate i names light i. The index is what ties a score to its light, so a test
            // may reorder the candidates without touching the set.
            candidates.push_back(LightImportance{static_cast<int32_t>(i), descs[i].score});
        }
        set.numLights = static_cast<uint32_t>(descs.size());
    }

    // Turns a block's pointer back into a desc index, with -1 for no light, so that expectations
    // can be written as plain numbers. The pointer has to come from this set, since the
    // subtraction is only defined within one array.
    int Index(const CulledLight* light) const
    {
        return light != nullptr ? static_cast<int>(light - set.lights.data()) : -1;
    }

    CulledLightSet set;
    std::vector<LightImportance> candidates;

private:
    std::vector<SharedLightData> m_Data;
};

// The reference points into the buffer, and appending another block may reallocate it. Tests
// therefore keep offsets while they build and take references only after the last build they need.
const ObjectLightBlock& BlockAt(const dynamic_array<uint8_t>& buffer, int32_t offset)
{
    return *reinterpret_cast<const ObjectLightBlock*>(buffer.data() + offset);
}

// An exact comparison: coefficients that nothing was added to stay exactly 0, so no tolerance is
// wanted here.
bool IsZero(const SphericalHarmonicsL2& sh)
{
    for (float v : sh.sh)
        if (v != 0.0f)
            return false;
    return true;
}

// The expected fade of a light between two neighbours: 0.9, 0.5, 0.45 give 0.05 / 0.451, about
// 0.111. Unlike `DirectFade` it neither clamps nor looks for gaps, so it suits only cases where a
// fade is known to happen.
float Fade(float above, float at, float below)
{
    return (at - below) / (above - below + 0.001f);
}

// Lights are named by their index in `lights`, and a `mainLight` of -1 means none. A light that
// fades out of the pixel lights is listed in both `pixel` and `vertex`.
struct BlockCase
{
    const char* name;
    std::vector<LightDesc> lights;
    int pixelLightCount;
    uint32_t flags;
    int mainLight;
    std::vector<int> pixel;
    std::vector<int> vertex;
    float lastPixelFade;
    float lastVertexFade;
    // Stands for two results at once: the block's SH is not zero, and the build reports that it
    // came from the object's own lights. They agree here because these cases set no ambient probe.
    bool shLit;
};

// Each case runs one small list through the build and checks the whole block. A fade of 1 means
// full strength, and it is also what comes out when a light has no neighbour to fade against or
// the gap around it is too wide.
TEST(ForwardLightBlock, ChoosesMainPixelVertexAndSHLightsWithTheirFades)
{
    const LightDesc p9{kLightPoint, 0, 0.9f}, p5{kLightPoint, 0, 0.5f}, p45{kLightPoint, 0, 0.45f};
    std::vector<LightDesc> ten;
    // Scores fall from 1.0 to 0.55 in steps of 0.05, two lights more than a vertex-lit block
    // keeps.
    for (int i = 0; i < 10; ++i)
        ten.push_back(LightDesc{kLightPoint, 0, 1.0f - 0.05f * static_cast<float>(i)});
    // In the first case light 1 takes the second and last pixel slot, fades to about 0.111 and so
    // also leads the vertex lights. In the second the scores around light 1 are 1000.9 and 0.5, a
    // gap of 1000.4, so it does not fade. With no pixel lights, the last vertex light has 0.7
    // above and 0.5 below it, which gives 0.1 / 0.201, about 0.498, while the fifth light goes
    // into the SH.
    const BlockCase cases[] = {
        {"second pixel light fades into the first vertex light",
         {p9, p5, p45},
         2,
         0,
         -1,
         {0, 1},
         {1, 2},
         Fade(0.9f, 0.5f, 0.45f),
         1.0f,
         false},
        {"an important light ahead: no fade",
         {{kLightPoint, 1, 1000.9f}, p9, p5, p45},
         2,
         0,
         -1,
         {0, 1},
         {2, 3},
         1.0f,
         1.0f,
         false},
        {"lightmapped: lights past the pixel ones are dropped",
         {p9, p5, p45},
         2,
         kForwardLightsLightmapped,
         -1,
         {0, 1},
         {},
         Fade(0.9f, 0.5f, 0.45f),
         1.0f,
         false},
        {"a directional light with a cookie is no main light",
         {{kLightDirectional, 0, 2.0f, true}, {kLightDirectional, 0, 1.0f}},
         2,
         0,
         1,
         {0},
         {},
         1.0f,
         1.0f,
         false},
        {"no pixel lights: four vertex lights, the fifth in the SH",
         {p9, {kLightPoint, 0, 0.8f}, {kLightPoint, 0, 0.7f}, {kLightPoint, 0, 0.6f}, p5},
         0,
         0,
         -1,
         {},
         {0, 1, 2, 3},
         1.0f,
         Fade(0.7f, 0.6f, 0.5f),
         true},
        {"vertex-lit keeps the first 8",
         ten,
         4,
         kForwardLightsVertexLit,
         -1,
         {},
         {0, 1, 2, 3, 4, 5, 6, 7},
         1.0f,
         1.0f,
         false},
        {"a shader without lit passes takes no pixel lights",
         {p9, p5},
         2,
         kForwardLightsNoPixelLights,
         -1,
         {},
         {0, 1},
         1.0f,
         1.0f,
         false},
    };
    for (const BlockCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        LightSetFixture lights(c.lights);
        VisibleNode node;
        node.transformInfo.worldAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
        node.transformInfo.localAABB = node.transformInfo.worldAABB;
        ForwardLightSettings settings;
        settings.flags = c.flags;
        settings.pixelLightCount = c.pixelLightCount;
        dynamic_array<uint8_t> buffer;
        bool shFromObject = false;
        const int32_t offset = BuildObjectLightBlock(buffer, lights.candidates.data(),
                                                     static_cast<int>(lights.candidates.size()), lights.set,
                                                     node, settings, &shFromObject);
        const ObjectLightBlock& block = BlockAt(buffer, offset);
        EXPECT_EQ(c.mainLight, lights.Index(block.mainLight));
        std::vector<int> pixel, vertex;
        for (int i = 0; i < block.pixelLightCount; ++i)
            pixel.push_back(lights.Index(block.GetPixelLights()[i]));
        for (int i = 0; i < block.vertexLightCount; ++i)
            vertex.push_back(lights.Index(block.GetVertexLights()[i]));
        EXPECT_EQ(c.pixel, pixel);
        EXPECT_EQ(c.vertex, vertex);
        EXPECT_NEAR(c.lastPixelFade, block.lastPixelLightFade, 1e-6f);
        EXPECT_NEAR(c.lastVertexFade, block.lastVertexLightFade, 1e-6f);
        // The SH starts at zero here, so a value other than zero can only come from a light that
        // found no slot.
        EXPECT_EQ(c.shLit, !IsZero(block.sh));
        EXPECT_EQ(c.shLit, shFromObject);
        // A block is its header plus one pointer per listed light, with nothing behind it. The
        // first case holds 2 pixel and 2 vertex pointers, although only three lights exist.
        EXPECT_EQ(buffer.size(), static_cast<size_t>(offset) + sizeof(ObjectLightBlock) +
                                     sizeof(void*) * (pixel.size() + vertex.size()));
    }
}

// The set's main light leads the block unless the object's layer is not
// lit by it; the ambient probe starts the SH; a second block is appended
// 8-byte aligned behind the first.
TEST(ForwardLightBlock, SetMainLightAmbientSHAndAppending)
{
    LightSetFixture lights({{kLightDirectional, 0, 16.0f}, {kLightPoint, 0, 0.5f}});
    lights.set.hasMainLight = true;
    VisibleNode node;
    ForwardLightSettings settings;
    settings.pixelLightCount = 2;
    // A value in the first coefficient shows whether the build starts from the ambient probe or
    // from zero.
    settings.ambientSH.sh[0] = 0.25f;
    dynamic_array<uint8_t> buffer;
    // One stray byte puts the end of the buffer off alignment, so the first block has to skip to
    // offset 8.
    buffer.push_back(7);
    const int32_t first =
        BuildObjectLightBlock(buffer, lights.candidates.data(), 2, lights.set, node, settings);
    EXPECT_EQ(8, first);
    // Only one candidate is passed this time. It is the main light itself, which must not be
    // listed again as a pixel light, so the block has no other lights.
    const int32_t second =
        BuildObjectLightBlock(buffer, lights.candidates.data(), 1, lights.set, node, settings);
    EXPECT_EQ(0, second % 8);
    // Taken only now, because the second build could have moved the buffer.
    const ObjectLightBlock& a = BlockAt(buffer, first);
    EXPECT_EQ(&lights.set.lights[0], a.mainLight);
    ASSERT_EQ(1, a.pixelLightCount);
    EXPECT_EQ(&lights.set.lights[1], a.GetPixelLights()[0]);
    // Still exactly the ambient value: neither the main light nor the pixel light adds to the SH.
    EXPECT_EQ(0.25f, a.sh.sh[0]);
    const ObjectLightBlock& b = BlockAt(buffer, second);
    EXPECT_EQ(&lights.set.lights[0], b.mainLight);
    EXPECT_EQ(0, b.pixelLightCount + b.vertexLightCount);

    // An empty mask stops the light from being taken as the set's main light. The walk over the
    // candidates does not look at the mask, so the same light can still be chosen there.
    lights.set.lights[0].cullingMask = 0;
    const int32_t third =
        BuildObjectLightBlock(buffer, lights.candidates.data(), 1, lights.set, node, settings);
    // Not the main light, but still a candidate: the first directional one.
    EXPECT_EQ(&lights.set.lights[0], BlockAt(buffer, third).mainLight);
    lights.set.lights[0].cullingMask = 0xFFFFFFFFu;
    // A cookie closes both ways to the main light, the one through the set and the one through the
    // candidates, so the block ends up without one.
    lights.set.lights[0].hasCookie = true;
    const int32_t fourth =
        BuildObjectLightBlock(buffer, lights.candidates.data(), 1, lights.set, node, settings);
    EXPECT_EQ(nullptr, BlockAt(buffer, fourth).mainLight);
}

// Objects batch only when their blocks agree in SH too: the SH constants are
// sent once per batch.
TEST(ForwardLightBlock, BlocksThatDifferOnlyInTheirSHAreNotTheSame)
{
    LightSetFixture lights({{kLightPoint, 0, 0.9f}});
    VisibleNode node;
    ForwardLightSettings settings;
    settings.pixelLightCount = 1;
    dynamic_array<uint8_t> buffer;
    // The first two builds use the same input but land at different offsets, so they are the same
    // only if contents and not positions are compared.
    const int32_t a = BuildObjectLightBlock(buffer, lights.candidates.data(), 1, lights.set, node, settings);
    const int32_t b = BuildObjectLightBlock(buffer, lights.candidates.data(), 1, lights.set, node, settings);
    // The last of the 27 coefficients, 9 for each of 3 colour channels. A comparison that stopped
    // early would miss the difference.
    settings.ambientSH.sh[26] = 0.5f;
    const int32_t c = BuildObjectLightBlock(buffer, lights.candidates.data(), 1, lights.set, node, settings);
    EXPECT_TRUE(SameObjectLightBlocks(BlockAt(buffer, a), BlockAt(buffer, b)));
    EXPECT_FALSE(SameObjectLightBlocks(BlockAt(buffer, a), BlockAt(buffer, c)));
}

// Lights off screen drop out of lists the culling marked.
TEST(ForwardLightBlock, OffScreenLightsAreRemovedFromMarkedLists)
{
    LightSetFixture lights({{kLightPoint, 0, 0.9f}, {kLightPoint, 0, 0.5f}});
    lights.set.lights[0].onScreen = false;
    VisibleNode node;
    ForwardLightSettings settings;
    settings.pixelLightCount = 4;
    dynamic_array<uint8_t> buffer;
    // The node is not marked yet, so the list is used as it stands and the off-screen light keeps
    // its slot.
    const int32_t kept =
        BuildObjectLightBlock(buffer, lights.candidates.data(), 2, lights.set, node, settings);
    EXPECT_EQ(2, BlockAt(buffer, kept).pixelLightCount);
    node.litByOffscreenLight = 1;
    // The same two candidates now lose light 0. The remaining candidate must still point at light
    // 1: filtering shortens the list but does not renumber the lights.
    const int32_t filtered =
        BuildObjectLightBlock(buffer, lights.candidates.data(), 2, lights.set, node, settings);
    ASSERT_EQ(1, BlockAt(buffer, filtered).pixelLightCount);
    EXPECT_EQ(&lights.set.lights[1], BlockAt(buffer, filtered).GetPixelLights()[0]);
}

// Checks the sum against an SH built by hand from one directional light. A local light is treated
// as shining from its direction as seen from the object, with strength 1 / (1 + 25 d² / r²), where
// d is the distance and r the range.
TEST(ForwardLightBlock, LocalLightsFoldIntoTheSHAttenuatedByDistanceAndSize)
{
    struct Case
    {
        const char* name;
        float extent;
        float range;
        float attenuation;
    };
    // The light sits 4 units along +x.
    const Case cases[] = {
        {"small object", 0.1f, 10.0f, 1.0f / (1.0f + 25.0f * 16.0f / 100.0f)},
        {"object larger than the range", 3.0f, 2.0f, 1.0f / (1.0f + 25.0f * 27.0f / 4.0f) * 4.0f / 27.0f},
        {"range 0 reaches nothing", 0.1f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedLightData light;
        light.m_Type = kLightPoint;
        light.m_Range = c.range;
        light.m_WorldPosition = Vector3f(4.0f, 0.0f, 0.0f);
        light.m_ColorLinear = Vector4f(1.0f, 0.5f, 0.25f, 1.0f);
        VisibleNode node;
        // The world box keeps its extent in all cases while the local one varies, so the expected
        // values hold only if the size is read from the local box.
        node.transformInfo.worldAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
        node.transformInfo.localAABB =
            AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(c.extent, c.extent, c.extent));
        SphericalHarmonicsL2 sh;
        AddLightToObjectSH(node, light, sh, 0.5f);
        SphericalHarmonicsL2 expected;
        if (c.attenuation > 0.0f)
        {
            // The weight passed to the call multiplies the attenuation: 0.5 · 0.2 = 0.1 for the
            // small object, so its colour is 0.1, 0.05, 0.025.
            const float w = 0.5f * c.attenuation;
            // The direction points from the object towards the light, hence +x.
            expected.AddDirectionalLight(Vector3f(1.0f, 0.0f, 0.0f), ColorRGBA(w, 0.5f * w, 0.25f * w, 1.0f));
        }
        for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
            EXPECT_NEAR(expected.sh[i], sh.sh[i], 1e-6f) << i;
    }
    // A directional light shines along its forward axis.
    SharedLightData sun;
    sun.m_Type = kLightDirectional;
    // The light shines down, so the SH gets the opposite direction, up towards the light. Distance
    // plays no part, which is why the default node is enough and the result can be compared
    // exactly.
    sun.m_Direction = Vector3f(0.0f, -1.0f, 0.0f);
    sun.m_ColorLinear = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    SphericalHarmonicsL2 sh, expected;
    AddLightToObjectSH(VisibleNode(), sun, sh, 1.0f);
    expected.AddDirectionalLight(Vector3f(0.0f, 1.0f, 0.0f), ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(sh == expected);
}

// The choice read from the set's per-light bits gives the blocks the records
// give, over random sets: every render mode (and an unknown one), light type,
// cookie, lightmap state, on- and off-screen, records without light data,
// with and without a main light, important lights ahead of the others and
// close scores that fade, under each pass kind.
TEST(ForwardLightBlock, ClassifiedLightsGiveTheBlocksOfTheRecords)
{
    // A fixed seed makes a failing round repeat on the same standard library. The distributions
    // are not specified bit for bit, so another library may draw other sets.
    std::mt19937 random(108);
    std::uniform_int_distribution<int> pick(0, 1023);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const uint32_t kFlags[] = {0u, kForwardLightsLightmapped, kForwardLightsNoPixelLights,
                               kForwardLightsVertexLit,
                               kForwardLightsLightmapped | kForwardLightsNoPixelLights};
    const int kTypes[] = {kLightDirectional, kLightPoint, kLightSpot, kLightArea};
    int compared = 0;
    for (int round = 0; round < 400; ++round)
    {
        SCOPED_TRACE(round);
        const int count = 1 + pick(random) % 12;
        std::vector<LightDesc> descs;
        float score = 3000.0f;
        for (int i = 0; i < count; ++i)
        {
            // Mostly small steps (fades), now and then a render-mode gap.
            score -= pick(random) % 6 == 0 ? 1000.0f : 0.05f + 0.3f * unit(random);
            // A braced list is evaluated from left to right, so the draws reach the fields in a
            // fixed order. Mode 3 is the unknown one.
            descs.push_back(
                LightDesc{kTypes[pick(random) % 4], pick(random) % 4, score, pick(random) % 5 == 0});
        }
        LightSetFixture lights(descs);
        for (CulledLight& light : lights.set.lights)
        {
            light.lightmapState = pick(random) % 3;
            light.onScreen = pick(random) % 4 != 0;
            light.cullingMask = pick(random) % 5 == 0 ? 0u : 0xFFFFFFFFu;
            // Such a light can still take a slot, but it has nothing to add to the SH, and both
            // ways of choosing must skip it there.
            if (pick(random) % 8 == 0)
                light.lightData = nullptr;
        }
        lights.set.hasMainLight = pick(random) % 2 == 0;
        VisibleNode node;
        node.transformInfo.worldAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
        node.transformInfo.localAABB = node.transformInfo.worldAABB;
        node.litByOffscreenLight = pick(random) % 2 == 0 ? 1 : 0;
        ForwardLightSettings settings;
        settings.flags = kFlags[pick(random) % 5];
        settings.pixelLightCount = pick(random) % 5;
        settings.ambientSH.AddAmbientLight(ColorRGBA(0.2f, 0.3f, 0.4f, 1.0f));

        dynamic_array<uint8_t> buffer;
        // The two flags start out different, so the comparison below fails if neither build writes
        // its flag.
        bool fromRecordsSH = false;
        bool classifiedSH = true;
        // Empty bits make the build read the light records. If they were filled already, the test
        // would compare the bits with themselves.
        ASSERT_TRUE(lights.set.choiceBits.empty());
        const int32_t fromRecords = BuildObjectLightBlock(buffer, lights.candidates.data(), count, lights.set,
                                                          node, settings, &fromRecordsSH);
        // Runs after the last change to the lights: the bits are a snapshot, and later edits to a
        // record would not reach them.
        ClassifyCulledLights(lights.set);
        ASSERT_EQ(lights.set.lights.size(), lights.set.choiceBits.size());
        const int32_t classified = BuildObjectLightBlock(buffer, lights.candidates.data(), count, lights.set,
                                                         node, settings, &classifiedSH);
        // Both blocks are looked up only after the second build, which may have moved the first
        // one.
        EXPECT_TRUE(SameObjectLightBlocks(BlockAt(buffer, fromRecords), BlockAt(buffer, classified)));
        EXPECT_EQ(fromRecordsSH, classifiedSH);
        ++compared;
    }
    // Shows that the loop ran to its end and that no round was passed over.
    EXPECT_EQ(400, compared);
}

// Stricter than ==: it tells 0 from -0, and it takes a NaN as equal to the same NaN.
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// Random lists of up to 40 candidates (past the on-stack filter) over every
// flag mix, with and without choice bits: the blocks are the direct
// reading's, bit for bit.
TEST(ForwardLightBlock, BlocksFollowTheChoiceRulesBitForBit)
{
    std::mt19937 random(111);
    std::uniform_int_distribution<int> pick(0, 1023);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const uint32_t kFlags[] = {0u, kForwardLightsLightmapped, kForwardLightsNoPixelLights,
                               kForwardLightsLightmapped | kForwardLightsNoPixelLights};
    const int kTypes[] = {kLightDirectional, kLightPoint, kLightSpot, kLightArea};
    for (int round = 0; round < 600; ++round)
    {
        SCOPED_TRACE(round);
        // From 0 to 40 candidates. With none the list may have no storage at all, and the block
        // must still be built.
        const int count = pick(random) % 41;
        std::vector<LightDesc> descs;
        for (int i = 0; i < count; ++i)
            descs.push_back(
                LightDesc{kTypes[pick(random) % 4], pick(random) % 4, 0.0f, pick(random) % 6 == 0});
        // The scores in the descs are placeholders; the loop below rewrites each candidate.
        LightSetFixture lights(descs);
        // The candidates in any order of the lights, scores descending, with
        // render-mode gaps now and then.
        std::vector<int> order(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            order[static_cast<size_t>(i)] = i;
        // After the shuffle, position in the list and index of the light differ, so code that
        // confuses the two gives a wrong block. The set's main light, which is light 0, can now
        // turn up anywhere in the list.
        std::shuffle(order.begin(), order.end(), random);
        float score = 3000.0f;
        for (int i = 0; i < count; ++i)
        {
            // Small steps lie between 0.02 and 0.32, where fades happen. One step of 1000 next to
            // a light makes the gap around it too wide for a fade.
            score -= pick(random) % 7 == 0 ? 1000.0f : 0.02f + 0.3f * unit(random);
            lights.candidates[static_cast<size_t>(i)] = LightImportance{order[static_cast<size_t>(i)], score};
        }
        for (CulledLight& light : lights.set.lights)
        {
            light.lightmapState = pick(random) % 3;
            light.onScreen = pick(random) % 4 != 0;
            light.cullingMask = pick(random) % 5 == 0 ? 0u : 0xFFFFFFFFu;
            if (pick(random) % 8 == 0)
                light.lightData = nullptr;
        }
        lights.set.hasMainLight = pick(random) % 2 == 0;
        // Classified or not, the result has to be the same. The call stands behind the edits to
        // the lights because the bits would not follow them.
        if (pick(random) % 2 == 0)
            ClassifyCulledLights(lights.set);
        VisibleNode node;
        // The object stands at x = 1 and light i at x = 2 + i, so the distances run 1, 2, 3 and
        // lights folded into the SH differ in strength.
        node.transformInfo.worldAABB = AABB(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
        node.transformInfo.localAABB = node.transformInfo.worldAABB;
        node.litByOffscreenLight = pick(random) % 2 == 0 ? 1 : 0;
        ForwardLightSettings settings;
        // The vertex-lit flag is absent from this list because `BuildDirectBlock` has no rule for
        // it.
        settings.flags = kFlags[pick(random) % 4];
        settings.pixelLightCount = pick(random) % 6;
        settings.ambientSH.AddAmbientLight(ColorRGBA(0.2f, 0.3f, 0.4f, 1.0f));

        // The candidates are passed by value, so the filtering inside leaves the list intact for
        // the build that follows.
        const DirectBlock expected = BuildDirectBlock(lights.candidates, lights.set, node, settings);
        dynamic_array<uint8_t> buffer;
        bool shFromObject = false;
        const int32_t offset = BuildObjectLightBlock(buffer, lights.candidates.data(), count, lights.set,
                                                     node, settings, &shFromObject);
        const ObjectLightBlock& block = BlockAt(buffer, offset);
        EXPECT_EQ(expected.mainLight, block.mainLight);
        // Both sides point into the same set, so comparing the pointers compares the choice and
        // the order of the lights.
        const std::vector<const CulledLight*> pixel(block.GetPixelLights(),
                                                    block.GetPixelLights() + block.pixelLightCount);
        const std::vector<const CulledLight*> vertex(block.GetVertexLights(),
                                                     block.GetVertexLights() + block.vertexLightCount);
        EXPECT_EQ(expected.pixel, pixel);
        EXPECT_EQ(expected.vertex, vertex);
        // Equal bits need the same arithmetic in the same order on both sides. Even a harmless
        // reordering of the fade formula or of the SH sums can change the last bit and fail here.
        EXPECT_TRUE(SameBits(expected.lastPixelFade, block.lastPixelLightFade));
        EXPECT_TRUE(SameBits(expected.lastVertexFade, block.lastVertexLightFade));
        EXPECT_EQ(0, std::memcmp(expected.sh.sh, block.sh.sh, sizeof(block.sh.sh)));
        // True only when a light that is not directional went into the SH, that is, when the SH
        // depends on where the object is.
        EXPECT_EQ(expected.objectSH, shFromObject);
        EXPECT_EQ(buffer.size(), static_cast<size_t>(offset) + sizeof(ObjectLightBlock) +
                                     sizeof(void*) * (pixel.size() + vertex.size()));
    }
}

// A count below zero reads no candidate: an empty block, lit or vertex-lit.
TEST(ForwardLightBlock, ANegativeCountGivesAnEmptyBlock)
{
    LightSetFixture lights({{kLightPoint, 0, 0.9f}});
    VisibleNode node;
    // The elements of a braced list must share one type, hence the conversion of the enumerator.
    for (uint32_t flags : {0u, uint32_t(kForwardLightsVertexLit)})
    {
        SCOPED_TRACE(flags);
        ForwardLightSettings settings;
        settings.flags = flags;
        settings.pixelLightCount = 4;
        dynamic_array<uint8_t> buffer;
        // The list does hold a candidate, so a count converted to unsigned would show up as lights
        // in the block or as reads past the list.
        const int32_t offset =
            BuildObjectLightBlock(buffer, lights.candidates.data(), -3, lights.set, node, settings);
        EXPECT_EQ(0, BlockAt(buffer, offset).pixelLightCount);
        EXPECT_EQ(0, BlockAt(buffer, offset).vertexLightCount);
        // The block is still appended in full: the header is there, with no pointers behind it.
        EXPECT_EQ(static_cast<size_t>(offset) + sizeof(ObjectLightBlock), buffer.size());
    }
}

// Walks one record through both extremes, then through the render modes, and finally checks that
// the bits of a set line up with its lights.
TEST(ForwardLightBlock, ChoiceBitsOfARecord)
{
    SharedLightData data;
    CulledLight light;
    light.renderMode = 1;
    light.type = kLightDirectional;
    light.hasCookie = true;
    light.lightmapState = kLightmapStateRealtime;
    light.onScreen = true;
    light.lightData = &data;
    // Every property is switched on, so a missing or an additional bit shows.
    EXPECT_EQ(kChoiceImportant | kChoiceDirectional | kChoiceCookie | kChoiceRealtime | kChoiceOnScreen |
                  kChoiceHasLightData,
              ClassifyCulledLight(light));
    // Mode 3 gets no mode bit and the mixed lightmap state does not count as realtime, so with the
    // rest switched off nothing remains.
    light.renderMode = 3;
    light.type = kLightPoint;
    light.hasCookie = false;
    light.lightmapState = kLightmapStateMixed;
    light.onScreen = false;
    light.lightData = nullptr;
    EXPECT_EQ(0, ClassifyCulledLight(light));
    light.renderMode = 2;
    EXPECT_EQ(kChoiceNotImportant, ClassifyCulledLight(light));
    light.renderMode = 0;
    EXPECT_EQ(kChoiceAuto, ClassifyCulledLight(light));

    CulledLightSet set;
    set.lights.resize_initialized(2);
    // Only the second light differs, so its entry tells whether bits are stored at the index of
    // their light.
    set.lights[1].renderMode = 2;
    ClassifyCulledLights(set);
    ASSERT_EQ(2u, set.choiceBits.size());
    EXPECT_EQ(ClassifyCulledLight(set.lights[1]), set.choiceBits[1]);
    // Releasing must drop the bits as well, or a set that is used again would be read with the
    // bits of its former lights.
    ReleaseCulledLights(set);
    EXPECT_TRUE(set.choiceBits.empty());
}

// The light keywords exclude one another, so setting one has to clear those left from the light
// before. An area light has no keyword and clears them without setting any. A spot light uses the
// same keyword with and without a cookie.
TEST(ForwardLightConstants, SetLightKeywordsSetsExactlyOneLightKeyword)
{
    struct Case
    {
        int type;
        bool cookie;
        const char* keyword;
    };
    const Case cases[] = {{kLightSpot, false, "SPOT"},
                          {kLightSpot, true, "SPOT"},
                          {kLightDirectional, false, "DIRECTIONAL"},
                          {kLightDirectional, true, "DIRECTIONAL_COOKIE"},
                          {kLightPoint, false, "POINT"},
                          {kLightPoint, true, "POINT_COOKIE"},
                          {kLightArea, false, nullptr}};
    const ScopedCookie cookie;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keyword != nullptr ? c.keyword : "area");
        SharedLightData light;
        light.m_Type = c.type;
        light.m_Cookie = c.cookie ? cookie.texture : nullptr;
        // Called once the type and the cookie are in place, and before the keywords are chosen.
        light.Precalc();
        ShaderKeywordSet keywords;
        // Starting with the first five enabled shows that the others are really cleared. Keyword
        // 24 stands for those that do not belong to the light and must survive.
        for (int k = 0; k < 5; ++k)
            keywords.Enable(k);
        keywords.Enable(24);
        SetLightKeywords(light, keywords);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(c.keyword != nullptr && GetShaderKeywordIndex(c.keyword) == k, keywords.IsEnabled(k))
                << k;
        EXPECT_TRUE(keywords.IsEnabled(24));
    }
}

// The matrix takes a world position to the space in which the light's textures are looked up. Spot
// lights need a projection, point lights a scale by the range, and directional lights only have a
// matrix if they have a cookie.
TEST(ForwardLightConstants, LightMatrixOfEachKind)
{
    SharedLightData spot;
    spot.m_Type = kLightSpot;
    spot.m_Range = 10.0f;
    const float halfAngle = 0.4f;
    spot.m_CotanHalfSpotAngle = 1.0f / std::tan(halfAngle);
    Matrix4x4f m;
    ASSERT_TRUE(ComputeLightMatrix(spot, m));
    // Depth 5 in a range of 10 becomes 0.5, and x = 1 becomes 0.1. With w = 2 · 0.5 · tan(0.4),
    // about 0.423, a point on the edge of the cone ends at 0.5 after the division by w, whatever
    // its depth.
    const Vector4f p = m.MultiplyVector4(Vector4f(1.0f, 2.0f, 5.0f, 1.0f));
    EXPECT_NEAR(2.0f * 0.5f * std::tan(halfAngle), p.w, 1e-6f);
    EXPECT_NEAR(0.1f, p.x, 1e-6f);
    EXPECT_NEAR(0.5f, p.z, 1e-6f);

    SharedLightData point;
    point.m_Type = kLightPoint;
    point.m_Range = 4.0f;
    point.m_WorldToLight.SetTranslate(Vector3f(-1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(ComputeLightMatrix(point, m));
    // The light stands at x = 1, so the point is 2 units away along x and z. Divided by the range
    // of 4 this gives 0.5, and a length of 1 marks the end of the range.
    const Vector3f q = m.MultiplyPoint3(Vector3f(3.0f, 0.0f, 2.0f));
    EXPECT_NEAR(0.5f, q.x, 1e-6f);
    EXPECT_NEAR(0.5f, q.z, 1e-6f);

    SharedLightData sun;
    sun.m_Type = kLightDirectional;
    Matrix4x4f untouched;
    // A scale of 7 is easy to recognise: when there is no matrix to give, the call returns false
    // and must leave the caller's matrix as it was.
    untouched.SetScale(Vector3f(7.0f, 7.0f, 7.0f));
    m = untouched;
    EXPECT_FALSE(ComputeLightMatrix(sun, m));
    EXPECT_TRUE(m == untouched);
    const ScopedCookie cookie;
    sun.m_Cookie = cookie.texture;
    sun.Precalc();
    // Set after `Precalc` and still expected to count, so the size is read when the matrix is
    // computed.
    sun.m_CookieSize = 4.0f;
    ASSERT_TRUE(ComputeLightMatrix(sun, m));
    // One cookie tile covers 4 units and is centred on the light: 2 / 4 + 0.5 = 1 and -2 / 4 + 0.5
    // = 0. Depth has no effect, so z = 9 becomes 0.
    const Vector3f r = m.MultiplyPoint3(Vector3f(2.0f, -2.0f, 9.0f));
    EXPECT_NEAR(1.0f, r.x, 1e-6f);
    EXPECT_NEAR(0.0f, r.y, 1e-6f);
    EXPECT_NEAR(0.0f, r.z, 1e-6f);

    SharedLightData area;
    area.m_Type = kLightArea;
    EXPECT_FALSE(ComputeLightMatrix(area, m));
}

// Reads back the shader constants that the setup functions leave in a recording device. GoogleTest
// makes a new fixture for each test, so constants and keywords do not leak from one test into the
// next.
class ForwardLightDeviceTest : public testing::Test
{
protected:
    // An unknown name is reported and gives a zero vector, which avoids indexing with a negative
    // slot. An ASSERT is not possible here, as it needs a function that returns void.
    Vector4f Vector(const char* name)
    {
        const int slot = FindBuiltinVectorParamSlot(name);
        EXPECT_GE(slot, 0) << name;
        return slot >= 0 ? m_Device.GetBuiltinParamValues().vectors[slot] : Vector4f();
    }
    static void ExpectVector(const Vector4f& expected, const Vector4f& actual)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-5f);
        EXPECT_NEAR(expected.y, actual.y, 1e-5f);
        EXPECT_NEAR(expected.z, actual.z, 1e-5f);
        EXPECT_NEAR(expected.w, actual.w, 1e-5f);
    }

    RecordingGfxDevice m_Device;
    ShaderPassContext m_Context;
};

// Uses the same three scores as the first block case, so light 1 is both the fading pixel light
// and the first vertex light. Two setups then run on one context, which shows that the second
// clears what the first left behind.
TEST_F(ForwardLightDeviceTest, BasePassWritesVertexLightsWithFadesAndTheMainLight)
{
    LightSetFixture lights({{kLightPoint, 0, 0.9f}, {kLightPoint, 0, 0.5f}, {kLightPoint, 0, 0.45f}});
    // The fixture owns these records and they are not const themselves, so writing through the
    // cast is allowed.
    for (CulledLight& light : lights.set.lights)
        const_cast<SharedLightData*>(light.lightData)->m_VertexLight.color = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    VisibleNode node;
    ForwardLightSettings settings;
    settings.pixelLightCount = 2;
    dynamic_array<uint8_t> buffer;
    const int32_t offset =
        BuildObjectLightBlock(buffer, lights.candidates.data(), 3, lights.set, node, settings);
    const ObjectLightBlock& block = BlockAt(buffer, offset);
    ASSERT_EQ(2, block.vertexLightCount);
    // Left over on purpose: the second setup, with a directional main light, has to clear it.
    m_Context.keywords.Enable(GetShaderKeywordIndex("POINT"));
    SetupForwardBaseLights(m_Device, block, m_Context);
    // The vertex light gets what the pixel light gives up: 1 - 0.111, about 0.889, so that
    // together they add up to the full light.
    const float fade = 1.0f - block.lastPixelLightFade;
    ExpectVector(Vector4f(fade, fade, fade, fade), Vector("orvex_LightColor0"));
    ExpectVector(Vector4f(1.0f, 1.0f, 1.0f, 1.0f), Vector("orvex_LightColor1"));
    ExpectVector(Vector4f(0.0f, 0.0f, 0.0f, 0.0f), Vector("orvex_LightColor2"));
    // Lights 1 and 2 stand at x = 3 and x = 4. The two free slots hold position 0, and below they
    // get an attenuation of 1 together with a black colour.
    ExpectVector(Vector4f(3.0f, 4.0f, 0.0f, 0.0f), Vector("orvex_4LightPosX0"));
    ExpectVector(Vector4f(0.0f, 0.0f, 1.0f, 1.0f), Vector("orvex_4LightAtten0"));
    EXPECT_TRUE(m_Context.keywords.IsEnabled(GetShaderKeywordIndex("VERTEXLIGHT_ON")));
    // No main light: no light colour.
    ExpectVector(Vector4f(0.0f, 0.0f, 0.0f, 0.0f), Vector("_LightColor0"));

    // A main light and no vertex lights: its direction and colour, the
    // vertex light keyword cleared.
    SharedLightData sun;
    sun.m_Type = kLightDirectional;
    sun.m_Direction = Vector3f(0.0f, 0.0f, 1.0f);
    sun.m_VertexLight.color = Vector4f(0.5f, 0.5f, 0.5f, 1.0f);
    CulledLight main;
    main.lightData = &sun;
    // A block on its own has no pointers stored behind it, so both counts must stay 0, as the
    // braces set them.
    ObjectLightBlock plain{};
    plain.mainLight = &main;
    plain.lastPixelLightFade = plain.lastVertexLightFade = 1.0f;
    SetupForwardBaseLights(m_Device, plain, m_Context);
    EXPECT_FALSE(m_Context.keywords.IsEnabled(GetShaderKeywordIndex("VERTEXLIGHT_ON")));
    EXPECT_TRUE(m_Context.keywords.IsEnabled(GetShaderKeywordIndex("DIRECTIONAL")));
    EXPECT_FALSE(m_Context.keywords.IsEnabled(GetShaderKeywordIndex("POINT")));
    // w = 0 marks a direction, not a position. It is the negated light direction and points
    // towards the light.
    ExpectVector(Vector4f(0.0f, 0.0f, -1.0f, 0.0f), Vector("_WorldSpaceLightPos0"));
    ExpectVector(Vector4f(0.5f, 0.5f, 0.5f, 1.0f), Vector("_LightColor0"));
}

// For a local light the vector holds the position with w = 1. The fade scales all four colour
// components, alpha included, so 1 becomes 0.5 there.
TEST_F(ForwardLightDeviceTest, AddLightPassPositionAndFadedColour)
{
    SharedLightData lamp;
    lamp.m_Type = kLightPoint;
    lamp.m_WorldPosition = Vector3f(1.0f, 2.0f, 3.0f);
    lamp.m_VertexLight.color = Vector4f(1.0f, 0.5f, 0.0f, 1.0f);
    SetupAddLightConstants(m_Device, lamp, m_Context, 0.5f);
    ExpectVector(Vector4f(1.0f, 2.0f, 3.0f, 1.0f), Vector("_WorldSpaceLightPos0"));
    ExpectVector(Vector4f(0.5f, 0.25f, 0.0f, 0.5f), Vector("_LightColor0"));
    EXPECT_TRUE(m_Context.keywords.IsEnabled(GetShaderKeywordIndex("POINT")));
}

// Ten lights, the second a spot, go through packing and upload. Packing applies the fade and
// limits the count; the upload fills the slots that are in use and resets the others.
TEST_F(ForwardLightDeviceTest, VertexLitPackingAndConstants)
{
    std::vector<LightDesc> descs;
    for (int i = 0; i < 10; ++i)
        descs.push_back(LightDesc{i == 1 ? kLightSpot : kLightPoint, 0, 1.0f});
    LightSetFixture lights(descs);
    std::vector<const CulledLight*> list;
    for (CulledLight& light : lights.set.lights)
    {
        SharedLightData& data = *const_cast<SharedLightData*>(light.lightData);
        // Range and angle come before the record is computed, since its attenuation derives from
        // them. The colour is written afterwards, so the test decides its value.
        data.m_Range = 2.0f;
        data.m_SpotAngle = 60.0f;
        ComputeVertexLightRecord(data, data.m_VertexLight);
        data.m_VertexLight.color = Vector4f(1.0f, 1.0f, 1.0f, 0.25f);
        light.fade = 0.5f;
        list.push_back(&light);
    }
    VertexLightRecord packed[kMaxVertexLitLights];
    // Ten lights go in and 8 come out, which is also the size of the array. The fade of 0.5 scales
    // the colour, while alpha becomes 1 whatever it was before.
    ASSERT_EQ(8, PackVertexLitLights(10, list.data(), packed));
    ExpectVector(Vector4f(0.5f, 0.5f, 0.5f, 1.0f), packed[7].color);

    SetupVertexLitLights(m_Device, 2, packed, m_Context.keywords);
    ExpectVector(Vector4f(2.0f, 0.0f, 1.0f, 0.0f), Vector("orvex_VertexLightParams"));
    ExpectVector(Vector4f(0.5f, 0.5f, 0.5f, 1.0f), Vector("orvex_LightColor1"));
    // A slot past the count gets a black colour and a fixed position, so nothing of an earlier
    // draw shines on.
    ExpectVector(Vector4f(0.0f, 0.0f, 0.0f, 0.0f), Vector("orvex_LightColor2"));
    ExpectVector(Vector4f(0.0f, 0.0f, 1.0f, 0.0f), Vector("orvex_LightPosition2"));
    // The view is the identity: positions stay.
    ExpectVector(Vector4f(2.0f, 0.0f, 0.0f, 1.0f), Vector("orvex_LightPosition0"));
    // A point light has -1 and 1 in place of the cone terms. The other two are 25 / r² = 6.25 and
    // r² = 4 for a range of 2.
    ExpectVector(Vector4f(-1.0f, 1.0f, 25.0f / 4.0f, 4.0f), Vector("orvex_LightAtten0"));
    // For an angle of 60 degrees the cone ends at 30, with cosine 0.866, and has full strength
    // within 15, with cosine 0.966. The scale between them is 1 / 0.0999, about 10.
    const float cosHalf = std::cos(30.0f * 3.14159265f / 180.0f);
    const float cosQuarter = std::cos(15.0f * 3.14159265f / 180.0f);
    ExpectVector(Vector4f(cosHalf, 1.0f / (cosQuarter - cosHalf), 25.0f / 4.0f, 4.0f),
                 Vector("orvex_LightAtten1"));
    // One spot light among the two is enough for the spot variant.
    EXPECT_TRUE(m_Context.keywords.IsEnabled(GetShaderKeywordIndex("SPOT")));
    EXPECT_FALSE(m_Context.keywords.IsEnabled(GetShaderKeywordIndex("POINT")));

    // Zero lights need no list. The colour of the first slot and the keyword of the previous call
    // must both go.
    SetupVertexLitLights(m_Device, 0, nullptr, m_Context.keywords);
    ExpectVector(Vector4f(0.0f, 0.0f, 1.0f, 0.0f), Vector("orvex_VertexLightParams"));
    ExpectVector(Vector4f(0.0f, 0.0f, 0.0f, 0.0f), Vector("orvex_LightColor0"));
    EXPECT_FALSE(m_Context.keywords.IsEnabled(GetShaderKeywordIndex("SPOT")));
}

// The light's rectangle is given in fractions of the camera's: x = 0.25 · 200 = 50, y = 0.5 · 100
// = 50, width 100 and height 25. Adding the camera's origin of 10, 20 gives 60, 70.
TEST_F(ForwardLightDeviceTest, ScissorRectOfALightAndItsRestore)
{
    const Rectf camera(10.0f, 20.0f, 200.0f, 100.0f);
    SetLightScissorRect(Vector4f(0.25f, 0.5f, 0.5f, 0.25f), camera, false, m_Device);
    EXPECT_TRUE(m_Device.IsScissorEnabled());
    EXPECT_EQ((RectInt{60, 70, 100, 25}), m_Device.GetScissorRect());
    // With the flag set the camera's origin is left out, so the rectangle starts at 50, 50.
    SetLightScissorRect(Vector4f(0.25f, 0.5f, 0.5f, 0.25f), camera, true, m_Device);
    EXPECT_EQ((RectInt{50, 50, 100, 25}), m_Device.GetScissorRect());
    RestoreScissorRect(true, RectInt{1, 2, 3, 4}, m_Device);
    EXPECT_EQ((RectInt{1, 2, 3, 4}), m_Device.GetScissorRect());
    // If the scissor was off before, only the switch is restored and the rectangle passed here
    // does not matter.
    RestoreScissorRect(false, RectInt{}, m_Device);
    EXPECT_FALSE(m_Device.IsScissorEnabled());
}
} // namespace
