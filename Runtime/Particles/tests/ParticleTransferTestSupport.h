#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/CacheCursorWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

// The stored form of one value: its type tree and its bytes in both byte
// orders (the other order made by the test writer from the tree).
struct StoredForm
{
    TypeTree tree;
    std::vector<uint8_t> native;
    std::vector<uint8_t> swapped;
};

template <class T> void WriteStoredForm(T& value, StoredForm& form)
{
    TypeTreeBuild builder(form.tree, 0);
    builder.Transfer(value, "Base");

    BlockMemoryCacheWriter writer(kMemTempAlloc);
    StreamWrite transfer;
    transfer.GetCachedWriter().InitWrite(writer);
    transfer.Transfer(value, "Base");
    transfer.GetCachedWriter().CompleteWriting();
    form.native.resize(writer.GetFileLength());
    for (size_t i = 0; i < form.native.size(); ++i)
        form.native[i] = writer.GetCacheBlocks()[i / 256][i % 256];
    form.swapped = form.native;
    ASSERT_TRUE(SwapObjectBytes(form.tree, form.swapped));
}

// Bytes in a block cache the readers can bind to.
class ByteSource
{
public:
    explicit ByteSource(const std::vector<uint8_t>& bytes) : m_Writer(kMemTempAlloc)
    {
        CacheCursorWriter cursor;
        cursor.InitWrite(m_Writer);
        if (!bytes.empty())
            cursor.WriteLarge(bytes.data(), bytes.size());
        cursor.CompleteWriting();
        m_Reader =
            new MemoryCacherReadBlocks(m_Writer.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
        m_Size = bytes.size();
    }
    ~ByteSource() { delete m_Reader; }
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    MemoryCacherReadBlocks& Reader() { return *m_Reader; }
    uint64_t Size() const { return m_Size; }

private:
    BlockMemoryCacheWriter m_Writer;
    MemoryCacherReadBlocks* m_Reader;
    uint64_t m_Size;
};

// Reads with the stream reader of the byte order; answers the bytes consumed.
template <class T> uint64_t ReadStream(T& value, const std::vector<uint8_t>& bytes, bool otherByteOrder)
{
    ByteSource source(bytes);
    if (otherByteOrder)
    {
        SwappedStreamRead transfer;
        transfer.GetCachedReader().InitRead(source.Reader(), 0, source.Size());
        transfer.Transfer(value, "Base");
        return transfer.GetCachedReader().EndRead();
    }
    StreamRead transfer;
    transfer.GetCachedReader().InitRead(source.Reader(), 0, source.Size());
    transfer.Transfer(value, "Base");
    return transfer.GetCachedReader().EndRead();
}

// Reads guided by a stored tree (the converting read).
template <class T>
void ReadConverting(T& value, const TypeTree& tree, const std::vector<uint8_t>& bytes, bool otherByteOrder)
{
    ByteSource source(bytes);
    ConvertingRead transfer(tree.Root(), 0, source.Size(),
                            otherByteOrder ? uint32_t(kTransferOtherByteOrder) : 0u, kMemTempAlloc);
    transfer.GetCachedReader().InitRead(source.Reader(), 0, source.Size());
    transfer.Transfer(value, "Base");
    transfer.GetCachedReader().EndRead();
}
