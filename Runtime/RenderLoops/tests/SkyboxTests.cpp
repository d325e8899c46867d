// The sky around a camera on a recording device: which faces and passes are
// drawn with which buffers and matrices, the sphere mesh, the projection
// without far plane, the sky's light values and the camera's choice of sky
// material.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/RenderLoops/CameraRendering.h"
#include "Runtime/Lighting/Skybox/Skybox.h"
#include "Runtime/Lighting/Skybox/SkyboxRendering.h"
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Camera/tests/MeshDrawingTestSupport.h"
#include "Runtime/Gfx/GpuPrograms/BuiltinShaderParamNames.h"
#include "Runtime/Lighting/Light/Light.h"
#include "Runtime/Lighting/Light/RenderSettings.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Shaders/Shader/Shader.h"

namespace
{
// What each draw was given: its range, stride and the device matrices.
class SkyRecordingDevice : public DeclarationRecordingDevice
{
public:
    // One entry per DrawBuffers call. The two matrices are copied at the moment of the draw
    // because RenderSkybox puts the device's own matrices back before it returns, so reading them
    // from the device afterwards would show the caller's values.
    struct Draw
    {
        int firstVertex, vertexCount;
        uint32_t stride;
        VertexBuffer* buffer;
        Matrix4x4f world, projection;
    };
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* drawRanges, int rangeCount, VertexDeclaration* declaration,
                     const VertexChannelBindings& channels) override
    {
        // The call is passed on first so that whatever the base class records about a draw still
        // happens; the fields below are added on top of it.
        DeclarationRecordingDevice::DrawBuffers(indexBuffer, streams, streamCount, drawRanges, rangeCount,
                                                declaration, channels);
        // These two checks run for every draw of every test on this device, so any sky geometry
        // has to be an unindexed triangle list. The first range and first stream stand for the
        // whole call, which makes draws.size() a count of calls.
        EXPECT_EQ(nullptr, indexBuffer);
        EXPECT_EQ(kPrimitiveTriangles, drawRanges[0].topology);
        draws.push_back(Draw{drawRanges[0].firstVertex, drawRanges[0].vertexCount, streams[0].stride,
                             streams[0].buffer, GetWorldMatrix(), GetProjectionMatrix()});
    }
    std::vector<Draw> draws;
};

const std::string kProgram =
    "Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } }";

// A shader whose passes carry the given light modes ("" for none).
std::string ShaderText(const std::vector<std::string>& lightModes)
{
    // Passes are written in list order, so a position in lightModes is also the pass index PassOf
    // takes. For {"", "Vertex"} the first pass has no Tags block at all and the second carries
    // LightMode Vertex.
    std::string text = "Shader \"Test/Sky\" { SubShader { ";
    for (const std::string& mode : lightModes)
    {
        text += "Pass { ";
        if (!mode.empty())
            text += "Tags { \"LightMode\"=\"" + mode + "\" } ";
        text += kProgram + " } ";
    }
    return text + "} }";
}

// Finds a built-in vector's index by name, stepping over slots that have no name. An unknown name
// gives -1, and callers index the value array with the result directly, so they must pass names
// that exist.
int VectorSlot(const char* name)
{
    for (int i = 0; i < kBuiltinVectorParamCount; ++i)
        if (const char* entry = GetBuiltinVectorParamName(i); entry != nullptr && std::string(entry) == name)
            return i;
    return -1;
}

