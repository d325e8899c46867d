// The light pre-pass loop on a recording device with the pre-pass capability
// switched on: the base pass's stencil classification, the lights' stencil
// selections (checked by evaluating the stencil test of every light draw
// against every object's classification), the fake light buffer, the final
// pass and the left-over queue.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Gfx/GpuPrograms/BuiltinShaderParamNames.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/Light/ReflectionProbeManager.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Lighting/Light/tests/SceneLightProbesFixture.h"
#include "Runtime/Meshes/Mesh/BuiltinMeshes.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/tests/RenderTextureTestSupport.h"

namespace
{
// What the passes drew: "name@target" per object (batched draws split).
std::vector<std::string>& DrawLog()
{
    // One log for the whole process, so tests see each other's entries unless it is cleared. SetUp
    // and TearDown do so, but Run does not: a test that runs the loop repeatedly and compares the
    // log must clear it in between.
    static std::vector<std::string> log;
    return log;
}

// The stencil state and reference in effect when the device last set one,
// and the one each object was drawn with in the base pass.
struct StencilUse
{
    GfxStencilState state{};
    // -1 means that no stencil state has been set since Run last reset the record.
    int reference = -1;
    std::string target;
};

// Links device and renderers: StencilRecordingDevice writes it on each SetStencilState, and
// PrePassRenderer::Render copies it to learn which state its draw was made with.
StencilUse& CurrentStencil()
{
    static StencilUse use;
    return use;
}

// Keyed by renderer name, so names must be unique within a test and a later base pass draw
// replaces an earlier one. Indexing with an unknown name would insert an empty record, which is
// why ReferenceOf uses find.
std::map<std::string, StencilUse>& DrawStencils()
{
    static std::map<std::string, StencilUse> uses;
    return uses;
}

// With no active render texture, drawing goes to the back buffer, which the logs call "screen".
std::string ActiveTargetName()
{
    RenderTexture* active = RenderTexture::GetActive();
    return active != nullptr ? active->GetName() : "screen";
}

class PrePassRenderer : public BaseRenderer
{
public:
    // The bounds start 5 units along z with a half-size of 0.5; MakeRenderer then moves them to
    // the depth it is given.
    PrePassRenderer(std::string name, uint32_t layer)
        : BaseRenderer(kRendererMesh), m_Name(std::move(name)), m_Layer(layer)
    {
        m_TransformInfo.worldMatrix.SetIdentity();
        m_TransformInfo.worldAABB = AABB(Vector3f(0.0f, 0.0f, 5.0f), Vector3f(0.5f, 0.5f, 0.5f));
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    void Render(int) override
    {
        const std::string target = ActiveTargetName();
        DrawLog().push_back(m_Name + "@" + target);
        // Only draws into the normals target belong to the base pass. Without this test, the final
        // pass would overwrite the object's classification with whatever stencil state is current
        // by then.
        if (target == "Deferred NormalsSpec")
            DrawStencils()[m_Name] = CurrentStencil();
    }
    uint32_t GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return static_cast<int>(materials.size()); }
    PPtr<Material> GetMaterial(int index) const override { return materials[static_cast<size_t>(index)]; }
    void UpdateTransformInfo() override {}
    // Changes the bounds and leaves the matrix as identity. Run copies the result into the visible
    // node, so a move after Run shows up only in the next one.
    void SetCenter(const Vector3f& center)
    {
        m_TransformInfo.worldAABB = AABB(center, Vector3f(0.5f, 0.5f, 0.5f));
    }
    const std::string& Name() const { return m_Name; }

    // Public so that MakeRenderer can fill it; the position in the list is the subset index.
    std::vector<PPtr<Material>> materials;

private:
    std::string m_Name;
    uint32_t m_Layer;
};

// Keeps every stencil state it is asked to create and logs each use with
// its reference and the target it applies to; logs clears with their colour
// and target.
class StencilRecordingDevice : public SetupRecordingGfxDevice
{
public:
    struct ClearRecord
    {
        uint32_t flags;
        ColorRGBA color;
        std::string target;
    };

    // The handle given out is really the address of the stored copy. A deque keeps existing
    // elements in place when it grows at the end, so earlier handles stay valid; a vector could
    // move them.
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override
    {
        SetupRecordingGfxDevice::CreateStencilState(state);
        m_States.push_back(state);
        return reinterpret_cast<DeviceStencilState*>(&m_States.back());
    }
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override
    {
        SetupRecordingGfxDevice::SetStencilState(state, stencilRef);
        // Turns the handle back into the description, which works only for handles made by
        // CreateStencilState above. The target is noted now because it may have changed by the
        // time a test looks at the record.
        stencilUses.push_back(
            {*reinterpret_cast<const GfxStencilState*>(state), stencilRef, ActiveTargetName()});
        CurrentStencil() = stencilUses.back();
    }
    void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil) override
    {
        // The base class still gets the call, so its own recording stays complete.
        SetupRecordingGfxDevice::Clear(clearFlags, color, depth, stencil);
        clears.push_back({clearFlags, color, ActiveTargetName()});
    }

