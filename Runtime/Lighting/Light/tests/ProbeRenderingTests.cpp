// Reflection-probe rendering on the recording device: the filters (the quads
// each run draws, the blend value clamp, the results of the blur chain, the
// level the final pass samples) and the manager's realtime renders
// (scheduling, time slicing, the target pool, finishing).
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "Runtime/Camera/Blit.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Lighting/CubemapFilter.h"
#include "Runtime/Lighting/Light/ReflectionProbeManager.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Testing/LogCapture.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
// Runs the cubemap filters and the probe manager's realtime renders on a recording device and
// judges them by the calls, return values and state they leave. The base fixture supplies device
// capabilities, a back buffer, shaders and cube textures; the derived one adds quality settings, a
// manager and probes. Manager tests queue steps with ScheduleProbeRender, run them with Update,
// then read the probe, the queue lengths and the target pool. Teardown destroys users before what
// they use, so materials and textures go before shaders and device surfaces.
class CubemapFilterTest : public testing::Test
{
protected:
    // m_Device is declared before m_Scoped, so it is already constructed when its address is
    // passed here, and it is destroyed later.
    CubemapFilterTest() : m_Scoped(&m_Device) {}
    void SetUp() override
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.SetDefaults();
        caps.renderTextures = true;
        caps.cubemapRenderTextures = true;
        caps.maxRenderTextureSize = 2048;
        caps.npotRenderTextureLevel = 2;
        caps.renderTextureFormatSupport[0] = true;
        // Shaders that sample explicit mip levels, as the blur chain needs.
        caps.shaderLevel = 30;
        // Comes before any render texture is made; TearDown undoes it only after the textures from
        // MakeCube are destroyed.
        RenderTexture::InitializeSurfaceMap();
        std::memset(&m_ScreenColor, 0, sizeof(m_ScreenColor));
        std::memset(&m_ScreenDepth, 0, sizeof(m_ScreenDepth));
        m_ScreenColor.width = m_ScreenDepth.width = 64;
        m_ScreenColor.height = m_ScreenDepth.height = 64;
        m_ScreenColor.samples = m_ScreenDepth.samples = 1;
        m_ScreenColor.colorSurface = 1;
        m_Device.SetBackBufferColorDepthSurface(&m_ScreenColor, &m_ScreenDepth);
        RenderTexture::SetActive(nullptr);