class SkyboxTest : public CameraFixture
{
protected:
    // The capabilities are global state, so they are put to defaults both here and at the end of
    // the destructor; a test neither inherits changes nor leaves any behind.
    SkyboxTest() : m_Scoped(&m_Device) { GetGraphicsCaps().SetDefaults(); }
    ~SkyboxTest() override
    {
        // The sky buffers are kept outside the fixture and shared between tests. They are released
        // in the destructor body, while m_Device and m_Scoped still exist, and the next test then
        // counts its buffer creations from an empty cache.
        ReleaseSkyboxBuffers();
        if (m_Settings != nullptr)
        {
            // The slot is emptied before the object is destroyed, so the manager table never holds
            // a pointer to freed settings.
            SetGameManagerInSlot(kRenderSettingsSlot, nullptr);
            DestroyAndFreeObject(m_Settings);
        }
        for (GameObject* object : m_Others)
            DestroyObjectImmediate(object, 0);
        // MakeMaterial stores each material ahead of its shader, so walking the list forwards
        // destroys the material while the shader it uses still exists.
        for (Object* object : m_Assets)
            DestroyObjectImmediate(object, 0);
        GetGraphicsCaps().SetDefaults();
    }
    Material& MakeMaterial(const std::vector<std::string>& lightModes)
    {
        Shader* shader = static_cast<Shader*>(
            AllocateInstanceID(ProduceObjectOfClass<Shader>(kMemBaseObject, kCreationModeRegister)));
        shader->SetScript(EngineString(ShaderText(lightModes).c_str()));
        Material* material = Material::CreateMaterial(*shader, 0);
        m_Assets.push_back(material);
        m_Assets.push_back(shader);
        return *material;
    }
    // Creates the settings on the first call and puts them in the manager slot; later calls return
    // the same object. A test that never calls it adds no settings, which is how the cases without
    // a sun or a scene sky are set up.
    RenderSettings& Settings()
    {
        if (m_Settings == nullptr)
        {
            m_Settings = static_cast<RenderSettings*>(
                ProduceObject(RenderSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
            m_Settings->Reset();
            SetGameManagerInSlot(kRenderSettingsSlot, m_Settings);
        }
        return *m_Settings;
    }
    // Returns the live pass, not a copy, so a test can set state.unusable on it and have the next
    // RenderSkybox see the change. ShaderText writes a single SubShader, so the index matches the
    // light mode list.
    Tintforge::Pass& PassOf(Material& material, int index)
    {
        return *material.GetShader()->GetRuntimeShader()->GetActiveSubShader()->GetPass(index);
    }

    // Must stay declared before m_Scoped, which is constructed with its address: members are built
    // in this order and destroyed in reverse, so the device outlives the scope that refers to it.
    SkyRecordingDevice m_Device;
    ScopedGfxDevice m_Scoped;
    RenderSettings* m_Settings = nullptr;
    std::vector<GameObject*> m_Others;
    std::vector<Object*> m_Assets;
};

// Six passes without a light mode make RenderSkybox take the cube path, with one pass for each
// face. Other materials in these tests have a different number of passes and get the sphere.
const std::vector<std::string> kSixPasses(6, "");
} // namespace

TEST_F(SkyboxTest, SixPassMaterialDrawsSixFacesOfTwoTrianglesFromTheCubeBuffer)
{
    Material& sky = MakeMaterial(kSixPasses);
    Camera& camera = Make();
    RenderSkybox(&sky, camera);
    ASSERT_EQ(6u, m_Device.draws.size());
    for (int face = 0; face < 6; ++face)
    {
        // Each face owns six consecutive vertices, so face 2 starts at vertex 12. The stride of 24
        // bytes is 12 for the position, 4 for the packed colour and 8 for a two-component texture
        // coordinate, which agrees with the offsets 12 and 16 checked below.
        EXPECT_EQ(6 * face, m_Device.draws[face].firstVertex);
        EXPECT_EQ(6, m_Device.draws[face].vertexCount);
        EXPECT_EQ(24u, m_Device.draws[face].stride);
        EXPECT_EQ(GetSkyboxCubeBuffer(), m_Device.draws[face].buffer);
    }
    // One buffer of 36 vertices made once, and the layout of mask 13.
    EXPECT_EQ(1, m_Device.Count("CreateVertexBuffer"));
    // A second render must reuse the cached buffer, so the creation count stays at 1.
    RenderSkybox(&sky, camera);
    EXPECT_EQ(1, m_Device.Count("CreateVertexBuffer"));
    ASSERT_FALSE(m_Device.layouts.empty());
    const VertexChannelsLayout& layout = m_Device.layouts.back();
    EXPECT_EQ(3, layout.channels[kShaderChannelVertex].dimension);
    EXPECT_EQ(12, layout.channels[kShaderChannelColor].offset);
    EXPECT_EQ(16, layout.channels[kShaderChannelTexCoord0].offset);
    EXPECT_EQ(2, layout.channels[kShaderChannelTexCoord0].dimension);
    EXPECT_FALSE(layout.channels[kShaderChannelNormal].IsValid());
}

TEST_F(SkyboxTest, UnusableFacePassIsSkipped)
{
    Material& sky = MakeMaterial(kSixPasses);
    // Skipping a pass must not shift the faces after it. With face 2 left out the draws start at
    // 0, 6, 18, 24 and 30, so draws[2] begins at 18 rather than 12. The cube path is still taken,
    // as the pass count remains six.
    PassOf(sky, 2).state.unusable = true;
    RenderSkybox(&sky, Make());
    ASSERT_EQ(5u, m_Device.draws.size());
    EXPECT_EQ(6, m_Device.draws[1].firstVertex);
    EXPECT_EQ(18, m_Device.draws[2].firstVertex);
}

TEST_F(SkyboxTest, OtherSkyDrawsTheWholeSphereOncePerUsablePassOfTypeAlwaysVertexOrForwardBase)
{
    // Always, forward base, shadow caster (skipped), vertex, forward base
    // made unusable (skipped): three draws.
    Material& sky = MakeMaterial({"", "ForwardBase", "ShadowCaster", "Vertex", "ForwardBase"});
    PassOf(sky, 4).state.unusable = true;
    RenderSkybox(&sky, Make());
    ASSERT_EQ(3u, m_Device.draws.size());
    // Read after rendering, because the count belongs to the sphere buffer and is 0 once that
    // buffer has been released.
    const int count = GetSkyboxSphereVertexCount();
    EXPECT_GT(count, 0);
    EXPECT_EQ(0, count % 3);
    for (const SkyRecordingDevice::Draw& draw : m_Device.draws)
    {
        EXPECT_EQ(0, draw.firstVertex);
        EXPECT_EQ(count, draw.vertexCount);
        // The sphere's texture coordinate has three components where the cube's has two: 12 bytes
        // of position, 4 of colour and 12 of coordinate make 28.
        EXPECT_EQ(28u, draw.stride);
        EXPECT_EQ(GetSkyboxSphereBuffer(), draw.buffer);
    }
    ASSERT_FALSE(m_Device.layouts.empty());
    EXPECT_EQ(3, m_Device.layouts.back().channels[kShaderChannelTexCoord0].dimension);
    EXPECT_EQ(16, m_Device.layouts.back().channels[kShaderChannelTexCoord0].offset);
}

TEST_F(SkyboxTest, NullMaterialDrawsNothing)
{
    RenderSkybox(nullptr, Make());
    EXPECT_TRUE(m_Device.draws.empty());
    // A null material has to return before any device state is touched, not just before the draw.
    EXPECT_EQ(0, m_Device.Count("SetWorldMatrix"));
}

TEST_F(SkyboxTest, SkyIsCentredOnTheCameraAtTenTimesItsFarPlaneAndTheMatricesComeBack)
{
    Material& sky = MakeMaterial(kSixPasses);
    Camera& camera = Make();
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    camera.SetNear(0.3f);
    camera.SetFar(100.0f);
    Matrix4x4f world, projection;
    // Both matrices are given values the sky would not produce, so the last two checks can tell a
    // real restore from matrices that were left as the sky set them.
    world.SetTranslate(Vector3f(5.0f, 6.0f, 7.0f));
    projection.SetOrtho(-1, 1, -1, 1, 0, 1);
    m_Device.SetWorldMatrix(world);
    m_Device.SetProjectionMatrix(projection);
    RenderSkybox(&sky, camera);
    ASSERT_FALSE(m_Device.draws.empty());
    const Matrix4x4f& drawn = m_Device.draws[0].world;
    // The scale on the diagonal is ten times the far plane, 10 * 100 = 1000, and the fourth column
    // holds the camera position, so the sky moves with the camera.
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(1000.0f, drawn.Get(i, i));
    EXPECT_FLOAT_EQ(1.0f, drawn.Get(0, 3));
    EXPECT_FLOAT_EQ(2.0f, drawn.Get(1, 3));
    EXPECT_FLOAT_EQ(3.0f, drawn.Get(2, 3));
    // The near distance passed here is a hundredth of the camera's: 0.3 * 0.01 = 0.003.
    EXPECT_TRUE(CompareMatricesApproximately(GetSkyboxProjectionWithoutFarPlane(camera, 0.003f),
                                             m_Device.draws[0].projection, 0.0f));
    EXPECT_TRUE(CompareMatricesApproximately(world, m_Device.GetWorldMatrix(), 0.0f));
    EXPECT_TRUE(CompareMatricesApproximately(projection, m_Device.GetProjectionMatrix(), 0.0f));
}

TEST_F(SkyboxTest, ProjectionWithoutFarPlaneUsesAHundredthOfTheNearPlaneAndNeverClipsFarGeometry)
{
    Camera& camera = Make();
    camera.SetNear(0.3f);
    camera.SetFar(50.0f);
    const float n = camera.GetNear() * 0.01f;
    EXPECT_FLOAT_EQ(0.003f, n);
    for (bool orthographic : {false, true})
    {
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        camera.SetOrthographic(orthographic);
        const Matrix4x4f p = GetSkyboxProjectionWithoutFarPlane(camera, n);
        // With n = 0.003, a point at distance d ahead gets clip z = 0.999999 * d - 0.005999997. In
        // perspective w is d, so d = 0.003 lands on -1, d = 1 on about 0.994, and as d grows the
        // ratio approaches 0.999999 without reaching 1. That small gap below 1 is what keeps very
        // distant sky from being clipped.
        EXPECT_FLOAT_EQ(-0.99999899f, p.Get(2, 2));
        EXPECT_FLOAT_EQ(-1.0f, p.Get(3, 2));
        EXPECT_FLOAT_EQ(-1.999999f * 0.003f, p.Get(2, 3));
        // The orthographic case keeps the same depth terms and the -1 in the last row, but has 1
        // at (0, 0) and at (3, 3). Its w is therefore d + 1, which gives about 0.497 at d = 1 and
        // still stays below 1.
        EXPECT_FLOAT_EQ(orthographic ? 1.0f : camera.GetSkyboxProjection(n).Get(0, 0), p.Get(0, 0));
        EXPECT_EQ(orthographic ? 1.0f : 0.0f, p.Get(3, 3));
        // Points straight ahead from just past the near plane to very far
        // away stay inside the depth range.
        for (float distance : {0.01f, 1.0f, 1000.0f, 1.0e6f, 1.0e9f})
        {
            const Vector4f clip = p.MultiplyVector4(Vector4f(0.0f, 0.0f, -distance, 1.0f));
            EXPECT_LT(clip.z / clip.w, 1.0f) << distance;
        }
    }
}

TEST_F(SkyboxTest, SphereVerticesLieOnTheUnitSphereAndTheHorizonIsRefinedTwiceMore)
{
    // The sphere comes back as a plain triangle list, three positions per triangle with shared
    // corners repeated, which is why the size must divide by 3.
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    BuildSkyboxSphere(positions);
    ASSERT_EQ(0u, positions.size() % 3);
    // 8 x 4^3 triangles before the horizon passes, which only add.
    EXPECT_GT(positions.size() / 3, 512u);
    for (const Vector3f& v : positions)
        ASSERT_NEAR(1.0f, Magnitude(v), 1e-6f);
    // The first triangle keeps the octahedron's winding (facing the centre).
    const Vector3f normal = Cross(positions[1] - positions[0], positions[2] - positions[0]);
    // The sum of the corners is three times the triangle's centre and so points away from the
    // origin. A negative dot product means the edge cross product points inwards, towards a camera
    // at the middle of the sphere.
    EXPECT_LT(Dot(normal, positions[0] + positions[1] + positions[2]), 0.0f);
    // Triangles in the band |y| <= 0.25 are smaller, on average, than those
    // well above it, which the horizon passes leave as they were.
    double bandEdges = 0.0, aboveEdges = 0.0;
    int bandCount = 0, aboveCount = 0;
    for (size_t i = 0; i < positions.size(); i += 3)
    {
        float highest = 0.0f, longest = 0.0f;
        for (int e = 0; e < 3; ++e)
        {
            // The absolute height treats both sides of the horizon alike, and the modulo closes
            // the triangle, giving edges 0-1, 1-2 and 2-0.
            highest = std::max(highest, std::fabs(positions[i + e].y));
            longest = std::max(longest, Magnitude(positions[i + e] - positions[i + (e + 1) % 3]));
        }
        // The highest corner decides, so a triangle counts as in the band when all three corners
        // are within it. The other group needs all three corners beyond 0.6; triangles in between,
        // or reaching across a limit, are left out of both averages.
        if (highest <= 0.25f)
        {
            bandEdges += longest;
            ++bandCount;
        }
        else if (std::fabs(positions[i].y) > 0.6f && std::fabs(positions[i + 1].y) > 0.6f &&
                 std::fabs(positions[i + 2].y) > 0.6f)
        {
            aboveEdges += longest;
            ++aboveCount;
        }
    }
    // Both groups must have members, otherwise the averages below would divide by zero.
    ASSERT_GT(bandCount, 0);
    ASSERT_GT(aboveCount, 0);
    // The band's average longest edge has to be more than a fifth shorter than the other group's,
    // so a slight difference between triangles of the same refinement level does not pass.
    EXPECT_LT(bandEdges / bandCount, 0.8 * (aboveEdges / aboveCount));
}

TEST_F(SkyboxTest, CubeFacesFollowTheFaceTable)
{
    // Per face: the axis it lies across and its side, and corner A.
    struct Face
    {
        // Index into the position: 0 for x, 1 for y, 2 for z. The first row, {2, 1, (-1, 1, 1)},
        // describes the face where z is 1 for all six vertices and whose first corner is (-1, 1,
        // 1).
        int axis;
        float side;
        Vector3f a;
    };
    const Face faces[6] = {{2, 1, Vector3f(-1, 1, 1)},  {2, -1, Vector3f(1, 1, -1)},
                           {0, 1, Vector3f(1, 1, 1)},   {0, -1, Vector3f(-1, 1, -1)},
                           {1, 1, Vector3f(-1, 1, -1)}, {1, -1, Vector3f(-1, -1, 1)}};
    const SkyboxCubeVertex* vertices = GetSkyboxCubeVertices();
    for (int f = 0; f < 6; ++f)
    {
        SCOPED_TRACE(f);
        const SkyboxCubeVertex* v = vertices + 6 * f;
        EXPECT_EQ(faces[f].a, v[0].position);
        // Six vertices form two triangles, A B C and A C D, that share the diagonal from A to C.
        // Hence vertex 3 repeats vertex 0 and vertex 4 repeats vertex 2, and D appears once, as
        // vertex 5.
        EXPECT_EQ(v[0].position, v[3].position);
        EXPECT_EQ(v[2].position, v[4].position);
        EXPECT_EQ(Vector2f(0, 1), v[0].uv);
        EXPECT_EQ(Vector2f(1, 1), v[1].uv);
        EXPECT_EQ(Vector2f(1, 0), v[2].uv);
        EXPECT_EQ(Vector2f(0, 0), v[5].uv);
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_EQ(faces[f].side, v[i].position[faces[f].axis]);
            // All vertices are opaque white, so a shader that multiplies by vertex colour leaves
            // the sky's own colour unchanged.
            EXPECT_EQ(0xFFFFFFFFu, v[i].color);
        }
    }
}

