#pragma once

// The remote images: a chart of the sky at the window's start (the zenith in
// the middle, the horizon the circle's edge, north up and east to the left),
// with the stars and the bodies above the horizon, encoded as PNG or JPEG.

#include "Tools/SkyServices/SkyData.h"

#include <string>

namespace sky_services
{
inline constexpr int kSkyChartSize = 128;

// Empty when the encoder fails.
std::string SkyChartPng(const SkyData& data);
std::string SkyChartJpeg(const SkyData& data);
} // namespace sky_services
