/*
 * Maintains the view tree, builds and moves touches, and hands them to a view's handlers. Parent
 * and child point at each other without ownership, so adding, removing and destroying a view each
 * update both sides. A touch starts in MakeTouch, is advanced by MoveTo and reaches its view
 * through SendTouchEvent, which reads the phase but does not set it.
 */
#include "Platform/iOS/UIKit/Touch.h"

#include <algorithm>

namespace ios
{
UIView::~UIView()
{
    RemoveFromSuperview();
    // The subviews outlive this view, so their back pointers are cleared; otherwise their next
    // removal would reach into a destroyed parent.
    for (UIView* view : m_Subviews)
        view->m_Superview = nullptr;
}

void UIView::AddSubview(UIView* view)
{
    if (view == nullptr || view == this)
        return;
    // Leaving the old parent first keeps a view under one parent only; adding it again to the same
    // parent moves it to the end of the list.
    view->RemoveFromSuperview();
    view->m_Superview = this;
    m_Subviews.push_back(view);
}

void UIView::RemoveFromSuperview()
{
    if (m_Superview == nullptr)
        return;
    std::vector<UIView*>& siblings = m_Superview->m_Subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_Superview = nullptr;
}

std::unique_ptr<UIView> UIView::SnapshotViewAfterScreenUpdates() const
{
    // The snapshot has the same size and content scale but none of the subviews, and the caller
    // owns it.
    auto snapshot = std::make_unique<UIView>(m_Width, m_Height);
    snapshot->SetContentScaleFactor(m_ContentScaleFactor);
    return snapshot;
}

void UITouch::MoveTo(double x, double y, double time)
{
    // The old location must be saved before it is overwritten.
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
    // Scales by the ratio of the two sizes and takes no account of where the views lie: (100, 50)
    // in a 320 x 480 view becomes (200, 100) in one of 640 x 960. The check above also keeps the
    // divisors positive.
    return CGPoint{point.x * inView->BoundsWidth() / view->BoundsWidth(),
                   point.y * inView->BoundsHeight() / view->BoundsHeight()};
}

void SendTouchEvent(UIView& view, const std::vector<UITouchRef>& changed, const UIEvent& event)
{
    if (changed.empty())
        return;
    const int count = static_cast<int>(changed.size());
    // The first touch's phase picks the handler for the whole batch, so touches in different
    // phases belong in separate calls.
    switch (changed.front()->phase)
    {
    case UITouchPhaseBegan:
        view.TouchesBegan(changed.data(), count, event);
        break;
    case UITouchPhaseMoved:
    case UITouchPhaseStationary:
        view.TouchesMoved(changed.data(), count, event);
        break;
    case UITouchPhaseEnded:
        view.TouchesEnded(changed.data(), count, event);
        break;
    case UITouchPhaseCancelled:
        view.TouchesCancelled(changed.data(), count, event);
        break;
    }
}

UITouchRef MakeTouch(UIView* view, double x, double y, double timestamp)
{
    UITouchRef touch = std::make_shared<UITouch>();
    touch->view = view;
    touch->phase = UITouchPhaseBegan;
    touch->location = CGPoint{x, y};
    // Starting with equal locations makes the first movement delta zero.
    touch->previousLocation = touch->location;
    touch->preciseLocation = touch->location;
    touch->timestamp = timestamp;
    return touch;
}
} // namespace ios
