/*
 * Checks a string class that keeps short text inside the object and longer text on the heap,
 * judging it by capacity, data pointer and text. The fixed cases pin exact capacities, the
 * moved-from state, clamped positions and refused lengths. Besides them, a seeded random walk
 * applies the same edits to the string under test and to a std::string and compares the two after
 * each step, once for EngineString and once for ScratchString. ExpectSame is the shared
 * comparison, and IsInline tells the two kinds of storage apart.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Strings/EngineString.h"
#include "Testing/LogCapture.h"

#include <random>
#include <string>
#include <unordered_set>

namespace
{
// Text counts as inline when its data pointer falls within the bytes of the object itself. The
// addresses are compared as integers because C++ leaves the order of pointers into unrelated
// objects unspecified.
template <class S> bool IsInline(const S& s)
{
    auto object = reinterpret_cast<uintptr_t>(&s);
    auto text = reinterpret_cast<uintptr_t>(s.data());
    return text >= object && text < object + sizeof(S);
}

// The size is asserted first, so the later reads stay within a length both strings agree on. Text
// is read by size, not up to the first zero byte, and the terminator is then checked on its own.
template <class S> void ExpectSame(const S& actual, const std::string& expected)
{
    ASSERT_EQ(expected.size(), actual.size());
    EXPECT_EQ(expected, std::string(actual.data(), actual.size()));
    EXPECT_EQ('\0', actual.c_str()[actual.size()]);
}
} // namespace

TEST(EngineString, ConstructionKeepsUpTo22BytesInlineAndRoundsHeapBuffersTo16)
{
    struct Case
    {
        size_t length;
        size_t capacity; // heap buffer = capacity + 1
        bool isInline;
    };
    // Heap sizes count the terminator before rounding: 23 bytes need 24, rounded up to 32, so the
    // capacity is 31. At 31 that buffer is exactly full; at 32 the need of 33 rounds to 48.
    const Case cases[] = {{0, 22, true},   {22, 22, true},  {23, 31, false},
                          {31, 31, false}, {32, 47, false}, {100, 111, false}};
    for (const Case& c : cases)
    {
        std::string text(c.length, 'a');
        EngineString s(text.data(), text.size());
        EXPECT_EQ(c.capacity, s.capacity()) << c.length;
        EXPECT_EQ(c.isInline, IsInline(s)) << c.length;
        ExpectSame(s, text);
    }
}

TEST(EngineString, AppendGrowsToTwiceTheCapacity)
{
    EngineString s;
    std::vector<size_t> capacities{s.capacity()};
    for (int i = 0; i < 200; ++i)
    {
        s.push_back('x');
        if (s.capacity() != capacities.back())
            capacities.push_back(s.capacity());
    }
    // Each growth asks for twice the old capacity plus the terminator, rounded up to 16: 22 gives
    // 45 and so 48, a capacity of 47. The 200 bytes pass 191, which brings in the last entry.
    EXPECT_EQ((std::vector<size_t>{22, 47, 95, 191, 383}), capacities);

    // A request above twice the capacity is taken as it is.
    EngineString big("abc");
    // 3 + 60 = 63 bytes exceed twice the inline capacity, 44, and fill 64 with the terminator, so
    // rounding adds nothing.
    big.append(std::string(60, 'y'));
    EXPECT_EQ(63u, big.capacity()); // a 64-byte buffer
}

TEST(EngineString, ReserveShrinksAndMovesShortTextBackInline)
{
    EngineString s(std::string(30, 'q').c_str());
    s.reserve(100);
    EXPECT_EQ(111u, s.capacity());
    s.resize(10);
    // A request below the current size must not cut the text. The 10 bytes left fit the inline
    // limit, so the heap buffer is given up.
    s.reserve(0);
    EXPECT_EQ(22u, s.capacity());
    EXPECT_TRUE(IsInline(s));
    ExpectSame(s, std::string(10, 'q'));
}

TEST(EngineString, CopyMoveAndSelfAssignment)
{
    EngineString heap(std::string(40, 'h').c_str());
    const char* buffer = heap.data();
    EngineString moved(std::move(heap));
    // A move hands over the heap buffer itself, hence the same address.
    EXPECT_EQ(buffer, moved.data());
    EXPECT_TRUE(heap.empty());      // NOLINT(bugprone-use-after-move): the moved-from state is tested
    EXPECT_STREQ("", heap.c_str()); // NOLINT(clang-analyzer-cplusplus.Move): the moved-from state is tested

    EngineString copy(moved);
    EXPECT_NE(moved.data(), copy.data());
    EXPECT_EQ(moved, copy);

    EngineString& alias = copy;
    // Source and target are one object here; an assignment that released its buffer before reading
    // the source would lose the text.
    copy = alias;
    ExpectSame(copy, std::string(40, 'h'));

    EngineString shortText("short");
    shortText = std::move(copy);
    ExpectSame(shortText, std::string(40, 'h'));
}

// Every editing and searching operation against the standard string, over a
// fixed random walk that crosses the inline/heap boundary both ways and feeds
// the string parts of itself.
template <class S> void RunDifferentialWalk(unsigned seed)
{
    std::mt19937 random(seed);
    S s;
    std::string expected;
    // Yields 0 to bound, both included, so a position may also be the end of the text.
    auto pick = [&](size_t bound)
    { return bound == 0 ? size_t(0) : static_cast<size_t>(random() % (bound + 1)); };
    for (int step = 0; step < 3000; ++step)
    {
        std::string piece(pick(30), static_cast<char>('a' + random() % 4));
        size_t pos = pick(expected.size());
        size_t count = pick(expected.size() - pos);
        switch (random() % 12)
        {
        case 0:
            s.append(piece.data(), piece.size());
            expected.append(piece);
            break;
        case 1:
            s.insert(pos, piece.c_str());
            expected.insert(pos, piece);
            break;
        case 2:
            s.erase(pos, count);
            expected.erase(pos, count);
            break;
        case 3:
            s.replace(pos, count, piece.c_str());
            expected.replace(pos, count, piece);
            break;
        case 4: // a part of itself, appended
            // The source lies in the buffer that the append may replace, so its bytes must be
            // taken before the old buffer goes. The standard string gets a substr copy, which has
            // no such overlap.
            s.append(s.data() + pos, count);
            expected.append(expected.substr(pos, count));
            break;
        case 5: // a part of itself, inserted
        {
            size_t where = pick(expected.size());
            s.insert(where, s.data() + pos, count);
            expected.insert(where, expected.substr(pos, count));
            break;
        }
        case 6:
            s.assign(s.data() + pos, count);
            expected = expected.substr(pos, count);
            break;
        case 7:
            // The length is drawn once and read back through s.size(), so both strings get the
            // same one.
            s.resize(pick(60), 'r');
            expected.resize(s.size(), 'r');
            break;
        case 8:
            // Changes storage only, so the expected text is left alone.
            s.reserve(pick(80));
            break;
        case 9:
        {
            size_t fill = pick(5);
            s.insert(pos, fill, 'z');
            expected.insert(pos, fill, 'z');
            break;
        }
        case 10:
            // pop_back on an empty std::string is undefined.
            if (!expected.empty())
            {
                s.pop_back();
                expected.pop_back();
            }
            break;
        case 11:
            s = s.substr(pos, count);
            expected = expected.substr(pos, count);
            break;
        }
        ExpectSame(s, expected);
        // A failed ASSERT in ExpectSame returns only from that helper, so the walk has to stop
        // itself here.
        if (testing::Test::HasFailure())
            return;
        // Up to 3 bytes of the expected text; a start at its end gives an empty needle, so empty
        // searches are compared too. A search without a match must return the same npos value as
        // std::string.
        std::string needle = expected.substr(pick(expected.size()), 3);
        ASSERT_EQ(expected.find(needle, pos), s.find(needle.c_str(), pos));
        ASSERT_EQ(expected.rfind(needle), s.rfind(needle.c_str()));
        ASSERT_EQ(expected.find_first_of("cd", pos), s.find_first_of("cd", pos));
        ASSERT_EQ(expected.find_last_not_of('a'), s.find_last_not_of('a'));
        // Only the sign is compared, since the standard does not fix the magnitude.
        ASSERT_EQ(expected.compare(needle) < 0, s.compare(needle.c_str()) < 0);
    }
}

TEST(EngineString, EditingAndSearchingMatchTheStandardString)
{
    RunDifferentialWalk<EngineString>(7);
    RunDifferentialWalk<ScratchString>(11);
}

TEST(EngineString, SelfInsertAcrossGrowthKeepsTheInsertedText)
{
    EngineString s("0123456789abcdefghijk"); // 21 bytes, inline
    // 21 + 10 = 31 bytes no longer fit inline, so the text moves to the heap while its own bytes 5
    // to 14 are the source. Those bytes also lie behind position 3, in the tail that shifts. The
    // result begins with 01256789abcde.
    s.insert(3, s.data() + 5, 10);
    std::string expected = "0123456789abcdefghijk";
    expected.insert(3, expected.substr(5, 10));
    ExpectSame(s, expected);
    s.append(s);
    ExpectSame(s, expected + expected);
}

TEST(EngineString, LengthAboveTheMaximumIsReportedAndChangesNothing)
{
    LogCapture capture;
    // One message for each refused call. The insert misses by a single byte: 4 + kMaxSize - 3 is
    // kMaxSize + 1.
    capture.Expect("exceeds the maximum", 3);
    EngineString s("keep");
    s.append(EngineString::kMaxSize, 'x');
    s.reserve(EngineString::kMaxSize + 1);
    s.insert(0, EngineString::kMaxSize - 3, 'y');
    ExpectSame(s, "keep");
}

TEST(EngineString, ComparesAndHashesLikeItsText)
{
    EngineString a("apple");
    ScratchString b("apple");
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == "apple");
    EXPECT_TRUE("apple" == a);
    EXPECT_TRUE(a != "apples");
    EXPECT_TRUE(a < EngineString("banana"));
    EXPECT_TRUE(a > "Apple");
    EXPECT_EQ(std::hash<std::string_view>()("apple"), std::hash<EngineString>()(a));

    std::unordered_set<EngineString> set{EngineString("x"), EngineString(std::string(40, 'y').c_str())};
    // The lookup uses a separate object with its own heap buffer, so it succeeds only if hash and
    // equality follow the text and not the address.
    EXPECT_EQ(1u, set.count(EngineString(std::string(40, 'y').c_str())));

    EngineString joined = a + "-" + 'x' + EngineString("!");
    EXPECT_EQ("apple-x!", std::string_view(joined));
    EXPECT_EQ("-apple", std::string_view("-" + a));
}

TEST(EngineString, SubstrAndPositionsPastTheEndAreClamped)
{
    EngineString s("hello");
    EXPECT_EQ("llo", std::string_view(s.substr(2)));
    // std::string would throw out_of_range for a start of 9 in 5 bytes; here the result is empty.
    // Likewise the erase at 10 removes nothing and the insert at 99 lands at the end.
    EXPECT_EQ("", std::string_view(s.substr(9)));
    EXPECT_EQ("hel", std::string_view(s.substr(0, 3)));
    s.erase(10, 2);
    s.insert(99, "!");
    EXPECT_EQ("hello!", std::string_view(s));
    EXPECT_TRUE(s.starts_with("he"));
    EXPECT_TRUE(s.ends_with('!'));
}

TEST(EngineString, EmptyViewsWithoutStorageAreAccepted)
{
    // A default string_view has a null data pointer and length 0.
    std::string_view none;
    EngineString s(none);
    s.append(none);
    s.assign(none);
    s.insert(0, none.data(), 0);
    s += none;
    EXPECT_TRUE(s.empty());
    EXPECT_STREQ("", s.c_str());
}
