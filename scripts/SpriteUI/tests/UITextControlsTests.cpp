// The sprite UI's controls on kit text meshes: the drop-down menu with its
// cloned entries, and the text field.

#include "Platform/Zembla/ClassBuilder.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "scripts/SpriteKit/tests/KitTestResources.h"
#include "scripts/SpriteKit/tests/SpriteKitSpriteFixture.h"
#include "scripts/SpriteKit/tests/TestFonts.h"
#include "Runtime/iOS/Keyboard/KeyboardEntries.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "scripts/SpriteUI/UIDropDown.h"
#include "scripts/SpriteUI/UITextInput.h"
#include "scripts/SpriteUI/tests/UITestWorld.h"

namespace sprite_ui_test
{
namespace
{
using namespace sprite_ui;
using sprite_kit::zorpTextMesh;
using Log = std::vector<std::string>;

// Target of the delegates made in this file. Both methods read the tag, so it has to be set before
// the delegate is subscribed.
class TextControlProbe final : public zembla::Object
{
    ZEMBLA_CLASS(TextControlProbe, zembla::Object)
public:
    void Plain() { EventLog().push_back(tag->ToUtf8()); }
    // The text is read at the moment of the call, so an entry such as "TextChanged(ae)" also shows
    // that the field had stored its new text before it raised the event.
    void OnField(Ref<zorpUITextInput> field)
    {
        EventLog().push_back(tag->ToUtf8() + "(" + field->get_FieldText()->ToUtf8() + ")");
    }
    Ref<zembla::String> tag;
};

// Stands on the object that an item names as its message target. The method names are found by
// string: they match the "OnMenu" and "OnEdited" that NewMenu and NewField give to the controls.
class TextControlReceiver final : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextControlReceiver, OrvexEngine::MonoBehaviour)
public:
    void OnMenu(Ref<zorpUIDropDownMenu> menu)
    {
        EventLog().push_back("message(" + menu->get_SelectedEntry()->ToUtf8() + ")");
    }
    void OnEdited(Ref<zorpUITextInput> field)
    {
        EventLog().push_back("message(" + field->get_FieldText()->ToUtf8() + ")");
    }
};

// The lookup goes by registered name and parameter count, so "Plain" and 0 have to agree with the
// description at the end of the file.
Ref<zembla::Action> PlainProbe(const char* tag)
{
    Ref<TextControlProbe> probe = zembla::New<TextControlProbe>();
    probe->tag = zembla::String::FromUtf8(tag);
    return zembla::NewDelegate<zembla::Action>(
        probe, zembla::FindMethod(zembla::ClassOf<TextControlProbe>(), "Plain", 0, 1));
}

Ref<zembla::String> Text(const char* text)
{
    return zembla::String::FromUtf8(text);
}

// A UI world on a recording device with a test font (advance 1 per glyph).
class UITextTest : public UITest
{
protected:
    void SetUp() override
    {
        // GetGfxDevice returns a reference and cannot say that there is none, so the question is
        // asked first. A null kept here makes TearDown leave no device again.
        m_PreviousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        // The recording device and the kit's resources are in place before the base set-up makes
        // the world, so that meshes built in it have both.
        m_Device = std::make_unique<RecordingGfxDevice>(kGfxRendererUnsupported);
        SetGfxDevice(m_Device.get());
        m_Table = std::make_unique<sprite_kit_test::KitResources>();
        UITest::SetUp();
        NewCamera("Camera", 0);
        m_Manager = NewManager();
        m_Font = sprite_kit_test::NewTestFont(World());
        // Clones find their scripts through the scripts' assets.
        for (zembla::Class* scriptClass :
             {zembla::ClassOf<zorpUIItem>(), zembla::ClassOf<zorpUIDropDownItem>(),
              zembla::ClassOf<zorpUIUpDownHoverButton>(), zembla::ClassOf<zorpTextMesh>()})
            m_Scripts.push_back(CreateMonoScriptForClass(scriptClass));
    }
    void TearDown() override
    {
        // The queue is a static that text meshes share, and it may be absent or already destroyed;
        // op_Implicit is false in both cases. Its whole object is destroyed while the world still
        // stands.
        if (OrvexEngine::Object::op_Implicit(sprite_kit::zorpTextUpdateQueue::instance.Get()))
            OrvexEngine::Object::DestroyImmediate(
                sprite_kit::zorpTextUpdateQueue::instance->get_gameObject());
        // Reset in either case, since a reference to a destroyed queue is not null and would be
        // found by the next test.
        sprite_kit::zorpTextUpdateQueue::instance = nullptr;
        // The world is torn down before the script assets, the kit's resources and the device,
        // because the objects in it use them.
        UITest::TearDown();
        for (MonoScript* script : m_Scripts)
            DestroyObjectImmediate(script, 0);
        m_Table.reset();
        SetGfxDevice(m_PreviousDevice);
    }
    // Every label gets the test font, so a width in these tests can be counted in characters.
    zorpTextMesh* NewLabel(const char* name, GameObject* parent)
    {
        zorpTextMesh* label = World().NewObject(name, parent)->AddComponent<zorpTextMesh>();
        label->set_Font(m_Font);
        return label;
    }
    // What the mesh displays, which may differ from the field's own text when that is masked or
    // too long to fit.
    static std::string TextOf(zorpTextMesh* label) { return label->get_Text()->ToUtf8(); }

