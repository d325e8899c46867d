#pragma once

#include <cstdint>

#include "Runtime/Objects/BaseClasses/EditorExtension.h"

class GameObject;
class GenericSlowGarbageCollector;
struct MessageData;
struct MessageIdentifier;

// An object that belongs to at most one game object. Main thread only.
class Component : public EditorExtension
{
public:
    static constexpr int kClassID = 2;

    Component(MemoryLabel label, CreationMode mode);
    ~Component() override;

    // Re-attaches a component that points at a game object which does not list it.
    void CheckConsistency() override;
    // The game object's name, or the class name without a game object.
    const char* GetName() const override;
    void SetName(const char* name) override;
    int GetClassID() const override { return kClassID; }
    static const char* GetTypeString() { return "Component"; }

    // "m_GameObject", left out when the transfer flags have 0x4000 (cloning).
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    // The unused-asset collection's walk: marks the game object (0 without one).
    void CollectReferences(GenericSlowGarbageCollector& collector) const;

    virtual int GetSupportedMessages() { return 0; }
    virtual void SetSupportedMessages(int /*messageMask*/) {}
    virtual void WillDestroyComponent() {}
    virtual void Deactivate(int /*deactivateMode*/) {}

    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    // True when the component has a game object that is active in hierarchy.
    bool IsActive() const;

    // Delivers a built-in message to every component of the game object.
    void DispatchMessage(const MessageIdentifier& message, MessageData& data);
    void DispatchMessage(const MessageIdentifier& message);

    static void RegisterClass();

private:
    friend class GameObject;
    GameObject* m_GameObject;
};

// The object as a component when its class derives from Component, else null.
Component* DynamicCastToComponent(Object* object);
