// Scripts' GL, Graphics, Renderer, Screen, QualitySettings and CullingGroup
// over the core, on a recording graphics device.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Shaders/Material/CurrentMaterialPass.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "managed/OrvexEngine/CullingGroup.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Renderer.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

using zembla::Ref;

namespace
{
// Puts a recording device in place of the current one for the length of a test, so that calls made
// through the script classes can be counted and read back.
class RecordingDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // There may be no device yet. Null is then remembered, and TearDown sets null again.
        m_PreviousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        m_Device = std::make_unique<RecordingGfxDevice>(kGfxRendererUnsupported);
        SetGfxDevice(m_Device.get());
        // The current pass is global. One left by an earlier test would let DrawMeshNow draw where
        // a test expects a refusal.
        ClearCurrentMaterialPass();
    }
    // Runs before the fixture's members are destroyed, so the global device pointer does not
    // outlive the recorder it points to.
    void TearDown() override { SetGfxDevice(m_PreviousDevice); }

    // Returns copies in the order of recording, so the result stays valid after ClearCalls.
    std::vector<RecordingGfxDevice::Call> CallsNamed(const char* name) const
    {
        std::vector<RecordingGfxDevice::Call> found;
        for (const RecordingGfxDevice::Call& call : m_Device->Calls())
            if (call.name == name)
                found.push_back(call);
        return found;
    }

    std::unique_ptr<RecordingGfxDevice> m_Device;

private:
    // Borrowed, not owned: kept just to be put back.
    GfxDevice* m_PreviousDevice = nullptr;
};

using GLBindingTest = RecordingDeviceTest;

TEST_F(GLBindingTest, BeginAcceptsOnlyTheFourModesAndMapsThem)
{
    auto [name, message] = OrvexEngine::testing::RaisedException([] { OrvexEngine::GL::Begin(2); });
    EXPECT_EQ(name, "OrvexEngine.OrvexException");
    EXPECT_EQ(message, "Invalid mode for GL.Begin");
    // The mode is checked before the device is touched, so a refused Begin needs no matching End.
    EXPECT_EQ(m_Device->Count("ImmediateBegin"), 0);

    // The mode a script passes, then the kind the device records. The two numberings differ: 4
    // arrives as 0 and 1 as 3.
    const std::pair<int32_t, int64_t> modes[] = {{1, 3}, {4, 0}, {5, 1}, {7, 2}};
    for (auto [mode, kind] : modes)
    {
        // Drops the previous mode's calls, so that exactly one begin is expected on each pass.
        m_Device->ClearCalls();
        OrvexEngine::GL::Begin(mode);
        OrvexEngine::GL::End();
        std::vector<RecordingGfxDevice::Call> begins = CallsNamed("ImmediateBegin");
        ASSERT_EQ(begins.size(), 1u) << mode;
        EXPECT_EQ(begins[0].a, kind) << mode;
    }
}