    // Owned by the fixture and installed only as a raw pointer, so TearDown has to put the
    // previous device back before this is freed.
    std::unique_ptr<RecordingGfxDevice> m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    std::unique_ptr<sprite_kit_test::KitResources> m_Table;
    // One asset for each script type that NewMenu puts on the template entry. A script type added
    // to the template needs its asset in this list too, or its clones could not find it.
    std::vector<MonoScript*> m_Scripts;
    zorpUIManager* m_Manager = nullptr;
    sprite_kit::zorpFontData* m_Font = nullptr;
};

// ---- drop-down menu ----

class UIDropDownTest : public UITextTest
{
protected:
    // A menu at (0, 0, 5) of height 40 whose open button is a box at its
    // origin, with a template entry of height 30 (a labelled box with a
    // hover button); built inactive so that it wakes with its settings.
    zorpUIDropDownMenu* NewMenu(std::vector<const char*> strings, int32_t initialIndex = 0)
    {
        GameObject* root = World().NewObject("Menu");
        root->SetActive(false);
        // The root is moved before its children are made, because NewItem places them in world
        // space. The template at world (3, 0, 5) thus ends up at local (3, 0, 0), and the clones
        // are expected to keep that local x.
        root->get_transform()->set_position(Vector3(0.0f, 0.0f, 5.0f));
        m_OpenButton = NewItem("Open", 0.0f, 0.0f, 5.0f, root);
        m_Selected = NewLabel("Selected", root);
        zorpUIItem* entryItem = NewItem("Template", 3.0f, 0.0f, 5.0f, root);
        GameObject* entryObject = entryItem->get_gameObject();
        auto* entry = World().AddScript<zorpUIDropDownItem>(entryObject);
        entry->m_item = entryItem;
        entry->m_height = 30.0f;
        entry->m_label = NewLabel("EntryLabel", entryObject);
        // The button points at the item beside it. Cloning has to redirect this reference to the
        // clone's item, which ExpectEntriesHoldTheirOwnItems checks.
        World().AddScript<zorpUIUpDownHoverButton>(entryObject)->m_item = entryItem;

        auto* menu = World().AddScript<zorpUIDropDownMenu>(root);
        menu->m_openButton = m_OpenButton;
        menu->m_selectedLabel = m_Selected;
        menu->m_height = 40.0f;
        menu->m_itemTemplate = entry;
        // An empty list of strings still gives an array, of length zero, rather than a null.
        menu->m_initialEntries =
            zembla::Array<Ref<zembla::String>>::New(static_cast<int32_t>(strings.size()));
        for (size_t i = 0; i < strings.size(); ++i)
            (*menu->m_initialEntries)[static_cast<int32_t>(i)] = Text(strings[i]);
        menu->m_initialIndex = initialIndex;
        menu->m_selectionChangedMessage = Text("OnMenu");
        GameObject* target = World().NewObject("Target");
        World().AddScript<TextControlReceiver>(target);
        // The menu has no target of its own here: its message goes out through the open button's
        // item.
        m_OpenButton->m_messageTarget = target;
        // Subscribed before the root is activated, because waking already selects the initial
        // entry and notifies; a later subscription would miss that first event.
        menu->add_SelectionChanged(PlainProbe("SelectionChanged"));
        root->SetActive(true);
        World().Step();
        return menu;
    }
    // Indexes the entries the menu has built, hidden ones included. After the list shrinks there
    // can be more of them than strings in Entries.
    zorpUIDropDownItem* Entry(zorpUIDropDownMenu* menu, int32_t i) { return menu->items->get_Item(i).Get(); }
    // Each cloned entry and its hover button refer to the item on the entry's
    // own object, not to the template's.
    void ExpectEntriesHoldTheirOwnItems(zorpUIDropDownMenu* menu)
    {
        for (int32_t i = 0; i < menu->items->get_Count(); ++i)
        {
            zorpUIDropDownItem* entry = Entry(menu, i);
            zorpUIItem* own = entry->get_gameObject()->GetComponent<zorpUIItem>();
            // A failed assertion leaves only this helper, not the test that called it.
            ASSERT_NE(own, nullptr);
            EXPECT_EQ(entry->m_item.Get(), own);
            EXPECT_EQ(entry->hoverButton->m_item.Get(), own);
        }
    }
    static bool Shown(zorpUIDropDownItem* entry) { return entry->get_gameObject()->get_activeSelf(); }
    // One digit per built entry in index order, so "001" means that the third of three is lit. A
    // single string shows at once both which entry is lit and that no other is.
    std::string Highlights(zorpUIDropDownMenu* menu)
    {
        std::string s;
        for (int32_t i = 0; i < menu->items->get_Count(); ++i)
            s += Entry(menu, i)->hoverButton->get_IsOver() ? '1' : '0';
        return s;
    }

