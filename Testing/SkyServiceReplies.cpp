/*
 * Writes the services' replies by hand as JSON, XML and separator-delimited text, so tests control
 * which parts are present. Values go in exactly as given, without escaping, so a caller must pass
 * text that suits the format. The path, label and entry builders share one clock format, and both
 * place builders share the status lines. Ok() turns a finished text into a response for the
 * loopback server.
 */
#include "Testing/SkyServiceReplies.h"

#include <cstdio>
#include <ctime>

namespace sky_replies
{
namespace
{
// An unset text gives nothing at all, while a set but empty one gives "<street></street>"; a
// client can thus be tested with a missing part and with a blank one.
std::string Element(const char* tag, const std::optional<std::string>& text)
{
    if (!text)
        return std::string();
    if (text->empty())
        return std::string("<") + tag + "></" + tag + ">";
    return std::string("<") + tag + ">" + *text + "</" + tag + ">";
}

std::string Status(int count)
{
    // A count of 3 gives one "OK" followed by two "cached" elements; 0 gives none.
    std::string status;
    for (int i = 0; i < count; ++i)
        status += i == 0 ? "<status>OK</status>" : "<status>cached</status>";
    return status;
}
} // namespace

std::string AddressKeyReply(const std::string& key) { return "=" + key; }

std::string NetworkLocationReply(const std::string& place, const std::string& region, const std::string& latitude,
                                 const std::string& longitude)
{
    return "{\"placeName\":\"" + place + "\",\"region\":\"" + region + "\",\"latitude\":\"" + latitude +
           "\",\"longitude\":\"" + longitude + "\",\"source\":\"network\"}";
}

std::string WebInfoReply(const WebInfo& info)
{
    // The status member is always written, so each optional part can begin with its own comma. A
    // part needs both of its texts: a rise time without a set time leaves out "times" altogether.
    std::string reply = "{\"status\":\"ok\"";
    if (info.riseTime && info.setTime)
        reply += ",\"times\":{\"rise\":\"" + *info.riseTime + "\",\"set\":\"" + *info.setTime + "\"}";
    if (info.value && info.note)
        reply += ",\"items\":[[\"7\",\"" + *info.value + "\",\"text\",\"" + *info.note + "\"]]";
    return reply + "}";
}

std::string PlaceReply(const PlaceNames& names)
{
    // Only the inner elements depend on the names; "<address>" is written even when all its parts
    // are unset.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<geocode>" + Status(names.statusCount) + "<result>" +
           Element("locality", names.locality) + "<address>" + Element("street", names.street) +
           Element("suburb", names.suburb) + Element("district", names.district) + Element("county", names.county) +
           Element("state", names.state) + Element("country", names.country) + "</address></result></geocode>\n";
}

std::string FallbackPlaceReply(int statusCount, const std::string& placeName, const std::string& adminName)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<geonames>" + Status(statusCount) +
           "<geoname><placeName>" + placeName + "</placeName><adminName1>" + adminName +
           "</adminName1><distance>0.8</distance></geoname></geonames>\n";
}

std::string StarListReply(int stars)
{
    std::string list;
    // The line for i = 2 is "2.5~-2~1,002" and its line end.
    for (int i = 0; i < stars; ++i)
        list += std::to_string(i) + ".5~" + std::to_string(-i) + "~1,00" + std::to_string(i) + "\r\n";
    return list;
}

