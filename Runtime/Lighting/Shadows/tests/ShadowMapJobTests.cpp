// Shadow-map jobs: what PrepareShadowMap plans for a light and a camera, and
// the directional set-up's cascade fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Lighting/Culling/ShadowCasterCulling.h"
#include "Runtime/Lighting/Shadows/ShadowMapJob.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Lighting/Shadows/ShadowMapRendering.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Testing/ScopedJobQueue.h"

namespace
{
// Exercises shadow-map planning and the set-up job from a light and a camera down to the calls on
// a recording device. The fixture forces known device capabilities and quality settings, saves
// what it changes and puts it back. Prepare builds the cull data and calls PrepareShadowMap, which
// returns a job header, or null when no map is wanted. A test then waits on the header's
// setupFence before it touches what the job writes, and ends with ReleaseShadowMapJob. Several
// tests put their own casters into the header and run the directional stage again.
class WideScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 1024; }
    int GetHeight() const override { return 768; }
};

// With no materials this caster passes the planning but yields no parts, so the job leaves the
// caster list empty and tests can fill it by hand.
class MaterialLessRenderer : public BaseRenderer
{
public:
    MaterialLessRenderer() : BaseRenderer(kRendererMesh) {}
    void Render(int) override {}
    uint32_t GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
    void UpdateTransformInfo() override {}
};

