// The player's whole run in this process on the sample Data folder: start-up,
// ten frames, then what the engine read from each file (the global managers,
// the PreloadData of both asset files, the first scene's objects found by
// name) against what the tool wrote, and shutdown. Any error or warning
// logged on the way fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Zembla/Class.h"
#include "Platform/Zembla/ClassBuilder.h"

#include "Classes/HeadlessPlayer.h"
#include "Runtime/Files/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Files/Loading/PreloadData.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Physics/Colliders/BoxCollider.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Tools/SampleData/EffectShaderData.h"
#include "Runtime/Text/Font/Font.h"
#include "Testing/LogCapture.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Tools/SampleData/SampleData.h"
#include "scripts/Sample/SampleSprites.h"
#include "Runtime/IMGUI/EventType.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/GUI/GUIEvent.h"
#include "managed/OrvexEngine/GUI.h"
#include "managed/OrvexEngine/GUIContent.h"
#include "managed/OrvexEngine/GUISkin.h"
#include "managed/OrvexEngine/GUIStyle.h"
#include "managed/OrvexEngine/GUIUtility.h"
#include "managed/OrvexEngine/TextMesh.h"

namespace player_test
{
// Each GUI pass: notes the skin it starts with, uses the controls that look
// their part styles up in the current skin, and, when told to, sets a skin
// of its own that must not reach the next behaviour's pass.
class SkinProbe : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(SkinProbe, OrvexEngine::MonoBehaviour)
public:
    void OnGUI()
    {
        using namespace OrvexEngine;
        zembla::Ref<GUISkin> skin = GUI::get_skin();
        Seen().push_back({skin.Get(), GUIStyle::op_Implicit(zembla::String::FromUtf8("button")).Get(),
                          skin.IsNull() ? nullptr : skin->get_buttonStyle().Get()});
        GUI::HorizontalScrollbar(Rect(0, 0, 100, 15), 10, 20, 0, 100, skin->get_horizontalScrollbarStyle());
        GUI::VerticalScrollbar(Rect(0, 20, 15, 100), 10, 20, 0, 100, skin->get_verticalScrollbarStyle());
        GUI::BeginScrollView(Rect(20, 20, 100, 100), Vector2(0, 0), Rect(0, 0, 300, 300), true, true,
                             skin->get_horizontalScrollbarStyle(), skin->get_verticalScrollbarStyle(),
                             skin->get_scrollViewStyle());
        GUI::EndScrollView(true);
        zembla::Ref<GUIContent> text = zembla::New<GUIContent>(zembla::String::FromUtf8("abc"));
        const int32_t id = GUIUtility::GetControlID(0, OrvexEngine::FocusType::Keyboard);
        skin->get_skinStyle05()->DrawCursor(Rect(0, 130, 100, 20), text, id, 1);
        skin->get_skinStyle05()->DrawWithTextSelection(Rect(0, 150, 100, 20), text, id, 0, 2);
        if (setsOwnSkin)
            GUI::set_skin(zembla::Ref<GUISkin>::FromObject(
                ScriptableObject::CreateInstanceFromType(zembla::Ref<zembla::Object>(TypeOf<GUISkin>()))
                    .AsObject()));
    }

    struct Pass
    {
        zembla::Object* skin;
        zembla::Object* styleByName;
        zembla::Object* skinButton;
    };
    static std::vector<Pass>& Seen()
    {
        static std::vector<Pass> s_Seen;
        return s_Seen;
    }
    bool setsOwnSkin;
};

