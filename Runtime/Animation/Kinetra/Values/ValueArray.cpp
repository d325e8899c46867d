/*
 * Builds, copies, maps and frees the typed value storage of the animation code, with the masks and
 * weights laid out in the same shape. A constant lists entries, each giving a type and an index
 * into that type's array; CountValues turns the list into one count per type, and the create
 * functions allocate from those counts. An object is a header plus separately allocated slots, so
 * it must be destroyed through the allocator that made it. Creation returns null when an
 * allocation fails, after freeing what was already made. Copies stop at the smaller shape, and the
 * map-driven ones use both constants to locate a value.
 */
#include "Runtime/Animation/Kinetra/Values/ValueArray.h"

#include <cstring>
#include <new>

#include "Runtime/Foundation/Logging/LogAssert.h"

namespace kinetra
{
namespace
{
// A new position starts at zero, a rotation at the identity and a scale at one, so an array not
// yet written describes an unchanged transform.
const float4 kZero4 = {0, 0, 0, 0};
const float4 kIdentityQuat = {0, 0, 0, 1};
const float4 kOne4 = {1, 1, 1, 1};

template <class T> T* AllocateSlot(memory::Allocator& allocator, uint32_t count, size_t alignment)
{
    return memory::AllocateArray<T>(allocator, count, alignment);
}

// The offset pointer itself is left unchanged, so the slot must not be read afterwards. The
// callers go on to free the header that holds it.
template <class T> void FreeSlot(memory::Allocator& allocator, OffsetPtr<T>& slot)
{
    if (!slot.IsNull())
        allocator.Deallocate(slot.Get());
}

// Sets a slot to count fresh elements of a value; false when storage failed.
template <class T>
bool InitSlot(memory::Allocator& allocator, OffsetPtr<T>& slot, uint32_t& slotCount, uint32_t count,
              size_t alignment, const T& value)
{
    // Count and pointer are emptied first, so after a zero count or a failed allocation the slot
    // reads as empty and a later destroy finds nothing to free in it.
    slotCount = 0;
    slot.Set(nullptr);
    if (count == 0)
        return true;
    T* storage = AllocateSlot<T>(allocator, count, alignment);
    if (storage == nullptr)
        return false;
    // The storage is raw memory, so each element is copy-constructed in place rather than
    // assigned.
    for (uint32_t i = 0; i < count; ++i)
        new (storage + i) T(value);
    slot.Set(storage);
    slotCount = count;
    return true;
}

// Serves value arrays, masks and weights alike, because all three name their slots the same way.
// It also takes an object whose creation failed halfway: slots not reached yet must still be null
// from construction, and FreeSlot passes over them. No element destructors run, so an element type
// must not need one.
template <class Slots> void DestroySlots(Slots* slots, memory::Allocator& allocator)
{
    if (slots == nullptr)
        return;
    FreeSlot(allocator, slots->m_BoolValues);
    FreeSlot(allocator, slots->m_IntValues);
    FreeSlot(allocator, slots->m_FloatValues);
    FreeSlot(allocator, slots->m_PositionValues);
    FreeSlot(allocator, slots->m_QuaternionValues);
    FreeSlot(allocator, slots->m_ScaleValues);
    // The header goes last because the slot pointers read above live inside it. It was built with
    // placement new, so its destructor is called by hand before the memory is returned.
    slots->~Slots();
    allocator.Deallocate(slots);
}

// Makes a mask or weight object with every entry set to the given value. Element decides both the
// slot type and the alignment, so uint8_t slots are aligned to 1 and float slots to 4.
template <class Slots, class Element>
Slots* CreateSlots(const ValueCounts& counts, memory::Allocator& allocator, Element value)
{
    void* header = allocator.Allocate(sizeof(Slots), 8);
    if (header == nullptr)
        return nullptr;
    Slots* slots = new (header) Slots();
    const size_t alignment = alignof(Element);
    // The chain stops at the first slot that fails. Booleans are left out, so m_BoolCount stays 0
    // even when counts.boolCount is not.
    bool ok =
        InitSlot(allocator, slots->m_IntValues, slots->m_IntCount, counts.intCount, alignment, value) &&
        InitSlot(allocator, slots->m_FloatValues, slots->m_FloatCount, counts.floatCount, alignment, value) &&
        InitSlot(allocator, slots->m_PositionValues, slots->m_PositionCount, counts.positionCount, alignment,
                 value) &&
        InitSlot(allocator, slots->m_QuaternionValues, slots->m_QuaternionCount, counts.quaternionCount,
                 alignment, value) &&
        InitSlot(allocator, slots->m_ScaleValues, slots->m_ScaleCount, counts.scaleCount, alignment, value);
    // Slots that did succeed are freed together with the header, so the caller has nothing to
    // clean up when it gets null.
    if (!ok)
    {
        DestroySlots(slots, allocator);
        return nullptr;
    }
    return slots;
}

// Leaves out the boolean slot, which CreateSlots does not fill. An empty slot is passed as a null
// pointer with count 0, so the function must not touch the pointer when the count is 0.
template <class Slots, class Function> void ForEachSlot(Slots& slots, Function function)
{
    function(slots.m_IntValues.Get(), slots.m_IntCount);
    function(slots.m_FloatValues.Get(), slots.m_FloatCount);
    function(slots.m_PositionValues.Get(), slots.m_PositionCount);
    function(slots.m_QuaternionValues.Get(), slots.m_QuaternionCount);
    function(slots.m_ScaleValues.Get(), slots.m_ScaleCount);
}

// Elements of the destination past the end of the source keep their old values: copying 3 elements
// into an array of 5 leaves the last two alone.
template <class T>
void CopyElements(const T* source, uint32_t sourceCount, T* destination, uint32_t destinationCount)
{
    const uint32_t count = sourceCount < destinationCount ? sourceCount : destinationCount;
    // Empty slots hold null pointers, which memcpy must not be given even for zero bytes.
    if (count != 0)
        std::memcpy(destination, source, count * sizeof(T));
}

// The caller passes a count that both source and destination can hold; the mask may be shorter,
// and values past its end count as masked out.
template <class T>
void CopyMasked(const T* source, T* destination, uint32_t count, const uint8_t* mask, uint32_t maskCount)
{
    for (uint32_t i = 0; i < count && i < maskCount; ++i)
        if (mask[i])
            destination[i] = source[i];
}

// Copies one value between the typed arrays of two value arrays.
void CopyOneValue(uint32_t type, const ValueArray& source, uint32_t sourceIndex, ValueArray& target,
                  uint32_t targetIndex)
{
    // Both indices are checked against the arrays actually passed in, as these may be smaller than
    // the constants that supplied the indices. An index out of range on either side leaves the
    // target unchanged.
    switch (type)
    {
    case kFloatType:
        if (sourceIndex < source.m_FloatCount && targetIndex < target.m_FloatCount)
            target.m_FloatValues[targetIndex] = source.m_FloatValues[sourceIndex];
        break;
    case kIntType:
        if (sourceIndex < source.m_IntCount && targetIndex < target.m_IntCount)
            target.m_IntValues[targetIndex] = source.m_IntValues[sourceIndex];
        break;
    // Triggers are stored in the boolean array, next to the plain booleans, and share its index
    // range.
    case kBoolType:
    case kTriggerType:
        if (sourceIndex < source.m_BoolCount && targetIndex < target.m_BoolCount)
            target.m_BoolValues[targetIndex] = source.m_BoolValues[sourceIndex];
        break;
    case kPositionType:
        if (sourceIndex < source.m_PositionCount && targetIndex < target.m_PositionCount)
            target.m_PositionValues[targetIndex] = source.m_PositionValues[sourceIndex];
        break;
    case kQuaternionType:
        if (sourceIndex < source.m_QuaternionCount && targetIndex < target.m_QuaternionCount)
            target.m_QuaternionValues[targetIndex] = source.m_QuaternionValues[sourceIndex];
        break;
    case kScaleType:
        if (sourceIndex < source.m_ScaleCount && targetIndex < target.m_ScaleCount)
            target.m_ScaleValues[targetIndex] = source.m_ScaleValues[sourceIndex];
        break;
    // Entries without a typed array, such as those of kNoValueType, have nothing to copy.
    default:
        break;
    }
}
} // namespace

// Gives the array sizes a constant needs. It counts entries and does not look at m_Index, so the
// result fits the indices only if IsValueArrayConstantConsistent holds. Three floats, a bool and a
// trigger give floatCount 3 and boolCount 2.
ValueCounts CountValues(const ValueArrayConstant& constant)
{
    ValueCounts counts;
    const ValueConstant* entries = constant.m_ValueArray.Get();
    for (uint32_t i = 0; i < constant.m_Count; ++i)
    {
        switch (entries[i].m_Type)
        {
        case kFloatType:
            ++counts.floatCount;
            break;
        case kIntType:
            ++counts.intCount;
            break;
        case kBoolType:
        case kTriggerType:
            ++counts.boolCount;
            break;
        case kPositionType:
            ++counts.positionCount;
            break;
        case kQuaternionType:
            ++counts.quaternionCount;
            break;
        case kScaleType:
            ++counts.scaleCount;
            break;
        // An entry of another type gets no storage and adds to no count.
        default:
            break;
        }
    }
    return counts;
}

// Arrays are sized by the number of entries per type, so an index is valid only below that number.
// Two floats with indices 0 and 1 pass; with 0 and 2 the second fails, since 2 is not below
// floatCount 2. Two entries sharing one index also pass, because only the range is tested.
bool IsValueArrayConstantConsistent(const ValueArrayConstant& constant)
{
    const ValueCounts counts = CountValues(constant);
    const ValueConstant* entries = constant.m_ValueArray.Get();
    for (uint32_t i = 0; i < constant.m_Count; ++i)
    {
        uint32_t limit;
        switch (entries[i].m_Type)
        {
        case kFloatType:
            limit = counts.floatCount;
            break;
        case kIntType:
            limit = counts.intCount;
            break;
        case kBoolType:
        case kTriggerType:
            limit = counts.boolCount;
            break;
        case kPositionType:
            limit = counts.positionCount;
            break;
        case kQuaternionType:
            limit = counts.quaternionCount;
            break;
        case kScaleType:
            limit = counts.scaleCount;
            break;
        default:
            // Such an entry addresses no typed array, so its index is not checked and cannot make
            // the constant fail.
            continue;
        }
        if (entries[i].m_Index >= limit)
            return false;
    }
    return true;
}

void ValueArrayConstant::RejectIfInconsistent()
{
    if (IsValueArrayConstantConsistent(*this))
        return;
    ErrorString("Value array constant rejected: an entry's index lies outside the values of its type.");
    // With a count of 0, every loop over the entries ends at once and CountValues yields all
    // zeros, so arrays made from this constant are empty too.
    m_Count = 0;
    m_ValueArray.Set(nullptr);
}

// All entries have the same type and take the indices 0 to count - 1, which makes the result
// consistent from the start. Three floats get the indices 0, 1 and 2. IDs are left at 0 for the
// caller to fill in.
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator)
{
    void* header = allocator.Allocate(sizeof(ValueArrayConstant), 8);
    if (header == nullptr)
        return nullptr;
    ValueArrayConstant* constant = new (header) ValueArrayConstant();
    // An empty constant is a valid result, distinct from the null that reports a failed
    // allocation.
    if (count == 0)
        return constant;
    ValueConstant* entries = memory::AllocateArray<ValueConstant>(allocator, count, 4);
    if (entries == nullptr)
    {
        allocator.Deallocate(header);
        return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i)
        new (entries + i) ValueConstant{0, 0, type, i};
    constant->m_Count = count;
    constant->m_ValueArray.Set(entries);
    return constant;
}

