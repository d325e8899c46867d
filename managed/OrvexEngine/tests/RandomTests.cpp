/*
 * Draws numbers through the managed Random and compares them with what the native generator behind
 * it must give. Both work on one shared state, reached by GetScriptRandomState, so each test sets
 * the state or the seed before it draws. Copies of that state serve as a reference, since drawing
 * from a copy leaves the shared sequence where it was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "Runtime/Foundation/Math/ScriptRandom.h"
#include "managed/OrvexEngine/Random.h"

using OrvexEngine::Random;

namespace
{
// Writes the four words straight into the shared state, past any seeding, so a test can choose the
// exact next draw.
void SetState(uint32_t x, uint32_t y, uint32_t z, uint32_t w)
{
    Rand& state = GetScriptRandomState();
    state.x = x, state.y = y, state.z = z, state.w = w;
}

// With x = 0 the next draw is w ^ (w >> 19): this w makes its low 23 bits all ones.
constexpr uint32_t kWForAllOnes = 0x007FFFF0u;
} // namespace

TEST(Random, EqualBoundsReturnTheBoundWithoutADraw)
{
    // The state is set twice: once to learn the next value, once to show that the two calls with
    // equal bounds have not moved the sequence on.
    SetState(1, 2, 3, 4);
    const float withoutCall = Random::get_value();
    SetState(1, 2, 3, 4);
    EXPECT_EQ(Random::RandomRangeInt(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::get_value(), withoutCall);
}

TEST(Random, IntegerRangesExcludeTheFirstBoundOnlyWhenReversed)
{
    GetScriptRandomState().SetSeed(12345);
    bool sawTen = false;
    for (int i = 0; i < 2000; ++i)
    {
        // Forward the draw is added to the first bound, giving 0 to 9; reversed it is subtracted
        // from it, giving 10 down to 1. The bound named first is the one included.
        const int32_t forward = Random::RandomRangeInt(0, 10);
        EXPECT_TRUE(forward >= 0 && forward < 10) << forward;
        const int32_t reversed = Random::RandomRangeInt(10, 0);
        EXPECT_TRUE(reversed > 0 && reversed <= 10) << reversed;
        sawTen = sawTen || reversed == 10;
    }
    EXPECT_TRUE(sawTen);
}

TEST(Random, TheFullIntegerSpanIsComputedUnsigned)
{
    const int32_t lowest = std::numeric_limits<int32_t>::min();
    const int32_t highest = std::numeric_limits<int32_t>::max();
    const struct
    {
        uint32_t w;
        int32_t forward;
        int32_t reversed;
    } cases[] = {
        {0u, lowest, highest},
        {0xFFFFFFFEu, highest - 1, lowest + 1},
        {0xFFFFFFFFu, lowest, highest},
    };
    for (const auto& c : cases)
    {
        // The draw comes from a copy of the state; the span is 2^32 - 1, unsigned.
        SetState(0, 0, 0, c.w);
        // Copied before the binding draws, because that call moves the shared state on.
        Rand copy = GetScriptRandomState();
        const uint32_t draw = copy.Get();
        const int32_t forward = Random::RandomRangeInt(lowest, highest);
        // The sums are compared unsigned, where they wrap; in signed arithmetic the span alone
        // would overflow. A draw of 0 gives the lowest value here and the highest one in the
        // reversed call.
        EXPECT_EQ(static_cast<uint32_t>(forward), static_cast<uint32_t>(lowest) + draw % 0xFFFFFFFFu);
        SetState(0, 0, 0, c.w);
        const int32_t reversed = Random::RandomRangeInt(highest, lowest);
        EXPECT_EQ(static_cast<uint32_t>(reversed), static_cast<uint32_t>(highest) - draw % 0xFFFFFFFFu);
    }
}

TEST(Random, UnitValuesReachBothEnds)
{
    // The largest 23-bit draw times the float just above 2^-23 rounds to 1.0.
    SetState(0, 0, 0, kWForAllOnes);
    // The check draws from a temporary copy, so the prepared draw is still there for get_value.
    ASSERT_EQ(Rand(GetScriptRandomState()).Get() & 0x7FFFFFu, 0x7FFFFFu);
    EXPECT_EQ(Random::get_value(), 1.0f);
    SetState(0, 0, 0, kWForAllOnes);
    // Range runs against the unit value: 1.0 gives the first bound and, below, 0.0 gives the
    // second. Both ends can therefore be returned.
    EXPECT_EQ(Random::Range(0.0f, 1.0f), 0.0f);

    SetState(0, 0, 0, 0);
    EXPECT_EQ(Random::get_value(), 0.0f);
    SetState(0, 0, 0, 0);
    EXPECT_EQ(Random::Range(0.0f, 1.0f), 1.0f);
}

TEST(Random, AReversedFloatRangeStaysBetweenItsBounds)
{
    GetScriptRandomState().SetSeed(99);
    for (int i = 0; i < 1000; ++i)
    {
        const float value = Random::Range(2.0f, 1.0f);
        EXPECT_TRUE(value >= 1.0f && value <= 2.0f) << value;
    }
}

TEST(Random, DrawsFollowTheXorshiftStep)
{
    SetState(123456789u, 362436069u, 521288629u, 88675123u);
    Rand reference = GetScriptRandomState();
    // Each get_value must use exactly one draw and keep its low 23 bits; a second draw or another
    // mask would part the two sequences.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Random::get_value(), static_cast<float>(reference.Get() & 0x7FFFFFu) * 1.1920930376e-7f)
            << i;
}

TEST(Random, ReversedSmallRangeAndTheOneValueRange)
{
    GetScriptRandomState().SetSeed(78);
    bool seen[4] = {};
    for (int i = 0; i < 300; ++i)
    {
        const int32_t reversed = Random::Range(3, 0);
        // Asserted, not merely expected, because the value indexes the array in the next step.
        // Slot 0 stays unused, as the reversed range ends at 1.
        ASSERT_TRUE(reversed >= 1 && reversed <= 3) << reversed;
        seen[reversed] = true;
        EXPECT_EQ(Random::Range(0, 1), 0);
    }
    EXPECT_TRUE(seen[1] && seen[2] && seen[3]);
}

TEST(Random, ASeedGivesTheSameSequenceThroughEveryBinding)
{
    // The sequence of seed 42, as the generator has always drawn it.
    GetScriptRandomState().SetSeed(42);
    // Hexadecimal floats give the exact bits. The floats, the integers and the two unit values
    // continue one sequence, so reordering the groups would change the results.
    const float ranges[] = {0x1.ff1f28p-1f, 0x1.50e0bp-3f, -0x1.6926b8p-2f, 0x1.346c9p-3f};
    for (float expected : ranges)
        EXPECT_EQ(Random::Range(-1.0f, 1.0f), expected);
    for (int32_t expected : {94, 32, 35, 16})
        EXPECT_EQ(Random::RandomRangeInt(0, 100), expected);
    EXPECT_EQ(Random::get_value(), 0x1.5b7d82p-5f);
    EXPECT_EQ(Random::get_value(), 0x1.3f68fap-1f);
}