        m_Mapper = static_cast<ScriptMapper*>(
            AllocateInstanceID(ProduceObjectOfClass<ScriptMapper>(kMemBaseObject, kCreationModeRegister)));
        SetGameManagerInSlot(kScriptMapperSlot, m_Mapper);
    }
    void TearDown() override
    {
        // The temporary buffers a probe's faces were rendered into go while
        // this test's device is the device that made their surfaces.
        CleanupRenderBufferManager();
        CleanupCubemapFilterMaterials();
        RenderTexture::SetActive(nullptr);
        for (RenderTexture* texture : m_Textures)
            DestroyObjectImmediate(texture, 0);
        RenderTexture::CleanupSurfaceMap();
        SetGameManagerInSlot(kScriptMapperSlot, nullptr);
        DestroyAndFreeObject(m_Mapper);
        for (Shader* shader : m_Shaders)
            DestroyAndFreeObject(shader);
        m_Device.DeallocRenderSurface(m_Device.GetBackBufferColorSurface());
        m_Device.DeallocRenderSurface(m_Device.GetBackBufferDepthSurface());
        GetGraphicsCaps().SetDefaults();
    }

    void AddShader(const char* name)
    {
        Shader* shader = static_cast<Shader*>(
            AllocateInstanceID(ProduceObjectOfClass<Shader>(kMemBaseObject, kCreationModeRegister)));
        shader->SetScript(
            EngineString((std::string("Shader \"") + name +
                          "\" { SubShader { Pass { Program \"vp\" { SubProgram { \"v\" } } Program "
                          "\"fp\" { SubProgram { \"f\" } } } } }")
                             .c_str()));
        m_Mapper->AddShader(*shader, name);
        m_Shaders.push_back(shader);
    }
    void AddFilterShaders()
    {
        AddShader("Hidden/CubeBlend");
        AddShader("Hidden/CubeBlur");
        AddShader("Hidden/CubeCopy");
    }

    // Mip generation is off so that a level keeps what a filter draws into it. A 16-texel cube has
    // levels 0 to 4, a 128-texel one 0 to 7; the quad counts in the tests rest on this.
    RenderTexture& MakeCube(int size)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            ProduceObject(RenderTexture::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        texture->Reset();
        texture->AwakeAfterLoad(4);
        texture->SetWidth(size);
        texture->SetHeight(size);
        texture->SetDimension(4);
        texture->SetMipMap(true);
        texture->SetGenerateMips(false);
        m_Textures.push_back(texture);
        return *texture;
    }

    int Quads() const { return m_Device.Count("ImmediateBegin"); }
    // A float of the filter material made for the shader.
    float MaterialFloat(const char* materialShader, const char* property)
    {
        Shader* shader = m_Mapper->FindShader(materialShader);
        dynamic_array<Object*> found(kMemTempAlloc);
        FindObjectsOfClassID(Material::kClassID, found, false);
        FastPropertyName name;
        name.Init(property);
        for (Object* object : found)
        {
            Material* material = static_cast<Material*>(object);
            if (material->GetShader() == shader)
                return material->GetFloat(name.index);
        }
        // No match fails the test here, and -99 lies outside the clamped range 0 to 1, so the
        // caller's comparison fails too.
        ADD_FAILURE() << materialShader;
        return -99.0f;
    }

    RecordingGfxDevice m_Device;
    ScopedGfxDevice m_Scoped;
    RenderSurfaceBase m_ScreenColor;
    RenderSurfaceBase m_ScreenDepth;
    ScriptMapper* m_Mapper = nullptr;
    std::vector<Shader*> m_Shaders;
    std::vector<RenderTexture*> m_Textures;
};

// A 128-texel cube has 8 levels, 128 down to 1, with 6 faces each, so one blend draws 48 quads.
// The count is read before the second blend adds its own.
TEST_F(CubemapFilterTest, BlendDrawsEveryLevelAndFaceAndClampsT)
{
    AddFilterShaders();
    RenderTexture& a = MakeCube(128);
    RenderTexture& destination = MakeCube(128);
    m_Device.ClearCalls();
    EXPECT_EQ(1, CubemapBlend(&a, &a, &destination, 1.5f));
    EXPECT_EQ(48, Quads());
    EXPECT_EQ(1.0f, MaterialFloat("Hidden/CubeBlend", "_value"));
    EXPECT_EQ(1, CubemapBlend(&a, &a, &destination, -1.0f));
    EXPECT_EQ(0.0f, MaterialFloat("Hidden/CubeBlend", "_value"));
}

// Each refusal is isolated: no shaders, then a null texture with the shaders present, then a
// shader level that is too low. The convolution reports -1 because 0 already means a run that left
// the chain unfinished. The log is not cleared in between, so the final zero covers every call.
TEST_F(CubemapFilterTest, MissingShadersOrTexturesDrawNothing)
{
    RenderTexture& a = MakeCube(16);
    RenderTexture& b = MakeCube(16);
    m_Device.ClearCalls();
    EXPECT_EQ(0, CubemapBlend(&a, &a, &b, 0.5f));
    EXPECT_EQ(-1, ConvolveCubemap(&a, &b, 1, 63, 1, 1, false));
    AddFilterShaders();
    EXPECT_EQ(-1, ConvolveCubemap(nullptr, &b, 1, 63, 1, 1, false));
    EXPECT_EQ(-1, ConvolveCubemap(&a, nullptr, 1, 63, 1, 1, false));
    // Shaders that cannot sample an explicit level would read the levels
    // being made: no chain.
    GetGraphicsCaps().shaderLevel = 20;
    EXPECT_EQ(-1, ConvolveCubemap(&a, &b, 1, 63, 1, 1, false));
    EXPECT_EQ(0, Quads());
}

