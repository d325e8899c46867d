// The deferred shading loop on a recording device with the deferred
// capabilities switched on: the G-buffer pass and its stencil bits, the
// left-over queue, the camera events, the HDR rule, the final pass, the
// reflections buffer and its combine, the depth resolve and the depth-normals
// texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CommandBuffers/CommandBufferList.h"
#include "Runtime/Camera/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DrawItem.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/RenderLoops/DeferredLighting.h"
#include "Runtime/RenderLoops/DeferredReflections.h"
#include "Runtime/RenderLoops/DeferredShading.h"
#include "Runtime/RenderLoops/DeferredShadingSupport.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/BuiltinShaderParamNames.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/Light/RenderSettings.h"
#include "Runtime/Lighting/Light/tests/SceneLightProbesFixture.h"
#include "Runtime/Meshes/Mesh/BuiltinMeshes.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Camera/tests/CommandStreamWriter.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
// A recording device that keeps the stencil states it made, the stencil
// state and reference of every draw, and fails colour surfaces of one format
// when asked to.
class DeferredDevice : public RecordingGfxDevice
{
public:
    // The renderer kind can be chosen because the depth resolve depends on it; the default belongs
    // to no real graphics API.
    explicit DeferredDevice(int renderer = kGfxRendererUnsupported) : RecordingGfxDevice(renderer) {}
    // The base class still records the call. The returned handle is the address of the copy kept
    // here, which lets SetStencilState turn it back into a readable state.
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override
    {
        RecordingGfxDevice::CreateStencilState(state);
        stencilStates.push_back(state);
        return reinterpret_cast<DeviceStencilState*>(&stencilStates.back());
    }
    // Undoes the cast of CreateStencilState, so a handle that is not null has to come from this
    // device. The state and the reference are kept until the next call, and every later draw is
    // logged with them.
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override
    {
        RecordingGfxDevice::SetStencilState(state, stencilRef);
        currentStencil = reinterpret_cast<const GfxStencilState*>(state);
        currentStencilRef = stencilRef;
    }
    // Works like the stencil states: a copy is kept and its address serves as the handle. Tests
    // search the kept copies for the cull mode they expect.
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override
    {
        RecordingGfxDevice::CreateRasterState(state);
        rasterStates.push_back(state);
        return reinterpret_cast<DeviceRasterState*>(&rasterStates.back());
    }
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override
    {
        RecordingGfxDevice::CreateDepthState(state);
        depthStates.push_back(state);
        return reinterpret_cast<DeviceDepthState*>(&depthStates.back());
    }
    void SetRasterState(const DeviceRasterState* state) override
    {
        RecordingGfxDevice::SetRasterState(state);
        currentRaster = reinterpret_cast<const GfxRasterState*>(state);
    }
    void SetDepthState(const DeviceDepthState* state) override
    {
        RecordingGfxDevice::SetDepthState(state);
        currentDepth = reinterpret_cast<const GfxDepthState*>(state);
    }
    // With meshDraws set, the result is a marker that is not null and not a real address, so it
    // must not be dereferenced. DrawBuffers ignores the declaration in that mode and does not hand
    // it to the base class.
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) override
    {
        if (!meshDraws)
            return RecordingGfxDevice::GetVertexDeclaration(layout);
        return reinterpret_cast<VertexDeclaration*>(uintptr_t(16));
    }
    // A mesh draw with the states in force: the index count, the world
    // matrix, the stencil state and reference, and the reflection texture.
    struct MeshDraw
    {
        int indices;
        Matrix4x4f world;
        GfxStencilState stencil;
        int stencilRef;
        int32_t texture;
    };
    // In mesh mode the draw is captured with the device state of this moment and does not reach
    // the base class, so it is missing from the recorded calls.
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     const VertexChannelBindings& channels) override
    {
        if (!meshDraws)
        {
            RecordingGfxDevice::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount,
                                            declaration, channels);
            return;
        }
        // A draw made before any stencil state was set is logged with a default one.
        MeshDraw draw{0, GetWorldMatrix(), currentStencil != nullptr ? *currentStencil : GfxStencilState{},
                      currentStencilRef, 0};
        // A draw may come in several ranges, so their index counts are added up; the unit cube
        // comes to 36.
        for (int i = 0; i < rangeCount; ++i)
            draw.indices += ranges[i].indexCount;
        // A built-in property id carries marker bits; with these masked off, the rest is the index
        // into the texture values.
        const uint32_t id =
            static_cast<uint32_t>(DeferredPropertyID("orvex_SpecCube0")) & ~kBuiltinPropertyMask;
        draw.texture = GetBuiltinParamValues().textures[id].textureID;
        meshes.push_back(draw);
    }
    // The texture is read before the base class ends the quad, so quadTextures lists one entry per
    // immediate draw, in drawing order.
    void ImmediateEnd() override
    {
        // The reflection texture each viewport quad draws with.
        const uint32_t id =
            static_cast<uint32_t>(DeferredPropertyID("orvex_SpecCube0")) & ~kBuiltinPropertyMask;
        quadTextures.push_back(GetBuiltinParamValues().textures[id].textureID);
        RecordingGfxDevice::ImmediateEnd();
    }
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int colorFormat) override
    {
        if (colorFormat == failingColorFormat)
            return false;
        return RecordingGfxDevice::CreateColorRenderSurfacePlatform(surface, colorFormat);
    }
    int CountCalls(const char* name) const
    {
        int count = 0;
        for (const Call& call : Calls())
            count += call.name == name ? 1 : 0;
        return count;
    }
    // Keeps the order of the calls, so the first entry is the first clear since the calls were
    // last emptied.
    std::vector<int64_t> ClearFlags() const
    {
        std::vector<int64_t> flags;
        for (const Call& call : Calls())
            if (call.name == "Clear")
                flags.push_back(call.a);
        return flags;
    }

    // Deques, because the handles given out are addresses of the elements: push_back on a deque
    // leaves existing elements where they are, while a growing vector would move them.
    std::deque<GfxStencilState> stencilStates;
    std::deque<GfxRasterState> rasterStates;
    std::deque<GfxDepthState> depthStates;
    const GfxRasterState* currentRaster = nullptr;
    const GfxDepthState* currentDepth = nullptr;
    // Mesh draws are recorded (with a stand-in vertex declaration) when set.
    bool meshDraws = false;
    std::vector<MeshDraw> meshes;
    std::vector<int32_t> quadTextures;
    const GfxStencilState* currentStencil = nullptr;
    int currentStencilRef = 0;
    int failingColorFormat = -1;
};

// Lets the free function LogDraw reach the device of the running test. The fixture sets it when it
// is built and puts it back to null when it goes.
DeferredDevice* s_Device = nullptr;

// One draw of a test renderer: its name with the stencil reference and
// write mask in force.
struct DeferredDraw
{
    std::string name;
    int stencilRef;
    int writeMask;
    Vector4f shRed; // "orvex_SHAr" at the draw
};

// Shared by all tests of the process, so the fixture empties it at the start, and a test that
// draws several times empties it between the rounds.
std::vector<DeferredDraw>& Draws()
{
    static std::vector<DeferredDraw> draws;
    return draws;
}

// Samples the device at the moment a renderer is asked to draw, which is how tests see the state
// the loop had set for that object. A value of -1 means that there was no device or, for the write
// mask, no stencil state.
void LogDraw(const std::string& name)
{
    const GfxStencilState* state = s_Device != nullptr ? s_Device->currentStencil : nullptr;
    // The slot belongs to the parameter name and not to a device, so one lookup serves all tests.
    static const int shRedSlot = FindBuiltinVectorParamSlot("orvex_SHAr");
    const Vector4f shRed =
        s_Device != nullptr ? s_Device->GetBuiltinParamValues().vectors[shRedSlot] : Vector4f();
    Draws().push_back({name, s_Device != nullptr ? s_Device->currentStencilRef : -1,
                       state != nullptr ? state->writeMask : -1, shRed});
}

// A renderer without geometry: when asked to draw, it only logs its name and the state in force.
// That leaves sorting, queues and stencil values as the things under test.
class DeferredTestRenderer : public BaseRenderer
{
public:
    explicit DeferredTestRenderer(std::string name, uint32_t layer)
        : BaseRenderer(kRendererMesh), m_Name(std::move(name)), m_Layer(layer)
    {
        // The flags are cleared so that the base class sees nothing to recompute. Together with
        // the empty UpdateTransformInfo this keeps the bounds a test sets by hand.
        m_TransformInfo.worldMatrix.SetIdentity();
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    void Render(int) override { LogDraw(m_Name); }
    bool RenderMultiple(const DrawRun& run, const VertexChannelBindings&) override
    {
        // Not batched (SupportsBatching is false): one entry per call.
        for (uint32_t i = 0; i < run.count; ++i)
            LogDraw(m_Name);
        return true;
    }
    bool SupportsBatching() const override { return false; }
    uint32_t GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return static_cast<int>(materials.size()); }
    // The index is not checked and has to stay below GetMaterialCount.
    PPtr<Material> GetMaterial(int index) const override { return materials[static_cast<size_t>(index)]; }
    void UpdateTransformInfo() override {}
    // Call it before AddVisible, which hands the transform info to the visible node.
    void SetBounds(const Vector3f& center, const Vector3f& extent)
    {
        m_TransformInfo.worldAABB = AABB(center, extent);
    }

