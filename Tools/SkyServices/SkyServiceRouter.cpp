#include "Tools/SkyServices/SkyServiceRouter.h"

#include "Tools/SkyServices/SkyContent.h"
#include "Tools/SkyServices/SkyImages.h"
#include "Tools/SkyServices/SkyServiceReplies.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace sky_services
{
namespace
{
constexpr const char* kJson = "application/json";
constexpr const char* kXml = "application/xml";
constexpr const char* kUnassignedAddressText = "UNASSIGNED_SYSTEM_ADDRESS";

HttpReply Reply(int status, std::string body, const char* contentType = "text/plain; charset=utf-8")
{
    HttpReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = contentType;
    return reply;
}

HttpReply Kept(const std::string& body, const char* contentType = "text/plain; charset=utf-8")
{
    HttpReply reply;
    reply.kept = &body;
    reply.contentType = contentType;
    return reply;
}

HttpReply NotFound()
{
    return Reply(404, "no such service\n");
}
HttpReply BadRequest(const std::string& why)
{
    return Reply(400, why + "\n");
}

// The decoded values of a query, the first of each name; false on a broken
// escape.
bool ParseQuery(const std::string& query, std::map<std::string, std::string>& values)
{
    size_t at = 0;
    while (at <= query.size() && !query.empty())
    {
        size_t end = query.find('&', at);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(at, end - at);
        const size_t equals = pair.find('=');
        std::string name, value;
        if (!DecodeAddressText(pair.substr(0, equals), name) ||
            !DecodeAddressText(equals == std::string::npos ? std::string() : pair.substr(equals + 1), value))
            return false;
        values.emplace(name, value);
        at = end + 1;
    }
    return true;
}

bool NumberParameter(const std::map<std::string, std::string>& values, const char* name, double& value)
{
    const auto found = values.find(name);
    return found != values.end() && ParseAddressNumber(found->second, value);
}

bool IsLatitude(double v)
{
    return v >= -90.0 && v <= 90.0;
}
bool IsLongitude(double v)
{
    return v >= -180.0 && v <= 180.0;
}

bool IsAddressWord(const std::string& text, const char* extra)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr(extra, c))
            return false;
    return true;
}

std::string Kilometres(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}
} // namespace

bool DecodeAddressText(const std::string& text, std::string& decoded)
{
    decoded.clear();
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            decoded += text[i];
            continue;
        }
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
            return false;
        decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    return true;
}

bool ParseAddressNumber(const std::string& text, double& value)
{
    if (text.empty() || text.size() > 64)
        return false;
    bool digits = false;
    for (char c : text)
    {
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits = true;
        else if (c != '-' && c != '+' && c != '.' && c != 'e' && c != 'E')
            return false;
    }
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return digits && end == text.c_str() + text.size() && std::isfinite(value);
}

