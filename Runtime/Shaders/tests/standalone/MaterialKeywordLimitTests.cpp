// Fills the process-wide keyword registry, so it runs alone.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Gfx/Keywords/ShaderKeywords.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/tests/ShaderObjectTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"

// Adds nothing to its base; it only gives the test a suite name of its own.
class MaterialKeywordLimitTest : public ShaderObjectTest
{
};

TEST_F(MaterialKeywordLimitTest, EnablingThe129thKeywordSetsBit127)
{
    Material& material = *Material::CreateMaterial(MakeShader(TextShaderSource("Limit")), 0);
    // Registered before the registry is filled, so this keyword has its own slot, apart from the
    // last one.
    material.EnableKeyword("A_OWN");
    // Runs until the last slot has a name, so the count of keywords registered beforehand doesn't
    // matter. Looking up a new name registers it.
    for (int i = 0; GetShaderKeywordName(kMaxShaderKeywords - 1)[0] == '\0'; ++i)
        GetShaderKeywordIndex(("FILL_" + std::to_string(i)).c_str());
    const std::string last = GetShaderKeywordName(kMaxShaderKeywords - 1);
    ASSERT_FALSE(material.GetShaderKeywordSet().IsEnabled(kMaxShaderKeywords - 1));

    LogCapture capture;
    capture.Expect("keyword ONE_TOO_MANY will be ignored.");
    capture.Expect("Keywords used in project now:");
    // The registry is full, so the new name gets no slot and the call falls on the last one: index
    // 127, which is bit 127 - 64 = 63 of the second 64-bit word. The keyword string then shows
    // that slot's registered name, not the one asked for.
    material.EnableKeyword("ONE_TOO_MANY");
    EXPECT_TRUE(material.GetShaderKeywordSet().IsEnabled(kMaxShaderKeywords - 1));
    EXPECT_EQ(uint64_t(1) << 63, material.GetShaderKeywordSet().bits[1]);
    EXPECT_EQ("A_OWN " + last, std::string(material.GetShaderKeywordsString().c_str()));
    // The set bit is the last registered name: enabling that name again changes nothing.
    material.EnableKeyword(last.c_str());
    EXPECT_EQ("A_OWN " + last, std::string(material.GetShaderKeywordsString().c_str()));
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // The runtime has to be up before a test creates a material.
    OrvexTestRuntimeInitialize();
    int result = RUN_ALL_TESTS();
    OrvexTestRuntimeCleanup();
    return result;
}
