/*
 * Runs the fade effect in a small test world and checks alphas, colours, enabled flags and the
 * effect's own state flags. Build makes a root with the effect, fills its four lists (renderer
 * objects, sprites, text meshes, texts) and calls Init, which leaves the items hidden; a test then
 * starts a fade or tween, steps the world by frames or seconds and reads the result. The lists
 * fade on separate channels, and a newer request on a busy channel raises a stop flag, waits for
 * the running one to end and starts from the value reached. Checks made without a step in between
 * prove that the work was done inside the call itself.
 */
#include "scripts/sky/tests/SkyTestScene.h"

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Physics/Colliders/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/CanvasRenderer.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/OrvexEngine/Physics.h"
#include "managed/OrvexEngine/Renderer.h"
#include "scripts/SpriteKit/Sprite.h"
#include "scripts/SpriteKit/TextMesh.h"
#include "scripts/sky/FadeGroup.h"
#include "scripts/sky/FadeTweenEffect.h"
#include "scripts/sky/SkyConstants.h"

#include <string>
#include <vector>

using namespace sky_test;
using app_scripts::FadeTweenEffect;
using OrvexEngine::Color;
using OrvexEngine::Vector3;
using zembla::Ref;

namespace
{
// The _Color property is what a material's get_color and set_color work on, so the alpha of the
// items can be read back from it.
const char* const kTintedShader = R"(Shader "Tinted" {
    Properties { _Color ("Main Color", Color) = (1, 1, 1, 1) }
    SubShader { Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";

// An effect on a root object with a child (a renderer and, when asked, a
// collider) and its renderer objects below it, each with a renderer on a
// material of its own; Init has run over the filled list.
struct FadeScene
{
    // The effect sits on the root object, so its transform is the root's.
    FadeTweenEffect* effect = nullptr;
    // A part below the root that is in none of the effect's lists; it shows what happens to
    // renderers and colliders that are merely children.
    OrvexEngine::GameObject* child = nullptr;
    // These vectors hold raw pointers in the same order as the effect's own arrays, so index i
    // names the same object in both.
    std::vector<OrvexEngine::GameObject*> items;
    std::vector<sprite_kit::zorpSprite*> sprites;
    std::vector<sprite_kit::zorpTextMesh*> meshes;
    std::vector<RowText*> texts;
};

// Reaches the native object behind a managed one. The cast is unchecked: the caller must name the
// right native type and pass an object that exists.
template <class T> T& Native(OrvexEngine::Object* managed)
{
    return *static_cast<T*>(managed->GetCachedPtr());
}

// Reads the native enabled flag, so the object must carry a renderer; an object without one would
// give a null pointer here.
bool RendererEnabled(OrvexEngine::GameObject* object)
{
    return Native<::Renderer>(object->GetComponent<OrvexEngine::Renderer>()).GetEnabled();
}

bool ColliderEnabled(OrvexEngine::GameObject* object)
{
    return Native<::Collider>(object->GetComponent<OrvexEngine::Collider>()).GetEnabled();
}

// Reads the renderer's own material copy, the one a fade changes, and not the material shared by
// all items.
float ItemAlpha(const FadeScene& scene, int index)
{
    return scene.items[index]->GetComponent<OrvexEngine::Renderer>()->get_material()->get_color().a;
}

// Adds a physics manager and a tinted material to the sky world. The manager is needed because
// Build can add a box collider, and it takes the global slot for the length of one test.
class FadeTweenEffectTest : public SkyWorldTest
{
protected:
    void SetUp() override
    {
        SkyWorldTest::SetUp();
        // Kept so that TearDown can put the slot back as it was found.
        m_PreviousPhysics = GetGameManagerPtrFromSlot(kPhysicsManagerSlot);
        m_Physics = static_cast<PhysicsManager*>(
            ProduceObject(PhysicsManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        SetGameManagerInSlot(kPhysicsManagerSlot, m_Physics);
        // Woken after it has been placed in its slot, so that it is already the current manager
        // while it wakes.
        m_Physics->AwakeAfterLoad(0);
        // Creating the material from shader text creates a shader as well, which TearDown has to
        // destroy separately.
        m_Material = zembla::New<OrvexEngine::Material>(zembla::String::FromUtf8(kTintedShader).Get());
    }
    void TearDown() override
    {
        // The renderers' own material copies, the shared material and its
        // shader are assets: they go with the test.
        std::vector<Ref<OrvexEngine::Material>> copies;
        // The copies must be collected now, because they are reached through the items' renderers
        // and the base TearDown takes the world down.
        for (OrvexEngine::GameObject* item : m_Items)
            copies.push_back(item->GetComponent<OrvexEngine::Renderer>()->get_material());
        m_Items.clear();
        SkyWorldTest::TearDown();
        for (Ref<OrvexEngine::Material>& copy : copies)
            OrvexEngine::Object::DestroyImmediate(copy.Get());
        // Fetched before the material is destroyed, since the material is the way to reach the
        // shader.
        Ref<OrvexEngine::Shader> shader = m_Material->get_shader();
        OrvexEngine::Object::DestroyImmediate(m_Material.Get());
        OrvexEngine::Object::DestroyImmediate(shader.Get());
        m_Material = nullptr;
        // The slot is restored before the manager is destroyed, so it does not point at a dead
        // object in between.
        SetGameManagerInSlot(kPhysicsManagerSlot, m_PreviousPhysics);
        DestroyObjectImmediate(m_Physics, 0);
    }

    // Text meshes and kit texts, each on an object of its own with a renderer.
    FadeScene Build(int items, bool withCollider = false, int sprites = 0, int meshes = 0, int texts = 0)
    {
        // The arguments give the length of each list. A count of zero still gives an array, an
        // empty one, so the effect does not meet a null list.
        FadeScene scene;
        OrvexEngine::GameObject* root = World().NewObject("Faded");
        scene.child = World().NewObject("Part", root);
        // This renderer has no material; the tests look at its enabled flag alone.
        scene.child->AddComponent<OrvexEngine::MeshRenderer>();
        if (withCollider)
            AddComponent(Native<::GameObject>(scene.child), ::BoxCollider::kClassID, nullptr);
        scene.effect = World().AddScript<FadeTweenEffect>(root);
        // The lists are filled before Init runs at the end, because Init sizes the start-alpha
        // arrays from them.
        scene.effect->rendererObjects = zembla::Array<Ref<OrvexEngine::GameObject>>::New(items);
        for (int i = 0; i < items; ++i)
        {
            OrvexEngine::GameObject* item = World().NewObject("Item", root);
            // All items begin on the same shared material. The effect and ItemAlpha go through
            // get_material, which gives each renderer its own copy.
            item->AddComponent<OrvexEngine::MeshRenderer>()->set_sharedMaterial(m_Material);
            (*scene.effect->rendererObjects)[i] = item;
            scene.items.push_back(item);
            // The fixture keeps the items of all Build calls in a test, since some tests build
            // several scenes and TearDown must find each copy.
            m_Items.push_back(item);
        }
        scene.effect->sprites = zembla::Array<Ref<sprite_kit::zorpBaseSprite>>::New(sprites);
        for (int i = 0; i < sprites; ++i)
        {
            OrvexEngine::GameObject* object = World().NewObject("Sprite", root);
            object->AddComponent<OrvexEngine::MeshRenderer>();
            auto* sprite = World().AddScript<sprite_kit::zorpSprite>(object);
            // Red, green and blue all differ, and differ from the other lists' colours, so a test
            // can tell that a fade changed alpha and left the rest alone.
            sprite->set_TintColor(Color(0.1f, 0.2f, 0.3f, 1.0f));
            (*scene.effect->sprites)[i] = sprite;
            scene.sprites.push_back(sprite);
        }
        scene.effect->textMeshes = zembla::Array<Ref<sprite_kit::zorpTextMesh>>::New(meshes);
        for (int i = 0; i < meshes; ++i)
        {
            OrvexEngine::GameObject* object = World().NewObject("Mesh", root);
            object->AddComponent<OrvexEngine::MeshRenderer>();
            auto* mesh = World().AddScript<sprite_kit::zorpTextMesh>(object);
            mesh->set_Color(Color(0.4f, 0.5f, 0.6f, 1.0f));
            (*scene.effect->textMeshes)[i] = mesh;
            scene.meshes.push_back(mesh);
        }
        scene.effect->texts = zembla::Array<Ref<text_kit::TextKitBase>>::New(texts);
        // Kit texts on a canvas below the root (its update passes need one).
        OrvexEngine::GameObject* canvas = texts > 0 ? World().NewObject("Canvas", root) : nullptr;
        if (canvas != nullptr)
        {
            canvas->AddComponent<OrvexEngine::RectTransform>();
            canvas->AddComponent<OrvexEngine::Canvas>();
        }
        for (int i = 0; i < texts; ++i)
        {
            OrvexEngine::GameObject* object = World().NewObject("Text", canvas);
            object->AddComponent<OrvexEngine::RectTransform>();
            object->AddComponent<OrvexEngine::CanvasRenderer>();
            // The renderer that a text fade switches on at its start and off at zero;
            // RendererEnabled looks it up on the same object.
            object->AddComponent<OrvexEngine::MeshRenderer>();
            auto* text = World().AddScript<RowText>(object);
            text->set_color(Color(0.7f, 0.8f, 0.9f, 1.0f));
            (*scene.effect->texts)[i] = text;
            scene.texts.push_back(text);
        }
        // From here on the scene is hidden: alphas are 0 and renderers off. Tests that need a
        // visible start call SetAlpha, SetColour or SetVisible first.
        scene.effect->Init();
        return scene;
    }

private:
    // What the slot held before SetUp; not owned by the fixture.
    GameManager* m_PreviousPhysics = nullptr;
    // Created in SetUp and destroyed last in TearDown.
    PhysicsManager* m_Physics = nullptr;
    // The material all items share at first; set to null once it has been destroyed.
    Ref<OrvexEngine::Material> m_Material;
    // Raw pointers, used in TearDown while the objects still exist and cleared before the world
    // goes.
    std::vector<OrvexEngine::GameObject*> m_Items;
};
} // namespace

TEST_F(FadeTweenEffectTest, InitHidesTheItemsAndTheirRenderersAndColliders)
{
    FadeScene scene = Build(2, true);
    for (int i = 0; i < 2; ++i)
    {
        // Compared exactly: hiding writes 0 itself, with no steps that could leave a remainder.
        EXPECT_EQ(ItemAlpha(scene, i), 0.0f);
        EXPECT_FALSE(RendererEnabled(scene.items[i]));
    }
    EXPECT_FALSE(ColliderEnabled(scene.child));
    // One start alpha per item, though no fade has run yet.
    EXPECT_EQ(scene.effect->rendererStartAlpha->Length(), 2);
}

// Covers a zero and a negative duration, and targets at, between and above the point where
// renderers go off.
TEST_F(FadeTweenEffectTest, AFadeWithoutDurationLandsInTheSameFrameAndOnlyAFadeToZeroHidesTheRenderers)
{
    struct Case
    {
        float duration;
        float target;
        bool rendererOn;
    };
    for (const Case& c :
         {Case{0.0f, 0.0f, false}, Case{-1.0f, 0.0f, false}, Case{0.0f, 0.4f, true}, Case{0.0f, 1.0f, true}})
    {
        FadeScene scene = Build(2);
        // A start of 0.7 differs from all the targets, so a fade that did nothing would be
        // noticed.
        scene.effect->SetAlpha(0.7f);
        // The frame count is compared to show that the world was not stepped: the result comes
        // from StartFade alone.
        const int frames = World().Frames();
        scene.effect->StartFade(c.duration, c.target);
        EXPECT_EQ(World().Frames(), frames);
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_FLOAT_EQ(ItemAlpha(scene, i), c.target) << c.duration << " " << c.target;
            // Build left the renderers off and SetAlpha does not switch them on, so where true is
            // expected the fade did it.
            EXPECT_EQ(RendererEnabled(scene.items[i]), c.rendererOn) << c.target;
        }
        EXPECT_TRUE(scene.effect->rendererFadeIdle);
    }
}

TEST_F(FadeTweenEffectTest, AFadeStepsFromTheStartAlphaAndKeepsTheItemsOwnColour)
{
    FadeScene scene = Build(1);
    // Gives the fade a start alpha of 1 and a colour whose channels can be told apart.
    scene.effect->SetColour(0.2f, 0.4f, 0.6f, 1.0f);
    scene.effect->StartFade(1.0f, 0.0f);
    // The first step applies the start alpha itself.
    EXPECT_FLOAT_EQ(ItemAlpha(scene, 0), 1.0f);
    World().StepSeconds(0.5);
    const Color halfway = scene.effect->GetColour();
    // A fade from 1 to 0 in one second loses 0.04 in 0.04 seconds, so the tolerance allows the
    // fade to be a few hundredths of a second off.
    EXPECT_NEAR(halfway.a, 0.5f, 0.04f);
    EXPECT_FLOAT_EQ(halfway.r, 0.2f);
    EXPECT_FLOAT_EQ(halfway.b, 0.6f);
    EXPECT_TRUE(RendererEnabled(scene.items[0]));
    // Together 1.1 seconds, past the end of the one second fade. The renderers go off at that end
    // and not before.
    World().StepSeconds(0.6);
    EXPECT_EQ(ItemAlpha(scene, 0), 0.0f);
    EXPECT_FALSE(RendererEnabled(scene.items[0]));
}

TEST_F(FadeTweenEffectTest, ASecondFadeStopsTheFirstShortAndStartsFromTheAlphaReached)
{
    FadeScene scene = Build(1);
    scene.effect->SetAlpha(1.0f);
    scene.effect->StartFade(1.0f, 0.0f);
    World().Step(30);
    const float reached = ItemAlpha(scene, 0);
    // Makes sure the fade is really under way, neither just begun nor nearly done; otherwise the
    // start checked below would prove nothing.
    ASSERT_GT(reached, 0.3f);
    ASSERT_LT(reached, 0.7f);
    scene.effect->StartFade(1.0f, 1.0f);
    // Raised by the new request because the channel is busy. The first run sees it on its next
    // step.
    EXPECT_TRUE(scene.effect->rendererFadeStop);
    // Enough for the first run to see the flag and end, and for the waiting one to begin.
    World().Step(2);
    // The second run captured its start when it began, after the first ended.
    EXPECT_NEAR(scene.effect->rendererStartAlpha->Data()[0], reached, 0.02f);
    // The one second fade plus some room for the steps spent waiting. The last value is written
    // exactly, hence EXPECT_EQ.
    World().StepSeconds(1.2);
    EXPECT_EQ(ItemAlpha(scene, 0), 1.0f);
    EXPECT_TRUE(scene.effect->rendererFadeIdle);
}

TEST_F(FadeTweenEffectTest, FadeOutDropsTheCollidersAtOnceAndFadeInRaisesRenderersAndCollidersFirst)
{
    FadeScene scene = Build(1, true);
    // No step follows before the checks: colliders, renderers and isShown change within the call,
    // while the alpha has hardly begun to move.
    scene.effect->FadeIn(1.0f);
    EXPECT_TRUE(ColliderEnabled(scene.child));
    EXPECT_TRUE(RendererEnabled(scene.child));
    EXPECT_TRUE(scene.effect->isShown);
    // Called while the fade in is still running, so the alpha fade has to wait for it, but the
    // colliders do not.
    scene.effect->FadeOut(1.0f);
    EXPECT_FALSE(ColliderEnabled(scene.child));
    // The renderers stay on until the fade to zero ends.
    EXPECT_TRUE(RendererEnabled(scene.items[0]));
    EXPECT_FALSE(scene.effect->isShown);
    World().StepSeconds(1.2);
    EXPECT_FALSE(RendererEnabled(scene.items[0]));

    // HideUnlessShown hides once after FadeOut, and not at all after FadeIn.
    scene.effect->SetVisible(true);
    scene.effect->HideUnlessShown();
    EXPECT_TRUE(scene.effect->autoHidden);
    EXPECT_FALSE(RendererEnabled(scene.child));
    // Shown once more. This time autoHidden is already set, so HideUnlessShown leaves the renderer
    // on.
    scene.effect->SetVisible(true);
    scene.effect->HideUnlessShown();
    EXPECT_TRUE(RendererEnabled(scene.child));
    // Marks the effect as shown again, so the next HideUnlessShown must leave the child alone.
    scene.effect->FadeIn(0.0f);
    scene.effect->HideUnlessShown();
    EXPECT_TRUE(RendererEnabled(scene.child));
}

TEST_F(FadeTweenEffectTest, StartFadeOverEmptyListsStartsNothingAndTheColourIsZero)
{
    // The effect gets four empty arrays, so no channel has anything to fade and a duration of one
    // second must not leave one busy.
    FadeScene scene = Build(0);
    scene.effect->StartFade(1.0f, 0.5f);
    EXPECT_TRUE(scene.effect->rendererFadeIdle);
    EXPECT_FALSE(scene.effect->rendererFadeStop);
    const Color colour = scene.effect->GetColour();
    // The sum stands for all four components, as there is no item to read a colour from.
    EXPECT_EQ(colour.r + colour.g + colour.b + colour.a, 0.0f);
}

TEST_F(FadeTweenEffectTest, TheColourOperationsKeepWhatTheyDoNotSet)
{
    FadeScene scene = Build(2);
    scene.effect->SetColour(0.1f, 0.2f, 0.3f, 0.8f);
    // SetRGB writes three channels and must take over the alpha of 0.8 set before.
    scene.effect->SetRGB(0.5f, 0.6f, 0.7f);
    Color colour = scene.effect->GetColour();
    EXPECT_FLOAT_EQ(colour.a, 0.8f);
    EXPECT_FLOAT_EQ(colour.g, 0.6f);
    // The new alpha is there without a step, since StartCoroutine runs the routine at once up to
    // its first yield. Dim sets alpha to 0.3 and keeps the colour.
    scene.effect->StartCoroutine(scene.effect->Dim());
    colour = scene.effect->GetColour();
    EXPECT_FLOAT_EQ(colour.a, 0.3f);
    EXPECT_FLOAT_EQ(colour.r, 0.5f);
    // GetColour reads the last item.
    scene.items[0]->GetComponent<OrvexEngine::Renderer>()->get_material()->set_color(Color(1, 1, 1, 1));
    // Item 0 is now white while item 1 still has red 0.5, so the result shows which of them was
    // read.
    EXPECT_FLOAT_EQ(scene.effect->GetColour().r, 0.5f);

    scene.effect->debugLog = true;
    LogCapture log;
    // Two calls over a list of two items must give two messages in all, so the message is not
    // repeated for each item.
    log.Expect(zembla::String::FromUtf16(app_scripts::kFadeDebugMessage)->ToUtf8().c_str(), 2);
    scene.effect->SetColour(0, 0, 0, 1);
    scene.effect->SetRGB(0, 0, 0);
}

// Runs each kind of tween to its end, stops it midway, or gives it no duration. Scale and the two
// moves keep their last step, settling lands on curve(1), and rotation returns to zero.
TEST_F(FadeTweenEffectTest, TheTweensEndAsTheirKindSays)
{
    // A straight curve from (0, 0) to (1, 1), offset 1 and amplitude 2: the
    // steps lie in [1, 3), curve(1) gives 3.
    enum Kind
    {
        kScale,
        kMoveY,
        kMoveX,
        kSettle,
        kRotate
    };
    // One run and the state of the whole transform after it. Values a tween does not touch stay at
    // their starting 5 or 40.
    struct Case
    {
        Kind kind;
        float duration;
        bool stopped; // the stop flag a newer request sets, raised mid-run
        float scale;
        float y;
        float x;
        float yaw; // -1: stepped, between the offset and curve(1)
    };
    // A marker that no real expectation uses: those are 0, 3, 5 and 40.
    constexpr float kStepped = -1.0f;
    // Without a duration the scale and the moves change nothing, so 5 remains, while settling and
    // rotation still write their end values of 3 and 0. A stopped run ends the same way as a
    // completed one.
    const std::vector<Case> cases = {
        {kScale, 0.5f, false, kStepped, 5, 5, 40}, {kMoveY, 0.5f, false, 5, kStepped, 5, 40},
        {kMoveX, 0.5f, false, 5, 5, kStepped, 40}, {kSettle, 0.5f, false, 3, 5, 5, 40},
        {kRotate, 0.5f, false, 5, 5, 5, 0},        {kSettle, 0.5f, true, 3, 5, 5, 40},
        {kRotate, 0.5f, true, 5, 5, 5, 0},         {kScale, 0.5f, true, kStepped, 5, 5, 40},
        {kScale, 0.0f, false, 5, 5, 5, 40},        {kMoveX, -1.0f, false, 5, 5, 5, 40},
        {kSettle, 0.0f, false, 3, 5, 5, 40},       {kRotate, -1.0f, false, 5, 5, 5, 0},
    };
    for (const Case& c : cases)
    {
        // A new root for each case, so no flag or transform is carried over from the one before.
        FadeTweenEffect* effect = Build(0).effect;
        OrvexEngine::Transform* moved = effect->get_transform();
        // 5 lies outside the stepped range and is not the end value 3, and a yaw of 40 is not 0,
        // so an untouched value can be told from a written one.
        moved->set_localScale(Vector3(5, 5, 5));
        moved->set_localPosition(Vector3(5, 5, 5));
        moved->set_localEulerAngles(Vector3(0, 40, 0));
        Ref<zembla::IEnumerator> run;
        switch (c.kind)
        {
        case kScale:
            run = effect->ScaleTween(NewLinearCurve(), 1.0f, c.duration, 2.0f);
            break;
        case kMoveY:
            run = effect->MoveYTween(NewLinearCurve(), 1.0f, c.duration, 2.0f);
            break;
        case kMoveX:
            run = effect->MoveXTween(NewLinearCurve(), 1.0f, c.duration, 2.0f);
            break;
        case kSettle:
            run = effect->SettleScaleTween(NewLinearCurve(), 1.0f, c.duration, 2.0f);
            break;
        case kRotate:
            // Rotation takes three angles in place of an offset and an amplitude; here the curve
            // turns the object about y alone, by up to 30 degrees.
            run = effect->RotateTween(NewLinearCurve(), c.duration, 0.0f, 30.0f, 0.0f);
            break;
        }
        effect->StartCoroutine(run);
        // A few frames, well inside the 0.5 second runs, so that the stop below comes in the
        // middle of one.
        World().Step(5);
        if (c.stopped)
        {
            // All three flags are raised whatever the kind, since a flag of a tween that is not
            // running has no effect on this case. The moves have no stopped case.
            effect->scaleStop = effect->settleScaleStop = effect->rotateStop = true;
            // One step is enough for the running tween to see its flag and finish.
            World().Step(1);
        }
        else
        {
            World().StepSeconds(1.0);
        }
        const std::string label = std::to_string(c.kind) + " " + std::to_string(c.duration);
        const auto expect = [&](float actual, float expected, const char* what)
        {
            // Comparing floats with == is fine here, because the marker is passed through
            // unchanged. The upper bound is open: a tween that wrote curve(1) at its end would
            // give 3 and fail.
            if (expected == kStepped)
                EXPECT_TRUE(actual >= 1.0f && actual < 3.0f) << label << " " << what << " " << actual;
            else
                EXPECT_NEAR(actual, expected, 1e-3f) << label << " " << what;
        };
        // All four values are checked in each case, so a tween that wrote to a wrong axis would
        // show.
        expect(moved->get_localScale().x, c.scale, "scale");
        expect(moved->get_localPosition().y, c.y, "y");
        expect(moved->get_localPosition().x, c.x, "x");
        expect(moved->get_localEulerAngles().y, c.yaw, "yaw");
        // Stopped and zero-length runs must also give their channel back, or a later request would
        // wait for a run that is over.
        EXPECT_TRUE(effect->scaleIdle && effect->moveYIdle && effect->moveXIdle && effect->settleScaleIdle &&
                    effect->rotateIdle)
            << label;
    }
}

TEST_F(FadeTweenEffectTest, AThirdScaleRequestWhileOneWaitsDoesNothing)
{
    FadeScene scene = Build(0);
    FadeTweenEffect* effect = scene.effect;
    // The offsets 0, 10 and 20 with an amplitude of 1 keep the three requests in separate ranges,
    // so the final scale tells which one is running.
    effect->StartCoroutine(effect->ScaleTween(NewLinearCurve(), 0.0f, 1.0f, 1.0f));
    World().Step(1);
    // The second waits for the first to see its stop flag.
    effect->StartCoroutine(effect->ScaleTween(NewLinearCurve(), 10.0f, 1.0f, 1.0f));
    EXPECT_TRUE(effect->scaleWaiting);
    // Finds another request already waiting and gives up, leaving that one next in line.
    effect->StartCoroutine(effect->ScaleTween(NewLinearCurve(), 20.0f, 1.0f, 1.0f));
    // The first run ends and the second takes over within these steps. A scale of 20 or more would
    // mean that the third had run.
    World().Step(3);
    const float scale = effect->get_transform()->get_localScale().x;
    EXPECT_GE(scale, 10.0f);
    EXPECT_LT(scale, 11.0f);
    EXPECT_FALSE(effect->scaleWaiting);
}

TEST_F(FadeTweenEffectTest, ACallerDestroyedMidFadeLeavesTheChannelUsable)
{
    FadeScene scene = Build(1);
    scene.effect->SetAlpha(1.0f);
    OrvexEngine::GameObject* callerObject = World().NewObject("Caller");
    auto* caller = World().AddScript<app_scripts::FadeTweenEffect>(callerObject);
    // The routine belongs to the faded effect but runs on the caller, so it lasts only as long as
    // the caller does. Ten seconds keep it far from its end.
    caller->StartCoroutine(scene.effect->FadeRenderers(10.0f, 0.0f));
    World().Step(3);
    // The channel has to be busy, or destroying the caller would leave nothing behind to recover
    // from.
    ASSERT_FALSE(scene.effect->rendererFadeIdle);
    // Ends the routine from outside: it gets no further step in which it could mark its channel as
    // idle.
    OrvexEngine::Object::DestroyImmediate(caller);
    World().Step(1);
    const float abandoned = ItemAlpha(scene, 0);
    // Must not wait for the lost run to answer a stop flag, as nothing would ever answer it.
    scene.effect->StartFade(0.5f, 1.0f);
    World().Step(2);
    EXPECT_FALSE(scene.effect->rendererFadeStop);
    // The tolerance is tight because the alpha has stood still since the caller went; the new fade
    // starts from exactly there.
    EXPECT_NEAR(scene.effect->rendererStartAlpha->Data()[0], abandoned, 1e-6f);
    World().StepSeconds(0.6);
    EXPECT_EQ(ItemAlpha(scene, 0), 1.0f);
    EXPECT_TRUE(scene.effect->rendererFadeIdle);
}

TEST_F(FadeTweenEffectTest, AFadeGroupHidesItsFourPanelsAtOnceAndShowsThemAgainLeavingTheAccentAlone)
{
    // Five separate effects, each with one item. Index 3 becomes the accent panel, which is why
    // the checks below single it out.
    FadeScene panels[5] = {Build(1), Build(1), Build(1), Build(1), Build(1)};
    auto* group = World().AddScript<app_scripts::FadeGroup>(World().NewObject("Group"));
    group->panelA = panels[0].effect;
    group->panelB = panels[1].effect;
    group->panelC = panels[2].effect;
    group->accentPanel = panels[3].effect;
    group->panelD = panels[4].effect;
    for (FadeScene& panel : panels)
        panel.effect->SetAlpha(1.0f);
    // No step follows, so hiding has to land within the call, and so does showing.
    group->HideAll();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ItemAlpha(panels[i], 0), i == 3 ? 1.0f : 0.0f) << i;
    group->ShowAll();
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(ItemAlpha(panels[i], 0), 1.0f) << i;
        // The accent's alpha is 1 from SetAlpha, but its renderer and isShown are still as Init
        // left them. This shows that neither group call reached it.
        EXPECT_EQ(RendererEnabled(panels[i].items[0]), i != 3) << i;
        EXPECT_EQ(panels[i].effect->isShown, i != 3) << i;
    }
}

