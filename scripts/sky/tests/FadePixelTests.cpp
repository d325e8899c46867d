// Renderer objects faded by the fade effect, drawn by an orthographic camera
// on the software rasteriser over a cleared 32 x 32 target and read back.

#include "scripts/Lines/tests/LinePixelRig.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Mono/Scripting/ScriptingWrappers.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Mesh.h"
#include "managed/OrvexEngine/Renderer.h"
#include "scripts/sky/FadeTweenEffect.h"
#include "scripts/sky/tests/SkyTestScene.h"

#include <cmath>
#include <vector>

namespace
{
using OrvexEngine::Color;
using OrvexEngine::Vector3;
using zembla::Ref;

// Side of the square target in pixels. With an orthographic size of 1 the view is 2 units wide, so
// one unit covers 16 pixels.
constexpr int kFrame = 32;

// Blended over what is drawn: the material colour, alpha included.
constexpr char kTintShaderText[] =
    "Shader \"Tests/Tint\" {\nProperties { _Color (\"Main Color\", Color) = (1,1,1,1) }\n"
    "SubShader {\n Pass {\n  Cull Off\n  ZWrite Off\n  Blend SrcAlpha OneMinusSrcAlpha\n"
    "  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
    "  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n }\n}\n}\n";
// One source text serves both stages: the VERTEX and FRAGMENT defines select the part that
// compiles, so the same code is written into both program entries below.
constexpr char kTintProgramCode[] =
    "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
    "#ifdef FRAGMENT\nprecision mediump float;\nuniform lowp vec4 _Color;\nout vec4 color;\n"
    "void main() { color = _Color; }\n#endif\n";

// Adds coloured quads to the line rig's camera, target and read-back. What the helpers create
// outside the scene (meshes, material copies, the shared material, its shader) is kept in the
// fields so that TearDown can destroy it.
class FadePixelTest : public line_test::LinePixelTest
{
protected:
    void TearDown() override
    {
        // The assets go while the device is still there.
        for (OrvexEngine::Object* asset : m_Assets)
            OrvexEngine::Object::DestroyImmediate(asset);
        m_Assets.clear();
        // Both pointers are still null when the test skips before TintMaterial runs, because
        // TearDown runs after a skip too. The material goes before the shader it was created from.
        if (m_Material != nullptr)
            DestroyObjectImmediate(m_Material, 0);
        if (m_Shader != nullptr)
            DestroyObjectImmediate(m_Shader, 0);
        sky_test::ForgetInstances();
        LinePixelTest::TearDown();
        sky_test::FinalizeCurves();
    }

    // Creates the shader and a native material on it, and returns the managed wrapper because the
    // quads are set up through the managed API. The native pointers stay in the fields for
    // TearDown, so a second call in one test would lose the first pair.
    OrvexEngine::Material* TintMaterial()
    {
        ShaderFixture fixture;
        fixture.pathID = 2;
        fixture.name = "Tests/Tint";
        fixture.script = kTintShaderText;
        // The position in this list is the GpuProgramIndex in the shader text: 0 for the vertex
        // program, 1 for the fragment program.
        fixture.entries = {WriteGlslEs3ProgramBlob(kTintProgramCode),
                           WriteGlslEs3ProgramBlob(kTintProgramCode)};
        fixture.baked = true;
        m_Shader = ProduceShaderFromRecord(WriteShaderRecord(fixture));
        m_Material = ::Material::CreateMaterial(*m_Shader, 0);
        return reinterpret_cast<OrvexEngine::Material*>(ScriptingWrapperFor(m_Material));
    }

    // A square of side 0.5 around the point, facing the camera, in its own
    // colour (the renderer's own material).
    OrvexEngine::GameObject* Quad(OrvexEngine::GameObject* parent, Vector3 centre,
                                  OrvexEngine::Material* shared, Color colour)
    {
        OrvexEngine::GameObject* object = World().NewObject("Quad", parent);
        object->get_transform()->set_position(centre);
        const Ref<OrvexEngine::Mesh> mesh = zembla::New<OrvexEngine::Mesh>();
        auto vertices = zembla::Array<Vector3>::New(4);
        (*vertices)[0] = Vector3(-0.25f, -0.25f, 0.0f);
        (*vertices)[1] = Vector3(0.25f, -0.25f, 0.0f);
        (*vertices)[2] = Vector3(0.25f, 0.25f, 0.0f);
        (*vertices)[3] = Vector3(-0.25f, 0.25f, 0.0f);
        mesh->set_vertices(vertices);
        auto triangles = zembla::Array<int32_t>::New(6);
        // Two triangles share the diagonal from corner 0 to corner 2. Their winding does not
        // matter, since the shader has Cull Off.
        const int32_t indices[] = {0, 1, 2, 0, 2, 3};
        for (int32_t i = 0; i < 6; ++i)
            (*triangles)[i] = indices[i];
        mesh->set_triangles(triangles);
        object->AddComponent<OrvexEngine::MeshFilter>()->set_sharedMesh(mesh);
        OrvexEngine::MeshRenderer* renderer = object->AddComponent<OrvexEngine::MeshRenderer>();
        renderer->set_sharedMaterial(shared);
        // Reading the material gives this renderer a copy of the shared one, so the colour set
        // next, and later the faded alpha, stay with this quad.
        const Ref<OrvexEngine::Material> own = renderer->get_material();
        own->set_color(colour);
        m_Assets.push_back(mesh.Get());
        m_Assets.push_back(own.Get());
        return object;
    }