    zorpUIItem* m_OpenButton = nullptr;
    zorpTextMesh* m_Selected = nullptr;
};

TEST_F(UIDropDownTest, AwakeBuildsHiddenEntriesStackedBelowTheMenuAndShowsTheSelection)
{
    zorpUIDropDownMenu* menu = NewMenu({"red", "green", "blue"}, 1);
    EXPECT_FALSE(menu->m_itemTemplate->get_gameObject()->get_activeSelf());
    ASSERT_EQ(menu->items->get_Count(), 3);
    // The first entry sits one menu height down and each further one an entry height lower: -40,
    // -40 - 30 = -70, -40 - 60 = -100.
    const float ys[] = {-40.0f, -70.0f, -100.0f};
    for (int32_t i = 0; i < 3; ++i)
    {
        zorpUIDropDownItem* entry = Entry(menu, i);
        EXPECT_FALSE(Shown(entry));
        EXPECT_EQ(entry->get_transform()->get_localPosition().y, ys[i]);
        EXPECT_EQ(entry->get_transform()->get_localPosition().x, 3.0f) << "the template's x";
        EXPECT_EQ(entry->index, i);
        // A label shared with the template would make all entries show the same text.
        EXPECT_NE(entry->m_label.Get(), menu->m_itemTemplate->m_label.Get()) << "each clone its own label";
        EXPECT_NE(entry->hoverButton.Get(), nullptr);
    }
    EXPECT_EQ(Entry(menu, 2)->get_LabelText()->ToUtf8(), "blue");
    EXPECT_EQ(TextOf(m_Selected), "green");
    // Both entries come from waking alone, since nothing has set the index since NewMenu. The
    // event is raised before the message is sent.
    EXPECT_EQ(EventLog(), (Log{"SelectionChanged", "message(green)"}));
}

TEST_F(UIDropDownTest, TheIndexIsClampedAndEverySetNotifies)
{
    zorpUIDropDownMenu* menu = NewMenu({"a", "b", "c"});
    EventLog().clear();
    // Pairs of the index set and the index expected. With three entries 7 comes down to 2 and -4
    // goes up to 0; the repeated 1 shows that an unchanged index is not filtered out.
    const std::pair<int32_t, int32_t> cases[] = {{7, 2}, {-4, 0}, {1, 1}, {1, 1}};
    for (const auto& [set, expected] : cases)
    {
        menu->set_Index(set);
        EXPECT_EQ(menu->get_Index(), expected) << set;
        EXPECT_EQ(menu->get_SelectedEntry()->ToUtf8(), TextOf(m_Selected));
    }
    // Four sets with one event and one message each.
    EXPECT_EQ(EventLog().size(), 8u) << "the same index still raises the event and sends the message";

    // NewMenu overwrites m_OpenButton and m_Selected, so from here on they belong to this second
    // menu. With no entries there is no valid index to clamp to, and the menu settles on 0.
    zorpUIDropDownMenu* empty = NewMenu({});
    empty->set_Index(3);
    EXPECT_EQ(empty->get_Index(), 0);
    EXPECT_EQ(empty->get_SelectedEntry()->ToUtf8(), "");
    EXPECT_EQ(TextOf(m_Selected), "");
}

