// The halo manager: handles, the strip of one halo with its near fade, and
// one camera's draw of every visible halo.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/tests/ChunkCaptureDevice.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Lighting/Light/HaloManager.h"
#include "Runtime/Lighting/Light/Light.h"
#include "Runtime/Lighting/Light/RenderSettings.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"

namespace
{
// Collects the handles in index order, so comparing the result checks the order of the entries as
// well as which ones remain.
std::vector<int32_t> Handles(const HaloManager& manager)
{
    std::vector<int32_t> handles;
    for (size_t i = 0; i < manager.GetHaloCount(); ++i)
        handles.push_back(manager.GetHalo(i).handle);
    return handles;
}

TEST(HaloManagerTest, HandlesFollowTheLastEntryAndStartAtOneWhenEmpty)
{
    HaloManager manager;
    EXPECT_EQ(1, manager.AddHalo());
    EXPECT_EQ(2, manager.AddHalo());
    EXPECT_EQ(3, manager.AddHalo());
    const HaloEntry& first = manager.GetHalo(0);
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 255), first.color);
    EXPECT_EQ(1.0f, first.size);
    EXPECT_EQ(1u, first.layerMask);

    manager.DeleteHalo(2, nullptr);
    EXPECT_EQ((std::vector<int32_t>{1, 3}), Handles(manager));
    // A new handle is the last entry's plus one: after {1, 3} comes 4, and the freed 2 in the
    // middle is not given out again.
    EXPECT_EQ(4, manager.AddHalo());
    // Unknown handles change nothing.
    manager.DeleteHalo(2, nullptr);
    // Updating handle 9, which was never given out, must not create an entry for it.
    manager.UpdateHalo(9, Vector3f(1, 2, 3), ColorRGBA32(1, 2, 3, 4), 8, nullptr, 5.0f);
    EXPECT_EQ((std::vector<int32_t>{1, 3, 4}), Handles(manager));
    manager.UpdateHalo(3, Vector3f(1, 2, 3), ColorRGBA32(1, 2, 3, 4), 8, nullptr, 5.0f);
    // GetHalo takes an index, not a handle: with 2 deleted, handle 3 sits at index 1. Index 0 is
    // checked as well, to show that the update reached one entry only.
    EXPECT_EQ(Vector3f(1, 2, 3), manager.GetHalo(1).position);
    EXPECT_EQ(5.0f, manager.GetHalo(1).size);
    EXPECT_EQ(8u, manager.GetHalo(1).layerMask);
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 255), manager.GetHalo(0).color);

    for (int32_t handle : {1, 3, 4})
        manager.DeleteHalo(handle, nullptr);
    // With no last entry to follow, numbering restarts, so handle 1 is given out a second time. A
    // handle therefore identifies a halo only until that halo is deleted.
    EXPECT_EQ(1, manager.AddHalo());
}

