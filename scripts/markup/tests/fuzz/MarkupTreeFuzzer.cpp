// Fuzz target over the markup tree reader. The input up to its first zero
// byte is the markup text (as UTF-8); what follows it, when there is a zero
// byte, is a path walked from the root (values, nodes and lists). Malformed
// markup and a path index that is not a number or lies outside its list
// raise a managed exception by design; the target checks that nothing else
// happens.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/String.h"
#include "scripts/markup/MarkupTreeReader.h"
#include "scripts/tests/ScriptRuntime.h"

using app_scripts::MarkupNode;
using app_scripts::MarkupTreeReader;
using zembla::Ref;
using zembla::String;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!app_scripts::testing::StartScriptRuntime())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* zero = std::memchr(data, 0, size);
    const size_t textSize =
        zero != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : size;
    const std::string text(bytes, textSize);
    try
    {
        Ref<MarkupTreeReader> reader = zembla::New<MarkupTreeReader>();
        Ref<MarkupNode> root = reader->Parse(String::FromUtf8(text));
        if (zero == nullptr || root.IsNull())
            return 0;
        const Ref<String> path = String::FromUtf8(std::string(bytes + textSize + 1, size - textSize - 1));
        root->GetValue(path);
        root->GetNode(path);
        root->GetNodeList(path);
    }
    catch (const zembla::ManagedThrow&)
    {
    }
    return 0;
}
