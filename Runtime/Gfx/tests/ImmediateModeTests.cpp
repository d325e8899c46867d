#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/Immediate/ImmediateModeData.h"
#include "Runtime/Gfx/tests/MemoryGfxDevice.h"
#include "Testing/LogCapture.h"

namespace
{
ImmediateVertex VertexAt(MemoryGfxDevice& device, const MemoryGfxDevice::Draw& draw, uint32_t index)
{
    ImmediateVertex vertex;
    std::memcpy(&vertex, device.DrawnVertex(draw, index), sizeof(vertex));
    return vertex;
}

// Builds the device after the capabilities are set: the immediate-mode state
// reads them when it is made.
class ImmediateModeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GetGraphicsCaps().SetDefaults();
        AdvanceDynamicVBOFrame();
    }
    void TearDown() override
    {
        m_Device.reset();
        GetGraphicsCaps().SetDefaults();
    }
    MemoryGfxDevice& Device()
    {
        if (!m_Device)
            m_Device = std::make_unique<MemoryGfxDevice>();
        return *m_Device;
    }
    std::unique_ptr<MemoryGfxDevice> m_Device;
};
} // namespace

TEST_F(ImmediateModeTest, BeginTwiceKeepsTheFirstPrimitiveAndTopology)
{
    MemoryGfxDevice& device = Device();
    device.ImmediateBegin(kPrimitiveTriangles, nullptr);
    device.ImmediateVertex(1, 0, 0);
    device.ImmediateBegin(kPrimitiveLines, nullptr);
    EXPECT_EQ(device.GetImmediateModeData()->GetTopology(), kPrimitiveTriangles);
    EXPECT_EQ(device.GetImmediateModeData()->GetVertexCount(), 1u);
    device.ImmediateVertex(2, 0, 0);
    device.ImmediateVertex(3, 0, 0);
    device.ImmediateEnd();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].range.topology, kPrimitiveTriangles);
    EXPECT_EQ(device.draws[0].range.vertexCount, 3);
    EXPECT_EQ(VertexAt(device, device.draws[0], 0).position[0], 1.0f);
    EXPECT_FALSE(device.GetImmediateModeData()->IsOpen());
}

TEST_F(ImmediateModeTest, FullBatchesAreDrawnAndAShortTriangleBatchIsNot)
{
    MemoryGfxDevice& device = Device();
    device.ImmediateBegin(kPrimitiveTriangles, nullptr);
    for (int i = 0; i < 770; ++i)
        device.ImmediateVertex(float(i), 0, 0);
    device.ImmediateEnd();
    // 768 vertices = 256 triangles, then 2 vertices that make no triangle.
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].range.vertexCount, 768);
    EXPECT_EQ(device.draws[0].indexBuffer, nullptr);
    EXPECT_EQ(device.draws[0].stream.stride, 88u);
    EXPECT_EQ(VertexAt(device, device.draws[0], 767).position[0], 767.0f);
}

TEST_F(ImmediateModeTest, ALongStripContinuesWithItsLastTwoVertices)
{
    MemoryGfxDevice& device = Device();
    device.ImmediateBegin(kPrimitiveTriangleStrip, nullptr);
    for (int i = 0; i < 1000; ++i)
    {
        device.ImmediateColor(float(i), 0, 0, 1);
        device.ImmediateVertex(float(i), float(i & 1), 0);
    }
    device.ImmediateEnd();
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[0].range.vertexCount, 768);
    // 766 + 232 triangles: none lost.
    EXPECT_EQ(device.draws[1].range.vertexCount, 234);
    for (uint32_t v = 0; v < 4; ++v)
    {
        const ImmediateVertex vertex = VertexAt(device, device.draws[1], v);
        EXPECT_EQ(vertex.position[0], float(766 + v)) << v;
        EXPECT_EQ(vertex.color[0], float(766 + v)) << v;
    }
}

TEST_F(ImmediateModeTest, AttributesOfAFreshPrimitiveAndOfUnknownUnits)
{
    MemoryGfxDevice& device = Device();
    device.ImmediateColor(0.5f, 0.5f, 0.5f, 0.5f);
    device.ImmediateNormal(1, 1, 1);
    device.ImmediateBegin(kPrimitivePoints, nullptr);
    ImmediateVertex expected{};
    for (float& c : expected.color)
        c = 1.0f;
    EXPECT_EQ(std::memcmp(&device.GetImmediateModeData()->GetCurrentVertex(), &expected, sizeof(expected)),
              0);

    const ImmediateVertex before = device.GetImmediateModeData()->GetCurrentVertex();
    device.ImmediateTexCoord(4, 7, 7, 7);
    device.ImmediateTexCoord(-1, 7, 7, 7);
    EXPECT_EQ(std::memcmp(&device.GetImmediateModeData()->GetCurrentVertex(), &before, sizeof(before)), 0);
    device.ImmediateTexCoord(3, 1, 2, 3);
    EXPECT_EQ(device.GetImmediateModeData()->GetCurrentVertex().texCoords[3][2], 3.0f);
    device.ImmediateTexCoordAll(0, 0, 0);

    device.ImmediateVertex(1, 2, 3);
    device.ImmediateEnd();
    ASSERT_EQ(device.draws.size(), 1u);
    expected.position[0] = 1, expected.position[1] = 2, expected.position[2] = 3;
    const ImmediateVertex drawn = VertexAt(device, device.draws[0], 0);
    EXPECT_EQ(std::memcmp(&drawn, &expected, sizeof(expected)), 0);

    // InvalidateState resets the attributes too.
    device.ImmediateColor(0, 0, 0, 0);
    device.InvalidateState();
    EXPECT_EQ(device.GetImmediateModeData()->GetCurrentVertex().color[3], 1.0f);
}