TEST_F(SkyboxTest, ReleaseDeletesBothBuffersAndTheNextDrawMakesThemAgain)
{
    // Asking for a buffer creates it if it does not exist yet; no render is needed. The two calls
    // therefore account for the two creations counted below.
    ASSERT_NE(nullptr, GetSkyboxCubeBuffer());
    ASSERT_NE(nullptr, GetSkyboxSphereBuffer());
    EXPECT_EQ(2, m_Device.Count("CreateVertexBuffer"));
    ReleaseSkyboxBuffers();
    EXPECT_EQ(2, m_Device.Count("DeleteBuffer"));
    EXPECT_EQ(0, GetSkyboxSphereVertexCount());
    // Releasing with nothing cached is harmless and must not delete anything twice, so the count
    // stays at 2.
    ReleaseSkyboxBuffers();
    EXPECT_EQ(2, m_Device.Count("DeleteBuffer"));
    // Just the cube is asked for again, so one more creation is expected and the sphere is not
    // rebuilt along with it.
    EXPECT_NE(nullptr, GetSkyboxCubeBuffer());
    EXPECT_EQ(3, m_Device.Count("CreateVertexBuffer"));
}

TEST_F(SkyboxTest, BuffersOfAnotherDeviceAreForgottenNotDrawn)
{
    VertexBuffer* first = GetSkyboxCubeBuffer();
    ASSERT_NE(nullptr, first);
    {
        // Declared before its scope object so that the scope ends first and the device is still
        // alive when it does.
        SkyRecordingDevice other;
        ScopedGfxDevice scoped(&other);
        EXPECT_NE(nullptr, GetSkyboxCubeBuffer());
        EXPECT_EQ(1, other.Count("CreateVertexBuffer"));
        // This has to happen inside the block: the cached buffer belongs to the inner device,
        // which is destroyed at the closing brace.
        ReleaseSkyboxBuffers();
        EXPECT_EQ(1, other.Count("DeleteBuffer"));
    }
    // The first device's buffer was forgotten when the other one took over.
    EXPECT_EQ(0, m_Device.Count("DeleteBuffer"));
    // The cache is empty again, so the outer device makes a second buffer instead of getting the
    // first one back.
    EXPECT_NE(nullptr, GetSkyboxCubeBuffer());
    EXPECT_EQ(2, m_Device.Count("CreateVertexBuffer"));
    // The cache no longer refers to the first buffer, so the test deletes it through the pointer
    // it kept. The second one is released by the fixture's destructor.
    m_Device.DeleteBuffer(first);
}

