/*
 * Pins down the binary form of the node tree: a tag byte, then a payload, with containers holding
 * a count and their children. Small helpers turn a tree into bytes and bytes into a stream, so the
 * tests can compare exact sizes and feed in handmade damage. Other tests take the same form
 * through Base64, memory streams and files, and compare the compact text before and after. The
 * last ones cover saves that are cut off by a kill, and the compressed calls, which all refuse.
 * The file tests work on real folders and need a system with fork and mkdtemp.
 */
#include "scripts/json/JsonTree.h"
#include "scripts/json/tests/JsonTestSupport.h"

#include "Platform/Zembla/corlib/Convert.h"
#include "Platform/Zembla/corlib/FileStream.h"
#include "Platform/Zembla/corlib/MemoryStream.h"
#include "Runtime/Foundation/Platform/AtomicFileWrite.h"
#include "Testing/KillDuringSaves.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace app_scripts;
using namespace app_scripts::testing;
using zembla::New;
using zembla::Ref;

namespace
{
// Runs the writer on a growing memory stream and returns the bytes as a std::string, which
// compares and prints easily in the tests.
std::string BinaryOf(const Ref<JsonValueNode>& node)
{
    Ref<zembla::MemoryStream> memory = New<zembla::MemoryStream>();
    node->WriteBinaryTo(memory);
    EXPECT_TRUE(memory->get_CanWrite()); // the stream stays open
    Ref<zembla::Array<uint8_t>> bytes = memory->ToArray();
    // The length is passed along because the bytes may contain zeros, which would end a plain C
    // string early.
    return std::string(reinterpret_cast<const char*>(bytes->Data()), static_cast<size_t>(bytes->Length()));
}

// Copies the bytes into a managed array first, so the stream does not depend on the lifetime of
// the argument.
Ref<zembla::MemoryStream> StreamOf(const std::string& bytes)
{
    Ref<zembla::Array<uint8_t>> array = zembla::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), array->Data());
    return New<zembla::MemoryStream>(array);
}

// Takes the four bytes as they lie in memory. On a little-endian machine 7 becomes 07 00 00 00,
// and the expectations built from this hold if the writer uses that same order.
std::string Int32Bytes(int32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

// A folder of its own under the system's temporary folder, removed at the end.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and
        // pattern holds the real folder name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "json-binary-XXXXXX").string();
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Path = pattern;
    }
    ~TemporaryFolder() { std::filesystem::remove_all(m_Path); }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};
} // namespace

TEST(JsonBinary, TextNodesTakeTheFirstKindThatGivesTheirTextBack)
{
    struct Case
    {
        const char* text;
        JsonBinaryTag tag;
        size_t payloadBytes;
    };
    // A kind fits if reading it back gives the identical text. "007" would return from an integer
    // as "7", so it stays text: one length byte and three characters make 4. "True" would return
    // as "true" and is text as well, with 1 + 4 = 5 bytes. "0.123456789" has more digits than a
    // float gives back and therefore takes the 8 bytes of a double.
    const Case cases[] = {
        {"007", JsonBinaryTag::Text, 4},
        {"7", JsonBinaryTag::Int, 4},
        {"-12", JsonBinaryTag::Int, 4},
        {"0.5", JsonBinaryTag::Float, 4},
        {"0.123456789", JsonBinaryTag::Double, 8},
        {"true", JsonBinaryTag::Bool, 1},
        {"false", JsonBinaryTag::Bool, 1},
        {"True", JsonBinaryTag::Text, 5},
        {"abc", JsonBinaryTag::Text, 4},
        {"", JsonBinaryTag::Text, 1},
        {"1E+07", JsonBinaryTag::Float, 4},
        {"NaN", JsonBinaryTag::Float, 4},
    };
    for (const Case& c : cases)
    {
        const std::string bytes = BinaryOf(Text(c.text));
        ASSERT_FALSE(bytes.empty()) << c.text;
        EXPECT_EQ(static_cast<JsonBinaryTag>(bytes[0]), c.tag) << c.text;
        // The 1 is the tag byte in front of the payload.
        EXPECT_EQ(bytes.size(), 1 + c.payloadBytes) << c.text;
        EXPECT_EQ(U8(JsonValueNode::FromBase64(Text(c.text)->ToBase64())->GetText()), c.text) << c.text;
    }
    EXPECT_EQ(BinaryOf(Text("7")), std::string("\x04", 1) + Int32Bytes(7));
}

