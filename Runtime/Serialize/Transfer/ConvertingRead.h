#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Memory/MemoryLabel.h"
#include "Runtime/Serialize/Cache/CacheCursorReader.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/SerializeTypeName.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"

class ConvertingRead;
struct Quaternionf;
struct Vector2f;
// Reads the stored value at the current field and stores it, converted, at data.
typedef bool (*ConversionFunction)(void* data, ConvertingRead& transfer);

// Reads data written with another layout of a class, guided by the stored
// type tree: each field the class asks for is found by name (or an old name)
// among the stored children of the enclosing field, read at its absolute
// position when the stored type is the one asked for, converted when a
// converter exists for the pair of types, and left alone otherwise. Stored
// fields nobody asks for are stepped over by their stored size.
//
// One thread uses a reader; the rename and converter registries are only
// written at start-up and shutdown.
class ConvertingRead
{
public:
    static constexpr bool kIsReading = true;
    static constexpr bool kIsWriting = false;

    // Bind GetCachedReader() to the object's range (InitRead) before reading.
    ConvertingRead(const TypeTreeCursor& storedRoot, uint64_t start, uint64_t size, uint32_t flags,
                   MemoryLabel label);
    ConvertingRead(const ConvertingRead&) = delete;
    ConvertingRead& operator=(const ConvertingRead&) = delete;

    uint32_t GetFlags() const { return m_Flags; }
    bool NeedsInstanceIDRemapping() const { return (m_Flags & kTransferFileRelativeReferences) != 0; }
    bool ConvertEndianess() const { return (m_Flags & kTransferOtherByteOrder) != 0; }
    MemoryLabel GetMemoryLabel() const { return m_MemLabel; }
    CacheCursorReader& GetCachedReader() { return m_Cache; }
    // True when the last field asked for was present.
    bool DidReadLastField() const { return m_Found; }

    // The reading owner's context (blob owners put their blob allocator here),
    // as the stream readers and writer carry it.
    void* m_UserData = nullptr;

