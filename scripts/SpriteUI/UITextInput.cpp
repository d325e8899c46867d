/*
 * Text from typing, the screen keyboard or a caller goes through set_FieldText, which cuts it to
 * the limit, stores it in m_text and rebuilds the label; only typing also raises textChanged and
 * sends the named message. Focus begins in OnFocusClicked and ends in DropFocus, and between them
 * ReadTypedInput is subscribed to the manager's input update, with m_readsTypedInput recording
 * that. Handlers are bound by method name, so the strings given to MethodHandler have to match the
 * names registered in ZemblaDescribe.
 */
#include "scripts/SpriteUI/UITextInput.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/Input.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteUI/UIManager.h"

#include <string>

namespace sprite_ui
{
using OrvexEngine::GameObject;
using OrvexEngine::Vector3;
using sprite_kit::IsLive;
using sprite_kit::zorpTextMesh;
using zembla::Action;
using zembla::Ref;
using zembla::String;

namespace
{
// Platforms without an on-screen keyboard.
constexpr int32_t kDesktopPlatform = 7;
constexpr int32_t kEditorPlatform = 0;

bool IsEmpty(const Ref<String>& text)
{
    return String::IsNullOrEmpty(text);
}
} // namespace

void zorpUITextInputHandler::Invoke(Ref<zorpUITextInput> field)
{
    void* arguments[] = {zembla::DelegateArgument(field)};
    InvokeWithArguments(arguments);
}

void zorpUITextInput::Ctor()
{
    m_fieldWidth = 1.0f;
    m_characterLimit = 30;
    // kFallbackMask is a single character without a terminator, so the view is given its length of
    // 1 explicitly.
    m_maskCharacter = String::FromUtf16(std::u16string_view(&kFallbackMask, 1));
    m_textEditedMessage = String::Empty();
    m_text = String::Empty();
}

// Turns a reference that fails IsLive into null, so callers need only one null test.
zorpUIItem* zorpUITextInput::LiveFocusItem()
{
    return IsLive(m_focusItem.Get()) ? m_focusItem.Get() : nullptr;
}

// ---- properties ----

void zorpUITextInput::set_FieldText(Ref<String> value)
{
    // Null becomes the empty text, so this setter never stores null in m_text.
    if (value == nullptr)
        value = String::Empty();
    // An equal text returns before the label is touched; OnLayoutReshaped has to work around this
    // to force a rebuild.
    if (String::op_Equality(value, m_text))
        return;
    // With a limit of 30, a value of 35 characters keeps its first 30. A limit of 0 keeps nothing,
    // and a negative one skips the cut.
    if (m_characterLimit >= 0 && value->get_Length() > m_characterLimit)
        value = value->Substring(0, m_characterLimit);
    m_text = value;
    BuildDisplayText(m_text);
    // The caret comes after the rebuild because PlaceCaret measures the label's drawn bounds.
    if (m_hasFocus)
        PlaceCaret();
}

void zorpUITextInput::set_FieldLayout(Ref<zorpUILayout> value)
{
    if (value == m_fieldLayout)
        return;
    // One handler serves both the old and the new layout; the 2 is the parameter count of
    // OnLayoutReshaped.
    Ref<zorpUILayoutReshapedHandler> handler =
        MethodHandler<zorpUILayoutReshapedHandler>(this, "OnLayoutReshaped", 2);
    if (IsLive(m_fieldLayout.Get()))
        m_fieldLayout->remove_Reshaped(handler);
    m_fieldLayout = value;
    if (IsLive(m_fieldLayout.Get()))
        m_fieldLayout->add_Reshaped(handler);
}

Ref<GameObject> zorpUITextInput::get_MessageTarget()
{
    zorpUIItem* item = LiveFocusItem();
    return item != nullptr ? item->m_messageTarget : nullptr;
}

// The target is stored on the focus item rather than in this field, so without a live item the
// value is dropped and get_MessageTarget returns null.
void zorpUITextInput::set_MessageTarget(Ref<GameObject> value)
{
    if (zorpUIItem* item = LiveFocusItem(); item != nullptr && item->m_messageTarget != value)
        item->m_messageTarget = value;
}

// ---- display ----

float zorpUITextInput::ShowOnLabel(const Ref<String>& text)
{
    m_valueLabel->set_Text(text);
    // The mesh is committed before its bounds are read; otherwise the width could still be that of
    // the former text.
    zorpTextMesh::CommitAll();
    Ref<OrvexEngine::Renderer> renderer = m_valueLabel->get_RendererComponent();
    // Extents are half sizes, hence the doubling. Without a live renderer the width is 0, which
    // ends the trimming loop in BuildDisplayText for any field width that is not negative.
    return IsLive(renderer.Get()) ? 2.0f * renderer->get_bounds().get_extents().x : 0.0f;
}

void zorpUITextInput::BuildDisplayText(Ref<String> text)
{
    if (!IsLive(m_valueLabel.Get()))
        return;
    Ref<String> shown = text != nullptr ? text : String::Empty();
    if (m_maskInput)
    {
        // Only the first character of m_maskCharacter is used. Masking comes before measuring, so
        // the fit depends on the width of the mask characters: "abc" is measured as "***". m_text
        // keeps the real text.
        const char16_t mask = IsEmpty(m_maskCharacter) ? kFallbackMask : m_maskCharacter->get_Chars(0);
        shown = String::FromUtf16(std::u16string(static_cast<size_t>(shown->get_Length()), mask));
    }
    // Only the end of the text that fits is shown.
    float width = ShowOnLabel(shown);
    // Characters leave from the front, with a new measurement after each. In a field 1.0 wide with
    // characters 0.3 wide, "abcde" (1.5) becomes "bcde" (1.2) and then "cde" (0.9), which fits.
    // The length test ends the loop even when nothing fits.
    while (m_fieldWidth < width && shown->get_Length() > 0)
    {
        shown = shown->Substring(1);
        width = ShowOnLabel(shown);
    }
    // m_readsTypedInput stands for focus here: a field being typed into shows its label even when
    // empty, so the placeholder does not come back after the last character is deleted.
    if (shown->get_Length() > 0 || m_readsTypedInput)
        HidePlaceholder();
    else
        ShowPlaceholder();
}

// Puts the caret at the label's local x plus k times the sum of the padding and half the drawn
// text width. Does nothing without both a live caret and a live label.
void zorpUITextInput::PlaceCaret()
{
    if (!IsLive(m_caret.Get()) || !IsLive(m_valueLabel.Get()))
        return;
    float k = 1.0f;
    float pad = 0.002f;
    // Text that starts at the label's origin needs its full width, so k is 2; centred text needs
    // half, so k stays 1. With the label at 0.1 and a half width of 0.2, anchor 0 gives 0.1 + 2 x
    // 0.202 = 0.504, and anchor 4 gives 0.1 + 0.202 = 0.302.
    switch (m_valueLabel->get_Anchor())
    {
    case 0:
    case 3:
    case 6:
        k = 2.0f;
        break;
    case 2:
    case 5:
    case 8:
        k = -2.0f;
        pad = 0.012f;
        break;
    default:
        break;
    }
    // The padding makes up for a trailing space the drawn bounds do not show. Half the scaled
    // advance is added because k multiplies it: with k at 2 the caret moves by the whole advance.
    // A missing font or glyph leaves the padding as it was.
    if (m_text != nullptr && m_text->get_Length() > 0 &&
        m_text->get_Chars(m_text->get_Length() - 1) == kTrailingSpace)
    {
        Ref<sprite_kit::zorpFontData> font = m_valueLabel->get_Font();
        if (IsLive(font.Get()))
            if (sprite_kit::zorpGlyph* space = font->LookupGlyph(kTrailingSpace))
                pad += space->advance * m_valueLabel->get_Scale().x * 0.5f;
    }
    Ref<OrvexEngine::Renderer> renderer = m_valueLabel->get_RendererComponent();
    const float e = IsLive(renderer.Get()) ? renderer->get_bounds().get_extents().x : 0.0f;
    const float lx = m_valueLabel->get_transform()->get_localPosition().x;
    OrvexEngine::Transform* caret = m_caret->get_transform();
    const Vector3 p = caret->get_localPosition();
    // Only x moves; the caret keeps the height and depth it was given.
    caret->set_localPosition(Vector3(lx + k * (pad + e), p.y, p.z));
}

// Swaps the two labels: the placeholder's object goes on and the value's goes off, and
// HidePlaceholder does the reverse. m_placeholderShown makes repeated calls return at once.
void zorpUITextInput::ShowPlaceholder()
{
    if (m_placeholderShown)
        return;
    m_placeholderShown = true;
    if (IsLive(m_placeholderLabel.Get()))
    {
        m_placeholderLabel->set_Text(m_placeholderText != nullptr ? m_placeholderText : String::Empty());
        zorpTextMesh::CommitAll();
        m_placeholderLabel->get_gameObject()->SetActive(true);
    }
    if (IsLive(m_valueLabel.Get()))
        m_valueLabel->get_gameObject()->SetActive(false);
}

void zorpUITextInput::HidePlaceholder()
{
    if (!m_placeholderShown)
        return;
    m_placeholderShown = false;
    if (IsLive(m_placeholderLabel.Get()))
        m_placeholderLabel->get_gameObject()->SetActive(false);
    if (IsLive(m_valueLabel.Get()))
        m_valueLabel->get_gameObject()->SetActive(true);
}

// The visuals are derived from m_hasFocus, so this has to run after the flag changes.
void zorpUITextInput::SetState()
{
    zorpUIBaseItemControl::SetObjectActiveIfPresent(m_idleVisual.Get(), !m_hasFocus);
    zorpUIBaseItemControl::SetObjectActiveIfPresent(m_focusedVisual.Get(), m_hasFocus);
    zorpUIBaseItemControl::SetObjectActiveIfPresent(m_caret.Get(), m_hasFocus);
}

// ---- focus ----

void zorpUITextInput::SetFocus()
{
    if (!m_hasFocus)
        OnFocusClicked();
}

void zorpUITextInput::SetFocus(bool focus)
{
    if (focus && !m_hasFocus)
        OnFocusClicked();
    else if (!focus && m_hasFocus)
        DropFocus();
}

void zorpUITextInput::OnFocusClicked()
{
    // Focusing does not rebuild the display text, so an empty field's placeholder has to be hidden
    // here.
    if (IsEmpty(m_text))
        HidePlaceholder();
    m_hasFocus = true;
    // A click on an already focused field arrives here directly, past the check in SetFocus; the
    // flag prevents a second subscription, which would apply typed characters twice.
    if (!m_readsTypedInput)
    {
        zorpUIManager::get_Instance()->add_InputUpdated(MethodHandler<Action>(this, "ReadTypedInput"));
        m_readsTypedInput = true;
    }
    SetState();
    PlaceCaret();
    const int32_t platform = OrvexEngine::Application::get_platform();
    if (platform == kDesktopPlatform || platform == kEditorPlatform)
        return;
    OrvexEngine::TouchScreenKeyboard::set_hideInput(true);
    m_screenKeyboard = OrvexEngine::TouchScreenKeyboard::Open(
        m_text, OrvexEngine::TouchScreenKeyboardType::Default, false, false, false, false, String::Empty());
    StartCoroutine(KeyboardRoutine());
}

Ref<zembla::IEnumerator> zorpUITextInput::KeyboardRoutine()
{
    // The shell shows a keyboard before the next frame: it is not active yet
    // on the first pass, which must not read as closed.
    bool firstPass = true;
    // DropFocus sets m_screenKeyboard to null, so losing the focus by another path ends this loop
    // on its next pass; m_hasFocus is then already false and the focus is not dropped twice.
    while (m_screenKeyboard != nullptr && !m_screenKeyboard->get_done() &&
           (firstPass || m_screenKeyboard->get_active()))
    {
        firstPass = false;
        set_FieldText(m_screenKeyboard->get_text());
        co_yield nullptr;
    }
    // The keyboard can finish between two passes, so its final text is copied once more after the
    // loop.
    if (m_screenKeyboard != nullptr)
        set_FieldText(m_screenKeyboard->get_text());
    if (m_hasFocus)
        DropFocus();
}

void zorpUITextInput::DropFocus()
{
    if (IsEmpty(m_text))
        ShowPlaceholder();
    m_hasFocus = false;
    if (m_readsTypedInput)
    {
        zorpUIManager::get_Instance()->remove_InputUpdated(MethodHandler<Action>(this, "ReadTypedInput"));
        m_readsTypedInput = false;
    }
    SetState();
    // A keyboard that is still open is closed here, before the reference to it is given up.
    if (m_screenKeyboard != nullptr && !m_screenKeyboard->get_done())
        m_screenKeyboard->set_active(false);
    m_screenKeyboard = nullptr;
}

void zorpUITextInput::OnPressElsewhere()
{
    if (!m_hasFocus)
        return;
    // The IsLive test matters when the focus item is missing: a press on nothing would compare
    // equal to it, null with null, and keep the focus.
    Ref<zorpUIManager> manager = zorpUIManager::get_Instance();
    // A press on empty space has no item and drops the focus too.
    if (manager->get_PressedItem().Get() != m_focusItem.Get() || !IsLive(m_focusItem.Get()))
        DropFocus();
}

void zorpUITextInput::ReadTypedInput()
{
    Ref<String> typed = OrvexEngine::Input::get_inputString();
    if (IsEmpty(typed))
        return;
    // Edits go to a copy, so that set_FieldText still sees the old m_text and recognises the
    // change.
    std::u16string n(m_text != nullptr ? m_text->View() : std::u16string_view());
    bool changed = false;
    // A frame adds at most the limit beyond the text it began with, and never
    // more than it typed (a negative limit is no limit): a huge paste costs
    // bounded work and is cut back to the limit anyway.
    const size_t typedLength = typed->View().size();
    // With 28 characters held, a limit of 30 and 5 typed, the bound is 28 + 5 = 33, and the setter
    // then cuts to 30. Room past the limit lets a character and a following delete in the same
    // frame cancel out in a full field.
    const size_t mostLength =
        n.size() +
        (m_characterLimit < 0 ? typedLength : std::min(typedLength, static_cast<size_t>(m_characterLimit)));
    for (char16_t c : typed->View())
    {
        if (c == kDeleteCharacter)
        {
            // Deleting from an empty text is not a change and so reports nothing.
            if (!n.empty())
            {
                n.pop_back();
                changed = true;
            }
        }
        else if (c == kIgnoredNewline || c == kIgnoredReturn || c == kTab || c == kEscape)
            continue;
        else if (n.size() < mostLength)
        {
            n.push_back(c);
            changed = true;
        }
    }
    if (!changed)
        return;
    // The text is stored before the event and the message, so receivers read the new, already cut
    // text.
    set_FieldText(String::FromUtf16(n));
    RaiseWithSender(textChanged, this);
    Ref<GameObject> target = get_MessageTarget();
    SendNamedMessage(target.Get(), m_textEditedMessage, this);
}

void zorpUITextInput::OnLayoutReshaped(Vector3 dMin, Vector3 dMax)
{
    // The width grows by the difference of the two edge movements: dMin.x of -0.1 and dMax.x of
    // 0.3 widen the field by 0.4.
    m_fieldWidth += dMax.x - dMin.x;
    Ref<String> previous = m_text;
    // Emptying m_text first makes the old text count as new, so set_FieldText refits it to the
    // changed width.
    m_text = String::Empty();
    set_FieldText(previous);
}

// ---- life cycle ----

void zorpUITextInput::Awake()
{
    SetState();
    ShowPlaceholder();
}

void zorpUITextInput::Start()
{
    m_started = true;
    if (Ref<zorpUIManager> manager = zorpUIManager::get_ExistingInstance(); IsLive(manager.Get()))
        manager->add_AnyPressBegan(MethodHandler<Action>(this, "OnPressElsewhere"));
    m_listensForAnyPress = true;
}

void zorpUITextInput::OnEnable()
{
    // The first enable comes before Start, which makes this subscription itself; m_started keeps
    // it from being made twice.
    if (m_started && !m_listensForAnyPress)
        if (Ref<zorpUIManager> manager = zorpUIManager::get_ExistingInstance(); IsLive(manager.Get()))
            manager->add_AnyPressBegan(MethodHandler<Action>(this, "OnPressElsewhere"));
    if (IsLive(m_fieldLayout.Get()))
        m_fieldLayout->add_Reshaped(MethodHandler<zorpUILayoutReshapedHandler>(this, "OnLayoutReshaped", 2));
    if (zorpUIItem* item = LiveFocusItem())
        item->add_Clicked(MethodHandler<Action>(this, "OnFocusClicked"));
}

void zorpUITextInput::OnDisable()
{
    if (Ref<zorpUIManager> manager = zorpUIManager::get_ExistingInstance(); IsLive(manager.Get()))
    {
        manager->remove_AnyPressBegan(MethodHandler<Action>(this, "OnPressElsewhere"));
        if (m_readsTypedInput)
            manager->remove_InputUpdated(MethodHandler<Action>(this, "ReadTypedInput"));
    }
    m_listensForAnyPress = false;
    if (zorpUIItem* item = LiveFocusItem())
        item->remove_Clicked(MethodHandler<Action>(this, "OnFocusClicked"));
    // Cleared even when no manager was there to unsubscribe from, so that a later OnFocusClicked
    // subscribes again.
    m_readsTypedInput = false;
    if (IsLive(m_fieldLayout.Get()))
        m_fieldLayout->remove_Reshaped(
            MethodHandler<zorpUILayoutReshapedHandler>(this, "OnLayoutReshaped", 2));
}

namespace
{
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
// For state that exists only at run time: the open keyboard and the event's handlers.
constexpr uint32_t kRuntime = zembla::kFieldAttrPublic | zembla::kFieldAttrNotSerialized;
constexpr uint32_t kMethod = zembla::kMethodAttrPublic;
constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<zorpUITextInputHandler>& c)
{
    c.Name("", "zorpUITextInputHandler")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&zorpUITextInputHandler::Invoke>("Invoke", kMessage);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUITextInput>& c)
{
    using K = zorpUITextInput;
    c.Name("", "zorpUITextInput").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, K, m_focusItem, kPublic);
    ZEMBLA_FIELD(c, K, m_valueLabel, kPublic);
    ZEMBLA_FIELD(c, K, m_placeholderLabel, kPublic);
    ZEMBLA_FIELD(c, K, m_idleVisual, kPublic);
    ZEMBLA_FIELD(c, K, m_focusedVisual, kPublic);
    ZEMBLA_FIELD(c, K, m_caret, kPublic);
    ZEMBLA_FIELD(c, K, m_fieldWidth, kPublic);
    ZEMBLA_FIELD(c, K, m_characterLimit, kPublic);
    ZEMBLA_FIELD(c, K, m_placeholderText, kPublic);
    ZEMBLA_FIELD(c, K, m_maskInput, kPublic);
    ZEMBLA_FIELD(c, K, m_maskCharacter, kPublic);
    ZEMBLA_FIELD(c, K, m_fieldLayout, kPublic);
    ZEMBLA_FIELD(c, K, m_hasFocus, kPublic);
    ZEMBLA_FIELD(c, K, m_started, kPublic);
    ZEMBLA_FIELD(c, K, m_listensForAnyPress, kPublic);
    ZEMBLA_FIELD(c, K, m_screenKeyboard, kRuntime);
    ZEMBLA_FIELD(c, K, m_readsTypedInput, kPublic);
    ZEMBLA_FIELD(c, K, m_placeholderShown, kPublic);
    ZEMBLA_FIELD(c, K, textChanged, kRuntime);
    ZEMBLA_FIELD(c, K, m_textEditedMessage, kPublic);
    ZEMBLA_FIELD(c, K, m_text, kPublic);
    c.Method<&K::OnFocusClicked>("OnFocusClicked", kMethod);
    c.Method<&K::OnPressElsewhere>("OnPressElsewhere", kMethod);
    c.Method<&K::ReadTypedInput>("ReadTypedInput", kMethod);
    c.Method<&K::OnLayoutReshaped>("OnLayoutReshaped", kMethod);
    c.Method<&K::Awake>("Awake", kMessage);
    c.Method<&K::Start>("Start", kMessage);
    c.Method<&K::OnEnable>("OnEnable", kMessage);
    c.Method<&K::OnDisable>("OnDisable", kMessage);
}

ZEMBLA_REGISTER(zorpUITextInputHandler);
ZEMBLA_REGISTER(zorpUITextInput);
} // namespace sprite_ui
