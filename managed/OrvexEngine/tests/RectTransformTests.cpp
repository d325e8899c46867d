/*
 * Checks the scripts' RectTransform over native transforms: corners, bounds in another space or
 * view, edge and size setters, and the event that asks handlers to reapply driven values. The
 * fixture creates native objects, wraps them for managed calls and destroys them afterwards. The
 * bounds tests change a transform chain step by step and compare the combined reads with the
 * longer separate ones, so that an answer kept past a change is noticed. Some setters are called
 * on the native side, because changes made there must be seen by the managed reads too.
 */
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Testing/LogCapture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace OrvexEngine::testing
{
using zembla::Ref;

namespace
{
// Built on first use and shared by the whole program run, so a test has to clear it before
// counting.
std::vector<int32_t>& Reapplied()
{
    static std::vector<int32_t> s_Reapplied;
    return s_Reapplied;
}

// A managed class with one method, needed because a delegate is made from a managed object and a
// method found by name.
class ReapplyProbe final : public zembla::Object
{
    ZEMBLA_CLASS(ReapplyProbe, zembla::Object)
public:
    // Notes who was passed in, in the order of the calls; a null argument is noted as 0.
    void OnReapply(Ref<RectTransform> driven) { Reapplied().push_back(driven ? driven->GetInstanceID() : 0); }
};

void ZemblaDescribe(zembla::ClassBuilder<ReapplyProbe>& c)
{
    c.Name("OrvexEngine.EventTests", "ReapplyProbe").Image("OrvexEngine");
    // Without this entry the lookup of OnReapply by name would have nothing to find.
    c.Method<&ReapplyProbe::OnReapply>("OnReapply", zembla::kMethodAttrPublic);
}

class RectTransformTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Destruction follows the order of creation, so a child has to be created before its
        // parent. A test that destroys an object itself must also take it out of this list, or it
        // would be destroyed twice.
        for (::GameObject* gameObject : m_Created)
            DestroyObjectImmediate(gameObject, 1);
    }

    ::RectTransform& NewNativeRect(const char* name)
    {
        ::GameObject& gameObject = CreateGameObject(name, "RectTransform", nullptr);
        // Noted at once, so the object is destroyed even if the test stops early.
        m_Created.push_back(&gameObject);
        // The object is created with the rect transform as its first component, which is what
        // makes the index 0 and the cast valid.
        return static_cast<::RectTransform&>(gameObject.GetComponentAtIndex(0));
    }
    RectTransform* Wrap(::RectTransform& native)
    {
        // The wrapper belongs to the native object: once that is destroyed, the managed pointer
        // can still be held, but reads through it raise.
        return reinterpret_cast<RectTransform*>(ScriptingWrapperFor(&native));
    }
    // A rect of (-50, -25, 100, 50) around the origin of a parentless transform.
    RectTransform* NewRect(const char* name = "Rect")
    {
        RectTransform* rect = Wrap(NewNativeRect(name));
        // With both anchors on one point the size delta is the full size, and the centred pivot
        // puts half of it on each side.
        rect->set_anchorMin(Vector2(0.5f, 0.5f));
        rect->set_anchorMax(Vector2(0.5f, 0.5f));
        rect->set_pivot(Vector2(0.5f, 0.5f));
        rect->set_sizeDelta(Vector2(100.0f, 50.0f));
        rect->set_anchoredPosition(Vector2(0.0f, 0.0f));
        return rect;
    }

    std::vector<::GameObject*> m_Created;
};

void ExpectCorner(const Vector3& corner, float x, float y)
{
    EXPECT_FLOAT_EQ(corner.x, x);
    EXPECT_FLOAT_EQ(corner.y, y);
    EXPECT_FLOAT_EQ(corner.z, 0.0f);
}
} // namespace