TEST_F(ImmediateModeTest, DefaultBindingsFollowTheAttributeNumbering)
{
    struct Case
    {
        bool alternate;
        int position, normal, color, texCoord0;
    } cases[] = {{false, 0, 2, 1, 4}, {true, 12, 13, 14, 15}};
    for (const Case& c : cases)
    {
        GetGraphicsCaps().alternateVertexAttributeNumbers = c.alternate;
        MemoryGfxDevice device;
        const VertexChannelBindings& bindings = device.GetImmediateModeData()->GetDefaultBindings();
        EXPECT_EQ(bindings.sourceForTarget[c.position], 0) << c.alternate;
        EXPECT_EQ(bindings.sourceForTarget[c.normal], 1) << c.alternate;
        EXPECT_EQ(bindings.sourceForTarget[c.color], 2) << c.alternate;
        EXPECT_EQ(bindings.sourceForTarget[c.texCoord0 + 3], 6) << c.alternate;
        EXPECT_EQ(bindings.sourceMask, 0x7Fu);
    }
}

TEST_F(ImmediateModeTest, QuadsInTheOwnBufferUseTheQuadIndexBuffer)
{
    GetGraphicsCaps().alternateBuiltinLayout = false;
    MemoryGfxDevice& device = Device();
    ASSERT_FALSE(device.GetImmediateModeData()->UsesDynamicVBO());
    device.ImmediateBegin(kPrimitiveQuads, nullptr);
    for (int i = 0; i < 9; ++i)
        device.ImmediateVertex(float(i), 0, 0);
    device.ImmediateEnd();
    ASSERT_EQ(device.draws.size(), 1u);
    const MemoryGfxDevice::Draw& draw = device.draws[0];
    ASSERT_NE(draw.indexBuffer, nullptr);
    EXPECT_EQ(draw.range.topology, kPrimitiveTriangles);
    EXPECT_EQ(draw.range.indexCount, 12);
    EXPECT_EQ(draw.range.vertexCount, 9);
    EXPECT_EQ(draw.indexBuffer->size, 2304u);
    EXPECT_EQ(device.DrawnIndices(draw), (std::vector<uint16_t>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}));
    EXPECT_EQ(draw.stream.buffer->size, 67584u);
    // The last quad of the buffer too.
    const uint16_t* last = device.Indices(draw.indexBuffer, 2304 - 12);
    EXPECT_EQ(std::vector<uint16_t>(last, last + 6), (std::vector<uint16_t>{765, 766, 764, 766, 767, 764}));
}

TEST_F(ImmediateModeTest, AFailedChunkLeavesThePrimitiveClosed)
{
    MemoryGfxDevice& device = Device();
    device.failMapping = true;
    device.ImmediateBegin(kPrimitiveTriangles, nullptr);
    EXPECT_FALSE(device.GetImmediateModeData()->IsOpen());
    device.ImmediateColor(0, 1, 0, 1);
    device.ImmediateVertex(1, 1, 1);
    device.ImmediateEnd();
    EXPECT_TRUE(device.draws.empty());
    EXPECT_EQ(device.GetImmediateModeData()->GetCurrentVertex().color[0], 0.0f);
}

TEST_F(ImmediateModeTest, AnUnknownShapeIsLoggedAndDrawsNothing)
{
    MemoryGfxDevice& device = Device();
    device.ClearCalls();
    {
        LogCapture log;
        log.Expect("Unknown ImmediateShape");
        device.DrawImmediateShape(2, 0, 0, 0, 1);
    }
    ASSERT_EQ(device.Calls().size(), 1u);
    EXPECT_EQ(device.Calls()[0].name, "DrawImmediateShape");
    EXPECT_TRUE(device.draws.empty());
}

