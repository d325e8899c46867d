/*
 * Checks immediate drawing of meshes and of procedural geometry against a recording device. Each
 * test makes a draw call and then reads what reached the device: index ranges, call counts, call
 * arguments, matrices or statistics. Refused draws must log their message and leave no draw call
 * behind. Tests that change device state first clear the recorded calls, so that the counts cover
 * the draw alone.
 */
#include <gtest/gtest.h>

#include "Runtime/Camera/ImmediateMeshDrawing.h"
#include "Runtime/Gfx/VertexData/MeshVertexFormat.h"
#include "Runtime/Camera/tests/MeshDrawingTestSupport.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceStats.h"
#include "Testing/LogCapture.h"

namespace
{
class ImmediateMeshDrawingTest : public MeshDrawingTest
{
protected:
    // The pass reads position and first texture coordinate, both of which the mesh draws take from
    // the mesh's vertex data.
    ImmediateMeshDrawingTest()
    {
        m_Pass.Bind(kShaderChannelVertex, 0);
        m_Pass.Bind(kShaderChannelTexCoord0, 1);
    }
    // A quad whose two triangles are sub-meshes 0 and 1.
    Mesh& TwoSubMeshQuad()
    {
        Mesh& mesh = Quad();
        mesh.SetSubMeshCount(2, false);
        const uint16_t first[3] = {0, 1, 2};
        const uint16_t second[3] = {0, 2, 3};
        EXPECT_TRUE(mesh.SetIndices(first, 3, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));
        EXPECT_TRUE(mesh.SetIndices(second, 3, 1, kPrimitiveTriangles, Mesh::kIndices16Bit));
        // Uploaded after both index lists are set, so that the device buffers match the new
        // sub-mesh ranges.
        mesh.UploadToGfxDevice();
        return mesh;
    }
    VertexChannelBindings m_Pass;
};
} // namespace

TEST_F(ImmediateMeshDrawingTest, SubMeshPastTheLastDrawsTheLast)
{
    Mesh& mesh = TwoSubMeshQuad();
    const int last = mesh.GetSubMeshCount() - 1;
    const DrawBuffersRange expected = GetSubMeshDrawBuffersRange(mesh.GetSubMesh(last));
    // Index 9 on a mesh with two sub-meshes is clamped to 1, so the range is that of the second
    // triangle, with 3 indices.
    DrawMeshNow(m_Pass, mesh, Matrix4x4f::identity, 9);
    ASSERT_EQ(m_Device.ranges.size(), 1u);
    EXPECT_EQ(m_Device.ranges[0].firstIndexByte, expected.firstIndexByte);
    EXPECT_EQ(m_Device.ranges[0].indexCount, 3);

    // -1 draws every sub-mesh in order.
    m_Device.ranges.clear();
    DrawMeshNow(m_Pass, mesh, Matrix4x4f::identity, -1);
    ASSERT_EQ(m_Device.ranges.size(), 2u);
    EXPECT_LT(m_Device.ranges[0].firstIndexByte, m_Device.ranges[1].firstIndexByte);
}

TEST_F(ImmediateMeshDrawingTest, DrawMeshNowRestoresMatricesAndKeepsTheViewWithoutACamera)
{
    Mesh& mesh = Quad();
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -5));
    m_Device.SetViewMatrix(view);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1, 2, 3));
    // Drops the SetViewMatrix call made above by the test, otherwise the count below would be 2.
    m_Device.ClearCalls();
    DrawMeshNow(m_Pass, mesh, world, 0);
    EXPECT_EQ(LastCall("SetWorldMatrixAndType").a, 1);
    EXPECT_EQ(m_Device.Count("DrawBuffers"), 1);
    // Only the restore sets the view.
    EXPECT_EQ(m_Device.Count("SetViewMatrix"), 1);
    EXPECT_EQ(m_Device.GetViewMatrix(), view);
    EXPECT_EQ(m_Device.GetWorldMatrix(), Matrix4x4f::identity);
}

// Two instances need the capability and are refused with a message. One instance is an ordinary
// draw and goes through even with instancing off.
TEST_F(ImmediateMeshDrawingTest, InstancedProceduralDrawsNeedInstancing)
{
    GetGraphicsCaps().instancedDraws = false;
    {
        LogCapture capture;
        capture.Expect("Can't do instanced Graphics.DrawProcedural");
        DrawProcedural(kPrimitiveTriangles, 3, 2);
    }
    EXPECT_EQ(m_Device.Count("DrawNullGeometry"), 0);

    // Read before the draw, so that the check measures the increase and doesn't depend on earlier
    // draws.
    const int drawCalls = m_Device.GetFrameStats().m_DrawCounters[GfxDeviceStats::kDrawCalls];
    DrawProcedural(kPrimitiveTriangles, 3, 1);
    EXPECT_EQ(m_Device.Count("DrawNullGeometry"), 1);
    EXPECT_EQ(LastCall("DrawNullGeometry").b, 3);
    EXPECT_EQ(m_Device.GetFrameStats().m_DrawCounters[GfxDeviceStats::kDrawCalls], drawCalls + 1);
}

// An indirect draw needs instancing, indirect support and a non-zero buffer. Each of the first
// three rows lacks just one of them.
TEST_F(ImmediateMeshDrawingTest, IndirectProceduralDrawsCheckSupportAndBuffer)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const struct
    {
        bool instancing;
        bool indirect;
        int buffer;
        const char* message;
    } cases[] = {
        {false, true, 5, "Can't do indirect Graphics.DrawProcedural"},
        {true, false, 5, "Can't do indirect Graphics.DrawProcedural"},
        {true, true, 0, "Graphics.DrawProcedural with invalid buffer"},
        {true, true, 5, nullptr},
    };
    for (const auto& c : cases)
    {
        caps.instancedDraws = c.instancing;
        caps.gles.hasDrawIndirect = c.indirect;
        caps.isGLES = true;
        m_Device.ClearCalls();
        LogCapture capture;
        if (c.message != nullptr)
            capture.Expect(c.message);
        DrawProceduralIndirect(kPrimitiveTriangles, c.buffer, 16);
        EXPECT_EQ(m_Device.Count("DrawNullGeometryIndirect"), c.message == nullptr ? 1 : 0);
    }
    // Calls are cleared for each row, so this reads the draw of the last row. The row that
    // succeeds must therefore stay last.
    EXPECT_EQ(LastCall("DrawNullGeometryIndirect").b, 5);
    EXPECT_EQ(LastCall("DrawNullGeometryIndirect").c, 16);
}

TEST_F(ImmediateMeshDrawingTest, DynamicDrawUsesTheMeshBuffers)
{
    Mesh& mesh = Quad();
    DrawMeshDynamic(m_Pass, mesh, kShaderChannelMaskVertex | kShaderChannelMaskTexCoord0);
    ASSERT_EQ(m_Device.ranges.size(), 1u);
    // Six indices are the quad's two triangles, drawn in one range.
    EXPECT_EQ(m_Device.ranges[0].indexCount, 6);
}
