// The demo scene built in code as its Data describes it (a ground, a main
// camera with far clip 300, the demos' kit font and materials among the
// resources, a canvas) with the demo scripts on it: ten frames, each built as
// before rendering, leave nothing in the log.

#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Testing/ScopedResourceTable.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/OrvexEngine/Renderer.h"
#include "scripts/TextKit/Demos/TextKitBenchmarkCounters.h"
#include "scripts/TextKit/Demos/TextKitDemoLabels.h"
#include "scripts/TextKit/Demos/TextKitDemoTexts.h"
#include "scripts/TextKit/Demos/TextKitRisingCounters.h"
#include "scripts/TextKit/Demos/TextKitViewCounters.h"
#include "scripts/TextKit/TextKitRebuildQueue.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/TextKit/TextKitStyles.h"
#include "scripts/TextKit/TextKitTextInfo.h"
#include "scripts/TextKit/tests/DemoFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using OrvexEngine::GameObject;
using zembla::Ref;
using zembla::String;

// Builds a small scene in code, runs it for ten frames and then checks that the demo scripts found
// their font and materials, laid out their texts and made the expected number of counters. SetUp
// replaces three pieces of global state before the world exists: the graphics device, the text
// settings and the resource table, because the scripts look these up as they wake. TearDown undoes
// this in an order that keeps the font, the materials and the device alive until the objects that
// use them are gone.
constexpr uint16_t kMainCameraTag = 5;

::Object* NativeOf(OrvexEngine::Object* object)
{
    // The resource table lists native objects, so the native pointer is taken out of the managed
    // wrapper.
    return ScriptingObjectGetCachedPtr(FromManagedObject(object));
}

class DemoSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        m_SavedSettings = text_kit::TextKitSettings::s_instance;
        // Cleared before the font is made, so that settings left by another test have no part in
        // this one.
        text_kit::TextKitSettings::s_instance = nullptr;
        std::vector<int32_t> codes = text_kit::testing::GridAlphanumerics();
        // With the low line a text's settings look for.
        for (char c : std::string(" .\n_"))
            codes.push_back(c);
        m_Font = text_kit::testing::MakeGridFont(text_kit::testing::GridFontOptions(codes));
        const char* const shader = R"(Shader "TextKit Demo Scene" {
    SubShader { Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";
        // Two materials from the same shader source, told apart by pointer. Each is built with a
        // shader of its own, which TearDown destroys along with it.
        for (int i = 0; i < 2; ++i)
            m_Materials.push_back(zembla::New<OrvexEngine::Material>(String::FromUtf8(shader).Get()));
        // The font's own material is also the one listed below as the demos' main material.
        m_Font->m_material = m_Materials[0];

        // The demos' resources.
        m_Resources = std::make_unique<ScopedResourceTable>();
        m_Resources->List(text_kit::kDemoFontResource, NativeOf(m_Font.Get()));
        m_Resources->List(text_kit::kDemoMaterialResource, NativeOf(m_Materials[0].Get()));
        m_Resources->List(text_kit::kDemoAltMaterialResource, NativeOf(m_Materials[1].Get()));

        // New texts take the demos' font from the settings, as in the Data.
        m_Settings = text_kit::testing::SettingsWithFont(m_Font);
        ASSERT_NE(nullptr, m_Settings);
        // In place before the world and its scripts exist. A text that wakes finds a font here, so
        // the scene can run without the messages about a missing one.
        text_kit::TextKitSettings::s_instance = m_Settings;
        m_World = std::make_unique<script_world::ScriptWorld>();
    }
    void TearDown() override
    {
        text_kit::TextKitRebuildQueue::FlushBeforeRender(nullptr);
        // The rising counters' counting objects are not removed with the world, so they are
        // destroyed while their counters can still be reached.
        text_kit::testing::DestroyRisingCounters();
        m_World.reset();
        m_Resources.reset();
        text_kit::TextKitSettings::s_instance = m_SavedSettings;
        OrvexEngine::Object::DestroyImmediate(m_Settings.Get());
        text_kit::testing::DestroyGridFont(m_Font);
        for (const Ref<OrvexEngine::Material>& material : m_Materials)
        {
            // The shader is fetched first, because it is reached through the material that the
            // next line destroys.
            Ref<OrvexEngine::Shader> made = material->get_shader();
            OrvexEngine::Object::DestroyImmediate(material.Get());
            OrvexEngine::Object::DestroyImmediate(made.Get());
        }
        // The device goes back last, after the materials and shaders made under it are destroyed.
        SetGfxDevice(m_PreviousDevice);
    }

    RecordingGfxDevice m_Device{kGfxRendererUnsupported};
    GfxDevice* m_PreviousDevice = nullptr;
    Ref<text_kit::TextKitSettings> m_SavedSettings;
    Ref<text_kit::TextKitSettings> m_Settings;
    Ref<text_kit::TextKitFontAsset> m_Font;
    std::vector<Ref<OrvexEngine::Material>> m_Materials;
    std::unique_ptr<ScopedResourceTable> m_Resources;
    std::unique_ptr<script_world::ScriptWorld> m_World;
};

