/*
 * Loads five tab-separated tables of a folder into one SkyData and answers lookups on it.
 * LoadSkyData runs one reader per table; each gives ReadTable a file name, a header and a function
 * that parses a row's fields and stores them. The first bad row ends the load with its file and
 * line as the message. The place must come before the ephemeris, whose last check needs the path
 * body named there, and NearestPlace relies on the non-empty gazetteer that its reader enforces.
 */
#include "Tools/SkyServices/SkyData.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace sky_services
{
namespace
{
constexpr double kEarthRadiusKm = 6371.0;
constexpr double kDegrees = 3.14159265358979323846 / 180.0;

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    // getline yields nothing after a final tab, so that empty field is added here: two fields and
    // a closing tab make three. An empty line gives no fields, which ReadTable refuses as a bad
    // row.
    if (!line.empty() && line.back() == '\t')
        fields.push_back(std::string());
    return fields;
}

// The whole text must be used up, so "12x" fails. errno is cleared first because strtod sets it
// only on a range error, and isfinite refuses the "inf" and "nan" that strtod accepts. value may
// be overwritten even on failure.
bool ParseDouble(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

bool ParseInteger(const std::string& text, long long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    // On overflow strtoll returns the nearest limit, which only errno tells from a real value.
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end == text.c_str() + text.size();
}

// Reads a table: its header must be the expected one, each row as many
// fields; each row goes to the reader, which says false for a bad field.
bool ReadTable(const std::string& folder, const char* name, const std::vector<std::string>& header,
               const std::function<bool(const std::vector<std::string>&)>& row, std::string& error)
{
    const std::string path = folder + "/" + name;
    std::ifstream in(path);
    if (!in)
    {
        error = path + ": cannot be read";
        return false;
    }
    std::string line;
    // Names, number and order of the columns must all match, so the row functions can index their
    // fields by fixed positions. An empty file fails here too.
    if (!std::getline(in, line) || SplitTabs(line) != header)
    {
        error = path + ":1: not the expected header";
        return false;
    }
    for (int number = 2; std::getline(in, line); ++number)
    {
        const std::vector<std::string> fields = SplitTabs(line);
        if (fields.size() != header.size() || !row(fields))
        {
            error = path + ":" + std::to_string(number) + ": bad row";
            return false;
        }
    }
    return true;
}

// The rows go into a map first, so keys may come in any order. emplace reports a repeated key as
// not inserted, which makes its row bad; keys not asked for below are ignored.
bool ReadPlace(const std::string& folder, SkyData& data, std::string& error)
{
    std::map<std::string, std::string> values;
    if (!ReadTable(
            folder, "place.tsv", {"key", "value"},
            [&](const std::vector<std::string>& f) { return values.emplace(f[0], f[1]).second; }, error))
        return false;
    auto text = [&](const char* key, std::string& out)
    {
        const auto found = values.find(key);
        if (found == values.end() || found->second.empty())
            return false;
        out = found->second;
        return true;
    };
    auto number = [&](const char* key, double& out)
    {
        std::string value;
        return text(key, value) && ParseDouble(value, out);
    };
    auto integer = [&](const char* key, long long& out)
    {
        std::string value;
        return text(key, value) && ParseInteger(value, out);
    };
    GazetteerPlace& place = data.place;
    // The tests stop at the first failure, so the window's ends are compared only once both have
    // parsed. An empty or reversed window is refused.
    if (!text("name", place.name) || !text("region", place.region) || !text("country", place.country) ||
        !number("latitude", place.latitude) || !number("longitude", place.longitude) ||
        !integer("start", data.start) || !integer("end", data.end) || !text("path_body", data.pathBody) ||
        !text("path_constellation", data.pathConstellation) || !integer("sunset", data.sunset) ||
        !integer("sunrise", data.sunrise) || !number("moon_lit_percent", data.moonLitPercent) ||
        data.end <= data.start)
    {
        error = folder + "/place.tsv: a value is missing or does not parse";
        return false;
    }
    return true;
}

// index maps a body's name to its position in bodies and samples, which grow together and stay
// parallel. Rows of different bodies may be mixed, since only the times within one body must rise.
bool ReadEphemeris(const std::string& folder, SkyData& data, std::string& error)
{
    std::map<std::string, size_t> index;
    const bool read = ReadTable(
        folder, "ephemeris.tsv", {"body", "unix_seconds", "altitude_degrees", "azimuth_degrees"},
        [&](const std::vector<std::string>& f)
        {
            SkySample sample{};
            if (f[0].empty() || !ParseInteger(f[1], sample.unixSeconds) ||
                !ParseDouble(f[2], sample.altitude) || !ParseDouble(f[3], sample.azimuth))
                return false;
            // A new name gets the current size as its position, the slot filled just below; a
            // known name gives back its old one.
            auto [at, added] = index.emplace(f[0], data.bodies.size());
            if (added)
            {
                data.bodies.push_back(f[0]);
                data.samples.emplace_back();
            }
            std::vector<SkySample>& samples = data.samples[at->second];
            // Lookups bisect by time: the samples of a body must rise in time.
            if (!samples.empty() && samples.back().unixSeconds >= sample.unixSeconds)
                return false;
            samples.push_back(sample);
            return true;
        },
        error);
    if (read && data.SamplesOf(data.pathBody).size() < 2)
    {
        error = folder + "/ephemeris.tsv: fewer than two samples of the path body " + data.pathBody;
        return false;
    }
    return read;
}

bool ReadPasses(const std::string& folder, SkyData& data, std::string& error)
{
    return ReadTable(
        folder, "passes.tsv",
        {"body", "rise", "highest", "set", "highest_altitude_degrees", "rise_azimuth_degrees",
         "set_azimuth_degrees", "magnitude", "constellation", "visible"},
        [&](const std::vector<std::string>& f)
        {
            SkyPass pass{};
            pass.body = f[0];
            pass.constellation = f[8];
            long long visible = 0;
            // A pass may set at the second it rises, but not before; any non-zero visible field
            // counts as true.
            if (f[0].empty() || !ParseInteger(f[1], pass.rise) || !ParseInteger(f[2], pass.highest) ||
                !ParseInteger(f[3], pass.set) || !ParseDouble(f[4], pass.highestAltitude) ||
                !ParseDouble(f[5], pass.riseAzimuth) || !ParseDouble(f[6], pass.setAzimuth) ||
                !ParseDouble(f[7], pass.magnitude) || !ParseInteger(f[9], visible) || pass.set < pass.rise)
                return false;
            pass.visible = visible != 0;
            data.passes.push_back(pass);
            return true;
        },
        error);
}

bool ReadStars(const std::string& folder, SkyData& data, std::string& error)
{
    return ReadTable(
        folder, "stars.tsv", {"name", "altitude_degrees", "azimuth_degrees", "magnitude"},
        [&](const std::vector<std::string>& f)
        {
            SkyStar star{f[0], 0.0, 0.0, 0.0};
            if (!ParseDouble(f[1], star.altitude) || !ParseDouble(f[2], star.azimuth) ||
                !ParseDouble(f[3], star.magnitude))
                return false;
            data.stars.push_back(star);
            return true;
        },
        error);
}

bool ReadGazetteer(const std::string& folder, SkyData& data, std::string& error)
{
    const bool read = ReadTable(
        folder, "gazetteer.tsv", {"name", "region", "country", "latitude", "longitude"},
        [&](const std::vector<std::string>& f)
        {
            GazetteerPlace place{f[0], f[1], f[2], 0.0, 0.0};
            if (f[0].empty() || !ParseDouble(f[3], place.latitude) || !ParseDouble(f[4], place.longitude))
                return false;
            data.gazetteer.push_back(place);
            return true;
        },
        error);
    // NearestPlace takes the first entry without a test, so an empty gazetteer has to fail here.
    if (read && data.gazetteer.empty())
    {
        error = folder + "/gazetteer.tsv: no place";
        return false;
    }
    return read;
}
} // namespace

// The static empty vector gives unknown names a reference that outlives the call. Other results
// point into samples and hold only while that vector is left unchanged.
const std::vector<SkySample>& SkyData::SamplesOf(const std::string& body) const
{
    static const std::vector<SkySample> kNone;
    const auto found = std::find(bodies.begin(), bodies.end(), body);
    return found == bodies.end() ? kNone : samples[static_cast<size_t>(found - bodies.begin())];
}

// Old content is dropped first. After a failure data holds whatever was read up to then, so it is
// usable only when the result is true.
bool LoadSkyData(const std::string& folder, SkyData& data, std::string& error)
{
    data = SkyData();
    return ReadPlace(folder, data, error) && ReadEphemeris(folder, data, error) &&
           ReadPasses(folder, data, error) && ReadStars(folder, data, error) &&
           ReadGazetteer(folder, data, error);
}

const GazetteerPlace& NearestPlace(const SkyData& data, double latitude, double longitude, double& kilometres)
{
    const GazetteerPlace* nearest = &data.gazetteer.front();
    // No distance is negative, so this marks that nothing is measured yet; on a tie the earlier
    // entry stays.
    double best = -1.0;
    for (const GazetteerPlace& place : data.gazetteer)
    {
        // Haversine: the great-circle distance between the two positions.
        const double dLat = (place.latitude - latitude) * kDegrees;
        // The difference may exceed 180 degrees: from 179.5 to -179.5 it is 359 in size, yet the
        // squared sine of its half equals that of half a degree, so the short way round is
        // measured.
        const double dLon = (place.longitude - longitude) * kDegrees;
        const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                         std::cos(latitude * kDegrees) * std::cos(place.latitude * kDegrees) *
                             std::sin(dLon / 2) * std::sin(dLon / 2);
        // min keeps rounding from pushing asin's argument above 1, which would give NaN. For one
        // degree of latitude sqrt(a) is sin(0.5 degrees), and 2 * 6371 * 0.008727 gives about
        // 111.2 km.
        const double distance = 2.0 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
        if (best < 0.0 || distance < best)
        {
            best = distance;
            nearest = &place;
        }
    }
    kilometres = best;
    return *nearest;
}
} // namespace sky_services