// Copies the first count entries; a count larger than the source is cut down to its size. The
// result owns its own entries and is freed with DestroyValueArrayConstant.
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& source, uint32_t count,
                                           memory::Allocator& allocator)
{
    if (count > source.m_Count)
        count = source.m_Count;
    // The placeholder type does not survive: the memcpy below overwrites all count entries, types
    // and indices included.
    ValueArrayConstant* constant = CreateValueArrayConstant(kNoValueType, count, allocator);
    if (constant != nullptr && count != 0)
        std::memcpy(constant->m_ValueArray.Get(), source.m_ValueArray.Get(), count * sizeof(ValueConstant));
    return constant;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    FreeSlot(allocator, constant->m_ValueArray);
    constant->~ValueArrayConstant();
    allocator.Deallocate(constant);
}

// Walks the entries in order, so with duplicate IDs the lowest position is returned. The result is
// a position in the constant, not the index into a typed array; that is the m_Index of the entry
// found.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr)
        return -1;
    const ValueConstant* entries = constant->m_ValueArray.Get();
    for (uint32_t i = 0; i < constant->m_Count; ++i)
        if (entries[i].m_ID == id)
            return static_cast<int32_t>(i);
    return -1;
}

ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    return CreateValueArray(CountValues(constant), allocator);
}