TEST_F(RectTransformTest, LocalCornersRunClockwiseFromTheBottomLeft)
{
    RectTransform* rect = NewRect();
    ASSERT_EQ(rect->GetManagedClass(), zembla::ClassOf<RectTransform>());
    Ref<zembla::Array<Vector3>> corners = zembla::Array<Vector3>::New(4);
    rect->GetLocalCorners(corners);
    ExpectCorner(corners->Data()[0], -50.0f, -25.0f);
    ExpectCorner(corners->Data()[1], -50.0f, 25.0f);
    ExpectCorner(corners->Data()[2], 50.0f, 25.0f);
    ExpectCorner(corners->Data()[3], 50.0f, -25.0f);

    // The position shifts each corner by (10, 20): -50 + 10 = -40 and -25 + 20 = -5 at the bottom
    // left, 60 and 45 at the top right.
    rect->set_position(Vector3(10.0f, 20.0f, 0.0f));
    rect->GetWorldCorners(corners);
    ExpectCorner(corners->Data()[0], -40.0f, -5.0f);
    ExpectCorner(corners->Data()[2], 60.0f, 45.0f);
}

TEST_F(RectTransformTest, WorldCornersAreTheLocalCornersEachThroughTransformPoint)
{
    // Created first, so the tear-down destroys it before its parent.
    RectTransform* rect = NewRect("Child");
    ::RectTransform& parent = NewNativeRect("Parent");
    ::RectTransform& top = NewNativeRect("Top");
    ::RectTransform& native = *static_cast<::RectTransform*>(
        ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(rect)));
    // Keeping the local values makes the chain child, parent, top compose from exactly what the
    // cases below set.
    ASSERT_TRUE(native.SetParent(&parent, ::Transform::kLocalPositionStays));
    ASSERT_TRUE(parent.SetParent(&top, ::Transform::kLocalPositionStays));

    const float inf = std::numeric_limits<float>::infinity();
    const Quaternionf unit(0.0f, 0.0f, 0.0f, 1.0f);
    const Vector3f one(1.0f, 1.0f, 1.0f);
    // Each level's local rotation and scale (the child's and the parent's),
    // and the parent's position.
    struct Case
    {
        const char* name;
        Quaternionf childRotation;
        Vector3f childScale;
        Quaternionf parentRotation;
        Vector3f parentScale;
        Vector3f parentPosition;
        Vector3f topScale;
    };
    const Case cases[] = {
        {"turned and scaled levels", Quaternionf(0.0f, 0.0f, 0.38268343f, 0.92387953f),
         Vector3f(0.3f, 1.7f, 1.0f), Quaternionf(0.1f, 0.3f, -0.2f, 0.9f), Vector3f(1.5f, 0.75f, -2.0f),
         Vector3f(3.5f, -7.25f, 2.0f), Vector3f(1.25f, 1.25f, 1.0f)},
        {"no level turned or scaled", unit, one, unit, one, Vector3f(3.5f, -7.25f, 2.0f), one},
        {"unturned levels, scaled", unit, Vector3f(-0.5f, 2.0f, 0.0f), unit, Vector3f(1.5f, -0.75f, 3.0f),
         Vector3f(-1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, -1.0f)},
        {"a rotation with a negative zero part", Quaternionf(0.0f, -0.0f, 0.0f, 1.0f), one,
         Quaternionf(-0.0f, 0.0f, -0.0f, 1.0f), one, Vector3f(0.0f, 0.0f, 0.0f), one},
        // The zero products of an unturned level take the infinite part to
        // the other axes as not-a-numbers.
        {"a level at infinity under unturned ones", unit, one, unit, one, Vector3f(inf, 2.0f, 0.0f), one},
        {"an infinite scale under unturned ones", unit, Vector3f(inf, 1.0f, 1.0f), unit, one,
         Vector3f(0.0f, 0.0f, 0.0f), one},
    };
    // Comparing bits lets equal not-a-numbers match, which == never does, and tells 0.0 from -0.0,
    // which == does not.
    auto sameBits = [](float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); };
    for (const Case& c : cases)
    {
        // Each case sets the same six values anew, so nothing of the case before it carries over.
        native.SetLocalRotation(c.childRotation);
        native.SetLocalScale(c.childScale);
        parent.SetLocalRotation(c.parentRotation);
        parent.SetLocalScale(c.parentScale);
        parent.SetLocalPosition(c.parentPosition);
        top.SetLocalScale(c.topScale);

        Ref<zembla::Array<Vector3>> local = zembla::Array<Vector3>::New(4);
        Ref<zembla::Array<Vector3>> world = zembla::Array<Vector3>::New(4);
        rect->GetLocalCorners(local);
        rect->GetWorldCorners(world);
        for (int32_t i = 0; i < 4; ++i)
        {
            // The reference takes each local corner through the transform chain on its own;
            // reading the four world corners in one call must not round differently.
            const Vector3 expected = rect->TransformPoint(local->Data()[i]);
            const Vector3& got = world->Data()[i];
            EXPECT_TRUE(sameBits(expected.x, got.x))
                << c.name << ", corner " << i << ": " << expected.x << " " << got.x;
            EXPECT_TRUE(sameBits(expected.y, got.y))
                << c.name << ", corner " << i << ": " << expected.y << " " << got.y;
            EXPECT_TRUE(sameBits(expected.z, got.z))
                << c.name << ", corner " << i << ": " << expected.z << " " << got.z;
        }
    }
    // The infinite cases give not-a-numbers, so the table checks them too.
    native.SetLocalScale(Vector3f(inf, 1.0f, 1.0f));
    // The infinite x scale meets the zero of an unturned axis, and infinity times 0 is not a
    // number, which the sum carries into y.
    EXPECT_TRUE(std::isnan(rect->TransformPoint(Vector3(1.0f, 1.0f, 0.0f)).y));
}

