// Fuzz target over the JSON readers. The first byte picks the reader: 0 the
// text parser (the rest as UTF-8), 1 the binary form from a stream, 2 the
// Base64 form. Malformed input raises a managed exception by design; the
// target checks that nothing else happens, and that every tree a reader
// gives writes back as text, indented text, the binary form and Base64
// (a writer that raises on such a tree aborts: a finding).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/MemoryStream.h"
#include "Platform/Zembla/corlib/String.h"
#include "scripts/json/JsonNode.h"
#include "scripts/json/JsonTree.h"
#include "scripts/tests/ScriptRuntime.h"

using app_scripts::JsonTree;
using app_scripts::JsonValueNode;
using zembla::Ref;

namespace
{
Ref<zembla::MemoryStream> StreamOf(const uint8_t* data, size_t size)
{
    Ref<zembla::Array<uint8_t>> array = zembla::Array<uint8_t>::New(static_cast<int32_t>(size));
    std::copy(data, data + size, array->Data());
    return zembla::New<zembla::MemoryStream>(array);
}

void WriteBack(const Ref<JsonValueNode>& tree)
{
    if (tree.IsNull())
        return;
    try
    {
        tree->ToJsonText();
        tree->ToIndentedText(zembla::String::FromUtf8("  "));
        Ref<zembla::MemoryStream> memory = zembla::New<zembla::MemoryStream>();
        tree->WriteBinaryTo(memory);
        JsonValueNode::FromBase64(tree->ToBase64());
    }
    catch (const zembla::ManagedThrow&)
    {
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!app_scripts::testing::StartScriptRuntime())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    Ref<JsonValueNode> tree;
    try
    {
        switch (data[0] % 3)
        {
        case 0:
            tree = JsonTree::Parse(zembla::String::FromUtf8(rest));
            break;
        case 1:
            tree = JsonValueNode::ReadBinaryFrom(StreamOf(data + 1, size - 1));
            break;
        default:
            tree = JsonValueNode::FromBase64(zembla::String::FromUtf8(rest));
            break;
        }
    }
    catch (const zembla::ManagedThrow&)
    {
        return 0;
    }
    WriteBack(tree);
    return 0;
}