SkyServiceRouter::SkyServiceRouter(const SkyData& data) : m_Data(data)
{
    std::string key = "sky-";
    for (char c : data.place.name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    m_LookupKey = key;
    char latitude[32], longitude[32];
    std::snprintf(latitude, sizeof latitude, "%.4f", data.place.latitude);
    std::snprintf(longitude, sizeof longitude, "%.4f", data.place.longitude);
    m_NetworkLocation =
        sky_replies::NetworkLocationReply(data.place.name, data.place.region, latitude, longitude);
    m_Path = sky_replies::PathDataReply(PathRecords(data));
    m_Labels = sky_replies::LabelDataReply(PathLabels(data));
    m_InformationLines = sky_replies::InfoLinesReply(InformationLines(data));
    m_Gauge = GaugeTable(data);
    m_Stars = StarList(data);
    m_WebInformation = WebInformation(data);
    m_Weather = WeatherOfPlace(data);
    m_IpLocation = sky_replies::IpLocationReply(data.place.name, data.place.country);
    m_Png = SkyChartPng(data);
    m_Jpeg = SkyChartJpeg(data);
}

bool SkyServiceRouter::NearPlace(double latitude, double longitude) const
{
    return std::fabs(latitude - m_Data.place.latitude) <= kPlaceToleranceDegrees &&
           std::fabs(longitude - m_Data.place.longitude) <= kPlaceToleranceDegrees;
}

HttpReply SkyServiceRouter::Respond(const std::string& method, const std::string& target) const
{
    if (method != "GET" && method != "HEAD")
        return Reply(405, "only GET and HEAD are answered\n");
    const size_t question = target.find('?');
    std::string path;
    if (!DecodeAddressText(target.substr(0, question), path))
        return BadRequest("broken escape in the path");
    return RespondToGet(path, question == std::string::npos ? std::string() : target.substr(question + 1));
}

HttpReply SkyServiceRouter::RespondToGet(const std::string& path, const std::string& query) const
{
    if (path.rfind("/geo/", 0) == 0)
        return RespondGeo(path, query);
    if (path.rfind("/sky/", 0) == 0)
        return RespondSky(path, query);
    return NotFound();
}

HttpReply SkyServiceRouter::RespondGeo(const std::string& path, const std::string& query) const
{
    std::map<std::string, std::string> values;
    if (!ParseQuery(query, values))
        return BadRequest("broken escape in the query");
    if (path == sky_replies::kAddressKeyPath)
        return Reply(200, sky_replies::AddressKeyReply(m_LookupKey));
    if (path == sky_replies::kNetworkLocatePath)
    {
        const auto key = values.find("key");
        return key != values.end() && key->second == m_LookupKey ? Kept(m_NetworkLocation, kJson)
                                                                 : NotFound();
    }
    if (path == sky_replies::kProbePath)
        return Reply(200, "OK " + m_Data.place.name + "\n");
    if (path.rfind(sky_replies::kIpLocationPathPrefix, 0) == 0)
    {
        const std::string address = path.substr(std::string(sky_replies::kIpLocationPathPrefix).size());
        // The network layer's text for an address it has not learnt yet (a
        // device that reached no facilitator) asks, like an address of the
        // caller's own, for the caller's place.
        const bool unassigned = address == kUnassignedAddressText;
        return unassigned || IsAddressWord(address, ".:") ? Kept(m_IpLocation, kJson)
                                                          : BadRequest("not a network address");
    }
    double latitude = 0.0, longitude = 0.0;
    if (path == sky_replies::kFallbackPath)
    {
        if (!NumberParameter(values, "lat", latitude) || !NumberParameter(values, "lng", longitude) ||
            !IsLatitude(latitude) || !IsLongitude(longitude))
            return BadRequest("lat and lng must be a latitude and a longitude");
        double km = 0.0;
        const GazetteerPlace& place = NearestPlace(m_Data, latitude, longitude, km);
        return Reply(200, sky_replies::FallbackPlaceReply(2, place.name, place.region, Kilometres(km)), kXml);
    }
    if (path.rfind(sky_replies::kPlacePathPrefix, 0) == 0)
    {
        // /geo/place/<latitude>/<longitude>/names.xml
        const std::string rest = path.substr(std::string(sky_replies::kPlacePathPrefix).size());
        const size_t first = rest.find('/');
        const size_t second = first == std::string::npos ? first : rest.find('/', first + 1);
        if (second == std::string::npos || rest.substr(second) != "/names.xml")
            return NotFound();
        if (!ParseAddressNumber(rest.substr(0, first), latitude) ||
            !ParseAddressNumber(rest.substr(first + 1, second - first - 1), longitude) ||
            !IsLatitude(latitude) || !IsLongitude(longitude))
            return BadRequest("the place path holds a latitude and a longitude");
        double km = 0.0;
        const GazetteerPlace& place = NearestPlace(m_Data, latitude, longitude, km);
        sky_replies::PlaceNames names;
        if (km > kPlaceNameRadiusKm)
            names.statusCount = 1;
        else
        {
            names.locality = place.name;
            names.state = place.region;
            names.country = place.country;
        }
        return Reply(200, sky_replies::PlaceReply(names), kXml);
    }
    return NotFound();
}

HttpReply SkyServiceRouter::RespondSky(const std::string& path, const std::string& query) const
{
    std::map<std::string, std::string> values;
    if (!ParseQuery(query, values))
        return BadRequest("broken escape in the query");
    if (path == sky_replies::kPathDataPath)
        return Kept(m_Path);
    if (path == sky_replies::kLabelDataPath)
        return Kept(m_Labels);
    if (path == sky_replies::kStarListPath)
        return Kept(m_Stars);
    if (path == sky_replies::kInfoLinesPath)
        return Kept(m_InformationLines);
    if (path == sky_replies::kGaugeTablePath)
        return Kept(m_Gauge);
    if (path == sky_replies::kWeatherPath)
        return Kept(m_Weather, kJson);
    if (path == sky_replies::kWebProbePath)
        return Reply(200, "OK " + m_Data.place.name + " sky\n");
    if (path == sky_replies::kXmlCheckPath)
        return Reply(200, sky_replies::XmlCheckReply("Sky over " + m_Data.place.name), kXml);
    if (path == sky_replies::kTonightImagePath)
        return Kept(m_Jpeg, "image/jpeg");
    if (path.rfind(sky_replies::kImagePathPrefix, 0) == 0)
    {
        const std::string name = path.substr(std::string(sky_replies::kImagePathPrefix).size());
        const size_t dot = name.rfind('.');
        if (dot == std::string::npos || !IsAddressWord(name.substr(0, dot), "-_"))
            return NotFound();
        const std::string suffix = name.substr(dot);
        if (suffix == ".png")
            return Kept(m_Png, "image/png");
        if (suffix == ".jpg" || suffix == ".jpeg")
            return Kept(m_Jpeg, "image/jpeg");
        return NotFound();
    }
    double x = 0.0, y = 0.0, z = 0.0;
    if (path == sky_replies::kPointReportPath)
    {
        if (!NumberParameter(values, "x", x) || !NumberParameter(values, "y", y) ||
            !NumberParameter(values, "z", z))
            return BadRequest("x, y and z must be numbers");
        return Reply(200, "OK\n");
    }
    if (path == sky_replies::kFixedEntriesPath)
    {
        if (!NumberParameter(values, "id", x))
            return BadRequest("id must be a number");
        return Reply(200, sky_replies::EntriesReply(PassEntries(m_Data, m_Data.start)));
    }
    double latitude = 0.0, longitude = 0.0;
    const bool placed = NumberParameter(values, "lat", latitude) &&
                        NumberParameter(values, "lon", longitude) && IsLatitude(latitude) &&
                        IsLongitude(longitude);
    if (path == sky_replies::kEntriesPath)
    {
        double days = 0.0;
        if (!placed || !NumberParameter(values, "days", days) || days != std::floor(days) || days < 0.0 ||
            days > 366.0)
            return BadRequest("lat, lon and a whole number of days are asked for");
        if (!NearPlace(latitude, longitude))
            return NotFound();
        return Reply(200, sky_replies::EntriesReply(
                              PassEntries(m_Data, m_Data.start + static_cast<long long>(days) * 86400)));
    }
    if (path == sky_replies::kWebInfoPath)
    {
        if (!placed)
            return BadRequest("lat and lon must be a latitude and a longitude");
        return NearPlace(latitude, longitude) ? Kept(m_WebInformation, kJson) : NotFound();
    }
    return NotFound();
}
} // namespace sky_services