// Lets a second array, mask or weight object be made in the shape of an existing array without its
// constant.
ValueCounts CountValues(const ValueArray& shape)
{
    ValueCounts counts;
    counts.boolCount = shape.m_BoolCount;
    counts.intCount = shape.m_IntCount;
    counts.floatCount = shape.m_FloatCount;
    counts.positionCount = shape.m_PositionCount;
    counts.quaternionCount = shape.m_QuaternionCount;
    counts.scaleCount = shape.m_ScaleCount;
    return counts;
}

// Fills new slots with the neutral value of their type, so the result can be read before anything
// is copied into it. The vector slots are aligned to 16 bytes, the size of a float4.
ValueArray* CreateValueArray(const ValueCounts& counts, memory::Allocator& allocator)
{
    void* header = allocator.Allocate(sizeof(ValueArray), 8);
    if (header == nullptr)
        return nullptr;
    ValueArray* values = new (header) ValueArray();
    bool ok = InitSlot(allocator, values->m_BoolValues, values->m_BoolCount, counts.boolCount, 1, false) &&
              InitSlot(allocator, values->m_IntValues, values->m_IntCount, counts.intCount, 4, int32_t(0)) &&
              InitSlot(allocator, values->m_FloatValues, values->m_FloatCount, counts.floatCount, 4, 0.0f) &&
              InitSlot(allocator, values->m_PositionValues, values->m_PositionCount, counts.positionCount, 16,
                       kZero4) &&
              InitSlot(allocator, values->m_QuaternionValues, values->m_QuaternionCount,
                       counts.quaternionCount, 16, kIdentityQuat) &&
              InitSlot(allocator, values->m_ScaleValues, values->m_ScaleCount, counts.scaleCount, 16, kOne4);
    // Slots after the failed one were never set up; they are still as the constructor left them,
    // which the destroy relies on.
    if (!ok)
    {
        DestroyValueArray(values, allocator);
        return nullptr;
    }
    return values;
}

