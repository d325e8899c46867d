// One camera's cull and render: recursion guards, cameras disabled during
// their own callbacks, replacement renders, clears, the built-in camera
// values, cube map renders and the culling data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CommandBuffers/CommandBufferList.h"
#include "Runtime/Camera/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Camera/CameraRenderSetup.h"
#include "Runtime/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/RenderLoops/DrawState.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Gfx/GpuPrograms/BuiltinShaderParamNames.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/tests/RenderTextureTestSupport.h"
#include "Runtime/Camera/tests/CommandStreamWriter.h"
#include "Testing/LogCapture.h"

namespace
{
// Checks a camera's cull and render on a device that records its calls. The fixture installs a
// fixed screen, the temporary-texture pool and a callback that stores the id of each camera
// starting to render in s_RenderStarts. Tests steer the camera through hooks and then read that
// list, the recorded calls, the captured log or the cull results. TearDown clears the two message
// hooks and destroys what MakeCamera and MakeAsset made; objects in m_Extra are destroyed by the
// tests that add them.
std::vector<int32_t> s_RenderStarts;

// Registered as a plain function with no context of its own, so the ids go to a file-level list
// that SetUp empties.
void RecordRenderStart(Camera& camera)
{
    s_RenderStarts.push_back(camera.GetInstanceID());
}

// Cameras on a recording device with render textures available, a 640 x 480
// back buffer and screen, and the temporary-texture pool.
class CameraCullAndRenderTest : public RenderTextureTest
{
protected:
    void SetUp() override
    {
        RenderTextureTest::SetUp();
        // Set after the base SetUp, so that nothing it puts into the caps can replace these
        // values.
        GetGraphicsCaps().viewportClears = true;
        GetGraphicsCaps().cubemapRenderTextures = true;
        SetScreenManager(new FixedScreen(640, 480));
        // The pool may exist already. Only a pool made here is marked as owned, and TearDown
        // leaves any other in place.
        if (GetRenderBufferManagerPtr() == nullptr)
        {
            InitializeRenderBufferManager();
            m_OwnsPool = true;
        }
        s_RenderStarts.clear();
        GetGlobalCallbacks().beforeCameraRender.Register(&RecordRenderStart);
    }
    void TearDown() override
    {
        GetGlobalCallbacks().beforeCameraRender.Unregister(&RecordRenderStart);
        // The tests' hooks capture their local variables by reference. Those are gone by now, so
        // the hooks must be emptied before destroying objects can send anything.
        GetCameraMessageHook() = nullptr;
        GetWillRenderObjectHook() = nullptr;
        // Comes before the cameras are destroyed, so the registry does not keep a pointer to a
        // dead one.
        GetCameraRenderRegistry().SetCurrentCamera(nullptr);
        // Game objects go before the assets, which their components may still refer to.
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object, 0);
        for (Object* object : m_Assets)
            DestroyObjectImmediate(object, 0);
        // Removals a cull left pending (the frame's end would apply them)
        // leave with the test.
        if (RendererScene* scene = GetRendererScenePtr())
            scene->ApplyPendingRemovals();
        // Temporaries are released while the device is still up; the base TearDown comes last for
        // that reason.
        GetRenderBufferManager().ReleaseAll();
        if (m_OwnsPool)
            CleanupRenderBufferManager();
        SetScreenManager(nullptr);
        RenderTextureTest::TearDown();
    }
    Camera& MakeCamera()
    {
        GameObject& object = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_Objects.push_back(&object);
        // Index 1 is the Camera, as Transform takes index 0.
        return *static_cast<Camera*>(&object.GetComponentAtIndex(1));
    }
    template <class T> T& MakeAsset()
    {
        // The cast at the end holds because the object is produced from T's own class id. Reset
        // runs before the test sees the object.
        Object* object = ProduceObject(T::kClassID, 0, kMemBaseObject, kCreationModeRegister);
        object->Reset();
        m_Assets.push_back(object);
        return *static_cast<T*>(object);
    }
    // Records every camera message in order.
    std::vector<std::string>& RecordMessages()
    {
        // The hook captures the fixture, and the returned reference is to its member: messages
        // sent later show up in it, and a test may clear it between renders.
        GetCameraMessageHook() = [this](Camera&, const char* message) { m_Messages.push_back(message); };
        return m_Messages;
    }

private:
    std::vector<GameObject*> m_Objects;
    std::vector<Object*> m_Assets;

protected:
    std::vector<GameObject*> m_Extra;

private:
    std::vector<std::string> m_Messages;
    bool m_OwnsPool = false;
};

// The hook culls the same camera from inside its own OnPreCull. The nested cull must be refused,
// leaving its results invalid, while the outer one finishes normally.
TEST_F(CameraCullAndRenderTest, CullingFromItsOwnPreCullIsRefusedOnceWithTheCameraID)
{
    Camera& camera = MakeCamera();
    int inner = 0;
    GetCameraMessageHook() = [&](Camera& culled, const char* message)
    {
        // The counter moves only for OnPreCull, as the first test short-circuits the others. It
        // also stops the test from recursing without end if the guard under test fails.
        if (std::string(message) != "OnPreCull" || inner++ > 0)
            return;
        CullResults nested;
        culled.Cull(nested);
        EXPECT_FALSE(nested.isValid);
    };
    LogCapture log;
    log.Expect("Recursive culling with the same camera is not possible.");
    CullResults results;
    camera.Cull(results);
    EXPECT_TRUE(results.isValid);
    // The culling flag must be cleared after a refused nested call as well.
    EXPECT_FALSE(camera.IsCulling());
    // Exactly one message: the outer cull adds none of its own.
    ASSERT_EQ(1u, log.Messages().size());
}

