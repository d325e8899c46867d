#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"

class Transform;
namespace kinetra
{
struct ValueArray;
}

// Resolution of a clip's generic bindings against an animator's hierarchy,
// and the writing of animated values through the resolved curves.
//
// Main thread only: the cache and its tables are built and used while
// animators bind and write, without locks.

// Value types of a property table entry (the bound curve kinds they give).
enum PropertyValueType : int32_t
{
    kPropertyNone = 0,
    kPropertyFloat = kBindFloat,
    kPropertyBool = kBindBool,
    kPropertyObjectReference = kBindScriptObjectReference,
};

struct PropertyTableEntry
{
    uint32_t hash;
    int32_t offset;
    int32_t type;
    // The referenced engine class of an object reference, else -1.
    int32_t classID;
};

// The animatable fields of one class (or one script class), sorted by
// attribute hash; header and entries are one block.
struct PropertyTable
{
    const void* scriptClass;
    int32_t classID;
    int32_t count;
    // The entries, sorted by hash, follow the header; after them an open
    // table of slotMask + 1 entry indices (-1 empty, at most a quarter of
    // them used), probed onwards from FirstSlot.
    int32_t slotMask;
    // The hash's high bits after a multiplicative mix: the attribute
    // hashes of a class's fields share their low bits often enough to
    // crowd a table indexed by them.
    static uint32_t FirstSlot(uint32_t hash, uint32_t mask) { return ((hash * 0x9E3779B1u) >> 16) & mask; }

    PropertyTableEntry* Entries() { return reinterpret_cast<PropertyTableEntry*>(this + 1); }
    const PropertyTableEntry* Entries() const
    {
        return reinterpret_cast<const PropertyTableEntry*>(this + 1);
    }
    int32_t* Slots() { return reinterpret_cast<int32_t*>(Entries() + count); }
    const int32_t* Slots() const { return reinterpret_cast<const int32_t*>(Entries() + count); }
    // The entry of the hash (the first of the sorted entries that carry
    // it), null when the class has none.
    const PropertyTableEntry* Find(uint32_t hash) const;
};
static_assert(sizeof(PropertyTable) % alignof(PropertyTableEntry) == 0, "entries follow the header");

struct AnimationBindingCache
{
    static constexpr int kCustomBindingCount = 26;
    static constexpr int kClassTableCount = 327;

    IAnimationBinding* customBindings[kCustomBindingCount] = {};
    // By the component's exact class ID; built on first use.
    PropertyTable* classTables[kClassTableCount] = {};
    // One per script class (the managed fields of its behaviours), found by
    // a linear search; dropped whenever global callback list 1 fires.
    dynamic_array<PropertyTable*> scriptTables{kMemAnimation};
    uint32_t isActiveHash = 0;
};

// The process's cache, null outside InitializeAnimationBindingCache /
// CleanupAnimationBindingCache.
AnimationBindingCache* GetAnimationBindingCache();
// Builds the CRC-32 table, creates the cache and subscribes
// ClearScriptPropertyTables to global callback list 1; a second call does
// nothing.
void InitializeAnimationBindingCache();
// Frees every table and the cache and unsubscribes; nothing when none exists.
void CleanupAnimationBindingCache();
// Drops the script property tables (they refer to managed classes); class
// tables stay.
void ClearScriptPropertyTables();

// Stores a custom binding in the slot of its type (0 to 25); another type
// is refused with an error.
void RegisterCustomBinding(int classID, int bindingType, IAnimationBinding* binding);

// Resolves one binding on the transform its path names. The caller hands in
// a bound curve of kind 0 with no target; every failure leaves it so and is
// silent.
bool BindCurve(AnimationBindingCache& cache, const GenericBinding& binding, Transform& target,
               BoundCurve& bound);

float GetBoundFloatValue(const BoundCurve& bound);
// True when the stored value changed (float and boolean fields only).
bool SetBoundFloatValue(const BoundCurve& bound, float value);
int32_t GetBoundPPtrValue(const BoundCurve& bound);
bool SetBoundPPtrValue(const BoundCurve& bound, int32_t instanceID);

// Writes the value array's floats (integers for object references) through
// the bound curves, curve i taking element i; unbound curves are skipped and
// curves past the array's values are left alone. A changed RectTransform
// gets its position change flag; every run of changes on one object is
// announced by one AwakeAfterLoad with mode 16.
void ApplyFloatValues(const BoundCurve* curves, size_t count, const kinetra::ValueArray& values);
void ApplyPPtrValues(const BoundCurve* curves, size_t count, const kinetra::ValueArray& values);

// Continues a path hash with one name: a running register of all ones (the
// empty path) takes the name alone, any other takes "/" first. The stored
// path ID is the final register inverted.
uint32_t AppendPathHash(uint32_t running, const char* name);
// The same for attribute paths, joined with ".".
uint32_t AppendAttributeHash(uint32_t running, const char* name);
// The stored ID of a whole "."-joined attribute path.
uint32_t ComputeAttributeHash(const char* path);