// A 1024 x 768 camera at the origin looking down +z (near 1, far 100),
// shadows out to 50 at resolution index 3, a device with 480 MB and native
// shadow maps, one caster in front of the camera.
class ShadowMapJobTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        // Taken before anything is overwritten. A capability that SetUp starts to change also
        // needs a field in SavedCaps and a line in TearDown, or it leaks into later tests.
        m_SavedCaps = SavedCaps{caps.videoMemoryMB,
                                caps.maxTextureSize,
                                caps.maxCubemapSize,
                                caps.hasShadowSamplers,
                                caps.cubemapRenderTextures,
                                caps.isGLES20,
                                {}};
        std::copy(std::begin(caps.renderTextureFormatSupport), std::end(caps.renderTextureFormatSupport),
                  m_SavedCaps.formats);
        // With all formats on, a test that needs one to be missing switches it off itself.
        std::fill(std::begin(caps.renderTextureFormatSupport), std::end(caps.renderTextureFormatSupport),
                  true);
        // The memory budget test computes with the same 480 MB; keep the two in step.
        caps.videoMemoryMB = 480.0f;
        caps.maxTextureSize = 8192;
        caps.maxCubemapSize = 8192;
        caps.hasShadowSamplers = true;
        caps.cubemapRenderTextures = true;
        caps.isGLES20 = false;
        SetScreenManager(new WideScreen());
        m_Quality = static_cast<QualitySettings*>(
            ProduceObject(QualitySettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Quality->Reset();
        SetGameManagerInSlot(kQualitySettingsSlot, m_Quality);
        Level().shadowDistance = 50.0f;
        Level().shadows = 2;
        Level().shadowResolution = 3;
        Level().shadowCascades = 2;
        Level().shadowProjection = 0;
        m_Graphics = GetGraphicsSettingsPtr();
        // Graphics settings may exist already. They are made only when missing, and m_OwnGraphics
        // being set is what tells TearDown to destroy them.
        if (m_Graphics == nullptr)
        {
            m_OwnGraphics = static_cast<GraphicsSettings*>(
                ProduceObject(GraphicsSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
            SetGameManagerInSlot(kGraphicsSettingsSlot, m_OwnGraphics);
            m_Graphics = m_OwnGraphics;
        }
        // Saved and restored whether the settings were found or made here, since other tests may
        // share the object.
        m_SavedSwitch = m_Graphics->GetUseCascadedShadowMaps();
        m_Graphics->SetUseCascadedShadowMaps(true);
        GameObject& object = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_Object = &object;
        m_Camera = static_cast<Camera*>(&object.GetComponentAtIndex(1));
        m_Camera->SetNear(1.0f);
        m_Camera->SetFar(100.0f);
        m_Camera->SetFov(60.0f);

        // Spans z from 9 to 11: inside the camera's range of 1 to 100 and inside the shadow
        // distance of 50.
        const AABB box(Vector3f(0.0f, 0.0f, 10.0f), Vector3f(1.0f, 1.0f, 1.0f));
        m_Renderer.GetTransformInfo().worldAABB = box;
        m_Renderer.GetTransformInfo().localAABB = box;
        m_Node.renderer = &m_Renderer;
        m_Bounds = box;
        // Points at fixture members instead of copying them, so a test that changes m_Node or
        // m_Bounds changes what the next Prepare sees.
        m_Sources[kDynamicRenderers] = {&m_Bounds, &m_Node, 1};
        m_Light.Reset();
        m_Light.m_Type = kLightDirectional;
        m_Light.m_Shadows.m_Type = 1;
        // An index into the dynamic source list above, whose one entry is 0. Without it the light
        // has no visible caster and no job is made.
        m_Culling.visibleCasters[kDynamicRenderers].push_back(0);
        m_CulledLight.lightData = &m_Light;
        m_CulledLight.shadowSlot = &m_Culling;
        m_CasterBounds = MinMaxAABB(box);
    }
    void TearDown() override
    {
        // Prepare stored the address of a fixture member here; it is dropped before the results
        // are destroyed.
        m_Results.shadowCullData = nullptr;
        DestroyObjectImmediate(m_Object, 0);
        // Comes before the settings may be destroyed below, as m_Graphics can be the same object
        // as m_OwnGraphics.
        m_Graphics->SetUseCascadedShadowMaps(m_SavedSwitch);
        if (m_OwnGraphics != nullptr)
        {
            SetGameManagerInSlot(kGraphicsSettingsSlot, nullptr);
            DestroyObjectImmediate(m_OwnGraphics, 0);
        }
        SetGameManagerInSlot(kQualitySettingsSlot, nullptr);
        DestroyObjectImmediate(m_Quality, 0);
        SetScreenManager(nullptr);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.videoMemoryMB = m_SavedCaps.videoMemoryMB;
        caps.maxTextureSize = m_SavedCaps.maxTextureSize;
        caps.maxCubemapSize = m_SavedCaps.maxCubemapSize;
        caps.hasShadowSamplers = m_SavedCaps.hasShadowSamplers;
        caps.cubemapRenderTextures = m_SavedCaps.cubemapRenderTextures;
        caps.isGLES20 = m_SavedCaps.isGLES20;
        std::copy(std::begin(m_SavedCaps.formats), std::end(m_SavedCaps.formats),
                  caps.renderTextureFormatSupport);
    }
    // Looks the current level up anew on each call and returns a reference, so a write through it
    // takes effect with the next Prepare.
    QualitySetting& Level()
    {
        return m_Quality->GetQualitySettings()[static_cast<size_t>(m_Quality->GetCurrentIndex())];
    }
    // Rebuilds the cull data each time, so changes to camera, quality level, light or sources
    // since the last call all count. May return null. lodData is only pointed to, so it has to
    // outlive the job.
    ShadowMapJobHeader* Prepare(const LODDataEntry* lodData = nullptr)
    {
        PrepareShadowCullData(*m_Camera, m_Camera->GetCameraToWorldMatrix().GetPosition(),
                              ShaderReplaceData(), m_Sources, m_CullData);
        m_CullData.lodDataArray = lodData;
        m_Results.shadowCullData = &m_CullData;
        return PrepareShadowMap(m_Results, m_CulledLight, m_CasterBounds);
    }

    // Declared before the other members and so destroyed after them, which keeps the workers alive
    // while those go away.
    ScopedJobQueue m_Jobs{2};
    struct SavedCaps
    {
        float videoMemoryMB;
        int32_t maxTextureSize;
        int32_t maxCubemapSize;
        bool hasShadowSamplers;
        bool cubemapRenderTextures;
        bool isGLES20;
        bool formats[kRenderTextureFormatCount];
    } m_SavedCaps{};
    QualitySettings* m_Quality = nullptr;
    GraphicsSettings* m_Graphics = nullptr;
    GraphicsSettings* m_OwnGraphics = nullptr;
    bool m_SavedSwitch = false;
    GameObject* m_Object = nullptr;
    Camera* m_Camera = nullptr;
    MaterialLessRenderer m_Renderer;
    SceneNode m_Node;
    AABB m_Bounds;
    CullingSourceArrays m_Sources[kVisibleListCount];
    SharedLightData m_Light;
    ShadowedLightCulling m_Culling;
    CulledLight m_CulledLight;
    MinMaxAABB m_CasterBounds;
    ShadowCullData m_CullData;
    CullResults m_Results;
};
} // namespace

TEST_F(ShadowMapJobTest, DirectionalMapOfTwoCascadesOnALargeDevice)
{
    ShadowMapJobHeader* header = Prepare();
    ASSERT_NE(nullptr, header);
    // The size and the splits come from planning, but the light copy and the parts checked below
    // are written by the job, so it has to finish first.
    SyncFence(header->setupFence);
    // Two cascades lie side by side, each a cell of 2048 x 2048, hence a map twice as wide as
    // high.
    EXPECT_EQ(4096, header->width);
    EXPECT_EQ(2048, header->height);
    EXPECT_EQ(2, header->splits.count);
    EXPECT_EQ(2048, header->cascadeWidth);
    EXPECT_EQ(2048, header->cascadeHeight);
    EXPECT_EQ(kShadowFormatShadowMap, header->format);
    EXPECT_FALSE(header->cube);
    EXPECT_EQ(0, header->resolutionShift);
    EXPECT_EQ(1u, header->nodes.nodes.size());
    // Set-up copied the light; the caster has no material, so no parts.
    EXPECT_EQ(kLightDirectional, header->light.type);
    EXPECT_TRUE(header->parts.empty());
    ReleaseShadowMapJob(header);
}

// The memory fit leaves 30% of what textures and render textures leave of the
// video memory: at the edge where the two-cascade map of 4096 x 2048 no longer
// fits, it is halved, whichever of the two holds the bytes.
TEST_F(ShadowMapJobTest, TexturesAndRenderTexturesBothShrinkTheMemoryBudget)
{
    const int64_t mapKB = RenderTexture::EstimateMemorySize(4096, 2048, 1, kShadowFormatShadowMap,
                                                            kDepthFormat16, kTexDim2D, false, 1) /
                          1024;
    // The most memory in use (KB) beside which the whole map still fits.
    const int64_t totalKB = 480 * 1024;
    int64_t edgeKB = 0;
    // Steps up while one more KB would still leave room, so edgeKB ends as the largest use that
    // fits. For a map of 16384 KB, for instance, 30% of the rest must come to at least 16385, so
    // the rest must be 54617 KB and the edge is 491520 - 54617 = 436903.
    while (static_cast<int>(0.3 * static_cast<double>(totalKB - (edgeKB + 1))) > mapKB)
        ++edgeKB;
    // The cases below need an edge well above zero; without it they would not test a boundary.
    ASSERT_GT(edgeKB, 4096);

    struct Case
    {
        int64_t renderTextureBytes;
        int64_t textureBytes;
        int width, height;
    };
    const int64_t edge = edgeKB * 1024;
    // One KB past the edge halves both sides. In the split pairs the bytes add up to exactly edge
    // (+600 and -600) and to edge + 1024 (+600 and +424). If each were turned into KB alone, the
    // remainders would be cut off and the second pair would look as if it still fitted.
    const Case cases[] = {
        {0, 0, 4096, 2048},
        {0, edge, 4096, 2048},
        {0, edge + 1024, 2048, 1024},
        {edge, 0, 4096, 2048},
        {edge + 1024, 0, 2048, 1024},
        // Summed before the division: neither alone reaches the edge.
        {edge / 2 + 600, edge - edge / 2 - 600, 4096, 2048},
        {edge / 2 + 600, edge - edge / 2 + 424, 2048, 1024},
        // So much in use that even the smallest map is left out.
        {0, totalKB * 1024, 0, 0},
    };
    for (const Case& c : cases)
    {
        // A new device for each case, so the memory counts start from zero and do not add up over
        // the cases.
        RecordingGfxDevice device;
        ScopedGfxDevice scope(&device);
        device.GetFrameStats().AddRenderTextureMemory(c.renderTextureBytes);
        device.GetFrameStats().AddTextureMemory(c.textureBytes);
        ShadowMapJobHeader* header = Prepare();
        const std::string label =
            std::to_string(c.renderTextureBytes) + " + " + std::to_string(c.textureBytes);
        // A width of 0 marks the case that expects no job. With all 480 MB in use nothing is left
        // for a map.
        if (c.width == 0)
        {
            EXPECT_EQ(nullptr, header) << label;
            continue;
        }
        ASSERT_NE(nullptr, header) << label;
        SyncFence(header->setupFence);
        EXPECT_EQ(c.width, header->width) << label;
        EXPECT_EQ(c.height, header->height) << label;
        ReleaseShadowMapJob(header);
    }
}

TEST_F(ShadowMapJobTest, CascadeCountByCameraAndQuality)
{
    struct Case
    {
        bool orthographic;
        int qualityCascades;
        bool cascadeSwitch;
        int expected;
    };
    // An orthographic camera gets one cascade although quality asks for 4, and so does the switch
    // when it is off. Otherwise the quality setting decides.
    const Case cases[] = {{false, 2, true, 2}, {true, 4, true, 1}, {false, 4, false, 1}, {false, 4, true, 4}};
    for (const Case& c : cases)
    {
        m_Camera->SetOrthographic(c.orthographic);
        Level().shadowCascades = c.qualityCascades;
        m_Graphics->SetUseCascadedShadowMaps(c.cascadeSwitch);
        ShadowMapJobHeader* header = Prepare();
        ASSERT_NE(nullptr, header);
        EXPECT_EQ(c.expected, header->splits.count) << c.orthographic << " " << c.qualityCascades;
        // Split entries past the count grow by 1.01.
        for (int i = header->splits.count + 1; i <= kMaxShadowCascades; ++i)
            EXPECT_FLOAT_EQ(header->splits.distances[i - 1] * 1.01f, header->splits.distances[i]);
        ReleaseShadowMapJob(header);
    }
}

TEST_F(ShadowMapJobTest, NoJobWithoutBoundsCastersOrPointFormat)
{
    // A default box contains nothing, which counts as no bounds.
    m_CasterBounds = MinMaxAABB();
    EXPECT_EQ(nullptr, Prepare());
    const float inf = std::numeric_limits<float>::infinity();
    // A box whose minimum is infinite is refused too, although its maximum is finite.
    m_CasterBounds = MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(1, 1, 1));
    EXPECT_EQ(nullptr, Prepare());

    // Valid bounds again, so that the next null can only come from the emptied caster list. The
    // list is refilled afterwards for the same reason.
    m_CasterBounds = MinMaxAABB(m_Bounds);
    m_Culling.visibleCasters[kDynamicRenderers].clear();
    EXPECT_EQ(nullptr, Prepare());
    m_Culling.visibleCasters[kDynamicRenderers].push_back(0);

    m_Light.m_Type = kLightPoint;
    m_Light.m_Range = 20.0f;
    GraphicsCaps& caps = GetGraphicsCaps();
    // Takes away the formats a point light can use. Once 15 is back, planning succeeds with
    // kShadowFormatRHalf and a cube map.
    for (int format : {0, 12, 14, 15})
        caps.renderTextureFormatSupport[format] = false;
    EXPECT_EQ(nullptr, Prepare());
    caps.renderTextureFormatSupport[15] = true;
    ShadowMapJobHeader* header = Prepare();
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(kShadowFormatRHalf, header->format);
    EXPECT_TRUE(header->cube);
    ReleaseShadowMapJob(header);
}

