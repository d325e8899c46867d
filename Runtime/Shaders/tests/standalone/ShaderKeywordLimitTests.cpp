// Fills the process-wide keyword registry to its limit, so it runs alone.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Shaders/GpuProgramBlob/ReadGpuProgramBlob.h"
#include "Runtime/Gfx/Keywords/ShaderKeywords.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"

// Fills the keyword registry through name lookups, then reads a program blob that names one
// keyword too many and checks the fallback index and the logging. The steps share the registry and
// build on each other, so their order matters. The custom main brackets the run with runtime setup
// and cleanup.
TEST(ShaderKeywordLimitTests, BuiltinsComeFirstAndThe129thKeywordOfABlobMapsTo127)
{
    EXPECT_EQ(0, GetShaderKeywordIndex("SPOT"));
    EXPECT_EQ(30, GetShaderKeywordIndex("LOD_FADE_CROSSFADE"));
    // Must run before the loop, whose first lookup claims index 31.
    EXPECT_STREQ("", GetShaderKeywordName(31));
    // Looking up an unknown name registers it at the next free index, so KEYWORD_31 to KEYWORD_127
    // use up the remaining slots.
    for (int i = 31; i < kMaxShaderKeywords; ++i)
        EXPECT_EQ(i, GetShaderKeywordIndex(("KEYWORD_" + std::to_string(i)).c_str()));

    GpuProgramBlobDescription description;
    description.keywords = {"SPOT", "ONE_TOO_MANY"};
    std::vector<uint8_t> bytes = GpuProgramBlobWriter::Write(description);
    LogCapture capture;
    capture.Expect("Maximum number (128) of shader keywords exceeded, keyword ONE_TOO_MANY will be ignored.");
    auto program = ReadGpuProgramBlob(bytes.data(), bytes.data() + bytes.size());
    ASSERT_NE(nullptr, program);
    EXPECT_TRUE(program->keywords.IsEnabled(0));
    EXPECT_TRUE(program->keywords.IsEnabled(127));
    EXPECT_EQ(1u, program->keywords.bits[0]);
    // Index 127 lands in word 127 / 64 = 1 at bit 127 % 64 = 63, while SPOT, index 0, is the
    // lowest bit of word 0.
    EXPECT_EQ(uint64_t(1) << 63, program->keywords.bits[1]);
    // The same name again is not reported twice.
    auto again = ReadGpuProgramBlob(bytes.data(), bytes.data() + bytes.size());
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(1, capture.Count("ONE_TOO_MANY"));
    EXPECT_EQ(1, capture.Count("Keywords used in project now: DIRECTIONAL DIRECTIONAL_COOKIE"));
    // A keyword string past the limit sets bit 127, and logs nothing more.
    EXPECT_EQ(GetShaderKeywordIndex("ONE_TOO_MANY"), 127);
    capture.Expect("keyword ANOTHER_ONE will be ignored.");
    EXPECT_TRUE(ShaderKeywordSetFromString("SPOT ANOTHER_ONE").IsEnabled(127));
    EXPECT_EQ(1, capture.Count("ONE_TOO_MANY"));
    EXPECT_EQ(1, capture.Count("ANOTHER_ONE"));
    // 128 is one past the last index and yields an empty name.
    EXPECT_STREQ("", GetShaderKeywordName(128));
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    OrvexTestRuntimeInitialize();
    int result = RUN_ALL_TESTS();
    OrvexTestRuntimeCleanup();
    return result;
}
