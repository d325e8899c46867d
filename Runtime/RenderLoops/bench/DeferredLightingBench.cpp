// The deferred light pass next to its baseline: 64 point lights with closed
// volumes (marked in stencil, then lit) through RenderDeferredLights on the
// recording device, vs. the same draws and state changes issued directly
// with state objects made beforehand. Both record into the same device.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ImmediateMeshDrawing.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/RenderLoops/DeferredLighting.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
// Times the deferred light pass against a hand-issued equivalent over one shared scene. LightScene
// sets up a screen, a material, a camera and 64 point lights in its constructor; RenderLights
// sends them through RenderDeferredLights, while PrepareDirect followed by DrawDirectly issues a
// stencil mark and a light draw per light. Each benchmark runs its path once before counting, so
// first-use work stays out of the loop, then reports the DrawBuffers calls of a single run as the
// draws counter. SetUpBenchmarks has to run earlier, since the scene relies on the object model
// and the render buffer manager.
constexpr int kLightCount = 64;

class BenchScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 1024; }
    int GetHeight() const override { return 768; }
};

// A camera looking down +z at 64 point lights spread over the view.
class LightScene
{
public:
    // The body runs after m_Scope has made the recording device current, so the material and the
    // volume meshes are created on that device.
    LightScene()
    {
        SetScreenManager(new BenchScreen());
        // Both passes have the same programs; DrawDirectly uses pass 0 of them.
        m_Material = Material::CreateMaterialFromShaderText(
            "Shader \"Bench/DeferredShading\" { SubShader { "
            "Pass { Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } } "
            "Pass { Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } } } }",
            0);
        GameObject& cameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_CameraObject = &cameraObject;
        // Components are numbered in the order of the names above: Transform is 0, Camera is 1.
        m_Camera = static_cast<Camera*>(&cameraObject.GetComponentAtIndex(1));
        m_Camera->SetFar(100.0f);
        GetCameraRenderRegistry().SetCurrentCamera(m_Camera);
        // Sized once before the loop: each CulledLight keeps a pointer into m_Data, which a later
        // growth would leave dangling.
        m_Data.resize(kLightCount);
        for (int i = 0; i < kLightCount; ++i)
        {
            SharedLightData& data = m_Data[static_cast<size_t>(i)];
            data.m_Type = kLightPoint;
            data.m_Range = 1.5f;
            // An 8 x 8 grid 30 units away: light 0 sits at (-14, -14, 30) and light 63 at (14, 14,
            // 30). With 4 units between centres and a range of 1.5, the spheres of neighbours do
            // not overlap.
            data.m_WorldPosition = Vector3f(-14.0f + 4.0f * (i % 8), -14.0f + 4.0f * (i / 8), 30.0f);
            // A pure translation that takes the light's centre to the origin: (14, 14, -30) for
            // light 0.
            data.m_WorldToLight.SetTranslate(-data.m_WorldPosition);
            CulledLight light;
            light.lightData = &data;
            // Set by hand from the grid cell rather than projected from the position: light 9 gets
            // (0.1, 0.1, 0.05, 0.05).
            light.screenRect = Vector4f(0.1f * (i % 8), 0.1f * (i / 8), 0.05f, 0.05f);
            m_Active.lights.push_back(light);
        }
        CullResults results;
        PrepareVisibleLightList(m_List, m_Active, results, nullptr, AABB());
        LoadLightVolumeMeshes();
    }
    ~LightScene()
    {
        // The list goes first, while the lights it was prepared from still exist.
        ReleaseVisibleLightList(m_List);
        // The meshes' buffers belong to this scene's device.
        for (Mesh* mesh : {GetLightVolumeIcosahedron(), GetLightVolumeIcosphere(), GetLightVolumePyramid()})
            if (mesh != nullptr)
                DestroyObjectImmediate(mesh, 0);
        // The registry must let go of the camera before the camera is destroyed, or it would keep
        // a dangling pointer.
        GetCameraRenderRegistry().SetCurrentCamera(nullptr);
        DestroyObjectImmediate(m_CameraObject, 0);
        // Read the shader out now: it is destroyed after the material, when the material can no
        // longer be asked for it.
        Shader* shader = m_Material->GetShader();
        DestroyObjectImmediate(m_Material, 0);
        DestroyObjectImmediate(shader, 0);
        SetScreenManager(nullptr);
    }

    void RenderLights()
    {
        RenderLoop& loop = *m_Camera->GetRenderLoop();
        RenderTexture* gbuffer[4] = {nullptr, nullptr, nullptr, nullptr};
        RenderDeferredLights(loop, m_Material, m_List, nullptr, gbuffer, Vector4f(1.0f, 1.0f, 0.0f, 0.0f),
                             m_Table, false);
    }

