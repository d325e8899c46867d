/*
 * Drives buttons, toggles and toggle groups through their public calls and checks what listeners
 * hear, in which order, and what is drawn. The probes append lines to the shared Calls() log, so
 * one string list can compare listener calls and state changes together. The fixture's helpers
 * build the controls and hook up the probes; a test then submits, clicks or sets a value, and
 * where time matters advances it with World().Step before it compares the log or the check mark's
 * alpha.
 */
#include "managed/UI/Controls/Button.h"
#include "managed/UI/Controls/Toggle.h"
#include "managed/UI/Events/EventSystemTypes.h"
#include "managed/UI/tests/ControlTestSupport.h"

#include <string>
#include <vector>

namespace
{
using namespace OrvexEngine;
using namespace ui_test;
using GameObject = OrvexEngine::GameObject;
using zembla::Ref;
using Strings = std::vector<std::string>;

// Notes "L<tag> click" and "L<tag> on" / "L<tag> off"; may switch a control
// off from the click.
class ListenerProbe final : public zembla::Object
{
    ZEMBLA_CLASS(ListenerProbe, zembla::Object)
public:
    void Clicked()
    {
        // Logged before the control is switched off, so that the state change this causes comes
        // after it: "L1 click", then "state 3".
        Calls().push_back("L" + std::to_string(tag) + " click");
        if (!disableOnClick.IsNull())
            disableOnClick->set_interactable(false);
    }
    void Changed(bool on) { Calls().push_back("L" + std::to_string(tag) + (on ? " on" : " off")); }

