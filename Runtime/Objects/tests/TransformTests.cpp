/*
 * Exercises transform hierarchies: scale classification, cached world matrices, re-parenting,
 * sibling order, deferred writes, path look-up and repair of a child list. Hierarchies are built
 * with MakeTransform or MakeChain and mostly released with Destroy, which works from the root. The
 * matrix tests compare what a transform has cached with a value worked out separately, either a
 * running product of local matrices or a second hierarchy made from the same local state. The
 * order of reads and writes matters in them, because reading a world matrix fills caches and
 * changing a level makes its own and those below it stale.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/tests/SceneTestUtilities.h"
#include "Testing/LogCapture.h"

namespace
{
// Each level is the only child of the one before, and the deepest one is returned. All levels
// share `scale`, but position and rotation depend on the index, so swapping two levels would
// change the product. When `levels` is given, it receives the chain from root to leaf. A depth of
// 0 still creates and returns the root, with no local state set and nothing added to `levels`.
Transform* MakeChain(int depth, const Vector3f& scale, std::vector<Transform*>* levels = nullptr)
{
    Transform* root = MakeTransform("level");
    Transform* parent = root;
    for (int i = 0; i < depth; ++i)
    {
        // The root exists before the loop, so index 0 reuses it: a depth of 3 creates two more
        // transforms, not three.
        Transform* level = i == 0 ? root : MakeTransform("level", parent);
        level->SetLocalPosition(Vector3f(0.5f + i * 0.01f, -0.25f, 1.0f));
        level->SetLocalRotationNormalized(Quaternionf(0.1f * (i % 3), 0.05f, 0.02f * i, 1.0f));
        level->SetLocalScale(scale);
        if (levels != nullptr)
            levels->push_back(level);
        parent = level;
    }
    return parent;
}

// Climbs to the root first, so a test can pass whichever level it has at hand. Call it once per
// hierarchy, since the other levels go with the root.
void Destroy(Transform* anyLevel)
{
    DestroyObjectImmediate(anyLevel->GetRoot().GetGameObjectPtr(), 0);
}

// The tolerance is absolute and applies to each axis separately, so a failure names the axis that
// is off.
void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}
} // namespace

TEST(Transform, ScaleTypeOfALocalScale)
{
    struct Case
    {
        Vector3f scale;
        ScaleType expected;
    };
    // The signs decide first: one or three negative axes give the negative type, whatever the
    // sizes. In (-1, -1, 2) the two signs cancel and the unequal sizes make it non-uniform. The
    // 1.00005 shows that a deviation of 0.00005 still counts as unit scale.
    const Case cases[] = {
        {Vector3f(-1, -1, -1), kScaleTypeNegative}, {Vector3f(1, 1, 1.00005f), kScaleTypeUnit},
        {Vector3f(2, 2, 2), kScaleTypeUniform},     {Vector3f(1, 2, 3), kScaleTypeNonUniform},
        {Vector3f(-1, 1, 1), kScaleTypeNegative},   {Vector3f(-1, -1, 2), kScaleTypeNonUniform},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ComputeScaleType(c.scale)) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
}

// Mirroring one axis flips handedness, and a second mirrored level flips it back. One level of
// (-1, 1, 1) therefore reports the odd-negative flag, while two levels report only the non-uniform
// flag, which does not cancel.
TEST(Transform, NegativeScaleParityAcrossLevels)
{
    Transform* one = MakeChain(1, Vector3f(-1, 1, 1));
    Transform* two = MakeChain(2, Vector3f(-1, 1, 1));
    Matrix4x4f matrix;
    EXPECT_EQ(kTransformNonUniformScale | kTransformOddNegativeScale, one->GetLocalToWorldMatrix(matrix));
    EXPECT_EQ(kTransformNonUniformScale, two->GetLocalToWorldMatrix(matrix));
    Destroy(one);
    Destroy(two);
}

TEST(Transform, DeepChainCachedMatrixEqualsTheProductOfLocalMatrices)
{
    std::vector<Transform*> levels;
    Transform* leaf = MakeChain(40, Vector3f(1.0f, 1.1f, 0.9f), &levels);

    // The product starts from a default-constructed matrix, which has to act as the identity for
    // the root's local matrix to come through unchanged.
    Matrix4x4f expected;
    for (Transform* level : levels)
    {
        Matrix4x4f local;
        local.SetTRS(level->GetLocalPosition(), level->GetLocalRotation(), level->GetLocalScale());
        Matrix4x4f product;
        // The parent's product is the left operand and the level's own matrix the right one, so
        // the loop has to run from root to leaf. The result goes to a separate matrix, which keeps
        // the inputs intact during the multiplication.
        MultiplyMatrices3x4(expected, local, product);
        expected = product;
    }

    Matrix4x4f matrix;
    // This single read on the leaf is what fills the caches checked below, so no other level may
    // be read before those checks.
    leaf->GetLocalToWorldMatrix(matrix);
    EXPECT_TRUE(CompareMatricesApproximately(expected, matrix, 1e-4f));
    // The pass caches the 31 lowest levels and the ancestor above them only.
    EXPECT_TRUE(levels[9]->IsCachedMatrixValid());
    // With 40 levels, indices 9 to 39 are the lowest 31, index 8 is the ancestor above them, and
    // index 7 is the first one left stale.
    EXPECT_TRUE(levels[8]->IsCachedMatrixValid());
    EXPECT_FALSE(levels[7]->IsCachedMatrixValid());
    // The tolerance is wider here, as rounding errors add up over forty levels.
    ExpectNear(leaf->GetPosition(), matrix.GetPosition(), 1e-3f);

    // A change invalidates downwards only: the leaf at index 39 lies below level 20 and goes
    // stale, while level 19 above keeps the matrix cached by the earlier read.
    levels[20]->SetLocalPosition(Vector3f(3, 2, 1));
    EXPECT_FALSE(leaf->IsCachedMatrixValid());
    EXPECT_TRUE(levels[19]->IsCachedMatrixValid());
    Destroy(leaf);
}

// A level's world matrix and type come out the same whether it is read after
// its parent (one level made on the parent's cache), before it (the stale
// chain made in one walk) or under a root read alone.
TEST(Transform, WorldMatrixAndTypeDoNotDependOnTheOrderLevelsAreRead)
{
    // One scale of each kind, from the root down: unit, mirrored, uniform and non-uniform, so the
    // combined type changes on the way to the leaf.
    const Vector3f scales[] = {Vector3f(1, 1, 1), Vector3f(-1, 1, 1), Vector3f(2, 2, 2), Vector3f(1, 3, 1)};
    std::vector<Transform*> levels;
    Transform* parent = nullptr;
    for (int i = 0; i < 4; ++i)
    {
        Transform* level = MakeTransform("level", parent);
        level->SetLocalPosition(Vector3f(0.5f * i, -0.25f, 1.0f + i));
        level->SetLocalRotationNormalized(Quaternionf(0.1f * i, 0.05f, -0.02f * i, 1.0f));
        level->SetLocalScale(scales[i]);
        levels.push_back(level);
        parent = level;
    }
    std::vector<Matrix4x4f> expected;
    std::vector<uint8_t> expectedTypes;
    Matrix4x4f product;
    uint8_t type = 0;
    for (int i = 0; i < 4; ++i)
    {
        Matrix4x4f local;
        local.SetTRS(levels[i]->GetLocalPosition(), levels[i]->GetLocalRotation(),
                     levels[i]->GetLocalScale());
        Matrix4x4f next;
        MultiplyMatrices3x4(product, local, next);
        product = next;
        // The running type keeps its raw flags, because the next level combines with them. Only
        // the copy stored as expected drops the uniform flag once the non-uniform one is set,
        // since a world type does not report both.
        type = CombineTransformType(type, ComputeScaleType(scales[i]));
        expected.push_back(product);
        expectedTypes.push_back((type & kTransformNonUniformScale) != 0
                                    ? static_cast<uint8_t>(type & ~kTransformUniformScale)
                                    : type);
    }

    struct Case
    {
        const char* what;
        std::vector<int> readOrder;
    };
    // Each order leaves a different set of ancestors cached when a level is read. In the third
    // one, reading level 1 first leaves level 2 stale between it and the leaf that is read next.
    const Case cases[] = {
        {"parents first", {0, 1, 2, 3}},
        {"leaf first", {3, 2, 1, 0}},
        {"a middle level, then the leaf", {1, 3, 0, 2}},
        {"the root alone, then the leaf", {0, 3, 2, 1}},
    };
    std::vector<Matrix4x4f> first;
    for (const Case& c : cases)
    {
        // Invalidating the root has to reach every level; otherwise a matrix cached by the
        // previous case would be returned and the read order would not be tested.
        levels[0]->InvalidateCachedMatrices();
        for (Transform* level : levels)
            ASSERT_FALSE(level->IsCachedMatrixValid()) << c.what;
        for (int index : c.readOrder)
        {
            Matrix4x4f matrix;
            EXPECT_EQ(expectedTypes[index], levels[index]->GetLocalToWorldMatrix(matrix))
                << c.what << ", level " << index;
            // A tolerance is needed against the expected product, which was multiplied outside the
            // transform code and may round differently.
            EXPECT_TRUE(CompareMatricesApproximately(expected[index], matrix, 1e-5f))
                << c.what << ", level " << index;
        }
        std::vector<Matrix4x4f> made;
        for (Transform* level : levels)
        {
            EXPECT_TRUE(level->IsCachedMatrixValid()) << c.what;
            made.push_back(level->GetLocalToWorldMatrix());
        }
        // The first case supplies the reference matrices. Later cases must match them element by
        // element with no tolerance, so the read order may not even change the rounding.
        if (first.empty())
            first = made;
        for (int i = 0; i < 4; ++i)
            for (int element = 0; element < 16; ++element)
                EXPECT_EQ(first[i].m_Data[element], made[i].m_Data[element]) << c.what << ", level " << i;
    }
    Destroy(levels.back());
}

TEST(Transform, InverseTransformPointIgnoresAZeroScaleAxis)
{
    Transform* transform = MakeTransform("flat");
    transform->SetLocalScale(Vector3f(0, 2, 1));
    transform->SetLocalPosition(Vector3f(1, 1, 1));
    // Taking off the position leaves 5 - 1 = 4 on each axis. On y that is divided by the scale, 4
    // / 2 = 2, while on x the scale is 0 and the result has to be exactly 0 rather than an
    // infinity.
    const Vector3f local = transform->InverseTransformPoint(Vector3f(5, 5, 5));
    EXPECT_EQ(0.0f, local.x);
    EXPECT_FLOAT_EQ(2.0f, local.y);
    Destroy(transform);
}

TEST(Transform, LocalEulerAnglesAreBroughtIntoRange)
{
    Transform* transform = MakeTransform("turned");
    transform->SetLocalEulerAngles(Vector3f(0, -90, 0));
    const Vector3f angles = transform->GetLocalEulerAngles();
    // -90 is brought up by a full turn to 270. The untouched x angle has to come back close to 0,
    // so a value just under 360 would fail.
    EXPECT_NEAR(270.0f, angles.y, 1e-3f);
    EXPECT_NEAR(0.0f, angles.x, 1e-3f);
    Destroy(transform);
}

TEST(Transform, SetParentKeepsTheWorldStateWhenAsked)
{
    Transform* parent = MakeTransform("parent");
    parent->SetLocalPosition(Vector3f(1, 2, 3));
    parent->SetLocalEulerAngles(Vector3f(0, 45, 0));
    parent->SetLocalScale(Vector3f(2, 2, 2));
    Transform* child = MakeTransform("child");
    child->SetLocalPosition(Vector3f(-4, 0, 2));
    child->SetLocalEulerAngles(Vector3f(10, 0, 0));

    // The child is still a root here, so these are its world values before the move, and they have
    // to be taken before SetParent rewrites its local state.
    const Vector3f position = child->GetPosition();
    const Quaternionf rotation = child->GetRotation();
    ASSERT_TRUE(child->SetParent(parent, Transform::kWorldPositionStays));
    EXPECT_EQ(parent, child->GetParent());
    ExpectNear(position, child->GetPosition());
    EXPECT_TRUE(CompareApproximately(rotation, child->GetRotation(), 1e-4f));
    ExpectNear(Vector3f(1, 1, 1), child->GetLossyScale());
    // The parent doubles everything below it, so a world scale of 1 needs a local scale of 1 / 2 =
    // 0.5.
    ExpectNear(Vector3f(0.5f, 0.5f, 0.5f), child->GetLocalScale());
    Destroy(parent);
}

TEST(Transform, SetParentRefusesCyclesAndKeepsAnUnchangedParent)
{
    Transform* root = MakeTransform("root");
    Transform* child = MakeTransform("child", root);
    Transform* grandchild = MakeTransform("grandchild", child);
    // Setting the parent a transform already has counts as success. A move below itself or below a
    // descendant returns false, and the checks that follow show that the refused calls left the
    // links as they were.
    EXPECT_TRUE(child->SetParent(root));
    EXPECT_FALSE(root->SetParent(grandchild));
    EXPECT_FALSE(root->SetParent(root));
    EXPECT_EQ(nullptr, root->GetParent());
    EXPECT_EQ(2, grandchild->GetDepth());
    EXPECT_TRUE(grandchild->IsChildOf(*root));
    Destroy(root);
}

TEST(Transform, ReparentingIsRefusedWhileTheParentDeactivates)
{
    GameObject* parent = MakeGameObject("parent");
    GameObject* child = MakeGameObject("child", parent->GetTransformPtr());
    JournalComponent& component = JournalComponent::AddTo(*child, nullptr);
    static bool s_Moved;
    // Starts as true so that the final check proves two things: it turns false only if the
    // callback really ran and SetParent refused the move.
    s_Moved = true;
    component.onDeactivate = [](JournalComponent& self)
    { s_Moved = self.GetGameObject().GetTransform().SetParent(nullptr); };
    {
        LogCapture capture;
        capture.Expect("Cannot change GameObject hierarchy while activating or deactivating the parent.");
        parent->Deactivate(0);
    }
    EXPECT_FALSE(s_Moved);
    EXPECT_EQ(parent->GetTransformPtr(), child->GetTransform().GetParent());
    // Cleared before the destruction so that the callback cannot run again during it.
    component.onDeactivate = nullptr;
    DestroyObjectImmediate(parent, 0);
}

TEST(Transform, SetSiblingIndexMovesWithinTheFamily)
{
    struct Case
    {
        int mover;
        int index;
        int expectedIndex;
    };
    // Out-of-range indices land on the last place: among three children both 100 and -1 give index
    // 2. The family is rebuilt for each case, because a move changes the order that the next one
    // would start from.
    const Case cases[] = {{0, 0, 0}, {0, 100, 2}, {0, -1, 2}, {2, 0, 0}, {1, 2, 2}};
    for (const Case& c : cases)
    {
        Transform* parent = MakeTransform("parent");
        Transform* children[3] = {MakeTransform("a", parent), MakeTransform("b", parent),
                                  MakeTransform("c", parent)};
        children[c.mover]->SetSiblingIndex(c.index);
        EXPECT_EQ(c.expectedIndex, children[c.mover]->GetSiblingIndex()) << c.mover << " to " << c.index;
        EXPECT_EQ(3, parent->GetChildrenCount());
        Destroy(parent);
    }
}

TEST(Transform, DeferredRotationOfTheNegatedQuaternionIsNoChange)
{
    Transform* transform = MakeTransform("animated");
    transform->SetLocalRotationNormalized(Quaternionf(0.2f, 0.1f, 0.0f, 1.0f));
    // Flushing first empties the pending flags, so whatever is set later comes from the deferred
    // calls alone.
    transform->FlushPendingChanges();
    const Quaternionf stored = transform->GetLocalRotation();
    // A quaternion and its negation describe the same rotation, so this write must not raise a
    // flag although all the components differ in sign. The stored value is negated, not the one
    // passed in above, so that the two match exactly.
    transform->SetLocalRotationDeferred(-stored);
    EXPECT_EQ(0, transform->GetPendingChangeFlags());
    transform->SetLocalPositionDeferred(Vector3f(0, 0, 1));
    EXPECT_EQ(kPositionChanged, transform->GetPendingChangeFlags());
    Matrix4x4f matrix;
    // Reading the matrix while the position is still pending gives the transform a chance to cache
    // it. The flush afterwards has to leave that cache invalid.
    transform->GetLocalToWorldMatrix(matrix);
    transform->FlushPendingChanges();
    EXPECT_EQ(0, transform->GetPendingChangeFlags());
    EXPECT_FALSE(transform->IsCachedMatrixValid());
    Destroy(transform);
}

TEST(Transform, FindRelativeTriesEveryChildOfTheSameName)
{
    Transform* root = MakeTransform("root");
    MakeTransform("a", root);
    Transform* second = MakeTransform("a", root);
    Transform* target = MakeTransform("b", second);
    // The first child named "a" has no "b" below it, so the search must go on to the second "a"
    // instead of giving up. A missing last step, as in "a/c", gives null after both have been
    // tried.
    EXPECT_EQ(target, root->FindRelative("a/b", false));
    EXPECT_EQ(root, target->FindRelative("../..", false));
    EXPECT_EQ(root, root->FindRelative("", false));
    EXPECT_EQ(nullptr, root->FindRelative("a/c", false));
    EXPECT_EQ(target, FindGameObjectByPath("/root/a/b"));
    EXPECT_STREQ("", target->GetRelativePath(target).c_str());
    EXPECT_STREQ("b", target->GetRelativePath(second).c_str());
    // Without a base transform the path runs from the root and includes the root's name, but has
    // no leading slash, unlike the path given to FindGameObjectByPath.
    EXPECT_STREQ("root/a/b", target->GetRelativePath(nullptr).c_str());
    Destroy(root);
}

TEST(Transform, LoadRepairDropsForeignAndDuplicateChildren)
{
    Transform* parent = MakeTransform("parent");
    Transform* child = MakeTransform("child", parent);
    Transform* stranger = MakeTransform("stranger");
    // The list is edited directly because SetParent would keep both sides of the link in step. It
    // now holds child, child, stranger, while the stranger itself still has no parent.
    Transform::TransformComList& children = const_cast<Transform::TransformComList&>(parent->GetChildren());
    children.push_back(child);
    children.push_back(stranger);
    {
        LogCapture capture;
        capture.Expect("CheckConsistency: Transform child is linked multiple times to parent");
        capture.Expect("CheckConsistency: Transform child has another parent");
        parent->CheckConsistency();
    }
    ASSERT_EQ(1, parent->GetChildrenCount());
    EXPECT_EQ(child, &parent->GetChild(0));
    Destroy(parent);
    // Dropping the stranger from the list does not destroy it. It is a root of its own and needs
    // its own call.
    Destroy(stranger);
}

namespace
{
// A chain of new transforms with the local state of `leaf` and its
// ancestors: its matrices are made from scratch, with nothing kept.
Transform* MakeTwin(const Transform& leaf)
{
    std::vector<const Transform*> chain;
    for (const Transform* level = &leaf; level != nullptr; level = level->GetParent())
        chain.push_back(level);
    Transform* parent = nullptr;
    // The chain was collected from leaf to root, so it is walked backwards to have each parent
    // ready before its child. Comparing before the decrement keeps the unsigned index from
    // wrapping: a size of 3 visits 2, 1 and 0.
    for (size_t i = chain.size(); i-- > 0;)
    {
        Transform* twin = MakeTransform("twin", parent);
        twin->SetLocalPosition(chain[i]->GetLocalPosition());
        twin->SetLocalRotation(chain[i]->GetLocalRotation());
        twin->SetLocalScale(chain[i]->GetLocalScale());
        parent = twin;
    }
    return parent;
}

// Compares without tolerance. That is fair for a twin, whose matrices come from the same local
// values through the same calculation.
void ExpectSameMatrix(const Matrix4x4f& expected, const Matrix4x4f& actual, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expected.GetPtr()[i], actual.GetPtr()[i]) << what << " element " << i;
}
} // namespace

TEST(Transform, KeptWorldToLocalMatrixFollowsEveryChangeOnTheChain)
{
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything and must
        // work on the four transforms passed in.
        void (*change)(Transform& root, Transform& middle, Transform& leaf, Transform& other);
    };
    // Whatever the change, the leaf's version has to move and its inverse matrix has to match a
    // fresh twin. That includes writes without notice, a shift of only 0.000001 and a re-parenting
    // that keeps the world position.
    const Case cases[] = {
        {"own position", [](Transform&, Transform&, Transform& leaf, Transform&)
         { leaf.SetLocalPosition(Vector3f(4, 5, 6)); }},
        {"parent rotation", [](Transform&, Transform& middle, Transform&, Transform&)
         { middle.SetLocalRotationNormalized(Quaternionf(0.3f, -0.2f, 0.1f, 1.0f)); }},
        {"root scale turns negative",
         [](Transform& root, Transform&, Transform&, Transform&) { root.SetLocalScale(Vector3f(-2, 1, 1)); }},
        {"parent scale back to unit", [](Transform&, Transform& middle, Transform&, Transform&)
         { middle.SetLocalScale(Vector3f(1, 1, 1)); }},
        {"own scale odd negative", [](Transform&, Transform&, Transform& leaf, Transform&)
         { leaf.SetLocalScale(Vector3f(-1, -1, -1)); }},
        {"root moved without notice", [](Transform& root, Transform&, Transform&, Transform&)
         { root.SetPositionNoNotify(Vector3f(-7, 0, 2)); }},
        {"parent turned without notice", [](Transform&, Transform& middle, Transform&, Transform&)
         { middle.SetRotationNoNotify(Quaternionf(0.0f, 0.7071068f, 0.0f, 0.7071068f)); }},
        {"parent animated below the change threshold",
         [](Transform&, Transform& middle, Transform&, Transform&)
         { middle.SetLocalPositionDeferred(middle.GetLocalPosition() + Vector3f(1e-6f, 0, 0)); }},
        {"root animated scale", [](Transform& root, Transform&, Transform&, Transform&)
         { root.SetLocalScaleDeferred(Vector3f(3, 3, -3)); }},
        {"own scale written in place, then woken as after an animation run",
         [](Transform&, Transform&, Transform& leaf, Transform&)
         {
             // Writing through the cast bypasses the setter, so the transform cannot notice the
             // new scale until the awake call that follows.
             const_cast<Vector3f&>(leaf.GetLocalScale()) = Vector3f(3, 3, 3);
             leaf.AwakeAfterLoad(16);
         }},
        {"leaf re-parented keeping the world", [](Transform&, Transform&, Transform& leaf, Transform& other)
         { leaf.SetParent(&other, Transform::kWorldPositionStays); }},
        {"parent re-parented keeping the local",
         [](Transform&, Transform& middle, Transform&, Transform& other)
         { middle.SetParent(&other, Transform::kLocalPositionStays); }},
        {"parent made a root", [](Transform&, Transform& middle, Transform&, Transform&)
         { middle.SetParent(nullptr, Transform::kLocalPositionStays); }},
        {"parent detached",
         [](Transform&, Transform& middle, Transform&, Transform&) { middle.DetachFromParent(true); }},
    };
    for (const Case& c : cases)
    {
        std::vector<Transform*> levels;
        Transform* leaf = MakeChain(3, Vector3f(2.0f, 1.5f, 0.5f), &levels);
        Transform& root = *levels[0];
        Transform& middle = *levels[1];
        Transform* other = MakeTransform("other");
        other->SetLocalPosition(Vector3f(1, -1, 3));
        other->SetLocalRotationNormalized(Quaternionf(0.0f, 0.0f, 0.4f, 1.0f));
        other->SetLocalScale(Vector3f(0.5f, 0.5f, 2.0f));
        // Kept at every level before the change.
        leaf->GetWorldToLocalMatrix();
        other->GetWorldToLocalMatrix();
        // Versions are taken after the matrices have been made, so a later difference is due to
        // the change and not to the first calculation.
        const uint64_t leafBefore = leaf->GetWorldStateVersion();
        const uint64_t otherBefore = other->GetWorldStateVersion();

        c.change(root, middle, *leaf, *other);

        // The parent asked first in the round stops the leaf's walk there.
        leaf->GetParent()->GetWorldStateVersion();
        const uint64_t leafAfter = leaf->GetWorldStateVersion();
        EXPECT_NE(leafBefore, leafAfter) << c.what;
        EXPECT_EQ(leafAfter, leaf->GetWorldStateVersion()) << c.what << ", asked again";
        EXPECT_EQ(otherBefore, other->GetWorldStateVersion()) << c.what << ": the other chain did not change";
        // Built after the change and from the leaf's current ancestors, so it follows the leaf or
        // its parent to a new place in the hierarchy. No case leaves the leaf without a parent,
        // which the parent comparison below relies on.
        Transform* twinLeaf = MakeTwin(*leaf);
        ExpectSameMatrix(twinLeaf->GetWorldToLocalMatrix(), leaf->GetWorldToLocalMatrix(), c.what);
        ExpectSameMatrix(twinLeaf->GetParent()->GetWorldToLocalMatrix(),
                         leaf->GetParent()->GetWorldToLocalMatrix(), c.what);
        // Asked again with nothing changed, it is the same.
        ExpectSameMatrix(twinLeaf->GetWorldToLocalMatrix(), leaf->GetWorldToLocalMatrix(), c.what);
        EXPECT_EQ(leafAfter, leaf->GetWorldStateVersion()) << c.what << ": the twin's writes are elsewhere";
        Destroy(twinLeaf);
        std::vector<Transform*> roots;
        // Depending on the case, the four transforms end up under two or three roots: making the
        // middle level a root adds a third. Each root is listed once, and the list is finished
        // before anything is destroyed, because GetRoot must not be called on a destroyed level.
        for (Transform* level : {&root, &middle, leaf, other})
            if (std::find(roots.begin(), roots.end(), &level->GetRoot()) == roots.end())
                roots.push_back(&level->GetRoot());
        for (Transform* each : roots)
            Destroy(each);
    }
}
