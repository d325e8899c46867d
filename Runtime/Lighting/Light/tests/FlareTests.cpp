/*
 * Checks how the flare manager hands out slots, fades flares with visibility, casts occlusion rays
 * and turns flares into quads and draws. The FlareTest fixture sets up a camera with a flare
 * layer, a flare shader, two textures and two assets found by id, while a capture device records
 * chunks and draws instead of showing them. A test adds flares, advances them with
 * UpdateVisibility or RenderFlares, and reads back brightness, rays or vertices. The flare
 * manager, asset lookup, raycast module and game-manager slots are global, so TearDown has to put
 * them back before the next test runs.
 */
#include "Runtime/Camera/Flares.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Camera/tests/ChunkCaptureDevice.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Lighting/Light/RenderSettings.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/Formats/TextureFormat.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

namespace
{
// The layout through which the tests read captured vertex bytes. Field order and sizes have to
// match what the quad jobs write, otherwise VerticesOf yields scrambled positions and colours.
struct FlareVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};

// A raycast module that records its rays and hits when told to.
class RecordingRaycast : public IRaycast
{
public:
    struct RecordedRay
    {
        Vector3f origin;
        Vector3f direction;
        float distance;
        int layerMask;
        int triggerMode;
    };
    int RaycastSegments(const RaycastSegment*, size_t, RaycastSegmentHit*, int, bool, int, int, bool) override
    {
        return 0;
    }
    // Stores the arguments and answers with the preset flag. The hit record is left untouched, so
    // the code under test can rely on nothing but the return value.
    bool Raycast(const ::Ray& ray, int layerMask, int triggerMode, RaycastHit&, float maxDistance) override
    {
        rays.push_back(RecordedRay{ray.origin, ray.direction, maxDistance, layerMask, triggerMode});
        return hit;
    }
    void RaycastAll(const ::Ray&, int, int, dynamic_array<RaycastHit>&, float) override {}
    Object* GetHitGameObject(const RaycastHit&) override { return nullptr; }

    std::vector<RecordedRay> rays;
    bool hit = false;
};

// Indexed directly by asset id. Ids start at 1, so entry 0 is never handed out.
FlareAssetData s_Assets[3];

// Ids other than 1 and 2 give null, which stands for an asset that can't be found.
const FlareAssetData* FindAsset(int32_t id)
{
    return id >= 1 && id <= 2 ? &s_Assets[id] : nullptr;
}

// The capture device, able to run the geometry jobs only after the caller
// has returned, as a render thread does.
class FlareCaptureDevice : public ChunkCaptureDevice
{
public:
    void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* jobs,
                                        int count, GfxPrimitiveType topology,
                                        DynamicVBOChunkHandle& chunk) override
    {
        if (!deferJobs)
            return ChunkCaptureDevice::ScheduleDynamicVBOGeometryJobs(function, jobs, count, topology, chunk);
        // The instructions are copied because the caller's array may be gone by the time the jobs
        // run. Data that the instructions point to is not copied, and that is what the deferred
        // test exercises.
        m_Deferred.push_back(
            Deferred{function, std::vector<GeometryJobInstruction>(jobs, jobs + count), topology});
        // Nothing has been written yet, so the caller gets an empty handle; the real one exists
        // only inside RunDeferredJobs.
        chunk = DynamicVBOChunkHandle();
    }
    void SyncGeometryJob(uint32_t fence) override
    {
        if (!deferJobs)
            return ChunkCaptureDevice::SyncGeometryJob(fence);
        m_Fences.push_back(fence);
    }
    // Replays the jobs in the order they were scheduled and then the fences, so each fence is
    // synced after the jobs it may wait for. Clearing both lists keeps a second call from running
    // the same jobs again.
    void RunDeferredJobs()
    {
        for (Deferred& deferred : m_Deferred)
        {
            DynamicVBOChunkHandle chunk;
            ChunkCaptureDevice::ScheduleDynamicVBOGeometryJobs(deferred.function, deferred.jobs.data(),
                                                               static_cast<int>(deferred.jobs.size()),
                                                               deferred.topology, chunk);
        }
        for (uint32_t fence : m_Fences)
            ChunkCaptureDevice::SyncGeometryJob(fence);
        m_Deferred.clear();
        m_Fences.clear();
    }

    bool deferJobs = false;

private:
    struct Deferred
    {
        GeometryJobFunc function;
        std::vector<GeometryJobInstruction> jobs;
        GfxPrimitiveType topology;
    };
    std::vector<Deferred> m_Deferred;
    std::vector<uint32_t> m_Fences;
};