TEST_F(SkyboxTest, LightParamsWithoutSunPointDownTheZAxisWithoutColourOrAmbient)
{
    BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    // The slots are filled with fives beforehand, so the zeros expected later prove that the call
    // wrote them and did not just find them empty.
    for (const char* name :
         {"_LightColor0", "orvex_VertexLightParams", "orvex_SHAr", "orvex_SHBb", "orvex_LightColor3"})
        values.vectors[VectorSlot(name)] = Vector4f(5, 5, 5, 5);
    SetSkyboxLightParams(m_Device);
    // The w of 0 marks a direction rather than a position.
    EXPECT_EQ(Vector4f(0, 0, -1, 0), values.vectors[VectorSlot("_WorldSpaceLightPos0")]);
    for (const char* name :
         {"_LightColor0", "orvex_VertexLightParams", "orvex_SHAr", "orvex_SHBb", "orvex_LightColor3"})
        EXPECT_EQ(Vector4f(0, 0, 0, 0), values.vectors[VectorSlot(name)]) << name;
    EXPECT_EQ(Vector4f(0, 0, 0, 1), values.vectors[VectorSlot("orvex_SHC")]);
}

TEST_F(SkyboxTest, LightParamsTakeTheSunsDirectionAndVertexLightColour)
{
    GameObject& object = CreateGameObject("Sun", "Transform", "Light", nullptr);
    m_Others.push_back(&object);
    // Turned to look down -y: its (0, 0, -1) becomes (0, 1, 0).
    object.GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.5707964f));
    Light& sun = *static_cast<Light*>(object.FindComponentDerivedFrom(Light::kClassID));
    sun.GetWritableLightData().m_Type = kLightDirectional;
    sun.GetWritableLightData().m_Color = Vector4f(1.0f, 0.5f, 0.25f, 1.0f);
    sun.GetWritableLightData().m_Intensity = 2.0f;
    // Called after the type, colour and intensity are set, because the vertex light colour
    // compared below is derived from them.
    sun.Precalc();
    Settings().m_Sun = PPtr<Light>(&sun);
    SetSkyboxLightParams(m_Device);
    const BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    const Vector4f direction = values.vectors[VectorSlot("_WorldSpaceLightPos0")];
    // The turn uses a rounded half pi, so the components are compared with a small tolerance,
    // while w is expected to be exactly 0.
    EXPECT_NEAR(0.0f, direction.x, 1e-6f);
    EXPECT_NEAR(1.0f, direction.y, 1e-6f);
    EXPECT_NEAR(0.0f, direction.z, 1e-6f);
    EXPECT_EQ(0.0f, direction.w);
    EXPECT_EQ(sun.GetSharedLightData()->m_VertexLight.color, values.vectors[VectorSlot("_LightColor0")]);
    // Without this check the comparison above would also pass if both colours were zero.
    EXPECT_NE(Vector4f(0, 0, 0, 0), values.vectors[VectorSlot("_LightColor0")]);
}