// Splits one convolution over two calls. The mask 63 has the bits of all six faces set; the
// argument after it is the first level, and -1 after that runs to the end of the chain. The last
// flag asks for the finishing pass, which turns the result from 0 into 1.
TEST_F(CubemapFilterTest, TheProbeFilterStepsFinishTheChain)
{
    AddFilterShaders();
    RenderTexture& source = MakeCube(16);
    RenderTexture& scratch = MakeCube(16);
    m_Device.ClearCalls();
    // Level 1 blurred into the scratch and copied back: not finished.
    EXPECT_EQ(0, ConvolveCubemap(&source, &scratch, 1, 63, 1, 1, false));
    EXPECT_EQ(12, Quads());
    m_Device.ClearCalls();
    // Levels 2-4 blurred, T takes levels 0, 1, 2 and 4, S levels 1-4 remapped.
    EXPECT_EQ(1, ConvolveCubemap(&source, &scratch, 1, 63, 2, -1, true));
    // Even levels are blurred into the source and odd ones into the scratch, T. Of the levels this
    // call makes, only level 3 is therefore already in T, and the other four are copied: 11 draws
    // per face, 66 in all.
    EXPECT_EQ(6 * (3 + 4 + 4), Quads());
    EXPECT_EQ(2, source.GetFilterMode());
    EXPECT_EQ(2, scratch.GetFilterMode());
    // The device is back on the back buffer and out of the frame it began.
    EXPECT_EQ(m_Device.GetBackBufferColorSurface(), m_Device.GetActiveRenderColorSurface(0));
    EXPECT_FALSE(m_Device.IsInsideFrame());
}

// With one texture in both roles, four levels of six faces make 24 quads and nothing is copied
// back. With a face mask of 1 the result stays 0 even when finishing is asked for, as five faces
// are still missing.
TEST_F(CubemapFilterTest, OneTextureHasNoCopyStepAndASingleFaceNeverCompletes)
{
    AddFilterShaders();
    RenderTexture& cube = MakeCube(16);
    m_Device.ClearCalls();
    // The whole chain, blurred in place, levels 1-4 each drawn once.
    EXPECT_EQ(0, ConvolveCubemap(&cube, &cube, 0, 63, 1, -1, false));
    EXPECT_EQ(24, Quads());
    EXPECT_EQ(1, ConvolveCubemap(&cube, &cube, 0, 63, 1, -1, true));

    RenderTexture& scratch = MakeCube(16);
    m_Device.ClearCalls();
    EXPECT_EQ(0, ConvolveCubemap(&cube, &scratch, 1, 1, 1, -1, false));
    // The log keeps both runs, so 17 is 6 + 11. The first run copies back levels 1 and 3, the
    // second copies 0, 2 and 4, which fits odd levels landing in the scratch.
    EXPECT_EQ(0, ConvolveCubemap(&cube, &scratch, 1, 1, 1, -1, true));
    // Blur 4 + copy-back 2, then blur 4 + copies 3 + remap 4, one face each.
    EXPECT_EQ(17, Quads());
}

TEST(CubemapFilterLevelTest, TheFinalPassSamplesTheRoughnessLevel)
{
    // 128 texels, level 3: r = 0.5, B = 0.5^1.9 x 256 = 68.6, E = 6,
    // L = 5 + (68.6 - 64) / 64.
    EXPECT_NEAR(5.0f + (68.594f - 64.0f) / 64.0f, ConvolutionSampleLevel(3, 128), 1e-3f);
    // The last level gives 7 for both cube sizes, which is what the formula yields at r = 1: B =
    // 256, E = 8, L = 7 + 0 / 256.
    EXPECT_EQ(7.0f, ConvolutionSampleLevel(7, 128));
    // An 8-texel cube's first level is rougher than nothing: level 0, not an
    // undefined level.
    EXPECT_EQ(0.0f, ConvolutionSampleLevel(1, 8));
    EXPECT_EQ(7.0f, ConvolutionSampleLevel(3, 8));
}

