// Hard shadows of a directional light on the software rasteriser: a cube
// floating over a plane, drawn by a forward camera whose main light casts
// screen-space shadows. The caster pass fills the light's map and the
// camera's depth texture, the collect pass turns the map into the
// screen-space texture and the plane's base pass samples that texture. The
// same scene through the light pre-pass loop shadows the plane through the
// light buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/tests/CameraFrameGLES.h"
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Camera/tests/GoldenFrameGLES.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Light/Light.h"
#include "Runtime/Lighting/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"

namespace
{
constexpr int kFrameSize = 64;
constexpr float kShadowStrength = 0.5f;
// What the plane's base pass draws where the light reaches it.
constexpr float kPlaneBrightness = 0.8f;

struct ProgramPass
{
    std::string state;
    std::string code;
};

// A GLSL ES 3 shader of one subshader, a program blob per pass (vertex and
// fragment both built from the pass's code).
ShaderFixture GLES3Shader(int64_t pathID, const std::string& name, const std::vector<ProgramPass>& passes)
{
    ShaderFixture fixture;
    fixture.pathID = pathID;
    fixture.name = name;
    fixture.script = "Shader \"" + name + "\" {\nSubShader {\n";
    int index = 0;
    for (const ProgramPass& pass : passes)
    {
        GpuProgramBlobDescription description;
        description.programType = 4;
        description.code = "#version 300 es\n" + pass.code;
        fixture.entries.push_back(GpuProgramBlobWriter::Write(description));
        fixture.entries.push_back(GpuProgramBlobWriter::Write(description));
        fixture.script +=
            " Pass { " + pass.state + "\n  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex " +
            std::to_string(index) + " } }\n  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex " +
            std::to_string(index + 1) + " } }\n }\n";
        index += 2;
    }
    fixture.script += "}\n}\n";
    return fixture;
}

const std::string kPositionOnly = "#ifdef VERTEX\nin vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                                  "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n";

// The caster pass: depth only (the light's map and the camera's depth
// texture).
const ProgramPass kCasterPass = {"Tags { \"LightMode\"=\"ShadowCaster\" } ZWrite On ZTest LEqual Cull Off",
                                 kPositionOnly + "#ifdef FRAGMENT\nprecision highp float;\nout vec4 result;\n"
                                                 "void main() { result = vec4(0.0); }\n#endif\n"};

// The receiver: a grey base pass darkened by the screen-space shadow
// texture at its pixel.
ShaderFixture ReceiverShader(int64_t pathID)
{
    return GLES3Shader(pathID, "Test/ShadowReceiver",
                       {{"Tags { \"LightMode\"=\"ForwardBase\" } Cull Off",
                         kPositionOnly +
                             "#ifdef FRAGMENT\nprecision highp float;\n"
                             "uniform highp sampler2D _ShadowMapTexture;\nout vec4 result;\n"
                             "void main() { float shadow = texture(_ShadowMapTexture, gl_FragCoord.xy / " +
                             std::to_string(kFrameSize) + ".0).r;\n result = vec4(vec3(" +
                             std::to_string(kPlaneBrightness) + " * shadow), 1.0); }\n#endif\n"},
                        kCasterPass});
}

// The collect pass: the far-plane ray (in the normal) scaled by the linear
// depth of the camera's depth texture gives the point in camera space; the
// light's map compared at that point (with a small bias) gives 1 where lit
// and the light's shadow value ("_LightShadowData".x) where not, or 0 when
// the light's pass applies that value.
ShaderFixture CollectShader(int64_t pathID, bool withStrength = true)
{
    return GLES3Shader(
        pathID, "Hidden/Internal-PrePassCollectShadows",
        {{"ZWrite Off ZTest Always Cull Off",
          "#ifdef VERTEX\nin vec4 _glesVertex;\nin vec3 _glesNormal;\nin vec4 _glesMultiTexCoord0;\n"
          "uniform mat4 glstate_matrix_mvp;\nout vec2 uv;\nout vec3 ray;\n"
          "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; "
          "ray = _glesNormal; }\n#endif\n"
          "#ifdef FRAGMENT\nprecision highp float;\nin vec2 uv;\nin vec3 ray;\n"
          "uniform highp sampler2D _CameraDepthTexture;\nuniform highp sampler2DShadow _ShadowMapTexture;\n"
          "uniform vec4 _ZBufferParams;\nuniform mat4 _CameraToWorld;\nuniform mat4 _World2Shadow;\n"
          "uniform vec4 _LightShadowData;\nout vec4 result;\n"
          "void main() {\n float depth = texture(_CameraDepthTexture, uv).r;\n"
          " float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);\n"
          " vec4 world = _CameraToWorld * vec4(ray * linear01, 1.0);\n"
          " vec4 shadowPos = _World2Shadow * world;\n"
          " float lit = texture(_ShadowMapTexture, vec3(shadowPos.xy, shadowPos.z - 0.005));\n"
          " result = vec4(" +
              std::string(withStrength ? "mix(_LightShadowData.x, 1.0, lit)" : "lit") + ");\n}\n#endif\n"}});
}

// The pre-pass receiver: a base pass, the final pass drawing the light
// buffer's attenuation times the plane's brightness, and the caster pass.
ShaderFixture PrePassReceiverShader(int64_t pathID)
{
    const std::string fragment = "#ifdef FRAGMENT\nprecision highp float;\n";
    return GLES3Shader(
        pathID, "Test/PrePassShadowReceiver",
        {{"Tags { \"LightMode\"=\"PrePassBase\" } Cull Off",
          kPositionOnly + fragment +
              "out vec4 result;\nvoid main() { result = vec4(0.5, 0.5, 1.0, 0.0); }\n#endif\n"},
         {"Tags { \"LightMode\"=\"PrePassFinal\" } Cull Off",
          kPositionOnly + fragment +
              "uniform highp sampler2D _LightBuffer;\nout vec4 result;\n"
              "void main() { float light = texture(_LightBuffer, gl_FragCoord.xy / " +
              std::to_string(kFrameSize) + ".0).r;\n result = vec4(vec3(" + std::to_string(kPlaneBrightness) +
              " * light), 1.0); }\n#endif\n"},
         kCasterPass});
}

// The pre-pass light of a directional light: multiplies the light buffer by
// the screen-space shadow texture at the pixel, the shadowed part raised to
// the light's shadow value ("_LightShadowData".x).
ShaderFixture PrePassLightShader(int64_t pathID)
{
    const ProgramPass pass{"ZWrite Off Blend DstColor Zero",
                           kPositionOnly +
                               "#ifdef FRAGMENT\nprecision highp float;\n"
                               "uniform highp sampler2D _ShadowMapTexture;\nuniform vec4 _LightShadowData;\n"
                               "out vec4 result;\n"
                               "void main() { float lit = texture(_ShadowMapTexture, gl_FragCoord.xy / " +
                               std::to_string(kFrameSize) +
                               ".0).r;\n result = vec4(mix(_LightShadowData.x, 1.0, lit)); }\n#endif\n"};
    // The same pass for a low and a high dynamic range light buffer.
    return GLES3Shader(pathID, "Hidden/Internal-PrePassLighting", {pass, pass});
}

// The pre-pass light of a spot light: multiplies the light buffer by the
// spot's own shadow map compared at the pixel's world point, the shadowed
// part raised to the light's shadow value ("_LightShadowData".x). The point
// lies along the camera ray through the pixel to the far plane, at the
// depth texture's linear depth.
ShaderFixture PrePassSpotLightShader(int64_t pathID)
{
    const ProgramPass pass{
        "ZWrite Off Blend DstColor Zero",
        kPositionOnly +
            "#ifdef FRAGMENT\nprecision highp float;\n"
            "uniform highp sampler2D _CameraDepthTexture;\nuniform highp sampler2DShadow _ShadowMapTexture;\n"
            "uniform mat4 orvex_CameraInvProjection;\n"
            "uniform vec4 _ZBufferParams;\nuniform mat4 _CameraToWorld;\nuniform mat4 _World2Shadow;\n"
            "uniform vec4 _LightShadowData;\nout vec4 result;\n"
            "void main() {\n vec2 uv = gl_FragCoord.xy / " +
            std::to_string(kFrameSize) +
            ".0;\n float depth = texture(_CameraDepthTexture, uv).r;\n"
            " float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);\n"
            " vec4 farPoint = orvex_CameraInvProjection * vec4(uv * 2.0 - 1.0, 1.0, 1.0);\n"
            " vec3 ray = vec3(farPoint.xy, -farPoint.z) / farPoint.w;\n"
            " vec4 world = _CameraToWorld * vec4(ray * linear01, 1.0);\n"
            " vec4 shadowPos = _World2Shadow * world;\n"
            " float lit = texture(_ShadowMapTexture, vec3(shadowPos.xy / shadowPos.w, "
            "shadowPos.z / shadowPos.w - 0.005));\n"
            " result = vec4(mix(_LightShadowData.x, 1.0, lit));\n}\n#endif\n"};
    return GLES3Shader(pathID, "Hidden/Internal-PrePassLighting", {pass, pass});
}

class ShadowsGLESTest : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        if (m_Device == nullptr)
            return;
        // With a script mapper of this test's own, which finds the collect shader.
        m_Managers.Install(&UseEngineDevice(), kFrameSize);
        m_Managers.graphics->SetUseCascadedShadowMaps(true);
        m_Managers.graphics->SetUseScreenSpaceShadows(true);
        QualitySettings& quality = *m_Managers.quality;
        QualitySetting& level = quality.GetQualitySettings()[static_cast<size_t>(quality.GetCurrentIndex())];
        level.shadows = 2;
        level.shadowCascades = 1;
        level.shadowDistance = 30.0f;
        Engine().BeginFrame();
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            Engine().EndFrame();
            CleanupScreenSpaceShadowMaterial();
            if (m_Camera != nullptr)
                m_Camera->GetRenderLoop()->ReleaseRenderTextures();
            GetCameraRenderRegistry().SetCurrentCamera(nullptr);
            RenderTexture::SetActive(nullptr);
            for (GameObject* object : m_Objects)
                DestroyObjectImmediate(object, 0);
            for (Mesh* mesh : m_Meshes)
                DestroyAndFreeObject(mesh);
            if (m_Target != nullptr)
                DestroyObjectImmediate(m_Target, 0);
            GetRenderBufferManager().ReleaseAll();
            CleanupRenderBufferManager();
            for (Object* object : m_Assets)
                DestroyObjectImmediate(object, 0);
            m_Managers.Restore();
        }
        GfxDeviceGLESTest::TearDown();
    }
    Shader& MakeShader(const ShaderFixture& fixture)
    {
        Shader* shader = ProduceShaderFromRecord(WriteShaderRecord(fixture));
        m_Assets.push_back(shader);
        return *shader;
    }
    Mesh& MakeMesh(const std::vector<Vector3f>& positions, const std::vector<uint16_t>& indices)
    {
        Mesh* mesh = static_cast<Mesh*>(
            AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
        m_Meshes.push_back(mesh);
        mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
        EXPECT_TRUE(mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0,
                                     kPrimitiveTriangles, Mesh::kIndices16Bit));
        mesh->RecalculateBounds();
        mesh->UploadToGfxDevice();
        return *mesh;
    }
    void MakeRenderer(const char* name, Mesh& mesh, Material& material, const Vector3f& position)
    {
        GameObject& object = CreateGameObject(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_Objects.push_back(&object);
        object.GetTransform().SetPosition(position);
        static_cast<MeshFilter*>(object.FindComponentByExactClassID(MeshFilter::kClassID))
            ->SetSharedMesh(&mesh);
        auto& renderer =
            *static_cast<MeshRenderer*>(object.FindComponentByExactClassID(MeshRenderer::kClassID));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material.GetInstanceID(), 0);
    }

    // A 10 x 10 plane at y = 0 and a unit cube whose middle is 1 above it,
    // both drawn with the material.
    void MakeCubeOnPlane(Material& material)
    {
        Mesh& plane =
            MakeMesh({Vector3f(-5, 0, -5), Vector3f(5, 0, -5), Vector3f(5, 0, 5), Vector3f(-5, 0, 5)},
                     {0, 1, 2, 0, 2, 3});
        std::vector<Vector3f> corners;
        for (int i = 0; i < 8; ++i)
            corners.emplace_back(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
        Mesh& cube = MakeMesh(corners, {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                        2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3});
        MakeRenderer("Plane", plane, material, Vector3f(0, 0, 0));
        MakeRenderer("Cube", cube, material, kCubeMiddle);
    }
    Light& MakeShadowedLight(const char* name, int type)
    {
        GameObject& object = CreateGameObject(name, "Transform", "Light", nullptr);
        m_Objects.push_back(&object);
        Light& light = *static_cast<Light*>(object.FindComponentDerivedFrom(Light::kClassID));
        SharedLightData& data = light.GetWritableLightData();
        data.m_Type = type;
        data.m_Color = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
        data.m_Shadows.m_Type = 1;
        data.m_Shadows.m_Strength = kShadowStrength;
        return light;
    }
    // A shadowed sun leaning 30 degrees off straight down towards +x; answers
    // the direction its light travels.
    Vector3f MakeLeaningSun()
    {
        Light& sun = MakeShadowedLight("Sun", kLightDirectional);
        Transform& sunTransform = sun.GetGameObject().GetTransform();
        sunTransform.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f) *
                                 AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.0471976f));
        sun.Precalc();
        return sunTransform.TransformDirection(Vector3f(0, 0, 1));
    }
    // The pre-pass loop with the pre-pass receiver on the cube and the plane,
    // and the light shader as the loop's lighting shader.
    void MakePrePassScene(const ShaderFixture& lightShader)
    {
        GetGraphicsCaps().deferredLighting = true;
        Shader& receiver = MakeShader(PrePassReceiverShader(1));
        Shader& lighting = MakeShader(lightShader);
        m_Managers.graphics->GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferredLighting).shader =
            ShaderReference(&lighting);
        Material* material = Material::CreateMaterial(receiver, 0);
        m_Assets.push_back(material);
        MakeCubeOnPlane(*material);
    }
    // The plane's full light at the lit point, and that light times one less
    // the shadow strength at the shadowed one.
    void ExpectShadowedByTheStrength(const std::vector<uint8_t>& pixels, const Vector3f& shadowed,
                                     const Vector3f& lit) const;
    // A shadowed spot light above and behind the cube (seen from the camera),
    // aimed at the cube's middle, its cone wide enough for the plane around
    // it; answers the direction from the light through that middle.
    Vector3f MakeSpotBehindTheCube()
    {
        Light& spot = MakeShadowedLight("Spot", kLightSpot);
        SharedLightData& data = spot.GetWritableLightData();
        data.m_Range = 12.0f;
        data.m_SpotAngle = 90.0f;
        Transform& spotTransform = spot.GetGameObject().GetTransform();
        spotTransform.SetPosition(kSpotPosition);
        // About x: forward (0, 0, 1) turns to (0, -3, -2) / |(0, -3, -2)|.
        spotTransform.SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), std::atan2(3.0f, -2.0f)));
        spot.Precalc();
        return spotTransform.TransformDirection(Vector3f(0, 0, 1));
    }
    // Where the light through the cube's middle meets the plane, moved a
    // little towards the camera so that the cube does not hide it.
    static Vector3f ShadowProbe(const Vector3f& toward)
    {
        return kCubeMiddle + toward * (-kCubeMiddle.y / toward.y) + Vector3f(0.0f, 0.0f, -0.2f);
    }
    // The camera looks down at the middle from above and in front, into a
    // target of its own; renders one frame and reads it back.
    std::vector<uint8_t> RenderFrame(int renderingPath)
    {
        GameObject& cameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_Objects.push_back(&cameraObject);
        cameraObject.GetTransform().SetPosition(Vector3f(0, 6, -6));
        cameraObject.GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.7853982f));
        m_Camera = static_cast<Camera*>(cameraObject.FindComponentDerivedFrom(Camera::kClassID));
        m_Camera->SetRenderingPath(renderingPath);
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBA(0.0f, 0.0f, 1.0f, 1.0f));
        m_Camera->SetNear(0.3f);
        m_Camera->SetFar(20.0f);
        m_Target = MakeFrameTarget(kFrameSize);
        EXPECT_TRUE(m_Target->Create());
        m_Camera->SetTargetTexture(m_Target);
        if (renderingPath == Camera::kRenderPathForward)
            m_Camera->Render(kRenderFlagSetRenderTarget);
        else
        {
            // The culled scene straight through the path's loop, into the
            // target (without the image filters' intermediate targets).
            CullResults results;
            GetCameraRenderRegistry().SetCurrentCamera(m_Camera);
            m_Camera->Cull(results);
            m_Camera->SetCurrentRenderTarget(m_Target);
            RenderTexture::SetActive(m_Target);
            m_Camera->SetupRender(GlobalPassContext(), m_Camera->GetMatricesSnapshot(), 0);
            m_Camera->SetCurrentRenderTarget(m_Target);
            DoRenderLoop(*m_Camera->GetRenderLoop(), renderingPath, results,
                         &m_Camera->GetShadowTextureCache(), 0);
            SyncCullResults(results);
        }
        RenderTexture::SetActive(m_Target);
        std::vector<uint8_t> pixels(size_t(kFrameSize) * kFrameSize * 4);
        EXPECT_TRUE(Engine().CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()));
        return pixels;
    }

    static inline const Vector3f kCubeMiddle{0.0f, 1.0f, 0.0f};
    static inline const Vector3f kSpotPosition{0.0f, 4.0f, 2.0f};
    CameraFrameManagers m_Managers;
    std::vector<GameObject*> m_Objects;
    std::vector<Mesh*> m_Meshes;
    std::vector<Object*> m_Assets;
    RenderTexture* m_Target = nullptr;
    Camera* m_Camera = nullptr;
};