class FlareTest : public CameraFixture
{
protected:
    // m_Device is declared before m_Scoped, so it is constructed before its address is used here
    // and destroyed after the scope has ended.
    FlareTest() : m_Scoped(&m_Device) { GetGraphicsCaps().SetDefaults(); }
    void SetUp() override
    {
        m_CameraObject = &CreateGameObject("Flare Camera", "Transform", "Camera", "FlareLayer", nullptr);
        m_Camera = static_cast<Camera*>(m_CameraObject->FindComponentDerivedFrom(Camera::kClassID));
        m_Layer = static_cast<FlareLayer*>(m_CameraObject->FindComponentDerivedFrom(FlareLayer::kClassID));
        ASSERT_NE(nullptr, m_Layer);
        // RenderFlares takes no camera argument, so the camera to draw for has to be made current
        // here.
        registry.SetCurrentCamera(m_Camera);

        m_Mapper = static_cast<ScriptMapper*>(
            AllocateInstanceID(ProduceObjectOfClass<ScriptMapper>(kMemBaseObject, kCreationModeRegister)));
        SetGameManagerInSlot(kScriptMapperSlot, m_Mapper);
        m_Shader = static_cast<Shader*>(
            AllocateInstanceID(ProduceObjectOfClass<Shader>(kMemBaseObject, kCreationModeRegister)));
        m_Shader->SetScript(
            EngineString("Shader \"Hidden/Internal-Flare\" { SubShader { Pass { Program \"vp\" { "
                         "SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } } } }"));
        // Registers the shader under its name in the mapper that was just put into its slot, so
        // that a lookup by name can find it.
        m_Mapper->AddShader(*m_Shader, "Hidden/Internal-Flare");

        for (Texture2D*& texture : m_Textures)
        {
            texture = Texture2D::CreateFromCode(0, kMemBaseObject);
            ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32, 0, 1, 1, nullptr));
        }
        // Asset 1 gets two elements of size 10, the first at the default position and the second
        // at position 1. A flare therefore makes two quads: 8 vertices and 12 indices.
        FlareElement element;
        element.size = 10.0f;
        s_Assets[1] = FlareAssetData();
        s_Assets[1].elements.push_back(element);
        element.position = 1.0f;
        s_Assets[1].elements.push_back(element);
        s_Assets[1].textureInstanceID = m_Textures[0]->GetInstanceID();
        // Asset 2 differs from asset 1 only in its texture, so a split into two draws can come
        // from nothing else.
        s_Assets[2] = s_Assets[1];
        s_Assets[2].textureInstanceID = m_Textures[1]->GetInstanceID();
        SetFlareAssetLookup(&FindAsset);
    }
    void TearDown() override
    {
        // Flares are deleted through their handles while the manager still exists;
        // CleanupFlareManager comes later.
        for (int handle : m_Handles)
            GetFlareManager().DeleteFlare(handle);
        SetFlareAssetLookup(nullptr);
        // The module a test publishes is a local of that test's body, so the one remembered at
        // construction is put back here.
        SetIRaycast(m_PublishedRaycast);
        // The manager forgets its material with it.
        CleanupFlareManager();
        // The registry lets go of the camera before its object is destroyed, so it isn't left with
        // a dangling pointer. The mapper's slot below is emptied first for the same reason.
        registry.SetCurrentCamera(nullptr);
        DestroyObjectImmediate(m_CameraObject, 0);
        for (Texture2D* texture : m_Textures)
            DestroyAndFreeObject(texture);
        SetGameManagerInSlot(kScriptMapperSlot, nullptr);
        DestroyAndFreeObject(m_Mapper);
        DestroyAndFreeObject(m_Shader);
        GetGraphicsCaps().SetDefaults();
    }
    // Adds a flare and records its handle for TearDown. With one-second frames, the default fade
    // speed of 0.25 takes a visible flare from 0 to full brightness in four updates. A test that
    // deletes such a flare itself must also remove the handle from m_Handles.
    int AddFlare(int asset, const Vector3f& position, bool directional, float fadeSpeed = 0.25f)
    {
        FlareManager& manager = GetFlareManager();
        const int handle = manager.AddFlare();
        manager.UpdateFlare(handle, asset, position, directional, ColorRGBAf(1, 1, 1, 1), 1, 6, 1.0f,
                            fadeSpeed);
        m_Handles.push_back(handle);
        return handle;
    }
    float Brightness(int handle) const { return GetFlareManager().GetCameraBrightness(*m_Camera, handle); }

    FlareCaptureDevice m_Device;
    ScopedGfxDevice m_Scoped;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    FlareLayer* m_Layer = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    Shader* m_Shader = nullptr;
    Texture2D* m_Textures[2] = {};
    std::vector<int> m_Handles;
    // Read when the fixture is constructed, before a test body can publish its own module.
    IRaycast* const m_PublishedRaycast = GetIRaycast();
};
} // namespace