TEST_F(UIDropDownTest, ShrinkingTheListHidesTheSurplusAndKeepsItForReuse)
{
    zorpUIDropDownMenu* menu = NewMenu({"1", "2", "3", "4", "5"});
    menu->Open();
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_TRUE(Shown(Entry(menu, i)));
    // Kept to prove later that the same object comes back, not merely one with the right text.
    zorpUIDropDownItem* fourth = Entry(menu, 3);
    // Removed from the end backwards, so the first removal does not shift the second: "1", "2" and
    // "3" remain.
    menu->Entries->RemoveAt(4);
    menu->Entries->RemoveAt(3);
    // The test edits the list directly, so the menu is told to bring its entries in line.
    menu->RebuildItems();
    EXPECT_EQ(menu->items->get_Count(), 5);
    EXPECT_TRUE(Shown(Entry(menu, 2)));
    EXPECT_FALSE(Shown(Entry(menu, 3)));
    EXPECT_FALSE(Shown(Entry(menu, 4)));
    // The list grows from three to four, so the new string falls to index 3, whose entry is still
    // there but hidden. It has to come back with the new label.
    menu->Entries->Add(Text("again"));
    menu->RebuildItems();
    EXPECT_EQ(menu->items->get_Count(), 5) << "the hidden entry is reused";
    EXPECT_EQ(Entry(menu, 3), fourth);
    EXPECT_EQ(fourth->get_LabelText()->ToUtf8(), "again");
}

TEST_F(UIDropDownTest, OpeningHighlightsTheSelectionThePointerMovesItAndASecondPressCloses)
{
    zorpUIDropDownMenu* menu = NewMenu({"a", "b", "c"}, 2);
    ExpectEntriesHoldTheirOwnItems(menu);
    EventLog().clear();
    // CancelPress ends the press without a click, so the menu has to open on the press itself. It
    // also frees the item for the second press further down.
    m_OpenButton->Press(zorpUITouchRecord{});
    m_OpenButton->CancelPress();
    ASSERT_TRUE(menu->get_IsOpen());
    EXPECT_EQ(Highlights(menu), "001");
    // The highlight moves from the selected entry to the hovered one; the selection itself stays
    // at 2.
    Entry(menu, 0)->m_item->HoverEnter(nullptr);
    EXPECT_EQ(Highlights(menu), "100") << "one entry lit at a time";
    Entry(menu, 0)->m_item->HoverExit(nullptr);
    // A press lights an entry without a hover before it, as happens with a finger.
    Entry(menu, 1)->m_item->Press(zorpUITouchRecord{});
    EXPECT_EQ(Highlights(menu), "010");
    Entry(menu, 1)->m_item->CancelPress();

    // Entry 1 was the last one lit, yet the index is still 2 after closing: only choosing an entry
    // selects it.
    m_OpenButton->Press(zorpUITouchRecord{});
    m_OpenButton->CancelPress();
    EXPECT_FALSE(menu->get_IsOpen());
    EXPECT_FALSE(Shown(Entry(menu, 0)));
    EXPECT_EQ(menu->get_Index(), 2);
    EXPECT_TRUE(EventLog().empty()) << "closing changes no selection";

    // Choosing an entry does three things: it closes the menu, stores the index and notifies, with
    // the event ahead of the message.
    menu->Open();
    Entry(menu, 0)->m_item->SimulateClick();
    EXPECT_FALSE(menu->get_IsOpen());
    EXPECT_EQ(menu->get_Index(), 0);
    EXPECT_EQ(TextOf(m_Selected), "a");
    EXPECT_EQ(EventLog(), (Log{"SelectionChanged", "message(a)"}));
}

// ---- text field ----

// The shell's keyboard as a test drives it: shown when the shell shows
// pending keyboards, done when the test taps return.
class TestKeyboard final : public KeyboardController
{
public:
    // A std::string cannot be assigned from a null pointer, so a missing text becomes an empty
    // one.
    void SetupKeyboard(const Params& p) override { text = p.text != nullptr ? p.text : ""; }
    void Show() override { active = true; }
    void Hide() override { active = false; }
    bool IsActive() const override { return active; }
    // Neither Show nor Hide clears this, so a test that sets it has to reset it before the next
    // keyboard is opened.
    bool IsDone() const override { return done; }
    bool WasCanceled() const override { return false; }
    void SetInputHidden(bool hidden) override { inputHidden = hidden; }
    EngineString GetText() const override { return EngineString(text.c_str()); }
    void SetText(const char* value) override { text = value; }

