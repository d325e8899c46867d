// The process-wide seed counter from its start: a fresh process in which
// nothing has drawn a seed yet.
#include <gtest/gtest.h>

#include "Runtime/Particles/ParticleRandom.h"

namespace
{
TEST(AutoRandomSeed, CountsUpFromOneNeverGivingZero)
{
    EXPECT_EQ(NextAutoRandomSeed(), 1u);
    EXPECT_EQ(NextAutoRandomSeed(), 2u);
    EXPECT_EQ(NextAutoRandomSeed(), 3u);
}
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
