// The binary form of the node tree and the operations that carry it through
// streams, files and Base64 text.

#include "scripts/json/JsonNode.h"

#include "Platform/Zembla/corlib/Convert.h"
#include "Platform/Zembla/corlib/FileStream.h"
#include "Platform/Zembla/corlib/MemoryStream.h"
#include "Platform/Zembla/corlib/NumberText.h"
#include "Runtime/Foundation/Platform/AtomicFileWrite.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace app_scripts
{
using zembla::BinaryReader;
using zembla::BinaryWriter;
using zembla::Ref;
using zembla::String;

namespace
{
thread_local int32_t t_BinaryWriteDepth = 0;

class BinaryWriteDepthGuard
{
public:
    BinaryWriteDepthGuard()
    {
        if (++t_BinaryWriteDepth > kJsonMaxDepth)
        {
            --t_BinaryWriteDepth;
            RaiseJsonError(kJsonErrTooDeep);
        }
    }
    ~BinaryWriteDepthGuard() { --t_BinaryWriteDepth; }
    BinaryWriteDepthGuard(const BinaryWriteDepthGuard&) = delete;
    BinaryWriteDepthGuard& operator=(const BinaryWriteDepthGuard&) = delete;
};

// Plain base nodes and placeholders write nothing, so a container counts
// only the children that write something: its count then matches what
// follows and every tree built in code reads back.
bool WritesBinary(const Ref<JsonValueNode>& node)
{
    JsonValueNode* raw = node.Get();
    if (raw == nullptr)
        return false;
    const zembla::Class* klass = raw->GetManagedClass();
    if (klass == zembla::ClassOf<JsonTextNode>() || klass == zembla::ClassOf<JsonMapNode>() ||
        klass == zembla::ClassOf<JsonListNode>())
        return true;
    return JsonNodeAs<JsonListNode>(raw) != nullptr || JsonNodeAs<JsonMapNode>(raw) != nullptr ||
           JsonNodeAs<JsonTextNode>(raw) != nullptr;
}

void WriteTag(BinaryWriter& writer, JsonBinaryTag tag)
{
    writer.Write(static_cast<uint8_t>(tag));
}

// Each element of a list is at least its tag byte; each map entry at least a
// key length byte and a tag byte. A count that promises more than the bytes
// left is refused before anything is built.
void CheckCount(BinaryReader& reader, int32_t count, int64_t bytesPerChild)
{
    if (count < 0)
        RaiseJsonError(std::string(kJsonErrNegativeCount) + std::to_string(count));
    const int64_t left = reader.BytesLeft();
    if (left >= 0 && int64_t{count} * bytesPerChild > left)
        zembla::RaiseEndOfStream();
}

Ref<JsonValueNode> ReadNode(const Ref<BinaryReader>& reader, int32_t depth)
{
    const uint8_t tag = reader->ReadByte();
    switch (static_cast<JsonBinaryTag>(tag))
    {
    case JsonBinaryTag::List:
    {
        if (depth >= kJsonMaxDepth)
            RaiseJsonError(kJsonErrTooDeep);
        const int32_t count = reader->ReadInt32();
        CheckCount(*reader, count, 1);
        Ref<JsonListNode> list = zembla::New<JsonListNode>();
        for (int32_t i = 0; i < count; ++i)
            list->Append(ReadNode(reader, depth + 1));
        return list;
    }
    case JsonBinaryTag::Map:
    {
        if (depth >= kJsonMaxDepth)
            RaiseJsonError(kJsonErrTooDeep);
        const int32_t count = reader->ReadInt32();
        CheckCount(*reader, count, 2);
        Ref<JsonMapNode> map = zembla::New<JsonMapNode>();
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<String> key = reader->ReadString();
            map->Insert(key, ReadNode(reader, depth + 1));
        }
        return map;
    }
    case JsonBinaryTag::Text:
        return zembla::New<JsonTextNode>(reader->ReadString());
    case JsonBinaryTag::Int:
        return zembla::New<JsonTextNode>(reader->ReadInt32());
    case JsonBinaryTag::Double:
        return zembla::New<JsonTextNode>(reader->ReadDouble());
    case JsonBinaryTag::Bool:
        return zembla::New<JsonTextNode>(reader->ReadBoolean());
    case JsonBinaryTag::Float:
        return zembla::New<JsonTextNode>(reader->ReadSingle());
    }
    RaiseJsonError(std::string(kJsonErrUnknownTag) + std::to_string(tag));
}

template <class F> void ClosingOnFailure(const Ref<zembla::Stream>& stream, F&& body)
{
    try
    {
        body();
    }
    catch (...)
    {
        stream->Close();
        throw;
    }
}

[[noreturn]] void RaiseNoCompression()
{
    RaiseJsonError(kJsonErrNoCompression);
}
} // namespace