    // Set by the field through SetupKeyboard and SetText, and written directly by a test to stand
    // for what the user typed.
    std::string text;
    bool active = false;
    bool done = false;
    bool inputHidden = false;
};

class UITextInputTest : public UITextTest
{
protected:
    void SetUp() override
    {
        UITextTest::SetUp();
        // Installed as a pointer to a member, so TearDown takes it out before the fixture goes.
        SetKeyboardController(&m_Keyboard);
    }
    void TearDown() override
    {
        // The opened keyboards are destroyed while the controller is still installed and the world
        // still exists.
        for (const Ref<OrvexEngine::TouchScreenKeyboard>& keyboard : m_Opened)
            keyboard->Destroy();
        m_Opened.clear();
        SetKeyboardController(nullptr);
        // The input string belongs to the input manager, not to the fixture, so leftover
        // characters would reach the next test.
        GetInputManager().GetInputString().clear();
        UITextTest::TearDown();
    }

    // A field of limit 4 and width 100 at (0, 0, 5); its label at local x
    // 0.5; built inactive so that it wakes with its settings.
    zorpUITextInput* NewField(int32_t limit = 4)
    {
        GameObject* root = World().NewObject("Field");
        root->SetActive(false);
        root->get_transform()->set_position(Vector3(0.0f, 0.0f, 5.0f));
        m_Focus = NewItem("Focus", 0.0f, 0.0f, 5.0f, root);
        m_Value = NewLabel("Value", root);
        // This offset is the 0.5 that starts each expected caret position in the caret test.
        m_Value->get_transform()->set_localPosition(Vector3(0.5f, 0.0f, 0.0f));
        m_Placeholder = NewLabel("Placeholder", root);
        m_Idle = World().NewObject("Idle", root);
        m_Focused = World().NewObject("Focused", root);
        m_Caret = World().NewObject("Caret", root);
        auto* field = World().AddScript<zorpUITextInput>(root);
        field->m_focusItem = m_Focus;
        field->m_valueLabel = m_Value;
        field->m_placeholderLabel = m_Placeholder;
        field->m_idleVisual = m_Idle;
        field->m_focusedVisual = m_Focused;
        field->m_caret = m_Caret;
        // Far wider than any text typed here at one unit per glyph, so nothing is cut for width
        // unless a test narrows the field.
        field->m_fieldWidth = 100.0f;
        field->m_characterLimit = limit;
        field->m_placeholderText = Text("name");
        field->m_textEditedMessage = Text("OnEdited");
        GameObject* target = World().NewObject("Target");
        World().AddScript<TextControlReceiver>(target);
        // As with the menu, the message goes out through an item, here the one that takes the
        // focus.
        m_Focus->m_messageTarget = target;
        Ref<TextControlProbe> probe = zembla::New<TextControlProbe>();
        probe->tag = Text("TextChanged");
        field->add_TextChanged(zembla::NewDelegate<zorpUITextInputHandler>(
            probe, zembla::FindMethod(zembla::ClassOf<TextControlProbe>(), "OnField", 1, 1)));
        root->SetActive(true);
        World().Step();
        return field;
    }
    void Focus(zorpUITextInput* field)
    {
        field->SetFocus(true);
        // The field lets go of its keyboard when typing is done, so a reference is kept here for
        // TearDown to destroy it.
        if (field->m_screenKeyboard != nullptr)
            m_Opened.push_back(field->m_screenKeyboard);
        // What the shell does before it repaints.
        ShowPendingKeyboard();
    }
    // The frame's typed characters read by the field's input pass (called
    // here without a frame: on the device the keyboard's own text would be
    // mirrored over them on the next frame).
    static void Type(zorpUITextInput* field, const std::string& typed)
    {
        // The input string holds the characters of one frame. It is emptied again after the read,
        // or a later World().Step() could apply them a second time.
        GetInputManager().GetInputString() = EngineString(typed.c_str());
        field->ReadTypedInput();
        GetInputManager().GetInputString().clear();
    }
    static bool Shown(GameObject* object) { return object->get_activeSelf(); }
    // Relative to the field's root, which is also the label's parent, so the label's own offset is
    // part of the value.
    float CaretX() const { return m_Caret->get_transform()->get_localPosition().x; }