TEST(HaloManagerTest, TheStripFadesBetweenTwiceTheSizeAndTheSize)
{
    struct Case
    {
        float z;
        uint8_t red;
    };
    // Colour 200 at size 2: factor (k + 1) / 256, k = floor(-255 z / s - 255 + 0.5).
    const Case cases[] = {{-10.0f, 200}, {-4.0f, 200}, {-3.0f, (200 * 129) >> 8}, {-2.0f, 0}};
    for (const Case& c : cases)
    {
        HaloEntry halo;
        // View space looks down negative z, so a more negative z is further from the camera.
        halo.viewPosition = Vector3f(1.0f, 2.0f, c.z);
        halo.size = 2.0f;
        halo.color = ColorRGBA32(200, 100, 50, 255);
        HaloVertex v[HaloManager::kVerticesPerHalo];
        WriteHaloStrip(halo, false, v);
        EXPECT_EQ(c.red, v[0].color.r) << c.z;
        for (const HaloVertex& vertex : v)
            EXPECT_EQ(v[0].color, vertex.color);
    }
    HaloEntry halo;
    halo.viewPosition = Vector3f(1.0f, 2.0f, -10.0f);
    halo.size = 2.0f;
    halo.color = ColorRGBA32(255, 188, 0, 77);
    HaloVertex v[HaloManager::kVerticesPerHalo];
    // With the flag set, the colour goes from gamma to linear: 188 becomes 128, the end values 255
    // and 0 stay, and so does the alpha of 77. The distance of 10 is past twice the size, so no
    // fade mixes into these numbers.
    WriteHaloStrip(halo, true, v);
    EXPECT_EQ(ColorRGBA32(255, 128, 0, 77), v[0].color);
    // Centre raised by a third of the size, doubled at both ends; the ring
    // from the left middle round to it again.
    const Vector3f centre(1.0f, 2.0f, -10.0f + 0.333f * 2.0f);
    // The doubled centres at both ends let halos follow each other in one strip. The triangles
    // that span two halos then repeat a vertex and have no area; with single ends, a visible
    // sliver would join neighbouring halos.
    for (int i : {0, 1, 3, 19, 20})
    {
        EXPECT_EQ(centre, v[i].position) << i;
        EXPECT_EQ(Vector2f(0.5f, 0.5f), v[i].uv);
    }
    EXPECT_EQ(Vector3f(-1.0f, 2.0f, -10.0f), v[2].position);
    EXPECT_EQ(Vector2f(0.0f, 0.5f), v[2].uv);
    // Ring points sit at even indices with a centre between them. Index 4 is the corner at minus
    // the size on both axes, and index 12, four ring points later, is the opposite corner. Another
    // step of that kind makes the full turn, which is why 18 repeats 2.
    EXPECT_EQ(Vector3f(-1.0f, 0.0f, -10.0f), v[4].position);
    EXPECT_EQ(Vector3f(3.0f, 4.0f, -10.0f), v[12].position);
    EXPECT_EQ(Vector2f(1.0f, 1.0f), v[12].uv);
    EXPECT_EQ(v[2].position, v[18].position);
}

// Fixture for tests that draw through the global halo manager into a capturing device. SetUp
// supplies what a draw needs: a current camera and a script mapper that knows the halo shader by
// name. Tests then add halos, call Render and look at the recorded chunks and draws.
class HaloRenderTest : public testing::Test
{
protected:
    HaloRenderTest() : m_Scoped(&m_Device) { GetGraphicsCaps().SetDefaults(); }
    void SetUp() override
    {
        m_CameraObject = &CreateGameObject("Halo Camera", "Transform", "Camera", nullptr);
        m_Camera = static_cast<Camera*>(m_CameraObject->FindComponentDerivedFrom(Camera::kClassID));
        registry.SetCurrentCamera(m_Camera);
        m_Mapper = static_cast<ScriptMapper*>(
            AllocateInstanceID(ProduceObjectOfClass<ScriptMapper>(kMemBaseObject, kCreationModeRegister)));
        SetGameManagerInSlot(kScriptMapperSlot, m_Mapper);
        m_Shader = static_cast<Shader*>(
            AllocateInstanceID(ProduceObjectOfClass<Shader>(kMemBaseObject, kCreationModeRegister)));
        m_Shader->SetScript(
            EngineString("Shader \"Hidden/Internal-Halo\" { SubShader { Pass { Program \"vp\" { "
                         "SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } } } }"));
        // The name has to be the one the manager looks up when it draws; without a mapper to
        // answer, Render draws nothing.
        m_Mapper->AddShader(*m_Shader, "Hidden/Internal-Halo");
        // Stops before the test body if there is no manager, because the tests dereference it
        // unchecked.
        ASSERT_NE(nullptr, GetHaloManager());
    }
    void TearDown() override
    {
        HaloManager& manager = *GetHaloManager();
        // The manager outlives a single test, so leftover halos would be counted by the next one.
        // Index 0 is read afresh on each turn because the remaining entries move down after a
        // deletion.
        while (manager.GetHaloCount() != 0)
            manager.DeleteHalo(manager.GetHalo(0).handle, nullptr);
        // Forgets the material with the manager; made again for the next test.
        CleanupHaloManager(&registry);
        // Done while the test's shader still exists; it is destroyed further down.
        InitializeHaloManager(registry);
        registry.SetCurrentCamera(nullptr);
        DestroyObjectImmediate(m_CameraObject, 0);
        // The slot is emptied before the mapper is freed, so that the manager table is not left
        // with a dangling pointer.
        SetGameManagerInSlot(kScriptMapperSlot, nullptr);
        DestroyAndFreeObject(m_Mapper);
        DestroyAndFreeObject(m_Shader);
        GetGraphicsCaps().SetDefaults();
    }
    // Adds a white halo at a world position and returns its handle for a later DeleteHalo. The
    // default mask of 1 puts it on layer 0.
    int32_t AddHalo(const Vector3f& position, float size, uint32_t layerMask = 1)
    {
        HaloManager& manager = *GetHaloManager();
        const int32_t handle = manager.AddHalo();
        manager.UpdateHalo(handle, position, ColorRGBA32(255, 255, 255, 255), layerMask, nullptr, size);
        return handle;
    }

