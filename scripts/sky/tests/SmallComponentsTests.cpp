/*
 * Tests the small scene components one by one in a fresh script world behind a fixed 751 x 500
 * screen. Components whose method is under test are mostly disabled and called directly, while
 * those that work per frame stay enabled and are driven by World().Step. Results are read from the
 * objects touched and from captured log messages, so a LogCapture is opened just before the action
 * that is to be counted. The tests of the editor tools switch the world's editor and playing flags
 * for each case and put them back before the next.
 */
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/PlayerPrefs.h"
#include "managed/OrvexEngine/Renderer.h"
#include "scripts/SpriteKit/Sprite.h"
#include "scripts/SpriteKit/TextMesh.h"
#include "scripts/sky/FadeTweenEffect.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SceneUtilities.h"
#include "scripts/sky/SetupTools.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SmallSceneComponents.h"
#include "scripts/sky/tests/SkyTestScene.h"

#include <cmath>
#include <string>

namespace
{
using OrvexEngine::Color;
using OrvexEngine::Quaternion;
using OrvexEngine::Vector3;
using zembla::Ref;
using zembla::String;

// The scripts keep their messages as UTF-16, while the log capture and the names are compared as
// UTF-8.
std::string Utf8(std::u16string_view text)
{
    return String::FromUtf16(text)->ToUtf8();
}

// The angle about y of a rotation, in degrees.
float YawOf(const Quaternion& q)
{
    // A turn by angle a about y alone has q.y = sin(a/2) and q.w = cos(a/2), so twice the
    // arctangent gives a back: for 90 degrees both are 0.707, the arctangent is 45 and the result
    // 90. With a turn about x or z mixed in, the result is no longer the yaw.
    return 2.0f * std::atan2(q.y, q.w) * 180.0f / 3.14159265f;
}

class SmallComponentsTest : public sky_test::SkyWorldTest
{
protected:
    // The screen is installed before the world is built and removed after the world is gone, so
    // objects of the world have it for their whole life. The odd width matters to the marker test,
    // where half of 751 is not a whole pixel.
    void SetUp() override
    {
        SetScreenManager(new FixedScreen(751, 500));
        SkyWorldTest::SetUp();
    }
    void TearDown() override
    {
        // Key state lives outside the world, so it is released here in case a test ended while the
        // key was still held.
        GetInputManager().SetKeyState('r', false);
        SkyWorldTest::TearDown();
        SetScreenManager(nullptr);
    }

    // Adds the component on an object of its own and disables it before the next step, so that
    // stepping the world does not run its per-frame work beside the test's direct call.
    template <class T> T* Disabled(const char* name, OrvexEngine::GameObject* parent = nullptr)
    {
        T* component = World().AddScript<T>(World().NewObject(name, parent));
        component->set_enabled(false);
        return component;
    }
};
} // namespace

// The factor is the time since the world began times the blend rate, limited to 1: 10 s x 0.05 =
// 0.5, 30 s x 0.05 = 1.5 and so 1, 50 s x 0.01 = 0.5. The yaw checked is 90 degrees times that
// factor, measured from the leader: 45 at 10 s, and 90 at 30 s, where the follower stays as it
// was.
TEST_F(SmallComponentsTest, TheBlenderPullsTheFollowerLessTheLaterItIs)
{
    struct Case
    {
        double seconds;
        bool slow;
        float factor;
    };
    // Leader at 0 degrees, follower at 90: the result lies at (1 - factor) x 90.
    for (const Case& c : {Case{10.0, false, 0.5f}, Case{30.0, false, 1.0f}, Case{50.0, true, 0.5f}})
    {
        SCOPED_TRACE(c.seconds);
        auto* blender = Disabled<app_scripts::RotationBlender>("Blender");
        blender->leader = World().NewObject("Leader")->get_transform();
        blender->follower = World().NewObject("Follower")->get_transform();
        blender->slowBlend = c.slow;
        // The cases share one world and its clock, so each steps only the remainder, 20 s for the
        // second. The times in the table must therefore ascend.
        World().StepSeconds(c.seconds - OrvexEngine::Time::get_time());
        // Worked out from the clock as it really stands after the step, which may miss the table's
        // time by a little; the table's rounded factor is checked separately below with a wider
        // tolerance.
        const float factor = OrvexEngine::Time::get_time() * (c.slow ? 0.01f : 0.05f);
        // Set after the step and right before the blend, so the blend starts from exactly 90
        // degrees. The leader keeps the rotation it was created with.
        blender->follower->set_rotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));
        blender->BlendStep();
        EXPECT_EQ(c.slow ? 0.01f : 0.05f, blender->blendRate);
        EXPECT_NEAR(90.0f * std::fmin(factor, 1.0f), YawOf(blender->follower->get_rotation()), 0.05f);
        EXPECT_NEAR(c.factor, std::fmin(factor, 1.0f), 0.01f);
        OrvexEngine::Object::DestroyImmediate(blender->get_gameObject());
    }
}

