/*
 * Checks the script-side AnimationCurve and Gradient against the native objects they own. Curves
 * are built from managed key arrays, read back through the managed accessors and, for evaluation,
 * compared with a core curve holding the same keys. A curve's native part is released by Cleanup
 * or by the finaliser, so the tests also cover use after disposal and repeated disposal.
 */
#include "Platform/Zembla/Zembla.h"
#include "Runtime/Foundation/Math/Gradient.h"
#include "managed/OrvexEngine/Gradient.h"
#include "managed/OrvexEngine/Math/NativeTwins.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace OrvexEngine
{
using OrvexEngine::testing::RaisedException;

namespace
{
Ref<Array<Keyframe>> Keys(std::initializer_list<Keyframe> keys)
{
    Ref<Array<Keyframe>> array = Array<Keyframe>::New(static_cast<int32_t>(keys.size()));
    int32_t i = 0;
    for (const Keyframe& key : keys)
        array->Data()[i++] = key;
    return array;
}

Ref<AnimationCurve> NewCurve(Ref<Array<Keyframe>> keys)
{
    return zembla::New<AnimationCurve>(keys);
}

// Runs the curve's finaliser at the end of the test, as a collection would.
struct Finalizing
{
    // The reference keeps the curve reachable until the destructor has run, and the destructor
    // also runs when an ASSERT leaves the test early. Where the test has already called Cleanup,
    // Finalize meets a curve whose native pointer is null.
    Ref<AnimationCurve> curve;
    ~Finalizing() { curve->Finalize(); }
};

std::vector<float> Times(Ref<Array<Keyframe>> keys)
{
    std::vector<float> times;
    for (const Keyframe& key : *keys.Get())
        times.push_back(key.time);
    return times;
}
} // namespace

TEST(AnimationCurve, WithoutKeysEvaluatesToZero)
{
    Ref<AnimationCurve> curve = zembla::New<AnimationCurve>();
    Finalizing finalizing{curve};
    EXPECT_EQ(curve->Evaluate(-3.0f), 0.0f);
    EXPECT_EQ(curve->Evaluate(12.0f), 0.0f);
    EXPECT_EQ(curve->get_length(), 0);
    // A curve without keys hands out an empty Keyframe array, not null, so a script can loop over
    // it unchecked.
    Ref<Array<Keyframe>> keys = curve->get_keys();
    ASSERT_FALSE(keys.IsNull());
    EXPECT_EQ(keys->Length(), 0);
    EXPECT_EQ(keys->GetManagedClass()->elementClass, zembla::ClassOf<Keyframe>());
}

TEST(AnimationCurve, KeysAreSortedAndInvalidKeysDropped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Six keys go in. The ones with a NaN time, a NaN value and an infinite value are dropped, and
    // times 2, 0, 1 become 0, 1, 2. The key given first therefore ends up at index 2 with its
    // value 20.
    Ref<AnimationCurve> curve = NewCurve(Keys({Keyframe(2, 20), Keyframe(0, 0), Keyframe(nan, 5),
                                               Keyframe(1, 10), Keyframe(3, nan), Keyframe(4, inf)}));
    Finalizing finalizing{curve};
    EXPECT_EQ(curve->get_length(), 3);
    EXPECT_EQ(Times(curve->get_keys()), (std::vector<float>{0, 1, 2}));
    EXPECT_EQ(curve->get_Item(2).value, 20.0f);
}

TEST(AnimationCurve, ClampsBeforeAndAfterTheKeysAndMatchesTheCoreBetween)
{
    Ref<AnimationCurve> curve = NewCurve(Keys({Keyframe(0, 1, 0, 2), Keyframe(1, 3, 2, 0), Keyframe(2, -1)}));
    Finalizing finalizing{curve};
    EXPECT_EQ(curve->Evaluate(-5.0f), 1.0f);
    EXPECT_EQ(curve->Evaluate(10.0f), -1.0f);
    ::AnimationCurve native;
    // The keys come back already sorted, so appending them directly keeps the core curve in time
    // order.
    for (const Keyframe& key : *curve->get_keys().Get())
        native.GetKeys().push_back(ToNative(key));
    // Compared without a tolerance: the managed call has to give exactly the core's result, on the
    // keys as well as between them.
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f, 1.7f, 2.0f})
        EXPECT_EQ(curve->Evaluate(t), native.Evaluate(t)) << t;
}

TEST(AnimationCurve, KeyIndexesOutsideTheCurveRaise)
{
    Ref<AnimationCurve> curve = NewCurve(Keys({Keyframe(0, 1), Keyframe(1, 2)}));
    Finalizing finalizing{curve};
    EXPECT_EQ(curve->get_Item(1).time, 1.0f);
    using Raised = std::pair<std::string, std::string>;
    // With two keys the valid indexes are 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(RaisedException([&] { curve->get_Item(2); }),
              Raised("System.IndexOutOfRangeException", "GetKey"));
    EXPECT_EQ(RaisedException([&] { curve->get_Item(-1); }),
              Raised("System.IndexOutOfRangeException", "GetKey"));
}

TEST(AnimationCurve, ADisposedCurveRaisesGetRefButANegativeIndexStillGetKey)
{
    Ref<AnimationCurve> curve = NewCurve(Keys({Keyframe(0, 1)}));
    Finalizing finalizing{curve};
    curve->Cleanup();
    EXPECT_EQ(curve->nativeCurve, nullptr);
    curve->Cleanup(); // a second disposal does nothing
    using Raised = std::pair<std::string, std::string>;
    const Raised getRef("System.NullReferenceException", "GetRef");
    EXPECT_EQ(RaisedException([&] { curve->Evaluate(0.0f); }), getRef);
    EXPECT_EQ(RaisedException([&] { curve->get_length(); }), getRef);
    EXPECT_EQ(RaisedException([&] { curve->get_keys(); }), getRef);
    EXPECT_EQ(RaisedException([&] { curve->get_Item(0); }), getRef);
    // A negative index is refused before the native curve is needed. Index 0 above gets past that
    // check and fails on the missing curve instead.
    EXPECT_EQ(RaisedException([&] { curve->get_Item(-1); }),
              Raised("System.IndexOutOfRangeException", "GetKey"));
}

TEST(AnimationCurve, KeyframeModeIsNotStored)
{
    Keyframe key(1, 2, 3, 4);
    // The setter accepts 7 and discards it; the getter still answers 0 and the slopes are
    // untouched.
    key.set_mode(7);
    EXPECT_EQ(key.get_mode(), 0);
    EXPECT_EQ(key.get_outSlope(), 4.0f);
}

TEST(AnimationCurve, GradientOwnsADefaultNativeGradient)
{
    Ref<Gradient> gradient = zembla::New<Gradient>();
    // An ASSERT, because the next line reads through this pointer.
    ASSERT_NE(gradient->m_Ptr, nullptr);
    EXPECT_EQ(static_cast<::Gradient*>(gradient->m_Ptr)->m_NumColorKeys, 2);
    gradient->Cleanup();
    EXPECT_EQ(gradient->m_Ptr, nullptr);
    gradient->Cleanup();
}
} // namespace OrvexEngine
