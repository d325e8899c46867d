/*
 * Builds small rotation curves, packs them into CompressedAnimationCurve records and unpacks them
 * again, checking key times, slopes, rotations and infinity modes. CurveWithTimes supplies the
 * input and Deltas reads the packed times before decoding, so the stored form and the round trip
 * are checked separately. The last test alters a packed record between encoding and decoding to
 * show which keys and slopes survive.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Meshes/Compression/CompressedAnimationCurve.h"

namespace
{
// Builds keys that differ in time alone. The rotation has unit length (0.36 + 0.64 = 1), and the
// in and out slopes of a key are equal, which lets the encoder leave the out slopes out. The two
// infinity modes get different values so that swapping them would show.
QuaternionCurve CurveWithTimes(const std::vector<float>& times)
{
    QuaternionCurve curve;
    curve.path = "Root/Arm";
    for (float t : times)
    {
        KeyframeQuaternion key;
        key.time = t;
        key.value = Quaternionf(0.0f, 0.6f, 0.0f, 0.8f);
        key.inSlope = key.outSlope = Quaternionf(0.5f, -0.25f, 0.0f, 1.0f);
        curve.curve.GetKeys().push_back(key);
    }
    curve.curve.SetPreInfinity(0);
    curve.curve.SetPostInfinity(1);
    return curve;
}

std::vector<uint32_t> Deltas(const CompressedAnimationCurve& record)
{
    // LoadInts gets a bare pointer, so the vector must already hold m_NumItems elements.
    std::vector<uint32_t> out(record.m_Times.m_NumItems);
    EXPECT_TRUE(record.m_Times.LoadInts(out.data()));
    return out;
}
} // namespace

TEST(CompressedRotationCurve, KeyTimesAreHundredthsFromTheEarliestKey)
{
    struct Case
    {
        std::vector<float> times;
        std::vector<uint32_t> deltas;
        std::vector<float> decoded;
    };
    // Times are stored in hundredths, relative to the previous key: 1.25 after 0.5 gives 75. A
    // negative first time shifts the curve to start at zero, so -0.5, 0, 1 comes back as 0, 0.5,
    // 1.5, while a positive first time is kept as the first delta. As a float, 0.53 lies just
    // below its decimal value and the fraction is cut off, giving 52 and a decoded 0.52.
    const Case cases[] = {
        {{0.0f, 0.5f, 1.25f}, {0, 50, 75}, {0.0f, 0.5f, 1.25f}},
        {{-0.5f, 0.0f, 1.0f}, {0, 50, 100}, {0.0f, 0.5f, 1.5f}},
        {{0.53f}, {52}, {0.52f}},
    };
    for (const Case& c : cases)
    {
        const QuaternionCurve source = CurveWithTimes(c.times);
        CompressedAnimationCurve record;
        CompressedAnimationCurve::EncodeRotationCurve(record, source);
        EXPECT_EQ(Deltas(record), c.deltas);
        QuaternionCurve decoded;
        CompressedAnimationCurve::DecodeRotationCurve(record, decoded);
        ASSERT_EQ(decoded.curve.GetKeyCount(), static_cast<int>(c.decoded.size()));
        for (size_t i = 0; i < c.decoded.size(); ++i)
            EXPECT_FLOAT_EQ(decoded.curve.GetKeys()[i].time, c.decoded[i]);
        EXPECT_STREQ(decoded.path.c_str(), "Root/Arm");
        EXPECT_EQ(decoded.curve.GetPreInfinity(), 0);
        EXPECT_EQ(decoded.curve.GetPostInfinity(), 1);
        EXPECT_NEAR(decoded.curve.GetKeys()[0].value.y, 0.6f, 0.003f);
        EXPECT_NEAR(decoded.curve.GetKeys()[0].value.w, 0.8f, 0.003f);
    }
}

TEST(CompressedRotationCurve, OutSlopesAreStoredOnlyWhenTheyDiffer)
{
    QuaternionCurve source = CurveWithTimes({0.0f, 1.0f, 2.0f});
    CompressedAnimationCurve same;
    CompressedAnimationCurve::EncodeRotationCurve(same, source);
    // Three keys of four components give 12 numbers when the in slopes stand for both sides.
    EXPECT_EQ(same.m_Slopes.m_NumItems, 12u);
    // One slope value everywhere packs at 0 bits and decodes exactly.
    QuaternionCurve flat = CurveWithTimes({0.0f, 1.0f});
    for (KeyframeQuaternion& key : flat.curve.GetKeys())
        key.inSlope = key.outSlope = Quaternionf(0.25f, 0.25f, 0.25f, 0.25f);
    CompressedAnimationCurve flatRecord;
    CompressedAnimationCurve::EncodeRotationCurve(flatRecord, flat);
    EXPECT_EQ(flatRecord.m_Slopes.m_BitSize, 0);
    QuaternionCurve flatBack;
    CompressedAnimationCurve::DecodeRotationCurve(flatRecord, flatBack);
    ASSERT_EQ(flatBack.curve.GetKeyCount(), 2);
    EXPECT_EQ(flatBack.curve.GetKeys()[1].outSlope.z, 0.25f);
    EXPECT_EQ(flatBack.curve.GetKeys()[1].inSlope.w, 0.25f);

    // One differing component in one key makes the record carry out slopes for all three keys: 3 *
    // 4 * 2 = 24.
    source.curve.GetKeys()[1].outSlope.z = 0.75f;
    CompressedAnimationCurve differing;
    CompressedAnimationCurve::EncodeRotationCurve(differing, source);
    EXPECT_EQ(differing.m_Slopes.m_NumItems, 24u);
    EXPECT_EQ(differing.m_Slopes.m_BitSize, CompressedAnimationCurve::kSlopeBitSize);
    QuaternionCurve back;
    CompressedAnimationCurve::DecodeRotationCurve(differing, back);
    ASSERT_EQ(back.curve.GetKeyCount(), 3);
    EXPECT_NEAR(back.curve.GetKeys()[1].outSlope.z, 0.75f, 0.02f);
    // The in slope of the edited key must stay near 0, which shows that in and out slopes are not
    // mixed up.
    EXPECT_NEAR(back.curve.GetKeys()[1].inSlope.z, 0.0f, 0.02f);
    EXPECT_NEAR(back.curve.GetKeys()[2].outSlope.x, 0.5f, 0.02f);
}

TEST(CompressedRotationCurve, MismatchedOrDamagedRecordsGiveNoKeysOrNoSlopes)
{
    const QuaternionCurve source = CurveWithTimes({0.0f, 1.0f});
    struct Case
    {
        const char* what;
        void (*damage)(CompressedAnimationCurve&);
        int keys;
        bool slopes;
    };
    // Two keys need 8 slope numbers, or 16 with out slopes. Five fits neither, so the keys survive
    // with zero slopes, whereas a bad time or rotation array costs all the keys. A width of 200
    // bits cannot fit the 32-bit integers that times unpack to.
    const Case cases[] = {
        {"one rotation for two keys", [](CompressedAnimationCurve& r) { r.m_Values.m_NumItems = 1; }, 0,
         false},
        {"forged key count",
         [](CompressedAnimationCurve& r)
         {
             // Both counts change together, so comparing them with each other cannot reject the
             // record. The value is negative as a signed int, and four times it wraps to 0 in 32
             // bits.
             r.m_Times.m_NumItems = 0x80000000u;
             r.m_Values.m_NumItems = 0x80000000u;
         },
         0, false},
        {"times of 200 bits", [](CompressedAnimationCurve& r) { r.m_Times.m_BitSize = 200; }, 0, false},
        {"five slopes", [](CompressedAnimationCurve& r) { r.m_Slopes.m_NumItems = 5; }, 2, false},
    };
    for (const Case& c : cases)
    {
        CompressedAnimationCurve record;
        CompressedAnimationCurve::EncodeRotationCurve(record, source);
        c.damage(record);
        // The target starts with three keys, so a decode that returned early without clearing it
        // would be caught.
        QuaternionCurve decoded = CurveWithTimes({4.0f, 5.0f, 6.0f});
        CompressedAnimationCurve::DecodeRotationCurve(record, decoded);
        EXPECT_EQ(decoded.curve.GetKeyCount(), c.keys) << c.what;
        EXPECT_EQ(decoded.curve.GetPostInfinity(), 1) << c.what;
        if (c.keys > 0)
        {
            EXPECT_EQ(decoded.curve.GetKeys()[1].outSlope.x, c.slopes ? 0.5f : 0.0f) << c.what;
        }
    }
}
