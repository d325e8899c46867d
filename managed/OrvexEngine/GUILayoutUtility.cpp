/*
 * Turns GUI calls into rectangles by running the same calls more than once: a Layout event records
 * a tree of items, and later events walk that tree with cursors and read back the rectangles. A
 * persistent state per behaviour or window keeps the tree between events, while one shared current
 * state points at whichever is active. SelectState must therefore run before controls are
 * reserved, and RunLayout must run after recording and before the first replay. Begin and end
 * calls have to balance, and replay has to make the same calls in the same order as the recording.
 */
#include "managed/OrvexEngine/GUILayoutUtility.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/Heap.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/Reflection.h"
#include "managed/OrvexEngine/Event.h"
#include "managed/OrvexEngine/GUI.h"
#include "managed/OrvexEngine/GUIUtility.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Math/Mathf.h"

#include <string>

namespace OrvexEngine
{
using zembla::BindingSlot;
using zembla::Ref;

// Behaviours and windows have separate tables, so an instance ID of 5 and a window ID of 5 keep
// separate trees. Both tables are created on first use.
Ref<GUILayoutUtility::StateTable> GUILayoutUtility::s_BehaviourStates;
Ref<GUILayoutUtility::StateTable> GUILayoutUtility::s_WindowStates;
// One object that is refilled by each SelectState. It holds references to the selected state's
// stacks, not copies of them, so items added through it land in the persistent tree.
Ref<GUILayoutState> GUILayoutUtility::s_Current;
// Handed out when no computed rectangle can be given: while a Layout event is still recording, and
// on Used events, which don't read the tree.
Rect GUILayoutUtility::placeholderRect(0.0f, 0.0f, 1.0f, 1.0f);
Ref<GUIStyle> GUILayoutUtility::s_GapStyle;

namespace
{
// Compares identity, not settings: a separately created style with the same empty look doesn't
// count as none.
bool IsNoneStyle(const Ref<GUIStyle>& style)
{
    return style.Get() == GUIStyle::get_none().Get();
}

EventType CurrentEventType()
{
    return Event::get_current()->get_type();
}
} // namespace

// ---- GUILayoutState --------------------------------------------------------

void GUILayoutState::Ctor()
{
    top = zembla::New<GUILayoutStack>();
    openStacks = zembla::New<zembla::Stack>();
    openStacks->Push(Ref<zembla::Object>(top));
    // Only a holder for independently placed stacks; its children are laid out one by one and the
    // holder itself is never measured here.
    freeStacks = zembla::New<GUILayoutStack>();
}

// ---- GUILayoutUtility ------------------------------------------------------

Ref<GUIStyle> GUILayoutUtility::get_gapStyle()
{
    if (s_GapStyle.IsNull())
    {
        Ref<GUIStyle> gap = GUIStyle::NewKeptForProcess();
        gap->set_stretchWidth(false);
        s_GapStyle = gap;
    }
    return s_GapStyle;
}

Ref<GUILayoutState> GUILayoutUtility::get_current()
{
    if (s_Current.IsNull())
        s_Current = zembla::New<GUILayoutState>();
    return s_Current;
}

bool GUILayoutUtility::IsLayoutEvent()
{
    return CurrentEventType() == kEventLayout;
}

// Finds or creates the persistent state for the ID, points the current state at its stacks and
// returns the persistent one. Callers that replace a stack object must store it in both, or the
// next selection brings back the old object.
Ref<GUILayoutState> GUILayoutUtility::SelectState(int32_t id, bool isWindow)
{
    // A reference to the static field, so that a table created below is kept rather than lost with
    // a local.
    Ref<StateTable>& table = isWindow ? s_WindowStates : s_BehaviourStates;
    if (table.IsNull())
        table = zembla::New<StateTable>();
    Ref<GUILayoutState> state;
    // An entry that exists but holds null is treated like a missing one; set_Item then replaces
    // it.
    if (!table->TryGetValue(id, &state) || state.IsNull())
    {
        state = zembla::New<GUILayoutState>();
        table->set_Item(id, state);
    }
    Ref<GUILayoutState> current = get_current();
    current->top = state->top;
    current->openStacks = state->openStacks;
    current->freeStacks = state->freeStacks;
    return state;
}

void GUILayoutUtility::BeginLayout(int32_t instanceID)
{
    Ref<GUILayoutState> state = SelectState(instanceID, false);
    Ref<GUILayoutState> current = get_current();
    if (IsLayoutEvent())
    {
        // Recording starts from an empty tree. The new root goes into both states: the current one
        // for the calls that follow, the persistent one so later events find the same tree.
        current->top = state->top = zembla::New<GUILayoutStack>();
        // openStacks is the same object in both states, so clearing it once serves both and drops
        // whatever an earlier pass left open. The new root must go back in before any stack is
        // opened.
        current->openStacks->Clear();
        current->openStacks->Push(Ref<zembla::Object>(current->top));
        current->freeStacks = state->freeStacks = zembla::New<GUILayoutStack>();
        return;
    }
    // OpenStack moves only the current state's top, so the persistent top is still the root and
    // replay starts there.
    current->top = state->top;
    current->openStacks = state->openStacks;
    current->freeStacks = state->freeStacks;
}

// Works as BeginLayout does, but on the window table and with the root styled and sized by the
// caller.
void GUILayoutUtility::BeginWindowLayout(int32_t windowID, Ref<GUIStyle> style,
                                         Ref<GUILayoutParamArray> params)
{
    Ref<GUILayoutState> state = SelectState(windowID, true);
    Ref<GUILayoutState> current = get_current();
    if (IsLayoutEvent())
    {
        current->top = state->top = zembla::New<GUILayoutStack>();
        // Style first, params second, so that explicit params have the last word over sizes taken
        // from the style.
        current->top->ApplyStyle(style);
        // An ID other than -1 sends RunLayout through LayoutOneStack instead of sizing the root
        // against the screen.
        current->top->windowID = windowID;
        if (!params.IsNull())
            current->top->ApplyParams(params);
        current->openStacks->Clear();
        current->openStacks->Push(Ref<zembla::Object>(current->top));
        current->freeStacks = state->freeStacks = zembla::New<GUILayoutStack>();
        return;
    }
    current->top = state->top;
    current->openStacks = state->openStacks;
    current->freeStacks = state->freeStacks;
}

// Recording adds an item and returns the placeholder; replay takes the item at the cursor and
// returns its rectangle. A control skipped in one of the two shifts every later control in that
// stack to the wrong item.
Rect GUILayoutUtility::ReserveRect(Ref<GUIContent> content, Ref<GUIStyle> style,
                                   Ref<GUILayoutParamArray> params)
{
    GUIUtility::CheckOnGUI();
    const EventType type = CurrentEventType();
    Ref<GUILayoutState> current = get_current();
    if (type == kEventLayout)
    {
        // The height can't be known until a width has been assigned, so this item measures itself
        // during the passes instead of being given a fixed size now.
        if (style->get_heightDependsOnWidth())
        {
            current->top->AddItem(
                Ref<GUILayoutItem>(zembla::New<GUIWrappedTextItem>(style, content, params)));
            return placeholderRect;
        }
        // Only the maximum params limit the measurement here; the full param array still goes to
        // the item below. If a kind is repeated the last one wins: maximum widths of 100 and then
        // 80 measure with 80.
        Vector2 constraints(0.0f, 0.0f);
        if (!params.IsNull())
        {
            for (int32_t i = 0; i < params->Length(); ++i)
            {
                GUILayoutParam* param = params->Data()[i].operator->();
                if (param->kind == GUILayoutParam::kMaxWidth)
                    constraints.x = param->GetFloat();
                else if (param->kind == GUILayoutParam::kMaxHeight)
                    constraints.y = param->GetFloat();
            }
        }
        const Vector2 size = style->CalcSizeWithConstraints(content, constraints);
        // The measured size serves as both minimum and maximum, so content of 50 by 18 starts with
        // a width range of 50 to 50 and a height range of 18 to 18. The item's constructor then
        // applies the params on top.
        current->top->AddItem(zembla::New<GUILayoutItem>(size.x, size.x, size.y, size.y, style, params));
        return placeholderRect;
    }
    // Returning before NextItem leaves the cursor where it is, so a used event can't run past the
    // end of the recorded items.
    if (type == kEventUsed)
        return placeholderRect;
    return current->top->NextItem()->rect;
}

// The two built-in classes are created directly; any other class must derive from GUILayoutStack
// and have a parameterless constructor, which is found and invoked through reflection. Null and
// unrelated classes raise an ArgumentException.
Ref<GUILayoutStack> GUILayoutUtility::CreateStack(zembla::Class* stackClass)
{
    if (stackClass == zembla::ClassOf<GUILayoutStack>())
        return zembla::New<GUILayoutStack>();
    if (stackClass == zembla::ClassOf<GUIScrollStack>())
        return Ref<GUILayoutStack>(zembla::New<GUIScrollStack>());
    if (stackClass == nullptr ||
        !zembla::ClassIsSubclassOf(stackClass, zembla::ClassOf<GUILayoutStack>(), false))
    {
        const std::string name =
            stackClass == nullptr ? std::string("null") : zembla::ClassFullName(stackClass);
        zembla::RaiseArgumentException(
            ("Layout stacks must be GUILayoutStack or derived from it, not " + name).c_str());
    }
    zembla::Method* constructor = zembla::FindConstructor(stackClass, {});
    if (constructor == nullptr)
        zembla::RaiseMissingMethodException(
            ("No parameterless constructor defined for " + zembla::ClassFullName(stackClass) + ".").c_str());
    zembla::Object* created = zembla::AllocateObject(stackClass);
    if (created == nullptr)
        zembla::RaiseOutOfMemoryException();
    Ref<GUILayoutStack> stack = Ref<GUILayoutStack>::FromObject(created);
    // AllocateObject only provides the storage; the stack's fields are not set up until this
    // constructor call returns.
    zembla::InvokeWithBoxedArguments(constructor, created, nullptr, 0);
    return stack;
}

// The push and the change of top belong together: EndStack restores the parent from openStacks,
// while item calls use only top.
void GUILayoutUtility::OpenStack(const Ref<GUILayoutStack>& stack)
{
    Ref<GUILayoutState> current = get_current();
    current->openStacks->Push(Ref<zembla::Object>(stack));
    current->top = stack;
}

Ref<GUILayoutStack> GUILayoutUtility::BeginStack(Ref<GUIStyle> style, Ref<GUILayoutParamArray> params,
                                                 zembla::Class* stackClass)
{
    const EventType type = CurrentEventType();
    Ref<GUILayoutState> current = get_current();
    Ref<GUILayoutStack> stack;
    // Used events build a fresh stack as Layout does, so the nested calls have something to open
    // without reading the recorded tree. The extra stack goes away when the next Layout event
    // replaces the root.
    if (type == kEventLayout || type == kEventUsed)
    {
        stack = CreateStack(stackClass);
        stack->ApplyStyle(style);
        if (!params.IsNull())
            stack->ApplyParams(params);
        current->top->AddItem(Ref<GUILayoutItem>(stack));
    }
    else
    {
        // Taken from the parent before OpenStack changes top, so the parent's cursor already
        // stands on the sibling that follows this stack.
        Ref<GUILayoutItem> item = current->top->NextItem();
        // A plain control at this position means replay made different calls from the recording.
        // Raising here stops its item from being used as a stack.
        if (item.IsNull() ||
            !zembla::ClassIsSubclassOf(item->GetManagedClass(), zembla::ClassOf<GUILayoutStack>(), true))
        {
            const std::string message =
                std::string("GUILayout: mismatched layout stack when doing ") + EventTypeName(type);
            zembla::RaiseArgumentException(message.c_str());
        }
        // The class test above is what makes the unchecked conversion valid.
        stack = Ref<GUILayoutStack>::FromObjectUnchecked(item.AsObject());
        // Each replay has to start again from the first child, since the cursor still stands where
        // the previous event left it.
        stack->ResetCursor();
    }
    OpenStack(stack);
    return stack;
}

// Pops the open stack and makes the entry below it the top again. The root has to stay in
// openStacks, so each call needs a matching BeginStack.
void GUILayoutUtility::EndStack()
{
    Ref<GUILayoutState> current = get_current();
    current->openStacks->Pop();
    current->top = Ref<GUILayoutStack>::FromObject(current->openStacks->Peek().AsObject());
}

// Like BeginStack, but the stack is recorded in freeStacks rather than under the current top, so
// the enclosing stack neither measures nor places it. It is still pushed on openStacks, so
// controls nest in it as usual.
Ref<GUILayoutStack> GUILayoutUtility::BeginFreeStack(Ref<GUIStyle> style, zembla::Class* stackClass)
{
    const EventType type = CurrentEventType();
    Ref<GUILayoutState> current = get_current();
    Ref<GUILayoutStack> stack;
    if (type == kEventLayout || type == kEventUsed)
    {
        stack = CreateStack(stackClass);
        stack->ApplyStyle(style);
        current->freeStacks->AddItem(Ref<GUILayoutItem>(stack));
    }
    else
    {
        Ref<GUILayoutItem> item = current->freeStacks->NextItem();
        if (item.IsNull() ||
            !zembla::ClassIsSubclassOf(item->GetManagedClass(), zembla::ClassOf<GUILayoutStack>(), true))
        {
            const std::string message =
                std::string("GUILayout: mismatched free layout stack when doing ") + EventTypeName(type);
            zembla::RaiseArgumentException(message.c_str());
        }
        stack = Ref<GUILayoutStack>::FromObjectUnchecked(item.AsObject());
        stack->ResetCursor();
    }
    OpenStack(stack);
    return stack;
}

// Layout works in points while the screen reports pixels: 2880 pixels at 2 pixels per point give a
// width of 1440.
Vector2 GUILayoutUtility::ScreenSize()
{
    const float pixelsPerPoint = GUIUtility::get_pixelsPerPoint();
    return Vector2(static_cast<float>(Screen::get_width()) / pixelsPerPoint,
                   static_cast<float>(Screen::get_height()) / pixelsPerPoint);
}

// Lays out the recorded root and then the free stacks. The order of passes matters: maxWidth is
// read after MeasureWidth has updated it, and heights are measured after widths are assigned
// because wrapped text depends on them.
void GUILayoutUtility::RunLayout()
{
    Ref<GUILayoutState> current = get_current();
    Ref<GUILayoutStack> top = current->top;
    if (top->windowID == -1)
    {
        const Vector2 screen = ScreenSize();
        top->MeasureWidth();
        // The root takes no more than its content can use: on a screen 1440 points wide, a
        // measured maximum of 600 gives 600.
        top->PlaceHorizontally(0.0f, Mathf::Min(screen.x, top->maxWidth));
        top->MeasureHeight();
        top->PlaceVertically(0.0f, Mathf::Min(screen.y, top->maxHeight));
    }
    else
    {
        LayoutOneStack(top);
    }
    LayoutFreeStacks(current->freeStacks);
}

// Gives the root the full screen whatever its measured maximum: 1440 points stay 1440 even if the
// content's maximum is 600. It doesn't look at windowID, so the root is placed at the screen
// origin in any case.
void GUILayoutUtility::RunLayoutUnclamped()
{
    Ref<GUILayoutState> current = get_current();
    Ref<GUILayoutStack> top = current->top;
    const Vector2 screen = ScreenSize();
    top->MeasureWidth();
    top->PlaceHorizontally(0.0f, screen.x);
    top->MeasureHeight();
    top->PlaceVertically(0.0f, screen.y);
    LayoutFreeStacks(current->freeStacks);
}

void GUILayoutUtility::LayoutFreeStacks(Ref<GUILayoutStack> holder)
{
    for (int32_t i = 0; i < holder->items->get_Count(); ++i)
        LayoutOneStack(Ref<GUILayoutStack>::FromObject(holder->items->get_Item(i).AsObject()));
    // Layout leaves the holder ready for replay, where BeginFreeStack takes the stacks from the
    // first one on.
    holder->cursor = 0;
}

// Lays out a stack that no parent places. A window starts from the rectangle held by the window
// system; other stacks keep the position already in their rect and the size limits set before
// measuring.
void GUILayoutUtility::LayoutOneStack(Ref<GUILayoutStack> stack)
{
    if (stack->isWindow)
    {
        stack->MeasureWidth();
        const Rect window = Internal_GetWindowRect(stack->windowID);
        // The window keeps its present width where the content allows it: with a measured range of
        // 200 to 400, a width of 120 becomes 200 and 300 stays.
        stack->PlaceHorizontally(window.x, Mathf::Clamp(window.width, stack->minWidth, stack->maxWidth));
        stack->MeasureHeight();
        stack->PlaceVertically(window.y, Mathf::Clamp(window.height, stack->minHeight, stack->maxHeight));
        // Reported only after both placements, when position and size in rect are final.
        Internal_MoveWindow(stack->windowID, stack->rect);
        return;
    }
    // Measuring overwrites the limits, so the caller's are saved first. A panel fixed at 200 whose
    // content measures a maximum of 340 is clamped back to 200.
    const float givenMinWidth = stack->minWidth;
    const float givenMaxWidth = stack->maxWidth;
    stack->MeasureWidth();
    stack->PlaceHorizontally(stack->rect.x, Mathf::Clamp(stack->maxWidth, givenMinWidth, givenMaxWidth));
    // Saved before MeasureHeight for the same reason as the widths.
    const float givenMinHeight = stack->minHeight;
    const float givenMaxHeight = stack->maxHeight;
    stack->MeasureHeight();
    stack->PlaceVertically(stack->rect.y, Mathf::Clamp(stack->maxHeight, givenMinHeight, givenMaxHeight));
}

// The engine function fills the rectangle through a pointer. The binding slot is static, so all
// calls share it.
Rect GUILayoutUtility::Internal_GetWindowRect(int32_t windowID)
{
    static constinit BindingSlot<GUILayoutUtility_GetWindowRect::Function> s_Binding{
        "OrvexEngine.GUILayoutUtility::INTERNAL_CALL_Internal_GetWindowRect(System.Int32,OrvexEngine.Rect&)"};
    Rect rect;
    s_Binding(windowID, &rect);
    return rect;
}

// The bound function takes the rectangle by address; it gets the address of this by-value
// parameter, so the caller's rectangle is not exposed to changes.
void GUILayoutUtility::Internal_MoveWindow(int32_t windowID, Rect rect)
{
    static constinit BindingSlot<GUILayoutUtility_MoveWindow::Function> s_Binding{
        "OrvexEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow(System.Int32,OrvexEngine.Rect&)"};
    s_Binding(windowID, &rect);
}

// ---- GUILayoutWindowRecord -------------------------------------------------

void GUILayoutWindowRecord::Ctor(Ref<GUIWindowFunction> function, Rect rect,
                                 Ref<GUILayoutParamArray> windowParams, Ref<GUIStyle> windowStyle)
{
    windowFunction = function;
    screenRect = rect;
    params = windowParams;
    style = windowStyle;
}

// Runs a window's contents inside the layout that is current at that moment, so the window's own
// state must already be selected. The setup happens only while recording; replay just rewinds the
// root.
void GUILayoutWindowRecord::RunWindow(int32_t windowID)
{
    Ref<GUILayoutStack> top = GUILayoutUtility::get_current()->top;
    if (Event::get_current()->get_type() == kEventLayout)
    {
        top->resetOrigin = true;
        top->rect = screenRect;
        if (!params.IsNull())
            top->ApplyParams(params);
        // Makes LayoutOneStack take its window branch, which reads the window's rectangle by this
        // ID and writes the result back.
        top->isWindow = true;
        top->windowID = windowID;
        top->ApplyStyle(style);
    }
    else
    {
        top->ResetCursor();
    }
    // Runs in both cases: the same function records the items during Layout and reads them back on
    // later events.
    windowFunction->Invoke(windowID);
}

// ---- GUILayoutControls -----------------------------------------------------

void GUILayoutControls::Label(Ref<GUIContent> content, Ref<GUIStyle> style, Ref<GUILayoutParamArray> params)
{
    GUI::Label(GUILayoutUtility::ReserveRect(content, style, params), content, style);
}

bool GUILayoutControls::Button(Ref<GUIContent> content, Ref<GUIStyle> style, Ref<GUILayoutParamArray> params)
{
    return GUI::Button(GUILayoutUtility::ReserveRect(content, style, params), content, style);
}

void GUILayoutControls::BeginColumn(Ref<GUILayoutParamArray> params)
{
    BeginColumn(GUIContent::get_none(), GUIStyle::get_none(), params);
}

void GUILayoutControls::BeginColumn(Ref<GUIContent> content, Ref<GUIStyle> style,
                                    Ref<GUILayoutParamArray> params)
{
    Ref<GUILayoutStack> stack =
        GUILayoutUtility::BeginStack(style, params, zembla::ClassOf<GUILayoutStack>());
    // With the none style there is nothing to draw, and a column is then purely a layout stack.
    if (!IsNoneStyle(style))
        GUI::Box(stack->rect, content, style);
}

void GUILayoutControls::EndColumn()
{
    GUILayoutUtility::EndStack();
}

void GUILayoutControls::BeginPanel(Rect screenRect)
{
    BeginPanel(screenRect, GUIContent::get_none(), GUIStyle::get_none());
}

// Opens a free stack fixed to the given rectangle, then a GUI group over it. EndPanel has to undo
// both.
void GUILayoutControls::BeginPanel(Rect screenRect, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    GUIUtility::CheckOnGUI();
    Ref<GUILayoutStack> stack = GUILayoutUtility::BeginFreeStack(style, zembla::ClassOf<GUILayoutStack>());
    if (Event::get_current()->get_type() == kEventLayout)
    {
        stack->resetOrigin = true;
        // Equal limits force the size: LayoutOneStack clamps to them, so content can neither widen
        // nor shrink the panel.
        stack->minWidth = stack->maxWidth = screenRect.width;
        stack->minHeight = stack->maxHeight = screenRect.height;
        // Only the position matters here, because LayoutOneStack starts from rect.x and rect.y;
        // the extent is settled by the placement passes.
        stack->rect =
            Rect::MinMaxRect(screenRect.x, screenRect.y, stack->rect.get_xMax(), stack->rect.get_yMax());
    }
    GUI::BeginGroup(stack->rect, content, style);
}

void GUILayoutControls::EndPanel()
{
    GUIUtility::CheckOnGUI();
    if (Event::get_current()->get_type() == kEventUsed)
        return;
    Ref<GUILayoutState> current = GUILayoutUtility::get_current();
    current->openStacks->Pop();
    // The parent becomes the top again, so controls after the panel continue in the stack that was
    // open before it.
    current->top = Ref<GUILayoutStack>::FromObject(current->openStacks->Peek().AsObject());
    GUI::EndGroup();
}

Vector2 GUILayoutControls::BeginScrollArea(Vector2 scrollPosition, bool alwaysShowHorizontal,
                                           bool alwaysShowVertical, Ref<GUIStyle> horizontalBarStyle,
                                           Ref<GUIStyle> verticalBarStyle, Ref<GUIStyle> backgroundStyle,
                                           Ref<GUILayoutParamArray> params)
{
    GUIUtility::CheckOnGUI();
    // No params go to BeginStack; they are held back until the scroll defaults below are in place.
    Ref<GUIScrollStack> stack = Ref<GUIScrollStack>::FromObject(
        GUILayoutUtility::BeginStack(backgroundStyle, nullptr, zembla::ClassOf<GUIScrollStack>()).AsObject());
    if (Event::get_current()->get_type() == kEventLayout)
    {
        stack->resetOrigin = true;
        // Scroll areas stretch both ways by default. The params are applied after this, so the
        // defaults can't overwrite them.
        stack->stretchWidth = stack->stretchHeight = 1;
        stack->horizontalBarStyle = horizontalBarStyle;
        stack->verticalBarStyle = verticalBarStyle;
        // A bar that is to be shown at all times is marked as needed before the passes run.
        stack->needsVerticalBar = alwaysShowVertical;
        stack->needsHorizontalBar = alwaysShowHorizontal;
        stack->ApplyParams(params);
    }
    // The view's content rectangle starts at 0, 0 and uses the client size from the layout passes,
    // while stack->rect is the visible area.
    return GUI::BeginScrollView(
        stack->rect, scrollPosition, Rect(0.0f, 0.0f, stack->clientWidth, stack->clientHeight),
        alwaysShowHorizontal, alwaysShowVertical, horizontalBarStyle, verticalBarStyle, backgroundStyle);
}

// Closes the two things BeginScrollArea opened, the layout stack and the scroll view.
void GUILayoutControls::EndScrollArea(bool handleScrollWheel)
{
    GUILayoutUtility::EndStack();
    GUI::EndScrollView(handleScrollWheel);
}

// Wraps the caller's function so that the window sets up its layout root before its contents run.
// GUI::Window gets the wrapper, and the wrapper calls the original function.
Rect GUILayoutControls::Window(int32_t id, Rect screenRect, Ref<GUIWindowFunction> windowFunction,
                               Ref<GUIContent> content, Ref<GUIStyle> style, Ref<GUILayoutParamArray> params)
{
    GUIUtility::CheckOnGUI();
    // A new record for each call, so the delegate carries this call's rectangle, params and style.
    Ref<GUILayoutWindowRecord> record =
        zembla::New<GUILayoutWindowRecord>(windowFunction, screenRect, params, style);
    // Looked up once and kept for later calls. The lookup is by name, so it relies on RunWindow
    // being registered as a public instance method under exactly this name.
    static zembla::Method* const s_RunWindow =
        zembla::FindMethodByName(zembla::ClassOf<GUILayoutWindowRecord>(), "RunWindow",
                                 zembla::kBindingInstance | zembla::kBindingPublic);
    Ref<GUIWindowFunction> run =
        zembla::NewDelegate<GUIWindowFunction>(Ref<zembla::Object>(record), s_RunWindow);
    return GUI::Window(id, screenRect, run, content, style);
}

Ref<GUILayoutParam> GUILayoutControls::WidthParam(float width)
{
    return GUILayoutParam::FromFloat(GUILayoutParam::kFixedWidth, width);
}

Ref<GUILayoutParam> GUILayoutControls::HeightParam(float height)
{
    return GUILayoutParam::FromFloat(GUILayoutParam::kFixedHeight, height);
}

// ---- metadata --------------------------------------------------------------

void ZemblaDescribe(zembla::ClassBuilder<GUILayoutState>& c)
{
    c.Name("OrvexEngine", "GUILayoutState")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrNotPublic | zembla::kTypeAttrSealed);
    ZEMBLA_FIELD(c, GUILayoutState, top, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUILayoutState, openStacks, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUILayoutState, freeStacks, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(GUILayoutState);

void ZemblaDescribe(zembla::ClassBuilder<GUILayoutUtility>& c)
{
    using G = GUILayoutUtility;
    c.Name("OrvexEngine", "GUILayoutUtility").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    c.StaticField("s_BehaviourStates", &G::s_BehaviourStates, zembla::kFieldAttrPrivate);
    c.StaticField("s_WindowStates", &G::s_WindowStates, zembla::kFieldAttrPrivate);
    c.StaticField("s_Current", &G::s_Current, zembla::kFieldAttrPrivate);
    c.StaticField("placeholderRect", &G::placeholderRect, zembla::kFieldAttrPrivate);
    c.StaticField("s_GapStyle", &G::s_GapStyle, zembla::kFieldAttrPrivate);
    constexpr auto kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    c.Method<&G::SelectState>("SelectState", kStatic);
    c.Method<&G::BeginLayout>("BeginLayout", kStatic);
    c.Method<&G::BeginWindowLayout>("BeginWindowLayout", kStatic);
    c.Method<&G::ReserveRect>("ReserveRect", kStatic);
    c.Method<&G::EndStack>("EndStack", kStatic);
    c.Method<&G::RunLayout>("RunLayout", kStatic);
    c.Method<&G::RunLayoutUnclamped>("RunLayoutUnclamped", kStatic);
    c.Method<&G::LayoutOneStack>("LayoutOneStack", kStatic);
    c.Method<&G::LayoutFreeStacks>("LayoutFreeStacks", kStatic);
    // The special-name flag marks the method as a property accessor.
    c.Method<&G::get_gapStyle>("get_gapStyle", kStatic | zembla::kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(GUILayoutUtility);

void ZemblaDescribe(zembla::ClassBuilder<GUILayoutWindowRecord>& c)
{
    using R = GUILayoutWindowRecord;
    c.Name("OrvexEngine", "GUILayoutWindowRecord")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrNotPublic | zembla::kTypeAttrSealed);
    ZEMBLA_FIELD(c, GUILayoutWindowRecord, windowFunction, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUILayoutWindowRecord, screenRect, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUILayoutWindowRecord, params, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUILayoutWindowRecord, style, zembla::kFieldAttrPublic);
    // GUILayoutControls::Window finds this entry by its name string; a rename here has to be made
    // there too.
    c.Method<&R::RunWindow>("RunWindow", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(GUILayoutWindowRecord);

void ZemblaDescribe(zembla::ClassBuilder<GUILayoutControls>& c)
{
    using G = GUILayoutControls;
    c.Name("OrvexEngine", "GUILayoutControls")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    constexpr auto kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    // The cast spells out the signature, which picks one function should Label have several
    // overloads.
    c.Method<static_cast<void (*)(Ref<GUIContent>, Ref<GUIStyle>, Ref<GUILayoutParamArray>)>(&G::Label)>(
        "Label", kStatic);
    c.Method<static_cast<bool (*)(Ref<GUIContent>, Ref<GUIStyle>, Ref<GUILayoutParamArray>)>(&G::Button)>(
        "Button", kStatic);
    c.Method<&G::EndColumn>("EndColumn", kStatic);
    c.Method<&G::EndPanel>("EndPanel", kStatic);
    c.Method<&G::Window>("Window", kStatic);
    c.Method<&G::WidthParam>("WidthParam", kStatic);
    c.Method<&G::HeightParam>("HeightParam", kStatic);
}
ZEMBLA_REGISTER(GUILayoutControls);
} // namespace OrvexEngine
