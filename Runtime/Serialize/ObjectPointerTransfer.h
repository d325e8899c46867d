#pragma once

#include <cstdint>
#include <type_traits>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/Transfer/SerializeTypeName.h"
#include "Runtime/Serialize/TransferFlags.h"

// A field that holds a resolved object pointer (the links between game
// objects, components and transforms) has the stream form of a reference:
// written as the object's instance ID, read back and resolved at once. A
// stored reference to an object of another class reads as null, so a broken
// file cannot make a link point at an object of the wrong kind; the classes'
// load-time repairs then deal with the missing link.
// The object of a reference read with the given transfer flags: file-relative
// reads resolve through the loading thread's lookup when flag 0x800000 says
// they run there; other reads dereference.
template <class T> T* ResolveReadObjectPointer(int32_t instanceID, uint32_t transferFlags)
{
    if (instanceID == 0)
        return nullptr;
    const bool threaded = (transferFlags & kTransferFileRelativeReferences) != 0 &&
                          (transferFlags & kTransferThreadedReferenceLoad) != 0;
    Object* object = ResolveReadInstanceID(instanceID, threaded);
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), T::kClassID))
        return nullptr;
    return static_cast<T*>(object);
}

template <class T> struct SerializeTraits<T*, std::enable_if_t<std::is_base_of_v<Object, T>>>
{
    template <class TransferFunction> static void Transfer(T*& data, TransferFunction& transfer)
    {
        int32_t instanceID = data != nullptr ? data->GetInstanceID() : 0;
        transfer.TransferPPtrInstanceID(instanceID);
        if constexpr (TransferFunction::kIsReading)
            data = ResolveReadObjectPointer<T>(instanceID, transfer.GetFlags());
        else if constexpr (std::is_same_v<TransferFunction, PPtrRemap>)
        {
            if (transfer.IsWriteBack())
                data = ResolveReadObjectPointer<T>(instanceID, 0);
        }
    }
};

template <class T> struct SerializedSizeLowerBound<T*, std::enable_if_t<std::is_base_of_v<Object, T>>>
{
    static constexpr uint64_t value = 12;
};

// "PPtr<Class>", the class named by its GetTypeString().
template <class T> struct SerializeTypeName<T*, std::enable_if_t<std::is_base_of_v<Object, T>>>
{
    static const char* Get() { return GetSerializeTypeName<PPtr<T>>(); }
};
