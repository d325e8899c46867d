// The controls on UI items: the base control's messages, the drag and hover
// items on touches fed through the touch layer, the sound item and the
// up/down buttons, the toggles and the toggle group, the progress bar and the
// press tween on the UI clock.

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Audio.h"
#include "managed/OrvexEngine/tests/ReplacedBinding.h"
#include "scripts/SpriteUI/UIAudioManager.h"
#include "scripts/SpriteUI/UIBaseItemControl.h"
#include "scripts/SpriteUI/UIButtons.h"
#include "scripts/SpriteUI/UILayout.h"
#include "scripts/SpriteUI/UIProgress.h"
#include "scripts/SpriteUI/UISpriteAnimator.h"
#include "scripts/SpriteUI/UIToggles.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "scripts/SpriteKit/Sprite.h"
#include "scripts/SpriteKit/SpriteCollectionData.h"
#include "scripts/SpriteKit/tests/KitTestResources.h"
#include "scripts/SpriteKit/tests/SpriteKitSpriteFixture.h"
#include "scripts/SpriteUI/tests/UITestWorld.h"

namespace sprite_ui_test
{
namespace
{
using namespace sprite_ui;
using script_world::Finger;
using Log = std::vector<std::string>;

// Logs control events as "<tag>(<sender>)" and messages as "message(<sender>)".
class ControlProbe final : public zembla::Object
{
    ZEMBLA_CLASS(ControlProbe, zembla::Object)
public:
    // Takes the one sender parameter that the controls' own handler types pass. With the tag
    // "HoverChanged" and a sender on the object "Box" the log gets "HoverChanged(Box)".
    void WithSender(Ref<OrvexEngine::Object> sender)
    {
        EventLog().push_back(tag->ToUtf8() + "(" + sender->get_name()->ToUtf8() + ")");
    }
    // For delegates without parameters, such as zembla::Action; the log gets the bare tag.
    void Plain() { EventLog().push_back(tag->ToUtf8()); }
    // Set by Probe before the delegate is handed out, since both handlers dereference it.
    Ref<zembla::String> tag;
};

// Receives the messages that controls send by method name. It writes to the same log as
// ControlProbe, so a test can check whether an event came before its message.
class ControlReceiver final : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(ControlReceiver, OrvexEngine::MonoBehaviour)
public:
    void OnControl(Ref<OrvexEngine::Object> sender)
    {
        EventLog().push_back("message(" + sender->get_name()->ToUtf8() + ")");
    }
};

// Makes a delegate of type D on a new probe with the given tag. The method is looked up by name
// and parameter count, so both must fit D: the defaults suit handlers that take a sender, while an
// Action needs "Plain" and 0.
template <class D> Ref<D> Probe(const char* tag, const char* method = "WithSender", int32_t parameters = 1)
{
    Ref<ControlProbe> probe = zembla::New<ControlProbe>();
    probe->tag = zembla::String::FromUtf8(tag);
    return zembla::NewDelegate<D>(probe,
                                  zembla::FindMethod(zembla::ClassOf<ControlProbe>(), method, parameters, 1));
}

// The method names of a delegate's parts, in call order.
template <class D> std::vector<std::string> Parts(const Ref<D>& handlers)
{
    // An event without handlers is a null delegate, which gives an empty list here and not a
    // failed call. A handler subscribed twice would appear twice.
    std::vector<std::string> names;
    if (handlers == nullptr)
        return names;
    for (Ref<zembla::Delegate> part : *handlers->GetInvocationList())
        names.push_back(part->m_method->name);
    return names;
}

class UIControlTest : public UITest
{
protected:
    // Every test has a manager in the world (else the items' start would
    // make one outside it) and a UI camera.
    void SetUp() override
    {
        // The world comes from the base set-up, so it has to run before the camera and the manager
        // are made.
        UITest::SetUp();
        NewCamera("Camera", 0);
        m_Manager = NewManager();
    }
    // The clip was produced outside the world, so it is destroyed by hand. The audio manager's
    // instance is static and would otherwise carry over from this test's world into the next test.
    void TearDown() override
    {
        if (m_Clip != nullptr)
            DestroyObjectImmediate(m_Clip, 0);
        zorpUIAudioManager::instance = nullptr;
        UITest::TearDown();
    }

