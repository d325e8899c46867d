/*
 * Drives an InputField through simulated frames and checks its text, label, caret mesh and
 * announcements. The fixture builds a canvas, field and label, and stands in for the shell's
 * keyboard with TypingKeyboard. Typed text reaches the field in the frame step after Type, while
 * Key queues an event and lets the field handle it at once. A listening probe writes what the
 * field announces into the shared Calls() list, so the tests compare both content and order.
 * NewField must come before Listen, Focus or any other helper that uses the field.
 */
#include "managed/UI/Controls/InputField.h"

#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/GUI/GUIEventManager.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Runtime/iOS/Keyboard/KeyboardEntries.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/GUIUtility.h"
#include "managed/OrvexEngine/Mesh.h"
#include "managed/UI/Events/EventSystemTypes.h"
#include "managed/UI/Graphics/Text.h"
#include "managed/UI/tests/ControlTestSupport.h"
#include "managed/UI/tests/TestFonts.h"

#include <string>
#include <vector>

namespace
{
using namespace OrvexEngine;
using namespace ui_test;
using GameObject = OrvexEngine::GameObject;
using Text = OrvexEngine::Text;
using zembla::Ref;
using zembla::String;

// Notes each text the field announces.
class InputFieldProbe final : public zembla::Object
{
    ZEMBLA_CLASS(InputFieldProbe, zembla::Object)
public:
    void Changed(Ref<String> text) { Calls().push_back("changed " + text->ToUtf8()); }
    void Ended(Ref<String> text) { Calls().push_back("ended " + text->ToUtf8()); }
    // Upper-cases every letter and drops '-'.
    char16_t Upper(Ref<String>, int32_t, char16_t c)
    {
        // Returning 0 tells the field to drop the character, which is how the validator test loses
        // the '-' of "a-b1".
        if (c == u'-')
            return 0;
        // The distance between the ASCII cases is 32, so 'b' (98) becomes 'B' (66). Digits and
        // everything else outside a to z pass unchanged.
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    }
};

// Registers the probe's methods under the names that the tests pass to FindMethod when they build
// delegates. A renamed method has to be changed here and in those lookups together.
void ZemblaDescribe(zembla::ClassBuilder<InputFieldProbe>& c)
{
    c.Name("", "UITestInputFieldProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&InputFieldProbe::Changed>("Changed", zembla::kMethodAttrPublic);
    c.Method<&InputFieldProbe::Ended>("Ended", zembla::kMethodAttrPublic);
    c.Method<&InputFieldProbe::Upper>("Upper", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(InputFieldProbe);

// The shell's on-screen keyboard as a test types on it.
class TypingKeyboard final : public KeyboardController
{
public:
    // Keeps the opening parameters for the tests to inspect and takes the field's text as the
    // starting content. A null text becomes an empty one, because std::string cannot be assigned
    // from a null pointer.
    void SetupKeyboard(const Params& p) override
    {
        params = p;
        text = p.text != nullptr ? p.text : "";
    }
    void Show() override { active = true; }
    void Hide() override { active = false; }
    bool IsActive() const override { return active; }
    // Nothing in this class sets done or canceled by itself; a test raises the flag and then steps
    // the world to let the field notice it.
    bool IsDone() const override { return done; }
    bool WasCanceled() const override { return canceled; }
    void SetInputHidden(bool hidden) override { inputHidden = hidden; }
    EngineString GetText() const override { return EngineString(text.c_str()); }
    // Text that the field writes back lands in the same string the test types into, so reading
    // keyboard.text after a step shows the filtered result.
    void SetText(const char* value) override { text = value; }

    Params params{};
    std::string text;
    bool active = false;
    bool done = false;
    bool canceled = false;
    bool inputHidden = false;
};

// An input field of 100 x 30 on a world-space canvas of 200 x 200, with a
// label of the test font (size 16) filling it, and an event system; frames
// of 0.05 s.
class InputFieldTest : public ControlTest
{
protected:
    // The keyboard is installed before the event system is made and the first frame runs. Calls()
    // is cleared last so that nothing noted during setup reaches a test's expectations.
    void SetUp() override
    {
        ControlTest::SetUp();
        GraphicsCaps& caps = GetGraphicsCaps();
        // The caps are reached by reference and outlive the fixture, so the old limit is kept here
        // and put back at the end of TearDown.
        m_SavedMaxSize = caps.maxTextureSize;
        caps.maxTextureSize = 4096;
        SetKeyboardController(&keyboard);
        m_Events = World().AddScript<EventSystem>(World().NewObject("Events"));
        World().Step();
        Calls().clear();
    }
    // Takes things down from the script side to the native side: text generators, the canvas with
    // the field and label under it, shared input state, the base fixture's world, then the
    // keyboard and the font's native objects. The label and canvas are checked for null because a
    // test may end before NewField ran.
    void TearDown() override
    {
        if (m_Label != nullptr)
            for (Ref<TextGenerator> generator : {m_Label->cachedGenerator, m_Label->layoutGenerator})
                if (!generator.IsNull())
                    generator->Dispose();
        if (m_Canvas != nullptr)
            OrvexEngine::Object::DestroyImmediate(m_Canvas);
        // The composition string belongs to the input manager, not to the fixture. Clearing it
        // here keeps a test that stopped halfway from adding a composed character to the next one.
        GetInputManager().GetCompositionString().clear();
        GetGUIEventManager().Clear();
        ControlTest::TearDown();
        // The controller is a member of this fixture, so the registered pointer has to go before
        // the fixture is destroyed. It stays in place while the world is torn down.
        SetKeyboardController(nullptr);
        // Walks backwards so that the object created last is destroyed first, before anything it
        // may have been built on.
        for (auto it = m_Natives.rbegin(); it != m_Natives.rend(); ++it)
            DestroyObjectImmediate(*it, 0);
        GetGraphicsCaps().maxTextureSize = m_SavedMaxSize;
    }
    // Builds the canvas, field and label and leaves them in the members that the other helpers
    // use. Call it once per test: the members hold only the latest set, and TearDown destroys only
    // that canvas.
    InputField* NewField(float width = 100.0f, InputLineType lineType = InputLineType::SingleLine)
    {
        GameObject* canvas = m_Canvas = NewRectObject("Canvas", nullptr, 0, 0, 200, 200);
        canvas->AddComponent<Canvas>()->set_renderMode(kRenderModeWorldSpace);
        GameObject* object = NewRectObject("Field", canvas, 0, 0, width, 30);
        // The object stays inactive until the label, font and line type are set, so the field
        // first becomes active fully wired instead of starting without a text component.
        object->SetActive(false);
        m_Field = World().AddScript<InputField>(object);
        GameObject* label = NewRectObject("Label", object, 0, 0, width, 30);
        label->AddComponent<CanvasRenderer>();
        m_Label = World().AddScript<Text>(label);
        m_Label->set_font(ui_test::ScriptFont(ui_test::NewTestFont(true, 16, m_Natives)));
        m_Label->set_alignment(0);
        m_Field->set_textComponent(Ref<Text>(m_Label));
        m_Field->set_lineType(lineType);
        object->SetActive(true);
        return m_Field;
    }
    // Attaches one probe to both events, so changes and ends appear in Calls() in the order they
    // were sent. Text set before this call leaves no entry there.
    Ref<InputFieldProbe> Listen()
    {
        Ref<InputFieldProbe> probe = zembla::New<InputFieldProbe>();
        // The delegate is bound to the probe object and to a method looked up by name; the first
        // number passed to FindMethod matches its parameter count, 1 here and 3 for Upper.
        m_Field->get_onValueChanged()->AddListener(zembla::NewDelegate<ScriptAction<Ref<String>>>(
            Ref<zembla::Object>(probe.Get()),
            zembla::FindMethod(zembla::ClassOf<InputFieldProbe>(), "Changed", 1, 1)));
        m_Field->get_onEndEdit()->AddListener(zembla::NewDelegate<ScriptAction<Ref<String>>>(
            Ref<zembla::Object>(probe.Get()),
            zembla::FindMethod(zembla::ClassOf<InputFieldProbe>(), "Ended", 1, 1)));
        return probe;
    }
    // Selected through the event system; focused in the next late update,
    // which opens the keyboard; the shell shows it before the next frame.
    void Focus()
    {
        // Clearing the selection first makes the next line a new selection even if the field was
        // still selected from an earlier Focus, as in the loops that focus once per case.
        m_Events->SetSelected(Ref<GameObject>());
        m_Events->SetSelected(Ref<GameObject>(m_Field->get_gameObject()));
        World().Step();
        ShowPendingKeyboard();
    }
    // The keyboard's text as the user left it, taken in the next late update.
    void Type(const char* text)
    {
        // Replaces the whole text instead of appending to it: Type("ABBA") on a keyboard showing
        // "AB" leaves "ABBA", not "ABABBA".
        keyboard.text = text;
        World().Step();
    }
    // Queues one key press and has the field read it straight away. No frame passes, so the
    // caret's clock does not move and no late update runs between two keys.
    void Key(int32_t keyCode, uint16_t character = 0, int32_t modifiers = 0)
    {
        GUIEvent event;
        event.m_Type = kEventKeyDown;
        event.m_KeyCode = static_cast<uint16_t>(keyCode);
        event.m_Character = character;
        event.m_Modifiers = modifiers;
        GetGUIEventManager().QueueEvent(event);
        m_Field->OnUpdateSelected(Plain());
    }
    std::string Label() { return m_Label->get_text()->ToUtf8(); }
    // The first child of the field, the caret object once there is one.
    std::string FirstChildName()
    {
        return m_Field->get_transform()->GetChild(0)->get_gameObject()->get_name()->ToUtf8();
    }
    std::string TextOf() { return m_Field->get_text()->ToUtf8(); }
    // Rebuilds the caret geometry and counts its vertices, four for each rectangle drawn. The
    // result -1 means there is no mesh, which differs from 0 for a mesh that is there but empty.
    int32_t CaretVertexCount()
    {
        m_Field->UpdateGeometry();
        return Alive(m_Field->m_Mesh) ? m_Field->m_Mesh->get_vertices()->Length() : -1;
    }
    // The null test runs first, so op_Implicit is asked only about a reference that points to
    // something.
    static bool Alive(const Ref<Mesh>& mesh)
    {
        return !mesh.IsNull() && OrvexEngine::Object::op_Implicit(mesh.Get());
    }

    TypingKeyboard keyboard;
    RecordingGfxDevice device;
    // Declared after device on purpose: members are built in order and destroyed in reverse, so
    // the scope ends while the device it points to still exists.
    ScopedGfxDevice scope{&device};
    ui_test::ScopedTestFontConfig fonts;
    InputField* m_Field = nullptr;
    Text* m_Label = nullptr;
    EventSystem* m_Events = nullptr;
    GameObject* m_Canvas = nullptr;

private:
    // Filled by NewTestFont with the native objects behind the label's font. They must outlive the
    // script objects that use them, so TearDown destroys them last.
    std::vector<::Object*> m_Natives;
    int m_SavedMaxSize = 0;
};

// Calls Validate directly with a text, an insertion index and a character, without focus or
// keyboard. The result is the character to insert, possibly in another case, or 0 to drop it.
TEST_F(InputFieldTest, BuiltInValidationByContentType)
{
    InputField* field = NewField();
    struct Case
    {
        InputContentType type;
        const char16_t* text;
        int32_t pos;
        char16_t c;
        char16_t want;
    };
    // Each rule appears with a passing and a failing neighbour. A '5' at index 0 of "-12" is
    // dropped because it would stand before the minus, and a '.' is dropped from "3.1" but kept in
    // "31". For names the preceding character decides the case: 'O' after "J" becomes 'o', while
    // 'N' after "O'" stays a capital.
    const Case cases[] = {
        {InputContentType::IntegerNumber, u"", 0, u'-', u'-'},
        {InputContentType::IntegerNumber, u"-", 1, u'1', u'1'},
        {InputContentType::IntegerNumber, u"-12", 0, u'5', 0},
        {InputContentType::IntegerNumber, u"12", 2, u'x', 0},
        {InputContentType::DecimalNumber, u"3.1", 3, u'.', 0},
        {InputContentType::DecimalNumber, u"31", 2, u'.', u'.'},
        {InputContentType::Alphanumeric, u"", 0, u'Z', u'Z'},
        {InputContentType::Alphanumeric, u"", 0, u'\u00e9', 0},
        {InputContentType::Alphanumeric, u"", 0, u'!', 0},
        {InputContentType::Name, u"", 0, u'j', u'J'},
        {InputContentType::Name, u"J", 1, u'O', u'o'},
        {InputContentType::Name, u"John ", 5, u's', u'S'},
        {InputContentType::Name, u"O'", 2, u'N', u'N'},
        {InputContentType::Name, u"\u00c9", 1, u'\u00c9', u'\u00e9'},
        {InputContentType::Name, u"O'Ne", 4, u'\'', 0},
        {InputContentType::Name, u"John ", 5, u' ', 0},
        {InputContentType::Name, u"O'", 2, u' ', 0},
        {InputContentType::Name, u"John", 4, u'1', 0},
        {InputContentType::EmailAddress, u"a@b", 3, u'@', 0},
        {InputContentType::EmailAddress, u"ab", 2, u'@', u'@'},
        {InputContentType::EmailAddress, u"a.", 2, u'.', 0},
        {InputContentType::EmailAddress, u"a", 1, u'.', u'.'},
        {InputContentType::EmailAddress, u"a", 1, u'+', u'+'},
        {InputContentType::EmailAddress, u"a", 1, u' ', 0},
    };
    for (const Case& c : cases)
    {
        field->set_contentType(c.type);
        EXPECT_EQ(static_cast<int>(c.want),
                  static_cast<int>(field->Validate(String::FromUtf16(c.text), c.pos, c.c)))
            << "type " << static_cast<int>(c.type) << " text " << String::FromUtf16(c.text)->ToUtf8()
            << " char " << int(c.c);
    }
    // A minus elsewhere only while a caret index is 0.
    field->set_contentType(InputContentType::IntegerNumber);
    // Setting the text leaves a caret index at 0, so the minus is accepted although the position
    // passed is 2. After set_caretPosition(2) neither index is 0 and the same call drops it.
    field->set_text(String::FromUtf8("12"));
    EXPECT_EQ(u'-', field->Validate(field->get_text(), 2, u'-'));
    field->set_caretPosition(2);
    EXPECT_EQ(0, field->Validate(field->get_text(), 2, u'-'));
    field->set_contentType(InputContentType::Standard);
    EXPECT_EQ(u'!', field->Validate(String::Empty(), 0, u'!')) << "no validation";
}

// Sends whole strings through the keyboard, so the rules are applied one character after another
// to the text built up so far.
TEST_F(InputFieldTest, KeyboardTextIsFilteredAndWrittenBack)
{
    InputField* field = NewField();
    struct Case
    {
        InputContentType type;
        const char* typed;
        const char* want;
    };
    // In "1a-2" the 'a' is no digit and the '-' no longer comes first, which leaves "12". In
    // "a@b@c" only the second '@' goes, which leaves "a@bc".
    const Case cases[] = {{InputContentType::IntegerNumber, "-12", "-12"},
                          {InputContentType::IntegerNumber, "1a-2", "12"},
                          {InputContentType::Name, "john smith", "John Smith"},
                          {InputContentType::Name, "jOHN", "John"},
                          {InputContentType::EmailAddress, "a@b@c", "a@bc"}};
    for (const Case& c : cases)
    {
        field->set_contentType(c.type);
        // Resets the field before it is focused, because the keyboard opens with the field's
        // current text and would otherwise carry over the previous case.
        field->set_text(String::Empty());
        Focus();
        ASSERT_TRUE(field->get_isFocused());
        ASSERT_FALSE(field->get_keyboard().IsNull());
        Type(c.typed);
        EXPECT_EQ(c.want, field->m_Text->ToUtf8()) << c.typed;
        EXPECT_EQ(c.want, keyboard.text) << "written back into the keyboard";
        // Ends editing and releases the keyboard, so that the next case's Focus opens a new one.
        field->DeactivateInputField();
        EXPECT_TRUE(field->get_keyboard().IsNull());
    }
    // On this platform the keyboard shows the text: no caret object is made.
    field->set_contentType(InputContentType::Standard);
    Focus();
    Type("AB");
    Ref<TouchScreenKeyboard> open = field->get_keyboard();
    // Compares the pointers of two reads, not their characters; equal pointers show that the same
    // string object was returned twice.
    EXPECT_EQ(open->get_text().Get(), open->get_text().Get()) << "an unchanged text is read without a copy";
    field->UpdateGeometry();
    EXPECT_TRUE(field->m_CaretRenderer.IsNull());
    EXPECT_EQ("Label", FirstChildName());
}

// Covers the ways a character can be refused: by the limit, by a full field during Insert, and by
// a custom validator.
TEST_F(InputFieldTest, LimitsValidatorsAndReplacedSelections)
{
    InputField* field = NewField();
    // A negative limit is stored as 0. Zero does not mean that no characters fit: with the limit
    // at 0 further down, three characters are accepted.
    field->set_characterLimit(-5);
    EXPECT_EQ(0, field->get_characterLimit());

    field->set_characterLimit(3);
    Focus();
    Type("ABAB");
    EXPECT_EQ("ABA", TextOf()) << "the fourth character is dropped";
    EXPECT_EQ("ABA", keyboard.text);
    field->DeactivateInputField();
    // Insert and SelectAll work on the stored text without focus. The field is full at this point,
    // so 'b' fits only because the selected three characters are removed before the limit is
    // checked.
    field->SelectAll();
    field->Insert(u'b');
    EXPECT_EQ("b", TextOf()) << "the selection of three is replaced by one";
    field->Insert(u'a');
    field->Insert(u'i');
    field->Insert(u'A');
    EXPECT_EQ("bai", TextOf()) << "full: the character is dropped";

    // The validator replaces the built-in rules: letters pass an integer
    // field, and its 0 drops the character.
    field->set_characterLimit(0);
    field->set_text(String::Empty());
    // With the integer rule alone the letters of "a-b1" would be dropped. The validator turns them
    // into 'A' and 'B', drops the '-' and passes the '1', which gives "AB1".
    field->set_characterValidation(CharacterValidation::Integer);
    Ref<InputFieldProbe> probe = zembla::New<InputFieldProbe>();
    field->set_onValidateInput(zembla::NewDelegate<InputValidator>(
        Ref<zembla::Object>(probe.Get()),
        zembla::FindMethod(zembla::ClassOf<InputFieldProbe>(), "Upper", 3, 1)));
    Focus();
    Type("a-b1");
    EXPECT_EQ("AB1", TextOf());
    field->DeactivateInputField();
}

// A content type is a preset over line type, input type, keyboard type and validation. Changing
// one of these by hand afterwards turns the preset into Custom.
TEST_F(InputFieldTest, ContentTypePresetsAndCustom)
{
    InputField* field = NewField();
    field->set_lineType(InputLineType::MultiLineNewline);
    EXPECT_EQ(InputContentType::Standard, field->get_contentType()) << "a standard field keeps its type";
    // The multi-line setting made above is overwritten as well, since this preset forces a single
    // line.
    field->set_contentType(InputContentType::Pin);
    EXPECT_EQ(InputLineType::SingleLine, field->get_lineType());
    EXPECT_EQ(InputTextType::Password, field->get_inputType());
    EXPECT_EQ(TouchScreenKeyboardType::NumberPad, field->get_keyboardType());
    EXPECT_EQ(CharacterValidation::Integer, field->get_characterValidation());
    EXPECT_EQ(InputContentType::Pin, field->get_contentType());
    field->set_keyboardType(TouchScreenKeyboardType::Default);
    EXPECT_EQ(InputContentType::Custom, field->get_contentType());
    EXPECT_EQ(InputTextType::Password, field->get_inputType()) << "custom changes nothing else";
}

// Both keys end editing but leave different texts: 27 puts back the text from when the field was
// focused, and 13 keeps the edited one.
TEST_F(InputFieldTest, EscapeRestoresAndReturnEndsWithTheEditedText)
{
    InputField* field = NewField();
    field->set_text(String::FromUtf8("AB"));
    // Listening starts after the first set_text, so only the repeated one could leave an entry.
    const Ref<InputFieldProbe> probe = Listen();
    ASSERT_FALSE(probe.IsNull());
    field->set_text(String::FromUtf8("AB"));
    EXPECT_TRUE(Calls().empty()) << "the same text sends no change";

    Focus();
    EXPECT_EQ(keyboard.params.keyboardType, 0);
    EXPECT_EQ("AB", keyboard.text);
    Type("ABBA");
    Key(27);
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_TRUE(field->get_wasCanceled());
    EXPECT_EQ("AB", TextOf());
    // Restoring the text counts as a change of its own, so listeners see the edit, the return to
    // "AB" and then the end with the restored text.
    EXPECT_EQ((std::vector<std::string>{"changed ABBA", "changed AB", "ended AB"}), Calls());

    Calls().clear();
    m_Events->SetSelected(Ref<GameObject>());
    Focus();
    Type("Ai");
    Key(13);
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_FALSE(field->get_wasCanceled());
    EXPECT_EQ((std::vector<std::string>{"changed Ai", "ended Ai"}), Calls());
}

// Follows one text through a chain of keys, so each step depends on the caret and selection that
// the previous one left.
TEST_F(InputFieldTest, KeysEditAndTheClipboardCarriesTheSelection)
{
    InputField* field = NewField();
    field->set_text(String::FromUtf8("AB ab"));
    Focus();
    // A hardware keyboard while the on-screen one is hidden.
    keyboard.active = false;
    field->MoveTextEnd(false);
    constexpr int32_t kShift = 1;
    constexpr int32_t kControl = 2;
    // Each press with shift moves the focus one character left while the anchor stays at the end,
    // so two presses select "ab".
    Key(276, 0, kShift);
    Key(276, 0, kShift);
    Key(99, 'c', kControl);
    EXPECT_EQ("ab", GUIUtility::get_systemCopyBuffer()->ToUtf8());
    // Cutting removes the selected "ab" and leaves the space in front of it, which key 8 then
    // deletes.
    Key(120, 'x', kControl);
    EXPECT_EQ("AB ", TextOf());
    Key(8);
    EXPECT_EQ("AB", TextOf());
    // Moves the caret to the start, so that 127 deletes the character after it: "AB" becomes "B".
    Key(278);
    Key(127);
    EXPECT_EQ("B", TextOf());
    Key(118, 'v', kControl);
    EXPECT_EQ("B", TextOf()) << "no paste from keys where the keyboard types";
    field->set_inputType(InputTextType::Password);
    field->SelectAll();
    Key(99, 'c', kControl);
    EXPECT_EQ("", GUIUtility::get_systemCopyBuffer()->ToUtf8()) << "a password is never copied";
    // The copy buffer is static and not part of the fixture, so TearDown would not reset it for
    // later tests.
    GUIUtility::set_systemCopyBuffer(String::Empty());
    field->DeactivateInputField();
}

// Twenty characters do not fit a label 100 wide. The field keeps the full text and gives the label
// only a window of it, from m_DrawStart to m_DrawEnd, that moves with the caret.
TEST_F(InputFieldTest, ALongSingleLineShowsTheRangeAroundTheCaret)
{
    InputField* field = NewField();
    const std::string text = "ABABABABABABABABABAB";
    field->set_text(String::FromUtf8(text));
    Focus();
    field->MoveTextEnd(false);
    const std::string end = Label();
    // An empty label would also pass the size and substring checks below, so it is ruled out
    // first.
    ASSERT_FALSE(end.empty());
    EXPECT_LT(end.size(), text.size()) << "only what fits";
    EXPECT_EQ(text.substr(text.size() - end.size()), end) << "ending at the caret";
    EXPECT_EQ(static_cast<int32_t>(text.size()), field->m_DrawEnd);
    field->MoveTextStart(false);
    const std::string start = Label();
    EXPECT_EQ(0, field->m_DrawStart);
    EXPECT_EQ(text.substr(0, start.size()), start) << "from the first character";
    field->DeactivateInputField();
}

// The label shows one mask character for each stored character and for each character still being
// composed, while the stored text stays as it is.
TEST_F(InputFieldTest, PasswordsAndCompositionAreMasked)
{
    InputField* field = NewField();
    field->set_inputType(InputTextType::Password);
    field->set_text(String::FromUtf8("abc"));
    EXPECT_EQ("***", Label());
    GetInputManager().GetCompositionString() = "b";
    // The composition string changes outside the field, so the label has to be refreshed by hand.
    // Three stored characters and one composed give four asterisks.
    field->ForceLabelUpdate();
    EXPECT_EQ("****", Label());
    // m_CaretFocus is the index without the composition; the getter adds its length, here 1.
    EXPECT_EQ(field->m_CaretFocus + 1, field->get_caretPosition())
        << "the caret indices count the composition";
    // Cleared before the mask character changes, or the label would show four signs instead of
    // three.
    GetInputManager().GetCompositionString().clear();
    field->set_asteriskChar(u'#');
    EXPECT_EQ("###", Label());
}

TEST_F(InputFieldTest, CaretBlinksOnTheUnscaledClock)
{
    InputField* field = NewField();
    field->set_caretBlinkRate(2.0f);
    field->set_text(String::FromUtf8("AB"));
    Focus();
    field->SetCaretVisible();
    std::string shown;
    // A rate of 2 per second gives a period of 0.5 s, or ten frames of 0.05 s. Twenty frames hold
    // a complete on-then-off cycle whatever phase the loop starts in.
    for (int i = 0; i < 20; ++i)
    {
        World().Step();
        shown += field->m_CaretVisible ? '1' : '0';
    }
    // On for the first half of each 0.5 s period, off for the second: five frames each.
    EXPECT_NE(std::string::npos, shown.find("1111100000")) << shown;
    // Six equal frames in a row would mean a phase longer than 0.25 s.
    EXPECT_EQ(std::string::npos, shown.find("111111")) << shown;
    EXPECT_EQ(std::string::npos, shown.find("000000")) << shown;

    field->set_caretBlinkRate(0.0f);
    World().Step(3);
    EXPECT_TRUE(field->m_CaretVisible) << "no blinking: shown steadily";
    field->DeactivateInputField();
}

TEST_F(InputFieldTest, SelectionOverTwoLinesDrawsTwoRectangles)
{
    InputField* field = NewField(100.0f, InputLineType::MultiLineNewline);
    // Hiding the keyboard's own input makes the field draw its caret and selection itself. Without
    // it no caret object is made, as the keyboard filter test shows.
    field->set_shouldHideMobileInput(true);
    field->set_text(String::FromUtf8("AB\nab"));
    Focus();
    field->ForceLabelUpdate();
    World().Step();
    ASSERT_FALSE(field->m_CaretRenderer.IsNull()) << "a caret object behind the text";
    EXPECT_EQ("Field Input Caret", FirstChildName()) << "first among the label's siblings";

    field->set_selectionAnchorPosition(0);
    // The text has five characters including the line feed, so 0 to 5 covers both lines: two
    // rectangles of four vertices. The range 0 to 2 ends before the line feed and needs one.
    field->set_selectionFocusPosition(5);
    EXPECT_EQ(8, CaretVertexCount());
    field->set_selectionFocusPosition(2);
    EXPECT_EQ(4, CaretVertexCount());
    field->set_caretPosition(1);
    // Forced on because the blink might be in its off phase, in which no caret would be drawn.
    field->m_CaretVisible = true;
    EXPECT_EQ(4, CaretVertexCount()) << "the caret";
    field->DeactivateInputField();
    // The count is 0 and not -1: the mesh still exists after editing ends and has merely been
    // emptied.
    EXPECT_EQ(0, CaretVertexCount()) << "nothing while not focused";
}
} // namespace

namespace
{
// Separates the two reasons for hiding the placeholder: focus alone hides it while the field is
// empty, and text alone hides it once focus is gone.
TEST_F(InputFieldTest, PlaceholderShowsOnlyWhileEmptyAndUnfocused)
{
    InputField* field = NewField();
    GameObject* hint = NewRectObject("Hint", field->get_gameObject(), 0, 0, 100, 30);
    hint->AddComponent<CanvasRenderer>();
    Image* placeholder = World().AddScript<Image>(hint);
    field->set_placeholder(Ref<Graphic>(placeholder));
    field->ForceLabelUpdate();
    EXPECT_TRUE(placeholder->get_enabled());
    Focus();
    EXPECT_FALSE(placeholder->get_enabled()) << "focusing hides it";
    Type("A");
    EXPECT_FALSE(placeholder->get_enabled());
    field->DeactivateInputField();
    EXPECT_FALSE(placeholder->get_enabled()) << "a text hides it";
}

// A submit field takes the line feed as the end of input, and a read-only field refuses keyboard,
// Backspace and Insert alike.
TEST_F(InputFieldTest, KeyboardLineFeedEndsASubmitFieldAndReadOnlyKeepsItsText)
{
    InputField* field = NewField(100.0f, InputLineType::MultiLineSubmit);
    const Ref<InputFieldProbe> probe = Listen();
    ASSERT_FALSE(probe.IsNull());
    Focus();
    EXPECT_TRUE(keyboard.params.multiline);
    Type("AB\nab");
    EXPECT_FALSE(field->get_isFocused()) << "the line feed ends editing";
    EXPECT_EQ("AB", TextOf()) << "the text up to it remains";
    // Only the end is announced for this text; no "changed" entry comes before it.
    EXPECT_EQ((std::vector<std::string>{"ended AB"}), Calls());

    Calls().clear();
    field->set_readOnly(true);
    Focus();
    Type("ABBA");
    EXPECT_EQ("AB", keyboard.text) << "the stored text goes back to the keyboard";
    field->Backspace();
    field->Insert(u'a');
    EXPECT_EQ("AB", field->m_Text->ToUtf8());
    // The shell reports the end through this flag, and the field reads it in the next frame. Even
    // a read-only field then announces its end with the unchanged text.
    keyboard.done = true;
    World().Step();
    EXPECT_FALSE(field->get_isFocused()) << "a done keyboard ends editing";
    EXPECT_EQ((std::vector<std::string>{"ended AB"}), Calls());
}
} // namespace

namespace
{
// The world-space canvas at the origin with no event camera: screen points
// are the label's local points.
TEST_F(InputFieldTest, DraggingOutsideTheFieldMovesTheSelectionEveryStep)
{
    // The field is 100 wide around the origin, from -50 to 50, so the drag positions -80 and 80
    // lie outside it on either side.
    InputField* field = NewField();
    field->set_text(String::FromUtf8("ABABABABAB"));
    Ref<PointerEventData> drag = Pointer();
    drag->position = Vector2(-80.0f, 0.0f);
    field->OnBeginDrag(drag);
    field->OnDrag(drag);
    EXPECT_TRUE(drag->get_used());
    EXPECT_TRUE(field->m_DragOutOfBounds);
    ASSERT_FALSE(field->m_DragRoutine.IsNull()) << "the auto-scroll runs while outside";
    EXPECT_EQ(0, field->get_selectionFocusPosition()) << "left of the text: its start";

    // Dragging back and out to the right: the focus walks right, one
    // character per 0.05 s.
    drag->position = Vector2(80.0f, 0.0f);
    field->OnDrag(drag);
    const int32_t before = field->get_selectionFocusPosition();
    // In 0.2 s about four steps of 0.05 s fit. The bounds of 2 and 5 leave room for where the
    // routine stands when the measurement starts.
    World().StepSeconds(0.2);
    const int32_t moved = field->get_selectionFocusPosition() - before;
    EXPECT_GE(moved, 2) << "about four steps of 0.05 s";
    EXPECT_LE(moved, 5);
    EXPECT_EQ(0, field->get_selectionAnchorPosition()) << "only the focus moves";

    field->OnEndDrag(drag);
    // The routine is not cut off by OnEndDrag; it gets a few frames to see that the drag is over
    // and finish. Only then is the focus position taken and compared with a later one.
    World().Step(3);
    EXPECT_TRUE(field->m_DragRoutine.IsNull()) << "the routine ends with the drag";
    const int32_t after = field->get_selectionFocusPosition();
    World().Step(3);
    EXPECT_EQ(after, field->get_selectionFocusPosition());

    // A press with the right button, or any drag while the keyboard is open, is ignored.
    Ref<PointerEventData> right = Pointer(kPointerButtonRight);
    right->position = Vector2(-80.0f, 0.0f);
    field->OnDrag(right);
    EXPECT_FALSE(right->get_used());
}
} // namespace

namespace
{
TEST_F(InputFieldTest, KeyboardLineBreaksBecomeLineFeeds)
{
    InputField* field = NewField(100.0f, InputLineType::MultiLineNewline);
    struct Case
    {
        const char* typed;
        const char* want;
    };
    // The second literal is split because a hex escape takes every hex digit that follows: "\x03B"
    // would be read as one character instead of \x03 and 'B'. A tab is listed to show that it is
    // not treated as a line break.
    const Case cases[] = {{"A\rB", "A\nB"},
                          {"A\x03"
                           "B",
                           "A\nB"},
                          {"A\nB", "A\nB"},
                          {"A\tB", "A\tB"}};
    for (const Case& c : cases)
    {
        field->set_text(String::Empty());
        Focus();
        Type(c.typed);
        EXPECT_EQ(c.want, field->m_Text->ToUtf8()) << c.typed;
        EXPECT_EQ(c.want, keyboard.text) << "the converted text goes back to the keyboard";
        // The submit variant of the multi-line field stops editing at the same character.
        EXPECT_TRUE(field->get_isFocused()) << "a new-line field keeps editing";
        field->DeactivateInputField();
    }
}
} // namespace