    template <class T> void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        TransferWithTypeString(data, name, GetSerializeTypeName<T>(), metaFlags);
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, uint32_t /*metaFlags*/ = 0)
    {
        ConversionFunction converter = nullptr;
        int result = BeginTransfer(name, typeName, &converter, false);
        if (result == 0)
            return;
        if (result < 0)
        {
            if (converter != nullptr)
                converter(&data, *this);
        }
        else
            SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }

    // A named read that takes the stored field whatever its type name and
    // reads its children by name; false, with data untouched, when nothing
    // of that name is stored.
    template <class T> bool TransferAnyType(T& data, const char* name, const char* typeName)
    {
        if (BeginTransfer(name, typeName, nullptr, true) == 0)
            return false;
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
        return true;
    }

    // 0 absent (do not end it), 1 found, 2 found with a fixed size and no
    // alignment inside, -1 found with another stored type (*converter set
    // when a slot is given).
    int BeginTransfer(const char* name, const char* typeName, ConversionFunction* converter,
                      bool acceptAnyType);
    void EndTransfer();
    bool BeginArrayTransfer(const char* name, const char* typeName, int32_t& count);
    void EndArrayTransfer();

    void SetVersion(int version);
    bool IsCurrentVersion() const;
    bool IsVersion(int version) const;
    bool IsVersionSmallerOrEqual(int version) const;
    void SetTypeName(const char* typeName);
    void Align() {}

    // The stored field being read.
    const TypeTreeCursor& GetCurrentNode() const { return m_Entries.back().node; }
    uint64_t GetCurrentPosition() const { return static_cast<uint64_t>(m_Entries.back().position); }

    // The cached reader's positional read of the value's type.
    template <class T> void ReadValueAt(T& data, uint64_t position)
    {
        if constexpr (std::is_same_v<T, uint8_t>)
            m_Cache.ReadUInt8At(data, position);
        else if constexpr (std::is_same_v<T, char>)
        {
            // A char (a byte of a string) is its stored byte.
            uint8_t byte = 0;
            m_Cache.ReadUInt8At(byte, position);
            data = static_cast<char>(byte);
        }
        else if constexpr (std::is_same_v<T, int8_t>)
            m_Cache.ReadSInt8AtPosition(data, position);
        else if constexpr (std::is_same_v<T, uint16_t>)
            m_Cache.ReadUInt16AtPosition(data, position);
        else if constexpr (std::is_same_v<T, int16_t>)
        {
            // The reader has one 16-bit read; a signed value is its bits.
            uint16_t bits = 0;
            m_Cache.ReadUInt16AtPosition(bits, position);
            data = static_cast<int16_t>(bits);
        }
        else if constexpr (std::is_same_v<T, int32_t>)
            m_Cache.ReadSInt32At(data, position);
        else if constexpr (std::is_same_v<T, uint32_t>)
            m_Cache.ReadUInt32At(data, position);
        else if constexpr (std::is_same_v<T, int64_t>)
            m_Cache.ReadSInt64At(data, position);
        else if constexpr (std::is_same_v<T, uint64_t>)
            m_Cache.ReadUInt64At(data, position);
        else if constexpr (std::is_same_v<T, float>)
            m_Cache.ReadFloatAt(data, position);
        else
        {
            static_assert(std::is_same_v<T, double>, "no positional read of this type");
            m_Cache.ReadDoubleAtPosition(data, position);
        }
        if (ConvertEndianess())
            SwapEndianBytes(data);
    }

    template <class T> void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            uint8_t value = 0;
            ReadValueAt(value, GetCurrentPosition());
            data = value != 0;
        }
        else
            ReadValueAt(data, GetCurrentPosition());
    }

    template <class String> void TransferString(String& data)
    {
        int32_t count = static_cast<int32_t>(data.size());
        if (!BeginArrayTransfer("Array", "Array", count))
            return;
        count = BoundElementCount(count);
        data.resize(static_cast<size_t>(count));
        TypeTreeCursor element = ArrayElementNode();
        if (count != 0 && element.IsValid() && element.ByteSize() == 1 &&
            TypeTreeNamesEqual(element.Type(), "char"))
            m_Cache.ReadLargeAt(data.data(), static_cast<uint64_t>(count), ArrayDataPosition());
        else
        {
            for (int32_t i = 0; i < count; ++i)
                Transfer(data[static_cast<size_t>(i)], "data");
        }
        EndArrayTransfer();
    }

    template <class Container> void TransferSTLStyleArray(Container& data)
    {
        using Element = typename Container::value_type;
        int32_t count = static_cast<int32_t>(data.size());
        if (!BeginArrayTransfer("Array", "Array", count))
            return;
        count = BoundElementCount(count);
        ResizeArrayForRead(data, static_cast<size_t>(count), m_MemLabel);
        TypeTreeCursor element = ArrayElementNode();
        bool sameType =
            element.IsValid() && TypeTreeNamesEqual(element.Type(), GetSerializeTypeName<Element>());
        if constexpr (kIsBasicData<Element> && !std::is_same_v<Element, bool>)
        {
            if (sameType && element.ByteSize() == static_cast<int32_t>(sizeof(Element)) &&
                (element.MetaFlags() & (kAlignBytesFlag | kAnyChildUsesAlignBytesFlag)) == 0)
            {
                if (count != 0)
                    m_Cache.ReadLargeAt(data.data(), static_cast<uint64_t>(count) * sizeof(Element),
                                        ArrayDataPosition());
                if (ConvertEndianess())
                    for (Element& value : data)
                        SwapEndianBytes(value);
                EndArrayTransfer();
                return;
            }
        }
        for (Element& value : data)
            Transfer(value, "data");
        EndArrayTransfer();
    }

    template <class Set> void TransferSTLStyleSet(Set& data)
    {
        using Element = typename Set::value_type;
        int32_t count = static_cast<int32_t>(data.size());
        if (!BeginArrayTransfer("Array", "Array", count))
            return;
        count = BoundElementCount(count);
        data.clear();
        for (int32_t i = 0; i < count; ++i)
        {
            Element element{};
            Transfer(element, "data");
            data.insert(std::move(element));
        }
        EndArrayTransfer();
    }

    template <class Map> void TransferSTLStyleMap(Map& data)
    {
        using Pair = std::pair<typename Map::key_type, typename Map::mapped_type>;
        int32_t count = static_cast<int32_t>(data.size());
        if (!BeginArrayTransfer("Array", "Array", count))
            return;
        count = BoundElementCount(count);
        data.clear();
        for (int32_t i = 0; i < count; ++i)
        {
            Pair element{};
            Transfer(element, "data");
            data.insert(std::move(element));
        }
        EndArrayTransfer();
    }

    // A map read through one working entry reused for every element: each
    // element is read into it field by field, so a field a stored element
    // lacks keeps the value of the element before it (or the entry's initial
    // value). An element whose key is present already is dropped.
    template <class Map, class Pair> void TransferSTLStyleMapWithWorkingEntry(Map& data, Pair& working)
    {
        int32_t count = static_cast<int32_t>(data.size());
        if (!BeginArrayTransfer("Array", "Array", count))
            return;
        count = BoundElementCount(count);
        data.clear();
        for (int32_t i = 0; i < count; ++i)
        {
            Transfer(working, "data");
            data.insert(working);
        }
        EndArrayTransfer();
    }

    // "m_FileID" and "m_PathID", resolved like the stream readers do.
    void TransferPPtrInstanceID(int32_t& instanceID);

    // The count of a "TypelessData" array (0 when absent), bounded by the
    // bytes the object has left; the bytes follow in TransferTypelessData.
    void TransferTypeless(int32_t* count, const char* name, uint32_t metaFlags = 0);
    void TransferTypelessData(int32_t count, void* destination);

    // Stepping over a stored field: the position after it.
    int64_t StoredSizeEnd(const TypeTreeCursor& node, int64_t position);

