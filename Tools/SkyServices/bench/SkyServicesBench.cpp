// The path-data reply of a 24-hour window (a record a minute) as the
// services answer a request for it: routed and framed with its headers into
// the connection's kept buffer, against writing the same bytes from memory
// into such a buffer. The reply's body is built once, at start-up; the
// reply with that build from the data folder's samples is measured too.
#include "Testing/BenchmarkMain.h"
#include "Tools/SkyServices/SkyContent.h"
#include "Tools/SkyServices/SkyData.h"
#include "Tools/SkyServices/SkyHttpServer.h"
#include "Tools/SkyServices/SkyServiceReplies.h"
#include "Tools/SkyServices/SkyServiceRouter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace
{
sky_services::SkyData g_Data;
std::unique_ptr<sky_services::SkyServiceRouter> g_Router;
std::string g_Framed;

bool SetUp()
{
    std::string error;
    if (!sky_services::LoadSkyData(ORVEX_SKY_SERVICES_DATA_DIR, g_Data, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    g_Router = std::make_unique<sky_services::SkyServiceRouter>(g_Data);
    sky_services::FrameReply(g_Router->Respond("GET", sky_replies::kPathDataPath), true, g_Framed);
    return sky_services::PathRecords(g_Data).size() == 24 * 60 + 1;
}

void TearDown()
{
    g_Router.reset();
}
ORVEX_BENCHMARK_SETUP(&SetUp, &TearDown);

void BM_PathDataReply24h(benchmark::State& state)
{
    std::string out;
    for (auto _ : state)
    {
        sky_services::FrameReply(g_Router->Respond("GET", sky_replies::kPathDataPath), true, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_Framed.size()));
}
BENCHMARK(BM_PathDataReply24h);

void BM_PathDataReplyCopy(benchmark::State& state)
{
    std::string out;
    for (auto _ : state)
    {
        out.assign(g_Framed);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_Framed.size()));
}
BENCHMARK(BM_PathDataReplyCopy);

// The whole reply from the samples: the body built as at start-up (the
// conversion to radians and the formatting of every record), then framed
// with its headers. One item a reply, so that the time per item is the
// reply's, which the absolute goal judges.
void BM_PathDataReplyFromSamples(benchmark::State& state)
{
    std::string out;
    for (auto _ : state)
    {
        sky_services::HttpReply reply;
        reply.body = sky_replies::PathDataReply(sky_services::PathRecords(g_Data));
        sky_services::FrameReply(reply, true, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    if (out != g_Framed)
        state.SkipWithError("the reply built from the samples differs from the one the services send");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PathDataReplyFromSamples);
} // namespace