TEST_F(GLBindingTest, MatrixStacksHoldFifteenSavesAndRestorePlaceZeroWhenEmpty)
{
    Matrix4x4f saved;
    saved.SetScale(Vector3f(2.0f, 2.0f, 2.0f));
    m_Device->SetViewMatrix(saved);
    {
        LogCapture capture;
        // One message for each of the three stacks: view, world and projection.
        capture.Expect("Matrix stack empty", 3);
        OrvexEngine::GL::PopMatrix();
        // Popping an empty stack still loads a matrix. The scale of 2 is replaced by what place 0
        // holds, so the diagonal reads 1.
        EXPECT_EQ(m_Device->GetViewMatrix().Get(0, 0), 1.0f) << "place 0 holds the identity at start";
    }
    // The pop above overwrote the view matrix, so the scale of 2 has to be set again before it can
    // be saved.
    m_Device->SetViewMatrix(saved);
    for (int i = 0; i < 15; ++i)
        OrvexEngine::GL::PushMatrix();
    {
        LogCapture capture;
        capture.Expect("Matrix stack full depth reached", 3);
        // The sixteenth push saves nothing and leaves the depth alone, which is why fifteen pops
        // below are enough to reach the first save.
        OrvexEngine::GL::PushMatrix();
    }
    // A scale of 5 takes the place of the current view, so a 2 read after the pops can only have
    // come from the stack.
    Matrix4x4f other;
    other.SetScale(Vector3f(5.0f, 5.0f, 5.0f));
    m_Device->SetViewMatrix(other);
    for (int i = 0; i < 15; ++i)
        OrvexEngine::GL::PopMatrix();
    EXPECT_EQ(m_Device->GetViewMatrix().Get(0, 0), 2.0f) << "the first save comes back last";
    {
        LogCapture capture;
        capture.Expect("Matrix stack empty", 3);
        OrvexEngine::GL::PopMatrix();
        EXPECT_EQ(m_Device->GetViewMatrix().Get(0, 0), 2.0f) << "place 0 now holds the save made at depth 1";
    }
    // The stacks live for the process: leave place 0 holding the identity, as they start.
    Matrix4x4f identity;
    identity.SetIdentity();
    m_Device->SetViewMatrix(identity);
    m_Device->SetWorldMatrix(identity);
    m_Device->SetProjectionMatrix(identity);
    // At depth 0 the push writes the identity over place 0 and the pop brings the depth back to 0.
    // Without this pair, the scale of 2 would leak into later tests.
    OrvexEngine::GL::PushMatrix();
    OrvexEngine::GL::PopMatrix();
}

TEST_F(GLBindingTest, ClearMaskFollowsTheFlags)
{
    const OrvexEngine::Color black(0.0f, 0.0f, 0.0f, 1.0f);
    // With neither flag set the device is not called at all, rather than called with an empty
    // mask.
    OrvexEngine::GL::Clear(false, false, black);
    EXPECT_EQ(m_Device->Count("Clear"), 0);
    OrvexEngine::GL::Clear(true, false, black);
    OrvexEngine::GL::Clear(false, true, black);
    OrvexEngine::GL::Clear(true, true, black, 0.5f);
    std::vector<RecordingGfxDevice::Call> clears = CallsNamed("Clear");
    ASSERT_EQ(clears.size(), 3u);
    // The first flag alone gives 6 and the second alone gives 1. Both together give 6 | 1 = 7.
    EXPECT_EQ(clears[0].a, 6);
    EXPECT_EQ(clears[1].a, 1);
    EXPECT_EQ(clears[2].a, 7);
    // The recorder keeps the depth as an integer in thousandths: 0.5 becomes 500.
    EXPECT_EQ(clears[2].b, 500);
}

// LoadOrtho shifts by half a texel exactly when the caps ask for it.
TEST_F(GLBindingTest, LoadOrthoShiftsHalfATexelOnlyWhenTheCapsAskForIt)
{
    // The caps are shared by the whole program, so the value is kept here and put back after the
    // loop.
    const bool saved = GetGraphicsCaps().needsHalfTexelOffset;
    // Sets the size of a texel: clip space is 2 wide across 64 pixels, so half a texel comes to
    // 1/64.
    m_Device->SetViewport(RectInt{0, 0, 64, 64});
    for (const bool halfTexel : {false, true})
    {
        GetGraphicsCaps().needsHalfTexelOffset = halfTexel;
        OrvexEngine::GL::LoadOrtho();
        // Row 0, column 3 is the x translation. Mapping 0..1 onto -1..1 makes it exactly -1 when
        // nothing is shifted.
        const float offset = m_Device->GetProjectionMatrix().Get(0, 3);
        if (halfTexel)
            EXPECT_LT(offset, -1.0f);
        else
            EXPECT_EQ(-1.0f, offset);
    }
    GetGraphicsCaps().needsHalfTexelOffset = saved;
}