    TestKeyboard m_Keyboard;
    std::vector<Ref<OrvexEngine::TouchScreenKeyboard>> m_Opened;
    zorpUIItem* m_Focus = nullptr;
    zorpTextMesh* m_Value = nullptr;
    zorpTextMesh* m_Placeholder = nullptr;
    GameObject* m_Idle = nullptr;
    GameObject* m_Focused = nullptr;
    GameObject* m_Caret = nullptr;
};

TEST_F(UITextInputTest, TypedCharactersApplyInOrderWithinTheLimit)
{
    struct Case
    {
        const char* start;
        std::string typed;
        const char* expected;
        // Whether the event and the message are expected. This is not the same as a changed text:
        // typing "ef" into a full "abcd" leaves it as it was and still reports.
        bool reported;
    };
    // In the third row "ab" becomes "abc", "ab", "abd", "ab", "a" and then "ae". The last row
    // shows that the limit applies while reading and not at the end: the run of x stops at four,
    // so the two deletes leave "xx". Were the limit applied only afterwards, four would remain.
    const Case cases[] = {
        {"abcd", "ef", "abcd", true},                        // a full field cuts the typing back off
        {"", "\b", "", false},                               // delete on empty does nothing
        {"ab", "c\bd\b\be", "ae", true},                     // in order within one frame
        {"ab", "\t\x1b\n\r", "ab", false},                   // ignored characters
        {"", std::string(100000, 'x') + "\b\b", "xx", true}, // a huge paste costs at most the limit
    };
    zorpUITextInput* field = NewField();
    Focus(field);
    ASSERT_FALSE(m_Manager->inputUpdated.IsNull()) << "the focused field reads each input pass";
    for (const Case& c : cases)
    {
        field->set_FieldText(Text(c.start));
        // Drops what the previous case logged, so that only this typing is counted.
        EventLog().clear();
        Type(field, c.typed);
        EXPECT_EQ(field->get_FieldText()->ToUtf8(), c.expected) << c.start;
        EXPECT_EQ(TextOf(m_Value), c.expected);
        // The event comes first and the message second, and both already see the final text. A
        // frame with several characters reports once.
        const Log reported{std::string("TextChanged(") + c.expected + ")",
                           std::string("message(") + c.expected + ")"};
        EXPECT_EQ(EventLog(), c.reported ? reported : Log{}) << c.start;
    }
    EventLog().clear();
    // Limit 4 keeps the first four characters, "tool".
    field->set_FieldText(Text("toolong"));
    EXPECT_EQ(field->get_FieldText()->ToUtf8(), "tool") << "a set text is cut too";
    EXPECT_TRUE(EventLog().empty()) << "setting the text reports nothing";
}

TEST_F(UITextInputTest, TypedAndSetTextsKeepTheSameCharactersForEveryLimit)
{
    const std::pair<int32_t, const char*> cases[] = {
        {-1, "hello world"}, // a negative limit is no limit
        {0, ""},
        {3, "hel"},
        {30, "hello world"},
    };
    for (const auto& [limit, expected] : cases)
    {
        // A new field for each limit, as the limit is read from the settings the field wakes with.
        // Earlier fields stay in the world but do not disturb this one, because Type calls the
        // input pass of one field directly.
        zorpUITextInput* field = NewField(limit);
        Focus(field);
        Type(field, "hello world");
        EXPECT_EQ(field->get_FieldText()->ToUtf8(), expected) << "typed, limit " << limit;
        // The text is changed in between, so that the second check cannot pass on what the typing
        // left behind.
        field->set_FieldText(Text(""));
        field->set_FieldText(Text("hello world"));
        EXPECT_EQ(field->get_FieldText()->ToUtf8(), expected) << "set, limit " << limit;
    }
}

