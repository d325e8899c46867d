#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace ios
{
// Views, touches and touch events as the platform hands them to the
// application's views. A touch object lives as long as a finger stays on the
// screen; whoever tracks it keeps a shared reference (the platform's retain).
//
// Main thread only.

struct CGPoint
{
    double x = 0.0;
    double y = 0.0;
};

class UITouch;
struct UIEvent;
using UITouchRef = std::shared_ptr<UITouch>;

class UIView
{
public:
    UIView(double width, double height) : m_Width(width), m_Height(height) {}
    // Leaves its superview; its subviews are left without one.
    virtual ~UIView();
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    // The platform's touch handlers: `touches` changed in this event.
    virtual void TouchesBegan(const UITouchRef*, int, const UIEvent&) {}
    virtual void TouchesMoved(const UITouchRef*, int, const UIEvent&) {}
    virtual void TouchesEnded(const UITouchRef*, int, const UIEvent&) {}
    virtual void TouchesCancelled(const UITouchRef*, int, const UIEvent&) {}
    double BoundsWidth() const { return m_Width; }
    double BoundsHeight() const { return m_Height; }
    void SetBounds(double width, double height) { m_Width = width, m_Height = height; }
    bool IsMultipleTouchEnabled() const { return m_MultipleTouchEnabled; }
    void SetMultipleTouchEnabled(bool enabled) { m_MultipleTouchEnabled = enabled; }
    // The trait collection's force-touch capability: 0 unknown, 1 unavailable, 2 available.
    int ForceTouchCapability() const { return m_ForceTouchCapability; }
    void SetForceTouchCapability(int capability) { m_ForceTouchCapability = capability; }
    // Points to pixels of the view's layer.
    double ContentScaleFactor() const { return m_ContentScaleFactor; }
    void SetContentScaleFactor(double scale) { m_ContentScaleFactor = scale; }
    bool IsExclusiveTouch() const { return m_ExclusiveTouch; }
    void SetExclusiveTouch(bool exclusive) { m_ExclusiveTouch = exclusive; }
    // Bit 1 flexible width, bit 4 flexible height.
    int AutoresizingMask() const { return m_AutoresizingMask; }
    void SetAutoresizingMask(int mask) { m_AutoresizingMask = mask; }
    // What the platform's accessibility sees: whether the view is one
    // element, and its trait bits (UIAccessibilityTrait...).
    bool IsAccessibilityElement() const { return m_AccessibilityElement; }
    void SetIsAccessibilityElement(bool element) { m_AccessibilityElement = element; }
    uint64_t AccessibilityTraits() const { return m_AccessibilityTraits; }
    void SetAccessibilityTraits(uint64_t traits) { m_AccessibilityTraits = traits; }

    // Subviews back to front; a view has at most one superview, and adding
    // it elsewhere takes it out of the old one. Neither side owns the other.
    const std::vector<UIView*>& Subviews() const { return m_Subviews; }
    UIView* Superview() const { return m_Superview; }
    void AddSubview(UIView* view);
    void RemoveFromSuperview();
    // A new view standing for this view's look once pending screen updates
    // are drawn, of its size and scale. This platform keeps no pixels of
    // views, so the snapshot holds none either.
    std::unique_ptr<UIView> SnapshotViewAfterScreenUpdates() const;

private:
    double m_Width;
    double m_Height;
    UIView* m_Superview = nullptr;
    std::vector<UIView*> m_Subviews;
    bool m_MultipleTouchEnabled = true;
    int m_ForceTouchCapability = 1;
    double m_ContentScaleFactor = 1.0;
    bool m_ExclusiveTouch = false;
    int m_AutoresizingMask = 0;
    bool m_AccessibilityElement = false;
    uint64_t m_AccessibilityTraits = 0;
};

// The accessibility trait of a view whose touches reach it directly while
// accessibility is on (one bit of the trait mask).
constexpr uint64_t UIAccessibilityTraitAllowsDirectInteraction = uint64_t(1) << 17;

enum UITouchPhase
{
    UITouchPhaseBegan = 0,
    UITouchPhaseMoved = 1,
    UITouchPhaseStationary = 2,
    UITouchPhaseEnded = 3,
    UITouchPhaseCancelled = 4,
};

enum UITouchType
{
    UITouchTypeDirect = 0,
    UITouchTypeIndirect = 1,
    UITouchTypeStylus = 2,
};

// One finger (or stylus) on the screen. Locations are in the view's points,
// origin top-left; the previous location is where the touch was at its
// previous event.
class UITouch
{
public:
    UIView* view = nullptr;
    UITouchPhase phase = UITouchPhaseBegan;
    CGPoint location;
    CGPoint previousLocation;
    CGPoint preciseLocation;
    double timestamp = 0.0;
    int tapCount = 1;
    UITouchType type = UITouchTypeDirect;
    double majorRadius = 20.0;
    double majorRadiusTolerance = 5.0;
    double force = 0.0;
    double maximumPossibleForce = 0.0;
    double altitudeAngle = 0.0;
    double azimuthAngle = 0.0;

    // The location in `inView`: views here share the screen's origin, so a
    // location only scales with the bounds.
    CGPoint LocationInView(const UIView* inView) const { return Convert(location, inView); }
    CGPoint PreviousLocationInView(const UIView* inView) const { return Convert(previousLocation, inView); }
    CGPoint PreciseLocationInView(const UIView* inView) const { return Convert(preciseLocation, inView); }

    // Moves the touch: the old location becomes the previous one.
    void MoveTo(double x, double y, double time);

private:
    CGPoint Convert(CGPoint point, const UIView* inView) const;
};

// One touch event: the touches that changed and every touch on the screen.
struct UIEvent
{
    std::vector<UITouchRef> allTouches;
};

// A new touch at (x, y) of `view`, phase began.
UITouchRef MakeTouch(UIView* view, double x, double y, double timestamp);

// What the platform does with a touch event: the changed touches, all of one
// phase, go to the handler of that phase of `view`.
void SendTouchEvent(UIView& view, const std::vector<UITouchRef>& changed, const UIEvent& event);
} // namespace ios
