/*
 * Checks that particle curves, gradients and modules survive being stored and read back, in both
 * byte orders, by the plain stream reader and by the reader guided by a type tree. Sample builders
 * fill values, one Transfer method yields both the tree and the bytes, and the ExpectEqual
 * overloads compare what comes back. Small Stored structs imitate older or incomplete layouts by
 * writing under a module's type name, so that version upgrades, defaults and clamping can be
 * tested. The bad input tests share a static instance ID, set by a log callback that their fixture
 * installs and removes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Curves/MinMaxGradient.h"
#include "Runtime/Particles/Modules/EmissionModule.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/Modules/ShapeModule.h"
#include "Runtime/Particles/tests/ParticleTransferTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// Compares floats exactly, without tolerance, because a stored value must come back bit for bit. A
// NaN in either curve would count as a difference.
void ExpectCurvesEqual(const AnimationCurve& a, const AnimationCurve& b)
{
    // Leaves this helper when the counts differ, so the loop does not index b by the key count of
    // a. The calling comparison still goes on with its other fields.
    ASSERT_EQ(a.GetKeyCount(), b.GetKeyCount());
    for (int i = 0; i < a.GetKeyCount(); ++i)
    {
        EXPECT_EQ(a.GetKey(i).time, b.GetKey(i).time);
        EXPECT_EQ(a.GetKey(i).value, b.GetKey(i).value);
        EXPECT_EQ(a.GetKey(i).inSlope, b.GetKey(i).inSlope);
        EXPECT_EQ(a.GetKey(i).outSlope, b.GetKey(i).outSlope);
    }
    EXPECT_EQ(a.m_PreInfinity, b.m_PreInfinity);
    EXPECT_EQ(a.m_PostInfinity, b.m_PostInfinity);
    EXPECT_EQ(a.m_RotationOrder, b.m_RotationOrder);
}

// The optimized flag and the fast forms are not among the stored fields, so they match only if the
// read rebuilds them from the curves and the scalar.
void ExpectEqual(const MinMaxCurve& a, const MinMaxCurve& b)
{
    EXPECT_EQ(a.scalar, b.scalar);
    EXPECT_EQ(a.minMaxState, b.minMaxState);
    EXPECT_EQ(a.isOptimized, b.isOptimized);
    ExpectCurvesEqual(a.maxCurve, b.maxCurve);
    ExpectCurvesEqual(a.minCurve, b.minCurve);
    // Compares the raw bytes of the fast forms, which is stricter than comparing values: 0.0f and
    // -0.0f would differ here.
    EXPECT_EQ(std::memcmp(&a.maxFast, &b.maxFast, sizeof(a.maxFast)), 0);
    EXPECT_EQ(std::memcmp(&a.minFast, &b.minFast, sizeof(a.minFast)), 0);
}

void ExpectEqual(const Gradient& a, const Gradient& b)
{
    EXPECT_EQ(a.m_NumColorKeys, b.m_NumColorKeys);
    EXPECT_EQ(a.m_NumAlphaKeys, b.m_NumAlphaKeys);
    // Goes through every slot rather than stopping at the key counts, so slots beyond the counts
    // have to come back unchanged too.
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        EXPECT_EQ(a.m_Keys[i], b.m_Keys[i]);
        EXPECT_EQ(a.m_ColorTimes[i], b.m_ColorTimes[i]);
        EXPECT_EQ(a.m_AlphaTimes[i], b.m_AlphaTimes[i]);
    }
}

void ExpectEqual(const MinMaxGradient& a, const MinMaxGradient& b)
{
    ExpectEqual(a.maxGradient, b.maxGradient);
    ExpectEqual(a.minGradient, b.minGradient);
    EXPECT_EQ(a.minColor, b.minColor);
    EXPECT_EQ(a.maxColor, b.maxColor);
    EXPECT_EQ(a.minMaxState, b.minMaxState);
}

void ExpectEqual(const EmissionModule& a, const EmissionModule& b)
{
    EXPECT_EQ(a.GetEnabled(), b.GetEnabled());
    EXPECT_EQ(a.m_Type, b.m_Type);
    ExpectEqual(a.rate, b.rate);
    // Burst slots past m_BurstCount are compared as well, since all of them are stored whatever
    // the count says.
    for (int i = 0; i < EmissionModule::kMaxNumBursts; ++i)
    {
        EXPECT_EQ(a.m_BurstTimes[i], b.m_BurstTimes[i]);
        EXPECT_EQ(a.m_BurstMinCounts[i], b.m_BurstMinCounts[i]);
        EXPECT_EQ(a.m_BurstMaxCounts[i], b.m_BurstMaxCounts[i]);
    }
    EXPECT_EQ(a.m_BurstCount, b.m_BurstCount);
}

// inheritVelocity is not compared: the current layout does not store it, and only version 1 data
// carries it.
void ExpectEqual(const InitialModule& a, const InitialModule& b)
{
    EXPECT_EQ(a.GetEnabled(), b.GetEnabled());
    ExpectEqual(a.startLifetime, b.startLifetime);
    ExpectEqual(a.startSpeed, b.startSpeed);
    ExpectEqual(a.startColor, b.startColor);
    ExpectEqual(a.startSize, b.startSize);
    ExpectEqual(a.startRotationX, b.startRotationX);
    ExpectEqual(a.startRotationY, b.startRotationY);
    ExpectEqual(a.startRotation, b.startRotation);
    EXPECT_EQ(a.randomizeRotationDirection, b.randomizeRotationDirection);
    EXPECT_EQ(a.gravityModifier, b.gravityModifier);
    EXPECT_EQ(a.maxNumParticles, b.maxNumParticles);
    EXPECT_EQ(a.rotation3D, b.rotation3D);
}

void ExpectEqual(const ShapeModule& a, const ShapeModule& b)
{
    EXPECT_EQ(a.GetEnabled(), b.GetEnabled());
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.radius, b.radius);
    EXPECT_EQ(a.angle, b.angle);
    EXPECT_EQ(a.length, b.length);
    EXPECT_EQ(a.boxX, b.boxX);
    EXPECT_EQ(a.boxY, b.boxY);
    EXPECT_EQ(a.boxZ, b.boxZ);
    EXPECT_EQ(a.arc, b.arc);
    EXPECT_EQ(a.placementMode, b.placementMode);
    EXPECT_EQ(a.m_Mesh, b.m_Mesh);
    EXPECT_EQ(a.m_MeshRenderer, b.m_MeshRenderer);
    EXPECT_EQ(a.m_SkinnedMeshRenderer, b.m_SkinnedMeshRenderer);
    EXPECT_EQ(a.m_MeshMaterialIndex, b.m_MeshMaterialIndex);
    EXPECT_EQ(a.m_MeshNormalOffset, b.m_MeshNormalOffset);
    EXPECT_EQ(a.m_UseMeshMaterialIndex, b.m_UseMeshMaterialIndex);
    EXPECT_EQ(a.m_UseMeshColors, b.m_UseMeshColors);
    EXPECT_EQ(a.randomDirection, b.randomDirection);
}

// Lists the direct children in stored order as "name:type", for example "rate:MinMaxCurve". It
// does not descend, so a nested type needs a call of its own on its node.
std::vector<std::string> ChildNames(const TypeTreeCursor& node)
{
    std::vector<std::string> names;
    for (TypeTreeCursor child = node.FirstChild(); child.IsValid(); child = child.NextSibling())
        names.push_back(std::string(child.Name()) + ":" + child.Type());
    return names;
}

// The added key gives the maximum curve three keys while the minimum curve keeps its default two,
// so mixing up the two curves on a read would show.
MinMaxCurve SampleCurve()
{
    MinMaxCurve curve;
    curve.minMaxState = kMinMaxCurveTwoCurves;
    curve.scalar = 3.5f;
    Keyframe middle(0.4f, -2.0f);
    middle.inSlope = 1.25f;
    middle.outSlope = -0.5f;
    curve.maxCurve.AddKey(middle);
    curve.minCurve.m_PostInfinity = kWrapRepeat;
    // Has to follow the last change to the curve, because the fast forms are derived data and
    // ExpectEqual compares them with those rebuilt by the read.
    curve.RebuildOptimizedCurves();
    return curve;
}

MinMaxGradient SampleGradient()
{
    MinMaxGradient gradient;
    gradient.minMaxState = kMinMaxGradientTwoGradients;
    // The channels all differ, so a read that reorders them cannot pass.
    gradient.minColor = ColorRGBA32(1, 2, 3, 4);
    gradient.maxColor = ColorRGBA32(250, 128, 7, 99);
    gradient.maxGradient.m_NumColorKeys = 3;
    gradient.maxGradient.m_Keys[2] = ColorRGBA32(9, 8, 7, 6);
    // 1000 is 0x03E8 and would turn into 59395 if its two bytes were left in the wrong order. The
    // 65535 below looks the same in both orders but tests the top of the 16-bit range.
    gradient.maxGradient.m_ColorTimes[1] = 1000;
    gradient.maxGradient.m_ColorTimes[2] = 65535;
    gradient.minGradient.m_AlphaTimes[1] = 40000;
    return gradient;
}

EmissionModule SampleEmission()
{
    EmissionModule module;
    module.SetEnabled(false);
    module.m_Type = EmissionModule::kEmitByDistance;
    module.rate = SampleCurve();
    module.m_BurstCount = 3;
    // Fills all the slots although only three bursts are counted, to match the comparison of every
    // slot. The minimum counts run from 10 and the maximum counts from 300, which does not fit in
    // one byte, so swapped or narrowed counts are noticed.
    for (int i = 0; i < EmissionModule::kMaxNumBursts; ++i)
    {
        module.m_BurstTimes[i] = 0.5f * static_cast<float>(i);
        module.m_BurstMinCounts[i] = static_cast<uint16_t>(10 + i);
        module.m_BurstMaxCounts[i] = static_cast<uint16_t>(300 + i);
    }
    return module;
}

// The module is left enabled on purpose: the start module is always written as enabled, so a
// disabled sample would not equal what is read back.
InitialModule SampleInitial()
{
    InitialModule module;
    module.startLifetime = SampleCurve();
    module.startLifetime.scalar = 7.0f;
    // SampleCurve built the fast forms for a scalar of 3.5, so they must be rebuilt after the
    // scalar becomes 7.
    module.startLifetime.RebuildOptimizedCurves();
    module.startSpeed.scalar = 4.0f;
    module.startSpeed.RebuildOptimizedCurves();
    module.startColor = SampleGradient();
    module.startRotationY = SampleCurve();
    module.randomizeRotationDirection = 0.25f;
    module.gravityModifier = -1.5f;
    module.maxNumParticles = 12345;
    module.rotation3D = true;
    return module;
}

// The values have to lie within the limits that a read enforces, or they would not come back
// unchanged. The angle of 45, for instance, stays below the 90 to which larger angles are cut.
ShapeModule SampleShape()
{
    ShapeModule module;
    module.SetEnabled(false);
    module.type = ShapeModule::kSkinnedMeshRenderer;
    module.radius = 2.5f;
    module.angle = 45.0f;
    module.length = 3.0f;
    module.boxX = 4.0f;
    module.boxY = 5.0f;
    module.boxZ = 6.0f;
    module.arc = 180.0f;
    module.placementMode = 2;
    module.m_MeshMaterialIndex = 3;
    module.m_MeshNormalOffset = 0.5f;
    module.m_UseMeshMaterialIndex = true;
    module.m_UseMeshColors = false;
    module.randomDirection = true;
    return module;
}

// The stored layout of version-1 module data: the initial module with its
// legacy inherited velocity, or the shape module without its random
// direction flag.
struct StoredInitialV1
{
    float inheritVelocity = 0.5f;
    // Lies below the 0.05 that a read raises it to, so the test can see the clamping.
    float startLifetime = 0.01f;

    // Gives the stored tree the type name of the real module, so the data stands for an older form
    // of that module.
    static const char* GetTypeString() { return "InitialModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        t.SetVersion(1);
        bool enabled = false;
        t.Transfer(enabled, "enabled");
        // Pads the one-byte flag to four bytes, as the module's own layout does.
        t.Align();
        MinMaxCurve lifetime;
        lifetime.scalar = startLifetime;
        t.Transfer(lifetime, "startLifetime");
        bool rotation3D = false;
        t.Transfer(rotation3D, "rotation3D");
        t.Align();
        t.Transfer(inheritVelocity, "inheritVelocity");
    }
};

struct StoredShapeV1
{
    // Can be set, so that the same fields can also be stored as version 2. This shows that the
    // upgrade of cones depends on the version and not merely on the missing flag.
    int version = 1;
    int32_t type = 4;
    // Exceeds the limit of 90 degrees, so every read of this data has to clamp it.
    float angle = 120.0f;

    static const char* GetTypeString() { return "ShapeModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        t.SetVersion(version);
        bool enabled = true;
        t.Transfer(enabled, "enabled");
        t.Align();
        t.Transfer(type, "type");
        t.Transfer(angle, "angle");
    }
};

// Takes a copy because WriteStoredForm needs a value it can modify. Each read starts from a newly
// constructed object, so a field that the read skips keeps its default and differs from the sample
// wherever the sample changed it.
template <class T> void ExpectEveryReadGivesTheOriginal(T original)
{
    StoredForm form;
    WriteStoredForm(original, form);
    for (bool otherByteOrder : {false, true})
    {
        const std::vector<uint8_t>& bytes = otherByteOrder ? form.swapped : form.native;
        T streamed;
        // The stream reader has no tree to guide it, so it must consume exactly the bytes written.
        // A field missed or read twice shows up here even if the values happen to agree.
        EXPECT_EQ(ReadStream(streamed, bytes, otherByteOrder), bytes.size());
        ExpectEqual(original, streamed);
        T converted;
        ReadConverting(converted, form.tree, bytes, otherByteOrder);
        ExpectEqual(original, converted);
    }
}

// The stored layout of older or damaged emission data: version 1 without
// the maximum burst counts, or version 2 missing fields.
struct StoredEmission
{
    int version = 1;
    // When false, the rate is missing from the tree and the bytes alike, because both are made by
    // the same Transfer method.
    bool withRate = true;
    bool enabled = true;
    int32_t type = 0;
    MinMaxCurve rate;
    uint16_t counts[4] = {5, 6, 7, 8};
    float times[4] = {0.0f, 1.0f, 2.0f, 3.0f};
    uint8_t burstCount = 2;

    static const char* GetTypeString() { return "EmissionModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        t.SetVersion(version);
        t.Transfer(enabled, "enabled");
        t.Align();
        t.Transfer(type, "m_Type");
        if (withRate)
            t.Transfer(rate, "rate");
        // The names must match those of the real module, since the converting read finds fields
        // through the tree. There are no cntmax entries, whatever the version says.
        static const char* const kCounts[4] = {"cnt0", "cnt1", "cnt2", "cnt3"};
        static const char* const kTimes[4] = {"time0", "time1", "time2", "time3"};
        // Four counts of two bytes make eight bytes, so the floats after them start on a four-byte
        // boundary without an Align.
        for (int i = 0; i < 4; ++i)
            t.Transfer(counts[i], kCounts[i]);
        for (int i = 0; i < 4; ++i)
            t.Transfer(times[i], kTimes[i]);
        t.Transfer(burstCount, "m_BurstCount");
        t.Align();
    }
};

// Written by the log callback, which is a plain function and cannot reach the fixture's members.
// Zero means that no warning has named an object.
int32_t s_WarnedInstanceID = 0;
void RecordInstanceID(const char*, EngineString&, EngineString&, int, EngineString&, int*, uint32_t mode,
                      int32_t instanceID)
{
    // Messages of other modes are ignored, and a later warning replaces the ID of an earlier one.
    if (mode == kLogModeWarning)
        s_WarnedInstanceID = instanceID;
}

class ParticleBadInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The static outlives each test, so an ID left by the previous one has to be cleared
        // before the callback is installed.
        s_WarnedInstanceID = 0;
        SetLogPreprocessCallback(RecordInstanceID);
    }
    void TearDown() override { SetLogPreprocessCallback(nullptr); }
};
} // namespace

TEST(ParticleTransfer, TypeTreesHoldTheFieldsInOrder)
{
    EmissionModule module;
    TypeTree tree;
    TypeTreeBuild builder(tree, 0);
    builder.Transfer(module, "Base");
    TypeTreeCursor root = tree.Root();
    EXPECT_STREQ(root.Type(), "EmissionModule");
    EXPECT_EQ(root.Version(), 2);
    // Compares the whole list, so a field that is renamed, moved, added or given another type
    // fails the test. Stored data depends on all of these.
    EXPECT_EQ(ChildNames(root),
              (std::vector<std::string>{"enabled:bool", "m_Type:int", "rate:MinMaxCurve", "cnt0:UInt16",
                                        "cnt1:UInt16", "cnt2:UInt16", "cnt3:UInt16", "cntmax0:UInt16",
                                        "cntmax1:UInt16", "cntmax2:UInt16", "cntmax3:UInt16", "time0:float",
                                        "time1:float", "time2:float", "time3:float", "m_BurstCount:UInt8"}));
    // The rate is the third child, after enabled and m_Type.
    TypeTreeCursor rate = root.FirstChild().NextSibling().NextSibling();
    EXPECT_EQ(ChildNames(rate), (std::vector<std::string>{"scalar:float", "maxCurve:AnimationCurve",
                                                          "minCurve:AnimationCurve", "minMaxState:SInt16"}));

    MinMaxGradient gradient;
    TypeTree gradientTree;
    TypeTreeBuild gradientBuilder(gradientTree, 0);
    gradientBuilder.Transfer(gradient, "Base");
    EXPECT_EQ(ChildNames(gradientTree.Root()),
              (std::vector<std::string>{"maxGradient:GradientNEW", "minGradient:GradientNEW",
                                        "minColor:ColorRGBA", "maxColor:ColorRGBA", "minMaxState:SInt16"}));
}

TEST(ParticleTransfer, StreamFormsFollowTheFieldSizes)
{
    MinMaxCurve curve;
    StoredForm curveForm;
    WriteStoredForm(curve, curveForm);
    // scalar, two curves of two keys (4 + 2 * 16 + 12 bytes each), state and padding.
    EXPECT_EQ(curveForm.native.size(), 4u + 2u * 48u + 4u);

    MinMaxGradient gradient;
    StoredForm gradientForm;
    WriteStoredForm(gradient, gradientForm);
    // Two gradients of 68 bytes, two colors of 4 bytes, and the two-byte state padded to 4 make
    // 148 bytes.
    EXPECT_EQ(gradientForm.native.size(), 68u * 2u + 8u + 4u);

    EmissionModule module;
    StoredForm moduleForm;
    WriteStoredForm(module, moduleForm);
    // In order: the padded enabled flag, the type, the rate of 104 bytes, eight two-byte counts,
    // four float times, and the padded burst count, 148 bytes in all.
    EXPECT_EQ(moduleForm.native.size(), 4u + 4u + curveForm.native.size() + 16u + 16u + 4u);
}

TEST(ParticleTransfer, EveryKindReadsBackItsOwnWriteInBothByteOrders)
{
    ExpectEveryReadGivesTheOriginal(SampleCurve());
    ExpectEveryReadGivesTheOriginal(SampleGradient());
    ExpectEveryReadGivesTheOriginal(SampleEmission());
}

TEST(ParticleTransfer, VersionOneBurstsAreFixedCounts)
{
    StoredEmission stored;
    StoredForm form;
    WriteStoredForm(stored, form);
    for (bool otherByteOrder : {false, true})
    {
        EmissionModule module;
        ReadConverting(module, form.tree, otherByteOrder ? form.swapped : form.native, otherByteOrder);
        EXPECT_EQ(module.m_BurstMinCounts[0], 5);
        // Version 1 has a single count per burst, so the read uses it as both minimum and maximum:
        // the stored 5 gives 5 to 5, not 5 to the default of 30.
        EXPECT_EQ(module.m_BurstMaxCounts[0], 5);
        EXPECT_EQ(module.m_BurstMaxCounts[3], 8);
        EXPECT_EQ(module.m_BurstTimes[2], 2.0f);
        EXPECT_EQ(module.m_BurstCount, 2);
    }
}

TEST(ParticleTransfer, MissingFieldsKeepTheirDefaults)
{
    StoredEmission stored;
    // Claims the current version while leaving out the rate and the maximum counts, so the upgrade
    // for version 1 must not run and the defaults have to stay.
    stored.version = 2;
    stored.withRate = false;
    stored.type = 1;
    StoredForm form;
    WriteStoredForm(stored, form);
    EmissionModule module;
    ReadConverting(module, form.tree, form.swapped, true);
    EXPECT_EQ(module.m_Type, 1);
    EXPECT_EQ(module.rate.minMaxState, kMinMaxCurveScalar);
    EXPECT_EQ(module.rate.scalar, 1.0f);
    // The rate was never read, yet its fast forms must still be usable.
    EXPECT_TRUE(module.rate.isOptimized);
    EXPECT_EQ(module.m_BurstMinCounts[1], 6);
    EXPECT_EQ(module.m_BurstMaxCounts[1], 30) << "version 2 keeps its own maximum";
    EXPECT_EQ(module.m_BurstMaxCounts[3], 30);
}

TEST_F(ParticleBadInput, InvalidKeysAreStrippedAndUnknownModesReadAsConstants)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    MinMaxCurve stored;
    stored.minMaxState = 9;
    // Each default curve has two keys. One is spoiled in each, at a different index and in a
    // different member, so exactly one valid key should remain in both.
    stored.maxCurve.GetKeys()[1].value = nan;
    stored.minCurve.GetKeys()[0].time = -infinity;
    StoredForm form;
    WriteStoredForm(stored, form);

    // Names the object being read for as long as the scope lives, which covers all four passes.
    // The warning is expected to carry this ID.
    ParticleReadInstanceIDScope owner(4242);
    for (bool converting : {false, true})
        for (bool otherByteOrder : {false, true})
        {
            LogCapture log;
            log.Expect("unknown mode 9");
            // Cleared for each pass, so the ID recorded by an earlier pass cannot satisfy the
            // check below.
            s_WarnedInstanceID = 0;
            MinMaxCurve curve;
            const std::vector<uint8_t>& bytes = otherByteOrder ? form.swapped : form.native;
            if (converting)
                ReadConverting(curve, form.tree, bytes, otherByteOrder);
            else
                ReadStream(curve, bytes, otherByteOrder);
            EXPECT_EQ(curve.minMaxState, kMinMaxCurveScalar);
            EXPECT_EQ(s_WarnedInstanceID, 4242);
            ASSERT_EQ(curve.maxCurve.GetKeyCount(), 1);
            EXPECT_EQ(curve.maxCurve.GetKey(0).value, 1.0f);
            ASSERT_EQ(curve.minCurve.GetKeyCount(), 1);
            // The first key had an infinite time and is gone, so index 0 now holds the former
            // second key at time 1.
            EXPECT_EQ(curve.minCurve.GetKey(0).time, 1.0f);
            EXPECT_TRUE(curve.isOptimized);
            // With only the key of value 1 left, the curve is constant. This also shows that the
            // fast form was built after the stripping, not from the NaN.
            EXPECT_EQ(curve.maxFast.Evaluate(0.5f), 1.0f);
        }
}

TEST_F(ParticleBadInput, GradientModesAndKeyCountsAreBounded)
{
    MinMaxGradient stored;
    stored.minMaxState = -1;
    stored.maxGradient.m_NumColorKeys = 200;
    StoredForm form;
    WriteStoredForm(stored, form);
    for (bool otherByteOrder : {false, true})
    {
        LogCapture log;
        log.Expect("unknown mode -1");
        MinMaxGradient gradient;
        // Starts from a mode other than the expected one, so the result has to come from the read
        // and not from the default.
        gradient.minMaxState = 2;
        ReadStream(gradient, otherByteOrder ? form.swapped : form.native, otherByteOrder);
        EXPECT_EQ(gradient.minMaxState, kMinMaxGradientColor);
        // The stored count of 200 is cut to the number of slots, which keeps later loops over the
        // keys within the arrays.
        EXPECT_EQ(gradient.maxGradient.m_NumColorKeys, Gradient::kMaxKeys);
        EXPECT_EQ(s_WarnedInstanceID, 0) << "no object is being read";
    }
}

TEST_F(ParticleBadInput, AKeyCountBeyondTheStoredBytesReadsAsNoKeys)
{
    MinMaxCurve stored;
    StoredForm form;
    WriteStoredForm(stored, form);
    // The maximum curve's key count follows the scalar.
    std::vector<uint8_t> damaged = form.native;
    // At 16 bytes a key this count asks for 2^32 bytes, a product that would wrap to 0 in 32 bits.
    // A size check made in 32 bits could therefore miss it.
    int32_t huge = 0x10000000;
    // Offset 4 is just past the four-byte scalar. The count is copied in the machine's own byte
    // order, so the damaged bytes must be read as the native form.
    std::memcpy(&damaged[4], &huge, 4);

    LogCapture log;
    log.Expect("is corrupted");
    MinMaxCurve curve;
    ReadStream(curve, damaged, false);
    EXPECT_EQ(curve.maxCurve.GetKeyCount(), 0);
    EXPECT_EQ(curve.Evaluate(0.5f, 0.5f), curve.scalar) << "mode 0 still answers its constant";
}

TEST(ParticleTransfer, StartAndShapeModulesReadBackTheirOwnWrite)
{
    InitialModule disabled;
    disabled.SetEnabled(false);
    StoredForm form;
    WriteStoredForm(disabled, form);
    InitialModule read;
    // Disabled before the read, so the true expected below can only come from the stored data.
    read.SetEnabled(false);
    ReadStream(read, form.native, false);
    EXPECT_TRUE(read.GetEnabled()) << "the start module is always written as enabled";

    ExpectEveryReadGivesTheOriginal(SampleInitial());
    ExpectEveryReadGivesTheOriginal(SampleShape());
}

TEST(ParticleTransfer, StartAndShapeTreesHoldTheFieldsInOrder)
{
    InitialModule initial;
    TypeTree initialTree;
    TypeTreeBuild initialBuilder(initialTree, 0);
    initialBuilder.Transfer(initial, "Base");
    EXPECT_EQ(initialTree.Root().Version(), 2);
    EXPECT_EQ(ChildNames(initialTree.Root()),
              (std::vector<std::string>{"enabled:bool", "startLifetime:MinMaxCurve", "startSpeed:MinMaxCurve",
                                        "startColor:MinMaxGradient", "startSize:MinMaxCurve",
                                        "startRotationX:MinMaxCurve", "startRotationY:MinMaxCurve",
                                        "startRotation:MinMaxCurve", "randomizeRotationDirection:float",
                                        "gravityModifier:float", "maxNumParticles:int", "rotation3D:bool"}));

    ShapeModule shape;
    TypeTree shapeTree;
    TypeTreeBuild shapeBuilder(shapeTree, 0);
    shapeBuilder.Transfer(shape, "Base");
    EXPECT_EQ(shapeTree.Root().Version(), 2);
    EXPECT_EQ(ChildNames(shapeTree.Root()),
              (std::vector<std::string>{
                  "enabled:bool", "type:int", "radius:float", "angle:float", "length:float", "boxX:float",
                  "boxY:float", "boxZ:float", "arc:float", "placementMode:int", "m_Mesh:PPtr<Mesh>",
                  "m_MeshRenderer:PPtr<MeshRenderer>", "m_SkinnedMeshRenderer:PPtr<SkinnedMeshRenderer>",
                  "m_MeshMaterialIndex:int", "m_MeshNormalOffset:float", "m_UseMeshMaterialIndex:bool",
                  "m_UseMeshColors:bool", "randomDirection:bool"}));
    StoredForm form;
    WriteStoredForm(shape, form);
    // Nine 4-byte values, three references of 12 bytes, two more values, three flags and padding.
    EXPECT_EQ(form.native.size(), 4u + 9u * 4u + 3u * 12u + 8u + 4u);
}

TEST(ParticleTransfer, VersionOneStartDataKeepsItsInheritedVelocityAndIsClamped)
{
    StoredInitialV1 stored;
    StoredForm form;
    WriteStoredForm(stored, form);
    for (bool otherByteOrder : {false, true})
    {
        InitialModule module;
        ReadConverting(module, form.tree, otherByteOrder ? form.swapped : form.native, otherByteOrder);
        EXPECT_EQ(module.inheritVelocity, 0.5f);
        // The stored 0.01 is raised to the minimum of 0.05.
        EXPECT_EQ(module.startLifetime.scalar, 0.05f);
        EXPECT_EQ(module.startSpeed.scalar, 1.0f) << "missing fields keep their defaults";
    }
}

TEST(ParticleTransfer, ShapeReadsUpgradeOldConesAndClamp)
{
    struct Case
    {
        int version;
        int32_t type;
        bool randomDirection;
    };
    // None of these cases stores a random direction flag. Only the version 1 cone is upgraded to
    // true; the version 1 box and the version 2 cone keep false.
    const Case cases[] = {
        {1, ShapeModule::kCone, true}, {1, ShapeModule::kBox, false}, {2, ShapeModule::kCone, false}};
    for (const Case& c : cases)
    {
        StoredShapeV1 stored;
        stored.version = c.version;
        stored.type = c.type;
        StoredForm form;
        WriteStoredForm(stored, form);
        for (bool otherByteOrder : {false, true})
        {
            // Constructed anew for each byte order, so nothing set by the first read can hide a
            // failure of the second.
            ShapeModule module;
            ReadConverting(module, form.tree, otherByteOrder ? form.swapped : form.native, otherByteOrder);
            EXPECT_EQ(module.randomDirection, c.randomDirection) << c.version << " " << c.type;
            EXPECT_EQ(module.angle, 90.0f);
            // The radius is not in the stored layout, so the default of 1 must remain.
            EXPECT_EQ(module.radius, 1.0f);
        }
    }
}