// Disabling a camera during its pre-cull voids that cull, and the display loop then passes over
// it. A direct Render call is treated differently and goes through.
TEST_F(CameraCullAndRenderTest, DisabledInPreCullStaysInvalidButAScriptedRenderCullsAndDrawsIt)
{
    Camera& camera = MakeCamera();
    GetCameraMessageHook() = [&](Camera& culled, const char* message)
    {
        if (std::string(message) == "OnPreCull")
            culled.SetEnabled(false);
    };
    CullResults results;
    camera.Cull(results);
    EXPECT_FALSE(results.isValid);
    EXPECT_FALSE(camera.IsCulling());
    // The camera is still disabled from the cull above, so no render may start.
    RenderDisplayCameras(GetCameraRenderRegistry(), 0);
    EXPECT_TRUE(s_RenderStarts.empty());

    // The hook is still installed and disables the camera again in this pre-cull, which does not
    // stop a scripted render.
    camera.Render(0);
    EXPECT_EQ(std::vector<int32_t>{camera.GetInstanceID()}, s_RenderStarts);
}

// Both ways back into rendering, Render and CameraRender, are tried from OnPostRender.
TEST_F(CameraCullAndRenderTest, RenderingFromOnPostRenderLogsPerAttemptAndRendersNothingMore)
{
    Camera& camera = MakeCamera();
    int attempts = 0;
    GetCameraMessageHook() = [&](Camera& rendered, const char* message)
    {
        // Acts on the first two messages only, one for each outer render, which also bounds the
        // recursion should the guard fail.
        if (std::string(message) != "OnPostRender" || attempts >= 2)
            return;
        ++attempts;
        rendered.Render(0);
        CullResults results;
        // Marked valid by hand, so that the recursion guard is what turns CameraRender away and
        // not the state of the results.
        results.isValid = true;
        CameraRender(rendered, results, GlobalPassContext(), nullptr, 0);
    };
    LogCapture log;
    // Two attempts with two refused calls each give 4 messages.
    log.Expect("Attempting to render from a camera that is currently rendering. Create a copy of the camera "
               "(Camera.CopyFrom) if you wish to do this.",
               4);
    camera.Render(0);
    camera.Render(0);
    EXPECT_EQ(2, attempts);
    // Just the two outer renders started; the refused ones never reached the callback.
    EXPECT_EQ(2u, s_RenderStarts.size());
    EXPECT_FALSE(camera.IsRendering());
}

// With a replacement shader the camera sends OnPreCull alone, though the render itself still
// starts and is counted.
TEST_F(CameraCullAndRenderTest, AReplacementShaderRenderSendsNoRenderMessages)
{
    Camera& camera = MakeCamera();
    Shader& shader = MakeAsset<Shader>();
    std::vector<std::string>& messages = RecordMessages();
    camera.Render(0, &shader, "RenderType");
    EXPECT_EQ(std::vector<std::string>{"OnPreCull"}, messages);
    EXPECT_EQ(1u, s_RenderStarts.size());

    // The reference is to the fixture's list, so this empties it for the plain render, which sends
    // all three messages.
    messages.clear();
    camera.Render(0);
    EXPECT_EQ((std::vector<std::string>{"OnPreCull", "OnPreRender", "OnPostRender"}), messages);
}

TEST_F(CameraCullAndRenderTest, RenderedHookRunsAfterThePostRenderMessageWithTheCamera)
{
    Camera& camera = MakeCamera();
    std::vector<std::string>& messages = RecordMessages();
    // The hook is a plain function pointer, so its lambda cannot capture; statics carry the list
    // and the camera instead.
    static std::vector<std::string>* s_Messages = nullptr;
    static Camera* s_Hooked = nullptr;
    // Set on each run, because statics keep their values when the test is repeated in one process.
    s_Messages = &messages;
    s_Hooked = nullptr;
    // The hook is global: the one found here is put back right after the render.
    const CameraRenderedHook previous = GetCameraRenderedHook();
    SetCameraRenderedHook(
        [](Camera& rendered)
        {
            s_Hooked = &rendered;
            s_Messages->push_back("rendered hook");
        });
    camera.Render(0);
    SetCameraRenderedHook(previous);
    EXPECT_EQ(&camera, s_Hooked);
    EXPECT_EQ((std::vector<std::string>{"OnPreCull", "OnPreRender", "OnPostRender", "rendered hook"}),
              messages);
}

// Each row gives the flags, whether just colour may be cleared, and the buffers expected. Flag 3
// leaves colour alone, so combined with colorOnly nothing remains to clear. Flag 4 clears nothing,
// and 7 acts like 0, 1 and 2.
TEST_F(CameraCullAndRenderTest, ClearFlagsPickTheBuffers)
{
    struct Case
    {
        int clearFlags;
        bool colorOnly;
        int expected; // -1: no clear
    };
    const Case cases[] = {
        {0, false, kGfxClearAll},
        {1, false, kGfxClearAll},
        {2, false, kGfxClearAll},
        {3, false, kGfxClearDepth | kGfxClearStencil},
        {4, false, -1},
        {2, true, kGfxClearColor},
        {3, true, -1},
        {7, false, kGfxClearAll},
    };
    Camera& camera = MakeCamera();
    for (const Case& c : cases)
    {
        // One camera and one device serve all rows, so the calls of the previous row have to go
        // first.
        device.ClearCalls();
        camera.SetClearFlags(c.clearFlags);
        camera.Clear(c.colorOnly);
        SCOPED_TRACE(c.clearFlags);
        if (c.expected < 0)
        {
            EXPECT_EQ(0, device.Count("Clear"));
            continue;
        }
        // Asserted, not just expected, so that the loop below has a single Clear call to look at.
        ASSERT_EQ(1, device.Count("Clear"));
        for (const RecordingGfxDevice::Call& call : device.Calls())
            if (call.name == "Clear")
            {
                EXPECT_EQ(c.expected, call.a);
                EXPECT_EQ(1000, call.b); // depth 1
                EXPECT_EQ(0, call.c);
            }
        // Under a scissor of the target rectangle, switched off afterwards.
        EXPECT_EQ(1, device.Count("SetScissorRect"));
        // The last call overall, so the scissor cannot leak into later draws.
        EXPECT_EQ("DisableScissor", device.Calls().back().name);
    }
}