    // The control on the item's object, following the item from its first
    // enable on.
    template <class T> T* AddControl(zorpUIItem* item)
    {
        // Controls hook up to their item's events when they are enabled. The item is therefore
        // assigned between the disable and the enable; set on a control that is already enabled,
        // it would not be listened to until the next enable.
        T* control = World().AddScript<T>(item->get_gameObject());
        control->set_enabled(false);
        control->m_item = item;
        control->set_enabled(true);
        return control;
    }
    // A message target for the item, receiving "OnControl".
    void TargetMessages(zorpUIItem* item)
    {
        // The receiver has to sit on the target object itself, and the control's message field
        // must hold the text "OnControl" for the message to arrive.
        GameObject* target = World().NewObject("Target");
        World().AddScript<ControlReceiver>(target);
        item->m_messageTarget = target;
    }
    GameObject* Visual(const char* name) { return World().NewObject(name); }
    static Ref<zembla::String> Text(const char* text) { return zembla::String::FromUtf8(text); }
    // Reads the object's own active flag, which a hidden parent does not change.
    static bool Shown(GameObject* object) { return object->get_activeSelf(); }
    // Produces a native clip and returns its managed wrapper. m_Clip remembers one clip for
    // TearDown to destroy, so a test should call this once.
    Ref<OrvexEngine::AudioClip> NewClip()
    {
        m_Clip = static_cast<::AudioClip*>(
            ProduceObject(::AudioClip::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        return Ref<OrvexEngine::AudioClip>(
            reinterpret_cast<OrvexEngine::AudioClip*>(ScriptingWrapperFor(m_Clip)));
    }

    // These three feed the touch layer and take effect at the next World().Step(). The touch lies
    // at the screen's vertical centre, so dragging with them moves an object along x alone. A
    // finger keeps its number from Down to Up.
    void Down(int finger, float worldX) { World().TouchesBegan({Finger{finger, ScreenX(worldX), kCentreY}}); }
    void Move(int finger, float worldX) { World().TouchesMoved({Finger{finger, ScreenX(worldX), kCentreY}}); }
    void Up(int finger) { World().TouchesEnded({finger}); }

    ::AudioClip* m_Clip = nullptr;
    // Made in SetUp. Some tests destroy the manager's object, after which this raw pointer must
    // not be used.
    zorpUIManager* m_Manager = nullptr;
};

// ---- base control, drag item, hover item ----

TEST_F(UIControlTest, TheMessageTargetIsTheItemsAndAControlWithoutAnItemSendsNothing)
{
    zorpUIItem* item = NewItem("Box", 0.0f);
    auto* control = AddControl<zorpUIBaseItemControl>(item);
    GameObject* target = World().NewObject("Target");
    control->set_MessageTarget(target);
    EXPECT_EQ(item->m_messageTarget.Get(), target);
    EXPECT_EQ(control->get_MessageTarget().Get(), target);
    // Without an item the control has nowhere to keep a target: the getter gives null, and the
    // setter must leave the former item's target alone.
    control->m_item = nullptr;
    EXPECT_TRUE(control->get_MessageTarget().IsNull());
    control->set_MessageTarget(nullptr);
    EXPECT_EQ(item->m_messageTarget.Get(), target) << "without an item the setter does nothing";
    // There is no item and so no target to send to; the call just has to return.
    control->SendControlMessage(Text("OnControl"), control);
    GameObject* gone = Visual("Gone");
    OrvexEngine::Object::DestroyImmediate(gone);
    zorpUIBaseItemControl::SetObjectActiveIfPresent(gone, false); // a destroyed object counts as absent
}

TEST_F(UIControlTest, APressedDragItemDoesNotJumpAndThenFollowsTheTouchsMotion)
{
    zorpUIItem* item = NewItem("Box", 1.0f);
    auto* drag = AddControl<zorpUIDragItem>(item);
    // One frame for start-up before the first touch arrives.
    World().Step();
    Down(1, 1.25f);
    World().Step();
    ASSERT_TRUE(drag->isDragging);
    EXPECT_NEAR(drag->get_transform()->get_position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(drag->dragOffset.x, -0.25f, 1e-4f);
    Move(1, 2.25f);
    World().Step();
    const Vector3 moved = drag->get_transform()->get_position();
    EXPECT_NEAR(moved.x, 2.0f, 1e-4f);
    EXPECT_NEAR(moved.y, 0.0f, 1e-4f);
    EXPECT_NEAR(moved.z, 5.0f, 1e-4f) << "the object keeps its depth";
    Up(1);
    World().Step();
    EXPECT_FALSE(drag->isDragging);
    // The drag's handler was the only one on the manager's input pass, so the event is null once
    // the lift has removed it.
    EXPECT_TRUE(zorpUIManager::get_ExistingInstance()->inputUpdated.IsNull());
    // The object stays where it was let go.
    EXPECT_NEAR(drag->get_transform()->get_position().x, 2.0f, 1e-4f);
}

TEST_F(UIControlTest, ASecondPressBeganResetsTheOffsetAndSubscribesOnce)
{
    zorpUIItem* item = NewItem("Box", 1.0f);
    auto* drag = AddControl<zorpUIDragItem>(item);
    zorpUIManager* manager = m_Manager;
    World().Step();
    // BeginDrag is called directly, past the touch layer, so the touch position it reads is
    // written by hand.
    item->currentTouch.position = Vector2(ScreenX(1.5f), kCentreY);
    drag->BeginDrag();
    // A value no press could give here, so the check below proves that the second BeginDrag
    // computed the offset afresh: 1.0 - 1.5 = -0.5.
    drag->dragOffset = Vector3(7.0f, 7.0f, 7.0f);
    drag->BeginDrag();
    EXPECT_NEAR(drag->dragOffset.x, -0.5f, 1e-4f);
    EXPECT_NEAR(drag->dragOffset.y, 0.0f, 1e-4f);
    // A second subscription would run FollowTouch twice a pass, and one removal would leave the
    // other behind on the manager.
    EXPECT_EQ(Parts(manager->inputUpdated), (std::vector<std::string>{"FollowTouch"}));
    drag->set_enabled(false);
    EXPECT_FALSE(drag->isDragging);
    EXPECT_TRUE(manager->inputUpdated.IsNull());
    // Disabling ends the drag and also takes the control's handlers off the item, so neither event
    // keeps a reference to it.
    EXPECT_TRUE(item->pressBegan.IsNull());
    EXPECT_TRUE(item->touchReleased.IsNull());
}

// Ending a drag unsubscribes from the manager. If that went through an accessor that makes a
// missing manager, disabling a control while a scene is torn down would leave a new one behind.
TEST_F(UIControlTest, DisablingDuringADragWhenTheManagerIsGoneMakesNoManager)
{
    zorpUIItem* item = NewItem("Box", 1.0f);
    auto* drag = AddControl<zorpUIDragItem>(item);
    zorpUIManager* manager = m_Manager;
    drag->BeginDrag();
    ASSERT_TRUE(drag->isDragging);
    OrvexEngine::Object::DestroyImmediate(manager->get_gameObject());
    drag->set_enabled(false);
    EXPECT_FALSE(drag->isDragging);
    // Liveness is asked for rather than null, since a reference to a destroyed object need not be
    // null. The search on the next line would also find a manager that had not become the
    // instance.
    EXPECT_FALSE(sprite_kit::IsLive(zorpUIManager::get_ExistingInstance().Get()));
    EXPECT_FALSE(sprite_kit::IsLive(OrvexEngine::Object::FindObjectOfType<zorpUIManager>()));
}

TEST_F(UIControlTest, IsOverSentOnlyOnAChangeTheEventBeforeTheMessage)
{
    zorpUIItem* item = NewItem("Box", 0.0f);
    TargetMessages(item);
    GameObject* out = Visual("Out");
    GameObject* over = Visual("Over");
    auto* hover = World().AddScript<zorpUIHoverItem>(item->get_gameObject());
    // Wired by hand and not through AddControl, because the two state objects must be in place as
    // well before the enable.
    hover->set_enabled(false);
    hover->m_item = item;
    hover->m_outStateObject = out;
    hover->m_overStateObject = over;
    hover->m_hoverChangedMessage = Text("OnControl");
    // The state objects were assigned after the script was added, so Awake is called here with
    // them present. The checks that follow expect the out object shown and the over object hidden.
    hover->Awake();
    hover->set_enabled(true);
    EXPECT_TRUE(Shown(out));
    EXPECT_FALSE(Shown(over));
    hover->add_HoverChanged(Probe<zorpUIHoverItemHandler>("HoverChanged"));
    // The item is not hovered yet, so this sets the value it already has and must raise nothing.
    hover->set_IsOver(false);
    EXPECT_TRUE(EventLog().empty());
    item->HoverEnter(nullptr);
    // The order in the log matters: handlers of the event run before the message goes out.
    EXPECT_EQ(EventLog(), (Log{"HoverChanged(Box)", "message(Box)"}));
    EXPECT_TRUE(hover->get_IsOver());
    EXPECT_FALSE(Shown(out));
    EXPECT_TRUE(Shown(over));
    EventLog().clear();
    // Leaving is reported with the same pair as entering, so a receiver has to read IsOver to tell
    // them apart.
    item->HoverExit(nullptr);
    EXPECT_EQ(EventLog(), (Log{"HoverChanged(Box)", "message(Box)"}));
    EXPECT_TRUE(Shown(out));
}

// Both state objects are optional. With neither set, the change is still recorded and reported.
TEST_F(UIControlTest, AHoverItemWithoutObjectsStillSendsTheEventAndTheMessage)
{
    zorpUIItem* item = NewItem("Box", 0.0f);
    TargetMessages(item);
    auto* hover = AddControl<zorpUIHoverItem>(item);
    hover->m_hoverChangedMessage = Text("OnControl");
    hover->add_HoverChanged(Probe<zorpUIHoverItemHandler>("HoverChanged"));
    hover->set_IsOver(true);
    EXPECT_EQ(EventLog(), (Log{"HoverChanged(Box)", "message(Box)"}));
}

// ---- sound item and up/down buttons ----

// One-shot plays recorded in place of the audio core, under a listener
// volume of 0.25.
struct OneShot
{
    // Source and clip are the managed objects the binding was called with, so a test can compare
    // them with its own references.
    OrvexEngine::AudioSource* source;
    OrvexEngine::AudioClip* clip;
    // The volume as passed to PlayOneShot, before any mixing.
    float volume;
};

// The replacement functions below capture nothing, so they need a store they can reach without an
// instance. It is shared by the whole process, which is why OneShotRecorder clears it.
std::vector<OneShot>& OneShots()
{
    static std::vector<OneShot> plays;
    return plays;
}

// Declare one at the top of a test, before the first sound. It replaces the two audio bindings and
// empties the store at both ends, so plays do not leak from one test into another.
class OneShotRecorder
{
public:
    OneShotRecorder() { OneShots().clear(); }
    ~OneShotRecorder() { OneShots().clear(); }
    // Not copyable, since a copy would stand for the same two replaced bindings and clear the
    // shared store when it goes.
    OneShotRecorder(const OneShotRecorder&) = delete;
    OneShotRecorder& operator=(const OneShotRecorder&) = delete;

private:
    OrvexEngine::testing::ReplacedBinding<OrvexEngine::AudioSource_INTERNAL_PlayOneShot> m_Play{
        "OrvexEngine.AudioSource::PlayOneShot(OrvexEngine.AudioClip,System.Single)",
        [](OrvexEngine::AudioSource* source, OrvexEngine::AudioClip* clip, float volume) {
            OneShots().push_back({source, clip, volume});
        }};
    // A volume other than 1 shows that the listener's volume really reaches the play call.
    OrvexEngine::testing::ReplacedBinding<OrvexEngine::AudioListener_INTERNAL_get_volume> m_Volume{
        "OrvexEngine.AudioListener::get_volume()", [] { return 0.25f; }};
};

TEST_F(UIControlTest, AClickOnlySoundItemPlaysOnClickedOnlyAndALateClipAfterTheNextEnable)
{
    OneShotRecorder recorder;
    auto* manager = World().AddScript<zorpUIAudioManager>(World().NewObject("Sounds"));
    zorpUIItem* item = NewItem("Box", 0.0f);
    auto* sound = World().AddScript<zorpUISoundItem>(item->get_gameObject());
    // A sound item decides at its enable which item events to follow, judging by the clips it has
    // then. The click clip is therefore set while it is disabled.
    sound->set_enabled(false);
    sound->m_item = item;
    Ref<OrvexEngine::AudioClip> clip = NewClip();
    sound->m_clickClip = clip;
    sound->set_enabled(true);

    Down(1, 0.0f);
    World().Step();
    EXPECT_TRUE(OneShots().empty()) << "a press plays nothing";
    Up(1);
    World().Step();
    ASSERT_EQ(OneShots().size(), 1u) << "the click plays once";
    // The sound plays through the audio manager's one source, not through a source on the button.
    EXPECT_EQ(OneShots()[0].source, manager->m_audioSource.Get());
    EXPECT_EQ(OneShots()[0].clip, clip.Get());
    EXPECT_FLOAT_EQ(OneShots()[0].volume, 0.25f);

    OneShots().clear();
    // The item now has a press clip too, but it was enabled without one and does not yet follow
    // the press.
    sound->m_pressClip = clip;
    Down(1, 0.0f);
    World().Step();
    EXPECT_TRUE(OneShots().empty()) << "a clip set while enabled waits for the next enable";
    Up(1);
    World().Step();
    sound->set_enabled(false);
    sound->set_enabled(true);
    // The lift above played the click clip again. The store is emptied so that the count below
    // covers the press alone.
    OneShots().clear();
    Down(1, 0.0f);
    World().Step();
    ASSERT_EQ(OneShots().size(), 1u) << "after the enable the press plays";
    EXPECT_EQ(OneShots()[0].clip, clip.Get());
    // Lifts the finger so that the test does not end with a touch held down.
    Up(1);
    World().Step();
}

TEST_F(UIControlTest, AnUpDownButtonShowsItsDownObjectUntilTheLiftItListensTo)
{
    zorpUIItem* item = NewItem("Box", 0.0f);
    GameObject* up = Visual("Up");
    GameObject* down = Visual("Down");
    auto* button = AddControl<zorpUIUpDownButton>(item);
    button->m_liftedVisual = up;
    button->m_pressedVisual = down;
    World().Step(); // start-up applies the state
    EXPECT_TRUE(Shown(up));
    EXPECT_FALSE(Shown(down));
    // Press, CancelPress and Release are called on the item directly, so the visuals change at
    // once without a step.
    item->Press(sprite_ui::zorpUITouchRecord{});
    EXPECT_FALSE(Shown(up));
    EXPECT_TRUE(Shown(down));
    // In the default mode any end of the press lifts the button, a cancel included.
    item->CancelPress();
    EXPECT_TRUE(Shown(up));

    // This option picks the item event that lifts the button, and the choice is made at the
    // enable. The button is therefore switched off and on before the new setting is tested.
    button->set_LiftOnRelease(true);
    button->set_enabled(false);
    button->set_enabled(true);
    item->Press(sprite_ui::zorpUITouchRecord{});
    item->CancelPress();
    EXPECT_TRUE(Shown(down)) << "a cancel is no release";
    // The press was already cancelled, yet Release still raises its event, and that brings the
    // button back up.
    item->Release();
    EXPECT_TRUE(Shown(up));
}

TEST_F(UIControlTest, OverChangedFiresWhenHoverBeginsAndEndsNotForAPressBetween)
{
    zorpUIItem* item = NewItem("Box", 0.0f);
    TargetMessages(item);
    GameObject* up = Visual("Up");
    GameObject* lit = Visual("Lit");
    auto* button = AddControl<zorpUIUpDownHoverButton>(item);
    button->m_liftedVisual = up;
    // The pressed and the hover visual are the same object. Hiding one state's visual after
    // showing the other's would wrongly hide it, so the checks of this object cover the order in
    // which visuals are applied.
    button->m_pressedVisual = lit;
    button->m_hoverVisual = lit;
    button->m_hoverChangeMessage = Text("OnControl");
    button->add_OverChanged(Probe<zorpUIUpDownHoverButtonHandler>("OverChanged"));
    World().Step();
    EXPECT_FALSE(Shown(lit));
    item->HoverEnter(nullptr);
    // Hovering through the item raises the event without the message. The message goes out with
    // set_IsOver further down.
    EXPECT_EQ(EventLog(), (Log{"OverChanged(Box)"}));
    EXPECT_TRUE(Shown(lit));
    item->Press(sprite_ui::zorpUITouchRecord{});
    item->Release();
    EXPECT_EQ(EventLog(), (Log{"OverChanged(Box)"})) << "a press while hovered changes no over state";
    EXPECT_TRUE(Shown(lit)) << "the shared object stays shown from hover through press";
    item->Press(sprite_ui::zorpUITouchRecord{});
    // The hover ends under a held press, so the shared object has to stay until the press ends
    // too.
    item->HoverExit(nullptr);
    EXPECT_TRUE(Shown(lit)) << "still pressed";
    item->CancelPress();
    EXPECT_FALSE(Shown(lit));
    EXPECT_TRUE(Shown(up));
    // Two entries in all: one for the start of the hover and one for its end. The presses in
    // between add none.
    EXPECT_EQ(EventLog(), (Log{"OverChanged(Box)", "OverChanged(Box)"}));
    EventLog().clear();

    item->HoverEnter(nullptr);
    // Drops the entry from HoverEnter, so the log shows what the setter alone sends.
    EventLog().clear();
    button->set_IsOver(true); // hovered, not down: still reported
    EXPECT_EQ(EventLog(), (Log{"OverChanged(Box)", "message(Box)"}));
    EventLog().clear();
    button->set_IsOver(false);
    EXPECT_FALSE(button->get_IsOver());
    // The button is already not over, so the log keeps the two entries of the call before.
    button->set_IsOver(false);
    EXPECT_EQ(EventLog(), (Log{"OverChanged(Box)", "message(Box)"}))
        << "the same value once more sends nothing";
}

TEST_F(UIControlTest, SeparateDownAndHoverObjectsFollowTheirOwnStates)
{
    zorpUIItem* item = NewItem("Box", 0.0f);
    GameObject* down = Visual("Down");
    GameObject* lit = Visual("Lit");
    auto* button = AddControl<zorpUIUpDownHoverButton>(item);
    button->m_pressedVisual = down;
    button->m_hoverVisual = lit;
    World().Step();
    // With two distinct objects, hover and press are shown independently: each visual follows its
    // own state and the order of the two calls does not hide either.
    item->HoverEnter(nullptr);
    item->Press(sprite_ui::zorpUITouchRecord{});
    EXPECT_TRUE(Shown(down));
    EXPECT_TRUE(Shown(lit)) << "both may show together";
    item->HoverExit(nullptr);
    EXPECT_FALSE(Shown(lit));
    EXPECT_TRUE(Shown(down));
}

// ---- toggles ----

class UIToggleTest : public UIControlTest
{
protected:
    // Three grouped buttons A, B and C, with on objects, joined at start.
    zorpUIToggleButtonGroup* MakeGroup(int32_t chosen)
    {
        // Makes the group by hand: items at x = 0, 2 and 4, each with a toggle button and an on
        // visual. Members and chosen index are written to the fields before the step, because the
        // group joins its buttons and applies the index at its start.
        auto members = zorpUIToggleButtonGroup::ButtonArray::New(3);
        const char* names[] = {"A", "B", "C"};
        for (int32_t i = 0; i < 3; ++i)
        {
            m_Items[i] = NewItem(names[i], static_cast<float>(i) * 2.0f);
            m_Buttons[i] = AddControl<zorpUIToggleButton>(m_Items[i]);
            m_Buttons[i]->m_onVisual = Visual((std::string(names[i]) + "On").c_str());
            (*members)[i] = m_Buttons[i];
        }
        auto* group = World().AddScript<zorpUIToggleButtonGroup>(World().NewObject("Group"));
        group->m_members = members;
        group->m_chosenIndex = chosen;
        // Subscribed before the step, so the selection made at start is logged as well. Tests that
        // do not want that entry clear the log first.
        group->add_SelectionChanged(Probe<zorpUIToggleGroupHandler>("SelectionChanged"));
        World().Step();
        return group;
    }
    // One digit per button in the order A, B, C, whatever their order in the group; "010" means
    // that B alone is on. MakeGroup must have run, since the pointers start out null.
    std::string States() const
    {
        std::string s;
        for (auto* button : m_Buttons)
            s += button->get_IsOn() ? '1' : '0';
        return s;
    }

    zorpUIItem* m_Items[3] = {};
    zorpUIToggleButton* m_Buttons[3] = {};
};

TEST_F(UIToggleTest, AGroupedOnButtonStaysOnWhenClickedAndAnOffOneTakesTheSelection)
{
    zorpUIToggleButtonGroup* group = MakeGroup(0);
    EXPECT_EQ(States(), "100");
    EXPECT_EQ(group->get_ChosenMember().Get(), m_Buttons[0]);
    EXPECT_EQ(EventLog(), (Log{"SelectionChanged(Group)"}));
    EventLog().clear();
    // Clicking the selected button would switch a lone toggle off. In a group it stays on, so a
    // selection cannot be clicked away, and no change is reported.
    m_Items[0]->SimulateClick();
    EXPECT_EQ(States(), "100");
    EXPECT_TRUE(EventLog().empty());
    // One click changes two buttons, C on and A off, but the group reports a single change.
    m_Items[2]->SimulateClick();
    EXPECT_EQ(States(), "001");
    EXPECT_EQ(group->get_ChosenIndex(), 2);
    EXPECT_TRUE(Shown(m_Buttons[2]->m_onVisual.Get()));
    EXPECT_FALSE(Shown(m_Buttons[0]->m_onVisual.Get()));
    EXPECT_EQ(EventLog(), (Log{"SelectionChanged(Group)"}));
}

TEST_F(UIToggleTest, IsOnByCodeRaisesToggledAndSendsNoMessageAClickSendsIt)
{
    zorpUIItem* item = NewItem("T", 0.0f);
    TargetMessages(item);
    auto* button = AddControl<zorpUIToggleButton>(item);
    button->m_switchedMessage = Text("OnControl");
    button->add_Toggled(Probe<zorpUIToggleButtonHandler>("Toggled"));
    // The button was not switched on before, yet the event comes: the setter raises it even when
    // the value stays the same.
    button->set_IsOn(false);
    EXPECT_EQ(EventLog(), (Log{"Toggled(T)"}));
    button->set_IsOn(false);
    EventLog().clear();
    item->SimulateClick();
    EXPECT_TRUE(button->get_IsOn());
    // A click goes through the same event and then adds the message, which the setter leaves out.
    EXPECT_EQ(EventLog(), (Log{"Toggled(T)", "message(T)"}));
    EventLog().clear();
    // This flag takes effect without a new enable. The press now switches the button off, and the
    // click that follows on release must not switch it on again.
    button->m_actOnPress = true;
    item->Press(sprite_ui::zorpUITouchRecord{});
    EXPECT_FALSE(button->get_IsOn()) << "acting on the press";
    item->Release();
    EXPECT_FALSE(button->get_IsOn()) << "and not again on the click";
}

TEST_F(UIToggleTest, AChosenIndexOutOfRangeClearsAllAndReportsOnlyALostSelection)
{
    zorpUIToggleButtonGroup* group = MakeGroup(1);
    EventLog().clear();
    // 5 lies past the three members. The index becomes -1, every button goes off, and the loss of
    // B is reported once.
    group->set_ChosenIndex(5);
    EXPECT_EQ(States(), "000");
    EXPECT_EQ(group->get_ChosenIndex(), -1);
    EXPECT_TRUE(group->get_ChosenMember().IsNull());
    EXPECT_EQ(EventLog(), (Log{"SelectionChanged(Group)"}));
    EventLog().clear();
    // -3 is stored as -1 too. The group had no selection already, so there is nothing to report.
    group->set_ChosenIndex(-3);
    EXPECT_EQ(group->get_ChosenIndex(), -1);
    EXPECT_TRUE(EventLog().empty()) << "nothing was selected";

    group->set_ChosenMember(m_Buttons[0]); // an off button: nothing happens
    EXPECT_EQ(States(), "000");
    // Switching a member on by its own setter also moves the selection, since the group listens to
    // its buttons.
    m_Buttons[1]->set_IsOn(true);
    EXPECT_EQ(group->get_ChosenIndex(), 1);
    EventLog().clear();
    // Written to the field, so no event is raised and the group does not notice. Choosing B again
    // sets every button by the index, which switches C off, but the index stays 1 and nothing is
    // reported.
    m_Buttons[2]->m_isOn = true; // on behind the group's back
    group->set_ChosenMember(m_Buttons[1]);
    EXPECT_EQ(States(), "010");
    EXPECT_TRUE(EventLog().empty()) << "the selected button again";
}

TEST_F(UIToggleTest, ReplacingMembersLeavesTheOldOnesAndKeepsTheIndex)
{
    zorpUIToggleButtonGroup* group = MakeGroup(2);
    // The new order is C, nothing, A. The kept index 2 pointed to C before and points to A now, so
    // A goes on and C, now at index 0, goes off: "100" in the order of States.
    auto fresh = zorpUIToggleButtonGroup::ButtonArray::New(3);
    (*fresh)[0] = m_Buttons[2];
    (*fresh)[2] = m_Buttons[0]; // a missing entry in between is skipped
    group->ReplaceMembers(fresh);
    EXPECT_FALSE(m_Buttons[1]->get_IsGroupMember());
    // B is no longer a member, so the group's handler must be off its event; otherwise a click on
    // B would still change the selection.
    EXPECT_TRUE(m_Buttons[1]->toggled.IsNull());
    EXPECT_EQ(States(), "100");
    EXPECT_EQ(group->get_ChosenIndex(), 2);
    EXPECT_EQ(group->get_ChosenMember().Get(), m_Buttons[0]);
}

TEST_F(UIToggleTest, ThreeStatesCycleAndIndexSevenStoresThreeWithAllHidden)
{
    zorpUIItem* item = NewItem("M", 0.0f);
    TargetMessages(item);
    auto* toggle = AddControl<zorpUIMultiStateToggleButton>(item);
    auto visuals = zembla::Array<Ref<GameObject>>::New(3);
    for (int32_t i = 0; i < 3; ++i)
        (*visuals)[i] = Visual(("S" + std::to_string(i)).c_str());
    toggle->m_stateVisuals = visuals;
    toggle->m_stateMessage = Text("OnControl");
    toggle->add_StateChanged(Probe<zorpUIMultiStateToggleHandler>("StateChanged"));
    World().Step();
    // One digit per state visual, so "100" means that the first alone is shown.
    const auto shown = [&]
    {
        std::string s;
        for (Ref<GameObject> v : *visuals)
            s += Shown(v.Get()) ? '1' : '0';
        return s;
    };
    EXPECT_EQ(shown(), "100");
    std::vector<int32_t> indices;
    for (int click = 0; click < 3; ++click)
    {
        item->SimulateClick();
        indices.push_back(toggle->get_Index());
    }
    EXPECT_EQ(indices, (std::vector<int32_t>{1, 2, 0}));
    // Three clicks with two entries each, the event and then the message.
    EXPECT_EQ(EventLog().size(), 6u);
    EXPECT_EQ(EventLog()[0], "StateChanged(M)");
    EXPECT_EQ(EventLog()[1], "message(M)");
    // 7 is stored as 3, the number of states and one past the last visual, so no visual matches
    // and all are hidden.
    toggle->set_Index(7);
    EXPECT_EQ(toggle->get_Index(), 3);
    EXPECT_EQ(shown(), "000");
    item->SimulateClick();
    // A step on from 3 gives 4, which is past the end and starts over at 0. A remainder by the
    // three states would have given 1.
    EXPECT_EQ(toggle->get_Index(), 0);
    EXPECT_EQ(shown(), "100");
}

// ---- progress bar and tween item ----

TEST_F(UIControlTest, CompletionIsReportedOnEachReturnToExactlyOne)
{
    GameObject* object = World().NewObject("Bar");
    GameObject* fill = World().NewObject("Fill");
    auto* bar = World().AddScript<zorpUIProgressBar>(object);
    bar->m_scaledFill = fill->get_transform();
    bar->add_Completed(Probe<zembla::Action>("Completed", "Plain", 0));
    GameObject* target = World().NewObject("Target");
    World().AddScript<ControlReceiver>(target);
    // The bar is not tied to a UI item here, so it has a message target of its own.
    bar->m_ownMessageTarget = target;
    bar->m_completedMessage = Text("OnControl");
    struct Case
    {
        float value;
        float stored;
        // The size of the whole log after this step, not the number added by it. A completion adds
        // two entries, the event and the message.
        size_t reports;
    };
    // The steps build on one another. Reaching 1 reports; 0.99 leaves it, so the next 1 reports
    // again, and a repeated 1 does not. From 0.5, a value of 1.5 is held to 1 and counts as a
    // return; -2 is held to 0.
    const Case cases[] = {{1.0f, 1.0f, 2}, {0.99f, 0.99f, 2}, {1.0f, 1.0f, 4}, {1.0f, 1.0f, 4},
                          {0.5f, 0.5f, 4}, {1.5f, 1.0f, 6},   {-2.0f, 0.0f, 6}};
    for (const Case& c : cases)
    {
        bar->set_Value(c.value);
        EXPECT_EQ(bar->get_Value(), c.stored) << c.value;
        EXPECT_EQ(fill->get_transform()->get_localScale().x, c.stored) << c.value;
        EXPECT_EQ(EventLog().size(), c.reports) << c.value;
    }
    EXPECT_EQ(EventLog()[0], "Completed");
    EXPECT_EQ(EventLog()[1], "message(Bar)");
}

// Sprite bars on a recording device, over a quad of 32 x 32 texels.
class UISpriteBarTest : public UIControlTest
{
protected:
    // The recording device and the kit's resources have to be in place before the world exists,
    // because the sprites made in it use both.
    void SetUp() override
    {
        m_PreviousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        m_Device = std::make_unique<RecordingGfxDevice>(kGfxRendererUnsupported);
        SetGfxDevice(m_Device.get());
        m_Table = std::make_unique<sprite_kit_test::KitResources>();
        UIControlTest::SetUp();
    }
    // The reverse of SetUp: the world goes first, while the device and the resources its sprites
    // use are still there. The former device is put back last.
    void TearDown() override
    {
        UIControlTest::TearDown();
        m_Table.reset();
        SetGfxDevice(m_PreviousDevice);
    }
    // Makes a sprite of kind S on a new object, showing entry 0 of a new one-entry collection.
    // Each call has its own collection, so two sprites do not share data.
    template <class S> S* NewSprite(const char* name)
    {
        auto* atlas = World().AddScript<sprite_kit::zorpSpriteCollectionData>(World().NewObject("Atlas"));
        atlas->collectionName = Text("Atlas");
        atlas->entries = zembla::Array<Ref<sprite_kit::zorpSpriteEntry>>::New(1);
        (*atlas->entries)[0] = sprite_kit_test::QuadSprite("bar");
        return sprite_kit::zorpSprite::AddSprite<S>(World().NewObject(name), atlas, 0).Get();
    }

    // Held until the fixture itself is destroyed. By then TearDown has put the former device back,
    // so the global pointer does not refer to a dead one.
    std::unique_ptr<RecordingGfxDevice> m_Device;
    // Stays null if no device was set before the test, and TearDown then restores that state.
    GfxDevice* m_PreviousDevice = nullptr;
    std::unique_ptr<sprite_kit_test::KitResources> m_Table;
};

TEST_F(UISpriteBarTest, AClippedBarWinsOverAScalableOne)
{
    GameObject* object = World().NewObject("Bar");
    GameObject* fill = World().NewObject("Fill");
    auto* clip = NewSprite<sprite_kit::zorpClippedSprite>("Clipped");
    auto* bar = World().AddScript<zorpUIProgressBar>(object);
    bar->m_scaledFill = fill->get_transform();
    bar->m_clippedFill = clip;
    // With both kinds of fill assigned, the clipped sprite alone takes the value: its right edge
    // moves to 0.25 and the other fill keeps its scale of 1.
    bar->set_Value(0.25f);
    EXPECT_EQ(clip->get_ClipMax(), Vector2(0.25f, 1.0f));
    EXPECT_EQ(fill->get_transform()->get_localScale().x, 1.0f);
}

TEST_F(UISpriteBarTest, ASlicedBarGrowsFromItsEndCapsToItsFullWidth)
{
    GameObject* object = World().NewObject("Bar");
    auto* sliced = NewSprite<sprite_kit::zorpSlicedSprite>("Sliced");
    sliced->set_SizeInTexels(Vector2(200.0f, 40.0f));
    auto* bar = World().AddScript<zorpUIProgressBar>(object);
    bar->m_slicedFill = sliced;
    // Written to the field and not through set_Value, so nothing reshapes the sprite before the
    // start has taken its full size.
    bar->m_fraction = 0.5f;
    World().Step(); // the start takes the sizes and applies the stored value
    EXPECT_TRUE(bar->m_sliceSizesTaken);
    EXPECT_EQ(bar->m_fullSliceSize, Vector2(200.0f, 40.0f));
    // Caps of 0.2 + 0.2 of 0.32 units at 0.01 units per texel.
    EXPECT_NEAR(bar->m_emptySliceSize.x, 12.8f, 1e-4f);
    // The width runs from the empty to the full size: 12.8 + (200 - 12.8) x 0.5 = 106.4 texels.
    EXPECT_NEAR(sliced->get_SizeInTexels().x, 106.4f, 1e-4f);
    // At 0 the bar is as wide as its two end caps, 0.4 x 32 = 12.8 texels, and not 0, so the caps
    // do not overlap. The height is left alone.
    bar->set_Value(0.0f);
    EXPECT_NEAR(bar->m_currentSliceSize.x, 12.8f, 1e-4f);
    EXPECT_EQ(bar->m_currentSliceSize.y, 40.0f);
    bar->set_Value(1.0f);
    EXPECT_EQ(sliced->get_SizeInTexels(), Vector2(200.0f, 40.0f));
}

TEST_F(UISpriteBarTest, InEditModeTheValueIsStoredAndNoBarChanges)
{
    GameObject* fill = World().NewObject("Fill");
    auto* clip = NewSprite<sprite_kit::zorpClippedSprite>("Clipped");
    auto* sliced = NewSprite<sprite_kit::zorpSlicedSprite>("Sliced");
    sliced->set_SizeInTexels(Vector2(200.0f, 40.0f));
    // The clip edge before any value is set, to compare with after the bars were changed in edit
    // mode.
    const Vector2 clipMax = clip->get_ClipMax();
    auto* scaled = World().AddScript<zorpUIProgressBar>(World().NewObject("Scaled"));
    scaled->m_scaledFill = fill->get_transform();
    auto* clipped = World().AddScript<zorpUIProgressBar>(World().NewObject("ClippedBar"));
    clipped->m_clippedFill = clip;
    auto* slicedBar = World().AddScript<zorpUIProgressBar>(World().NewObject("SlicedBar"));
    slicedBar->m_slicedFill = sliced;
    for (zorpUIProgressBar* bar : {scaled, clipped, slicedBar})
        bar->add_Completed(Probe<zembla::Action>("Completed", "Plain", 0));
    // Everything is set up while playing; from here until SetPlaying(true) the bars behave as in
    // the editor.
    World().SetPlaying(false);
    for (zorpUIProgressBar* bar : {scaled, clipped, slicedBar})
    {
        bar->set_Value(0.25f);
        EXPECT_EQ(bar->get_Value(), 0.25f);
    }
    EXPECT_EQ(fill->get_transform()->get_localScale().x, 1.0f);
    EXPECT_EQ(clip->get_ClipMax(), clipMax);
    EXPECT_EQ(sliced->get_SizeInTexels(), Vector2(200.0f, 40.0f));
    // The sliced bar must not take its sizes in edit mode, as it would remember the width it had
    // then as its full one.
    EXPECT_FALSE(slicedBar->m_sliceSizesTaken);
    // In play mode a step from 0.25 to 1 would report a completion, which gives the check for an
    // empty log its meaning.
    for (zorpUIProgressBar* bar : {scaled, clipped, slicedBar})
        bar->set_Value(1.0f);
    World().SetPlaying(true);
    EXPECT_TRUE(EventLog().empty()) << "no completion in edit mode";
    scaled->set_Value(0.5f);
    EXPECT_EQ(fill->get_transform()->get_localScale().x, 0.5f) << "playing again, the bar follows";
}

// Layouts reshape their sprite entries through the sprites' own bounds.
TEST_F(UISpriteBarTest, ALayoutStretchesASlicedSpriteEntryThroughItsBounds)
{
    GameObject* object = World().NewObject("Panel");
    auto* layout = World().AddScript<zorpUILayout>(object);
    auto* sliced = NewSprite<sprite_kit::zorpSlicedSprite>("Sliced");
    // The sprite is made a child of the panel, whose space the layout works in.
    sliced->get_transform()->SetParent(object->get_transform());
    sliced->set_SizeInTexels(Vector2(200.0f, 40.0f));
    Ref<zorpUILayoutEntry> entry = zembla::New<zorpUILayoutEntry>();
    entry->sprite = sliced;
    entry->entryObject = sliced->get_gameObject();
    // Both side edges follow the panel, so the entry stretches. With one edge alone it would not
    // keep its other side in place. The top and bottom edges are not set to follow, which leaves
    // the height at 40.
    entry->followLeft = entry->followRight = true;
    layout->m_entries->Add(entry);
    // The left edge moves by 0 and the right by 1 unit, which is 1 / 0.01 = 100 texels, so the
    // width goes from 200 to 300.
    layout->Reshape(Vector3(0, 0, 0), Vector3(1, 0, 0), true);
    EXPECT_NEAR(sliced->get_SizeInTexels().x, 300.0f, 1e-3f) << "one unit at 0.01 units per texel";
    EXPECT_NEAR(sliced->get_SizeInTexels().y, 40.0f, 1e-3f);
}

// Runs the tween with a fixed clock step and without a manager, so the scale after each frame can
// be worked out by hand.
class UITweenTest : public UIControlTest
{
protected:
    zorpUITweenItem* MakeTween(bool holds, float seconds)
    {
        zorpUIItem* item = NewItem("Box", 0.0f);
        m_Item = item;
        auto* tween = World().AddScript<zorpUITweenItem>(item->get_gameObject());
        // The fields are set while the tween is disabled, because its enable reads the item and
        // whether to hold, and subscribes accordingly.
        tween->set_enabled(false);
        tween->m_item = item;
        tween->m_holdsWhilePressed = holds;
        tween->m_scaleTime = seconds;
        tween->set_enabled(true);
        // The item's start made a manager, which would step the clock by
        // real frames: frames of 0.05 s here.
        World().Step();
        // The step above comes first, so the item's start is over and cannot make a new manager.
        // With this one destroyed, nothing overwrites the clock step set on the next line.
        OrvexEngine::Object::DestroyImmediate(m_Manager->get_gameObject());
        zorpUIClock::deltaTime = 0.05f;
        return tween;
    }
    float ScaleX() { return m_Item->get_transform()->get_localScale().x; }
    zorpUIItem* m_Item = nullptr;
};

TEST_F(UITweenTest, ATweenThatDoesNotHoldShrinksOverItsTimeAndGrowsBackWithoutWaiting)
{
    zorpUITweenItem* tween = MakeTween(false, 0.1f);
    EXPECT_TRUE(m_Item->pressEnded.IsNull()) << "the lift is not listened to";
    m_Item->Press(sprite_ui::zorpUITouchRecord{});
    EXPECT_TRUE(tween->m_scaling);
    // The first sample is taken right after the press, before any frame has run, so it is still 1.
    std::vector<float> scales{ScaleX()};
    for (int frame = 0; frame < 5; ++frame)
    {
        World().Step();
        scales.push_back(ScaleX());
    }
    // 0.1 s at 0.05 s a frame makes two frames each way: 0.95 and 0.9 going down, then 0.95 and 1
    // coming back. The fifth frame shows that the scale stays at 1.
    const std::vector<float> expected{1.0f, 0.95f, 0.9f, 0.95f, 1.0f, 1.0f};
    ASSERT_EQ(scales.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(scales[i], expected[i], 1e-5f) << "frame " << i;
    EXPECT_FALSE(tween->m_scaling) << "back up, the tween ends";
}

TEST_F(UITweenTest, AHeldTweenWaitsForTheLiftAndADurationOfZeroJumps)
{
    zorpUITweenItem* tween = MakeTween(true, 0.1f);
    m_Item->Press(sprite_ui::zorpUITouchRecord{});
    // Four frames are twice what the shrinking takes, so a tween that did not wait for the lift
    // would be back at 1 by now.
    World().Step(4);
    EXPECT_NEAR(ScaleX(), 0.9f, 1e-5f);
    m_Item->CancelPress();
    World().Step(4);
    EXPECT_NEAR(ScaleX(), 1.0f, 1e-5f);

    // With no time to spread the change over, the scale is set inside Press and CancelPress
    // themselves. No step runs in between, and the values are compared exactly.
    tween->m_scaleTime = 0.0f;
    m_Item->Press(sprite_ui::zorpUITouchRecord{});
    EXPECT_EQ(ScaleX(), 0.9f);
    EXPECT_FALSE(tween->m_scaling);
    m_Item->CancelPress();
    EXPECT_EQ(ScaleX(), 1.0f);
}

// Makes the probe's members known to the scripting runtime. Probe finds the handlers by these
// strings, so a renamed method has to be changed in both places.
void ZemblaDescribe(zembla::ClassBuilder<ControlProbe>& c)
{
    c.Name("SpriteUITests", "ControlProbe").Image("AppScripts");
    ZEMBLA_FIELD(c, ControlProbe, tag, zembla::kFieldAttrPublic);
    c.Method<&ControlProbe::WithSender>("WithSender", zembla::kMethodAttrPublic);
    c.Method<&ControlProbe::Plain>("Plain", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(ControlProbe);

void ZemblaDescribe(zembla::ClassBuilder<ControlReceiver>& c)
{
    // The name "OnControl" below is what the tests put into the controls' message fields; the two
    // must match for a message to arrive.
    c.Name("SpriteUITests", "ControlReceiver").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&ControlReceiver::OnControl>("OnControl", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(ControlReceiver);

// A clip of three frames at 10 per second, all showing the atlas's one sprite.
Ref<sprite_kit::zorpClip> ThreeFrameClip(sprite_kit::zorpSpriteCollectionData* atlas)
{
    // Every frame shows sprite 0, so the picture stays the same and progress can be read from the
    // current frame number alone.
    Ref<sprite_kit::zorpClip> clip = zembla::New<sprite_kit::zorpClip>();
    clip->clipName = zembla::String::FromUtf8("Blink");
    clip->framesPerSecond = 10.0f;
    clip->wrap = sprite_kit::zorpClipWrap::Repeat;
    clip->clipFrames = zembla::Array<Ref<sprite_kit::zorpClipFrame>>::New(3);
    for (int32_t i = 0; i < 3; ++i)
    {
        Ref<sprite_kit::zorpClipFrame> frame = zembla::New<sprite_kit::zorpClipFrame>();
        frame->frameCollection = atlas;
        frame->frameSpriteIndex = 0;
        (*clip->clipFrames)[i] = frame;
    }
    return clip;
}

TEST_F(UISpriteBarTest, TheUISpriteAnimatorRunsOnTheUIClockWhileTheGameIsPaused)
{
    auto* uiSprite = NewSprite<sprite_kit::zorpSprite>("UI");
    auto* gameSprite = NewSprite<sprite_kit::zorpSprite>("Game");
    auto* library = World().AddScript<sprite_kit::zorpSpriteAnimation>(World().NewObject("Library"));
    Ref<sprite_kit::zorpClip> clip = ThreeFrameClip(uiSprite->get_SpriteCollection().Get());
    library->clips = zembla::Array<Ref<sprite_kit::zorpClip>>::New(1);
    (*library->clips)[0] = clip;
    auto* ui = World().AddScript<sprite_ui::zorpUISpriteAnimator>(uiSprite->get_gameObject());
    auto* game = World().AddScript<sprite_kit::zorpSpriteAnimator>(gameSprite->get_gameObject());
    // The animators differ in type, so one is cast to the common base to let the list hold both.
    // They get the same clip and differ only in the clock they run on.
    for (sprite_kit::zorpSpriteAnimator* animator : {static_cast<sprite_kit::zorpSpriteAnimator*>(ui), game})
    {
        animator->set_ClipLibrary(library);
        animator->Play(clip);
    }
    // The manager, which advances the UI clock each frame, stands still, so
    // the clock's step is the one set here.
    m_Manager->set_enabled(false);
    // The clock's step and the time scale are global and outlast the world, so both are put back
    // at the end of the test.
    const float savedStep = zorpUIClock::deltaTime;
    // Pauses the game's time. The UI clock does not depend on it and takes the step set on the
    // next line.
    GetTimeManager().SetTimeScale(0.0f);
    zorpUIClock::deltaTime = 0.1f;
    // At 10 frames per second a UI step of 0.1 s is exactly one clip frame, so the UI animator
    // goes from 0 to 1 and then to 2, still short of the wrap after three frames.
    World().Step(1);
    EXPECT_EQ(1, ui->get_CurrentFrame()) << "one UI step of a tenth of a second";
    EXPECT_EQ(0, game->get_CurrentFrame()) << "the paused game's animator stands still";
    World().Step(1);
    EXPECT_EQ(2, ui->get_CurrentFrame());
    GetTimeManager().SetTimeScale(1.0f);
    zorpUIClock::deltaTime = savedStep;
}
} // namespace
} // namespace sprite_ui_test
