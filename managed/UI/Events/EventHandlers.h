#pragma once

// The UI event handler kinds. A component receives the events of a kind by
// implementing its interface, whose one operation takes the event record;
// every kind extends the marker IEventHandler, through which the dispatch
// collects a game object's handlers. The kinds are numbered in the order
// below (the dispatch's table of invokers follows it).
//
// IEventHandler is a virtual base, so that a component of several kinds is
// one IEventHandler.

#include "managed/UI/Events/EventData.h"

namespace OrvexEngine
{
class IEventHandler
{
    ZEMBLA_INTERFACE(IEventHandler)
protected:
    virtual ~IEventHandler() = default;
};

// Kind 0.
class IPointerEnterHandler : public virtual IEventHandler
{
    ZEMBLA_INTERFACE(IPointerEnterHandler)
public:
    virtual void OnPointerEnter(zembla::Ref<PointerEventData> eventData) = 0;

protected:
    ~IPointerEnterHandler() override = default;
};

// Kind 1.
class IPointerExitHandler : public virtual IEventHandler
{
    ZEMBLA_INTERFACE(IPointerExitHandler)
public:
    virtual void OnPointerExit(zembla::Ref<PointerEventData> eventData) = 0;

protected:
    ~IPointerExitHandler() override = default;
};

// Kind 2.
class IPointerDownHandler : public virtual IEventHandler
{
    ZEMBLA_INTERFACE(IPointerDownHandler)
public:
    virtual void OnPointerDown(zembla::Ref<PointerEventData> eventData) = 0;

protected:
    ~IPointerDownHandler() override = default;
};

// Kind 3.
class IPointerUpHandler : public virtual IEventHandler
{
    ZEMBLA_INTERFACE(IPointerUpHandler)
public:
    virtual void OnPointerUp(zembla::Ref<PointerEventData> eventData) = 0;

protected:
    ~IPointerUpHandler() override = default;
};

// Kind 4.
class IPointerClickHandler : public virtual IEventHandler
{
    ZEMBLA_INTERFACE(IPointerClickHandler)
public:
    virtual void OnPointerClick(zembla::Ref<PointerEventData> eventData) = 0;

protected:
    ~IPointerClickHandler() override = default;
};

// Kind 5.
class IPotentialDragHandler : public virtual IEventHandler
{
    ZEMBLA_INTERFACE(IPotentialDragHandler)
public:
    virtual void OnPotentialDrag(zembla::Ref<PointerEventData> eventData) = 0;

protected:
    ~IPotentialDragHandler() override = default;
};

// Kind 6.
class IBeginDragHandler : public virtual IEventHandler
{
    ZEMBLA_INTERFACE(IBeginDragHandler)
public:
    virtual void OnBeginDrag(zembla::Ref<PointerEventData> eventData) = 0;

protected:
    ~IBeginDragHandler() override = default;
};

// Kind 7.
class IDragHandler : public virtual IEventHandler
{
    ZEMBLA_INTERFACE(IDragHandler)
public:
    virtual void OnDrag(zembla::Ref<PointerEventData> eventData) = 0;

protected:
    ~IDragHandler() override = default;
};

// Kind 8.
class IEndDragHandler : public virtual IEventHandler
{
    ZEMBLA_INTERFACE(IEndDragHandler)
public:
    virtual void OnEndDrag(zembla::Ref<PointerEventData> eventData) = 0;

protected:
    ~IEndDragHandler() override = default;
};

// Kind 9.
class IDropHandler : public virtual IEventHandler
{
    ZEMBLA_INTERFACE(IDropHandler)
public:
    virtual void OnDrop(zembla::Ref<PointerEventData> eventData) = 0;

protected:
    ~IDropHandler() override = default;
};

// Kind 10.
class IScrollHandler : public virtual IEventHandler
{
    ZEMBLA_INTERFACE(IScrollHandler)
public:
    virtual void OnScroll(zembla::Ref<PointerEventData> eventData) = 0;

protected:
    ~IScrollHandler() override = default;
};

// Kind 11.
class IUpdateSelectedHandler : public virtual IEventHandler
{
    ZEMBLA_INTERFACE(IUpdateSelectedHandler)
public:
    virtual void OnUpdateSelected(zembla::Ref<EventData> eventData) = 0;

protected:
    ~IUpdateSelectedHandler() override = default;
};

// Kind 12.
class ISelectHandler : public virtual IEventHandler
{
    ZEMBLA_INTERFACE(ISelectHandler)
public:
    virtual void OnSelect(zembla::Ref<EventData> eventData) = 0;

protected:
    ~ISelectHandler() override = default;
};

// Kind 13.
class IDeselectHandler : public virtual IEventHandler
{
    ZEMBLA_INTERFACE(IDeselectHandler)
public:
    virtual void OnDeselect(zembla::Ref<EventData> eventData) = 0;

protected:
    ~IDeselectHandler() override = default;
};

// Kind 14.
class IMoveHandler : public virtual IEventHandler
{
    ZEMBLA_INTERFACE(IMoveHandler)
public:
    virtual void OnMove(zembla::Ref<AxisEventData> eventData) = 0;

protected:
    ~IMoveHandler() override = default;
};

// Kind 15.
class ISubmitHandler : public virtual IEventHandler
{
    ZEMBLA_INTERFACE(ISubmitHandler)
public:
    virtual void OnSubmit(zembla::Ref<EventData> eventData) = 0;

protected:
    ~ISubmitHandler() override = default;
};

// Kind 16.
class ICancelHandler : public virtual IEventHandler
{
    ZEMBLA_INTERFACE(ICancelHandler)
public:
    virtual void OnCancel(zembla::Ref<EventData> eventData) = 0;

protected:
    ~ICancelHandler() override = default;
};

} // namespace OrvexEngine
