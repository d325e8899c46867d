// The depth pass on the software rasteriser: mesh renderers at known depths
// draw their shadow-caster pass into a camera depth texture from the render
// buffer manager; the texture is then sampled onto the screen and its depths
// compared at every pixel with the ones the projection gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/RenderLoops/DepthPass.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/CacheCursorWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"

namespace
{
// Mesh renderers draw their depth into a camera-sized depth texture, a second shader spreads each
// sampled depth over two colour bytes on the screen, and the test rebuilds the depth from those
// bytes. The expected value is computed on the CPU by meeting each pixel's ray with the quads'
// planes under the same projection matrix the device was given. The fixture owns the objects,
// mesh, materials and shaders, so the helpers register what they make and TearDown releases it in
// dependency order. The engine device has to be in use before the helpers run.
const std::string kVertex = "#ifdef VERTEX\nin vec4 _glesVertex;\nin vec4 _glesMultiTexCoord0;\n"
                            "uniform mat4 glstate_matrix_mvp;\nout vec2 uv;\n"
                            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = "
                            "_glesMultiTexCoord0.xy; }\n#endif\n";

// A GLSL ES 3 shader of one pass with the given state and fragment body.
ShaderFixture OnePassShader(int64_t pathID, const std::string& name, const std::string& passState,
                            const std::string& fragment)
{
    // Both stages live in one source text, split by #ifdef VERTEX and #ifdef FRAGMENT. The version
    // directive has to open the text, since GLSL ES accepts nothing but that line first; this is
    // why kVertex is appended after it.
    GpuProgramBlobDescription description;
    description.programType = 4;
    description.code =
        "#version 300 es\n" + kVertex +
        "#ifdef FRAGMENT\nprecision highp float;\nuniform highp sampler2D _MainTex;\nin vec2 uv;\n"
        "out vec4 result;\n" +
        fragment + "#endif\n";
    ShaderFixture fixture;
    fixture.pathID = pathID;
    fixture.name = name;
    // The same blob is stored twice because the script below refers to entry 0 for the vertex
    // program and entry 1 for the fragment program. Changing the order or number of entries means
    // changing those GpuProgramIndex values too.
    fixture.entries.push_back(GpuProgramBlobWriter::Write(description));
    fixture.entries.push_back(GpuProgramBlobWriter::Write(description));
    fixture.script = "Shader \"" + name +
                     "\" {\nProperties { _MainTex (\"Base\", 2D) = \"white\" {} }\nSubShader {\n Pass { " +
                     passState +
                     "\n  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                     "  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n }\n}\n}\n";
    return fixture;
}

// A quad facing the camera: centre, half extents, and its view-space z.
struct PlacedQuad
{
    // The centre is used as both world and view position, so z is negative in front of the camera,
    // which looks down -z.
    float x, y, z;
    float halfWidth, halfHeight;
};

// The quads' distances of 3, 5 and 8 have to stay between these planes, otherwise they are clipped
// and their pixels keep the cleared depth.
constexpr float kNear = 1.0f;
constexpr float kFar = 20.0f;
constexpr float kFieldOfView = 60.0f;

