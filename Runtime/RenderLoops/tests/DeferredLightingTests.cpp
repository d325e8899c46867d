/*
 * Runs the deferred light pass, and the helpers it rests on, against a recording device instead of
 * a real one. The pass tests build light records by hand, draw them through a shared fixture and
 * compare the device's text log with the expected states and draws, in order. The shadow tests
 * replace the hand-made records with a real camera cull and look at the shadow jobs that come out
 * of it. Other tests cover the layer stencil table, lighting modes, the generated volume meshes
 * and a destroyed cookie. Light manager, graphics caps, quality settings and global pass context
 * are process-wide state, so tests set up what they depend on before drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/RenderLoops/DeferredLighting.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Lighting/Light/ForwardLights.h"
#include "Runtime/Lighting/Light/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Lighting/Shadows/ShadowMapJob.h"
#include "Runtime/Meshes/Mesh/BuiltinMeshes.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Testing/ObjectModel/ObjectTransferBytes.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
// A recording device that keeps the contents of the states it hands out and
// logs, in order, every state set and every draw of the light pass.
class StateLogDevice : public RecordingGfxDevice
{
public:
    // The handle given out is simply the address of the stored copy, so SetBlendState can cast it
    // back and read the settings the pass asked for.
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override
    {
        blends.push_back(state);
        return reinterpret_cast<DeviceBlendState*>(&blends.back());
    }
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override
    {
        depths.push_back(state);
        return reinterpret_cast<DeviceDepthState*>(&depths.back());
    }
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override
    {
        // Counts requests without merging equal ones, so a caller that asks again for a state it
        // already has shows up as a higher count.
        ++stencilCreates;
        stencils.push_back(state);
        return reinterpret_cast<DeviceStencilState*>(&stencils.back());
    }
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override
    {
        rasters.push_back(state);
        return reinterpret_cast<DeviceRasterState*>(&rasters.back());
    }
    void SetBlendState(const DeviceBlendState* state) override
    {
        const GfxBlendState* s = reinterpret_cast<const GfxBlendState*>(state);
        // A handle this device did not create is logged as mask 99 rather than dropped. Depth,
        // raster and stencil handles that are not its own leave no line.
        log.push_back("blend mask=" + std::to_string(IsOurs(blends, s) ? s->renderTargetWriteMask : 99));
    }
    void SetDepthState(const DeviceDepthState* state) override
    {
        const GfxDepthState* s = reinterpret_cast<const GfxDepthState*>(state);
        if (IsOurs(depths, s))
            log.push_back("depth func=" + std::to_string(s->depthFunc) +
                          " write=" + std::to_string(s->depthWrite));
    }
    void SetRasterState(const DeviceRasterState* state) override
    {
        const GfxRasterState* s = reinterpret_cast<const GfxRasterState*>(state);
        if (IsOurs(rasters, s))
            log.push_back("cull=" + std::to_string(s->cullMode));
    }
    // Disabled states get a line of their own shape, so the prefix "stencil read" matches enabled
    // states alone. The three operation digits follow one another without separators, in the order
    // pass, fail, depth fail: "ops=005" means that just the depth-fail operation is set, to 5.
    void SetStencilState(const DeviceStencilState* state, int ref) override
    {
        const GfxStencilState* s = reinterpret_cast<const GfxStencilState*>(state);
        if (!IsOurs(stencils, s))
            return;
        if (!s->stencilEnable)
        {
            log.push_back("stencil off ref=" + std::to_string(ref));
            return;
        }
        log.push_back(
            "stencil read=" + std::to_string(s->readMask) + " write=" + std::to_string(s->writeMask) +
            " func=" + std::to_string(s->stencilFuncFront) + "/" + std::to_string(s->stencilFuncBack) +
            " ops=" + std::to_string(s->stencilPassOpFront) + std::to_string(s->stencilFailOpFront) +
            std::to_string(s->stencilZFailOpFront) + " ref=" + std::to_string(ref));
    }
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout&) override
    {
        // A made-up non-null handle. DrawBuffers below ignores its declaration argument, so
        // nothing here reads through it.
        return reinterpret_cast<VertexDeclaration*>(uintptr_t(16));
    }
    // Logs the summed index count, which is how the tests tell the volumes apart: 60 for the
    // icosahedron, 960 for the icosphere, 18 for the pyramid. The world matrix is read at the
    // moment of the draw, because the next draw may replace it.
    void DrawBuffers(IndexBuffer*, const VertexStreamSource*, int, const DrawBuffersRange* ranges,
                     int rangeCount, VertexDeclaration*, const VertexChannelBindings& channels) override
    {
        int indices = 0;
        for (int i = 0; i < rangeCount; ++i)
            indices += ranges[i].indexCount;
        log.push_back("mesh indices=" + std::to_string(indices));
        meshWorlds.push_back(GetWorldMatrix());
        meshBindings.push_back(channels);
    }
    void ImmediateBegin(GfxPrimitiveType topology, const VertexChannelBindings* bindings) override
    {
        RecordingGfxDevice::ImmediateBegin(topology, bindings);
        // Starts afresh, so after a pass the corners are those of the last quad drawn.
        quadCorners.clear();
    }
    void ImmediateVertex(float x, float y, float z) override
    {
        RecordingGfxDevice::ImmediateVertex(x, y, z);
        quadCorners.push_back(Vector3f(x, y, z));
    }
    void ImmediateEnd() override
    {
        RecordingGfxDevice::ImmediateEnd();
        // Logged at the end, which places the quad in the log after the states that were set for
        // it.
        log.push_back("quad");
    }

    // Runs on from construction, so a test that counts a single pass sets it to zero first.
    int stencilCreates = 0;
    std::vector<std::string> log;
    // Grows by one for each mesh draw and is not cleared by the fixture's Draw, so indices into it
    // count from the first draw of the test.
    std::vector<Matrix4x4f> meshWorlds;
    std::vector<VertexChannelBindings> meshBindings;
    std::vector<Vector3f> quadCorners;

private:
    // Compares addresses and does not read through `state`, so a null or foreign handle is just
    // not found.
    template <class T> static bool IsOurs(const std::deque<T>& list, const T* state)
    {
        for (const T& entry : list)
            if (&entry == state)
                return true;
        return false;
    }
    // Deques, because adding at the end of a deque leaves existing elements where they are. In a
    // vector, growth would move them and the handles already given out would dangle.
    std::deque<GfxBlendState> blends;
    std::deque<GfxDepthState> depths;
    std::deque<GfxStencilState> stencils;
    std::deque<GfxRasterState> rasters;
};

// Two passes with token programs: the tests judge the device states and draws around the shader,
// not what it computes.
const char* const kLightShader =
    "Shader \"Hidden/TestDeferredShading\" { SubShader { "
    "Pass { Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } } "
    "Pass { Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } } "
    "} }";

// Matches whole lines, so every number in `text` has to agree.
bool Contains(const std::vector<std::string>& log, const std::string& text)
{
    for (const std::string& line : log)
        if (line == text)
            return true;
    return false;
}

bool ContainsPrefix(const std::vector<std::string>& log, const std::string& prefix)
{
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // starts-with test.
    for (const std::string& line : log)
        if (line.rfind(prefix, 0) == 0)
            return true;
    return false;
}

// Owns the device, the material and a camera made on demand. Each test gets its own set, while the
// globals are reset both before and after it.
class DeferredLightingTest : public CameraFixture
{
protected:
    DeferredLightingTest() : m_Scoped(&m_Device)
    {
        GetGraphicsCaps().SetDefaults();
        // The light manager outlives a test, so lights left in it would otherwise take part in
        // this one.
        GetLightManager().Clear();
        m_Material = Material::CreateMaterialFromShaderText(kLightShader, 0);
    }
    ~DeferredLightingTest() override
    {
        // The meshes' buffers belong to this test's device: let them go with it
        // (the next load generates them again).
        ReleaseGeneratedBuiltinMeshes();
        GetLightManager().Clear();
        // The shader is reached through the material, so its pointer has to be fetched before the
        // material is destroyed.
        Shader* shader = m_Material->GetShader();
        DestroyAndFreeObject(m_Material);
        DestroyAndFreeObject(shader);
        Material::CleanupClass();
        GetGraphicsCaps().SetDefaults();
    }

    // A camera at the origin looking down +z, and its loop.
    RenderLoop& Loop()
    {
        // Made on first use, so tests that do not draw through this loop get no camera from here;
        // later calls reuse the same one.
        if (m_Camera == nullptr)
        {
            m_Camera = &Make();
            m_Camera->SetNear(0.3f);
            m_Camera->SetFar(100.0f);
        }
        RenderLoop* loop = m_Camera->GetRenderLoop();
        EXPECT_NE(nullptr, loop);
        loop->PrepareFrame(0, false);
        return *loop;
    }

    // The world-to-light matrix is a plain translation by the negated position: a light at (0, 0,
    // 10) takes the world point (0, 0, 10) to its own origin. A range or mask changed afterwards
    // needs no matrix update.
    static SharedLightData PointLight(Vector3f position, float range)
    {
        SharedLightData data;
        data.m_Type = kLightPoint;
        data.m_WorldPosition = position;
        data.m_Range = range;
        data.m_WorldToLight.SetTranslate(Vector3f(-position.x, -position.y, -position.z));
        return data;
    }
    // The result points at `data`, which must therefore outlive it; the tests keep their light
    // data in locals for that reason. The clip-plane flags are not worked out here, so a test sets
    // them itself.
    static CulledLight Active(const SharedLightData& data,
                              Vector4f screenRect = Vector4f(0.25f, 0.25f, 0.2f, 0.2f))
    {
        CulledLight light;
        light.lightData = &data;
        // Copied now, so a test has to change the mask in the light data before calling this.
        light.cullingMask = data.m_CullingMask;
        // The rectangle is x, y, width, height: the default covers 0.25 to 0.45 on both axes.
        light.screenRect = screenRect;
        return light;
    }

    // Draws the lights (in list order, the main light last) and returns the
    // device's log of the light pass.
    const std::vector<std::string>& Draw(const std::vector<CulledLight>& lights, bool mainLight = false,
                                         const LayerStencilTable& table = LayerStencilTable())
    {
        CulledLightSet active;
        for (const CulledLight& light : lights)
            active.lights.push_back(light);
        CullResults results;
        // Index 0 makes the first light of the list the main one; -1 means that there is none.
        results.mainLightIndex = mainLight ? 0 : -1;
        VisibleLightList list;
        // With no shadow cull data and an empty receiver box the lights get no shadow jobs, so the
        // log holds the light pass alone.
        PrepareVisibleLightList(list, active, results, nullptr, AABB());
        // Cleared after the list is prepared, so whatever the preparation sets does not reach the
        // tests' log.
        m_Device.log.clear();
        RenderTexture* gbuffer[4] = {nullptr, nullptr, nullptr, nullptr};
        RenderDeferredLights(Loop(), m_Material, list, nullptr, gbuffer, Vector4f(0.5f, 0.25f, 0.75f, 1.0f),
                             table, false);
        // The list owns its entries and has to be released once the pass is over.
        ReleaseVisibleLightList(list);
        // A reference to the device's own log, not a copy: a second Draw in the same test would
        // change what the first one returned.
        return m_Device.log;
    }

    // Has to stay declared ahead of m_Scoped, which takes its address. Members are built in
    // declaration order and destroyed in reverse, so the device exists before the scope and
    // outlasts it.
    StateLogDevice m_Device;
    ScopedGfxDevice m_Scoped;
    Material* m_Material = nullptr;
    Camera* m_Camera = nullptr;
};

// True when `expected` appears in `log` in this order (other lines between).
bool InOrder(const std::vector<std::string>& log, const std::vector<std::string>& expected)
{
    // Each log line can satisfy one expected entry at most, so an entry listed twice must be
    // logged twice. Taking the earliest match is enough, since that leaves the longest rest of the
    // log for the entries to come.
    size_t next = 0;
    for (const std::string& line : log)
        if (next < expected.size() && line == expected[next])
            ++next;
    return next == expected.size();
}
} // namespace

// ---- Layer stencil table

TEST(LayerStencilTableTest, FirstFourExcludedLayersGetBitsThreeToZero)
{
    struct Case
    {
        // A set bit stands for a layer that some light excludes, the opposite sense of a light's
        // culling mask.
        uint32_t mask;
        std::vector<std::pair<int, int>> bits; // layer, bit
        // Counts the excluded layers including those that got no bit, so the last case expects 6
        // although four bits were given out.
        int count;
    } cases[] = {
        {0u, {{0, -1}, {31, -1}}, 0},
        {(1u << 4) | (1u << 9), {{4, 3}, {9, 2}, {0, -1}}, 2},
        // Layers past the fourth excluded layer get no bit.
        {(1u << 1) | (1u << 2) | (1u << 8) | (1u << 20) | (1u << 30) | (1u << 31),
         {{1, 3}, {2, 2}, {8, 1}, {20, 0}, {30, -1}, {31, -1}},
         6},
    };
    for (const Case& c : cases)
    {
        LayerStencilTable table;
        BuildLayerStencilTable(table, c.mask);
        EXPECT_EQ(c.mask, table.layerMask);
        EXPECT_EQ(c.count, table.layerCount);
        // Bits go out from 3 downwards in rising layer order, with -1 for none. For layers 4 and
        // 9, layer 4 takes bit 3 and layer 9 takes bit 2.
        for (auto [layer, bit] : c.bits)
            EXPECT_EQ(bit, table.stencilBits[layer]) << std::hex << c.mask << " layer " << layer;
    }
}

TEST(LayerStencilTableTest, ExcludedStencilBitsOfACullingMask)
{
    LayerStencilTable table;
    // Layers 1, 2, 8 and 20 take bits 3, 2, 1 and 0. Layer 30 is the fifth and goes without.
    BuildLayerStencilTable(table, (1u << 1) | (1u << 2) | (1u << 8) | (1u << 20) | (1u << 30));
    EXPECT_EQ(0u, GetLightExcludedStencilBits(0xFFFFFFFFu, table));
    // Layer 2 has bit 2; layer 30 has no bit.
    EXPECT_EQ(4u, GetLightExcludedStencilBits(~((1u << 2) | (1u << 30)), table));
    // A layer without a bit cannot be told apart in the stencil, so excluding it adds nothing to
    // the result.
    EXPECT_EQ(0u, GetLightExcludedStencilBits(~(1u << 30), table));
    // A culling mask of 0 excludes every layer, which gathers the four bits there are: 8 + 4 + 2 +
    // 1 = 15.
    EXPECT_EQ(8u | 4u | 2u | 1u, GetLightExcludedStencilBits(0u, table));
    // Layers outside the table's mask never add bits.
    EXPECT_EQ(0u, GetLightExcludedStencilBits(~(1u << 5), table));
}

TEST(LayerStencilTableTest, LayersExcludedByTheLightsOfTheScene)
{
    // This test does not use the fixture, so it empties the global manager itself.
    GetLightManager().Clear();
    EXPECT_EQ(0u, GetLayersExcludedByLights());
    SharedLightData all, noLayer5, nothing;
    noLayer5.m_CullingMask = ~(1u << 5);
    nothing.m_CullingMask = 0; // lights nothing: ignored
    ListElement allNode, noLayer5Node, nothingNode;
    allNode.lightData = &all;
    noLayer5Node.lightData = &noLayer5;
    nothingNode.lightData = &nothing;
    GetLightManager().AddLight(allNode);
    GetLightManager().AddLight(nothingNode);
    // If the light with mask 0 counted, it would exclude all 32 layers and use up the four stencil
    // bits for nothing.
    EXPECT_EQ(0u, GetLayersExcludedByLights());
    GetLightManager().AddLight(noLayer5Node);
    EXPECT_EQ(1u << 5, GetLayersExcludedByLights());
    // The nodes and their light data are locals while the manager is global, so it is emptied
    // before they go out of scope.
    GetLightManager().Clear();
}

TEST(LightingModeTest, FromTheLightsBakeSettings)
{
    // The first two rows differ in the baked flag alone: without it a point light stays in mode 0
    // whatever its lightmapping value. Once baked, lightmapping 1 gives mode 1, while 2 and 0 both
    // give mode 2. An area light is in mode 2 even when not baked.
    struct Case
    {
        int type;
        bool baked;
        int lightmapping;
        int mode;
    } cases[] = {{kLightPoint, false, 1, 0},
                 {kLightPoint, true, 1, 1},
                 {kLightSpot, true, 2, 2},
                 {kLightArea, false, 0, 2},
                 {kLightDirectional, true, 0, 2}};
    for (const Case& c : cases)
    {
        SharedLightData data;
        data.m_Type = c.type;
        data.m_ActuallyLightmapped = c.baked;
        data.m_Lightmapping = c.lightmapping;
        EXPECT_EQ(c.mode, GetLightLightingMode(data)) << c.type << " " << c.baked << " " << c.lightmapping;
    }
}

// ---- Light-volume meshes

TEST(BuiltinMeshesTest, LightVolumesEncloseTheirShapes)
{
    for (const char* name : {"icosahedron.fbx", "icosphere.fbx"})
    {
        // Built as a separate registered object instead of through the builtin mesh cache, so the
        // test has to destroy it.
        Mesh* mesh = static_cast<Mesh*>(
            AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
        ASSERT_TRUE(GenerateBuiltinMeshGeometry(*mesh, name));
        std::vector<Vector3f> positions(static_cast<size_t>(mesh->GetVertexCount()));
        mesh->GetVertices(positions.data());
        dynamic_array<uint32_t> indices;
        mesh->GetIndices(0, indices);
        // 60 indices are 20 triangles; 960 are 320, which is 20 * 16.
        EXPECT_EQ(std::string(name) == "icosahedron.fbx" ? 60u : 960u, indices.size()) << name;
        // Every face lies outside the unit sphere and faces away from it.
        for (size_t i = 0; i + 2 < indices.size(); i += 3)
        {
            const Vector3f& a = positions[indices[i]];
            const Vector3f n = Cross(positions[indices[i + 1]] - a, positions[indices[i + 2]] - a);
            // The signed distance of the face's plane from the origin. Checking vertices would not
            // do, as a flat face between vertices outside the sphere can still cut into it. The
            // sign covers winding too: a face wound inwards gives a negative distance. With the
            // planes at 1 or beyond, a mesh scaled by a light's range encloses its whole reach.
            const float distance = Dot(n, a) / Magnitude(n);
            EXPECT_GE(distance, 1.0f) << name << " face " << i / 3;
        }
        DestroyAndFreeObject(mesh);
    }
    Mesh* pyramid = static_cast<Mesh*>(
        AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
    ASSERT_TRUE(GenerateBuiltinMeshGeometry(*pyramid, "pyramid.fbx"));
    dynamic_array<uint32_t> pyramidIndices;
    pyramid->GetIndices(0, pyramidIndices);
    // 18 indices are 6 triangles, enough for four sides and a base of two.
    EXPECT_EQ(18u, pyramidIndices.size());
    Mesh* other = static_cast<Mesh*>(
        AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
    // A name that the generator does not build is reported by false.
    EXPECT_FALSE(GenerateBuiltinMeshGeometry(*other, "Sphere.fbx"));
    DestroyAndFreeObject(pyramid);
    DestroyAndFreeObject(other);
}

// The probe-volume cube: edge 1 around the origin, each face with its own
// four corners, outward normal and the whole texture, wound like the other
// volumes (front faces away from the centre).
TEST(BuiltinMeshesTest, CubeHasUnitExtentFaceNormalsAndUVs)
{
    Mesh* cube = static_cast<Mesh*>(
        AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
    ASSERT_TRUE(GenerateBuiltinMeshGeometry(*cube, "Cube.fbx"));
    // 6 faces with 4 corners of their own. Sharing the 8 geometric corners would force one normal
    // and one texture coordinate on three faces.
    ASSERT_EQ(24u, cube->GetVertexCount());
    std::vector<Vector3f> positions(24), normals(24);
    std::vector<Vector2f> uvs(24);
    cube->GetVertices(positions.data());
    // Normals are read in place from the vertex data, where other channels may lie between them,
    // so each step advances by the stride and not by the size of a vector.
    const StrideIterator normalData =
        cube->GetStrideIterator(kShaderChannelNormal, ChannelFormat::Float32, 3);
    ASSERT_NE(nullptr, normalData.data);
    for (size_t v = 0; v < 24; ++v)
        std::memcpy(&normals[v], normalData.data + v * normalData.stride, sizeof(Vector3f));
    // Takes a pointer to the first float and writes two floats per vertex, which fills the packed
    // vector of 24 pairs.
    cube->GetUv(0, &uvs[0].x, 2);
    dynamic_array<uint32_t> indices;
    cube->GetIndices(0, indices);
    // 6 faces, 2 triangles each, 3 indices per triangle.
    ASSERT_EQ(36u, indices.size());
    const AABB& bounds = cube->GetBounds();
    EXPECT_FLOAT_EQ(0.0f, Magnitude(bounds.GetCenter()));
    EXPECT_FLOAT_EQ(0.5f, bounds.GetExtent().x);
    EXPECT_FLOAT_EQ(0.5f, bounds.GetExtent().y);
    EXPECT_FLOAT_EQ(0.5f, bounds.GetExtent().z);
    // Indexed by axis, then by direction: 0 for negative, 1 for positive. With 24 corners over 6
    // directions, each slot has to end at 4.
    int faceNormals[3][2] = {};
    for (size_t v = 0; v < 24; ++v)
    {
        // Unit, axis-aligned, and the corner lies on the face it names.
        EXPECT_FLOAT_EQ(1.0f, Magnitude(normals[v])) << v;
        // For the corner (0.5, 0.5, -0.5) a normal of (1, 0, 0) gives 0.5, but (0, 0, 1) gives
        // -0.5 and fails: the corner is not on that face.
        EXPECT_FLOAT_EQ(0.5f, Dot(positions[v], normals[v])) << v;
        for (int axis = 0; axis < 3; ++axis)
            if (std::fabs(normals[v][axis]) == 1.0f)
                ++faceNormals[axis][normals[v][axis] > 0 ? 1 : 0];
        EXPECT_TRUE(uvs[v].x == 0.0f || uvs[v].x == 1.0f) << v;
        EXPECT_TRUE(uvs[v].y == 0.0f || uvs[v].y == 1.0f) << v;
    }
    for (auto& axis : faceNormals)
        EXPECT_TRUE(axis[0] == 4 && axis[1] == 4);
    // Each face's corners take all four texture corners.
    for (size_t face = 0; face < 6; ++face)
    {
        // Weighting u by 2 and v by 1 numbers the texture corners 0, 1, 2 and 3, which add up to
        // 6. This relies on the vertices being stored face by face, four in a row.
        float sum = 0.0f;
        for (size_t corner = 0; corner < 4; ++corner)
            sum += uvs[face * 4 + corner].x * 2.0f + uvs[face * 4 + corner].y;
        EXPECT_FLOAT_EQ(6.0f, sum) << face;
    }
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
    {
        const Vector3f& a = positions[indices[i]];
        const Vector3f n = Cross(positions[indices[i + 1]] - a, positions[indices[i + 2]] - a);
        // The cross product follows the winding, so a triangle wound the wrong way points against
        // its stored normal and gives a negative value.
        EXPECT_GT(Dot(n, normals[indices[i]]), 0.0f) << "triangle " << i / 3;
    }
    DestroyAndFreeObject(cube);
}

TEST_F(DeferredLightingTest, LightVolumeMeshesAreKeptByTheirBuiltinNames)
{
    LoadLightVolumeMeshes();
    ASSERT_NE(nullptr, GetLightVolumeIcosahedron());
    ASSERT_NE(nullptr, GetLightVolumeIcosphere());
    ASSERT_NE(nullptr, GetLightVolumePyramid());
    EXPECT_STREQ("icosahedron.fbx", GetLightVolumeIcosahedron()->GetName());
    // Same pointer, not an equal copy: the light volumes are the shared builtin meshes.
    EXPECT_EQ(GetBuiltinMesh("pyramid.fbx"), GetLightVolumePyramid());
    Mesh* kept = GetLightVolumeIcosphere();
    // Loading again must keep a mesh that is still alive, or pointers held from the first load
    // would go stale.
    LoadLightVolumeMeshes();
    EXPECT_EQ(kept, GetLightVolumeIcosphere());
    // A destroyed mesh is made again on the next load.
    DestroyAndFreeObject(GetLightVolumePyramid());
    // The getter answers null after the mesh is gone instead of returning the old address.
    EXPECT_EQ(nullptr, GetLightVolumePyramid());
    LoadLightVolumeMeshes();
    EXPECT_NE(nullptr, GetLightVolumePyramid());
}

// ---- The light pass

TEST_F(DeferredLightingTest, ClosedPointVolumeIsMarkedThenLitOncePerMarkedPixel)
{
    // Reaches from z = 8 to z = 12, well between the clip planes at 0.3 and 100, with the camera
    // outside it. With neither clip flag set, the volume counts as closed.
    const SharedLightData data = PointLight(Vector3f(0, 0, 10), 2.0f);
    const std::vector<std::string>& log = Draw({Active(data)});
    // With culling off, both sides of the volume reach the marking draw. A surface at z = 10 fails
    // depth against the far side alone, so bit 4 flips once and stays set. One at z = 5 fails
    // against both sides and flips back, and one at z = 20 fails against neither. The lighting
    // draw then wants bits 7 and 4 together (128 + 16 = 144). Its write mask of 16 clears the mark
    // whatever the outcome and leaves the other bits alone, so the next light starts from an
    // unmarked stencil.
    const std::vector<std::string> expected = {
        // Marking: colour writes off, no culling, depth-fail inverts bit 4.
        "blend mask=0", "cull=0", "depth func=4 write=0",
        "stencil read=255 write=16 func=8/8 ops=005 ref=192", "mesh indices=60", "blend mask=15",
        // Lighting: only marked pixels with G-buffer data, clearing the mark.
        "stencil read=144 write=16 func=3/3 ops=111 ref=144", "cull=2", "depth func=4 write=0",
        "mesh indices=60"};
    EXPECT_TRUE(InOrder(log, expected)) << testing::PrintToString(log);
    // One draw to mark and one to light; InOrder alone would let extra draws pass.
    EXPECT_EQ(2, std::count_if(log.begin(), log.end(),
                               [](const std::string& l) { return l.rfind("mesh", 0) == 0; }));
    // The sphere sits at the light, scaled by its range.
    ASSERT_EQ(2u, m_Device.meshWorlds.size());
    // Entry 1 is the lighting draw. The diagonal carries the scale and column 3 the translation.
    EXPECT_FLOAT_EQ(2.0f, m_Device.meshWorlds[1].Get(0, 0));
    EXPECT_FLOAT_EQ(10.0f, m_Device.meshWorlds[1].Get(2, 3));
    // Position to input 0, normal to input 2.
    EXPECT_EQ(0, m_Device.meshBindings[1].sourceForTarget[0]);
    EXPECT_EQ(1, m_Device.meshBindings[1].sourceForTarget[2]);
}

TEST_F(DeferredLightingTest, CameraInsidePointLightCullsFrontFacesWithDepthGreaterAndNoMarking)
{
    // The light is 1 away from the camera with a range of 5, so the camera stands inside the
    // volume.
    SharedLightData data = PointLight(Vector3f(0, 0, 1), 5.0f);
    CulledLight light = Active(data, Vector4f(0, 0, 1, 1));
    // The near side of the volume may be clipped away, so its faces cannot be relied on to cover
    // the lit pixels. The pass draws the far side instead and keeps pixels whose surface lies in
    // front of it.
    light.intersectsNear = 1;
    const std::vector<std::string>& log = Draw({light});
    EXPECT_FALSE(ContainsPrefix(log, "stencil read=255 write=16"));
    // A tall screen rectangle draws the finer sphere.
    EXPECT_TRUE(InOrder(log, {"stencil read=128 write=255 func=3/3 ops=000 ref=128", "cull=1",
                              "depth func=5 write=0", "mesh indices=960"}))
        << testing::PrintToString(log);
    EXPECT_FALSE(Contains(log, "quad"));
}

TEST_F(DeferredLightingTest, VolumeCrossingBothClipPlanesIsDrawnAsItsScreenRectangle)
{
    // Centred at z = 50 with a range of 200, the volume runs from -150 to 250 and so passes both
    // the near plane at 0.3 and the far plane at 100. Neither set of faces is then sure to survive
    // clipping, which is why a rectangle takes the mesh's place.
    SharedLightData data = PointLight(Vector3f(0, 0, 50), 200.0f);
    CulledLight light = Active(data, Vector4f(0.1f, 0.2f, 0.5f, 0.6f));
    light.intersectsNear = 1;
    light.intersectsFar = 1;
    const std::vector<std::string>& log = Draw({light});
    EXPECT_FALSE(ContainsPrefix(log, "mesh"));
    EXPECT_FALSE(ContainsPrefix(log, "stencil read=255 write=16"));
    EXPECT_TRUE(InOrder(log, {"cull=2", "depth func=4 write=0", "quad"}));
    ASSERT_EQ(4u, m_Device.quadCorners.size());
    // The rectangle's last two values are sizes: x runs from 0.1 to 0.1 + 0.5 = 0.6 and y from 0.2
    // to 0.2 + 0.6 = 0.8. The corners go round from (x, y), along y first.
    const float expected[4][2] = {{0.1f, 0.2f}, {0.1f, 0.8f}, {0.6f, 0.8f}, {0.6f, 0.2f}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(expected[i][0], m_Device.quadCorners[static_cast<size_t>(i)].x, 1e-6f) << i;
        EXPECT_NEAR(expected[i][1], m_Device.quadCorners[static_cast<size_t>(i)].y, 1e-6f) << i;
    }
    // The flag tells the shader that a rectangle was drawn. It is still readable here because the
    // global pass context keeps its properties after the pass.
    EXPECT_FLOAT_EQ(1.0f, GlobalPassContext().properties.GetFloatAt(GlobalPassContext().properties.FindIndex(
                              kShaderPropFloat, GetLightPropertyIDs().lightAsQuad)));
}

TEST_F(DeferredLightingTest, BakedModeOneLightReadsOnlyBitSixPixels)
{
    SharedLightData data = PointLight(Vector3f(0, 0, 1), 5.0f);
    // Baked with lightmapping 1 is lighting mode 1, as LightingModeTest pins down.
    data.m_ActuallyLightmapped = true;
    data.m_Lightmapping = 1;
    CulledLight light = Active(data);
    light.intersectsNear = 1; // not marked: the plain selection shows
    const std::vector<std::string>& log = Draw({light});
    // Read mask and reference are both 192 (128 + 64), so a pixel needs bit 7 and bit 6. With
    // operations 000 the stencil is left unchanged despite the full write mask.
    EXPECT_TRUE(Contains(log, "stencil read=192 write=255 func=3/3 ops=000 ref=192"));
    EXPECT_EQ(1, std::count_if(log.begin(), log.end(),
                               [](const std::string& l) { return l.rfind("mesh", 0) == 0; }));
}

TEST_F(DeferredLightingTest, MixedLightDrawsTwoPassesWithSwappedFades)
{
    SharedLightData data = PointLight(Vector3f(0, 0, 1), 5.0f);
    data.m_ActuallyLightmapped = true;
    // Baked with lightmapping 2 is lighting mode 2, which is drawn in two passes.
    data.m_Lightmapping = 2;
    data.m_Shadows.m_Strength = 0.75f;
    CulledLight light = Active(data);
    light.intersectsNear = 1;
    const std::vector<std::string>& log = Draw({light});
    std::vector<std::string> stencils;
    for (const std::string& line : log)
        if (line.rfind("stencil read", 0) == 0)
            stencils.push_back(line);
    // The read mask of 128 hides bit 6 of the first reference, since 192 & 128 is 128. Both passes
    // therefore select the same pixels, those with bit 7 set.
    const std::vector<std::string> expected = {"stencil read=128 write=255 func=3/3 ops=000 ref=192",
                                               "stencil read=128 write=255 func=3/3 ops=000 ref=128"};
    // Comparing the whole list also fixes the number of passes at two.
    EXPECT_EQ(expected, stencils);
    // After the second pass the lightmap fade carries z and w, the shadow data not.
    const BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    const Vector4f fade = values.GetVector(static_cast<BuiltinShaderVectorParam>(44));
    const Vector4f shadow = values.GetVector(static_cast<BuiltinShaderVectorParam>(49));
    EXPECT_FLOAT_EQ(0.75f, fade.z);
    EXPECT_FLOAT_EQ(1.0f, fade.w);
    // With a shadow strength of 0.75, the remainder 1 - 0.75 is 0.25.
    EXPECT_FLOAT_EQ(0.25f, shadow.x);
    EXPECT_FLOAT_EQ(0.25f, shadow.y);
    EXPECT_FLOAT_EQ(0.0f, shadow.z);
}

TEST_F(DeferredLightingTest, ExcludedLayerBitsJoinTheReadMaskButNotTheReference)
{
    LayerStencilTable table;
    // Layer 3 takes bit 3 and layer 7 takes bit 2, whose value is 4. This light excludes layer 7
    // alone, so layer 3's bit must stay out of its masks.
    BuildLayerStencilTable(table, (1u << 3) | (1u << 7));
    SharedLightData data = PointLight(Vector3f(0, 0, 10), 2.0f);
    data.m_CullingMask = ~(1u << 7); // layer 7 has bit 2
    const std::vector<std::string>& log = Draw({Active(data)}, false, table);
    // Marking skips pixels of the excluded layer; lighting requires the bit clear.
    EXPECT_TRUE(Contains(log, "stencil read=255 write=16 func=6/6 ops=005 ref=196"));
    // The read mask is 128 + 16 + 4 = 148 while the reference stays at 144. A marked pixel of
    // layer 7 reads as 148 and fails the equality; one with bit 2 clear reads as 144 and passes.
    // In the marking draw the 4 goes into the reference instead (192 + 4 = 196), where the
    // comparison is not-equal.
    EXPECT_TRUE(Contains(log, "stencil read=148 write=16 func=3/3 ops=111 ref=144"));
}

TEST_F(DeferredLightingTest, SpotLightDrawsThePyramidScaledToItsCone)
{
    SharedLightData data;
    data.m_Type = kLightSpot;
    data.m_Range = 8.0f;
    // The cotangent is range over half-width, so at a range of 8 the cone is 8 / 2 = 4 to each
    // side. That gives the scale expected below: 4, 4, 8.
    data.m_CotanHalfSpotAngle = 2.0f;
    data.m_WorldPosition = Vector3f(1, 2, 20);
    data.m_WorldToLight.SetTranslate(Vector3f(-1, -2, -20));
    const std::vector<std::string>& log = Draw({Active(data)});
    EXPECT_TRUE(Contains(log, "mesh indices=18"));
    ASSERT_FALSE(m_Device.meshWorlds.empty());
    // The last mesh draw of the pass is the one that lights.
    const Matrix4x4f& world = m_Device.meshWorlds.back();
    EXPECT_FLOAT_EQ(4.0f, world.Get(0, 0));
    EXPECT_FLOAT_EQ(4.0f, world.Get(1, 1));
    EXPECT_FLOAT_EQ(8.0f, world.Get(2, 2));
    EXPECT_FLOAT_EQ(20.0f, world.Get(2, 3));
}

TEST_F(DeferredLightingTest, DirectionalMainLightIsDrawnLastAsAQuad)
{
    SharedLightData sun;
    sun.m_Type = kLightDirectional;
    SharedLightData point = PointLight(Vector3f(0, 0, 10), 2.0f);
    // The sun stands first in the list and is the main light, so finding it last shows that the
    // pass reorders it and does not just follow the list.
    const std::vector<std::string>& log = Draw({Active(sun, Vector4f(0, 0, 1, 1)), Active(point)}, true);
    ASSERT_FALSE(log.empty());
    // Both start at 0, so if no quad were logged the strict comparison below would fail.
    size_t lastMesh = 0, lastQuad = 0;
    for (size_t i = 0; i < log.size(); ++i)
    {
        if (log[i].rfind("mesh", 0) == 0)
            lastMesh = i;
        if (log[i] == "quad")
            lastQuad = i;
    }
    EXPECT_GT(lastQuad, lastMesh);
    // A single quad: the point light goes through its mesh.
    EXPECT_EQ(1, std::count(log.begin(), log.end(), std::string("quad")));
    // The pass ends with the stencil test off.
    EXPECT_EQ("stencil off ref=0", log.back());
}

TEST_F(DeferredLightingTest, WithoutMaterialOrMeshesNothingIsDrawn)
{
    SharedLightData data = PointLight(Vector3f(0, 0, 10), 2.0f);
    CulledLightSet active;
    active.lights.push_back(Active(data));
    CullResults results;
    VisibleLightList list;
    PrepareVisibleLightList(list, active, results, nullptr, AABB());
    // The count covers the ordinary lights; a main light is held apart from them.
    EXPECT_EQ(1, list.count);
    EXPECT_FALSE(list.hasMainLight);
    m_Device.log.clear();
    RenderTexture* gbuffer[4] = {};
    RenderDeferredLights(Loop(), nullptr, list, nullptr, gbuffer, Vector4f(), LayerStencilTable(), false);
    // Without a material the pass returns before it sets a state that would be logged, not just
    // before it draws.
    EXPECT_TRUE(m_Device.log.empty());
    ReleaseVisibleLightList(list);
    // Releasing also clears the pointer, so the list does not go on naming freed entries.
    EXPECT_EQ(nullptr, list.entries);
}

TEST_F(DeferredLightingTest, ShadowJobWithoutShadowTextureLightsWithoutShadows)
{
    SharedLightData data = PointLight(Vector3f(0, 0, 10), 2.0f);
    data.m_Shadows.m_Type = 2;
    CulledLight light = Active(data);
    light.hasShadowCasters = true;
    CulledLightSet active;
    active.lights.push_back(light);
    CullResults results;
    VisibleLightList list;
    // An empty receiver box gives no job.
    PrepareVisibleLightList(list, active, results, nullptr, AABB());
    EXPECT_EQ(nullptr, list.entries[0].shadowJob);
    ReleaseVisibleLightList(list);
    // A job that renders no shadow map leaves the shadow map property alone.
    VisibleLightEntry entry;
    // The entry points into `active`, which has to stay unchanged while the entry is in use.
    entry.light = &active.lights[0];
    // Nor does a light whose casters were never culled.
    EXPECT_EQ(nullptr, PrepareShadowMapJob(active.lights[0], AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1))));
    // Made by hand, since the calls above refuse to build a job for this light. No list owns it,
    // so the test releases it at the end.
    entry.shadowJob = ORVEX_NEW(ShadowMapJobHeader, kMemTempJobAlloc)();
    entry.shadowJob->activeLight = &active.lights[0];
    RenderLoop& loop = Loop();
    // This test calls the routine for a single light directly, so it loads the volume meshes
    // itself.
    LoadLightVolumeMeshes();
    SavedDeviceMatrices saved;
    RenderDeferredLight(loop, *m_Material, entry, 2, nullptr, nullptr, nullptr, saved, Vector4f(),
                        LayerStencilTable(), true, GlobalPassContext());
    // The cube keyword follows from the job being there, even though no map was rendered.
    EXPECT_TRUE(GlobalPassContext().keywords.IsEnabled(GetShaderKeywordIndex("SHADOWS_CUBE")));
    // The cube's distances are compared against the light's position and range.
    EXPECT_EQ(Vector4f(0.0f, 0.0f, 10.0f, 0.5f),
              m_Device.GetBuiltinParamValues().GetVector(static_cast<BuiltinShaderVectorParam>(42)));
    const Vector4f offsets =
        m_Device.GetBuiltinParamValues().GetVector(static_cast<BuiltinShaderVectorParam>(45));
    EXPECT_EQ(0.0f, offsets.x);
    EXPECT_EQ(0.0f, offsets.y);
    // The light is still drawn; a missing shadow map must not make it disappear.
    EXPECT_TRUE(ContainsPrefix(m_Device.log, "mesh"));
    ReleaseShadowMapJob(entry.shadowJob);
}

namespace
{
// The deferred light pass over a real cull: a camera at the origin looking
// down +z, a unit cube caster 10 in front of it, hard shadows out to 50 on
// a device that can render every shadow-map format.
class DeferredLightShadowsTest : public DeferredLightingTest
{
protected:
    // The base constructor has already set the caps to their defaults, so the changes here come on
    // top, and the base destructor resets them again.
    DeferredLightShadowsTest()
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        std::fill(std::begin(caps.renderTextureFormatSupport), std::end(caps.renderTextureFormatSupport),
                  true);
        caps.videoMemoryMB = 480.0f;
        caps.maxTextureSize = 8192;
        caps.maxCubemapSize = 8192;
        caps.hasShadowSamplers = true;
        caps.cubemapRenderTextures = true;
        // Kept so that the destructor can put it back; it may be null.
        m_SavedQuality = GetQualitySettingsIfExists();
        m_Quality = static_cast<QualitySettings*>(
            ProduceObject(QualitySettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Quality->Reset();
        SetGameManagerInSlot(kQualitySettingsSlot, m_Quality);
        // A reference into the settings object, so the two assignments below change the current
        // level itself and not a copy.
        QualitySetting& level =
            m_Quality->GetQualitySettings()[static_cast<size_t>(m_Quality->GetCurrentIndex())];
        level.shadows = 2;
        level.shadowDistance = 50.0f;

        m_Cube = static_cast<Mesh*>(
            AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
        Vector3f corners[8];
        // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. For example, i =
        // 5 gives (0.5, -0.5, 0.5).
        for (int i = 0; i < 8; ++i)
            corners[i] = Vector3f(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
        m_Cube->SetVertices(corners, 8);
        // Has to follow SetVertices, as the caster bounds checked below come from these bounds.
        // The mesh gets no indices: the test looks at culling, not at drawn triangles.
        m_Cube->RecalculateBounds();
        // The null pointer ends the list of component names.
        GameObject& caster = CreateGameObject("Caster", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_Objects.push_back(&caster);
        caster.GetTransform().SetPosition(kCasterPosition);
        static_cast<MeshFilter*>(caster.FindComponentByExactClassID(MeshFilter::kClassID))
            ->SetSharedMesh(m_Cube);
    }
    ~DeferredLightShadowsTest() override
    {
        // Order matters: the caster's filter refers to the cube, so the objects go before the
        // mesh. The saved settings return to the slot before this fixture's own are destroyed, so
        // the slot does not name a dead object.
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object, 0);
        DestroyAndFreeObject(m_Cube);
        SetGameManagerInSlot(kQualitySettingsSlot, m_SavedQuality);
        DestroyObjectImmediate(m_Quality, 0);
    }
    // Makes a shadowed light and records its object for clean-up. The range is fixed at 8, which
    // the positions in the test cases rely on.
    Light& MakeLight(int type, const Vector3f& position, const Quaternionf& rotation)
    {
        GameObject& object = CreateGameObject("Light", "Transform", "Light", nullptr);
        m_Objects.push_back(&object);
        object.GetTransform().SetPosition(position);
        object.GetTransform().SetRotation(rotation);
        Light& light = *static_cast<Light*>(object.FindComponentDerivedFrom(Light::kClassID));
        SharedLightData& data = light.GetWritableLightData();
        data.m_Type = type;
        data.m_Range = 8.0f;
        data.m_Shadows.m_Type = 1;
        // Runs after the transform and the data fields are set, so that it works from their final
        // values.
        light.Precalc();
        return light;
    }

    static inline const Vector3f kCasterPosition{0.0f, 0.0f, 10.0f};
    QualitySettings* m_Quality = nullptr;
    QualitySettings* m_SavedQuality = nullptr;
    Mesh* m_Cube = nullptr;
    // Objects the destructor will destroy. A test that destroys one earlier has to take it out of
    // here first.
    std::vector<GameObject*> m_Objects;
};
} // namespace

// Neither light nor caster culling marks a light's record as having casters:
// the light pass asks the caster culling itself, so a shadowed light whose
// culling found the cube gets a shadow job over it, and one that found no
// caster gets none.
TEST_F(DeferredLightShadowsTest, ShadowedLightsOfARealCullGetAShadowJobOverTheirCasters)
{
    // A quarter turn about x takes +z to -y, so the directional light shines straight down. The
    // point light at height 3 is 2.5 above the cube's top, within its range of 8. The last light
    // is about 23.3 from the cube's centre, far beyond that range.
    struct Case
    {
        const char* name;
        int type;
        Vector3f position;
        Quaternionf rotation;
        bool castsOnCube;
    } cases[] = {
        // Straight down onto the cube; the main light.
        {"directional", kLightDirectional, Vector3f(0, 10, 10),
         AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.5707964f), true},
        {"point", kLightPoint, Vector3f(0, 3, 10), Quaternionf(), true},
        // In view, but its range ends before the cube.
        {"point out of reach", kLightPoint, Vector3f(12, 0, 30), Quaternionf(), false},
    };
    // Not taken from Loop(), because this test needs the deferred path and runs the cull itself.
    Camera& camera = Make();
    camera.SetNear(0.3f);
    camera.SetFar(100.0f);
    camera.SetRenderingPath(Camera::kRenderPathDeferred);
    for (const Case& c : cases)
    {
        Light& light = MakeLight(c.type, c.position, c.rotation);
        CullResults results;
        camera.Cull(results);
        ASSERT_TRUE(results.isValid) << c.name;
        // Shows that the light of the previous case is gone, and that the out-of-reach light is in
        // view and misses a job for want of a caster, not because it was culled.
        ASSERT_EQ(1u, results.activeLights.lights.size()) << c.name;
        const bool main = c.type == kLightDirectional;
        EXPECT_EQ(main ? 0 : -1, results.mainLightIndex) << c.name;

        VisibleLightList list;
        // Centred on the caster and 4 to each side. An empty box would give no job for any light
        // and so would hide what is tested.
        PrepareVisibleLightList(list, results.activeLights, results, results.shadowCullData,
                                AABB(kCasterPosition, Vector3f(4.0f, 4.0f, 4.0f)));
        EXPECT_EQ(main, list.hasMainLight) << c.name;
        EXPECT_EQ(main ? 0 : 1, list.count) << c.name;
        // The main light's job is stored apart from the entries, and the count is checked before
        // entry 0 is read.
        ShadowMapJobHeader* job = main              ? list.mainLight.shadowJob
                                  : list.count == 1 ? list.entries[0].shadowJob
                                                    : nullptr;
        EXPECT_EQ(c.castsOnCube, job != nullptr) << c.name;
        if (job != nullptr)
        {
            // The job's setup may still be running, so its nodes and bounds can be read only after
            // this wait.
            SyncFence(job->setupFence);
            EXPECT_EQ(1u, job->nodes.nodes.size()) << c.name;
            EXPECT_EQ(c.type, job->light.type) << c.name;
            // The cube's bounds of -0.5 to 0.5, moved by the caster's position of 10 along z.
            EXPECT_EQ(Vector3f(-0.5f, -0.5f, 9.5f), job->casterBounds.m_Min) << c.name;
            EXPECT_EQ(Vector3f(0.5f, 0.5f, 10.5f), job->casterBounds.m_Max) << c.name;
        }
        // Released while the light still exists, since the entries refer to its data.
        ReleaseVisibleLightList(list);

        GameObject* object = &light.GetGameObject();
        // Taken out before it is destroyed; otherwise the fixture's destructor would destroy it a
        // second time. Destroying it here leaves the next cull with its own light alone.
        std::erase(m_Objects, object);
        DestroyObjectImmediate(object, 0);
    }
}

TEST_F(DeferredLightingTest, EachStateIsAskedOfTheDeviceOncePerPass)
{
    const SharedLightData a = PointLight(Vector3f(0, 0, 10), 2.0f);
    const SharedLightData b = PointLight(Vector3f(3, 0, 12), 2.0f);
    // Leaves out states made before the draw, so the count belongs to this pass.
    m_Device.stencilCreates = 0;
    const std::vector<std::string>& log = Draw({Active(a), Active(b)});
    // Disabled, marking and lighting: three states for two lights.
    EXPECT_EQ(3, m_Device.stencilCreates);
    EXPECT_EQ(2, std::count(log.begin(), log.end(),
                            std::string("stencil read=255 write=16 func=8/8 ops=005 ref=192")));
    EXPECT_EQ(2, std::count(log.begin(), log.end(),
                            std::string("stencil read=144 write=16 func=3/3 ops=111 ref=144")));
    // Without HDR the light buffer is multiplied in: (destination colour, zero).
    EXPECT_EQ(2.0f, m_Material->GetFloat(GetLightPropertyIDs().srcBlend));
    EXPECT_EQ(0.0f, m_Material->GetFloat(GetLightPropertyIDs().dstBlend));
}

TEST_F(DeferredLightingTest, DestroyedSpotCookieIsLeftOutOfTheForwardAndDeferredPassesAndTheWrite)
{
    GameObject& object = CreateGameObject("Spot", "Transform", "Light", nullptr);
    // Index 0 is the Transform and index 1 the Light, in the order the names were given.
    Light& light = *static_cast<Light*>(&object.GetComponentAtIndex(1));
    Texture2D* cookie =
        static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    ASSERT_TRUE(cookie->InitTexture(64, 64, kTexFormatRGBA32, 0, 1, -1, nullptr));
    SharedLightData& data = light.GetWritableLightData();
    data.m_Type = kLightSpot;
    data.m_Cookie = cookie;
    data.CheckConsistency();
    data.Precalc();

    // What a spot light without a cookie is drawn with, in each loop.
    SharedLightData bare;
    bare.m_Type = kLightSpot;
    Texture* const deferredFallback = SetLightCookieTexture(bare, *m_Material);
    const int32_t textureProperty = GetLightTexture0PropertyID();
    ASSERT_GE(textureProperty, 0);
    // Uses a fresh context each time, so a texture from an earlier call cannot be taken for this
    // one's. The offset is looked up first, because fetching the entry directly would add one if
    // it were missing; -1 means that no texture was written.
    auto forwardTexture = [&](const SharedLightData& lightData)
    {
        ShaderPassContext context;
        SetLightColorAndTexture(m_Device, lightData, context, 1.0f);
        const int offset = context.properties.FindTextureOffset(textureProperty);
        return offset >= 0 ? context.properties.GetOrAddTextureEntry(textureProperty).textureID : -1;
    };
    const int32_t forwardFallback = forwardTexture(bare);
    ASSERT_TRUE(light.GetSharedLightData()->HasCookie());
    EXPECT_EQ(cookie, SetLightCookieTexture(*light.GetSharedLightData(), *m_Material));
    EXPECT_NE(forwardFallback, forwardTexture(*light.GetSharedLightData()));

    // The light is not told; its data still holds the reference, which now has to resolve to no
    // cookie.
    DestroyObjectImmediate(cookie, 0);
    const SharedLightData& after = *light.GetSharedLightData();
    EXPECT_FALSE(after.HasCookie());
    EXPECT_EQ(deferredFallback, SetLightCookieTexture(after, *m_Material));
    EXPECT_EQ(forwardFallback, forwardTexture(after));
    // The write keeps the reference as stored; reading it back finds nothing.
    const std::vector<uint8_t> bytes = WriteObjectTransfer(light);
    GameObject& copyObject = CreateGameObject("Copy", "Transform", "Light", nullptr);
    Light& copy = *static_cast<Light*>(&copyObject.GetComponentAtIndex(1));
    // The read has to consume exactly what was written, so a reference to a destroyed object must
    // not change the layout.
    EXPECT_EQ(bytes.size(), ReadObjectTransfer(copy, bytes));
    EXPECT_FALSE(copy.GetSharedLightData()->HasCookie());
    DestroyObjectImmediate(&copyObject, 0);
    DestroyObjectImmediate(&object, 0);
}