TEST_F(SmallComponentsTest, TheLayoutHelperTintsCollapsesAndPlacesTheMarker)
{
    // The helper is handed no reference to this holder; SetTint has to find the colour through the
    // instance the holder publishes.
    auto* holder = World().AddScript<app_scripts::TintColourHolder>(World().NewObject("Tint"));
    holder->tintColour = Color(0.2f, 0.4f, 0.6f, 0.8f);
    auto* helper = Disabled<app_scripts::ScreenLayoutHelper>("Helper");
    OrvexEngine::GameObject* spriteObject = World().NewObject("Sprite");
    spriteObject->AddComponent<OrvexEngine::MeshRenderer>();
    helper->tintSprite = World().AddScript<sprite_kit::zorpSprite>(spriteObject);
    World().Step();
    // Mode 1 gives white and the other modes the holder's colour. Coming back to 1 at the end
    // shows that white is really written over a tint, which the first pass could not show if the
    // sprite started out white.
    for (int mode : {1, 0, 2, 1})
    {
        helper->SetTint(mode);
        const Color tint = helper->tintSprite->get_TintColor();
        const Color expected = mode == 1 ? Color(1.0f, 1.0f, 1.0f, 1.0f) : holder->tintColour;
        // Exact comparison is right here, as the colour is expected to be passed on unchanged,
        // alpha included.
        EXPECT_TRUE(tint.r == expected.r && tint.g == expected.g && tint.b == expected.b &&
                    tint.a == expected.a)
            << "mode " << mode;
    }

    OrvexEngine::Transform* parts[3];
    const char* names[3] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i)
        parts[i] = World().NewObject(names[i])->get_transform();
    helper->hiddenPartA = parts[0];
    helper->hiddenPartB = parts[1];
    helper->hiddenPartC = parts[2];
    helper->CollapseParts();
    // A new transform has a scale of 1 on each axis, so the sum falls from 3 to 0 when the part is
    // collapsed.
    for (OrvexEngine::Transform* part : parts)
        EXPECT_EQ(0.0f, part->get_localScale().x + part->get_localScale().y + part->get_localScale().z);

    // A camera 751 pixels wide: the screen x is 375, not 375.5.
    auto* controller = Disabled<app_scripts::SceneController>("Controller");
    Ref<OrvexEngine::Camera> camera = World().NewObject("Eye")->AddComponent<OrvexEngine::Camera>();
    // The pixel numbers below hold for this width alone, so a different width stops the test here
    // rather than failing further down with confusing positions.
    ASSERT_EQ(751, camera->get_pixelWidth());
    controller->touchCamera = camera;
    helper->bottomMarker = World().NewObject("Marker")->get_transform();
    helper->PlaceAtBottomCentre();
    const Vector3 placed = helper->bottomMarker->get_position();
    // Screen y 0 is the bottom edge and 8.5 the distance in front of the camera. The camera stands
    // unrotated at the origin, so that distance is also the marker's world z.
    const Vector3 expected = camera->ScreenToWorldPoint(Vector3(375.0f, 0.0f, 8.5f));
    EXPECT_EQ(expected.x, placed.x);
    EXPECT_EQ(expected.y, placed.y);
    EXPECT_NEAR(8.5f, placed.z, 1e-4f);
    // Guards the exact check of x above: if half a pixel made no difference in world x, that check
    // could not tell whole-number halving (751 / 2 = 375) from 375.5.
    EXPECT_NE(camera->ScreenToWorldPoint(Vector3(375.5f, 0.0f, 8.5f)).x, placed.x);
}