TEST_F(UITextInputTest, APasswordShowsOneMaskPerCharacterAndAsterisksWithoutAMask)
{
    zorpUITextInput* field = NewField(30);
    field->m_maskInput = true;
    const std::pair<const char*, const char*> masks[] = {{"#", "#####"}, {"", "*****"}};
    for (const auto& [mask, shown] : masks)
    {
        // Written straight into the field, which does not redraw the label. The text is changed
        // away and back so that it is drawn again with the new mask: five characters with "#" show
        // as "#####".
        field->m_maskCharacter = Text(mask);
        field->set_FieldText(Text(""));
        field->set_FieldText(Text("hello"));
        EXPECT_EQ(TextOf(m_Value), shown);
        // The mask affects the label only; the stored text stays readable to callers.
        EXPECT_EQ(field->get_FieldText()->ToUtf8(), "hello");
    }
}

TEST_F(UITextInputTest, ThePlaceholderShowsOnlyWhileEmptyAndUnfocused)
{
    zorpUITextInput* field = NewField();
    EXPECT_TRUE(Shown(m_Placeholder->get_gameObject()));
    EXPECT_FALSE(Shown(m_Value->get_gameObject()));
    EXPECT_EQ(TextOf(m_Placeholder), "name");
    EXPECT_TRUE(Shown(m_Idle));
    EXPECT_FALSE(Shown(m_Caret));
    // The click goes through the item rather than the Focus helper, to show that the item is wired
    // to the field. The keyboard it may open has to be collected by hand for TearDown.
    m_Focus->SimulateClick();
    if (field->m_screenKeyboard != nullptr)
        m_Opened.push_back(field->m_screenKeyboard);
    EXPECT_TRUE(field->get_HasFocus());
    EXPECT_FALSE(Shown(m_Placeholder->get_gameObject())) << "focusing an empty field hides it at once";
    EXPECT_TRUE(Shown(m_Value->get_gameObject()));
    EXPECT_TRUE(Shown(m_Focused));
    EXPECT_FALSE(Shown(m_Idle));
    EXPECT_TRUE(Shown(m_Caret));
    // Nothing was typed, so losing the focus brings the placeholder back.
    field->SetFocus(false);
    EXPECT_TRUE(Shown(m_Placeholder->get_gameObject()));
    // Set without focus: text alone is enough to hide the placeholder.
    field->set_FieldText(Text("ab"));
    EXPECT_FALSE(Shown(m_Placeholder->get_gameObject()));
    EXPECT_TRUE(Shown(m_Value->get_gameObject()));
}

TEST_F(UITextInputTest, TheCaretFollowsTheAnchorAndRoomForATrailingSpace)
{
    struct Case
    {
        int32_t anchor;
        const char* text;
        // The label's 0.5 plus the distance to the text's edge. Anchors 0, 3 and 6 put the caret a
        // full width to the right, 0.5 + 2 * 1.502 = 3.504; anchor 4 half of it, 2.002; anchor 2
        // to the left, 0.5 - 3.024 = -2.524. A trailing space adds half its advance inside the
        // doubled term, so "ab " ends at 4.504.
        float expected;
    };
    // Each glyph of the test font is a unit quad: "abc" and "ab " are 3 wide
    // (e = 1.5) and the space advances 1.
    const Case cases[] = {
        {0, "abc", 0.5f + 2.0f * (0.002f + 1.5f)}, {3, "abc", 0.5f + 2.0f * (0.002f + 1.5f)},
        {6, "abc", 0.5f + 2.0f * (0.002f + 1.5f)}, {6, "ab ", 0.5f + 2.0f * (0.002f + 0.5f + 1.5f)},
        {4, "abc", 0.5f + (0.002f + 1.5f)},        {2, "abc", 0.5f - 2.0f * (0.012f + 1.5f)},
    };
    zorpUITextInput* field = NewField(30);
    Focus(field);
    for (const Case& c : cases)
    {
        // The anchor is changed on the mesh, behind the field's back, so the text is set again
        // afterwards to have the caret placed anew.
        m_Value->set_Anchor(c.anchor);
        field->set_FieldText(Text(""));
        field->set_FieldText(Text(c.text));
        EXPECT_NEAR(CaretX(), c.expected, 1e-4f) << c.anchor << " '" << c.text << "'";
    }
}

