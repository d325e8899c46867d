#pragma once

// What sliders and scrollbars share: four directions of increasing value
// (left to right, right to left, bottom to top, top to bottom), the axis and
// sense they give, and navigation moves that step the value along the axis.
//
// Main thread only.

#include "managed/UI/Controls/Selectable.h"

namespace OrvexEngine
{
namespace AxisControl
{
// 0 (horizontal) for the first two directions, 1 (vertical) for the others.
inline int32_t AxisOf(int32_t direction)
{
    return direction >= 2 ? 1 : 0;
}
// Right to left and top to bottom run against the axis.
inline bool IsReversed(int32_t direction)
{
    return direction == 1 || direction == 3;
}
// With automatic navigation a control finds no neighbour along its own axis.
inline bool SearchesNoNeighbour(Selectable* control, int32_t axis, int32_t searchAxis)
{
    return control->m_Navigation.get_mode() == kNavigationModeAutomatic && axis == searchAxis;
}
// The sense (+1 or -1) in which the move steps the value: moves along the
// axis with no neighbour that way step it; 0 when the move is across the
// axis, finds a neighbour, or has no direction.
float MoveStepSign(Selectable* control, MoveDirection move, int32_t axis, bool reversed);
// After a change of direction: swaps the control's rect axes (keeping its
// positioning, its children's too) when the axis changed, then flips it along
// the new axis when the sense changed.
void FlipLayout(Selectable* control, int32_t oldDirection, int32_t newDirection);
} // namespace AxisControl
} // namespace OrvexEngine