TEST_F(ShadowMapJobTest, DirectionalCascadesFitTheCastersAndUnusedOnesBorrow)
{
    // A light looking down: its forward axis is -y.
    m_Light.m_LocalToWorld.SetBasis(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
    // m_WorldToLight has to be computed again after each change of the light's basis; nothing here
    // keeps the two matrices in step.
    InvertMatrix4x4Affine(m_Light.m_LocalToWorld, m_Light.m_WorldToLight);
    for (int projection : {0, 1})
    {
        Level().shadowProjection = projection;
        ShadowMapJobHeader* header = Prepare();
        ASSERT_NE(nullptr, header);
        // The test writes to the header from here on, so the job must be done with it. It found no
        // parts, so the caster list is still empty and the record pushed below is entry 0.
        SyncFence(header->setupFence);
        // Two casters, both near the camera: cascade 1 sees none of the
        // near slice's casters beyond, and borrows when unused.
        ShadowCasterNodeRecord record;
        record.nodeIndex = 0;
        record.partsEnd = 1;
        header->casters.push_back(record);
        // The job saw no drawable caster and left this box empty, and without a valid box no
        // cascade would be used.
        header->visibleCasterBox = MinMaxAABB(m_Bounds);
        SetupDirectionalShadowCascades(*header, m_Light);
        ASSERT_TRUE(header->cascades[0].used) << projection;
        // The caster's centre falls inside cascade 0's cell of the atlas.
        const Vector4f p = header->worldToShadow[0].MultiplyVector4(Vector4f(0.0f, 0.0f, 10.0f, 1.0f));
        EXPECT_GE(p.x / p.w, 0.0f);
        EXPECT_LE(p.x / p.w, 0.5f);
        EXPECT_GE(p.y / p.w, 0.0f);
        EXPECT_LE(p.y / p.w, 1.0f);
        EXPECT_GE(p.z / p.w, 0.0f);
        EXPECT_LE(p.z / p.w, 1.0f);
        EXPECT_NE(0u, header->casters[0].cascadeMask & 1u);
        // Only this projection is checked for a sphere; its radius is in w.
        if (projection == 1)
        {
            EXPECT_GT(header->splitSpheres[0].w, 0.0f);
        }
        // With two cascades, 2 and up are unused and must repeat the first matrix, so a lookup
        // through them still gets a usable one.
        for (int k = 2; k < kMaxShadowCascades; ++k)
            EXPECT_EQ(header->worldToShadow[0], header->worldToShadow[k]) << k;
        ReleaseShadowMapJob(header);
    }
}

namespace
{
// Keeps every viewport it is given.
class ViewportDevice : public RecordingGfxDevice
{
public:
    // Passes the call on, so the base class still records it among its calls.
    void SetViewport(const RectInt& rect) override
    {
        viewports.push_back(rect);
        RecordingGfxDevice::SetViewport(rect);
    }
    std::vector<RectInt> viewports;
};
} // namespace

TEST_F(ShadowMapJobTest, CascadeViewportsOnTheDeviceAndStateRestored)
{
    Level().shadowProjection = 1;
    m_Light.m_LocalToWorld.SetBasis(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
    InvertMatrix4x4Affine(m_Light.m_LocalToWorld, m_Light.m_WorldToLight);
    struct Case
    {
        int cascades;
        std::vector<RectInt> expected;
    };
    auto rect = [](int x, int y, int w, int h)
    {
        RectInt r;
        r.x = x;
        r.y = y;
        r.width = w;
        r.height = h;
        return r;
    };
    // A single cascade fills the 4096 map but leaves a border of one pixel: from 1, with a size of
    // 4096 - 2 = 4094. Two cascades use their cells in full, the second starting at x = 2048.
    const Case cases[] = {
        {1, {rect(1, 1, 4094, 4094)}},
        {2, {rect(0, 0, 2048, 2048), rect(2048, 0, 2048, 2048)}},
    };
    for (const Case& c : cases)
    {
        Level().shadowCascades = c.cascades;
        ShadowMapJobHeader* header = Prepare();
        ASSERT_NE(nullptr, header);
        SyncFence(header->setupFence);
        // One caster with a part that has no pass: the views are set up,
        // nothing is drawn.
        header->parts.push_back(ShadowCasterPart());
        ShadowCasterNodeRecord record;
        record.partsEnd = 1;
        header->casters.push_back(record);
        // Set by hand, like the record above, because the job gathered nothing from the fixture's
        // renderer.
        header->visibleCasterBox = MinMaxAABB(m_Bounds);
        SetupDirectionalShadowCascades(*header, m_Light);

        ViewportDevice device;
        ScopedGfxDevice scope(&device);
        // Wireframe and the bias vector get values that rendering is not expected to leave behind
        // by itself, so that finding them afterwards proves they were restored.
        device.SetWireframe(true);
        device.GetBuiltinParamValues().GetVector(
            static_cast<BuiltinShaderVectorParam>(kShadowVecLightShadowBias)) = Vector4f(7, 7, 7, 7);
        RenderShadowMapOnDevice(header);
        // The first viewport comes with the render target.
        ASSERT_EQ(c.expected.size() + 1, device.viewports.size()) << c.cascades;
        device.viewports.erase(device.viewports.begin());
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ(c.expected[i].x, device.viewports[i].x) << c.cascades << " " << i;
            EXPECT_EQ(c.expected[i].y, device.viewports[i].y);
            EXPECT_EQ(c.expected[i].width, device.viewports[i].width);
            EXPECT_EQ(c.expected[i].height, device.viewports[i].height);
        }
        EXPECT_TRUE(device.GetWireframe());
        EXPECT_EQ(Vector4f(7, 7, 7, 7),
                  device.GetBuiltinParamValues().GetVector(
                      static_cast<BuiltinShaderVectorParam>(kShadowVecLightShadowBias)));
        // Cascade 0 draws its caster: the bias is set and cleared.
        EXPECT_GE(device.Count("SetGlobalDepthBias"), 2);
        ReleaseShadowMapJob(header);
    }
}

// A light found casters when its culled lists hold any (its own flag is not
// set by the culling); without a caster-culling record it found none.
TEST_F(ShadowMapJobTest, CastersFoundByTheLightsCulledListsOrItsFlag)
{
    EXPECT_TRUE(LightHasVisibleShadowCasters(m_CulledLight));
    m_Culling.visibleCasters[kDynamicRenderers].clear();
    EXPECT_FALSE(LightHasVisibleShadowCasters(m_CulledLight));
    // Any of the lists will do, not just the dynamic one.
    m_Culling.visibleCasters[kStaticRenderers].push_back(0);
    EXPECT_TRUE(LightHasVisibleShadowCasters(m_CulledLight));
    m_Culling.visibleCasters[kStaticRenderers].clear();
    // All lists are empty here, so the flag on its own is enough.
    m_CulledLight.hasShadowCasters = true;
    EXPECT_TRUE(LightHasVisibleShadowCasters(m_CulledLight));
    m_CulledLight.hasShadowCasters = false;
    // The flag is off as well, so this checks that a missing record is handled and gives false.
    m_CulledLight.shadowSlot = nullptr;
    EXPECT_FALSE(LightHasVisibleShadowCasters(m_CulledLight));
}

namespace
{
// A caster with one material, its bounds set by the test.
class OneMaterialRenderer : public BaseRenderer
{
public:
    // Keeps a plain pointer and does not own the material, so the test has to destroy it after the
    // renderers are gone. World and local bounds are the same box, as no transform is involved.
    OneMaterialRenderer(Material* material, const AABB& bounds)
        : BaseRenderer(kRendererMesh), m_Material(material)
    {
        GetTransformInfo().worldAABB = bounds;
        GetTransformInfo().localAABB = bounds;
    }
    void Render(int) override {}
    uint32_t GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(m_Material); }
    void UpdateTransformInfo() override {}

private:
    Material* m_Material;
};
} // namespace