    std::vector<PPtr<Material>> materials;

private:
    std::string m_Name;
    uint32_t m_Layer;
};

const char* const kPrograms =
    " Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } ";

// Builds one subshader with one pass per light mode, in the order given. A light mode named twice
// gives two passes: {"Always", "Always"} provides the pass 0 and pass 1 that the lighting shader
// needs.
std::string ShaderText(const char* name, const char* queue, std::initializer_list<const char*> lightModes)
{
    std::string text =
        std::string("Shader \"") + name + "\" { SubShader { Tags { \"Queue\"=\"" + queue + "\" } ";
    for (const char* mode : lightModes)
        text += std::string("Pass { Tags { \"LightMode\"=\"") + mode + "\" }" + kPrograms + " }";
    return text + " } }";
}

// Static rather than a fixture member, because the callback below is a plain function and has no
// fixture to write to.
std::vector<int>& FiredEvents()
{
    static std::vector<int> events;
    return events;
}

void RecordEvent(int eventID)
{
    FiredEvents().push_back(eventID);
}

// Builds a small engine around the recording device: capabilities, back buffer, manager objects,
// built-in shaders and two materials. Tests then call the whole loop or one of its stages and read
// back the logged draws, events and properties. The destructor takes it down roughly in reverse,
// users before the things they use.
class DeferredShadingTest : public CameraFixture
{
protected:
    DeferredShadingTest() : CameraFixture(64, 64), m_Scoped(&m_Device)
    {
        s_Device = &m_Device;
        GraphicsCaps& caps = GetGraphicsCaps();
        // Starts from the defaults, so capabilities changed by an earlier test do not leak in;
        // only what is switched on below differs.
        caps.SetDefaults();
        caps.renderTextures = true;
        caps.maxRenderTextureSize = 2048;
        caps.npotRenderTextureLevel = 2;
        // Just these render texture formats can be made. The G-buffer uses 0 and 8 and the HDR
        // target 2, so a loop that picks another format fails visibly.
        for (int format : {0, 1, 2, 8})
            caps.renderTextureFormatSupport[format] = true;
        caps.deferredShading = true;
        caps.hasDeferredHDR = true;
        caps.nativeDepthTextures = true;
        caps.uvStartsAtTop = false;
        // Both need the capabilities above and have to be ready before a camera asks for a
        // temporary texture.
        RenderTexture::InitializeSurfaceMap();
        InitializeRenderBufferManager();
        std::memset(&m_ScreenColor, 0, sizeof(m_ScreenColor));
        std::memset(&m_ScreenDepth, 0, sizeof(m_ScreenDepth));
        // The back buffer is as large as the camera of the base fixture, 64 by 64.
        m_ScreenColor.width = m_ScreenDepth.width = 64;
        m_ScreenColor.height = m_ScreenDepth.height = 64;
        m_ScreenColor.samples = m_ScreenDepth.samples = 1;
        m_ScreenColor.colorSurface = 1;
        m_Device.SetBackBufferColorDepthSurface(&m_ScreenColor, &m_ScreenDepth);
        RenderTexture::SetActive(nullptr);

        m_Mapper = static_cast<ScriptMapper*>(
            AllocateInstanceID(ProduceObjectOfClass<ScriptMapper>(kMemBaseObject, kCreationModeRegister)));
        // The mapper finds shaders by name. It starts without any added by the fixture, so a test
        // that needs the combine shader or the standard one adds it itself.
        SetGameManagerInSlot(kScriptMapperSlot, m_Mapper);
        m_Settings = static_cast<GraphicsSettings*>(
            ProduceObject(GraphicsSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        SetGameManagerInSlot(kGraphicsSettingsSlot, m_Settings);
        m_ShadingShader =
            MakeShader(ShaderText("Hidden/Internal-DeferredShading", "Geometry", {"Always", "Always"}));
        m_ReflectionsShader =
            MakeShader(ShaderText("Hidden/Internal-DeferredReflections", "Geometry", {"Always", "Always"}));
        UseShadingShader(m_ShadingShader);
        // Reflections start switched off although their shader is already set; EnableReflections
        // has only the mode to change.
        m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections).mode = 0;
        m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections).shader =
            ShaderReference(m_ReflectionsShader);
        // The two materials decide where an object goes: one has just a Deferred pass and fills
        // the G-buffer, the other just a ForwardBase pass and is left over.
        m_Deferred = &MakeMaterial(ShaderText("Deferred", "Geometry", {"Deferred"}));
        m_Forward = &MakeMaterial(ShaderText("Forward", "Geometry", {"ForwardBase"}));
        Draws().clear();
        FiredEvents().clear();
        // The probe list is global and holds plain pointers to probes on a test's stack, so it is
        // emptied here and again in the destructor.
        GetReflectionProbes() = ReflectionProbes();
        // Kept so that a test can check that the loop restores the flag, and so that the
        // destructor can put it back.
        m_SavedPassStencil = GlobalPassContext().stencil;
    }
    ~DeferredShadingTest() override
    {
        // The temporaries go back first, while the buffer manager that lent them is still alive.
        for (Camera* camera : m_Cameras)
            camera->GetRenderLoop()->ReleaseRenderTextures();
        // The lists are emptied before the buffers are released, so no camera keeps a buffer that
        // is gone. A camera may have no list at all.
        for (Camera* camera : m_Cameras)
            if (CommandBufferList* list = camera->GetCommandBuffers())
                list->Clear();
        for (RenderingCommandBuffer* buffer : m_Buffers)
            buffer->Release(RenderingCommandBuffer::kLabel);
        for (DeferredTestRenderer* renderer : m_Renderers)
            delete renderer;
        // The built-in meshes hold buffers of this test's device: let them go
        // with it (the next use generates them again).
        ReleaseGeneratedBuiltinMeshes();
        RenderTexture::SetActive(nullptr);
        for (RenderTexture* texture : m_Targets)
            DestroyObjectImmediate(texture, 0);
        CleanupRenderBufferManager();
        CleanupDepthNormalsCombineMaterial();
        // Materials go before the shaders they use.
        for (Material* material : m_Materials)
            DestroyAndFreeObject(material);
        for (Shader* shader : m_Shaders)
            DestroyAndFreeObject(shader);
        Material::CleanupClass();
        // As with the mapper below, the slot is emptied before the object in it is destroyed.
        SetGameManagerInSlot(kGraphicsSettingsSlot, nullptr);
        DestroyObjectImmediate(m_Settings, 0);
        SetGameManagerInSlot(kScriptMapperSlot, nullptr);
        DestroyAndFreeObject(m_Mapper);
        ProcessPendingShaderChanges();
        RenderTexture::CleanupSurfaceMap();
        GetGraphicsCaps().SetDefaults();
        GetReflectionProbes() = ReflectionProbes();
        m_Device.DeallocRenderSurface(m_Device.GetBackBufferColorSurface());
        m_Device.DeallocRenderSurface(m_Device.GetBackBufferDepthSurface());
        s_Device = nullptr;
        GlobalPassContext().stencil = m_SavedPassStencil;
    }