TEST_F(RectTransformTest, CornerBoundsInASpaceAreTheWorldCornersThroughItsMatrixAndFollowItsChanges)
{
    // Created first, so the tear-down destroys it before its parent.
    RectTransform* rect = NewRect("Child");
    ::RectTransform& spaceNative = NewNativeRect("Space");
    RectTransform* space = Wrap(spaceNative);
    ::RectTransform& parent = NewNativeRect("Parent");
    ::RectTransform& top = NewNativeRect("Top");
    ::RectTransform& native = *static_cast<::RectTransform*>(
        ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(rect)));
    ASSERT_TRUE(native.SetParent(&parent, ::Transform::kLocalPositionStays));
    ASSERT_TRUE(parent.SetParent(&top, ::Transform::kLocalPositionStays));
    // Turned, unevenly scaled and mirrored levels mean that no fixed corner holds the minimum or
    // maximum, so all four have to be looked at.
    top.SetLocalScale(Vector3f(1.25f, 1.25f, 1.0f));
    parent.SetLocalPosition(Vector3f(3.5f, -7.25f, 2.0f));
    parent.SetLocalRotationNormalized(Quaternionf(0.1f, 0.3f, -0.2f, 0.9f));
    parent.SetLocalScale(Vector3f(1.5f, 0.75f, -2.0f));
    native.SetLocalRotationNormalized(Quaternionf(0.0f, 0.0f, 0.38268343f, 0.92387953f));
    spaceNative.SetLocalPosition(Vector3f(-4.0f, 1.0f, 0.5f));
    spaceNative.SetLocalRotationNormalized(Quaternionf(0.2f, -0.1f, 0.05f, 0.95f));
    spaceNative.SetLocalScale(Vector3f(-1.25f, 0.5f, 1.0f));

    // One record serves all the steps. Anything the read keeps in it from an earlier step would
    // show as a wrong bound after the next change.
    CornerBoundsInSpace bounds{};
    // Works the bounds out the long way: world corners, then the space's inverse matrix, then the
    // smallest and largest of each part. The combined read must give equal numbers.
    auto expectTheLongWay = [&](const char* when)
    {
        Ref<zembla::Array<Vector3>> world = zembla::Array<Vector3>::New(4);
        rect->GetWorldCorners(world);
        const Matrix4x4 toSpace = space->get_worldToLocalMatrix();
        const float large = std::numeric_limits<float>::max();
        // The limits start the wrong way round, low at the largest float and high at its negative,
        // so the first corner replaces both.
        Vector3 lo(large, large, large);
        Vector3 hi(-large, -large, -large);
        for (int32_t i = 0; i < 4; ++i)
        {
            const Vector3 v = toSpace.MultiplyPoint3x4(world->Data()[i]);
            lo = Vector3(Mathf::Min(v.x, lo.x), Mathf::Min(v.y, lo.y), Mathf::Min(v.z, lo.z));
            hi = Vector3(Mathf::Max(v.x, hi.x), Mathf::Max(v.y, hi.y), Mathf::Max(v.z, hi.z));
        }
        rect->GetCornerBoundsIn(space, bounds);
        // No tolerance is given: the shorter way has to arrive at the same floats, not just near
        // them.
        EXPECT_EQ(lo.x, bounds.min.x) << when;
        EXPECT_EQ(lo.y, bounds.min.y) << when;
        EXPECT_EQ(lo.z, bounds.min.z) << when;
        EXPECT_EQ(hi.x, bounds.max.x) << when;
        EXPECT_EQ(hi.y, bounds.max.y) << when;
        EXPECT_EQ(hi.z, bounds.max.z) << when;
    };
    struct Step
    {
        const char* when;
        std::function<void()> change;
    };
    // The steps build on each other and their order counts. The second one changes nothing and
    // asks for the answer again; later ones use setters that give no notice or defer their work,
    // where a kept answer is easiest to miss.
    const Step steps[] = {
        {"first", [] {}},
        {"again, unchanged", [] {}},
        {"the parent moved without notice", [&] { parent.SetPositionNoNotify(Vector3f(9.0f, 1.0f, 0.0f)); }},
        {"the top moved without notice", [&] { top.SetPositionNoNotify(Vector3f(-2.0f, 6.0f, 1.0f)); }},
        {"the top turned", [&] { top.SetLocalRotationNormalized(Quaternionf(0.0f, 0.0f, 0.2f, 0.98f)); }},
        {"the parent scaled by the deferred setter",
         [&] { parent.SetLocalScaleDeferred(Vector3f(0.5f, -1.5f, 1.0f)); }},
        {"the parent's deferred changes flushed", [&] { parent.FlushPendingChanges(); }},
        {"the space scaled", [&] { spaceNative.SetLocalScale(Vector3f(2.0f, 0.5f, 1.0f)); }},
        {"the rect resized", [&] { rect->set_sizeDelta(Vector2(30.0f, 80.0f)); }},
        {"the rect moved", [&] { rect->set_anchoredPosition(Vector2(12.0f, -3.0f)); }},
        {"under the space, world kept",
         [&] { native.SetParent(&spaceNative, ::Transform::kWorldPositionStays); }},
        {"back under the parent, local kept",
         [&] { native.SetParent(&parent, ::Transform::kLocalPositionStays); }},
        {"made a root", [&] { native.SetParent(nullptr, ::Transform::kWorldPositionStays); }},
        {"under the parent again, whose parent moved",
         [&]
         {
             // The new parent and the move of its own parent come in one step, with no read in
             // between, so both must be noticed together.
             native.SetParent(&parent, ::Transform::kLocalPositionStays);
             top.SetLocalPosition(Vector3f(4.0f, 0.0f, -1.0f));
         }},
    };
    for (const Step& step : steps)
    {
        step.change();
        expectTheLongWay(step.when);
    }
    // By now the rect measures 30 by 80 around its centre, so its own space gives -15 to the left
    // and 40 at the top. Going to world space and back costs some rounding, hence the tolerance.
    rect->GetCornerBoundsIn(rect, bounds);
    EXPECT_NEAR(bounds.min.x, -15.0f, 1e-4f) << "in its own space, its own rect";
    EXPECT_NEAR(bounds.max.y, 40.0f, 1e-4f);
}

