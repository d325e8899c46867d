/*
 * Implements the editing half of a text field: its properties, character validation, edit
 * commands, key handling, focus changes and the type descriptions. While m_AllowInput is set,
 * OnUpdateSelected drains the event queue into KeyPressed, which runs an edit command or passes
 * the typed character to Append; Append filters it and Insert stores it, moves the caret and
 * raises the value event. The selection is the pair m_CaretAnchor and m_CaretFocus, kept within
 * the text by ClampPositions and in either order. Text can live in m_Text or in an open on-screen
 * keyboard, so most readers go through get_text. ActivateInputField merely requests focus,
 * ActivateInputFieldInternal takes it, and DeactivateInputField ends the edit, restoring the
 * earlier text after a cancel.
 */
#include "managed/UI/Controls/InputField.h"
#include "managed/UI/Controls/InputFieldHelpers.h"

#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/CanvasRenderer.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Event.h"
#include "managed/OrvexEngine/GUIUtility.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Input.h"
#include "managed/OrvexEngine/Mesh.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/OrvexEngine/Serialization.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "managed/UI/Events/EventSystemTypes.h"
#include "managed/UI/Graphics/CanvasUpdateRegistry.h"
#include "managed/UI/Graphics/Text.h"
#include "managed/UI/Graphics/VertexHelper.h"
#include "managed/UI/Layout/LayoutElement.h"
#include "managed/UI/PropertyChangeHelpers.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

