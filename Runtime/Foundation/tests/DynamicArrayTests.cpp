#include <gtest/gtest.h>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"

#include <random>
#include <string>
#include <vector>

namespace
{
// Counts live objects so that every construction is matched by a destruction.
struct Tracked
{
    static int live;
    EngineString text;
    explicit Tracked(const char* t = "") : text(t) { ++live; }
    Tracked(const Tracked& other) : text(other.text) { ++live; }
    Tracked(Tracked&& other) noexcept : text(std::move(other.text)) { ++live; }
    Tracked& operator=(const Tracked&) = default;
    Tracked& operator=(Tracked&&) noexcept = default;
    ~Tracked() { --live; }
};
int Tracked::live = 0;

template <class T> std::vector<size_t> CapacitiesWhileAdding(dynamic_array<T>& a, int count)
{
    std::vector<size_t> capacities;
    for (int i = 0; i < count; ++i)
    {
        a.emplace_back();
        capacities.push_back(a.capacity());
    }
    return capacities;
}
} // namespace

TEST(DynamicArray, EmplaceBackGrowsFromOneByDoubling)
{
    dynamic_array<int> ints;
    EXPECT_EQ(0u, ints.capacity());
    EXPECT_EQ((std::vector<size_t>{1, 2, 4, 4, 8, 8, 8, 8, 16}), CapacitiesWhileAdding(ints, 9));
    dynamic_array<EngineString> strings(kMemString);
    EXPECT_EQ((std::vector<size_t>{1, 2, 4, 4, 8}), CapacitiesWhileAdding(strings, 5));
    EXPECT_EQ(kMemString, strings.label());
}

TEST(DynamicArray, BorrowedStorageIsCopiedOnGrowthAndNeverFreed)
{
    // The lender's memory is on the stack: freeing it would be caught by the sanitizer.
    int lender[3] = {1, 2, 3};
    {
        dynamic_array<int> a;
        a.set_borrowed(lender, 3);
        EXPECT_FALSE(a.owns_data());
        EXPECT_EQ(3u, a.capacity());
        a[0] = 10; // writes go to the borrowed memory until the array grows
        a.push_back(4);
        EXPECT_TRUE(a.owns_data());
        EXPECT_NE(lender, a.data());
        EXPECT_EQ(6u, a.capacity());
        EXPECT_EQ((std::vector<int>{10, 2, 3, 4}), std::vector<int>(a.begin(), a.end()));
    }
    EXPECT_EQ(10, lender[0]);
    EXPECT_EQ(3, lender[2]);

    dynamic_array<int> b;
    b.set_borrowed(lender, 3);
    b.reserve(2); // already large enough: stays borrowed
    EXPECT_FALSE(b.owns_data());
    b.reserve(5);
    EXPECT_TRUE(b.owns_data());
    EXPECT_EQ(5u, b.capacity());
}

TEST(DynamicArray, ResizeFillDoublesOnlyWhenAskedAndWhenThatSuffices)
{
    struct Case
    {
        size_t n;
        bool doubleOnGrowth;
        size_t capacity;
    };
    const Case cases[] = {{6, true, 8}, {6, false, 6}, {9, true, 9}, {3, true, 4}};
    for (const Case& c : cases)
    {
        dynamic_array<int> a;
        a.reserve(4);
        a.resize_fill(2, 7);
        a.resize_fill(c.n, 5, c.doubleOnGrowth);
        EXPECT_EQ(c.capacity, a.capacity()) << c.n;
        ASSERT_EQ(c.n, a.size());
        EXPECT_EQ(7, a[0]);
        EXPECT_EQ(c.n > 2 ? 5 : 7, a[c.n - 1]);
    }
}

TEST(DynamicArray, AssignReservesExactlyTheCount)
{
    const int values[] = {1, 2, 3, 4, 5};
    dynamic_array<int> a;
    a.assign(values, values + 5);
    EXPECT_EQ(5u, a.capacity());
    a.assign(values + 1, values + 3);
    EXPECT_EQ(5u, a.capacity());
    EXPECT_EQ((std::vector<int>{2, 3}), std::vector<int>(a.begin(), a.end()));
    a.assign(a.begin() + 1, a.end()); // from itself
    EXPECT_EQ((std::vector<int>{3}), std::vector<int>(a.begin(), a.end()));
}