void ZemblaDescribe(zembla::ClassBuilder<SkinProbe>& c)
{
    c.Name("", "PlayerTestSkinProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&SkinProbe::OnGUI>("OnGUI", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(SkinProbe);
} // namespace player_test

namespace
{
std::string SamplePath(size_t index)
{
    const SampleSceneObject& object = kSampleSceneObjects[index];
    return object.parentIndex < 0 ? std::string("/") + object.name
                                  : SamplePath(static_cast<size_t>(object.parentIndex)) + "/" + object.name;
}

void CheckGlobalManagers()
{
    for (int slot :
         {kPlayerSettingsSlot, kInputManagerSlot, kTagManagerSlot, kMonoManagerSlot, kGraphicsSettingsSlot,
          kTimeManagerSlot, kDelayedCallManagerSlot, kBuildSettingsSlot, kQualitySettingsSlot,
          kResourceManagerSlot, kRuntimeInitializeOnLoadManagerSlot, kPhysicsManagerSlot})
    {
        SCOPED_TRACE(GetGameManagerSlotClassName(slot));
        GameManager* manager = GetGameManagerPtrFromSlot(slot);
        ASSERT_NE(manager, nullptr);
        EXPECT_STREQ(GetObjectClassName(manager), GetGameManagerSlotClassName(slot));
    }

    const BuildSettings& buildSettings = GetBuildSettings();
    ASSERT_EQ(buildSettings.GetSceneCount(), 2);
    EXPECT_STREQ(buildSettings.GetScenes()[0].c_str(), kSkyScenePath);
    EXPECT_STREQ(buildSettings.GetLevelNames()[0].c_str(), "level0");
    EXPECT_STREQ(buildSettings.GetScenes()[kSampleSceneBuildIndex].c_str(), kSampleScenePath);
    EXPECT_STREQ(buildSettings.GetLevelNames()[kSampleSceneBuildIndex].c_str(), "level1");
    EXPECT_TRUE(buildSettings.usesOnMouseEvents);
    EXPECT_TRUE(buildSettings.hasShadows);

    std::vector<EngineString>& assemblies = GetMonoManager().GetAssemblyNames();
    ASSERT_EQ(assemblies.size(), std::size(kSampleAssemblyNames));
    for (size_t i = 0; i < assemblies.size(); ++i)
        EXPECT_STREQ(assemblies[i].c_str(), kSampleAssemblyNames[i]);

    EXPECT_EQ(GetInputManager().GetAxes().size(), 18u);
    EXPECT_EQ(GetTimeManager().GetFixedDeltaTime(), 0.02f);
    EXPECT_EQ(GetTimeManager().GetTimeScale(), 1.0f);

    // The physics kit started with the engine and the fixed steps ran it.
    ASSERT_NE(GetPhysicsScene(), nullptr);
    EXPECT_GT(GetPhysicsManager().GetTotalSimulationTime(), 0.0);
    EXPECT_EQ(GetPhysicsManager().GetSolverIterationCount(), 6);

    // The shaders found by name through the script mapper, the reflection
    // probes' filters and the line kit's own shader among them, loaded from
    // the managers' assets file.
    for (const char* name :
         {"UI/Default", "Hidden/CubeCopy", "Hidden/CubeBlur", "Hidden/CubeBlend", "Lines/VertexColors"})
    {
        SCOPED_TRACE(name);
        Shader* shader = GetScriptMapper().FindShader(name);
        ASSERT_NE(shader, nullptr);
        EXPECT_STREQ(shader->GetName(), name);
    }
    // The camera image effects' shaders, found by name the same way.
    for (const auto& entry : EffectShaderNamesAndPasses())
    {
        SCOPED_TRACE(entry.first);
        Shader* shader = GetScriptMapper().FindShader(entry.first.c_str());
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(std::string(shader->GetName()), entry.first);
    }
}

// The built-in dynamic font loads with its texture and rasterises through the device.
void CheckBuiltinFont()
{
    Object* object = GetBuiltinResourceManager().GetResource(TextRendering::Font::kClassID, kBuiltinFontName);
    ASSERT_NE(object, nullptr);
    auto& font = static_cast<TextRenderingPrivate::Font&>(*object);
    EXPECT_TRUE(font.IsDynamic());
    EXPECT_EQ(font.GetFontSize(), kBuiltinFontSize);
    ASSERT_EQ(font.GetFontNames().size(), 2u);
    EXPECT_EQ(font.GetFontNames()[0], EngineString("DejaVu Sans"));
    EXPECT_EQ(font.GetFontNames()[1], EngineString("Arial"));
    const uint16_t text[] = {'O', 'r', 'v', 'e', 'x'};
    ASSERT_TRUE(font.RequestCharactersInTexture(text, 5, 0, 0, nullptr, 1.0f));
    EXPECT_GT(font.GetCharacterWidth('O', 0, 0), 0.0f);
    EXPECT_NE(font.GetTexture(), 0);
}

// The GUI's default skin loads from the built-ins with the built-in font, and
// its table answers every slot's name with the slot's style.
void CheckDefaultSkin()
{
    zembla::Ref<OrvexEngine::GUISkin> skin = OrvexEngine::GUIUtility::GetDefaultSkin();
    ASSERT_FALSE(skin.IsNull());
    EXPECT_EQ(std::string(kDefaultSkinName), zembla::Ref<zembla::String>(skin->get_name())->ToUtf8());
    ASSERT_FALSE(skin->get_font().IsNull());
    EXPECT_EQ(GetBuiltinResourceManager()
                  .GetResource(TextRendering::Font::kClassID, kBuiltinFontName)
                  ->GetInstanceID(),
              skin->get_font()->GetInstanceID());
    for (int32_t i = 0; i < OrvexEngine::GUISkin::kBuiltinStyleCount; ++i)
    {
        SCOPED_TRACE(OrvexEngine::GUISkin::SlotName(i));
        zembla::Ref<OrvexEngine::GUIStyle> style = skin->GetSlot(i);
        ASSERT_FALSE(style.IsNull());
        EXPECT_EQ(style.Get(),
                  skin->FindStyle(zembla::String::FromUtf8(OrvexEngine::GUISkin::SlotName(i))).Get());
        EXPECT_EQ(OrvexEngine::GUISkin::SlotName(i), style->get_name()->ToUtf8());
    }
}

// Every behaviour's GUI pass begins with the built-in skin current, also
// after an earlier behaviour set another one.
void CheckGUIPassesBeginWithTheDefaultSkin()
{
    using player_test::SkinProbe;
    GameObject& gameObject = CreateGameObject("GUI probes", "Transform", nullptr);
    for (bool setsOwnSkin : {true, false})
    {
        auto* behaviour = static_cast<::MonoBehaviour*>(
            ProduceObject(::MonoBehaviour::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        behaviour->Reset();
        gameObject.AttachComponent(*behaviour);
        behaviour->SetScriptFromClass(zembla::ClassOf<SkinProbe>(), nullptr);
        behaviour->AwakeAfterLoad(4);
        reinterpret_cast<SkinProbe*>(behaviour->GetInstance())->setsOwnSkin = setsOwnSkin;
    }
    SkinProbe::Seen().clear();
    GUIEvent event(0);
    event.m_Type = kEventRepaint;
    GetGUIManagerPtr()->DoGUIEvent(event, false);
    zembla::Ref<OrvexEngine::GUISkin> skin = OrvexEngine::GUIUtility::GetDefaultSkin();
    // A layout pass and a repaint pass for each of the two.
    ASSERT_EQ(4u, SkinProbe::Seen().size());
    for (const SkinProbe::Pass& pass : SkinProbe::Seen())
    {
        EXPECT_EQ(static_cast<zembla::Object*>(skin.Get()), pass.skin);
        EXPECT_EQ(pass.skinButton, pass.styleByName);
    }
    DestroyObjectImmediate(&gameObject, 0);
}

// The canvas UI's image is open in the player: a stored canvas-UI script
// asset finds its class again when read (as a scene's components find their
// scripts), and a behaviour bound to it comes alive with its script.
void CheckCanvasUIScriptsResolve()
{
    for (const char* className : {"Image", "Button", "CanvasScaler", "GraphicRaycaster"})
    {
        SCOPED_TRACE(className);
        auto& script = static_cast<MonoScript&>(
            *ProduceObject(MonoScript::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        script.Reset();
        script.Init(EngineString(), className, "OrvexEngine.UI", "OrvexEngine.UI.dll", false);
        script.AfterReadFromFile();
        ASSERT_NE(script.GetScriptClass(), nullptr);
        EXPECT_EQ(script.GetScriptClass(), zembla::FindClassInAnyImage("OrvexEngine.UI", className));
        DestroyObjectImmediate(&script, 0);
    }
    for (const char* className : {"EventSystem", "StandaloneInputModule"})
    {
        SCOPED_TRACE(className);
        auto& script = static_cast<MonoScript&>(
            *ProduceObject(MonoScript::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        script.Reset();
        script.Init(EngineString(), className, "OrvexEngine.EventSystems", "OrvexEngine.UI.dll", false);
        script.AfterReadFromFile();
        EXPECT_NE(script.GetScriptClass(), nullptr);
        DestroyObjectImmediate(&script, 0);
    }
    const std::vector<EngineString>& assemblies = GetMonoManager().GetAssemblyNames();
    EXPECT_NE(std::find(assemblies.begin(), assemblies.end(), EngineString("OrvexEngine.UI.dll")),
              assemblies.end());
}

void CheckPreloadData(const char* path)
{
    SCOPED_TRACE(path);
    IPersistentManager* persistentManager = GetPersistentManagerInterface();
    ASSERT_NE(persistentManager, nullptr);
    Object* object = DereferenceInstanceID(persistentManager->InstanceIDFromPathAndLocalID(path, 1));
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->GetClassID(), PreloadData::kClassID);
    EXPECT_EQ(static_cast<PreloadData*>(object)->GetAssets().size(), 0u);
}

void CheckFirstScene()
{
    for (size_t i = 0; i < kSampleSceneObjectCount; ++i)
    {
        const SampleSceneObject& expected = kSampleSceneObjects[i];
        SCOPED_TRACE(SamplePath(i));
        Transform* transform = FindGameObjectByPath(SamplePath(i).c_str());
        ASSERT_NE(transform, nullptr);
        EXPECT_STREQ(transform->GetGameObject().GetName(), expected.name);
        const Vector3f& position = transform->GetLocalPosition();
        const Vector3f& scale = transform->GetLocalScale();
        // The root carries the sample behaviour, which drifts it along its x
        // axis every frame; its children keep their places under it.
        if (expected.parentIndex < 0)
            EXPECT_GT(position.x, expected.localPosition[0]);
        else
            EXPECT_EQ(position.x, expected.localPosition[0]);
        EXPECT_EQ(position.y, expected.localPosition[1]);
        EXPECT_EQ(position.z, expected.localPosition[2]);
        EXPECT_EQ(scale.x, expected.localScale[0]);
        EXPECT_EQ(scale.y, expected.localScale[1]);
        EXPECT_EQ(scale.z, expected.localScale[2]);
        Transform* parent = transform->GetParent();
        if (expected.parentIndex < 0)
            EXPECT_EQ(parent, nullptr);
        else
        {
            ASSERT_NE(parent, nullptr);
            EXPECT_STREQ(parent->GetGameObject().GetName(), kSampleSceneObjects[expected.parentIndex].name);
        }
    }
}

// The sample script made the sprite objects kit sprites: each shows its own
// four-vertex mesh, and the checker's box collider entry gave it a box of the
// sprite's size and the entry's depth; the other has no collider.
void CheckKitSprites()
{
    for (const SampleSprite& sprite : kSampleSprites)
    {
        SCOPED_TRACE(sprite.objectName);
        Transform* transform = FindGameObjectByPath((std::string("/") + sprite.objectName).c_str());
        ASSERT_NE(transform, nullptr);
        GameObject& object = transform->GetGameObject();
        auto* filter = static_cast<MeshFilter*>(object.FindComponentByExactClassID(MeshFilter::kClassID));
        ASSERT_NE(filter, nullptr);
        ASSERT_NE(filter->GetMesh(), nullptr);
        EXPECT_EQ(4u, filter->GetMesh()->GetVertexCount());
        auto* box = static_cast<BoxCollider*>(object.FindComponentByExactClassID(BoxCollider::kClassID));
        if (!sprite.boxCollider)
        {
            EXPECT_EQ(box, nullptr);
            continue;
        }
        ASSERT_NE(box, nullptr);
        const float side = 2.0f * kSampleSpriteHalfSize;
        EXPECT_FLOAT_EQ(side, box->GetSize().x);
        EXPECT_FLOAT_EQ(side, box->GetSize().y);
        EXPECT_FLOAT_EQ(2.0f * kSampleSpriteColliderHalfDepth, box->GetSize().z);
        EXPECT_FLOAT_EQ(0.0f, box->GetCenter().x);
    }
}

// The renderer classes are in the player: the mesh filter and mesh renderer
// can be made (scenes and scripts add them), the renderer base is abstract.
void CheckRendererClassesLinked()
{
    for (const char* name : {"MeshFilter", "MeshRenderer"})
    {
        SCOPED_TRACE(name);
        const ClassInfo* info = FindClassInfo(StringToClassID(name));
        ASSERT_NE(info, nullptr);
        EXPECT_NE(info->factory, nullptr);
    }
    const ClassInfo* renderer = FindClassInfo(StringToClassID("Renderer"));
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(renderer->isAbstract);
}

TEST(PlayerOnSampleData, StartsRunsTenFramesOnWhatTheDataHoldsAndShutsDown)
{
    static const char* argv[] = {"orvex-player"};
    HeadlessPlayerStartRuntime(1, argv);
    InstallTestLogListener();
    {
        LogCapture log;
        // The sample scene, which this test reads back, after the sky view.
        SetPlayerFirstSceneIndex(kSampleSceneBuildIndex);
        HeadlessPlayerStartEngine(std::filesystem::path(ORVEX_SAMPLE_DATA_DIR).parent_path().string());
        EXPECT_EQ(HeadlessPlayerRunFrames(10, false), 10);
        CheckGlobalManagers();
        CheckRendererClassesLinked();
        CheckPreloadData("globalgamemanagers.assets");
        CheckPreloadData("sharedassets1.assets");
        CheckFirstScene();
        CheckKitSprites();
        CheckBuiltinFont();
        CheckDefaultSkin();
        CheckGUIPassesBeginWithTheDefaultSkin();
        CheckCanvasUIScriptsResolve();
        // The realtime GI module started with the engine: its manager is
        // published and the player loop runs its frame.
        EXPECT_NE(GetIEnlighten(), nullptr);
        EXPECT_NE(GetPlayerLoopHooks().GIUpdate, nullptr);
        // A quit request (scripts make it through the input manager) ends the run after the next frame.
        GetInputManager().SetShouldQuit(true);
        EXPECT_EQ(HeadlessPlayerRunFrames(5, false), 1);
        HeadlessPlayerShutdown();
        // The engine's clean-up took the GI module back.
        EXPECT_EQ(GetIEnlighten(), nullptr);
        EXPECT_EQ(GetPlayerLoopHooks().GIUpdate, nullptr);
        // Nothing may be reported: every class and method the engine looks
        // up is there, and the sample Data carries the built-in resources
        // (the error shader among them).
    }
    RemoveTestLogListener();
}
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
