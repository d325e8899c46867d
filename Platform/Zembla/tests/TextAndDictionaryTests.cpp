/*
 * Checks Encoding, which converts between strings and byte arrays, and Dictionary with string,
 * integer and object keys. The dictionary keeps its pairs in insertion order: KeyAt and ValueAt
 * read by position, and a removal shifts the later pairs down. Because of that, the tests repeat
 * their lookups after growth, removal, clearing and direct replacement of the fields, when an
 * index built earlier no longer fits. Managed exceptions arrive as the C++ type ManagedThrow and
 * are compared by full class name.
 */
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/Dictionary.h"
#include "Platform/Zembla/corlib/Encoding.h"

#include <gtest/gtest.h>

#include <string>

using namespace zembla;

namespace
{
std::string Bytes(Ref<Array<uint8_t>> bytes)
{
    // The length comes from the array, so a zero byte inside it doesn't end the copy.
    return std::string(reinterpret_cast<const char*>(bytes->Data()), static_cast<size_t>(bytes->Length()));
}

Ref<Array<uint8_t>> Array8(const std::string& bytes)
{
    Ref<Array<uint8_t>> array = Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), array->Data());
    return array;
}
} // namespace

TEST(Encoding, Utf8RoundTripsAndAsciiReplacesWhatItCannotHold)
{
    Ref<String> text = String::FromUtf8("caf\xC3\xA9 \xF0\x9F\x94\xAD");
    Ref<Encoding> utf8 = Encoding::get_UTF8();
    EXPECT_EQ(Bytes(utf8->GetBytes(text)), "caf\xC3\xA9 \xF0\x9F\x94\xAD");
    EXPECT_EQ(utf8->GetString(utf8->GetBytes(text))->ToUtf8(), text->ToUtf8());
    EXPECT_EQ(utf8->get_WebName()->ToUtf8(), "utf-8");

    Ref<Encoding> ascii = Encoding::get_ASCII();
    EXPECT_EQ(ascii->get_CodePage(), 20127);
    EXPECT_EQ(Bytes(ascii->GetBytes(text)), "caf? ??"); // the surrogate pair is two units
    // Decoding replaces byte by byte: C3 A9 is one character in UTF-8 but gives two question marks
    // here.
    EXPECT_EQ(ascii->GetString(Array8("ok\xC3\xA9"))->ToUtf8(), "ok??");
    EXPECT_EQ(ascii->get_WebName()->ToUtf8(), "us-ascii");
}

TEST(Encoding, LooksUpNamesIgnoringCaseAndRefusesUnknownOnes)
{
    EXPECT_EQ(Encoding::GetEncoding(String::FromUtf8("UTF-8"))->get_CodePage(), Encoding::kUtf8CodePage);
    EXPECT_EQ(Encoding::GetEncoding(String::FromUtf8("utf8"))->get_CodePage(), Encoding::kUtf8CodePage);
    EXPECT_EQ(Encoding::GetEncoding(String::FromUtf8("US-ASCII"))->get_CodePage(), Encoding::kAsciiCodePage);
    // Stays empty if nothing is thrown, so a missing exception fails the comparison below just as
    // a wrong class does.
    std::string raised;
    try
    {
        Encoding::GetEncoding(String::FromUtf8("klingon-8"));
    }
    catch (const ManagedThrow& thrown)
    {
        raised = ClassFullName(thrown.GetException()->GetManagedClass());
    }
    EXPECT_EQ(raised, "System.ArgumentException");
}

