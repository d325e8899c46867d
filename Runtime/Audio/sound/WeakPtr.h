#pragma once

#include "Runtime/Foundation/Utilities/ThreadSharedObject.h"

// The shared record behind weak references to a T: a counted record whose
// target the T clears when it goes away, so every holder then sees null.
template <class T> class WeakPtr
{
public:
    class SharedData : public WeakPtrSharedData
    {
    public:
        SharedData(MemoryLabel label, T* target) : WeakPtrSharedData(label), m_Target(target) {}
        ~SharedData() override = default;
        virtual T* Get() const { return m_Target; }
        void Clear() { m_Target = nullptr; }

    private:
        T* m_Target;
    };
};
