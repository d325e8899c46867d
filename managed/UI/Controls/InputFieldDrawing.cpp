// The display and device side of the input field: the label with its
// visible range, the caret and selection mesh, the pointer, the caret blink
// and the on-screen keyboard.

#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/Display.h"
#include "managed/OrvexEngine/CanvasRenderer.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Input.h"
#include "managed/OrvexEngine/Mesh.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "managed/UI/Controls/InputField.h"
#include "managed/UI/Controls/InputFieldHelpers.h"
#include "managed/UI/Events/EventSystemTypes.h"
#include "managed/UI/Graphics/CanvasUpdateRegistry.h"
#include "managed/UI/Graphics/Text.h"
#include "managed/UI/Graphics/VertexHelper.h"
#include "managed/UI/Layout/LayoutElement.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace OrvexEngine
{
using zembla::Ref;
using zembla::String;
using namespace input_field;

namespace
{
// Keeps what the user sees of an editable field in step with its text, caret and focus.
// UpdateLabel lays out the full text in the field's own generator, ScrollToCaret fits the range
// m_DrawStart to m_DrawEnd around the caret, and just that slice reaches the text component. Caret
// positions count in the full text while the label's generator counts in the slice, so pointer
// hits add m_DrawStart and drawing subtracts it. The mesh is rebuilt later, when the canvas
// reaches its late stage. Two coroutines, for blinking and for dragging outside the label, call
// back into the field until it tells them to stop.
constexpr float kSingleLineDragInterval = 0.05f;
// Both intervals are in seconds, as InputFieldDragRoutine hands them to WaitForSeconds: 0.1 allows
// about ten line steps a second, 0.05 about twenty character steps.
constexpr float kMultiLineDragInterval = 0.1f;
// Not saved with the scene, not shown in the hierarchy.
constexpr int32_t kCaretHideFlags = 52;
} // namespace

// Handles a postponed activation first, then polls the on-screen keyboard. The keyboard is polled
// just on mobile platforms and while the field accepts input.
void InputField::LateUpdate()
{
    if (m_ActivateNextUpdate)
    {
        // Cleared before the activation call, so a request raised during that call is kept for the
        // next update.
        m_ActivateNextUpdate = false;
        // A field that already accepts input drops the request and carries on with the keyboard in
        // the same update.
        if (!m_AllowInput)
        {
            ActivateInputFieldInternal();
            return;
        }
    }
    if (!IsMobilePlatform() || !m_AllowInput)
        return;
    SyncKeyboard();
}

// Copies the keyboard's text into the field by polling. A keyboard that is gone, inactive or done
// ends the editing through OnDeselect; otherwise a differing text is filtered character by
// character and the result is written back when the filter changed it.
void InputField::SyncKeyboard()
{
    SyncCaretTransform();
    if (m_Keyboard.IsNull() || !m_Keyboard->get_active())
    {
        // The last text and the cancel state are taken over before OnDeselect, so that whatever
        // runs from there already finds them in place.
        if (!m_Keyboard.IsNull())
        {
            if (!m_ReadOnly)
                set_text(m_Keyboard->get_text());
            if (m_Keyboard->get_wasCanceled())
                m_WasCanceled = true;
        }
        OnDeselect(Ref<EventData>());
        return;
    }

    Ref<String> typedRef = m_Keyboard->get_text();
    if (View(typedRef) != View(m_Text))
    {
        // A read-only field wins over the keyboard: the keyboard is reset to the stored text and
        // the stored text stays as it is.
        if (m_ReadOnly)
            m_Keyboard->set_text(m_Text);
        else
        {
            const std::u16string typed(View(typedRef));
            std::u16string built;
            built.reserve(typed.size());
            // The validators see the text built so far as a managed string.
            Ref<String> builtRef = String::Empty();
            // The managed copy of the partial text is rebuilt after each accepted character, which
            // gets costly for long texts, so it is made only when a callback or a rule will read
            // it.
            const bool validating =
                !m_OnValidateInput.IsNull() || m_CharacterValidation != CharacterValidation::None;
            for (char16_t c : typed)
            {
                // Carriage return and character 3 become a line feed, so the validators and the
                // submit test below have one kind of line break to deal with.
                if (c == u'\r' || c == 3)
                    c = u'\n';
                if (validating)
                {
                    // The caret follows the rebuilt text, so that a rule
                    // reading the caret sees where the character goes.
                    const int32_t length = static_cast<int32_t>(built.size());
                    m_CaretAnchor = m_CaretFocus = length - CompositionLength();
                    // A callback replaces the built-in rule; the two are never combined. Either
                    // may return another character, or 0 to drop the current one.
                    c = !m_OnValidateInput.IsNull() ? m_OnValidateInput->Invoke(builtRef, length, c)
                                                    : Validate(builtRef, length, c);
                }
                // Tested after validation, so a validator that turns the line feed into something
                // else also prevents the submit. Characters after the line feed are discarded.
                if (m_LineType == InputLineType::MultiLineSubmit && c == u'\n')
                {
                    // The stored text is what was built up to the line feed.
                    StoreText(built);
                    m_Keyboard->set_text(m_Text);
                    OnDeselect(Ref<EventData>());
                    return;
                }
                if (c == 0)
                    continue;
                built.push_back(c);
                if (validating)
                    builtRef = String::FromUtf16(built);
            }
            // The limit is applied after filtering, so dropped characters don't count. With a
            // limit of 5, "abcdefg" is stored as "abcde", which differs from the typed text and is
            // therefore sent back to the keyboard below.
            if (m_CharacterLimit > 0 && static_cast<int32_t>(built.size()) > m_CharacterLimit)
                built.resize(static_cast<size_t>(m_CharacterLimit));
            StoreText(built);
            m_CaretAnchor = m_CaretFocus = static_cast<int32_t>(built.size());
            // Written back only on a difference, which leaves the keyboard untouched while the
            // user types acceptable text.
            if (std::u16string_view(built) != View(typedRef))
                m_Keyboard->set_text(m_Text);
            SendOnValueChanged();
            UpdateLabel();
        }
    }
    // The member is read afresh here, because the change notification above has run in between.
    if (!m_Keyboard.IsNull() && m_Keyboard->get_done())
    {
        if (m_Keyboard->get_wasCanceled())
            m_WasCanceled = true;
        OnDeselect(Ref<EventData>());
    }
}

// ---- the label --------------------------------------------------------------------

Ref<TextGenerator> InputField::InputGenerator()
{
    // Created on first use. This generator holds the layout of the full text, apart from the text
    // component's own generator, which holds the visible slice.
    if (m_InputTextCache.IsNull())
        m_InputTextCache = zembla::New<TextGenerator>();
    return m_InputTextCache;
}

// Only queues the field for a rebuild; the mesh itself is made when RebuildForStage gets the late
// stage.
void InputField::MarkGeometryAsDirty()
{
    CanvasUpdateRegistry::RegisterForGraphicRebuild(Ref<ICanvasElement>(this));
}

void InputField::RebuildForStage(CanvasUpdateStage stage)
{
    if (stage == CanvasUpdateStage::LateBeforeRender)
        UpdateGeometry();
}

// Rebuilds the shown text from the stored one: insert the composition, mask it, lay it all out,
// scroll, then cut out the visible slice. The order matters, since ScrollToCaret measures what
// Populate has just laid out and the slice uses the range it sets.
void InputField::UpdateLabel()
{
    if (!Alive(m_TextComponent) || !Alive(m_TextComponent->get_font()) || m_PreventLabelUpdate)
        return;
    // Guards against re-entry: a call that arrives while the label is being changed returns at the
    // test above. Each path from here on must reach the reset at the end, or the label stops
    // updating.
    m_PreventLabelUpdate = true;

    // The text itself stands for the processed text while nothing is masked
    // or composed; only a changed text is copied.
    Ref<String> composition = Input::get_compositionString();
    Ref<String> processed = get_text();
    // Taken before the composition is inserted, so both parts are counted: an unfinished
    // composition alone already makes the field non-empty.
    const bool isEmpty = processed->get_Length() == 0 && composition->get_Length() == 0;
    if (composition->get_Length() > 0)
    {
        std::u16string full(View(processed));
        // The anchor is clamped because inserting beyond the end of the string would throw.
        full.insert(static_cast<size_t>(std::clamp(m_CaretAnchor, 0, static_cast<int32_t>(full.size()))),
                    composition->View());
        processed = String::FromUtf16(full);
    }
    // Masking comes after the insertion, so the composition is hidden as well. The mask has one
    // character per character of text, which keeps caret indices valid.
    if (m_InputType == InputTextType::Password)
        processed =
            String::FromUtf16(std::u16string(static_cast<size_t>(processed->get_Length()), m_AsteriskChar));
    // The placeholder shows just for an empty field that isn't being edited; it disappears on
    // focus, before anything is typed.
    if (Alive(m_Placeholder))
        m_Placeholder->set_enabled(isEmpty && !m_AllowInput);
    if (!m_AllowInput)
    {
        // Without focus the range is reset to start at the first character, so a text scrolled
        // during editing shows its beginning again.
        m_DrawStart = 0;
        m_DrawEnd = m_Text->get_Length();
    }
    if (!isEmpty)
    {
        const Vector2 extents = m_TextComponent->get_rectTransform()->get_rect().get_size();
        TextGeneratorSettings settings = m_TextComponent->BuildGenerationSettings(extents);
        // Characters that don't fit the rectangle must be laid out too, because ScrollToCaret
        // needs the widths and lines of text outside the visible part.
        settings.keepOutOfBounds = true;
        InputGenerator()->Populate(processed, settings);
        ScrollToCaret(CaretSelectPositionInternal());
        // The range is clamped to the processed text before cutting, so a stale or oversized range
        // can't make substr throw or give a negative length. A range covering everything skips the
        // copy.
        const int32_t end = std::min(m_DrawEnd, processed->get_Length());
        const int32_t start = std::clamp(m_DrawStart, 0, end);
        if (start > 0 || end < processed->get_Length())
            processed = String::FromUtf16(
                processed->View().substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
        // Restarts the blink, so the caret stays solid right after a change.
        SetCaretVisible();
    }
    m_TextComponent->set_text(processed);
    MarkGeometryAsDirty();
    m_PreventLabelUpdate = false;
}

// True when both ends of the selection lie inside the drawn range, with the range's end counted as
// inside.
bool InputField::IsSelectionVisible()
{
    return m_DrawStart <= CaretPositionInternal() && m_DrawStart <= CaretSelectPositionInternal() &&
           m_DrawEnd >= CaretPositionInternal() && m_DrawEnd >= CaretSelectPositionInternal();
}

int32_t InputField::DetermineCharacterLine(int32_t charPos, Ref<TextGenerator> generator)
{
    Ref<zembla::List<UILineInfo>> lines = generator->get_lines();
    const int32_t count = generator->get_lineCount();
    for (int32_t i = 0; i < count - 1; ++i)
        if (lines->get_Item(i + 1).startCharIdx > charPos)
            return i;
    return std::max(count - 1, 0);
}

// Line numbers out of range are clamped to the nearest line; a layout without lines gives 0.
int32_t InputField::GetLineStartPosition(Ref<TextGenerator> generator, int32_t line)
{
    const int32_t count = generator->get_lineCount();
    if (count == 0)
        return 0;
    return generator->get_lines()->get_Item(std::clamp(line, 0, count - 1)).startCharIdx;
}

// The end is exclusive: it is the start of the following line, so a line break counts as part of
// the line it closes. DrawSelection depends on this when it compares current + 1 with it. The last
// line ends at the visible character count.
int32_t InputField::GetLineEndPosition(Ref<TextGenerator> generator, int32_t line)
{
    line = std::max(line, 0);
    if (line + 1 < generator->get_lineCount())
        return generator->get_lines()->get_Item(line + 1).startCharIdx;
    return generator->get_characterCountVisible();
}

// Moves the drawn range no further than needed to contain caretPos. It starts from the range left
// by the previous call, so the text stays put while the caret moves inside it. The field's
// generator must already hold the current full text.
void InputField::ScrollToCaret(int32_t caretPos)
{
    Ref<TextGenerator> gen = InputGenerator();
    if (gen->get_lineCount() <= 0)
        return;
    const Vector2 extents = gen->get_rectExtents().get_size();
    const int32_t visible = gen->get_characterCountVisible();
    if (!get_multiLine())
    {
        Ref<zembla::List<UICharInfo>> characters = gen->get_characters();
        // Indices past the character list count as zero width instead of being read out of bounds.
        auto widthOf = [&](int32_t i)
        { return i < characters->get_Count() ? characters->get_Item(i).charWidth : 0.0f; };
        m_DrawEnd = std::min(m_DrawEnd, visible);
        float width = 0.0f;
        // A caret at the end of an already scrolled range is treated like one beyond it: the range
        // is refilled backwards from the caret, so deleting at the end brings earlier text back
        // into view.
        if (caretPos > m_DrawEnd || (caretPos == m_DrawEnd && m_DrawStart > 0))
        {
            m_DrawEnd = caretPos;
            m_DrawStart = m_DrawEnd - 1;
            // Walks left from the caret while the characters fit. With a width of 100, characters
            // of 10 and the caret at 15, it takes 14 down to 5 and stops at 4.
            while (m_DrawStart >= 0)
            {
                if (width + widthOf(m_DrawStart) > extents.x)
                    break;
                width += widthOf(m_DrawStart);
                --m_DrawStart;
            }
            // The loop ends one before the first character that fits, or at -1, so one step back
            // gives the real start: 5 in the example above.
            ++m_DrawStart;
        }
        else
        {
            if (caretPos < m_DrawStart)
                m_DrawStart = caretPos;
            // An empty range at the start, with width still 0, lets the loop below fill it from
            // left to right. A caret at 3 in the example gives the range 3 to 13.
            m_DrawEnd = m_DrawStart;
        }
        // Shared by both cases: any room left over is filled with characters to the right.
        while (m_DrawEnd < visible)
        {
            width += widthOf(m_DrawEnd);
            if (width > extents.x)
                break;
            ++m_DrawEnd;
        }
        return;
    }

    Ref<zembla::List<UILineInfo>> lines = gen->get_lines();
    const int32_t lineCount = gen->get_lineCount();
    // The fraction is dropped, so the lines are counted against whole units of height.
    float budget = std::trunc(extents.y);
    const int32_t caretLine = DetermineCharacterLine(caretPos, gen);
    // The comparison includes equality because a caret at the range's end already stands on the
    // next line, which isn't drawn yet.
    if (m_DrawEnd <= caretPos)
    {
        m_DrawEnd = GetLineEndPosition(gen, caretLine);
        for (int32_t i = caretLine; i >= 0 && i < lineCount; --i)
        {
            budget -= static_cast<float>(lines->get_Item(i).height);
            if (budget < 0.0f)
                break;
            m_DrawStart = GetLineStartPosition(gen, i);
        }
        return;
    }
    // A caret above the range makes its own line the first one drawn; otherwise the start stays
    // and just the end is worked out again.
    if (caretPos < m_DrawStart)
        m_DrawStart = GetLineStartPosition(gen, caretLine);
    int32_t startLine = DetermineCharacterLine(m_DrawStart, gen);
    int32_t endLine = startLine;
    m_DrawEnd = GetLineEndPosition(gen, endLine);
    budget -= static_cast<float>(lines->get_Item(endLine).height);
    while (true)
    {
        if (endLine + 1 < lineCount)
        {
            const float height = static_cast<float>(lines->get_Item(endLine + 1).height);
            if (budget < height)
                break;
            ++endLine;
            m_DrawEnd = GetLineEndPosition(gen, endLine);
            budget -= height;
        }
        else if (startLine > 0)
        {
            const float height = static_cast<float>(lines->get_Item(startLine - 1).height);
            if (budget < height)
                break;
            --startLine;
            m_DrawStart = GetLineStartPosition(gen, startLine);
            budget -= height;
        }
        else
            break;
    }
}

// Finds the position on the line above at the same horizontal place, using the full-text layout,
// so the result needs no m_DrawStart.
int32_t InputField::LineUpCharacterPosition(int32_t originalPos, bool goToFirstChar)
{
    Ref<TextGenerator> gen = InputGenerator();
    if (originalPos >= gen->get_characterCountVisible())
        return 0;
    Ref<zembla::List<UICharInfo>> characters = gen->get_characters();
    const UICharInfo original = characters->get_Item(originalPos);
    const int32_t line = DetermineCharacterLine(originalPos, gen);
    if (line <= 0)
        return goToFirstChar ? 0 : originalPos;
    // One before the start of the current line is the last position on the line above: if the
    // current line starts at 12, it is 11. A shorter line above thus yields its own end.
    const int32_t end = gen->get_lines()->get_Item(line).startCharIdx - 1;
    for (int32_t i = gen->get_lines()->get_Item(line - 1).startCharIdx; i < end; ++i)
        if (characters->get_Item(i).cursorPos.x >= original.cursorPos.x)
            return i;
    return end;
}

// The counterpart for the line below. At or past the end of the laid-out text it returns the
// text's length; on the last line goToLastChar chooses between that length and staying put.
int32_t InputField::LineDownCharacterPosition(int32_t originalPos, bool goToLastChar)
{
    Ref<TextGenerator> gen = InputGenerator();
    const int32_t length = get_text()->get_Length();
    if (originalPos >= gen->get_characterCountVisible())
        return length;
    Ref<zembla::List<UICharInfo>> characters = gen->get_characters();
    const UICharInfo original = characters->get_Item(originalPos);
    const int32_t line = DetermineCharacterLine(originalPos, gen);
    if (line + 1 >= gen->get_lineCount())
        return goToLastChar ? length : originalPos;
    const int32_t end = GetLineEndPosition(gen, line + 1);
    for (int32_t i = gen->get_lines()->get_Item(line + 1).startCharIdx; i < end; ++i)
        if (characters->get_Item(i).cursorPos.x >= original.cursorPos.x)
            return i;
    return end;
}

// ---- pointer ------------------------------------------------------------------------

Vector2 InputField::ScreenToLocal(Vector2 screen)
{
    // Without a canvas the screen point is returned unchanged. An overlay canvas needs no camera,
    // so the inverse transform is enough there; the other modes project through the canvas's
    // camera and give the origin when it has none.
    Ref<Canvas> canvas = m_TextComponent->get_canvas();
    if (!Alive(canvas))
        return screen;
    Transform* textTransform = m_TextComponent->get_transform();
    if (canvas->get_renderMode() == kRenderModeScreenSpaceOverlay)
    {
        const Vector3 local = textTransform->InverseTransformPoint(Vector3(screen.x, screen.y, 0.0f));
        return Vector2(local.x, local.y);
    }
    Ref<Camera> camera = canvas->get_worldCamera();
    if (!Alive(camera))
        return Vector2(0.0f, 0.0f);
    Vector2 local(0.0f, 0.0f);
    RectTransformUtility::ScreenPointToLocalPointInRectangle(m_TextComponent->get_rectTransform(), screen,
                                                             camera, local);
    return local;
}

// Returns a line index that may lie just outside the layout: -1 for a point above the first line
// and the line count for one below the last. GetCharacterIndexFromPosition turns these into the
// first and the last position.
int32_t InputField::GetLineFromPosition(Vector2 position, Ref<TextGenerator> generator)
{
    if (!get_multiLine())
        return 0;
    // Line metrics are in the generator's pixels, so the local coordinate is scaled up before
    // comparing.
    const float y = position.y * m_TextComponent->get_pixelsPerUnit();
    float lastBottom = 0.0f;
    Ref<zembla::List<UILineInfo>> lines = generator->get_lines();
    const int32_t count = generator->get_lineCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const UILineInfo line = lines->get_Item(i);
        const float top = line.topY;
        const float bottom = top - static_cast<float>(line.height);
        // The point lies in the gap above this line, and the middle of the gap decides. If the
        // previous line ends at -20 and this one starts at -24, the border is -22: y = -21 gives
        // the previous line, y = -23 this one.
        if (y > top)
            return y > top - 0.5f * (top - lastBottom) ? i - 1 : i;
        if (y > bottom)
            return i;
        lastBottom = bottom;
    }
    return count;
}

// Works on the label's own generator, so the index counts within the visible slice. Callers must
// add m_DrawStart to get a position in the full text.
int32_t InputField::GetCharacterIndexFromPosition(Vector2 position)
{
    Ref<TextGenerator> gen = m_TextComponent->get_cachedGenerator();
    if (gen->get_lineCount() == 0)
        return 0;
    const int32_t line = GetLineFromPosition(position, gen);
    if (line < 0)
        return 0;
    if (line >= gen->get_lineCount())
        return gen->get_characterCountVisible();
    const float pixelsPerUnit = m_TextComponent->get_pixelsPerUnit();
    Ref<zembla::List<UICharInfo>> characters = gen->get_characters();
    const int32_t start = gen->get_lines()->get_Item(line).startCharIdx;
    const int32_t end = GetLineEndPosition(gen, line);
    for (int32_t i = start; i < end && i < gen->get_characterCountVisible(); ++i)
    {
        const UICharInfo info = characters->get_Item(i);
        const float charX = info.cursorPos.x / pixelsPerUnit;
        const float charWidth = info.charWidth / pixelsPerUnit;
        // Picks the nearer side of the character. For one reaching from 10 to 18, a press at 13
        // puts the caret before it, while 14 or more moves on to the next.
        if (position.x - charX < charX + charWidth - position.x)
            return i;
    }
    return end;
}

// Shared condition of the pointer handlers. An existing keyboard object blocks them all, so the
// pointer doesn't move the caret while the keyboard is in charge.
bool InputField::MayDrag(Ref<PointerEventData> eventData)
{
    return IsActive() && IsInteractable() && eventData->button == kPointerButtonLeft &&
           Alive(m_TextComponent) && m_Keyboard.IsNull();
}

void InputField::OnPointerDown(Ref<PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    Ref<EventSystem> current = EventSystem::get_current();
    if (!current.IsNull())
        current->SetSelected(Ref<GameObject>(get_gameObject()), Ref<EventData>(eventData.Get()));
    // Read before the base handler runs, so a focus gained through this press isn't mistaken for
    // an earlier one.
    const bool hadFocus = m_AllowInput;
    Selectable::OnPointerDown(eventData);
    // On mobile the press just selects the field; no caret is placed and the event isn't marked as
    // used.
    if (IsMobilePlatform() && (m_Keyboard.IsNull() || !m_Keyboard->get_active()))
    {
        OnSelect(Ref<EventData>(eventData.Get()));
        return;
    }
    // The press that gives focus leaves the caret alone; only a press on an already focused field
    // places it. With m_DrawStart at 5, a hit on visible index 3 becomes position 8.
    if (hadFocus)
    {
        const int32_t index =
            GetCharacterIndexFromPosition(ScreenToLocal(eventData->pressPosition)) + m_DrawStart;
        SetCaretPositionsClamped(index, index);
    }
    UpdateLabel();
    eventData->Use();
}

void InputField::OnBeginDrag(Ref<PointerEventData> eventData)
{
    if (MayDrag(eventData))
        m_UpdateDrag = true;
}

void InputField::OnEndDrag(Ref<PointerEventData> eventData)
{
    if (MayDrag(eventData))
        m_UpdateDrag = false;
}

void InputField::OnDrag(Ref<PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    Ref<RectTransform> textRect = m_TextComponent->get_rectTransform();
    Vector2 local(0.0f, 0.0f);
    RectTransformUtility::ScreenPointToLocalPointInRectangle(textRect, eventData->position,
                                                             eventData->get_pressEventCamera(), local);
    // The first position is kept and only the second follows the pointer, which is what stretches
    // the selection.
    SetCaretPositionsClamped(CaretPositionInternal(), GetCharacterIndexFromPosition(local) + m_DrawStart);
    MarkGeometryAsDirty();
    m_DragOutOfBounds = !RectTransformUtility::RectangleContainsScreenPoint(
        textRect, eventData->position, eventData->get_pressEventCamera());
    // Drag events alone wouldn't scroll while the pointer rests outside the label, so a routine
    // goes on stepping. The null test keeps it to one routine at a time.
    if (m_DragOutOfBounds && m_DragRoutine.IsNull())
    {
        Ref<InputFieldDragRoutine> routine = zembla::New<InputFieldDragRoutine>();
        routine->m_Owner = Ref<InputField>(this);
        // The routine keeps the event object itself, and each step reads the pointer position from
        // it again.
        routine->m_Event = eventData;
        m_DragRoutine = StartCoroutine(Ref<zembla::IEnumerator>(routine.Get()));
    }
    eventData->Use();
}

// One scroll step of the drag routine; returns false when the drag has ended or the pointer is
// back inside.
bool InputField::DragOutsideStep(Ref<PointerEventData> eventData)
{
    if (!m_UpdateDrag || !m_DragOutOfBounds)
    {
        // The handle is cleared here, or OnDrag would never start another routine.
        m_DragRoutine = Ref<Coroutine>();
        return false;
    }
    Vector2 local(0.0f, 0.0f);
    RectTransformUtility::ScreenPointToLocalPointInRectangle(
        m_TextComponent->get_rectTransform(), eventData->position, eventData->get_pressEventCamera(), local);
    const Rect rect = m_TextComponent->get_rectTransform()->get_rect();
    if (get_multiLine())
    {
        // The local y axis points up, so above yMax means towards earlier lines.
        if (local.y > rect.get_yMax())
            MoveUp(true, true);
        else if (local.y < rect.get_yMin())
            MoveDown(true, true);
    }
    else
    {
        if (local.x < rect.get_xMin())
            MoveLeft(true, false);
        else if (local.x > rect.get_xMax())
            MoveRight(true, false);
    }
    // Scrolls the drawn range to the moved caret, so the next step continues from new text.
    UpdateLabel();
    return true;
}

// Performs a step first and waits afterwards, so scrolling begins without a delay. The interval is
// chosen anew each time from the field's line mode.
bool InputFieldDragRoutine::MoveNext()
{
    if (!m_Owner->DragOutsideStep(m_Event))
        return false;
    m_Current =
        Ref<zembla::Object>(zembla::New<WaitForSeconds>(m_Owner->get_multiLine() ? kMultiLineDragInterval
                                                                                 : kSingleLineDragInterval)
                                .Get());
    return true;
}

// ---- the caret ----------------------------------------------------------------------

void InputField::SetCaretVisible()
{
    if (!m_AllowInput)
        return;
    m_CaretVisible = true;
    // Moving the start time puts the blink back at the beginning of its visible half.
    m_BlinkStartTime = Time::get_unscaledTime();
    SetCaretActive();
}

void InputField::SetCaretActive()
{
    if (!m_AllowInput)
        return;
    if (m_CaretBlinkRate > 0.0f)
    {
        // An already running routine is left alone; it picks up the new start time by itself. With
        // a rate of zero or less no routine is needed and the caret simply stays on.
        if (m_BlinkRoutine.IsNull())
        {
            Ref<InputFieldBlinkRoutine> routine = zembla::New<InputFieldBlinkRoutine>();
            routine->m_Owner = Ref<InputField>(this);
            m_BlinkRoutine = StartCoroutine(Ref<zembla::IEnumerator>(routine.Get()));
        }
    }
    else
        m_CaretVisible = true;
}

bool InputField::BlinkStep()
{
    if (!m_AllowInput || m_CaretBlinkRate <= 0.0f)
    {
        // Clearing the handle lets SetCaretActive start a new routine once the field has focus and
        // a positive rate again.
        m_BlinkRoutine = Ref<Coroutine>();
        return false;
    }
    const float period = 1.0f / m_CaretBlinkRate;
    // The caret shows in the first half of each period. At a rate of 2 the period is 0.5 s: 1.1 s
    // after the start leaves 0.1 and shows it, 1.3 s leaves 0.3 and hides it. Unscaled time keeps
    // it blinking when game time is slowed or paused.
    const bool state = std::fmod(Time::get_unscaledTime() - m_BlinkStartTime, period) < period * 0.5f;
    if (state != m_CaretVisible)
    {
        m_CaretVisible = state;
        // With a selection the mesh holds the highlight instead of the caret, so a change of blink
        // state needs no rebuild.
        if (!HasSelection())
            MarkGeometryAsDirty();
    }
    return true;
}

bool InputFieldBlinkRoutine::MoveNext()
{
    // The first call just shows the caret and yields; blinking starts with the second.
    if (!m_Started)
    {
        m_Started = true;
        m_Owner->m_CaretVisible = true;
        return true;
    }
    return m_Owner->BlinkStep();
}

// The caret mesh is built in the label's coordinates but drawn by a sibling object, so both
// transforms must match or the caret appears displaced.
void InputField::SyncCaretTransform()
{
    if (!Alive(m_TextComponent) || !Alive(m_CaretRectTrans))
        return;
    Ref<RectTransform> from = m_TextComponent->get_rectTransform();
    RectTransform* to = m_CaretRectTrans.Get();
    auto same2 = [](Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; };
    auto same3 = [](Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    const Quaternion ra = to->get_localRotation();
    const Quaternion rb = from->get_localRotation();
    // Compared exactly, field by field, so the setters run only when something really differs.
    if (same3(to->get_localPosition(), from->get_localPosition()) && ra.x == rb.x && ra.y == rb.y &&
        ra.z == rb.z && ra.w == rb.w && same3(to->get_localScale(), from->get_localScale()) &&
        same2(to->get_anchorMin(), from->get_anchorMin()) &&
        same2(to->get_anchorMax(), from->get_anchorMax()) &&
        same2(to->get_anchoredPosition(), from->get_anchoredPosition()) &&
        same2(to->get_sizeDelta(), from->get_sizeDelta()) && same2(to->get_pivot(), from->get_pivot()))
        return;
    to->set_localPosition(from->get_localPosition());
    to->set_localRotation(from->get_localRotation());
    to->set_localScale(from->get_localScale());
    to->set_anchorMin(from->get_anchorMin());
    to->set_anchorMax(from->get_anchorMax());
    to->set_anchoredPosition(from->get_anchoredPosition());
    to->set_sizeDelta(from->get_sizeDelta());
    to->set_pivot(from->get_pivot());
}

void InputField::UpdateGeometry()
{
    // Where the platform shows its own input and it isn't hidden, no caret or selection is drawn
    // here.
    if (PlatformDrawsItsOwnInput(Application::get_platform()) && !m_HideMobileInput)
        return;
    // The caret object is created on the first rebuild, and again if it has been destroyed.
    if (!Alive(m_CaretRenderer) && Alive(m_TextComponent))
    {
        const std::string name = std::string(get_gameObject()->get_name()->ToUtf8()) + kCaretSuffix;
        Ref<GameObject> caret = zembla::New<GameObject>(String::FromUtf8(name).Get());
        caret->set_hideFlags(static_cast<HideFlags>(kCaretHideFlags));
        caret->get_transform()->SetParent(m_TextComponent->get_transform()->get_parent());
        // As first sibling it comes before the label in the hierarchy, so the highlight is drawn
        // behind the text.
        caret->get_transform()->SetAsFirstSibling();
        caret->set_layer(get_gameObject()->get_layer());
        m_CaretRectTrans = Ref<RectTransform>(caret->AddComponent<RectTransform>());
        m_CaretRenderer = Ref<CanvasRenderer>(caret->AddComponent<CanvasRenderer>());
        m_CaretRenderer->SetMaterial(Graphic::get_sharedDefaultMaterial(),
                                     Ref<Texture>(Texture2D::get_whiteTexture().Get()));
        // Keeps a layout group on the shared parent from giving the caret object a place of its
        // own.
        caret->AddComponent<LayoutElement>()->set_ignoreLayout(true);
        SyncCaretTransform();
    }
    if (!Alive(m_CaretRenderer))
        return;
    if (!Alive(m_Mesh))
        m_Mesh = zembla::New<Mesh>();
    // The graphics' shared builder, left empty also when filling fails.
    Ref<VertexHelper> helper = Graphic::get_sharedVertexHelper();
    helper->Clear();
    struct ClearAfter
    {
        VertexHelper* helper;
        ~ClearAfter() { helper->Clear(); }
    } clearAfter{helper.Get()};
    FillCaretMesh(helper);
    helper->FillMesh(m_Mesh);
    m_CaretRenderer->SetMesh(m_Mesh);
}

void InputField::FillCaretMesh(Ref<VertexHelper> helper)
{
    // Leaves the builder empty, so UpdateGeometry uploads an empty mesh and a caret or highlight
    // from earlier editing disappears.
    if (!m_AllowInput || !Alive(m_TextComponent))
        return;
    const Rect rect = m_TextComponent->get_rectTransform()->get_rect();
    const Vector2 pivot = Text::AnchorPivot(m_TextComponent->get_alignment());
    // The point of the rectangle the text is aligned to, for instance its centre for a pivot of
    // 0.5, 0.5.
    const Vector2 refPoint(rect.get_xMin() + (rect.get_xMax() - rect.get_xMin()) * pivot.x,
                           rect.get_yMin() + (rect.get_yMax() - rect.get_yMin()) * pivot.y);
    const Vector2 rounded = m_TextComponent->PixelSnapPoint(refPoint);
    Vector2 offset(rounded.x - refPoint.x + rect.width * pivot.x,
                   rounded.y - refPoint.y + rect.height * pivot.y);
    // Keeps only the distance to the nearest whole number, from -0.5 up to but not including 0.5:
    // 80.3 gives 0.3 and 80.7 gives -0.3. The mesh is thus shifted by less than a unit.
    offset.x -= std::floor(0.5f + offset.x);
    offset.y -= std::floor(0.5f + offset.y);
    if (!HasSelection())
        DrawCaret(helper, offset);
    else
        DrawSelection(helper, offset);
}

void InputField::DrawCaret(Ref<VertexHelper> helper, Vector2 offset)
{
    if (!m_CaretVisible)
        return;
    // The four vertices are kept between rebuilds; below, just their colour and position are
    // rewritten.
    if (m_CursorVerts.IsNull())
    {
        m_CursorVerts = zembla::Array<UIVertex>::New(4);
        UIVertex* vertices = m_CursorVerts->Data();
        for (int32_t i = 0; i < 4; ++i)
        {
            vertices[i] = UIVertex::simpleVert;
            vertices[i].uv0 = Vector2(0.0f, 0.0f);
        }
    }
    Ref<TextGenerator> gen = m_TextComponent->get_cachedGenerator();
    if (gen.IsNull() || gen->get_lineCount() == 0)
        return;
    // Converts to an index within the slice; a caret before the drawn range is held at its first
    // character.
    const int32_t pos = std::max(0, CaretPositionInternal() - m_DrawStart);
    const float pixelsPerUnit = m_TextComponent->get_pixelsPerUnit();
    float x = 0.0f;
    if (gen->get_characterCountVisible() >= pos || pos == 0)
    {
        Ref<zembla::List<UICharInfo>> characters = gen->get_characters();
        if (pos < characters->get_Count())
            x = characters->get_Item(pos).cursorPos.x;
    }
    x /= pixelsPerUnit;
    // A caret after text that overruns the rectangle is held at the right edge.
    x = std::min(x, m_TextComponent->get_rectTransform()->get_rect().get_xMax());
    const UILineInfo line = gen->get_lines()->get_Item(DetermineCharacterLine(pos, gen));
    const float top = line.topY / pixelsPerUnit;
    const float height = static_cast<float>(line.height) / pixelsPerUnit;
    const float width = static_cast<float>(m_CaretWidth);
    const Color32 color = Color32::op_Implicit(get_caretColor());
    const Vector3 corners[4] = {Vector3(x, top - height, 0.0f), Vector3(x + width, top - height, 0.0f),
                                Vector3(x + width, top, 0.0f), Vector3(x, top, 0.0f)};
    const bool shifted = offset.x != 0.0f || offset.y != 0.0f;
    UIVertex* vertices = m_CursorVerts->Data();
    for (int32_t i = 0; i < 4; ++i)
    {
        vertices[i].color = color;
        vertices[i].position = corners[i];
        if (shifted)
            vertices[i].position = Vector3(corners[i].x + offset.x, corners[i].y + offset.y, 0.0f);
    }
    helper->AddQuad(m_CursorVerts);

    // In full screen the text's own display gives the height.
    float screenHeight = static_cast<float>(Screen::get_height());
    Ref<Canvas> canvas = m_TextComponent->get_canvas();
    if (Screen::get_fullScreen() && Alive(canvas))
    {
        Ref<zembla::Array<Ref<Display>>> displays = Display::get_displays();
        const int32_t target = canvas->get_targetDisplay();
        if (!displays.IsNull() && target >= 0 && target < displays->Length())
            screenHeight = static_cast<float>(displays->Data()[target]->get_renderingHeight());
    }
    Input::set_compositionCursorPos(Vector2(x, screenHeight - top));
}

// Draws one rectangle for each line the selection touches, with indices taken relative to the
// visible slice.
void InputField::DrawSelection(Ref<VertexHelper> helper, Vector2 offset)
{
    Ref<TextGenerator> gen = m_TextComponent->get_cachedGenerator();
    if (gen.IsNull() || gen->get_lineCount() == 0)
        return;
    int32_t start = std::max(0, CaretPositionInternal() - m_DrawStart);
    int32_t end = std::max(0, CaretSelectPositionInternal() - m_DrawStart);
    // A selection made backwards has its ends reversed; the loop needs them in ascending order.
    if (start > end)
        std::swap(start, end);
    const float pixelsPerUnit = m_TextComponent->get_pixelsPerUnit();
    const Rect rect = m_TextComponent->get_rectTransform()->get_rect();
    Ref<zembla::List<UICharInfo>> characters = gen->get_characters();
    Ref<zembla::List<UILineInfo>> lines = gen->get_lines();
    int32_t line = DetermineCharacterLine(start, gen);
    int32_t lineEnd = GetLineEndPosition(gen, line);
    UIVertex vertex = UIVertex::simpleVert;
    vertex.uv0 = Vector2(0.0f, 0.0f);
    vertex.color = Color32::op_Implicit(m_SelectionColor);
    // Bounded by both counts, so a selection reaching past the visible slice can't read beyond the
    // character list.
    const int32_t visible = std::min(gen->get_characterCountVisible(), characters->get_Count());
    for (int32_t current = start; current < end && current < visible; ++current)
    {
        if (current + 1 != end && current + 1 != lineEnd)
            continue;
        const UICharInfo startInfo = characters->get_Item(start);
        const UICharInfo endInfo = characters->get_Item(current);
        const UILineInfo lineInfo = lines->get_Item(std::min(line, gen->get_lineCount() - 1));
        const float left = startInfo.cursorPos.x / pixelsPerUnit;
        const float top = lineInfo.topY / pixelsPerUnit;
        float right = (endInfo.cursorPos.x + endInfo.charWidth) / pixelsPerUnit;
        const float bottom = top - static_cast<float>(lineInfo.height) / pixelsPerUnit;
        // A right edge outside the rectangle on either side is moved to its right border, so the
        // highlight stays inside and runs to the end of the line.
        if (right > rect.get_xMax() || right < rect.get_xMin())
            right = rect.get_xMax();
        // The triangles need absolute indices, and earlier lines have already added vertices.
        const int32_t first = helper->get_vertexCount();
        const Vector2 corners[4] = {Vector2(left, bottom), Vector2(right, bottom), Vector2(right, top),
                                    Vector2(left, top)};
        for (const Vector2& corner : corners)
        {
            vertex.position = Vector3(corner.x + offset.x, corner.y + offset.y, 0.0f);
            helper->AddVertex(vertex);
        }
        helper->AddTriangle(first, first + 1, first + 2);
        helper->AddTriangle(first + 2, first + 3, first);
        // The next rectangle starts at the following character, on the next line.
        start = current + 1;
        ++line;
        lineEnd = GetLineEndPosition(gen, line);
    }
}

} // namespace OrvexEngine