    std::vector<StencilUse> stencilUses;
    std::vector<ClearRecord> clears;

private:
    std::deque<GfxStencilState> m_States;
};

// Whether a pixel with stencil value `pixel` passes a light draw's
// comparison (equal under the read mask).
bool Passes(const StencilUse& use, uint32_t pixel)
{
    const uint32_t mask = use.state.readMask;
    return use.state.stencilFuncFront == 3 && (pixel & mask) == (static_cast<uint32_t>(use.reference) & mask);
}

const char* const kPrograms =
    " Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } ";

// The LightMode tag is what tells the loop's passes apart, for example PrePassBase from
// PrePassFinal.
std::string PassText(const char* lightMode)
{
    return std::string("Pass { Tags { \"LightMode\"=\"") + lightMode + "\" }" + kPrograms + " }";
}

// Makes a single sub-shader with one pass per light mode, in the order given.
std::string ShaderText(const char* name, std::initializer_list<const char*> lightModes)
{
    std::string text = std::string("Shader \"") + name + "\" { SubShader { ";
    for (const char* mode : lightModes)
        text += PassText(mode);
    return text + " } }";
}

// A 64 x 48 camera on a recording device with a back buffer of that size
// and the pre-pass capability; the graphics settings hold the light shader.
class PrePassLoopTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        // Must come before the assignments below, which it would otherwise overwrite.
        caps.SetDefaults();
        caps.renderTextures = true;
        caps.maxRenderTextureSize = 2048;
        caps.npotRenderTextureLevel = 2;
        caps.renderTextureFormatSupport[0] = true;
        caps.renderTextureFormatSupport[1] = true;
        caps.uvStartsAtTop = false;
        // Done before anything creates a render texture; the matching cleanup in TearDown comes
        // after the textures are released.
        RenderTexture::InitializeSurfaceMap();
        // Zeroes the plain surface records so that fields not set below have a defined value.
        std::memset(&m_ScreenColor, 0, sizeof(m_ScreenColor));
        std::memset(&m_ScreenDepth, 0, sizeof(m_ScreenDepth));
        m_ScreenColor.width = m_ScreenDepth.width = 64;
        m_ScreenColor.height = m_ScreenDepth.height = 48;
        m_ScreenColor.samples = m_ScreenDepth.samples = 1;
        m_ScreenColor.colorSurface = 1;
        m_Device.SetBackBufferColorDepthSurface(&m_ScreenColor, &m_ScreenDepth);
        RenderTexture::SetActive(nullptr);
        caps.deferredLighting = true;
        caps.renderTextureFormatSupport[2] = true;
        InitializeRenderBufferManager();
        // Same size as the back buffer surfaces above, so screen and target agree.
        SetScreenManager(new FixedScreen(64, 48));
        m_CameraObject = &CreateGameObject("Camera", "Transform", "Camera", nullptr);
        // Components follow the order of the names given: 0 is the Transform, 1 the Camera.
        m_Camera = static_cast<Camera*>(&m_CameraObject->GetComponentAtIndex(1));
        m_Camera->SetRenderingPath(2);
        GetCameraRenderRegistry().SetCurrentCamera(m_Camera);
        m_Settings = static_cast<GraphicsSettings*>(AllocateInstanceID(
            ProduceObjectOfClass<GraphicsSettings>(kMemBaseObject, kCreationModeRegister)));
        // The loop takes its light shader from these global settings, so they have to be in the
        // slot before Run. Clearing the shader reference there is how one test switches lighting
        // off.
        SetGameManagerInSlot(kGraphicsSettingsSlot, m_Settings);
        Material& light = MakeMaterial(ShaderText("Hidden/PrePassLight", {"Always", "Always"}));
        m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferredLighting).shader =
            ShaderReference(light.GetShader());
        // The material most tests use: it has both the base and the final pass, so its objects go
        // through the whole pre-pass path.
        m_PrePass = &MakeMaterial(ShaderText("PrePassLit", {"PrePassBase", "PrePassFinal"}));
        DrawLog().clear();
    }
    void TearDown() override
    {
        // The light-volume meshes are generated and kept while the built-in
        // resources are not loaded.
        ReleaseGeneratedBuiltinMeshes();
        // The lights are locals of the test body and no longer exist here. The pointers are only
        // overwritten, not followed, so that m_Results does not touch them when it is destroyed
        // after TearDown.
        for (CulledLight& light : m_Results.activeLights.lights)
            light.lightData = nullptr;
        // The light manager is global while the list nodes belong to the fixture, so the list is
        // emptied before they go.
        GetLightManager().Clear();
        for (PrePassRenderer* renderer : m_Renderers)
            delete renderer;
        // The render loop is reached through the camera, so its textures have to be released
        // before the camera object is destroyed and before the render buffer manager is shut down.
        if (RenderLoop* loop = m_Camera->GetRenderLoop())
            loop->ReleaseRenderTextures();
        GetCameraRenderRegistry().SetCurrentCamera(nullptr);
        DestroyObjectImmediate(m_CameraObject, 0);
        // Materials go before the shaders they use.
        for (Material* material : m_Materials)
            DestroyAndFreeObject(material);
        for (Shader* shader : m_Shaders)
            DestroyAndFreeObject(shader);
        // The slot is emptied first, so the global table does not point at a destroyed object.
        SetGameManagerInSlot(kGraphicsSettingsSlot, nullptr);
        DestroyAndFreeObject(m_Settings);
        CleanupRenderBufferManager();
        SetScreenManager(nullptr);
        DrawLog().clear();
        DrawStencils().clear();
        RenderTexture::SetActive(nullptr);
        RenderTexture::CleanupSurfaceMap();
        // The caps are global too: without this reset, the pre-pass capability would stay on for
        // later tests.
        GetGraphicsCaps().SetDefaults();
        m_Device.DeallocRenderSurface(m_Device.GetBackBufferColorSurface());
        m_Device.DeallocRenderSurface(m_Device.GetBackBufferDepthSurface());
    }

    // Records material and shader in separate lists, because TearDown destroys all materials
    // before the first shader.
    Material& MakeMaterial(const std::string& shaderText, int customQueue = -1)
    {
        Material* material = Material::CreateMaterialFromShaderText(shaderText.c_str(), 0);
        material->SetCustomRenderQueue(customQueue);
        m_Materials.push_back(material);
        m_Shaders.push_back(material->GetShader());
        return *material;
    }
    // The depth is the z of the centre of the bounds. The fixture owns the renderer and the
    // visible node only points at it. The node's transform data is left unset here and filled by
    // Run.
    PrePassRenderer& MakeRenderer(const char* name, std::initializer_list<Material*> materials,
                                  uint32_t layer = 0, float depth = 5.0f)
    {
        PrePassRenderer* renderer = new PrePassRenderer(name, layer);
        for (Material* material : materials)
            renderer->materials.push_back(PPtr<Material>(material));
        renderer->SetCenter(Vector3f(0.0f, 0.0f, depth));
        m_Renderers.push_back(renderer);
        VisibleNode& node = m_Results.visibleNodes.emplace_back();
        node.renderer = renderer;
        return *renderer;
    }
    // A light of the cull results (the first one added is the main light).
    // The record holds no reference (the test owns the light): TearDown
    // drops it before the results release theirs.
    CulledLight& AddLight(SharedLightData& data)
    {
        // The element sits in an array that later lights extend, so finish with the returned
        // reference before adding another.
        CulledLight& light = m_Results.activeLights.lights.emplace_back();
        light.lightData = &data;
        light.cullingMask = data.m_CullingMask;
        // Taken from the array size instead of counted up, so it is right again when a test clears
        // the lights and adds one for its next case.
        m_Results.activeLights.numLights = static_cast<uint32_t>(m_Results.activeLights.lights.size());
        m_Results.mainLightIndex = 0;
        // A deque keeps the registered nodes at fixed addresses as more lights are added.
        ListElement& node = m_ListNodes.emplace_back();
        node.lightData = &data;
        GetLightManager().AddLight(node);
        return light;
    }
    // Runs one frame of the pre-pass loop without the surrounding render loop: fresh transforms,
    // frame setup, queues, then the loop on the opaque queue only. The loop's textures stay in
    // their slots so that tests can inspect them; tests that run it again release them first.
    RenderLoop& Run()
    {
        RenderLoop& loop = *m_Camera->GetRenderLoop();
        // Node records are final once every renderer is made.
        for (VisibleNode& node : m_Results.visibleNodes)
            node.transformInfo = node.renderer->GetTransformInfo();
        loop.PrepareFrame(0, false);
        BuildRenderObjectQueues(loop, m_Results.visibleNodes.data(), m_Results.visibleNodes.size(), nullptr,
                                -1);
        // The loop reads the lights through this pointer. It is reset after the run because the
        // results belong to the fixture.
        loop.cullResults = &m_Results;
        m_Leftovers.resize_uninitialized(0);
        // Emptied after the queues are built, so the records hold only what the pre-pass loop
        // itself does.
        m_Device.stencilUses.clear();
        m_Device.clears.clear();
        DrawStencils().clear();
        // An object drawn before any stencil state is set would then show reference -1 instead of
        // a leftover from the previous run.
        CurrentStencil() = StencilUse();
        RenderTexture* depth = nullptr;
        RenderTexture* depthNormals = nullptr;
        bool depthFromLoop = false;
        DoPrePassRenderLoop(loop, loop.opaqueQueue, m_Leftovers, depth, depthNormals, nullptr, depthFromLoop);
        loop.cullResults = nullptr;
        return loop;
    }
    // The classification the base pass gave an object.
    uint32_t ReferenceOf(const std::string& name) const
    {
        auto it = DrawStencils().find(name);
        if (it == DrawStencils().end())
        {
            ADD_FAILURE() << name << " not drawn in the base pass";
            return 0;
        }
        return static_cast<uint32_t>(it->second.reference);
    }
    // Picks the lighting draws out of all stencil changes by target and by the equality test. The
    // step that marks a light volume uses the same target with another function and so is not
    // counted. An entry stands for a state being set, not for a draw call.
    std::vector<StencilUse> LightDraws() const
    {
        std::vector<StencilUse> draws;
        for (const StencilUse& use : m_Device.stencilUses)
            if (use.target == "Light Buffer" && use.state.stencilFuncFront == 3)
                draws.push_back(use);
        return draws;
    }
    bool LitByAnyDraw(uint32_t pixel) const
    {
        for (const StencilUse& use : LightDraws())
            if (Passes(use, pixel))
                return true;
        return false;
    }
    // Tells which texture a shader reading _LightBuffer would get from the global properties. -1
    // means the property is not there at all.
    int32_t LightBufferTextureID() const
    {
        const int32_t id = FastPropertyName::LookupOrRegister("_LightBuffer");
        const ShaderPropertySheet& globals = GlobalPassContext().properties;
        const int offset = globals.FindTextureOffset(id);
        if (offset < 0)
            return -1;
        return reinterpret_cast<const TexEnv*>(globals.GetValue(offset))->textureID;
    }

    // Must stay ahead of m_Scope, which takes its address and has to end first.
    StencilRecordingDevice m_Device;
    ScopedGfxDevice m_Scope{&m_Device};
    RenderSurfaceBase m_ScreenColor;
    RenderSurfaceBase m_ScreenDepth;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    GraphicsSettings* m_Settings = nullptr;
    Material* m_PrePass = nullptr;
    CullResults m_Results;
    // Grows over the whole test: clearing the light manager between cases leaves the old nodes
    // here, merely unregistered.
    std::deque<ListElement> m_ListNodes;
    RenderObjectDataQueue m_Leftovers{kMemTempAlloc};
    std::vector<Material*> m_Materials;
    std::vector<Shader*> m_Shaders;
    std::vector<PrePassRenderer*> m_Renderers;
};
} // namespace