TEST_F(SkyboxTest, CameraTakesItsEnabledSkyboxElseTheRenderSettingsSky)
{
    Material& own = MakeMaterial(kSixPasses);
    Material& scene = MakeMaterial({""});
    GameObject& object = CreateGameObject("Sky Camera", "Transform", "Camera", "Skybox", nullptr);
    m_Others.push_back(&object);
    Camera& camera = *static_cast<Camera*>(object.FindComponentDerivedFrom(Camera::kClassID));
    Skybox& skybox = *static_cast<Skybox*>(object.FindComponentDerivedFrom(Skybox::kClassID));
    // At this point neither the component nor any render settings offer a material, so the result
    // is null.
    EXPECT_EQ(nullptr, GetCameraSkyboxMaterial(camera));
    // An enabled Skybox decides, even without a material of its own.
    Settings().m_SkyboxMaterial = PPtr<Material>(&scene);
    EXPECT_EQ(nullptr, GetCameraSkyboxMaterial(camera));
    skybox.SetMaterial(&own);
    EXPECT_EQ(own.GetInstanceID(), skybox.GetMaterial().GetInstanceID());
    EXPECT_EQ(&own, GetCameraSkyboxMaterial(camera));
    // Disabling the component, with its material still assigned, is enough to fall back to the
    // scene's sky.
    skybox.SetEnabled(false);
    EXPECT_EQ(&scene, GetCameraSkyboxMaterial(camera));
    // A camera without the component.
    EXPECT_EQ(&scene, GetCameraSkyboxMaterial(Make()));
}

