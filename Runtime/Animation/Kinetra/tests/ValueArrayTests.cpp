/*
 * Checks the arrays that hold animation values by type: creation, lookup, copies, masks, weighted
 * accumulation, layer blending, differences, and writing and reading back. Values of each type sit
 * in an array of their own, and a constant maps value ids to a type and an index within that type.
 * The fixture owns a constant with one entry for each of six types, so index 0 is the entry to use
 * in each array made from it. Arrays, masks and weights made through the fixture are remembered
 * and destroyed in TearDown, while objects of other shapes are created and destroyed inside their
 * test. Accumulating and blending also update the masks or weights passed in, so the order of
 * calls matters.
 */
#include <cstring>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Animation/Kinetra/Memory/Allocator.h"
#include "Runtime/Animation/Kinetra/Values/ValueArray.h"
#include "Runtime/Animation/Kinetra/tests/KinetraBuilders.h"
#include "Testing/LogCapture.h"

using namespace kinetra;
using kinetra_testing::BuildValueConstant;

namespace
{
// One constant with one value of each blended type, and the arrays over it.
class KinetraValueArrays : public ::testing::Test
{
protected:
    // The order gives the positions that the copy maps use: float 0, int 1, position 2, quaternion
    // 3, scale 4 and bool 5. Each type occurs once, so its index within the type is 0.
    void SetUp() override
    {
        constant = BuildValueConstant({{100, kFloatType},
                                       {101, kIntType},
                                       {102, kPositionType},
                                       {103, kQuaternionType},
                                       {104, kScaleType},
                                       {105, kBoolType}},
                                      heap);
    }
    // gtest runs this after a fatal assertion too, so what the helpers below created is still
    // released.
    void TearDown() override
    {
        for (ValueArray* v : values)
            DestroyValueArray(v, heap);
        for (ValueArrayMask* m : masks)
            DestroyValueArrayMask(m, heap);
        for (ValueArrayWeight* w : weights)
            DestroyValueArrayWeight(w, heap);
        DestroyValueArrayConstant(constant, heap);
    }
    // The reference is to the array itself, not to the vector's slot, so it stays valid when
    // further calls make the vector grow.
    ValueArray& NewValues()
    {
        values.push_back(CreateValueArray(*constant, heap));
        return *values.back();
    }
    // Filling covers float, int, position, quaternion and scale; a mask holds no entries for
    // booleans.
    ValueArrayMask& NewMask(bool fill)
    {
        masks.push_back(CreateValueArrayMask(*constant, heap));
        FillValueArrayMask(*masks.back(), fill);
        return *masks.back();
    }
    ValueArrayWeight& NewWeights()
    {
        weights.push_back(CreateValueArrayWeight(*constant, heap));
        return *weights.back();
    }
    // Derives position and scale from f, so one number tells inputs apart: f = 5 gives position
    // (5, 10, 15) and scale (5, 5, 5). The bool stays false. Each call makes another array that
    // lives until TearDown.
    ValueArray& Input(float f, int32_t i, float4 q)
    {
        ValueArray& v = NewValues();
        v.m_FloatValues[0] = f;
        v.m_IntValues[0] = i;
        v.m_PositionValues[0] = {f, 2 * f, 3 * f, 0};
        v.m_QuaternionValues[0] = q;
        v.m_ScaleValues[0] = {f, f, f, 1};
        return v;
    }

    // Arrays go back to the allocator they came from, so the tests pass this same one to the
    // create and destroy calls.
    memory::KinetraAllocator heap{kMemAnimation};
    ValueArrayConstant* constant = nullptr;
    std::vector<ValueArray*> values;
    std::vector<ValueArrayMask*> masks;
    std::vector<ValueArrayWeight*> weights;
};

float4 AxisAngle(float x, float y, float z, float radians)
{
    const float s = std::sin(radians / 2);
    return {x * s, y * s, z * s, std::cos(radians / 2)};
}

// Compares component by component, so q and -q count as different although they are the same
// rotation. A tolerance of 0 asks for exact equality. It also serves for other float4 values, such
// as scales.
void ExpectQuatNear(float4 a, float4 b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}
} // namespace

