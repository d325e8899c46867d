#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/tests/SceneTestUtilities.h"
#include "Testing/LogCapture.h"

namespace
{
std::vector<std::string> s_Journal;

bool InList(int list, const GameObject& gameObject)
{
    GameObjectList& active = GetActiveGameObjectLists()[list];
    for (ListNode<GameObject>* node = active.begin(); node != active.end(); node = node->GetNext())
    {
        if (node->GetData() == &gameObject)
            return true;
    }
    return false;
}
} // namespace

TEST(GameObject, DeactivationTellsDeepestComponentsFirst)
{
    s_Journal.clear();
    GameObject* parent = MakeGameObject("parent");
    GameObject* child = MakeGameObject("child", parent->GetTransformPtr());
    GameObject* grandchild = MakeGameObject("grandchild", child->GetTransformPtr());
    for (GameObject* gameObject : {parent, child, grandchild})
        JournalComponent::AddTo(*gameObject, &s_Journal);
    JournalComponent::AddTo(*parent, &s_Journal);
    s_Journal.clear();

    parent->Deactivate(0);

    const std::vector<std::string> expected = {"deactivate grandchild 0", "deactivate child 0",
                                               "deactivate parent 0", "deactivate parent 0"};
    EXPECT_EQ(expected, s_Journal);
    EXPECT_FALSE(child->IsActiveInHierarchy());
    EXPECT_TRUE(child->IsActive());
    EXPECT_FALSE(InList(kActiveUntaggedGameObjects, *grandchild));
    DestroyObjectImmediate(parent, 0);
}

TEST(GameObject, ActivatingAParentWakesTheSubtreeAfterTheWalk)
{
    GameObject* parent = MakeGameObject("parent", nullptr, false);
    GameObject* child = MakeGameObject("child", parent->GetTransformPtr(), true);
    EXPECT_TRUE(child->IsActive());
    EXPECT_FALSE(child->IsActiveInHierarchy());
    EXPECT_FALSE(InList(kActiveUntaggedGameObjects, *child));
    s_Journal.clear();
    JournalComponent::AddTo(*parent, &s_Journal);
    JournalComponent::AddTo(*child, &s_Journal);
    EXPECT_EQ((std::vector<std::string>{"awake parent 0", "awake child 0"}), s_Journal);
    s_Journal.clear();

    parent->Activate();

    // Both components wake with mode 8 once the whole subtree is walked.
    EXPECT_EQ((std::vector<std::string>{"awake child 8", "awake parent 8"}), s_Journal);
    EXPECT_TRUE(InList(kActiveUntaggedGameObjects, *parent));
    EXPECT_TRUE(InList(kActiveUntaggedGameObjects, *child));
    DestroyObjectImmediate(parent, 0);
}

TEST(GameObject, PersistentGameObjectIsNeverActive)
{
    GameObject* gameObject = MakeGameObject("prefab", nullptr, false);
    gameObject->SetIsPersistent(true);
    gameObject->Activate();
    EXPECT_TRUE(gameObject->IsActive());
    EXPECT_FALSE(gameObject->IsActiveInHierarchy());
    EXPECT_FALSE(gameObject->IsInActiveList());
    gameObject->SetIsPersistent(false);
    DestroyObjectImmediate(gameObject, 0);
}

TEST(GameObject, SetLayerAcceptsOnly0To31)
{
    GameObject* gameObject = MakeGameObject("layered");
    struct Case
    {
        uint32_t layer;
        uint32_t expected;
        int messages;
    };
    const Case cases[] = {{0, 0, 0}, {31, 31, 0}, {32, 31, 1}, {1000, 31, 1}};
    for (const Case& c : cases)
    {
        LogCapture capture;
        if (c.messages != 0)
            capture.Expect("The layer needs to be in the range [0...31]", c.messages);
        gameObject->SetLayer(c.layer);
        EXPECT_EQ(c.expected, gameObject->GetLayer()) << c.layer;
    }
    DestroyObjectImmediate(gameObject, 0);
}

TEST(GameObject, TagChangeMovesTheObjectBetweenActiveLists)
{
    GameObject* gameObject = MakeGameObject("tagged");
    EXPECT_TRUE(InList(kActiveUntaggedGameObjects, *gameObject));
    gameObject->SetTag(5);
    EXPECT_TRUE(InList(kActiveTaggedGameObjects, *gameObject));
    EXPECT_FALSE(InList(kActiveUntaggedGameObjects, *gameObject));
    gameObject->Deactivate(0);
    EXPECT_FALSE(InList(kActiveTaggedGameObjects, *gameObject));
    DestroyObjectImmediate(gameObject, 0);
}