TEST_F(UITextInputTest, ALongTextShowsItsEndAndAWiderLayoutShowsMore)
{
    zorpUITextInput* field = NewField(30);
    // At one unit per glyph "cd" takes 2 and fits into 2.5, while "bcd" takes 3 and does not. Only
    // the label is cut; the field keeps the whole text.
    field->m_fieldWidth = 2.5f;
    field->set_FieldText(Text("abcd"));
    EXPECT_EQ(TextOf(m_Value), "cd");
    EXPECT_EQ(field->get_FieldText()->ToUtf8(), "abcd");
    auto* layout = World().AddScript<zorpUILayout>(World().NewObject("Box"));
    field->set_FieldLayout(layout);
    // The right edge moves out by 1, so the width grows from 2.5 to 3.5 and the three glyphs of
    // "bcd" fit. The field redraws by itself here, with no text set in between.
    layout->Reshape(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), true);
    EXPECT_EQ(field->m_fieldWidth, 3.5f);
    EXPECT_EQ(TextOf(m_Value), "bcd");
    // Narrower than a single glyph. Writing the width directly redraws nothing, so a text is set
    // after it.
    field->m_fieldWidth = 0.5f;
    field->set_FieldText(Text("xyz"));
    EXPECT_EQ(TextOf(m_Value), "") << "nothing fits";
    // Detaching has to remove the field's handler from the layout, or the layout would go on
    // calling a field that no longer follows it.
    field->set_FieldLayout(nullptr);
    EXPECT_TRUE(layout->reshaped.IsNull());
}

TEST_F(UITextInputTest, TheKeyboardIsMirroredUntilDoneWhichDropsTheFocusAndAPressElsewhereDropsItToo)
{
    zorpUITextInput* field = NewField();
    Focus(field);
    ASSERT_NE(field->m_screenKeyboard, nullptr) << "this player is the device";
    EXPECT_TRUE(m_Keyboard.inputHidden);
    // Typed on the shell's keyboard; the field takes it over during the next frame.
    m_Keyboard.text = "hi";
    World().Step();
    EXPECT_TRUE(field->get_HasFocus());
    EXPECT_EQ(field->get_FieldText()->ToUtf8(), "hi");
    // Text and done arrive in the same frame. The last text still has to be taken before the focus
    // drops, and limit 4 cuts it to "hiyo".
    m_Keyboard.text = "hiyou";
    m_Keyboard.done = true;
    World().Step();
    EXPECT_FALSE(field->get_HasFocus());
    EXPECT_EQ(field->get_FieldText()->ToUtf8(), "hiyo") << "the keyboard's text passes the limit";
    EXPECT_EQ(field->m_screenKeyboard, nullptr);
    // Without focus the field no longer listens to the manager's input passes.
    EXPECT_TRUE(m_Manager->inputUpdated.IsNull());
    // Left set, it would end the next keyboard on its first frame, and the focus would be lost for
    // the wrong reason.
    m_Keyboard.done = false;

    Focus(field);
    // A unit box from 2.5 to 3.5, clear of the focus item's -0.5 to 0.5. ScreenX(3) is 160 + 144 =
    // 304, still on the 320 pixel screen.
    NewItem("Elsewhere", 3.0f);
    World().TouchesBegan({script_world::Finger{1, ScreenX(3.0f), kCentreY}});
    World().Step();
    EXPECT_FALSE(field->get_HasFocus());
    // The finger is lifted and a frame run before the same id 1 presses again, so that the second
    // touch counts as a new press.
    World().TouchesEnded({1});
    World().Step();
    Focus(field);
    World().TouchesBegan({script_world::Finger{1, ScreenX(0.0f), kCentreY}});
    World().Step();
    EXPECT_TRUE(field->get_HasFocus()) << "a press on its own item keeps the focus";
}

// The names registered here are those that PlainProbe and NewField look up, with the same
// parameter counts.
void ZemblaDescribe(zembla::ClassBuilder<TextControlProbe>& c)
{
    c.Name("SpriteUITests", "TextControlProbe").Image("AppScripts");
    ZEMBLA_FIELD(c, TextControlProbe, tag, zembla::kFieldAttrPublic);
    c.Method<&TextControlProbe::Plain>("Plain", zembla::kMethodAttrPublic);
    c.Method<&TextControlProbe::OnField>("OnField", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(TextControlProbe);

void ZemblaDescribe(zembla::ClassBuilder<TextControlReceiver>& c)
{
    c.Name("SpriteUITests", "TextControlReceiver").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // These two names are what the controls' message strings must spell.
    c.Method<&TextControlReceiver::OnMenu>("OnMenu", zembla::kMethodAttrPublic);
    c.Method<&TextControlReceiver::OnEdited>("OnEdited", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(TextControlReceiver);
} // namespace
} // namespace sprite_ui_test