uint8_t RedAt(const std::vector<uint8_t>& pixels, const Vector3f& viewport)
{
    const int x = static_cast<int>(viewport.x * kFrameSize);
    const int y = static_cast<int>(viewport.y * kFrameSize);
    return pixels[(size_t(y) * kFrameSize + x) * 4];
}

void ShadowsGLESTest::ExpectShadowedByTheStrength(const std::vector<uint8_t>& pixels,
                                                  const Vector3f& shadowed, const Vector3f& lit) const
{
    const int litValue = RedAt(pixels, m_Camera->WorldToViewportPoint(lit));
    const int shadowValue = RedAt(pixels, m_Camera->WorldToViewportPoint(shadowed));
    EXPECT_NEAR(kPlaneBrightness * 255.0f, litValue, 2.0f);
    EXPECT_NEAR((1.0f - kShadowStrength) * litValue, shadowValue, 2.0f);
}
} // namespace

TEST_F(ShadowsGLESTest, CubeShadowOnThePlaneIsDarkerThanTheLitPlaneByTheShadowStrength)
{
    if (!m_ES3)
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    Shader& receiver = MakeShader(ReceiverShader(1));
    m_Managers.mapper->AddShader(MakeShader(CollectShader(2)), "Hidden/Internal-PrePassCollectShadows");
    Material* material = Material::CreateMaterial(receiver, 0);
    m_Assets.push_back(material);
    MakeCubeOnPlane(*material);

    const Vector3f toward = MakeLeaningSun();
    ASSERT_LT(toward.y, -0.5f);

    const std::vector<uint8_t> pixels = RenderFrame(Camera::kRenderPathForward);

    // The probe in the shadow, and a lit one far from the cube on the other side.
    const Vector3f shadowed = ShadowProbe(toward);
    const Vector3f lit(-2.5f, 0.0f, -1.0f);
    const int litValue = RedAt(pixels, m_Camera->WorldToViewportPoint(lit));
    const int shadowValue = RedAt(pixels, m_Camera->WorldToViewportPoint(shadowed));
    EXPECT_NEAR(kPlaneBrightness * 255.0f, litValue, 2.0f);
    EXPECT_NEAR((1.0f - kShadowStrength) * litValue, shadowValue, 2.0f);

    EXPECT_GOLDEN_FRAME("ShadowedCube", pixels, kFrameSize);
}

