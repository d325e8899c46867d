#pragma once

// What the sky services answer, made from the data folder's numbers with
// the reply builders: the path body's track and labels, the passes as
// entries, the information lines, the gauge table, the star positions, the
// web information and the weather. Positions go out as the ephemeris gives
// them (radians where a reply carries radians, azimuth clockwise from north).

#include "Tools/SkyServices/SkyData.h"
#include "Tools/SkyServices/SkyServiceReplies.h"

#include <string>
#include <vector>

namespace sky_services
{
// Every path-body sample of the window; the flag marks a sample above the
// horizon.
std::vector<sky_replies::PathRecord> PathRecords(const SkyData& data);
// A label every ten minutes of the path: the body, then its height.
std::vector<sky_replies::LabelRecord> PathLabels(const SkyData& data);
// One entry per pass that rises before the time (every pass when the time
// is not after the start): key time its highest point, value its highest
// altitude as a percentage of the way to the zenith, second value its
// magnitude, directions its rise and set azimuths, its path the pass's
// samples (at most kEntryPathPoints of them, its ends always).
inline constexpr size_t kEntryPathPoints = 60;
std::vector<sky_replies::EntryLine> PassEntries(const SkyData& data, long long risingBefore);
// The title, the sunset, the Moon's lit fraction, the first two passes and
// the sunrise, as texts.
std::vector<std::string> InformationLines(const SkyData& data);
// An hourly row of the path body: its altitude as a percentage of 90
// degrees, mode 0 while it climbs and 2 while it sinks, and the cosine and
// sine of its azimuth as the tilts; the header names the body, the place and
// the window.
std::string GaugeTable(const SkyData& data);
// The stars above the horizon at the start, as points of the sky frame
// (+y up, azimuth 0 along +z turning towards -x) at kStarRadius.
inline constexpr double kStarRadius = 4.2;
std::string StarList(const SkyData& data);
std::string WebInformation(const SkyData& data);
// The place's weather: its Sun times and a clear sky (no weather data is
// shipped).
std::string WeatherOfPlace(const SkyData& data);
// "HH:MM" of a Unix time in UTC.
std::string ClockText(long long unixSeconds);
} // namespace sky_services