TEST_F(KinetraValueArrays, CreationCountsByTypeAndSetsInitialValues)
{
    memory::KinetraAllocator& a = heap;
    // Two entries are floats, and the trigger and the bool share the bool array. The entries of
    // types 10, 2 and 5 get no storage in any of the arrays checked below, and a type without
    // values has a null array.
    ValueArrayConstant* sparse = BuildValueConstant(
        {{1, kFloatType}, {2, 10}, {3, 2}, {4, 5}, {5, kTriggerType}, {6, kBoolType}, {7, kFloatType}}, a);
    ValueArray* v = CreateValueArray(*sparse, a);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->m_FloatCount, 2u);
    EXPECT_EQ(v->m_BoolCount, 2u); // booleans and triggers
    EXPECT_EQ(v->m_IntCount, 0u);
    EXPECT_TRUE(v->m_IntValues.IsNull());
    EXPECT_TRUE(v->m_PositionValues.IsNull());
    EXPECT_TRUE(v->m_QuaternionValues.IsNull());
    EXPECT_TRUE(v->m_ScaleValues.IsNull());
    DestroyValueArray(v, a);

    // A new array starts neutral rather than all zero: the rotation is the identity and the scale
    // is 1.
    ValueArray& full = NewValues();
    EXPECT_EQ(full.m_FloatValues[0], 0.0f);
    EXPECT_EQ(full.m_IntValues[0], 0);
    EXPECT_FALSE(full.m_BoolValues[0]);
    ExpectQuatNear(full.m_QuaternionValues[0], {0, 0, 0, 1}, 0);
    ExpectQuatNear(full.m_ScaleValues[0], {1, 1, 1, 1}, 0);
    // The constant has a bool entry, yet the mask made from it counts none.
    ValueArrayMask& mask = NewMask(false);
    EXPECT_EQ(mask.m_BoolCount, 0u);
    EXPECT_TRUE(mask.m_BoolValues.IsNull());
    EXPECT_EQ(mask.m_FloatCount, 1u);

    // All entries share one type, so their indices run 0, 1, 2.
    ValueArrayConstant* made = CreateValueArrayConstant(kQuaternionType, 3, a);
    EXPECT_EQ(made->m_ValueArray[2].m_Index, 2u);
    EXPECT_EQ(made->m_ValueArray[2].m_Type, uint32_t(kQuaternionType));
    // A count below the original's keeps the leading entries.
    ValueArrayConstant* copy = CopyValueArrayConstant(*made, 2, a);
    EXPECT_EQ(copy->m_Count, 2u);
    EXPECT_EQ(copy->m_ValueArray[1].m_Index, 1u);
    // A count of 0 still gives an object to destroy, with a null array inside.
    ValueArrayConstant* empty = CreateValueArrayConstant(kFloatType, 0, a);
    EXPECT_TRUE(empty->m_ValueArray.IsNull());
    DestroyValueArrayConstant(empty, a);
    DestroyValueArrayConstant(copy, a);
    DestroyValueArrayConstant(made, a);
    DestroyValueArrayConstant(sparse, a);
    // Both destroy functions accept null.
    DestroyValueArrayConstant(nullptr, a);
    DestroyValueArray(nullptr, a);
}