TEST_F(FlareTest, SlotsStartClearedAndAreReused)
{
    FlareManager& manager = GetFlareManager();
    // Calls the manager directly, not the fixture's helper, so that the values of a fresh slot are
    // seen before UpdateFlare overwrites them. The handle isn't in m_Handles, hence the delete at
    // the end.
    const int first = manager.AddFlare();
    const FlareManager::Flare& flare = manager.GetFlare(first);
    EXPECT_EQ(0xFFFFFFFFu, flare.layerMask);
    EXPECT_EQ(0xFFFFFFFFu, flare.ignoreLayers);
    EXPECT_EQ(3.0f, flare.fadeSpeed);
    EXPECT_EQ(0.0f, flare.brightness);
    EXPECT_EQ(1, flare.used);
    EXPECT_TRUE(manager.HasCamera(*m_Camera));
    manager.DeleteFlare(first);
    // The freed slot is handed out again, and the count of 1 shows that no second slot was made.
    EXPECT_EQ(first, manager.AddFlare());
    EXPECT_EQ(1u, manager.GetFlareSlotCount());
    manager.DeleteFlare(first);
}

TEST_F(FlareTest, OffscreenAndFarPointFlaresFadeOutAtHalfSpeed)
{
    // Without a time manager a frame counts as one second: steps of 0.25.
    const int inView = AddFlare(1, Vector3f(0, 0, 10), false);
    GetFlareManager().UpdateVisibility();
    GetFlareManager().UpdateVisibility();
    EXPECT_FLOAT_EQ(0.5f, Brightness(inView));
    GetFlareManager().UpdateVisibility();
    GetFlareManager().UpdateVisibility();
    GetFlareManager().UpdateVisibility();
    // This is the fifth update. Four steps of 0.25 already reach 1.0, so the result also shows
    // that brightness stops there and doesn't go on to 1.25.
    EXPECT_FLOAT_EQ(1.0f, Brightness(inView));

    struct Case
    {
        const char* what;
        Vector3f position;
    };
    for (Case c :
         {Case{"beside the view", Vector3f(100, 0, 10)}, Case{"behind the far plane", Vector3f(0, 0, 2000)}})
    {
        // Moving the flare must keep its brightness: it starts from 1.0 and loses half a step,
        // 0.125, per update, giving 0.875 and then 0.75.
        GetFlareManager().UpdateFlare(inView, 1, c.position, false, ColorRGBAf(1, 1, 1, 1), 1, 6, 1.0f,
                                      0.25f);
        GetFlareManager().UpdateVisibility();
        EXPECT_FLOAT_EQ(0.875f, Brightness(inView)) << c.what;
        GetFlareManager().UpdateVisibility();
        EXPECT_FLOAT_EQ(0.75f, Brightness(inView)) << c.what;
        // Back in view, one full step takes 0.75 to 1.0, so the next case starts from the same
        // brightness.
        GetFlareManager().UpdateFlare(inView, 1, Vector3f(0, 0, 10), false, ColorRGBAf(1, 1, 1, 1), 1, 6,
                                      1.0f, 0.25f);
        GetFlareManager().UpdateVisibility();
        EXPECT_FLOAT_EQ(1.0f, Brightness(inView)) << c.what;
    }
}

TEST_F(FlareTest, OcclusionRaysGoThroughTheRaycastModule)
{
    RecordingRaycast raycast;
    SetIRaycast(&raycast);
    const int point = AddFlare(1, Vector3f(0, 0, 10), false);
    // A directional flare ignores the far plane: its light comes from +z.
    m_Camera->SetFar(5.0f);
    const int directional = AddFlare(1, Vector3f(0, 0, -10), true);
    GetFlareManager().UpdateVisibility();
    // The point flare at depth 10 lies beyond the far plane at 5 and is rejected before a ray is
    // cast, so the only ray belongs to the directional flare.
    ASSERT_EQ(1u, raycast.rays.size());
    EXPECT_EQ(0.0f, Brightness(point));
    EXPECT_FLOAT_EQ(0.25f, Brightness(directional));
    const RecordingRaycast::RecordedRay& ray = raycast.rays[0];
    // A directional flare has no distance to its source, so its ray gets a fixed long reach,
    // whereas the point flare's ray further down ends at the flare.
    EXPECT_EQ(10000.0f, ray.distance);
    EXPECT_EQ(0, ray.triggerMode) << "flares leave triggers to the physics settings";
    EXPECT_EQ(1.0f, ray.direction.z);
    // The 6 that AddFlare passes as the layers to ignore arrives inverted: the ray tests every
    // layer except those.
    EXPECT_EQ(~6, ray.layerMask);

    // With the far plane moved back, the point flare is in range again, so both flares cast a ray
    // and both rays report a hit.
    m_Camera->SetFar(1000.0f);
    raycast.rays.clear();
    raycast.hit = true;
    GetFlareManager().UpdateVisibility();
    ASSERT_EQ(2u, raycast.rays.size());
    // The point flare was added first and its ray comes first. Its length is the distance from the
    // camera to (0, 0, 10).
    EXPECT_FLOAT_EQ(10.0f, raycast.rays[0].distance);
    // Both are hidden now: the directional flare fades out.
    EXPECT_FLOAT_EQ(0.125f, Brightness(directional));
    // A hidden flare that is already dark stays at 0 and doesn't go negative.
    EXPECT_EQ(0.0f, Brightness(point));
}