TEST(GameObject, NestedActivationOfTheSameObjectIsRefused)
{
    GameObject* gameObject = MakeGameObject("reentrant");
    JournalComponent& component = JournalComponent::AddTo(*gameObject, nullptr);
    component.onDeactivate = [](JournalComponent& self) { self.GetGameObject().ActivateAwakeRecursively(0); };
    {
        LogCapture capture;
        capture.Expect("GameObject is already being activated or deactivated.");
        gameObject->Deactivate(0);
    }
    EXPECT_FALSE(gameObject->IsActiveInHierarchy());
    component.onDeactivate = nullptr;
    DestroyObjectImmediate(gameObject, 0);
}

TEST(GameObject, ComponentNameFollowsItsGameObject)
{
    JournalComponent* loose = static_cast<JournalComponent*>(
        AllocateInstanceID(ProduceObjectOfClass<JournalComponent>(kMemBaseObject, kCreationModeRegister)));
    EXPECT_STREQ("Component", loose->GetName());
    GameObject* gameObject = MakeGameObject("holder");
    gameObject->AttachComponentNoAwake(*loose);
    EXPECT_STREQ("holder", loose->GetName());
    loose->SetName("renamed");
    EXPECT_STREQ("renamed", gameObject->GetName());
    EXPECT_EQ(1, gameObject->GetComponentIndex(loose));
    gameObject->RemoveComponentAtIndex(1);
    EXPECT_EQ(nullptr, loose->GetGameObjectPtr());
    DestroyObjectImmediate(loose, 0);
    DestroyObjectImmediate(gameObject, 0);
}

TEST(GameObject, LoadRepairRemovesDuplicatesAndMovesTheTransformFirst)
{
    GameObject* gameObject = MakeGameObject("loaded");
    JournalComponent& component = JournalComponent::AddTo(*gameObject, nullptr);
    Transform* transform = gameObject->GetTransformPtr();
    // Simulate a broken load: the component listed twice, the transform after it.
    gameObject->RemoveComponentAtIndex(0);
    gameObject->AttachComponentNoAwake(*transform);
    gameObject->AttachComponentNoAwake(component);
    {
        LogCapture capture;
        capture.Expect("has multiple entries of the same Component component. Removing it!");
        gameObject->CheckConsistency();
    }
    ASSERT_EQ(2, gameObject->GetComponentCount());
    EXPECT_EQ(transform, &gameObject->GetComponentAtIndex(0));
    EXPECT_EQ(&component, &gameObject->GetComponentAtIndex(1));
    DestroyObjectImmediate(gameObject, 0);
}

TEST(GameObject, LoadRepairAddsAMissingTransform)
{
    GameObject* gameObject = static_cast<GameObject*>(
        ProduceObject(GameObject::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    gameObject->Reset();
    JournalComponent& component = JournalComponent::AddTo(*gameObject, nullptr);
    {
        LogCapture capture;
        capture.Expect("Transform component could not be found on game object. Adding one!");
        gameObject->CheckConsistency();
    }
    ASSERT_EQ(2, gameObject->GetComponentCount());
    EXPECT_EQ(Transform::kClassID, gameObject->GetComponentClassIDAtIndex(0));
    EXPECT_EQ(&component, &gameObject->GetComponentAtIndex(1));
    DestroyObjectImmediate(gameObject, 0);
}

TEST(GameObject, DestroyingAHierarchyFreesEveryObject)
{
    GameObject* root = MakeGameObject("root");
    GameObject* child = MakeGameObject("child", root->GetTransformPtr());
    const int32_t childID = child->GetInstanceID();
    const int32_t childTransformID = child->GetTransformPtr()->GetInstanceID();
    DestroyObjectImmediate(root, 0);
    EXPECT_EQ(nullptr, DereferenceInstanceID(childID));
    EXPECT_EQ(nullptr, DereferenceInstanceID(childTransformID));
}

TEST(GameObject, TransformComponentCannotBeDestroyedAlone)
{
    GameObject* gameObject = MakeGameObject("kept");
    {
        LogCapture capture;
        capture.Expect("Can't destroy Transform component of 'kept'.");
        DestroyObjectImmediate(gameObject->GetTransformPtr(), 0);
    }
    EXPECT_NE(nullptr, gameObject->GetTransformPtr());
    DestroyObjectImmediate(gameObject, 0);
}

TEST(GameObject, DynamicCastsAcceptOnlyTheirOwnClassFamily)
{
    GameObject* gameObject = MakeGameObject("cast");
    Transform* transform = gameObject->GetTransformPtr();
    struct Case
    {
        Object* object;
        GameObject* asGameObject;
        Component* asComponent;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr},
        {gameObject, gameObject, nullptr},
        {transform, nullptr, transform},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(DynamicCastToGameObject(c.object), c.asGameObject);
        EXPECT_EQ(DynamicCastToComponent(c.object), c.asComponent);
    }
    DestroyObjectImmediate(gameObject, 0);
}
