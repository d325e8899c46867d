// Scripts' GL, Graphics, Renderer, Screen, QualitySettings and CullingGroup
// over the core, on a recording graphics device.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/Zembla/ClassBuilder.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/Material/CurrentMaterialPass.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice.h"
#include "managed/OrvexEngine/CullingGroup.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Renderer.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

using zembla::Ref;

namespace
{
class RecordingDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        m_Device = std::make_unique<RecordingGfxDevice>(kGfxRendererUnsupported);
        SetGfxDevice(m_Device.get());
        ClearCurrentMaterialPass();
    }
    void TearDown() override { SetGfxDevice(m_PreviousDevice); }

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
    GfxDevice* m_PreviousDevice = nullptr;
};

using GLBindingTest = RecordingDeviceTest;

TEST_F(GLBindingTest, BeginAcceptsOnlyTheFourModesAndMapsThem)
{
    auto [name, message] = OrvexEngine::testing::RaisedException([] { OrvexEngine::GL::Begin(2); });
    EXPECT_EQ(name, "OrvexEngine.OrvexException");
    EXPECT_EQ(message, "Invalid mode for GL.Begin");
    EXPECT_EQ(m_Device->Count("ImmediateBegin"), 0);

    const std::pair<int32_t, int64_t> modes[] = {{1, 3}, {4, 0}, {5, 1}, {7, 2}};
    for (auto [mode, kind] : modes)
    {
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
        capture.Expect("Matrix stack empty", 3);
        OrvexEngine::GL::PopMatrix();
        EXPECT_EQ(m_Device->GetViewMatrix().Get(0, 0), 1.0f) << "place 0 holds the identity at start";
    }
    m_Device->SetViewMatrix(saved);
    for (int i = 0; i < 15; ++i)
        OrvexEngine::GL::PushMatrix();
    {
        LogCapture capture;
        capture.Expect("Matrix stack full depth reached", 3);
        OrvexEngine::GL::PushMatrix();
    }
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
}

TEST_F(GLBindingTest, ClearMaskFollowsTheFlags)
{
    const OrvexEngine::Color black(0.0f, 0.0f, 0.0f, 1.0f);
    OrvexEngine::GL::Clear(false, false, black);
    EXPECT_EQ(m_Device->Count("Clear"), 0);
    OrvexEngine::GL::Clear(true, false, black);
    OrvexEngine::GL::Clear(false, true, black);
    OrvexEngine::GL::Clear(true, true, black, 0.5f);
    std::vector<RecordingGfxDevice::Call> clears = CallsNamed("Clear");
    ASSERT_EQ(clears.size(), 3u);
    EXPECT_EQ(clears[0].a, 6);
    EXPECT_EQ(clears[1].a, 1);
    EXPECT_EQ(clears[2].a, 7);
    EXPECT_EQ(clears[2].b, 500);
}

TEST_F(GLBindingTest, GpuProjectionIsUnchangedWithGLConventions)
{
    OrvexEngine::Matrix4x4 projection = OrvexEngine::Matrix4x4::get_identity();
    projection.e11 = 3.0f;
    const bool glConventions = GetGraphicsCaps().usesOpenGLConventions;
    OrvexEngine::Matrix4x4 gpu = OrvexEngine::GL::GetGPUProjectionMatrix(projection, true);
    EXPECT_EQ(gpu.e11, glConventions ? 3.0f : -3.0f);
}

TEST_F(RecordingDeviceTest, DrawMeshNowBeforeAnyPassLogsAndDrawsNothing)
{
    Ref<OrvexEngine::Mesh> mesh = zembla::New<OrvexEngine::Mesh>();
    LogCapture capture;
    capture.Expect("DrawMesh requires material.SetPass before!");
    OrvexEngine::Graphics::DrawMeshNow(mesh, OrvexEngine::Matrix4x4::get_identity());
    EXPECT_EQ(m_Device->Count("DrawBuffers"), 0);
    ::Object* native = static_cast<::Object*>(mesh->GetCachedPtr());
    DestroyObjectImmediate(native, 0);
}

