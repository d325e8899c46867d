/*
 * Carries script objects through the serialization transfers in memory, so that a test can check
 * exact bytes, field values or type tree nodes. A ScriptStream owns one block writer: Write or
 * SetBytes fills it, Bytes copies it out, and Read or ReadConverting lays a reader over the same
 * blocks, so content has to go in before it is read. BuildScriptTypeTree runs the same field
 * transfer against a type tree, which FindChild searches and the Describe functions turn into
 * comparable text.
 */
#pragma once

// Helpers of the script-field tests: memory streams of script fields, type
// trees of script objects and node descriptions.

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Mono/Scripting/MonoScriptCache.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Mono/ScriptFields/TransferScriptObject.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Mono/tests/ScriptFields/ScriptFieldTestClasses.h"

namespace script_test
{
template <class T> ScriptingObjectPtr AsScripting(T* object)
{
    // The inner cast makes the compiler reject a T that does not derive from zembla::Object; the
    // outer cast alone would accept an unrelated pointer.
    return reinterpret_cast<ScriptingObjectPtr>(static_cast<zembla::Object*>(object));
}

template <class T> T* NewScript()
{
    return static_cast<T*>(zembla_object_new(ClassOf<T>()));
}

// Script fields written to memory and read back.
class ScriptStream
{
public:
    ScriptStream() : m_Writer(kMemSerialization) {}

    template <class T> void Write(T* object, MonoScriptCache* cache = nullptr)
    {
        StreamWrite transfer;
        transfer.GetCachedWriter().InitWrite(m_Writer);
        TransferScriptObject(transfer, AsScripting(object), ClassOf<T>(), cache);
        transfer.GetCachedWriter().CompleteWriting();
    }

    // Takes a hand-made stream as it stands, so the bytes must already contain their own counts
    // and padding.
    void SetBytes(const std::vector<uint8_t>& bytes)
    {
        CacheCursorWriter cursor;
        cursor.InitWrite(m_Writer);
        cursor.WriteLarge(bytes.data(), bytes.size());
        cursor.CompleteWriting();
    }

    std::vector<uint8_t> Bytes()
    {
        std::vector<uint8_t> bytes(m_Writer.GetFileLength());
        // The content is split into blocks: byte kBlockSize + 2 is found in block 1 at offset 2.
        // The file length bounds the loop, because the last block may be partly filled.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = m_Writer.GetCacheBlocks()[i / BlockMemoryCacheWriter::kBlockSize]
                                                [i % BlockMemoryCacheWriter::kBlockSize];
        return bytes;
    }

    // Answers the bytes consumed.
    template <class Reader, class T>
    uint64_t Read(Reader& transfer, T* object, MonoScriptCache* cache = nullptr)
    {
        // Uses the writer's own blocks without copying them, so the block size has to be the one
        // they were written with.
        MemoryCacherReadBlocks reader(m_Writer.GetCacheBlocks(),
                                      static_cast<int32_t>(m_Writer.GetFileLength()),
                                      BlockMemoryCacheWriter::kBlockSize);
        transfer.GetCachedReader().InitRead(reader, 0, m_Writer.GetFileLength());
        TransferScriptObject(transfer, AsScripting(object), ClassOf<T>(), cache);
        return transfer.GetCachedReader().EndRead();
    }

    // Converting read of a stored layout, the script fields under a root "Base".
    template <class T> void ReadConverting(const TypeTree& stored, T* object)
    {
        MemoryCacherReadBlocks reader(m_Writer.GetCacheBlocks(),
                                      static_cast<int32_t>(m_Writer.GetFileLength()),
                                      BlockMemoryCacheWriter::kBlockSize);
        ConvertingRead transfer(stored.Root(), 0, m_Writer.GetFileLength(), 0, kMemSerialization);
        transfer.GetCachedReader().InitRead(reader, 0, m_Writer.GetFileLength());
        // Any answer other than 1 ends the read before a script field is transferred, and the
        // object keeps its values.
        if (transfer.BeginTransfer("Base", "MonoBehaviour", nullptr, true) != 1)
            return;
        TransferScriptObject(transfer, AsScripting(object), ClassOf<T>(), nullptr);
        transfer.EndTransfer();
        transfer.GetCachedReader().EndRead();
    }

private:
    BlockMemoryCacheWriter m_Writer;
};

template <class T> void BuildScriptTypeTree(T* object, TypeTree& tree)
{
    TypeTreeBuild transfer(tree, 0);
    // The root has the name and type that ReadConverting opens, so a tree built here can serve as
    // its stored layout.
    transfer.BeginTransfer("Base", "MonoBehaviour", object, 0);
    TransferScriptObject(transfer, AsScripting(object), ClassOf<T>(), nullptr);
    transfer.EndTransfer();
}

// Looks at direct children only and answers the first match; callers test the result with
// IsValid().
inline TypeTreeCursor FindChild(const TypeTreeCursor& parent, const char* name)
{
    for (TypeTreeCursor child = parent.FirstChild(); child.IsValid(); child = child.NextSibling())
        if (std::strcmp(child.Name(), name) == 0)
            return child;
    return TypeTreeCursor();
}

// "type name [meta flags] (children)" of a node and everything below it.
inline std::string DescribeNode(const TypeTreeCursor& node)
{
    std::string text =
        std::string(node.Type()) + " " + node.Name() + " [" + std::to_string(node.MetaFlags()) + "]";
    // A leaf gets no parentheses. A node "A a [0]" with one leaf "int b [1]" becomes "A a [0] (int
    // b [1]; )".
    if (node.ChildCount() == 0)
        return text;
    text += " (";
    for (TypeTreeCursor child = node.FirstChild(); child.IsValid(); child = child.NextSibling())
        text += DescribeNode(child) + "; ";
    return text + ")";
}

// Leaves out the node's own type, name and flags, so two fields with different names can be
// compared by what lies below them.
inline std::string DescribeChildren(const TypeTreeCursor& node)
{
    std::string text;
    for (TypeTreeCursor child = node.FirstChild(); child.IsValid(); child = child.NextSibling())
        text += DescribeNode(child) + "; ";
    return text;
}

template <class T> Ref<Array<T>> MakeArray(std::initializer_list<T> values)
{
    Ref<Array<T>> array = Array<T>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (const T& value : values)
        array->Data()[i++] = value;
    return array;
}

} // namespace script_test
