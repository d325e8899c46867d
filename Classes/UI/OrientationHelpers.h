#pragma once

#include "Platform/iOS/UIKit/Touch.h"

namespace ios
{
class UIViewController;
}

// Interface orientations: 1 portrait, 2 portrait upside down, 3 landscape
// right, 4 landscape left.
struct AffineTransform
{
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double tx = 0.0;
    double ty = 0.0;

    static AffineTransform Rotation(double angle);
    AffineTransform Inverted() const;
    // This transform followed by `next`.
    AffineTransform Then(const AffineTransform& next) const;
};

// 1 identity, 2 a half turn, 3 a quarter turn, 4 a quarter turn back; any
// other value identity.
AffineTransform RotationForOrientation(int orientation);
// The inverse of the rotation of `from` followed by the rotation of `to`.
AffineTransform RotationBetweenOrientations(int from, int to);
int ClampOrientation(int orientation);
long ClampOrientation(long orientation);
// The orientation a rotation transform turns `current` into: its angle must
// be a whole number of quarter turns.
int OrientationAfterTransform(int current, const AffineTransform& transform);

// The bounds size a view of `width` x `height` gets when its transform
// `current` is replaced by `next`, so that it keeps covering the same area.
struct ViewSize
{
    double width;
    double height;
};
ViewSize SizeAfterTransform(double width, double height, const AffineTransform& current,
                            const AffineTransform& next);

// A view with the platform's view transform (identity at first).
class TransformableView : public ios::UIView
{
public:
    TransformableView(double width, double height) : ios::UIView(width, height) {}
    const AffineTransform& Transform() const { return m_Transform; }
    void SetTransform(const AffineTransform& transform) { m_Transform = transform; }

private:
    AffineTransform m_Transform;
};

// The controller's interface orientation when below 5, else 1; 1 without one.
int ControllerOrientation(const ios::UIViewController* controller);
// Turns the view to `target`: from system 8.0 on relative to the controller's
// orientation, before it absolutely; the bounds keep covering the same area.
void ApplyOrientationToView(const ios::UIViewController* controller, TransformableView& view, int target);
