#pragma once

// A selectable holding a value between a minimum and a maximum. It shows the
// value by moving the anchors of a fill rect and a handle rect inside their
// parents (or by the fill fraction of a filled image), follows pointer
// presses and drags on its area, and steps the value with navigation moves
// along its axis.
//
// Main thread only.

#include "managed/OrvexEngine/Events/ScriptEvent.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/UI/Controls/Selectable.h"
#include "managed/UI/Graphics/CanvasElement.h"

namespace OrvexEngine
{
enum class SliderDirection : int32_t
{
    LeftToRight = 0,
    RightToLeft = 1,
    BottomToTop = 2,
    TopToBottom = 3,
};
ZEMBLA_ENUM(SliderDirection);

class SliderEvent final : public ScriptEvent<float>
{
    ZEMBLA_CLASS(SliderEvent, ScriptEvent<float>)
};

class Slider : public Selectable, public IDragHandler, public IPotentialDragHandler, public ICanvasElement
{
    ZEMBLA_CLASS(Slider, Selectable)
public:
    // The range 0..1, the value event, then the selectable's construction.
    void Ctor();

    zembla::Ref<RectTransform> get_fillRect() { return m_FillRect; }
    void set_fillRect(zembla::Ref<RectTransform> value);
    zembla::Ref<RectTransform> get_handleRect() { return m_HandleRect; }
    void set_handleRect(zembla::Ref<RectTransform> value);
    SliderDirection get_direction() { return m_Direction; }
    void set_direction(SliderDirection value);
    // The bounds and the whole-numbers-only flag constrain the stored value again
    // (telling the listeners when it moves).
    float get_minValue() { return m_MinValue; }
    void set_minValue(float value);
    float get_maxValue() { return m_MaxValue; }
    void set_maxValue(float value);
    bool get_integersOnly() { return m_IntegersOnly; }
    void set_integersOnly(bool value);
    zembla::Ref<SliderEvent> get_valueChanged() { return m_ValueChanged; }
    void set_valueChanged(zembla::Ref<SliderEvent> value) { m_ValueChanged = value; }

    virtual float get_value();
    virtual void set_value(float value) { SetValue(value, true); }
    // 0 for a range of (about) no width, else where the value lies in it.
    float get_fraction();
    void set_fraction(float value);
    // One navigation step: 1 with whole numbers, else a tenth of the range.
    float get_keyStep();
    // 0 horizontal, 1 vertical.
    int32_t get_axis();
    bool get_reversed();

    // Constrains and stores the value, lays the parts out and, when asked,
    // tells the listeners. The stored value again does nothing.
    virtual void SetValue(float input, bool notify);
    // A new direction; with flipLayout the rect's axes are swapped when the
    // axis changes and its layout flipped when the sense changes.
    void ChangeDirection(SliderDirection direction, bool flipLayout);

    // A slider has no rebuild work of its own.
    void RebuildForStage(CanvasUpdateStage) override {}
    void OnLayoutPassDone() override {}
    void OnGraphicPassDone() override {}
    zembla::Ref<Transform> get_elementTransform() override { return get_transform(); }
    bool IsElementDestroyed() override { return IsDestroyed(); }

    void OnPointerDown(zembla::Ref<PointerEventData> eventData) override;
    void OnDrag(zembla::Ref<PointerEventData> eventData) override;
    void OnPotentialDrag(zembla::Ref<PointerEventData> eventData) override;
    void OnMove(zembla::Ref<AxisEventData> eventData) override;
    // With automatic navigation, nothing along the slider's own axis.
    zembla::Ref<Selectable> FindNeighbourLeft() override;
    zembla::Ref<Selectable> FindNeighbourRight() override;
    zembla::Ref<Selectable> FindNeighbourUp() override;
    zembla::Ref<Selectable> FindNeighbourDown() override;

    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override;
    void OnRectTransformDimensionsChange() override;

    zembla::Ref<RectTransform> m_FillRect;
    zembla::Ref<RectTransform> m_HandleRect;
    SliderDirection m_Direction;
    float m_MinValue;
    float m_MaxValue;
    bool m_IntegersOnly;
    float m_StoredValue;
    zembla::Ref<SliderEvent> m_ValueChanged;
    zembla::Ref<Image> m_FillImage;
    zembla::Ref<Transform> m_FillTransform;
    zembla::Ref<RectTransform> m_FillContainer;
    zembla::Ref<Transform> m_HandleTransform;
    zembla::Ref<RectTransform> m_HandleContainer;
    Vector2 m_GrabOffset;
    DrivenTransformTracker m_Tracker;

private:
    float Constrain(float v);
    void CacheParts();
    void LayoutParts();
    bool CanDrag(PointerEventData* eventData);
    void DragTo(PointerEventData* eventData, zembla::Ref<Camera> camera);
    bool FillIsFilledImage();
};
} // namespace OrvexEngine
