#pragma once

#include <cstdint>

#include "Runtime/Animation/Kinetra/Blob/OffsetPtrTransfer.h"
#include "Runtime/Animation/Kinetra/Math/Float4.h"
#include "Runtime/Animation/Kinetra/Memory/Allocator.h"

namespace kinetra
{
// The value type numbers of ValueConstant::m_Type.
enum ValueType : uint32_t
{
    kFloatType = 1,
    kIntType = 3,
    kBoolType = 4,
    kPositionType = 6,
    kQuaternionType = 7,
    kScaleType = 8,
    kTriggerType = 9,
    kNoValueType = 10,
};

// One value of a constant: its ID, channel ID, type and index in the typed array.
struct ValueConstant
{
    uint32_t m_ID = 0;
    uint32_t m_TypeID = 0;
    uint32_t m_Type = kNoValueType;
    uint32_t m_Index = 0;

    static const char* GetTypeString() { return "ValueConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_TypeID, "m_TypeID");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Index, "m_Index");
    }
};
static_assert(sizeof(ValueConstant) == 16 && alignof(ValueConstant) == 4, "a value constant is four words");

template <> struct BlobElementTraits<ValueConstant>
{
    static constexpr size_t kAlignment = 4;
    static constexpr bool kRawBytes = false;
    static constexpr size_t kSerializedSize = 16;
    static void Construct(ValueConstant* element) { new (element) ValueConstant(); }
};

// How many values of each typed array a constant describes.
struct ValueCounts
{
    uint32_t boolCount = 0;
    uint32_t intCount = 0;
    uint32_t floatCount = 0;
    uint32_t positionCount = 0;
    uint32_t quaternionCount = 0;
    uint32_t scaleCount = 0;
};

struct ValueArrayConstant
{
    uint32_t m_Count = 0;
    OffsetPtr<ValueConstant> m_ValueArray;

    static const char* GetTypeString() { return "ValueArrayConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferOffsetPtrArray(transfer, "m_ValueArray", m_ValueArray, m_Count);
        if constexpr (TransferFunction::kIsReading)
            RejectIfInconsistent();
    }
    // A constant read from a file whose indices leave their typed arrays is
    // emptied (every typed access indexes by them), with an error.
    void RejectIfInconsistent();
};
static_assert(sizeof(ValueArrayConstant) == 16 && alignof(ValueArrayConstant) == 8, "count then pointer");

// True when every entry's m_Index addresses an element of its typed array.
bool IsValueArrayConstantConsistent(const ValueArrayConstant& constant);

// The values of one constant's shape, in six typed arrays.
struct ValueArray
{
    uint32_t m_BoolCount = 0;
    OffsetPtr<bool> m_BoolValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<int32_t> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<float> m_FloatValues;
    uint32_t m_PositionCount = 0;
    OffsetPtr<float4> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<float4> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<float4> m_ScaleValues;

    static const char* GetTypeString() { return "ValueArray"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferOffsetPtrArray(transfer, "m_BoolValues", m_BoolValues, m_BoolCount);
        TransferOffsetPtrArray(transfer, "m_IntValues", m_IntValues, m_IntCount);
        TransferOffsetPtrArray(transfer, "m_FloatValues", m_FloatValues, m_FloatCount);
        TransferOffsetPtrArray(transfer, "m_PositionValues", m_PositionValues, m_PositionCount);
        TransferOffsetPtrArray(transfer, "m_QuaternionValues", m_QuaternionValues, m_QuaternionCount);
        TransferOffsetPtrArray(transfer, "m_ScaleValues", m_ScaleValues, m_ScaleCount);
    }
};

// One entry per value of the same shape; the boolean slot stays empty.
template <class Element> struct ValueArraySlots
{
    uint32_t m_BoolCount = 0;
    OffsetPtr<Element> m_BoolValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<Element> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<Element> m_FloatValues;
    uint32_t m_PositionCount = 0;
    OffsetPtr<Element> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<Element> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<Element> m_ScaleValues;
};
// Flags (0 or 1) per value.
struct ValueArrayMask : ValueArraySlots<uint8_t>
{
};
// Weights per value.
struct ValueArrayWeight : ValueArraySlots<float>
{
};

ValueCounts CountValues(const ValueArrayConstant& constant);
// The counts of an array already made: temporaries of a known shape skip the constant walk.
ValueCounts CountValues(const ValueArray& shape);

ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator);
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& constant, uint32_t count,
                                           memory::Allocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator);
// The position of the first entry with the ID, or -1.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);

ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator);
ValueArray* CreateValueArray(const ValueCounts& counts, memory::Allocator& allocator);
void DestroyValueArray(ValueArray* values, memory::Allocator& allocator);
void CopyValueArray(const ValueArray& source, ValueArray& destination);
void CopyValueArrayMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);
// map[i] names the source entry of target entry i (-1 none).
void CopyValuesByTargetMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                           const ValueArrayConstant& targetConstant, ValueArray& target, const int32_t* map);
// map[i] names the target entry of source entry i (-1 none).
void CopyValuesBySourceMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                           const ValueArrayConstant& targetConstant, ValueArray& target, const int32_t* map);

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator);
ValueArrayMask* CreateValueArrayMask(const ValueCounts& counts, memory::Allocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator);
void FillValueArrayMask(ValueArrayMask& mask, bool value);
void ClearValueArrayMask(ValueArrayMask& mask);
void CopyValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source);
void AndValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source);
void InvertValueArrayMask(ValueArrayMask& mask);

ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant& constant, memory::Allocator& allocator);
ValueArrayWeight* CreateValueArrayWeight(const ValueCounts& counts, memory::Allocator& allocator);
void DestroyValueArrayWeight(ValueArrayWeight* weights, memory::Allocator& allocator);
void FillValueArrayWeight(ValueArrayWeight& weights, float value);

void AccumulateValueArray(ValueArray& accumulator, ValueArrayWeight& weights, ValueArrayMask& accumulatorMask,
                          const ValueArray& input, const ValueArrayMask& inputMask, float weight);
void CompleteValueArray(ValueArray& accumulator, const ValueArrayMask& accumulatorMask,
                        const ValueArrayWeight& weights, const ValueArray* defaults);
void BlendValueArrayLayer(const ValueArray& defaults, const ValueArray& layer,
                          const ValueArrayMask& layerMask, bool additive, ValueArray& output,
                          ValueArrayMask& unwritten, float weight);
void SubtractValueArray(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask);
void AddValueArrayDifference(const ValueArray& a, const ValueArray& b, ValueArray& output,
                             const ValueArrayMask& mask, float weight);
} // namespace kinetra