TEST(JsonBinary, TreesRoundTripThroughBase64AndStreams)
{
    // The escapes cover a two-byte UTF-8 character and a surrogate pair, so the text encoding is
    // tested along with the nesting.
    Ref<JsonValueNode> root =
        JsonTree::Parse(S(R"({"a":"x","b":[1,2.5,{"c":true}],"d":{"e":"\u00e9\ud83d\ude00"},"f":[]})"));
    const std::string compact = Compact(root);
    EXPECT_EQ(Compact(JsonValueNode::FromBase64(root->ToBase64())), compact);

    Ref<zembla::MemoryStream> memory = New<zembla::MemoryStream>();
    root->WriteBinaryTo(memory);
    // Writing leaves the position behind the last byte; without the rewind the reader would find
    // nothing.
    memory->set_Position(0);
    EXPECT_EQ(Compact(JsonValueNode::ReadBinaryFrom(memory)), compact);
    // The reader closed the stream.
    EXPECT_FALSE(memory->get_CanRead());
    EXPECT_EQ(RaisedException([&] { memory->get_Length(); }).first, "System.InvalidOperationException");
}

// The base node and the placeholder write no bytes, so the stored count must leave them out, or
// the reader would take following bytes for the missing children. Here the map has three children
// and stores two, and the inner list is handed three and stores one.
TEST(JsonBinary, ContainersCountOnlyTheChildrenThatWriteSomething)
{
    Ref<JsonMapNode> map = New<JsonMapNode>();
    map->SetChild(S("base"), New<JsonValueNode>());
    map->SetChild(S("kept"), Text("k"));
    Ref<JsonListNode> list = New<JsonListNode>();
    list->Append(map->GetChild(S("missing")));
    list->Append(New<JsonValueNode>());
    list->Append(Text("x"));
    map->SetChild(S("list"), list);
    Ref<JsonValueNode> back = JsonValueNode::FromBase64(map->ToBase64());
    EXPECT_EQ(Compact(back), R"({"kept":"k","list":["x"]})");
}

TEST(JsonBinary, AnEmptyKeyComesBackAsAnIdentifier)
{
    // Read in order: map tag, count 1, key length 0, text tag, text length 1, "v". The explicit
    // length 4 is needed because the last literal starts with a zero byte.
    const std::string bytes = std::string("\x02", 1) + Int32Bytes(1) + std::string("\x00\x03\x01v", 4);
    Ref<JsonValueNode> map = JsonValueNode::ReadBinaryFrom(StreamOf(bytes));
    ASSERT_EQ(map->ChildCount(), 1);
    const std::string key = U8(map->AsMap()->entries->KeyAt(0));
    // 32 hexadecimal digits and 4 hyphens make 36 characters.
    EXPECT_EQ(key.size(), 36u) << key;
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef-"), std::string::npos) << key;
    EXPECT_EQ(U8(map->GetAt(0)->GetText()), "v");
}

