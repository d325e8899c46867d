#pragma once

// How navigation leaves a selectable control: a mode of bits (left and right
// searched, up and down searched) or explicit neighbours. A value record,
// copied on assignment and compared field by field.

#include "managed/OrvexEngine/Component.h"

namespace OrvexEngine
{
class Selectable;

enum NavigationMode : int32_t
{
    kNavigationModeNone = 0,
    kNavigationModeHorizontal = 1,
    kNavigationModeVertical = 2,
    kNavigationModeAutomatic = 3,
    // No search: the four neighbours are used as they stand.
    kNavigationModeExplicit = 4,
};
ZEMBLA_ENUM(NavigationMode);

struct Navigation
{
    ZEMBLA_VALUE_TYPE(Navigation)

    NavigationMode m_Mode;
    zembla::Ref<Selectable> m_SelectOnUp;
    zembla::Ref<Selectable> m_SelectOnDown;
    zembla::Ref<Selectable> m_SelectOnLeft;
    zembla::Ref<Selectable> m_SelectOnRight;

    // Mode automatic, no neighbours.
    static Navigation Defaults();

    NavigationMode get_mode() { return m_Mode; }
    void set_mode(NavigationMode value) { m_Mode = value; }
    zembla::Ref<Selectable> get_selectOnUp() { return m_SelectOnUp; }
    void set_selectOnUp(zembla::Ref<Selectable> value) { m_SelectOnUp = value; }
    zembla::Ref<Selectable> get_selectOnDown() { return m_SelectOnDown; }
    void set_selectOnDown(zembla::Ref<Selectable> value) { m_SelectOnDown = value; }
    zembla::Ref<Selectable> get_selectOnLeft() { return m_SelectOnLeft; }
    void set_selectOnLeft(zembla::Ref<Selectable> value) { m_SelectOnLeft = value; }
    zembla::Ref<Selectable> get_selectOnRight() { return m_SelectOnRight; }
    void set_selectOnRight(zembla::Ref<Selectable> value) { m_SelectOnRight = value; }

    // The mode exactly, the neighbours by engine-object equality.
    bool Equals(const Navigation& other) const;
    static bool op_Equality(Navigation a, Navigation b) { return a.Equals(b); }
    static bool op_Inequality(Navigation a, Navigation b) { return !a.Equals(b); }
};
} // namespace OrvexEngine