    // Raw pointers to the mesh and material copy of each quad, destroyed and then cleared in
    // TearDown.
    std::vector<OrvexEngine::Object*> m_Assets;
    ::Shader* m_Shader = nullptr;
    ::Material* m_Material = nullptr;
};
} // namespace

TEST_F(FadePixelTest, ThreeQuadsFadedToHalfReadBackAsTheirBlendOverTheClearedScreen)
{
    if (!ES3())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    const Color clear(0.2f, 0.2f, 0.6f, 1.0f);
    OrvexEngine::Camera* camera = NewCamera("Camera");
    camera->set_orthographic(true);
    // Half the height of the view, so x and y run from -1 to 1 over the square target. The camera
    // stands at z = -10 and the quads at z = 0, a depth of 10 between the clip planes.
    camera->set_orthographicSize(1.0f);
    camera->set_nearClipPlane(0.1f);
    camera->set_farClipPlane(100.0f);
    camera->set_backgroundColor(clear);
    camera->set_clearFlags(OrvexEngine::kCameraClearSolidColor);
    camera->get_transform()->set_position(Vector3(0.0f, 0.0f, -10.0f));
    RenderTexture& target = Target(kFrame);
    ::Camera& native = *static_cast<::Camera*>(camera->GetCachedPtr());
    native.SetTargetTexture(&target);

    OrvexEngine::Material* shared = TintMaterial();
    OrvexEngine::GameObject* root = World().NewObject("Faded");
    auto* effect = World().AddScript<app_scripts::FadeTweenEffect>(root);
    const Color colours[] = {Color(1.0f, 0.0f, 0.0f, 1.0f), Color(0.0f, 1.0f, 0.0f, 1.0f),
                             Color(0.4f, 0.8f, 1.0f, 1.0f)};
    // With a half side of 0.25 the quads span -0.85 to -0.35, -0.25 to 0.25 and 0.35 to 0.85. They
    // do not overlap, so each blends over the clear colour alone and draw order has no influence.
    const float xs[] = {-0.6f, 0.0f, 0.6f};
    effect->rendererObjects = zembla::Array<Ref<OrvexEngine::GameObject>>::New(3);
    for (int32_t i = 0; i < 3; ++i)
        (*effect->rendererObjects)[i] = Quad(root, Vector3(xs[i], 0.0f, 0.0f), shared, colours[i]);
    // Init would otherwise hide the quads; here they start at their full alpha of 1 and fade down
    // to 0.5.
    effect->startHidden = false;
    effect->Init();
    effect->StartFade(0.2f, 0.5f);
    // Longer than the 0.2 second fade, so the final alpha has been applied before anything is
    // drawn.
    World().StepSeconds(0.3);
    ASSERT_TRUE(effect->rendererFadeIdle) << "the fade has ended";

    ASSERT_EQ(Render(native, target), 3u);
    const std::vector<uint8_t> pixels = ReadBack(target);
    // Four bytes per pixel, rows one after another: at(6, 16) starts at byte (16 x 32 + 6) x 4 =
    // 2072.
    const auto at = [&](int x, int y) { return &pixels[(size_t(y) * kFrame + x) * 4]; };
    // The target holds the clear colour in eight bits; each quad's colour is
    // blended over it at alpha 0.5 (alpha too: 0.5 x 0.5 + 1 x 0.5).
    const auto stored = [](float value) { return std::round(value * 255.0f); };
    // A centre x maps to column (x + 1) x 16: -0.6 gives 6.4, 0 gives 16 and 0.6 gives 25.6. Row
    // 16 is the middle of the quads, which cover rows 12 to 19.
    const int columns[] = {6, 16, 25};
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const uint8_t* pixel = at(columns[i], 16);
        // For the red quad's red channel this gives 255 x 0.5 + 51 x 0.5 = 153, and for alpha
        // 127.5 x 0.5 + 255 x 0.5 = 191.25. The tolerance of 1 covers rounding to eight bits.
        const float source[] = {colours[i].r, colours[i].g, colours[i].b, 0.5f};
        const float under[] = {stored(clear.r), stored(clear.g), stored(clear.b), 255.0f};
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(pixel[c], source[c] * 255.0f * 0.5f + under[c] * 0.5f, 1.0f) << "channel " << c;
    }
    // Below the middle quad, in the narrow gap between the left and middle quads (10.4 to 12), and
    // in a corner: points no quad covers, which must hold the clear colour exactly.
    for (const uint8_t* background : {at(16, 2), at(11, 16), at(30, 29)})
    {
        EXPECT_EQ(background[0], stored(clear.r));
        EXPECT_EQ(background[1], stored(clear.g));
        EXPECT_EQ(background[2], stored(clear.b));
    }
    // The camera lets go of the target before the fixture starts to tear things down.
    native.SetTargetTexture(nullptr);
}
