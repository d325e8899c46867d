#include "Classes/UI/OrientationHelpers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "Platform/iOS/UIKit/Application.h"
#include "Platform/iOS/UIKit/ViewController.h"
#include "Runtime/Foundation/Logging/LogAssert.h"

AffineTransform AffineTransform::Rotation(double angle)
{
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    return AffineTransform{cosine, sine, -sine, cosine, 0.0, 0.0};
}

AffineTransform AffineTransform::Inverted() const
{
    const double determinant = a * d - b * c;
    if (determinant == 0.0)
        return *this;
    AffineTransform inverse;
    inverse.a = d / determinant;
    inverse.b = -b / determinant;
    inverse.c = -c / determinant;
    inverse.d = a / determinant;
    inverse.tx = (c * ty - d * tx) / determinant;
    inverse.ty = (b * tx - a * ty) / determinant;
    return inverse;
}

AffineTransform AffineTransform::Then(const AffineTransform& next) const
{
    AffineTransform result;
    result.a = a * next.a + b * next.c;
    result.b = a * next.b + b * next.d;
    result.c = c * next.a + d * next.c;
    result.d = c * next.b + d * next.d;
    result.tx = tx * next.a + ty * next.c + next.tx;
    result.ty = tx * next.b + ty * next.d + next.ty;
    return result;
}

AffineTransform RotationForOrientation(int orientation)
{
    switch (orientation)
    {
    case 2:
        return AffineTransform::Rotation(std::numbers::pi);
    case 3:
        return AffineTransform::Rotation(std::numbers::pi / 2.0);
    case 4:
        return AffineTransform::Rotation(-std::numbers::pi / 2.0);
    default:
        return AffineTransform{};
    }
}

AffineTransform RotationBetweenOrientations(int from, int to)
{
    return RotationForOrientation(from).Inverted().Then(RotationForOrientation(to));
}

int ClampOrientation(int orientation)
{
    return orientation <= 4 ? orientation : 1;
}

long ClampOrientation(long orientation)
{
    return orientation <= 4 ? orientation : 1;
}

int OrientationAfterTransform(int current, const AffineTransform& transform)
{
    const float angle = std::atan2(static_cast<float>(transform.b), static_cast<float>(transform.a));
    const int rotDeg = static_cast<int>(std::lround(angle * 57.29577951308232));
    if (rotDeg == 0)
        return current;
    if (rotDeg != 90 && rotDeg != -90 && rotDeg != 180 && rotDeg != -180)
    {
        ReportLogMessage("rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180", 0,
                         __FILE__, __LINE__, kLogModeAssert, 0);
        return current;
    }
    if (current < 1 || current > 4)
    {
        PrintConsole("rotation unhandled: %d\n", rotDeg);
        return current;
    }
    static const int kHalfTurn[4] = {2, 1, 4, 3};
    static const int kQuarterTurn[4] = {3, 4, 2, 1};
    static const int kQuarterTurnBack[4] = {4, 3, 1, 2};
    if (rotDeg == 90)
        return kQuarterTurn[current - 1];
    if (rotDeg == -90)
        return kQuarterTurnBack[current - 1];
    return kHalfTurn[current - 1];
}

ViewSize SizeAfterTransform(double width, double height, const AffineTransform& current,
                            const AffineTransform& next)
{
    const AffineTransform m = current.Inverted().Then(next);
    return ViewSize{std::fabs(width * m.a + height * m.c), std::fabs(width * m.b + height * m.d)};
}

int ControllerOrientation(const ios::UIViewController* controller)
{
    if (controller == nullptr)
        return 1;
    const int orientation = controller->interfaceOrientation();
    return orientation < 5 ? orientation : 1;
}

void ApplyOrientationToView(const ios::UIViewController* controller, TransformableView& view, int target)
{
    const bool from8 = std::atof(ios::GetSystemVersion().c_str()) >= 8.0;
    const AffineTransform transform =
        from8 ? RotationBetweenOrientations(ControllerOrientation(controller), target)
              : RotationForOrientation(target);
    const ViewSize size =
        SizeAfterTransform(view.BoundsWidth(), view.BoundsHeight(), view.Transform(), transform);
    view.SetTransform(transform);
    view.SetBounds(size.width, size.height);
}