// Stands in for the settings query and answers linear regardless of the project's settings.
bool QueryLinear(int* colorSpace)
{
    *colorSpace = kLinearColorSpace;
    return true;
}

// Reads the colour space from the player settings. Without settings it returns false and leaves
// the output untouched.
bool QueryPlayerSettings(int* colorSpace)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return false;
    *colorSpace = settings->GetValidatedColorSpace();
    return true;
}

// First pins the conversion itself, then checks that a clear uses it. 0.5 becomes about 0.214 on
// the curve; 0.04 lies on the straight part near black and is divided by 12.92; 2.0 is above one
// and follows a plain 2.2 power, about 4.59.
TEST_F(CameraCullAndRenderTest, LinearSpaceClearsWithTheLinearColour)
{
    EXPECT_NEAR(0.214f, GammaToLinearSpace(0.5f), 0.0005f);
    EXPECT_FLOAT_EQ(0.04f / 12.92f, GammaToLinearSpace(0.04f));
    EXPECT_FLOAT_EQ(1.0f, GammaToLinearSpace(1.0f));
    EXPECT_NEAR(std::pow(2.0f, 2.2f), GammaToLinearSpace(2.0f), 0.0001f);

    Camera& camera = MakeCamera();
    camera.SetClearFlags(Camera::kClearSolidColor);
    camera.SetBackgroundColor(ColorRGBA(0.5f, 0.5f, 1.0f, 0.5f));
    // The query is global, so it is swapped just around the clear; the settings-based one follows
    // at once, for later tests.
    SetPlayerColorSpaceQuery(&QueryLinear);
    camera.Clear(false);
    SetPlayerColorSpaceQuery(&QueryPlayerSettings);
    EXPECT_NEAR(0.214f, device.lastClearColor.r, 0.0005f);
    EXPECT_NEAR(0.214f, device.lastClearColor.g, 0.0005f);
    EXPECT_FLOAT_EQ(1.0f, device.lastClearColor.b);
    // Alpha is not a colour and keeps its 0.5, while red and green go from 0.5 to 0.214.
    EXPECT_FLOAT_EQ(0.5f, device.lastClearColor.a);
}

// Sets near 0.5, far 100 and a position, then reads back the vectors the camera wrote to the
// device.
TEST_F(CameraCullAndRenderTest, CameraShaderValues)
{
    Camera& camera = MakeCamera();
    camera.SetNear(0.5f);
    camera.SetFar(100.0f);
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    ShaderPassContext context;
    camera.SetCameraShaderProperties(context, camera.GetMatricesSnapshot());
    int index = -1;
    // A reference to the device's own values, filled by the call above.
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // Finds a vector by name. The vector names lie together from kBuiltinVectorNameBase on, in the
    // same order as the values, so the offset in the names is the index in the vectors.
    auto vector = [&](const char* name)
    {
        for (int i = 0; i < kBuiltinVectorParamCount; ++i)
            if (std::string(kBuiltinShaderParamNames[kBuiltinVectorNameBase + i]) == name)
                index = i;
        return values.vectors[index];
    };
    const Vector4f position = vector("_WorldSpaceCameraPos");
    EXPECT_NEAR(1.0f, position.x, 1e-5f);
    EXPECT_NEAR(2.0f, position.y, 1e-5f);
    EXPECT_NEAR(3.0f, position.z, 1e-5f);
    // Holds 1, near, far and 1/far; the last is 1/100 = 0.01.
    const Vector4f projection = vector("_ProjectionParams");
    EXPECT_EQ(1.0f, projection.x);
    EXPECT_FLOAT_EQ(0.5f, projection.y);
    EXPECT_FLOAT_EQ(100.0f, projection.z);
    EXPECT_FLOAT_EQ(0.01f, projection.w);
    // The fixture's screen size, with 1 + 1/width in z: 1.0015625 for 640.
    const Vector4f screen = vector("_ScreenParams");
    EXPECT_EQ(640.0f, screen.x);
    EXPECT_EQ(480.0f, screen.y);
    EXPECT_FLOAT_EQ(1.0f + 1.0f / 640.0f, screen.z);
    // With far/near = 100/0.5 = 200, x is 1 - 200 = -199 and y is 200; z and w are those two
    // divided by far, -1.99 and 2.
    const Vector4f zBuffer = vector("_ZBufferParams");
    EXPECT_FLOAT_EQ(-199.0f, zBuffer.x);
    EXPECT_FLOAT_EQ(200.0f, zBuffer.y);
    EXPECT_FLOAT_EQ(-1.99f, zBuffer.z);
    EXPECT_FLOAT_EQ(2.0f, zBuffer.w);
    // Zero here because the camera is a perspective one.
    EXPECT_EQ(0.0f, vector("orvex_OrthoParams").w);
}

