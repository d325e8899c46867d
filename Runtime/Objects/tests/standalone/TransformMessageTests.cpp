// Messages of the transform hierarchy, in a process of its own: a listening
// component class has to be registered before the message tables are built.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/tests/SceneTestUtilities.h"

namespace
{
struct Received
{
    std::string receiver;
    std::string message;
    int64_t value;
    bool operator==(const Received& other) const
    {
        return receiver == other.receiver && message == other.message && value == other.value;
    }
};
std::vector<Received> s_Received;

void Record(Object* receiver, int32_t messageID, MessageData& data)
{
    s_Received.push_back(
        Received{receiver->GetName(), GetMessageHandler()->MessageIDToName(messageID), data.value});
}

class Listener : public Component
{
public:
    static constexpr int kClassID = 326;
    Listener(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }

    static void RegisterClass()
    {
        RegisterObjectClass(kClassID, Component::kClassID, "Listener", sizeof(Listener),
                            &ProduceObjectOfClass<Listener>, false);
    }
    static void InitializeClass()
    {
        for (const MessageIdentifier* message : {&kOnTransformChanged, &kOnTransformParentChanged,
                                                 &kOnTransformChildrenChanged, &kOnLayersChanged})
            RegisterMessageHandler(kClassID, *message, &Record, message->parameterKind);
    }

    static Listener& AddTo(GameObject& gameObject)
    {
        Listener* listener =
            static_cast<Listener*>(ProduceObject(kClassID, 0, kMemBaseObject, kCreationModeRegister));
        gameObject.AttachComponent(*listener);
        return *listener;
    }
};

std::vector<Received> Changes()
{
    std::vector<Received> changes;
    for (const Received& received : s_Received)
    {
        if (received.message == "OnTransformChanged")
            changes.push_back(received);
    }
    return changes;
}
}

TEST(TransformMessages, ListeningComponentTurnsChangeMessagesOn)
{
    GameObject* gameObject = MakeGameObject("quiet");
    EXPECT_FALSE(gameObject->GetTransform().GetSendsChangedMessage());
    Listener::AddTo(*gameObject);
    EXPECT_TRUE(gameObject->GetTransform().GetSendsChangedMessage());
    s_Received.clear();
    gameObject->GetTransform().SetLocalPosition(Vector3f(1, 0, 0));
    gameObject->GetTransform().SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_EQ((std::vector<Received>{{"quiet", "OnTransformChanged", kPositionChanged}}), Changes());
    DestroyObjectImmediate(gameObject, 0);
}

TEST(TransformMessages, PendingFlagsJoinTheAnnouncementAndReachChildren)
{
    GameObject* parent = MakeGameObject("parent");
    GameObject* child = MakeGameObject("child", parent->GetTransformPtr());
    GameObject* busyChild = MakeGameObject("busy", parent->GetTransformPtr());
    for (GameObject* gameObject : {parent, child, busyChild})
        Listener::AddTo(*gameObject);
    parent->GetTransform().SetLocalPositionDeferred(Vector3f(0, 4, 0));
    busyChild->GetTransform().SetLocalScaleDeferred(Vector3f(2, 2, 2));
    s_Received.clear();

    parent->GetTransform().SendTransformChanged(kRotationChanged);

    const std::vector<Received> expected = {
        {"parent", "OnTransformChanged", 0x03}, {"child", "OnTransformChanged", 0x103}, {"busy", "OnTransformChanged", 0x0B}};
    EXPECT_EQ(expected, Changes());
    DestroyObjectImmediate(parent, 0);
}

TEST(TransformMessages, SiblingReorderAndReparentingAnnounceThemselves)
{
    GameObject* parent = MakeGameObject("parent");
    GameObject* first = MakeGameObject("first", parent->GetTransformPtr());
    GameObject* second = MakeGameObject("second", parent->GetTransformPtr());
    Listener::AddTo(*parent);
    Listener::AddTo(*first);
    s_Received.clear();

    first->GetTransform().SetSiblingIndex(-1);
    EXPECT_EQ(&first->GetTransform(), &parent->GetTransform().GetChild(1));
    std::vector<Received> expected = {{"first", "OnTransformChanged", kSiblingOrderChanged},
                                      {"first", "OnTransformParentChanged", 0}};
    EXPECT_EQ(expected, s_Received);

    s_Received.clear();
    EXPECT_TRUE(first->GetTransform().SetParent(parent->GetTransformPtr()));
    EXPECT_TRUE(s_Received.empty());
    EXPECT_FALSE(parent->GetTransform().SetParent(&first->GetTransform()));
    EXPECT_TRUE(s_Received.empty());

    EXPECT_TRUE(first->GetTransform().SetParent(&second->GetTransform(), 0));
    expected = {{"first", "OnTransformChanged", kParentChanged | kTRSChanged},
                {"first", "OnTransformParentChanged", 0},
                {"parent", "OnTransformChildrenChanged", 0}};
    EXPECT_EQ(expected, s_Received);
    DestroyObjectImmediate(parent, 0);
}

TEST(TransformMessages, LayerAndTagChangesNotifyComponents)
{
    GameObject* gameObject = MakeGameObject("layered");
    Listener::AddTo(*gameObject);
    s_Received.clear();
    gameObject->SetLayer(4);
    gameObject->SetTag(3);
    EXPECT_EQ((std::vector<Received>{{"layered", "OnLayersChanged", 0}, {"layered", "OnLayersChanged", 0}}),
              s_Received);
    DestroyObjectImmediate(gameObject, 0);
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    MemoryManagerThreadInitialize();
    ExecuteInitializations();
    InitNativeClassRegistrations();
    RegisterClassCallbacks(Listener::kClassID, &Listener::RegisterClass, &Listener::InitializeClass, nullptr, nullptr);
    InitializeClassRegistry();
    CreateMessageHandler();
    InitializeGameManagerClassIDs();
    RunModuleInitializeCallbacks(GetModuleCallbacks());
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();
    const int result = RUN_ALL_TESTS();
    RunClassCleanupCallbacks();
    RunModuleCleanupCallbacks(GetModuleCallbacks());
    DestroyMessageHandler();
    DestroyDefaultCursorRecord();
    ExecuteCleanup();
    MemoryManagerThreadCleanup();
    return result;
}