TEST_F(SmallComponentsTest, TheTextFixerSearchesOncePerRequest)
{
    sky_test::RowText* first = sky_test::NewKitText(World(), "First");
    sky_test::RowText* second = sky_test::NewKitText(World(), "Second");
    auto* fixer = World().AddScript<app_scripts::TextLayoutFixer>(World().NewObject("Fixer"));
    // Lets the scripts have their first frame before the capture opens, so that the counts cover
    // the requests made below.
    World().Step();
    LogCapture log;
    const std::string prefix = Utf8(app_scripts::kTextFixLogPrefix);
    fixer->fixPending = true;
    // One step serves the request: the flag is taken back, and the two texts give one message
    // apiece, made of the prefix and the object's name.
    World().Step();
    EXPECT_FALSE(fixer->fixPending);
    EXPECT_EQ(2, log.Count(prefix.c_str()));
    EXPECT_EQ(1, log.Count((prefix + "First").c_str()));
    EXPECT_EQ(1, first->get_alignment());
    EXPECT_EQ(1, second->get_alignment());
    // Two more frames without a request leave the count at 2, so the search does not run per
    // frame.
    World().Step(2);
    EXPECT_EQ(2, log.Count(prefix.c_str())) << "nothing more without a new request";

    // Removes the texts but not their canvases. The count is a running total since the capture
    // opened, so the next request must leave it at 2, not bring it to 0.
    OrvexEngine::Object::DestroyImmediate(first->get_gameObject());
    OrvexEngine::Object::DestroyImmediate(second->get_gameObject());
    fixer->fixPending = true;
    World().Step();
    EXPECT_EQ(2, log.Count(prefix.c_str())) << "a scene without kit texts logs nothing";
}

TEST_F(SmallComponentsTest, TheSpawnProbeMakesOneCloneAndDestroysIt)
{
    OrvexEngine::GameObject* prefab = World().NewObject("Prefab");
    auto* probe = Disabled<app_scripts::SpawnTimingProbe>("Probe");
    probe->prefab = prefab;
    probe->spawnPoint = World().NewObject("Spawn")->get_transform();
    LogCapture log;
    // Called directly on the disabled probe, so exactly one measurement is made and one message
    // expected.
    probe->MeasureSpawn();
    EXPECT_EQ(1, log.Count(Utf8(app_scripts::kSpawnTimingMessage).c_str()));
    // Destruction takes effect at the end of a frame, so a step must pass before the scene is
    // searched for the clone.
    World().Step();
    // The search returns an array typed by its base class. It is taken back to a plain managed
    // object first and then viewed as an array of game objects.
    const auto objects =
        Ref<zembla::Array<Ref<OrvexEngine::GameObject>>>::FromObject(reinterpret_cast<zembla::Object*>(
            OrvexEngine::Object::FindSceneObjectsOfType(OrvexEngine::TypeOf<OrvexEngine::GameObject>())));
    int clones = 0;
    // The engine names a copy after its source with "(Clone)" added, so the prefab itself, still
    // in the scene, is not counted.
    for (const Ref<OrvexEngine::GameObject>& object : *objects)
        clones += object->get_name()->ToUtf8() == "Prefab(Clone)" ? 1 : 0;
    EXPECT_EQ(0, clones) << "the clone is gone at the frame's end";
}