// A point one unit from the camera along a face's axis must land on (0, 0, -1), since view space
// looks down -z. The position is away from the origin so that the translation is checked as well.
TEST_F(CameraCullAndRenderTest, CubeMapFacesLookAlongTheirAxes)
{
    const Vector3f position(1.0f, -2.0f, 5.0f);
    const Vector3f axes[6] = {Vector3f(1, 0, 0),  Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                              Vector3f(0, -1, 0), Vector3f(0, 0, 1),  Vector3f(0, 0, -1)};
    for (int face = 0; face < 6; ++face)
    {
        const Vector3f seen = GetCubemapFaceViewMatrix(face, position).MultiplyPoint3(position + axes[face]);
        EXPECT_NEAR(0.0f, seen.x, 1e-5f) << face;
        EXPECT_NEAR(0.0f, seen.y, 1e-5f) << face;
        EXPECT_NEAR(-1.0f, seen.z, 1e-5f) << face;
    }
}

// Three targets are refused, each with its own message: an unreadable cube map, a flat render
// texture and null. The mask 63 has all six face bits set, so the mask is not the reason.
TEST_F(CameraCullAndRenderTest, CubeMapRenderRefusesWhatItCannotRenderInto)
{
    Camera& camera = MakeCamera();
    Cubemap& cubemap = MakeAsset<Cubemap>();
    ASSERT_TRUE(cubemap.InitTexture(16, 16, kTexFormatARGB32, 0, 6, 1, nullptr));
    cubemap.SetIsReadable(false);
    {
        LogCapture log;
        log.Expect("Unable to render to cubemap, make sure it's marked as'Readable'");
        EXPECT_FALSE(camera.RenderToCubemap(&cubemap, 63));
    }
    RenderTexture& flat = Make(16, 16);
    {
        LogCapture log;
        log.Expect("Render texture must be a cubemap");
        EXPECT_FALSE(camera.RenderToCubemap(&flat, 63));
    }
    {
        LogCapture log;
        log.Expect("A valid Cubemap texture or render texture must be provided");
        EXPECT_FALSE(camera.RenderToCubemap(nullptr, 63));
    }
    // Nothing was created in the pool, so each refusal came before a temporary was taken.
    EXPECT_EQ(0, GetRenderBufferManager().GetCreatedCount());
}

// Success does not depend on a face being rendered. With mask 0 one temporary is created and
// returned, so the pool counts one created, none in use and one free.
TEST_F(CameraCullAndRenderTest, CubeMapRenderWithAnEmptyMaskStillTakesAndReturnsTheTemporary)
{
    Camera& camera = MakeCamera();
    Cubemap& cubemap = MakeAsset<Cubemap>();
    ASSERT_TRUE(cubemap.InitTexture(16, 16, kTexFormatARGB32, 0, 6, 1, nullptr));
    cubemap.SetIsReadable(true);
    // Kept for comparison, as the render must leave the camera's field of view and target as they
    // were.
    const float fov = camera.GetFov();
    EXPECT_TRUE(camera.RenderToCubemap(&cubemap, 0));
    EXPECT_EQ(1, GetRenderBufferManager().GetCreatedCount());
    EXPECT_EQ(0u, GetRenderBufferManager().GetInUseCount());
    EXPECT_EQ(1u, GetRenderBufferManager().GetFreeCount());
    EXPECT_TRUE(s_RenderStarts.empty());
    EXPECT_EQ(fov, camera.GetFov());
    EXPECT_EQ(nullptr, camera.GetTargetTexture());

    // Bits 0 and 4 ask for faces 0 and 4, so two renders start.
    EXPECT_TRUE(camera.RenderToCubemap(&cubemap, 1 | 16));
    EXPECT_EQ(2u, s_RenderStarts.size());
    EXPECT_EQ(0u, GetRenderBufferManager().GetInUseCount());
    // The view matrices used for the faces must not stay behind as an explicit matrix on the
    // camera.
    EXPECT_TRUE(camera.IsImplicitWorldToCamera());
}

// The camera stands at z = 10 and looks along +z, so planar distances become positions along that
// direction and not plain lengths.
TEST_F(CameraCullAndRenderTest, LayerDistancesFollowTheViewingDirection)
{
    Camera& camera = MakeCamera();
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(0.0f, 0.0f, 10.0f));
    camera.SetNear(0.5f);
    camera.SetFar(200.0f);
    // Layers left at 0 have no distance of their own; in planar mode they fall back to the far
    // plane.
    float distances[32] = {};
    distances[5] = 50.0f;
    camera.SetLayerCullDistances(distances);

    CameraCullingData data;
    FillCameraCullingData(camera, data);
    EXPECT_EQ(kLayerCullPlanar, data.layerCullMode);
    // 10 + 50 = 60 for layer 5; layer 0 uses far, 10 + 200 = 210.
    EXPECT_FLOAT_EQ(60.0f, data.layerFarDistances[5]);
    EXPECT_FLOAT_EQ(210.0f, data.layerFarDistances[0]);
    // Near plane: the point 0.5 in front of the camera lies on it.
    const Plane& nearPlane = data.planes[4];
    EXPECT_NEAR(0.0f, Dot(nearPlane.normal, Vector3f(0, 0, 10.5f)) + nearPlane.distance, 1e-4f);
    // Index 5 is the far plane. A point on a plane gives zero for normal times point plus
    // distance, and this one lies at z = 210.
    const Plane& farPlane = data.planes[5];
    EXPECT_NEAR(0.0f, Dot(farPlane.normal, Vector3f(0, 0, 210.0f)) + farPlane.distance, 1e-3f);

    // Spherical mode keeps the distances as set, with no camera position added: 50 stays 50 and an
    // unset layer stays 0.
    camera.SetLayerCullSpherical(true);
    FillCameraCullingData(camera, data);
    EXPECT_EQ(kLayerCullSpherical, data.layerCullMode);
    EXPECT_FLOAT_EQ(50.0f, data.layerFarDistances[5]);
    EXPECT_FLOAT_EQ(0.0f, data.layerFarDistances[0]);
}

