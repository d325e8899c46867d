// Writes seeds for SkyListRepliesFuzzer into the folder given: each list
// reply as the sky services write it, behind its reader's byte, and for the
// readers that raise on a short record, one reply with a record cut short.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Testing/Sky/SkyServiceReplies.h"

namespace
{
// 2016-11-02 00:00:00 UTC.
constexpr long long kStart = 1478044800;

// Twelve records 15 seconds apart, the last at kStart + 165. The third field is true for i = 0 and
// i = 10 only, so both of its values occur.
std::vector<sky_replies::PathRecord> Path()
{
    std::vector<sky_replies::PathRecord> records;
    for (int i = 0; i < 12; ++i)
        records.push_back({0.3 + 0.002 * i, 2.5 + 0.004 * i, i % 10 == 0, kStart + 15LL * i});
    return records;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 1;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    namespace replies = sky_replies;
    // The first entry runs from 00:50 to 01:10 around its key at 01:00 and leaves its other fields
    // at their defaults. The second also sets path, visible and value, the last with a comma
    // inside the number.
    std::vector<replies::EntryLine> entries(2);
    entries[0].keyUnixSeconds = kStart + 3600;
    entries[0].startUnixSeconds = kStart + 3000;
    entries[0].endUnixSeconds = kStart + 4200;
    entries[1].keyUnixSeconds = kStart + 7200;
    entries[1].startUnixSeconds = kStart + 7000;
    entries[1].endUnixSeconds = kStart + 7400;
    entries[1].path = replies::EntryPathText({{0.1, 1.0}, {0.2, 1.1}, {0.3, 1.2}});
    entries[1].visible = "0";
    entries[1].value = "1,250.75";
    const std::vector<replies::GaugeRow> gauge = {{kStart, {42.5f, 0, 0.1f, -0.2f}},
                                                  {kStart + 600, {77.0f, 1, 0.3f, 0.4f}},
                                                  {kStart + 1200, {12.0f, 2, -0.5f, 0.0f}}};
    const std::string path = replies::PathDataReply(Path());
    const std::string entryText = replies::EntriesReply(entries);
    const std::string gaugeText =
        replies::GaugeTableReply(gauge, std::array<std::string, 4>{"north", "east", "south", "west"});
    // The leading byte is what ReaderOf takes modulo 7; the rest is served as the reply's body.
    // Reader 0 needs the count-and-character constructor: a string built from the literal "\0"
    // would be empty, and the path's own first character would then pick the reader. The star rows
    // mix plain numbers with one holding a comma, a letter and an empty field.
    const std::vector<std::pair<std::string, std::string>> seeds = {
        {"path", std::string(1, '\0') + path},
        {"path-short-record", std::string(1, '\0') + path.substr(0, path.size() / 2) + "|"},
        {"labels", std::string(1, '\1') +
                       replies::LabelDataReply({{kStart, "Sun", "0 min"}, {kStart + 150, "Sun", "10 min"}})},
        {"entries", std::string(1, '\2') + entryText},
        {"entries-fixed", std::string(1, '\3') + entryText},
        {"entries-short-record", std::string(1, '\2') + "2016-11-02 01:00:00;1;sun|"},
        {"gauge", std::string(1, '\4') + gaugeText},
        {"gauge-no-header", std::string(1, '\4') + replies::GaugeTableReply(gauge, std::nullopt)},
        {"stars", std::string(1, '\5') +
                      replies::StarListReply({{"1.5", "-2", "1,000"}, {"0.25", "x", "3"}, {"7", "8", ""}})},
        {"info",
         std::string(1, '\6') + replies::InfoLinesReply({"Tonight", "one", "two", "three", "four", "five"})},
        {"info-short", std::string(1, '\6') + replies::InfoLinesReply({"Tonight", "one"})},
    };
    bool ok = true;
    for (const auto& [name, bytes] : seeds)
    {
        // Binary mode keeps the platform from translating line ends, and an existing seed of the
        // same name is replaced.
        std::ofstream out(folder / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A stream that failed to open turns the exit code to 1 for good, while the remaining
        // seeds are still tried.
        ok = static_cast<bool>(out) && ok;
    }
    return ok ? 0 : 1;
}
