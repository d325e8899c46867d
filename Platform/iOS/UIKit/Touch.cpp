#include "Platform/iOS/UIKit/Touch.h"

namespace ios
{
void UITouch::MoveTo(double x, double y, double time)
{
    previousLocation = location;
    location = CGPoint{x, y};
    preciseLocation = location;
    timestamp = time;
}

CGPoint UITouch::Convert(CGPoint point, const UIView* inView) const
{
    if (inView == nullptr || view == nullptr || inView == view || view->BoundsWidth() <= 0.0 ||
        view->BoundsHeight() <= 0.0)
        return point;
    return CGPoint{point.x * inView->BoundsWidth() / view->BoundsWidth(),
                   point.y * inView->BoundsHeight() / view->BoundsHeight()};
}

UITouchRef MakeTouch(UIView* view, double x, double y, double timestamp)
{
    UITouchRef touch = std::make_shared<UITouch>();
    touch->view = view;
    touch->phase = UITouchPhaseBegan;
    touch->location = CGPoint{x, y};
    touch->previousLocation = touch->location;
    touch->preciseLocation = touch->location;
    touch->timestamp = timestamp;
    return touch;
}
} // namespace ios
