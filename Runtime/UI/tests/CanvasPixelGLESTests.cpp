// Overlay canvases drawn on the software rasteriser with the "UI/Default"
// program: a 64 x 64 screen cleared to black, quads of canvas renderers in
// screen pixels, probes read back from the screen.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/UI/Canvas/CanvasBatching.h"
#include "Runtime/UI/Canvas/CanvasRenderer.h"
#include "Runtime/UI/tests/CanvasFrameGLES.h"
#include "Runtime/UI/tests/PixelScreenGLES.h"
#include "Runtime/UI/tests/UITestSupport.h"
#include "Testing/ScopedJobQueue.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"

using namespace UI;

namespace
{
constexpr int kSize = 64;

// The screen and the job queue outlive the fixture's objects, so that the
// canvases release their buffers on the device that made them.
struct ScreenAndJobs
{
    ScreenAndJobs() : jobs(3), screen(PixelScreenGLES::Create(kSize)) {}
    ScopedJobQueue jobs;
    std::unique_ptr<PixelScreenGLES> screen;
};

struct Rgb
{
    int r, g, b;
};

class CanvasPixelGLESTest : public ScreenAndJobs, public UIFixture
{
public:
    CanvasPixelGLESTest() : UIFixture(kSize, kSize) {}
    ~CanvasPixelGLESTest() override
    {
        for (Mesh* mesh : m_Meshes)
            DestroyAndFreeObject(mesh);
        if (m_Material != nullptr)
            DestroyAndFreeObject(m_Material);
        if (m_White != nullptr)
            DestroyAndFreeObject(m_White);
        if (m_Shader != nullptr)
        {
            DestroyAndFreeObject(m_Shader);
            ProcessPendingShaderChanges();
            CleanupShaderGlobals();
        }
    }

protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, screen) << "no OpenGL ES device on the test context";
        m_Shader = ProduceShaderFromRecord(WriteShaderRecord(MakeUIDefaultShaderFixture(1)));
        ASSERT_NE(nullptr, m_Shader);
        m_Material = Material::CreateMaterial(*m_Shader, 0);
        m_White = static_cast<Texture2D*>(
            ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        ASSERT_TRUE(m_White->InitTexture(1, 1, kTexFormatRGBA32, 0, 1, -1, nullptr));
        const ColorRGBA32 white(255, 255, 255, 255);
        m_White->SetPixels32(0, &white, 1);
        m_White->Apply(false, false);
    }

    // A quad of a canvas renderer under `parent` covering screen pixels
    // [x0, x1) x [y0, y1) (the overlay canvas's origin is the screen's centre).
    CanvasRenderer& Quad(const char* name, GameObject& parent, int x0, int y0, int x1, int y1,
                         const ColorRGBAf& color)
    {
        Mesh* mesh = static_cast<Mesh*>(
            AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
        m_Meshes.push_back(mesh);
        const float h = kSize / 2.0f;
        const Vector3f positions[4] = {Vector3f(x0 - h, y0 - h, 0), Vector3f(x1 - h, y0 - h, 0),
                                       Vector3f(x1 - h, y1 - h, 0), Vector3f(x0 - h, y1 - h, 0)};
        mesh->SetVertices(positions, 4);
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));
        mesh->RecalculateBounds();
        GameObject& object = Make(name, &parent, {"CanvasRenderer"});
        CanvasRenderer& renderer =
            *DynamicCastToCanvasRenderer(object.FindComponentByExactClassID(CanvasRenderer::kClassID));
        renderer.SetMesh(mesh);
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(m_Material, 0);
        renderer.SetTexture(m_White);
        renderer.SetColor(color);
        return renderer;
    }

    // One frame of the canvas steps of the player loop, then the screen.
    std::vector<uint8_t> DrawFrame() { return DrawCanvasFrame(*screen); }
    static void ExpectPixel(const std::vector<uint8_t>& pixels, int x, int y, Rgb expected)
    {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
        EXPECT_NEAR(expected.r, p[0], 2) << "red at " << x << ", " << y;
        EXPECT_NEAR(expected.g, p[1], 2) << "green at " << x << ", " << y;
        EXPECT_NEAR(expected.b, p[2], 2) << "blue at " << x << ", " << y;
    }

    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
    Texture2D* m_White = nullptr;
    std::vector<Mesh*> m_Meshes;
};