TEST_F(FlareTest, OneTextureIsOnePassAndADrawOfAllItsQuads)
{
    AddFlare(1, Vector3f(0, 0, 10), false);
    AddFlare(1, Vector3f(1, 0, 10), false);
    GetFlareManager().RenderFlares();
    ASSERT_EQ(1u, m_Device.chunks.size());
    // Two flares with two elements each make four quads of four vertices, and each quad takes six
    // indices in the draw below.
    EXPECT_EQ(16u, m_Device.chunks[0].vertexCount);
    ASSERT_EQ(1u, m_Device.draws.size());
    EXPECT_EQ(13u, m_Device.draws[0].channelMask);
    ASSERT_TRUE(m_Device.draws[0].hasRange);
    EXPECT_EQ(4 * 6, m_Device.draws[0].range.indexCount);
    EXPECT_EQ(0, m_Device.draws[0].range.firstIndexByte);

    // The element at position 0 sits on the flare, the one at 1 at the view centre.
    const FlareVertex* v = m_Device.VerticesOf<FlareVertex>(0);
    // Half the quad's width is size times depth times 0.01: size 10 at depth 10 gives 1. The first
    // two vertices differ in x by the full width, hence the division by 2.
    const float halfSize = 10.0f * std::fabs(v[0].position.z) * 0.01f;
    EXPECT_NEAR(halfSize, std::fabs(v[0].position.x - v[1].position.x) / 2.0f, 1e-4f);
    // Vertices 4 and 5 begin the second quad. The midpoint of their x values is the quad's centre,
    // which must be 0 for an element at the view centre.
    EXPECT_NEAR(0.0f, (v[4].position.x + v[5].position.x) / 2.0f, 1e-4f);
    // Brightness 0.25 after one frame: sRGB-encoded into the colour.
    EXPECT_EQ(ColorRGBA32(ColorRGBAf(0.5370987f, 0.5370987f, 0.5370987f, 0.5370987f)), v[0].color);
}

// The quads' jobs may run after the flares were rendered (on a render
// thread): what they read and write is still theirs then, even when the
// flare asset changed and its elements went away meanwhile.
TEST_F(FlareTest, QuadJobsRunAfterTheFlaresWereRenderedWriteTheSameQuads)
{
    AddFlare(1, Vector3f(0, 0, 10), false);
    AddFlare(1, Vector3f(1, 0, 10), false);
    m_Device.deferJobs = true;
    GetFlareManager().RenderFlares();
    // No chunk yet shows that the jobs really are still waiting when the asset is changed below.
    ASSERT_TRUE(m_Device.chunks.empty());
    // The sizes change before the array is released, so a job that still read the asset's elements
    // could show up as quads five times too wide.
    for (FlareElement& element : s_Assets[1].elements)
        element.size = 50.0f;
    // Swapping with a temporary hands it the element storage, which is freed at the end of this
    // statement; clearing alone might keep the memory.
    dynamic_array<FlareElement>().swap(s_Assets[1].elements);
    m_Device.RunDeferredJobs();
    ASSERT_EQ(1u, m_Device.chunks.size());
    EXPECT_EQ(16u, m_Device.chunks[0].vertexCount);
    const FlareVertex* v = m_Device.VerticesOf<FlareVertex>(0);
    const float halfSize = 10.0f * std::fabs(v[0].position.z) * 0.01f;
    EXPECT_NEAR(halfSize, std::fabs(v[0].position.x - v[1].position.x) / 2.0f, 1e-4f);
    EXPECT_NEAR(0.0f, (v[4].position.x + v[5].position.x) / 2.0f, 1e-4f);
    EXPECT_EQ(ColorRGBA32(ColorRGBAf(0.5370987f, 0.5370987f, 0.5370987f, 0.5370987f)), v[0].color);
}