TEST_F(FadeTweenEffectTest, SpritesFadeOnTheirOwnChannelBesideTheRenderersAndStayEnabledAtZero)
{
    FadeScene scene = Build(1, false, 2);
    EXPECT_EQ(scene.effect->spriteStartAlpha->Length(), 2);
    for (sprite_kit::zorpSprite* sprite : scene.sprites)
    {
        // Init hid them through the tint alone.
        EXPECT_EQ(sprite->get_TintColor().a, 0.0f);
        EXPECT_FLOAT_EQ(sprite->get_TintColor().g, 0.2f);
    }
    // Brings all renderers on first, so that the check at the end, that the sprites' renderers
    // stay on, has a meaning.
    scene.effect->SetVisible(true);
    scene.effect->SetAlpha(1.0f);
    scene.effect->StartFade(1.0f, 0.0f);
    EXPECT_FALSE(scene.effect->spriteFadeIdle);
    EXPECT_FALSE(scene.effect->rendererFadeIdle);
    World().StepSeconds(0.5);
    // The channels are separate but start together with the same duration and start alpha, so they
    // stay level.
    for (sprite_kit::zorpSprite* sprite : scene.sprites)
        EXPECT_NEAR(sprite->get_TintColor().a, ItemAlpha(scene, 0), 1e-6f);
    EXPECT_NEAR(ItemAlpha(scene, 0), 0.5f, 0.04f);

    // A second fade stops the first short and starts from the alpha reached.
    const float reached = scene.sprites[1]->get_TintColor().a;
    scene.effect->StartFade(1.0f, 1.0f);
    EXPECT_TRUE(scene.effect->spriteFadeStop);
    World().Step(2);
    // Index 1 is read to show that each sprite's start is stored in its own place.
    EXPECT_NEAR(scene.effect->spriteStartAlpha->Data()[1], reached, 0.02f);
    // Even with no duration this has to wait, because the fade to 1 is still running; hence the
    // two steps before the checks.
    scene.effect->FadeOut(0.0f);
    World().Step(2);
    for (sprite_kit::zorpSprite* sprite : scene.sprites)
    {
        EXPECT_EQ(sprite->get_TintColor().a, 0.0f);
        EXPECT_FLOAT_EQ(sprite->get_TintColor().b, 0.3f);
        // Only the renderer objects' renderers go off at the end of a fade to 0.
        EXPECT_TRUE(RendererEnabled(sprite->get_gameObject()));
    }
    EXPECT_FALSE(RendererEnabled(scene.items[0]));
    EXPECT_TRUE(scene.effect->spriteFadeIdle);
}