TEST(JsonBinary, DamagedInputFailsWithoutBuildingOrAllocating)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* exceptionClass;
        std::string message; // empty: the class's own
    };
    const std::string list = std::string("\x01", 1);
    const std::string map = std::string("\x02", 1);
    std::string deep;
    // The loop includes the limit itself and so opens kJsonMaxDepth + 1 lists, one more than
    // allowed. The integer added after it completes the data, which leaves the depth as the sole
    // reason to fail.
    for (int i = 0; i <= kJsonMaxDepth; ++i)
        deep += list + Int32Bytes(1);
    deep += "\x04" + Int32Bytes(1);
    // String lengths come in groups of seven bits, lowest first, with the high bit meaning that
    // more follow. FF FF FF FF 07 is thus 2147483647, a valid length far beyond the data, while a
    // fifth byte with its high bit set is a format error. The literal "\x03\x05" "abc" is split
    // because a, b and c are hexadecimal digits and would be drawn into the escape.
    const Case cases[] = {
        {"unknown tag", "\x09", "System.Exception", std::string(kJsonErrUnknownTag) + "9"},
        {"tag zero", std::string("\x00", 1), "System.Exception", std::string(kJsonErrUnknownTag) + "0"},
        {"empty input", "", "System.IO.EndOfStreamException", ""},
        {"short int", "\x04\x01\x02", "System.IO.EndOfStreamException", ""},
        {"list count beyond the bytes", list + Int32Bytes(INT32_MAX), "System.IO.EndOfStreamException", ""},
        {"map count beyond the bytes", map + Int32Bytes(INT32_MAX) + "\x01k",
         "System.IO.EndOfStreamException", ""},
        {"negative count", list + Int32Bytes(-1), "System.Exception",
         std::string(kJsonErrNegativeCount) + "-1"},
        {"string length beyond the bytes", "\x03\xFF\xFF\xFF\xFF\x07", "System.IO.EndOfStreamException", ""},
        {"truncated string",
         "\x03\x05"
         "abc",
         "System.IO.EndOfStreamException", ""},
        {"overlong length", "\x03\xFF\xFF\xFF\xFF\xFF\x01", "System.FormatException", ""},
        {"truncated list", list + Int32Bytes(2) + "\x04" + Int32Bytes(1), "System.IO.EndOfStreamException",
         ""},
        {"nesting too deep", deep, "System.Exception", kJsonErrTooDeep},
    };
    for (const Case& c : cases)
    {
        Ref<zembla::MemoryStream> stream = StreamOf(c.bytes);
        const auto raised = RaisedException([&] { JsonValueNode::ReadBinaryFrom(stream); });
        EXPECT_EQ(raised.first, c.exceptionClass) << c.name;
        if (!c.message.empty())
        {
            EXPECT_EQ(raised.second, c.message) << c.name;
        }
        EXPECT_FALSE(stream->get_CanRead()) << c.name << ": the stream is closed on failure too";
    }
    // "AQ=" has three characters where Base64 needs a multiple of four; "A*==" has the right
    // length but a character outside the alphabet.
    EXPECT_EQ(RaisedException([] { JsonValueNode::FromBase64(S("AQ=")); }).first, "System.FormatException");
    EXPECT_EQ(RaisedException([] { JsonValueNode::FromBase64(S("A*==")); }).first, "System.FormatException");
}

TEST(JsonBinary, FilesSaveIntoNewFoldersAndAShorterTreeOverALongerOneLoadsWhole)
{
    TemporaryFolder folder;
    // Neither a nor b exists yet, so the save has to create both.
    const std::string path = folder.Path() + "/a/b/tree.bin";
    Ref<JsonValueNode> longer = JsonTree::Parse(S(R"({"a":"a long text that takes room","b":[1,2,3]})"));
    longer->SaveFile(S(path));
    const auto longSize = std::filesystem::file_size(path);
    Ref<JsonValueNode> shorter = JsonTree::Parse(S(R"(["x"])"));
    shorter->SaveFile(S(path));
    EXPECT_EQ(std::filesystem::file_size(path), longSize); // written over, not shortened
    // Bytes of the longer tree still follow the shorter one in the file. Loading works because the
    // reader stops once the root is complete.
    EXPECT_EQ(Compact(JsonValueNode::LoadFile(S(path))), R"(["x"])");

    const std::string truncated = folder.Path() + "/truncated.bin";
    longer->SaveFile(S(truncated));
    // The binary form of this tree ends with the integer 3, a tag and four bytes. Cutting three
    // bytes leaves one byte of that number, so the damage shows up at the very last node.
    std::filesystem::resize_file(truncated, longSize - 3);
    EXPECT_EQ(RaisedException([&] { JsonValueNode::LoadFile(S(truncated)); }).first,
              "System.IO.EndOfStreamException");

    EXPECT_EQ(RaisedException([&] { JsonValueNode::LoadFile(S(folder.Path() + "/none.bin")); }).first,
              "System.IO.FileNotFoundException");
    // A plain file now stands where the save below needs a folder.
    std::ofstream(folder.Path() + "/file") << "x";
    EXPECT_EQ(RaisedException([&] { shorter->SaveFile(S(folder.Path() + "/file/tree.bin")); }).first,
              "System.IO.IOException");
}