std::string UtcWallClock(long long unixSeconds)
{
    const std::time_t time = static_cast<std::time_t>(unixSeconds);
    // gmtime_r makes the text independent of the machine's time zone and fills a local struct
    // rather than shared storage. 1478080800 becomes "2016-11-02 10:00:00".
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

std::string PathDataReply(long long startUnixSeconds, int records, int stepSeconds)
{
    std::string reply;
    char record[96];
    for (int i = 0; i < records; ++i)
    {
        // Record 10 starts "0.320000;2.540000;true;", and its time and the closing "|" are
        // appended after it. Fixed six decimals keep the 0.002 and 0.004 steps exact in the text.
        std::snprintf(record, sizeof record, "%.6f;%.6f;%s;", 0.3 + 0.002 * i, 2.5 + 0.004 * i,
                      i % 10 == 0 ? "true" : "false");
        reply += record + UtcWallClock(startUnixSeconds + static_cast<long long>(i) * stepSeconds) + "|";
    }
    return reply;
}

std::string LabelDataReply(long long startUnixSeconds, int records, int stepSeconds)
{
    std::string reply;
    // Stepping by 10 gives labels the same times as the flagged path records, provided both
    // builders get the same start and step.
    for (int i = 0; i < records; i += 10)
        reply += UtcWallClock(startUnixSeconds + static_cast<long long>(i) * stepSeconds) + "=Sun;" +
                 std::to_string(i) + " min|";
    return reply;
}

std::string EntriesReply(const std::vector<EntryLine>& entries)
{
    std::string reply;
    // The entry's path uses ">" and "~" inside its field, so it doesn't collide with the ";"
    // between fields or the "|" after the record.
    for (const EntryLine& entry : entries)
        reply += UtcWallClock(entry.keyUnixSeconds) + ";1;sun;" + entry.value + ";2.5;22.5;337.5;" + entry.path + ";" +
                 UtcWallClock(entry.startUnixSeconds) + ";" + UtcWallClock(entry.endUnixSeconds) + "|";
    return reply;
}

LoopbackHttpResponse Ok(const std::string& body)
{
    LoopbackHttpResponse response;
    response.body = body;
    response.headers.push_back({"Content-Type", "text/plain; charset=utf-8"});
    return response;
}

std::string GaugeTableReply(const std::vector<GaugeRecord>& records, bool withHeader)
{
    std::string text;
    for (const GaugeRecord& r : records)
    {
        char line[128];
        // %g drops trailing zeros: value 12.5, mode 1 and tilts 0 and -3 give "12.5;1;0;-3" after
        // the date.
        std::snprintf(line, sizeof(line), "2016-11-02 10:00:00;%g;%d;%g;%g|\r", r.value, r.mode, r.tiltX, r.tiltY);
        text += line;
    }
    // The "=" separates the records from the header; without the header the text ends after the
    // last record, and with no records it is empty.
    if (withHeader)
        text += "=north;east;south;west";
    return text;
}

std::string IpLocationReply(const std::string& city, const std::string& country)
{
    std::string text = "{\"city\":\"" + city + "\"";
    // An empty country leaves out the member instead of writing an empty text.
    if (!country.empty())
        text += ",\"country\":\"" + country + "\"";
    return text + "}";
}

std::string WeatherReply(const std::string& temperature, bool withConditionCode)
{
    // The optional "id" brings its own trailing comma and stands before the description, so the
    // JSON stays well formed without it.
    return std::string(R"({"sys":{"locality":"Zurich","sunrise":"06:12","sunset":"17:40"},"adminName1":"clear",)") +
           R"("main":{"temp":")" + temperature + R"("},"weather":[{)" + (withConditionCode ? R"("id":"800",)" : "") +
           R"("description":"clear sky"}]})";
}

LoopbackHttpResponse Trickling(size_t size, size_t pieceSize, double pauseSeconds)
{
    // A size of 10 with pieces of 4 makes pieces of 4, 4 and 2 bytes, so the body takes at least
    // three pauses.
    LoopbackHttpResponse response = Ok(std::string(size, 'x'));
    response.chunkSize = pieceSize;
    response.chunkDelaySeconds = pauseSeconds;
    return response;
}

LoopbackHttpResponse Failing(int status)
{
    // Starts from a default response rather than Ok(), so no Content-Type is set here.
    LoopbackHttpResponse response;
    response.status = status;
    response.body = "unavailable";
    return response;
}
} // namespace sky_replies
