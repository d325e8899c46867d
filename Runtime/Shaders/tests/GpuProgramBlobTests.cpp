/*
 * Builds shader program blobs in memory and checks what ReadGpuProgramBlob makes of them.
 * GpuProgramBlobWriter::Write lays out a filled description, while HandMade writes raw words for
 * headers and counts that a description would not produce. Both give a byte vector, which Read
 * passes on as a begin and an end pointer. An accepted blob yields a ParsedSubProgram whose fields
 * are compared with the input; a refused one yields null, never a partly filled record.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Runtime/Shaders/GpuProgramBlob/ReadGpuProgramBlob.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/LogCapture.h"

namespace
{
using Tintforge::ParsedSubProgram;

std::unique_ptr<ParsedSubProgram> Read(const std::vector<uint8_t>& bytes)
{
    return ReadGpuProgramBlob(bytes.data(), bytes.data() + bytes.size());
}

// The header with no keywords, then the given words.
std::vector<uint8_t> HandMade(std::initializer_list<uint32_t> after, uint32_t type = 4)
{
    GpuProgramBlobWriter writer;
    // The six words are the tag, the type, three words the reader ignores and a keyword count of
    // 0. The words in `after` therefore start at the code size and go on with the source mask and
    // the counts of bindings, groups and resources.
    for (uint32_t word : {GpuProgramBlobWriter::kTag, type, 0xDEADBEEFu, 0xFFFFFFFFu, 7u, 0u})
        writer.Word(word);
    for (uint32_t word : after)
        writer.Word(word);
    return writer.Bytes();
}

// One row of the section table: fill changes an empty description, check looks at the record read
// back. An ASSERT in check returns from that lambda only, so check must return void and the loop
// goes on with the next row.
struct BlobCase
{
    const char* what;
    std::function<void(GpuProgramBlobDescription&)> fill;
    std::function<void(const ParsedSubProgram&)> check;
};
} // namespace

TEST(GpuProgramBlobTests, EmptySectionsAfterTheHeader)
{
    // Reserved words may hold anything; code 0, mask 0, no bindings, groups or resources.
    std::vector<uint8_t> bytes = HandMade({0, 0, 0, 0, 0}, 23);
    auto program = Read(bytes);
    ASSERT_NE(nullptr, program);
    EXPECT_EQ(23, program->programType);
    // The blob holds no index of its own, so the field stays at -1 after reading.
    EXPECT_EQ(-1, program->blobIndex);
    EXPECT_EQ(0u, program->code.size());
    EXPECT_EQ(0u, program->channels.targetMask);
    EXPECT_EQ(0u, program->channels.sourceMask);
    EXPECT_TRUE(program->vectorParams.empty() && program->matrixParams.empty() &&
                program->textureParams.empty() && program->constantBuffers.empty());
    EXPECT_EQ(23, PeekGpuProgramBlobType(bytes.data(), bytes.data() + bytes.size()));
}

TEST(GpuProgramBlobTests, StringsArePaddedToFourBytes)
{
    GpuProgramBlobWriter five;
    five.String("abcde");
    // A length word, five characters and three padding bytes: 4 + 5 + 3 = 12. Four characters need
    // no padding, which gives 8.
    EXPECT_EQ(12u, five.Bytes().size());
    GpuProgramBlobWriter four;
    four.String("abcd");
    EXPECT_EQ(8u, four.Bytes().size());

    // Code of 5 bytes followed by the rest: read past the 3 padding bytes.
    GpuProgramBlobDescription description;
    description.code = "abcde";
    description.extraSourceMask = 0x10;
    description.keywords = {"FOG_EXP2", "SPOT"};
    auto program = Read(GpuProgramBlobWriter::Write(description));
    ASSERT_NE(nullptr, program);
    ASSERT_EQ(5u, program->code.size());
    EXPECT_EQ('e', program->code[4]);
    // The mask is the word right after the code. A reader that went on after 5 bytes instead of 8
    // would take padding for part of the mask.
    EXPECT_EQ(0x10u, program->channels.sourceMask);
    EXPECT_TRUE(program->keywords.IsEnabled(0));
    // The names turn on indexes 0 and 22 of the keyword table, not their positions 0 and 1 in the
    // blob's list.
    EXPECT_TRUE(program->keywords.IsEnabled(22));
}

TEST(GpuProgramBlobTests, SectionsFillTheRecord)
{
    GpuProgramBlobParameter vector{"_Color", 0, 1, 4, false, 16};
    GpuProgramBlobParameter scalar{"_Cutoff", 0, 1, 1, false, 32};
    GpuProgramBlobParameter matrix{"_Matrix", 0, 4, 4, true, 48};

    const BlobCase cases[] = {
        {"texture without sampler",
         [](GpuProgramBlobDescription& d) {
             // The last word packs two values: the low byte is the dimension and the bits above it
             // are a signed sampler index. 0xFFFFFF02 gives dimension 2 and sampler -1, meaning
             // none; 0x305 in the next row gives dimension 5 and sampler 3.
             d.resources = {{"_MainTex", 0, 3, 0xFFFFFF02u}};
         },
         [](const ParsedSubProgram& p)
         {
             ASSERT_EQ(1u, p.textureParams.size());
             EXPECT_STREQ("_MainTex", p.textureParams[0].name.c_str());
             EXPECT_EQ(3, p.textureParams[0].index);
             EXPECT_EQ(2, p.textureParams[0].dimension);
             EXPECT_EQ(-1, p.textureParams[0].samplerIndex);
         }},
        {"texture with sampler",
         [](GpuProgramBlobDescription& d) {
             d.resources = {{"_Cube", 0, 1, 0x305}};
         },
         [](const ParsedSubProgram& p)
         {
             ASSERT_EQ(1u, p.textureParams.size());
             EXPECT_EQ(5, p.textureParams[0].dimension);
             EXPECT_EQ(3, p.textureParams[0].samplerIndex);
         }},
        {"group 0 is never a constant buffer",
         [=](GpuProgramBlobDescription& d) {
             // Parameters of the first group go straight into the record's own lists, split by the
             // matrix flag. The scalar counts as a vector with one column, so two vectors and one
             // matrix are expected.
             d.groups = {{"$Globals", 64, {vector, scalar, matrix}}};
         },
         [](const ParsedSubProgram& p)
         {
             EXPECT_TRUE(p.constantBuffers.empty());
             ASSERT_EQ(2u, p.vectorParams.size());
             EXPECT_EQ(4, p.vectorParams[0].columnCount);
             EXPECT_EQ(16, p.vectorParams[0].index);
             EXPECT_EQ(1, p.vectorParams[1].columnCount);
             ASSERT_EQ(1u, p.matrixParams.size());
             EXPECT_EQ(4, p.matrixParams[0].rowCount);
             EXPECT_EQ(48, p.matrixParams[0].index);
         }},
        {"two groups make one constant buffer",
         [=](GpuProgramBlobDescription& d)
         {
             d.groups = {{"$Globals", 16, {vector}}, {"PerDraw", 80, {matrix, scalar}}};
             // A resource of kind 1 binds a constant buffer by name. Its index 2 ends up in
             // constantBufferBindings, apart from the buffer's layout in constantBuffers.
             d.resources = {{"PerDraw", 1, 2, 0}};
         },
         [](const ParsedSubProgram& p)
         {
             EXPECT_EQ(1u, p.vectorParams.size());
             ASSERT_EQ(1u, p.constantBuffers.size());
             EXPECT_STREQ("PerDraw", p.constantBuffers[0].name.c_str());
             EXPECT_EQ(80, p.constantBuffers[0].size);
             EXPECT_EQ(1u, p.constantBuffers[0].matrixParams.size());
             EXPECT_EQ(1u, p.constantBuffers[0].vectorParams.size());
             ASSERT_EQ(1u, p.constantBufferBindings.size());
             EXPECT_EQ(2, p.constantBufferBindings[0].bindIndex);
         }},
        {"resource kind 3 is skipped",
         [](GpuProgramBlobDescription& d) {
             // The unknown kind comes first, so "_Data" is read correctly only if the skipped
             // entry's words are still consumed.
             d.resources = {{"_Odd", 3, 9, 9}, {"_Data", 2, 4, 0}};
         },
         [](const ParsedSubProgram& p)
         {
             EXPECT_TRUE(p.textureParams.empty());
             ASSERT_EQ(1u, p.bufferParams.size());
             EXPECT_STREQ("_Data", p.bufferParams[0].name.c_str());
             EXPECT_EQ(4, p.bufferParams[0].index);
         }},
        {"bindings",
         [](GpuProgramBlobDescription& d)
         {
             d.extraSourceMask = 0x80;
             // Each pair is a source channel and a target. Target -1 marks a source that is used
             // but bound to nothing: {3, -1} sets bit 3 of the source mask and leaves the target
             // mask alone. Bit 7 comes from extraSourceMask 0x80, and targets without a binding
             // keep -1 in sourceForTarget.
             d.bindings = {{0, 0}, {3, -1}, {31, 27}};
         },
         [](const ParsedSubProgram& p)
         {
             EXPECT_EQ((1u << 0) | (1u << 27), p.channels.targetMask);
             EXPECT_EQ((1u << 0) | (1u << 3) | (1u << 7) | (1u << 31), p.channels.sourceMask);
             EXPECT_EQ(0, p.channels.sourceForTarget[0]);
             EXPECT_EQ(-1, p.channels.sourceForTarget[3]);
             EXPECT_EQ(31, p.channels.sourceForTarget[27]);
         }},
    };
    for (const BlobCase& c : cases)
    {
        // Names the row in failure messages, since the checks of all rows share this loop.
        SCOPED_TRACE(c.what);
        GpuProgramBlobDescription description;
        c.fill(description);
        auto program = Read(GpuProgramBlobWriter::Write(description));
        ASSERT_NE(nullptr, program);
        c.check(*program);
    }
}

TEST(GpuProgramBlobTests, RefusedBlobsGiveNoRecord)
{
    GpuProgramBlobDescription full;
    full.code = "void main() {}";
    full.groups = {{"$Globals", 16, {{"_Color", 0, 1, 4, false, 0}, {"_Tint", 0, 1, 4, false, 16}}}};
    full.resources = {{"_MainTex", 0, 0, 0xFFFFFF02u}};
    std::vector<uint8_t> bytes = GpuProgramBlobWriter::Write(full);
    // The unchanged blob must load; otherwise the refusals below would prove nothing.
    ASSERT_NE(nullptr, Read(bytes));

    // Cut inside the second parameter's words.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 16 - 12 - 8);
    EXPECT_EQ(nullptr, Read(cut));

    for (int bit = 0; bit < 32; ++bit)
    {
        // Starts from a fresh copy for each bit, so exactly one of the tag's 32 bits is wrong at a
        // time. Both the full read and the peek have to compare the whole tag.
        std::vector<uint8_t> tagged = bytes;
        tagged[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        EXPECT_EQ(nullptr, Read(tagged)) << bit;
        EXPECT_EQ(0, PeekGpuProgramBlobType(tagged.data(), tagged.data() + tagged.size())) << bit;
    }
    // Seven bytes are one short of the tag and type words, so the peek must check the length
    // before it reads the type. 0 is its answer for a refusal.
    EXPECT_EQ(0, PeekGpuProgramBlobType(bytes.data(), bytes.data() + 7));

    // A constant buffer whose size cannot be rounded up to 16 (group 0's size is not used).
    for (uint32_t size : {0x7FFFFFFFu, 0x80000000u})
    {
        GpuProgramBlobDescription description;
        description.groups = {{"$Globals", size, {}}, {"PerDraw", size, {}}};
        // Rounding 0x7FFFFFFF up to a multiple of 16 gives 0x80000000, which no longer fits a
        // signed 32-bit size; 0x80000000 is already out of range.
        EXPECT_EQ(nullptr, Read(GpuProgramBlobWriter::Write(description))) << size;
        // With only group 0 left the same size is accepted, which shows that the second group
        // caused the refusal.
        description.groups.pop_back();
        EXPECT_NE(nullptr, Read(GpuProgramBlobWriter::Write(description))) << size;
    }

    // Bindings that do not fit the 28 targets or the 32 source channels.
    const std::pair<int32_t, int32_t> badBindings[] = {{0, 28}, {0, -2}, {32, 0}, {-1, 0}};
    for (const auto& binding : badBindings)
    {
        GpuProgramBlobDescription description;
        // The valid pair in front makes sure that every binding is checked, not just the first.
        // Targets run from -1 to 27 and sources from 0 to 31.
        description.bindings = {{0, 0}, binding};
        EXPECT_EQ(nullptr, Read(GpuProgramBlobWriter::Write(description)))
            << binding.first << " " << binding.second;
    }
}

TEST(GpuProgramBlobTests, CountsLargerThanTheBytesLeftFailAtOnce)
{
    // 2^31 keywords in a blob of 40 bytes; then each other count.
    const std::vector<uint8_t> blobs[] = {
        []
        {
            GpuProgramBlobWriter writer;
            for (uint32_t word : {GpuProgramBlobWriter::kTag, 4u, 0u, 0u, 0u, 0x80000000u, 0u, 0u, 0u, 0u})
                writer.Word(word);
            return writer.Bytes();
        }(),
        HandMade({0xFFFFFFF0u, 0, 0, 0, 0}),       // code size
        HandMade({0, 0, 0x40000000u, 0, 0}),       // bindings
        HandMade({0, 0, 0, 0x7FFFFFFFu, 0}),       // groups
        HandMade({0, 0, 0, 1, 0, 0, 0x10000000u}), // parameters of group 0
        HandMade({0, 0, 0, 0, 0xFFFFFFFFu}),       // resources
    };
    // Each count has to be compared with the bytes left before it sizes an allocation or a loop.
    // The comparison must not wrap: 0x40000000 bindings of 8 bytes are 2^33 bytes, which is 0 in
    // 32 bits.
    for (const std::vector<uint8_t>& bytes : blobs)
        EXPECT_EQ(nullptr, Read(bytes));
}

TEST(GpuProgramBlobTests, TheShaderNamesARefusedBlob)
{
    // One word short: the resource count is missing, so the read fails at the very end of the
    // blob.
    std::vector<uint8_t> bytes = HandMade({0, 0, 0, 0});
    LogCapture capture;
    capture.Expect("Failed to load GpuProgram from binary shader data in 'Custom/Sky'.");
    capture.Expect("Failed to load GpuProgram from binary shader data in '<unknown shader>'.");
    EXPECT_EQ(nullptr, ReadGpuProgramBlobForShader(bytes.data(), bytes.data() + bytes.size(), "Custom/Sky"));
    // Without a shader name the message uses a placeholder, so null is a valid argument here.
    EXPECT_EQ(nullptr, ReadGpuProgramBlobForShader(bytes.data(), bytes.data() + bytes.size(), nullptr));
}