// The one-call read against the three separate reads, bit for bit, after
// each change of either rect, its chain or the content's pivot; each change
// that can alter what the reads give must end the kept answer.
TEST_F(RectTransformTest, BoundsInViewAreTheSeparateReadsAndAreNotKeptPastAnyChange)
{
    // Created first, so the tear-down destroys them before their parents.
    RectTransform* rect = NewRect("Child");
    // Its game object is taken from the end of m_Created right after this call, before another
    // object is added, because the test destroys it by hand later.
    RectTransform* view = NewRect("View");
    ::GameObject* viewObject = m_Created.back();
    ::RectTransform& viewHolder = NewNativeRect("ViewHolder");
    ::RectTransform& parent = NewNativeRect("Parent");
    ::RectTransform& top = NewNativeRect("Top");
    ::RectTransform& unrelated = NewNativeRect("Unrelated");
    // Goes from the wrapper back to the native transform. The reference is good only while that
    // object lives, so it must not be used after the destruction further down.
    auto nativeOf = [](RectTransform* managed) -> ::RectTransform&
    {
        return *static_cast<::RectTransform*>(
            ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(managed)));
    };
    ::RectTransform& native = nativeOf(rect);
    ::RectTransform& viewNative = nativeOf(view);
    // Two separate chains result: the rect under Parent under Top, and the view under ViewHolder.
    // Unrelated belongs to neither.
    ASSERT_TRUE(native.SetParent(&parent, ::Transform::kLocalPositionStays));
    ASSERT_TRUE(parent.SetParent(&top, ::Transform::kLocalPositionStays));
    ASSERT_TRUE(viewNative.SetParent(&viewHolder, ::Transform::kLocalPositionStays));
    top.SetLocalScale(Vector3f(1.25f, 1.25f, 1.0f));
    parent.SetLocalPosition(Vector3f(3.5f, -7.25f, 2.0f));
    parent.SetLocalRotationNormalized(Quaternionf(0.1f, 0.3f, -0.2f, 0.9f));
    native.SetLocalRotationNormalized(Quaternionf(0.0f, 0.0f, 0.38268343f, 0.92387953f));
    viewHolder.SetLocalPosition(Vector3f(-4.0f, 1.0f, 0.5f));
    viewNative.SetLocalRotationNormalized(Quaternionf(0.2f, -0.1f, 0.05f, 0.95f));
    view->set_sizeDelta(Vector2(300.0f, 120.0f));
    rect->set_pivot(Vector2(0.3f, 0.6f));

    // This record carries the last answer from step to step; the test asks whether it still holds
    // and then has it filled again.
    BoundsInView kept{};
    EXPECT_FALSE(rect->IsBoundsInViewKept(view, kept)) << "an empty record holds nothing";
    auto expectTheSeparateReads = [&](const char* when)
    {
        const Rect viewRect = view->get_rect();
        // A fresh record for each comparison, so the reference cannot lean on anything kept from
        // an earlier read.
        CornerBoundsInSpace corners{};
        rect->GetCornerBoundsIn(view, corners);
        const Vector2 pivot = rect->get_pivot();
        // A failed assertion leaves only this lambda; the loop over the steps goes on.
        ASSERT_EQ(BoundsInViewRead::All, rect->GetBoundsInView(view, kept)) << when;
        // Compared as memory, so even a change in the sign of a zero would count as a difference.
        EXPECT_EQ(0, std::memcmp(&viewRect, &kept.viewRect, sizeof(Rect))) << when << ": the view's rect";
        EXPECT_EQ(0, std::memcmp(&corners.min, &kept.corners.min, sizeof(Vector3))) << when << ": min";
        EXPECT_EQ(0, std::memcmp(&corners.max, &kept.corners.max, sizeof(Vector3))) << when << ": max";
        EXPECT_EQ(0, std::memcmp(&pivot, &kept.pivot, sizeof(Vector2))) << when << ": the pivot";
        EXPECT_TRUE(rect->IsBoundsInViewKept(view, kept)) << when << ": kept once read";
    };
    struct Step
    {
        const char* when;
        std::function<void()> change;
        // What the record must answer after the change and before the next read: true only where
        // the change cannot alter the result.
        bool stillKept;
    };
    const Step steps[] = {
        {"first", [] {}, false},
        {"unchanged", [] {}, true},
        {"an unrelated transform moved", [&] { unrelated.SetLocalPosition(Vector3f(5.0f, 5.0f, 0.0f)); },
         true},
        {"the parent moved without notice", [&] { parent.SetPositionNoNotify(Vector3f(9.0f, 1.0f, 0.0f)); },
         false},
        {"the top turned", [&] { top.SetLocalRotationNormalized(Quaternionf(0.0f, 0.0f, 0.2f, 0.98f)); },
         false},
        {"the parent scaled by the deferred setter",
         [&] { parent.SetLocalScaleDeferred(Vector3f(0.5f, -1.5f, 1.0f)); }, false},
        {"the view's holder moved without notice",
         [&] { viewHolder.SetPositionNoNotify(Vector3f(2.0f, -3.0f, 0.0f)); }, false},
        {"the view scaled", [&] { viewNative.SetLocalScale(Vector3f(2.0f, 0.5f, 1.0f)); }, false},
        // Around a centred pivot the view's place stays: only its rect tells.
        {"the view resized in place", [&] { view->set_sizeDelta(Vector2(240.0f, 90.0f)); }, false},
        {"the view's pivot moved", [&] { view->set_pivot(Vector2(0.0f, 1.0f)); }, false},
        {"the rect resized", [&] { rect->set_sizeDelta(Vector2(30.0f, 80.0f)); }, false},
        {"the rect moved", [&] { rect->set_anchoredPosition(Vector2(12.0f, -3.0f)); }, false},
        {"the rect lost its width", [&] { rect->set_sizeDelta(Vector2(0.0f, 80.0f)); }, false},
        // Without a width, neither the rect nor the place moves: only the
        // pivot tells.
        {"its pivot moved along the width it lacks", [&] { rect->set_pivot(Vector2(0.9f, 0.6f)); }, false},
        {"under the view, world kept",
         [&] { native.SetParent(&viewNative, ::Transform::kWorldPositionStays); }, false},
        {"back under the parent, local kept",
         [&] { native.SetParent(&parent, ::Transform::kLocalPositionStays); }, false},
        {"made a root", [&] { native.SetParent(nullptr, ::Transform::kWorldPositionStays); }, false},
    };
    for (const Step& step : steps)
    {
        step.change();
        // Asked between the change and the new read, because the read renews the record and the
        // answer would then be yes in any case.
        EXPECT_EQ(step.stillKept, rect->IsBoundsInViewKept(view, kept)) << step.when;
        expectTheSeparateReads(step.when);
    }
    // The record belongs to one rect and one view together; with either of them exchanged it must
    // not be used, even straight after a read.
    EXPECT_FALSE(rect->IsBoundsInViewKept(rect, kept)) << "asked for another view";
    EXPECT_FALSE(view->IsBoundsInViewKept(view, kept)) << "asked for another rect";

    // A rect of nothing is made again on every read, so it is never kept.
    rect->set_sizeDelta(Vector2(0.0f, 0.0f));
    ASSERT_EQ(BoundsInViewRead::All, rect->GetBoundsInView(view, kept));
    EXPECT_FALSE(rect->IsBoundsInViewKept(view, kept)) << "a rect still to make";
    rect->set_sizeDelta(Vector2(40.0f, 20.0f));
    // An unkept answer does not spoil the record: once the rect has a size again, the read fills
    // it and it is kept as before.
    expectTheSeparateReads("grown again");

    // A view that is gone: no answer from the record, and the read raises
    // as the view's rect property does.
    DestroyObjectImmediate(viewObject, 1);
    // Taken out of the list, so the tear-down does not destroy it a second time.
    std::erase(m_Created, viewObject);
    // Asking about a destroyed view is allowed and answers no; only the reads below raise, for a
    // destroyed view and for a null one alike.
    EXPECT_FALSE(rect->IsBoundsInViewKept(view, kept)) << "the view destroyed";
    EXPECT_EQ("System.NullReferenceException", RaisedException([&] { view->get_rect(); }).first);
    EXPECT_EQ("System.NullReferenceException",
              RaisedException([&] { rect->GetBoundsInView(view, kept); }).first);
    EXPECT_EQ("System.NullReferenceException",
              RaisedException([&] { rect->GetBoundsInView(nullptr, kept); }).first);
}

