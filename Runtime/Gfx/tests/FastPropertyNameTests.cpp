/*
 * Tests the process-wide table that gives shader property names their integer IDs. Init,
 * LookupOrRegister and the script string conversion lead to the same table, and GetName and
 * FindByHash read it back. Ordinary names get consecutive IDs in the order they are first seen,
 * while builtin names get fixed IDs with flag bits and use up no ordinary one. A test that expects
 * neighbouring IDs therefore needs names that nothing has registered before it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/Properties/ScriptingStringToPropertyID.h"

namespace
{
int32_t PropertyIDOf(const char16_t* text)
{
    size_t length = std::char_traits<char16_t>::length(text);
    return ScriptingStringToPropertyID(reinterpret_cast<const uint16_t*>(text), length);
}
} // namespace

TEST(FastPropertyNameTests, SameNameGivesSameIDAndNewNameTheNext)
{
    FastPropertyName first;
    first.Init("_TestColorA");
    FastPropertyName again;
    again.Init("_TestColorA");
    FastPropertyName other;
    other.Init("_TestColorB");

    ASSERT_GE(first.index, 0);
    EXPECT_EQ(first.index, again.index);
    EXPECT_EQ(first.index + 1, other.index);
    EXPECT_STREQ("_TestColorA", first.GetName());
    EXPECT_STREQ("_TestColorB", other.GetName());
}

TEST(FastPropertyNameTests, UnknownIDsHaveNoName)
{
    FastPropertyName uninitialized;
    EXPECT_STREQ("<noninit>", uninitialized.GetName());
    FastPropertyName past;
    past.Init("_TestLast");
    past.index += 1000;
    EXPECT_STREQ("<noninit>", past.GetName());
}

TEST(FastPropertyNameTests, ScriptStringsMapToTheNameTableID)
{
    EXPECT_EQ(-1, ScriptingStringToPropertyID(nullptr, 0));

    int32_t id = PropertyIDOf(u"_TestScriptTex");
    EXPECT_GE(id, 0);
    EXPECT_EQ(id, PropertyIDOf(u"_TestScriptTex"));

    FastPropertyName native;
    native.Init("_TestScriptTex");
    EXPECT_EQ(id, native.index);
}

TEST(FastPropertyNameTests, ScriptStringsAreConvertedToUtf8)
{
    // The six UTF-16 units become nine bytes: U+00FC takes two in UTF-8 and U+20AC three. The
    // table holds the UTF-8 form, so both spellings must meet in one entry.
    int32_t id = PropertyIDOf(u"_Gr\u00fcn\u20ac");
    FastPropertyName native;
    native.Init("_Gr\xc3\xbcn\xe2\x82\xac");
    EXPECT_EQ(id, native.index);
    EXPECT_STREQ("_Gr\xc3\xbcn\xe2\x82\xac", native.GetName());
}

TEST(FastPropertyNameTests, BuiltinNamesTakeFlaggedIDsAndNoOrdinaryOne)
{
    FastPropertyName before;
    before.Init("_TestBeforeBuiltins");
    FastPropertyName vector;
    vector.Init("orvex_LightPosition2");
    FastPropertyName alias;
    // A second spelling of the builtin vector above: it gets the same ID, and GetName answers with
    // the main name whichever one was asked for.
    alias.Init("glstate_light2_position");
    FastPropertyName matrix;
    matrix.Init("orvex_World2Shadow0");
    FastPropertyName texture;
    texture.Init("grey");
    FastPropertyName perObject;
    perObject.Init("_Object2World");
    FastPropertyName after;
    after.Init("_TestAfterBuiltins");

    // The top two bits tell the kind: 01 vector, 10 matrix, 11 texture. The rest is the index
    // within the kind. Matrix and texture IDs are therefore negative as int32_t, so a sign test
    // cannot tell a missing property.
    EXPECT_EQ(0x40000000 + 10, vector.index);
    EXPECT_EQ(vector.index, alias.index);
    EXPECT_STREQ("orvex_LightPosition2", alias.GetName());
    EXPECT_EQ(static_cast<int32_t>(0x80000000u + 5), matrix.index);
    EXPECT_STREQ("_World2Shadow", matrix.GetName());
    EXPECT_EQ(static_cast<int32_t>(0xC0000000u + 4), texture.index);
    EXPECT_STREQ("grey", texture.GetName());

    ASSERT_GE(before.index, 0);
    EXPECT_FALSE(IsBuiltinPropertyID(perObject.index));
    // The four builtin lookups in between, the alias included, must not advance the ordinary
    // counter.
    EXPECT_EQ(before.index + 1, perObject.index);
    EXPECT_EQ(before.index + 2, after.index);
    EXPECT_STREQ("_Object2World", perObject.GetName());
}

TEST(FastPropertyNameTests, NamesOfBuiltinAndUnknownIDs)
{
    FastPropertyName id;
    id.index = 0x40000000 + 5;
    EXPECT_STREQ("orvex_LightColor5", id.GetName());
    // -1 has both flag bits set, like a texture ID, so the flags alone do not show that a name
    // exists.
    id.index = -1;
    EXPECT_STREQ("<noninit>", id.GetName());

    // A name new to the process (names stay registered) is the newest one.
    static int s_Run = 0;
    const std::string newest = "_TestNameCount" + std::to_string(s_Run++);
    FastPropertyName last;
    last.Init(newest.c_str());
    // The first ID not handed out yet. It tests the exact end of the table, where a check that is
    // off by one would read past the last name.
    id.index = last.index + 1; // the number of ordinary names
    EXPECT_STREQ("<noninit>", id.GetName());
}

TEST(FastPropertyNameTests, FindByHashPicksTheNameThatSortsLast)
{
    EXPECT_EQ(0u, ShaderPropertyNameHash(""));
    // These two names share their 28-bit hash.
    ASSERT_EQ(0x2cef904u, ShaderPropertyNameHash("_Hash3985819"));
    ASSERT_EQ(0x2cef904u, ShaderPropertyNameHash("_Hash4420602"));

    FastPropertyName later;
    later.Init("_Hash4420602");
    FastPropertyName earlier;
    // Registered second, yet FindByHash must return the other one: _Hash4420602 sorts after
    // _Hash3985819, and the order of registration does not count.
    earlier.Init("_Hash3985819");
    EXPECT_EQ(later.index, FastPropertyName::FindByHash(0x2cef904u));

    FastPropertyName single;
    single.Init("_TestHashed");
    EXPECT_EQ(single.index, FastPropertyName::FindByHash(ShaderPropertyNameHash("_TestHashed")));
    EXPECT_EQ(-1, FastPropertyName::FindByHash(ShaderPropertyNameHash("_TestNeverRegistered")));
}

// The loading thread registers material names while the main thread
// registers shader names: threads that register and read at once each get
// one ID per name, the same one for a name they share, and its name back.
TEST(FastPropertyNameTests, ThreadsRegisteringAtOnceShareOneIDPerName)
{
    constexpr int kThreads = 4;
    constexpr int kNames = 300;
    // Sized before the threads start, so each thread writes elements of its own and no vector
    // grows meanwhile.
    std::vector<std::vector<int32_t>> own(kThreads, std::vector<int32_t>(kNames));
    std::vector<std::vector<int32_t>> shared(kThreads, std::vector<int32_t>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [t, &own, &shared]
            {
                for (int i = 0; i < kNames; ++i)
                {
                    const std::string mine = "_RaceOwn" + std::to_string(t) + "_" + std::to_string(i);
                    own[t][i] = FastPropertyName::LookupOrRegister(mine.c_str());
                    const std::string common = "_RaceShared" + std::to_string(i);
                    shared[t][i] = FastPropertyName::LookupOrRegister(common.c_str());
                    FastPropertyName property;
                    property.index = shared[t][i];
                    // Reads the table while other threads may still be adding to it.
                    EXPECT_STREQ(common.c_str(), property.GetName());
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    std::set<int32_t> ids;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kNames; ++i)
        {
            EXPECT_EQ(shared[0][i], shared[t][i]) << "shared name " << i;
            ids.insert(own[t][i]);
            FastPropertyName property;
            property.index = own[t][i];
            EXPECT_EQ("_RaceOwn" + std::to_string(t) + "_" + std::to_string(i), property.GetName());
        }
    for (int i = 0; i < kNames; ++i)
        ids.insert(shared[0][i]);
    // A set drops duplicates, so the size is right when no two names share an ID: 4 * 300 own
    // names and 300 shared ones make 1500.
    EXPECT_EQ(ids.size(), size_t(kThreads * kNames + kNames));
}
