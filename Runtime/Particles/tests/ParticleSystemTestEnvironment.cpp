// The particle system tests make components on game objects: the object
// model comes up once for the program. Every game object's transform stands
// in for a script that listens for collision messages.
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Particles/tests/ParticleSystemTestSupport.h"
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"

namespace
{
std::vector<ParticleCollisionMessage> s_CollisionMessages;

void RecordCollisionMessage(Object* receiver, int32_t, MessageData& data)
{
    const Component* transform = static_cast<const Component*>(receiver);
    s_CollisionMessages.push_back(
        {transform->GetGameObjectPtr(), reinterpret_cast<GameObject*>(data.value), data.kind});
}

class ParticleTestEnvironment : public ObjectModelTestEnvironment
{
protected:
    void RegisterTestMessageHandlers() override
    {
        RegisterMessageHandler(Transform::kClassID, kOnParticleCollision, &RecordCollisionMessage,
                               kOnParticleCollision.parameterKind);
    }
};

testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ParticleTestEnvironment);
} // namespace

std::vector<ParticleCollisionMessage>& RecordedParticleCollisionMessages()
{
    return s_CollisionMessages;
}
