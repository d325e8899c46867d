// Writes seeds for JsonReadersFuzzer into the folder given: each test
// document of the JSON library (JSON_DOCUMENTS_DIR) as text, and the tree the
// parser makes of it in the binary form and in Base64, each behind its
// reader's selector byte.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Platform/Zembla/corlib/MemoryStream.h"
#include "Platform/Zembla/corlib/String.h"
#include "scripts/json/JsonNode.h"
#include "scripts/json/JsonTree.h"
#include "scripts/tests/ScriptRuntime.h"

namespace
{
// Puts the selector byte in front of the content, as the fuzz target takes its reader from the
// first byte modulo 3. Binary mode keeps line breaks and zero bytes unchanged. If the file cannot
// be opened, both writes do nothing and the result is false.
bool Seed(const std::filesystem::path& path, char reader, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.put(reader);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 1;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    if (!app_scripts::testing::StartScriptRuntime())
        return 1;
    bool ok = true;
    int written = 0;
    // The iteration order is unspecified, so a number in a seed's name does not identify a
    // document from one machine to the next.
    for (const auto& entry : std::filesystem::directory_iterator(JSON_DOCUMENTS_DIR))
    {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string stem = "doc-" + std::to_string(written++);
        // Seed stands before "&& ok" so that it still runs after an earlier failure; the other way
        // round, one failed write would skip the rest.
        ok = Seed(folder / (stem + "-text"), 0, text) && ok;
        zembla::Ref<app_scripts::JsonValueNode> tree =
            app_scripts::JsonTree::Parse(zembla::String::FromUtf8(text));
        // A document with no list or map at its top gives no tree and leaves only its text seed.
        if (tree.IsNull())
            continue;
        zembla::Ref<zembla::MemoryStream> memory = zembla::New<zembla::MemoryStream>();
        tree->WriteBinaryTo(memory);
        zembla::Ref<zembla::Array<uint8_t>> bytes = memory->ToArray();
        ok = Seed(folder / (stem + "-binary"), 1,
                  std::string(reinterpret_cast<const char*>(bytes->Data()),
                              static_cast<size_t>(bytes->Length()))) &&
             ok;
        ok = Seed(folder / (stem + "-base64"), 2, tree->ToBase64()->ToUtf8()) && ok;
    }
    // Trees and streams are locals of the loop body, so their references are gone before the
    // runtime stops.
    app_scripts::testing::StopScriptRuntime();
    // An empty document folder counts as a failure too.
    return ok && written > 0 ? 0 : 1;
}
