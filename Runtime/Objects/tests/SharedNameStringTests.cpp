#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/NamedObject.h"
#include "Runtime/Objects/BaseClasses/SharedNameString.h"

TEST(SharedNameString, CommonStringsAreSharedWithoutCounting)
{
    SharedNameString name;
    EXPECT_STREQ("", name.c_str());
    EXPECT_EQ(GetEmptyCommonString(), name.c_str());

    name.assign_text("Transform", kMemString);
    EXPECT_TRUE(IsCommonString(name.c_str()));
    EXPECT_EQ(FindCommonString("Transform"), name.c_str());
    EXPECT_EQ(0u, name.GetReferenceCount());

    EXPECT_EQ(nullptr, FindCommonString(nullptr));
    EXPECT_EQ(nullptr, FindCommonString("Not a built-in name"));
    const char* block = FindCommonString("AABB");
    EXPECT_EQ(block, FindCommonString(block));
}

TEST(SharedNameString, CopiesShareOneBlockUntilTheLastHolderGoes)
{
    SharedNameString first;
    first.assign_text("Orbit marker", kMemString);
    ASSERT_TRUE(first.IsShared());
    {
        SharedNameString second(first);
        EXPECT_EQ(first.c_str(), second.c_str());
        EXPECT_EQ(2u, first.GetReferenceCount());
    }
    EXPECT_EQ(1u, first.GetReferenceCount());
    first.assign_empty();
    EXPECT_STREQ("", first.c_str());
}

TEST(SharedNameString, MoreThan65535HoldersKeepTheTextAlive)
{
    SharedNameString original;
    original.assign_text("Cloned star", kMemString);
    {
        std::vector<SharedNameString> clones(70000, original);
        EXPECT_EQ(70001u, original.GetReferenceCount());
    }
    // A 16-bit count would have wrapped and freed the text while in use.
    EXPECT_EQ(1u, original.GetReferenceCount());
    EXPECT_STREQ("Cloned star", original.c_str());
}

TEST(NamedObject, SetNameKeepsAnEqualTextAndSharesCommonStrings)
{
    ASSERT_TRUE(IsDerivedFrom(NamedObject::kClassID, EditorExtension::kClassID));
    NamedObject* object = new (kMemBaseObject, 16, __FILE__, __LINE__) NamedObject(kMemBaseObject, kCreationModeProduceOnly);
    object->SetName("Sky texture");
    const char* stored = object->GetName();
    object->SetName("Sky texture");
    EXPECT_EQ(stored, object->GetName());
    object->SetName("Texture2D");
    EXPECT_TRUE(IsCommonString(object->GetName()));
    DestructAndFreeObject(object);
}
