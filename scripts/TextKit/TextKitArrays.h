#pragma once

// The kit's array growth rule and its search of engine objects by instance ID.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/List.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Object.h"

#include <algorithm>
#include <cstdint>

namespace text_kit
{
struct TextKitArrays
{
    // The length an array grows to for a need of n elements: the next power
    // of two up to 1024, beyond that n + 256.
    static int32_t GrownLength(int32_t needed)
    {
        return needed > 1024 ? needed + 256 : OrvexEngine::Mathf::NextPowerOfTwo(needed);
    }

    // Replaces the array by a copy of the grown length, its elements kept (a
    // null array grows from nothing).
    template <class E> static void GrowArray(zembla::Ref<zembla::Array<E>>& array, int32_t needed)
    {
        zembla::Ref<zembla::Array<E>> grown = zembla::Array<E>::New(GrownLength(needed));
        const int32_t kept = array == nullptr ? 0 : std::min(array->Length(), grown->Length());
        for (int32_t i = 0; i < kept; ++i)
            (*grown)[i] = (*array)[i];
        array = grown;
    }

    // The index of the first element with the object's instance ID; -1 for
    // an empty list, a null object or none.
    template <class T>
    static int32_t IndexOfInstance(zembla::Ref<zembla::List<zembla::Ref<T>>> list, zembla::Ref<T> object)
    {
        if (list == nullptr || object == nullptr)
            return -1;
        const int32_t id = object->GetInstanceID();
        for (int32_t i = 0; i < list->get_Count(); ++i)
        {
            zembla::Ref<T> item = list->get_Item(i);
            if (item != nullptr && item->GetInstanceID() == id)
                return i;
        }
        return -1;
    }
};
} // namespace text_kit