// The set-up job makes each caster's cascade mask while it gathers the
// casters: masks, cascades and matrices are those of the directional set-up
// culling the same casters afterwards, by fit and cascade count, with and
// without a caster in view (none in view uses no cascade).
TEST_F(ShadowMapJobTest, TheJobCullsItsCastersAsTheDirectionalSetUpDoes)
{
    Material* material = Material::CreateMaterialFromShaderText(
        "Shader \"Test/JobCaster\" { SubShader { Pass { Program \"vp\" { SubProgram { \"v\" } } "
        "Program \"fp\" { SubProgram { \"f\" } } } "
        "Pass { Tags { \"LightMode\"=\"ShadowCaster\" } Program \"vp\" { SubProgram { \"v\" } } "
        "Program \"fp\" { SubProgram { \"f\" } } } } }",
        0);
    ASSERT_NE(nullptr, material);
    // Fetched now, because the material is destroyed before its shader at the end.
    Shader* shader = material->GetShader();
    // Looking down and to the side.
    m_Light.m_LocalToWorld.SetBasis(Vector3f(1, 0, 0), Vector3f(0, 0.6f, 0.8f), Vector3f(0, -0.8f, 0.6f));
    InvertMatrix4x4Affine(m_Light.m_LocalToWorld, m_Light.m_WorldToLight);

    struct Case
    {
        int projection;
        int cascades;
        bool inView;
    };
    // Covers both projections with several cascades, a single cascade, and both projections again
    // with all casters behind the camera.
    const Case cases[] = {{0, 2, true}, {0, 4, true},  {1, 4, true},
                          {1, 1, true}, {0, 4, false}, {1, 4, false}};
    for (const Case& c : cases)
    {
        Level().shadowProjection = c.projection;
        Level().shadowCascades = c.cascades;
        // 150 casters (two whole culling batches and a rest) over the shadow
        // distance, or all behind the camera.
        std::mt19937 random(108);
        // Depths go to 55, a little past the shadow distance of 50. The sign is flipped for the
        // cases out of view, which puts every caster behind the camera.
        std::uniform_real_distribution<float> x(-20.0f, 20.0f), y(0.0f, 5.0f), z(1.0f, 55.0f);
        // The render nodes refer to these renderers, so they have to live until the header is
        // released at the end of the case.
        std::vector<std::unique_ptr<OneMaterialRenderer>> renderers;
        // Starts empty and grows with the casters, so planning sees the bounds of this case and
        // not the fixture's single box.
        m_CasterBounds = MinMaxAABB();
        for (int i = 0; i < 150; ++i)
        {
            const Vector3f centre(x(random), y(random), c.inView ? z(random) : -z(random));
            renderers.push_back(
                std::make_unique<OneMaterialRenderer>(material, AABB(centre, Vector3f(1, 1, 1))));
            m_CasterBounds.Encapsulate(centre - Vector3f(1, 1, 1));
            m_CasterBounds.Encapsulate(centre + Vector3f(1, 1, 1));
        }
        // Planning still runs on the fixture's one caster without a material, which is enough to
        // get a header with the right splits and size. Its node is replaced by the 150 below.
        ShadowMapJobHeader* header = Prepare();
        ASSERT_NE(nullptr, header);
        SyncFence(header->setupFence);
        ASSERT_EQ(c.cascades, header->splits.count);
        header->nodes.Clear();
        for (size_t i = 0; i < renderers.size(); ++i)
            renderers[i]->AddAsRenderNode(header->nodes, kDynamicRenderers, static_cast<int32_t>(i), -1);
        // Clears what the first run left, so that the direct call below starts like a new job.
        header->parts.resize_uninitialized(0);
        header->casters.resize_uninitialized(0);
        header->visibleCasterBox = MinMaxAABB();
        // Runs the set-up on the calling thread, so there is no fence to wait for afterwards.
        RunShadowMapSetup(*header, true);
        // Casters out of view are gathered too; what differs is the box of visible casters, which
        // then stays invalid.
        ASSERT_EQ(renderers.size(), header->casters.size()) << c.projection << " " << c.cascades;
        EXPECT_EQ(c.inView, header->visibleCasterBox.IsValid());
        // Masks, cascades and matrices are copied out, because the second run below writes its
        // results into the same header.
        std::vector<uint32_t> jobMasks;
        for (const ShadowCasterNodeRecord& record : header->casters)
            jobMasks.push_back(record.cascadeMask);
        std::vector<ShadowCascadeSetup> jobCascades(header->cascades, header->cascades + kMaxShadowCascades);
        std::vector<Matrix4x4f> jobMatrices(header->worldToShadow,
                                            header->worldToShadow + kMaxShadowCascades);

        // Overwrites the job's masks, so that the comparison cannot succeed merely because the old
        // values are still there.
        for (ShadowCasterNodeRecord& record : header->casters)
            record.cascadeMask = 1;
        SetupDirectionalShadowCascades(*header, m_Light, true);
        // One bit for each cascade in use: 4 cascades give 16 - 1 = 15, one gives 1. A mask that
        // differs from this left out at least one cascade.
        const uint32_t all = (1u << c.cascades) - 1u;
        int culled = 0;
        for (size_t i = 0; i < jobMasks.size(); ++i)
        {
            EXPECT_EQ(header->casters[i].cascadeMask, jobMasks[i])
                << c.projection << " " << c.cascades << " " << i;
            culled += jobMasks[i] != all ? 1 : 0;
        }
        // The culling has work to do only with casters in view.
        if (c.inView && c.cascades > 1)
        {
            EXPECT_GT(culled, 0) << c.projection << " " << c.cascades;
        }
        // With no cascade in use nothing is culled, so the masks keep all their bits. A full mask
        // therefore does not mean that the caster is drawn; a.used has to be looked at as well.
        if (!c.inView)
        {
            EXPECT_EQ(0, culled);
        }
        for (int k = 0; k < c.cascades; ++k)
        {
            const ShadowCascadeSetup& a = jobCascades[static_cast<size_t>(k)];
            const ShadowCascadeSetup& b = header->cascades[k];
            EXPECT_EQ(b.used, a.used) << k;
            EXPECT_EQ(c.inView, a.used) << c.projection << " " << c.cascades << " " << k;
            // Compares bytes, which is stricter than comparing floats: 0 and -0 would differ. Both
            // paths are expected to do the same arithmetic, not just to come close.
            EXPECT_EQ(0, std::memcmp(&a.view, &b.view, sizeof(a.view))) << k;
            EXPECT_EQ(0, std::memcmp(&a.projection, &b.projection, sizeof(a.projection))) << k;
            EXPECT_EQ(0, std::memcmp(&a.shadowMatrix, &b.shadowMatrix, sizeof(a.shadowMatrix))) << k;
            EXPECT_EQ(b.nearDistance, a.nearDistance) << k;
            EXPECT_EQ(b.farDistance, a.farDistance) << k;
            EXPECT_EQ(b.sphereRadius, a.sphereRadius) << k;
            EXPECT_EQ(b.sphereCenter, a.sphereCenter) << k;
        }
        // Goes past the cascade count, so the matrices of the unused cascades are compared as
        // well.
        for (int k = 0; k < kMaxShadowCascades; ++k)
            EXPECT_EQ(0, std::memcmp(&jobMatrices[static_cast<size_t>(k)], &header->worldToShadow[k],
                                     sizeof(Matrix4x4f)))
                << k;
        ReleaseShadowMapJob(header);
    }
    DestroyObjectImmediate(material, 0);
    DestroyObjectImmediate(shader, 0);
}

