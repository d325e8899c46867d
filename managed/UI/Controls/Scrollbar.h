#pragma once

// A selectable holding a position between 0 and 1, shown by a handle whose
// length is a fraction of its track. The handle can be dragged; holding a
// press on the track beside it pages towards the pointer once a frame;
// navigation moves along its axis step the position, which may be quantised
// into a number of steps.
//
// Main thread only.

#include "Platform/Zembla/corlib/Interfaces.h"
#include "managed/OrvexEngine/Events/ScriptEvent.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/UI/Controls/Selectable.h"
#include "managed/UI/Graphics/CanvasElement.h"

namespace OrvexEngine
{
class Coroutine;

enum class ScrollbarDirection : int32_t
{
    LeftToRight = 0,
    RightToLeft = 1,
    BottomToTop = 2,
    TopToBottom = 3,
};
ZEMBLA_ENUM(ScrollbarDirection);

class ScrollEvent final : public ScriptEvent<float>
{
    ZEMBLA_CLASS(ScrollEvent, ScriptEvent<float>)
};

class Scrollbar : public Selectable,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IPotentialDragHandler,
                  public ICanvasElement
{
    ZEMBLA_CLASS(Scrollbar, Selectable)
public:
    // A handle a fifth of the track, the value event, then the selectable's construction.
    void Ctor();

    zembla::Ref<RectTransform> get_handleRect() { return m_HandleRect; }
    void set_handleRect(zembla::Ref<RectTransform> value);
    ScrollbarDirection get_direction() { return m_Direction; }
    void set_direction(ScrollbarDirection value);
    // The stored position snapped to the nearest step when there are steps.
    float get_value();
    void set_value(float value) { SetValue(value, true); }
    float get_size() { return m_Size; }
    // Clamped to 0..1.
    void set_size(float value);
    int32_t get_stepCount() { return m_StepCount; }
    void set_stepCount(int32_t value);
    // One step, or a tenth without steps.
    float get_keyStep();
    zembla::Ref<ScrollEvent> get_valueChanged() { return m_ValueChanged; }
    void set_valueChanged(zembla::Ref<ScrollEvent> value) { m_ValueChanged = value; }
    int32_t get_axis();
    bool get_reversed();

    // Stores the position clamped to 0..1; when the shown (stepped) position
    // moves, lays the handle out and, when asked, tells the listeners.
    void SetValue(float input, bool notify);
    void ChangeDirection(ScrollbarDirection direction, bool flipLayout);

    void RebuildForStage(CanvasUpdateStage) override {}
    void OnLayoutPassDone() override {}
    void OnGraphicPassDone() override {}
    zembla::Ref<Transform> get_elementTransform() override { return get_transform(); }
    bool IsElementDestroyed() override { return IsDestroyed(); }

    void OnBeginDrag(zembla::Ref<PointerEventData> eventData) override;
    void OnDrag(zembla::Ref<PointerEventData> eventData) override;
    void OnPotentialDrag(zembla::Ref<PointerEventData> eventData) override;
    void OnPointerDown(zembla::Ref<PointerEventData> eventData) override;
    void OnPointerUp(zembla::Ref<PointerEventData> eventData) override;
    void OnMove(zembla::Ref<AxisEventData> eventData) override;
    zembla::Ref<Selectable> FindNeighbourLeft() override;
    zembla::Ref<Selectable> FindNeighbourRight() override;
    zembla::Ref<Selectable> FindNeighbourUp() override;
    zembla::Ref<Selectable> FindNeighbourDown() override;

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;

    // The paging routine of a press held beside the handle (started by
    // OnPointerDown): a step at once, then one at the end of each frame.
    zembla::Ref<zembla::IEnumerator> RepeatClick(zembla::Ref<PointerEventData> eventData);
    // One paging step towards the press (when it is beside the handle);
    // false once the press has ended.
    bool PageTowards(PointerEventData* eventData);

    zembla::Ref<RectTransform> m_HandleRect;
    ScrollbarDirection m_Direction;
    float m_StoredValue;
    float m_Size;
    int32_t m_StepCount;
    zembla::Ref<ScrollEvent> m_ValueChanged;
    zembla::Ref<RectTransform> m_Container;
    Vector2 m_GrabOffset;
    DrivenTransformTracker m_Tracker;
    zembla::Ref<Coroutine> m_RepeatRoutine;
    bool m_ClickRepeating;

private:
    void CacheParts();
    void LayoutParts();
    bool CanDrag(PointerEventData* eventData);
    void DragTo(PointerEventData* eventData);
};

// The paging routine of a held press: a step at once, then one at the end
// of each frame, until the press ends.
class ScrollbarRepeatRoutine final : public zembla::Object, public zembla::IEnumerator
{
    ZEMBLA_CLASS(ScrollbarRepeatRoutine, zembla::Object)
public:
    bool MoveNext() override;
    zembla::Ref<zembla::Object> get_Current() override { return m_Current; }
    void Reset() override;

    zembla::Ref<Scrollbar> m_Scrollbar;
    zembla::Ref<PointerEventData> m_Event;
    zembla::Ref<zembla::Object> m_Current;
};
} // namespace OrvexEngine