TEST_F(FlareTest, ATextureChangeStartsANewDraw)
{
    AddFlare(1, Vector3f(0, 0, 10), false);
    AddFlare(2, Vector3f(1, 0, 10), false);
    AddFlare(2, Vector3f(-1, 0, 10), false);
    GetFlareManager().RenderFlares();
    // One flare of asset 1 gives 2 quads, and the two neighbouring flares of asset 2 share a draw
    // of 4 quads. Two draws for three flares show that only the texture change splits them.
    ASSERT_EQ(2u, m_Device.draws.size());
    EXPECT_EQ(2 * 6, m_Device.draws[0].range.indexCount);
    EXPECT_EQ(4 * 6, m_Device.draws[1].range.indexCount);
    // Both draws use one run of indices. The second starts after the first one's 12 indices of 2
    // bytes each, at byte 24.
    EXPECT_EQ(2 * 6 * 2, m_Device.draws[1].range.firstIndexByte);
    const ShaderPropertySheet& globals = GlobalPassContext().properties;
    EXPECT_GE(globals.FindTextureOffset(FastPropertyName::LookupOrRegister("_FlareTexture")), 0);
}

TEST_F(FlareTest, WithoutAnEnabledFlareLayerNothingIsDrawn)
{
    AddFlare(1, Vector3f(0, 0, 10), false);
    EXPECT_TRUE(CameraHasEnabledFlareLayer(*m_Camera));
    m_Layer->SetEnabled(false);
    EXPECT_FALSE(CameraHasEnabledFlareLayer(*m_Camera));
    // Disabling the layer takes the camera out of the manager at once, and enabling it below
    // brings it back, without a render in between.
    EXPECT_FALSE(GetFlareManager().HasCamera(*m_Camera));
    GetFlareManager().RenderFlares();
    EXPECT_TRUE(m_Device.chunks.empty());
    EXPECT_TRUE(m_Device.draws.empty());
    m_Layer->SetEnabled(true);
    EXPECT_TRUE(GetFlareManager().HasCamera(*m_Camera));
}

// An asset that uses fog dims its flare by the fog amount at the flare's
// depth; without fog, or for an asset that does not use it, nothing changes.
TEST_F(FlareTest, FogDimsTheFlaresOfAssetsThatUseIt)
{
    RenderSettings* settings = static_cast<RenderSettings*>(
        ProduceObject(RenderSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    settings->Reset();
    // Set after Reset, which would otherwise put the default density back.
    settings->m_FogDensity = 0.05f;
    SetGameManagerInSlot(kRenderSettingsSlot, settings);
    // At depth 10: (0.05 x 10)^2 = 0.25, so 1 - fog amount = exp(-0.25).
    const struct
    {
        bool fog;
        uint8_t useFog;
        // The factor by which the flare's brightness is multiplied. Only the last case, with fog
        // on and an asset that uses it, expects less than 1.
        float kept;
    } cases[] = {{false, 1, 1.0f}, {true, 0, 1.0f}, {true, 1, std::exp(-0.25f)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "fog " << c.fog << " use fog " << int(c.useFog));
        settings->SetUseFog(c.fog);
        s_Assets[1].useFog = c.useFog;
        // A new flare for each case starts dark, so each is drawn at 0.25 before fog, whatever the
        // case before left behind.
        const int handle = AddFlare(1, Vector3f(0, 0, 10), false);
        GetFlareManager().RenderFlares();
        ASSERT_FALSE(m_Device.chunks.empty());
        // The device keeps the chunks of earlier cases, so the newest one is the last.
        const FlareVertex* v = m_Device.VerticesOf<FlareVertex>(static_cast<int>(m_Device.chunks.size()) - 1);
        // Brightness 0.25 after one frame, then the fog, sRGB-encoded.
        const float k = 1.055f * std::pow(0.25f * c.kept, 1.0f / 2.4f) - 0.055f;
        EXPECT_EQ(ColorRGBA32(ColorRGBAf(k, k, k, k)), v[0].color);
        GetFlareManager().DeleteFlare(handle);
        // The flare is already deleted, so its handle must not stay for TearDown to delete a
        // second time.
        m_Handles.pop_back();
    }
    // The fog mode in effect outlives the settings object that set it, so fog is switched off
    // before the object goes. The slot is emptied before the destruction so that it never points
    // at a dead object.
    settings->SetUseFog(false);
    SetGameManagerInSlot(kRenderSettingsSlot, nullptr);
    DestroyAndFreeObject(settings);
}