TEST_F(GLBindingTest, GpuProjectionIsUnchangedWithGLConventions)
{
    OrvexEngine::Matrix4x4 projection = OrvexEngine::Matrix4x4::get_identity();
    // A value other than 1 on the y diagonal makes both a flip and a wrong scale visible: a flip
    // turns 3 into -3.
    projection.e11 = 3.0f;
    // The expectation follows the caps, so the test holds under either texture convention.
    const bool glConventions = !GetGraphicsCaps().uvStartsAtTop;
    OrvexEngine::Matrix4x4 gpu = OrvexEngine::GL::GetGPUProjectionMatrix(projection, true);
    EXPECT_EQ(gpu.e11, glConventions ? 3.0f : -3.0f);
}

TEST_F(RecordingDeviceTest, DrawMeshNowBeforeAnyPassLogsAndDrawsNothing)
{
    Ref<OrvexEngine::Mesh> mesh = zembla::New<OrvexEngine::Mesh>();
    LogCapture capture;
    // SetUp has cleared the current pass, so the refusal comes from the missing pass and not from
    // the empty mesh.
    capture.Expect("DrawMesh requires material.SetPass before!");
    OrvexEngine::Graphics::DrawMeshNow(mesh, OrvexEngine::Matrix4x4::get_identity());
    EXPECT_EQ(m_Device->Count("DrawBuffers"), 0);
    ::Object* native = static_cast<::Object*>(mesh->GetCachedPtr());
    DestroyObjectImmediate(native, 0);
}

TEST_F(RecordingDeviceTest, DrawMeshNowDrawsWithTheChannelsOfTheAppliedPass)
{
    Ref<OrvexEngine::Mesh> mesh = zembla::New<OrvexEngine::Mesh>();
    ::Mesh& native = *static_cast<::Mesh*>(mesh->GetCachedPtr());
    const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0),
                                   Vector3f(0, 1, 0)};
    native.SetVertices(positions, 4);
    // Two triangles that share the diagonal from corner 0 to corner 2 make up the quad.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(native.SetIndices(indices, 6, 0, kPrimitiveTriangles, ::Mesh::kIndices16Bit));
    native.UploadToGfxDevice();
    VertexChannelBindings pass;
    pass.Bind(kShaderChannelVertex, 0);
    // The pass is a local handed over by address, so the current pass has to be replaced before
    // this test returns.
    SetCurrentMaterialPass(&pass);
    OrvexEngine::Matrix4x4 matrix = OrvexEngine::Matrix4x4::get_identity();
    // Moves the mesh by 4 along x. With an identity matrix here, the check that the world matrix
    // is restored to the identity would prove nothing.
    matrix.e03 = 4.0f;
    // Forgets the calls made by the upload and the setup, leaving only those of the draw.
    m_Device->ClearCalls();
    OrvexEngine::Graphics::DrawMeshNow(mesh, matrix);
    EXPECT_EQ(m_Device->Count("DrawBuffers"), 1);
    EXPECT_EQ(m_Device->GetWorldMatrix(), Matrix4x4f::identity) << "the world matrix is restored";
    std::vector<RecordingGfxDevice::Call> worlds = CallsNamed("SetWorldMatrixAndType");
    // A hard stop, because front() on an empty vector is undefined.
    ASSERT_FALSE(worlds.empty());
    EXPECT_EQ(worlds.front().a, 1) << "drawn with transform type 1";

    // A pass without programs binds no channels and still draws.
    SetCurrentMaterialPass(nullptr);
    m_Device->ClearCalls();
    OrvexEngine::Graphics::DrawMeshNow(mesh, matrix, 0);
    EXPECT_EQ(m_Device->Count("DrawBuffers"), 1);
    // A null pass and no pass are different states: with a null pass the mesh was still drawn,
    // while after this call DrawMeshNow refuses.
    ClearCurrentMaterialPass();
    DestroyObjectImmediate(&native, 0);
}