TEST_F(RecordingDeviceTest, ComputeBuffersReleaseOnceAndRefuseUseAfterwards)
{
    Ref<OrvexEngine::ComputeBuffer> buffer = zembla::New<OrvexEngine::ComputeBuffer>(4, 16);
    ASSERT_NE(buffer->m_Ptr, nullptr);
    Ref<zembla::Array<float>> data = zembla::Array<float>::New(8);
    buffer->SetData(data);
    OrvexEngine::Graphics::SetRandomWriteTarget(1, buffer);
    EXPECT_EQ(m_Device->Count("SetRandomWriteTargetBuffer"), 1);
    buffer->Release();
    buffer->Release();
    EXPECT_EQ(buffer->m_Ptr, nullptr);
    auto [name, message] = OrvexEngine::testing::RaisedException([&] { buffer->SetData(data); });
    EXPECT_EQ(name, "System.NullReferenceException");
    EXPECT_EQ(message, "GetRef");
    std::tie(name, message) = OrvexEngine::testing::RaisedException(
        [&] { OrvexEngine::Graphics::SetRandomWriteTarget(0, buffer); });
    EXPECT_EQ(message, "GetRef");
    LogCapture capture;
    capture.Expect("Graphics.DrawProceduralIndirect with null buffer");
    OrvexEngine::Graphics::DrawProceduralIndirect(OrvexEngine::kMeshTopologyTriangles, buffer);
}

class RendererBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Mesh renderers are made directly: their class has no factory here yet.
        m_Object = &CreateGameObject("Drawn", "Transform", nullptr);
        m_Native = static_cast<::Renderer*>(
            AllocateInstanceID(ProduceObjectOfClass<::MeshRenderer>(kMemBaseObject, kCreationModeRegister)));
        m_Object->AttachComponent(*m_Native);
        m_Renderer = reinterpret_cast<OrvexEngine::Renderer*>(ScriptingWrapperFor(m_Native));
    }
    void TearDown() override
    {
        DestroyObjectImmediate(m_Object, 0);
        for (::Material* material : m_Materials)
            DestroyObjectImmediate(material, 0);
    }
    ::Material* NewMaterial()
    {
        auto* material = static_cast<::Material*>(
            AllocateInstanceID(ProduceObjectOfClass<::Material>(kMemBaseObject, kCreationModeRegister)));
        material->Reset();
        material->AwakeAfterLoad(0);
        m_Materials.push_back(material);
        return material;
    }

    GameObject* m_Object = nullptr;
    ::Renderer* m_Native = nullptr;
    OrvexEngine::Renderer* m_Renderer = nullptr;
    std::vector<::Material*> m_Materials;
};

TEST_F(RendererBindingTest, SortingOrderKeepsTheLowSixteenBits)
{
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
    capture.Expect("Invalid layer id. Please use the unique id of the layer (which is not the same as its index in "
                   "the list).");
    m_Renderer->set_sortingLayerID(987654);
    EXPECT_EQ(m_Renderer->get_sortingLayerID(), 0);
}

TEST_F(RendererBindingTest, SettingMaterialNullKeepsThePlacesAndClearsPlaceZero)
{
    dynamic_array<PPtr<::Material>>& materials = m_Native->GetMaterials();
    for (int i = 0; i < 3; ++i)
        materials.push_back(PPtr<::Material>(NewMaterial()->GetInstanceID()));
    m_Renderer->set_material(nullptr);
    ASSERT_EQ(materials.size(), 3u);
    EXPECT_EQ(materials[0].GetInstanceID(), 0);
    EXPECT_NE(materials[1].GetInstanceID(), 0);
    EXPECT_EQ(m_Renderer->get_sharedMaterials()->Length(), 3);

    materials.clear();
    ::Material* shared = NewMaterial();
    m_Renderer->set_sharedMaterial(Ref<OrvexEngine::Material>(
        reinterpret_cast<OrvexEngine::Material*>(ScriptingWrapperFor(shared))));
    ASSERT_EQ(materials.size(), 1u);
    EXPECT_EQ(materials[0].GetInstanceID(), shared->GetInstanceID());

    auto [name, message] = OrvexEngine::testing::RaisedException([&] { m_Renderer->set_materials(nullptr); });
    EXPECT_EQ(name, "System.NullReferenceException");
    EXPECT_EQ(message, "material array is null");
}