TEST(Dictionary, KeepsInsertionOrderReplacesEqualKeysAndRefusesDuplicatesAndNull)
{
    using StringMap = Dictionary<Ref<String>, Ref<String>>;
    Ref<StringMap> map = New<StringMap>();
    map->set_Item(String::FromUtf8("b"), String::FromUtf8("1"));
    map->set_Item(String::FromUtf8("a"), String::FromUtf8("2"));
    // Setting "b" again replaces its value in place: the count stays 2 and the pair keeps position
    // 0 in front of "a".
    map->set_Item(String::FromUtf8("b"), String::FromUtf8("3"));
    ASSERT_EQ(map->get_Count(), 2);
    EXPECT_EQ(map->KeyAt(0)->ToUtf8(), "b");
    EXPECT_EQ(map->ValueAt(0)->ToUtf8(), "3");
    EXPECT_EQ(map->KeyAt(1)->ToUtf8(), "a");
    Ref<String> value;
    // Keys are case-sensitive by default. After the miss the output is null, as it was before the
    // call.
    EXPECT_FALSE(map->TryGetValue(String::FromUtf8("B"), &value));
    EXPECT_TRUE(value.IsNull());
    for (int i = 0; i < 10; ++i)
        map->Add(String::FromUtf8(std::to_string(i)), String::FromUtf8("x"));
    EXPECT_EQ(map->get_Count(), 12);
    EXPECT_TRUE(map->ContainsKey(String::FromUtf8("9")));

    // Runs the body and returns the full class name of the managed exception it raised, or an
    // empty string if it raised none. The explicit std::string at the end matches the other
    // return, as a deduced return type requires.
    auto raised = [](auto body)
    {
        try
        {
            body();
        }
        catch (const ManagedThrow& thrown)
        {
            return ClassFullName(thrown.GetException()->GetManagedClass());
        }
        return std::string();
    };
    // Add refuses a key that is already there, where set_Item above replaced its value. A null key
    // has an exception class of its own.
    EXPECT_EQ(raised([&] { map->Add(String::FromUtf8("a"), String::FromUtf8("again")); }),
              "System.ArgumentException");
    EXPECT_EQ(raised([&] { map->set_Item(nullptr, String::FromUtf8("v")); }), "System.ArgumentNullException");
}

// Integer and string keys go through the hash index: every key is found
// after growth, removals, clears and a direct replacement of the entries.
TEST(Dictionary, HashedKeysAreFoundThroughGrowthRemovalsAndRestoredEntries)
{
    using IntMap = Dictionary<int32_t, int32_t>;
    // The keys added below start at -70000, -4464 and 61072 and go on in steps of 65536, so their
    // low 16 bits are the same. A hash that used just those bits would put all 300 in one place.
    Ref<IntMap> map = New<IntMap>();
    // Keys alike in their low bits, negative ones among them.
    for (int32_t i = 0; i < 300; ++i)
        map->Add(i * 65536 - 70000, i);
    for (int32_t i = 0; i < 300; ++i)
    {
        // Set anew for each key, so a value left from the lookup before can't pass for this one.
        int32_t value = -1;
        ASSERT_TRUE(map->TryGetValue(i * 65536 - 70000, &value)) << i;
        EXPECT_EQ(i, value);
    }
    EXPECT_FALSE(map->ContainsKey(1));
    EXPECT_TRUE(map->Remove(10 * 65536 - 70000));
    EXPECT_FALSE(map->ContainsKey(10 * 65536 - 70000));
    EXPECT_TRUE(map->ContainsKey(11 * 65536 - 70000));
    // The removed pair was at position 10, so the pair with value 11 has moved into its place.
    EXPECT_EQ(11, map->ValueAt(10));
    // Position 0 still holds the first key, -70000. With the earlier removal that leaves 300 - 2 =
    // 298 pairs.
    map->RemoveAt(0);
    EXPECT_FALSE(map->ContainsKey(-70000));
    EXPECT_EQ(298, map->get_Count());

    // Entries put in place directly (as a restored object's fields are).
    Ref<Array<int32_t>> keys = Array<int32_t>::New(20);
    Ref<Array<int32_t>> values = Array<int32_t>::New(20);
    for (int32_t i = 0; i < 20; ++i)
    {
        (*keys)[i] = 1000 + i;
        (*values)[i] = i;
    }
    // The arrays and the count change without a call to the dictionary, so an index made for the
    // old keys is out of date. The next lookups have to notice: -4464, present until now, must be
    // gone, and 1019 must be found at position 19, the last one.
    map->_keys = keys;
    map->_values = values;
    map->_count = 20;
    EXPECT_FALSE(map->ContainsKey(65536 - 70000));
    int32_t value = -1;
    EXPECT_TRUE(map->TryGetValue(1019, &value));
    EXPECT_EQ(19, value);

    // After the clear, key 1019 must not turn up through what is left of the index or the arrays,
    // and set_Item has to work as an add for the new keys.
    map->Clear();
    EXPECT_FALSE(map->ContainsKey(1019));
    for (int32_t i = 0; i < 12; ++i)
        map->set_Item(i, i);
    EXPECT_TRUE(map->ContainsKey(11));

    using StringMap = Dictionary<Ref<String>, int32_t>;
    Ref<StringMap> names = New<StringMap>();
    for (int32_t i = 0; i < 50; ++i)
        names->Add(String::FromUtf8("name " + std::to_string(i)), i);
    EXPECT_TRUE(names->TryGetValue(String::FromUtf8("name 37"), &value));
    EXPECT_EQ(37, value);
    EXPECT_FALSE(names->ContainsKey(String::FromUtf8("Name 37")));
}