TEST_F(RecordingDeviceTest, ComputeBuffersReleaseOnceAndRefuseUseAfterwards)
{
    // Four elements of 16 bytes make 64 bytes, so the eight floats set below (32 bytes) fill half
    // of the buffer.
    Ref<OrvexEngine::ComputeBuffer> buffer = zembla::New<OrvexEngine::ComputeBuffer>(4, 16);
    ASSERT_NE(buffer->m_Ptr, nullptr);
    Ref<zembla::Array<float>> data = zembla::Array<float>::New(8);
    buffer->SetData(data);
    OrvexEngine::Graphics::SetRandomWriteTarget(1, buffer);
    EXPECT_EQ(m_Device->Count("SetRandomWriteTargetBuffer"), 1);
    buffer->Release();
    // The first release sets m_Ptr to null, so the second finds nothing to free.
    buffer->Release();
    EXPECT_EQ(buffer->m_Ptr, nullptr);
    auto [name, message] = OrvexEngine::testing::RaisedException([&] { buffer->SetData(data); });
    EXPECT_EQ(name, "System.NullReferenceException");
    EXPECT_EQ(message, "GetRef");
    // The pair is assigned again, so the message checked below belongs to this call and not to
    // SetData.
    std::tie(name, message) = OrvexEngine::testing::RaisedException(
        [&] { OrvexEngine::Graphics::SetRandomWriteTarget(0, buffer); });
    EXPECT_EQ(message, "GetRef");
    LogCapture capture;
    // The indirect draw reports a released buffer in the log, where the two calls above raise an
    // exception.
    capture.Expect("Graphics.DrawProceduralIndirect with null buffer");
    OrvexEngine::Graphics::DrawProceduralIndirect(OrvexEngine::kMeshTopologyTriangles, buffer);
}

// Builds a real object with a mesh renderer and reaches it from both sides: the native component
// through m_Native and its script wrapper through m_Renderer. Tests act on one side and check on
// the other.
class RendererBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The component names are a variable argument list, and the closing nullptr marks its end.
        m_Object = &CreateGameObject("Drawn", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_Native = static_cast<::Renderer*>(m_Object->FindComponentByExactClassID(::MeshRenderer::kClassID));
        ASSERT_NE(m_Native, nullptr);
        // A new renderer has one empty place; the tests fill the list themselves.
        m_Native->GetMaterials().clear();
        m_Renderer = reinterpret_cast<OrvexEngine::Renderer*>(ScriptingWrapperFor(m_Native));
    }
    void TearDown() override
    {
        // The object goes first, so its renderer and mesh filter are gone before the materials and
        // the mesh they refer to.
        DestroyObjectImmediate(m_Object, 0);
        for (::Material* material : m_Materials)
            DestroyObjectImmediate(material, 0);
        // Only a test that called GiveMesh has a mesh to free.
        if (m_Mesh != nullptr)
            DestroyObjectImmediate(m_Mesh, 0);
        // Works off the scene updates still queued, so that none is left for the next test.
        ProcessPendingSceneUpdates(true);
    }
    // A mesh spanning (-1, 0, 2) to (3, 2, 2), drawn by the renderer.
    void GiveMesh()
    {
        m_Mesh = static_cast<::Mesh*>(
            AllocateInstanceID(ProduceObjectOfClass<::Mesh>(kMemBaseObject, kCreationModeRegister)));
        const Vector3f positions[3] = {Vector3f(-1, 0, 2), Vector3f(3, 0, 2), Vector3f(3, 2, 2)};
        m_Mesh->SetVertices(positions, 3);
        const uint16_t indices[3] = {0, 1, 2};
        ASSERT_TRUE(m_Mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles, ::Mesh::kIndices16Bit));
        // Must follow SetVertices, since it reads the positions. The box has its centre at (1, 1,
        // 2) and extents (2, 1, 0).
        m_Mesh->RecalculateBounds();
        static_cast<::MeshFilter*>(m_Object->FindComponentByExactClassID(::MeshFilter::kClassID))
            ->SetSharedMesh(m_Mesh);
    }
    ::Material* NewMaterial()
    {
        auto* material = static_cast<::Material*>(
            AllocateInstanceID(ProduceObjectOfClass<::Material>(kMemBaseObject, kCreationModeRegister)));
        material->Reset();
        material->AwakeAfterLoad(0);
        // Each material made here is noted for TearDown, so a test must not destroy it itself.
        m_Materials.push_back(material);
        return material;
    }

    GameObject* m_Object = nullptr;
    ::Mesh* m_Mesh = nullptr;
    ::Renderer* m_Native = nullptr;
    OrvexEngine::Renderer* m_Renderer = nullptr;
    // Materials that TearDown destroys. A test that makes the renderer create its own copy has to
    // add that copy here.
    std::vector<::Material*> m_Materials;
};