TEST_F(ImmediateModeTest, TheShapesMatchTheirDirectionTables)
{
    const float x = 1.0f, y = -2.0f, z = 0.5f, size = 2.0f;
    // The cube: four corners per face.
    const int cube[24][3] = {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1},   {-1, -1, 1},  {1, -1, 1},
                             {1, 1, 1},   {-1, 1, 1},   {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1},  {-1, 1, 1},
                             {1, -1, -1}, {1, 1, -1},   {1, 1, 1},   {1, -1, 1},   {-1, -1, -1}, {1, -1, -1},
                             {1, -1, 1},  {-1, -1, 1},  {1, 1, -1},  {-1, 1, -1},  {-1, 1, 1},   {1, 1, 1}};
    // The sphere: 20 directions by name and 12 faces of five.
    struct Direction
    {
        const char* name;
        float d[3];
    };
    const Direction directions[] = {{"T0", {0.607f, 0, 0.795f}},         {"T1", {0.188f, 0.577f, 0.795f}},
                                    {"T2", {-0.491f, 0.357f, 0.795f}},   {"T3", {-0.491f, -0.357f, 0.795f}},
                                    {"T4", {0.188f, -0.577f, 0.795f}},   {"U0", {0.982f, 0, 0.188f}},
                                    {"U1", {0.304f, 0.934f, 0.188f}},    {"U2", {-0.795f, 0.577f, 0.188f}},
                                    {"U3", {-0.795f, -0.577f, 0.188f}},  {"U4", {0.304f, -0.934f, 0.188f}},
                                    {"L0", {0.795f, 0.577f, -0.188f}},   {"L1", {-0.304f, 0.934f, -0.188f}},
                                    {"L2", {-0.982f, 0, -0.188f}},       {"L3", {-0.304f, -0.934f, -0.188f}},
                                    {"L4", {0.795f, -0.577f, -0.188f}},  {"B0", {0.491f, 0.357f, -0.795f}},
                                    {"B1", {-0.188f, 0.577f, -0.795f}},  {"B2", {-0.607f, 0, -0.795f}},
                                    {"B3", {-0.188f, -0.577f, -0.795f}}, {"B4", {0.491f, -0.357f, -0.795f}}};
    const char* faces[12][5] = {
        {"T0", "T1", "T2", "T3", "T4"}, {"T0", "U0", "L0", "U1", "T1"}, {"T1", "U1", "L1", "U2", "T2"},
        {"T2", "U2", "L2", "U3", "T3"}, {"T3", "U3", "L3", "U4", "T4"}, {"T4", "U4", "L4", "U0", "T0"},
        {"B0", "B1", "L1", "U1", "L0"}, {"B1", "B2", "L2", "U2", "L1"}, {"B2", "B3", "L3", "U3", "L2"},
        {"B3", "B4", "L4", "U4", "L3"}, {"B4", "B0", "L0", "U0", "L4"}, {"B0", "B4", "B3", "B2", "B1"}};
    auto find = [&](const char* name) -> const float*
    {
        for (const Direction& direction : directions)
            if (std::strcmp(direction.name, name) == 0)
                return direction.d;
        return nullptr;
    };
    std::vector<std::array<float, 3>> sphere;
    for (const auto& face : faces)
        for (int t = 0; t < 3; ++t)
            for (const char* corner : {face[0], face[t + 1], face[t + 2]})
            {
                const float* d = find(corner);
                const float scale = size * 1.258408f;
                sphere.push_back({x + scale * d[0], y + scale * d[1], z + scale * d[2]});
            }
    ASSERT_EQ(sphere.size(), 108u);

    MemoryGfxDevice& device = Device();
    device.ImmediateColor(0, 0, 0, 0);
    device.DrawImmediateShape(0, x, y, z, size);
    device.DrawImmediateShape(1, x, y, z, size);
    ASSERT_EQ(device.draws.size(), 2u);
    // The cube's quads become 6 triangles' worth of indices per face.
    EXPECT_EQ(device.draws[0].range.topology, kPrimitiveTriangles);
    EXPECT_EQ(device.draws[0].range.indexCount, 36);
    EXPECT_EQ(device.draws[0].range.vertexCount, 24);
    for (uint32_t v = 0; v < 24; ++v)
    {
        const ImmediateVertex vertex = VertexAt(device, device.draws[0], v);
        EXPECT_EQ(vertex.position[0], x + cube[v][0] * size) << v;
        EXPECT_EQ(vertex.position[1], y + cube[v][1] * size) << v;
        EXPECT_EQ(vertex.position[2], z + cube[v][2] * size) << v;
        EXPECT_EQ(vertex.color[0], 1.0f);
        EXPECT_EQ(vertex.normal[2], 0.0f);
    }
    EXPECT_EQ(device.draws[1].range.vertexCount, 108);
    EXPECT_EQ(device.draws[1].range.topology, kPrimitiveTriangles);
    for (uint32_t v = 0; v < 108; ++v)
    {
        const ImmediateVertex vertex = VertexAt(device, device.draws[1], v);
        EXPECT_EQ(vertex.position[0], sphere[v][0]) << v;
        EXPECT_EQ(vertex.position[1], sphere[v][1]) << v;
        EXPECT_EQ(vertex.position[2], sphere[v][2]) << v;
    }
}