void DestroyValueArray(ValueArray* values, memory::Allocator& allocator)
{
    DestroySlots(values, allocator);
}

// Copies all six types, booleans included. Neither array is resized: where the shapes differ, the
// common leading part of each slot is copied and the rest of the destination stays.
void CopyValueArray(const ValueArray& source, ValueArray& destination)
{
    CopyElements(source.m_BoolValues.Get(), source.m_BoolCount, destination.m_BoolValues.Get(),
                 destination.m_BoolCount);
    CopyElements(source.m_IntValues.Get(), source.m_IntCount, destination.m_IntValues.Get(),
                 destination.m_IntCount);
    CopyElements(source.m_FloatValues.Get(), source.m_FloatCount, destination.m_FloatValues.Get(),
                 destination.m_FloatCount);
    CopyElements(source.m_PositionValues.Get(), source.m_PositionCount, destination.m_PositionValues.Get(),
                 destination.m_PositionCount);
    CopyElements(source.m_QuaternionValues.Get(), source.m_QuaternionCount,
                 destination.m_QuaternionValues.Get(), destination.m_QuaternionCount);
    CopyElements(source.m_ScaleValues.Get(), source.m_ScaleCount, destination.m_ScaleValues.Get(),
                 destination.m_ScaleCount);
}

void CopyValueArrayMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    // Masks carry no booleans, so booleans are never copied here. The mask
    // and source bound the loop as well, so a smaller one is never overrun.
    auto bound = [](uint32_t a, uint32_t b) { return a < b ? a : b; };
    CopyMasked(source.m_IntValues.Get(), destination.m_IntValues.Get(),
               bound(destination.m_IntCount, source.m_IntCount), mask.m_IntValues.Get(), mask.m_IntCount);
    CopyMasked(source.m_FloatValues.Get(), destination.m_FloatValues.Get(),
               bound(destination.m_FloatCount, source.m_FloatCount), mask.m_FloatValues.Get(),
               mask.m_FloatCount);
    CopyMasked(source.m_PositionValues.Get(), destination.m_PositionValues.Get(),
               bound(destination.m_PositionCount, source.m_PositionCount), mask.m_PositionValues.Get(),
               mask.m_PositionCount);
    CopyMasked(source.m_QuaternionValues.Get(), destination.m_QuaternionValues.Get(),
               bound(destination.m_QuaternionCount, source.m_QuaternionCount), mask.m_QuaternionValues.Get(),
               mask.m_QuaternionCount);
    CopyMasked(source.m_ScaleValues.Get(), destination.m_ScaleValues.Get(),
               bound(destination.m_ScaleCount, source.m_ScaleCount), mask.m_ScaleValues.Get(),
               mask.m_ScaleCount);
}

