/*
 * Checks how clip data reaches the typed value slots of a rig: ValuesFromClipOutput for sampled
 * floats, ValuesFromClipDeltas for stored start, stop and reference values. The index map links
 * the two sides: an entry in it is the position of a slot's first float, and a slot whose floats
 * don't fit in the source is left unfed. A typical test builds the fixture, sets a few map
 * entries, runs one conversion and compares values and mask. Map entries have to be set before the
 * conversion runs, since that is when they are read. Rotations made from Euler angles are compared
 * with products built in Eigen, so the expected result doesn't come from the code under test.
 */
#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Animation/Kinetra/Clip/ClipOutput.h"
#include "Runtime/Animation/Kinetra/tests/KinetraBuilders.h"
#include "Runtime/Animation/Kinetra/tests/KinetraClipBuilder.h"

using namespace kinetra;
using kinetra_testing::ClipBuilder;

namespace
{
// Two positions, three rotations, one scale, two floats and two integers,
// with a clip of sampled floats f (constants, so the buffer holds them as given).
struct OutputFixture
{
    // The arrays, map and clip are built in this allocator and the fixture frees none of them
    // itself, so the pointers below are good only as long as the fixture lives.
    memory::ChainedAllocator blob;
    ValueArrayConstant* constant = nullptr;
    ValueArray* defaults = nullptr;
    ValueArray* values = nullptr;
    // Written by ValuesFromClipOutput (1 for a fed slot, the caller's default mask otherwise), but
    // read by ValuesFromClipDeltas, where 0 keeps a slot from being written.
    ValueArrayMask* mask = nullptr;
    ClipValueIndexMap* map = nullptr;
    ClipMuscleConstant* clip = nullptr;
    ClipSampleBuffer samples;
    std::vector<float> floats;

    explicit OutputFixture(std::vector<float> f, std::vector<ValueDelta> deltas = {},
                           std::vector<float> reference = {})
        : floats(std::move(f))
    {
        // Map and value indexes count within a type, so the three rotations are quaternion slots 0
        // to 2 whatever stands before them in this list.
        constant = kinetra_testing::BuildValueConstant({{1, kPositionType},
                                                        {2, kPositionType},
                                                        {3, kQuaternionType},
                                                        {4, kQuaternionType},
                                                        {5, kQuaternionType},
                                                        {6, kScaleType},
                                                        {7, kFloatType},
                                                        {8, kFloatType},
                                                        {9, kIntType},
                                                        {10, kIntType}},
                                                       blob);
        defaults = CreateValueArray(*constant, blob);
        values = CreateValueArray(*constant, blob);
        mask = CreateValueArrayMask(*constant, blob);
        // The defaults are negative and differ by type, so a slot that fell back can't be mistaken
        // for one fed from the mostly positive samples.
        for (uint32_t i = 0; i < 2; ++i)
        {
            defaults->m_PositionValues[i] = MakeFloat4(-1, -2, -3, -4);
            defaults->m_FloatValues[i] = -5;
            defaults->m_IntValues[i] = -6;
        }
        for (uint32_t i = 0; i < 3; ++i)
            defaults->m_QuaternionValues[i] = MakeFloat4(0, 0, 0, 1);
        defaults->m_ScaleValues[0] = MakeFloat4(2, 2, 2, 2);
        // 12 matches the three 4-byte table entries copied below; a longer table needs both sizes
        // changed.
        map = CreateClipValueIndexMap(CountValues(*constant), 12, blob);
        const uint32_t table[3] = {100, 200, 300};
        std::memcpy(map->m_IntTable, table, 12);
        // The parameter f has been moved from by now, so the body has to use the member floats.
        clip = ClipBuilder()
                   .Constants(floats)
                   .Deltas(std::move(deltas))
                   .ReferencePose(std::move(reference))
                   .Build(blob);
        // Points into floats without copying, so floats must not be resized once the fixture is
        // built.
        samples.m_Values = floats.data();
        samples.m_Count = static_cast<uint32_t>(floats.size());
    }
    void Output(uint8_t defaultMask)
    {
        ValuesFromClipOutput(*defaults, *clip, samples, *map, 4, *values, *mask, defaultMask);
    }
};

void ExpectFloat4Eq(float4 a, float4 b)
{
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
    EXPECT_EQ(a.w, b.w);
}

// The same rotation within the tolerance, either sign.
void ExpectSameRotation(float4 q, const Eigen::Quaternionf& e, float tolerance)
{
    // q and -q are the same rotation. A negative dot product means the two are on opposite signs,
    // so the expected one is flipped: for q = (0, 0, 0, -1) against the identity the dot is -1,
    // and w is compared with -1.
    const float sign = q.x * e.x() + q.y * e.y() + q.z * e.z() + q.w * e.w() < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(q.x, sign * e.x(), tolerance);
    EXPECT_NEAR(q.y, sign * e.y(), tolerance);
    EXPECT_NEAR(q.z, sign * e.z(), tolerance);
    EXPECT_NEAR(q.w, sign * e.w(), tolerance);
}

Eigen::Quaternionf EigenEuler(float x, float y, float z, uint32_t order)
{
    const float k = static_cast<float>(M_PI) / 180.0f;
    const Eigen::Quaternionf qx(Eigen::AngleAxisf(x * k, Eigen::Vector3f::UnitX()));
    const Eigen::Quaternionf qy(Eigen::AngleAxisf(y * k, Eigen::Vector3f::UnitY()));
    const Eigen::Quaternionf qz(Eigen::AngleAxisf(z * k, Eigen::Vector3f::UnitZ()));
    // Applied first to last: the first axis is the rightmost factor.
    switch (order)
    {
    case 0:
        return qz * qy * qx;
    case 1:
        return qy * qz * qx;
    case 2:
        return qx * qz * qy;
    case 3:
        return qz * qx * qy;
    case 4:
        return qy * qx * qz;
    // Order 5, but any larger number lands here too. EulerDegreesToQuaternion treats such numbers
    // as order 4 instead, so this helper can only serve as a reference for 0 to 5.
    default:
        return qx * qy * qz;
    }
}
} // namespace

