/*
 * Turns one SkyData, which is only read, into the records and reply texts of sky_replies. The
 * path, label, pass and information functions return lists; the gauge, star, web and weather ones
 * hand their values to a reply builder and return its text. Angles are in degrees in SkyData and
 * become radians for records and trigonometry, while printed angles stay in degrees. Time lookups
 * are binary searches, so a body's samples must be in ascending time.
 */
#include "Tools/SkyServices/SkyContent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sky_services
{
namespace
{
constexpr double kRadians = 3.14159265358979323846 / 180.0;
constexpr long long kLabelStepSeconds = 600;
constexpr long long kGaugeStepSeconds = 3600;

// The format must take exactly one double; text beyond 63 characters is cut off.
std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The sample of a body at or after a time (the last one past the end).
const SkySample& SampleAt(const std::vector<SkySample>& samples, long long unixSeconds)
{
    // There must be at least one sample, as back() of an empty vector is undefined. The reference
    // returned points into samples.
    auto at = std::lower_bound(samples.begin(), samples.end(), unixSeconds,
                               [](const SkySample& s, long long t) { return s.unixSeconds < t; });
    return at == samples.end() ? samples.back() : *at;
}

// A body that rose at or before the start counts as up already, so its setting time is told
// instead, or "all night" if it sets no earlier than the end.
std::string PassLine(const SkyData& data, const SkyPass& pass)
{
    if (pass.rise <= data.start)
        return pass.set >= data.end ? pass.body + " up all night"
                                    : pass.body + " up until " + ClockText(pass.set) + " UTC";
    return pass.body + " rises " + ClockText(pass.rise) + " UTC";
}
} // namespace

std::string ClockText(long long unixSeconds)
{
    // Takes the hours and minutes by position: "2000-01-02 03:04:05" gives "03:04".
    return sky_replies::UtcWallClock(unixSeconds).substr(11, 5);
}

std::vector<sky_replies::PathRecord> PathRecords(const SkyData& data)
{
    std::vector<sky_replies::PathRecord> records;
    // The flag is strict: an altitude of exactly 0 does not count as above the horizon.
    for (const SkySample& s : data.SamplesOf(data.pathBody))
        records.push_back({s.altitude * kRadians, s.azimuth * kRadians, s.altitude > 0.0, s.unixSeconds});
    return records;
}

std::vector<sky_replies::LabelRecord> PathLabels(const SkyData& data)
{
    std::vector<sky_replies::LabelRecord> labels;
    for (const SkySample& s : data.SamplesOf(data.pathBody))
    {
        // Picks samples by their offset from the start: one at 1200 seconds gets a label, one at
        // 1250 does not.
        if ((s.unixSeconds - data.start) % kLabelStepSeconds != 0)
            continue;
        const std::string height =
            s.altitude > 0.0 ? Format("%.0f deg high", s.altitude) : "below the horizon";
        labels.push_back({s.unixSeconds, data.pathBody, height + ", az " + Format("%.0f", s.azimuth)});
    }
    return labels;
}

std::vector<sky_replies::EntryLine> PassEntries(const SkyData& data, long long risingBefore)
{
    std::vector<sky_replies::EntryLine> entries;
    for (const SkyPass& pass : data.passes)
    {
        // The limit applies only when it lies after the start; otherwise all passes are kept. A
        // pass rising exactly at the limit is left out.
        if (risingBefore > data.start && pass.rise >= risingBefore)
            continue;
        std::vector<sky_replies::PathPoint> points;
        const std::vector<SkySample>& samples = data.SamplesOf(pass.body);
        auto first = std::lower_bound(samples.begin(), samples.end(), pass.rise,
                                      [](const SkySample& s, long long t) { return s.unixSeconds < t; });
        auto last = std::upper_bound(first, samples.end(), pass.set,
                                     [](long long t, const SkySample& s) { return t < s.unixSeconds; });
        const size_t count = static_cast<size_t>(last - first);
        // Rounds count / (kEntryPathPoints - 1) up, so the loop adds at most kEntryPathPoints - 1
        // points and leaves room for the last sample. With a limit of 10 and 100 samples the
        // stride is 108 / 9 = 12: indices 0 to 96 give nine points, and 99 is added below as the
        // tenth.
        const size_t stride = std::max<size_t>(1, (count + kEntryPathPoints - 2) / (kEntryPathPoints - 1));
        for (size_t i = 0; i < count; i += stride)
            points.push_back({first[i].altitude * kRadians, first[i].azimuth * kRadians});
        if (count > 1 && (count - 1) % stride != 0)
            points.push_back({last[-1].altitude * kRadians, last[-1].azimuth * kRadians});
        sky_replies::EntryLine entry;
        entry.keyUnixSeconds = pass.highest;
        entry.startUnixSeconds = pass.rise;
        entry.endUnixSeconds = pass.set;
        entry.value = Format("%.1f", std::clamp(pass.highestAltitude / 90.0 * 100.0, 0.0, 100.0));
        entry.path = sky_replies::EntryPathText(points);
        entry.kind = pass.body;
        entry.visible = pass.visible ? "1" : "0";
        entry.secondValue = Format("%.1f", pass.magnitude);
        entry.directionA = Format("%.1f", pass.riseAzimuth);
        entry.directionB = Format("%.1f", pass.setAzimuth);
        entries.push_back(entry);
    }
    return entries;
}

std::vector<std::string> InformationLines(const SkyData& data)
{
    std::vector<std::string> lines = {"Sky over " + data.place.name,
                                      "Sunset " + ClockText(data.sunset) + " UTC",
                                      "Moon " + Format("%.1f", data.moonLitPercent) + "% lit"};
    // Two lines whatever the number of passes, so the list has six lines in all.
    for (size_t i = 0; i < 2; ++i)
        lines.push_back(i < data.passes.size() ? PassLine(data, data.passes[i])
                                               : "Nothing else above the horizon");
    lines.push_back("Sunrise " + ClockText(data.sunrise) + " UTC");
    return lines;
}

std::string GaugeTable(const SkyData& data)
{
    const std::vector<SkySample>& samples = data.SamplesOf(data.pathBody);
    std::vector<sky_replies::GaugeRow> rows;
    for (long long t = data.start; t <= data.end; t += kGaugeStepSeconds)
    {
        const SkySample& s = SampleAt(samples, t);
        // The next sample after s, or s itself at the end of the list, where the equal altitudes
        // count as climbing.
        const SkySample& next = SampleAt(samples, s.unixSeconds + 1);
        const bool climbing = next.altitude >= s.altitude;
        // The row carries the sample's own time, which can differ from t. An altitude of 45
        // degrees gives 50, and one below the horizon 0.
        rows.push_back({s.unixSeconds,
                        {static_cast<float>(std::clamp(s.altitude / 90.0 * 100.0, 0.0, 100.0)),
                         climbing ? 0 : 2, static_cast<float>(std::cos(s.azimuth * kRadians)),
                         static_cast<float>(std::sin(s.azimuth * kRadians))}});
    }
    return sky_replies::GaugeTableReply(rows,
                                        std::array<std::string, 4>{data.pathBody, data.place.name,
                                                                   sky_replies::UtcWallClock(data.start),
                                                                   sky_replies::UtcWallClock(data.end)});
}

std::string StarList(const SkyData& data)
{
    std::vector<sky_replies::StarLine> lines;
    for (const SkyStar& star : data.stars)
    {
        const double e = star.altitude * kRadians;
        const double a = star.azimuth * kRadians;
        // The y axis points up. On the horizon, azimuth 0 gives (0, 0, kStarRadius) and azimuth 90
        // gives (-kStarRadius, 0, 0).
        lines.push_back({Format("%.4f", -kStarRadius * std::cos(e) * std::sin(a)),
                         Format("%.4f", kStarRadius * std::sin(e)),
                         Format("%.4f", kStarRadius * std::cos(e) * std::cos(a))});
    }
    return sky_replies::StarListReply(lines);
}

std::string WebInformation(const SkyData& data)
{
    // Sunrise and sunset go out here as plain Unix seconds, unlike the clock texts in
    // WeatherOfPlace.
    return sky_replies::WebInfoReply({std::to_string(data.sunrise), std::to_string(data.sunset),
                                      data.pathBody + " in " + data.pathConstellation,
                                      "Moon " + Format("%.1f", data.moonLitPercent) + "% lit"});
}

std::string WeatherOfPlace(const SkyData& data)
{
    return sky_replies::WeatherReply(sky_replies::Weather{data.place.name, ClockText(data.sunrise),
                                                          ClockText(data.sunset), data.place.region, "281.15",
                                                          std::string("800"), "clear sky"});
}
} // namespace sky_services