void JsonListNode::WriteBinary(Ref<BinaryWriter> writer)
{
    BinaryWriteDepthGuard depth;
    int32_t count = 0;
    for (int32_t i = 0; i < items->get_Count(); ++i)
        count += WritesBinary(items->get_Item(i)) ? 1 : 0;
    WriteTag(*writer, JsonBinaryTag::List);
    writer->Write(count);
    for (int32_t i = 0; i < items->get_Count(); ++i)
    {
        Ref<JsonValueNode> item = items->get_Item(i);
        if (WritesBinary(item))
            item->WriteBinary(writer);
    }
}

void JsonMapNode::WriteBinary(Ref<BinaryWriter> writer)
{
    BinaryWriteDepthGuard depth;
    int32_t count = 0;
    for (int32_t i = 0; i < entries->get_Count(); ++i)
        count += WritesBinary(entries->ValueAt(i)) ? 1 : 0;
    WriteTag(*writer, JsonBinaryTag::Map);
    writer->Write(count);
    for (int32_t i = 0; i < entries->get_Count(); ++i)
    {
        Ref<JsonValueNode> value = entries->ValueAt(i);
        if (!WritesBinary(value))
            continue;
        writer->Write(entries->KeyAt(i));
        value->WriteBinary(writer);
    }
}

void JsonTextNode::WriteBinary(Ref<BinaryWriter> writer)
{
    // The first kind whose conversion there and back gives the stored text
    // exactly (what SetInt, SetFloat, SetDouble and SetBool of the value read
    // would store). A text that does not parse reads as 0, whose text "0"
    // the integer already took, so only parsed values need their text made.
    const std::u16string_view stored = text->View();
    const zembla::NumberFormat& format = zembla::CurrentNumberFormat();
    int32_t asInt = 0;
    if (zembla::TryParseInt32(stored, zembla::kNumberStyleInteger, format, asInt) &&
        zembla::Int32Text(asInt) == stored)
    {
        WriteTag(*writer, JsonBinaryTag::Int);
        writer->Write(asInt);
        return;
    }
    float asFloat = 0;
    if (zembla::TryParseSingle(stored, zembla::kNumberStyleAny, format, asFloat) &&
        zembla::SingleText(asFloat) == stored)
    {
        WriteTag(*writer, JsonBinaryTag::Float);
        writer->Write(asFloat);
        return;
    }
    double asDouble = 0;
    if (zembla::TryParseDouble(stored, zembla::kNumberStyleAny, format, asDouble) &&
        zembla::DoubleText(asDouble) == stored)
    {
        WriteTag(*writer, JsonBinaryTag::Double);
        writer->Write(asDouble);
        return;
    }
    const bool asBool = GetBool();
    if ((asBool ? kJsonTrueText : kJsonFalseText) == stored)
    {
        WriteTag(*writer, JsonBinaryTag::Bool);
        writer->Write(asBool);
        return;
    }
    WriteTag(*writer, JsonBinaryTag::Text);
    writer->Write(text);
}

void JsonValueNode::WriteBinaryTo(Ref<zembla::Stream> stream)
{
    Ref<BinaryWriter> writer = zembla::New<BinaryWriter>(stream);
    WriteBinary(writer);
    writer->Flush();
}