TEST(Dictionary, CaseInsensitiveStringKeysMatchAnyLetterCaseBelowAndAboveTheHashedCount)
{
    using StringMap = Dictionary<Ref<String>, int32_t>;
    // A few keys (searched one by one) and many (searched through the hash index).
    for (int32_t count : {3, 40})
    {
        Ref<StringMap> names = New<StringMap>();
        // Makes key matching ignore case, and is called while the map is still empty, so every key
        // that is added is hashed and compared by the same rule.
        names->CtorOrdinalIgnoreCase(0);
        for (int32_t i = 0; i < count; ++i)
            names->Add(String::FromUtf8("Style " + std::to_string(i)), i);
        int32_t value = -1;
        EXPECT_TRUE(names->TryGetValue(String::FromUtf8("sTYLE 2"), &value)) << count;
        EXPECT_EQ(2, value);
        // Matches the stored "Style 1", so the value is replaced and the count stays the same. A
        // map that took it for a new key would have one pair more.
        names->set_Item(String::FromUtf8("STYLE 1"), 100);
        EXPECT_EQ(count, names->get_Count());
        EXPECT_TRUE(names->TryGetValue(String::FromUtf8("style 1"), &value));
        EXPECT_EQ(100, value);
        // Only letters fold: a different character is a different key.
        EXPECT_FALSE(names->ContainsKey(String::FromUtf8("Style_1")));
        std::string raised;
        try
        {
            // Differs from the stored "Style 0" only in case, so Add must refuse it as a
            // duplicate, both in the search one by one and through the index.
            names->Add(String::FromUtf8("style 0"), 5);
        }
        catch (const ManagedThrow& thrown)
        {
            raised = ClassFullName(thrown.GetException()->GetManagedClass());
        }
        EXPECT_EQ("System.ArgumentException", raised);
    }
    EXPECT_TRUE(String::EqualsOrdinalIgnoreCase(String::FromUtf8("Box"), String::FromUtf8("bOX")));
    EXPECT_FALSE(String::EqualsOrdinalIgnoreCase(String::FromUtf8("Box"), String::FromUtf8("Boxes")));
    EXPECT_TRUE(String::EqualsOrdinalIgnoreCase(nullptr, nullptr));
    // Strings that match without regard to case need the same hash under that rule, or the indexed
    // lookup would miss keys that the plain search finds.
    EXPECT_EQ(String::FromUtf8("LABEL")->GetHashCodeOrdinalIgnoreCase(),
              String::FromUtf8("label")->GetHashCodeOrdinalIgnoreCase());
}