    // The same stencil marking and light draws with state objects made once.
    void PrepareDirect()
    {
        // DrawDirectly needs this to have run, because the state pointers start out null.
        GfxDevice& device = GetGfxDevice();
        // The two blend states differ just in the write mask: allColor has all four channel bits
        // (0xF), noColor keeps the mask it was initialised with.
        GfxBlendState noColor{};
        noColor.srcBlend = 1;
        GfxBlendState allColor = noColor;
        allColor.renderTargetWriteMask = 0xF;
        m_NoColor = device.CreateBlendState(noColor);
        m_AllColor = device.CreateBlendState(allColor);
        GfxRasterState cullOff{};
        GfxRasterState cullBack{};
        cullBack.cullMode = 2;
        m_CullOff = device.CreateRasterState(cullOff);
        m_CullBack = device.CreateRasterState(cullBack);
        GfxDepthState test{};
        test.depthFunc = 4;
        m_DepthTest = device.CreateDepthState(test);
        GfxStencilState mark{1, 0xFF, 0x10, 8, 0, 0, 5, 8, 0, 0, 5};
        // DrawDirectly passes the same 144 again when it sets this state.
        GfxStencilState light{1, 144, 0x10, 3, 1, 1, 1, 3, 1, 1, 1};
        GfxStencilState off{0, 0xFF, 0xFF, 8, 0, 0, 0, 8, 0, 0, 0};
        m_Mark = device.CreateStencilState(mark);
        m_Light = device.CreateStencilState(light);
        m_Off = device.CreateStencilState(off);
        m_Bindings.Bind(0, 0);
        m_Bindings.Bind(1, 2);
    }

    // Two mesh draws per light, so 128 for the 64 lights. The marking draw has to come before the
    // light draw of the same volume, which is stencil-tested.
    void DrawDirectly()
    {
        GfxDevice& device = GetGfxDevice();
        Material* defaultMaterial = Material::GetDefaultMaterial();
        Mesh& sphere = *GetLightVolumeIcosahedron();
        for (const SharedLightData& data : m_Data)
        {
            Matrix4x4f world;
            world.SetTranslate(data.m_WorldPosition);
            world.Scale(Vector3f(data.m_Range, data.m_Range, data.m_Range));
            // Without a default material the marking draw goes ahead under whichever pass was set
            // last.
            if (defaultMaterial != nullptr)
                defaultMaterial->SetPass(0, GlobalPassContext(), 0);
            device.SetBlendState(m_NoColor);
            device.SetRasterState(m_CullOff);
            device.SetDepthState(m_DepthTest);
            device.SetStencilState(m_Mark, 192);
            DrawMeshWithMatrix(m_Bindings, sphere, world, -1, 1);
            device.SetBlendState(m_AllColor);
            m_Material->SetPass(0, GlobalPassContext(), 0);
            device.SetStencilState(m_Light, 144);
            device.SetRasterState(m_CullBack);
            // The depth state has not changed since the marking draw; the repeated call is part of
            // the cost being timed.
            device.SetDepthState(m_DepthTest);
            DrawMeshWithMatrix(m_Bindings, sphere, world, -1, 1);
        }
        // The last light leaves m_Light set, so it is replaced once after the loop and the next
        // run does not start with it.
        device.SetStencilState(m_Off, 0);
    }

    // Declared before m_Scope, which takes its address: members are built in this order and
    // destroyed in reverse, so the device outlives the scope. Public because the benchmarks clear
    // and count its calls.
    RecordingGfxDevice device;

private:
    ScopedGfxDevice m_Scope{&device};
    Material* m_Material = nullptr;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    // m_Active points into this vector and m_List is prepared from m_Active, so all three stay
    // members for the scene's lifetime.
    std::vector<SharedLightData> m_Data;
    CulledLightSet m_Active;
    VisibleLightList m_List;
    LayerStencilTable m_Table;
    const DeviceBlendState* m_NoColor = nullptr;
    const DeviceBlendState* m_AllColor = nullptr;
    const DeviceRasterState* m_CullOff = nullptr;
    const DeviceRasterState* m_CullBack = nullptr;
    const DeviceDepthState* m_DepthTest = nullptr;
    const DeviceStencilState* m_Mark = nullptr;
    const DeviceStencilState* m_Light = nullptr;
    const DeviceStencilState* m_Off = nullptr;
    VertexChannelBindings m_Bindings;
};

void DeferredLightPass64PointLights(benchmark::State& state)
{
    LightScene scene;
    // The first run takes the one-time work; the second, after the calls are cleared, gives the
    // draw count of a settled run.
    scene.RenderLights();
    scene.device.ClearCalls();
    scene.RenderLights();
    const int draws = scene.device.Count("DrawBuffers");
    for (auto _ : state)
    {
        // Clearing each time keeps the recorded list from growing with the iteration count. It is
        // timed here and in the baseline alike.
        scene.device.ClearCalls();
        scene.RenderLights();
    }
    state.counters["draws"] = double(draws);
}
BENCHMARK(DeferredLightPass64PointLights)->Unit(benchmark::kMicrosecond);

void DirectLightDrawsBaseline(benchmark::State& state)
{
    LightScene scene;
    // State creation stays outside the timed loop.
    scene.PrepareDirect();
    scene.DrawDirectly();
    scene.device.ClearCalls();
    scene.DrawDirectly();
    const int draws = scene.device.Count("DrawBuffers");
    for (auto _ : state)
    {
        scene.device.ClearCalls();
        scene.DrawDirectly();
    }
    state.counters["draws"] = double(draws);
}
BENCHMARK(DirectLightDrawsBaseline)->Unit(benchmark::kMicrosecond);
} // namespace

// The classes the bench makes register themselves from their own units;
// naming them here links those units in.
void (*const kLinkedClasses[])() = {&Mesh::RegisterClass};

namespace
{
bool SetUpBenchmarks()
{
    // The reference keeps the table, and with it the linked class units, from being dropped as
    // unused.
    benchmark::DoNotOptimize(kLinkedClasses);
    StartBenchmarkObjectModelWithMessages();
    // Follows the object model's start; TearDownBenchmarks undoes this step.
    InitializeRenderBufferManager();
    return true;
}

void TearDownBenchmarks()
{
    CleanupRenderBufferManager();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
