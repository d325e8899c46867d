#pragma once

// The canvas UI's text-entry control: a selectable that edits a string of
// 16-bit characters and shows it through a Text. Content types preset the
// line type, the masking, the keyboard kind and the character validation;
// typed characters pass the validation (or a script's validator) and the
// character limit. Keys arrive as immediate-mode key events while the field
// is the selected object; on platforms with an on-screen keyboard the text
// is typed there and taken back, filtered, once per frame. The label shows
// the part of the text around the caret that fits the rect; the caret and
// the selection highlight are drawn into a mesh of their own on a caret
// object behind the text.
//
// Main thread only.

#include "Platform/Zembla/corlib/Interfaces.h"
#include "managed/OrvexEngine/CanvasRenderer.h"
#include "managed/OrvexEngine/Events/ScriptEvent.h"
#include "managed/OrvexEngine/TouchScreenKeyboard.h"
#include "managed/UI/Controls/Selectable.h"
#include "managed/UI/Graphics/CanvasElement.h"

#include <string>

namespace OrvexEngine
{
class CanvasRenderer;
class Event;
class Mesh;
class Text;
class TextGenerator;
class VertexHelper;

enum class InputContentType : int32_t
{
    Standard = 0,
    Autocorrected = 1,
    IntegerNumber = 2,
    DecimalNumber = 3,
    Alphanumeric = 4,
    Name = 5,
    EmailAddress = 6,
    Password = 7,
    Pin = 8,
    Custom = 9,
};
ZEMBLA_ENUM(InputContentType);

enum class InputTextType : int32_t
{
    Standard = 0,
    AutoCorrect = 1,
    Password = 2,
};
ZEMBLA_ENUM(InputTextType);

enum class InputLineType : int32_t
{
    SingleLine = 0,
    MultiLineSubmit = 1,
    MultiLineNewline = 2,
};
ZEMBLA_ENUM(InputLineType);

enum class CharacterValidation : int32_t
{
    None = 0,
    Integer = 1,
    Decimal = 2,
    Alphanumeric = 3,
    Name = 4,
    EmailAddress = 5,
};
ZEMBLA_ENUM(CharacterValidation);

enum EditState : int32_t
{
    kEditContinue = 0,
    kEditFinish = 1,
};
ZEMBLA_ENUM(EditState);

// Raised with the stored text when editing ends.
class EndEditEvent final : public ScriptEvent<zembla::Ref<zembla::String>>
{
    ZEMBLA_CLASS(EndEditEvent, ScriptEvent<zembla::Ref<zembla::String>>)
};

// Raised with the text after each change.
class ValueChangedEvent final : public ScriptEvent<zembla::Ref<zembla::String>>
{
    ZEMBLA_CLASS(ValueChangedEvent, ScriptEvent<zembla::Ref<zembla::String>>)
};

// A script's validation: the text, the index the character would go to and
// the character; answers the character to insert, 0 for none.
class InputValidator final : public zembla::MulticastDelegate
{
    ZEMBLA_CLASS(InputValidator, zembla::MulticastDelegate)
public:
    char16_t Invoke(zembla::Ref<zembla::String> text, int32_t charIndex, char16_t addedChar);
};

class InputField : public Selectable,
                   public IUpdateSelectedHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IPointerClickHandler,
                   public ISubmitHandler,
                   public ICanvasElement
{
    ZEMBLA_CLASS(InputField, Selectable)
public:
    // The events, the colours and the reused event record, then the
    // selectable's construction.
    void Ctor();

    // ---- properties ----
    zembla::Ref<zembla::String> get_text();
    void set_text(zembla::Ref<zembla::String> value);
    bool get_isFocused() { return m_AllowInput; }
    float get_caretBlinkRate() { return m_CaretBlinkRate; }
    void set_caretBlinkRate(float value);
    int32_t get_caretWidth() { return m_CaretWidth; }
    void set_caretWidth(int32_t value);
    zembla::Ref<Text> get_textComponent() { return m_TextComponent; }
    void set_textComponent(zembla::Ref<Text> value);
    zembla::Ref<Graphic> get_placeholder() { return m_Placeholder; }
    void set_placeholder(zembla::Ref<Graphic> value);
    Color get_caretColor();
    void set_caretColor(Color value);
    bool get_customCaretColor() { return m_CustomCaretColor; }
    void set_customCaretColor(bool value);
    Color get_selectionColor() { return m_SelectionColor; }
    void set_selectionColor(Color value);
    zembla::Ref<EndEditEvent> get_onEndEdit() { return m_OnEndEdit; }
    void set_onEndEdit(zembla::Ref<EndEditEvent> value);
    zembla::Ref<ValueChangedEvent> get_onValueChanged() { return m_OnValueChanged; }
    void set_onValueChanged(zembla::Ref<ValueChangedEvent> value);
    zembla::Ref<InputValidator> get_onValidateInput() { return m_OnValidateInput; }
    void set_onValidateInput(zembla::Ref<InputValidator> value);
    int32_t get_characterLimit() { return m_CharacterLimit; }
    void set_characterLimit(int32_t value);
    InputContentType get_contentType() { return m_ContentType; }
    void set_contentType(InputContentType value);
    InputLineType get_lineType() { return m_LineType; }
    void set_lineType(InputLineType value);
    InputTextType get_inputType() { return m_InputType; }
    void set_inputType(InputTextType value);
    TouchScreenKeyboardType get_keyboardType() { return m_KeyboardType; }
    void set_keyboardType(TouchScreenKeyboardType value);
    CharacterValidation get_characterValidation() { return m_CharacterValidation; }
    void set_characterValidation(CharacterValidation value);
    bool get_readOnly() { return m_ReadOnly; }
    void set_readOnly(bool value) { m_ReadOnly = value; }
    char16_t get_asteriskChar() { return m_AsteriskChar; }
    void set_asteriskChar(char16_t value);
    bool get_multiLine() { return m_LineType != InputLineType::SingleLine; }
    bool get_wasCanceled() { return m_WasCanceled; }
    bool get_shouldHideMobileInput();
    void set_shouldHideMobileInput(bool value);
    int32_t get_caretPosition() { return m_CaretFocus + CompositionLength(); }
    void set_caretPosition(int32_t value);
    int32_t get_selectionAnchorPosition() { return m_CaretAnchor + CompositionLength(); }
    void set_selectionAnchorPosition(int32_t value);
    int32_t get_selectionFocusPosition() { return m_CaretFocus + CompositionLength(); }
    void set_selectionFocusPosition(int32_t value);
    zembla::Ref<TouchScreenKeyboard> get_keyboard() { return m_Keyboard; }

    // ---- operations ----
    void ActivateInputField();
    void DeactivateInputField();
    void SelectAll();
    void MoveTextStart(bool shift);
    void MoveTextEnd(bool shift);
    void ForceLabelUpdate() { UpdateLabel(); }
    void ProcessEvent(zembla::Ref<Event> e) { KeyPressed(e); }
    EditState KeyPressed(zembla::Ref<Event> e);
    // The built-in rules; pos is where c would go. 0 rejects.
    char16_t Validate(zembla::Ref<zembla::String> text, int32_t pos, char16_t c);
    void Append(zembla::Ref<zembla::String> input);
    void Append(char16_t input);
    // The editing steps the keys and the keyboard run; read-only fields ignore them.
    void Insert(char16_t c);
    void Delete();
    void Backspace();
    void ForwardSpace();
    void MarkGeometryAsDirty();
    void UpdateLabel();

    // ---- the drawing and pointer queries ----
    Vector2 ScreenToLocal(Vector2 screen);
    int32_t GetCharacterIndexFromPosition(Vector2 position);
    int32_t GetLineFromPosition(Vector2 position, zembla::Ref<TextGenerator> generator);
    static int32_t DetermineCharacterLine(int32_t charPos, zembla::Ref<TextGenerator> generator);
    static int32_t GetLineStartPosition(zembla::Ref<TextGenerator> generator, int32_t line);
    static int32_t GetLineEndPosition(zembla::Ref<TextGenerator> generator, int32_t line);
    int32_t LineUpCharacterPosition(int32_t originalPos, bool goToFirstChar);
    int32_t LineDownCharacterPosition(int32_t originalPos, bool goToLastChar);
    bool IsSelectionVisible();

    // ---- messages and events ----
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate();
    void OnPointerDown(zembla::Ref<PointerEventData> eventData) override;
    void OnSelect(zembla::Ref<EventData> eventData) override;
    void OnDeselect(zembla::Ref<EventData> eventData) override;
    void ApplyState(InteractionState state, bool instant) override;
    void OnUpdateSelected(zembla::Ref<EventData> eventData) override;
    void OnBeginDrag(zembla::Ref<PointerEventData> eventData) override;
    void OnDrag(zembla::Ref<PointerEventData> eventData) override;
    void OnEndDrag(zembla::Ref<PointerEventData> eventData) override;
    void OnPointerClick(zembla::Ref<PointerEventData> eventData) override;
    void OnSubmit(zembla::Ref<EventData> eventData) override;

    // ---- canvas element ----
    void RebuildForStage(CanvasUpdateStage stage) override;
    // The caret and selection mesh of the late-before-render stage.
    void UpdateGeometry();
    zembla::Ref<Transform> get_elementTransform() override { return get_transform(); }
    void OnLayoutPassDone() override {}
    void OnGraphicPassDone() override {}
    bool IsElementDestroyed() override { return IsDestroyed(); }

    // ---- caret blinking and the drag-outside routine ----
    void SetCaretVisible();
    void SetCaretActive();
    // One step of the blink routine: false ends it.
    bool BlinkStep();
    // One step of the drag-outside routine: false ends it.
    bool DragOutsideStep(zembla::Ref<PointerEventData> eventData);

    // The caret index and the selection's moving end, with the composition.
    int32_t CaretPositionInternal() { return m_CaretAnchor + CompositionLength(); }
    int32_t CaretSelectPositionInternal() { return m_CaretFocus + CompositionLength(); }
    bool HasSelection() { return CaretPositionInternal() != CaretSelectPositionInternal(); }

    // ---- fields, in order (the first twenty serialized) ----
    zembla::Ref<Text> m_TextComponent;
    zembla::Ref<Graphic> m_Placeholder;
    InputContentType m_ContentType;
    InputTextType m_InputType;
    char16_t m_AsteriskChar;
    TouchScreenKeyboardType m_KeyboardType;
    InputLineType m_LineType;
    bool m_HideMobileInput;
    CharacterValidation m_CharacterValidation;
    int32_t m_CharacterLimit;
    zembla::Ref<EndEditEvent> m_OnEndEdit;
    zembla::Ref<ValueChangedEvent> m_OnValueChanged;
    zembla::Ref<InputValidator> m_OnValidateInput;
    Color m_CaretColor;
    bool m_CustomCaretColor;
    Color m_SelectionColor;
    zembla::Ref<zembla::String> m_Text;
    float m_CaretBlinkRate;
    int32_t m_CaretWidth;
    bool m_ReadOnly;
    zembla::Ref<TouchScreenKeyboard> m_Keyboard;
    int32_t m_CaretAnchor;
    int32_t m_CaretFocus;
    zembla::Ref<RectTransform> m_CaretRectTrans;
    zembla::Ref<zembla::Array<UIVertex>> m_CursorVerts;
    zembla::Ref<TextGenerator> m_InputTextCache;
    zembla::Ref<CanvasRenderer> m_CaretRenderer;
    zembla::Ref<Mesh> m_Mesh;
    bool m_PreventLabelUpdate;
    bool m_AllowInput;
    bool m_ActivateNextUpdate;
    bool m_UpdateDrag;
    bool m_DragOutOfBounds;
    bool m_CaretVisible;
    zembla::Ref<Coroutine> m_BlinkRoutine;
    float m_BlinkStartTime;
    int32_t m_DrawStart;
    int32_t m_DrawEnd;
    zembla::Ref<Coroutine> m_DragRoutine;
    zembla::Ref<zembla::String> m_ActivationText;
    bool m_WasCanceled;
    bool m_FocusTransitionDone;
    zembla::Ref<Event> m_ProcessingEvent;
    // The geometry listeners handed to the text component.
    zembla::Ref<ScriptAction<>> m_GeometryListener;
    zembla::Ref<ScriptAction<>> m_LabelListener;

    // The select-all command of the validate and execute command events.
    static constexpr const char* kSelectAllCommand = "SelectAll";
    // Appended to the field's name for the caret object.
    static constexpr const char* kCaretSuffix = " Input Caret";

    static int32_t CompositionLength();

private:
    static bool IsMobilePlatform();
    static bool InPlaceEditing() { return !IsMobilePlatform(); }
    // Selecting the field starts editing, on every platform but code 31.
    static bool ShouldActivateOnSelect();
    void ApplyContentType();
    void SetToCustom();
    void SetCaretPositionsClamped(int32_t anchor, int32_t focus);
    void ClampPositions();
    void SendOnValueChanged();
    void SendOnEndEdit();
    std::u16string GetSelectedString();
    void Copy();
    void Cut();
    void Paste();
    void MoveLeft(bool shift, bool ctrl);
    void MoveRight(bool shift, bool ctrl);
    void MoveUp(bool shift, bool goToFirstChar);
    void MoveDown(bool shift, bool goToLastChar);
    int32_t FindNextWordBegin();
    int32_t FindPrevWordBegin();
    bool MayDrag(zembla::Ref<PointerEventData> eventData);
    void ActivateInputFieldInternal();
    void SyncKeyboard();
    void ScrollToCaret(int32_t caretPos);
    void SyncCaretTransform();
    void FillCaretMesh(zembla::Ref<VertexHelper> helper);
    void DrawCaret(zembla::Ref<VertexHelper> helper, Vector2 roundingOffset);
    void DrawSelection(zembla::Ref<VertexHelper> helper, Vector2 roundingOffset);
    zembla::Ref<TextGenerator> InputGenerator();
    void StoreText(std::u16string_view text);
};

// The blink routine: caret on, a frame, then the blink steps.
class InputFieldBlinkRoutine final : public zembla::Object, public zembla::IEnumerator
{
    ZEMBLA_CLASS(InputFieldBlinkRoutine, zembla::Object)
public:
    bool MoveNext() override;
    zembla::Ref<zembla::Object> get_Current() override { return zembla::Ref<zembla::Object>(); }
    void Reset() override { m_Started = false; }

    zembla::Ref<InputField> m_Owner;
    bool m_Started;
};

// The drag-outside routine: one auto-scroll step per wait.
class InputFieldDragRoutine final : public zembla::Object, public zembla::IEnumerator
{
    ZEMBLA_CLASS(InputFieldDragRoutine, zembla::Object)
public:
    bool MoveNext() override;
    zembla::Ref<zembla::Object> get_Current() override { return m_Current; }
    void Reset() override {}

    zembla::Ref<InputField> m_Owner;
    zembla::Ref<PointerEventData> m_Event;
    zembla::Ref<zembla::Object> m_Current;
};
} // namespace OrvexEngine