TEST_F(FadeTweenEffectTest, TheColourOperationsReachTheSpritesAndGetColourReadsTheLastSpriteFirst)
{
    FadeScene scene = Build(1, false, 2);
    scene.effect->SetColour(0.1f, 0.2f, 0.3f, 0.8f);
    scene.effect->SetRGB(0.5f, 0.6f, 0.7f);
    for (sprite_kit::zorpSprite* sprite : scene.sprites)
    {
        EXPECT_FLOAT_EQ(sprite->get_TintColor().a, 0.8f);
        EXPECT_FLOAT_EQ(sprite->get_TintColor().g, 0.6f);
    }
    // The last sprite gets a colour that neither the other sprite nor the item has, so GetColour
    // can be traced to it.
    scene.sprites[1]->set_TintColor(Color(0.9f, 0.9f, 0.9f, 0.4f));
    // An opaque black item: had it been read instead, red would be 0 and alpha 1.
    scene.items[0]->GetComponent<OrvexEngine::Renderer>()->get_material()->set_color(Color(0, 0, 0, 1));
    const Color last = scene.effect->GetColour();
    EXPECT_FLOAT_EQ(last.r, 0.9f);
    EXPECT_FLOAT_EQ(last.a, 0.4f);
    // Sprite 0 is checked, since it still has the red of 0.5 from SetRGB that Dim must keep.
    scene.effect->StartCoroutine(scene.effect->Dim());
    EXPECT_FLOAT_EQ(scene.sprites[0]->get_TintColor().a, 0.3f);
    EXPECT_FLOAT_EQ(scene.sprites[0]->get_TintColor().r, 0.5f);
    // One call must reach both lists, and without a step.
    scene.effect->ApplyAlpha(0.6f);
    EXPECT_FLOAT_EQ(scene.sprites[1]->get_TintColor().a, 0.6f);
    EXPECT_FLOAT_EQ(ItemAlpha(scene, 0), 0.6f);
}