private:
    struct Entry
    {
        TypeTreeCursor node;
        const char* typeName;
        int64_t position;
        int32_t expectedVersion;
        TypeTreeCursor cachedChild;
        int64_t cachedPosition;
    };
    struct ArrayRecord
    {
        int32_t counter;
        int64_t cachedPosition;
        int32_t cachedIndex;
    };

    static bool IsVariableSize(const TypeTreeCursor& node);
    TypeTreeCursor ArrayElementNode() const;
    uint64_t ArrayDataPosition() const { return static_cast<uint64_t>(m_Entries.back().position) + 4; }
    int32_t BoundElementCount(int32_t count);

    uint32_t m_Flags;
    MemoryLabel m_MemLabel;
    CacheCursorReader m_Cache;
    int64_t m_Start;
    int64_t m_End;
    TypeTreeCursor m_Root;
    dynamic_array<Entry> m_Entries;
    dynamic_array<ArrayRecord> m_Arrays;
    int64_t m_TypelessPosition;
    bool m_Found;
};

// The named reads of a "Vector2f" ("x", "y") and a "Quaternionf" ("x", "y",
// "z", "w") that take a stored field of any type: false when the field is
// not stored.
bool TransferVector2fSafeRead(ConvertingRead& transfer, Vector2f& value, const char* name);
bool TransferQuaternionfSafeRead(ConvertingRead& transfer, Quaternionf& value, const char* name);

// Field renames: a stored field named oldName is read into the field
// currentName of the type typeName. Names are kept by pointer (static texts).
void RegisterFieldRename(const char* typeName, const char* oldName, const char* currentName);
bool IsFieldRenamed(const char* typeName, const char* currentName, const char* storedName);

// Converters between stored and requested type names.
void RegisterConverter(const char* storedType, const char* requestedType, ConversionFunction converter);
ConversionFunction FindConverter(const char* storedType, const char* requestedType);
void ClearConverters();
// The 75 numeric converters the persistent manager registers when it is created.
void RegisterBuiltinConverters();
