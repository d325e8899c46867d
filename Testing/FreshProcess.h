#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// Tests that follow a process's life from its start (steps done once per
// process, counters that never go back) check it in a process started afresh
// for the one test: gtest re-executes the program for it (the "threadsafe"
// death-test style, which the program's main sets), so the tests hold in any
// order and on a repeat.
//
//   TEST(Startup, FirstIDs) { EXPECT_IN_A_FRESH_PROCESS([] { ... }); }
//   EXPECT_IN_A_FRESH_PROCESS_THEN(CleanUp, [] { ... });
//
// The child collects the failed checks of the life, runs `finish` (what the
// program's main does after its tests), prints the failures, which the
// parent shows, and exits with their number; the leak check still runs at
// that exit, and static objects are destroyed as at a normal end.
template <typename Life, typename Finish>
[[noreturn]] void LiveInAFreshProcessAndExit(Life life, Finish finish)
{
    testing::TestPartResultArray results;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        life();
        finish();
    }
    int failures = 0;
    for (int i = 0; i < results.size(); ++i)
    {
        const testing::TestPartResult& result = results.GetTestPartResult(i);
        if (!result.failed())
            continue;
        ++failures;
        std::fprintf(stderr, "%s:%d: %s\n", result.file_name() != nullptr ? result.file_name() : "?",
                     result.line_number(), result.message());
    }
    std::fflush(stderr);
    std::exit(failures);
}

// The life is the last argument, so commas of its body need no brackets.
#define EXPECT_IN_A_FRESH_PROCESS_THEN(finish, ...)                                                          \
    EXPECT_EXIT(LiveInAFreshProcessAndExit(__VA_ARGS__, finish), ::testing::ExitedWithCode(0), "")
#define EXPECT_IN_A_FRESH_PROCESS(...) EXPECT_IN_A_FRESH_PROCESS_THEN([] {}, __VA_ARGS__)