    CameraRenderRegistry& registry = GetCameraRenderRegistry();
    ChunkCaptureDevice m_Device;
    // Built from the address of m_Device, so it has to be declared after it: members are
    // constructed in declaration order and destroyed in reverse, which keeps the device alive for
    // as long as this object.
    ScopedGfxDevice m_Scoped;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    Shader* m_Shader = nullptr;
};

TEST_F(HaloRenderTest, SixtyFiveHalosAreTwoJobsAndOneStripDraw)
{
    for (int i = 0; i < 65; ++i)
        AddHalo(Vector3f(0.1f * i, 0.0f, 10.0f), 1.0f);
    GetHaloManager()->Render(*m_Camera);
    ASSERT_EQ(1u, m_Device.chunks.size());
    EXPECT_EQ(kPrimitiveTriangleStrip, m_Device.chunks[0].topology);
    // 12 bytes of position, 4 of colour and 8 of texture coordinates.
    EXPECT_EQ(24u, m_Device.chunks[0].stride);
    // 65 halos of 21 vertices each, all in one chunk although two jobs fill it.
    EXPECT_EQ(1365u, m_Device.chunks[0].vertexCount);
    ASSERT_EQ(1u, m_Device.draws.size());
    EXPECT_EQ(1365, m_Device.draws[0].range.vertexCount);
    EXPECT_EQ(13u, m_Device.draws[0].channelMask);
    // Both jobs wrote their halos: the last one's centre.
    const HaloVertex* v = m_Device.VerticesOf<HaloVertex>(0);
    // Halo 64 begins at vertex 64 * 21 = 1344, and its first vertex is a centre. Its x is 0.1 * 64
    // = 6.4, and world z 10 becomes view z -10, raised by a third of size 1.
    EXPECT_NEAR(6.4f, v[64 * 21].position.x, 1e-5f);
    EXPECT_NEAR(-10.0f + 0.333f, v[64 * 21].position.z, 1e-5f);
}

TEST_F(HaloRenderTest, OnlyHalosWhollyInFrontAndOnAShownLayerAreDrawn)
{
    struct Case
    {
        const char* name;
        Vector3f position;
        float size;
        uint32_t layerMask;
        bool drawn;
    };
    // The near limit is inclusive: a halo exactly its own size away is still submitted, though the
    // fade has by then taken its red, green and blue to 0.
    const Case cases[] = {
        {"in front", Vector3f(0, 0, 10), 1.0f, 1, true},
        {"at its size", Vector3f(0, 0, 2), 2.0f, 1, true},
        {"closer than its size", Vector3f(0, 0, 1.5f), 2.0f, 1, false},
        {"behind", Vector3f(0, 0, -10), 1.0f, 1, false},
        {"no size", Vector3f(0, 0, 10), 0.0f, 1, false},
        {"negative size", Vector3f(0, 0, 10), -1.0f, 1, false},
        {"hidden layer", Vector3f(0, 0, 10), 1.0f, 1u << 5, false},
    };
    // Shows every layer except 5. The other cases use mask 1, so only the last one is affected.
    m_Camera->SetCullingMask(~(1u << 5));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t handle = AddHalo(c.position, c.size, c.layerMask);
        // Clearing the records and deleting the halo at the end of each turn keeps a case from
        // seeing the draws or halos of the one before.
        m_Device.chunks.clear();
        m_Device.draws.clear();
        GetHaloManager()->Render(*m_Camera);
        EXPECT_EQ(c.drawn ? 1u : 0u, m_Device.draws.size());
        // The chunk list is empty when nothing was drawn, so it is indexed only in the drawn
        // cases.
        if (c.drawn)
        {
            EXPECT_EQ(21u, m_Device.chunks[0].vertexCount);
        }
        GetHaloManager()->DeleteHalo(handle, nullptr);
    }
}

