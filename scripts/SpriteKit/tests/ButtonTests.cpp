// The deprecated button on a script world with 3D physics: touches fed
// through the platform's view reach it as the managed input's touches, and
// its ray casts go through the scene's colliders.

#include "Platform/Zembla/ClassBuilder.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Audio.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Physics/Colliders.h"
#include "managed/OrvexEngine/tests/ReplacedBinding.h"
#include "scripts/SpriteKit/Button.h"
#include "scripts/SpriteKit/Sprite.h"
#include "scripts/SpriteKit/tests/SpriteKitSpriteFixture.h"

#include <string>
#include <vector>

namespace
{
using OrvexEngine::GameObject;
using OrvexEngine::Vector3;
using script_world::Finger;
using sprite_kit::zorpButton;
using sprite_kit::zorpButtonHandler;
using sprite_kit_test::QuadSprite;
using zembla::Ref;
using Record = std::vector<std::string>;

// One log for the whole program run: the probe's handlers append to it and the tests compare it in
// order. It outlives a single test, so SetUp has to clear it, or the entries of an earlier test
// would lead the next comparison.
Record& Events()
{
    static Record record;
    return record;
}

// The one-shot plays of the audio sources while a recorder lives.
struct OneShot
{
    OrvexEngine::AudioSource* source;
    OrvexEngine::AudioClip* clip;
};

// Kept outside the recorder because the replacement below is a lambda without captures, which can
// reach static state but no recorder object.
std::vector<OneShot>& OneShots()
{
    static std::vector<OneShot> plays;
    return plays;
}

// Empties the shared list at both ends of its life, so one round of plays does not leak into the
// next. Copying is deleted because the list is shared: the end of a copy would wipe the plays the
// first recorder is still collecting.
class OneShotRecorder
{
public:
    OneShotRecorder() { OneShots().clear(); }
    ~OneShotRecorder() { OneShots().clear(); }
    OneShotRecorder(const OneShotRecorder&) = delete;
    OneShotRecorder& operator=(const OneShotRecorder&) = delete;

private:
    OrvexEngine::testing::ReplacedBinding<OrvexEngine::AudioSource_INTERNAL_PlayOneShot> m_Play{
        "OrvexEngine.AudioSource::PlayOneShot(OrvexEngine.AudioClip,System.Single)",
        [](OrvexEngine::AudioSource* source, OrvexEngine::AudioClip* clip, float) {
            // The volume is dropped; source and clip are kept as plain pointers and later compared
            // by identity, so they are of use while the button's world and the clips still exist.
            OneShots().push_back({source, clip});
        }};
};

// Writes the button's events (Held only when asked) and the messages it
// receives.
class ButtonProbe final : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(ButtonProbe, OrvexEngine::MonoBehaviour)
public:
    void OnDown(Ref<zorpButton>) { Events().push_back("Down"); }
    void OnUp(Ref<zorpButton>) { Events().push_back("Up"); }
    // Counted instead of logged: Held comes again while the finger stays down, so logging it would
    // make the expected sequences depend on the number of steps.
    void OnHeld(Ref<zorpButton>) { ++held; }
    void OnPressed(Ref<zorpButton>) { Events().push_back("Pressed"); }
    void Clicked() { Events().push_back("message"); }
    int32_t held;
};

