/*
 * Checks the known-name table against zlib's crc32: IDs looked up by position, IDs and names read
 * from the table itself, and the table pointer seen by several threads.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/Animation/Kinetra/Names/KnownNames.h"

namespace
{
// The terminating zero is left out of the CRC; including it would change each ID.
uint32_t ZlibCrc(const char* name)
{
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(name), static_cast<uInt>(std::strlen(name))));
}
} // namespace

TEST(KinetraKnownNames, IdsAreTheCrcOfTheNames)
{
    const struct
    {
        int position;
        const char* name;
    } cases[] = {{0, "T"},       {43, "GravityWeight"}, {92, "PositionX"}, {95, "QuaternionX"},
                 {99, "ScaleX"}, {102, "DynamicCurve"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(kinetra::GetKnownNameID(c.position), ZlibCrc(c.name)) << c.name;
        EXPECT_STREQ(kinetra::GetKnownNameTable()[c.position].name, c.name);
    }
    EXPECT_EQ(kinetra::GetKnownNameID(kinetra::kKnownNameGravityWeight), ZlibCrc("GravityWeight"));
}

TEST(KinetraKnownNames, EveryIdDiffersAndCaseMatters)
{
    // A set drops duplicates, so a size of 103 shows that no two names share an ID.
    std::set<uint32_t> ids;
    const kinetra::KnownName* table = kinetra::GetKnownNameTable();
    for (int i = 0; i < kinetra::kKnownNameCount; ++i)
    {
        ASSERT_NE(table[i].name, nullptr);
        EXPECT_EQ(table[i].id, ZlibCrc(table[i].name)) << table[i].name;
        ids.insert(table[i].id);
    }
    EXPECT_EQ(ids.size(), 103u);
    EXPECT_NE(kinetra::ComputeNameID("positionx"), kinetra::GetKnownNameID(92));
    // Valid positions run from 0 to 102; the nearest values outside on either side must give 0.
    EXPECT_EQ(kinetra::GetKnownNameID(103), 0u);
    EXPECT_EQ(kinetra::GetKnownNameID(-1), 0u);
}

TEST(KinetraKnownNames, CallsFromSeveralThreadsSeeOneFinishedTable)
{
    std::vector<std::thread> threads;
    // Each thread writes only its own element, and the results are read after all joins, so no
    // lock is needed.
    std::vector<const kinetra::KnownName*> seen(4);
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = kinetra::GetKnownNameTable(); });
    for (std::thread& thread : threads)
        thread.join();
    for (const kinetra::KnownName* table : seen)
    {
        EXPECT_EQ(table, seen[0]);
        EXPECT_EQ(table[99].id, ZlibCrc("ScaleX"));
    }
}
