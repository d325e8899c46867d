/*
 * Sets up an object model with 2D physics for tests and supplies the components they observe it
 * with. The module and the test classes are registered before the object model starts. After that,
 * each test's fixture puts its own settings and clock into the manager table and restores the
 * earlier ones when it ends. Bodies and joints create their Box2D counterparts when they join the
 * manager and take them down when they leave. Messages sent during a step reach one handler, which
 * appends them to a static log shared by all recorders until the fixture clears it.
 */
#include "Runtime/Physics/Physics2D/tests/Physics2DTestSupport.h"

#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Physics/Physics2D/Box2DGuard.h"
#include "Runtime/Physics/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"

namespace
{
// The program has no module list (it builds above every module):
// the module registers itself, as that list does, before the object model
// starts up.
const bool s_ModuleInstalled = (SetModuleRegistrations(&RegisterPhysics2DModule), true);

// The test-only classes join the class list before the object model starts.
class TestClassEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // The ID is that of Body2D but the registered class is the test one, so adding a component
        // with Body2D's ID creates a TestBody2D. The joint below works the same way.
        RegisterClassCallbacks(Body2D::kClassID, &TestBody2D::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(JointComponent2D::kClassID, &TestJoint2D::RegisterClass, nullptr, nullptr,
                               nullptr);
        // The only class here with an initialise callback, because its message handlers have to be
        // registered too.
        RegisterClassCallbacks(ContactRecorder2D::kClassID, &ContactRecorder2D::RegisterClass,
                               &ContactRecorder2D::InitializeClass, nullptr, nullptr);
        RegisterClassCallbacks(TestEffector2D::kClassID, &TestEffector2D::RegisterClass, nullptr, nullptr,
                               nullptr);
    }
};
// GoogleTest owns these environments and sets them up in the order they were added. Swapping the
// two lines would start the object model before the test classes are listed.
testing::Environment* const s_TestClasses = testing::AddGlobalTestEnvironment(new TestClassEnvironment);
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);

// The kind tells what data.value points to: a collision record or a collider. With another kind
// the entry keeps a null collider and an empty record.
void RecordMessage(Object* receiver, int32_t messageID, MessageData& data)
{
    Received2D received;
    received.message = GetMessageHandler()->MessageIDToName(messageID);
    GameObject* gameObject = static_cast<Component*>(receiver)->GetGameObjectPtr();
    received.receiver = gameObject != nullptr ? gameObject->GetName() : "";
    received.other = nullptr;
    received.view = Collision2DView{};
    received.record = Collision2DRecord{};
    if (data.kind == kMessageParameterCollision2D)
    {
        // The entry takes its own copy of the record instead of keeping the pointer from the
        // message.
        received.record = *reinterpret_cast<const Collision2DRecord*>(data.value);
        received.view = ViewCollision2D(received.record);
    }
    else if (data.kind == Collider2D::kClassID)
    {
        received.other = reinterpret_cast<Collider2D*>(data.value);
    }
    // Logged before the callback runs, so the callback finds this message at the end of the log.
    // The callback is optional, and calling an empty std::function would throw.
    ContactRecorder2D::Log().push_back(received);
    if (ContactRecorder2D::OnMessage())
        ContactRecorder2D::OnMessage()(received);
}

// Before a body's library body goes, the shapes and joints on it are taken
// down by their components, so that none keeps a pointer into it.
void ReleaseFromBody(GameObject& gameObject)
{
    // Colliders are matched through the class hierarchy, but joints by exact ID. This program
    // registers that ID for TestJoint2D, which is what makes the cast below valid.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        const int classID = gameObject.GetComponentClassIDAtIndex(i);
        if (IsDerivedFrom(classID, Collider2D::kClassID))
            static_cast<Collider2D&>(component).DestroyShapes(false);
        else if (classID == JointComponent2D::kClassID)
            static_cast<TestJoint2D&>(component).DestroyJoint(true);
    }
}

