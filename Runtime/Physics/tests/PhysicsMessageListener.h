#pragma once

// Test components of the physics tests, registered before the message tables
// are built: a listener that records the contact, trigger, joint-break and
// transform messages its game object gets and claims whatever supported-message
// bits a test gives it, and a joint whose constraint force a test sets.
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Objects/BaseClasses/Component.h"
#include "Runtime/Physics/Collision.h"

class Collider;
class Mesh;
class Transform;
class GameObject;

namespace physics_test
{
struct ReceivedMessage
{
    std::string receiver;
    std::string message;
    // Trigger messages: the collider argument.
    Collider* collider = nullptr;
    // Collision messages: a copy of the record as delivered.
    Collision collision;
    // "OnJointBreak": the force; "OnTransformChanged": the change bits.
    float value = 0.0f;
};

class MessageListener : public Component
{
public:
    static constexpr int kClassID = 326;
    MessageListener(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
    int GetSupportedMessages() override { return m_SupportedBits; }
    static void RegisterClass();
    static void InitializeClass();

    static MessageListener& AddTo(GameObject& gameObject, int supportedBits = 0);
    // Bits 0 "OnCollisionStay", 1 "OnCollisionEnter"/"OnCollisionExit", 9 "OnTriggerStay".
    void SetSupportedBits(int bits);

    static std::vector<ReceivedMessage>& Received();
    // Messages of that name (to that receiver, when one is named).
    static int Count(const char* message, const char* receiver = nullptr);
    static std::vector<ReceivedMessage> Of(const char* message);
    // Runs inside every delivery (for scripts that act while messages arrive).
    static std::function<void(const ReceivedMessage&)>& Hook();

private:
    int m_SupportedBits = 0;
};

class TestJoint : public Joint
{
public:
    static constexpr int kClassID = 325;
    TestJoint(MemoryLabel label, CreationMode mode) : Joint(label, mode) {}
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    // The set force, or the kit constraint's once the joint has one.
    void GetConstraintForce(Vector3f& linearForce, Vector3f& angularForce) const override
    {
        if (GetConstraint() != nullptr)
        {
            Joint::GetConstraintForce(linearForce, angularForce);
            return;
        }
        linearForce = force;
        angularForce = Vector3f(0.0f, 0.0f, 0.0f);
    }
    Vector3f force = Vector3f(0.0f, 0.0f, 0.0f);
};

// Stands in for the skinned mesh renderer (class 137, which lives above
// physics and is not in the class list) for the cloth tests, which install
// renderer hooks reading these fields.
class TestSkinnedRenderer : public Component
{
public:
    static constexpr int kClassID = 137;
    TestSkinnedRenderer(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    Mesh* mesh = nullptr;
    Transform* root = nullptr;
    void* cloth = nullptr;
};

// Registers the test classes' callbacks; the environment calls it before the
// class registry starts.
void RegisterPhysicsTestClasses();
} // namespace physics_test