// The four combinations of the two flags are covered, and the tools may act in just one: in the
// editor and not playing. In the other three the names, the log and the tools themselves must stay
// untouched.
TEST_F(SmallComponentsTest, TheEditorToolsActOnlyInEditMode)
{
    struct Case
    {
        bool editor;
        bool playing;
        bool acts;
    };
    for (const Case& c : {Case{false, true, false}, Case{true, true, false}, Case{false, false, false},
                          Case{true, false, true}})
    {
        SCOPED_TRACE(std::string(c.editor ? "editor" : "player") + (c.playing ? ", playing" : ", editing"));
        World().SetEditor(c.editor);
        World().SetPlaying(c.playing);
        // Everything a case makes hangs under this root, so destroying it at the end leaves
        // nothing for the next case to find.
        OrvexEngine::GameObject* root = World().NewObject("Root");
        auto* namer = World().AddScript<app_scripts::TextObjectNamer>(root);
        namer->set_enabled(false);
        auto* probe = World().AddScript<app_scripts::TextScanProbe>(root);
        probe->set_enabled(false);
        OrvexEngine::GameObject* meshObject = World().NewObject("Mesh", root);
        auto* mesh = World().AddScript<sprite_kit::zorpTextMesh>(meshObject);
        // The empty text is the edge case of the naming: the new name is the prefix and nothing
        // after it, while the kit text gives the prefix followed by "Vega".
        mesh->set_Text(String::FromUtf8(""));
        OrvexEngine::GameObject* textObject = World().NewObject("Kit", root);
        auto* text = World().AddScript<sky_test::RowText>(textObject);
        text->set_text(String::FromUtf8("Vega"));

        LogCapture log;
        namer->NameTextObjects();
        probe->ScanTexts();
        const std::string prefix = Utf8(app_scripts::kTextObjectNamePrefix);
        EXPECT_EQ(c.acts ? prefix : "Mesh", meshObject->get_name()->ToUtf8())
            << "an empty text gives the prefix";
        EXPECT_EQ(c.acts ? prefix + "Vega" : "Kit", textObject->get_name()->ToUtf8());
        // Two tools ran, so the shared completion message is expected twice.
        EXPECT_EQ(c.acts ? 2 : 0, log.Count(Utf8(app_scripts::kEditorHelperDoneMessage).c_str()));
        // No frame passes between the calls and this check, so a tool that has acted must remove
        // its component at once, not at the frame's end.
        EXPECT_EQ(c.acts, root->GetComponent<app_scripts::TextObjectNamer>() == nullptr);
        EXPECT_EQ(c.acts, root->GetComponent<app_scripts::TextScanProbe>() == nullptr);
        // The flags stay with the world across cases, so they go back to a playing build before
        // the objects are destroyed and the next case begins.
        World().SetPlaying(true);
        World().SetEditor(false);
        OrvexEngine::Object::DestroyImmediate(root);
    }
}

TEST_F(SmallComponentsTest, TheFadeListCollectorFillsTheListsWithExactlyThePlainRenderers)
{
    // Root (effect) > Sprite, Mesh, Text, Plain, Group (effect) > Deep: the
    // text sits on its own object, or on the sprite's.
    struct Case
    {
        bool editor;
        bool playing;
        bool textOnSprite;
    };
    // The first two cases act and differ in where the text sits; the other two each break one
    // condition, no editor or playing.
    for (const Case& c : {Case{true, false, false}, Case{true, false, true}, Case{false, false, false},
                          Case{true, true, false}})
    {
        SCOPED_TRACE(std::string(c.editor ? "editor" : "player") + (c.playing ? ", playing" : ", editing") +
                     (c.textOnSprite ? ", text on the sprite" : ""));
        World().SetEditor(c.editor);
        World().SetPlaying(c.playing);
        OrvexEngine::GameObject* root = World().NewObject("Root");
        auto* effect = World().AddScript<app_scripts::FadeTweenEffect>(root);
        auto* collector = World().AddScript<app_scripts::FadeListCollector>(root);
        collector->set_enabled(false);
        // Gives an object a mesh renderer, so that the sprite and text objects are candidates for
        // the plain list too and have to be left out because of the component they carry.
        auto withRenderer = [&](const char* name, OrvexEngine::GameObject* parent)
        {
            OrvexEngine::GameObject* object = World().NewObject(name, parent);
            object->AddComponent<OrvexEngine::MeshRenderer>();
            return object;
        };
        OrvexEngine::GameObject* spriteObject = withRenderer("Sprite", root);
        auto* sprite = World().AddScript<sprite_kit::zorpSprite>(spriteObject);
        auto* mesh = World().AddScript<sprite_kit::zorpTextMesh>(withRenderer("Mesh", root));
        // With the text on the sprite's object no "Text" object exists, and that one object must
        // be listed both as a sprite and as a text.
        auto* text =
            World().AddScript<sky_test::RowText>(c.textOnSprite ? spriteObject : withRenderer("Text", root));
        OrvexEngine::GameObject* plain = withRenderer("Plain", root);
        OrvexEngine::GameObject* group = World().NewObject("Group", root);
        auto* inner = World().AddScript<app_scripts::FadeTweenEffect>(group);
        OrvexEngine::GameObject* deep = withRenderer("Deep", group);

        LogCapture log;
        collector->CollectAll();
        const bool acts = c.editor && !c.playing;
        EXPECT_EQ(acts ? 1 : 0, log.Count(Utf8(app_scripts::kEditorHelperDoneMessage).c_str()));
        EXPECT_EQ(acts, root->GetComponent<app_scripts::FadeListCollector>() == nullptr);
        if (!acts)
        {
            // Reading the lengths also shows that the lists exist and are empty, rather than null,
            // when nothing was collected.
            EXPECT_EQ(0, effect->sprites->Length());
            EXPECT_EQ(0, effect->rendererObjects->Length());
            EXPECT_EQ(0, inner->rendererObjects->Length());
        }
        else
        {
            ASSERT_EQ(1, effect->sprites->Length());
            EXPECT_EQ(sprite, (*effect->sprites)[0].Get());
            ASSERT_EQ(1, effect->textMeshes->Length());
            EXPECT_EQ(mesh, (*effect->textMeshes)[0].Get());
            ASSERT_EQ(1, effect->texts->Length());
            EXPECT_EQ(text, (*effect->texts)[0].Get());
            // Of the renderers below the root, those of the sprite, the mesh and the text are left
            // out. Plain comes before Deep, in hierarchy order, and Deep is listed although it
            // lies under a nested effect, so it appears in both effects' lists.
            ASSERT_EQ(2, effect->rendererObjects->Length());
            EXPECT_EQ(plain, (*effect->rendererObjects)[0].Get());
            EXPECT_EQ(deep, (*effect->rendererObjects)[1].Get());
            // The inner effect's lists come from its own object down.
            EXPECT_EQ(0, inner->sprites->Length());
            ASSERT_EQ(1, inner->rendererObjects->Length());
            EXPECT_EQ(deep, (*inner->rendererObjects)[0].Get());
        }
        // The counters are those of the last effect collected.
        auto* counter = World().AddScript<app_scripts::FadeListCollector>(root);
        counter->set_enabled(false);
        // Called directly, this collects in all four cases, whatever the editor and playing flags
        // say. In the first two the effect's lists were already filled, so a renderer count of 2
        // and not 4 shows that they are rebuilt rather than added to.
        counter->CollectFor(root, effect);
        EXPECT_EQ(1, counter->spriteCount);
        EXPECT_EQ(1, counter->textMeshCount);
        EXPECT_EQ(1, counter->textCount);
        EXPECT_EQ(2, effect->rendererObjects->Length());
        World().SetPlaying(true);
        World().SetEditor(false);
        OrvexEngine::Object::DestroyImmediate(root);
    }
}

