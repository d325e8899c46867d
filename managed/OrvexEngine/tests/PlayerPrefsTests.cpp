/*
 * Stores, reads, looks up and deletes preferences through the managed bindings, and writes
 * integers with the native setter to see how the string reader treats them. The fixture's
 * temporary defaults surround each test, so a test starts by writing what it needs. The failure
 * path is reached by swapping the binding under SetString for one that refuses, for the length of
 * a block.
 */
#include <gtest/gtest.h>

#include "Platform/Zembla/ManagedThrow.h"
#include "Runtime/Foundation/Platform/PlatformUserDefaults.h"
#include "Runtime/Player/Settings/PlayerPrefs.h"
#include "Testing/TemporaryUserDefaults.h"
#include "managed/OrvexEngine/PlayerPrefs.h"
#include "managed/OrvexEngine/tests/ReplacedBinding.h"

using OrvexEngine::PlayerPrefs;
using zembla::Ref;
using zembla::String;

namespace
{
Ref<String> Text(const char* utf8)
{
    return String::FromUtf8(utf8);
}

constexpr const char* kTrySetBinding = "OrvexEngine.PlayerPrefs::TrySetSetString";
// Has the signature of the binding it stands in for; returning false is how a store reports that
// it did not take the value.
bool RefuseEveryValue(String*, String*)
{
    return false;
}

class ManagedPlayerPrefsTest : public testing::Test
{
protected:
    // A new fixture is built for each test, so this member is set up before the body and taken
    // down after it.
    TemporaryUserDefaults m_Defaults;
};
} // namespace

TEST_F(ManagedPlayerPrefsTest, AMissingKeyReadsAsTheEmptyStringNotNull)
{
    Ref<String> value = PlayerPrefs::GetString(Text("missing"));
    ASSERT_FALSE(value.IsNull());
    EXPECT_EQ(value->Length(), 0);
    EXPECT_EQ(PlayerPrefs::GetString(Text("missing"), Text("fallback"))->ToUtf8(), "fallback");
    EXPECT_FALSE(PlayerPrefs::HasKey(Text("missing")));
}

TEST_F(ManagedPlayerPrefsTest, AStoredStringIsReadBackUnchangedAfterARestart)
{
    // Holds a two-byte character, a four-byte one that needs a surrogate pair in UTF-16, and a
    // line break, so a loss in either conversion shows.
    const char* text = "caf\xC3\xA9 \xF0\x9F\x94\xAD line\nbreak";
    PlayerPrefs::SetString(Text("observer@site"), Text(text));
    // The key was written with @ and is read with an underscore: both spellings lead to the same
    // entry.
    EXPECT_EQ(PlayerPrefs::GetString(Text("observer_site"))->ToUtf8(), text);
    // The values must be written out before the reload, which plays the part of the restart.
    SynchronizeUserDefaults();
    PlatformReloadUserDefaults();
    EXPECT_TRUE(PlayerPrefs::HasKey(Text("observer@site")));
    EXPECT_EQ(PlayerPrefs::GetString(Text("observer@site"))->ToUtf8(), text);
}

TEST_F(ManagedPlayerPrefsTest, NumbersCountForHasKeyButAreNoStrings)
{
    PlayerPrefsSetInt("count", 3);
    EXPECT_TRUE(PlayerPrefs::HasKey(Text("count")));
    // The key exists but holds a number, so the string reader gives the fallback, not "3".
    EXPECT_EQ(PlayerPrefs::GetString(Text("count"), Text("none"))->ToUtf8(), "none");
}

TEST_F(ManagedPlayerPrefsTest, DeleteAllRemovesEveryKeyWrittenBefore)
{
    PlayerPrefs::SetString(Text("a"), Text("1"));
    PlayerPrefs::SetString(Text("b"), Text("2"));
    PlayerPrefsSetInt("c", 3);
    PlayerPrefs::DeleteAll();
    for (const char* key : {"a", "b", "c"})
        EXPECT_FALSE(PlayerPrefs::HasKey(Text(key))) << key;
}

TEST_F(ManagedPlayerPrefsTest, NullStringsCrossAsTheEmptyText)
{
    // A null key and a null value are accepted instead of raising, and the read with null
    // arguments still gives a string object.
    EXPECT_TRUE(PlayerPrefs::TrySetSetString(nullptr, nullptr));
    EXPECT_TRUE(PlayerPrefs::HasKey(Text("")));
    Ref<String> value = PlayerPrefs::GetString(nullptr, nullptr);
    ASSERT_FALSE(value.IsNull());
    EXPECT_EQ(value->Length(), 0);
}

TEST_F(ManagedPlayerPrefsTest, AValueTheStoreRefusesRaisesPrefsExceptionAndStoresNothing)
{
    {
        // The replacement lasts until the end of this block, so the checks that need a refusal
        // must stay inside it.
        OrvexEngine::testing::ReplacedBinding<OrvexEngine::PlayerPrefs_TrySetSetString> refusing(
            kTrySetBinding, &RefuseEveryValue);
        // The same refusal shows in two ways: TrySetSetString returns false, while SetString turns
        // it into an exception.
        EXPECT_FALSE(PlayerPrefs::TrySetSetString(Text("key"), Text("value")));
        try
        {
            PlayerPrefs::SetString(Text("key"), Text("value"));
            ADD_FAILURE() << "no exception";
        }
        catch (const zembla::ManagedThrow& raised)
        {
            zembla::Exception* exception = raised.GetException();
            EXPECT_EQ(exception->GetManagedClass(), zembla::ClassOf<OrvexEngine::PrefsException>());
            EXPECT_EQ(exception->get_Message()->ToUtf8(), "Could not store preference value");
        }
        EXPECT_FALSE(PlayerPrefs::HasKey(Text("key")));
    }
    // The store's own binding is back and takes the value.
    PlayerPrefs::SetString(Text("key"), Text("value"));
    EXPECT_EQ(PlayerPrefs::GetString(Text("key"))->ToUtf8(), "value");
}