TEST_F(KinetraValueArrays, FindValueIndexAnswersThePositionOfTheFirstMatch)
{
    // Id 9 occurs twice with different types; the search goes by id alone and stops at position 1.
    ValueArrayConstant* duplicates =
        BuildValueConstant({{7, kFloatType}, {9, kQuaternionType}, {9, kFloatType}}, heap);
    ValueArrayConstant* empty = CreateValueArrayConstant(kFloatType, 0, heap);
    const struct
    {
        const ValueArrayConstant* constant;
        uint32_t id;
        int32_t expected;
    } cases[] = {
        {nullptr, 7, -1}, {empty, 0, -1}, {duplicates, 9, 1}, {duplicates, 7, 0}, {duplicates, 8, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(FindValueIndex(c.constant, c.id), c.expected) << c.id;
    // Position 1 holds m_Index 0 (the first quaternion): the position is answered.
    EXPECT_EQ(duplicates->m_ValueArray[1].m_Index, 0u);
    DestroyValueArrayConstant(empty, heap);
    DestroyValueArrayConstant(duplicates, heap);
}

TEST_F(KinetraValueArrays, CopiesBetweenSizesAndByMaps)
{
    ValueArrayConstant* three = BuildValueConstant({{1, kFloatType}, {2, kFloatType}, {3, kFloatType}}, heap);
    ValueArray* large = CreateValueArray(*three, heap);
    ValueArray& small = NewValues();
    for (int i = 0; i < 3; ++i)
        large->m_FloatValues[i] = 10.0f + i;
    // A copy covers as many values of each type as both arrays have. Here just the first of three
    // floats fits.
    CopyValueArray(*large, small);
    EXPECT_EQ(small.m_FloatValues[0], 10.0f);
    small.m_FloatValues[0] = -1.0f;
    // In the other direction slot 0 is overwritten and the rest stay, which leaves -1, 11 and 12.
    CopyValueArray(small, *large);
    EXPECT_EQ(large->m_FloatValues[0], -1.0f);
    EXPECT_EQ(large->m_FloatValues[1], 11.0f);

    // Target entry 0 (float) maps to source entry 1 (float); target entry 1
    // (int) maps to source entry 2 (float): a type mismatch, skipped.
    ValueArray& target = NewValues();
    target.m_IntValues[0] = 77;
    // One entry per target position, holding the source position to read from, or -1 to leave the
    // target as it is.
    const int32_t targetMap[] = {1, 2, -1, -1, -1, -1};
    CopyValuesByTargetMap(*three, *large, *constant, target, targetMap);
    EXPECT_EQ(target.m_FloatValues[0], 11.0f);
    EXPECT_EQ(target.m_IntValues[0], 77);

    // This map runs the other way, with one entry per source position that holds the target
    // position. Source 0 goes to the float; source 2, a float, goes to the int and is skipped for
    // its type, so 77 stays.
    const int32_t sourceMap[] = {0, -1, 1};
    large->m_FloatValues[0] = 5.0f;
    CopyValuesBySourceMap(*three, *large, *constant, target, sourceMap);
    EXPECT_EQ(target.m_FloatValues[0], 5.0f);
    EXPECT_EQ(target.m_IntValues[0], 77);

    // A masked copy copies where the mask is set, booleans never.
    ValueArray& source = Input(3.0f, 4, AxisAngle(0, 1, 0, 1.0f));
    source.m_BoolValues[0] = true;
    ValueArray& destination = NewValues();
    ValueArrayMask& mask = NewMask(true);
    // With this entry clear, the destination keeps its initial 0 instead of taking the source's 4.
    mask.m_IntValues[0] = 0;
    CopyValueArrayMasked(source, destination, mask);
    EXPECT_EQ(destination.m_FloatValues[0], 3.0f);
    EXPECT_EQ(destination.m_IntValues[0], 0);
    EXPECT_FALSE(destination.m_BoolValues[0]);

    DestroyValueArray(large, heap);
    DestroyValueArrayConstant(three, heap);
}

TEST_F(KinetraValueArrays, MaskLogic)
{
    // The steps build on each other: a starts full and b has just its float set, so after the AND
    // a has just the float, and after the inversion everything but the float.
    ValueArrayMask& a = NewMask(true);
    ValueArrayMask& b = NewMask(false);
    b.m_FloatValues[0] = 1;
    AndValueArrayMask(a, b);
    EXPECT_EQ(a.m_FloatValues[0], 1);
    EXPECT_EQ(a.m_IntValues[0], 0);
    InvertValueArrayMask(a);
    EXPECT_EQ(a.m_FloatValues[0], 0);
    EXPECT_EQ(a.m_ScaleValues[0], 1);
    // The copy replaces a's flags with b's, including the scale that the inversion had set.
    CopyValueArrayMask(a, b);
    EXPECT_EQ(a.m_FloatValues[0], 1);
    EXPECT_EQ(a.m_ScaleValues[0], 0);
    ClearValueArrayMask(a);
    EXPECT_EQ(a.m_FloatValues[0], 0);
    ValueArrayWeight& w = NewWeights();
    // Weights start at 0, so nothing counts as accumulated in a new array.
    EXPECT_EQ(w.m_FloatValues[0], 0.0f);
    FillValueArrayWeight(w, 0.5f);
    EXPECT_EQ(w.m_QuaternionValues[0], 0.5f);
}

TEST_F(KinetraValueArrays, AccumulateAndComplete)
{
    // Normalised so that the accumulated sum can be compared with q directly.
    const float4 q = NormalizeQuat({0.1f, 0.7f, -0.2f, 0.5f});
    const float4 minusQ = {-q.x, -q.y, -q.z, -q.w};
    struct Feed
    {
        float weight;
        float f;
        int32_t i;
        float4 q;
    };
    struct Case
    {
        const char* name;
        std::vector<Feed> inputs;
        bool complete;
        float expectedFloat;
        int32_t expectedInt;
        float4 expectedQuat; // before completion unless complete
    };
    const float defaultFloat = 8.0f;
    const Case cases[] = {
        {"q and -q accumulate to 2wq", std::vector<Feed>{{0.5f, 1, 1, q}, {0.5f, 1, 2, minusQ}}, false, 1.0f,
         1, q},
        {"weights summing 0.25 complete with 0.75 default",
         std::vector<Feed>{{0.1f, 2, 1, q}, {0.15f, 4, 2, q}}, true,
         0.1f * 2 + 0.15f * 4 + 0.75f * defaultFloat, 2, float4{0, 0, 0, 1}},
        {"integers of equal weights keep the first", std::vector<Feed>{{0.3f, 0, 5, q}, {0.3f, 0, 6, q}},
         false, 0.0f, 5, float4{0, 0, 0, 1}},
        {"integers take the heavier", std::vector<Feed>{{0.3f, 0, 5, q}, {0.4f, 0, 6, q}}, false, 0.0f, 6,
         float4{0, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // New for each case, because sums, weights and mask would otherwise carry over into the
        // next one.
        ValueArray& accumulator = NewValues();
        ValueArrayWeight& weights = NewWeights();
        ValueArrayMask& accumulatorMask = NewMask(false);
        ValueArrayMask& inputMask = NewMask(true);
        // The inputs go in one after the other; their order matters for integers, as the first one
        // wins a tie.
        for (const Feed& input : c.inputs)
            AccumulateValueArray(accumulator, weights, accumulatorMask, Input(input.f, input.i, input.q),
                                 inputMask, input.weight);
        if (c.complete)
        {
            ValueArray& defaults = Input(defaultFloat, 99, {0, 0, 0, 1});
            CompleteValueArray(accumulator, accumulatorMask, weights, &defaults);
        }
        EXPECT_NEAR(accumulator.m_FloatValues[0], c.expectedFloat, 1e-5f);
        EXPECT_EQ(accumulator.m_IntValues[0], c.expectedInt);
        // The row is picked by the start of its name, so the name and this prefix have to change
        // together.
        if (std::string(c.name).rfind("q and -q", 0) == 0)
            ExpectQuatNear(accumulator.m_QuaternionValues[0], q); // 2 x 0.5 x q
        if (c.complete)
        {
            // The sum of 0.25q and 0.75 of the identity is shorter than 1, so a unit length shows
            // that completion normalised it.
            const float4 r = accumulator.m_QuaternionValues[0];
            EXPECT_NEAR(Dot(r, r), 1.0f, 1e-5f); // normalised
        }
    }

    // Nothing accumulated: the mask stays clear and completion normalises nothing.
    ValueArray& untouched = NewValues();
    ValueArrayMask& clear = NewMask(false);
    ValueArrayWeight& none = NewWeights();
    // With nothing marked in the mask, null defaults are accepted and the identity stays exactly
    // as created.
    CompleteValueArray(untouched, clear, none, nullptr);
    ExpectQuatNear(untouched.m_QuaternionValues[0], {0, 0, 0, 1}, 0);
}

TEST_F(KinetraValueArrays, LayerBlending)
{
    ValueArray& defaults = Input(10.0f, 100, {0, 0, 0, 1});
    ValueArray& layer = Input(20.0f, 200, AxisAngle(0, 0, 1, 1.2f));
    ValueArrayMask& layerMask = NewMask(true);
    struct Case
    {
        const char* name;
        float weight;
        bool additive;
        bool written; // an earlier layer wrote the output
        float expectedFloat;
        int32_t expectedInt;
    };
    // The base is the default 10 while the value is unwritten and the output's own 1 once an
    // earlier layer wrote it. At 0.5 that gives 15 or 10.5. Integers switch to the layer above
    // 0.5, not at it. Additive adds weight times the layer's value, 1 + 0.5 x 20 = 11, and leaves
    // the integer alone.
    const Case cases[] = {
        {"integer at 0.5 over an unwritten value keeps the default", 0.5f, false, false, 15.0f, 100},
        {"integer at 0.51 writes", 0.51f, false, false, 10.0f + 0.51f * 10.0f, 200},
        {"integer at 0.5 over a written value keeps it", 0.5f, false, true, 0.5f * 20.0f + 0.5f * 1.0f, 7},
        {"weight 1 takes the layer", 1.0f, false, true, 20.0f, 200},
        {"additive adds to the base", 0.5f, true, true, 1.0f + 10.0f, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ValueArray& output = NewValues();
        // A set entry means that no layer has written the value yet. Blending clears it, which
        // makes the next layer build on the output instead of the defaults.
        ValueArrayMask& unwritten = NewMask(true);
        if (c.written)
        {
            // Stands in for an earlier layer: values that differ from the defaults, and a mask
            // that says they are written.
            output.m_FloatValues[0] = 1.0f;
            output.m_IntValues[0] = 7;
            FillValueArrayMask(unwritten, false);
        }
        BlendValueArrayLayer(defaults, layer, layerMask, c.additive, output, unwritten, c.weight);
        EXPECT_NEAR(output.m_FloatValues[0], c.expectedFloat, 1e-5f);
        EXPECT_EQ(output.m_IntValues[0], c.expectedInt);
        EXPECT_EQ(unwritten.m_FloatValues[0], 0);
        EXPECT_EQ(unwritten.m_IntValues[0], 0);
    }

    // Additive rotation: base x normalise(w x, w y, w z, q.w), not normalised again.
    ValueArray& output = NewValues();
    const float4 base = AxisAngle(1, 0, 0, 0.4f);
    output.m_QuaternionValues[0] = base;
    // Clear, so the rotation set above is the base rather than the default identity.
    ValueArrayMask& unwritten = NewMask(false);
    BlendValueArrayLayer(defaults, layer, layerMask, true, output, unwritten, 0.5f);
    const float4 l = layer.m_QuaternionValues[0];
    // The weight scales x, y and z but not w, so this is not an exact fraction of the angle: half
    // of 1.2 radians comes out near 0.66, not 0.6. The expected value has to be built the same way
    // instead of by interpolating.
    const float4 scaled = NormalizeQuat({0.5f * l.x, 0.5f * l.y, 0.5f * l.z, l.w});
    ExpectQuatNear(output.m_QuaternionValues[0], MultiplyQuat(base, scaled));
}

TEST_F(KinetraValueArrays, SubtractThenAddDifferenceRestoresTheValues)
{
    ValueArray& reference = Input(2.0f, 1, AxisAngle(0, 1, 0, 0.7f));
    ValueArray& values = Input(5.0f, 2, AxisAngle(1, 0, 0, -1.1f));
    ValueArray& original = NewValues();
    // Taken before the subtraction, which writes its result over the values.
    CopyValueArray(values, original);
    ValueArrayMask& mask = NewMask(true);
    // The reference comes first, and the result is values minus reference: 5 - 2 = 3. Integers are
    // left as they are, although the mask is set for them.
    SubtractValueArray(reference, values, mask);
    EXPECT_NEAR(values.m_FloatValues[0], 3.0f, 1e-6f);
    EXPECT_EQ(values.m_IntValues[0], 2);

    // output = reference + 1 x (difference - zero difference)
    ValueArray& zero = Input(0.0f, 0, {0, 0, 0, 1});
    zero.m_ScaleValues[0] = {0, 0, 0, 1};
    ValueArray& output = NewValues();
    // The output has to start from the reference, since the difference is added to what is already
    // there: 2 + 1 x (3 - 0) = 5.
    CopyValueArray(reference, output);
    AddValueArrayDifference(values, zero, output, mask, 1.0f);
    EXPECT_NEAR(output.m_FloatValues[0], original.m_FloatValues[0], 1e-5f);
    EXPECT_NEAR(output.m_PositionValues[0].z, original.m_PositionValues[0].z, 1e-5f);
    EXPECT_NEAR(output.m_ScaleValues[0].x, original.m_ScaleValues[0].x, 1e-5f);
    ExpectQuatNear(output.m_QuaternionValues[0], original.m_QuaternionValues[0]);
}

TEST_F(KinetraValueArrays, ReadConstantWithIndexOutsideItsTypeIsRejected)
{
    memory::ChainedAllocator blob;
    // Two floats and one int, so the valid indices are 0 and 1 for the floats and 0 for the int.
    ValueArrayConstant* written = BuildValueConstant({{1, kFloatType}, {2, kFloatType}, {3, kIntType}}, blob);
    const struct
    {
        const char* name;
        uint32_t entry;
        uint32_t index;
        bool rejected;
    } cases[] = {
        {"sound", 0, 0, false}, {"float index 2 of 2", 1, 2, true}, {"int index 1 of 1", 2, 1, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint32_t saved = written->m_ValueArray[c.entry].m_Index;
        // The index is changed just for the write and put back after it, so each row starts from a
        // sound constant.
        written->m_ValueArray[c.entry].m_Index = c.index;
        const std::vector<uint8_t> bytes = kinetra_testing::WriteBlob(*written, &blob);
        written->m_ValueArray[c.entry].m_Index = saved;

        memory::ChainedAllocator target;
        ValueArrayConstant* read = new (target.Allocate(sizeof(ValueArrayConstant), 8)) ValueArrayConstant();
        LogCapture log;
        // Sets how often the message is expected: once for a rejected row, not at all for the
        // sound one.
        log.Expect("Value array constant rejected", c.rejected ? 1 : 0);
        kinetra_testing::ReadBlob<StreamRead>(bytes, *read, &target);
        // One bad entry empties the whole constant; the two sound entries are not kept.
        EXPECT_EQ(read->m_Count, c.rejected ? 0u : 3u);
        EXPECT_EQ(read->m_ValueArray.IsNull(), c.rejected);
    }
}

TEST_F(KinetraValueArrays, ValueArrayReadsBackInEveryReadKind)
{
    // The trigger sits between two bools and takes slot 1 of the same array.
    ValueArrayConstant* shape = BuildValueConstant({{1, kBoolType},
                                                    {2, kTriggerType},
                                                    {3, kBoolType},
                                                    {4, kIntType},
                                                    {5, kFloatType},
                                                    {6, kPositionType},
                                                    {7, kQuaternionType},
                                                    {8, kScaleType}},
                                                   heap);
    ValueArray* source = CreateValueArray(*shape, heap);
    // Slot 1 stays false, so a read that shifted or merged the booleans would show. The fractions
    // chosen below are exact in binary, which allows comparing without a tolerance.
    source->m_BoolValues[0] = true;
    source->m_BoolValues[2] = true;
    source->m_IntValues[0] = -12345;
    source->m_FloatValues[0] = 0.625f;
    source->m_PositionValues[0] = {1, 2, 3, 0};
    source->m_QuaternionValues[0] = {0.5f, -0.5f, 0.5f, 0.5f};
    source->m_ScaleValues[0] = {2, 3, 4, 1};

    // The type tree describes the stored layout, which the converting read needs beside the bytes;
    // the stream read does without it.
    TypeTree tree;
    kinetra_testing::DescribeBlob(*source, tree);
    const std::vector<uint8_t> bytes = kinetra_testing::WriteBlob(*source, &heap);
    // Three booleans padded to 4, then int, float and three float4 arrays.
    EXPECT_EQ(bytes.size(), 8u + 8 + 8 + 3 * (4 + 16));
    for (int kind = 0; kind < 2; ++kind)
    {
        SCOPED_TRACE(kind);
        memory::ChainedAllocator blob;
        ValueArray* read = new (blob.Allocate(sizeof(ValueArray), 8)) ValueArray();
        const bool sound = kind == 0 ? kinetra_testing::ReadBlob<StreamRead>(bytes, *read, &blob)
                                     : kinetra_testing::ConvertingReadBlob(bytes, tree, *read, &blob);
        EXPECT_TRUE(sound);
        // Fatal, so the elements below are not read from an array that came back short.
        ASSERT_EQ(read->m_BoolCount, 3u);
        EXPECT_TRUE(read->m_BoolValues[0]);
        EXPECT_FALSE(read->m_BoolValues[1]);
        EXPECT_TRUE(read->m_BoolValues[2]);
        ASSERT_EQ(read->m_IntCount, 1u);
        EXPECT_EQ(read->m_IntValues[0], -12345);
        EXPECT_EQ(read->m_FloatValues[0], 0.625f);
        EXPECT_EQ(read->m_PositionValues[0].z, 3.0f);
        EXPECT_EQ(read->m_QuaternionValues[0].y, -0.5f);
        EXPECT_EQ(read->m_ScaleValues[0].y, 3.0f);
        // The stored float4 values follow a 4-byte count without padding up to 16, so the
        // alignment has to come from the memory the read allocates.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(read->m_ScaleValues.Get()) % 16, 0u);
    }
    DestroyValueArray(source, heap);
    DestroyValueArrayConstant(shape, heap);
}

// A stored boolean byte other than 0 and 1 reads as true, held as a bool
// holds true (the byte 1), in every read kind: written back, it is 1.
TEST_F(KinetraValueArrays, AStoredBooleanByteOtherThanZeroOrOneReadsAsTrue)
{
    ValueArrayConstant* shape = BuildValueConstant({{1, kBoolType}, {2, kBoolType}, {3, kBoolType}}, heap);
    ValueArray* source = CreateValueArray(*shape, heap);
    source->m_BoolValues[0] = true;
    source->m_BoolValues[2] = true;
    TypeTree tree;
    kinetra_testing::DescribeBlob(*source, tree);
    std::vector<uint8_t> bytes = kinetra_testing::WriteBlob(*source, &heap);
    // The count, then the three booleans.
    ASSERT_EQ(bytes[4], 1u);
    ASSERT_EQ(bytes[6], 1u);
    bytes[4] = 0xFF;
    bytes[6] = 0x02;
    for (int kind = 0; kind < 2; ++kind)
    {
        SCOPED_TRACE(kind);
        memory::ChainedAllocator blob;
        ValueArray* read = new (blob.Allocate(sizeof(ValueArray), 8)) ValueArray();
        const bool sound = kind == 0 ? kinetra_testing::ReadBlob<StreamRead>(bytes, *read, &blob)
                                     : kinetra_testing::ConvertingReadBlob(bytes, tree, *read, &blob);
        ASSERT_TRUE(sound);
        ASSERT_EQ(read->m_BoolCount, 3u);
        uint8_t held[3];
        // Looks at the raw bytes, because a comparison through bool could not tell a kept 0xFF
        // from a proper 1.
        std::memcpy(held, read->m_BoolValues.Get(), sizeof(held));
        EXPECT_EQ(held[0], 1u);
        EXPECT_EQ(held[1], 0u);
        EXPECT_EQ(held[2], 1u);
    }
    DestroyValueArray(source, heap);
    DestroyValueArrayConstant(shape, heap);
}