// A rect that is gone stops the read after the view's rect, which it still
// gives, as the measure it stands for skips content that is gone.
TEST_F(RectTransformTest, BoundsInViewOfARectThatIsGoneGiveTheViewsRectAlone)
{
    RectTransform* rect = NewRect("Gone");
    ::GameObject* rectObject = m_Created.back();
    RectTransform* view = NewRect("View");
    view->set_sizeDelta(Vector2(300.0f, 120.0f));
    BoundsInView kept{};
    // A full read comes first, so the record holds corners that a later partial read could wrongly
    // overwrite.
    ASSERT_EQ(BoundsInViewRead::All, rect->GetBoundsInView(view, kept));
    const BoundsInView before = kept;
    DestroyObjectImmediate(rectObject, 1);
    std::erase(m_Created, rectObject);
    EXPECT_FALSE(rect->IsBoundsInViewKept(view, kept));
    // The view changes after the rect is gone, so the new numbers prove that its rect was read
    // again and not left over.
    view->set_sizeDelta(Vector2(200.0f, 60.0f));
    EXPECT_EQ(BoundsInViewRead::ViewRect, rect->GetBoundsInView(view, kept));
    // A width of 200 around the centred pivot starts at -100.
    EXPECT_EQ(-100.0f, kept.viewRect.get_x());
    EXPECT_EQ(60.0f, kept.viewRect.get_height());
    EXPECT_EQ(0, std::memcmp(&before.corners, &kept.corners, sizeof(CornerBoundsInSpace)))
        << "the corners are not read";
}