TEST_F(RendererBindingTest, SortingOrderKeepsTheLowSixteenBits)
{
    // The order is stored as a signed 16-bit number: 40000 - 65536 = -25536 and 70000 - 65536 =
    // 4464. Values that fit, such as 12 and -1, come back unchanged.
    const std::pair<int32_t, int32_t> cases[] = {{40000, -25536}, {70000, 4464}, {-1, -1}, {12, 12}};
    for (auto [order, stored] : cases)
    {
        m_Renderer->set_sortingOrder(order);
        EXPECT_EQ(m_Renderer->get_sortingOrder(), stored) << order;
    }
}

TEST_F(RendererBindingTest, UnknownSortingLayerIsRefused)
{
    LogCapture capture;
    capture.Expect(
        "Invalid layer id. Please use the unique id of the layer (which is not the same as its index in "
        "the list).");
    m_Renderer->set_sortingLayerID(987654);
    // The refused id leaves the renderer on the layer it had, which is 0 for a new one.
    EXPECT_EQ(m_Renderer->get_sortingLayerID(), 0);
}

TEST_F(RendererBindingTest, SettingMaterialNullKeepsThePlacesAndClearsPlaceZero)
{
    // A reference to the renderer's own list, so each check below sees what the setters have just
    // done.
    dynamic_array<PPtr<::Material>>& materials = m_Native->GetMaterials();
    for (int i = 0; i < 3; ++i)
        materials.push_back(PPtr<::Material>(NewMaterial()->GetInstanceID()));
    m_Renderer->set_material(nullptr);
    ASSERT_EQ(materials.size(), 3u);
    EXPECT_EQ(materials[0].GetInstanceID(), 0);
    EXPECT_NE(materials[1].GetInstanceID(), 0);
    // The emptied place still counts: the script array has one entry for each place, not for each
    // material.
    EXPECT_EQ(m_Renderer->get_sharedMaterials()->Length(), 3);

    // With no places at all, the shared setter has to add one instead of writing into place 0.
    materials.clear();
    ::Material* shared = NewMaterial();
    m_Renderer->set_sharedMaterial(
        Ref<OrvexEngine::Material>(reinterpret_cast<OrvexEngine::Material*>(ScriptingWrapperFor(shared))));
    ASSERT_EQ(materials.size(), 1u);
    EXPECT_EQ(materials[0].GetInstanceID(), shared->GetInstanceID());

    // A null array raises. It is not taken as a request to empty the list.
    auto [name, message] = OrvexEngine::testing::RaisedException([&] { m_Renderer->set_materials(nullptr); });
    EXPECT_EQ(name, "System.NullReferenceException");
    EXPECT_EQ(message, "material array is null");
}

TEST_F(RendererBindingTest, MaterialGetterCopiesTheSharedMaterialOnce)
{
    ::Material* shared = NewMaterial();
    m_Native->GetMaterials().push_back(PPtr<::Material>(shared->GetInstanceID()));
    // The first read copies the shared material and puts the copy in place 0. That is why the
    // shared getter returns the copy as well from then on.
    Ref<OrvexEngine::Material> own = m_Renderer->get_material();
    ASSERT_FALSE(own.IsNull());
    EXPECT_NE(own->GetInstanceID(), shared->GetInstanceID());
    EXPECT_EQ(m_Renderer->get_material().Get(), own.Get()) << "the renderer's own copy is kept";
    EXPECT_EQ(m_Renderer->get_sharedMaterial().Get(), own.Get());
    // The renderer made this copy, not NewMaterial, so it has to be handed to TearDown here.
    m_Materials.push_back(static_cast<::Material*>(own->GetCachedPtr()));
}

