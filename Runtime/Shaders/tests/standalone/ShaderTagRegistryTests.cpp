// A fresh tag registry: the first name after the builtins takes ID 12.
#include <gtest/gtest.h>

#include "Runtime/Shaders/Parser/ShaderTags.h"

TEST(ShaderTagRegistryTests, TheFirstNewNameFollowsTheTwelveBuiltins)
{
    EXPECT_EQ(12, GetShaderTagID("Opaque"));
    EXPECT_EQ(12, GetShaderTagID("OPAQUE"));
    EXPECT_EQ(13, GetShaderTagID("Transparent"));
    EXPECT_EQ(11, GetShaderTagID("ShadowSupport"));
    RegisterBuiltinShaderTags();
    EXPECT_EQ(14, GetShaderTagID("Later"));
    EXPECT_STREQ("Opaque", GetShaderTagName(12));
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