TEST_F(RectTransformTest, ShortCornerArrayLogsAndStaysLongerOneKeepsItsTail)
{
    // The corner getters need room for four entries. A shorter or null array is reported in the
    // log and left alone, without an exception; of a longer one the first four entries are
    // written.
    RectTransform* rect = NewRect();
    Ref<zembla::Array<Vector3>> shortArray = zembla::Array<Vector3>::New(3);
    shortArray->Data()[0] = Vector3(1.0f, 2.0f, 3.0f);
    {
        LogCapture capture;
        // Two messages are expected from GetLocalCorners, one for the short array and one for
        // null, and one from GetWorldCorners.
        capture.Expect("GetLocalCorners", 2);
        capture.Expect("GetWorldCorners", 1);
        rect->GetLocalCorners(shortArray);
        rect->GetWorldCorners(shortArray);
        rect->GetLocalCorners(nullptr);
    }
    // ExpectCorner insists on a z of 0, so z is replaced here and the real value of 3 is checked
    // on its own.
    ExpectCorner(Vector3(shortArray->Data()[0].x, shortArray->Data()[0].y, 0.0f), 1.0f, 2.0f);
    EXPECT_EQ(shortArray->Data()[0].z, 3.0f);

    Ref<zembla::Array<Vector3>> longArray = zembla::Array<Vector3>::New(5);
    longArray->Data()[4] = Vector3(7.0f, 8.0f, 9.0f);
    rect->GetLocalCorners(longArray);
    ExpectCorner(longArray->Data()[3], 50.0f, -25.0f);
    EXPECT_EQ(longArray->Data()[4].x, 7.0f);
    EXPECT_EQ(longArray->Data()[4].z, 9.0f);
}