TEST_F(RendererBindingTest, EnabledFlagMovesTheRendererOutOfAndBackIntoTheScene)
{
    // A new renderer waits in a queue for its place in the scene. Working the queue off first
    // makes the starting state certain.
    ProcessPendingSceneUpdates(true);
    ASSERT_TRUE(m_Native->IsInScene());
    m_Renderer->set_enabled(false);
    EXPECT_FALSE(m_Native->GetEnabled());
    EXPECT_FALSE(m_Native->IsInScene()) << "leaving the scene is immediate";
    m_Renderer->set_enabled(true);
    // Enabling only queues the renderer; it is back in the scene once the pending updates have
    // run. Disabling has no such delay.
    EXPECT_TRUE(m_Native->IsSceneUpdatePending());
    ProcessPendingSceneUpdates(true);
    EXPECT_TRUE(m_Native->IsInScene());
}

TEST_F(RendererBindingTest, BoundsAreTheWorldBoundsOfTheFirstRendererOrZero)
{
    // Without a mesh the bounds are empty: all zero.
    m_Object->GetTransform().SetPosition(Vector3f(10, 0, 0));
    OrvexEngine::Bounds empty = m_Renderer->get_bounds();
    // The object stands at x = 10, yet the centre is 0: without a mesh the position is not used
    // either.
    EXPECT_EQ(empty.m_Center.x, 0.0f);
    EXPECT_EQ(empty.m_Extent.x, 0.0f);

    GiveMesh();
    OrvexEngine::Bounds bounds = m_Renderer->get_bounds();
    // The mesh's centre is x = (-1 + 3) / 2 = 1 and the object adds 10. The extents are half the
    // sizes, so a width of 4 gives 2 and the flat z gives 0.
    EXPECT_FLOAT_EQ(bounds.m_Center.x, 11.0f);
    EXPECT_FLOAT_EQ(bounds.m_Center.y, 1.0f);
    EXPECT_FLOAT_EQ(bounds.m_Center.z, 2.0f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.x, 2.0f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.y, 1.0f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.z, 0.0f);

    // Moving the object moves the bounds.
    m_Object->GetTransform().SetPosition(Vector3f(0, 5, 0));
    bounds = m_Renderer->get_bounds();
    // The object is now at (0, 5, 0): x is back at the mesh's own 1, and y is 1 + 5 = 6.
    EXPECT_FLOAT_EQ(bounds.m_Center.x, 1.0f);
    EXPECT_FLOAT_EQ(bounds.m_Center.y, 6.0f);
}

// A handler of culling events that removes itself on the first one.
class CullingHandlers : public zembla::Object
{
    ZEMBLA_CLASS(CullingHandlers, zembla::Object)
public:
    // The handlers are static and have no instance, so the indices they hear are kept here. The
    // list lasts as long as the program, and each test that uses it clears it first.
    static std::vector<int32_t>& Seen()
    {
        static std::vector<int32_t> s_Seen;
        return s_Seen;
    }
    // The group that OnceOnly detaches itself from. It must be set before events are sent, and set
    // back to null so that this reference does not keep the group alive.
    static Ref<OrvexEngine::CullingGroup>& Group()
    {
        static Ref<OrvexEngine::CullingGroup> s_Group;
        return s_Group;
    }
    static void OnceOnly(OrvexEngine::CullingGroupEvent sphere)
    {
        Seen().push_back(sphere.get_index());
        // Takes the handler away while SendEvents is still working through its events.
        Group()->set_onStateChanged(nullptr);
    }
    static void Record(OrvexEngine::CullingGroupEvent sphere) { Seen().push_back(sphere.get_index()); }
    static void Throw(OrvexEngine::CullingGroupEvent sphere)
    {
        // Recorded before the raise, so a test can tell that the handler ran although it failed.
        Seen().push_back(sphere.get_index());
        zembla::RaiseArgumentException("culling handler failed");
    }
};

