#pragma once

#include <cstdint>

#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"

// A reference is one instance ID in memory; each transfer kind decides what
// the stream holds for it (TransferPPtrInstanceID).
template <class T> struct SerializeTraits<PPtr<T>>
{
    template <class TransferFunction> static void Transfer(PPtr<T>& data, TransferFunction& transfer)
    {
        int32_t instanceID = data.GetInstanceID();
        transfer.TransferPPtrInstanceID(instanceID);
        data.SetInstanceID(instanceID);
    }
};

template <class T> struct SerializedSizeLowerBound<PPtr<T>>
{
    static constexpr uint64_t value = 12;
};