TEST_F(RectTransformTest, InsetFromTheRightEdgeAnchorsRightAndPlacesByThePivot)
{
    RectTransform* rect = NewRect();
    // Both x anchors move to the right edge at 1. The pivot then lies the inset plus half the size
    // inside it: -(10 + 100 * 0.5) = -60. The y anchors are not touched.
    rect->SetInsetAndSizeFromParentEdge(kRectEdgeRight, 10.0f, 100.0f);
    EXPECT_EQ(rect->get_anchorMin().x, 1.0f);
    EXPECT_EQ(rect->get_anchorMax().x, 1.0f);
    EXPECT_EQ(rect->get_sizeDelta().x, 100.0f);
    EXPECT_EQ(rect->get_anchoredPosition().x, -60.0f);
    EXPECT_EQ(rect->get_anchorMin().y, 0.5f);

    // From the bottom edge the offset counts upwards: 5 + 20 * 0.5 = 15, with the y anchors at 0.
    rect->SetInsetAndSizeFromParentEdge(kRectEdgeBottom, 5.0f, 20.0f);
    EXPECT_EQ(rect->get_anchorMax().y, 0.0f);
    EXPECT_EQ(rect->get_anchoredPosition().y, 15.0f);
}

TEST_F(RectTransformTest, PlainTransformParentGivesNoParentSize)
{
    ::GameObject& parent = CreateGameObject("Parent", "Transform", nullptr);
    m_Created.push_back(&parent);
    RectTransform* rect = NewRect();
    // Anchors at 0 and 1 span the whole parent, so the size delta is the wanted size less the
    // parent's size.
    rect->set_anchorMin(Vector2(0.0f, 0.0f));
    rect->set_anchorMax(Vector2(1.0f, 1.0f));
    rect->set_parent(reinterpret_cast<Transform*>(ScriptingWrapperFor(&parent.GetComponentAtIndex(0))));
    // A parent without a rect counts as size 0, so the delta is the full 120.
    rect->SetSizeWithCurrentAnchors(kRectAxisHorizontal, 120.0f);
    EXPECT_EQ(rect->get_sizeDelta().x, 120.0f);

    // Under a rect parent of width 200 the stretched anchors take the parent's width off.
    RectTransform* rectParent = NewRect("RectParent");
    rectParent->set_sizeDelta(Vector2(200.0f, 80.0f));
    rect->set_parent(rectParent);
    // On the vertical axis the parent's height of 80 is taken off: 100 - 80 = 20.
    rect->SetSizeWithCurrentAnchors(kRectAxisVertical, 100.0f);
    EXPECT_FLOAT_EQ(rect->get_sizeDelta().y, 20.0f);
    // The axis serves as an index with 0 and 1 as its values; 2 raises instead of writing beside
    // the size.
    EXPECT_EQ(RaisedException([&] { rect->SetSizeWithCurrentAnchors(static_cast<RectAxis>(2), 1.0f); }).first,
              "System.IndexOutOfRangeException");
}