// The strings are what the tests look handlers up by: Listen finds the four events' methods by
// name and a single parameter, and NewButton sets "Clicked" as the message name. Renaming a method
// here means renaming it there too.
void ZemblaDescribe(zembla::ClassBuilder<ButtonProbe>& c)
{
    c.Name("SpriteKitTests", "ButtonProbe").Image("AppScripts");
    c.Method<&ButtonProbe::OnDown>("OnDown", zembla::kMethodAttrPublic);
    c.Method<&ButtonProbe::OnUp>("OnUp", zembla::kMethodAttrPublic);
    c.Method<&ButtonProbe::OnHeld>("OnHeld", zembla::kMethodAttrPublic);
    c.Method<&ButtonProbe::OnPressed>("OnPressed", zembla::kMethodAttrPublic);
    c.Method<&ButtonProbe::Clicked>("Clicked", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(ButtonProbe);

// The camera looks down +z from the origin and the button sits on that axis, so a ray through the
// middle of the screen meets the middle of the button.
constexpr float kCentreX = script_world::ScriptWorld::kScreenWidth * 0.5f;
constexpr float kCentreY = script_world::ScriptWorld::kScreenHeight * 0.5f;
// The button's front face, 5 units in front of the camera.
constexpr float kButtonFront = 4.9f;

// The world's own screen has the size of the touch view.
class TouchViewScreen : public ScreenManager
{
public:
    int GetWidth() const override { return script_world::ScriptWorld::kScreenWidth; }
    int GetHeight() const override { return script_world::ScriptWorld::kScreenHeight; }
};

class ButtonTest : public sprite_kit_test::SpriteKindTest
{
protected:
    // Also called by hand from tests that need a fresh world between cases, so it has to work
    // again after TearDown within the same test.
    void SetUp() override
    {
        // TearDown sets the screen manager to null instead of restoring an earlier one, so there
        // must be none to lose here.
        ASSERT_EQ(GetScreenManagerPtr(), nullptr);
        // Installed before the base fixture sets up, so the touch view's size is already in force
        // while that runs.
        SetScreenManager(new TouchViewScreen);
        SpriteKindTest::SetUp();
        Events().clear();
        // Remembered so that TearDown can put it back; the manager made next belongs to this
        // fixture, which destroys it.
        m_PreviousPhysics = GetGameManagerPtrFromSlot(kPhysicsManagerSlot);
        m_Physics = static_cast<PhysicsManager*>(
            ProduceObject(PhysicsManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        // The slot is filled before the manager awakes, so a look-up through the slot during the
        // awake finds this manager and not the previous one.
        SetGameManagerInSlot(kPhysicsManagerSlot, m_Physics);
        m_Physics->AwakeAfterLoad(0);
    }
    // Runs roughly in the reverse order of SetUp: the base fixture goes first, while the clips,
    // the physics manager and the screen still exist. It also resets m_Clips and m_SourceFirst,
    // which SetUp leaves alone, so a case run after it starts without clips or a source.
    void TearDown() override
    {
        SpriteKindTest::TearDown();
        for (::AudioClip* clip : m_MadeClips)
            DestroyObjectImmediate(clip, 0);
        m_MadeClips.clear();
        for (Ref<OrvexEngine::AudioClip>& clip : m_Clips)
            clip = nullptr;
        m_SourceFirst = false;
        // The slot gets its earlier manager back before the one made here is destroyed, so it does
        // not point at a destroyed object in between.
        SetGameManagerInSlot(kPhysicsManagerSlot, m_PreviousPhysics);
        DestroyObjectImmediate(m_Physics, 0);
        SetScreenManager(nullptr);
    }

    // A camera at the origin looking down +z and, under it, a sprite button
    // 2 x 2 units across whose front face is kButtonFront away; its events
    // and message go to a probe.
    zorpButton* NewButton(float pressScale = 1.0f)
    {
        // The camera's object is made the parent of the button because the button's start looks
        // for its camera above itself; no test assigns viewCamera.
        GameObject* view = m_World->NewObject("View");
        view->AddComponent<OrvexEngine::Camera>();
        GameObject* object = m_World->NewObject("Button", view);
        // The box below is 0.2 deep and centred on the object, so the centre goes half a depth
        // behind the face: 4.9 + 0.1 = 5.0 puts the front at 4.9.
        object->get_transform()->set_localPosition(Vector3(0, 0, kButtonFront + 0.1f));
        // The order gives the sprite ids the tests compare with: idle 0, button_down 1, button_up
        // 2, done 3.
        sprite_kit::zorpSpriteCollectionData* atlas = NewCollection(
            {QuadSprite("idle"), QuadSprite("button_down"), QuadSprite("button_up"), QuadSprite("done")});
        m_Sprite = sprite_kit::zorpSprite::AddSprite<sprite_kit::zorpSprite>(object, atlas, 0);
        OrvexEngine::BoxCollider* box = object->AddComponent<OrvexEngine::BoxCollider>();
        box->set_center(Vector3(0, 0, 0));
        box->set_size(Vector3(2, 2, 0.2f));
        // Added before the button script, so that the button's start meets a source that is
        // already there.
        if (m_SourceFirst)
            object->AddComponent<OrvexEngine::AudioSource>();
        auto* button = m_World->AddScript<zorpButton>(object);
        // These are null unless the test filled m_Clips before calling this method; setting
        // m_Clips afterwards does not reach the button.
        button->downSound = m_Clips[0];
        button->upSound = m_Clips[1];
        button->pressedSound = m_Clips[2];
        // The down and up names are not set here: the button's own values for them already match
        // "button_down" and "button_up" in the atlas. "done" has to be named.
        button->pressedSpriteName = zembla::String::FromUtf8("done");
        button->pressScale = pressScale;
        GameObject* target = m_World->NewObject("Target");
        m_Probe = m_World->AddScript<ButtonProbe>(target);
        button->messageTarget = target;
        button->messageName = zembla::String::FromUtf8("Clicked");
        // Listen reads m_Probe, so the probe must have been added before these four calls.
        Listen(button, &zorpButton::add_Down, "OnDown");
        Listen(button, &zorpButton::add_Up, "OnUp");
        Listen(button, &zorpButton::add_Held, "OnHeld");
        Listen(button, &zorpButton::add_Pressed, "OnPressed");
        // The button starts in this step, so the clips, the sprite name and the audio source have
        // to be in place by now; start turns them into sprite ids and a source.
        m_World->Step(1);
        return button;
    }
    // Takes the event's add method as a member pointer, so one body serves all four events. The
    // delegate is bound to the current m_Probe and to the method found by name with one parameter.
    void Listen(zorpButton* button, void (zorpButton::*add)(Ref<zorpButtonHandler>), const char* method)
    {
        (button->*add)(zembla::NewDelegate<zorpButtonHandler>(
            Ref<zembla::Object>::FromObjectUnchecked(Ref<ButtonProbe>(m_Probe).AsObject()),
            zembla::FindMethod(zembla::ClassOf<ButtonProbe>(), method, -1, 1)));
    }
    // A collider across the view whose front face is that far in front of
    // the button's.
    void Blocker(float inFront)
    {
        GameObject* wall = m_World->NewObject("Wall");
        // The wall is 0.01 thick, so its centre lies 0.005 behind its front face. For inFront 0.02
        // the centre is at 4.9 - 0.02 + 0.005 = 4.885 and the face at 4.88.
        wall->get_transform()->set_position(Vector3(0, 0, kButtonFront - inFront + 0.005f));
        wall->AddComponent<OrvexEngine::BoxCollider>()->set_size(Vector3(4, 4, 0.01f));
    }
    // Press, MoveTo and Release share finger id 1, so a sequence of them is one touch to the
    // button. Each runs a step after feeding the touch, so the button sees that phase before the
    // next one arrives.
    void Press(float x = kCentreX, float y = kCentreY)
    {
        m_World->TouchesBegan({Finger{1, x, y}});
        m_World->Step(1);
    }
    void MoveTo(float x, float y)
    {
        m_World->TouchesMoved({Finger{1, x, y}});
        m_World->Step(1);
    }
    void Release()
    {
        // The end carries the finger's id without a position, so whether the release is inside or
        // outside depends on the last Press or MoveTo.
        m_World->TouchesEnded({1});
        m_World->Step(1);
    }

    // A clip of its own, destroyed after the test.
    Ref<OrvexEngine::AudioClip> NewClip()
    {
        // Makes a native clip and returns its managed wrapper. The native object is listed in
        // m_MadeClips, because dropping the wrapper's reference is not what destroys it; TearDown
        // does that.
        auto* clip = static_cast<::AudioClip*>(
            ProduceObject(::AudioClip::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_MadeClips.push_back(clip);
        return Ref<OrvexEngine::AudioClip>(
            reinterpret_cast<OrvexEngine::AudioClip*>(ScriptingWrapperFor(clip)));
    }

    // The down, up and pressed clips and an audio source of its own for the
    // next button.
    Ref<OrvexEngine::AudioClip> m_Clips[3];
    // Has to be set before NewButton, and after a TearDown called by hand, which sets it back to
    // false.
    bool m_SourceFirst = false;
    std::vector<::AudioClip*> m_MadeClips;
    PhysicsManager* m_Physics = nullptr;
    GameManager* m_PreviousPhysics = nullptr;
    // This and m_Probe belong to the latest NewButton; after a TearDown they are stale until
    // NewButton is called again.
    Ref<sprite_kit::zorpSprite> m_Sprite;
    ButtonProbe* m_Probe = nullptr;
};

TEST_F(ButtonTest, StartFindsTheCameraAboveAndTheSpriteIds)
{
    zorpButton* button = NewButton();
    ASSERT_NE(button->viewCamera, nullptr);
    EXPECT_EQ(button->viewCamera->get_gameObject()->get_name()->ToUtf8(), "View");
    // The ids are positions in the atlas. Since a name that is not found gives 0, "idle" takes
    // position 0 and none of the names looked up here expects it.
    EXPECT_EQ(button->downSpriteId, 1);
    EXPECT_EQ(button->upSpriteId, 2);
    EXPECT_EQ(button->pressedSpriteId, 3);
    EXPECT_FALSE(button->isDown);
}

// The button accepts a hit slightly nearer than its own face, so a collider 0.005 in front does
// not stop a press while one 0.02 in front does. The two cases bracket the tolerance without
// fixing its exact value.
TEST_F(ButtonTest, ACollidersHitJustInFrontStillCountsAndOneFurtherBlocks)
{
    struct Case
    {
        float inFront;
        bool pressed;
    };
    for (const Case c : {Case{0.005f, true}, Case{0.02f, false}})
    {
        // A new world for each case; otherwise the wall of the first case would still stand in
        // front of the second button. The framework's own SetUp and TearDown enclose the loop, so
        // the calls stay paired.
        TearDown();
        SetUp();
        zorpButton* button = NewButton();
        Blocker(c.inFront);
        Press();
        EXPECT_EQ(button->isDown, c.pressed) << c.inFront;
        Release();
    }
}

TEST_F(ButtonTest, SlidingOutAndBackInBeforeTheReleaseCompletesThePress)
{
    zorpButton* button = NewButton();
    Press();
    EXPECT_TRUE(button->isDown);
    EXPECT_EQ(m_Sprite->get_SpriteIndex(), 1) << "the down sprite";
    // One pixel off the centre is still well inside the button, so this move counts as holding.
    MoveTo(kCentreX, kCentreY + 1.0f);
    // Saved so that the moves outside can be shown to add nothing, whatever the number of Held
    // events was so far.
    const int32_t heldInside = m_Probe->held;
    EXPECT_GT(heldInside, 0);
    MoveTo(5.0f, 5.0f); // out
    EXPECT_EQ(m_Sprite->get_SpriteIndex(), 2) << "the up sprite";
    MoveTo(6.0f, 5.0f);
    EXPECT_EQ(m_Probe->held, heldInside) << "no Held outside";
    MoveTo(kCentreX, kCentreY); // back in
    EXPECT_EQ(m_Sprite->get_SpriteIndex(), 1);
    Release();
    // Sliding out raises Up and coming back raises a second Down. The release then sends the
    // message before Up and Pressed, so a message handler runs while the button has not yet
    // reported the release.
    EXPECT_EQ(Events(), (Record{"Down", "Up", "Down", "message", "Up", "Pressed"}));
    EXPECT_EQ(m_Sprite->get_SpriteIndex(), 3) << "the pressed sprite";
    EXPECT_TRUE(button->isDown) << "the pressed sprite is held";
    // The button shows the pressed sprite for a limited time and counts as down until then; 0.35 s
    // is long enough for it to return to the up sprite.
    m_World->StepSeconds(0.35);
    EXPECT_EQ(m_Sprite->get_SpriteIndex(), 2);
    EXPECT_FALSE(button->isDown);
}

// Each clip plays once through the button's audio source as its sprite
// shows: press, slide out, back in and release play down, up, down,
// pressed. The source is added at start when a clip is set, not without
// clips, and one already there is used.
TEST_F(ButtonTest, ItsClipsPlayOnceEachThroughItsAudioSource)
{
    struct Case
    {
        bool clips;
        bool sourceFirst;
    };
    // The three cases are clips alone, where the button adds the source; clips with a source
    // already there; and neither, where no source may appear.
    for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}})
    {
        TearDown();
        SetUp();
        OneShotRecorder recorder;
        // The clips go into m_Clips before NewButton, which hands them to the button ahead of its
        // start.
        if (c.clips)
        {
            for (Ref<OrvexEngine::AudioClip>& clip : m_Clips)
                clip = NewClip();
        }
        m_SourceFirst = c.sourceFirst;
        zorpButton* button = NewButton();
        const int32_t sources = button->get_gameObject()->GetComponents<OrvexEngine::AudioSource>()->Length();
        // The condition groups as (clips || sourceFirst) ? 1 : 0. With both set the count is still
        // one, which shows that the existing source was used and no second one added.
        EXPECT_EQ(c.clips || c.sourceFirst ? 1 : 0, sources) << c.clips << c.sourceFirst;
        if (c.clips && !c.sourceFirst)
        {
            auto* added =
                static_cast<::AudioSource*>(button->GetComponent<OrvexEngine::AudioSource>()->GetCachedPtr());
            EXPECT_FALSE(added->GetPlayOnAwake()) << "the source the button adds waits for its clips";
        }
        Press();
        MoveTo(5.0f, 5.0f);
        MoveTo(kCentreX, kCentreY);
        Release();
        if (!c.clips)
        {
            // Without clips the same gestures must ask for no play at all, not for a play of a
            // null clip.
            EXPECT_TRUE(OneShots().empty());
            continue;
        }
        OrvexEngine::AudioSource* source = button->GetComponent<OrvexEngine::AudioSource>();
        // An ASSERT, because the loop below indexes four plays. The release raises both Up and
        // Pressed but plays the pressed clip alone, which is why there are four plays and not
        // five.
        ASSERT_EQ(4u, OneShots().size());
        OrvexEngine::AudioClip* const expected[] = {m_Clips[0].Get(), m_Clips[1].Get(), m_Clips[0].Get(),
                                                    m_Clips[2].Get()};
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(expected[i], OneShots()[i].clip) << i;
            EXPECT_EQ(source, OneShots()[i].source) << i;
        }
    }
}

// Up was already raised on sliding out, so the release adds no second Up, no message and no
// Pressed.
TEST_F(ButtonTest, AReleaseOutsideSendsNoMessage)
{
    zorpButton* button = NewButton();
    Press();
    MoveTo(5.0f, 5.0f);
    Release();
    EXPECT_EQ(Events(), (Record{"Down", "Up"}));
    EXPECT_FALSE(button->isDown);
    Press(5.0f, 5.0f);
    EXPECT_FALSE(button->isDown) << "a press outside is no press";
}

TEST_F(ButtonTest, ThePressScaleTweensInRealTimeAndOneFiresInThePressFrame)
{
    zorpButton* plain = NewButton(1.0f);
    Press();
    EXPECT_EQ(Events(), Record{"Down"}) << "no tween: Down in the press frame";
    Release();
    m_World->StepSeconds(0.35);
    // The first half must have ended before its world is torn down, so that the timing of the
    // second half is not judged on a failed start.
    ASSERT_FALSE(plain->isDown);

    TearDown();
    SetUp();
    zorpButton* scaled = NewButton(1.5f);
    scaled->scaleTime = 0.1f;
    Press();
    // Together with the step in Press this is two frames into a tween of 0.1 s; the bounds below
    // hold as long as two frames are shorter than the tween.
    m_World->Step(1);
    EXPECT_TRUE(Events().empty()) << "Down waits for the tween";
    const float growing = scaled->get_transform()->get_localScale().x;
    EXPECT_GT(growing, 1.0f);
    EXPECT_LT(growing, 1.5f);
    // Longer than the 0.1 s tween, so the scale has reached 1.5 and Down has been raised. The
    // release below runs the same way back to 1.0 before the full list is compared.
    m_World->StepSeconds(0.15);
    EXPECT_EQ(Events(), Record{"Down"});
    EXPECT_NEAR(scaled->get_transform()->get_localScale().x, 1.5f, 1e-5f);
    Release();
    m_World->StepSeconds(0.15);
    EXPECT_NEAR(scaled->get_transform()->get_localScale().x, 1.0f, 1e-5f);
    EXPECT_EQ(Events(), (Record{"Down", "message", "Up", "Pressed"}));
}
TEST_F(ButtonTest, TheMouseButtonPressesAsFingerMinusOne)
{
    zorpButton* button = NewButton();
    InputManager& input = GetInputManager();
    constexpr int kMouseButton0 = 323;
    // The position is set before the key goes down, so the frame that sees the press already aims
    // at the button.
    input.SetMousePosition(Vector2f(kCentreX, kCentreY));
    input.SetKeyState(kMouseButton0, true);
    m_World->Step(1);
    EXPECT_TRUE(button->isDown);
    // A frame with the key held and nothing changing, between the press and the release, in which
    // Held can be raised.
    m_World->Step(1);
    input.SetKeyState(kMouseButton0, false);
    m_World->Step(1);
    EXPECT_EQ(Events(), (Record{"Down", "message", "Up", "Pressed"}));
    EXPECT_GT(m_Probe->held, 0);
}

// Built without NewButton, which adds a box of its own: here there is a sprite and the script, and
// no camera above them. The atlas has just "idle", so the button's down name is not found.
TEST_F(ButtonTest, AButtonWithoutAColliderGetsAThinBox)
{
    GameObject* object = m_World->NewObject("Bare");
    sprite_kit::zorpSprite::AddSprite<sprite_kit::zorpSprite>(object, NewCollection({QuadSprite("idle")}), 0);
    auto* button = m_World->AddScript<zorpButton>(object);
    m_World->Step(1);
    OrvexEngine::BoxCollider* box = object->GetComponent<OrvexEngine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->get_size().z, 0.2f, 1e-6f);
    EXPECT_EQ(button->downSpriteId, 0) << "a name the collection lacks gives index 0";
}
} // namespace