TEST_F(PrePassLoopTest, BaseStencilStateWritesEverythingButTheVolumeBit)
{
    MakeRenderer("a", {m_PrePass});
    Run();
    // 192 is 128 + 64, the value of an object with neither a lightmap nor light probes. Baked
    // objects lack the 64.
    EXPECT_EQ(192u, ReferenceOf("a") & 0xC0u);
    const GfxStencilState& state = DrawStencils()["a"].state;
    EXPECT_EQ(1, state.stencilEnable);
    EXPECT_EQ(0xFF, state.readMask);
    // 0xEF leaves out only bit 16, the one light volumes use for marking, so drawing an object
    // cannot disturb that bit.
    EXPECT_EQ(0xEF, state.writeMask);
    EXPECT_EQ(8, state.stencilFuncFront);
    EXPECT_EQ(8, state.stencilFuncBack);
    EXPECT_EQ(2, state.stencilPassOpFront);
    EXPECT_EQ(2, state.stencilPassOpBack);
    EXPECT_EQ(0, state.stencilFailOpFront);
    EXPECT_EQ(0, state.stencilZFailOpBack);
    // Base pass, then the final pass into the camera target.
    EXPECT_EQ((std::vector<std::string>{"a@Deferred NormalsSpec", "a@screen"}), DrawLog());
}

