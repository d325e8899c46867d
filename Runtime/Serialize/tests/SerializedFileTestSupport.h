/*
 * Builds small serialized files in memory and opens them again, so that tests can compare what was
 * written with what is read. SampleFixture fills three sample objects, turns them into bytes with
 * ObjectBytes and collects them with their type tree in a description. The tests pass that
 * description to WriteSerializedFile and hand the resulting bytes to InMemorySerializedFile, whose
 * Open runs the real SerializedFile over them. A second, older layout under the same class ID
 * supplies data for which a read has to convert. The description and the opened file work with
 * pointers into these helpers, so the helpers have to stay in place while they are used.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

// Every transfer operation of an object runs the class's one Transfer.
#define SAMPLE_TRANSFER_OPERATIONS                                                                           \
    void TransferWrite(StreamWrite& t) override                                                              \
    {                                                                                                        \
        Transfer(t);                                                                                         \
    }                                                                                                        \
    void TransferRead(StreamRead& t) override                                                                \
    {                                                                                                        \
        Transfer(t);                                                                                         \
    }                                                                                                        \
    void TransferRemap(PPtrRemap& t) override                                                                \
    {                                                                                                        \
        Transfer(t);                                                                                         \
    }                                                                                                        \
    void TransferTypeTree(TypeTreeBuild& t) override                                                         \
    {                                                                                                        \
        Transfer(t);                                                                                         \
    }                                                                                                        \
    void TransferSwappedRead(SwappedStreamRead& t) override                                                  \
    {                                                                                                        \
        Transfer(t);                                                                                         \
    }                                                                                                        \
    void TransferConvertingRead(ConvertingRead& t) override                                                  \
    {                                                                                                        \
        Transfer(t);                                                                                         \
    }

// The layout objects in the fixtures have today.
class SampleObject : public Object
{
public:
    static constexpr int kClassID = 1000;
    SampleObject() : Object(kMemBaseObject, kCreationModeProduceOnly) {}
    int GetClassID() const override { return kClassID; }
    void Reset() override
    {
        // These values differ from the member initialisers, so a field that a read leaves
        // untouched shows whether Reset ran: m_Scale is then 0.5 and not 0.
        m_Value = -7;
        m_Scale = 0.5f;
    }

    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        t.Transfer(m_Value, "m_Value");
        t.Transfer(m_Name, "m_Name");
        // The string can end off a four-byte boundary: for "odd!!" the value takes 4 bytes, the
        // length 4 and the characters 5, which is 13. Aligning here puts m_Scale on a boundary
        // again. A change to this order or alignment changes the stored layout.
        t.Align();
        t.Transfer(m_Scale, "m_Scale");
        t.Transfer(m_List, "m_List");
    }
    SAMPLE_TRANSFER_OPERATIONS

    int32_t m_Value = 0;
    EngineString m_Name;
    float m_Scale = 0.0f;
    dynamic_array<int32_t> m_List;
};

// An older layout of the same class: the value was 16 bits wide, a list of
// names has since been dropped and the scale did not exist.
class OldSampleObject : public Object
{
public:
    OldSampleObject() : Object(kMemBaseObject, kCreationModeProduceOnly) {}
    // Shares the class ID of SampleObject, so a file can list this older tree under the type that
    // a SampleObject is read with.
    int GetClassID() const override { return SampleObject::kClassID; }

    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        // Standing first, the dropped list shifts the fields behind it. A read by position would
        // therefore go wrong, and the fields have to be found by name.
        t.Transfer(m_Names, "m_Names");
        t.Transfer(m_Value, "m_Value");
        t.Transfer(m_Name, "m_Name");
        t.Align();
        t.Transfer(m_List, "m_List");
    }
    SAMPLE_TRANSFER_OPERATIONS

    std::vector<EngineString> m_Names;
    int16_t m_Value = 0;
    EngineString m_Name;
    dynamic_array<int32_t> m_List;
};

// Answers the object's bytes in the requested order. The little-endian branch uses the native
// writer and so relies on a little-endian host; the other branch writes the same layout with its
// multi-byte values reversed. The object is taken by non-const reference because one Transfer
// serves reading and writing.
template <class T> std::vector<uint8_t> ObjectBytes(T& object, bool bigEndian)
{
    MemoryStream stream;
    if (!bigEndian)
    {
        stream.Write(object);
        return stream.Bytes();
    }
    OtherByteOrderWrite writer(stream.writer);
    writer.Transfer(object, "Base");
    // Completes the cursor before Bytes looks at the writer's length and blocks, as
    // MemoryStream::Write does.
    writer.Complete();
    return stream.Bytes();
}

// Derives the fields from the path ID, so that a reader can recompute what to expect. Path ID 2
// gives 20, "even", 3.0 and {1, 2, -3}; path ID 5 gives 50, "odd!!", 7.5 and {1, 5, -3}. The names
// differ in length, so the objects differ in size too.
inline void FillSample(SampleObject& sample, int64_t pathID)
{
    sample.m_Value = static_cast<int32_t>(pathID * 10);
    sample.m_Name = pathID % 2 == 0 ? "even" : "odd!!";
    sample.m_Scale = 1.5f * static_cast<float>(pathID);
    sample.m_List.assign({1, static_cast<int32_t>(pathID), -3});
}

// Files kept in one contiguous memory block, read through the block cacher.
struct InMemorySerializedFile
{
    explicit InMemorySerializedFile(std::vector<uint8_t> data)
        : bytes(std::move(data)), length(static_cast<int32_t>(bytes.size()))
    {
        // Rounds up with at least one block, even for empty data: 100 bytes take one block, 4096
        // take two. The padding is zero-filled and stays outside length, which was taken before
        // the resize.
        size_t blockCount = bytes.size() / kBlockSize + 1;
        // Resizing may move the storage, so it has to come before the block pointers are taken.
        bytes.resize(blockCount * kBlockSize);
        for (size_t i = 0; i < blockCount; ++i)
            blocks.push_back(bytes.data() + i * kBlockSize);
    }

    // Opens the file; result in *result. The caller releases it.
    SerializedFile* Open(int* result, uint32_t flags = 0)
    {
        SerializedFile* file = ORVEX_NEW(SerializedFile, kMemSerialization)();
        // The reader gets pointers into this object and the true length, not the padded one. Keep
        // this object alive until the returned file has been released.
        MemoryCacherReadBlocks* reader =
            ORVEX_NEW(MemoryCacherReadBlocks, kMemFile)(blocks.data(), length, kBlockSize);
        *result = file->InitWithReader(reader, kMemFile, nullptr, flags);
        return file;
    }

    static constexpr uint64_t kBlockSize = 4096;
    // Declared before length because members are initialised in declaration order: length is
    // computed from bytes after the constructor's argument has been moved into it.
    std::vector<uint8_t> bytes;
    int32_t length;
    std::vector<uint8_t*> blocks;
};

// A fixture of three samples in the requested shape.
struct SampleFixture
{
    SampleFixture(uint32_t version, bool bigEndian, bool withTrees)
    {
        SampleObject prototype;
        GenerateTypeTree(prototype, tree, 0);
        description.version = version;
        description.bigEndian = bigEndian;
        description.withTypeTrees = withTrees;
        SerializedFileDescription::Type type;
        type.typeID = SampleObject::kClassID;
        // Points at this fixture's own tree, so a copied fixture's description would still refer
        // to the tree of the original.
        type.tree = &tree;
        description.types.push_back(type);
        // The gap between 2 and 5 lets tests ask for an ID that is absent yet below the highest
        // one.
        for (int64_t pathID : {1, 2, 5})
        {
            SampleObject sample;
            FillSample(sample, pathID);
            SerializedFileDescription::Object object;
            object.pathID = pathID;
            object.typeID = SampleObject::kClassID;
            object.classID = SampleObject::kClassID;
            // The object bytes must be in the same order as the description's bigEndian flag
            // announces, since they are serialized here and not by the file writer.
            object.bytes = ObjectBytes(sample, bigEndian);
            description.objects.push_back(object);
        }
    }

    TypeTree tree;
    SerializedFileDescription description;
};
