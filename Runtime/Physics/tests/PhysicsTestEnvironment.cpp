/*
 * Brings up the object model with the physics test components and keeps a log of the messages they
 * get. The environment hands each class's callbacks to the class registry, whose start-up
 * registers the classes and connects the listener's messages to Record. Record turns each delivery
 * into a ReceivedMessage, appends it to one shared list and then runs the hook, if there is one.
 * Count and Of search that list by message name. List and hook live as long as the program, so a
 * test starts clean only if they were reset before it.
 */
#include <cstring>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Physics/Colliders/CapsuleCollider.h"
#include "Runtime/Physics/Colliders/Collider.h"
#include "Runtime/Physics/tests/PhysicsMessageListener.h"
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"

// The object model is up for the whole test program, with the test
// components; the physics class's start-up callback brings the kit up with it.
namespace physics_test
{
namespace
{
void Record(Object* receiver, int32_t messageID, MessageData& data)
{
    ReceivedMessage received;
    // A listener that is not attached to a game object is logged with an empty name.
    received.receiver = static_cast<Component*>(receiver)->GetGameObjectPtr() != nullptr
                            ? static_cast<Component*>(receiver)->GetGameObject().GetName()
                            : "";
    received.message = GetMessageHandler()->MessageIDToName(messageID);
    // data.kind decides how the integer in data.value is read: as a collider pointer, a collision
    // record pointer, the bits of a float, or a plain number.
    if (data.kind == Collider::kClassID)
        received.collider = reinterpret_cast<Collider*>(data.value);
    else if (data.kind == kMessageParameterCollision)
        received.collision = *reinterpret_cast<const Collision*>(data.value);
    else if (data.kind == kMessageParameterFloat)
    {
        // The float travels as its bit pattern, so the bits are copied and not converted. 1.0f
        // arrives as 1065353216, which a cast would turn into that large number.
        const int32_t bits = static_cast<int32_t>(data.value);
        std::memcpy(&received.value, &bits, sizeof(bits));
    }
    else
        received.value = static_cast<float>(data.value);
    // The entry is stored before the hook runs, so the hook finds it in Received(). The hook gets
    // the local copy, which stays valid even if it clears or extends the list.
    MessageListener::Received().push_back(received);
    if (MessageListener::Hook())
        MessageListener::Hook()(received);
}

class PhysicsTestEnvironment : public ObjectModelTestEnvironment
{
protected:
    void RegisterTestClasses() override { RegisterPhysicsTestClasses(); }
};

// This runs during static initialisation, before any test starts. GoogleTest takes ownership of
// the environment, so it is not deleted here.
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new PhysicsTestEnvironment);
} // namespace

void MessageListener::RegisterClass()
{
    RegisterObjectClass(kClassID, Component::kClassID, "MessageListener", sizeof(MessageListener),
                        &ProduceObjectOfClass<MessageListener>, false);
}

void MessageListener::InitializeClass()
{
    // All nine messages share one handler, which tells them apart by the message ID it is given.
    for (const MessageIdentifier* message :
         {&kOnTriggerEnter, &kOnTriggerExit, &kOnTriggerStay, &kOnCollisionEnter, &kOnCollisionExit,
          &kOnCollisionStay, &kOnJointBreak, &kOnTransformChanged, &kOnControllerColliderHit})
        RegisterMessageHandler(kClassID, *message, &Record, message->parameterKind);
}

void TestJoint::RegisterClass()
{
    RegisterObjectClass(kClassID, Component::kClassID, "TestJoint", sizeof(TestJoint),
                        &ProduceObjectOfClass<TestJoint>, false);
}

void TestSkinnedRenderer::RegisterClass()
{
    RegisterObjectClass(kClassID, Component::kClassID, "TestSkinnedRenderer", sizeof(TestSkinnedRenderer),
                        &ProduceObjectOfClass<TestSkinnedRenderer>, false);
}

void RegisterPhysicsTestClasses()
{
    RegisterClassCallbacks(TestSkinnedRenderer::kClassID, &TestSkinnedRenderer::RegisterClass, nullptr,
                           nullptr, nullptr);
    RegisterClassCallbacks(MessageListener::kClassID, &MessageListener::RegisterClass,
                           &MessageListener::InitializeClass, nullptr, nullptr);
    RegisterClassCallbacks(TestJoint::kClassID, &TestJoint::RegisterClass, nullptr, nullptr, nullptr);
    // Not in the engine's class list: the support tests provide capsules.
    RegisterClassCallbacks(CapsuleCollider::kClassID, &CapsuleCollider::RegisterClass, nullptr, nullptr,
                           nullptr);
}

MessageListener& MessageListener::AddTo(GameObject& gameObject, int supportedBits)
{
    MessageListener* listener =
        static_cast<MessageListener*>(ProduceObject(kClassID, 0, kMemBaseObject, kCreationModeRegister));
    // The bits are set before the attach, so the game object never meets the listener with the
    // default 0.
    listener->m_SupportedBits = supportedBits;
    gameObject.AttachComponent(*listener);
    return *listener;
}

void MessageListener::SetSupportedBits(int bits)
{
    // The new bits must be in place before the game object gathers them again through
    // GetSupportedMessages(). Without a game object they are just stored.
    m_SupportedBits = bits;
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->UpdateSupportedMessages();
}

std::vector<ReceivedMessage>& MessageListener::Received()
{
    // A function-local static is built on first use, so the list exists however early it is asked
    // for.
    static std::vector<ReceivedMessage> s_Received;
    return s_Received;
}

std::function<void(const ReceivedMessage&)>& MessageListener::Hook()
{
    static std::function<void(const ReceivedMessage&)> s_Hook;
    return s_Hook;
}

int MessageListener::Count(const char* message, const char* receiver)
{
    int count = 0;
    for (const ReceivedMessage& received : Received())
    {
        if (received.message == message && (receiver == nullptr || received.receiver == receiver))
            ++count;
    }
    return count;
}

std::vector<ReceivedMessage> MessageListener::Of(const char* message)
{
    std::vector<ReceivedMessage> found;
    for (const ReceivedMessage& received : Received())
    {
        if (received.message == message)
            found.push_back(received);
    }
    // The entries are copies, so the result outlives a later clear of the log.
    return found;
}
} // namespace physics_test
