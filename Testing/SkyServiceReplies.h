#pragma once

// Test helper: the replies of the sky-view application's outside location
// services, written the way those services write them, for the loopback HTTP
// server: the address service's key, the network location service's JSON,
// the main and second place-name services' XML and the star list. Each
// builder also says which path prefix its service answers under; prefixes
// route the requests whatever numbers the addresses carry after them.

#include "Testing/LoopbackHttpServer.h"

#include <optional>
#include <string>
#include <vector>

namespace sky_replies
{
inline constexpr const char* kAddressKeyPath = "/geo/key";
inline constexpr const char* kNetworkLocatePath = "/geo/locate";
inline constexpr const char* kPlacePathPrefix = "/geo/place/";
inline constexpr const char* kFallbackPath = "/geo/nearby";
inline constexpr const char* kStarListPath = "/sky/stars.txt";
inline constexpr const char* kPointReportPath = "/sky/point";
inline constexpr const char* kProbePath = "/geo/probe";
inline constexpr const char* kWebInfoPath = "/sky/info";
inline constexpr const char* kPathDataPath = "/sky/path.txt";
inline constexpr const char* kLabelDataPath = "/sky/labels.txt";
inline constexpr const char* kEntriesPath = "/sky/events";
inline constexpr const char* kInfoPanelPath = "/sky/panel.txt";
inline constexpr const char* kWebProbePath = "/sky/probe";

// The address service answers one character of its own, then the key.
std::string AddressKeyReply(const std::string& key);

// The network location service: the place, its region and the position, all
// as texts.
std::string NetworkLocationReply(const std::string& place, const std::string& region, const std::string& latitude,
                                 const std::string& longitude);

// The main place service: status lines, then the place with its locality
// and the six address parts, each written only when set (an empty text
// writes an element without content).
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

// The second place service: the nearest place's name and its first-level
// administrative name.
std::string FallbackPlaceReply(int statusCount, const std::string& placeName, const std::string& adminName);

// The star list: one "x~y~z" line per star, each ended by CR LF.
std::string StarListReply(int stars);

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

// The gauge table: one record line per (value, mode, tilt x, tilt y), each
// dated 2016-11-02 10:00:00 and ended by the field separator and a carriage
// return, then the header section of four fields (left out when asked).
struct GaugeRecord
{
    float value;
    int mode;
    float tiltX;
    float tiltY;
};
std::string GaugeTableReply(const std::vector<GaugeRecord>& records, bool withHeader = true);

// The IP location service's JSON: the city and the country.
std::string IpLocationReply(const std::string& city, const std::string& country);

// The weather service's JSON: the place group with sunrise and sunset, the
// detail, the temperature text (kelvin) under "main", and the first
// condition with its code (left out when asked) and description.
std::string WeatherReply(const std::string& temperature, bool withConditionCode = true);

// The path service: one record "elevation;azimuth;flag;time|" a step from
// the Unix time on (radians; the elevation rising from 0.3 by 0.002 and the
// azimuth from 2.5 by 0.004 a record; every tenth record flagged; times as
// UTC wall clock "YYYY-MM-DD HH:MM:SS").
std::string PathDataReply(long long startUnixSeconds, int records, int stepSeconds);
// The label service: a record "time=top;bottom|" every tenth step of the path.
std::string LabelDataReply(long long startUnixSeconds, int records, int stepSeconds);
// The entries service: one entry line of ten fields (its key time, the
// visible flag, a kind, the value, a second value, two directions in
// degrees, its path "elevation>azimuth~..." and its start and end), ended by
// the record separator.
struct EntryLine
{
    long long keyUnixSeconds = 0;
    long long startUnixSeconds = 0;
    long long endUnixSeconds = 0;
    std::string value = "30.5";
    std::string path = "0.3>2.5~0.31>2.55~";
};
std::string EntriesReply(const std::vector<EntryLine>& entries);
// UTC wall clock "YYYY-MM-DD HH:MM:SS" of a Unix time.
std::string UtcWallClock(long long unixSeconds);

LoopbackHttpResponse Ok(const std::string& body);
// A reply of the given size sent in pieces, with a pause before each: its
// first piece sets the download's progress for a while.
LoopbackHttpResponse Trickling(size_t size, size_t pieceSize, double pauseSeconds);
LoopbackHttpResponse Failing(int status = 500);
} // namespace sky_replies