TEST(DynamicArray, ElementsOfItselfSurviveGrowth)
{
    dynamic_array<EngineString> a;
    a.emplace_back("first, long enough to live on the heap");
    a.push_back(a[0]); // capacity 1 -> 2 while reading a[0]
    a.push_back(a[1]);
    a.insert(a.begin(), a[2]);
    a.insert(a.begin() + 1, 3, a[0]);
    ASSERT_EQ(7u, a.size());
    for (const EngineString& s : a)
        EXPECT_EQ("first, long enough to live on the heap", s);

    dynamic_array<int> ints{1, 2, 3};
    ints.resize_fill(7, ints[2]); // grows while reading from itself
    EXPECT_EQ((std::vector<int>{1, 2, 3, 3, 3, 3, 3}), std::vector<int>(ints.begin(), ints.end()));
    ints.insert(ints.begin() + 1, ints.begin() + 4, ints.end());
    EXPECT_EQ((std::vector<int>{1, 3, 3, 3, 2, 3, 3, 3, 3, 3}), std::vector<int>(ints.begin(), ints.end()));
}

// Random operations on an array of non-trivial elements against the standard
// vector; every construction must be matched by a destruction.
TEST(DynamicArray, NonTrivialElementsMatchTheStandardVector)
{
    {
        std::mt19937 random(5);
        dynamic_array<Tracked> a(kMemUtility);
        std::vector<std::string> expected;
        for (int step = 0; step < 2000; ++step)
        {
            std::string text = std::to_string(random() % 1000) + (random() % 2 ? std::string(30, '*') : "");
            size_t pos = expected.empty() ? 0 : random() % (expected.size() + 1);
            switch (random() % 9)
            {
            case 0:
            case 1:
                a.emplace_back(text.c_str());
                expected.push_back(text);
                break;
            case 2:
                a.insert(a.begin() + pos, Tracked(text.c_str()));
                expected.insert(expected.begin() + pos, text);
                break;
            case 3:
                if (pos < expected.size())
                {
                    size_t count = random() % (expected.size() - pos + 1);
                    a.erase(a.begin() + pos, a.begin() + pos + count);
                    expected.erase(expected.begin() + pos, expected.begin() + pos + count);
                }
                break;
            case 4:
                if (!expected.empty())
                {
                    a.pop_back();
                    expected.pop_back();
                }
                break;
            case 5:
            {
                size_t n = random() % 40;
                a.resize_fill(n, Tracked(text.c_str()), random() % 2);
                expected.resize(n, text);
                break;
            }
            case 6:
            {
                dynamic_array<Tracked> copy(a);
                a = copy;
                dynamic_array<Tracked> moved(std::move(copy));
                a = std::move(moved);
                break;
            }
            case 7:
                if (pos < expected.size())
                {
                    a.erase_swap_back(a.begin() + pos);
                    expected[pos] = expected.back();
                    expected.pop_back();
                }
                break;
            case 8:
                if (random() % 10 == 0)
                {
                    a.clear();
                    expected.clear();
                }
                break;
            }
            ASSERT_EQ(expected.size(), a.size()) << step;
            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_EQ(std::string_view(expected[i]), std::string_view(a[i].text)) << step;
            ASSERT_EQ(int(expected.size()), Tracked::live) << step;
        }
    }
    EXPECT_EQ(0, Tracked::live);
}

TEST(DynamicArray, OverAlignedStorageHonoursTheAlignment)
{
    dynamic_array<unsigned char, 64> bytes;
    bytes.resize_uninitialized(3);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(bytes.data()) % 64);
}

namespace
{
// Plain data whose default constructor is counted (and would overwrite).
struct CountedDefault
{
    static int constructed;
    int value;
    CountedDefault() : value(-1) { ++constructed; }
    explicit CountedDefault(int v) : value(v) {}
};
int CountedDefault::constructed = 0;
} // namespace

TEST(DynamicArray, ResizeForOverwriteGrowsWithoutConstructingAndKeepsTheOldElements)
{
    dynamic_array<CountedDefault> a(kMemUtility);
    a.emplace_back(7);
    a.emplace_back(8);
    CountedDefault::constructed = 0;
    a.resize_for_overwrite(100);
    EXPECT_EQ(0, CountedDefault::constructed);
    EXPECT_EQ(100u, a.size());
    EXPECT_EQ(100u, a.capacity());
    EXPECT_EQ(7, a[0].value);
    EXPECT_EQ(8, a[1].value);
    a[99] = CountedDefault(5);
    a.resize_for_overwrite(1);
    EXPECT_EQ(1u, a.size());
    EXPECT_EQ(100u, a.capacity());
    EXPECT_EQ(7, a[0].value);
    // Doubling when asked and when that holds the size.
    a.resize_for_overwrite(150, true);
    EXPECT_EQ(200u, a.capacity());
    a.resize_for_overwrite(450, true);
    EXPECT_EQ(450u, a.capacity());
    EXPECT_EQ(7, a[0].value);
    EXPECT_EQ(0, CountedDefault::constructed);
}