TEST_F(SmallComponentsTest, TheResetKeyClearsThePreferencesEachFrameItIsHeld)
{
    World().AddScript<app_scripts::PrefsResetKey>(World().NewObject("Reset"));
    World().Step();
    // Stored after the first frame, so the two frames without the key must leave it in place for
    // the check that follows.
    OrvexEngine::PlayerPrefs::SetString(String::FromUtf8("kept"), String::FromUtf8("3"));
    LogCapture log;
    const std::string cleared = Utf8(app_scripts::kPrefsClearedMessage);
    World().Step(2);
    EXPECT_EQ(0, log.Count(cleared.c_str()));
    EXPECT_TRUE(OrvexEngine::PlayerPrefs::HasKey(String::FromUtf8("kept")));
    GetInputManager().SetKeyState('r', true);
    // Three frames with the key held give three messages. A component that reacted to the press
    // alone would give one.
    World().Step(3);
    EXPECT_EQ(3, log.Count(cleared.c_str()));
    EXPECT_FALSE(OrvexEngine::PlayerPrefs::HasKey(String::FromUtf8("kept")));
    GetInputManager().SetKeyState('r', false);
    // The total stays at 3 once the key is up, so the clearing stops with the key.
    World().Step(2);
    EXPECT_EQ(3, log.Count(cleared.c_str()));
}

TEST_F(SmallComponentsTest, TheEmptyComponentsAttachAndDoNothing)
{
    LogCapture log;
    OrvexEngine::GameObject* object = World().NewObject("Empty");
    EXPECT_NE(nullptr, World().AddScript<app_scripts::PlaceholderComponentA>(object));
    EXPECT_NE(nullptr, World().AddScript<app_scripts::PlaceholderComponentB>(object));
    EXPECT_NE(nullptr, World().AddScript<app_scripts::EmptyMarker>(object));
    // Calls the handler directly, since stepping the world alone would not show that it does
    // nothing.
    World().AddScript<app_scripts::IdleHandler>(object)->Ignore();
    World().Step(2);
    // Looks at the whole log rather than one message, so anything at all logged while attaching or
    // stepping fails the test.
    EXPECT_TRUE(log.Messages().empty());
}
