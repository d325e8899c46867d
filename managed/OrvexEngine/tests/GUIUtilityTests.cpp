// Scripts' immediate-mode GUI core: event equality, hashing and text, the
// master event, the event queue, control IDs and per-control state objects,
// the end of a pass, the cursor settings and the display mask of OnGUI.

#include <gtest/gtest.h>

#include <optional>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/Bindings/IMGUIScriptingClasses.h"
#include "Runtime/Objects/GUI/GUIEventManager.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Event.h"
#include "managed/OrvexEngine/GUIContent.h"
#include "managed/OrvexEngine/GUIUtility.h"
#include "managed/OrvexEngine/tests/BuiltinSkinScope.h"
#include "managed/OrvexEngine/tests/GUILayoutTestSupport.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/corlib/Exception.h"

namespace OrvexEngine::guitests
{
// Two plain state classes and a behaviour whose OnGUI draws on displays 0 and 1.
class FirstState : public zembla::Object
{
    ZEMBLA_CLASS(FirstState, zembla::Object)
public:
    // A value of 7 in the state object proves that creating it ran the constructor and did not
    // just allocate zeroed memory.
    void Ctor() { value = 7; }
    int32_t value;
};

class SecondState : public zembla::Object
{
    ZEMBLA_CLASS(SecondState, zembla::Object)
};

class TargetedBehaviour : public MonoBehaviour
{
    ZEMBLA_CLASS(TargetedBehaviour, MonoBehaviour)
public:
    void OnGUI() {}
};

// Has no OnGUI method, so the attribute lookup finds nothing and must fall back to -1.
class PlainBehaviour : public MonoBehaviour
{
    ZEMBLA_CLASS(PlainBehaviour, MonoBehaviour)
};

// Builds the attribute instance. The description below refers to it by function pointer, so each
// attribute needs a function of its own.
zembla::Object* DisplaysZeroAndOne()
{
    return zembla::New<GUITargetAttribute>(0, 1).AsObject();
}
zembla::Object* DisplayThree()
{
    return zembla::New<GUITargetAttribute>(3).AsObject();
}

void ZemblaDescribe(zembla::ClassBuilder<FirstState>& c)
{
    c.Name("OrvexEngine.GUITests", "FirstState").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(FirstState);

void ZemblaDescribe(zembla::ClassBuilder<SecondState>& c)
{
    c.Name("OrvexEngine.GUITests", "SecondState").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(SecondState);

void ZemblaDescribe(zembla::ClassBuilder<TargetedBehaviour>& c)
{
    c.Name("OrvexEngine.GUITests", "TargetedBehaviour").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    // The order of the two attributes matters, because the mask comes from the first one. The
    // method is private, so the lookup also has to find methods that are not public.
    c.Method<&TargetedBehaviour::OnGUI>("OnGUI", zembla::kMethodAttrPrivate)
        .Attribute<GUITargetAttribute>(&DisplaysZeroAndOne)
        .Attribute<GUITargetAttribute>(&DisplayThree);
}
ZEMBLA_REGISTER(TargetedBehaviour);

void ZemblaDescribe(zembla::ClassBuilder<PlainBehaviour>& c)
{
    c.Name("OrvexEngine.GUITests", "PlainBehaviour").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(PlainBehaviour);

namespace
{
using zembla::Ref;

// GUI states for the display of each test, restored afterwards.
class GUIUtilityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_StartedStates = !AreGUIStatesInitialized();
        if (m_StartedStates)
            InitGUIStates();
    }
    void TearDown() override
    {
        // A pass's end selects the behaviour's layout state.
        testing::ReleaseLayoutStates();
        // Ends the shared styles guard while the GUI states still exist. Left to the fixture's
        // destructor, it would run after they are cleaned up.
        m_SharedStyles.reset();
        // Finalizers run on demand only, so the events are still there to
        // free their records.
        for (Event* event : MadeEvents())
            event->Cleanup();
        // The list is static. Without emptying it, the next test would clean up these events a
        // second time.
        MadeEvents().clear();
        // If the states were already running before the test, they and the master event belong to
        // someone else and are left alone.
        if (!m_StartedStates)
            return;
        CleanupGUIStates();
        // The states that borrowed the master event's record are gone: the
        // master event goes too, as before the test.
        if (!Event::s_MasterEvent.IsNull())
            Event::s_MasterEvent->Cleanup();
        Event::s_MasterEvent = nullptr;
        Event::s_Current = nullptr;
    }

    static std::vector<Event*>& MadeEvents()
    {
        static std::vector<Event*> s_Events;
        return s_Events;
    }

    // Writes the native record directly, so a test can set up any combination without the setters.
    // The key code is narrowed to 16 bits. Each event is noted in MadeEvents for TearDown to free.
    static Ref<Event> MakeEvent(int32_t type, int32_t modifiers, int32_t keyCode = 0,
                                Vector2f mouse = Vector2f(0, 0))
    {
        Ref<Event> event = zembla::New<Event>();
        MadeEvents().push_back(event.Get());
        GUIEvent& record = *static_cast<GUIEvent*>(event->m_NativeEvent);
        record.m_Type = type;
        record.m_Modifiers = modifiers;
        record.m_KeyCode = static_cast<uint16_t>(keyCode);
        record.m_MousePosition = mouse;
        return event;
    }

    static Ref<zembla::SystemType> TypeOf(zembla::Class* klass)
    {
        return Ref<zembla::SystemType>(zembla::GetSystemType(klass));
    }

    bool m_StartedStates = false;
    std::optional<testing::SharedStylesGuard> m_SharedStyles{std::in_place};
};

TEST_F(GUIUtilityTest, KeyEventsIgnoreOnlyModifierBitFive)
{
    Ref<Event> base = MakeEvent(kEventKeyDown, 1, 97);
    // Modifiers 1 and 33 differ by 32 alone, which is bit five, so the events count as equal.
    EXPECT_TRUE(base->Equals(MakeEvent(kEventKeyDown, 1 | 32, 97)));
    // XOR flips a single bit against the base value of 1: bit 1 gives 0, bit 2 gives 3. Each of
    // these differences must matter, and 32 is left out because it is the ignored one.
    for (int32_t bit : {1, 2, 4, 8, 16, 64, 128})
        EXPECT_FALSE(base->Equals(MakeEvent(kEventKeyDown, 1 ^ bit, 97))) << bit;
    EXPECT_FALSE(base->Equals(MakeEvent(kEventKeyDown, 1, 98)));
    EXPECT_FALSE(base->Equals(MakeEvent(kEventKeyUp, 1, 97)));
    EXPECT_FALSE(base->Equals(nullptr));
    // An object of another class compares unequal instead of being read as an event.
    EXPECT_FALSE(base->Equals(Ref<zembla::Object>(zembla::String::FromUtf8("KeyDown"))));
    // The product is taken first, then the modifiers are merged in: 97 * 37 = 3589, which is
    // already odd, so the result stays 3589.
    EXPECT_EQ(97 * 37 | 1, base->GetHashCode());
}

TEST_F(GUIUtilityTest, RepaintEventsEqualOnlyThemselvesAndMouseEventsCompareNearly)
{
    Ref<Event> repaint = MakeEvent(kEventRepaint, 0);
    EXPECT_TRUE(repaint->Equals(repaint));
    // Same type and same modifiers, yet unequal: repaint events are compared by identity.
    EXPECT_FALSE(repaint->Equals(MakeEvent(kEventRepaint, 0)));
    // 37 is 100101 in binary and already contains the bit for 4, so this hash is again 37.
    // Different modifiers can give the same hash.
    EXPECT_EQ(37 | 4, MakeEvent(kEventRepaint, 4)->GetHashCode());
    EXPECT_EQ(37, MakeEvent(kEventLayout, 0)->GetHashCode());

    Ref<Event> mouse = MakeEvent(kEventMouseMove, 2, 0, Vector2f(10.0f, 20.0f));
    // 10.000001 is about one float step from 10 and counts as the same position. A difference of
    // 0.01 does not.
    EXPECT_TRUE(mouse->Equals(MakeEvent(kEventMouseMove, 2, 0, Vector2f(10.000001f, 20.0f))));
    EXPECT_FALSE(mouse->Equals(MakeEvent(kEventMouseMove, 2, 0, Vector2f(10.01f, 20.0f))));
    // The multiplication is done unsigned because a vector's hash can be large. It then wraps
    // around, where signed overflow would be undefined in C++.
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(Vector2(10.0f, 20.0f).GetHashCode()) * 37u) | 2,
              mouse->GetHashCode());
}

TEST_F(GUIUtilityTest, TextFormByType)
{
    Ref<Event> key = MakeEvent(kEventKeyDown, 2, 97);
    static_cast<GUIEvent*>(key->m_NativeEvent)->m_Character = 'a';
    // The character is printed as its number, 97, not as the letter. The key-up form below has no
    // character part.
    EXPECT_EQ("Event:KeyDown   Character:97   Modifiers:2   KeyCode:97", key->ToString()->ToUtf8());
    EXPECT_EQ("Event:KeyUp   Modifiers:0   KeyCode:13", MakeEvent(kEventKeyUp, 0, 13)->ToString()->ToUtf8());
    EXPECT_EQ("Event:MouseMove   Position:(1.5, 2)   Modifiers:1",
              MakeEvent(kEventMouseMove, 1, 0, Vector2f(1.5f, 2.0f))->ToString()->ToUtf8());
    Ref<Event> command = MakeEvent(kEventExecuteCommand, 0);
    static_cast<GUIEvent*>(command->m_NativeEvent)->SetCommandName("Copy");
    EXPECT_EQ("Event:ExecuteCommand   \"Copy\"", command->ToString()->ToUtf8());
    EXPECT_EQ("Copy", command->get_commandName()->ToUtf8());
    // An event without a command gives an empty string, not null.
    EXPECT_EQ("", MakeEvent(kEventRepaint, 0)->get_commandName()->ToUtf8());
    // A repaint event prints just its type name, without the "Event:" prefix of the others.
    EXPECT_EQ("Repaint", MakeEvent(kEventRepaint, 0)->ToString()->ToUtf8());
}

TEST_F(GUIUtilityTest, MasterEventBecomesCurrentAndTheStatesEvent)
{
    Event::Internal_MakeMasterEventCurrent(2);
    Ref<Event> master = Event::get_current();
    ASSERT_FALSE(master.IsNull());
    // The display's state refers to the master event's own record, not to a copy, so a change made
    // by a script is visible to the native side at once.
    EXPECT_EQ(master->m_NativeEvent, &GetGUIState(2).GetEvent());
    EXPECT_EQ(2, static_cast<GUIEvent*>(master->m_NativeEvent)->m_DisplayIndex);
    Event::Internal_MakeMasterEventCurrent(0);
    // Switching displays keeps the same script object and changes its display index, so a
    // reference a script holds remains the current event.
    EXPECT_EQ(master.Get(), Event::get_current().Get());
    EXPECT_EQ(0, static_cast<GUIEvent*>(master->m_NativeEvent)->m_DisplayIndex);
    EXPECT_EQ(master->m_NativeEvent, &GetGUIState(0).GetEvent());

    static_cast<GUIEvent*>(master->m_NativeEvent)->m_Type = kEventKeyDown;
    // Use overwrites the type in the record, so the raw type changes as well and the key-down can
    // no longer be read back.
    master->Use();
    EXPECT_EQ(12, master->get_rawType());
    EXPECT_EQ(12, master->get_type());
}

TEST_F(GUIUtilityTest, PopEventDrainsTheQueueOldestFirst)
{
    GUIEventManager& queue = GetGUIEventManager();
    GUIEvent drained;
    // The queue is shared by the whole process, so leftovers are removed before the order of two
    // known events is checked.
    while (queue.PopEvent(drained))
    {
    }
    GUIEvent first;
    first.m_Type = kEventKeyDown;
    first.m_KeyCode = 65;
    // Copied from the first, so the key code is the single thing that tells the two apart: 65 was
    // queued first and must come out first.
    GUIEvent second = first;
    second.m_KeyCode = 66;
    queue.QueueEvent(first);
    queue.QueueEvent(second);
    Ref<Event> event = MakeEvent(kEventIgnore, 0);
    // Popping fills the event passed in instead of making a new one, which is why the same object
    // shows 65 and later 66.
    ASSERT_TRUE(Event::PopEvent(event));
    EXPECT_EQ(65, event->get_keyCode());
    EXPECT_TRUE(event->get_isKey());
    EXPECT_FALSE(event->get_isMouse());
    ASSERT_TRUE(Event::PopEvent(event));
    EXPECT_EQ(66, event->get_keyCode());
    // An empty queue leaves the event as it was.
    EXPECT_FALSE(Event::PopEvent(event));
    EXPECT_EQ(66, event->get_keyCode());
    EXPECT_EQ(kEventKeyDown, event->get_rawType());
}

TEST_F(GUIUtilityTest, StateObjectsAreKeptByExactClass)
{
    constexpr int32_t kControl = 912345;
    Ref<zembla::Object> first = GUIUtility::GetStateObject(TypeOf(zembla::ClassOf<FirstState>()), kControl);
    ASSERT_EQ(zembla::ClassOf<FirstState>(), first->GetManagedClass());
    EXPECT_EQ(7, static_cast<FirstState*>(first.AsObject())->value);
    // Asking again with the same class and control returns the object already stored.
    EXPECT_EQ(first.Get(), GUIUtility::GetStateObject(TypeOf(zembla::ClassOf<FirstState>()), kControl).Get());
    Ref<zembla::Object> second = GUIUtility::GetStateObject(TypeOf(zembla::ClassOf<SecondState>()), kControl);
    EXPECT_EQ(zembla::ClassOf<SecondState>(), second->GetManagedClass());
    Ref<zembla::Object> again = GUIUtility::GetStateObject(TypeOf(zembla::ClassOf<FirstState>()), kControl);
    // A control holds one state object. Asking for SecondState replaced the first object, so going
    // back to FirstState creates a new one and whatever the old one held is lost.
    EXPECT_NE(first.Get(), again.Get());
    EXPECT_EQ(zembla::ClassOf<FirstState>(), again->GetManagedClass());
}

TEST_F(GUIUtilityTest, EndGUIFromExceptionClaimsOnlyExitRequests)
{
    Ref<zembla::Exception> exit = zembla::New<ExitGUIException>();
    EXPECT_TRUE(GUIUtility::EndGUIFromException(exit));
    // The exit request is the inner exception here. Code that wraps exceptions on the way up must
    // not turn an exit into an error.
    Ref<zembla::Exception> wrapping = zembla::New<zembla::Exception>(zembla::String::FromUtf8("outer"), exit);
    EXPECT_TRUE(GUIUtility::EndGUIFromException(wrapping));
    EXPECT_FALSE(
        GUIUtility::EndGUIFromException(zembla::New<zembla::Exception>(zembla::String::FromUtf8("plain"))));
    // Null is answered with false, not with an exception.
    EXPECT_FALSE(GUIUtility::EndGUIFromException(nullptr));
}

TEST_F(GUIUtilityTest, EndGUIClearsTheTemporaryContents)
{
    // Supplies the built-in skin for the length of the test, so BeginGUI does not run into a
    // missing one.
    OrvexEngine::testing::BuiltinSkinScope defaultSkin;
    // No native pass is running, so the depth is raised by hand for BeginGUI and EndGUI and put
    // back afterwards.
    GetCurrentGUIState().m_OnGUIDepth = 1;
    GUIUtility::BeginGUI(0, 4242, 0);
    EXPECT_EQ(4242, GUIUtility::s_PassInstanceID);
    // The result is dropped because the text stays in the shared s_Text object, which is what
    // EndGUI has to clear.
    GUIContent::Temp(zembla::String::FromUtf8("label"));
    GUIUtility::EndGUI(0);
    GetCurrentGUIState().m_OnGUIDepth = 0;
    EXPECT_TRUE(GUIContent::s_Text->get_text().IsNull());
}

TEST_F(GUIUtilityTest, CheckOnGUIRaisesOutsideAPass)
{
    // The depth must be zero at the start, or the check below would not raise. A test that leaves
    // it raised would break this one.
    ASSERT_EQ(0, GUIUtility::get_guiDepth());
    auto [name, message] = testing::RaisedException([] { GUIUtility::CheckOnGUI(); });
    EXPECT_EQ("System.ArgumentException", name);
    EXPECT_EQ("GUI functions can only be called while an OnGUI pass runs.", message);
    GetCurrentGUIState().m_OnGUIDepth = 1;
    // An empty exception name means that nothing was raised. A depth of 1 is all the check asks
    // for.
    EXPECT_EQ("", testing::RaisedException([] { GUIUtility::CheckOnGUI(); }).first);
    GetCurrentGUIState().m_OnGUIDepth = 0;
}

TEST_F(GUIUtilityTest, ControlIDsHotControlAndCopyBuffer)
{
    // Outside a pass every request gets a fresh ID.
    const int32_t first = GUIUtility::GetControlID(5, FocusType::NoKeyboardFocus);
    // Uses the same hint, 5, as the first request and still has to get a larger ID, so outside a
    // pass the hint does not lead to reuse.
    const int32_t second = GUIUtility::GetControlID(5, FocusType::NoKeyboardFocus, Rect(0, 0, 10, 10));
    EXPECT_GT(second, first);
    // Saved and set back below, because the hot control lives in the state shared by all displays
    // and would leak into other tests.
    const int32_t hot = GUIUtility::get_hotControl();
    GUIUtility::set_hotControl(first);
    EXPECT_EQ(first, GetEternalGUIState().m_HotControl);
    GUIUtility::set_hotControl(hot);
    EXPECT_EQ(GetCurrentGUIState().m_KeyboardControl, GUIUtility::get_keyboardControl());
    EXPECT_EQ(1.0f, GUIUtility::get_pixelsPerPoint());
    GUIUtility::set_mouseUsed(true);
    EXPECT_TRUE(GetCurrentGUIState().m_MouseUsed);
    GetCurrentGUIState().m_MouseUsed = false;
    GUIUtility::set_systemCopyBuffer(zembla::String::FromUtf8("Sirius"));
    EXPECT_EQ("Sirius", GUIUtility::get_systemCopyBuffer()->ToUtf8());
    // Null is accepted and empties the buffer, which then reads back as an empty string.
    GUIUtility::set_systemCopyBuffer(nullptr);
    EXPECT_EQ("", GUIUtility::get_systemCopyBuffer()->ToUtf8());
}

TEST_F(GUIUtilityTest, CursorFlashSpeedFallsBackToThePlatformsForNegativeValues)
{
    Ref<GUISettings> settings = zembla::New<GUISettings>();
    EXPECT_EQ(2.0f, settings->get_cursorFlashSpeed());
    // Zero is a valid speed and must come back as 0, not as the 2 that fresh settings report. A
    // fallback that treated zero like a negative value would fail here.
    settings->m_CursorFlashSpeed = 0.0f;
    EXPECT_EQ(0.0f, settings->get_cursorFlashSpeed());
    settings->m_CursorFlashSpeed = 0.75f;
    EXPECT_EQ(0.75f, settings->get_cursorFlashSpeed());
    EXPECT_EQ(0.5f, settings->get_selectionColor().r);
    EXPECT_EQ(1.0f, settings->get_cursorColor().g);
    EXPECT_TRUE(settings->m_DoubleClickSelectsWord);
}

TEST_F(GUIUtilityTest, GUITargetMaskIsTheFirstAttributesOrMinusOne)
{
    auto onGUI = zembla::String::FromUtf8("OnGUI");
    // Displays 0 and 1 set bits 0 and 1, giving 1 + 2 = 3. The second attribute names display 3,
    // worth 8, and is ignored: merging both would give 11.
    EXPECT_EQ(3,
              GUITargetAttribute::GetGUITargetAttrValue(TypeOf(zembla::ClassOf<TargetedBehaviour>()), onGUI));
    // As a mask, -1 has every bit set, so a behaviour without the attribute is not limited to
    // particular displays.
    EXPECT_EQ(-1,
              GUITargetAttribute::GetGUITargetAttrValue(TypeOf(zembla::ClassOf<PlainBehaviour>()), onGUI));
    // This class does carry the attributes, but on OnGUI. Asking about another method name must
    // not pick them up.
    EXPECT_EQ(-1, GUITargetAttribute::GetGUITargetAttrValue(TypeOf(zembla::ClassOf<TargetedBehaviour>()),
                                                            zembla::String::FromUtf8("Update")));
}
} // namespace
TEST(IMGUIScriptingClassesTest, TheModuleReadsTheBridgesCacheBuiltOnce)
{
    const IMGUIModuleClassCache& classes = GetIMGUIScriptingClasses();
    // Equal addresses on repeated calls show that the cache is one lasting object, so a reference
    // to it can be kept.
    EXPECT_EQ(&classes, &GetIMGUIScriptingClasses());
    EXPECT_EQ(&classes, &GetIMGUIClassCache()) << "the bindings installed it";
    // The cached entries are compared with a fresh lookup by name, so renaming the script method
    // without updating the cache shows up here.
    EXPECT_EQ(zembla::FindMethod(zembla::ClassOf<Event>(), "Internal_MakeMasterEventCurrent", -1, 2),
              classes.makeMasterEventCurrent);
    EXPECT_EQ(zembla::FindMethod(zembla::ClassOf<GUIUtility>(), "EndGUI", -1, 2), classes.endGUI);
    EXPECT_EQ(zembla::ClassOf<GUIStyle>(), classes.guiStyle);
    // The remaining entries are checked for presence alone. A name that no longer resolved would
    // leave a null here.
    EXPECT_NE(nullptr, classes.callWindowDelegate);
    EXPECT_NE(nullptr, classes.getGUITargetAttrValue);
    EXPECT_NE(nullptr, classes.sliderState);
    EXPECT_NE(nullptr, classes.guiSkin);
}

} // namespace OrvexEngine::guitests
