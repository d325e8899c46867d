// GUIStyle::Draw of a label whose text is already laid out: the cached text
// generator looked up, the content placed, and the text drawn through the
// text clip material on the recording device (its call list emptied every
// 256 draws). Reported per label drawn.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/IMGUI/EventType.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/Style/GUIStyleDrawing.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Text/Font/Font.h"
#include "Runtime/Text/Layout/GUIStyleText.h"
#include "Runtime/Text/Layout/TextMeshGenerator.h"
#include "Runtime/Text/TextMesh/GUIStyleDeviceDrawing.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Text/bench/BenchFont.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"

namespace
{
using Font = TextRenderingPrivate::Font;

// Holds all that a label draw needs, set up once so that the timed loop contains only Draw. The
// destructor body undoes the set-up while the members, the device among them, still exist.
struct LabelFixture
{
    LabelFixture()
    {
        // The order fixes the indices used below: element 0 is the plain texture variant, element
        // 1 the text variant.
        for (bool text : {false, true})
        {
            shaders.push_back(
                ProduceShaderFromRecord(WriteShaderRecord(MakeGUITextureClipShaderFixture(1, text))));
            materials.push_back(Material::CreateMaterial(*shaders.back(), 0));
        }
        // With materials given, the drawing does not look for the built-in shaders.
        SetGUIClipMaterials(materials[0], materials[1]);
        InitGUIStates();
        InstallGUIStyleTextHooks();
        InstallGUIStyleDeviceDrawing();
        style.m_Font = PPtr<Object>(font->GetInstanceID());
        style.m_States[GUIStyle::kNormal].m_TextColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        content.m_Text = UTF16String("Score: 12345");
        state = &GetGUIState(0);
        state->GetEvent().m_Type = kEventRepaint;
        // The clip state is opened once and stays open across the iterations; the destructor
        // clears it.
        state->m_ClipState.BeginOnGUI(state->GetEvent());
    }
    ~LabelFixture()
    {
        // The clip state belongs to the GUI state, so it is cleared before CleanupGUIStates.
        state->m_ClipState.Clear();
        RemoveGUIStyleDeviceDrawing();
        RemoveGUIStyleTextHooks();
        CleanupGUIStates();
        // The drawing lets go of the two materials before they are destroyed below.
        SetGUIClipMaterials(nullptr, nullptr);
        ClearTextMeshGeneratorCache();
        // Materials go before the shaders they were created from.
        for (Material* material : materials)
            DestroyObjectImmediate(material, 0);
        for (Shader* shader : shaders)
            DestroyObjectImmediate(shader, 0);
    }

    // Members are built in this order and destroyed in reverse, so the recording device is current
    // before the font and its texture are made and outlives them.
    RecordingGfxDevice device;
    ScopedGfxDevice scope{&device};
    BenchFont owned{ReadBenchFontFile(ORVEX_DEJAVU_SANS), 16};
    ::Texture2D* texture = owned.texture;
    Font* font = owned.font;
    std::vector<Shader*> shaders;
    std::vector<Material*> materials;
    GUIStyle style;
    GUIContentData content;
    GUIState* state = nullptr;
};

void BM_GUIStyleDrawCachedLabel(benchmark::State& bench)
{
    LabelFixture fixture;
    const Rectf position(10.0f, 10.0f, 200.0f, 20.0f);
    // The first draw fills the text generator cache. Its calls are dropped, so the counts below
    // come from the second draw, which finds the layout ready.
    fixture.style.Draw(*fixture.state, position, fixture.content, false, false, false, false);
    fixture.device.ClearCalls();
    fixture.style.Draw(*fixture.state, position, fixture.content, false, false, false, false);
    const double callsPerDraw = static_cast<double>(fixture.device.Calls().size());
    double meshDraws = 0.0;
    for (const RecordingGfxDevice::Call& call : fixture.device.Calls())
        meshDraws += call.name == "DrawBuffers" ? 1.0 : 0.0;
    int sinceClear = 0;
    for (auto _ : bench)
    {
        fixture.style.Draw(*fixture.state, position, fixture.content, false, false, false, false);
        // The device records every call, so the list would grow with the iteration count. Clearing
        // it every 256 draws bounds the memory and spreads the cost of clearing thinly over the
        // draws.
        if (++sinceClear == 256)
        {
            fixture.device.ClearCalls();
            sinceClear = 0;
        }
    }
    // One iteration draws one label, so items per second are labels per second. The two counters
    // come from the single draw measured before the loop.
    bench.SetItemsProcessed(bench.iterations());
    bench.counters["device_calls_per_draw"] = callsPerDraw;
    bench.counters["mesh_draws_per_draw"] = meshDraws;
}
BENCHMARK(BM_GUIStyleDrawCachedLabel);

bool SetUp()
{
    StartBenchmarkObjectModel();
    RunClassInitCallbacks();
    return true;
}
void TearDown()
{
    RunClassCleanupCallbacks();
}
ORVEX_BENCHMARK_SETUP(&SetUp, &TearDown);
} // namespace