    // Goes through a material, because the text is compiled there. Both end up in the fixture's
    // lists, so the shader lives as long as the test.
    Shader* MakeShader(const std::string& text)
    {
        Material& material = MakeMaterial(text);
        return material.GetShader();
    }
    Material& MakeMaterial(const std::string& text)
    {
        Material* material = Material::CreateMaterialFromShaderText(text.c_str(), 0);
        m_Materials.push_back(material);
        m_Shaders.push_back(material->GetShader());
        return *material;
    }
    // Null is allowed and leaves the loop without a lighting material, which one test relies on.
    void UseShadingShader(Shader* shader)
    {
        m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading).shader =
            ShaderReference(shader);
    }
    void EnableReflections()
    {
        m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections).mode = 1;
    }
    // May be called several times in a test; each camera is remembered, so that its loop's
    // textures and command buffers are released at the end.
    Camera& MakeCamera(int clearFlags = Camera::kClearSolidColor)
    {
        Camera& camera = Make();
        camera.SetRenderingPath(Camera::kRenderPathDeferred);
        camera.SetClearFlags(clearFlags);
        m_Cameras.push_back(&camera);
        return camera;
    }
    // Turns HDR on for the camera's render, with a created target texture.
    RenderTexture& MakeHDRTarget(Camera& camera)
    {
        // Whether HDR is in force for a render is settled in SetupRender, so the flag goes first
        // and the check comes after it.
        camera.SetHDR(true);
        camera.SetupRender(GlobalPassContext(), camera.GetMatricesSnapshot(), 0);
        EXPECT_TRUE(camera.GetIsHDRActiveForRender());
        auto* texture = static_cast<RenderTexture*>(
            ProduceObject(RenderTexture::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        // Reset and the awake call come before the size and the formats, so that defaults do not
        // overwrite them, and Create comes last, because it allocates from those values.
        texture->Reset();
        texture->AwakeAfterLoad(4);
        texture->SetWidth(64);
        texture->SetHeight(64);
        texture->SetColorFormat(2);
        texture->SetDepthFormat(2);
        texture->Create();
        m_Targets.push_back(texture);
        // Follows SetupRender on purpose, so this texture is the one the loop finds as the
        // camera's target.
        camera.SetCurrentRenderTarget(texture);
        return *texture;
    }
    // The G-buffer pass over the loop's opaque queue in that order, without
    // targets, with the lights' excluded layers (0: none); the left-over
    // receivers flag starts as given.
    struct GBufferResult
    {
        bool leftoverReceivers;
        MinMaxAABB receivers;
    };
    // The order is taken by value: the run keeps a bare pointer into it, so the copy has to live
    // until the pass returns.
    static GBufferResult RunGBufferPass(RenderLoop& loop, std::vector<int32_t> order,
                                        uint32_t excludedLayers = 0, bool leftoverReceivers = false)
    {
        DeferredRun run;
        run.loop = &loop;
        run.queue = &loop.opaqueQueue;
        run.order = order.data();
        run.count = order.size();
        LayerStencilTable table;
        // Without excluded layers the table stays as constructed and objects get no layer bits.
        if (excludedLayers != 0)
            BuildLayerStencilTable(table, excludedLayers);
        // Left-overs are dropped when this returns; a test that wants to see them has to call
        // RenderDeferredShading itself.
        RenderObjectDataQueue leftovers(kMemRenderer);
        GBufferResult result{leftoverReceivers, MinMaxAABB()};
        RenderTexture* targets[kDeferredGBufferCount] = {};
        // No G-buffer textures are bound, because callers look only at the logged stencil values,
        // the probe light and the receivers.
        RenderGBufferPass(run, nullptr, table, leftovers, result.leftoverReceivers, result.receivers, targets,
                          false, false);
        return result;
    }
    // The box reaches half a unit to each side of the centre, so the default centre spans depths
    // 4.5 to 5.5.
    DeferredTestRenderer& MakeRenderer(const char* name, Material* material,
                                       Vector3f center = Vector3f(0, 0, 5), uint32_t layer = 0)
    {
        auto* renderer = new DeferredTestRenderer(name, layer);
        renderer->materials.push_back(PPtr<Material>(material));
        renderer->SetBounds(center, Vector3f(0.5f, 0.5f, 0.5f));
        m_Renderers.push_back(renderer);
        return *renderer;
    }
    // The node points to the renderer without owning it; the fixture keeps the renderer alive
    // until its destructor.
    void AddVisible(CullResults& results, BaseRenderer& renderer)
    {
        VisibleNode& node = results.visibleNodes.emplace_back();
        node.transformInfo = renderer.GetTransformInfo();
        node.renderer = &renderer;
    }
    // The loop of the camera with its queues built from the results.
    RenderLoop& Prepare(Camera& camera, CullResults& results)
    {
        // PrepareFrame comes before the queues are built. The loop then keeps a pointer to the
        // caller's results, so each test that uses Prepare sets cullResults back to null before
        // those results go out of scope.
        RenderLoop& loop = *camera.GetRenderLoop();
        loop.PrepareFrame(0, false);
        loop.cullResults = &results;
        BuildRenderObjectQueues(loop, results.visibleNodes.data(), results.visibleNodes.size(), nullptr, -1);
        return loop;
    }
    // Camera command buffers that report their event number when they run.
    void ReportEvents(Camera& camera, std::initializer_list<int> events)
    {
        // A failed assertion here ends only this helper, not the test that called it.
        CommandBufferList* list = camera.GetCommandBuffers();
        ASSERT_NE(nullptr, list);
        for (int event : events)
        {
            // One buffer per event, each with a single plugin call that passes on its own event
            // number. FiredEvents therefore shows which events ran and in what order.
            CommandStreamWriter writer;
            writer.PluginEvent(&RecordEvent, event);
            RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create("events");
            writer.AppendTo(*buffer);
            // Kept here because Create leaves a reference to this code, which the destructor
            // releases.
            m_Buffers.push_back(buffer);
            list->AddCommandBuffer(event, buffer);
        }
    }
    std::vector<std::string> DrawNames() const
    {
        std::vector<std::string> names;
        for (const DeferredDraw& draw : Draws())
            names.push_back(draw.name);
        return names;
    }
    // Gives the first draw of that name, or null if there is none. The pointer leads into the
    // shared list, so it is good only until the next draw is logged or the list is emptied.
    const DeferredDraw* FindDraw(const char* name) const
    {
        for (const DeferredDraw& draw : Draws())
            if (draw.name == name)
                return &draw;
        return nullptr;
    }
    // A property that was never set reads as -1, which keeps it apart from one set to 0.
    float GlobalFloat(const char* name) const
    {
        const ShaderPropertySheet& sheet = GlobalPassContext().properties;
        const int offset = sheet.FindOffset(kShaderPropFloat, DeferredPropertyID(name));
        return offset >= 0 ? *reinterpret_cast<const float*>(sheet.GetValue(offset)) : -1.0f;
    }
    float MaterialFloat(Material& material, const char* name)
    {
        const ShaderPropertySheet& sheet = material.GetProperties();
        const int offset = sheet.FindOffset(kShaderPropFloat, DeferredPropertyID(name));
        return offset >= 0 ? *reinterpret_cast<const float*>(sheet.GetValue(offset)) : -1.0f;
    }

    // Declared before m_Scoped, so it is built before the scope that installs it and destroyed
    // after it.
    DeferredDevice m_Device;
    ScopedGfxDevice m_Scoped;
    // The device keeps pointers to these two for its back buffer, so they are members and live as
    // long as the device does.
    RenderSurfaceBase m_ScreenColor;
    RenderSurfaceBase m_ScreenDepth;
    ScriptMapper* m_Mapper = nullptr;
    GraphicsSettings* m_Settings = nullptr;
    Shader* m_ShadingShader = nullptr;
    Shader* m_ReflectionsShader = nullptr;
    Material* m_Deferred = nullptr;
    Material* m_Forward = nullptr;
    std::vector<Material*> m_Materials;
    std::vector<Shader*> m_Shaders;
    std::vector<DeferredTestRenderer*> m_Renderers;
    std::vector<Camera*> m_Cameras;
    std::vector<RenderingCommandBuffer*> m_Buffers;
    std::vector<RenderTexture*> m_Targets;
    bool m_SavedPassStencil = false;
};

// ---- The loop

TEST_F(DeferredShadingTest, ObjectsWithoutADeferredPassAreLeftOverInSortedOrderAndDrawnForwardInTheSameFrame)
{
    Camera& camera = MakeCamera();
    // Given to the loop in the order far, lit, near, so the sorted result cannot come from the
    // input order.
    DeferredTestRenderer& far = MakeRenderer("far", m_Forward, Vector3f(0, 0, 20));
    DeferredTestRenderer& lit = MakeRenderer("lit", m_Deferred);
    DeferredTestRenderer& near = MakeRenderer("near", m_Forward, Vector3f(0, 0, 3));
    CullResults results;
    AddVisible(results, far);
    AddVisible(results, lit);
    AddVisible(results, near);

    RenderLoop& loop = Prepare(camera, results);
    RenderObjectDataQueue leftovers(kMemRenderer);
    RenderTexture* depth = nullptr;
    RenderTexture* depthNormals = nullptr;
    // Starts as true, so the false expected below has to be written by the loop.
    bool depthFromLoop = true;
    RenderDeferredShading(loop, loop.opaqueQueue, leftovers, depth, depthNormals, depthFromLoop);
    // The front-to-back sort puts the nearer object first.
    ASSERT_EQ(2u, leftovers.size());
    EXPECT_EQ(&near, leftovers[0].visibleNode->renderer);
    EXPECT_EQ(&far, leftovers[1].visibleNode->renderer);
    EXPECT_EQ((std::vector<std::string>{"lit"}), DrawNames());
    // On this device no resolve takes place, and the first G-buffer target itself is handed on as
    // the depth texture.
    EXPECT_EQ(loop.GetRenderTextureSlot(kDeferredGBufferFirstSlot), depth);
    EXPECT_FALSE(depthFromLoop);
    EXPECT_EQ(nullptr, depthNormals);
    // The next step runs the whole loop, which gets the results as an argument, so the pointer set
    // by Prepare is taken away first.
    loop.cullResults = nullptr;

    // The whole frame: G-buffer first, then the left-overs forward.
    Draws().clear();
    DoRenderLoop(loop, Camera::kRenderPathDeferred, results, &camera.GetShadowTextureCache(), 0);
    EXPECT_EQ((std::vector<std::string>{"lit", "near", "far"}), DrawNames());
}

TEST_F(DeferredShadingTest, WithoutTheDeferredCapabilityThePathDrawsForward)
{
    // The fixture switched it on, so it is taken away before the camera is made.
    GetGraphicsCaps().deferredShading = false;
    Camera& camera = MakeCamera();
    DeferredTestRenderer& forward = MakeRenderer("forward", m_Forward);
    CullResults results;
    AddVisible(results, forward);
    DoRenderLoop(*camera.GetRenderLoop(), Camera::kRenderPathDeferred, results,
                 &camera.GetShadowTextureCache(), 0);
    EXPECT_EQ((std::vector<std::string>{"forward"}), DrawNames());
    // An empty first slot proves that the G-buffer stage did not run and the object was not merely
    // drawn a second way.
    EXPECT_EQ(nullptr, camera.GetRenderLoop()->GetRenderTextureSlot(kDeferredGBufferFirstSlot));
}

TEST_F(DeferredShadingTest, PathTwoRunsThePrePassLoopOnlyWhereTheDeviceHasIt)
{
    for (bool capable : {false, true})
    {
        // The same scene runs without and with the capability; each round has a camera of its own,
        // so no buffer is carried over.
        GetGraphicsCaps().deferredLighting = capable;
        Camera& camera = MakeCamera();
        DeferredTestRenderer& forward = MakeRenderer("forward", m_Forward);
        CullResults results;
        AddVisible(results, forward);
        Draws().clear();
        // The pre-pass buffers take the current camera's size.
        registry.SetCurrentCamera(&camera);
        DoRenderLoop(*camera.GetRenderLoop(), Camera::kRenderPathPrePass, results,
                     &camera.GetShadowTextureCache(), 0);
        registry.SetCurrentCamera(nullptr);
        // Forward either way (no pre-pass passes: a left-over), but only the
        // pre-pass loop makes its normals buffer.
        EXPECT_EQ((std::vector<std::string>{"forward"}), DrawNames()) << capable;
        EXPECT_EQ(capable, camera.GetRenderLoop()->GetRenderTextureSlot(7) != nullptr) << capable;
    }
}

TEST_F(DeferredShadingTest, GBufferPassWritesFourNamedTargetsWithWriteMaskEFAndTheObjectBits)
{
    Camera& camera = MakeCamera();
    DeferredTestRenderer& lit = MakeRenderer("lit", m_Deferred);
    CullResults results;
    AddVisible(results, lit);
    RenderLoop& loop = Prepare(camera, results);
    RenderObjectDataQueue leftovers(kMemRenderer);
    RenderTexture* depth = nullptr;
    RenderTexture* depthNormals = nullptr;
    bool depthFromLoop = false;
    RenderDeferredShading(loop, loop.opaqueQueue, leftovers, depth, depthNormals, depthFromLoop);

    // Formats 0, 0, 8, 8 for the four targets. None has a depth format of its own.
    const int expectedFormats[4] = {0, 0, 8, 8};
    for (int i = 0; i < 4; ++i)
    {
        RenderTexture* target = loop.GetRenderTextureSlot(kDeferredGBufferFirstSlot + i);
        ASSERT_NE(nullptr, target) << i;
        EXPECT_STREQ("Deferred GBuffer", target->GetName()) << i;
        EXPECT_EQ(expectedFormats[i], target->GetColorFormat()) << i;
        EXPECT_EQ(0, target->GetDepthFormat()) << i;
    }
    const DeferredDraw* draw = FindDraw("lit");
    ASSERT_NE(nullptr, draw);
    // 0xEF is every stencil bit except 16. That bit belongs to the volumes of lights and probes,
    // which mark pixels with it later, so the G-buffer pass must leave it alone.
    EXPECT_EQ(0xEF, draw->writeMask);
    // G-buffer data, no baked light; no shadow distance in the quality level
    // puts the object beyond it.
    EXPECT_EQ(128 + 64 + 32, draw->stencilRef);
    // The loop gives the pass-stencil flag back as it found it.
    EXPECT_EQ(m_SavedPassStencil, GlobalPassContext().stencil);
    loop.cullResults = nullptr;
}

TEST_F(DeferredShadingTest, ObjectStraddlingTheShadowDistanceCountsAsWithinIt)
{
    auto* quality = static_cast<QualitySettings*>(
        ProduceObject(QualitySettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    // The loop reads the shadow distance through this slot. Without quality settings each object
    // counts as beyond the distance, as the test above shows.
    SetGameManagerInSlot(kQualitySettingsSlot, quality);
    ASSERT_GT(quality->GetQualitySettingsCount(), 0);
    quality->SetShadowDistance(10.0f);

    Camera& camera = MakeCamera();
    // Centre 10.4 in front with extents 0.5: it reaches 9.9, inside the distance.
    DeferredTestRenderer& straddling = MakeRenderer("straddling", m_Deferred, Vector3f(0, 0, 10.4f));
    DeferredTestRenderer& beyond = MakeRenderer("beyond", m_Deferred, Vector3f(0, 0, 12.0f));
    // It receives shadows, so if it is left out of the receiver bounds, that is down to its
    // distance: its near side is at 11.5, past the limit of 10.
    beyond.m_ReceiveShadows = true;
    CullResults results;
    AddVisible(results, straddling);
    AddVisible(results, beyond);
    RenderLoop& loop = Prepare(camera, results);

    // The left-over flag goes in as true, so the false checked below was written by the pass.
    const GBufferResult result = RunGBufferPass(loop, {0, 1}, 0, true);

    // Bit 32 is the difference between the two: 192 within the shadow distance, 224 beyond it.
    EXPECT_EQ(128 + 64, FindDraw("straddling")->stencilRef);
    EXPECT_EQ(128 + 64 + 32, FindDraw("beyond")->stencilRef);
    EXPECT_FALSE(result.leftoverReceivers);
    // Only the straddling object grows the receiver bounds.
    EXPECT_FLOAT_EQ(9.9f, result.receivers.m_Min.z);
    EXPECT_FLOAT_EQ(10.9f, result.receivers.m_Max.z);
    // Has to be emptied before the object is destroyed; the fixture's destructor does not know
    // about this slot.
    SetGameManagerInSlot(kQualitySettingsSlot, nullptr);
    DestroyObjectImmediate(quality, 0);
    loop.cullResults = nullptr;
}

// Bit 64 (no baked light) follows the scene's light-probe set: usage 1 needs
// probes with coefficients, usage 2 probes alone; a lightmapped object never
// gets it.
TEST_F(DeferredShadingTest, GBufferBit64FollowsTheLightProbeSet)
{
    // Rows 3 and 4 carry the distinction: with probes but no coefficients, usage 1 keeps the bit
    // and usage 2 loses it. The last row has no probes at all and still gets 0, because its object
    // is lightmapped.
    struct Case
    {
        int usage;
        bool hasProbes;
        bool hasCoefficients;
        bool lightmapped;
        int expected;
    } const cases[] = {{1, false, false, false, 64}, {1, true, true, false, 0},   {1, true, false, false, 64},
                       {2, true, false, false, 0},   {2, false, true, false, 64}, {0, true, true, false, 64},
                       {0, false, false, true, 0}};
    Camera& camera = MakeCamera();
    for (const Case& c : cases)
    {
        // Installed for one round only, so each case sees exactly the probe set of its row.
        ScopedSceneLightProbes probes(c.hasProbes, c.hasCoefficients);
        DeferredTestRenderer& object = MakeRenderer("object", m_Deferred);
        object.m_LightProbeUsage = c.usage;
        if (c.lightmapped)
            object.m_LightmapIndex = 3;
        CullResults results;
        AddVisible(results, object);
        RenderLoop& loop = Prepare(camera, results);
        // The renderer has the same name in every round, and FindDraw returns the first match, so
        // the earlier round's entry has to go.
        Draws().clear();
        RunGBufferPass(loop, {0});
        const DeferredDraw* draw = FindDraw("object");
        ASSERT_NE(nullptr, draw);
        // Only bit 64 is compared; the G-buffer and shadow distance bits are set as well and are
        // covered by other tests.
        EXPECT_EQ(c.expected, draw->stencilRef & 64) << "usage " << c.usage << " probes " << c.hasProbes
                                                     << c.hasCoefficients << " lightmapped " << c.lightmapped;
        // The pre-pass loop reads the same rule.
        EXPECT_EQ(c.expected != 0,
                  ReceivesNoBakedLight(object, loop.opaqueQueue[0].GetStaticLightmapIndex()));
        loop.cullResults = nullptr;
        // All rounds share one camera and therefore one loop, so its textures go back before the
        // next frame is prepared.
        loop.ReleaseRenderTextures();
    }
}

// Each object draws into the G-buffer with its own probe light; one that
// uses no probes gets none, not the light of the object before it.
TEST_F(DeferredShadingTest, GBufferObjectsDrawWithTheirOwnProbeLight)
{
    // The baked probe uses the value 0.5, which is what shows up in the red vector below.
    ScopedSceneLightProbes probes(true, true, 0.5f);
    Camera& camera = MakeCamera();
    DeferredTestRenderer& probeLit = MakeRenderer("probeLit", m_Deferred, Vector3f(0, 0, 5));
    probeLit.m_LightProbeUsage = 2;
    probeLit.m_LightProbeHint = 0;
    DeferredTestRenderer& unlit = MakeRenderer("unlit", m_Deferred, Vector3f(0, 0, 6));
    unlit.m_LightProbeUsage = 0;
    CullResults results;
    AddVisible(results, probeLit);
    AddVisible(results, unlit);
    RenderLoop& loop = Prepare(camera, results);
    Draws().clear();
    // The order matters: the object without probes comes straight after the lit one, so light
    // values left on the device would show up in its draw.
    RunGBufferPass(loop, {0, 1});
    const DeferredDraw* lit = FindDraw("probeLit");
    const DeferredDraw* plain = FindDraw("unlit");
    ASSERT_NE(nullptr, lit);
    ASSERT_NE(nullptr, plain);
    // Red: (k3, k1, k2, k0 - k6) of the baked probe.
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.5f, 0.0f), lit->shRed);
    // All zero, which means the values were reset for this object rather than left from the one
    // before.
    EXPECT_EQ(Vector4f(0.0f, 0.0f, 0.0f, 0.0f), plain->shRed);
    loop.cullResults = nullptr;
    loop.ReleaseRenderTextures();
}

TEST_F(DeferredShadingTest, LayersPastTheFourthExcludedLayerGetNoStencilBit)
{
    Camera& camera = MakeCamera();
    CullResults results;
    // Lights exclude layers 3, 5, 8, 9 and 12: the first four get bits 3..0.
    const uint32_t layers[] = {3, 5, 8, 9, 12, 4};
    const int expectedBits[] = {8, 4, 2, 1, 0, 0};
    std::vector<std::string> names;
    for (uint32_t layer : layers)
        names.push_back("layer" + std::to_string(layer));
    for (size_t i = 0; i < std::size(layers); ++i)
        AddVisible(results, MakeRenderer(names[i].c_str(), m_Deferred, Vector3f(0, 0, 5.0f + i), layers[i]));
    RenderLoop& loop = Prepare(camera, results);
    // The order simply walks the queue as it was built; each draw is looked up by name, so the
    // sequence does not matter here.
    std::vector<int32_t> order;
    for (size_t i = 0; i < loop.opaqueQueue.size(); ++i)
        order.push_back(static_cast<int32_t>(i));
    // The mask is 8 + 32 + 256 + 512 + 4096 = 4904. Walking up from the lowest layer, 3 gets bit
    // value 8, 5 gets 4, 8 gets 2 and 9 gets 1, and then the four bits are used up.
    RunGBufferPass(loop, order, (1u << 3) | (1u << 5) | (1u << 8) | (1u << 9) | (1u << 12));
    for (size_t i = 0; i < std::size(layers); ++i)
    {
        const DeferredDraw* draw = FindDraw(names[i].c_str());
        ASSERT_NE(nullptr, draw) << names[i];
        // The low four bits hold the layers; the higher ones describe the object and are masked
        // off.
        EXPECT_EQ(expectedBits[i], draw->stencilRef & 0x0F) << names[i];
        // An excluded layer that no longer fits must not spill over into the marking bit next to
        // the four.
        EXPECT_EQ(0, draw->stencilRef & 16) << names[i];
    }
    loop.cullResults = nullptr;
}

TEST_F(DeferredShadingTest, ClearFlagsNothingLeaveDepthAndStencilAsTheyAre)
{
    struct Case
    {
        int clearFlags;
        bool depthCleared;
    };
    for (const Case& c : {Case{Camera::kClearNothing, false}, Case{Camera::kClearSolidColor, true}})
    {
        Camera& camera = MakeCamera(c.clearFlags);
        CullResults results;
        AddVisible(results, MakeRenderer("lit", m_Deferred));
        RenderLoop& loop = Prepare(camera, results);
        // Drops the calls made while the camera and queues were set up, so the first recorded
        // clear belongs to the loop.
        m_Device.ClearCalls();
        RenderObjectDataQueue leftovers(kMemRenderer);
        RenderTexture* depth = nullptr;
        RenderTexture* depthNormals = nullptr;
        bool depthFromLoop = false;
        RenderDeferredShading(loop, loop.opaqueQueue, leftovers, depth, depthNormals, depthFromLoop);
        const std::vector<int64_t> flags = m_Device.ClearFlags();
        ASSERT_FALSE(flags.empty());
        // The G-buffer clear comes first.
        EXPECT_EQ(c.depthCleared ? 7 : 1, flags[0]) << c.clearFlags;
        // Looks at all clears of the frame, as a later stage could also wipe the depth that the
        // camera asked to keep.
        for (int64_t f : flags)
        {
            if (!c.depthCleared)
            {
                EXPECT_EQ(0, f & (2 | 4)) << c.clearFlags;
            }
        }
        loop.cullResults = nullptr;
    }
}

TEST_F(DeferredShadingTest, EmptyQueueStillRunsEveryStageAndTheFinalPass)
{
    Camera& camera = MakeCamera();
    ReportEvents(camera, {4, 5, 6, 7, 8, 9});
    CullResults results;
    RenderLoop& loop = Prepare(camera, results);
    // Set to 0 beforehand, so the 128 found afterwards must come from the final pass. 128 is the
    // bit that each G-buffer object writes.
    GlobalPassContext().properties.SetFloat(DeferredPropertyID("_StencilNonBackground"), false, 0.0f);
    RenderObjectDataQueue leftovers(kMemRenderer);
    RenderTexture* depth = nullptr;
    RenderTexture* depthNormals = nullptr;
    bool depthFromLoop = false;
    RenderDeferredShading(loop, loop.opaqueQueue, leftovers, depth, depthNormals, depthFromLoop);
    // The stages fire their events in rising order even though nothing was drawn, so command
    // buffers attached to an empty scene still run.
    EXPECT_EQ((std::vector<int>{4, 5, 6, 7, 8, 9}), FiredEvents());
    EXPECT_EQ(128.0f, GlobalFloat("_StencilNonBackground"));
    // The fourth target exists too, as the light buffer without HDR is a temporary of the loop.
    EXPECT_NE(nullptr, loop.GetRenderTextureSlot(kDeferredGBufferFirstSlot + 3));
    loop.cullResults = nullptr;
}

TEST_F(DeferredShadingTest, WithHDRTheCameraTargetIsRT3AndEventsEightAndNineRunWithoutAFinalPass)
{
    Camera& camera = MakeCamera();
    // Comes before Prepare, because it runs SetupRender, which decides on HDR for the frame.
    RenderTexture& target = MakeHDRTarget(camera);
    ReportEvents(camera, {4, 5, 6, 7, 8, 9});
    CullResults results;
    AddVisible(results, MakeRenderer("lit", m_Deferred));
    RenderLoop& loop = Prepare(camera, results);
    // The counterpart of the test above: the value starts at 0 and has to stay there, which shows
    // that no final pass ran.
    GlobalPassContext().properties.SetFloat(DeferredPropertyID("_StencilNonBackground"), false, 0.0f);
    RenderObjectDataQueue leftovers(kMemRenderer);
    RenderTexture* depth = nullptr;
    RenderTexture* depthNormals = nullptr;
    bool depthFromLoop = false;
    RenderDeferredShading(loop, loop.opaqueQueue, leftovers, depth, depthNormals, depthFromLoop);
    EXPECT_EQ((std::vector<int>{4, 5, 6, 7, 8, 9}), FiredEvents());
    EXPECT_EQ(0.0f, GlobalFloat("_StencilNonBackground"));
    // Three temporaries; RT3 is the camera's own target.
    EXPECT_EQ(nullptr, loop.GetRenderTextureSlot(kDeferredGBufferFirstSlot + 3));
    const int gbuffer3 = DeferredPropertyID("_CameraGBufferTexture3");
    // The fourth G-buffer texture is still published for shaders under its usual name, only with
    // the camera's own target behind it.
    const int offset = GlobalPassContext().properties.FindOffset(kShaderPropTexture, gbuffer3);
    ASSERT_GE(offset, 0);
    EXPECT_EQ(target.GetTextureID(),
              reinterpret_cast<const TexEnv*>(GlobalPassContext().properties.GetValue(offset))->textureID);
    loop.cullResults = nullptr;
}

TEST_F(DeferredShadingTest, WithoutTheShadingMaterialNothingIsDrawn)
{
    // Has to happen before the loop runs, since the fixture installs a working lighting shader.
    UseShadingShader(nullptr);
    Camera& camera = MakeCamera();
    ReportEvents(camera, {4, 5, 8, 9});
    CullResults results;
    AddVisible(results, MakeRenderer("lit", m_Deferred));
    AddVisible(results, MakeRenderer("forward", m_Forward));
    RenderLoop& loop = Prepare(camera, results);
    RenderObjectDataQueue leftovers(kMemRenderer);
    RenderTexture* depth = nullptr;
    RenderTexture* depthNormals = nullptr;
    // Starts as true, so this also checks that the early way out writes its outputs.
    bool depthFromLoop = true;
    RenderDeferredShading(loop, loop.opaqueQueue, leftovers, depth, depthNormals, depthFromLoop);
    EXPECT_TRUE(Draws().empty());
    // The forward object is not passed on either: without the lighting material it is neither
    // drawn nor left over.
    EXPECT_TRUE(leftovers.empty());
    EXPECT_TRUE(FiredEvents().empty());
    EXPECT_EQ(nullptr, depth);
    EXPECT_FALSE(depthFromLoop);
    // No clear at all, so the loop gave up before it touched a target.
    EXPECT_EQ(0, m_Device.CountCalls("Clear"));
    loop.cullResults = nullptr;
}

// ---- Reflections and depth

TEST_F(DeferredShadingTest, WithoutAReflectionsBufferTheErrorIsLoggedAndTheLoopGoesOn)
{
    EnableReflections();
    Camera& camera = MakeCamera();
    ReportEvents(camera, {21, 22});
    CullResults results;
    RenderLoop& loop = Prepare(camera, results);
    // Only the reflections stage is called here, so the run is put together by hand instead of by
    // RenderDeferredShading.
    DeferredRun run;
    run.loop = &loop;
    run.queue = &loop.opaqueQueue;
    // No buffer of the chosen format (8-bit RGBA) can be made.
    GetGraphicsCaps().renderTextureFormatSupport[0] = false;
    // The loop prefers format 8 and falls back to 0, which is why both are refused and the logged
    // message names format 0.
    GetGraphicsCaps().renderTextureFormatSupport[8] = false;
    RenderTexture* reflections = nullptr;
    run.hdr = false;
    {
        LogCapture log;
        log.Expect("Failed to create RenderTexture with format 0");
        RenderDeferredReflections(run, nullptr, reflections);
        // The refusals of the texture itself.
        log.Expect("format unsupported", log.Count("format unsupported"));
    }
    EXPECT_EQ(nullptr, reflections);
    EXPECT_EQ(nullptr, loop.GetRenderTextureSlot(kDeferredReflectionsSlot));
    // Events 21 and 22 are tied to the buffer; with no buffer to draw into they do not fire.
    EXPECT_TRUE(FiredEvents().empty());
    // The combine then reads no new buffer and the lights still draw.
    GetGraphicsCaps().renderTextureFormatSupport[0] = true;
    // Called with a null buffer on purpose. Nothing is asserted afterwards: the point is that the
    // combine copes with it and returns.
    CombineDeferredReflections(run, reflections, nullptr);
    loop.cullResults = nullptr;
}

TEST_F(DeferredShadingTest, ReflectionsFillSlot14BetweenEvents21And22AndCombineByHDR)
{
    EnableReflections();
    // One row per mode: the blend factors the combine has to set on the material and the format of
    // the reflections buffer.
    struct Case
    {
        bool hdr;
        float src;
        float dst;
        int format;
    };
    for (const Case& c : {Case{false, 2.0f, 0.0f, 8}, Case{true, 1.0f, 1.0f, 2}})
    {
        // A new camera each round, so the HDR target of one case does not affect the other.
        Camera& camera = MakeCamera();
        if (c.hdr)
            MakeHDRTarget(camera);
        // The list is shared by both rounds, so the events of the first would otherwise be counted
        // in the second.
        FiredEvents().clear();
        ReportEvents(camera, {21, 22});
        CullResults results;
        RenderLoop& loop = Prepare(camera, results);
        RenderObjectDataQueue leftovers(kMemRenderer);
        RenderTexture* depth = nullptr;
        RenderTexture* depthNormals = nullptr;
        bool depthFromLoop = false;
        RenderDeferredShading(loop, loop.opaqueQueue, leftovers, depth, depthNormals, depthFromLoop);
        EXPECT_EQ((std::vector<int>{21, 22}), FiredEvents()) << c.hdr;
        RenderTexture* reflections = loop.GetRenderTextureSlot(kDeferredReflectionsSlot);
        ASSERT_NE(nullptr, reflections) << c.hdr;
        EXPECT_STREQ("Deferred Reflections", reflections->GetName());
        EXPECT_EQ(c.format, reflections->GetColorFormat()) << c.hdr;
        Material* material = GetDeferredReflectionsMaterial();
        ASSERT_NE(nullptr, material);
        // Read after the loop has run, because the combine writes the factors into the material
        // while drawing; a case that left the old values in place would fail in the second round.
        EXPECT_EQ(c.src, MaterialFloat(*material, "_SrcBlend")) << c.hdr;
        EXPECT_EQ(c.dst, MaterialFloat(*material, "_DstBlend")) << c.hdr;
        loop.cullResults = nullptr;
    }
}

TEST_F(DeferredShadingTest, ProbesOfEqualImportanceDrawTheLargerFirst)
{
    // Importance is left at its default here and is set only for the third probe, which is also by
    // far the largest. If size were compared first, that one would come out in front.
    ReflectionProbeData small;
    small.bounds = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    ReflectionProbeData large;
    large.bounds = AABB(Vector3f(0, 0, 0), Vector3f(4, 1, 1));
    ReflectionProbeData important;
    important.bounds = AABB(Vector3f(0, 0, 0), Vector3f(9, 9, 9));
    important.importance = 2;

    // A null entry is allowed in the list, so the comparison has to cope with it on either side.
    std::vector<const ReflectionProbeData*> probes = {&important, &small, nullptr, &large};
    std::sort(probes.begin(), probes.end(), &CompareReflectionProbes);
    // Importance 1 first (larger first, an absent probe has size 0), then 2.
    EXPECT_EQ((std::vector<const ReflectionProbeData*>{&large, &small, nullptr, &important}), probes);
    // std::sort requires that an element never sorts before itself; a comparison with "less or
    // equal" would break that.
    EXPECT_FALSE(CompareReflectionProbes(&small, &small));
}

TEST_F(DeferredShadingTest, ProbesSpanningNearToFarDrawAsQuadsOverTheDefaultReflectionLargerFirst)
{
    EnableReflections();
    ReflectionProbes& probes = GetReflectionProbes();
    // Each texture gets a number of its own, so the order of the draws can be read from the
    // texture ids.
    probes.defaultReflection.texture = 50;
    ReflectionProbeData small;
    // Centre 500 and half size 600 give depths from -100 to 1100. The box reaches past both the
    // near and the far plane, so no cube face could cover it and a quad is drawn instead.
    small.bounds = AABB(Vector3f(0, 0, 500), Vector3f(600, 600, 600));
    small.texture = 51;
    ReflectionProbeData large;
    large.bounds = AABB(Vector3f(0, 0, 500), Vector3f(700, 700, 700));
    large.texture = 52;
    // Only the larger probe has box projection and a blend distance of 0. It is drawn first, so
    // its values must be replaced by those of the small one.
    large.boxProjection = true;
    large.position = Vector3f(1, 2, 3);
    large.blendDistance = 0.0f;
    probes.probes.push_back(&small);
    probes.probes.push_back(&large);

    Camera& camera = MakeCamera();
    CullResults results;
    RenderLoop& loop = Prepare(camera, results);
    DeferredRun run;
    run.loop = &loop;
    run.queue = &loop.opaqueQueue;
    RenderTexture* reflections = nullptr;
    // Forgets quads drawn during the setup, so the list holds those of the reflections stage
    // alone.
    m_Device.quadTextures.clear();
    RenderDeferredReflections(run, nullptr, reflections);
    ASSERT_NE(nullptr, reflections);
    // 50 is the default reflection underneath everything, then the larger probe 52. The smaller
    // one, 51, comes last so that it lies on top, although it was added first.
    EXPECT_EQ((std::vector<int32_t>{50, 52, 51}), m_Device.quadTextures);
    // The last probe drawn was the small one, without box projection; the
    // blend distance handed on is at least 0.001.
    const BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    // Looks a built-in vector up by name; the marker bits are masked off the id to get its index.
    auto vector = [&](const char* name)
    { return values.vectors[static_cast<uint32_t>(DeferredPropertyID(name)) & ~kBuiltinPropertyMask]; };
    EXPECT_EQ(0.0f, vector("orvex_SpecCube0_ProbePosition").w);
    EXPECT_FLOAT_EQ(1.0f, vector("orvex_SpecCube1_ProbePosition").w);
    // The box corners are centre minus and plus half size: 0 - 600 in x and 500 + 600 in z. The
    // blend distance is not added to them.
    EXPECT_FLOAT_EQ(-600.0f, vector("orvex_SpecCube0_BoxMin").x);
    EXPECT_FLOAT_EQ(1100.0f, vector("orvex_SpecCube0_BoxMax").z);
    loop.cullResults = nullptr;
}

TEST_F(DeferredShadingTest, ProbeAroundTheCameraDrawsWithFrontFacesCulledAndDepthGreaterWithoutMarking)
{
    EnableReflections();
    ReflectionProbeData around;
    // The box spans -5 to 5 around the origin, where the camera stands, so the camera is inside it
    // while the far plane lies outside.
    around.bounds = AABB(Vector3f(0, 0, 0), Vector3f(5, 5, 5));
    GetReflectionProbes().probes.push_back(&around);

    Camera& camera = MakeCamera();
    CullResults results;
    RenderLoop& loop = Prepare(camera, results);
    DeferredRun run;
    run.loop = &loop;
    run.queue = &loop.opaqueQueue;
    RenderTexture* reflections = nullptr;
    // The four lists are emptied so that the checks below see only what the reflections stage
    // creates and draws.
    m_Device.stencilStates.clear();
    m_Device.rasterStates.clear();
    m_Device.depthStates.clear();
    m_Device.quadTextures.clear();
    RenderDeferredReflections(run, nullptr, reflections);
    // Only the default reflection is a quad.
    EXPECT_EQ(1u, m_Device.quadTextures.size());
    bool frontCulled = false;
    // Seen from inside, the front faces of the box lie behind the camera or at the near plane, so
    // the back faces are the ones to draw.
    for (const GfxRasterState& state : m_Device.rasterStates)
        frontCulled = frontCulled || state.cullMode == kDeferredCullFront;
    EXPECT_TRUE(frontCulled);
    bool greater = false;
    // Passes where the back face lies behind the stored depth, which means the surface at that
    // pixel is in front of the box's far side. Depth is not written, as the box is no real
    // geometry.
    for (const GfxDepthState& state : m_Device.depthStates)
        greater = greater || (state.depthFunc == kStencilCompareGreater && state.depthWrite == 0);
    EXPECT_TRUE(greater);
    // No stencil marking state (write mask 16 with depth-fail invert).
    for (const GfxStencilState& state : m_Device.stencilStates)
        EXPECT_NE(kStencilOpInvert, state.stencilZFailOpFront);
    // The probe reads the G-buffer bit only.
    ASSERT_NE(nullptr, m_Device.currentStencil);
    loop.cullResults = nullptr;
}

// A probe box wholly between the near and far planes is marked in the
// stencil with the unit cube, then drawn with the cube where marked, with
// the probe's values.
TEST_F(DeferredShadingTest, ProbeInsideTheViewDrawsTheBuiltinCubeWithTheProbesStates)
{
    EnableReflections();
    ReflectionProbeData inside;
    // Depths 19 to 21, well between the planes, with different half sizes in x and y so that
    // mixed-up axes would show in the scale.
    inside.bounds = AABB(Vector3f(1, 0, 20), Vector3f(2, 1, 1));
    inside.blendDistance = 0.5f;
    inside.texture = 61;
    GetReflectionProbes().probes.push_back(&inside);
    // The stencil marking draws with the default material.
    m_Mapper->AddShader(*MakeShader(ShaderText("Standard", "Geometry", {"Always"})), "Standard");

    Camera& camera = MakeCamera();
    CullResults results;
    RenderLoop& loop = Prepare(camera, results);
    DeferredRun run;
    run.loop = &loop;
    run.queue = &loop.opaqueQueue;
    RenderTexture* reflections = nullptr;
    // Switched on just around this call: mesh draws made elsewhere should keep the ordinary
    // recording.
    m_Device.meshDraws = true;
    m_Device.quadTextures.clear();
    RenderDeferredReflections(run, nullptr, reflections);
    m_Device.meshDraws = false;

    // The default reflection alone is a quad; the probe is two cube draws.
    EXPECT_EQ(1u, m_Device.quadTextures.size());
    ASSERT_EQ(2u, m_Device.meshes.size());
    for (const DeferredDevice::MeshDraw& draw : m_Device.meshes)
    {
        // 12 triangles with 3 indices each, the full cube in both draws.
        EXPECT_EQ(36, draw.indices);
        // Scaled by twice the enlarged half size, at the box centre.
        EXPECT_FLOAT_EQ(5.0f, draw.world.Get(0, 0));
        EXPECT_FLOAT_EQ(3.0f, draw.world.Get(1, 1));
        EXPECT_FLOAT_EQ(3.0f, draw.world.Get(2, 2));
        EXPECT_FLOAT_EQ(1.0f, draw.world.Get(0, 3));
        EXPECT_FLOAT_EQ(20.0f, draw.world.Get(2, 3));
        EXPECT_EQ(61, draw.texture);
    }
    // Marking: bit 4 inverted where the depth test fails, over G-buffer pixels.
    const DeferredDevice::MeshDraw& mark = m_Device.meshes[0];
    // The write mask restricts the marking to its own bit, so the object bits from the G-buffer
    // pass survive.
    EXPECT_EQ(16, mark.stencil.writeMask);
    EXPECT_EQ(kStencilOpInvert, mark.stencil.stencilZFailOpFront);
    EXPECT_EQ(128, mark.stencilRef);
    // The probe: only marked G-buffer pixels, clearing the mark.
    const DeferredDevice::MeshDraw& probe = m_Device.meshes[1];
    EXPECT_EQ(1, probe.stencil.stencilEnable);
    // 144 is 128 + 16, the G-buffer bit together with the mark. The reference below has the same
    // value, so a pixel passes only if both bits are set.
    EXPECT_EQ(144, probe.stencil.readMask);
    EXPECT_EQ(16, probe.stencil.writeMask);
    EXPECT_EQ(kStencilCompareEqual, probe.stencil.stencilFuncFront);
    // Zeroing through the write mask of 16 removes just the mark, so the next probe starts without
    // marks while the G-buffer bit stays.
    EXPECT_EQ(kStencilOpZero, probe.stencil.stencilPassOpFront);
    EXPECT_EQ(144, probe.stencilRef);
    EXPECT_FLOAT_EQ(0.0f, GlobalFloat("_LightAsQuad"));
    // The cube is the generated built-in one.
    Mesh* cube = GetBuiltinMesh("Cube.fbx");
    ASSERT_NE(nullptr, cube);
    EXPECT_STREQ("Cube.fbx", cube->GetName());
    // The marking draws made the default material, which is in none of the fixture's lists. It is
    // destroyed here, before the fixture takes away the shader it uses.
    DestroyAndFreeObject(Material::GetDefaultMaterial());
    loop.cullResults = nullptr;
}

TEST_F(DeferredShadingTest, OnlyOpenGLES3ClassDevicesResolveDeferredDepth)
{
    struct Case
    {
        int renderer;
        bool resolved;
    };
    for (const Case& c : {Case{kGfxRendererOpenGLES20, false}, Case{kGfxRendererMetal, false},
                          Case{kGfxRendererOpenGLES3x, true}, Case{kGfxRendererOpenGLCore, true}})
    {
        // A device of its own for each renderer kind, handed to the resolve directly; the
        // fixture's device remains the current one.
        DeferredDevice device(c.renderer);
        Camera& camera = MakeCamera();
        RenderLoop& loop = *camera.GetRenderLoop();
        loop.PrepareFrame(0, false);
        RenderTexture* depth = nullptr;
        // The id and the flag both start with the wrong answer, so the resolve has to write them
        // in either case.
        TextureID depthID = 7;
        bool fromLoop = !c.resolved;
        ResolveDeferredDepth(device, loop, kDepthFormat24, depth, depthID, fromLoop);
        EXPECT_EQ(c.resolved, depth != nullptr) << c.renderer;
        EXPECT_EQ(c.resolved, fromLoop) << c.renderer;
        EXPECT_EQ(c.resolved ? 1 : 0, device.CountCalls("ResolveDepthIntoTexture")) << c.renderer;
        // Also covers the devices without a resolve: there both the result and the slot are null.
        EXPECT_EQ(depth, loop.GetRenderTextureSlot(kDeferredDepthSlot)) << c.renderer;
        if (depth != nullptr)
        {
            EXPECT_STREQ("Deferred Depth", depth->GetName());
            EXPECT_EQ(depth->GetTextureID(), depthID);
            EXPECT_TRUE(depth->GetRandomWrite());
        }
        else
            EXPECT_EQ(0, depthID);
        loop.ReleaseRenderTextures();
    }
}

TEST_F(DeferredShadingTest, OtherDevicesHandOnGBufferRT0AsTheDepthTexture)
{
    Camera& camera = MakeCamera();
    CullResults results;
    RenderLoop& loop = Prepare(camera, results);
    RenderObjectDataQueue leftovers(kMemRenderer);
    RenderTexture* depth = nullptr;
    RenderTexture* depthNormals = nullptr;
    // Starts as true, so the loop has to report that this depth was not resolved into a texture of
    // its own.
    bool depthFromLoop = true;
    RenderDeferredShading(loop, loop.opaqueQueue, leftovers, depth, depthNormals, depthFromLoop);
    EXPECT_EQ(loop.GetRenderTextureSlot(kDeferredGBufferFirstSlot), depth);
    EXPECT_FALSE(depthFromLoop);
    EXPECT_EQ(nullptr, loop.GetRenderTextureSlot(kDeferredDepthSlot));
    loop.cullResults = nullptr;
}

TEST_F(DeferredShadingTest, MissingCombineShaderGivesNoDepthNormalsAndNoMessage)
{
    Camera& camera = MakeCamera();
    // Mode 2 asks for the depth-normals texture. The fixture never adds the combine shader, so the
    // request cannot be met.
    camera.SetDepthTextureMode(2);
    CullResults results;
    RenderLoop& loop = Prepare(camera, results);
    RenderObjectDataQueue leftovers(kMemRenderer);
    RenderTexture* depth = nullptr;
    RenderTexture* depthNormals = nullptr;
    bool depthFromLoop = false;
    {
        // The capture spans only the loop, so messages from the setup do not count.
        LogCapture log;
        RenderDeferredShading(loop, loop.opaqueQueue, leftovers, depth, depthNormals, depthFromLoop);
        EXPECT_TRUE(log.Messages().empty());
    }
    EXPECT_EQ(nullptr, depthNormals);
    EXPECT_EQ(nullptr, loop.GetRenderTextureSlot(kCameraDepthNormalsSlot));
    loop.cullResults = nullptr;
}

TEST_F(DeferredShadingTest, CombineShaderMakesTheDepthNormalsTexture)
{
    Shader* combine = MakeShader(ShaderText("Hidden/Internal-CombineDepthNormals", "Geometry", {"Always"}));
    // The loop finds the shader by name through the mapper, so making it is not enough: it has to
    // be added under exactly this name.
    m_Mapper->AddShader(*combine, "Hidden/Internal-CombineDepthNormals");
    Camera& camera = MakeCamera();
    camera.SetDepthTextureMode(2);
    CullResults results;
    RenderLoop& loop = Prepare(camera, results);
    RenderObjectDataQueue leftovers(kMemRenderer);
    RenderTexture* depth = nullptr;
    RenderTexture* depthNormals = nullptr;
    bool depthFromLoop = false;
    RenderDeferredShading(loop, loop.opaqueQueue, leftovers, depth, depthNormals, depthFromLoop);
    ASSERT_NE(nullptr, depthNormals);
    EXPECT_STREQ("Camera DepthNormals", depthNormals->GetName());
    EXPECT_EQ(depthNormals, loop.GetRenderTextureSlot(kCameraDepthNormalsSlot));
    // The same colour format as the first two G-buffer targets.
    EXPECT_EQ(0, depthNormals->GetColorFormat());
    loop.cullResults = nullptr;
}

// The combine material is kept by reference: once destroyed (an unload of
// unused objects, say) the next frame makes a new one instead of reading the
// freed one.
TEST_F(DeferredShadingTest, ADestroyedCombineMaterialIsMadeAgain)
{
    Shader* combine = MakeShader(ShaderText("Hidden/Internal-CombineDepthNormals", "Geometry", {"Always"}));
    m_Mapper->AddShader(*combine, "Hidden/Internal-CombineDepthNormals");
    Camera& camera = MakeCamera();
    camera.SetDepthTextureMode(2);
    auto combineMaterials = [&]
    {
        // Searches all living materials, because the combine material is held inside the engine
        // and there is no accessor for it here.
        dynamic_array<Object*> materials(kMemTempAlloc);
        FindObjectsOfClassID(Material::kClassID, materials, false);
        std::vector<Material*> found;
        for (Object* object : materials)
            // The engine's own material hides itself (flags 61); the fixture's are its own.
            if (static_cast<Material*>(object)->GetShaderInstanceID() == combine->GetInstanceID() &&
                object->GetHideFlags() == 61)
                found.push_back(static_cast<Material*>(object));
        return found;
    };
    // Frame 0 makes the material, which is then destroyed; frame 1 has to make it again. The
    // camera and the shader stay the same, so the material is the only thing missing.
    for (int frame = 0; frame < 2; ++frame)
    {
        CullResults results;
        RenderLoop& loop = Prepare(camera, results);
        RenderObjectDataQueue leftovers(kMemRenderer);
        RenderTexture* depth = nullptr;
        RenderTexture* depthNormals = nullptr;
        bool depthFromLoop = false;
        RenderDeferredShading(loop, loop.opaqueQueue, leftovers, depth, depthNormals, depthFromLoop);
        EXPECT_NE(nullptr, depthNormals) << "frame " << frame;
        loop.cullResults = nullptr;
        const std::vector<Material*> materials = combineMaterials();
        // Exactly one: none would mean the texture was made without it, and two would mean that a
        // second one was made beside the first.
        ASSERT_EQ(1u, materials.size()) << "frame " << frame;
        DestroyObjectImmediate(materials[0], 0);
        loop.ReleaseRenderTextures();
    }
}
} // namespace