namespace
{
// Holds the addresses the hook was given, not copies of the lists; the test compares where they
// point.
struct ShadowCullingHookRecord
{
    const dynamic_array<int32_t>* visibleCasters;
    const CullingSourceArrays* sceneNodeData;
};
// At namespace scope because the hook is a plain function without a context argument. It outlives
// a test run, hence the clear at the start of the test.
std::vector<ShadowCullingHookRecord> s_ShadowCullingCalls;
void RecordShadowCulling(const dynamic_array<int32_t>* visibleCasters,
                         const CullingSourceArrays* sceneNodeData)
{
    s_ShadowCullingCalls.push_back({visibleCasters, sceneNodeData});
}
} // namespace

// Each shadowed light's planning calls the shadow-culling hooks once, with
// the light's five caster lists and the scene's node lists, also when it
// then gives up for want of casters.
TEST_F(ShadowMapJobTest, ShadowCullingHooksHearEachShadowedLightOnce)
{
    s_ShadowCullingCalls.clear();
    GetGlobalCallbacks().shadowCulling.Register(&RecordShadowCulling);
    ShadowMapJobHeader* header = Prepare();
    ASSERT_NE(nullptr, header);
    ReleaseShadowMapJob(header);
    ASSERT_EQ(1u, s_ShadowCullingCalls.size());
    // The array decays to its first element, so this checks that the hook got the light's own
    // lists and no copy.
    EXPECT_EQ(m_Culling.visibleCasters, s_ShadowCullingCalls[0].visibleCasters);
    EXPECT_EQ(m_Sources, s_ShadowCullingCalls[0].sceneNodeData);

    ShadowedLightCulling empty;
    m_CulledLight.shadowSlot = &empty;
    // Planning gives up for want of casters, yet the hook has been called by then, so the count
    // below is 2.
    EXPECT_EQ(nullptr, Prepare());
    // Removed ahead of the ASSERT that follows, which would leave the test at once on failure and
    // keep the hook registered.
    GetGlobalCallbacks().shadowCulling.Unregister(&RecordShadowCulling);
    ASSERT_EQ(2u, s_ShadowCullingCalls.size());
    EXPECT_EQ(empty.visibleCasters, s_ShadowCullingCalls[1].visibleCasters);
    // The local record dies at the end of the test, so the fixture's light must not go on pointing
    // at it.
    m_CulledLight.shadowSlot = &m_Culling;
}

