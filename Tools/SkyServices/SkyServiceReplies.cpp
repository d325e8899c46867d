#include "Tools/SkyServices/SkyServiceReplies.h"

#include <cstdio>
#include <ctime>

namespace sky_replies
{
namespace
{
std::string XmlText(const std::string& text)
{
    std::string escaped;
    for (char c : text)
        switch (c)
        {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += c;
        }
    return escaped;
}

std::string JsonText(const std::string& text)
{
    std::string escaped = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\')
        {
            escaped += '\\';
            escaped += c;
        }
        else if (static_cast<unsigned char>(c) < 0x20)
        {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c));
            escaped += code;
        }
        else
            escaped += c;
    }
    return escaped + "\"";
}

std::string Element(const char* tag, const std::optional<std::string>& text)
{
    if (!text)
        return std::string();
    return std::string("<") + tag + ">" + XmlText(*text) + "</" + tag + ">";
}

std::string Status(int count)
{
    std::string status;
    for (int i = 0; i < count; ++i)
        status += i == 0 ? "<status>OK</status>" : "<status>cached</status>";
    return status;
}

// The wall clock of a Unix time into a buffer of at least 20 bytes.
void WriteWallClock(long long unixSeconds, char* text, size_t size)
{
    const std::time_t time = static_cast<std::time_t>(unixSeconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    std::strftime(text, size, "%Y-%m-%d %H:%M:%S", &utc);
}
} // namespace

std::string UtcWallClock(long long unixSeconds)
{
    char text[32];
    WriteWallClock(unixSeconds, text, sizeof text);
    return text;
}

std::string AddressKeyReply(const std::string& key)
{
    return "=" + key;
}

std::string NetworkLocationReply(const std::string& place, const std::string& region,
                                 const std::string& latitude, const std::string& longitude)
{
    return "{\"placeName\":" + JsonText(place) + ",\"region\":" + JsonText(region) +
           ",\"latitude\":" + JsonText(latitude) + ",\"longitude\":" + JsonText(longitude) +
           ",\"source\":\"network\"}";
}

std::string PlaceReply(const PlaceNames& names)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<geocode>" + Status(names.statusCount) + "<result>" +
           Element("locality", names.locality) + "<address>" + Element("street", names.street) +
           Element("suburb", names.suburb) + Element("district", names.district) +
           Element("county", names.county) + Element("state", names.state) +
           Element("country", names.country) + "</address></result></geocode>\n";
}

std::string FallbackPlaceReply(int statusCount, const std::string& placeName, const std::string& adminName,
                               const std::string& distance)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<geonames>" + Status(statusCount) +
           "<geoname><placeName>" + XmlText(placeName) + "</placeName><adminName1>" + XmlText(adminName) +
           "</adminName1><distance>" + XmlText(distance) + "</distance></geoname></geonames>\n";
}

std::string StarListReply(const std::vector<StarLine>& stars)
{
    std::string list;
    for (const StarLine& star : stars)
        list += star.x + "~" + star.y + "~" + star.z + "\r\n";
    return list;
}

std::string WebInfoReply(const WebInfo& info)
{
    std::string reply = "{\"status\":\"ok\"";
    if (info.riseTime && info.setTime)
        reply +=
            ",\"times\":{\"rise\":" + JsonText(*info.riseTime) + ",\"set\":" + JsonText(*info.setTime) + "}";
    if (info.value && info.note)
        reply += ",\"items\":[[\"7\"," + JsonText(*info.value) + ",\"text\"," + JsonText(*info.note) + "]]";
    return reply + "}";
}

std::string InfoLinesReply(const std::vector<std::string>& lines)
{
    std::string reply;
    for (const std::string& line : lines)
        reply += line + "|";
    return reply;
}

std::string GaugeTableReply(const std::vector<GaugeRow>& rows,
                            const std::optional<std::array<std::string, 4>>& header)
{
    std::string text;
    for (const GaugeRow& row : rows)
    {
        char line[160];
        const GaugeRecord& r = row.record;
        std::snprintf(line, sizeof(line), "%s;%g;%d;%g;%g|\r", UtcWallClock(row.unixSeconds).c_str(), r.value,
                      r.mode, r.tiltX, r.tiltY);
        text += line;
    }
    if (header)
        text += "=" + (*header)[0] + ";" + (*header)[1] + ";" + (*header)[2] + ";" + (*header)[3];
    return text;
}

std::string IpLocationReply(const std::string& city, const std::string& country)
{
    std::string text = "{\"city\":" + JsonText(city);
    if (!country.empty())
        text += ",\"country\":" + JsonText(country);
    return text + "}";
}

std::string WeatherReply(const Weather& weather)
{
    return "{\"sys\":{\"locality\":" + JsonText(weather.locality) +
           ",\"sunrise\":" + JsonText(weather.sunrise) + ",\"sunset\":" + JsonText(weather.sunset) +
           "},\"adminName1\":" + JsonText(weather.detail) +
           ",\"main\":{\"temp\":" + JsonText(weather.temperature) + "},\"weather\":[{" +
           (weather.conditionCode ? "\"id\":" + JsonText(*weather.conditionCode) + "," : std::string()) +
           "\"description\":" + JsonText(weather.description) + "}]}";
}

std::string PathDataReply(const std::vector<PathRecord>& records)
{
    std::string reply;
    char record[96];
    for (const PathRecord& r : records)
    {
        std::snprintf(record, sizeof record, "%.6f;%.6f;%s;", r.elevation, r.azimuth,
                      r.flag ? "true" : "false");
        reply += record + UtcWallClock(r.unixSeconds) + "|";
    }
    return reply;
}

std::string LabelDataReply(const std::vector<LabelRecord>& labels)
{
    std::string reply;
    for (const LabelRecord& label : labels)
        reply += UtcWallClock(label.unixSeconds) + "=" + label.top + ";" + label.bottom + "|";
    return reply;
}

std::string EntriesReply(const std::vector<EntryLine>& entries)
{
    std::string reply;
    for (const EntryLine& entry : entries)
        reply += UtcWallClock(entry.keyUnixSeconds) + ";" + entry.visible + ";" + entry.kind + ";" +
                 entry.value + ";" + entry.secondValue + ";" + entry.directionA + ";" + entry.directionB +
                 ";" + entry.path + ";" + UtcWallClock(entry.startUnixSeconds) + ";" +
                 UtcWallClock(entry.endUnixSeconds) + "|";
    return reply;
}

std::string EntryPathText(const std::vector<PathPoint>& points)
{
    std::string text;
    char point[64];
    for (const PathPoint& p : points)
    {
        std::snprintf(point, sizeof point, "%.6f>%.6f~", p.elevation, p.azimuth);
        text += point;
    }
    return text;
}

std::string XmlCheckReply(const std::string& text)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<check><status>OK</status><text>" + XmlText(text) +
           "</text></check>\n";
}
} // namespace sky_replies
