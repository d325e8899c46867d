#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Objects/BaseClasses/ComponentRequirement.h"

namespace
{
std::vector<int32_t> ToVector(const ComponentClassIDSet& set)
{
    return std::vector<int32_t>(set.begin(), set.end());
}
} // namespace

TEST(ComponentRequirement, RulesOnABaseClassHoldForItsRegisteredDerivedClasses)
{
    // Renderer needs a Transform, so MeshRenderer (derived) does too, and
    // TextMesh adds MeshRenderer to its own Transform rule, sorted.
    EXPECT_EQ(ToVector(GetRequiredComponentClasses(25)), (std::vector<int32_t>{4}));
    EXPECT_EQ(ToVector(GetRequiredComponentClasses(23)), (std::vector<int32_t>{4}));
    EXPECT_EQ(ToVector(GetRequiredComponentClasses(102)), (std::vector<int32_t>{4, 23}));
    EXPECT_EQ(ToVector(GetRequiredComponentClasses(223)), (std::vector<int32_t>{224}));
    // Collider's rules reach BoxCollider through the registry.
    EXPECT_EQ(ToVector(GetRequiredComponentClasses(65)), (std::vector<int32_t>{4}));
    EXPECT_EQ(ToVector(GetConflictingComponentClasses(65)), (std::vector<int32_t>{50, 53, 230}));
    // Rules of classes without a registration stay for the class itself.
    EXPECT_EQ(ToVector(GetRequiredComponentClasses(164)), (std::vector<int32_t>{180}));
    EXPECT_EQ(ToVector(GetConflictingComponentClasses(212)), (std::vector<int32_t>{23, 33}));
    EXPECT_TRUE(GetRequiredComponentClasses(4).empty());
    EXPECT_TRUE(GetRequiredComponentClasses(-1).empty());
}

TEST(ComponentRequirement, MultipleAllowedAndRequirementLookups)
{
    struct Case
    {
        int classID;
        bool multiple;
    };
    for (const Case& c : {Case{82, true}, Case{65, true}, Case{114, true}, Case{108, false}, Case{4, false}})
        EXPECT_EQ(IsMultipleComponentAllowed(c.classID), c.multiple) << c.classID;
    EXPECT_TRUE(DoesComponentRequireClass(102, 23));
    EXPECT_FALSE(DoesComponentRequireClass(23, 102));
}