TEST_F(FadeTweenEffectTest, TextMeshesAndTextsFadeOnTheirOwnChannelsAndOnlyTextRenderersGoOffAtZero)
{
    // No sprites and no renderer objects, so these two channels are seen working on their own.
    FadeScene scene = Build(0, false, 0, 2, 2);
    EXPECT_EQ(scene.effect->textMeshStartAlpha->Length(), 2);
    EXPECT_EQ(scene.effect->textStartAlpha->Length(), 2);
    for (int i = 0; i < 2; ++i)
    {
        // Init hid them through their colour alone.
        EXPECT_EQ(scene.meshes[i]->get_Color().a, 0.0f);
        EXPECT_FLOAT_EQ(scene.meshes[i]->get_Color().g, 0.5f);
        EXPECT_EQ(scene.texts[i]->get_color().a, 0.0f);
        EXPECT_FLOAT_EQ(scene.texts[i]->get_color().g, 0.8f);
    }
    // A fade in switches the texts' renderers on at its start.
    scene.effect->FadeInAlphaOnly(1.0f);
    EXPECT_FALSE(scene.effect->textFadeIdle);
    EXPECT_FALSE(scene.effect->textMeshFadeIdle);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(RendererEnabled(scene.texts[i]->get_gameObject()));
        // The text meshes gain alpha, but their renderers remain off.
        EXPECT_FALSE(RendererEnabled(scene.meshes[i]->get_gameObject()));
    }
    World().StepSeconds(0.5);
    const float reached = scene.texts[1]->get_color().a;
    EXPECT_NEAR(reached, 0.5f, 0.04f);
    EXPECT_NEAR(scene.meshes[0]->get_Color().a, reached, 1e-6f);

    // A second fade stops the first short and starts from the alpha reached.
    scene.effect->SetVisible(true);
    scene.effect->StartFade(1.0f, 0.0f);
    EXPECT_TRUE(scene.effect->textFadeStop);
    EXPECT_TRUE(scene.effect->textMeshFadeStop);
    World().Step(2);
    // Different indices in the two lists, both compared with the alpha that was reached halfway;
    // the lists had been fading level.
    EXPECT_NEAR(scene.effect->textStartAlpha->Data()[1], reached, 0.02f);
    EXPECT_NEAR(scene.effect->textMeshStartAlpha->Data()[0], reached, 0.02f);
    // With the two steps before it, enough for the one second fade that started after the wait.
    World().StepSeconds(1.1);
    for (int i = 0; i < 2; ++i)
    {
        // The kit keeps a colour within its equality tolerance of the new one.
        EXPECT_NEAR(scene.texts[i]->get_color().a, 0.0f, 1e-5f);
        EXPECT_FLOAT_EQ(scene.texts[i]->get_color().b, 0.9f);
        EXPECT_FALSE(RendererEnabled(scene.texts[i]->get_gameObject()));
        EXPECT_EQ(scene.meshes[i]->get_Color().a, 0.0f);
        EXPECT_TRUE(RendererEnabled(scene.meshes[i]->get_gameObject()));
    }
    EXPECT_TRUE(scene.effect->textFadeIdle);
    EXPECT_TRUE(scene.effect->textMeshFadeIdle);
}

