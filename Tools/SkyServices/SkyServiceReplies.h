#pragma once

// The replies of the sky view's outside services, written the way those
// services write them: the one place their formats live. The sky services
// program builds its replies with these from its data, and the tests build
// their fixtures with them. Each service's path (or path prefix) is named
// here too; prefixes route whatever numbers an address carries after them.
// Standard library only; any thread.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace sky_replies
{
inline constexpr const char* kAddressKeyPath = "/geo/key";
inline constexpr const char* kNetworkLocatePath = "/geo/locate";
inline constexpr const char* kPlacePathPrefix = "/geo/place/";
inline constexpr const char* kFallbackPath = "/geo/nearby";
inline constexpr const char* kIpLocationPathPrefix = "/geo/ip/";
inline constexpr const char* kProbePath = "/geo/probe";
inline constexpr const char* kStarListPath = "/sky/stars.txt";
inline constexpr const char* kPointReportPath = "/sky/point";
inline constexpr const char* kWebInfoPath = "/sky/info";
inline constexpr const char* kPathDataPath = "/sky/path.txt";
inline constexpr const char* kLabelDataPath = "/sky/labels.txt";
inline constexpr const char* kEntriesPath = "/sky/events";
inline constexpr const char* kFixedEntriesPath = "/sky/events/fixed";
inline constexpr const char* kInfoLinesPath = "/sky/panel.txt";
inline constexpr const char* kGaugeTablePath = "/sky/gauge.txt";
inline constexpr const char* kWeatherPath = "/sky/weather.json";
inline constexpr const char* kImagePathPrefix = "/sky/images/";
// The remote images' default image, under the service root.
inline constexpr const char* kTonightImagePath = "/sky/tonight.jpg";
inline constexpr const char* kXmlCheckPath = "/sky/check.xml";
inline constexpr const char* kWebProbePath = "/sky/probe";

// UTC wall clock "YYYY-MM-DD HH:MM:SS" of a Unix time: the date-time text
// every reply carries (no zone suffix).
std::string UtcWallClock(long long unixSeconds);

// The address service answers one character of its own, then the key.
std::string AddressKeyReply(const std::string& key);

// The network location service: the place, its region and the position, all
// as texts.
std::string NetworkLocationReply(const std::string& place, const std::string& region,
                                 const std::string& latitude, const std::string& longitude);

// The main place service: status elements (one alone means "no result"),
// then the place with its locality and the six address parts, each written
// only when set (an empty text writes an element without content).
struct PlaceNames
{
    int statusCount = 2;
    std::optional<std::string> locality;
    std::optional<std::string> street;
    std::optional<std::string> suburb;
    std::optional<std::string> district;
    std::optional<std::string> county;
    std::optional<std::string> state;
    std::optional<std::string> country;
};
std::string PlaceReply(const PlaceNames& names);

// The second place service: the nearest place's name, its first-level
// administrative name and its distance in kilometres.
std::string FallbackPlaceReply(int statusCount, const std::string& placeName, const std::string& adminName,
                               const std::string& distance = "0.8");

// The star list: one "x~y~z" line per star, each ended by CR LF.
struct StarLine
{
    std::string x;
    std::string y;
    std::string z;
};
std::string StarListReply(const std::vector<StarLine>& stars);

// The web information service: the two Unix times under "times" and, under
// "items", a list whose first element holds an id, the value, a kind and a
// further note; a part left out is not written.
struct WebInfo
{
    std::optional<std::string> riseTime;
    std::optional<std::string> setTime;
    std::optional<std::string> value;
    std::optional<std::string> note;
};
std::string WebInfoReply(const WebInfo& info);

// The information panel's lines (its title first), each ended by the line
// separator.
std::string InfoLinesReply(const std::vector<std::string>& lines);

// The gauge table: one record line "time;value;mode;tilt x;tilt y" per row,
// each ended by the line separator and a carriage return, then the header
// section of four fields when there is one.
struct GaugeRecord
{
    float value;
    int mode;
    float tiltX;
    float tiltY;
};
struct GaugeRow
{
    long long unixSeconds;
    GaugeRecord record;
};
std::string GaugeTableReply(const std::vector<GaugeRow>& rows,
                            const std::optional<std::array<std::string, 4>>& header);

// The IP location service's JSON: the city and the country (left out when
// empty).
std::string IpLocationReply(const std::string& city, const std::string& country);

// The weather service's JSON: the place group with its sunrise and sunset
// texts, the detail, the temperature text (kelvin) under "main", and the
// first condition with its code (left out when unset) and description.
struct Weather
{
    std::string locality;
    std::string sunrise;
    std::string sunset;
    std::string detail;
    std::string temperature;
    std::optional<std::string> conditionCode;
    std::string description;
};
std::string WeatherReply(const Weather& weather);

// The path service: one record "elevation;azimuth;flag;time|" per sample
// (radians, the azimuth clockwise from north; times as UTC wall clock).
struct PathRecord
{
    double elevation;
    double azimuth;
    bool flag;
    long long unixSeconds;
};
std::string PathDataReply(const std::vector<PathRecord>& records);

// The label service: one record "time=top;bottom|" per label.
struct LabelRecord
{
    long long unixSeconds;
    std::string top;
    std::string bottom;
};
std::string LabelDataReply(const std::vector<LabelRecord>& labels);

// The entries service: one entry line of ten fields (its key time, the
// visible flag, a kind, the value, a second value, two directions in
// degrees, its path and its start and end), ended by the record separator.
struct EntryLine
{
    long long keyUnixSeconds = 0;
    long long startUnixSeconds = 0;
    long long endUnixSeconds = 0;
    std::string value = "30.5";
    std::string path = "0.3>2.5~0.31>2.55~";
    std::string kind = "sun";
    std::string visible = "1";
    std::string secondValue = "2.5";
    std::string directionA = "22.5";
    std::string directionB = "337.5";
};
std::string EntriesReply(const std::vector<EntryLine>& entries);
// An entry's path: "elevation>azimuth~" per point, in radians.
struct PathPoint
{
    double elevation;
    double azimuth;
};
std::string EntryPathText(const std::vector<PathPoint>& points);

// A small well-formed XML document for the XML check, holding the text.
std::string XmlCheckReply(const std::string& text);
} // namespace sky_replies