TEST(Dictionary, FindsEveryKeyThroughGrowthRemovalAndClear)
{
    using IndexMap = Dictionary<Ref<String>, int32_t>;
    Ref<IndexMap> map = New<IndexMap>(3);
    constexpr int32_t kCount = 600;
    for (int32_t i = 0; i < kCount; ++i)
        map->Add(String::FromUtf8("sprite" + std::to_string(i)), i);
    int32_t found = -1;
    for (int32_t i = 0; i < kCount; ++i)
    {
        ASSERT_TRUE(map->TryGetValue(String::FromUtf8("sprite" + std::to_string(i)), &found)) << i;
        EXPECT_EQ(found, i);
    }
    // The keys end at "sprite599", so this is the first name past the end.
    EXPECT_FALSE(map->ContainsKey(String::FromUtf8("sprite600")));

    // Removing moves the later pairs down and keeps every one of them found.
    EXPECT_TRUE(map->Remove(String::FromUtf8("sprite10")));
    // The key is gone after the first removal, so the second finds nothing and returns false.
    EXPECT_FALSE(map->Remove(String::FromUtf8("sprite10")));
    EXPECT_EQ(map->KeyAt(10)->ToUtf8(), "sprite11");
    for (int32_t i = 0; i < kCount; ++i)
        EXPECT_EQ(map->ContainsKey(String::FromUtf8("sprite" + std::to_string(i))), i != 10) << i;
    // Takes out "sprite0", which the earlier removal left at position 0. "sprite10" then comes
    // back through set_Item and goes to the end, not to its old place: of 599 pairs it is the one
    // at position 598.
    map->RemoveAt(0);
    map->set_Item(String::FromUtf8("sprite10"), -10);
    ASSERT_TRUE(map->TryGetValue(String::FromUtf8("sprite10"), &found));
    EXPECT_EQ(found, -10);
    EXPECT_EQ(map->KeyAt(map->get_Count() - 1)->ToUtf8(), "sprite10");
    EXPECT_FALSE(map->ContainsKey(String::FromUtf8("sprite0")));

    map->Clear();
    EXPECT_FALSE(map->ContainsKey(String::FromUtf8("sprite5")));
    map->Add(String::FromUtf8("sprite5"), 5);
    EXPECT_TRUE(map->TryGetValue(String::FromUtf8("sprite5"), &found));
    EXPECT_EQ(found, 5);
}

TEST(Dictionary, ObjectKeysCompareByIdentity)
{
    // An equal text in another string is another key.
    using ObjectMap = Dictionary<Ref<Object>, int32_t>;
    Ref<ObjectMap> objects = New<ObjectMap>();
    // Two objects with the same text. As keys of type String they would be equal; with Object as
    // the key type, the reference decides.
    Ref<String> a = String::FromUtf8("same");
    Ref<String> b = String::FromUtf8("same");
    objects->Add(Ref<Object>(a.AsObject()), 1);
    EXPECT_TRUE(objects->ContainsKey(Ref<Object>(a.AsObject())));
    EXPECT_FALSE(objects->ContainsKey(Ref<Object>(b.AsObject())));
}

TEST(Dictionary, ManyObjectKeysAreFoundByIdentityThroughRemovalAndClear)
{
    using ObjectMap = Dictionary<Ref<Object>, int32_t>;
    Ref<ObjectMap> map = New<ObjectMap>();
    constexpr int32_t kCount = 300;
    // The keys live in a managed array, which the collector sees.
    Ref<Array<Ref<Object>>> keyArray = Array<Ref<Object>>::New(kCount);
    // A plain pointer into the array's storage, so keyArray has to stay referenced for as long as
    // keys is used.
    Ref<Object>* keys = keyArray->Data();
    for (int32_t i = 0; i < kCount; ++i)
    {
        // Each key is a separate string with the text "key". Comparing by text would make the
        // second Add fail as a duplicate.
        keys[i] = Ref<Object>(String::FromUtf8("key").AsObject());
        map->Add(keys[i], i);
    }
    // Has the same text as the stored keys but was never added, so only a comparison by identity
    // reports it missing.
    const Ref<Object> stranger(String::FromUtf8("key").AsObject());
    EXPECT_FALSE(map->ContainsKey(stranger));
    EXPECT_TRUE(map->Remove(keys[7]));
    int32_t found = -1;
    for (int32_t i = 0; i < kCount; ++i)
    {
        EXPECT_EQ(map->TryGetValue(keys[i], &found), i != 7) << i;
        if (i != 7)
        {
            EXPECT_EQ(found, i);
        }
    }
    // A clear and the same keys again, as a per-frame queue does.
    for (int round = 0; round < 2; ++round)
    {
        map->Clear();
        EXPECT_FALSE(map->ContainsKey(keys[0]));
        // The keys go back in reverse order with negated values, the removed keys[7] included.
        // Position and value thus differ from the first filling, and a stale index entry would
        // show as a wrong value.
        for (int32_t i = kCount - 1; i >= 0; --i)
            map->Add(keys[i], -i);
        for (int32_t i = 0; i < kCount; ++i)
        {
            ASSERT_TRUE(map->TryGetValue(keys[i], &found)) << i;
            EXPECT_EQ(found, -i);
        }
        EXPECT_FALSE(map->ContainsKey(stranger));
    }
}