class DepthPassGLESTest : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        // Without a device the engine globals are left untouched, and TearDown makes the same
        // check so that it undoes just what was set up here.
        if (m_Device == nullptr)
            return;
        UseEngineDevice();
        RenderTexture::InitializeSurfaceMap();
        InitializeRenderBufferManager();
        Engine().BeginFrame();
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            Engine().EndFrame();
            RenderTexture::SetActive(nullptr);
            // Game objects go first, because their mesh filters and renderers still refer to the
            // mesh and materials destroyed after them.
            for (GameObject* object : m_Objects)
                DestroyObjectImmediate(object, 0);
            if (m_Mesh != nullptr)
                DestroyAndFreeObject(m_Mesh);
            for (Object* object : m_Assets)
                DestroyObjectImmediate(object, 0);
            CleanupRenderBufferManager();
            ProcessPendingShaderChanges();
            CleanupShaderGlobals();
            RenderTexture::CleanupSurfaceMap();
            // The engine lets go of the device last, after the cleanups above that may still need
            // it and before the base class tears its own part down.
            SetGfxDevice(nullptr);
        }
        GfxDeviceGLESTest::TearDown();
    }
    Material& MakeMaterial(const ShaderFixture& fixture)
    {
        Shader* shader = ProduceShaderFromRecord(WriteShaderRecord(fixture));
        Material* material = Material::CreateMaterial(*shader, 0);
        // The material is listed before its shader, and TearDown walks the list in order, so a
        // material is gone before the shader it was created from.
        m_Assets.push_back(material);
        m_Assets.push_back(shader);
        return *material;
    }
    // The unit quad in the xy plane around the origin, uv 0 to 1.
    Mesh& UnitQuad()
    {
        // Call this once per test: the fixture holds a single mesh pointer, and a second call
        // would overwrite it. All renderers of a test share the returned mesh.
        m_Mesh = static_cast<Mesh*>(
            AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
        const Vector3f positions[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, -0.5f, 0),
                                       Vector3f(0.5f, 0.5f, 0), Vector3f(-0.5f, 0.5f, 0)};
        const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
        m_Mesh->SetVertices(positions, 4);
        m_Mesh->SetUv(0, uvs, 4);
        // Two triangles share the diagonal from corner 0 to corner 2. Their winding has no effect
        // here, as the passes use Cull Off.
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(m_Mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));
        m_Mesh->UploadToGfxDevice();
        return *m_Mesh;
    }
    MeshRenderer& MakeRenderer(Mesh& mesh, Material& material, const PlacedQuad& quad)
    {
        GameObject& object = CreateGameObject("quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_Objects.push_back(&object);
        Transform& transform =
            *static_cast<Transform*>(object.FindComponentByExactClassID(Transform::kClassID));
        transform.SetLocalPosition(Vector3f(quad.x, quad.y, quad.z));
        // The mesh is one unit wide, so the scale is the full extent: a half width of 3 gives a
        // scale of 6 and corners at x = -3 and 3 around the centre.
        transform.SetLocalScale(Vector3f(2.0f * quad.halfWidth, 2.0f * quad.halfHeight, 1.0f));
        static_cast<MeshFilter*>(object.FindComponentByExactClassID(MeshFilter::kClassID))
            ->SetSharedMesh(&mesh);
        auto& renderer =
            *static_cast<MeshRenderer*>(object.FindComponentByExactClassID(MeshRenderer::kClassID));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material.GetInstanceID(), 0);
        // This has to follow the position and scale changes, because the test reads the renderer's
        // transform info straight afterwards to fill its visible node.
        renderer.UpdateTransformInfo();
        return renderer;
    }

    std::vector<GameObject*> m_Objects;
    std::vector<Object*> m_Assets;
    Mesh* m_Mesh = nullptr;
};

// The window depth of a view-space z under the projection (depth range 0-1).
float WindowDepth(const Matrix4x4f& projection, float viewZ)
{
    // x and y can be 0 because, under this symmetric perspective, clip z and w depend on view z
    // alone; a quad facing the camera therefore has one depth all over. For z = -5 with planes 1
    // and 20, clip z is 65/19 and w is 5, giving 0.684 in the -1 to 1 range and 0.842 as window
    // depth.
    const Vector4f clip = projection.MultiplyVector4(Vector4f(0.0f, 0.0f, viewZ, 1.0f));
    return clip.z / clip.w * 0.5f + 0.5f;
}
} // namespace