// The skybox gets the camera's projection with another near plane, whether that projection is
// derived from the field of view or was set explicitly.
TEST_F(CameraCullAndRenderTest, SkyboxProjectionMovesTheNearPlaneOfAnExplicitProjection)
{
    Camera& camera = MakeCamera();
    camera.SetFar(50.0f);
    Matrix4x4f implicitExpected;
    implicitExpected.SetPerspective(camera.GetFov(), camera.GetAspect(), 2.0f, 50.0f);
    EXPECT_TRUE(CompareMatricesApproximately(implicitExpected, camera.GetSkyboxProjection(2.0f), 1e-5f));

    Matrix4x4f offCentre;
    offCentre.SetFrustum(-1.0f, 2.0f, -1.0f, 1.5f, 0.5f, 20.0f);
    camera.SetProjectionMatrix(offCentre);
    Matrix4x4f expected;
    // Moving near from 0.5 to 1 doubles the four sides, so the viewing angles stay the same: -1,
    // 2, -1, 1.5 become -2, 4, -2, 3. The far plane is the camera's 50, not the 20 of the matrix
    // that was set.
    expected.SetFrustum(-2.0f, 4.0f, -2.0f, 3.0f, 1.0f, 50.0f);
    EXPECT_TRUE(CompareMatricesApproximately(expected, camera.GetSkyboxProjection(1.0f), 1e-5f));
}

// Four quads share one mesh, and each of the last three breaks one condition for being visible, so
// only the first may remain.
TEST_F(CameraCullAndRenderTest, CullingKeepsTheRenderersInViewAndInTheMask)
{
    Mesh& mesh = MakeAsset<Mesh>();
    const Vector3f positions[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, -0.5f, 0),
                                   Vector3f(0.5f, 0.5f, 0), Vector3f(-0.5f, 0.5f, 0)};
    mesh.SetVertices(positions, 4);
    const uint16_t indices[6] = {0, 2, 1, 0, 3, 2};
    ASSERT_TRUE(mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));
    mesh.RecalculateBounds();
    struct Placed
    {
        Vector3f position;
        int layer;
    };
    // In view; behind the camera; in view on a layer the camera skips; past the far plane.
    const Placed placed[4] = {
        {Vector3f(0, 0, 5), 0}, {Vector3f(0, 0, -5), 0}, {Vector3f(1, 0, 5), 3}, {Vector3f(0, 0, 500), 0}};
    std::vector<MeshRenderer*> renderers;
    for (const Placed& p : placed)
    {
        GameObject& object = CreateGameObject("Quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_Extra.push_back(&object);
        object.SetLayer(p.layer);
        object.GetTransform().SetPosition(p.position);
        // Index 1 is the MeshFilter and 2 the MeshRenderer, counted after Transform.
        static_cast<MeshFilter&>(object.GetComponentAtIndex(1)).SetSharedMesh(&mesh);
        renderers.push_back(static_cast<MeshRenderer*>(&object.GetComponentAtIndex(2)));
    }
    Camera& camera = MakeCamera();
    camera.SetFar(100.0f);
    // Clears the bit of layer 3, the layer of the third quad; the far plane of 100 rules out the
    // one at z = 500.
    camera.SetCullingMask(~(1u << 3));
    CullResults results;
    camera.Cull(results);
    ASSERT_TRUE(results.isValid);
    ASSERT_EQ(1u, results.visibleNodes.size());
    // Converted to the base type that the visible node stores, so both sides compare the same
    // subobject.
    EXPECT_EQ(static_cast<BaseRenderer*>(renderers[0]), results.visibleNodes[0].renderer);
    EXPECT_EQ(1u, results.visibleIndices[kDynamicRenderers].size());
    EXPECT_EQ(kLayerCullPlanar, results.sceneCullParameters.layerCullMode);
    // No replacement shader was given, so the tag id stays at -1.
    EXPECT_EQ(-1, results.shaderReplaceData.replacementTagID);
    // Destroyed here, before TearDown destroys the mesh they share.
    for (GameObject* object : m_Extra)
        DestroyObjectImmediate(object, 0);
    m_Extra.clear();
}

