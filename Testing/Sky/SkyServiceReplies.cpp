/*
 * Fills record structs with made-up values and passes them to builders of the same names, which
 * turn them into reply text. The argument type picks the overload: a count or bare records land
 * here, a vector of full rows goes on to the builder. The last three functions wrap a text in a
 * response for the loopback server.
 */
#include "Testing/Sky/SkyServiceReplies.h"

namespace sky_replies
{
std::string StarListReply(int stars)
{
    std::vector<StarLine> lines;
    // For i = 2 the fields are "2.5", "-2" and "1,002"; a count of 0 passes on an empty list.
    for (int i = 0; i < stars; ++i)
        lines.push_back({std::to_string(i) + ".5", std::to_string(-i), "1,00" + std::to_string(i)});
    return StarListReply(lines);
}

std::string GaugeTableReply(const std::vector<GaugeRecord>& records, bool withHeader)
{
    const long long kDated = 1478080800; // 2016-11-02 10:00:00 UTC
    std::vector<GaugeRow> rows;
    for (const GaugeRecord& record : records)
        rows.push_back({kDated, record});
    return GaugeTableReply(
        rows, withHeader ? std::optional<std::array<std::string, 4>>({"north", "east", "south", "west"})
                         : std::nullopt);
}

std::string WeatherReply(const std::string& temperature, bool withConditionCode)
{
    return WeatherReply(Weather{"Zurich", "06:12", "17:40", "clear", temperature,
                                withConditionCode ? std::optional<std::string>("800") : std::nullopt,
                                "clear sky"});
}

std::string PathDataReply(long long startUnixSeconds, int records, int stepSeconds)
{
    std::vector<PathRecord> path;
    // Record 10 with a 60 s step gets 0.32, 2.54, the flag and start + 600. Widening i first keeps
    // the product from overflowing int.
    for (int i = 0; i < records; ++i)
        path.push_back({0.3 + 0.002 * i, 2.5 + 0.004 * i, i % 10 == 0,
                        startUnixSeconds + static_cast<long long>(i) * stepSeconds});
    return PathDataReply(path);
}

std::string LabelDataReply(long long startUnixSeconds, int records, int stepSeconds)
{
    std::vector<LabelRecord> labels;
    // 25 records give labels for 0, 10 and 20, the flagged ones of the path; the "min" text
    // carries the record index, whatever the step.
    for (int i = 0; i < records; i += 10)
        labels.push_back(
            {startUnixSeconds + static_cast<long long>(i) * stepSeconds, "Sun", std::to_string(i) + " min"});
    return LabelDataReply(labels);
}

LoopbackHttpResponse Ok(const std::string& body)
{
    LoopbackHttpResponse response;
    response.body = body;
    response.headers.push_back({"Content-Type", "text/plain; charset=utf-8"});
    return response;
}

LoopbackHttpResponse Trickling(size_t size, size_t pieceSize, double pauseSeconds)
{
    LoopbackHttpResponse response = Ok(std::string(size, 'x'));
    response.chunkSize = pieceSize;
    response.chunkDelaySeconds = pauseSeconds;
    return response;
}

LoopbackHttpResponse Failing(int status)
{
    LoopbackHttpResponse response;
    response.status = status;
    response.body = "unavailable";
    return response;
}
} // namespace sky_replies