namespace OrvexEngine
{
using zembla::Ref;
using zembla::String;

namespace
{
using namespace input_field;
// The word jumps stop after one of these. Tabs and line breaks are not in the list, so a jump runs
// across them.
constexpr char16_t kSeparators[] = {u' ', u'.', u','};
// The characters an e-mail address may hold besides letters, digits, the at
// sign and single full stops.
constexpr std::u16string_view kEmailSpecialCharacters = u"!#$%&'*+-/=?^_`{|}~";

// Tests a single UTF-16 unit by its Unicode category. Half of a surrogate pair has the surrogate
// category and is therefore not a letter here.
bool IsLetter(char16_t c)
{
    const int8_t category = u_charType(static_cast<UChar32>(c));
    return category == U_UPPERCASE_LETTER || category == U_LOWERCASE_LETTER ||
           category == U_TITLECASE_LETTER || category == U_MODIFIER_LETTER || category == U_OTHER_LETTER;
}

// Narrower than IsLetter: an accented letter such as é passes there and fails here, so the
// alphanumeric and e-mail rules refuse it while the name rule takes it.
bool IsAsciiLetterOrDigit(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

bool IsSeparator(char16_t c)
{
    return std::find(std::begin(kSeparators), std::end(kSeparators), c) != std::end(kSeparators);
}

// The character at the index clamped to the text, or the fallback for an empty text.
char16_t ClampedCharAt(std::u16string_view text, int32_t index, char16_t fallback)
{
    // The empty case has to leave first: with no characters the upper bound of the clamp below
    // would be -1, under its lower bound of 0.
    if (text.empty())
        return fallback;
    // An index past the end reads the last character: index 5 in "ab" gives 'b'. With the caret at
    // the end of the text, Validate therefore sees the final character both at the caret and one
    // past it.
    return text[static_cast<size_t>(std::clamp(index, 0, static_cast<int32_t>(text.size()) - 1))];
}

} // namespace

// Calls the delegate with the text, the caret index and the typed character, and unboxes the
// answer. Zero means that the character is refused, which is how Append reads it.
char16_t InputValidator::Invoke(Ref<String> text, int32_t charIndex, char16_t addedChar)
{
    void* arguments[] = {zembla::DelegateArgument(text), zembla::DelegateArgument(charIndex),
                         zembla::DelegateArgument(addedChar)};
    zembla::Object* result = InvokeWithArguments(arguments);
    // The cast below is unchecked, so a null result or one of another type has to be turned into a
    // refusal first.
    if (result == nullptr || result->GetManagedClass() != zembla::ClassOf<char16_t>())
        return 0;
    return static_cast<zembla::Boxed<char16_t>*>(result)->m_Value;
}

// ---- construction and properties ----------------------------------------------

void InputField::Ctor()
{
    // The defaults go straight into the fields. The setters would refresh the label or switch the
    // content type to Custom while the field is still being built.
    m_ContentType = InputContentType::Standard;
    m_InputType = InputTextType::Standard;
    m_AsteriskChar = u'*';
    m_KeyboardType = TouchScreenKeyboardType::Default;
    m_LineType = InputLineType::SingleLine;
    m_CharacterValidation = CharacterValidation::None;
    // Zero stands for no limit; Insert tests the limit only when it is positive.
    m_CharacterLimit = 0;
    m_OnEndEdit = zembla::New<EndEditEvent>();
    m_OnValueChanged = zembla::New<ValueChangedEvent>();
    m_CaretColor = Color(50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f);
    m_SelectionColor = Color(168.0f / 255.0f, 206.0f / 255.0f, 1.0f, 192.0f / 255.0f);
    m_Text = String::Empty();
    m_CaretBlinkRate = 0.85f;
    m_CaretWidth = 1;
    m_ActivationText = String::Empty();
    Selectable::Ctor();
}

// The length of the text an input method is still composing, which is not yet part of the stored
// text. While it is not zero, the public caret and selection setters do nothing.
int32_t InputField::CompositionLength()
{
    return Input::get_compositionString()->get_Length();
}

// Decides between the two ways of editing: on these platform values focus opens an on-screen
// keyboard and get_text may read from it, while elsewhere the input method is switched on and keys
// are handled in place.
bool InputField::IsMobilePlatform()
{
    switch (Application::get_platform())
    {
    case 8:
    case 11:
    case 21:
    case 22:
    case 23:
    case 26:
    case 30:
    case 31:
        return true;
    default:
        return false;
    }
}

// Platform value 31 counts as mobile above, but being selected does not start an edit there; a
// left click or a submit still does.
bool InputField::ShouldActivateOnSelect()
{
    return Application::get_platform() != 31;
}

// While a mobile keyboard is active and this object is the selected one, the keyboard holds the
// current text, and m_Text may lag behind it. In every other case the stored text is the answer.
Ref<String> InputField::get_text()
{
    if (!m_Keyboard.IsNull() && m_Keyboard->get_active() && IsMobilePlatform())
    {
        Ref<EventSystem> current = EventSystem::get_current();
        // Without this test, a field that has lost the selection could report the text of a
        // keyboard that is still open.
        if (!current.IsNull() && current->get_currentSelected().Get() == get_gameObject())
            return m_Keyboard->get_text();
    }
    return m_Text;
}

// Replaces the whole text from code. The character filter and the character limit belong to Append
// and Insert and are not applied here.
void InputField::set_text(Ref<String> value)
{
    // Null becomes the empty string, because the comparison and the length read below need an
    // object.
    if (value.IsNull())
        value = String::Empty();
    // Compares contents, not references, so assigning an equal string raises no event and leaves
    // the caret where it is.
    if (View(value) == View(get_text()))
        return;
    m_Text = value;
    // The keyboard gets the text before the event goes out: SendOnValueChanged reads get_text,
    // which may answer from the keyboard and would otherwise hand listeners the old text.
    if (!m_Keyboard.IsNull())
        m_Keyboard->set_text(m_Text);
    const int32_t length = m_Text->get_Length();
    // With the anchor at 8 and a new text of 5 characters, both ends move to 5, which also drops
    // the selection.
    if (m_CaretAnchor > length)
        m_CaretAnchor = m_CaretFocus = length;
    SendOnValueChanged();
    UpdateLabel();
}

// The blink is touched only during an edit; otherwise the new rate is just stored.
void InputField::set_caretBlinkRate(float value)
{
    if (SetValueIfChanged(m_CaretBlinkRate, value) && m_AllowInput)
        SetCaretActive();
}

void InputField::set_caretWidth(int32_t value)
{
    if (SetValueIfChanged(m_CaretWidth, value))
        MarkGeometryAsDirty();
}

void InputField::set_textComponent(Ref<Text> value)
{
    SetReferenceIfChanged(m_TextComponent, value);
}
void InputField::set_placeholder(Ref<Graphic> value)
{
    SetReferenceIfChanged(m_Placeholder, value);
}
void InputField::set_onEndEdit(Ref<EndEditEvent> value)
{
    SetReferenceIfChanged(m_OnEndEdit, value);
}
void InputField::set_onValueChanged(Ref<ValueChangedEvent> value)
{
    SetReferenceIfChanged(m_OnValueChanged, value);
}
void InputField::set_onValidateInput(Ref<InputValidator> value)
{
    SetReferenceIfChanged(m_OnValidateInput, value);
}

// The caret follows the colour of the text unless a custom colour is switched on. Without a living
// text component there is nothing to follow, so the stored colour is used.
Color InputField::get_caretColor()
{
    if (m_CustomCaretColor || !Alive(m_TextComponent))
        return m_CaretColor;
    return m_TextComponent->get_color();
}

// The colour is stored even while the custom flag is off, but get_caretColor returns it in that
// case only when the text component is gone.
void InputField::set_caretColor(Color value)
{
    if (m_CaretColor.r == value.r && m_CaretColor.g == value.g && m_CaretColor.b == value.b &&
        m_CaretColor.a == value.a)
        return;
    m_CaretColor = value;
    MarkGeometryAsDirty();
}

void InputField::set_customCaretColor(bool value)
{
    if (m_CustomCaretColor == value)
        return;
    m_CustomCaretColor = value;
    MarkGeometryAsDirty();
}

void InputField::set_selectionColor(Color value)
{
    if (m_SelectionColor.r == value.r && m_SelectionColor.g == value.g && m_SelectionColor.b == value.b &&
        m_SelectionColor.a == value.a)
        return;
    m_SelectionColor = value;
    MarkGeometryAsDirty();
}

// A negative limit is stored as 0, so -5 means no limit, and passing -5 when the limit is already
// 0 changes nothing.
void InputField::set_characterLimit(int32_t value)
{
    if (SetValueIfChanged(m_CharacterLimit, std::max(0, value)))
        UpdateLabel();
}

// A new content type overwrites the settings it presets, so individual settings have to be made
// after this call, not before it.
void InputField::set_contentType(InputContentType value)
{
    if (SetValueIfChanged(m_ContentType, value))
        ApplyContentType();
}

// Standard and Autocorrected leave the line type open, so changing it keeps them. The other
// presets fix it, and a change turns the content type into Custom.
void InputField::set_lineType(InputLineType value)
{
    if (SetValueIfChanged(m_LineType, value) && m_ContentType != InputContentType::Standard &&
        m_ContentType != InputContentType::Autocorrected)
        SetToCustom();
}

// Every preset fixes the input type, so a changed value no longer fits one and the content type
// becomes Custom. The keyboard type and the validation follow the same rule.
void InputField::set_inputType(InputTextType value)
{
    if (SetValueIfChanged(m_InputType, value))
        SetToCustom();
}

void InputField::set_keyboardType(TouchScreenKeyboardType value)
{
    if (SetValueIfChanged(m_KeyboardType, value))
        SetToCustom();
}

void InputField::set_characterValidation(CharacterValidation value)
{
    if (SetValueIfChanged(m_CharacterValidation, value))
        SetToCustom();
}

void InputField::set_asteriskChar(char16_t value)
{
    if (SetValueIfChanged(m_AsteriskChar, value))
        UpdateLabel();
}

// The stored choice counts only where PlatformDrawsItsOwnInput says so; elsewhere the answer is
// true whatever was set. The setter stores the value on every platform.
bool InputField::get_shouldHideMobileInput()
{
    return PlatformDrawsItsOwnInput(Application::get_platform()) ? m_HideMobileInput : true;
}

void InputField::set_shouldHideMobileInput(bool value)
{
    SetValueIfChanged(m_HideMobileInput, value);
}

// Setting both ends to the same place leaves a plain caret with no selection.
void InputField::set_caretPosition(int32_t value)
{
    set_selectionAnchorPosition(value);
    set_selectionFocusPosition(value);
}

// Ignored while text is being composed. Outside of that any number is accepted and brought into
// range: -3 becomes 0, and 99 in a text of 4 becomes 4.
void InputField::set_selectionAnchorPosition(int32_t value)
{
    if (CompositionLength() != 0)
        return;
    m_CaretAnchor = value;
    ClampPositions();
}

void InputField::set_selectionFocusPosition(int32_t value)
{
    if (CompositionLength() != 0)
        return;
    m_CaretFocus = value;
    ClampPositions();
}

// The length itself is a valid position, the one behind the last character. It is taken from
// get_text, so the text of an active keyboard counts here too.
void InputField::ClampPositions()
{
    const int32_t length = get_text()->get_Length();
    m_CaretAnchor = std::clamp(m_CaretAnchor, 0, length);
    m_CaretFocus = std::clamp(m_CaretFocus, 0, length);
}

// Takes positions that include the text being composed and stores them without it: position 7 with
// a composition of 2 is stored as 5. Callers may pass a place one step outside the text, such as
// -1 from MoveLeft at the start, and rely on the clamp.
void InputField::SetCaretPositionsClamped(int32_t anchor, int32_t focus)
{
    const int32_t composition = CompositionLength();
    m_CaretAnchor = anchor - composition;
    m_CaretFocus = focus - composition;
    ClampPositions();
}

// Brings the line type, input type, keyboard and validation in line with the content type. The
// fields are written directly, because the setters would call SetToCustom and undo the content
// type being applied.
void InputField::ApplyContentType()
{
    auto preset = [this](InputLineType line, InputTextType input, TouchScreenKeyboardType keyboard,
                         CharacterValidation validation)
    {
        m_LineType = line;
        m_InputType = input;
        m_KeyboardType = keyboard;
        m_CharacterValidation = validation;
    };
    using K = TouchScreenKeyboardType;
    switch (m_ContentType)
    {
    // The current line type is passed back in, so this preset keeps the choice between single and
    // multiple lines.
    case InputContentType::Standard:
        preset(m_LineType, InputTextType::Standard, K::Default, CharacterValidation::None);
        break;
    case InputContentType::Autocorrected:
        preset(m_LineType, InputTextType::AutoCorrect, K::Default, CharacterValidation::None);
        break;
    case InputContentType::IntegerNumber:
        preset(InputLineType::SingleLine, InputTextType::Standard, K::NumberPad,
               CharacterValidation::Integer);
        break;
    case InputContentType::DecimalNumber:
        preset(InputLineType::SingleLine, InputTextType::Standard, K::NumbersAndPunctuation,
               CharacterValidation::Decimal);
        break;
    case InputContentType::Alphanumeric:
        preset(InputLineType::SingleLine, InputTextType::Standard, K::ASCIICapable,
               CharacterValidation::Alphanumeric);
        break;
    case InputContentType::Name:
        preset(InputLineType::SingleLine, InputTextType::Standard, K::Default, CharacterValidation::Name);
        break;
    case InputContentType::EmailAddress:
        preset(InputLineType::SingleLine, InputTextType::Standard, K::EmailAddress,
               CharacterValidation::EmailAddress);
        break;
    case InputContentType::Password:
        preset(InputLineType::SingleLine, InputTextType::Password, K::Default, CharacterValidation::None);
        break;
    // Masked like a password, but limited to what the integer rule lets through; Password itself
    // filters nothing.
    case InputContentType::Pin:
        preset(InputLineType::SingleLine, InputTextType::Password, K::NumberPad,
               CharacterValidation::Integer);
        break;
    // Custom ends here and leaves the four settings alone. SetToCustom depends on that to keep the
    // value that was just set.
    default:
        break;
    }
}

// Called after a single setting was changed by hand. The pass through set_contentType changes only
// the content type, since Custom has no preset.
void InputField::SetToCustom()
{
    if (m_ContentType != InputContentType::Custom)
        set_contentType(InputContentType::Custom);
}

// Listeners receive get_text, which during a mobile edit may be the text of the keyboard rather
// than m_Text.
void InputField::SendOnValueChanged()
{
    if (!m_OnValueChanged.IsNull())
        m_OnValueChanged->Invoke(get_text());
}

// Sends the stored text. DeactivateInputField calls this after a cancel has been undone and the
// keyboard released, so m_Text is final by then.
void InputField::SendOnEndEdit()
{
    if (!m_OnEndEdit.IsNull())
        m_OnEndEdit->Invoke(m_Text);
}

// Stores and nothing more: the caret, the value event and the label are left to the caller.
void InputField::StoreText(std::u16string_view text)
{
    m_Text = String::FromUtf16(text);
}

// ---- editing --------------------------------------------------------------------

char16_t InputField::Validate(Ref<String> textRef, int32_t pos, char16_t c)
{
    // Answers the character to insert, possibly with its case changed, or 0 to refuse it. Without
    // a rule, or on a disabled component, the character passes unchanged.
    if (m_CharacterValidation == CharacterValidation::None || !get_enabled())
        return c;
    const std::u16string_view text = View(textRef);
    switch (m_CharacterValidation)
    {
    case CharacterValidation::Integer:
    case CharacterValidation::Decimal:
    {
        // With the caret in front of a leading minus, nothing may be typed, since "-5" would
        // otherwise become something like "3-5".
        if (pos == 0 && !text.empty() && text[0] == u'-')
            return 0;
        if (c >= u'0' && c <= u'9')
            return c;
        // A minus may go in at the start. The two caret tests cover a selection reaching back to
        // the start: after SelectAll on "123" the position is 3 but the focus is 0, so the minus
        // is let through and replaces the number.
        if (c == u'-' && (pos == 0 || CaretPositionInternal() == 0 || CaretSelectPositionInternal() == 0))
            return c;
        // One full stop for the whole text: "1" takes it, "1.5" refuses another. A decimal comma
        // falls through to the refusal below.
        if (m_CharacterValidation == CharacterValidation::Decimal && c == u'.' &&
            text.find(u'.') == std::u16string_view::npos)
            return c;
        return 0;
    }
    case CharacterValidation::Alphanumeric:
        return IsAsciiLetterOrDigit(c) ? c : 0;
    case CharacterValidation::Name:
    {
        // An empty text reads as a space at the caret and a line break after it, so the first
        // letter of a name is treated like the start of a word.
        const char16_t last = ClampedCharAt(text, pos, u' ');
        const char16_t next = ClampedCharAt(text, pos + 1, u'\n');
        if (IsLetter(c))
        {
            // Typing "john" into an empty field: 'j' meets the space fallback and becomes 'J'; for
            // 'o' the last character is 'J', so it stays small.
            if (u_islower(c) && last == u' ')
                return static_cast<char16_t>(u_toupper(c));
            // A capital inside a word is lowered, so "JO" typed at the end gives "Jo". After an
            // apostrophe either case stands, which allows both "O'B" and "O'b".
            if (u_isupper(c) && last != u' ' && last != u'\'')
                return static_cast<char16_t>(u_tolower(c));
            return c;
        }
        // One apostrophe per text, and not after a space or in an empty field, where the fallback
        // is a space.
        if (c == u'\'')
            return last != u' ' && last != u'\'' && next != u'\'' &&
                           text.find(u'\'') == std::u16string_view::npos
                       ? c
                       : 0;
        // Refuses a space in an empty field, a second space in a row and a space beside an
        // apostrophe.
        if (c == u' ')
            return last != u' ' && last != u'\'' && next != u' ' && next != u'\'' ? c : 0;
        return 0;
    }
    case CharacterValidation::EmailAddress:
    {
        if (IsAsciiLetterOrDigit(c))
            return c;
        // A second at sign is refused wherever the caret is, as the whole text is searched.
        if (c == u'@')
            return text.find(u'@') == std::u16string_view::npos ? c : 0;
        if (kEmailSpecialCharacters.find(c) != std::u16string_view::npos)
            return c;
        if (c == u'.')
        {
            // Keeps full stops apart: at the end of "a." the last character is a full stop, so
            // another is refused, while at the end of "a" it passes.
            const char16_t last = ClampedCharAt(text, pos, u' ');
            const char16_t next = ClampedCharAt(text, pos + 1, u'\n');
            return last != u'.' && (text.empty() || next != u'.') ? c : 0;
        }
        return 0;
    }
    // A rule with no case of its own refuses every character.
    default:
        return 0;
    }
}

// The way in for pasted text. Each character takes the same path as a typed one, with its own
// filter check, limit check and value event, so three accepted characters raise three events.
void InputField::Append(Ref<String> input)
{
    if (m_ReadOnly || !InPlaceEditing() || input.IsNull())
        return;
    // A copy, because the loop runs the validator and the value listeners between characters and
    // must not depend on a view into a managed string meanwhile.
    const std::u16string characters(input->View());
    // Drops control characters below the space except the tab and the two line break characters.
    for (char16_t c : characters)
        if (c >= u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            Append(c);
}

void InputField::Append(char16_t input)
{
    if (m_ReadOnly || !InPlaceEditing())
        return;
    // A custom validator replaces the built-in rule instead of adding to it. Both may change the
    // character, and both are given the position before any selection is removed.
    if (!m_OnValidateInput.IsNull())
        input = m_OnValidateInput->Invoke(get_text(), CaretPositionInternal(), input);
    else if (m_CharacterValidation != CharacterValidation::None)
        input = Validate(get_text(), CaretPositionInternal(), input);
    if (input == 0)
        return;
    Insert(input);
}

// Puts one accepted character at the caret, replacing the selection. The label is not refreshed
// here; OnUpdateSelected does that once for a whole batch of events.
void InputField::Insert(char16_t c)
{
    if (m_ReadOnly)
        return;
    // The selection goes first to make room under the limit: with a limit of 5 and "hello" with
    // "ll" selected, 3 characters remain and the new one fits.
    Delete();
    if (m_CharacterLimit > 0 && get_text()->get_Length() >= m_CharacterLimit)
        return;
    std::u16string text(View(m_Text));
    // Uses the stored anchor, which leaves out text being composed, and clamps it because an
    // insert beyond the end of the string would throw.
    text.insert(static_cast<size_t>(std::clamp(m_CaretAnchor, 0, static_cast<int32_t>(text.size()))), 1, c);
    StoreText(text);
    const int32_t position = CaretPositionInternal() + 1;
    // Both ends go behind the new character, so typing leaves no selection.
    SetCaretPositionsClamped(position, position);
    SendOnValueChanged();
}

// Removes the selected text and leaves the caret where it began. It raises no event and refreshes
// no label, so that callers can do so once, after their own changes.
void InputField::Delete()
{
    if (m_ReadOnly || !HasSelection())
        return;
    std::u16string text(View(get_text()));
    const int32_t anchor = CaretPositionInternal();
    const int32_t focus = CaretSelectPositionInternal();
    // The anchor may lie behind the focus: after SelectAll on "abcd" it is 4 and the focus 0,
    // giving the range 0 to 4. The upper end is also held to the text length.
    const int32_t from = std::min(anchor, focus);
    const int32_t to = std::min(std::max(anchor, focus), static_cast<int32_t>(text.size()));
    if (from < to)
        text.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
    StoreText(text);
    SetCaretPositionsClamped(from, from);
}

// Removes the selection, or else the character before the caret. At the start of the text it
// returns without raising the value event.
void InputField::Backspace()
{
    if (m_ReadOnly)
        return;
    if (HasSelection())
        Delete();
    else
    {
        const int32_t position = CaretPositionInternal();
        if (position <= 0)
            return;
        std::u16string text(View(get_text()));
        // The caret may stand beyond the stored characters, in which case nothing is erased and
        // only the caret steps back.
        if (position - 1 < static_cast<int32_t>(text.size()))
            text.erase(static_cast<size_t>(position - 1), 1);
        StoreText(text);
        SetCaretPositionsClamped(position - 1, position - 1);
    }
    SendOnValueChanged();
    UpdateLabel();
}

// Removes the selection or the character behind the caret. The caret keeps its place, so there is
// no position to set; at the end of the text nothing happens and no event is raised.
void InputField::ForwardSpace()
{
    if (m_ReadOnly)
        return;
    if (HasSelection())
        Delete();
    else
    {
        std::u16string text(View(get_text()));
        const int32_t position = CaretPositionInternal();
        if (position >= static_cast<int32_t>(text.size()))
            return;
        text.erase(static_cast<size_t>(position), 1);
        StoreText(text);
    }
    SendOnValueChanged();
    UpdateLabel();
}

// Returns a copy of the selected range, whichever end comes first, and an empty string without a
// selection.
std::u16string InputField::GetSelectedString()
{
    if (!HasSelection())
        return std::u16string();
    const std::u16string_view text = View(get_text());
    const int32_t from = std::min(CaretPositionInternal(), CaretSelectPositionInternal());
    const int32_t to = std::min(std::max(CaretPositionInternal(), CaretSelectPositionInternal()),
                                static_cast<int32_t>(text.size()));
    return from < to ? std::u16string(text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)))
                     : std::u16string();
}

void InputField::Copy()
{
    // A password field puts an empty string on the clipboard instead of its text. Without a
    // selection the clipboard is replaced by an empty string as well.
    GUIUtility::set_systemCopyBuffer(
        m_InputType == InputTextType::Password ? String::Empty() : String::FromUtf16(GetSelectedString()));
}

void InputField::Cut()
{
    // The copy has to come first, since Delete collapses the selection that it reads.
    Copy();
    Delete();
    SendOnValueChanged();
    UpdateLabel();
}

// Going through Append subjects the clipboard to the read-only test, the filter and the limit. The
// first character inserted replaces the selection.
void InputField::Paste()
{
    Append(GUIUtility::get_systemCopyBuffer());
}

// The anchor goes to the end and the focus to the start, so a following shift movement changes the
// selection from its start.
void InputField::SelectAll()
{
    m_CaretAnchor = get_text()->get_Length();
    m_CaretFocus = 0;
    ClampPositions();
}

// With shift only the focus moves, which extends or shrinks the selection; without it both ends
// meet at the start.
void InputField::MoveTextStart(bool shift)
{
    if (shift)
        m_CaretFocus = 0;
    else
    {
        m_CaretAnchor = 0;
        // Reads back the anchor set on the line before, so the two ends coincide.
        m_CaretFocus = CaretPositionInternal();
    }
    ClampPositions();
    UpdateLabel();
}

void InputField::MoveTextEnd(bool shift)
{
    const int32_t length = get_text()->get_Length();
    if (shift)
        m_CaretFocus = length;
    else
    {
        m_CaretAnchor = length;
        // As in MoveTextStart, the focus is taken from the anchor just set, so the selection
        // collapses at the end.
        m_CaretFocus = CaretPositionInternal();
    }
    ClampPositions();
    UpdateLabel();
}

// Finds the place after the next separator. In "one two" with the focus at 0 the search starts at
// 1, meets the space at 3 and answers 4; with no separator left it answers the text length.
int32_t InputField::FindNextWordBegin()
{
    const std::u16string_view text = View(get_text());
    const int32_t from = CaretSelectPositionInternal() + 1;
    if (from >= static_cast<int32_t>(text.size()))
        return static_cast<int32_t>(text.size());
    for (int32_t i = from; i < static_cast<int32_t>(text.size()); ++i)
        if (IsSeparator(text[static_cast<size_t>(i)]))
            return i + 1;
    return static_cast<int32_t>(text.size());
}

// The search starts two characters back, to step over a separator right before the caret. In "one
// two" position 7 leads to 4, and position 4 starts at 2, finds no separator and leads to 0.
int32_t InputField::FindPrevWordBegin()
{
    const std::u16string_view text = View(get_text());
    const int32_t from = std::min(CaretSelectPositionInternal() - 2, static_cast<int32_t>(text.size()) - 1);
    // From position 0 or 1 there is nothing to search, and the answer is the start.
    if (CaretSelectPositionInternal() - 2 < 0)
        return 0;
    for (int32_t i = from; i >= 0; --i)
        if (IsSeparator(text[static_cast<size_t>(i)]))
            return i + 1;
    return 0;
}

void InputField::MoveLeft(bool shift, bool ctrl)
{
    // Without shift, an existing selection is only collapsed to its lower end; the caret does not
    // move a further step.
    if (HasSelection() && !shift)
    {
        const int32_t low = std::min(CaretPositionInternal(), CaretSelectPositionInternal());
        SetCaretPositionsClamped(low, low);
        return;
    }
    const int32_t target = ctrl ? FindPrevWordBegin() : CaretSelectPositionInternal() - 1;
    // Shift keeps the anchor and moves the focus. Otherwise both go to the target, which may be -1
    // at the start and is clamped when stored.
    if (shift)
        SetCaretPositionsClamped(CaretPositionInternal(), target);
    else
        SetCaretPositionsClamped(target, target);
}

void InputField::MoveRight(bool shift, bool ctrl)
{
    // The mirror of MoveLeft: the selection collapses to its upper end, and a target one past the
    // end is clamped.
    if (HasSelection() && !shift)
    {
        const int32_t high = std::max(CaretPositionInternal(), CaretSelectPositionInternal());
        SetCaretPositionsClamped(high, high);
        return;
    }
    const int32_t target = ctrl ? FindNextWordBegin() : CaretSelectPositionInternal() + 1;
    if (shift)
        SetCaretPositionsClamped(CaretPositionInternal(), target);
    else
        SetCaretPositionsClamped(target, target);
}

void InputField::MoveUp(bool shift, bool goToFirstChar)
{
    // Unlike MoveLeft this does not return after collapsing: the line movement below starts from
    // the collapsed caret, so the position has to be read again.
    if (HasSelection() && !shift)
    {
        const int32_t low = std::min(CaretPositionInternal(), CaretSelectPositionInternal());
        SetCaretPositionsClamped(low, low);
    }
    // A single line has no line above, so moving up goes to the start of the text.
    const int32_t target =
        get_multiLine() ? LineUpCharacterPosition(CaretSelectPositionInternal(), goToFirstChar) : 0;
    if (shift)
        SetCaretPositionsClamped(CaretPositionInternal(), target);
    else
        SetCaretPositionsClamped(target, target);
}

void InputField::MoveDown(bool shift, bool goToLastChar)
{
    if (HasSelection() && !shift)
    {
        const int32_t high = std::max(CaretPositionInternal(), CaretSelectPositionInternal());
        SetCaretPositionsClamped(high, high);
    }
    // In a single line, moving down goes to the end of the text.
    const int32_t target = get_multiLine()
                               ? LineDownCharacterPosition(CaretSelectPositionInternal(), goToLastChar)
                               : get_text()->get_Length();
    if (shift)
        SetCaretPositionsClamped(CaretPositionInternal(), target);
    else
        SetCaretPositionsClamped(target, target);
}

// Handles one key event. Command keys return early; whatever is left is treated as a typed
// character. kEditFinish tells OnUpdateSelected to end the edit.
EditState InputField::KeyPressed(Ref<Event> e)
{
    const int32_t modifiers = e->get_modifiers();
    const int32_t platform = Application::get_platform();
    const bool macLike = platform == 0 || platform == 1 || platform == 3;
    // On the three platform values above, the command modifier takes the part that control has
    // elsewhere, for the shortcuts as well as the word jumps.
    const bool ctrl = (modifiers & (macLike ? kEventModifierCommand : kEventModifierControl)) != 0;
    const bool shift = (modifiers & kEventModifierShift) != 0;
    const bool alt = (modifiers & kEventModifierAlt) != 0;
    // The four shortcuts need the modifier without alt or shift. Any other combination leaves the
    // switch and is handled as a typed character.
    const bool ctrlOnly = ctrl && !alt && !shift;

    switch (e->get_keyCode())
    {
    case 8:
        Backspace();
        return kEditContinue;
    case 127:
        ForwardSpace();
        return kEditContinue;
    case 278:
        MoveTextStart(shift);
        return kEditContinue;
    case 279:
        MoveTextEnd(shift);
        return kEditContinue;
    case 97:
        if (ctrlOnly)
        {
            SelectAll();
            return kEditContinue;
        }
        break;
    case 99:
        if (ctrlOnly)
        {
            Copy();
            return kEditContinue;
        }
        break;
    case 118:
        if (ctrlOnly)
        {
            Paste();
            return kEditContinue;
        }
        break;
    case 120:
        if (ctrlOnly)
        {
            Cut();
            return kEditContinue;
        }
        break;
    case 276:
        MoveLeft(shift, ctrl);
        return kEditContinue;
    case 275:
        MoveRight(shift, ctrl);
        return kEditContinue;
    case 273:
        MoveUp(shift, true);
        return kEditContinue;
    case 274:
        MoveDown(shift, true);
        return kEditContinue;
    case 13:
    case 271:
        // Ends the edit unless the field takes new lines; in that mode the key goes on below and
        // its line break is inserted.
        if (m_LineType != InputLineType::MultiLineNewline)
            return kEditFinish;
        break;
    case 27:
        // Set before finishing, because DeactivateInputField reads it to put back the text from
        // the start of the edit.
        m_WasCanceled = true;
        return kEditFinish;
    default:
        break;
    }

    char16_t c = static_cast<char16_t>(e->get_character());
    if (!get_multiLine())
    {
        // A single-line field swallows tabs and line breaks here, so they do not reach Append.
        if (c == u'\t' || c == u'\n' || c == u'\r')
            return kEditContinue;
        if (c == 3)
            c = u'\n';
    }
    else if (c == u'\r' || c == 3)
        c = u'\n';

    // Beyond tab and line break, a character is accepted only if the font of the text component
    // has it. Without a living component or font it is dropped.
    const bool valid = c != 127 && (c == u'\t' || c == u'\n' ||
                                    (Alive(m_TextComponent) && Alive(m_TextComponent->get_font()) &&
                                     m_TextComponent->get_font()->HasCharacter(c)));
    if (valid)
        Append(c);
    // An input method at work delivers no character yet, but its composed text has changed, so the
    // label has to be redrawn.
    if (c == 0 && CompositionLength() != 0)
        UpdateLabel();
    return kEditContinue;
}

void InputField::OnUpdateSelected(Ref<EventData> eventData)
{
    // A selected field that is not being edited leaves the event queue untouched.
    if (!m_AllowInput)
        return;
    // One event object is created on first use and refilled by each pop; OnDestroy cleans it up.
    if (m_ProcessingEvent.IsNull())
        m_ProcessingEvent = zembla::New<Event>();
    bool consumed = false;
    while (Event::PopEvent(m_ProcessingEvent))
    {
        if (m_ProcessingEvent->get_rawType() == kEventKeyDown)
        {
            consumed = true;
            if (KeyPressed(m_ProcessingEvent) == kEditFinish)
            {
                // Leaves the loop at once, so events queued after the finishing key are not taken
                // from the queue here.
                DeactivateInputField();
                break;
            }
        }
        const EventType type = m_ProcessingEvent->get_type();
        // Both the validate and the execute form of the command select the text. Getting both does
        // no harm, as selecting twice gives the same range.
        if ((type == kEventValidateCommand || type == kEventExecuteCommand) &&
            m_ProcessingEvent->get_commandName()->ToUtf8() == kSelectAllCommand)
        {
            SelectAll();
            consumed = true;
        }
    }
    // One refresh serves the whole batch, which is why Insert and the caret movements can leave
    // the label alone.
    if (consumed)
        UpdateLabel();
    eventData->Use();
}

// ---- focus ------------------------------------------------------------------------

void InputField::ActivateInputField()
{
    // Needs a living text component with a font on an active, interactable field; otherwise the
    // request is silently dropped.
    if (!Alive(m_TextComponent) || !Alive(m_TextComponent->get_font()) || !IsActive() || !IsInteractable())
        return;
    // The field is already being edited but its keyboard was closed: bring it back with the stored
    // text.
    if (m_AllowInput && !m_Keyboard.IsNull() && !m_Keyboard->get_active())
    {
        m_Keyboard->set_active(true);
        m_Keyboard->set_text(m_Text);
    }
    // Raises a flag and no more. The edit state is set up in ActivateInputFieldInternal, not
    // during this call.
    m_ActivateNextUpdate = true;
}

void InputField::ActivateInputFieldInternal()
{
    Ref<EventSystem> current = EventSystem::get_current();
    // The field has to be the selected object, since get_text reads the keyboard only for that
    // one.
    if (!current.IsNull() && current->get_currentSelected().Get() != get_gameObject())
        current->SetSelected(Ref<GameObject>(get_gameObject()), current->get_sharedEventData());
    if (IsMobilePlatform())
    {
        if (TouchScreenKeyboard::get_isSupported())
            TouchScreenKeyboard::set_hideInput(get_shouldHideMobileInput());
        const bool password = m_InputType == InputTextType::Password;
        m_Keyboard = TouchScreenKeyboard::Open(m_Text, m_KeyboardType,
                                               !password && m_InputType == InputTextType::AutoCorrect,
                                               get_multiLine(), password);
        // With a keyboard the caret starts at the end of the text; in the other branch the whole
        // text is selected, so the first typed character replaces it.
        MoveTextEnd(false);
    }
    else
    {
        // Turned on for the length of the edit; DeactivateInputField sets it back to 0.
        Input::set_imeCompositionMode(1);
        SelectAll();
    }
    m_AllowInput = true;
    // Kept so that a cancel can restore it.
    m_ActivationText = m_Text;
    m_WasCanceled = false;
    SetCaretVisible();
    UpdateLabel();
}

void InputField::DeactivateInputField()
{
    // Makes a second call harmless: when a finishing key is followed by a deselect or a disable,
    // the end event is not raised again.
    if (!m_AllowInput)
        return;
    m_FocusTransitionDone = false;
    // Cleared before any listener runs, so a listener that calls this method again returns at the
    // check above.
    m_AllowInput = false;
    if (Alive(m_TextComponent) && IsInteractable())
    {
        // Restored while the keyboard is still there, so set_text updates both. The flag stays set
        // until the next activation, which lets listeners of the end event ask whether the edit
        // was cancelled.
        if (m_WasCanceled)
            set_text(m_ActivationText);
        if (!m_Keyboard.IsNull())
        {
            m_Keyboard->set_active(false);
            m_Keyboard->Destroy();
            m_Keyboard = Ref<TouchScreenKeyboard>();
        }
        m_CaretAnchor = m_CaretFocus = 0;
        SendOnEndEdit();
        Input::set_imeCompositionMode(0);
    }
    // Outside the block above, so the caret and selection are redrawn even if the text component
    // is gone or the field is not interactable.
    MarkGeometryAsDirty();
}

void InputField::OnSelect(Ref<EventData> eventData)
{
    Selectable::OnSelect(eventData);
    if (ShouldActivateOnSelect())
        ActivateInputField();
}

void InputField::OnDeselect(Ref<EventData> eventData)
{
    // Comes before the base call because it clears m_FocusTransitionDone; while that is set,
    // ApplyState turns every state into highlighted.
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
}

void InputField::OnPointerClick(Ref<PointerEventData> eventData)
{
    if (eventData->button == kPointerButtonLeft)
        ActivateInputField();
}

// The first press is shown as pressed and sets the flag. From then on each requested state is
// shown as highlighted, until DeactivateInputField clears the flag.
void InputField::ApplyState(InteractionState state, bool instant)
{
    if (m_FocusTransitionDone)
        state = kInteractionStateHighlighted;
    else if (state == kInteractionStatePressed)
        m_FocusTransitionDone = true;
    Selectable::ApplyState(state, instant);
}

void InputField::OnSubmit(Ref<EventData>)
{
    // Submit starts an edit but does not end one; a field already being edited ignores it.
    if (IsActive() && IsInteractable() && !m_AllowInput)
        m_ActivateNextUpdate = true;
}

void InputField::OnEnable()
{
    Selectable::OnEnable();
    // Guards the length read below, since the text may still be null at this point.
    if (m_Text.IsNull())
        m_Text = String::Empty();
    m_DrawStart = 0;
    m_DrawEnd = m_Text->get_Length();
    if (Alive(m_CaretRenderer))
        m_CaretRenderer->SetMaterial(Graphic::get_sharedDefaultMaterial(),
                                     Ref<Texture>(Texture2D::get_whiteTexture().Get()));
    if (Alive(m_TextComponent))
    {
        // The two delegates are made once and kept, so OnDisable removes the same objects that
        // were added here.
        if (m_GeometryListener.IsNull())
        {
            // The method is looked up by name, so its entry in the description of InputField has
            // to keep the same name and take no parameters. The same goes for UpdateLabel.
            m_GeometryListener = zembla::NewDelegate<ScriptAction<>>(
                Ref<zembla::Object>(this),
                zembla::FindMethod(zembla::ClassOf<InputField>(), "MarkGeometryAsDirty", 0, 0));
            m_LabelListener = zembla::NewDelegate<ScriptAction<>>(
                Ref<zembla::Object>(this),
                zembla::FindMethod(zembla::ClassOf<InputField>(), "UpdateLabel", 0, 0));
        }
        m_TextComponent->AddGeometryDirtyListener(m_GeometryListener);
        m_TextComponent->AddGeometryDirtyListener(m_LabelListener);
        UpdateLabel();
    }
}

void InputField::OnDisable()
{
    m_BlinkRoutine = Ref<Coroutine>();
    // Ends a running edit while the component is still set up, so the end event is raised before
    // the listeners and the mesh go.
    DeactivateInputField();
    if (Alive(m_TextComponent) && !m_GeometryListener.IsNull())
    {
        m_TextComponent->RemoveGeometryDirtyListener(m_GeometryListener);
        m_TextComponent->RemoveGeometryDirtyListener(m_LabelListener);
    }
    // Follows DeactivateInputField, which marks the geometry dirty; in the opposite order the
    // field could be queued for a rebuild again.
    CanvasUpdateRegistry::UnregisterFromRebuild(Ref<ICanvasElement>(this));
    if (Alive(m_CaretRenderer))
        m_CaretRenderer->Clear();
    if (Alive(m_Mesh))
        OrvexEngine::Object::DestroyImmediate(m_Mesh.Get());
    // Dropped along with the mesh, so no reference to the destroyed object is left behind.
    m_Mesh = Ref<Mesh>();
    Selectable::OnDisable();
}

// Each of the three helpers may be null, as they come into being on demand. Every reference is
// cleared after its release, so a second call would find nothing to release.
void InputField::OnDestroy()
{
    // The native halves go with the component, not with a finalizer.
    if (!m_ProcessingEvent.IsNull())
        m_ProcessingEvent->Cleanup();
    m_ProcessingEvent = Ref<Event>();
    if (!m_InputTextCache.IsNull())
        m_InputTextCache->Dispose();
    m_InputTextCache = Ref<TextGenerator>();
    if (!m_Keyboard.IsNull())
        m_Keyboard->Destroy();
    m_Keyboard = Ref<TouchScreenKeyboard>();
    Selectable::OnDestroy();
}

// ---- descriptions ---------------------------------------------------------------------

void ZemblaDescribe(zembla::ClassBuilder<InputContentType>& c)
{
    // The described namespace is OrvexEngine.UI, although the C++ types of this file live in
    // OrvexEngine.
    c.Name("OrvexEngine.UI", "InputContentType").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(InputContentType);

void ZemblaDescribe(zembla::ClassBuilder<InputTextType>& c)
{
    c.Name("OrvexEngine.UI", "InputTextType").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(InputTextType);

void ZemblaDescribe(zembla::ClassBuilder<InputLineType>& c)
{
    c.Name("OrvexEngine.UI", "InputLineType").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(InputLineType);

void ZemblaDescribe(zembla::ClassBuilder<CharacterValidation>& c)
{
    c.Name("OrvexEngine.UI", "CharacterValidation").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(CharacterValidation);

void ZemblaDescribe(zembla::ClassBuilder<EditState>& c)
{
    c.Name("OrvexEngine.UI", "EditState").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(EditState);

void ZemblaDescribe(zembla::ClassBuilder<EndEditEvent>& c)
{
    c.Name("OrvexEngine.UI", "EndEditEvent")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    // Described as nested in InputField, although it is not a nested class in C++.
    c.DeclaringClass<InputField>();
}
ZEMBLA_REGISTER(EndEditEvent);

void ZemblaDescribe(zembla::ClassBuilder<ValueChangedEvent>& c)
{
    c.Name("OrvexEngine.UI", "ValueChangedEvent")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    c.DeclaringClass<InputField>();
}
ZEMBLA_REGISTER(ValueChangedEvent);

void ZemblaDescribe(zembla::ClassBuilder<InputValidator>& c)
{
    c.Name("OrvexEngine.UI", "InputValidator")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.DeclaringClass<InputField>();
    c.Method<&InputValidator::Invoke>("Invoke", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(InputValidator);

namespace
{
// Builds the attribute in a function because its argument is a type object, unlike the plain
// string given to the menu attribute.
zembla::Object* RequiresRectTransform()
{
    return zembla::New<RequiresComponentsAttribute>(Ref<zembla::SystemType>(TypeOf<RectTransform>()))
        .AsObject();
}
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<InputField>& c)
{
    using F = InputField;
    c.Name("OrvexEngine.UI", "InputField").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Attribute<ComponentMenuAttribute>("UI/Input Field");
    c.Attribute<RequiresComponentsAttribute>(&RequiresRectTransform);
    c.Implements<IUpdateSelectedHandler>();
    c.Implements<IBeginDragHandler>();
    c.Implements<IDragHandler>();
    c.Implements<IEndDragHandler>();
    c.Implements<IPointerClickHandler>();
    c.Implements<ISubmitHandler>();
    c.Implements<ICanvasElement>();
    // The fields up to m_ReadOnly are the settings and the text, each marked for serialization
    // despite its family access.
    constexpr uint32_t kStored = zembla::kFieldAttrFamily;
    ZEMBLA_FIELD(c, F, m_TextComponent, kStored).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, m_Placeholder, kStored).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, m_ContentType, kStored).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, m_InputType, kStored).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, m_AsteriskChar, kStored).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, m_KeyboardType, kStored).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, m_LineType, kStored).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, m_HideMobileInput, kStored).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, m_CharacterValidation, kStored).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, m_CharacterLimit, kStored).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, m_OnEndEdit, kStored).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, m_OnValueChanged, kStored).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, m_OnValidateInput, kStored).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, m_CaretColor, kStored).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, m_CustomCaretColor, kStored).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, m_SelectionColor, kStored).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, m_Text, kStored).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, m_CaretBlinkRate, kStored).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, m_CaretWidth, kStored).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, m_ReadOnly, kStored).Attribute<SerializeField>();
    // State of a running edit and helper objects. It is excluded from serialization, as OnEnable
    // and the next activation set up what they need.
    constexpr uint32_t kRuntime = zembla::kFieldAttrFamily | zembla::kFieldAttrNotSerialized;
    ZEMBLA_FIELD(c, F, m_Keyboard, kRuntime);
    ZEMBLA_FIELD(c, F, m_CaretAnchor, kRuntime);
    ZEMBLA_FIELD(c, F, m_CaretFocus, kRuntime);
    ZEMBLA_FIELD(c, F, m_CaretRectTrans, kRuntime);
    ZEMBLA_FIELD(c, F, m_CursorVerts, kRuntime);
    ZEMBLA_FIELD(c, F, m_InputTextCache, kRuntime);
    ZEMBLA_FIELD(c, F, m_CaretRenderer, kRuntime);
    ZEMBLA_FIELD(c, F, m_Mesh, kRuntime);
    ZEMBLA_FIELD(c, F, m_PreventLabelUpdate, kRuntime);
    ZEMBLA_FIELD(c, F, m_AllowInput, kRuntime);
    ZEMBLA_FIELD(c, F, m_ActivateNextUpdate, kRuntime);
    ZEMBLA_FIELD(c, F, m_UpdateDrag, kRuntime);
    ZEMBLA_FIELD(c, F, m_DragOutOfBounds, kRuntime);
    ZEMBLA_FIELD(c, F, m_CaretVisible, kRuntime);
    ZEMBLA_FIELD(c, F, m_BlinkRoutine, kRuntime);
    ZEMBLA_FIELD(c, F, m_BlinkStartTime, kRuntime);
    ZEMBLA_FIELD(c, F, m_DrawStart, kRuntime);
    ZEMBLA_FIELD(c, F, m_DrawEnd, kRuntime);
    ZEMBLA_FIELD(c, F, m_DragRoutine, kRuntime);
    ZEMBLA_FIELD(c, F, m_ActivationText, kRuntime);
    ZEMBLA_FIELD(c, F, m_WasCanceled, kRuntime);
    ZEMBLA_FIELD(c, F, m_FocusTransitionDone, kRuntime);
    ZEMBLA_FIELD(c, F, m_ProcessingEvent, kRuntime);
    ZEMBLA_FIELD(c, F, m_GeometryListener, kRuntime);
    ZEMBLA_FIELD(c, F, m_LabelListener, kRuntime);
    c.Method<&F::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&F::get_text>("get_text", kAccessor);
    c.Method<&F::set_text>("set_text", kAccessor);
    c.Method<&F::get_isFocused>("get_isFocused", kAccessor);
    c.Method<&F::get_caretBlinkRate>("get_caretBlinkRate", kAccessor);
    c.Method<&F::set_caretBlinkRate>("set_caretBlinkRate", kAccessor);
    c.Method<&F::get_caretWidth>("get_caretWidth", kAccessor);
    c.Method<&F::set_caretWidth>("set_caretWidth", kAccessor);
    c.Method<&F::get_textComponent>("get_textComponent", kAccessor);
    c.Method<&F::set_textComponent>("set_textComponent", kAccessor);
    c.Method<&F::get_placeholder>("get_placeholder", kAccessor);
    c.Method<&F::set_placeholder>("set_placeholder", kAccessor);
    c.Method<&F::get_caretColor>("get_caretColor", kAccessor);
    c.Method<&F::set_caretColor>("set_caretColor", kAccessor);
    c.Method<&F::get_customCaretColor>("get_customCaretColor", kAccessor);
    c.Method<&F::set_customCaretColor>("set_customCaretColor", kAccessor);
    c.Method<&F::get_selectionColor>("get_selectionColor", kAccessor);
    c.Method<&F::set_selectionColor>("set_selectionColor", kAccessor);
    c.Method<&F::get_onEndEdit>("get_onEndEdit", kAccessor);
    c.Method<&F::set_onEndEdit>("set_onEndEdit", kAccessor);
    c.Method<&F::get_onValueChanged>("get_onValueChanged", kAccessor);
    c.Method<&F::set_onValueChanged>("set_onValueChanged", kAccessor);
    // The older name of the same event.
    c.Method<&F::get_onValueChanged>("get_onValueChange", kAccessor);
    c.Method<&F::set_onValueChanged>("set_onValueChange", kAccessor);
    c.Method<&F::get_onValidateInput>("get_onValidateInput", kAccessor);
    c.Method<&F::set_onValidateInput>("set_onValidateInput", kAccessor);
    c.Method<&F::get_characterLimit>("get_characterLimit", kAccessor);
    c.Method<&F::set_characterLimit>("set_characterLimit", kAccessor);
    c.Method<&F::get_contentType>("get_contentType", kAccessor);
    c.Method<&F::set_contentType>("set_contentType", kAccessor);
    c.Method<&F::get_lineType>("get_lineType", kAccessor);
    c.Method<&F::set_lineType>("set_lineType", kAccessor);
    c.Method<&F::get_inputType>("get_inputType", kAccessor);
    c.Method<&F::set_inputType>("set_inputType", kAccessor);
    c.Method<&F::get_keyboardType>("get_keyboardType", kAccessor);
    c.Method<&F::set_keyboardType>("set_keyboardType", kAccessor);
    c.Method<&F::get_characterValidation>("get_characterValidation", kAccessor);
    c.Method<&F::set_characterValidation>("set_characterValidation", kAccessor);
    c.Method<&F::get_readOnly>("get_readOnly", kAccessor);
    c.Method<&F::set_readOnly>("set_readOnly", kAccessor);
    c.Method<&F::get_asteriskChar>("get_asteriskChar", kAccessor);
    c.Method<&F::set_asteriskChar>("set_asteriskChar", kAccessor);
    c.Method<&F::get_multiLine>("get_multiLine", kAccessor);
    c.Method<&F::get_wasCanceled>("get_wasCanceled", kAccessor);
    c.Method<&F::get_shouldHideMobileInput>("get_shouldHideMobileInput", kAccessor);
    c.Method<&F::set_shouldHideMobileInput>("set_shouldHideMobileInput", kAccessor);
    c.Method<&F::get_caretPosition>("get_caretPosition", kAccessor);
    c.Method<&F::set_caretPosition>("set_caretPosition", kAccessor);
    c.Method<&F::get_selectionAnchorPosition>("get_selectionAnchorPosition", kAccessor);
    c.Method<&F::set_selectionAnchorPosition>("set_selectionAnchorPosition", kAccessor);
    c.Method<&F::get_selectionFocusPosition>("get_selectionFocusPosition", kAccessor);
    c.Method<&F::set_selectionFocusPosition>("set_selectionFocusPosition", kAccessor);
    constexpr uint32_t kPublic = zembla::kMethodAttrPublic;
    c.Method<&F::ActivateInputField>("ActivateInputField", kPublic);
    c.Method<&F::DeactivateInputField>("DeactivateInputField", kPublic);
    c.Method<&F::SelectAll>("SelectAll", kPublic);
    c.Method<&F::MoveTextStart>("MoveTextStart", kPublic);
    c.Method<&F::MoveTextEnd>("MoveTextEnd", kPublic);
    c.Method<&F::ForceLabelUpdate>("ForceLabelUpdate", kPublic);
    c.Method<&F::ProcessEvent>("ProcessEvent", kPublic);
    // OnEnable finds this method and UpdateLabel by these exact names, so renaming either entry
    // means changing the lookup as well.
    c.Method<&F::MarkGeometryAsDirty>("MarkGeometryAsDirty", zembla::kMethodAttrPrivate);
    c.Method<&F::UpdateLabel>("UpdateLabel", zembla::kMethodAttrFamily);
    c.Method<&F::Validate>("Validate", zembla::kMethodAttrFamily);
    c.Method<&F::KeyPressed>("KeyPressed", zembla::kMethodAttrFamily);
    // The cast picks one of the two Append overloads; both are described under the same name and
    // differ in their parameter.
    c.Method<static_cast<void (F::*)(Ref<String>)>(&F::Append)>("Append", zembla::kMethodAttrFamily |
                                                                              zembla::kMethodAttrVirtual);
    c.Method<static_cast<void (F::*)(char16_t)>(&F::Append)>("Append", zembla::kMethodAttrFamily |
                                                                           zembla::kMethodAttrVirtual);
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Method<&F::OnPointerDown>("OnPointerDown", kVirtual);
    c.Method<&F::OnSelect>("OnSelect", kVirtual);
    c.Method<&F::OnDeselect>("OnDeselect", kVirtual);
    c.Method<&F::OnUpdateSelected>("OnUpdateSelected", kVirtual);
    c.Method<&F::OnBeginDrag>("OnBeginDrag", kVirtual);
    c.Method<&F::OnDrag>("OnDrag", kVirtual);
    c.Method<&F::OnEndDrag>("OnEndDrag", kVirtual);
    c.Method<&F::OnPointerClick>("OnPointerClick", kVirtual);
    c.Method<&F::OnSubmit>("OnSubmit", kVirtual);
    c.Method<&F::RebuildForStage>("RebuildForStage", kVirtual);
    c.Method<&F::OnLayoutPassDone>("OnLayoutPassDone", kVirtual);
    c.Method<&F::OnGraphicPassDone>("OnGraphicPassDone", kVirtual);
    constexpr uint32_t kOverride = zembla::kMethodAttrFamily | zembla::kMethodAttrVirtual;
    c.Method<&F::ApplyState>("ApplyState", kOverride);
    c.Method<&F::OnEnable>("OnEnable", kOverride);
    c.Method<&F::OnDisable>("OnDisable", kOverride);
    c.Method<&F::OnDestroy>("OnDestroy", kOverride);
    c.Method<&F::LateUpdate>("LateUpdate", zembla::kMethodAttrFamily | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(InputField);

void ZemblaDescribe(zembla::ClassBuilder<InputFieldBlinkRoutine>& c)
{
    using R = InputFieldBlinkRoutine;
    c.Name("OrvexEngine.UI", "InputFieldBlinkRoutine").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrSealed);
    c.DeclaringClass<InputField>();
    c.Implements<zembla::IEnumerator>();
    ZEMBLA_FIELD(c, R, m_Owner, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, R, m_Started, zembla::kFieldAttrPrivate);
    // The routine is a sealed type, and its interface methods are virtual to fill the interface
    // slots and final so that they cannot be overridden.
    constexpr uint32_t kVirtual =
        zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual | zembla::kMethodAttrFinal;
    c.Method<&R::MoveNext>("MoveNext", kVirtual);
    c.Method<&R::get_Current>("get_Current", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&R::Reset>("Reset", kVirtual);
}
ZEMBLA_REGISTER(InputFieldBlinkRoutine);

void ZemblaDescribe(zembla::ClassBuilder<InputFieldDragRoutine>& c)
{
    using R = InputFieldDragRoutine;
    c.Name("OrvexEngine.UI", "InputFieldDragRoutine").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrSealed);
    c.DeclaringClass<InputField>();
    c.Implements<zembla::IEnumerator>();
    // The drag routine also describes the event it follows and its current value, where the blink
    // routine has just an owner and a started flag.
    ZEMBLA_FIELD(c, R, m_Owner, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, R, m_Event, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, R, m_Current, zembla::kFieldAttrPrivate);
    constexpr uint32_t kVirtual =
        zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual | zembla::kMethodAttrFinal;
    c.Method<&R::MoveNext>("MoveNext", kVirtual);
    c.Method<&R::get_Current>("get_Current", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&R::Reset>("Reset", kVirtual);
}
ZEMBLA_REGISTER(InputFieldDragRoutine);
} // namespace OrvexEngine
