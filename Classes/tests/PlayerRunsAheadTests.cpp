// The planner of the player runs on makers that stand in for players: how
// many it makes at once, which it makes ahead, that it makes each once, and
// the asks it cannot answer.
#include "Classes/tests/PlayerRunsAhead.h"

#include <gtest/gtest-spi.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using player_runs::RunsAhead;

// Makers that count their runs and the most of them under way at once. A
// maker waits (ten seconds at most) until `together` are under way, so that
// the runs a planner makes side by side are seen side by side however the
// threads are scheduled.
struct Makers
{
    std::atomic<int> making{0}, most{0};
    std::atomic<int> made[3] = {0, 0, 0};
    std::mutex orderLock;
    std::vector<int> order;

    std::function<std::unique_ptr<int>()> Maker(int which, int together = 1)
    {
        return [this, which, together]
        {
            const int now = ++making;
            for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);)
            {
            }
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (most < together && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++made[which];
            {
                std::lock_guard<std::mutex> lock(orderLock);
                order.push_back(which);
            }
            --making;
            return std::make_unique<int>(which);
        };
    }
};

TEST(PlayerRunsAhead, TheFirstAskMakesTheSelectedRunsAtMostSoManyAtOnceAndEachOnce)
{
    Makers makers;
    RunsAhead runs(2, 0);
    runs.Plan<int>("a", makers.Maker(0, 2), [] { return true; });
    runs.Plan<int>("b", makers.Maker(1, 2), [] { return true; });
    runs.Plan<int>("c", makers.Maker(2), [] { return false; });

    const int* b = runs.Get<int>("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(*b, 1);
    const int* a = runs.Get<int>("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(*a, 0);
    EXPECT_EQ(runs.Get<int>("a"), a);
    runs.WaitForAll();
    // The two selected runs side by side, the third not made until asked.
    EXPECT_EQ(makers.most, 2);
    EXPECT_EQ(makers.made[0], 1);
    EXPECT_EQ(makers.made[1], 1);
    EXPECT_EQ(makers.made[2], 0);
    const int* c = runs.Get<int>("c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(*c, 2);
    EXPECT_EQ(makers.made[2], 1);
    EXPECT_LE(makers.most, 2);
}

TEST(PlayerRunsAhead, OneAtATimeWhenAskedSo)
{
    Makers makers;
    RunsAhead runs(1, 0);
    for (int which = 0; which < 3; ++which)
        runs.Plan<int>(std::string(1, char('a' + which)), makers.Maker(which), [] { return true; });
    ASSERT_NE(runs.Get<int>("c"), nullptr);
    runs.WaitForAll();
    EXPECT_EQ(makers.most, 1);
    for (int which = 0; which < 3; ++which)
        EXPECT_EQ(makers.made[which], 1) << which;
}

TEST(PlayerRunsAhead, ARunAskedForWhileThePlayersAreTakenTakesTheOneKeptForTheAsks)
{
    Makers makers;
    RunsAhead runs(1, 1);
    runs.Plan<int>("ahead", makers.Maker(0, 2), [] { return true; });
    runs.Plan<int>("asked", makers.Maker(1, 2), [] { return true; });
    runs.Plan<int>("later", makers.Maker(2), [] { return true; });
    runs.StartSelected();
    while (makers.making == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // "ahead" has the one player; "asked" takes the one kept for the asks,
    // and "later" waits for a player of its own.
    ASSERT_NE(runs.Get<int>("asked"), nullptr);
    runs.WaitForAll();
    EXPECT_EQ(makers.most, 2);
    for (int which = 0; which < 3; ++which)
        EXPECT_EQ(makers.made[which], 1) << which;
}

TEST(PlayerRunsAhead, TheRunsMadeAheadGoTheLongestFirst)
{
    Makers makers;
    RunsAhead runs(1, 0);
    runs.Plan<int>(
        "short", makers.Maker(0), [] { return true; }, 1);
    runs.Plan<int>(
        "long", makers.Maker(1), [] { return true; }, 30);
    runs.Plan<int>(
        "middle", makers.Maker(2), [] { return true; }, 10);
    runs.StartSelected();
    runs.WaitForAll();
    EXPECT_EQ(makers.order, (std::vector<int>{1, 2, 0}));
}

TEST(PlayerRunsAhead, AnAskItCannotAnswerFailsTheTestAndAnswersNothing)
{
    Makers makers;
    RunsAhead runs(2, 0);
    runs.Plan<int>("a", makers.Maker(0), [] { return false; });
    runs.Plan<int>("twice", makers.Maker(1), [] { return false; });
    runs.Plan<int>("twice", makers.Maker(2), [] { return false; });
    const struct
    {
        const char* name;
        bool asInt;
        const char* message;
    } cases[] = {
        {"none", true, "no run of this type is planned under the name none"},
        {"a", false, "no run of this type is planned under the name a"},
        {"twice", true, "under the name twice (it is planned twice)"},
    };
    for (const auto& ask : cases)
    {
        SCOPED_TRACE(ask.name);
        bool answered = true;
        EXPECT_NONFATAL_FAILURE(answered = ask.asInt ? runs.Get<int>(ask.name) != nullptr
                                                     : runs.Get<double>(ask.name) != nullptr,
                                ask.message);
        EXPECT_FALSE(answered);
    }
    runs.WaitForAll();
    EXPECT_EQ(makers.made[0] + makers.made[1] + makers.made[2], 0);
}
} // namespace
