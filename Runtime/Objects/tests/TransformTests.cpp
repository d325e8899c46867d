#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/tests/SceneTestUtilities.h"
#include "Testing/LogCapture.h"

namespace
{
Transform* MakeChain(int depth, const Vector3f& scale, std::vector<Transform*>* levels = nullptr)
{
    Transform* root = MakeTransform("level");
    Transform* parent = root;
    for (int i = 0; i < depth; ++i)
    {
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

void Destroy(Transform* anyLevel) { DestroyObjectImmediate(anyLevel->GetRoot().GetGameObjectPtr(), 0); }

void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}
}

TEST(Transform, ScaleTypeOfALocalScale)
{
    struct Case
    {
        Vector3f scale;
        ScaleType expected;
    };
    const Case cases[] = {
        {Vector3f(-1, -1, -1), kScaleTypeNegative}, {Vector3f(1, 1, 1.00005f), kScaleTypeUnit},
        {Vector3f(2, 2, 2), kScaleTypeUniform},     {Vector3f(1, 2, 3), kScaleTypeNonUniform},
        {Vector3f(-1, 1, 1), kScaleTypeNegative},   {Vector3f(-1, -1, 2), kScaleTypeNonUniform},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ComputeScaleType(c.scale)) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
}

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

    Matrix4x4f expected;
    for (Transform* level : levels)
    {
        Matrix4x4f local;
        local.SetTRS(level->GetLocalPosition(), level->GetLocalRotation(), level->GetLocalScale());
        Matrix4x4f product;
        MultiplyMatrices3x4(expected, local, product);
        expected = product;
    }

    Matrix4x4f matrix;
    leaf->GetLocalToWorldMatrix(matrix);
    EXPECT_TRUE(CompareMatricesApproximately(expected, matrix, 1e-4f));
    // The pass caches the 31 lowest levels and the ancestor above them only.
    EXPECT_TRUE(levels[9]->IsCachedMatrixValid());
    EXPECT_TRUE(levels[8]->IsCachedMatrixValid());
    EXPECT_FALSE(levels[7]->IsCachedMatrixValid());
    ExpectNear(leaf->GetPosition(), matrix.GetPosition(), 1e-3f);

    levels[20]->SetLocalPosition(Vector3f(3, 2, 1));
    EXPECT_FALSE(leaf->IsCachedMatrixValid());
    EXPECT_TRUE(levels[19]->IsCachedMatrixValid());
    Destroy(leaf);
}

TEST(Transform, InverseTransformPointIgnoresAZeroScaleAxis)
{
    Transform* transform = MakeTransform("flat");
    transform->SetLocalScale(Vector3f(0, 2, 1));
    transform->SetLocalPosition(Vector3f(1, 1, 1));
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

    const Vector3f position = child->GetPosition();
    const Quaternionf rotation = child->GetRotation();
    ASSERT_TRUE(child->SetParent(parent, Transform::kWorldPositionStays));
    EXPECT_EQ(parent, child->GetParent());
    ExpectNear(position, child->GetPosition());
    EXPECT_TRUE(CompareApproximately(rotation, child->GetRotation(), 1e-4f));
    ExpectNear(Vector3f(1, 1, 1), child->GetLossyScale());
    ExpectNear(Vector3f(0.5f, 0.5f, 0.5f), child->GetLocalScale());
    Destroy(parent);
}

TEST(Transform, SetParentRefusesCyclesAndKeepsAnUnchangedParent)
{
    Transform* root = MakeTransform("root");
    Transform* child = MakeTransform("child", root);
    Transform* grandchild = MakeTransform("grandchild", child);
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
    s_Moved = true;
    component.onDeactivate = [](JournalComponent& self) {
        s_Moved = self.GetGameObject().GetTransform().SetParent(nullptr);
    };
    {
        LogCapture capture;
        capture.Expect("Cannot change GameObject hierarchy while activating or deactivating the parent.");
        parent->Deactivate(0);
    }
    EXPECT_FALSE(s_Moved);
    EXPECT_EQ(parent->GetTransformPtr(), child->GetTransform().GetParent());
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
    const Case cases[] = {{0, 0, 0}, {0, 100, 2}, {0, -1, 2}, {2, 0, 0}, {1, 2, 2}};
    for (const Case& c : cases)
    {
        Transform* parent = MakeTransform("parent");
        Transform* children[3] = {MakeTransform("a", parent), MakeTransform("b", parent), MakeTransform("c", parent)};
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
    transform->FlushPendingChanges();
    const Quaternionf stored = transform->GetLocalRotation();
    transform->SetLocalRotationDeferred(-stored);
    EXPECT_EQ(0, transform->GetPendingChangeFlags());
    transform->SetLocalPositionDeferred(Vector3f(0, 0, 1));
    EXPECT_EQ(kPositionChanged, transform->GetPendingChangeFlags());
    Matrix4x4f matrix;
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
    EXPECT_EQ(target, root->FindRelative("a/b", false));
    EXPECT_EQ(root, target->FindRelative("../..", false));
    EXPECT_EQ(root, root->FindRelative("", false));
    EXPECT_EQ(nullptr, root->FindRelative("a/c", false));
    EXPECT_EQ(target, FindGameObjectByPath("/root/a/b"));
    EXPECT_STREQ("", target->GetRelativePath(target).c_str());
    EXPECT_STREQ("b", target->GetRelativePath(second).c_str());
    EXPECT_STREQ("root/a/b", target->GetRelativePath(nullptr).c_str());
    Destroy(root);
}

TEST(Transform, LoadRepairDropsForeignAndDuplicateChildren)
{
    Transform* parent = MakeTransform("parent");
    Transform* child = MakeTransform("child", parent);
    Transform* stranger = MakeTransform("stranger");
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
    Destroy(stranger);
}