TEST_F(ShadowsGLESTest, PrePassDirectionalLightShadowsThePlaneByTheShadowStrength)
{
    if (!m_ES3)
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    m_Managers.mapper->AddShader(MakeShader(CollectShader(2, false)),
                                 "Hidden/Internal-PrePassCollectShadows");
    MakePrePassScene(PrePassLightShader(3));

    const Vector3f toward = MakeLeaningSun();

    const std::vector<uint8_t> pixels = RenderFrame(Camera::kRenderPathPrePass);
    ExpectShadowedByTheStrength(pixels, ShadowProbe(toward), Vector3f(-2.5f, 0.0f, -1.0f));
}

// A spot light's shadow in the pre-pass path: the light renders its own
// shadow map, and its pass compares the plane's points against it. The cube
// shadows the plane in front of it by the shadow strength, and a point of
// the plane inside the cone but outside the shadow keeps the full light.
TEST_F(ShadowsGLESTest, PrePassSpotLightShadowsThePlaneByTheShadowStrength)
{
    if (!m_ES3)
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    MakePrePassScene(PrePassSpotLightShader(3));

    const Vector3f toward = MakeSpotBehindTheCube();
    const Vector3f aim = Normalize(kCubeMiddle - kSpotPosition);
    ASSERT_NEAR(aim.y, toward.y, 1e-4f);
    ASSERT_NEAR(aim.z, toward.z, 1e-4f);

    const std::vector<uint8_t> pixels = RenderFrame(Camera::kRenderPathPrePass);
    // The cube's top front edge throws the shadow's front edge to z = -2;
    // the probe lies between it and the cube's foot, which hides nothing
    // of it from the camera.
    ExpectShadowedByTheStrength(pixels, Vector3f(0.0f, 0.0f, -1.4f), Vector3f(-2.5f, 0.0f, -1.0f));
}