// Red (opaque) then half green under the canvas, and before them in the
// hierarchy a nested canvas with a half blue quad over part of both.
struct Probe
{
    int x, y;
    Rgb color;
};

TEST_F(CanvasPixelGLESTest, QuadsDrawInHierarchyOrderAndAnOverridingNestedCanvasAfterItsParent)
{
    const struct
    {
        bool overrideSorting;
        std::vector<Probe> probes;
    } cases[] = {
        // Sorted on its own with order 1: after its parent.
        {true,
         {{2, 2, {0, 0, 0}},       // outside every quad
          {16, 16, {255, 0, 0}},   // red alone
          {52, 52, {0, 128, 0}},   // half green over the clear colour
          {28, 28, {128, 128, 0}}, // half green over red: green drew second
          {36, 36, {64, 64, 128}}, // half blue over both: the nested canvas drew last
          {44, 44, {0, 64, 128}},  // half blue over half green, once
          {20, 36, {255, 0, 0}}}}, // red only, left of the green quad
        // Not overriding: drawn in place, first.
        {false,
         {{16, 16, {255, 0, 0}},
          {28, 28, {128, 128, 0}},
          {36, 36, {128, 128, 0}},  // red covers the blue, green over it
          {44, 44, {0, 128, 64}}}}, // half green over half blue
    };
    for (const auto& c : cases)
    {
        Canvas& canvas = MakeCanvas("Canvas");
        GameObject& nested = Make("Nested", &canvas.GetGameObject(), {"Canvas"});
        Canvas& nestedCanvas = CanvasOf(nested);
        nestedCanvas.SetOverrideSorting(c.overrideSorting);
        nestedCanvas.SetSortingOrder(1);
        Quad("Blue", nested, 32, 32, 48, 48, ColorRGBAf(0, 0, 1, 0.5f));
        Quad("Red", canvas.GetGameObject(), 8, 8, 40, 40, ColorRGBAf(1, 0, 0, 1));
        Quad("Green", canvas.GetGameObject(), 24, 24, 56, 56, ColorRGBAf(0, 1, 0, 0.5f));

        const std::vector<uint8_t> pixels = DrawFrame();

        SCOPED_TRACE(c.overrideSorting ? "overriding" : "in place");
        for (const Probe& probe : c.probes)
            ExpectPixel(pixels, probe.x, probe.y, probe.color);
        Destroy(canvas.GetGameObject());
    }
}

TEST_F(CanvasPixelGLESTest, ACanvasGroupAlphaOfAHalfHalvesTheQuadsAlpha)
{
    Canvas& canvas = MakeCanvas("Canvas");
    GameObject& group = Make("Group", &canvas.GetGameObject(), {"CanvasGroup"});
    GroupOf(group).SetAlpha(0.5f);
    Quad("Faded", group, 8, 8, 24, 24, ColorRGBAf(1, 0, 0, 1));
    Quad("Plain", canvas.GetGameObject(), 40, 8, 56, 24, ColorRGBAf(1, 0, 0, 1));
    Quad("FadedHalf", group, 8, 40, 24, 56, ColorRGBAf(1, 0, 0, 0.5f));

    const std::vector<uint8_t> pixels = DrawFrame();

    ExpectPixel(pixels, 16, 16, {128, 0, 0});
    ExpectPixel(pixels, 48, 16, {255, 0, 0});
    ExpectPixel(pixels, 16, 48, {64, 0, 0});
}
} // namespace
