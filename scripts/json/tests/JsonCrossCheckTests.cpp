// Well-formed documents read by the node tree give what Python's json module
// reads from them, every scalar compared as text (the expected listings are
// written at build time by json_flatten.py).

#include "scripts/json/JsonTree.h"
#include "scripts/json/tests/JsonTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace app_scripts;
using namespace app_scripts::testing;
using zembla::Ref;

namespace
{
// Reads in binary mode so line ends stay as they are. A file that cannot be opened gives an empty
// string, which the test turns into a failure for the listings.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Keeps a key or text on one line and free of tabs, which separate path and value. The backslash
// is doubled as well, so a real line feed and the two characters \n remain distinguishable.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

void Flatten(const Ref<JsonValueNode>& node, const std::string& path, std::string& lines)
{
    if (Ref<JsonMapNode> map = dynamic_cast<JsonMapNode*>(node.Get()))
    {
        lines += path + "\t{" + std::to_string(map->ChildCount()) + "}\n";
        for (int32_t i = 0; i < map->ChildCount(); ++i)
            Flatten(map->GetAt(i), path + "." + Escaped(U8(map->entries->KeyAt(i))), lines);
    }
    else if (Ref<JsonListNode> list = dynamic_cast<JsonListNode*>(node.Get()))
    {
        lines += path + "\t[" + std::to_string(list->ChildCount()) + "]\n";
        for (int32_t i = 0; i < list->ChildCount(); ++i)
            Flatten(list->GetAt(i), path + "[" + std::to_string(i) + "]", lines);
    }
    else
        lines += path + "\t=" + Escaped(U8(node->GetText())) + "\n";
}
} // namespace

TEST(JsonCrossCheck, WellFormedDocumentsReadAsPythonReadsThem)
{
    const std::filesystem::path documents =
        std::filesystem::path(ORVEX_SCRIPT_SOURCE_DIR) / "tests" / "documents";
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(documents))
    {
        if (entry.path().extension() != ".json")
            continue;
        const std::string name = entry.path().stem().string();
        const std::string expected = ReadFile(std::filesystem::path(JSON_EXPECTED_DIR) / (name + ".txt"));
        ASSERT_FALSE(expected.empty()) << name << ": no listing from Python";
        Ref<JsonValueNode> root = JsonTree::Parse(S(ReadFile(entry.path())));
        ASSERT_FALSE(root.IsNull()) << name;
        std::string lines;
        Flatten(root, "$", lines);
        EXPECT_EQ(lines, expected) << name;
        // The tree's own texts read back the same way.
        std::string again;
        Flatten(JsonTree::Parse(root->ToJsonText()), "$", again);
        EXPECT_EQ(again, expected) << name << " (compact text)";
        // Flatten appends, so the lines of the previous pass must go first.
        again.clear();
        Flatten(JsonTree::Parse(root->ToIndentedText(S(""))), "$", again);
        EXPECT_EQ(again, expected) << name << " (indented text)";
        ++checked;
    }
    // Keeps the test from passing without having compared anything, for example when the folder
    // holds no documents.
    EXPECT_GE(checked, 4);
}
