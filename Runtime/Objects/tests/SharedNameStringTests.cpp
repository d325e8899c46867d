#include <cstring>
#include <string>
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

// The block is the serialized common-string buffer: these 99 names in this
// order, then the empty string, and nothing else.
TEST(SharedNameString, TheCommonBlockHoldsExactlyTheSerializedNames)
{
    static const char* const kNames[] = {
        "AABB",
        "AnimationClip",
        "AnimationCurve",
        "AnimationState",
        "Array",
        "Base",
        "BitField",
        "bitset",
        "bool",
        "char",
        "ColorRGBA",
        "Component",
        "data",
        "deque",
        "double",
        "dynamic_array",
        "FastPropertyName",
        "first",
        "float",
        "Font",
        "GameObject",
        "Generic Mono",
        "GradientNEW",
        "GUID",
        "GUIStyle",
        "int",
        "list",
        "long long",
        "map",
        "Matrix4x4f",
        "MdFour",
        "MonoBehaviour",
        "MonoScript",
        "m_ByteSize",
        "m_Curve",
        "m_EditorClassIdentifier",
        "m_EditorHideFlags",
        "m_Enabled",
        "m_ExtensionPtr",
        "m_GameObject",
        "m_Index",
        "m_IsArray",
        "m_IsStatic",
        "m_MetaFlag",
        "m_Name",
        "m_ObjectHideFlags",
        "m_PrefabInternal",
        "m_PrefabParentObject",
        "m_Script",
        "m_StaticEditorFlags",
        "m_Type",
        "m_Version",
        "Object",
        "pair",
        "PPtr<Component>",
        "PPtr<GameObject>",
        "PPtr<Material>",
        "PPtr<MonoBehaviour>",
        "PPtr<MonoScript>",
        "PPtr<Object>",
        "PPtr<Prefab>",
        "PPtr<Sprite>",
        "PPtr<TextAsset>",
        "PPtr<Texture>",
        "PPtr<Texture2D>",
        "PPtr<Transform>",
        "Prefab",
        "Quaternionf",
        "Rectf",
        "RectInt",
        "RectOffset",
        "second",
        "set",
        "short",
        "size",
        "SInt16",
        "SInt32",
        "SInt64",
        "SInt8",
        "staticvector",
        "string",
        "TextAsset",
        "TextMesh",
        "Texture",
        "Texture2D",
        "Transform",
        "TypelessData",
        "UInt16",
        "UInt32",
        "UInt64",
        "UInt8",
        "unsigned int",
        "unsigned long long",
        "unsigned short",
        "vector",
        "Vector2f",
        "Vector3f",
        "Vector4f",
        "m_ScriptingClassIdentifier",
    };
    static_assert(sizeof(kNames) / sizeof(kNames[0]) == 99);
    const char* const block = FindCommonString("AABB");
    ASSERT_NE(nullptr, block);
    const char* text = block;
    for (const char* name : kNames)
    {
        ASSERT_STREQ(name, text);
        EXPECT_EQ(text, FindCommonString(std::string(name).c_str())) << name;
        text += std::strlen(text) + 1;
    }
    EXPECT_EQ(1042, text - block);
    EXPECT_EQ(GetEmptyCommonString(), text);
    EXPECT_TRUE(IsCommonString(text));
    EXPECT_FALSE(IsCommonString(text + 1));
    // Names beyond the list are counted like any other.
    for (const char* other : {"Main Camera", "Gradient", "Default"})
        EXPECT_EQ(nullptr, FindCommonString(other)) << other;
}

TEST(SharedNameString, CopiesShareOneBlockUntilTheLastHolderGoes)
{
    SharedNameString first;
    first.assign_text("Orbit marker", kMemString);
    ASSERT_TRUE(first.IsShared());
    {
        SharedNameString second(first); // NOLINT(performance-unnecessary-copy-initialization): tested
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
    NamedObject* object =
        new (kMemBaseObject, 16, __FILE__, __LINE__) NamedObject(kMemBaseObject, kCreationModeProduceOnly);
    object->SetName("Sky texture");
    const char* stored = object->GetName();
    object->SetName("Sky texture");
    EXPECT_EQ(stored, object->GetName());
    object->SetName("Texture2D");
    EXPECT_TRUE(IsCommonString(object->GetName()));
    DestructAndFreeObject(object);
}