// Walks the target entries, so map must hold targetConstant.m_Count elements. With the map {2,
// -1}, target entry 0 takes the value of source entry 2 and target entry 1 keeps its own. Several
// target entries may name the same source entry.
void CopyValuesByTargetMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                           const ValueArrayConstant& targetConstant, ValueArray& target, const int32_t* map)
{
    const ValueConstant* sourceEntries = sourceConstant.m_ValueArray.Get();
    const ValueConstant* targetEntries = targetConstant.m_ValueArray.Get();
    for (uint32_t i = 0; i < targetConstant.m_Count; ++i)
    {
        const int32_t j = map[i];
        // The sign is tested first, so the cast to unsigned sees no negative number.
        if (j < 0 || static_cast<uint32_t>(j) >= sourceConstant.m_Count)
            continue;
        // One type selects the array on both sides, so the types must be equal. A boolean and a
        // trigger do not match here, although they share an array.
        if (sourceEntries[j].m_Type != targetEntries[i].m_Type)
            continue;
        CopyOneValue(targetEntries[i].m_Type, source, sourceEntries[j].m_Index, target,
                     targetEntries[i].m_Index);
    }
}

// The same copy driven from the other side: map must hold sourceConstant.m_Count elements. When
// several source entries name one target entry, the last of them in order wins.
void CopyValuesBySourceMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                           const ValueArrayConstant& targetConstant, ValueArray& target, const int32_t* map)
{
    const ValueConstant* sourceEntries = sourceConstant.m_ValueArray.Get();
    const ValueConstant* targetEntries = targetConstant.m_ValueArray.Get();
    for (uint32_t i = 0; i < sourceConstant.m_Count; ++i)
    {
        const int32_t j = map[i];
        if (j < 0 || static_cast<uint32_t>(j) >= targetConstant.m_Count)
            continue;
        if (sourceEntries[i].m_Type != targetEntries[j].m_Type)
            continue;
        // The two m_Index values are unrelated: each addresses the array of its own side.
        CopyOneValue(sourceEntries[i].m_Type, source, sourceEntries[i].m_Index, target,
                     targetEntries[j].m_Index);
    }
}

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    return CreateValueArrayMask(CountValues(constant), allocator);
}