    // Tells listeners apart in the shared log: tags 1 and 2 give "L1 off" and "L2 on".
    int32_t tag;
    Ref<Selectable> disableOnClick;
};

// The two Listen helpers look the methods up by the names given here, so "Clicked" and "Changed"
// must stay the same in both places.
void ZemblaDescribe(zembla::ClassBuilder<ListenerProbe>& c)
{
    c.Name("", "UITestListenerProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, ListenerProbe, tag, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, ListenerProbe, disableOnClick, zembla::kFieldAttrPublic);
    c.Method<&ListenerProbe::Clicked>("Clicked", zembla::kMethodAttrPublic);
    c.Method<&ListenerProbe::Changed>("Changed", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(ListenerProbe);

// Notes the states it is asked to show.
class ButtonProbe : public Button
{
    ZEMBLA_CLASS(ButtonProbe, Button)
public:
    void ApplyState(InteractionState state, bool instant) override
    {
        // The suffix makes a plain "state 2" in an expected list also assert that the state was
        // not applied instantly.
        Calls().push_back("state " + std::to_string(state) + (instant ? " instant" : ""));
        // The base call still applies the state, so the probe records without replacing the
        // button's own handling.
        Button::ApplyState(state, instant);
    }
};

void ZemblaDescribe(zembla::ClassBuilder<ButtonProbe>& c)
{
    c.Name("", "UITestButtonProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&ButtonProbe::ApplyState>("ApplyState", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(ButtonProbe);

class ButtonToggleTest : public ControlTest
{
protected:
    Ref<ListenerProbe> Listen(Button* button, int32_t tag)
    {
        Ref<ListenerProbe> probe = NewProbe(tag);
        button->get_onClick()->AddListener(zembla::NewDelegate<ScriptAction<>>(
            probe, zembla::FindMethod(zembla::ClassOf<ListenerProbe>(), "Clicked", 0, 1)));
        return probe;
    }
    Ref<ListenerProbe> Listen(Toggle* toggle, int32_t tag)
    {
        Ref<ListenerProbe> probe = NewProbe(tag);
        toggle->get_valueChanged()->AddListener(zembla::NewDelegate<ScriptAction<bool>>(
            probe, zembla::FindMethod(zembla::ClassOf<ListenerProbe>(), "Changed", 1, 1)));
        return probe;
    }
    ButtonProbe* NewButton(float fadeDuration)
    {
        ButtonProbe* button = NewControl<ButtonProbe>("B");
        ColorBlock colors = button->get_colors();
        // The colours are changed in a local block and take effect through the setter below.
        colors.set_fadeDuration(fadeDuration);
        button->set_colors(colors);
        // Emptied last, so that states logged while the control is set up do not appear in a
        // test's expected list.
        Calls().clear();
        return button;
    }
    // Toggles with a check-mark image each, in a group.
    ToggleGroup* NewGroup(bool allowNoneOn)
    {
        ToggleGroup* group = World().AddScript<ToggleGroup>(World().NewObject("Group"));
        group->set_allowNoneOn(allowNoneOn);
        return group;
    }
    Toggle* NewToggle(const char* name, ToggleGroup* group, bool on)
    {
        Toggle* toggle = NewControl<Toggle>(name);
        GameObject* mark = NewRectObject("Mark", toggle->get_gameObject(), 0, 0);
        mark->AddComponent<CanvasRenderer>();
        toggle->set_checkMark(Ref<Graphic>(World().AddScript<Image>(mark)));
        // The value is set before the group is joined, so a toggle made on joins as a member that
        // is on. Joining that way switches the others off: two toggles made on in one group would
        // leave just the later one on.
        toggle->SetOn(on, false);
        if (group != nullptr)
            toggle->set_group(group);
        return toggle;
    }
    // Reads what is shown, which lags behind the toggle's value while a fade runs.
    float MarkAlpha(Toggle* toggle) { return Shown(toggle->get_checkMark().Get()).a; }

private:
    Ref<ListenerProbe> NewProbe(int32_t tag)
    {
        Ref<ListenerProbe> probe = zembla::New<ListenerProbe>();
        probe->tag = tag;
        // Tests drop the Ref that Listen returns, so the fixture keeps one of its own for each
        // probe.
        m_Probes.push_back(probe);
        return probe;
    }
    std::vector<Ref<ListenerProbe>> m_Probes;
};

TEST_F(ButtonToggleTest, ASubmitWithoutFadeShowsPressedAndTheDerivedStateInOneCall)
{
    ButtonProbe* button = NewButton(0.0f);
    Listen(button, 1);
    // No Step is needed: with a fade of 0 the return to state 0 happens inside OnSubmit. The click
    // is logged ahead of state 2, so listeners run before the flash.
    button->OnSubmit(Plain());
    EXPECT_EQ((Strings{"L1 click", "state 2", "state 0"}), Calls());
}

TEST_F(ButtonToggleTest, ASubmitFlashesPressedForTheFadeDurationInUnscaledTime)
{
    ButtonProbe* button = NewButton(0.1f);
    Listen(button, 1);
    button->OnSubmit(Plain());
    EXPECT_EQ((Strings{"L1 click", "state 2"}), Calls());
    World().Step(1);
    EXPECT_EQ(2u, Calls().size()) << "0.05 s of 0.1 s";
    // The second step brings the time to 0.1 s, and only then does state 0 follow.
    World().Step(1);
    EXPECT_EQ((Strings{"L1 click", "state 2", "state 0"}), Calls());
    World().Step(2);
    EXPECT_EQ(3u, Calls().size()) << "the routine has ended";
}

TEST_F(ButtonToggleTest, AListenerDisablingTheButtonPreventsTheFlash)
{
    ButtonProbe* button = NewButton(0.1f);
    Listen(button, 1)->disableOnClick = button;
    button->OnSubmit(Plain());
    EXPECT_EQ((Strings{"L1 click", "state 3"}), Calls()) << "only the setter's own re-application";
    // Three steps are 0.15 s, longer than the fade, so a flash that was merely delayed would show
    // up here.
    World().Step(3);
    EXPECT_EQ(2u, Calls().size());
    button->OnSubmit(Plain());
    EXPECT_EQ(2u, Calls().size()) << "a non-interactable button invokes nothing";
}

TEST_F(ButtonToggleTest, APointerClickDoesNotFlashAndOnlyTheLeftButtonClicks)
{
    ButtonProbe* button = NewButton(0.1f);
    Listen(button, 1);
    button->OnPointerClick(Pointer(kPointerButtonRight));
    button->OnPointerClick(Pointer(kPointerButtonMiddle));
    EXPECT_TRUE(Calls().empty());
    // Pointer() without an argument makes the left-button event, the only one of the three that
    // reaches the listener.
    button->OnPointerClick(Pointer());
    EXPECT_EQ((Strings{"L1 click"}), Calls());
    button->set_enabled(false);
    // Disabling may log states of its own; they are removed so that the list shows the click
    // alone.
    Calls().clear();
    button->OnPointerClick(Pointer());
    EXPECT_TRUE(Calls().empty()) << "an inactive button invokes nothing";
}

TEST_F(ButtonToggleTest, AGroupKeepsItsOnlyMemberOnUnlessItAllowsNone)
{
    for (bool allowNoneOn : {false, true})
    {
        SCOPED_TRACE(allowNoneOn ? "allows none" : "keeps one");
        ToggleGroup* group = NewGroup(allowNoneOn);
        Toggle* a = NewToggle("A", group, true);
        Listen(a, 1);
        // Lets a check mark fade from the setup run out: 0.15 s against a tenth of a second.
        World().Step(3);
        Calls().clear();
        a->OnPointerClick(Pointer());
        EXPECT_EQ(!allowNoneOn, a->get_isOn());
        EXPECT_EQ(!allowNoneOn, group->AnyOn());
        // The listener is called even when the group refuses the change. It then hears the kept
        // value, "L1 on", although the toggle was on before the click as well.
        EXPECT_EQ((Strings{allowNoneOn ? "L1 off" : "L1 on"}), Calls());
        World().Step(3);
        EXPECT_FLOAT_EQ(allowNoneOn ? 0.0f : 1.0f, MarkAlpha(a));
        // Removes this round's toggle and group, so that the second round starts with neither left
        // over.
        OrvexEngine::Object::DestroyImmediate(a->get_gameObject());
        OrvexEngine::Object::DestroyImmediate(group->get_gameObject());
    }
}

TEST_F(ButtonToggleTest, SwitchingBOnTellsAOffFirstAndSwitchAllOffKeepsTheFlag)
{
    ToggleGroup* group = NewGroup(false);
    Toggle* a = NewToggle("A", group, true);
    Toggle* b = NewToggle("B", group, false);
    Listen(a, 1);
    Listen(b, 2);
    b->set_isOn(true);
    EXPECT_EQ((Strings{"L1 off", "L2 on"}), Calls());
    EXPECT_FALSE(a->get_isOn());

    Calls().clear();
    b->set_isOn(true);
    EXPECT_TRUE(Calls().empty()) << "an equal value calls nothing";

    // The enumerator passes over A, which is still a member but off, so it ends after B.
    Ref<zembla::IEnumerator> on = group->OnMembers();
    ASSERT_TRUE(on->MoveNext());
    EXPECT_EQ(static_cast<zembla::Object*>(b), on->get_Current().Get());
    EXPECT_FALSE(on->MoveNext());

    // Gets past the rule that one member stays on, which a click on the only member that is on
    // cannot do.
    group->SwitchAllOff();
    EXPECT_EQ((Strings{"L2 off"}), Calls());
    EXPECT_FALSE(group->AnyOn());
    EXPECT_FALSE(group->get_allowNoneOn());
}

TEST_F(ButtonToggleTest, EnablingAMemberThatIsOnLeavesBothOn)
{
    ToggleGroup* group = NewGroup(false);
    Toggle* a = NewToggle("A", group, true);
    Toggle* b = NewToggle("B", group, false);
    b->set_enabled(false);
    b->SetOn(true, false);
    // Enabling puts B back into the member list without switching A off, unlike joining through
    // set_group.
    b->set_enabled(true);
    EXPECT_TRUE(a->get_isOn() && b->get_isOn()) << "an inactive toggle's value never touched the group";
    EXPECT_EQ(2, group->get_members()->get_Count());
    // A is still on, so B can go off without leaving the group with no member on.
    b->set_isOn(false);
    a->set_isOn(true);
    EXPECT_FALSE(b->get_isOn()) << "the next switch settles it";
}

TEST_F(ButtonToggleTest, TheCheckMarkFadesOverATenthOfASecondOrSwitchesAtOnce)
{
    Toggle* toggle = NewToggle("A", nullptr, false);
    World().Step(1);
    ASSERT_FLOAT_EQ(0.0f, MarkAlpha(toggle));
    toggle->set_isOn(true);
    // Read without a step in between: a value strictly between 0 and 1 means that the fade makes
    // its first move inside set_isOn.
    const float first = MarkAlpha(toggle);
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 1.0f) << "a fade";
    World().Step(2);
    EXPECT_FLOAT_EQ(1.0f, MarkAlpha(toggle));

    toggle->set_checkMarkEffect(kCheckMarkEffectNone);
    toggle->set_isOn(false);
    EXPECT_FLOAT_EQ(0.0f, MarkAlpha(toggle)) << "at once";
}

TEST_F(ButtonToggleTest, TheGroupSetterMovesTheToggleBetweenMemberLists)
{
    ToggleGroup* first = NewGroup(true);
    ToggleGroup* second = NewGroup(true);
    Toggle* other = NewToggle("Other", second, true);
    Toggle* toggle = NewToggle("A", first, true);
    Listen(other, 1);
    toggle->set_group(second);
    EXPECT_EQ(0, first->get_members()->get_Count());
    ASSERT_EQ(2, second->get_members()->get_Count());
    // The newcomer is appended, behind Other at index 0.
    EXPECT_EQ(toggle, second->get_members()->get_Item(1).Get());
    EXPECT_EQ((Strings{"L1 off"}), Calls()) << "joining on switches the other member off";
    // Disabling takes the toggle out of the member list, from 2 to 1, but leaves its reference to
    // the group alone.
    toggle->set_enabled(false);
    EXPECT_EQ(1, second->get_members()->get_Count());
    EXPECT_EQ(second, toggle->get_group().Get()) << "a disabled toggle keeps its group";
}

TEST_F(ButtonToggleTest, AToggleItsGroupDoesNotListIsRefusedBeforeAnythingIsStored)
{
    ToggleGroup* group = NewGroup(false);
    Toggle* a = NewToggle("A", group, false);
    Listen(a, 1);
    // Creates the mismatch: A still refers to the group, but the group no longer lists it.
    group->RemoveMember(a);
    try
    {
        a->set_isOn(true);
        ADD_FAILURE() << "no error";
    }
    catch (const zembla::ManagedThrow& raised)
    {
        EXPECT_EQ("Toggle A is not a member of toggle group Group.",
                  raised.GetException()->get_Message()->ToUtf8());
    }
    EXPECT_FALSE(a->get_isOn()) << "the old value kept";
    EXPECT_TRUE(Calls().empty()) << "no one notified";
    // Equal to the kept value, so this returns without the membership error. Had the refused true
    // been stored, it would count as a change.
    a->set_isOn(false);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ButtonToggleTest, AnAnimatedCheckMarkIsUndoneAndTheListenersHearTheKeptValue)
{
    Toggle* toggle = NewToggle("A", nullptr, false);
    Listen(toggle, 1);
    World().Step(1);
    CanvasRenderer* mark = toggle->get_checkMark()->get_canvasRenderer().Get();
    // Writes to the renderer directly, as an animation would: the mark shows alpha 1 while the
    // toggle's value is off.
    mark->SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    toggle->OnDidApplyAnimationProperties();
    EXPECT_FALSE(toggle->get_isOn());
    EXPECT_EQ((Strings{"L1 off"}), Calls());
    World().Step(3);
    EXPECT_FLOAT_EQ(0.0f, MarkAlpha(toggle)) << "the check mark fades back";
    Calls().clear();
    // The mark is back at alpha 0, in agreement with the value, so this call finds no difference
    // and notifies no one.
    toggle->OnDidApplyAnimationProperties();
    EXPECT_TRUE(Calls().empty()) << "nothing to undo";
}

TEST_F(ButtonToggleTest, SelectGoesThroughTheCurrentEventSystem)
{
    Button* button = NewControl<Button>("B");
    button->Select();
    EXPECT_FALSE(button->m_Selected) << "no event system: nothing";
    EventSystem* system = World().AddScript<EventSystem>(World().NewObject("Events"));
    button->Select();
    EXPECT_EQ(button->get_gameObject(), system->get_currentSelected().Get());
    EXPECT_TRUE(button->m_Selected);
    EXPECT_EQ(kInteractionStateHighlighted, button->get_currentState());
    // Clearing the selection reaches the button within the call; no step is needed before the
    // state is read.
    system->SetSelected(nullptr);
    EXPECT_EQ(kInteractionStateNormal, button->get_currentState());
}
} // namespace
