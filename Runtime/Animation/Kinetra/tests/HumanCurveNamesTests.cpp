/*
 * Builds the curve name tables and checks that looking up a row by name hash and a name by row
 * agree. The hash is recomputed with zlib's crc32, so the lookup is held to the standard CRC-32 of
 * the name's bytes without the terminator.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <zlib.h>

#include "Runtime/Animation/Kinetra/Clip/HumanCurveNames.h"

using namespace kinetra;

namespace
{
uint32_t ZlibID(const char* name)
{
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(name), static_cast<uInt>(std::strlen(name))));
}
} // namespace

TEST(KinetraHumanCurveNames, RowsAndIDs)
{
    BuildHumanCurveNames();
    EXPECT_EQ(FindHumanCurveIndex(ZlibID("MotionT.x")), 0);
    EXPECT_EQ(FindHumanCurveIndex(ZlibID("RightShoulderTDOF.z")), 154);
    EXPECT_EQ(FindHumanCurveIndex(ZlibID("MotionT.w")), -1);
    // An id that belongs to no curve, zero included, gives -1 and not a row.
    EXPECT_EQ(FindHumanCurveIndex(0), -1);

    const std::pair<uint32_t, const char*> rows[] = {
        {6, "MotionQ.w"},
        {13, "RootQ.w"},
        {14, "LeftFootT.x"},
        {41, "RightHandQ.w"},
        {42, "Spine Front-Back"},
        {93, "Right Hand In-Out"},
        {94, "LeftHand.Thumb.1 Stretched"},
        {113, "LeftHand.Little.3 Stretched"},
        {114, "RightHand.Thumb.1 Stretched"},
        {133, "RightHand.Little.3 Stretched"},
        {134, "SpineTDOF.x"},
        {146, "RightUpperLegTDOF.x"},
    };
    for (const auto& [row, name] : rows)
        EXPECT_STREQ(GetHumanCurveName(row), name) << row;
    EXPECT_EQ(GetHumanCurveName(kHumanCurveCount), nullptr);

    std::set<uint32_t> ids;
    // Walks the whole table both ways, row to name to id and back to row. The set drops
    // duplicates, so a smaller size would mean that two names share an id.
    for (uint32_t row = 0; row < kHumanCurveCount; ++row)
    {
        const char* name = GetHumanCurveName(row);
        const uint32_t id = ZlibID(name);
        ids.insert(id);
        EXPECT_EQ(FindHumanCurveIndex(id), static_cast<int32_t>(row)) << name;
    }
    EXPECT_EQ(ids.size(), kHumanCurveCount);

    // Building again gives the same tables.
    BuildHumanCurveNames();
    EXPECT_EQ(FindHumanCurveIndex(ZlibID("LeftHand.Thumb.1 Stretched")), 94);
}