// With no lights there is still something for the final pass to read: a small texture with one
// constant value, 1 normally and 0 with HDR.
TEST_F(PrePassLoopTest, WithoutLightsTheFinalPassReadsTheFakeBufferClearedToOneOrZeroWithHDR)
{
    for (bool hdr : {false, true})
    {
        m_Camera->SetHDR(hdr);
        // Renderers accumulate, so the second round draws both "l" and "h". That is why only the
        // last log entry is checked below.
        MakeRenderer(hdr ? "h" : "l", {m_PrePass});
        RenderLoop& loop = Run();
        // The fake buffer uses the same slot as the real one; only name and size tell them apart.
        RenderTexture* fake = loop.GetRenderTextureSlot(kPrePassLightBufferSlot);
        ASSERT_NE(nullptr, fake);
        EXPECT_EQ("Fake Light Buffer", std::string(fake->GetName()));
        // A fixed size, independent of the 64 x 48 camera.
        EXPECT_EQ(16, fake->GetWidth());
        EXPECT_EQ(16, fake->GetHeight());
        EXPECT_EQ(0, fake->GetColorFormat());
        const float expected = hdr ? 0.0f : 1.0f;
        bool cleared = false;
        for (const StencilRecordingDevice::ClearRecord& clear : m_Device.clears)
            if (clear.target == "Fake Light Buffer")
            {
                cleared = true;
                // Exactly a colour clear, with no depth or stencil flag alongside.
                EXPECT_EQ(static_cast<uint32_t>(kGfxClearColor), clear.flags);
                EXPECT_EQ(expected, clear.color.r);
                EXPECT_EQ(expected, clear.color.a);
            }
        EXPECT_TRUE(cleared) << "hdr " << hdr;
        EXPECT_EQ(static_cast<int32_t>(fake->GetTextureID()), LightBufferTextureID());
        EXPECT_EQ(hdr ? "h@screen" : "l@screen", DrawLog().back());
        // The next round uses another HDR setting and must not find this round's buffer in the
        // slot.
        loop.ReleaseRenderTextures();
        DrawLog().clear();
    }
}