TEST_F(FadeTweenEffectTest, TheColourOperationsReachTextMeshesAndTextsAndGetColourReadsTextsBeforeMeshes)
{
    // List lengths that decide where GetColour looks, and the red it should find there. Two text
    // meshes and one renderer object are present in all cases.
    struct Case
    {
        int sprites;
        int texts;
        float expectedRed;
    };
    // The last item of the first non-empty list of sprites, texts, text
    // meshes, renderer objects.
    for (const Case& c : {Case{0, 2, 0.9f}, Case{0, 0, 0.8f}, Case{1, 2, 0.1f}})
    {
        FadeScene scene = Build(1, false, c.sprites, 2, c.texts);
        scene.effect->SetColour(0.1f, 0.2f, 0.3f, 0.8f);
        scene.effect->SetRGB(0.5f, 0.6f, 0.7f);
        for (sprite_kit::zorpTextMesh* mesh : scene.meshes)
            EXPECT_EQ(mesh->get_Color(), Color(0.5f, 0.6f, 0.7f, 0.8f));
        for (RowText* text : scene.texts)
            EXPECT_EQ(text->get_color(), Color(0.5f, 0.6f, 0.7f, 0.8f));
        if (c.sprites > 0)
            scene.sprites[0]->set_TintColor(Color(0.1f, 0.1f, 0.1f, 1.0f));
        // The lists can be empty in this case, so the element is touched only when it exists.
        if (c.texts > 0)
            scene.texts[1]->set_color(Color(0.9f, 0.0f, 0.0f, 1.0f));
        scene.meshes[1]->set_Color(Color(0.8f, 0.0f, 0.0f, 1.0f));
        EXPECT_FLOAT_EQ(scene.effect->GetColour().r, c.expectedRed) << c.sprites << " " << c.texts;

        scene.effect->StartCoroutine(scene.effect->Dim());
        // Mesh 0 did not get the 0.8 red, so it still shows the 0.5 that Dim has to keep.
        EXPECT_FLOAT_EQ(scene.meshes[0]->get_Color().a, 0.3f);
        EXPECT_FLOAT_EQ(scene.meshes[0]->get_Color().r, 0.5f);
        scene.effect->StartCoroutine(scene.effect->TintTextMeshes(0.2f, 0.2f, 0.2f, 0.9f));
        EXPECT_EQ(scene.meshes[0]->get_Color(), Color(0.2f, 0.2f, 0.2f, 0.9f));
        // Changes alpha alone: green stays at the 0.2 of the tint.
        scene.effect->SetTextMeshAlpha(0.4f);
        EXPECT_FLOAT_EQ(scene.meshes[1]->get_Color().a, 0.4f);
        EXPECT_FLOAT_EQ(scene.meshes[1]->get_Color().g, 0.2f);
        for (RowText* text : scene.texts)
            EXPECT_FLOAT_EQ(text->get_color().a, 0.3f)
                << "tinting and the text-mesh alpha leave the texts alone";
        // One value for each of the two calls that set alpha. They differ from each other and from
        // what the lists hold before, so both calls must really write.
        for (float alpha : {0.6f, 0.25f})
        {
            if (alpha == 0.6f)
                scene.effect->ApplyAlpha(alpha);
            else
                scene.effect->SetAlpha(alpha);
            for (RowText* text : scene.texts)
                EXPECT_FLOAT_EQ(text->get_color().a, alpha);
            EXPECT_FLOAT_EQ(scene.meshes[0]->get_Color().a, alpha);
            EXPECT_FLOAT_EQ(ItemAlpha(scene, 0), alpha);
        }
    }
}
