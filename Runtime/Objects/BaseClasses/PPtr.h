#pragma once

#include <cstdint>

#include "Runtime/Objects/BaseClasses/Object.h"

// A persistent reference to an object of class T (or derived) by instance ID.
// Dereferencing finds the object in the instance-ID map (safe from any thread)
// and otherwise asks the persistent manager to load it; runtime objects are
// never loaded. The transfer of PPtr fields comes with the serialization layer.
template <class T> class PPtr
{
public:
    PPtr() : m_InstanceID(0) {}
    explicit PPtr(int32_t instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }

    operator T*() const { return static_cast<T*>(DereferenceInstanceID(m_InstanceID)); }
    T* operator->() const { return static_cast<T*>(DereferenceInstanceID(m_InstanceID)); }
    T& operator*() const { return *static_cast<T*>(DereferenceInstanceID(m_InstanceID)); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }

private:
    int32_t m_InstanceID;
};