TEST_F(HaloRenderTest, WithoutTheHaloShaderOrWithAReplacementNothingIsDrawn)
{
    AddHalo(Vector3f(0, 0, 10), 1.0f);
    SetGameManagerInSlot(kScriptMapperSlot, nullptr);
    GetHaloManager()->Render(*m_Camera);
    EXPECT_TRUE(m_Device.draws.empty());
    SetGameManagerInSlot(kScriptMapperSlot, m_Mapper);
    // The replacement is the halo shader itself, so the draw is left out because a replacement is
    // set, not because a shader is missing.
    m_Camera->SetReplacementShader(m_Shader, "");
    GetHaloManager()->Render(*m_Camera);
    EXPECT_TRUE(m_Device.draws.empty());
    m_Camera->SetReplacementShader(nullptr, "");
    // The same halo now draws, which shows that the two empty results came from the conditions
    // under test. It also shows that a failed shader look-up is not remembered for good.
    GetHaloManager()->Render(*m_Camera);
    EXPECT_EQ(1u, m_Device.draws.size());
}

TEST_F(HaloRenderTest, ALitLightKeepsItsHaloEntry)
{
    RenderSettings* settings = static_cast<RenderSettings*>(
        ProduceObject(RenderSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    settings->Reset();
    settings->m_HaloStrength = 0.25f;
    // In place before the light is created, so that the light finds this halo strength when it
    // works out its halo.
    SetGameManagerInSlot(kRenderSettingsSlot, settings);
    GameObject& object = CreateGameObject("Halo Light", "Transform", "Light", nullptr);
    object.SetLayer(4);
    object.GetTransform().SetPosition(Vector3f(1, 2, 3));
    Light& light = *static_cast<Light*>(object.FindComponentDerivedFrom(Light::kClassID));
    light.GetWritableLightData().m_Range = 8.0f;
    light.GetWritableLightData().m_Intensity = 1.0f;
    light.GetWritableLightData().m_Color = Vector4f(1, 1, 1, 1);
    light.GetWritableLightData().m_DrawHalo = true;
    // The fields above are written straight into the light data, past the setters, so Precalc is
    // called to carry them into the halo entry. A handle of 0 means no halo, which fits with
    // handles starting at 1.
    light.Precalc();
    ASSERT_NE(0, light.GetHaloHandle());
    HaloManager& manager = *GetHaloManager();
    ASSERT_EQ(1u, manager.GetHaloCount());
    const HaloEntry& entry = manager.GetHalo(0);
    EXPECT_EQ(Vector3f(1, 2, 3), entry.position);
    // Range 8 times halo strength 0.25.
    EXPECT_FLOAT_EQ(2.0f, entry.size);
    EXPECT_EQ(1u << 4, entry.layerMask);
    // With a white colour and intensity 1, only the strength is left: linear 0.25 is about 0.537
    // in gamma space, or a byte of about 137.
    const uint8_t level = ColorRGBA32(ColorRGBA(LinearToGammaSpace(0.25f), 0, 0, 0)).r;
    EXPECT_EQ(level, entry.color.r);

    light.SetEnabled(false);
    EXPECT_EQ(0, light.GetHaloHandle());
    EXPECT_EQ(0u, manager.GetHaloCount());
    light.SetEnabled(true);
    EXPECT_EQ(1u, manager.GetHaloCount());
    // Destroyed while enabled, so the light itself has to take its entry out of the manager.
    DestroyObjectImmediate(&object, 0);
    EXPECT_EQ(0u, manager.GetHaloCount());
    SetGameManagerInSlot(kRenderSettingsSlot, nullptr);
    DestroyObjectImmediate(settings, 0);
}
} // namespace