void ZemblaDescribe(zembla::ClassBuilder<CullingHandlers>& c)
{
    c.Name("Tests", "CullingHandlers").Image("OrvexEngineTests").Flags(zembla::kTypeAttrPublic);
    // The string is what the tests look the method up by, together with its single parameter.
    c.Method<&CullingHandlers::OnceOnly>("OnceOnly", zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
    c.Method<&CullingHandlers::Record>("Record", zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
    c.Method<&CullingHandlers::Throw>("Throw", zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
}
ZEMBLA_REGISTER(CullingHandlers);

TEST(CullingGroupTest, HandlerRemovingItselfHearsOnlyTheFirstEvent)
{
    CullingHandlers::Seen().clear();
    Ref<OrvexEngine::CullingGroup> group = zembla::New<OrvexEngine::CullingGroup>();
    CullingHandlers::Group() = group;
    group->set_onStateChanged(zembla::NewDelegate<OrvexEngine::CullingGroup::StateChanged>(
        nullptr, ScriptingClassGetMethod(zembla::ClassOf<CullingHandlers>(), "OnceOnly", 1)));
    // Only the first number, the sphere's index, matters here: it is what the handlers record.
    OrvexEngine::CullingGroupEvent events[3] = {{4, 0, 1}, {5, 0, 1}, {6, 1, 0}};
    OrvexEngine::CullingGroup::SendEvents(group, events, 3);
    // Events 5 and 6 are dropped because the handler is looked at again before each event, not
    // just once at the start of the batch.
    EXPECT_EQ(CullingHandlers::Seen(), std::vector<int32_t>{4});
    // Sending to a group without a handler does nothing and raises nothing.
    OrvexEngine::CullingGroup::SendEvents(group, events, 3);
    EXPECT_EQ(CullingHandlers::Seen().size(), 1u);
    CullingHandlers::Group() = nullptr;
}

// A native group tied to a new managed group whose handler records events.
::CullingGroup& MakeLinkedGroup(Ref<OrvexEngine::CullingGroup>& group)
{
    group = zembla::New<OrvexEngine::CullingGroup>();
    group->set_onStateChanged(zembla::NewDelegate<OrvexEngine::CullingGroup::StateChanged>(
        nullptr, ScriptingClassGetMethod(zembla::ClassOf<CullingHandlers>(), "Record", 1)));
    auto* native = new ::CullingGroup();
    native->AddToList();
    // The native group refers to the managed one through a pinned handle, so the managed object
    // can neither move nor be collected while the handle lasts.
    native->SetManagedHandles(ScriptingGCHandleNewPinned(reinterpret_cast<ScriptingObjectPtr>(group.Get())),
                              0);
    // The link in the other direction: Dispose and Finalize reach the native group through m_Ptr
    // and set it to null.
    group->m_Ptr = native;
    return *native;
}

TEST(CullingGroupTest, NativeChangesReachTheManagedHandlerAndDisposeFreesTheGroup)
{
    CullingHandlers::Seen().clear();
    // Groups are counted against this start, so others already in the list do not matter.
    const size_t before = GetCullingGroups().size();
    Ref<OrvexEngine::CullingGroup> group;
    ::CullingGroup& native = MakeLinkedGroup(group);
    ASSERT_EQ(GetCullingGroups().size(), before + 1);
    const Vector4f spheres[3] = {Vector4f(0, 0, 0, 1), Vector4f(5, 0, 0, 1), Vector4f(9, 0, 0, 1)};
    native.SetSpheres(spheres, 3);
    // States are indexed by sphere. Spheres 0 and 2 change and sphere 1 does not, so only 0 and 2
    // are reported, in that order.
    native.GetStates()[0] = kCullingGroupVisibleBit;
    native.GetStates()[2] = kCullingGroupVisibleBit | 1;
    native.SendEvents();
    EXPECT_EQ(CullingHandlers::Seen(), (std::vector<int32_t>{0, 2}));
    // Unchanged states send nothing more.
    native.SendEvents();
    // Sending remembers the states it has reported, so a second call with the same states finds no
    // difference.
    EXPECT_EQ(CullingHandlers::Seen().size(), 2u);

    group->Dispose();
    EXPECT_EQ(group->m_Ptr, nullptr);
    EXPECT_EQ(GetCullingGroups().size(), before);
    // A second dispose has nothing left to free.
    group->Dispose();
    EXPECT_EQ(GetCullingGroups().size(), before);
}

TEST(CullingGroupTest, ThrowingHandlerIsLoggedAndTheNextChangesStillArrive)
{
    // With script exceptions not fatal (as where the player keeps running).
    const bool fatal = GetScriptExceptionsFatal();
    // The setting belongs to the whole program, so the old value is kept above and put back at the
    // end of the test.
    SetScriptExceptionsFatal(false);
    CullingHandlers::Seen().clear();
    Ref<OrvexEngine::CullingGroup> group;
    ::CullingGroup& native = MakeLinkedGroup(group);
    group->set_onStateChanged(zembla::NewDelegate<OrvexEngine::CullingGroup::StateChanged>(
        nullptr, ScriptingClassGetMethod(zembla::ClassOf<CullingHandlers>(), "Throw", 1)));
    const Vector4f spheres[2] = {Vector4f(0, 0, 0, 1), Vector4f(5, 0, 0, 1)};
    native.SetSpheres(spheres, 2);
    native.GetStates()[1] = kCullingGroupVisibleBit;
    {
        // Each send has a capture of its own, so the second failure has to be logged too and
        // cannot hide behind the first.
        LogCapture capture;
        capture.Expect("ArgumentException: culling handler failed");
        native.SendEvents();
    }
    EXPECT_EQ(CullingHandlers::Seen(), std::vector<int32_t>{1});
    // The group goes on: a later change reaches the handler again.
    native.GetStates()[0] = kCullingGroupVisibleBit;
    {
        LogCapture capture;
        capture.Expect("ArgumentException: culling handler failed");
        native.SendEvents();
    }
    // The order is that of arrival, not of the index: sphere 1 changed first and is not reported
    // again with sphere 0.
    EXPECT_EQ(CullingHandlers::Seen(), (std::vector<int32_t>{1, 0}));
    group->Dispose();
    SetScriptExceptionsFatal(fatal);
}

TEST(CullingGroupTest, FinalizerOfAnUndisposedGroupLogsAndFreesIt)
{
    const size_t before = GetCullingGroups().size();
    Ref<OrvexEngine::CullingGroup> group;
    MakeLinkedGroup(group);
    {
        // The block ends this capture before the second finalizer call, which has a capture
        // without any expected message.
        LogCapture capture;
        capture.Expect(
            "Culling group was not disposed. You have to call Dispose explicitly from the main thread. "
            "This will likely result in a crash.");
        // Called by hand, so the outcome does not depend on when a collection would run it.
        group->Finalize();
    }
    EXPECT_EQ(group->m_Ptr, nullptr);
    EXPECT_EQ(GetCullingGroups().size(), before);
    // Disposed of already: the finalizer stays quiet.
    LogCapture quiet;
    group->Finalize();
}

TEST(QualitySettingsTest, ActiveColorSpaceComesFromThePlayerSettings)
{
    // The lambda captures nothing, so it can serve as a plain function pointer. It writes the
    // colour space through the pointer and returns true to say that it has answered.
    SetPlayerColorSpaceQuery(
        [](int* colorSpace)
        {
            *colorSpace = kLinearColorSpace;
            return true;
        });
    EXPECT_EQ(OrvexEngine::QualitySettings::get_activeColorSpace(), OrvexEngine::kColorSpaceLinear);
    // Removes the query again, so that later tests do not see a linear colour space.
    SetPlayerColorSpaceQuery(nullptr);
}
TEST(ScreenBindingTest, WithoutAScreenTheScreenIsEmpty)
{
    // Replacing a screen would delete it: this program opens none.
    if (GetScreenManagerPtr() != nullptr)
        GTEST_SKIP() << "a screen is open";
    // Without a screen manager the getters return 0 instead of reading through a null pointer.
    EXPECT_EQ(0, OrvexEngine::Screen::get_width());
    EXPECT_EQ(0, OrvexEngine::Screen::get_height());
}

} // namespace