// Adds what a realtime render needs on top of the filters: probes on game objects, the quality
// flag that permits them, and the blit shader.
class ProbeRenderingTest : public CubemapFilterTest
{
protected:
    void SetUp() override
    {
        CubemapFilterTest::SetUp();
        GetGraphicsCaps().shaderLevel = 30;
        AddFilterShaders();
        // The camera copies each rendered face into the cube.
        AddShader("Hidden/BlitCopy");
        m_Quality = static_cast<QualitySettings*>(
            ProduceObject(QualitySettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Quality->Reset();
        SetGameManagerInSlot(kQualitySettingsSlot, m_Quality);
        SetRealtime(true);
    }
    void TearDown() override
    {
        // Probes leave the manager before their textures and the game objects owning their
        // transforms are destroyed. The loop also reaches probes a test never registered or has
        // already removed, so RemoveProbe has to accept those.
        for (ReflectionProbeComponent& probe : m_Probes)
            m_Manager.RemoveProbe(probe);
        for (ReflectionProbeComponent& probe : m_Probes)
            if (probe.ownTexture != nullptr)
                DestroyObjectImmediate(probe.ownTexture, 0);
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object, 0);
        // Ends the manager's life here, while the device and quality settings still exist, not
        // after the base teardown when members are destroyed. The new object in its place gives
        // the member's own destructor something valid to destroy.
        m_Manager.~ReflectionProbeManager();
        new (&m_Manager) ReflectionProbeManager();
        SetGameManagerInSlot(kQualitySettingsSlot, nullptr);
        DestroyObjectImmediate(m_Quality, 0);
        // The camera's face copies made the blit material; it goes with the shader.
        DestroyObjectImmediate(GetBlitCopyMaterial(), 0);
        CubemapFilterTest::TearDown();
    }
    void SetRealtime(bool on)
    {
        m_Quality->GetQualitySettings()[static_cast<size_t>(m_Quality->GetCurrentIndex())]
            .realtimeReflectionProbes = on;
    }
    // A registered realtime cube probe of 16 texels.
    ReflectionProbeComponent& AddProbe(bool registered = true)
    {
        GameObject& object = CreateGameObject("Probe", "Transform", nullptr);
        m_Objects.push_back(&object);
        m_Probes.push_back(ReflectionProbeComponent());
        ReflectionProbeComponent& probe = m_Probes.back();
        probe.transform = &object.GetTransform();
        probe.mode = ReflectionProbeComponent::kModeRealtime;
        probe.resolution = 16;
        probe.hdr = false;
        if (registered)
            m_Manager.AddProbe(probe);
        // The rebuild gives a registered probe its index into the cube data; an unregistered one
        // keeps -1.
        m_Manager.RebuildProbeData();
        return probe;
    }
    // Counts outstanding steps over both queues, not probes: one sliced render accounts for
    // several.
    size_t Requests() const
    {
        return m_Manager.GetImmediateRequestCount() + m_Manager.GetSlicedRequestCount();
    }

    QualitySettings* m_Quality = nullptr;
    ReflectionProbeManager m_Manager;
    std::deque<ReflectionProbeComponent> m_Probes;
    std::vector<GameObject*> m_Objects;
};

// Rendering all faces at once queues 3 steps. With the setting off, Update runs none and drops
// none, so switching it on resumes the same render: one Update takes the count from 3 to 2.
TEST_F(ProbeRenderingTest, WithRealtimeProbesOffRequestsWaitUntilTheyAreOn)
{
    ReflectionProbeComponent& probe = AddProbe();
    SetRealtime(false);
    const int32_t frame =
        m_Manager.ScheduleProbeRender(probe, ReflectionProbeComponent::kSliceAllFacesAtOnce, 0, false);
    EXPECT_EQ(3u, Requests());
    EXPECT_FALSE(m_Manager.Update());
    EXPECT_FALSE(m_Manager.Update());
    EXPECT_EQ(3u, Requests());
    // Queued: an unforced schedule keeps the first frame and adds nothing.
    EXPECT_EQ(frame,
              m_Manager.ScheduleProbeRender(probe, ReflectionProbeComponent::kSliceAllFacesAtOnce, 0, false));
    EXPECT_EQ(3u, Requests());
    SetRealtime(true);
    EXPECT_FALSE(m_Manager.Update());
    EXPECT_EQ(2u, Requests());
}

// Each Update runs one sliced step. All faces at once needs 3 steps; individual faces replace the
// single face step with six, so 3 - 1 + 6 = 8. Without slicing, one Update does it all.
TEST_F(ProbeRenderingTest, TimeSlicingSpreadsARenderOverItsUpdates)
{
    const struct
    {
        int32_t slicing;
        int updates;
    } cases[] = {{ReflectionProbeComponent::kSliceIndividualFaces, 8},
                 {ReflectionProbeComponent::kSliceAllFacesAtOnce, 3},
                 {ReflectionProbeComponent::kSliceNoTimeSlicing, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slicing);
        ReflectionProbeComponent& probe = AddProbe();
        m_Manager.ScheduleProbeRender(probe, c.slicing, 0, false);
        int updates = 0;
        // The limit of 20 turns a render that never finishes into a failed count instead of a
        // hang.
        while (probe.queued && updates < 20)
        {
            m_Manager.Update();
            ++updates;
        }
        EXPECT_EQ(c.updates, updates);
        EXPECT_TRUE(probe.hasRealtimeContent);
        ASSERT_NE(nullptr, probe.ownTexture);
        EXPECT_EQ(probe.ownTexture->GetTextureID(), GetProbeTextureID(probe));
        EXPECT_EQ(probe.ownTexture->GetTextureID(),
                  m_Manager.GetCubeData()[static_cast<size_t>(probe.index)].textureID);
        EXPECT_EQ(nullptr, probe.renderTargets);
        EXPECT_EQ(0u, Requests());
    }
}

// Puts steps of two probes in one queue, so that removal has to pick out one probe's steps on both
// sides of the other's.
TEST_F(ProbeRenderingTest, RemovingAQueuedProbeDropsItsSteps)
{
    ReflectionProbeComponent& kept = AddProbe();
    ReflectionProbeComponent& removed = AddProbe();
    m_Manager.ScheduleProbeRender(removed, ReflectionProbeComponent::kSliceIndividualFaces, 0, false);
    m_Manager.ScheduleProbeRender(kept, ReflectionProbeComponent::kSliceAllFacesAtOnce, 0, false);
    // Forced, since the probe is already queued and an unforced schedule would add nothing.
    m_Manager.ScheduleProbeRender(removed, ReflectionProbeComponent::kSliceNoTimeSlicing, 0, true);
    m_Manager.Update();
    // The immediate render finished it and the first face of the sliced one
    // ran: seven of its sliced steps, the other probe's three and three new.
    m_Manager.ScheduleProbeRender(removed, ReflectionProbeComponent::kSliceAllFacesAtOnce, 0, false);
    // 7 + 3 + 3 = 13. The last schedule was accepted unforced because the immediate render cleared
    // queued, although seven older steps remain.
    EXPECT_EQ(13u, Requests());
    m_Manager.Update();
    // The second Update ran one more step, so the probe is removed while it holds a pair from the
    // pool.
    EXPECT_NE(nullptr, removed.renderTargets);
    m_Manager.RemoveProbe(removed);
    EXPECT_FALSE(removed.queued);
    EXPECT_EQ(nullptr, removed.renderTargets);
    EXPECT_EQ(3u, Requests());
    for (const ProbeRenderTargets* targets : m_Manager.GetRenderTargetPool())
        EXPECT_TRUE(targets->free);
    while (kept.queued)
        m_Manager.Update();
    EXPECT_TRUE(kept.hasRealtimeContent);
}

// Tries both the sliced and the immediate queue. If queued became true here, the probe would wait
// for steps that do not exist.
TEST_F(ProbeRenderingTest, AnUnregisteredProbeGetsNoRequests)
{
    ReflectionProbeComponent& probe = AddProbe(false);
    ASSERT_EQ(-1, probe.index);
    m_Manager.ScheduleProbeRender(probe, ReflectionProbeComponent::kSliceAllFacesAtOnce, 0, false);
    m_Manager.ScheduleProbeRender(probe, ReflectionProbeComponent::kSliceNoTimeSlicing, 0, false);
    EXPECT_EQ(0u, Requests());
    EXPECT_FALSE(probe.queued);
}

// The first render gives its pair back in time for the second, so two renders leave one pool
// entry. A 32-texel probe cannot use the 16-texel pair and adds another.
TEST_F(ProbeRenderingTest, ProbesOfEqualSettingsShareOnePooledPair)
{
    ReflectionProbeComponent& first = AddProbe();
    ReflectionProbeComponent& second = AddProbe();
    m_Manager.ScheduleProbeRender(first, ReflectionProbeComponent::kSliceNoTimeSlicing, 0, false);
    m_Manager.ScheduleProbeRender(second, ReflectionProbeComponent::kSliceNoTimeSlicing, 0, false);
    m_Manager.Update();
    ASSERT_EQ(1u, m_Manager.GetRenderTargetPool().size());
    EXPECT_TRUE(m_Manager.GetRenderTargetPool()[0]->free);
    ReflectionProbeComponent& larger = AddProbe();
    larger.resolution = 32;
    m_Manager.ScheduleProbeRender(larger, ReflectionProbeComponent::kSliceNoTimeSlicing, 0, false);
    m_Manager.Update();
    EXPECT_EQ(2u, m_Manager.GetRenderTargetPool().size());
}

// The instance ID sends the render into the given texture, so ownTexture stays null. Such a render
// must still clear queued at its end; otherwise the second unforced schedule would be ignored and
// the request count would be 0.
TEST_F(ProbeRenderingTest, ARenderIntoATargetEndsAndTheNextScheduleIsAccepted)
{
    ReflectionProbeComponent& probe = AddProbe();
    RenderTexture& target = MakeCube(16);
    target.Create();
    m_Manager.ScheduleProbeRender(probe, ReflectionProbeComponent::kSliceNoTimeSlicing,
                                  target.GetInstanceID(), false);
    m_Manager.Update();
    EXPECT_FALSE(probe.queued);
    EXPECT_EQ(nullptr, probe.ownTexture);
    // The second unforced schedule queues a render again.
    m_Manager.ScheduleProbeRender(probe, ReflectionProbeComponent::kSliceNoTimeSlicing,
                                  target.GetInstanceID(), false);
    EXPECT_EQ(1u, Requests());
    m_Manager.Update();
    EXPECT_FALSE(probe.queued);
}

// A render that cannot get its texture still has to end, with queued cleared and the black cube
// left in the table. 3000 is refused because it lies between the powers 2048 and 4096.
TEST_F(ProbeRenderingTest, AnImpossibleResolutionRendersNothingAndKeepsTheBlackCube)
{
    const struct
    {
        int32_t resolution;
        const char* refusal;
    } cases[] = {{0, "RenderTexture.Create failed: width & height must be larger than 0"},
                 {3000, "RenderTexture.Create failed: cube maps must be power of two"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.resolution);
        ReflectionProbeComponent& probe = AddProbe();
        probe.resolution = c.resolution;
        m_Manager.ScheduleProbeRender(probe, ReflectionProbeComponent::kSliceNoTimeSlicing, 0, false);
        {
            LogCapture capture;
            capture.Expect(c.refusal, 1);
            m_Manager.Update();
        }
        EXPECT_FALSE(probe.queued);
        EXPECT_FALSE(probe.hasRealtimeContent);
        EXPECT_EQ(nullptr, probe.ownTexture);
        EXPECT_EQ(GetBuiltinBlackCubeTextureID(),
                  m_Manager.GetCubeData()[static_cast<size_t>(probe.index)].textureID);
    }
}
} // namespace
