/*
 * Checks how the physics kit's error stream, allocator and job dispatcher connect to engine
 * services. Error codes go in through reportError and come out as captured log messages, while a
 * log callback leaves file and line in s_Seen. The dispatcher tests create a queue with no
 * workers, so a submitted task waits for ExecuteOneJob unless a KitTasksOnThisThread scope is
 * open. Both assert that no queue exists at their start, so each must destroy its own.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Physics/Adapters/PhysicsKitAdapters.h"
#include "Testing/LogCapture.h"

namespace
{
struct SeenLocation
{
    std::string file;
    int line = -1;
};
SeenLocation s_Seen;

void RecordLocation(const char*, EngineString&, EngineString&, int, EngineString& file, int* line, uint32_t,
                    int32_t)
{
    s_Seen.file = file.c_str();
    s_Seen.line = *line;
}

// A kit task that counts its runs and the thread it ran on.
struct CountingTask : physicskit::LightCpuTask
{
    void run() override { ++runs; }
    const char* getName() const override { return "counting"; }
    int runs = 0;
};
} // namespace

TEST(ErrorStreamTest, EachKitCodeReachesTheLogAsItsKindOrNotAtAll)
{
    struct Case
    {
        physicskit::ErrorCode code;
        int logType; // -1: nothing logged
        bool withFile;
    };
    const Case cases[] = {
        {physicskit::kDebugInfo, kLogTypeLog, false},
        {physicskit::kDebugWarning, -1, false},
        {physicskit::kPerfWarning, -1, false},
        {physicskit::kInvalidParameter, kLogTypeError, true},
        {physicskit::kInvalidOperation, kLogTypeError, true},
        {physicskit::kOutOfMemory, kLogTypeError, true},
        {physicskit::kInternalError, kLogTypeError, true},
        {physicskit::kAbort, kLogTypeError, true},
    };
    SetLogPreprocessCallback(&RecordLocation);
    for (const Case& c : cases)
    {
        // Without the reset, a case that never reaches the callback could pass on the location
        // left by the case before.
        s_Seen = SeenLocation();
        LogCapture capture;
        if (c.logType == kLogTypeError)
            capture.Expect("kit says", 1);
        GetPhysicsErrorStream().reportError(c.code, "kit says", "KitSource.cpp", 321);
        const auto messages = capture.Messages();
        ASSERT_EQ(c.logType < 0 ? 0u : 1u, messages.size()) << c.code;
        if (c.logType < 0)
            continue;
        EXPECT_EQ(c.logType, messages[0].logType) << c.code;
        EXPECT_EQ(c.withFile ? "KitSource.cpp" : "", s_Seen.file) << c.code;
        EXPECT_EQ(c.withFile ? 321 : 0, s_Seen.line) << c.code;
    }
    SetLogPreprocessCallback(nullptr);
}

TEST(NovodexAllocatorTest, BlocksAreSixteenByteAlignedAndFreedUnderTheSameLabel)
{
    // 1 is below the alignment and 24 is no multiple of 16, so rounding the size alone does not
    // explain an aligned address.
    for (size_t size : {1u, 24u, 4096u})
    {
        void* block = GetPhysicsAllocator().allocate(size, "Type", "File.cpp", 1);
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 16) << size;
        GetPhysicsAllocator().deallocate(block);
    }
}

TEST(PhysxJobDispatcherTest, WithoutWorkersTasksRunOnTheWaitingThread)
{
    ASSERT_FALSE(JobQueueExists());
    CreateJobQueue("Physics Test Jobs", "Physics Test Worker", 0);
    EXPECT_EQ(0u, GetPhysicsJobDispatcher().getWorkerCount());
    physicskit::TaskManager manager(GetPhysicsJobDispatcher());
    CountingTask task;
    // With no continuation to wait for, dropping the reference is what sends the task to the
    // dispatcher.
    task.setContinuation(manager, nullptr);
    task.removeReference();
    EXPECT_EQ(0, task.runs) << "queued until a thread runs jobs";
    // The call returns false once it finds no job to run, which ends the loop.
    while (ExecuteOneJob())
    {
    }
    EXPECT_EQ(1, task.runs);
    DestroyJobQueue();
}

TEST(PhysxJobDispatcherTest, UnderKitTasksOnThisThreadATaskRunsBeforeItsSubmitReturns)
{
    ASSERT_FALSE(JobQueueExists());
    CreateJobQueue("Physics Test Jobs", "Physics Test Worker", 0);
    physicskit::TaskManager manager(GetPhysicsJobDispatcher());
    auto submit = [&](CountingTask& task)
    {
        task.setContinuation(manager, nullptr);
        task.removeReference();
    };
    CountingTask outer, inner, afterInner, afterOuter;
    {
        KitTasksOnThisThread here;
        submit(outer);
        EXPECT_EQ(1, outer.runs);
        {
            // The end of this scope must not end the outer one: a plain flag cleared here would
            // leave afterInner queued.
            KitTasksOnThisThread nested;
            submit(inner);
            EXPECT_EQ(1, inner.runs);
        }
        submit(afterInner);
        EXPECT_EQ(1, afterInner.runs) << "the outer scope still holds";
    }
    // The queue must be drained before the test ends, because the tasks live on this stack.
    submit(afterOuter);
    EXPECT_EQ(0, afterOuter.runs) << "queued again once the scopes have ended";
    while (ExecuteOneJob())
    {
    }
    EXPECT_EQ(1, afterOuter.runs);
    EXPECT_EQ(1, outer.runs) << "run once only";
    DestroyJobQueue();
}
