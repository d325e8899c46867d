// Reading a style's margin from scripts: the cached wrapper after the first
// read, against making a new borrowing wrapper on every read (what a style
// without the cache would do).

#include "Platform/Zembla/MetadataManifest.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "managed/OrvexEngine/GUIStyle.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
bool StartRuntime()
{
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("guistyle-bench-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder + "/Metadata");
    zembla::MetadataManifest manifest;
    manifest.imageFileNames = {"mscorlib.dll", "OrvexEngine.dll"};
    zembla::WriteMetadataManifest(folder + "/Metadata/global-metadata.dat", manifest);
    const char* argv[] = {"GUIStyleBench"};
    const bool started = InitializeScriptingRuntime(folder.c_str(), folder.c_str(), 1, argv);
    std::filesystem::remove_all(folder);
    return started;
}

void BM_CachedMarginRead(benchmark::State& state)
{
    zembla::Ref<OrvexEngine::GUIStyle> style = zembla::New<OrvexEngine::GUIStyle>();
    style->get_margin();
    for (auto _ : state)
    {
        zembla::Ref<OrvexEngine::RectOffset> margin = style->get_margin();
        benchmark::DoNotOptimize(margin.Get());
    }
    style->Cleanup();
}
BENCHMARK(BM_CachedMarginRead);

void BM_UncachedMarginRead(benchmark::State& state)
{
    zembla::Ref<OrvexEngine::GUIStyle> style = zembla::New<OrvexEngine::GUIStyle>();
    for (auto _ : state)
    {
        zembla::Ref<OrvexEngine::RectOffset> margin = zembla::New<OrvexEngine::RectOffset>(
            static_cast<zembla::Object*>(style.Get()), style->GetRectOffsetPtr(1));
        benchmark::DoNotOptimize(margin.Get());
    }
    style->Cleanup();
}
BENCHMARK(BM_UncachedMarginRead);
} // namespace

int main(int argc, char** argv)
{
    if (!StartRuntime())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ShutdownScriptingRuntime();
    return 0;
}
