/*
 * Turns navigation moves into value steps and rearranges a control's rect when its direction
 * changes, using the axis and sense derived from the direction number.
 */
#include "managed/UI/Controls/AxisControl.h"

#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/RectTransform.h"

namespace OrvexEngine
{
// The neighbour search runs only when the move lies on the given axis. Left on a horizontal
// control without a left neighbour gives -1, or +1 when reversed.
float AxisControl::MoveStepSign(Selectable* control, MoveDirection move, int32_t axis, bool reversed)
{
    const float sense = reversed ? -1.0f : 1.0f;
    switch (move)
    {
    case kMoveDirectionLeft:
        return axis == 0 && control->FindNeighbourLeft().IsNull() ? -sense : 0.0f;
    case kMoveDirectionRight:
        return axis == 0 && control->FindNeighbourRight().IsNull() ? sense : 0.0f;
    case kMoveDirectionUp:
        return axis == 1 && control->FindNeighbourUp().IsNull() ? sense : 0.0f;
    case kMoveDirectionDown:
        return axis == 1 && control->FindNeighbourDown().IsNull() ? -sense : 0.0f;
    default:
        return 0.0f;
    }
}

// Both tests can hold: from 0 to 3 the axes are swapped, then the rect is flipped along axis 1.
void AxisControl::FlipLayout(Selectable* control, int32_t oldDirection, int32_t newDirection)
{
    zembla::Ref<RectTransform> rect(dynamic_cast<RectTransform*>(control->get_transform()));
    if (AxisOf(newDirection) != AxisOf(oldDirection))
        RectTransformUtility::FlipLayoutAxes(rect, true, true);
    if (IsReversed(newDirection) != IsReversed(oldDirection))
        RectTransformUtility::FlipLayoutOnAxis(rect, AxisOf(newDirection), true, true);
}
} // namespace OrvexEngine