Physics2DSettings& ProduceSettings()
{
    Physics2DSettings* settings = static_cast<Physics2DSettings*>(
        ProduceObject(Physics2DSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    // The constructor copies the gravity from these settings into the world, so they need their
    // defaults by then.
    settings->Reset();
    return *settings;
}
} // namespace

// The initialiser list saves both manager slots before the body overwrites them; the destructor
// puts the saved pointers back.
Physics2DTest::Physics2DTest()
    : settings(ProduceSettings()), m_PreviousSettings(GetGameManagerTable().managers[kPhysics2DSettingsSlot]),
      m_PreviousTime(GetGameManagerTable().managers[kTimeManagerSlot]),
      m_Time(AllocateInstanceID(ProduceObjectOfClass<TimeManager>(kMemBaseObject, kCreationModeRegister)))
{
    m_Time->Reset();
    // Every test starts under the settings' gravity, whatever an earlier
    // one left in the world.
    if (b2World* world = Physics2DWorld::GetWorld())
    {
        m_PreviousGravity = world->GetGravity();
        world->SetGravity(b2Vec2(settings.GetGravity().x, settings.GetGravity().y));
    }
    GetGameManagerTable().managers[kPhysics2DSettingsSlot] = &settings;
    GetGameManagerTable().managers[kTimeManagerSlot] = static_cast<GameManager*>(m_Time);
}

Physics2DTest::~Physics2DTest()
{
    // Children (made later) go before their parents, which take them along.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        DestroyObjectImmediate(*it, 0);
    // Assets go after the game objects, so a material is still there while the colliders that may
    // use it are taken down.
    for (Object* asset : m_Assets)
        DestroyObjectImmediate(asset, 0);
    // The slots are restored before the settings and the clock are destroyed, so the table does
    // not point at a dead object.
    GetGameManagerTable().managers[kPhysics2DSettingsSlot] = m_PreviousSettings;
    GetGameManagerTable().managers[kTimeManagerSlot] = m_PreviousTime;
    // The defaults go back into the solver tuning the colliders read.
    settings.Reset();
    DestroyObjectImmediate(&settings, 0);
    // Log and callback are static and outlive the test; a callback left here could run in the next
    // test with references to locals that are gone.
    ContactRecorder2D::Log().clear();
    ContactRecorder2D::OnMessage() = nullptr;
    if (b2World* world = Physics2DWorld::GetWorld())
        world->SetGravity(m_PreviousGravity);
    DestroyObjectImmediate(m_Time, 0);
}

GameObject& Physics2DTest::MakeObject(bool active)
{
    GameObject& object = CreateGameObject("collider", "Transform", nullptr);
    // Listing the object hands it to the destructor, which destroys the list from the back.
    m_Objects.push_back(&object);
    if (!active)
        object.SetActive(false);
    return object;
}

GameObject& Physics2DTest::MakeNamed(const char* name)
{
    GameObject& object = CreateGameObject(name, "Transform", nullptr);
    m_Objects.push_back(&object);
    return object;
}

void Physics2DTest::Step()
{
    TimeManager& time = *static_cast<TimeManager*>(m_Time);
    // Set again on each step, so the step length does not depend on what a test did to the clock.
    time.SetFixedDeltaTime(0.02f);
    GetIPhysics2D()->FixedUpdate();
}

// Has no effect until the library body exists, and the type is not remembered: a body made later
// starts as dynamic.
void TestBody2D::SetBodyType(b2BodyType type)
{
    if (m_Body != nullptr)
        m_Body->SetType(type);
}

void TestBody2D::RegisterClass()
{
    // The base class must be known first, as the next call names it as the parent.
    RegisterBaseClassIfNeeded(Behaviour::kClassID);
    RegisterObjectClass(kClassID, Behaviour::kClassID, "Body2D", sizeof(TestBody2D),
                        &ProduceObjectOfClass<TestBody2D>, false);
}

void TestBody2D::AddToManager()
{
    b2World* world = Physics2DWorld::GetWorld();
    // A second call keeps the existing body, and without a world the component stays without one.
    if (m_Body != nullptr || world == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    GetGameObject().GetTransform().GetPositionAndRotation(position, rotation);
    b2BodyDef definition;
    definition.type = b2_dynamicBody;
    definition.position.Set(position.x, position.y);
    // For a turn about z the quaternion holds z = sin(a/2) and w = cos(a/2), so twice the
    // arctangent gives the angle. At 90 degrees both are about 0.7071, atan2 gives pi/4, and the
    // result is pi/2.
    definition.angle = 2.0f * std::atan2(rotation.z, rotation.w);
    // Converted to Body2D* before it becomes an integer, because code reading it back must cast to
    // exactly the pointer type that was stored.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<Body2D*>(this));
    m_Body = Box2DGuard::CreateBody(*world, definition);
    Physics2DWorld::GetManager()->AddBody(*this, 0);
}

void TestBody2D::RemoveFromManager()
{
    if (m_Body == nullptr)
        return;
    // Must come before DestroyBody, which frees the fixtures and joints still attached and would
    // leave the components with dangling pointers.
    ReleaseFromBody(GetGameObject());
    ApplyConstraints(true);
    if (b2World* world = Physics2DWorld::GetWorld())
        Box2DGuard::DestroyBody(*world, m_Body);
    m_Body = nullptr;
    if (Physics2DManager* manager = Physics2DWorld::GetManager())
        manager->RemoveBody(*this);
}

void TestJoint2D::RegisterClass()
{
    RegisterBaseClassIfNeeded(Behaviour::kClassID);
    RegisterObjectClass(kClassID, Behaviour::kClassID, "Joint2D", sizeof(TestJoint2D),
                        &ProduceObjectOfClass<TestJoint2D>, false);
}

void TestJoint2D::CreateJoint()
{
    Body2D* body = static_cast<Body2D*>(GetGameObject().FindComponentByExactClassID(Body2D::kClassID));
    b2World* world = Physics2DWorld::GetWorld();
    // The joint needs a live library body on the same game object. If the body has not joined yet,
    // nothing is created and the count stays as it was; a later call can still succeed.
    if (m_Joint != nullptr || body == nullptr || body->GetBody() == nullptr || world == nullptr)
        return;
    b2RevoluteJointDef definition;
    // The ground is the first body and this one the second, so the motor speed is that of this
    // body relative to the ground. The anchor is the body's current position, which makes it turn
    // about its own origin.
    definition.Initialize(Physics2DWorld::GetGroundBody(), body->GetBody(), body->GetBody()->GetPosition());
    definition.enableMotor = true;
    definition.motorSpeed = motorSpeed;
    definition.maxMotorTorque = maximumTorque;
    definition.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<JointComponent2D*>(this));
    m_Joint = world->CreateJoint(&definition);
    // Counts joints really built, not calls, so a test can tell a rebuilt joint from an early
    // return.
    ++created;
}

void TestJoint2D::AddToManager()
{
    // The component is listed below even when this creates no joint.
    CreateJoint();
    Physics2DWorld::GetManager()->AddJoint(*this);
}

void TestJoint2D::RemoveFromManager()
{
    DestroyJoint(true);
    GetListNode().RemoveFromList();
}

void TestEffector2D::RegisterClass()
{
    RegisterBaseClassIfNeeded(Behaviour::kClassID);
    RegisterObjectClass(kClassID, Behaviour::kClassID, "ColliderEffector2D", sizeof(TestEffector2D),
                        &ProduceObjectOfClass<TestEffector2D>, false);
}

bool TestEffector2D::OnContactBegin(const EffectorContact2D& contact)
{
    // Counted whatever the answer is, so contacts answered with false show up as well.
    ++begun;
    lastCollider = contact.collider;
    lastOther = contact.otherCollider;
    return keepContacts;
}

void ContactRecorder2D::RegisterClass()
{
    RegisterBaseClassIfNeeded(Behaviour::kClassID);
    RegisterObjectClass(kClassID, Behaviour::kClassID, "ContactRecorder2D", sizeof(ContactRecorder2D),
                        &ProduceObjectOfClass<ContactRecorder2D>, false);
}

void ContactRecorder2D::InitializeClass()
{
    // All seven messages share one handler. Each is registered with its own parameter kind, which
    // RecordMessage needs to tell a collision record from a collider.
    for (const MessageIdentifier* message :
         {&kOnCollisionEnter2D, &kOnCollisionStay2D, &kOnCollisionExit2D, &kOnTriggerEnter2D,
          &kOnTriggerStay2D, &kOnTriggerExit2D, &kOnJointBreak2D})
        RegisterMessageHandler(kClassID, *message, &RecordMessage, message->parameterKind);
}

std::vector<Received2D>& ContactRecorder2D::Log()
{
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised.
    static std::vector<Received2D> log;
    return log;
}

std::function<void(const Received2D&)>& ContactRecorder2D::OnMessage()
{
    static std::function<void(const Received2D&)> action;
    return action;
}

std::vector<std::string> ContactRecorder2D::Lines(const std::string& message)
{
    std::vector<std::string> lines;
    for (const Received2D& received : Log())
    {
        // Names must match in full, and the order of arrival is kept. With A to x, B to y and A to
        // z in the log, asking for A gives "A x" and "A z". A receiver without a game object
        // leaves nothing after the space.
        if (message.empty() || received.message == message)
            lines.push_back(received.message + " " + received.receiver);
    }
    return lines;
}