// A new mask has all its flags at 0, so nothing is masked in until it is filled or copied into.
ValueArrayMask* CreateValueArrayMask(const ValueCounts& counts, memory::Allocator& allocator)
{
    return CreateSlots<ValueArrayMask, uint8_t>(counts, allocator, 0);
}

void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator)
{
    DestroySlots(mask, allocator);
}

// A flag is one byte, so memset can write whole slots with 1 or 0. The count test keeps the null
// pointer of an empty slot away from it.
void FillValueArrayMask(ValueArrayMask& mask, bool value)
{
    ForEachSlot(mask,
                [value](uint8_t* entries, uint32_t count)
                {
                    if (count != 0)
                        std::memset(entries, value ? 1 : 0, count);
                });
}

void ClearValueArrayMask(ValueArrayMask& mask)
{
    FillValueArrayMask(mask, false);
}

namespace
{
// Hands over both counts, as the two masks may differ in shape; each function decides what happens
// to destination flags that have no source flag.
template <class Function>
void ForEachSlotPair(ValueArrayMask& destination, const ValueArrayMask& source, Function function)
{
    function(destination.m_IntValues.Get(), destination.m_IntCount, source.m_IntValues.Get(),
             source.m_IntCount);
    function(destination.m_FloatValues.Get(), destination.m_FloatCount, source.m_FloatValues.Get(),
             source.m_FloatCount);
    function(destination.m_PositionValues.Get(), destination.m_PositionCount, source.m_PositionValues.Get(),
             source.m_PositionCount);
    function(destination.m_QuaternionValues.Get(), destination.m_QuaternionCount,
             source.m_QuaternionValues.Get(), source.m_QuaternionCount);
    function(destination.m_ScaleValues.Get(), destination.m_ScaleCount, source.m_ScaleValues.Get(),
             source.m_ScaleCount);
}
} // namespace

// Destination flags past the end of the source keep their values, unlike in AndValueArrayMask,
// where they become 0.
void CopyValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    ForEachSlotPair(destination, source,
                    [](uint8_t* d, uint32_t dc, const uint8_t* s, uint32_t sc)
                    { CopyElements(s, sc, d, dc); });
}

// A flag missing from the source counts as 0. A destination of {1, 1, 0} with a source of {1, 0}
// becomes {1, 0, 0}.
void AndValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    ForEachSlotPair(destination, source,
                    [](uint8_t* d, uint32_t dc, const uint8_t* s, uint32_t sc)
                    {
                        for (uint32_t i = 0; i < dc; ++i)
                            d[i] = (i < sc && d[i] && s[i]) ? 1 : 0;
                    });
}

// Any nonzero flag becomes 0 and a zero becomes 1, so the result holds only 0 and 1.
void InvertValueArrayMask(ValueArrayMask& mask)
{
    ForEachSlot(mask,
                [](uint8_t* entries, uint32_t count)
                {
                    for (uint32_t i = 0; i < count; ++i)
                        entries[i] = entries[i] ? 0 : 1;
                });
}

ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    return CreateValueArrayWeight(CountValues(constant), allocator);
}

// Weights start at 0, and like masks they have no entries for booleans.
ValueArrayWeight* CreateValueArrayWeight(const ValueCounts& counts, memory::Allocator& allocator)
{
    return CreateSlots<ValueArrayWeight, float>(counts, allocator, 0.0f);
}

void DestroyValueArrayWeight(ValueArrayWeight* weights, memory::Allocator& allocator)
{
    DestroySlots(weights, allocator);
}

// A float has to be written element by element, since memset could only repeat a single byte.
void FillValueArrayWeight(ValueArrayWeight& weights, float value)
{
    ForEachSlot(weights,
                [value](float* entries, uint32_t count)
                {
                    for (uint32_t i = 0; i < count; ++i)
                        entries[i] = value;
                });
}
} // namespace kinetra