// A caster that cross-fades between two LOD levels draws into the map with
// its fade, as the camera's cull gives it.
TEST_F(ShadowMapJobTest, CastersDrawIntoTheMapWithTheirLODFade)
{
    Material* material = Material::CreateMaterialFromShaderText(
        "Shader \"Test/FadingCaster\" { SubShader { Pass { Tags { \"LightMode\"=\"ShadowCaster\" } "
        "Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } } } }",
        0);
    ASSERT_NE(nullptr, material);
    Shader* shader = material->GetShader();
    OneMaterialRenderer caster(material, m_Bounds);
    m_Node.renderer = &caster;
    // The caster is the lower of the two visible levels of group 0, a
    // quarter through the fade.
    const uint8_t masks[1] = {0x3};
    const float fades[1] = {0.25f};
    // Points at the local arrays above, which therefore have to stay alive until the job has
    // finished.
    LODDataEntry lod;
    lod.activeLODMasks = masks;
    lod.lodFades = fades;
    m_Node.lodMask = 1;
    m_Node.lodGroupIndex = 0;
    m_Node.lodDataIndex = 0;

    ShadowMapJobHeader* header = Prepare(&lod);
    ASSERT_NE(nullptr, header);
    SyncFence(header->setupFence);
    ASSERT_EQ(1u, header->casters.size());
    // The lower level takes the group's fade as it is; 0.75 here would mean the value of the other
    // level.
    EXPECT_FLOAT_EQ(0.25f, header->casters[0].lodFade);
    {
        // The inner scope removes this device again before the job is released.
        ViewportDevice device;
        ScopedGfxDevice scope(&device);
        RenderShadowMapOnDevice(header);
        std::vector<int64_t> fadesSet;
        for (const RecordingGfxDevice::Call& call : device.Calls())
            if (call.name == "SetLODFade")
                fadesSet.push_back(call.a);
        // Reset first, then the caster's fade (in thousandths).
        EXPECT_EQ((std::vector<int64_t>{0, 250}), fadesSet);
    }
    ReleaseShadowMapJob(header);
    // Puts the fixture's node back, because the local caster is destroyed at the end of the test
    // before TearDown runs.
    m_Node.renderer = &m_Renderer;
    m_Node.lodMask = 0;
    DestroyObjectImmediate(material, 0);
    DestroyObjectImmediate(shader, 0);
}
