#pragma once

// zorpUITextInput: a one-line text field drawn with a kit text mesh. A click
// on its focus item focuses it: the focused look and a caret after the text
// show, the frame's typed characters are applied in order, and on the device
// the on-screen keyboard opens and its text is mirrored into the field. A
// press anywhere else, or the keyboard finishing, drops the focus. The field
// keeps at most m_characterLimit characters, shows the end of the text that
// fits its width, can mask the text with a password character, and shows a
// placeholder while it is empty and not focused. Main thread only.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/TouchScreenKeyboard.h"
#include "scripts/SpriteKit/TextMesh.h"
#include "scripts/SpriteUI/UIBaseItemControl.h"
#include "scripts/SpriteUI/UILayout.h"

namespace sprite_ui
{
class zorpUITextInput;

// Takes the field whose text the typing changed.
class zorpUITextInputHandler final : public zembla::MulticastDelegate
{
    ZEMBLA_CLASS(zorpUITextInputHandler, zembla::MulticastDelegate)
public:
    void Invoke(zembla::Ref<zorpUITextInput> field);
};

class zorpUITextInput : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpUITextInput, OrvexEngine::MonoBehaviour)
public:
    // Typed characters with a meaning of their own.
    static constexpr char16_t kDeleteCharacter = u'\b';
    static constexpr char16_t kIgnoredNewline = u'\n';
    static constexpr char16_t kIgnoredReturn = u'\r';
    static constexpr char16_t kTab = 9;
    static constexpr char16_t kEscape = 27;
    // A text ending in this leaves room for it before the caret.
    static constexpr char16_t kTrailingSpace = u' ';
    static constexpr char16_t kFallbackMask = u'*';

    void Ctor();

    // ---- properties ----
    zembla::Ref<zembla::String> get_FieldText() const { return m_text; }
    // Cut to the limit and shown; no event, no message.
    void set_FieldText(zembla::Ref<zembla::String> value);
    bool get_HasFocus() const { return m_hasFocus; }
    zembla::Ref<zorpUILayout> get_FieldLayout() const { return m_fieldLayout; }
    void set_FieldLayout(zembla::Ref<zorpUILayout> value);
    zembla::Ref<OrvexEngine::GameObject> get_MessageTarget();
    void set_MessageTarget(zembla::Ref<OrvexEngine::GameObject> value);

    // ---- operations ----
    void SetFocus();
    void SetFocus(bool focus);
    void BuildDisplayText(zembla::Ref<zembla::String> text);
    void PlaceCaret();
    void ShowPlaceholder();
    void HidePlaceholder();
    void SetState();
    void DropFocus();
    // Mirrors the on-screen keyboard's text each frame until it is done or
    // closed, then drops the focus.
    zembla::Ref<zembla::IEnumerator> KeyboardRoutine();

    // ---- handlers ----
    void OnFocusClicked();
    void OnPressElsewhere();
    void ReadTypedInput();
    void OnLayoutReshaped(OrvexEngine::Vector3 dMin, OrvexEngine::Vector3 dMax);

    void add_TextChanged(zembla::Ref<zorpUITextInputHandler> handler) { AddHandler(textChanged, handler); }
    void remove_TextChanged(zembla::Ref<zorpUITextInputHandler> handler)
    {
        RemoveHandler(textChanged, handler);
    }

    // ---- engine entry points ----
    void Awake();
    void Start();
    void OnEnable();
    void OnDisable();

    // ---- serialized ----
    zembla::Ref<zorpUIItem> m_focusItem;
    zembla::Ref<sprite_kit::zorpTextMesh> m_valueLabel;
    zembla::Ref<sprite_kit::zorpTextMesh> m_placeholderLabel;
    zembla::Ref<OrvexEngine::GameObject> m_idleVisual;
    zembla::Ref<OrvexEngine::GameObject> m_focusedVisual;
    zembla::Ref<OrvexEngine::GameObject> m_caret;
    float m_fieldWidth;
    // The most characters the field keeps; a negative limit is no limit, on
    // the typed path as on the set one.
    int32_t m_characterLimit;
    zembla::Ref<zembla::String> m_placeholderText;
    bool m_maskInput;
    zembla::Ref<zembla::String> m_maskCharacter;
    zembla::Ref<zorpUILayout> m_fieldLayout;
    bool m_hasFocus;
    bool m_started;
    bool m_listensForAnyPress;
    zembla::Ref<OrvexEngine::TouchScreenKeyboard> m_screenKeyboard;
    bool m_readsTypedInput;
    bool m_placeholderShown;
    zembla::Ref<zorpUITextInputHandler> textChanged;
    zembla::Ref<zembla::String> m_textEditedMessage;
    zembla::Ref<zembla::String> m_text;

private:
    zorpUIItem* LiveFocusItem();
    // The label set to the text and rebuilt at once; its drawn width.
    float ShowOnLabel(const zembla::Ref<zembla::String>& text);
    void Subscribe(bool add);
};
} // namespace sprite_ui
