/*
 * Checks how a selectable control derives its state, shows it as a tint, sprite or animator
 * trigger, and finds the neighbour that a navigation move selects. Tests call the event handlers
 * directly, then read the control's flags, its shown colour or the selection held by the event
 * system. Probe subclasses write to the shared Calls() log before passing the call on to
 * Selectable. Colours fade over several frames, so a test calls Settle() before it reads a final
 * colour, unless the change is an instant one. The later tests compare a cached world centre with
 * the full computation and drive a real animator state machine.
 */
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Controller/AnimatorControllerPlayable.h"
#include "Runtime/Animation/tests/ControllerTestSupport.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/UI/Canvas/CanvasGroup.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/ObjectTransferBytes.h"
#include "managed/OrvexEngine/Animator.h"
#include "managed/UI/Events/EventSystemTypes.h"
#include "managed/UI/tests/ControlTestSupport.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace OrvexEngine;
using namespace ui_test;
using GameObject = OrvexEngine::GameObject;
using zembla::Ref;
using Strings = std::vector<std::string>;

// Notes the state it is asked to show and the trigger names it would fire.
class StateProbe : public Selectable
{
    ZEMBLA_CLASS(StateProbe, Selectable)
public:
    // Logs before the base call, so the entry comes ahead of whatever the base does. A faded
    // change to normal on control A reads "A state 0"; an instant one ends in " instant".
    void ApplyState(InteractionState state, bool instant) override
    {
        Calls().push_back(NameOf(this) + " state " + std::to_string(state) + (instant ? " instant" : ""));
        Selectable::ApplyState(state, instant);
    }
};