// A step of the cull or render whose slot no library filled is skipped, and
// said once however often the cameras ask for it.
TEST_F(CameraCullAndRenderTest, AnEmptyHookSlotSkipsItsStepWithOneError)
{
    // One quad in view gives the cull a node to find, so an empty list below means that the step
    // was skipped.
    Mesh& mesh = MakeAsset<Mesh>();
    const Vector3f positions[3] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, -0.5f, 0), Vector3f(0, 0.5f, 0)};
    mesh.SetVertices(positions, 3);
    const uint16_t indices[3] = {0, 2, 1};
    ASSERT_TRUE(mesh.SetIndices(indices, 3, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));
    mesh.RecalculateBounds();
    GameObject& quad = CreateGameObject("Quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    m_Extra.push_back(&quad);
    quad.GetTransform().SetPosition(Vector3f(0, 0, 5));
    static_cast<MeshFilter&>(quad.GetComponentAtIndex(1)).SetSharedMesh(&mesh);
    Camera& camera = MakeCamera();

    struct Case
    {
        const char* step;
        // Plain function pointers suffice, as the lambdas capture nothing and get the hooks or the
        // camera as an argument.
        void (*empty)(CameraRenderHooks& hooks);
        // Runs the step twice; true when it was skipped both times.
        bool (*runTwice)(Camera& camera);
    };
    const Case cases[] = {
        {"cull the scene", [](CameraRenderHooks& hooks) { hooks.cullScene = nullptr; },
         [](Camera& camera)
         {
             bool skipped = true;
             for (int i = 0; i < 2; ++i)
             {
                 // Fresh results each time, so the second cull cannot pass on what the first left.
                 CullResults results;
                 camera.Cull(results);
                 skipped = skipped && results.visibleNodes.empty();
             }
             return skipped;
         }},
        {"prepare the shadow-caster culling",
         [](CameraRenderHooks& hooks) { hooks.prepareShadowCullData = nullptr; },
         [](Camera& camera)
         {
             bool skipped = true;
             for (int i = 0; i < 2; ++i)
             {
                 CullResults results;
                 camera.Cull(results);
                 // The shadow data object exists even without the step, but its camera stays null.
                 skipped = skipped && results.shadowCullData != nullptr &&
                           results.shadowCullData->camera == nullptr;
             }
             return skipped;
         }},
        {"render a camera", [](CameraRenderHooks& hooks) { hooks.render = nullptr; },
         [](Camera& camera)
         {
             camera.Render(0);
             camera.Render(0);
             return s_RenderStarts.empty();
         }},
        {"update the realtime reflection probes",
         [](CameraRenderHooks& hooks) { hooks.updateRealtimeProbes = nullptr; },
         [](Camera&)
         {
             RenderOffscreenCameras(GetCameraRenderRegistry());
             RenderOffscreenCameras(GetCameraRenderRegistry());
             // This step leaves no result to look at here, so the single expected message is the
             // whole check.
             return true;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.step);
        // A copy, because the next line changes the live table through the reference; the whole
        // table is written back after the case.
        const CameraRenderHooks installed = GetCameraRenderHooks();
        c.empty(GetCameraRenderHooks());
        ClearLogMessages();
        // The render case takes an empty list as its proof, so starts from earlier cases must not
        // be in it.
        s_RenderStarts.clear();
        bool skipped = false;
        {
            LogCapture log;
            // One message for two runs: the second skip has to stay silent.
            log.Expect(c.step, 1);
            skipped = c.runTwice(camera);
        }
        // Restored before the check, so that the next case starts with full slots whatever the
        // outcome.
        GetCameraRenderHooks() = installed;
        EXPECT_TRUE(skipped);
    }
    // With the slots filled again the same camera culls its quad and renders.
    CullResults results;
    // Shows that the skipped steps left no lasting state in the camera.
    camera.Cull(results);
    EXPECT_EQ(1u, results.visibleNodes.size());
    SyncCullResults(results);
    camera.Render(0);
    EXPECT_EQ(std::vector<int32_t>{camera.GetInstanceID()}, s_RenderStarts);
    for (GameObject* object : m_Extra)
        DestroyObjectImmediate(object, 0);
    m_Extra.clear();
}

// A grab pass takes a temporary of the camera's size from the pool, grabs
// into it (one render-target change per grab) and publishes it; the
// per-frame collect returns the frame's grab textures to the pool.
TEST_F(CameraCullAndRenderTest, GrabPassTexturesComeFromThePoolAndGoBackEachFrame)
{
    Camera& camera = MakeCamera();
    ShaderPassContext context;
    // The pass is counted by references and ends with Release below, not with delete.
    Tintforge::Pass* unnamed = new Tintforge::Pass(Tintforge::kPassGrab);
    RenderBufferManager& pool = GetRenderBufferManager();
    // The baseline for the counts below, so that temporaries already in use do not matter.
    const size_t inUse = pool.GetInUseCount();

    // No current camera: nothing is grabbed.
    unnamed->ApplyPass(0, nullptr, context, nullptr, 0);
    EXPECT_EQ(inUse, pool.GetInUseCount());
    // A negative offset means the property was not set, so nothing was published either.
    EXPECT_LT(context.properties.FindTextureOffset(Tintforge::GrabTexturePropertyID()), 0);

    // The grab takes its size from the current camera, so one has to be set; TearDown clears it
    // again.
    GetCameraRenderRegistry().SetCurrentCamera(&camera);
    const int32_t changes = GetGfxDevice().GetFrameStats().m_RenderTargetChanges;
    unnamed->ApplyPass(0, nullptr, context, nullptr, 0);
    unnamed->ApplyPass(0, nullptr, context, nullptr, 0);
    EXPECT_EQ(changes + 2, GetGfxDevice().GetFrameStats().m_RenderTargetChanges);
    // The second grab gave the first texture back.
    EXPECT_EQ(inUse + 1, pool.GetInUseCount());
    EXPECT_GE(context.properties.FindTextureOffset(Tintforge::GrabTexturePropertyID()), 0);

    GetPlayerServiceHooks().garbageCollectRenderBuffers();
    // The collect returned the last grab texture too, back to the baseline count.
    EXPECT_EQ(inUse, pool.GetInUseCount());
    unnamed->Release();
}

// A renderer in a LOD group carries its group's fade for this camera into
// its visible node, and the draw state reads it; others keep 0.
TEST_F(CameraCullAndRenderTest, VisibleNodesCarryTheFadeOfTheirLODGroup)
{
    Mesh& mesh = MakeAsset<Mesh>();
    const Vector3f positions[3] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, -0.5f, 0), Vector3f(0, 0.5f, 0)};
    mesh.SetVertices(positions, 3);
    const uint16_t indices[3] = {0, 2, 1};
    ASSERT_TRUE(mesh.SetIndices(indices, 3, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));
    mesh.RecalculateBounds();
    std::vector<Renderer*> renderers;
    // Two triangles side by side; only the first joins the LOD group, the second is there for the
    // plain fade of 0.
    for (float x : {0.0f, 1.0f})
    {
        GameObject& object = CreateGameObject("Tri", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_Extra.push_back(&object);
        object.GetTransform().SetPosition(Vector3f(x, 0, 5));
        static_cast<MeshFilter&>(object.GetComponentAtIndex(1)).SetSharedMesh(&mesh);
        renderers.push_back(static_cast<Renderer*>(&object.GetComponentAtIndex(2)));
    }

    // One level with percentage fading over 0 .. 10, seen from 5 units with
    // a 60 degree view: the metric is 2 tan(30) x 5.
    LODGroupManager manager;
    // The accessor returns a reference to the global pointer, so a manager on the stack can take
    // its place until the end of the test.
    LODGroupManager* saved = LODGroupManagerInstance();
    LODGroupManagerInstance() = &manager;
    LODGroupRecord record;
    // Fields not set below must be 0, and a local record would otherwise hold undefined values.
    std::memset(&record, 0, sizeof(record));
    // The group's reference point lies where its triangle is, 5 units in front of the camera at
    // the origin.
    record.referencePosition[2] = 5.0f;
    record.maximumDistance = 1000.0f;
    record.lodCount = 1;
    record.thresholds[0] = 10.0f;
    record.fadeParameters[0] = LODGroupRecord::kPercentageFade;
    manager.GetRecords().push_back(record);
    LODGroup group;
    group.lodGroupIndex = 1;
    group.lods.resize_initialized(1);
    group.lods[0].renderers.push_back(renderers[0]->GetInstanceID());
    renderers[0]->SetLODGroup(&group);
    // Has to follow SetLODGroup, so that the scene's data takes up the new group before the cull.
    renderers[0]->UpdateLODData();

    Camera& camera = MakeCamera();
    camera.SetFov(60.0f);
    CullResults results;
    camera.Cull(results);
    ASSERT_TRUE(results.isValid);
    ASSERT_EQ(2u, results.visibleNodes.size());
    // 2 x tan(30) is 1.1547, times 5 units is 5.7735, and over the range of 10 that gives 0.577;
    // percentage fading is stored as a negative value, so about -0.577.
    const float expected = -2.0f * std::tan(30.0f * 3.14159265f / 180.0f) * 5.0f / 10.0f;
    for (const VisibleNode& node : results.visibleNodes)
    {
        const float fade = node.renderer == renderers[0] ? expected : 0.0f;
        EXPECT_NEAR(fade, node.lodFade, 1e-4f);
        RenderObjectData object;
        // The cast is there because the field is not const; the draw state is built from the
        // node's fade without writing to it here.
        object.visibleNode = const_cast<VisibleNode*>(&node);
        EXPECT_EQ(node.lodFade, MakeDrawState(object).lodFade);
    }

    // The renderer must be taken off the group before group and manager, both locals, go out of
    // scope; the update passes that on to the scene.
    renderers[0]->SetLODGroup(nullptr);
    renderers[0]->UpdateLODData();
    LODGroupManagerInstance() = saved;
    for (GameObject* object : m_Extra)
        DestroyObjectImmediate(object, 0);
    m_Extra.clear();
}