namespace
{
// A global, because the colour space query is a plain function pointer that cannot carry state of
// its own.
int s_TestColorSpace = kGammaColorSpace;
bool QueryTestColorSpace(int* colorSpace)
{
    *colorSpace = s_TestColorSpace;
    return true;
}
// Reads the player settings and reports false if there are none. The test installs it at the end
// in place of its own query.
bool QueryPlayerColorSpace(int* colorSpace)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return false;
    *colorSpace = settings->GetValidatedColorSpace();
    return true;
}
} // namespace

TEST(DeferredAmbientColorTest, SkyColourTimesIntensityConvertedToLinearInLinearSpace)
{
    // Has to come first, while the render settings slot is still empty.
    EXPECT_TRUE(Vector4f(0.0f, 0.0f, 0.0f, 0.0f) == GetDeferredAmbientColor())
        << "no render settings, no ambient";
    RenderSettings* settings = static_cast<RenderSettings*>(
        ProduceObject(RenderSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    // Brings the remaining fields to their defaults before the cases set the two ambient ones.
    settings->Reset();
    SetGameManagerInSlot(kRenderSettingsSlot, settings);
    SetPlayerColorSpaceQuery(&QueryTestColorSpace);
    // The expected values follow the sRGB curve in linear space. 0.04045 is the end of its
    // straight part and is divided by 12.92, about 0.00313. 0.5 gives ((0.5 + 0.055) / 1.055)^2.4
    // = 0.21404. Above 1 a plain power of 2.2 applies, so 2 becomes about 4.59. In gamma space
    // values pass through unchanged.
    struct Case
    {
        int colorSpace;
        float channel;
        float expected;
    };
    const Case cases[] = {
        {kGammaColorSpace, 0.04045f, 0.04045f},
        {kGammaColorSpace, 1.0f, 1.0f},
        {kGammaColorSpace, 2.0f, 2.0f},
        {kLinearColorSpace, 0.04045f, 0.04045f / 12.92f},
        {kLinearColorSpace, 0.5f, 0.21404f},
        {kLinearColorSpace, 1.0f, 1.0f},
        {kLinearColorSpace, 2.0f, std::pow(2.0f, 2.2f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.colorSpace << " " << c.channel);
        s_TestColorSpace = c.colorSpace;
        // Intensity 2 of half the channel: the scaling comes before the curve.
        settings->m_AmbientIntensity = 2.0f;
        // For the linear case 0.5 the colour is 0.25: doubled first it gives 0.214, while
        // converting first and doubling afterwards would give about 0.102. Alpha 0.25 becomes 0.5
        // in every case.
        settings->m_AmbientSkyColor = ColorRGBA(0.5f * c.channel, 0.5f * c.channel, 0.5f * c.channel, 0.25f);
        const Vector4f ambient = GetDeferredAmbientColor();
        EXPECT_NEAR(c.expected, ambient.x, 1e-4f);
        EXPECT_NEAR(c.expected, ambient.y, 1e-4f);
        EXPECT_NEAR(c.expected, ambient.z, 1e-4f);
        EXPECT_FLOAT_EQ(0.5f, ambient.w) << "alpha scaled, never converted";
    }
    // Puts a query back that no longer depends on this test's variable, so later tests in the
    // process get the player's colour space.
    SetPlayerColorSpaceQuery(&QueryPlayerColorSpace);
    SetGameManagerInSlot(kRenderSettingsSlot, nullptr);
    // Destroyed by hand because this test has no fixture, and only after its slot was emptied.
    DestroyAndFreeObject(settings);
}
