#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// dynamic_cast with its answer kept per thread, by the object's vtable word.
//
// A cast from a polymorphic subobject gives a result that depends only on the
// vtable that subobject points at: the vtable names the complete type and the
// subobject's place in it (the offset to the top and those of virtual bases),
// and objects under construction or destruction point at other vtables. So
// the offset a first cast found, or its failure, is what every later cast of
// an object with the same word gives. Casts that cross deep hierarchies or
// fail cost the runtime a walk of the type graph with a name compare per
// step; this costs one load and a compare once the type has been seen.
template <class To, class From> To* CachedDynamicCast(From* object)
{
    static_assert(std::is_polymorphic_v<From>, "a dynamic cast starts from a polymorphic type");
    static_assert(!std::is_const_v<From> && !std::is_const_v<To>, "the cast keeps no qualifiers");
    if (object == nullptr)
        return nullptr;
    const void* vtable;
    std::memcpy(&vtable, static_cast<const void*>(object), sizeof(vtable));

    struct Entry
    {
        const void* vtable;
        std::ptrdiff_t offset;
    };
    constexpr size_t kSlots = 32;
    constexpr std::ptrdiff_t kFails = PTRDIFF_MIN;
    thread_local Entry t_Kept[kSlots] = {};

    const auto word = reinterpret_cast<uintptr_t>(vtable);
    Entry& entry = t_Kept[((word >> 3) ^ (word >> 11)) % kSlots];
    char* const start = reinterpret_cast<char*>(object);
    if (entry.vtable != vtable)
    {
        To* result = dynamic_cast<To*>(object);
        entry.vtable = vtable;
        entry.offset = result == nullptr ? kFails : reinterpret_cast<char*>(result) - start;
        return result;
    }
    return entry.offset == kFails ? nullptr : reinterpret_cast<To*>(start + entry.offset);
}