TEST_F(DepthPassGLESTest, DepthTextureHoldsTheProjectedDepthsAtEveryPixel)
{
    if (!m_ES3)
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    Material& caster = MakeMaterial(OnePassShader(
        1, "Test/DepthCaster", "Tags { \"LightMode\"=\"ShadowCaster\" } ZWrite On ZTest LEqual Cull Off",
        "void main() { result = vec4(1.0, 0.0, 1.0, 1.0); }\n"));
    // The depth in red (whole 255ths) and green (the rest, in 255ths).
    Material& reader = MakeMaterial(OnePassShader(
        2, "Test/DepthRead", "ZTest Always ZWrite Off Cull Off",
        "void main() { float d = texture(_MainTex, uv).r * 255.0; result = vec4(floor(d) / 255.0, fract(d), 0.0, "
        "1.0); }\n"));
    ASSERT_NE(nullptr, caster.GetShader()->GetRuntimeShader());
    int passIndex = -1;
    // Checked up front so that a shader without a usable caster pass fails here, not later as a
    // wrong depth at every covered pixel.
    ASSERT_NE(nullptr, caster.GetShader()->GetShadowCasterPassToUse(0, passIndex));

    // A wide far quad leaving a cleared border, a nearer one to the upper left
    // and the nearest to the lower right, each partly over the ones behind.
    const PlacedQuad quads[] = {
        {0.0f, 0.0f, -8.0f, 3.0f, 1.5f},
        {-1.0f, 0.5f, -5.0f, 1.0f, 1.0f},
        {0.8f, -0.5f, -3.0f, 0.5f, 0.5f},
    };
    Mesh& mesh = UnitQuad();
    dynamic_array<VisibleNode> nodes;
    // Far to near in the list: the pass sorts them.
    for (const PlacedQuad& quad : quads)
    {
        MeshRenderer& renderer = MakeRenderer(mesh, caster, quad);
        VisibleNode node;
        node.transformInfo = renderer.GetTransformInfo();
        // The expected depths are computed from quad.z, so the world matrix has to carry exactly
        // that translation. An exact comparison works, since the value is only passed through.
        EXPECT_EQ(quad.z, node.transformInfo.worldMatrix.Get(2, 3));
        node.renderer = &renderer;
        nodes.push_back(node);
    }

    // The depth texture as the camera takes it.
    RenderTexture* depth =
        GetRenderBufferManager().GetTempBuffer(kScreenSize, kScreenSize, 2, kRTFormatDepth, 0, 1, 1);
    ASSERT_NE(nullptr, depth);
    depth->SetName("Camera DepthTexture");
    depth->SetFilterMode(0);
    ASSERT_TRUE(depth->Create());
    // The target becomes active before the viewport and clear, which apply to whatever is bound.
    // The clear depth of 1 is what the border pixels must read back.
    RenderTexture::SetActive(depth);
    Engine().SetViewport(RectInt{0, 0, kScreenSize, kScreenSize});
    Engine().Clear(kGfxClearAll, ColorRGBA(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    Matrix4x4f projection;
    projection.SetPerspective(kFieldOfView, 1.0f, kNear, kFar);
    Engine().SetProjectionMatrix(projection);
    ShaderPassContext context;
    RenderDepthPassForNodes(nodes, nullptr, false, context);

    // Sampled onto the screen.
    RenderTexture::SetActive(nullptr);
    // If the blit drew nothing, red and green would stay 0 and decode as depth 0, far below the
    // nearest expected value of about 0.702, so the comparison would fail.
    Engine().Clear(kGfxClearAll, ColorRGBA(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    BlitMaterial(depth, nullptr, &reader, 0, true, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    std::vector<uint8_t> pixels(size_t(kScreenSize) * kScreenSize * 4);
    ASSERT_TRUE(Engine().CaptureScreenshot(0, 0, kScreenSize, kScreenSize, pixels.data()));

    int probed[4] = {};
    for (int y = 0; y < kScreenSize; ++y)
    {
        for (int x = 0; x < kScreenSize; ++x)
        {
            // The pixel centre's ray, met with each quad's plane; the nearest
            // quad hit gives the depth, none the cleared 1. Centres close to
            // an edge are left out.
            const float ndcX = (x + 0.5f) / kScreenSize * 2.0f - 1.0f;
            const float ndcY = (y + 0.5f) / kScreenSize * 2.0f - 1.0f;
            float expected = 1.0f;
            // Index 3 stands for the cleared border; 0 to 2 are the quads. It selects the counter
            // in probed.
            int hit = 3;
            bool nearEdge = false;
            for (int i = 0; i < 3; ++i)
            {
                const PlacedQuad& quad = quads[i];
                // Dividing by the projection's diagonal turns the screen position into a point on
                // the quad's plane, taken relative to its centre. For ndcX = -0.5 and the quad at
                // z = -5, x is -0.5 * 5 / 1.732 = -1.443; less the centre at -1 this is -0.443, so
                // dx is -0.557 and the point lies inside horizontally.
                const float px = ndcX * -quad.z / projection.Get(0, 0) - quad.x;
                const float py = ndcY * -quad.z / projection.Get(1, 1) - quad.y;
                const float dx = std::fabs(px) - quad.halfWidth;
                const float dy = std::fabs(py) - quad.halfHeight;
                // Each edge counts as an endless line, and edges hidden behind a nearer quad count
                // too. This skips more pixels than strictly needed but leaves no doubtful coverage
                // among those compared.
                if (std::fabs(dx) < 0.05f || std::fabs(dy) < 0.05f)
                    nearEdge = true;
                if (dx < 0.0f && dy < 0.0f)
                {
                    const float d = WindowDepth(projection, quad.z);
                    // Keeping the smaller depth mirrors the LEqual depth test, so the result does
                    // not depend on the order of the quads.
                    if (d < expected)
                    {
                        expected = d;
                        hit = i;
                    }
                }
            }
            if (nearEdge)
                continue;
            const uint8_t* pixel = &pixels[(size_t(y) * kScreenSize + x) * 4];
            // This reverses the reader shader's split. A depth of 0.8421 times 255 is 214.74,
            // stored as red 214 and green 188; (214 + 188 / 255) / 255 gives 0.8421 again. One
            // green step is about 0.000015, well under the tolerance, whereas red alone would be
            // too coarse.
            const float read = (pixel[0] + pixel[1] / 255.0f) / 255.0f;
            EXPECT_NEAR(expected, read, 2e-4f) << x << ", " << y << " (quad " << hit << ")";
            ++probed[hit];
        }
    }
    // Every quad and the cleared border were probed.
    for (int count : probed)
        EXPECT_GT(count, 2);
    GetRenderBufferManager().ReleaseTempBuffer(depth);
}
