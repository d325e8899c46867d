/*
 * Supplies recording components for the event tests, with their handlers and their descriptions
 * for the class system. Handlers append lines to the shared Calls() log, starting with the probe's
 * name, so a test can compare the exact order in which objects were reached. Some handlers also
 * act when a flag is set: they send a nested event, raise an exception, use up the record or
 * change the selection. The descriptions declare the interfaces, fields and methods by which the
 * runtime knows each probe.
 */
#include "managed/UI/tests/EventProbes.h"

#include "Platform/Zembla/ManagedThrow.h"

namespace ui_test
{
using namespace OrvexEngine;

// Builds one log line from name, event and button. The left button adds nothing, so a "down" on A
// reads "A down" for the left button and "A down right" for the right one. The click count is
// overwritten by each noted event, so it tells only about the latest.
void PointerProbe::Note(const char* what, Record data)
{
    const char* button = data->button == kPointerButtonRight    ? " right"
                         : data->button == kPointerButtonMiddle ? " middle"
                                                                : "";
    Calls().push_back(NameOf(this) + " " + what + button);
    lastClickCount = data->clickCount;
}

// Logs first, then sends the nested click, then raises, so both earlier effects are on record even
// when the handler ends in an exception.
void DownProbe::OnPointerDown(zembla::Ref<PointerEventData> data)
{
    Calls().push_back(NameOf(this) + " down");
    if (sendClickUpwards)
    {
        // The search starts at the parent, so the probe must have one when sendClickUpwards is
        // set. The same record is passed on, and the lines of whoever handles the click come
        // before the "nested reached" line.
        zembla::Ref<OrvexEngine::GameObject> reached = EventDispatch::SendUpwards(
            get_transform()->get_parent()->get_gameObject(), data, EventDispatch::pointerClickHandler);
        // Nothing may have taken the click. In that case null goes to NameOf, and the line is
        // still written.
        Calls().push_back("nested reached " + NameOf(reached.Get() ? reached->get_transform() : nullptr));
    }
    if (raise)
        zembla::RaiseInvalidOperationException("down failed on purpose");
}

void NavigationProbe::OnUpdateSelected(zembla::Ref<EventData> data)
{
    // The two flags are independent: a probe can use up the update without logging it. Logging is
    // optional because updates can come again and again and would bury the other lines.
    if (noteUpdates)
        Calls().push_back(NameOf(this) + " update");
    if (useUpdates)
        data->Use();
}

void NavigationProbe::OnSelect(zembla::Ref<EventData>)
{
    // Logged before the nested selection, so this line comes ahead of whatever the change of
    // selection causes.
    Calls().push_back(NameOf(this) + " select");
    if (!selectFromHandler.IsNull())
        EventSystem::get_current()->SetSelected(selectFromHandler);
}

void NavigationProbe::OnMove(zembla::Ref<AxisEventData> data)
{
    // The direction is written as the number of its enum value, so the expected lines in tests
    // depend on the order of that enum.
    Calls().push_back(NameOf(this) + " move " + std::to_string(static_cast<int>(data->moveDir)));
}

// Takes the method pointer and the registered name from one token, so the two cannot drift apart.
// It is undefined again at the end.
#define ORVEX_PROBE_METHOD(c, T, name)                                                                       \
    c.Method<&T::name>(#name, zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual)

// Each interface declared here has its matching handler method described below. A new handler
// needs both entries.
void ZemblaDescribe(zembla::ClassBuilder<PointerProbe>& c)
{
    using P = PointerProbe;
    c.Name("", "UITestPointerProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Implements<IPointerEnterHandler>();
    c.Implements<IPointerExitHandler>();
    c.Implements<IPointerDownHandler>();
    c.Implements<IPointerUpHandler>();
    c.Implements<IPointerClickHandler>();
    c.Implements<IPotentialDragHandler>();
    c.Implements<IBeginDragHandler>();
    c.Implements<IDragHandler>();
    c.Implements<IEndDragHandler>();
    c.Implements<IDropHandler>();
    c.Implements<IScrollHandler>();
    ZEMBLA_FIELD(c, P, lastClickCount, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, P, dragAtOnce, zembla::kFieldAttrPublic);
    ORVEX_PROBE_METHOD(c, P, OnPointerEnter);
    ORVEX_PROBE_METHOD(c, P, OnPointerExit);
    ORVEX_PROBE_METHOD(c, P, OnPointerDown);
    ORVEX_PROBE_METHOD(c, P, OnPointerUp);
    ORVEX_PROBE_METHOD(c, P, OnPointerClick);
    ORVEX_PROBE_METHOD(c, P, OnPotentialDrag);
    ORVEX_PROBE_METHOD(c, P, OnBeginDrag);
    ORVEX_PROBE_METHOD(c, P, OnDrag);
    ORVEX_PROBE_METHOD(c, P, OnEndDrag);
    ORVEX_PROBE_METHOD(c, P, OnDrop);
    ORVEX_PROBE_METHOD(c, P, OnScroll);
}
ZEMBLA_REGISTER(PointerProbe);

// Declares the press handler only, with no click handler, so a click has to find its receiver on
// another object.
void ZemblaDescribe(zembla::ClassBuilder<DownProbe>& c)
{
    c.Name("", "UITestDownProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Implements<IPointerDownHandler>();
    ZEMBLA_FIELD(c, DownProbe, raise, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, DownProbe, sendClickUpwards, zembla::kFieldAttrPublic);
    ORVEX_PROBE_METHOD(c, DownProbe, OnPointerDown);
}
ZEMBLA_REGISTER(DownProbe);

// The counterpart of the press probe: it takes the release and the click but declares no press
// handler.
void ZemblaDescribe(zembla::ClassBuilder<ClickProbe>& c)
{
    c.Name("", "UITestClickProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Implements<IPointerUpHandler>();
    c.Implements<IPointerClickHandler>();
    ORVEX_PROBE_METHOD(c, ClickProbe, OnPointerUp);
    ORVEX_PROBE_METHOD(c, ClickProbe, OnPointerClick);
}
ZEMBLA_REGISTER(ClickProbe);

void ZemblaDescribe(zembla::ClassBuilder<NavigationProbe>& c)
{
    using N = NavigationProbe;
    c.Name("", "UITestNavigationProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Implements<IUpdateSelectedHandler>();
    c.Implements<ISelectHandler>();
    c.Implements<IDeselectHandler>();
    c.Implements<IMoveHandler>();
    c.Implements<ISubmitHandler>();
    c.Implements<ICancelHandler>();
    ZEMBLA_FIELD(c, N, noteUpdates, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, N, useUpdates, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, N, selectFromHandler, zembla::kFieldAttrPublic);
    ORVEX_PROBE_METHOD(c, N, OnUpdateSelected);
    ORVEX_PROBE_METHOD(c, N, OnSelect);
    ORVEX_PROBE_METHOD(c, N, OnDeselect);
    ORVEX_PROBE_METHOD(c, N, OnMove);
    ORVEX_PROBE_METHOD(c, N, OnSubmit);
    ORVEX_PROBE_METHOD(c, N, OnCancel);
}
ZEMBLA_REGISTER(NavigationProbe);

// Declares no interfaces itself, only the module methods as virtual ones.
void ZemblaDescribe(zembla::ClassBuilder<ModuleProbe>& c)
{
    c.Name("", "UITestModuleProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, ModuleProbe, wantsActivation, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, ModuleProbe, tag, zembla::kFieldAttrPublic);
    // Written out instead of using the macro, because the runtime name ".ctor" differs from the
    // C++ name and the constructor is not virtual.
    c.Method<&ModuleProbe::Ctor>(".ctor", zembla::kMethodAttrPublic);
    ORVEX_PROBE_METHOD(c, ModuleProbe, Process);
    ORVEX_PROBE_METHOD(c, ModuleProbe, ShouldActivate);
    ORVEX_PROBE_METHOD(c, ModuleProbe, Activate);
    ORVEX_PROBE_METHOD(c, ModuleProbe, Deactivate);
}
ZEMBLA_REGISTER(ModuleProbe);
void ZemblaDescribe(zembla::ClassBuilder<CallbackProbe>& c)
{
    c.Name("", "UITestCallbackProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, CallbackProbe, tag, zembla::kFieldAttrPublic);
    // A plain public method that belongs to no interface, so it is described without the virtual
    // flag and under a name it can be looked up by.
    c.Method<&CallbackProbe::Receive>("Receive", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(CallbackProbe);
#undef ORVEX_PROBE_METHOD
} // namespace ui_test