void JsonValueNode::SaveFile(Ref<String> path)
{
    if (path.IsNull())
        zembla::RaiseArgumentNullException("path");
    const std::string target = path->ToUtf8();
    const std::string folder = std::filesystem::path(target).parent_path().string();
    if (!folder.empty())
        zembla::Directory::CreateDirectory(String::FromUtf8(folder));
    // The tree goes into a file beside the old one, which then replaces it
    // whole, so that a crash or a failed write leaves the old file as it was.
    // The bytes are those of a write over the old file from its start: a
    // longer earlier tree leaves its tail behind, which reading never reaches.
    Ref<zembla::MemoryStream> memory = zembla::New<zembla::MemoryStream>();
    WriteBinaryTo(memory);
    std::string bytes(reinterpret_cast<const char*>(memory->Bytes()), static_cast<size_t>(memory->_length));
    {
        std::ifstream old(target, std::ios::binary);
        if (old && old.seekg(0, std::ios::end) && static_cast<size_t>(old.tellg()) > bytes.size())
        {
            const size_t oldSize = static_cast<size_t>(old.tellg());
            std::string tail(oldSize - bytes.size(), '\0');
            old.seekg(static_cast<std::streamoff>(bytes.size()));
            if (old.read(tail.data(), static_cast<std::streamsize>(tail.size())))
                bytes += tail;
        }
    }
    const int error = WriteFileAtomically(target.c_str(), bytes.data(), bytes.size());
    if (error != 0)
        zembla::RaiseIOException("Could not replace \"" + target + "\": " + std::strerror(error));
}

Ref<String> JsonValueNode::ToBase64()
{
    Ref<zembla::MemoryStream> memory = zembla::New<zembla::MemoryStream>();
    WriteBinaryTo(memory);
    return zembla::Convert::ToBase64String(memory->Bytes(), static_cast<size_t>(memory->_length));
}

Ref<JsonValueNode> JsonValueNode::ReadBinary(Ref<BinaryReader> reader)
{
    if (reader.IsNull())
        zembla::RaiseArgumentNullException("reader");
    return ReadNode(reader, 0);
}

Ref<JsonValueNode> JsonValueNode::ReadBinaryFrom(Ref<zembla::Stream> stream)
{
    Ref<BinaryReader> reader = zembla::New<BinaryReader>(stream);
    Ref<JsonValueNode> node;
    ClosingOnFailure(stream, [&] { node = ReadBinary(reader); });
    reader->Close();
    return node;
}

Ref<JsonValueNode> JsonValueNode::LoadFile(Ref<String> path)
{
    Ref<zembla::FileStream> file =
        zembla::New<zembla::FileStream>(path, zembla::FileMode::Open, zembla::FileAccess::Read);
    return ReadBinaryFrom(file);
}

Ref<JsonValueNode> JsonValueNode::FromBase64(Ref<String> text)
{
    Ref<zembla::MemoryStream> memory =
        zembla::New<zembla::MemoryStream>(zembla::Convert::FromBase64String(text));
    return ReadBinary(zembla::New<BinaryReader>(memory));
}

void JsonValueNode::WriteCompressedTo(Ref<zembla::Stream>)
{
    RaiseNoCompression();
}
void JsonValueNode::SaveCompressedFile(Ref<String>)
{
    RaiseNoCompression();
}
Ref<String> JsonValueNode::ToCompressedBase64()
{
    RaiseNoCompression();
}
Ref<JsonValueNode> JsonValueNode::ReadCompressedFrom(Ref<zembla::Stream>)
{
    RaiseNoCompression();
}
Ref<JsonValueNode> JsonValueNode::LoadCompressedFile(Ref<String>)
{
    RaiseNoCompression();
}
Ref<JsonValueNode> JsonValueNode::FromCompressedBase64(Ref<String>)
{
    RaiseNoCompression();
}
} // namespace app_scripts