TEST_F(RectTransformTest, NativeLayoutAsksTheHandlersToReapplyInTheOrderAdded)
{
    ::RectTransform& native = NewNativeRect("Driven");
    Reapplied().clear();
    // Without a handler the native call must pass quietly.
    native.SendReapplyDrivenProperties();
    EXPECT_TRUE(Reapplied().empty());

    Ref<ReapplyProbe> probe = zembla::New<ReapplyProbe>();
    zembla::Method* method = zembla::FindMethod(zembla::ClassOf<ReapplyProbe>(), "OnReapply", 1, 1);
    Ref<DrivenPropertiesHandler> handler = zembla::NewDelegate<DrivenPropertiesHandler>(probe, method);
    // Adding the same handler twice is not merged into one entry, so one native request calls it
    // twice.
    RectTransform::add_reapplyDrivenProperties(handler);
    RectTransform::add_reapplyDrivenProperties(handler);
    native.SendReapplyDrivenProperties();
    EXPECT_EQ(Reapplied(), (std::vector<int32_t>{native.GetInstanceID(), native.GetInstanceID()}));
    // Each removal takes away one entry. The event is static and outlives this test, so both must
    // go, or later layouts would still call the probe.
    RectTransform::remove_reapplyDrivenProperties(handler);
    RectTransform::remove_reapplyDrivenProperties(handler);
    EXPECT_TRUE(RectTransform::reapplyDrivenProperties.IsNull());
}
} // namespace OrvexEngine::testing
