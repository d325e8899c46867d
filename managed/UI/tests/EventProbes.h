#pragma once

// Handlers for the event tests: each notes "<object name> <operation>" in
// ui_test::Calls(), and may raise or use the event as the test sets it up.

#include "managed/UI/Events/EventDispatch.h"
#include "managed/UI/Events/EventSystemTypes.h"
#include "managed/UI/Events/InputModules.h"
#include "managed/UI/tests/ManagedUITestSupport.h"

namespace ui_test
{
// Every pointer kind (0 to 10).
class PointerProbe : public OrvexEngine::UIBehaviour,
                     public OrvexEngine::IPointerEnterHandler,
                     public OrvexEngine::IPointerExitHandler,
                     public OrvexEngine::IPointerDownHandler,
                     public OrvexEngine::IPointerUpHandler,
                     public OrvexEngine::IPointerClickHandler,
                     public OrvexEngine::IPotentialDragHandler,
                     public OrvexEngine::IBeginDragHandler,
                     public OrvexEngine::IDragHandler,
                     public OrvexEngine::IEndDragHandler,
                     public OrvexEngine::IDropHandler,
                     public OrvexEngine::IScrollHandler
{
    ZEMBLA_CLASS(PointerProbe, OrvexEngine::UIBehaviour)
public:
    using Record = zembla::Ref<OrvexEngine::PointerEventData>;
    void OnPointerEnter(Record data) override { Note("enter", data); }
    void OnPointerExit(Record data) override { Note("exit", data); }
    void OnPointerDown(Record data) override { Note("down", data); }
    void OnPointerUp(Record data) override { Note("up", data); }
    void OnPointerClick(Record data) override { Note("click", data); }
    void OnPotentialDrag(Record data) override
    {
        Note("potential", data);
        if (dragAtOnce)
            data->useDragThreshold = false;
    }
    void OnBeginDrag(Record data) override { Note("begin", data); }
    void OnDrag(Record data) override { Note("drag", data); }
    void OnEndDrag(Record data) override { Note("end", data); }
    void OnDrop(Record data) override { Note("drop", data); }
    void OnScroll(Record data) override { Note("scroll", data); }

    // The click count of the latest press.
    int32_t lastClickCount;
    // Lets the press drag at once (set from the potential-drag event).
    bool dragAtOnce;

private:
    void Note(const char* what, Record data);
};

// Pointer down only; raises when set.
class DownProbe : public OrvexEngine::UIBehaviour, public OrvexEngine::IPointerDownHandler
{
    ZEMBLA_CLASS(DownProbe, OrvexEngine::UIBehaviour)
public:
    void OnPointerDown(zembla::Ref<OrvexEngine::PointerEventData> data) override;
    bool raise;
    // When set, sends a click upward from this object's parent from inside
    // the handler.
    bool sendClickUpwards;
};

// Pointer up and click, no down.
class ClickProbe : public OrvexEngine::UIBehaviour,
                   public OrvexEngine::IPointerUpHandler,
                   public OrvexEngine::IPointerClickHandler
{
    ZEMBLA_CLASS(ClickProbe, OrvexEngine::UIBehaviour)
public:
    void OnPointerUp(zembla::Ref<OrvexEngine::PointerEventData>) override
    {
        Calls().push_back(NameOf(this) + " up");
    }
    void OnPointerClick(zembla::Ref<OrvexEngine::PointerEventData>) override
    {
        Calls().push_back(NameOf(this) + " click");
    }
};

// The navigation kinds (11 to 16).
class NavigationProbe : public OrvexEngine::UIBehaviour,
                        public OrvexEngine::IUpdateSelectedHandler,
                        public OrvexEngine::ISelectHandler,
                        public OrvexEngine::IDeselectHandler,
                        public OrvexEngine::IMoveHandler,
                        public OrvexEngine::ISubmitHandler,
                        public OrvexEngine::ICancelHandler
{
    ZEMBLA_CLASS(NavigationProbe, OrvexEngine::UIBehaviour)
public:
    void OnUpdateSelected(zembla::Ref<OrvexEngine::EventData> data) override;
    void OnSelect(zembla::Ref<OrvexEngine::EventData> data) override;
    void OnDeselect(zembla::Ref<OrvexEngine::EventData>) override
    {
        Calls().push_back(NameOf(this) + " deselect");
    }
    void OnMove(zembla::Ref<OrvexEngine::AxisEventData> data) override;
    void OnSubmit(zembla::Ref<OrvexEngine::EventData>) override
    {
        Calls().push_back(NameOf(this) + " submit");
    }
    void OnCancel(zembla::Ref<OrvexEngine::EventData>) override
    {
        Calls().push_back(NameOf(this) + " cancel");
    }

    bool noteUpdates;
    bool useUpdates;
    // Selected from inside this object's select handler.
    zembla::Ref<OrvexEngine::GameObject> selectFromHandler;
};

// An input module that notes what the event system asks of it.
class ModuleProbe : public OrvexEngine::InputModuleBase
{
    ZEMBLA_CLASS(ModuleProbe, OrvexEngine::InputModuleBase)
public:
    void Ctor() { InputModuleBase::Ctor(); }
    void Process() override { Note("process"); }
    bool ShouldActivate() override { return InputModuleBase::ShouldActivate() && wantsActivation; }
    void Activate() override { Note("activate"); }
    void Deactivate() override { Note("deactivate"); }
    void TickModule() override {}

    bool wantsActivation;
    // Noted as "module<tag>".
    int32_t tag;

private:
    void Note(const char* what) { Calls().push_back("module" + std::to_string(tag) + " " + what); }
};
// A callback target noting "callback<tag>".
class CallbackProbe final : public zembla::Object
{
    ZEMBLA_CLASS(CallbackProbe, zembla::Object)
public:
    void Receive(zembla::Ref<OrvexEngine::EventData>) { Calls().push_back("callback" + std::to_string(tag)); }
    int32_t tag;
};
} // namespace ui_test
