/*
 * Derives a layer's pixel size as points times scale, rounded to nearest: 160.5 points at scale 2
 * give 321.
 */
#include "Platform/iOS/QuartzCore/Layer.h"

#include <cmath>

namespace ios
{
int CAEAGLLayer::pixelWidth() const
{
    return static_cast<int>(std::lround(bounds().width * contentsScale()));
}

int CAEAGLLayer::pixelHeight() const
{
    return static_cast<int>(std::lround(bounds().height * contentsScale()));
}
} // namespace ios