// "OnWillRenderObject" may destroy or disable renderers, its own or others
// still ahead in the list: none of them is read or drawn after the message.
TEST_F(CameraCullAndRenderTest, RenderersDestroyedOrDisabledInWillRenderObjectAreNeitherReadNorDrawn)
{
    // The messages change the very list being walked, so the test checks the visible nodes, the
    // messages sent and the following frame.
    Mesh& mesh = MakeAsset<Mesh>();
    const Vector3f positions[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, -0.5f, 0),
                                   Vector3f(0.5f, 0.5f, 0), Vector3f(-0.5f, 0.5f, 0)};
    mesh.SetVertices(positions, 4);
    const uint16_t indices[6] = {0, 2, 1, 0, 3, 2};
    ASSERT_TRUE(mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));
    mesh.RecalculateBounds();
    // Enough renderers in view that the ones touched lie within the look-ahead
    // of the message loop.
    constexpr int kCount = 40;
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < kCount; ++i)
    {
        GameObject& object = CreateGameObject("Quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_Extra.push_back(&object);
        // 40 quads 0.01 apart reach from x = 0 to 0.39, all well inside the view at z = 5.
        object.GetTransform().SetPosition(Vector3f(0.01f * i, 0, 5));
        static_cast<MeshFilter&>(object.GetComponentAtIndex(1)).SetSharedMesh(&mesh);
        // Added after the named components, so MeshRenderer keeps index 2.
        WillRenderObjectReceiver::AddTo(object);
        renderers.push_back(static_cast<MeshRenderer*>(&object.GetComponentAtIndex(2)));
    }
    Camera& camera = MakeCamera();
    camera.SetFar(100.0f);

    struct Action
    {
        int from;     // the renderer whose message acts
        int target;   // the renderer acted on
        bool destroy; // else disable
    };
    // Renderer 0 destroys itself and 1 destroys 20; 2 disables 21 and 3 disables itself; 4
    // destroys 30. That covers both actions, on the sender and on one further ahead, and makes
    // five renderers gone.
    const Action actions[] = {{0, 0, true}, {1, 20, true}, {2, 21, false}, {3, 3, false}, {4, 30, true}};
    // Holds addresses of destroyed renderers as well, so its entries are just compared and never
    // followed.
    std::set<Renderer*> gone;
    std::map<Renderer*, int> messages;
    std::map<Renderer*, int> index;
    for (int i = 0; i < kCount; ++i)
        index[renderers[i]] = i;
    GetWillRenderObjectHook() = [&](Renderer& renderer)
    {
        ++messages[&renderer];
        // Destroyed renderers are erased from this map, so at() throws if one of them is still
        // sent a message.
        const int from = index.at(&renderer);
        for (const Action& action : actions)
        {
            if (action.from != from)
                continue;
            MeshRenderer* target = renderers[action.target];
            gone.insert(target);
            if (action.destroy)
            {
                // The slot and the map entry are cleared while the pointer is still valid; the
                // destroy comes last, and may be of the renderer now sending the message.
                renderers[action.target] = nullptr;
                index.erase(target);
                DestroyObjectImmediate(target, 0);
            }
            else
                target->SetEnabled(false);
        }
    };
    CullResults results;
    camera.Cull(results);
    ASSERT_TRUE(results.isValid);
    EXPECT_EQ(5u, gone.size());
    // 40 - 5 = 35 remain, counting destroyed and disabled ones alike.
    EXPECT_EQ(static_cast<size_t>(kCount - 5), results.visibleNodes.size());
    // Nodes store the base type and the set stores Renderer pointers; going down to MeshRenderer
    // is valid since each object here has one.
    for (const VisibleNode& node : results.visibleNodes)
        EXPECT_EQ(0u, gone.count(static_cast<Renderer*>(static_cast<MeshRenderer*>(node.renderer))));
    // The two disabled ahead of their turn got no message.
    EXPECT_EQ(0u, messages.count(renderers[21]));
    // This one disabled itself from its own message, so that message was counted.
    EXPECT_EQ(1u, messages.count(renderers[3]));

    // The next frame renders without them.
    messages.clear();
    // A counting hook replaces the acting one, so the second frame changes nothing and each of the
    // 35 survivors must send a message.
    GetWillRenderObjectHook() = [&](Renderer& renderer) { ++messages[&renderer]; };
    camera.Render(0);
    EXPECT_EQ(static_cast<size_t>(kCount - 5), messages.size());
    for (const auto& [renderer, count] : messages)
        EXPECT_EQ(0u, gone.count(renderer));
    for (GameObject* object : m_Extra)
        DestroyObjectImmediate(object, 0);
    m_Extra.clear();
}

