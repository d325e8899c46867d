#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/SerializeTypeName.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"

class Object;

// The transfer kind that describes a layout: every field visited adds a node
// (type, name, byte size, meta flags) under the field that encloses it, and
// a field whose address lies inside one of the described object's two
// memory ranges records its byte offset.
class TypeTreeBuild
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = false;

    TypeTreeBuild(TypeTree& tree, uint32_t flags);
    TypeTreeBuild(const TypeTreeBuild&) = delete;
    TypeTreeBuild& operator=(const TypeTreeBuild&) = delete;

    uint32_t GetFlags() const { return m_Flags; }
    bool NeedsInstanceIDRemapping() const { return (m_Flags & kTransferFileRelativeReferences) != 0; }
    // The native object, and for script behaviours the script instance.
    void SetObjectRanges(const void* object, size_t objectSize, const void* script, size_t scriptSize);

    template <class T> void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        BeginTransfer(name, GetSerializeTypeName<T>(), &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, uint32_t metaFlags = 0)
    {
        BeginTransfer(name, typeName, &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }

    void BeginTransfer(const char* name, const char* typeName, const void* address, uint32_t metaFlags);
    void EndTransfer();
    void BeginArrayTransfer(const char* name, const char* typeName, const void* countAddress,
                            uint32_t metaFlags);
    void EndArrayTransfer();
    void SetVersion(int version);
    void Align();

    template <class T> void TransferBasicData(T&) { SetCurrentByteSize(static_cast<int32_t>(sizeof(T))); }

    template <class String> void TransferString(String&) { TransferStringShape(); }
    // The inside of a string node: "Array" (meta flags 1) of "char" "data", then Align.
    void TransferStringShape();

    template <class Container> void TransferSTLStyleArray(Container&)
    {
        using Element = typename Container::value_type;
        BeginArrayTransfer("Array", "Array", nullptr, 0);
        Element element{};
        Transfer(element, "data");
        if constexpr (kIsSerializedString<Element>)
            Align();
        EndArrayTransfer();
    }
    template <class Set> void TransferSTLStyleSet(Set&)
    {
        using Element = typename Set::value_type;
        BeginArrayTransfer("Array", "Array", nullptr, 0);
        Element element{};
        Transfer(element, "data");
        if constexpr (kIsSerializedString<Element>)
            Align();
        EndArrayTransfer();
    }
    template <class Map> void TransferSTLStyleMap(Map&)
    {
        using Pair = std::pair<typename Map::key_type, typename Map::mapped_type>;
        BeginArrayTransfer("Array", "Array", nullptr, 0);
        Pair element{};
        Transfer(element, "data");
        EndArrayTransfer();
    }

    // A reference is described as the pair the stream holds.
    void TransferPPtrInstanceID(int32_t& instanceID);

    // A byte blob: its count as an array of "UInt8" of type "TypelessData",
    // then alignment; the bytes themselves add nothing.
    void TransferTypeless(int32_t* count, const char* name, uint32_t metaFlags = 0);
    void TransferTypelessData(int32_t, void*) {}

    const TypeTree& GetTree() const { return m_Tree; }

private:
    void SetCurrentByteSize(int32_t size);

    TypeTree& m_Tree;
    uint32_t m_Flags;
    // -1 before the first field and after the root ends.
    int64_t m_Current;
    int32_t m_Index;
    const uint8_t* m_RangeBegin[2];
    size_t m_RangeSize[2];
};

// A string node (name, "string"): an "Array" (meta flags 1) of one "char"
// "data", aligned inside after the array. The address, when given, is the
// string's place in the described object.
void TransferStringTypeTree(TypeTreeBuild& transfer, const char* name, uint32_t metaFlags,
                            const void* address = nullptr);

// The managed instance of a script behaviour: the builder's second range.
struct ScriptInstanceRange
{
    const void* instance = nullptr;
    size_t size = 0;
};
// Answered by the scripting library, which installs it with its behaviour
// class; without it a behaviour's tree records native offsets only.
using ScriptInstanceRangeHook = ScriptInstanceRange (*)(Object& behaviour);
void SetScriptInstanceRangeHook(ScriptInstanceRangeHook hook);

// Replaces the tree's content by the object's current layout, root "Base"
// of the object's class name. Each field inside the object records its byte
// offset; for a script behaviour (class 114) a field inside its managed
// instance records its offset there with the top bit set; any other has -1.
void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags);
// The same tree, under the name the offsets' readers (the animation
// bindings' property tables) call it by.
void GenerateTypeTreeWithOffsets(Object& object, TypeTree& tree, uint32_t flags);