void ZemblaDescribe(zembla::ClassBuilder<StateProbe>& c)
{
    c.Name("", "UITestStateProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&StateProbe::ApplyState>("ApplyState", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(StateProbe);

// Notes each select and deselect it receives with the record it came with.
class SelectionProbe : public Selectable
{
    ZEMBLA_CLASS(SelectionProbe, Selectable)
public:
    void OnSelect(Ref<EventData> eventData) override
    {
        Note(" select", eventData);
        Selectable::OnSelect(eventData);
    }
    void OnDeselect(Ref<EventData> eventData) override
    {
        Note(" deselect", eventData);
        Selectable::OnDeselect(eventData);
    }
    // One list for all probes, so records from different controls stand in the order they were
    // received. The pointers are raw and keep nothing alive: compare them while the records still
    // exist, and clear the list before a new check.
    static std::vector<EventData*>& Records()
    {
        static std::vector<EventData*> s_Records;
        return s_Records;
    }

private:
    // Adds one entry to each list, so entry i of Calls() belongs to entry i of Records() as long
    // as both are cleared together.
    void Note(const char* what, Ref<EventData> eventData)
    {
        Calls().push_back(NameOf(this) + what);
        Records().push_back(eventData.Get());
    }
};

void ZemblaDescribe(zembla::ClassBuilder<SelectionProbe>& c)
{
    c.Name("", "UITestSelectionProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&SelectionProbe::OnSelect>("OnSelect", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&SelectionProbe::OnDeselect>("OnDeselect",
                                          zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(SelectionProbe);

::UI::CanvasGroup* Native(CanvasGroup* group)
{
    // The cast is not checked at run time, so the group must still have its native object.
    return static_cast<::UI::CanvasGroup*>(group->GetCachedPtr());
}

// These match what Text() prints for a colour: red, green, blue and alpha with three decimals.
// Disabled and pressed differ in alpha alone, so a test that drops alpha could not tell them
// apart.
const char* kWhite = "(1.000, 1.000, 1.000, 1.000)";
const char* kHighlighted = "(0.961, 0.961, 0.961, 1.000)";
const char* kPressed = "(0.784, 0.784, 0.784, 1.000)";
const char* kDisabled = "(0.784, 0.784, 0.784, 0.502)";

class SelectableTest : public ControlTest
{
protected:
    // The base class goes first because it ends the world, which disables the controls. The list
    // of enabled controls is static, so one left in it would be a navigation candidate in later
    // tests.
    void TearDown() override
    {
        ControlTest::TearDown();
        EXPECT_EQ(0, Selectable::get_allSelectables()->get_Count())
            << "the world's end disables every control";
    }
};

TEST_F(SelectableTest, RecordDefaultsAndAnUnclampedMultiplier)
{
    const ColorBlock defaults = ColorBlock::Defaults();
    EXPECT_EQ(kWhite, Text(defaults.m_NormalColor));
    EXPECT_EQ(kHighlighted, Text(defaults.m_HighlightedColor));
    EXPECT_EQ(kPressed, Text(defaults.m_PressedColor));
    EXPECT_EQ(kDisabled, Text(defaults.m_DisabledColor)) << "the only default below full alpha";

    Selectable* control = NewControl<Selectable>("A");
    ColorBlock colors = control->get_colors();
    colors.m_HighlightedColor = Color(0.6f, 0.6f, 0.6f, 1.0f);
    // The multiplier scales alpha as well as colour, and nothing is clamped to 1: 0.6 * 2 = 1.2
    // and 1 * 2 = 2.
    colors.set_tintMultiplier(2.0f);
    control->set_colors(colors);
    control->OnPointerEnter(Pointer());
    Settle();
    EXPECT_EQ("(1.200, 1.200, 1.200, 2.000)", Text(Shown(control)));

    const Navigation navigation = Navigation::Defaults();
    EXPECT_EQ(kNavigationModeAutomatic, navigation.m_Mode);
    EXPECT_TRUE(navigation.m_SelectOnUp.IsNull() && navigation.m_SelectOnRight.IsNull());
}

TEST_F(SelectableTest, TwoControlsSharingTriggerNamesSeeEachOthersChanges)
{
    Selectable* a = NewControl<Selectable>("A");
    Selectable* b = NewControl<Selectable>("B");
    // Both controls now hold the same trigger object, not a copy, so a name changed through one is
    // read through the other. The names left alone keep their defaults.
    b->set_animationTriggers(a->get_animationTriggers());
    a->get_animationTriggers()->set_pressedTrigger(zembla::String::FromUtf8("Squash"));
    EXPECT_EQ("Squash", b->get_animationTriggers()->get_pressedTrigger()->ToUtf8());
    EXPECT_EQ("Normal", b->get_animationTriggers()->get_normalTrigger()->ToUtf8());
}

// One row of the state table. The flags name the condition the control should be in when it is
// read, not the events sent; the test picks events that lead there.
struct StateRow
{
    const char* name;
    bool inside;
    bool down;
    bool selected;
    bool interactable;
    // 0 no group; 1 a refusing group above; 2 a group ignoring its parents on
    // the control's own level under a refusing one; 3 as 2, the control's
    // own group refusing too (an object holds one group at most).
    int groups;
    InteractionState state;
    const char* tint;
};

// State and tint are derived apart. The flags alone give the state: inside with the button down is
// pressed, otherwise inside or selected is highlighted, otherwise normal. A control that is not
// interactable, by itself or through a group, keeps that state but shows the disabled tint, as in
// the row that is pressed yet tinted disabled.
TEST_F(SelectableTest, TheFlagsInteractableAndGroupsGiveTheShownState)
{
    const StateRow rows[] = {
        {"nothing", false, false, false, true, 0, kInteractionStateNormal, kWhite},
        {"inside", true, false, false, true, 0, kInteractionStateHighlighted, kHighlighted},
        {"pressed", true, true, false, true, 0, kInteractionStatePressed, kPressed},
        {"down, left the control", false, true, false, true, 0, kInteractionStateNormal, kWhite},
        {"selected", false, false, true, true, 0, kInteractionStateHighlighted, kHighlighted},
        {"pressed, not interactable", true, true, false, false, 0, kInteractionStatePressed, kDisabled},
        {"selected, not interactable", false, false, true, false, 0, kInteractionStateHighlighted, kDisabled},
        {"refusing group above", true, false, false, true, 1, kInteractionStateHighlighted, kDisabled},
        {"own group stops the walk", true, false, false, true, 2, kInteractionStateHighlighted, kHighlighted},
        {"own group ignoring parents but refusing", true, false, false, true, 3, kInteractionStateHighlighted,
         kDisabled},
    };
    for (const StateRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        GameObject* parent = NewRectObject("Parent", nullptr, 0, 0, 100, 100);
        Selectable* control = NewControl<Selectable>("A", parent);
        if (row.groups > 0)
        {
            // Goes to the native group behind the managed one. The parent refuses in every row
            // that has groups, so a usable control in row kind 2 proves that the walk upwards
            // stopped at its own group.
            Native(parent->AddComponent<CanvasGroup>())->SetInteractable(false);
            if (row.groups >= 2)
            {
                ::UI::CanvasGroup* own = Native(control->get_gameObject()->AddComponent<CanvasGroup>());
                own->SetIgnoreParentGroups(true);
                // True for kind 2 and false for kind 3: ignoring the parents does not lift the
                // group's own refusal.
                own->SetInteractable(row.groups == 2);
            }
            // Sent once the groups are in their final arrangement, so the control works out its
            // answer from that and not from a half-built chain.
            control->OnCanvasGroupChanged();
        }
        // Set before the events, so the rows also show that a control which is not interactable
        // goes on tracking the pointer, the button and the selection.
        control->set_interactable(row.interactable);
        if (row.inside)
            control->OnPointerEnter(Pointer());
        if (row.down)
            control->OnPointerDown(Pointer());
        // A press can also select the control. The deselect makes the row's selected = false hold
        // whatever the press did.
        if (row.inside && row.down && !row.selected)
            control->OnDeselect(Plain());
        // Leaves the button flag set with the pointer outside, which must read as normal and not
        // as pressed.
        if (!row.inside && row.down)
            control->OnPointerExit(Pointer());
        if (row.selected)
            control->OnSelect(Plain());
        Settle();
        EXPECT_EQ(row.state, control->get_currentState());
        EXPECT_EQ(row.tint, Text(Shown(control)));
        // Takes the child control with it, so the next row starts without this one's control and
        // groups.
        OrvexEngine::Object::DestroyImmediate(parent);
    }
}

TEST_F(SelectableTest, InteractableBackFadesToTheDerivedState)
{
    Selectable* control = NewControl<Selectable>("A");
    control->OnPointerEnter(Pointer());
    control->set_interactable(false);
    Settle();
    ASSERT_EQ(kDisabled, Text(Shown(control)));
    control->set_interactable(true);
    // The fade's first step is taken at once: half of 0.1 s in a 0.05 s frame.
    const Color midway = Shown(control);
    EXPECT_GT(midway.a, 0.51f) << "under way";
    EXPECT_LT(midway.a, 0.99f) << "a fade, not a jump";
    Settle();
    // The pointer never left, so the control returns to highlighted and not to normal.
    EXPECT_EQ(kHighlighted, Text(Shown(control)));
}

TEST_F(SelectableTest, DisablingASelectedControlShowsWhiteAtOnceAndClearsTheFlags)
{
    Selectable* control = NewControl<Selectable>("A");
    ColorBlock colors = control->get_colors();
    // A normal colour other than white is needed here, since with the default the two would look
    // the same.
    colors.m_NormalColor = Color(0.2f, 0.4f, 0.6f, 1.0f);
    control->set_colors(colors);
    control->OnSelect(Plain());
    control->OnPointerEnter(Pointer());
    Settle();
    // No Settle() follows, so white must be there as soon as the call returns.
    control->set_enabled(false);
    EXPECT_EQ(kWhite, Text(Shown(control))) << "white itself, not the normal colour";
    EXPECT_FALSE(control->m_Selected || control->m_PointerInside || control->m_PointerDown);
    EXPECT_EQ(0, Selectable::get_allSelectables()->get_Count());
    // The pointer and selection flags were cleared by disabling, so the control comes back as
    // normal although no exit or deselect was sent.
    control->set_enabled(true);
    EXPECT_EQ("(0.200, 0.400, 0.600, 1.000)", Text(Shown(control))) << "enabling shows the state at once";
}

TEST_F(SelectableTest, AnOutOfRangeStateTintsBlackTimesTheMultiplier)
{
    Selectable* control = NewControl<Selectable>("A");
    ColorBlock colors = control->get_colors();
    colors.set_tintMultiplier(2.0f);
    control->set_colors(colors);
    // Seven matches no state, so the tint falls back to opaque black, and the multiplier of 2 then
    // doubles its alpha to 2. The change is instant, so the colour can be read without waiting.
    control->ApplyState(static_cast<InteractionState>(7), true);
    EXPECT_EQ("(0.000, 0.000, 0.000, 2.000)", Text(Shown(control)));
}

TEST_F(SelectableTest, SettersReapplyOnlyOnAChangeAndTheImageSetterNever)
{
    StateProbe* control = NewControl<StateProbe>("A");
    // Drops whatever creating and enabling the control logged.
    Calls().clear();
    // Each of these four setters is given the value the control already has, so none may apply the
    // state again.
    control->set_colors(ColorBlock::Defaults());
    control->set_interactable(true);
    control->set_navigation(Navigation::Defaults());
    control->set_animationTriggers(control->get_animationTriggers());
    EXPECT_TRUE(Calls().empty());
    control->set_transition(TransitionKind::None);
    // The log still holds a single entry after this, the one from the transition change. The null
    // highlight graphic below shows that the image was nevertheless replaced.
    control->set_image(Ref<Image>());
    EXPECT_EQ((Strings{"A state 0"}), Calls());
    EXPECT_TRUE(control->get_highlightGraphic().IsNull());
}

TEST_F(SelectableTest, SpriteSwapSetsAndClearsTheImagesSwapSprite)
{
    Texture2D* texture = Texture2D::get_whiteTexture().Get();
    Ref<Sprite> pressed = NewTestSprite(texture, Rect(0, 0, 4, 4), Vector4(0, 0, 0, 0), 100.0f);
    Selectable* control = NewControl<Selectable>("A");
    SpriteState sprites{};
    // The other sprites stay null, so leaving the pressed state has to clear the swap sprite
    // instead of keeping the last one.
    sprites.m_PressedSprite = pressed;
    control->set_spriteState(sprites);
    control->set_transition(TransitionKind::SpriteSwap);
    control->OnPointerEnter(Pointer());
    control->OnPointerDown(Pointer());
    Image* image = control->get_image().Get();
    EXPECT_EQ(pressed.Get(), image->get_swapSprite().Get());
    control->OnPointerUp(Pointer());
    EXPECT_TRUE(image->m_SwapSprite.IsNull()) << "highlighted has no sprite of its own here";
    control->set_enabled(false);
    EXPECT_TRUE(image->m_SwapSprite.IsNull());
    // Destroyed last, once the image has let go of it.
    DestroyTestSprite(pressed.Get());
}

TEST_F(SelectableTest, OnlyTheLeftButtonPressesAndANoneModeControlIsPressedWithoutBeingSelected)
{
    EventSystem* system = World().AddScript<EventSystem>(World().NewObject("Events"));
    Selectable* control = NewControl<Selectable>("A");
    control->OnPointerEnter(Pointer());
    // Neither button may set the flag, change the state or select the control. The pointer is
    // already inside, so a wrongly accepted press would show as pressed.
    for (PointerButton button : {kPointerButtonRight, kPointerButtonMiddle})
    {
        control->OnPointerDown(Pointer(button));
        EXPECT_FALSE(control->m_PointerDown);
        EXPECT_EQ(kInteractionStateHighlighted, control->get_currentState());
        EXPECT_TRUE(system->get_currentSelected().IsNull());
    }
    control->OnPointerDown(Pointer());
    EXPECT_EQ(control->get_gameObject(), system->get_currentSelected().Get());
    EXPECT_EQ(kInteractionStatePressed, control->get_currentState());

    Selectable* unselectable = NewControl<Selectable>("B");
    Navigation none = Navigation::Defaults();
    none.set_mode(kNavigationModeNone);
    unselectable->set_navigation(none);
    unselectable->OnPointerEnter(Pointer());
    // Mode None keeps the control out of selection but not out of pressing: B becomes pressed
    // while A stays the selected object.
    unselectable->OnPointerDown(Pointer());
    EXPECT_EQ(kInteractionStatePressed, unselectable->get_currentState());
    EXPECT_EQ(control->get_gameObject(), system->get_currentSelected().Get()) << "not selected";
    system->SetSelected(nullptr);
}

// A row of controls along x; the origin control is at x = 0.
class NavigationTest : public ControlTest
{
protected:
    // Sends a move to a control and returns the control that is selected afterwards, or null if
    // there is no selection. It does not select the starting control first, so when the move finds
    // no neighbour the result is whatever was selected before. A test that expects no move has to
    // select the start itself.
    Ref<Selectable> Move(Selectable* from, MoveDirection direction)
    {
        Ref<AxisEventData> data = zembla::New<AxisEventData>(Ref<EventSystem>(EventSystem::get_current()));
        data->moveDir = direction;
        from->OnMove(data);
        GameObject* selected = EventSystem::get_current()->get_currentSelected().Get();
        return Ref<Selectable>(selected == nullptr ? nullptr : selected->GetComponent<Selectable>());
    }
    void SetUp() override
    {
        // The base class sets up the world first, since the event system is made in it.
        ControlTest::SetUp();
        m_System = World().AddScript<EventSystem>(World().NewObject("Events"));
    }
    void TearDown() override
    {
        // Clears the selection while the system and its controls still exist; the base class ends
        // the world after that.
        m_System->SetSelected(nullptr);
        ControlTest::TearDown();
    }
    EventSystem* m_System;
};

TEST_F(NavigationTest, EqualScoresPickTheOneEnabledFirst)
{
    Selectable* origin = NewControl<Selectable>("O");
    // Seen from the origin's right edge at x = 10, Up and Down are both 30 ahead and 60 to one
    // side, so they tie. FarRight lies straight ahead but 290 away and loses to both: distance
    // counts as well as direction.
    Selectable* up = NewControl<Selectable>("Up", nullptr, 40, 60);
    Selectable* down = NewControl<Selectable>("Down", nullptr, 40, -60);
    NewControl<Selectable>("FarRight", nullptr, 300, 0);
    EXPECT_EQ(up, origin->FindNeighbourInDirection(Vector3(1, 0, 0)).Get())
        << "up and down score the same; up was enabled first";
    // Disabling and enabling again moves the control behind Down in the order of enabling, so the
    // tie now goes the other way.
    up->set_enabled(false);
    up->set_enabled(true);
    EXPECT_EQ(down, origin->FindNeighbourInDirection(Vector3(1, 0, 0)).Get());
    // From Down, the origin is 40 to the side and 60 up, about 72 away; Up is straight above but
    // 120 away.
    EXPECT_EQ(origin, Move(down, kMoveDirectionUp).Get()) << "nearer than up, though less in line";
}

// Through a record's selectedObject, and through a navigation move, which
// selects the same way: the old object hears a deselect, then the new one a
// select, both with that record.
TEST_F(NavigationTest, SelectingThroughARecordDeselectsThenSelectsWithThatRecord)
{
    SelectionProbe* a = NewControl<SelectionProbe>("A");
    SelectionProbe* b = NewControl<SelectionProbe>("B", nullptr, 60, 0);
    SelectionProbe* c = NewControl<SelectionProbe>("C", nullptr, 120, 0);
    m_System->SetSelected(a->get_gameObject());

    Calls().clear();
    SelectionProbe::Records().clear();
    Ref<EventData> record = zembla::New<EventData>(Ref<EventSystem>(m_System));
    record->set_selectedObject(b->get_gameObject());
    EXPECT_EQ((Strings{"A deselect", "B select"}), Calls());
    // Compares addresses, so both handlers must have received this very record and not an equal
    // one.
    EXPECT_EQ((std::vector<EventData*>{record.Get(), record.Get()}), SelectionProbe::Records());
    EXPECT_EQ(b->get_gameObject(), m_System->get_currentSelected().Get());

    Calls().clear();
    SelectionProbe::Records().clear();
    Ref<AxisEventData> move = zembla::New<AxisEventData>(Ref<EventSystem>(m_System));
    move->moveDir = kMoveDirectionRight;
    // B is selected at this point. A lies behind it and C ahead, so a move to the right can reach
    // C alone.
    b->OnMove(move);
    EXPECT_EQ((Strings{"B deselect", "C select"}), Calls());
    EventData* moveRecord = move.Get();
    EXPECT_EQ((std::vector<EventData*>{moveRecord, moveRecord}), SelectionProbe::Records());
    EXPECT_EQ(c->get_gameObject(), m_System->get_currentSelected().Get());
    // The list holds bare pointers to records that go out of scope with this test.
    SelectionProbe::Records().clear();
}

TEST_F(NavigationTest, NothingBesideOrBehindAndNoNoneModeCandidateIsChosen)
{
    Selectable* origin = NewControl<Selectable>("O");
    // Its centre is level with the origin's right edge and so not ahead at all. A candidate has to
    // be strictly in front, however near it is.
    NewControl<Selectable>("Beside", nullptr, 10, 50); // right edge at x = 10: dot 0
    NewControl<Selectable>("Behind", nullptr, -50, 0);
    EXPECT_TRUE(origin->FindNeighbourInDirection(Vector3(1, 0, 0)).IsNull());

    Selectable* alone = NewControl<Selectable>("NoneMode", nullptr, 60, 0);
    Navigation none = Navigation::Defaults();
    none.set_mode(kNavigationModeNone);
    alone->set_navigation(none);
    EXPECT_TRUE(origin->FindNeighbourInDirection(Vector3(1, 0, 0)).IsNull()) << "even as the only one ahead";
    // The mode is put back first, so that being not interactable is the single reason left for the
    // refusal.
    alone->set_navigation(Navigation::Defaults());
    alone->set_interactable(false);
    EXPECT_TRUE(origin->FindNeighbourInDirection(Vector3(1, 0, 0)).IsNull());
    alone->set_interactable(true);
    EXPECT_EQ(alone, Move(origin, kMoveDirectionRight).Get());
}

TEST_F(NavigationTest, ExplicitModeUsesItsNeighboursAndNeverSearches)
{
    Selectable* origin = NewControl<Selectable>("O");
    Selectable* right = NewControl<Selectable>("Right", nullptr, 60, 0);
    Selectable* far = NewControl<Selectable>("Far", nullptr, -300, 0);
    Navigation explicitOnly = Navigation::Defaults();
    explicitOnly.set_mode(kNavigationModeExplicit);
    origin->set_navigation(explicitOnly);
    // Move() reports the current selection, so the origin must be selected for "nothing happened"
    // to read as the origin.
    m_System->SetSelected(origin->get_gameObject());
    for (MoveDirection direction :
         {kMoveDirectionLeft, kMoveDirectionUp, kMoveDirectionRight, kMoveDirectionDown})
        EXPECT_EQ(origin, Move(origin, direction).Get())
            << "four empty neighbours: only a direct selection leaves";
    // Navigation is a value: changing this local copy does nothing to the control until it is set
    // again on the next line.
    explicitOnly.set_selectOnUp(far);
    origin->set_navigation(explicitOnly);
    // Far is at x = -300, to the left of the origin, yet it is what "up" leads to. An explicit
    // neighbour is not checked for direction.
    EXPECT_EQ(far, Move(origin, kMoveDirectionUp).Get()) << "wherever the neighbour is";
    EXPECT_EQ(origin, Move(far, kMoveDirectionRight).Get()) << "automatic mode searches";

    Navigation horizontal = Navigation::Defaults();
    horizontal.set_mode(kNavigationModeHorizontal);
    right->set_navigation(horizontal);
    // Horizontal mode searches left and right but has no neighbour up. To the left, the origin at
    // 0 is nearer than Far at -300.
    EXPECT_TRUE(right->FindNeighbourUp().IsNull());
    EXPECT_EQ(origin, right->FindNeighbourLeft().Get());
}

// The native transform behind a managed one.
::Transform& NativeOf(OrvexEngine::Transform* transform)
{
    return *static_cast<::Transform*>(transform->GetCachedPtr());
}

// The search must use the position at the moment of the call, whatever way a transform was
// changed. Near and Far swap places as the answer, so a stale position shows up as the wrong
// control.
TEST_F(NavigationTest, TheSearchFollowsMovesWithoutNoticeDeferredWritesAndReparenting)
{
    Selectable* origin = NewControl<Selectable>("O");
    GameObject* holder = NewRectObject("Holder", nullptr, 0, 0);
    Selectable* near = NewControl<Selectable>("Near", holder, 100, 0);
    Selectable* far = NewControl<Selectable>("Far", nullptr, 200, 0);
    EXPECT_EQ(near, origin->FindNeighbourInDirection(Vector3(1, 0, 0)).Get());
    // Asked again without a change, so an answer kept from the first search has to be as good as a
    // fresh one.
    EXPECT_EQ(near, origin->FindNeighbourInDirection(Vector3(1, 0, 0)).Get()) << "again, nothing moved";

    ::Transform& holderNative = NativeOf(holder->get_transform());
    // Near is now at 300 + 100 = 400, behind Far at 200. A position refreshed only on a change
    // notice would still be 100 and win.
    holderNative.SetPositionNoNotify(Vector3f(300.0f, 0.0f, 0.0f));
    EXPECT_EQ(far, origin->FindNeighbourInDirection(Vector3(1, 0, 0)).Get())
        << "its holder moved without notice";
    // The false keeps the local position, so Near drops from 400 back to 100.
    near->get_transform()->SetParent(nullptr, false);
    EXPECT_EQ(near, origin->FindNeighbourInDirection(Vector3(1, 0, 0)).Get())
        << "a root now, at its local place";
    NativeOf(near->get_transform()).SetLocalPositionDeferred(Vector3f(500.0f, 0.0f, 0.0f));
    EXPECT_EQ(far, origin->FindNeighbourInDirection(Vector3(1, 0, 0)).Get())
        << "moved by the deferred setter";
    // Back under its holder (at 300) 200 to its right, which then turns
    // round its y axis: 300 - 0.75 * 200 = 150.
    near->get_transform()->SetParent(holder->get_transform(), true);
    holderNative.SetLocalScale(Vector3f(-0.75f, 1.0f, 1.0f));
    EXPECT_EQ(near, origin->FindNeighbourInDirection(Vector3(1, 0, 0)).Get()) << "under its holder, mirrored";
    // Its rect grows to the right of its pivot: the centre, 200 further
    // out in the mirrored holder, is at 0, behind the origin's edge.
    auto* nearRect = static_cast<RectTransform*>(near->get_transform());
    // With the pivot on the left edge and a width of 400, the centre is 200 right of the pivot. In
    // the holder that is 200 + 200 = 400, and in the world 300 - 0.75 * 400 = 0.
    nearRect->set_pivot(Vector2(0.0f, 0.5f));
    nearRect->set_sizeDelta(Vector2(400.0f, 20.0f));
    EXPECT_EQ(far, origin->FindNeighbourInDirection(Vector3(1, 0, 0)).Get())
        << "its rect's centre, not its pivot";
}

// The kept centre against the long way, bit for bit, after each change of
// the transform, its chain, its rect or the owner's transform itself.
TEST_F(ControlTest, AKeptWorldCentreIsTransformPointOfTheRectCentreAfterEveryChange)
{
    GameObject* top = NewRectObject("Top", nullptr, 5, -3, 300, 200);
    GameObject* holder = NewRectObject("Holder", top, 40, 20, 120, 80);
    GameObject* other = NewRectObject("Other", nullptr, -70, 11, 50, 50);
    Selectable* control = NewControl<Selectable>("C", holder, 12, 7);
    RectTransform* rect = static_cast<RectTransform*>(control->get_transform());
    // Moves the pivot off the centre, so a result that kept the pivot's place instead of the
    // rect's centre cannot pass.
    rect->set_pivot(Vector2(0.0f, 0.25f));
    ::Transform& topNative = NativeOf(top->get_transform());
    ::Transform& holderNative = NativeOf(holder->get_transform());

    // One record serves every step and is never reset, so a change that fails to refresh it leaves
    // the previous step's centre to be caught.
    KeptWorldCentre kept{};
    auto expectTheLongWay = [&](OrvexEngine::Component* owner, const char* when)
    {
        // Looked up afresh each time, since the owner's transform object is itself replaced
        // further down.
        OrvexEngine::Transform* there = owner->get_transform();
        Vector3 centre(0.0f, 0.0f, 0.0f);
        if (auto* asRect = dynamic_cast<RectTransform*>(there))
        {
            const Vector2 c = asRect->get_rect().get_center();
            centre = Vector3(c.x, c.y, 0.0f);
        }
        const Vector3 expected = there->TransformPoint(centre);
        ASSERT_TRUE(RectTransform::GetKeptWorldCentre(owner, kept)) << when;
        // Compares bytes rather than values, so the last bit counts and 0 differs from -0. The
        // kept centre must therefore be worked out with the same arithmetic, not merely an
        // equivalent one.
        EXPECT_EQ(0, std::memcmp(&expected, &kept.centre, sizeof(Vector3)))
            << when << ": " << expected.x << " " << expected.y << " " << expected.z << " kept "
            << kept.centre.x << " " << kept.centre.y << " " << kept.centre.z;
    };
    struct Step
    {
        const char* when;
        std::function<void()> change;
    };
    // The changes add up: each step starts from where the one before left the hierarchy, so their
    // order matters. The first fills the record, the second reads it with nothing changed, and the
    // rest alter the rect, its parents or the chain between them.
    const Step steps[] = {
        {"first", [] {}},
        {"unchanged", [] {}},
        {"the top moved without notice", [&] { topNative.SetPositionNoNotify(Vector3f(9.0f, 1.5f, 0.0f)); }},
        {"the top turned without notice",
         [&] { topNative.SetRotationNoNotify(Quaternionf(0.0f, 0.0f, 0.38268343f, 0.92387953f)); }},
        {"the holder scaled by the deferred setter",
         [&] { holderNative.SetLocalScaleDeferred(Vector3f(1.5f, -0.75f, 1.0f)); }},
        {"the holder's deferred changes flushed", [&] { holderNative.FlushPendingChanges(); }},
        {"the holder turned",
         [&] { holder->get_transform()->set_localRotation(Quaternion(0.1f, 0.2f, 0.3f, 0.927f)); }},
        {"the rect resized", [&] { rect->set_sizeDelta(Vector2(33.0f, 9.0f)); }},
        {"the rect moved", [&] { rect->set_anchoredPosition(Vector2(-4.0f, 6.5f)); }},
        {"under another parent, world kept", [&] { rect->SetParent(other->get_transform(), true); }},
        {"back under the holder, local kept", [&] { rect->SetParent(holder->get_transform(), false); }},
        {"made a root", [&] { rect->SetParent(nullptr, true); }},
        {"under the holder again, whose parent moved",
         [&]
         {
             rect->SetParent(holder->get_transform(), false);
             // The move is made two levels up, after the new parent is set, so it must reach the
             // control through the holder.
             topNative.SetLocalPosition(Vector3f(-20.0f, 0.0f, 3.0f));
         }},
    };
    for (const Step& step : steps)
    {
        step.change();
        expectTheLongWay(control, step.when);
    }

    // An owner on a plain transform, which a rect transform then replaces.
    GameObject* plain = World().NewObject("Plain", holder);
    plain->get_transform()->set_localPosition(Vector3(3.0f, 4.0f, 5.0f));
    // This owner is no Selectable: the kept centre works for a component on an object that has no
    // rect at all, where the centre is the origin.
    OrvexEngine::Component* owner = plain->AddComponent<CanvasRenderer>();
    expectTheLongWay(owner, "a plain transform: its origin");
    RectTransform* replaced = plain->AddComponent<RectTransform>();
    ASSERT_NE(nullptr, replaced);
    replaced->set_pivot(Vector2(0.0f, 0.0f));
    // The centre is now 5 right and 15 up from the pivot, so an answer still taken from the old
    // transform's origin would be wrong.
    replaced->set_sizeDelta(Vector2(10.0f, 30.0f));
    expectTheLongWay(owner, "its transform replaced by a rect transform");

    const KeptWorldCentre before = kept;
    OrvexEngine::Object::DestroyImmediate(owner);
    EXPECT_FALSE(RectTransform::GetKeptWorldCentre(owner, kept)) << "a destroyed owner goes the long way";
    EXPECT_EQ(0, std::memcmp(&before, &kept, sizeof(KeptWorldCentre))) << "and the record stays as it was";
}

// The rect is 40 by 20 about its centre. The length of the direction does not matter: (0.5, 0)
// still reaches the edge at 20. An even diagonal gives the corner (20, 10), not (10, 10) where a
// straight ray would leave through the top. A zero direction stays at the centre, and a null rect
// gives the origin.
TEST(SelectableEdgePoint, ReachesTheEdgeOrTheCorner)
{
    script_world::ScriptWorld world;
    RectTransform* rect = world.NewObject("R")->AddComponent<RectTransform>();
    rect->set_sizeDelta(Vector2{40, 20});
    // The casts cut towards zero, so a result just short of the edge, such as 19.99, would read as
    // 19 and fail.
    auto text = [](Vector3 v) { return std::to_string(int(v.x)) + " " + std::to_string(int(v.y)); };
    EXPECT_EQ("20 0", text(Selectable::EdgePointInDirection(rect, Vector2(0.5f, 0))));
    EXPECT_EQ("20 10", text(Selectable::EdgePointInDirection(rect, Vector2(0.7f, 0.7f))));
    EXPECT_EQ("0 0", text(Selectable::EdgePointInDirection(rect, Vector2(0, 0))));
    EXPECT_EQ("0 0", text(Selectable::EdgePointInDirection(Ref<RectTransform>(), Vector2(1, 0))));
}

// The trigger transition on a real animator: one layer whose "Normal" state
// goes to "Pressed" on the trigger "Pressed" (checked first) and to
// "Highlighted" on "Highlighted".
int32_t Hash(const char* name)
{
    // Parameters, states and SetTrigger() meet through this hash of the name, so they must all go
    // through it. The controller's data holds it unsigned, hence the casts at the uses.
    return OrvexEngine::Animator::StringToHash(zembla::String::FromUtf8(name));
}

// Describes the controller with a builder, turns that into stored bytes and loads them into a new
// object, so the animator gets it by the same route as loaded data. The caller has to destroy the
// result.
AnimatorController* StateTriggerController()
{
    kinetra_testing::ControllerBuilder builder;
    // Four triggers are declared although just two lead to a transition, so the names a control
    // may reset or set exist as parameters.
    for (const char* trigger : {"Normal", "Highlighted", "Pressed", "Disabled"})
        builder.parameters.push_back({uint32_t(Hash(trigger)), kinetra::kTriggerType, 0});
    builder.layers = {kinetra_testing::LayerSpec{}};
    kinetra_testing::MachineSpec machine;
    // The destination is an index into machine.states. A zero duration lets the transition finish
    // in the frame that starts it.
    const auto transitionOn = [](const char* trigger, uint32_t destination)
    {
        kinetra_testing::TransitionSpec transition;
        transition.destination = destination;
        transition.duration = 0;
        transition.conditions = {{kinetra::IfTrue, uint32_t(Hash(trigger)), 0}};
        return transition;
    };
    // This order fixes the indices: 0 is Normal, 1 Pressed and 2 Highlighted. The transitions
    // below and the final check in the test rely on them.
    for (const char* state : {"Normal", "Pressed", "Highlighted"})
    {
        kinetra_testing::StateSpec spec;
        spec.nameID = uint32_t(Hash(state));
        spec.trees = {{kinetra_testing::Leaf(0)}};
        machine.states.push_back(spec);
    }
    // Listed in the order they are tried, so Pressed wins when both triggers are set. The other
    // two states have no way out, which leaves the machine where the first transition took it.
    machine.states[0].transitions = {transitionOn("Pressed", 1), transitionOn("Highlighted", 2)};
    builder.machines = {machine};
    auto* controller = static_cast<AnimatorController*>(
        ProduceObject(AnimatorController::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    const std::vector<uint8_t> bytes = animation_testing::StoredController(0, {}, {}, {}, builder);
    // The read must use up exactly the bytes written; a different count means that writer and
    // reader disagree on the layout.
    EXPECT_EQ(ReadObjectTransfer(*controller, bytes), bytes.size());
    // Comes after the read, since it works on the loaded data.
    controller->AwakeAfterLoad(0);
    return controller;
}

TEST_F(SelectableTest, TheTriggerTransitionResetsTheStateTriggersAndSetsTheShownOne)
{
    Selectable* control = NewControl<Selectable>("A");
    control->set_transition(TransitionKind::AnimatorTrigger);
    // Without an animator, nothing happens and nothing is logged.
    control->OnPointerEnter(Pointer());
    control->OnPointerExit(Pointer());

    OrvexEngine::Animator* managed = control->get_gameObject()->AddComponent<OrvexEngine::Animator>();
    ASSERT_NE(nullptr, managed);
    // The animator was added after the control, and the control still finds it.
    EXPECT_EQ(managed, control->get_animator().Get());
    ::Animator& animator = *static_cast<::Animator*>(managed->GetCachedPtr());
    // Without a controller, still nothing.
    control->OnPointerEnter(Pointer());
    control->OnPointerExit(Pointer());

    AnimatorController* controller = StateTriggerController();
    animator.SetRuntimeAnimatorController(controller);
    FrameData frame;
    frame.updateId = 1;
    frame.lastTime = 0.0;
    frame.time = 0.1;
    // Runs one frame with no trigger set, so the machine is started and waiting before the frame
    // that is judged.
    animator.GetOwnedControllerPlayable()->PrepareFrame(frame);
    // A stale "Pressed" is reset before "Highlighted" is set, so the state
    // machine, which checks "Pressed" first, goes to "Highlighted".
    animator.SetTrigger(Hash("Pressed"));
    control->OnPointerEnter(Pointer());
    frame.updateId = 2;
    frame.lastTime = 0.1;
    frame.time = 0.2;
    animator.GetOwnedControllerPlayable()->PrepareFrame(frame);
    // Index 2 is Highlighted. Had the stale trigger survived, Pressed would have been tried first
    // and the index would be 1.
    EXPECT_EQ(2u, animator.GetOwnedControllerPlayable()->GetLayerStateMachineMemory(0)->m_CurrentStateIndex);

    control->OnPointerExit(Pointer());
    // The controller was produced directly and not through the world, so the test destroys it
    // itself.
    DestroyObjectImmediate(controller, 0);
}
} // namespace
