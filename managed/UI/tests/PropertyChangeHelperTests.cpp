/*
 * Checks the helpers that property setters use to tell whether a new value differs from the stored
 * one, and the one that finds or adds a component. Each set helper writes through its first
 * argument and returns true on a change, so the tests look at both the result and what is stored
 * afterwards. Engine objects need the script world and use the fixture; plain values and strings
 * run without it.
 */
#include "managed/UI/PropertyChangeHelpers.h"

#include "managed/UI/Graphics/CanvasElement.h"
#include "managed/UI/tests/ManagedUITestSupport.h"

#include <cmath>
#include <limits>

namespace
{
using namespace OrvexEngine;
using GameObject = OrvexEngine::GameObject;
using Object = OrvexEngine::Object;
using MonoBehaviour = OrvexEngine::MonoBehaviour;
using ui_test::ManagedUITest;

// Stores `initial`, then sets `same` (no change) and `other` (a change).
template <class T>
void ExpectChangeOnlyOnDifference(T initial, T same, T other, bool (*equal)(const T&, const T&))
{
    T stored = initial;
    EXPECT_FALSE(SetValueIfChanged(stored, same));
    EXPECT_TRUE(equal(stored, initial));
    EXPECT_TRUE(SetValueIfChanged(stored, other));
    EXPECT_TRUE(equal(stored, other));
    // Setting the value just stored must report no change, or a setter called repeatedly with one
    // value would keep marking its owner.
    EXPECT_FALSE(SetValueIfChanged(stored, other));
}

template <class T> bool Plain(const T& a, const T& b)
{
    return a == b;
}

// Compares each component exactly, so a stored y of 2.0f cannot pass for 2.0001f.
bool SameVector2(const Vector2& a, const Vector2& b)
{
    return a.x == b.x && a.y == b.y;
}

TEST(PropertyChangeHelperTests, ValueTypesChangeOnlyOnADifferentValue)
{
    ExpectChangeOnlyOnDifference<bool>(true, true, false, &Plain<bool>);
    ExpectChangeOnlyOnDifference<int32_t>(7, 7, -7, &Plain<int32_t>);
    ExpectChangeOnlyOnDifference<float>(0.5f, 0.5f, 0.25f, &Plain<float>);
    ExpectChangeOnlyOnDifference<char16_t>(u'a', u'a', u'b', &Plain<char16_t>);
    ExpectChangeOnlyOnDifference<CanvasUpdateStage>(CanvasUpdateStage::Layout, CanvasUpdateStage::Layout,
                                                    CanvasUpdateStage::LateBeforeRender,
                                                    &Plain<CanvasUpdateStage>);
    ExpectChangeOnlyOnDifference<Vector2>(Vector2(1.0f, 2.0f), Vector2(1.0f, 2.0f), Vector2(1.0f, 2.0001f),
                                          &SameVector2);
}

// NaN is unequal to itself under ==, so a helper relying on that operator would report a change on
// every set. Moving from NaN to a number, or back, still counts as one.
TEST(PropertyChangeHelperTests, NaNOverNaNIsNoChange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float stored = nan;
    EXPECT_FALSE(SetValueIfChanged(stored, nan));
    EXPECT_TRUE(SetValueIfChanged(stored, 1.0f));
    EXPECT_TRUE(SetValueIfChanged(stored, nan));
    EXPECT_TRUE(std::isnan(stored));
    Vector2 point(nan, 0.0f);
    EXPECT_FALSE(SetValueIfChanged(point, Vector2(nan, 0.0f)));
}

TEST_F(ManagedUITest, EngineObjectReferencesFollowTheEngineNullRule)
{
    zembla::Ref<GameObject> first = NewObject("First");
    zembla::Ref<GameObject> second = NewObject("Second");
    zembla::Ref<GameObject> stored;

    EXPECT_FALSE(SetReferenceIfChanged(stored, zembla::Ref<GameObject>()));
    EXPECT_TRUE(SetReferenceIfChanged(stored, first));
    EXPECT_FALSE(SetReferenceIfChanged(stored, first));
    EXPECT_TRUE(SetReferenceIfChanged(stored, second));
    EXPECT_TRUE(stored == second);

    // Null over a destroyed object is no change: the stale reference stays.
    Object::DestroyImmediate(second.Get());
    // A destroyed object counts as null here, so null over it is null over null. The handle still
    // points at the same object, which is why the comparison with second holds afterwards.
    EXPECT_FALSE(SetReferenceIfChanged(stored, zembla::Ref<GameObject>()));
    EXPECT_TRUE(stored == second);
    EXPECT_TRUE(SetReferenceIfChanged(stored, first));
}

TEST(PropertyChangeHelperTests, PlainReferencesCompareByTheirOwnEquality)
{
    zembla::Ref<zembla::String> stored;
    EXPECT_TRUE(SetReferenceIfChanged(stored, zembla::String::FromUtf8("left")));
    // Another string object of the same text is equal.
    EXPECT_FALSE(SetReferenceIfChanged(stored, zembla::String::FromUtf8("left")));
    // Null over a live string is a real change and empties the handle.
    EXPECT_TRUE(SetReferenceIfChanged(stored, zembla::Ref<zembla::String>()));
    EXPECT_TRUE(stored.IsNull());
}

TEST_F(ManagedUITest, GetOrAddComponentAddsOnlyWhenMissing)
{
    GameObject* holder = NewObject("Holder");
    ui_test::BehaviourProbe* added = GetOrAddComponent<ui_test::BehaviourProbe>(holder);
    ASSERT_TRUE(Object::op_Implicit(added));
    // The same pointer, and a count of one below, show that the second call found the first
    // component.
    EXPECT_EQ(added, GetOrAddComponent<ui_test::BehaviourProbe>(holder));
    EXPECT_EQ(1, holder->GetComponents<ui_test::BehaviourProbe>()->Length());
}
} // namespace
