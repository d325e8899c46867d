#pragma once

// The layout interfaces. Layout elements report, per axis, a minimum, a
// preferred and a flexible size (a negative size: no opinion on it); layout
// controllers set the sizes and positions of the rect transforms they drive.
// A layout group arranges its children (an object with an enabled group
// belongs to its parent's layout tree); a self controller sizes its own rect
// transform and runs before the other controllers of its object.

#include "Platform/Zembla/Object.h"

namespace OrvexEngine
{
class ILayoutElement
{
    ZEMBLA_INTERFACE(ILayoutElement)
public:
    virtual void CalculateHorizontalInput() = 0;
    virtual void CalculateVerticalInput() = 0;
    virtual float get_minWidth() = 0;
    virtual float get_preferredWidth() = 0;
    virtual float get_flexibleWidth() = 0;
    virtual float get_minHeight() = 0;
    virtual float get_preferredHeight() = 0;
    virtual float get_flexibleHeight() = 0;
    virtual int32_t get_layoutPriority() = 0;

protected:
    virtual ~ILayoutElement() = default;
};

class ILayoutController
{
    ZEMBLA_INTERFACE(ILayoutController)
public:
    virtual void ApplyHorizontalLayout() = 0;
    virtual void ApplyVerticalLayout() = 0;

protected:
    virtual ~ILayoutController() = default;
};

class ILayoutGroup : public virtual ILayoutController
{
    ZEMBLA_INTERFACE(ILayoutGroup)
protected:
    ~ILayoutGroup() override = default;
};

class ILayoutSelfController : public virtual ILayoutController
{
    ZEMBLA_INTERFACE(ILayoutSelfController)
protected:
    ~ILayoutSelfController() override = default;
};

// A child all of whose ignorers answer true is left out of its parent group.
class ILayoutIgnorer
{
    ZEMBLA_INTERFACE(ILayoutIgnorer)
public:
    virtual bool get_ignoreLayout() = 0;

protected:
    virtual ~ILayoutIgnorer() = default;
};
} // namespace OrvexEngine