TEST_F(PrePassLoopTest, ALightDrawsIntoTheLightBufferWhichTheFinalPassReads)
{
    MakeRenderer("a", {m_PrePass});
    SharedLightData sun;
    sun.m_Type = kLightDirectional;
    AddLight(sun);
    RenderLoop& loop = Run();
    RenderTexture* lightBuffer = loop.GetRenderTextureSlot(kPrePassLightBufferSlot);
    ASSERT_NE(nullptr, lightBuffer);
    EXPECT_EQ("Light Buffer", std::string(lightBuffer->GetName()));
    // Checks the link between the two halves of the loop: the texture the lights drew into is the
    // one bound for the final pass.
    EXPECT_EQ(static_cast<int32_t>(lightBuffer->GetTextureID()), LightBufferTextureID());
    EXPECT_EQ(1u, LightDraws().size());
    EXPECT_TRUE(LitByAnyDraw(ReferenceOf("a")));
    RenderTexture* normals = loop.GetRenderTextureSlot(kPrePassNormalsSlot);
    ASSERT_NE(nullptr, normals);
    EXPECT_EQ("Deferred NormalsSpec", std::string(normals->GetName()));
}

TEST_F(PrePassLoopTest, ALightExcludingALayerDoesNotLightIt)
{
    MakeRenderer("inLayer0", {m_PrePass}, 0);
    MakeRenderer("inLayer3", {m_PrePass}, 3, 6.0f);
    SharedLightData light;
    light.m_Type = kLightDirectional;
    // All layers except layer 3.
    light.m_CullingMask = ~(1u << 3);
    AddLight(light);
    Run();
    const uint32_t excluded = ReferenceOf("inLayer3");
    const uint32_t included = ReferenceOf("inLayer0");
    // Layer 3 is the first excluded layer: stencil bit 3.
    EXPECT_EQ(8u, excluded & 15u);
    EXPECT_EQ(0u, included & 15u);
    // One draw serves both objects. They differ in bit 8, so it can light one and skip the other
    // only because its read mask includes that bit.
    ASSERT_EQ(1u, LightDraws().size());
    EXPECT_TRUE(LitByAnyDraw(included));
    EXPECT_FALSE(LitByAnyDraw(excluded));
}

// Baked objects are classified 128 and realtime ones 192. A light that is really baked in mode 1
// draws with reference 192 under mask 192, so 128 fails. If it is not actually lightmapped, it
// draws with 128 under mask 128, which both values pass, whatever its mode says.
TEST_F(PrePassLoopTest, ABakedModeOneLightSkipsLightmappedAndProbeLitObjects)
{
    // Gives the scene probes for the length of this test; without them the probe usage set below
    // would not count.
    ScopedSceneLightProbes probes(true, true);
    MakeRenderer("realtime", {m_PrePass}, 0, 5.0f);
    PrePassRenderer& lightmapped = MakeRenderer("lightmapped", {m_PrePass}, 0, 6.0f);
    // Index 0 is already a valid lightmap, so it must not be taken for "none".
    lightmapped.m_LightmapIndex = 0;
    PrePassRenderer& probeLit = MakeRenderer("probeLit", {m_PrePass}, 0, 7.0f);
    probeLit.m_LightProbeUsage = 1;

    struct Case
    {
        bool actuallyLightmapped;
        int lightmapping;
        bool lightsBakedObjects;
    } cases[] = {{true, 1, false}, {false, 1, true}};
    for (const Case& c : cases)
    {
        m_Results.activeLights.lights.clear();
        GetLightManager().Clear();
        SharedLightData light;
        light.m_Type = kLightDirectional;
        light.m_ActuallyLightmapped = c.actuallyLightmapped;
        light.m_Lightmapping = c.lightmapping;
        AddLight(light);
        RenderLoop& loop = Run();
        // The classification depends on the object alone and is the same in both cases; only the
        // light's stencil test changes.
        EXPECT_EQ(192u, ReferenceOf("realtime") & 0xC0u);
        EXPECT_EQ(128u, ReferenceOf("lightmapped") & 0xC0u);
        EXPECT_EQ(128u, ReferenceOf("probeLit") & 0xC0u);
        EXPECT_TRUE(LitByAnyDraw(ReferenceOf("realtime")));
        EXPECT_EQ(c.lightsBakedObjects, LitByAnyDraw(ReferenceOf("lightmapped")));
        EXPECT_EQ(c.lightsBakedObjects, LitByAnyDraw(ReferenceOf("probeLit")));
        loop.ReleaseRenderTextures();
        DrawLog().clear();
    }
}

