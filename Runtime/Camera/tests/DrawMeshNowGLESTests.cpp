// DrawMeshNow on the software rasteriser: a unit quad drawn with a program
// that reads positions (clip space) and vertex colours. The quad has no
// colours, so the device's default white stream feeds them.
#include <gtest/gtest.h>

#include "Runtime/Camera/ImmediateMeshDrawing.h"
#include "Runtime/Gfx/GLES/tests/ScreenTestSupportGLES.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"

TEST(DrawMeshNowGLESTests, UnitQuadCoversTheMiddleHalfOfTheScreen)
{
    constexpr int kSize = 32;
    ScreenGLES screen(kSize);
    ASSERT_TRUE(screen.Create());
    Mesh* mesh = static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister));
    const Vector3f positions[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, -0.5f, 0), Vector3f(0.5f, 0.5f, 0),
                                   Vector3f(-0.5f, 0.5f, 0)};
    mesh->SetVertices(positions, 4);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));

    GfxDeviceGLES& device = screen.Device();
    device.BeginFrame();
    screen.Clear();
    DrawMeshNow(screen.Bindings(), *mesh, Matrix4x4f::identity, 0);
    const std::vector<uint8_t> pixels = screen.Pixels();
    device.EndFrame();
    DestroyAndFreeObject(mesh);

    // Pixel i's centre lies at (i + 0.5) / 16 - 1 in clip space: pixels 8 to
    // 23 lie inside [-0.5, 0.5] on both axes.
    auto covered = [](int i) { return i >= kSize / 4 && i < 3 * kSize / 4; };
    for (int y : {0, 7, 8, 16, 23, 24, 31})
    {
        for (int x : {0, 7, 8, 16, 23, 24, 31})
        {
            const uint8_t* pixel = &pixels[(size_t(y) * kSize + x) * 4];
            const uint8_t expected = covered(x) && covered(y) ? 255 : 0;
            EXPECT_EQ(pixel[0], expected) << x << ", " << y;
            EXPECT_EQ(pixel[1], expected) << x << ", " << y;
            EXPECT_EQ(pixel[2], expected) << x << ", " << y;
        }
    }
}
