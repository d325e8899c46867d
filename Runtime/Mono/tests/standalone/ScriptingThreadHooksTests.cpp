// Job workers and the runtime's collector, from a fresh process: with the
// scripting thread hooks installed, a worker is attached to the domain (and
// so registered with the collector) for its whole life.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Platform/Zembla/MetadataManifest.h"
#include "Platform/Zembla/Zembla.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Mono/Scripting/ScriptingThreadHooks.h"

namespace
{
struct JobReport
{
    std::atomic<int> attached{0};
    std::atomic<int> allocated{0};
};

void TouchManagedObjects(void* userData)
{
    JobReport* report = static_cast<JobReport*>(userData);
    if (zembla_thread_current() != nullptr)
        report->attached.fetch_add(1);
    if (zembla_string_new("from a job") != nullptr)
        report->allocated.fetch_add(1);
}

void RunJobs(JobReport& report)
{
    JobQueue queue(2, -1, 0, "Test Queue", "Test Worker");
    for (int i = 0; i < 16; ++i)
        queue.ScheduleJob(&TouchManagedObjects, &report, queue.GetDefaultFence(), kScheduleJobQueued);
    queue.Shutdown(JobQueue::kQuitWhenIdle);
}

void IgnoreRuntimeError(const char*) {}
} // namespace

TEST(ScriptingThreadHooks, WorkersAreAttachedOnlyWhileTheHooksAreInstalled)
{
    const struct
    {
        bool installed;
        int expected;
    } cases[] = {{false, 0}, {true, 16}};
    for (const auto& c : cases)
    {
        if (c.installed)
            InstallScriptingThreadHooks();
        JobReport report;
        RunJobs(report);
        RemoveScriptingThreadHooks();
        EXPECT_EQ(report.attached.load(), c.expected) << c.installed;
        EXPECT_EQ(report.allocated.load(), c.expected) << c.installed;
    }
    // Collecting after the workers detached stops no thread that is gone.
    zembla_gc_collect();
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    MemoryManagerThreadInitialize();
    char pattern[] = "/tmp/orvex-scripting-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    const std::string folder = pattern;
    std::filesystem::create_directories(folder + "/Metadata");
    zembla::MetadataManifest manifest;
    manifest.imageFileNames = {"mscorlib.dll"};
    if (!zembla::WriteMetadataManifest(folder + "/Metadata/global-metadata.dat", manifest))
        return 1;
    zembla_set_error_handler(&IgnoreRuntimeError);
    zembla_set_data_dir(folder.c_str());
    if (zembla_init("ZEMBLA Root Domain", "v2.0.50727") == nullptr)
        return 1;
    const int result = RUN_ALL_TESTS();
    zembla_cleanup();
    std::filesystem::remove_all(folder);
    MemoryManagerThreadCleanup();
    return result;
}
