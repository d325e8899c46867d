/*
 * Draws through the GLES device and checks both the number of GL draw calls and the pixels read
 * back. The fixture creates a screen, turns call tracing on and owns the meshes that the tests
 * make. Each test clears the screen first and the call counts second, submits, compares the count
 * and then reads the pixels before the next clear. One test compares batched quads with the same
 * quads drawn one by one; the other checks an immediate strip that needs two draws.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Camera/BatchedSubmission.h"
#include "Runtime/Gfx/Batching/Batching.h"
#include "Runtime/Gfx/GLES/tests/ScreenTestSupportGLES.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"

namespace
{
// The count is taken over these six entry points together, so the tests do not depend on which of
// them the device chooses.
constexpr int kEntries[] = {kGL_DrawArrays,
                            kGL_DrawElements,
                            kGL_DrawArraysInstanced,
                            kGL_DrawElementsInstanced,
                            kGL_DrawElementsBaseVertex,
                            kGL_DrawElementsInstancedBaseVertex};

// The mesh is borrowed; the fixture keeps it until TearDown.
struct QuadRenderer : DrawItemRenderer
{
    Mesh* mesh = nullptr;
    Mesh* GetCachedMesh() const override { return mesh; }
};

class BatchingGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Screen.Create());
        m_Screen.Device().callLayer().SetTracing(true);
        AdvanceDynamicVBOFrame();
    }
    // Runs before the members are destroyed, so the meshes go while the screen and its device
    // still exist.
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            DestroyAndFreeObject(mesh);
    }
    uint32_t GLDraws()
    {
        uint32_t count = 0;
        for (int entry : kEntries)
            count += m_Screen.Device().callLayer().callCount(entry);
        return count;
    }
    // A quad of two triangles over [x0, x1] x [y0, y1] in one colour.
    Mesh& Quad(float x0, float y0, float x1, float y1, ColorRGBA32 color)
    {
        Mesh* mesh = static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister));
        m_Meshes.push_back(mesh);
        const Vector3f positions[4] = {Vector3f(x0, y0, 0), Vector3f(x1, y0, 0), Vector3f(x1, y1, 0),
                                       Vector3f(x0, y1, 0)};
        const ColorRGBA32 colors[4] = {color, color, color, color};
        mesh->SetVertices(positions, 4);
        mesh->SetColors32(colors, 4);
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit);
        return *mesh;
    }

    ScreenGLES m_Screen{32};
    std::vector<Mesh*> m_Meshes;
};
} // namespace

// The same picture is made twice: from quads whose vertices already hold the final positions, and
// from unit quads that the batch must move by their world matrices.
TEST_F(BatchingGLESTest, TenQuadsBatchedReadBackLikeTenDraws)
{
    constexpr int kQuads = 10;
    QuadRenderer unit[kQuads], baked[kQuads];
    std::vector<DrawItem> batchedItems(kQuads), bakedItems(kQuads);
    for (int i = 0; i < kQuads; ++i)
    {
        // At i = 9 the colour is (225, 75, 175), so no component overflows its byte and every quad
        // has a colour of its own.
        const ColorRGBA32 color(uint8_t(25 * i), uint8_t(255 - 20 * i), uint8_t(40 + 15 * i), 255);
        // The steps of 0.18 and 0.15 are smaller than the quad size of 0.3, so neighbours overlap
        // and a changed drawing order would show in the pixels. The last quad ends at (0.92,
        // 0.75), still on screen.
        const float scale = 0.3f, x = -1.0f + 0.18f * float(i), y = -0.9f + 0.15f * float(i);
        unit[i].mesh = &Quad(0, 0, 1, 1, color);
        baked[i].mesh = &Quad(x, y, scale + x, scale + y, color);
        Matrix4x4f& world = batchedItems[i].worldMatrix;
        world.SetIdentity();
        // Elements 0 and 5 scale x and y, 12 and 13 move them: corner (1, 1) goes to (scale + x,
        // scale + y), the corner given to the baked quad.
        world[0] = world[5] = scale;
        world[12] = x;
        world[13] = y;
        batchedItems[i].renderer = &unit[i];
        bakedItems[i].renderer = &baked[i];
    }
    GfxDeviceGLES& device = m_Screen.Device();
    device.BeginFrame();

    m_Screen.Clear();
    device.callLayer().ClearCallCounts();
    SubmitBatchedDraws(DrawRun{bakedItems.data(), kQuads, false}, m_Screen.Bindings(), false);
    EXPECT_EQ(GLDraws(), uint32_t(kQuads));
    const std::vector<uint8_t> oneByOne = m_Screen.Pixels();

    m_Screen.Clear();
    device.callLayer().ClearCallCounts();
    SubmitBatchedDraws(DrawRun{batchedItems.data(), kQuads, true}, m_Screen.Bindings(), false);
    EXPECT_EQ(GLDraws(), 1u);
    const std::vector<uint8_t> batched = m_Screen.Pixels();
    device.EndFrame();

    EXPECT_EQ(batched, oneByOne);
    // Something of every quad is on screen.
    int coloured = 0;
    // Each pixel adds at most one, whatever number of its colour channels is set. This guards
    // against two equal but empty pictures.
    for (size_t p = 0; p < batched.size(); p += 4)
        coloured += batched[p] != 0 || batched[p + 1] != 0 || batched[p + 2] != 0;
    EXPECT_GT(coloured, 100);
}

TEST_F(BatchingGLESTest, ALongImmediateStripLosesNoTriangle)
{
    // Only the strip's triangles 766 and 767 cover anything, and together
    // they cover the screen: they are drawn only when the second batch
    // starts again with vertices 766 and 767.
    GfxDeviceGLES& device = m_Screen.Device();
    device.BeginFrame();
    m_Screen.Clear();
    device.callLayer().ClearCallCounts();
    device.ImmediateBegin(kPrimitiveTriangleStrip, nullptr);
    device.ImmediateColor(1, 0, 0, 1);
    for (int i = 0; i < 1000; ++i)
    {
        // Vertices up to 766 sit at (-1, -1), 767 at (-1, 1), 768 at (1, -1) and the rest at (1,
        // 1). Every other triangle of the strip repeats a corner and has no area.
        const float x = i <= 767 ? -1.0f : 1.0f;
        const float y = (i == 767 || i >= 769) ? 1.0f : -1.0f;
        device.ImmediateVertex(x, y, 0);
    }
    device.ImmediateEnd();
    // A single draw would mean that the strip was not split and the join between batches went
    // untested.
    EXPECT_EQ(GLDraws(), 2u);
    const std::vector<uint8_t> pixels = m_Screen.Pixels();
    device.EndFrame();
    for (size_t p = 0; p < pixels.size(); p += 4)
    {
        // Stops at the first wrong pixel and prints its index, rather than reporting every one.
        ASSERT_EQ(pixels[p], 255) << p / 4;
        ASSERT_EQ(pixels[p + 1], 0) << p / 4;
    }
}