// The object asks for probes, but no scene probes are set up here, so it keeps the realtime value
// 192 instead of 128.
TEST_F(PrePassLoopTest, ProbeUsageCountsOnlyWhenTheSceneHasProbes)
{
    PrePassRenderer& probeLit = MakeRenderer("probeLit", {m_PrePass});
    probeLit.m_LightProbeUsage = 1;
    Run();
    EXPECT_EQ(192u, ReferenceOf("probeLit") & 0xC0u);
}

TEST_F(PrePassLoopTest, Queue2500TakesPartAnd2501IsLeftToTheForwardLoop)
{
    Material& at2500 = MakeMaterial(ShaderText("PrePassLit2500", {"PrePassBase", "PrePassFinal"}), 2500);
    Material& at2501 = MakeMaterial(ShaderText("PrePassLit2501", {"PrePassBase", "PrePassFinal"}), 2501);
    MakeRenderer("opaque", {&at2500});
    MakeRenderer("transparent", {&at2501}, 0, 6.0f);
    RenderLoop& loop = Run();
    // The split happens when the queues are built, before the pre-pass loop starts. Run hands over
    // only the opaque queue, so the 2501 object is neither drawn nor reported as left over.
    ASSERT_EQ(1u, loop.opaqueQueue.size());
    ASSERT_EQ(1u, loop.transparentQueue.size());
    EXPECT_EQ(2501, loop.transparentQueue[0].queueIndex);
    EXPECT_EQ((std::vector<std::string>{"opaque@Deferred NormalsSpec", "opaque@screen"}), DrawLog());
    EXPECT_TRUE(m_Leftovers.empty());
}

// The objects are created far, lit, near, so the expected near, far can only come from sorting.
// Left-overs are collected but not drawn by this loop, hence the log holds the lit object alone.
TEST_F(PrePassLoopTest, ObjectsWithoutPrePassPassesAreLeftOverInSortedOrder)
{
    Material& forward = MakeMaterial(ShaderText("ForwardOnly", {"ForwardBase"}));
    MakeRenderer("far", {&forward}, 0, 20.0f);
    MakeRenderer("lit", {m_PrePass}, 0, 5.0f);
    MakeRenderer("near", {&forward}, 0, 2.0f);
    Run();
    ASSERT_EQ(2u, m_Leftovers.size());
    // The coarse front-to-back order of the sort: the nearer object first.
    EXPECT_EQ("near", static_cast<PrePassRenderer*>(m_Leftovers[0].visibleNode->renderer)->Name());
    EXPECT_EQ("far", static_cast<PrePassRenderer*>(m_Leftovers[1].visibleNode->renderer)->Name());
    EXPECT_EQ((std::vector<std::string>{"lit@Deferred NormalsSpec", "lit@screen"}), DrawLog());
}