TEST_F(CameraCullAndRenderTest, DepthTextureModeThreeOnAForwardCameraRunsEventsZeroToThreeInOrder)
{
    // Lets the depth texture be a native one on the recording device.
    GetGraphicsCaps().nativeDepthTextures = true;
    ScriptMapper* mapper = static_cast<ScriptMapper*>(
        AllocateInstanceID(ProduceObjectOfClass<ScriptMapper>(kMemBaseObject, kCreationModeRegister)));
    // The depth-normals pass finds its shader by name through the manager in this slot, so the
    // mapper must be in place before the render.
    SetGameManagerInSlot(kScriptMapperSlot, mapper);
    // The material serves as a way to build the shader from text; the mapper then gets that shader
    // under the name asked for.
    Material* holder = Material::CreateMaterialFromShaderText(
        "Shader \"Hidden/Camera-DepthNormalTexture\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass { "
        "Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } } } }",
        0);
    ASSERT_NE(nullptr, holder);
    Shader* depthNormals = holder->GetShader();
    mapper->AddShader(*depthNormals, "Hidden/Camera-DepthNormalTexture");

    Camera& camera = MakeCamera();
    camera.SetRenderingPath(Camera::kRenderPathForward);
    // 3 is 1 | 2 and asks for both the depth and the depth-normals texture.
    camera.SetDepthTextureMode(3);
    for (int event = 0; event < 4; ++event)
    {
        RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create("marker");
        CommandStreamWriter writer;
        // Each buffer carries its own event number, so the recorded calls show which buffers ran
        // and in what order.
        writer.PluginEvent(nullptr, event);
        writer.AppendTo(*buffer);
        camera.GetCommandBuffers()->AddCommandBuffer(event, buffer);
        // Drops the creator's reference. The camera's list holds its own, as the buffer is still
        // run by the render below.
        buffer->Release(RenderingCommandBuffer::kLabel);
    }
    device.ClearCalls();
    camera.Render(0);
    std::vector<int64_t> events;
    // The recorded plugin events carry the event number in a; a missing, doubled or swapped event
    // would change the list.
    for (const RecordingGfxDevice::Call& call : device.Calls())
        if (call.name == "IssuePluginEventAndData")
            events.push_back(call.a);
    EXPECT_EQ((std::vector<int64_t>{0, 1, 2, 3}), events);
    // Both depth textures went back to the pool after the render.
    EXPECT_EQ(nullptr, camera.GetDepthTexture());
    EXPECT_EQ(nullptr, camera.GetDepthNormalsTexture());
    // Counts the whole pool, so temporaries other than the two depth textures must be back as
    // well.
    EXPECT_EQ(0u, GetRenderBufferManager().GetInUseCount());

    camera.GetCommandBuffers()->Clear();
    // The slot is emptied before the mapper is destroyed, so no lookup can reach a dead manager.
    // The shader goes last, after the mapper and the material that refer to it.
    SetGameManagerInSlot(kScriptMapperSlot, nullptr);
    DestroyAndFreeObject(mapper);
    DestroyAndFreeObject(holder);
    DestroyAndFreeObject(depthNormals);
}
} // namespace