TEST_F(RendererBindingTest, MaterialGetterCopiesTheSharedMaterialOnce)
{
    ::Material* shared = NewMaterial();
    m_Native->GetMaterials().push_back(PPtr<::Material>(shared->GetInstanceID()));
    Ref<OrvexEngine::Material> own = m_Renderer->get_material();
    ASSERT_FALSE(own.IsNull());
    EXPECT_NE(own->GetInstanceID(), shared->GetInstanceID());
    EXPECT_EQ(m_Renderer->get_material().Get(), own.Get()) << "the renderer's own copy is kept";
    EXPECT_EQ(m_Renderer->get_sharedMaterial().Get(), own.Get());
    m_Materials.push_back(static_cast<::Material*>(own->GetCachedPtr()));
}

// A handler of culling events that removes itself on the first one.
class CullingHandlers : public zembla::Object
{
    ZEMBLA_CLASS(CullingHandlers, zembla::Object)
public:
    static std::vector<int32_t>& Seen()
    {
        static std::vector<int32_t> s_Seen;
        return s_Seen;
    }
    static Ref<OrvexEngine::CullingGroup>& Group()
    {
        static Ref<OrvexEngine::CullingGroup> s_Group;
        return s_Group;
    }
    static void OnceOnly(OrvexEngine::CullingGroupEvent sphere)
    {
        Seen().push_back(sphere.get_index());
        Group()->set_onStateChanged(nullptr);
    }
};

void ZemblaDescribe(zembla::ClassBuilder<CullingHandlers>& c)
{
    c.Name("Tests", "CullingHandlers").Image("OrvexEngineTests").Flags(zembla::kTypeAttrPublic);
    c.Method<&CullingHandlers::OnceOnly>("OnceOnly", zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
}
ZEMBLA_REGISTER(CullingHandlers);

TEST(CullingGroupTest, HandlerRemovingItselfHearsOnlyTheFirstEvent)
{
    CullingHandlers::Seen().clear();
    Ref<OrvexEngine::CullingGroup> group = zembla::New<OrvexEngine::CullingGroup>();
    CullingHandlers::Group() = group;
    group->set_onStateChanged(zembla::NewDelegate<OrvexEngine::CullingGroup::StateChanged>(
        nullptr, ScriptingClassGetMethod(zembla::ClassOf<CullingHandlers>(), "OnceOnly", 1)));
    OrvexEngine::CullingGroupEvent events[3] = {{4, 0, 1}, {5, 0, 1}, {6, 1, 0}};
    OrvexEngine::CullingGroup::SendEvents(group, events, 3);
    EXPECT_EQ(CullingHandlers::Seen(), std::vector<int32_t>{4});
    OrvexEngine::CullingGroup::SendEvents(group, events, 3);
    EXPECT_EQ(CullingHandlers::Seen().size(), 1u);
    CullingHandlers::Group() = nullptr;
}

TEST(QualitySettingsTest, ActiveColorSpaceComesFromThePlayerSettings)
{
    SetPlayerColorSpaceQuery([](int* colorSpace) {
        *colorSpace = kLinearColorSpace;
        return true;
    });
    EXPECT_EQ(OrvexEngine::QualitySettings::get_activeColorSpace(), OrvexEngine::kColorSpaceLinear);
    SetPlayerColorSpaceQuery(nullptr);
}
} // namespace
