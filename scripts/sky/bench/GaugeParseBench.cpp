// The gauge data view's reading of a 1,000-record table (the text's clean-up
// and splits, the culture's date-time, float and integer parses and the
// clock's Unix seconds) against a plain C++ reading of the same text: the
// splits by hand, std::from_chars for the numbers and a fixed-format date
// parse. The records' date-times are local wall-clock times, which both
// readings take to UTC through the zone: the plain one asks the zone once per
// record, for its offset at the wall-clock time read as UTC (the least a
// conversion through the zone does).

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "scripts/sky/GaugeDataView.h"
#include "scripts/sky/TimeKeeper.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr int kRecords = 1000;

app_scripts::GaugeDataView* s_Gauge = nullptr;
std::string s_Table;

std::string MakeTable()
{
    std::string text;
    for (int i = 0; i < kRecords; ++i)
    {
        char line[96];
        std::snprintf(line, sizeof(line), "2016-11-%02d %02d:%02d:00;%d.5;%d;0.%d;-0.%d|\r", 1 + i % 28,
                      i % 24, i % 60, i % 100, i % 3, i % 10, (i + 3) % 10);
        text += line;
    }
    return text + "=north;east;south;west";
}

void BM_GaugeReadTable1000(benchmark::State& state)
{
    const zembla::Ref<zembla::String> reply = zembla::String::FromUtf8(s_Table.c_str());
    for (auto _ : state)
    {
        s_Gauge->ReadTable(reply);
        benchmark::DoNotOptimize(s_Gauge->entryTimes.Get());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_GaugeReadTable1000)->Unit(benchmark::kMicrosecond);

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct PlainRecord
{
    int32_t time;
    float value;
    int32_t mode;
    float tiltX, tiltY;
};

void BM_PlainFromCharsTable1000(benchmark::State& state)
{
    std::vector<PlainRecord> records;
    for (auto _ : state)
    {
        records.clear();
        std::string_view text(s_Table);
        const size_t sections = text.find('=');
        std::string_view body = text.substr(0, sections);
        while (!body.empty())
        {
            const size_t end = body.find('|');
            if (end == std::string_view::npos)
                break;
            std::string_view line = body.substr(0, end);
            body.remove_prefix(end + 1);
            if (!body.empty() && body.front() == '\r')
                body.remove_prefix(1);
            const char* p = line.data();
            const char* last = p + line.size();
            int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
            p = std::from_chars(p, last, y).ptr + 1;
            p = std::from_chars(p, last, mo).ptr + 1;
            p = std::from_chars(p, last, d).ptr + 1;
            p = std::from_chars(p, last, h).ptr + 1;
            p = std::from_chars(p, last, mi).ptr + 1;
            p = std::from_chars(p, last, s).ptr + 1;
            PlainRecord r{};
            const int64_t wall = DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
            const time_t asUtc = static_cast<time_t>(wall);
            std::tm zoned;
            localtime_r(&asUtc, &zoned);
            r.time = static_cast<int32_t>(wall - zoned.tm_gmtoff);
            p = std::from_chars(p, last, r.value).ptr + 1;
            p = std::from_chars(p, last, r.mode).ptr + 1;
            p = std::from_chars(p, last, r.tiltX).ptr + 1;
            std::from_chars(p, last, r.tiltY);
            records.push_back(r);
        }
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);

    // The same work: the product's reading of the table gives the same records.
    s_Gauge->ReadTable(zembla::String::FromUtf8(s_Table.c_str()));
    if (s_Gauge->entryTimes->Length() != static_cast<int32_t>(records.size()))
        state.SkipWithError("the two readings found different record counts");
    for (int32_t i = 0; i < s_Gauge->entryTimes->Length() && i < static_cast<int32_t>(records.size()); ++i)
    {
        const PlainRecord& r = records[static_cast<size_t>(i)];
        if ((*s_Gauge->entryTimes)[i] != r.time || (*s_Gauge->entryValues)[i] != r.value ||
            (*s_Gauge->entryModes)[i] != r.mode || (*s_Gauge->entryTiltX)[i] != r.tiltX ||
            (*s_Gauge->entryTiltY)[i] != r.tiltY)
        {
            state.SkipWithError("the plain reading differs from the product's");
            break;
        }
    }
}
BENCHMARK(BM_PlainFromCharsTable1000)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("gauge-parse-bench"))
        return 1;
    s_Table = MakeTable();
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        auto* clock = world->AddScript<app_scripts::TimeKeeper>(world->NewObject("Clock"));
        clock->set_enabled(false);
        s_Gauge = world->AddScript<app_scripts::GaugeDataView>(world->NewObject("Gauge"));
        s_Gauge->set_enabled(false);
        world->Step();

        benchmark::RunSpecifiedBenchmarks();
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
