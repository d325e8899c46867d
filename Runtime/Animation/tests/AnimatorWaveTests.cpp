#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"

namespace
{
void CountRun(void* counter)
{
    static_cast<std::atomic<int>*>(counter)->fetch_add(1, std::memory_order_relaxed);
}

std::vector<JobFunctionAndData> CountingJobs(std::vector<std::atomic<int>>& counters)
{
    std::vector<JobFunctionAndData> jobs;
    for (std::atomic<int>& counter : counters)
        jobs.push_back({&CountRun, &counter});
    return jobs;
}
} // namespace

// The threads of a wave claim its ranges as they come, preferring the ones
// they ran in the last wave over the same entries: whatever they take, every
// entry runs once a wave, through waves over the same entries and waves over
// other entries in between.
TEST(AnimatorWave, EveryEntryRunsOnceAWaveWhicheverThreadsTakeItsRanges)
{
    ASSERT_FALSE(JobQueueExists());
    CreateJobQueue("Animator Wave Jobs", "Animator Wave Worker", 3);
    constexpr int kWaves = 6;
    for (uint32_t count : {1u, 4u, 5u, 17u, 64u, 200u})
    {
        std::vector<std::atomic<int>> counters(count);
        std::vector<std::atomic<int>> others(count + 3);
        const std::vector<JobFunctionAndData> jobs = CountingJobs(counters);
        const std::vector<JobFunctionAndData> otherJobs = CountingJobs(others);
        for (int wave = 1; wave <= kWaves; ++wave)
        {
            Animator::RunWave(jobs.data(), count);
            if (wave % 2 == 0)
                Animator::RunWave(otherJobs.data(), count + 3);
            for (uint32_t i = 0; i < count; ++i)
                ASSERT_EQ(wave, counters[i].load()) << "entry " << i << " of " << count << ", wave " << wave;
        }
        for (uint32_t i = 0; i < count + 3; ++i)
            EXPECT_EQ(kWaves / 2, others[i].load()) << "entry " << i << " of " << count + 3;
    }
    Animator::RunWave(nullptr, 0);
    DestroyJobQueue();
}