TEST_F(DemoSceneTest, TheDemoSceneRunsTenFramesWithNothingLogged)
{
    // Declared first and without any Expect, so that it covers building the scene as well as the
    // frames.
    LogCapture log;
    m_World->NewObject("Ground");
    GameObject* cameraObject = m_World->NewObject("Main Camera");
    static_cast<::GameObject*>(cameraObject->GetCachedPtr())->SetTag(kMainCameraTag);
    OrvexEngine::Camera* camera = cameraObject->AddComponent<OrvexEngine::Camera>();
    camera->set_farClipPlane(300.0f);
    cameraObject->get_transform()->set_position(OrvexEngine::Vector3(0.0f, 20.0f, -120.0f));
    GameObject* canvas = m_World->NewObject("Canvas");
    canvas->AddComponent<OrvexEngine::RectTransform>();
    canvas->AddComponent<OrvexEngine::Canvas>();

    auto* corner = m_World->AddScript<text_kit::TextKitCornerLabel>(m_World->NewObject("Corner Label"));
    m_World->AddScript<text_kit::TextKitFrameRateCounter>(m_World->NewObject("Frame Rate"));
    GameObject* meterObject = m_World->NewObject("Rate Meter", canvas);
    // The rect is added before the script, so the meter wakes on an object that already has it.
    meterObject->AddComponent<OrvexEngine::RectTransform>();
    auto* meter = m_World->AddScript<text_kit::TextKitUIRateMeter>(meterObject);
    auto* uiCounter =
        m_World->AddScript<text_kit::TextKitCounterBenchmarkUI>(m_World->NewObject("Counter", canvas));
    auto* counter3D =
        m_World->AddScript<text_kit::TextKitCounterBenchmark3D>(m_World->NewObject("Counter 3D"));
    GameObject* sizedObject = m_World->NewObject("Sized", canvas);
    // Inactive while the script is added and its field is set. It wakes at SetActive(true) and
    // sees the kind 1, not the default.
    sizedObject->SetActive(false);
    m_World->AddScript<text_kit::TextKitSelfSizingLabel>(sizedObject)->m_textKind = 1;
    sizedObject->SetActive(true);
    GameObject* spawners = m_World->NewObject("Spawners");
    // Inactive for the same reason: both spawners must have their counts and type before they
    // wake.
    spawners->SetActive(false);
    m_World->AddScript<text_kit::TextKitLoadSpawner>(spawners)->m_objectCount = 20;
    auto* field = m_World->AddScript<text_kit::TextKitFieldSpawner>(spawners);
    field->m_spawnType = 2;
    field->m_count = 3;
    spawners->SetActive(true);

    for (int frame = 0; frame < 10; ++frame)
    {
        // One frame's order: the scripts run, then the canvases announce that they will render,
        // then the texts queued by either are rebuilt.
        m_World->Step();
        OrvexEngine::Canvas::SendWillRenderCanvases();
        text_kit::TextKitRebuildQueue::FlushBeforeRender(nullptr);
    }
    // The demos found their font and materials.
    EXPECT_EQ(m_Font.Get(), corner->m_text3D->get_font().Get());
    // The corner label draws on top through the mesh renderer it was given,
    // in that renderer's own copy of the demo material.
    Ref<OrvexEngine::Material> drawn = corner->m_text3D->get_commonMaterial();
    ASSERT_NE(nullptr, drawn);
    // The same shader but not necessarily the same material object: the text draws with a copy,
    // and the render queue below is read from that copy.
    EXPECT_EQ(m_Materials[0]->get_shader().Get(), drawn->get_shader().Get());
    EXPECT_EQ(4000, drawn->get_renderQueue());
    EXPECT_NE(nullptr, corner->m_text3D->get_gameObject()->GetComponent<OrvexEngine::MeshRenderer>());
    EXPECT_EQ(m_Materials[1].Get(), counter3D->m_altMaterial.Get());
    // The meter's text was given no font by the test, so this one came from the resources or the
    // settings.
    EXPECT_EQ(m_Font.Get(), meter->m_textUI->get_font().Get());
    // The corner label and the counters are laid out.
    EXPECT_EQ(static_cast<int32_t>(std::string(text_kit::kDemoCornerLabelText).size()),
              corner->m_text3D->get_layoutInfo()->characterCount);
    // The counters' texts change as they run, so only some laid-out characters are required, not a
    // number.
    EXPECT_GT(uiCounter->m_kitText->get_layoutInfo()->characterCount, 0);
    EXPECT_GT(counter3D->m_kitText->get_layoutInfo()->characterCount, 0);
    // The load spawner's 20 and the field spawner's 3.
    EXPECT_EQ(23u, text_kit::testing::AllOf<text_kit::TextKitRisingCounter>().size());
    // The renderers' own material copies are the scene's to free.
    for (text_kit::TextKit3D* text : text_kit::testing::AllOf<text_kit::TextKit3D>())
    {
        // Texts without a material are passed over, and so are the two shared materials, which
        // TearDown destroys. Destroying those here would free them twice.
        Ref<OrvexEngine::Material> material = text->get_commonMaterial();
        if (material != nullptr && material.Get() != m_Materials[0].Get() &&
            material.Get() != m_Materials[1].Get())
            OrvexEngine::Object::DestroyImmediate(material.Get());
    }
}
} // namespace
