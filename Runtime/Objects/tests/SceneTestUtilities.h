/*
 * Builds what the scene and serialization tests start from: game objects with a transform
 * attached, and a component that records its awake and deactivate calls. MakeGameObject takes each
 * object through produce, reset, name, attach, parent, awake and activate in that order, and
 * MakeTransform returns the transform of the result. A journal belongs to the test and must
 * outlive the calls made to the component.
 */
#pragma once

#include <string>
#include <vector>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"

// Game objects for scene tests: a named game object with a transform (or a
// transform class derived from it), active unless asked otherwise,
// optionally under a parent.
inline GameObject* MakeGameObject(const char* name, Transform* parent = nullptr, bool active = true,
                                  int transformClassID = Transform::kClassID)
{
    GameObject* gameObject = static_cast<GameObject*>(
        ProduceObject(GameObject::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    gameObject->Reset();
    gameObject->SetName(name);
    // Produced by class ID, so a derived class can be asked for at run time.
    Transform* transform =
        static_cast<Transform*>(ProduceObject(transformClassID, 0, kMemBaseObject, kCreationModeRegister));
    transform->Reset();
    gameObject->AttachComponent(*transform);
    // Parenting comes before the awake and the activation, so both already see the final
    // hierarchy.
    if (parent != nullptr)
        transform->SetParent(parent, 0);
    gameObject->AwakeAfterLoad(4);
    if (active)
        gameObject->Activate();
    return gameObject;
}

inline Transform* MakeTransform(const char* name, Transform* parent = nullptr)
{
    return MakeGameObject(name, parent)->GetTransformPtr();
}

// A component that writes what happens to it into a shared journal.
class JournalComponent : public Component
{
public:
    JournalComponent(MemoryLabel label, CreationMode mode) : Component(label, mode) {}

    void AwakeAfterLoad(int awakeMode) override
    {
        // Calls that arrive before the component has a game object aren't recorded.
        if (journal != nullptr && GetGameObjectPtr() != nullptr)
            journal->push_back(std::string("awake ") + GetName() + " " + std::to_string(awakeMode));
    }
    void Deactivate(int deactivateMode) override
    {
        if (journal != nullptr)
            journal->push_back(std::string("deactivate ") + GetName() + " " + std::to_string(deactivateMode));
        // Runs after the entry is written, so whatever the callback causes comes later in the
        // journal.
        if (onDeactivate)
            onDeactivate(*this);
    }

    std::vector<std::string>* journal = nullptr;
    void (*onDeactivate)(JournalComponent&) = nullptr;

    static JournalComponent& AddTo(GameObject& gameObject, std::vector<std::string>* journal)
    {
        JournalComponent* component = static_cast<JournalComponent*>(AllocateInstanceID(
            ProduceObjectOfClass<JournalComponent>(kMemBaseObject, kCreationModeRegister)));
        // Set before attaching, so that an awake caused by the attachment is recorded too.
        component->journal = journal;
        gameObject.AttachComponent(*component);
        return *component;
    }
};