TEST(KinetraClipOutput, UnfedSlotsTakeTheDefaultsAndTheCallersMask)
{
    for (uint8_t defaultMask : {uint8_t(0), uint8_t(1)})
    {
        SCOPED_TRACE(int(defaultMask));
        OutputFixture f({1, 2, 3, 4, 5, 6, 7, 8});
        // 7 is the last valid index of the eight floats. This one slot is fed and must get mask 1
        // even when the default mask is 0.
        f.map->m_FloatIndex[1] = 7;
        f.Output(defaultMask);
        for (uint32_t i = 0; i < 2; ++i)
        {
            ExpectFloat4Eq(f.values->m_PositionValues[i], MakeFloat4(-1, -2, -3, -4));
            EXPECT_EQ(f.mask->m_PositionValues[i], defaultMask);
        }
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(f.mask->m_QuaternionValues[i], defaultMask);
        EXPECT_EQ(f.values->m_FloatValues[0], -5.0f);
        EXPECT_EQ(f.mask->m_FloatValues[0], defaultMask);
        EXPECT_EQ(f.values->m_FloatValues[1], 8.0f);
        EXPECT_EQ(f.mask->m_FloatValues[1], 1);
    }
}

TEST(KinetraClipOutput, FedSlotsTakeTheSampledFloats)
{
    // By index: 0 to 3 position data and a spare 4, 4 to 7 a quaternion, 8 to 10 a scale, 11 to 13
    // Euler angles.
    OutputFixture f({1, 2, 3, 4, 0.5f, 0.5f, 0.5f, 0.5f, 10, 20, 30, 0, 0, 0});
    f.map->m_PositionIndex[1] = 0;
    f.map->m_ScaleIndex[0] = 8;
    f.map->m_QuaternionIndex[0] = 4;
    f.map->m_EulerIndex[0] = 11;    // the quaternion curve wins
    f.map->m_EulerIndex[1] = 11;    // zero angles
    // A position needs three floats, here 12, 13 and 14, and the last index is 13. The Euler
    // entries at 11 just fit.
    f.map->m_PositionIndex[0] = 12; // would leave the floats: unfed
    f.Output(0);
    // Only three floats are read: w is 0, not the 4 that follows in the samples. A scale gets w =
    // 1 in the same way.
    ExpectFloat4Eq(f.values->m_PositionValues[1], MakeFloat4(1, 2, 3, 0));
    ExpectFloat4Eq(f.values->m_ScaleValues[0], MakeFloat4(10, 20, 30, 1));
    ExpectFloat4Eq(f.values->m_QuaternionValues[0], MakeFloat4(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_NEAR(f.values->m_QuaternionValues[1].w, 1.0f, 1e-6f);
    EXPECT_NEAR(f.values->m_QuaternionValues[1].x, 0.0f, 1e-6f);
    EXPECT_EQ(f.mask->m_QuaternionValues[1], 1);
    // Neither a quaternion nor an Euler entry was set for slot 2, so it keeps the default mask.
    EXPECT_EQ(f.mask->m_QuaternionValues[2], 0);
    EXPECT_EQ(f.mask->m_PositionValues[0], 0);
    ExpectFloat4Eq(f.values->m_PositionValues[0], MakeFloat4(-1, -2, -3, -4));
}

TEST(KinetraClipOutput, EulerCurvesGiveTheRotationOfTheirOrder)
{
    // Single axes first, then mixed angles, angles past 90 degrees, and three right angles, where
    // mixing up the order or a sign shows clearly.
    const float angles[][3] = {{30, 0, 0},    {0, -45, 0},     {0, 0, 60},
                               {20, 35, -50}, {-170, 80, 120}, {90, 90, 90}};
    for (uint32_t order = 0; order < 6; ++order)
        for (const auto& a : angles)
        {
            SCOPED_TRACE(testing::Message()
                         << "order " << order << " angles " << a[0] << " " << a[1] << " " << a[2]);
            const float4 q = EulerDegreesToQuaternion(a[0], a[1], a[2], order);
            EXPECT_NEAR(Dot(q, q), 1.0f, 1e-5f);
            ExpectSameRotation(q, EigenEuler(a[0], a[1], a[2], order), 1e-3f);
        }
    // Through the clip output, with the slot's order.
    OutputFixture f({20, 35, -50});
    f.map->m_EulerIndex[2] = 0;
    // Order 2 differs from the 4 that unset slots use, so the check fails if the slot's own order
    // is ignored.
    f.map->m_EulerOrder[2] = 2;
    f.Output(0);
    ExpectSameRotation(f.values->m_QuaternionValues[2], EigenEuler(20, 35, -50, 2), 1e-3f);
    // An order outside 0 .. 5 takes the default.
    ExpectFloat4Eq(EulerDegreesToQuaternion(20, 35, -50, 9), EulerDegreesToQuaternion(20, 35, -50, 4));
}

TEST(KinetraClipOutput, IntegerSamplesSelectEntriesOfTheTableOrTheDefault)
{
    struct Case
    {
        float sample;
        int32_t value;
        uint8_t mask;
    };
    // The fraction is dropped, so 2.9 picks entry 2, which is 300, while 3.0 is just past the
    // three entries. NaN and 1e20 have no integer value and converting them is undefined in C++,
    // so the range must be settled before the cast. 4294967040 fits an unsigned 32-bit integer but
    // not a signed one.
    const Case cases[] = {{0.0f, 100, 1}, {2.9f, 300, 1}, {1.0f, 200, 1}, {3.0f, -6, 0},
                          {-1.0f, -6, 0}, {NAN, -6, 0},   {1e20f, -6, 0}, {4294967040.0f, -6, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sample);
        OutputFixture f({c.sample});
        f.map->m_IntIndex[1] = 0;
        f.Output(0);
        EXPECT_EQ(f.values->m_IntValues[1], c.value);
        EXPECT_EQ(f.mask->m_IntValues[1], c.mask);
        EXPECT_EQ(f.values->m_IntValues[0], -6);
    }
}

TEST(KinetraClipOutput, DeltasGiveStartStopAndReference)
{
    std::vector<ValueDelta> deltas;
    // Delta i starts at i and stops at i + 0.5, so an expected value tells which index it was read
    // from.
    for (int i = 0; i < 12; ++i)
        deltas.push_back(ValueDelta{static_cast<float>(i), static_cast<float>(i) + 0.5f});
    for (bool withReference : {false, true})
    {
        SCOPED_TRACE(withReference);
        std::vector<float> reference;
        if (withReference)
            for (int i = 0; i < 12; ++i)
                reference.push_back(100.0f + static_cast<float>(i));
        OutputFixture f(std::vector<float>(12, 0.0f), deltas, reference);
        ValueArray* start = CreateValueArray(*f.constant, f.blob);
        ValueArray* stop = CreateValueArray(*f.constant, f.blob);
        ValueArray* ref = CreateValueArray(*f.constant, f.blob);
        // The mask is an input here: slots must be switched on before the call or nothing would be
        // written to them.
        FillValueArrayMask(*f.mask, true);
        f.mask->m_FloatValues[1] = 0;
        f.map->m_PositionIndex[0] = 1;
        f.map->m_QuaternionIndex[0] = 4;
        f.map->m_EulerIndex[1] = 8;
        f.map->m_ScaleIndex[0] = 0;
        f.map->m_FloatIndex[0] = 11;
        // Index 10 is valid and would give 10, so the 0 expected below can only come from the
        // mask.
        f.map->m_FloatIndex[1] = 10;
        f.map->m_PositionIndex[1] = 10; // its floats leave the deltas: not written
        ValuesFromClipDeltas(*f.clip, *f.map, *f.mask, *start, *stop, *ref);

        ExpectFloat4Eq(start->m_PositionValues[0], MakeFloat4(1, 2, 3, 0));
        ExpectFloat4Eq(stop->m_PositionValues[0], MakeFloat4(1.5f, 2.5f, 3.5f, 0));
        // Without a reference pose the reference values equal the start values.
        ExpectFloat4Eq(ref->m_PositionValues[0],
                       withReference ? MakeFloat4(101, 102, 103, 0) : MakeFloat4(1, 2, 3, 0));
        // Entry 10 would need deltas 10 to 12 and there are only 12, so the zeros of the new array
        // remain.
        ExpectFloat4Eq(start->m_PositionValues[1], MakeFloat4(0, 0, 0, 0));
        ExpectFloat4Eq(start->m_ScaleValues[0], MakeFloat4(0, 1, 2, 1));
        ExpectFloat4Eq(stop->m_ScaleValues[0], MakeFloat4(0.5f, 1.5f, 2.5f, 1));
        // Quaternion curves are copied as stored, with no normalizing: (4, 5, 6, 7) is far from
        // unit length.
        ExpectFloat4Eq(start->m_QuaternionValues[0], MakeFloat4(4, 5, 6, 7));
        // Euler-fed: the stored angles as rotations.
        ExpectSameRotation(start->m_QuaternionValues[1], EigenEuler(8, 9, 10, 4), 1e-3f);
        ExpectSameRotation(stop->m_QuaternionValues[1], EigenEuler(8.5f, 9.5f, 10.5f, 4), 1e-3f);
        ExpectSameRotation(ref->m_QuaternionValues[1],
                           withReference ? EigenEuler(108, 109, 110, 4) : EigenEuler(8, 9, 10, 4), 1e-3f);
        EXPECT_EQ(start->m_FloatValues[0], 11.0f);
        EXPECT_EQ(stop->m_FloatValues[0], 11.5f);
        EXPECT_EQ(ref->m_FloatValues[0], withReference ? 111.0f : 11.0f);
        EXPECT_EQ(start->m_FloatValues[1], 0.0f); // masked out
    }
}

TEST(KinetraClipOutput, ManyFloatsMixFedAndUnfedSlots)
{
    // 19 floats (two blocks of eight and a tail) over 10 sampled floats:
    // entries fed, absent (-1), past the floats (10 and 32767) and negative.
    memory::ChainedAllocator blob;
    std::vector<kinetra_testing::ValueSpec> specs;
    for (uint32_t i = 0; i < 19; ++i)
        specs.push_back({i, kFloatType});
    ValueArrayConstant* constant = kinetra_testing::BuildValueConstant(specs, blob);
    ValueArray* defaults = CreateValueArray(*constant, blob);
    ValueArray* values = CreateValueArray(*constant, blob);
    ValueArrayMask* mask = CreateValueArrayMask(*constant, blob);
    ClipValueIndexMap* map = CreateClipValueIndexMap(CountValues(*constant), 0, blob);
    // Slots 0 to 7 mix fed and unfed entries, slots 8 to 15 are all fed, and the tail of three is
    // mixed again, so a block is tried both ways. Keep this spread when changing the list.
    const int16_t entries[19] = {0, -1, 9, 10, 3, 32767, -2, 5, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, 0};
    std::vector<float> floats;
    for (int i = 0; i < 10; ++i)
        floats.push_back(static_cast<float>(i) + 0.5f);
    ClipMuscleConstant* clip = ClipBuilder().Constants(floats).Build(blob);
    ClipSampleBuffer samples;
    samples.m_Values = floats.data();
    samples.m_Count = 10;
    for (uint32_t i = 0; i < 19; ++i)
    {
        map->m_FloatIndex[i] = entries[i];
        // The default differs per slot, so a value written one slot off is caught.
        defaults->m_FloatValues[i] = -100.0f - static_cast<float>(i);
    }
    for (bool allFed : {false, true})
    {
        SCOPED_TRACE(allFed);
        // The second pass reuses values and mask, so slots that held defaults must now be
        // overwritten.
        if (allFed)
            for (uint32_t i = 0; i < 19; ++i)
                map->m_FloatIndex[i] = static_cast<int16_t>(i % 10);
        // A default mask of 7 can't be confused with the 1 of a fed slot, and shows that the byte
        // is stored as given.
        ValuesFromClipOutput(*defaults, *clip, samples, *map, 4, *values, *mask, 7);
        for (uint32_t i = 0; i < 19; ++i)
        {
            const int32_t entry = map->m_FloatIndex[i];
            // Slot 2 has entry 9 and gets 9.5 with mask 1; slot 3 has entry 10, one past the end,
            // and gets -103 with mask 7.
            const bool fed = entry >= 0 && entry < 10;
            EXPECT_EQ(values->m_FloatValues[i], fed ? floats[entry] : defaults->m_FloatValues[i]) << i;
            EXPECT_EQ(mask->m_FloatValues[i], fed ? 1 : 7) << i;
        }
    }
}