TEST_F(PrePassLoopTest, ObjectsWhollyBeyondTheShadowDistanceGetBitFive)
{
    // The shadow distance is the smaller of the far plane and the quality
    // level's distance.
    QualitySettings* quality = static_cast<QualitySettings*>(
        ProduceObject(QualitySettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    // Fills in default quality levels, so that there is a current one to change below.
    quality->Reset();
    SetGameManagerInSlot(kQualitySettingsSlot, quality);
    ASSERT_GT(quality->GetQualitySettingsCount(), 0);
    quality->GetQualitySettings()[static_cast<size_t>(quality->GetCurrentIndex())].shadowDistance = 50.0f;
    // The smaller of 80 and 50 applies, so the limit is 50.
    m_Camera->SetFar(80.0f);
    // With a half-size of 0.5 this spans 49.9 to 50.9 and still reaches inside 50, while the next
    // one spans 50.5 to 51.5 and lies wholly beyond. The bit needs the near side of the bounds to
    // be past the limit, not the centre.
    MakeRenderer("straddling", {m_PrePass}, 0, 50.4f);
    MakeRenderer("beyond", {m_PrePass}, 0, 51.0f);
    MakeRenderer("near", {m_PrePass}, 0, 5.0f);
    Run();
    EXPECT_EQ(0u, ReferenceOf("near") & 32u);
    EXPECT_EQ(0u, ReferenceOf("straddling") & 32u);
    EXPECT_EQ(32u, ReferenceOf("beyond") & 32u);
    // The slot is emptied before the object is destroyed, and later tests get no quality settings
    // from here.
    SetGameManagerInSlot(kQualitySettingsSlot, nullptr);
    DestroyObjectImmediate(quality, 0);
}

TEST_F(PrePassLoopTest, WithoutTheLightMaterialNothingLightsAndTheFinalPassReadsTheBuiltinTexture)
{
    // An empty reference leaves the loop without a shader to build its light material from.
    m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferredLighting).shader =
        ShaderReference();
    MakeRenderer("a", {m_PrePass});
    SharedLightData sun;
    sun.m_Type = kLightDirectional;
    AddLight(sun);
    RenderLoop& loop = Run();
    // Neither the real nor the fake buffer is made, although there is a light. Objects are still
    // drawn in both the base and the final pass.
    EXPECT_EQ(nullptr, loop.GetRenderTextureSlot(kPrePassLightBufferSlot));
    EXPECT_TRUE(LightDraws().empty());
    EXPECT_EQ((std::vector<std::string>{"a@Deferred NormalsSpec", "a@screen"}), DrawLog());
}

TEST_F(PrePassLoopTest, StencilIsClearedAfterLightingWhenTheCameraAsks)
{
    MakeRenderer("a", {m_PrePass});
    for (bool clearStencil : {false, true})
    {
        m_Camera->SetClearStencilAfterLighting(clearStencil);
        RenderLoop& loop = Run();
        int stencilClears = 0;
        for (const StencilRecordingDevice::ClearRecord& clear : m_Device.clears)
            stencilClears += clear.flags == static_cast<uint32_t>(kGfxClearStencil) ? 1 : 0;
        EXPECT_EQ(clearStencil ? 1 : 0, stencilClears);
        loop.ReleaseRenderTextures();
    }
}

// Mask 128 ignores the 64, so it takes realtime and baked objects alike, while 192 under mask 192
// takes realtime ones only. The pairs with two draws both use mask 128, and 192 & 128 equals 128 &
// 128, so an object of value 192 passes both.
TEST_F(PrePassLoopTest, LightingModesSelectTheirPixelsOnceOrTwice)
{
    struct Case
    {
        bool actuallyLightmapped;
        int lightmapping;
        int type;
        std::vector<std::pair<int, int>> draws; // (reference, read mask)
    } cases[] = {
        {false, 0, kLightDirectional, {{128, 128}}},
        {true, 1, kLightDirectional, {{192, 192}}},
        {true, 2, kLightDirectional, {{192, 128}, {128, 128}}},
        {false, 0, kLightArea, {{192, 128}, {128, 128}}},
    };
    MakeRenderer("a", {m_PrePass});
    for (const Case& c : cases)
    {
        m_Results.activeLights.lights.clear();
        GetLightManager().Clear();
        SharedLightData light;
        light.m_Type = c.type;
        light.m_ActuallyLightmapped = c.actuallyLightmapped;
        light.m_Lightmapping = c.lightmapping;
        AddLight(light);
        RenderLoop& loop = Run();
        std::vector<std::pair<int, int>> draws;
        for (const StencilUse& use : LightDraws())
        {
            draws.emplace_back(use.reference, use.state.readMask);
            EXPECT_EQ(0, use.state.stencilPassOpFront);
        }
        // Compares the whole list, so the order of the two draws matters as well as their number.
        EXPECT_EQ(c.draws, draws) << "type " << c.type << " lightmapping " << c.lightmapping;
        loop.ReleaseRenderTextures();
    }
}

// A light volume in front of the camera takes two steps: one marks the covered pixels with bit 16,
// the next lights only those and removes the mark. When the volume reaches the near plane, marking
// is skipped and the light is drawn directly.
TEST_F(PrePassLoopTest, APointLightAroundTheCameraIsNotMarkedWhileOneInFrontIs)
{
    MakeRenderer("a", {m_PrePass});
    for (bool inside : {false, true})
    {
        m_Results.activeLights.lights.clear();
        GetLightManager().Clear();
        SharedLightData point;
        point.m_Type = kLightPoint;
        point.m_WorldPosition = Vector3f(0.0f, 0.0f, 5.0f);
        point.m_Range = 2.0f;
        CulledLight& active = AddLight(point);
        // Culling does not run here, so its results are set by hand. The light's position is the
        // same in both rounds and this flag alone selects the path.
        active.intersectsNear = inside ? 1 : 0;
        active.screenRect = Vector4f(0.25f, 0.25f, 0.5f, 0.5f);
        RenderLoop& loop = Run();
        int marks = 0;
        for (const StencilUse& use : m_Device.stencilUses)
            if (use.target == "Light Buffer" && use.state.stencilZFailOpFront == 5)
            {
                ++marks;
                // Only bit 16 may change, so marking leaves the classification in the other bits
                // as it was.
                EXPECT_EQ(0x10, use.state.writeMask);
                EXPECT_EQ(192, use.reference);
            }
        EXPECT_EQ(inside ? 0 : 1, marks);
        const std::vector<StencilUse> draws = LightDraws();
        ASSERT_EQ(1u, draws.size());
        if (inside)
        {
            EXPECT_EQ(128, draws[0].reference);
            EXPECT_EQ(128, draws[0].state.readMask);
        }
        else
        {
            // The draw is limited to the marked pixels and clears the mark.
            EXPECT_EQ(128 | 16, draws[0].reference);
            // Under mask 144 a marked realtime pixel, 192 + 16 = 208, gives 144 and passes.
            // Unmarked, 192 gives 128 and is rejected.
            EXPECT_EQ(128 | 16, draws[0].state.readMask);
            // Again only the mark can be written, so lights that follow find the classification
            // intact and no old mark.
            EXPECT_EQ(16, draws[0].state.writeMask);
            EXPECT_EQ(1, draws[0].state.stencilPassOpFront);
            EXPECT_EQ(1, draws[0].state.stencilZFailOpBack);
        }
        // The stencil value is put together as the device would hold it at that moment: the
        // object's classification plus the mark if there was a marking step.
        EXPECT_TRUE(Passes(draws[0], ReferenceOf("a") | (inside ? 0u : 16u)));
        loop.ReleaseRenderTextures();
    }
}

TEST_F(PrePassLoopTest, TheBasePassHandsObjectsTheDefaultReflectionAndTheFinalPassTheirSH)
{
    // No probe overlaps the renderer: both samples are the sky, weight 0.
    ReflectionProbeManager* probes = GetReflectionProbeManager();
    ASSERT_NE(nullptr, probes);
    Cubemap* sky =
        static_cast<Cubemap*>(ProduceObject(Cubemap::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    // The 2.0 comes back as the x of the HDR parameter below, and with no probe nearby the same
    // cubemap has to appear in both sample slots.
    probes->SetDefaultReflection(sky->GetInstanceID(), 2.0f);
    MakeRenderer("a", {m_PrePass});
    // A reference to the device's live values, so what is read after Run is what the loop last
    // set.
    BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    // The slots are found by name, so the test does not depend on the order of the parameter
    // table. -1 marks a name that was not found and is checked before it is used as an index.
    int cubes[2] = {-1, -1};
    for (int i = 0; i < kBuiltinTexParamCount; ++i)
    {
        if (std::strcmp(GetBuiltinTexParamName(i), "orvex_SpecCube0") == 0)
            cubes[0] = i;
        if (std::strcmp(GetBuiltinTexParamName(i), "orvex_SpecCube1") == 0)
            cubes[1] = i;
    }
    // An unknown name fails the test and gives a zero vector, so the other checks can go on.
    auto vector = [&](const char* name)
    {
        for (int i = 0; i < kBuiltinVectorParamCount; ++i)
            if (std::strcmp(GetBuiltinVectorParamName(i), name) == 0)
                return values.vectors[i];
        ADD_FAILURE() << name;
        return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    };
    Run();
    ASSERT_GE(cubes[0], 0);
    ASSERT_GE(cubes[1], 0);
    EXPECT_EQ(sky->GetTextureID(), values.textures[cubes[0]].textureID);
    EXPECT_EQ(sky->GetTextureID(), values.textures[cubes[1]].textureID);
    EXPECT_EQ(2.0f, vector("orvex_SpecCube0_HDR").x);
    EXPECT_EQ(0.0f, vector("orvex_SpecCube0_BoxMin").w);
    EXPECT_EQ(1.0f, vector("orvex_SpecCube1_BoxMin").w);
    EXPECT_EQ(1.0f, vector("orvex_SpecCube0_BoxMax").w);
    EXPECT_EQ(1.0f, vector("orvex_SHC").w);
    // The probe manager outlives this test, so it must let go of the cubemap before that is
    // destroyed.
    probes->SetDefaultReflection(0, 1.0f);
    DestroyObjectImmediate(sky, 0);
}

TEST_F(PrePassLoopTest, TheRenderLoopDrawsTheLeftOversForwardInTheSameFrame)
{
    Material& forward = MakeMaterial(ShaderText("ForwardOnly", {"ForwardBase"}));
    MakeRenderer("lit", {m_PrePass});
    MakeRenderer("forward", {&forward}, 0, 6.0f);
    // Run is not used here, so the step that copies the transforms into the nodes is repeated by
    // hand.
    for (VisibleNode& node : m_Results.visibleNodes)
        node.transformInfo = node.renderer->GetTransformInfo();
    RenderLoop& loop = *m_Camera->GetRenderLoop();
    // The full render loop builds its own queues and calls the pre-pass loop itself. The 2 is the
    // rendering path SetUp gave the camera.
    DoRenderLoop(loop, 2, m_Results, nullptr, 0);
    // The forward object comes last, after the lit object's final pass into the same target.
    EXPECT_EQ((std::vector<std::string>{"lit@Deferred NormalsSpec", "lit@screen", "forward@screen"}),
              DrawLog());
    // The normals texture outlives the loop and stays available until it is released explicitly.
    EXPECT_NE(nullptr, loop.GetRenderTextureSlot(kPrePassNormalsSlot));
    loop.ReleaseRenderTextures();
}