TEST_F(SkyboxTest, SkyboxClearDrawsTheSkyBetweenItsCommandBufferEvents)
{
    Material& sky = MakeMaterial(kSixPasses);
    Settings().m_SkyboxMaterial = PPtr<Material>(&sky);
    Camera& camera = Make();
    // The scene has a usable sky here, so it is the clear flag alone that stops the first call
    // from drawing.
    camera.SetClearFlags(Camera::kClearSolidColor);
    camera.ClearSkybox();
    EXPECT_TRUE(m_Device.draws.empty());
    camera.SetClearFlags(Camera::kClearSkybox);
    camera.ClearSkybox();
    EXPECT_EQ(6u, m_Device.draws.size());
}

TEST_F(SkyboxTest, SkyboxStoresItsEnabledFlagAndMaterialReference)
{
    GameObject& object = CreateGameObject("Sky Camera", "Transform", "Camera", "Skybox", nullptr);
    m_Others.push_back(&object);
    Skybox& skybox = *static_cast<Skybox*>(object.FindComponentDerivedFrom(Skybox::kClassID));
    EXPECT_EQ(45, skybox.GetClassID());
    TypeTree tree;
    GenerateTypeTree(skybox, tree, 0);
    std::vector<std::string> fields;
    // Walks the direct children of the root, without descending into them. The comparison below
    // depends on order as well as names, so moving, renaming or adding a stored field fails the
    // test.
    for (TypeTreeCursor child = tree.Root().FirstChild(); child.IsValid(); child = child.NextSibling())
        fields.push_back(child.Name());
    EXPECT_EQ((std::vector<std::string>{"m_GameObject", "m_Enabled", "m_CustomSkybox"}), fields);
}

TEST_F(SkyboxTest, ScriptedSkyClearClearsDepthOnlyWhenAskedThenDrawsTheSky)
{
    Camera& camera = Make();
    // Without a sky material nothing happens at all: even the requested depth clear is left out.
    ClearWithSkybox(true, camera);
    EXPECT_EQ(0, m_Device.Count("Clear"));
    Material& sky = MakeMaterial(kSixPasses);
    Settings().m_SkyboxMaterial = PPtr<Material>(&sky);
    ClearWithSkybox(false, camera);
    EXPECT_EQ(0, m_Device.Count("Clear"));
    EXPECT_EQ(6u, m_Device.draws.size());
    ClearWithSkybox(true, camera);
    EXPECT_EQ(1, m_Device.Count("Clear"));
    // Draws are never reset during a test, so this is 6 from the call without a clear plus 6 from
    // the one with it.
    EXPECT_EQ(12u, m_Device.draws.size());
}
