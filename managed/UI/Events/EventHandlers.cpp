/*
 * Describes the handler interfaces to the managed type system, so that scripts' classes can
 * implement them and searches by type can find them. The marker is described by hand; one macro
 * then writes the same description for each of the seventeen kinds: name, image, the marker as its
 * base, and one abstract method. No event passes through here, as delivery belongs to
 * EventDispatch.
 */
#include "managed/UI/Events/EventHandlers.h"

namespace OrvexEngine
{
void ZemblaDescribe(zembla::ClassBuilder<IEventHandler>& c)
{
    c.Name("OrvexEngine.EventSystems", "IEventHandler")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(IEventHandler);

// Interfaces are described with the kind they extend, so that a search for
// the marker finds every handler.
#define ORVEX_HANDLER_KIND(Interface, Operation)                                                             \
    void ZemblaDescribe(zembla::ClassBuilder<Interface>& c)                                                  \
    {                                                                                                        \
        c.Name("OrvexEngine.EventSystems", #Interface)                                                       \
            .Image("OrvexEngine.UI")                                                                         \
            .Flags(zembla::kTypeAttrPublic);                                                                 \
        c.Implements<IEventHandler>();                                                                       \
        c.Method<&Interface::Operation>(#Operation, zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual | \
                                                        zembla::kMethodAttrAbstract);                        \
    }                                                                                                        \
    ZEMBLA_REGISTER(Interface)

// Expands to a description named OrvexEngine.EventSystems.IPointerEnterHandler with the abstract
// method OnPointerEnter. Both names come from the macro's arguments as text, so renaming the C++
// interface or operation also renames what managed code sees.
ORVEX_HANDLER_KIND(IPointerEnterHandler, OnPointerEnter);
ORVEX_HANDLER_KIND(IPointerExitHandler, OnPointerExit);
ORVEX_HANDLER_KIND(IPointerDownHandler, OnPointerDown);
ORVEX_HANDLER_KIND(IPointerUpHandler, OnPointerUp);
ORVEX_HANDLER_KIND(IPointerClickHandler, OnPointerClick);
ORVEX_HANDLER_KIND(IPotentialDragHandler, OnPotentialDrag);
ORVEX_HANDLER_KIND(IBeginDragHandler, OnBeginDrag);
ORVEX_HANDLER_KIND(IDragHandler, OnDrag);
ORVEX_HANDLER_KIND(IEndDragHandler, OnEndDrag);
ORVEX_HANDLER_KIND(IDropHandler, OnDrop);
ORVEX_HANDLER_KIND(IScrollHandler, OnScroll);
// The operation's parameter type is taken from the member pointer: this kind takes a plain
// EventData, the pointer kinds above a PointerEventData.
ORVEX_HANDLER_KIND(IUpdateSelectedHandler, OnUpdateSelected);
ORVEX_HANDLER_KIND(ISelectHandler, OnSelect);
ORVEX_HANDLER_KIND(IDeselectHandler, OnDeselect);
ORVEX_HANDLER_KIND(IMoveHandler, OnMove);
ORVEX_HANDLER_KIND(ISubmitHandler, OnSubmit);
ORVEX_HANDLER_KIND(ICancelHandler, OnCancel);
#undef ORVEX_HANDLER_KIND
} // namespace OrvexEngine