// A tree of some tens of kilobytes that names its number in every item, so
// that a file mixing two saves reads back as neither.
std::string NumberedTreeText(long number)
{
    // The number is stored once under its own key, where the check can read it, and then 5000
    // times as an item. With number 12 an item adds five characters, about 25 KB in all.
    std::string text = "{\"number\":\"" + std::to_string(number) + "\",\"items\":[";
    for (int i = 0; i < 5000; ++i)
        text += (i == 0 ? "\"" : ",\"") + std::to_string(number) + "\"";
    return text + "]}";
}

TEST(JsonBinary, AKillDuringSavesLeavesTheLastFinishedOrTheNextWholeFile)
{
    // The first callback does one numbered save; the second reports what lies in the folder
    // afterwards: the number of a whole save, or one of the constants for a missing or torn file.
    KillDuringSaves(
        16,
        [](const std::string& folder, long number)
        { JsonTree::Parse(S(NumberedTreeText(number)))->SaveFile(S(folder + "/tree.bin")); },
        [](const std::string& folder) -> long
        {
            const std::string path = folder + "/tree.bin";
            if (!std::filesystem::exists(path))
                return kSavedFileMissing;
            Ref<JsonValueNode> tree;
            if (!RaisedException([&] { tree = JsonValueNode::LoadFile(S(path)); }).first.empty())
                return kSavedFileTorn;
            Ref<zembla::String> number = JsonValueNode::TextOrNull(tree->GetChild(S("number")));
            if (number.IsNull())
                return kSavedFileTorn;
            // The number found is used to build the complete expected text again. A single item
            // from another save makes the comparison fail, even if the file loads without an
            // error.
            const long found = std::stol(number->ToUtf8());
            return Compact(tree) == Compact(JsonTree::Parse(S(NumberedTreeText(found)))) ? found
                                                                                         : kSavedFileTorn;
        });
}

// A save killed in the middle leaves its temporary beside the file; the next
// save removes it once its process has ended, and leaves no temporary of its own.
TEST(JsonBinary, TheNextSaveRemovesWhatAKilledSaveLeftBeside)
{
    TemporaryFolder folder;
    const std::string path = folder.Path() + "/tree.bin";
    // Provides the id of a process that has certainly ended. The child leaves through _exit, which
    // skips the exit handlers and buffers inherited from the test, and waitpid reaps it, since an
    // unreaped child would still count as existing.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string leftover = AtomicWriteTemporaryPath(path.c_str(), static_cast<long>(child));
    std::ofstream(leftover, std::ios::binary) << "torn";
    JsonTree::Parse(S("{\"saved\":\"yes\"}"))->SaveFile(S(path));
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        entries.push_back(entry.path().filename().string());
    // A single expected name proves both points at once: the leftover is gone, and this save's own
    // temporary is too. It also makes the order of the directory walk irrelevant.
    EXPECT_EQ(std::vector<std::string>{"tree.bin"}, entries);
    EXPECT_EQ("yes",
              JsonValueNode::TextOrNull(JsonValueNode::LoadFile(S(path))->GetChild(S("saved")))->ToUtf8());
}

TEST(JsonBinary, TheCompressedFormIsNotAvailable)
{
    Ref<JsonValueNode> node = Text("x");
    Ref<zembla::MemoryStream> stream = New<zembla::MemoryStream>();
    const std::function<void()> calls[] = {
        [&] { node->WriteCompressedTo(stream); },
        [&] { node->SaveCompressedFile(S("/nonexistent/x")); },
        [&] { node->ToCompressedBase64(); },
        [&] { JsonValueNode::ReadCompressedFrom(stream); },
        [&] { JsonValueNode::LoadCompressedFile(S("/nonexistent/x")); },
        [&] { JsonValueNode::FromCompressedBase64(S("AA==")); },
    };
    // Comparing the message, not just the class, shows that the calls fail for lack of compression
    // and not because of the path that does not exist.
    for (const auto& call : calls)
        EXPECT_EQ(RaisedException(call).second, kJsonErrNoCompression);
}
