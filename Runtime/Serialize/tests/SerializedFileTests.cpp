/*
 * Checks how SerializedFile opens files and reads objects across format versions, byte orders and
 * layouts. Most tests build a description, damage or adjust one part of it or of the written
 * bytes, and compare the result of opening: 0 for success, -1 for a refused file and 1 for a
 * version that is too new. Tests that go on to read objects compare the fields with values
 * recomputed from the path ID. The last test takes the same route through a file on disk, which
 * also needs the file system and the asynchronous read manager.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>

#include <unistd.h>

#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Serialize/tests/SerializedFileTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// Stands in for a script object whose reference is written as two plain integers. The path ID
// follows the file ID directly in four bytes, so the pair starting at "m_Script" reads as a
// reference with a 32-bit path ID, twelve bytes in all with m_Enabled.
struct Behaviour
{
    int32_t m_Enabled = 1;
    int32_t fileID = 0;
    int32_t pathID = 0;
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        t.Transfer(m_Enabled, "m_Enabled");
        t.Transfer(fileID, "m_Script");
        t.Transfer(pathID, "m_ScriptPath");
    }
};

const char* const kMismatch = "Mismatched serialization in the builtin class";
const char* const kVersionError = "Invalid serialized file version.";

struct FileHolder
{
    explicit FileHolder(SerializedFile* opened) : file(opened) {}
    // Releases the file on every way out of a test, including the early return of a failed ASSERT,
    // and also when opening failed, since Open answers a file object in that case too.
    ~FileHolder() { file->Release(); }
    SerializedFile* file;
};

// Recomputes the expected fields with FillSample instead of repeating them. The size is asserted
// first because indexing a shorter list would be out of bounds; a failed ASSERT leaves only this
// helper, not the calling test. Element 1 is the one checked because it alone varies with the path
// ID.
void ExpectSample(const SampleObject& object, int64_t pathID)
{
    SampleObject expected;
    FillSample(expected, pathID);
    EXPECT_EQ(object.m_Value, expected.m_Value);
    EXPECT_STREQ(object.m_Name.c_str(), expected.m_Name.c_str());
    EXPECT_EQ(object.m_Scale, expected.m_Scale);
    ASSERT_EQ(object.m_List.size(), 3u);
    EXPECT_EQ(object.m_List[1], static_cast<int32_t>(pathID));
}

// Opens a private copy of the bytes just for the result code and releases the file at once, while
// the memory it reads from still exists.
int OpenResult(const std::vector<uint8_t>& bytes)
{
    InMemorySerializedFile memory(bytes);
    int result = 0;
    memory.Open(&result)->Release();
    return result;
}

// Overwrites four bytes with the highest one first: 16 becomes 00 00 00 10. The header's integers
// are in this order even when the object data is little-endian, as in the malformed-header test.
// The caller must make sure that at + 3 lies inside the vector.
void PutBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
}
} // namespace

// Every version with and without trees (old versions carry no engine
// version, so only their tree-bearing form passes the version check), both
// byte orders; the layout matches, so the plain or swapped read is used.
// Version-3 trees carry no meta flags and so describe unaligned data; their
// shape is covered by the type-tree tests.
TEST(SerializedFile, ReadsEveryFormatVersionInBothByteOrders)
{
    const uint32_t versions[] = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 2};
    for (uint32_t version : versions)
        for (bool bigEndian : {false, true})
            for (bool trees : {false, true})
            {
                if (!trees && version < 7)
                    continue;
                SCOPED_TRACE(testing::Message()
                             << "version " << version << " big " << bigEndian << " trees " << trees);
                SampleFixture fixture(version, bigEndian, trees);
                InMemorySerializedFile memory(WriteSerializedFile(fixture.description));
                // No expected outcome is -2, so a result that was not written cannot pass for one.
                int result = -2;
                // Declared after memory, so it is destroyed first and the file is released before
                // its blocks go away.
                FileHolder holder(memory.Open(&result));
                ASSERT_EQ(result, 0);
                SerializedFile& file = *holder.file;
                EXPECT_EQ(file.IsSwapped(), bigEndian);
                EXPECT_EQ(file.HasTypeTrees(), trees);
                EXPECT_EQ(file.GetHighestPathID(), 5);
                // Path ID 3 lies below the highest ID but has no object, so a lookup has to search
                // the table and not just compare against the maximum.
                EXPECT_FALSE(file.HasObject(3));
                for (int64_t pathID : {1, 2, 5})
                {
                    ASSERT_TRUE(file.HasObject(pathID));
                    SampleObject object;
                    // Starts at the opposite of the expected value, so the check below proves that
                    // ReadObject wrote it.
                    bool converted = true;
                    const TypeTree* stored = nullptr;
                    file.ReadObject(pathID, 0, true, &stored, &converted, object);
                    EXPECT_FALSE(converted);
                    // A file without trees has no stored layout to hand out, so the pointer must
                    // be null exactly then.
                    EXPECT_EQ(stored != nullptr, trees);
                    EXPECT_TRUE(object.IsPersistent());
                    ExpectSample(object, pathID);
                }
            }
}

TEST(SerializedFile, InitResultsForMalformedHeaders)
{
    SampleFixture fixture(15, false, true);
    std::vector<uint8_t> good = WriteSerializedFile(fixture.description);
    std::vector<uint8_t> versionSixteen = good;
    // The version stands at offset 8. Sixteen is one above the newest version read here and gets
    // the separate result 1, whereas the too old version 1 gives -1.
    PutBigEndian(versionSixteen, 8, 16);
    std::vector<uint8_t> versionOne = good;
    PutBigEndian(versionOne, 8, 1);
    std::vector<uint8_t> byteOrderTwo = good;
    // The byte-order flag is the single byte at offset 16, and only 0 and 1 have a meaning.
    byteOrderTwo[16] = 2;
    std::vector<uint8_t> metadataPastFile = good;
    // The metadata size at offset 0 does not count the header, so a size equal to the whole file
    // reaches past its end by the header's length.
    PutBigEndian(metadataPastFile, 0, static_cast<uint32_t>(good.size()));
    std::vector<uint8_t> fileSizePastRange = good;
    // The recorded file size at offset 4 is just one byte more than what the reader holds, the
    // smallest excess there can be.
    PutBigEndian(fileSizePastRange, 4, static_cast<uint32_t>(good.size() + 1));

    // Every case is derived from the same good bytes, and the good file itself is opened first, so
    // a failure can be put down to the one change. Nineteen bytes are one short of the 20-byte
    // header.
    const std::tuple<const char*, std::vector<uint8_t>, int> cases[] = {
        {"good", good, 0},
        {"19 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 19), -1},
        {"version 16", versionSixteen, 1},
        {"version 1", versionOne, -1},
        {"byte order 2", byteOrderTwo, -1},
        {"metadata past the file", metadataPastFile, -1},
        {"file size past the range", fileSizePastRange, -1},
    };
    for (const auto& [name, bytes, expected] : cases)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(OpenResult(bytes), expected);
    }
}

// A record that starts at metadata offset 38 takes its path ID from offset 40.
TEST(SerializedFile, Version14AlignsObjectRecordsToFour)
{
    SampleFixture fixture(14, false, false);
    // The length of this text decides where the record falls: four characters and a terminator
    // bring it to offset 38, and a text of another length would move it. The ending "\n2" lets a
    // file without trees pass the version check.
    fixture.description.engineVersion = "xx\n2";
    fixture.description.objects.resize(1);
    // Eight different bytes, so a path ID read from a shifted position cannot match by chance.
    fixture.description.objects[0].pathID = 0x0102030405060708ll;
    std::vector<uint8_t> bytes = WriteSerializedFile(fixture.description);
    int64_t stored;
    // Skips the 20-byte header, then 40 bytes of metadata. Without the padding the ID would begin
    // at 38 and the comparison would fail. Copying avoids reading an integer through a byte
    // pointer.
    std::memcpy(&stored, bytes.data() + 20 + 40, 8);
    EXPECT_EQ(stored, 0x0102030405060708ll);
    InMemorySerializedFile memory(bytes);
    int result = -2;
    FileHolder holder(memory.Open(&result));
    ASSERT_EQ(result, 0);
    EXPECT_TRUE(holder.file->HasObject(0x0102030405060708ll));
}

TEST(SerializedFile, EngineVersionIsCheckedOnlyForFilesWithoutTrees)
{
    // The check depends on three things. Trees or an empty object table switch it off, as the last
    // two rows show with a version that is otherwise refused. In a text with a line break the
    // number after the break decides and the part before it does not matter.
    const std::tuple<const char*, bool, bool, bool> cases[] = {
        // version string, trees, empty object table, accepted
        {"5.3.0p0", false, false, true},     {"5.3.0p1", false, false, false},
        {"anything\n2", false, false, true}, {"anything\n3", false, false, false},
        {"5.3.0p1", true, false, true},      {"5.3.0p1", false, true, true},
    };
    for (const auto& [text, trees, empty, accepted] : cases)
    {
        SCOPED_TRACE(text);
        SampleFixture fixture(15, false, trees);
        fixture.description.engineVersion = text;
        if (empty)
            fixture.description.objects.clear();
        LogCapture capture;
        if (!accepted)
            capture.Expect(
                std::strcmp(text, "5.3.0p1") == 0
                    ? "Invalid serialized file version. File: \"none\". Expected version: 5.3.0p0. Actual version: 5.3.0p1."
                    : kVersionError);
        EXPECT_EQ(OpenResult(WriteSerializedFile(fixture.description)), accepted ? 0 : -1);
    }
}

TEST(SerializedFile, AnotherTargetPlatformIsRefused)
{
    SampleFixture fixture(15, false, true);
    fixture.description.targetPlatform = 13;
    LogCapture capture;
    // The message has to name the platform recorded in the file, and the open must fail although
    // the rest of the file is in order.
    capture.Expect("File's Build target is: 13\n");
    EXPECT_EQ(OpenResult(WriteSerializedFile(fixture.description)), -1);
}

// Start + size reaching one byte past the object limit fails the metadata,
// and so does a count that the metadata cannot hold.
TEST(SerializedFile, RecordsAndCountsBeyondTheirLimitsFailTheMetadata)
{
    for (uint32_t version : {15u, 8u})
        for (uint32_t extra : {0u, 1u})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << " extra " << extra);
            SampleFixture fixture(version, false, true);
            // Only the size in the record grows, not the data. The last object ends exactly at the
            // limit, so 0 is the largest extra that still fits and 1 is the first that does not.
            fixture.description.objects.back().recordedSizeExtra = extra;
            EXPECT_EQ(OpenResult(WriteSerializedFile(fixture.description)), extra == 0 ? 0 : -1);
        }
    SampleFixture fixture(15, false, false);
    fixture.description.objects.clear();
    std::vector<uint8_t> bytes = WriteSerializedFile(fixture.description);
    // Without objects, script types or externals the metadata ends with three
    // zero counts and an empty string: make the object count huge.
    size_t objectCount = 20 + static_cast<size_t>(bytes[3]) - 13;
    // Sets the highest byte of a little-endian count, giving 0x7F000000: enormous, yet still
    // positive as a signed number.
    bytes[objectCount + 3] = 0x7F;
    EXPECT_EQ(OpenResult(bytes), -1);
}

TEST(SerializedFile, PlainReadsReportASizeMismatch)
{
    for (bool bigEndian : {false, true})
    {
        SampleFixture fixture(15, bigEndian, false);
        // One byte more than the layout consumes. Without trees there is no stored layout to
        // compare with, so the surplus is noticed only by the size once the read is done.
        fixture.description.objects[0].bytes.push_back(0);
        InMemorySerializedFile memory(WriteSerializedFile(fixture.description));
        int result = -2;
        FileHolder holder(memory.Open(&result));
        ASSERT_EQ(result, 0);
        SampleObject object;
        LogCapture capture;
        capture.Expect(kMismatch, 1);
        holder.file->ReadObject(1, 0, false, nullptr, nullptr, object);
        // The mismatch is reported but does not undo the read: the fields before the extra byte
        // must still be right.
        ExpectSample(object, 1);
    }
}

TEST(SerializedFile, ConvertingReadTakesAnOlderLayoutAndSaysSo)
{
    // The conversion from the 16-bit value to the 32-bit one needs a registered converter. The
    // registry is shared by the whole program, so it is emptied again at the end of the test.
    RegisterBuiltinConverters();
    OldSampleObject old;
    // Two strings of different lengths, so skipping the dropped list means walking through its
    // elements, not jumping a fixed distance.
    old.m_Names = {EngineString("gone"), EngineString("also gone")};
    // Negative and too large for one byte, so both bytes and the sign must survive widening:
    // without sign extension -300 would arrive as 65236.
    old.m_Value = -300;
    old.m_Name = "kept";
    old.m_List.assign({4, 5});
    TypeTree oldTree;
    GenerateTypeTree(old, oldTree, 0);

    for (bool bigEndian : {false, true})
    {
        SerializedFileDescription description;
        description.bigEndian = bigEndian;
        SerializedFileDescription::Type type;
        type.typeID = SampleObject::kClassID;
        // The type carries the current class ID but the old tree, and this difference is what
        // leads ReadObject to the converting read.
        type.tree = &oldTree;
        description.types.push_back(type);
        SerializedFileDescription::Object object;
        object.pathID = 9;
        object.typeID = object.classID = SampleObject::kClassID;
        object.bytes = ObjectBytes(old, bigEndian);
        object.bytes.push_back(0); // a short converting read is not reported
        description.objects.push_back(object);

        InMemorySerializedFile memory(WriteSerializedFile(description));
        int result = -2;
        FileHolder holder(memory.Open(&result));
        ASSERT_EQ(result, 0);
        SampleObject current;
        bool converted = false;
        holder.file->ReadObject(9, 0, false, nullptr, &converted, current);
        EXPECT_TRUE(converted);
        EXPECT_EQ(current.m_Value, -300);
        EXPECT_STREQ(current.m_Name.c_str(), "kept");
        EXPECT_EQ(current.m_Scale, 0.5f); // absent: keeps the value Reset gave it
        ASSERT_EQ(current.m_List.size(), 2u);
        EXPECT_EQ(current.m_List[1], 5);
        // The outcome is also kept on the type itself, not just in the converted flag handed back
        // by the read.
        EXPECT_EQ(holder.file->FindType(SampleObject::kClassID)->layoutState, 1);
    }
    ClearConverters();
}

TEST(SerializedFile, ClassIDsArePatchedAndScriptTypesResolved)
{
    SampleFixture fixture(15, false, true);
    // Class 241 is an old number that opening the file must turn into 240, without any script
    // being involved.
    fixture.description.objects[0].classID = 241;
    fixture.description.objects[1].classID = 114;
    fixture.description.objects[1].scriptTypeIndex = 0;
    fixture.description.objects[2].classID = 114;
    fixture.description.objects[2].scriptTypeIndex = 1;
    // File index 0 means this file and 1 its first external, the default resources added below.
    // Entry {1, 12000} therefore names a built-in script, which turns object 2 into class 218 with
    // no script reference left, so its file index reads -1. Entry {0, 77} is an ordinary script,
    // and object 5 stays class 114.
    fixture.description.scriptTypes = {{1, 12000}, {0, 77}};
    SerializedFileDescription::External external;
    external.path = "library/orvex default resources";
    fixture.description.externals.push_back(external);
    InMemorySerializedFile memory(WriteSerializedFile(fixture.description));
    int result = -2;
    FileHolder holder(memory.Open(&result));
    ASSERT_EQ(result, 0);
    EXPECT_EQ(holder.file->GetClassID(1), 240);
    EXPECT_EQ(holder.file->GetClassID(2), 218);
    int classID = 0;
    ScriptTypeReference script{};
    MemoryLabel label = kMemDefault;
    ASSERT_TRUE(holder.file->GetProduceData(5, classID, script, label));
    EXPECT_EQ(classID, 114);
    EXPECT_EQ(script.fileIndex, 0);
    EXPECT_EQ(script.localID, 77);
    EXPECT_EQ(label, kMemBaseObject);
    ASSERT_TRUE(holder.file->GetProduceData(2, classID, script, label));
    EXPECT_EQ(script.fileIndex, -1);
    ASSERT_EQ(holder.file->GetExternalCount(), 1u);
    EXPECT_STREQ(holder.file->GetExternal(0).pathName.c_str(), "library/orvex default resources");

    // A script-type index the table does not hold makes the file invalid.
    fixture.description.objects[2].scriptTypeIndex = 2;
    // The table has two entries, so 2 is the first index outside it.
    EXPECT_EQ(OpenResult(WriteSerializedFile(fixture.description)), -1);
}

// Version 10 records carry no script-type index: it is taken from the
// "m_Script" reference inside each behaviour's bytes.
TEST(SerializedFile, Version10ExtractsScriptTypesFromBehaviourData)
{

    for (bool bigEndian : {false, true})
    {
        TypeTree tree;
        Behaviour prototype;
        // Behaviour is not an Object, so its tree is built by running its Transfer directly. The
        // tree is what tells where "m_Script" lies in the object's bytes.
        TypeTreeBuild builder(tree, 0);
        builder.Transfer(prototype, "Base");
        SerializedFileDescription description;
        description.version = 10;
        description.bigEndian = bigEndian;
        SerializedFileDescription::Type type;
        type.typeID = 114;
        type.tree = &tree;
        description.types.push_back(type);
        for (int64_t pathID : {1, 2, 3})
        {
            Behaviour behaviour;
            behaviour.fileID = 2;
            // Objects 1 and 2 share the script (2, 30), and object 3 uses (2, 40). Three objects
            // must therefore yield two table entries, numbered in order of first appearance:
            // indices 0, 0 and 1.
            behaviour.pathID = pathID == 3 ? 40 : 30;
            SerializedFileDescription::Object object;
            object.pathID = pathID;
            object.typeID = object.classID = 114;
            object.bytes = ObjectBytes(behaviour, bigEndian);
            description.objects.push_back(object);
        }
        InMemorySerializedFile memory(WriteSerializedFile(description));
        int result = -2;
        FileHolder holder(memory.Open(&result));
        ASSERT_EQ(result, 0);
        ASSERT_EQ(holder.file->GetScriptTypes().size(), 2u);
        EXPECT_EQ(holder.file->GetScriptTypes()[1].localID, 40);
        EXPECT_EQ(holder.file->GetObjects()[1].scriptTypeIndex, 0);
        EXPECT_EQ(holder.file->GetObjects()[2].scriptTypeIndex, 1);
    }
}

TEST(SerializedFile, OpensFromDiskThroughTheBlockCacher)
{
    SampleFixture fixture(15, true, true);
    // A writable array and not a literal pointer, because mkstemp replaces the X characters in
    // place with the name it chose.
    char pattern[] = "/tmp/orvex-serialized-XXXXXX";
    int descriptor = mkstemp(pattern);
    ASSERT_GE(descriptor, 0);
    // Only the unique name is needed; the contents are written through the path afterwards.
    close(descriptor);
    ASSERT_TRUE(WriteBytesToPath(pattern, WriteSerializedFile(fixture.description)));
    // Both services must exist before Init reads from the path. They are taken down in reverse
    // order.
    CreateFileSystem();
    CreateAsyncReadManager();
    {
        SerializedFile* file = ORVEX_NEW(SerializedFile, kMemSerialization)();
        ASSERT_EQ(file->Init(pattern, nullptr, 256, 0), 0);
        SampleObject object;
        file->ReadObject(2, 0, false, nullptr, nullptr, object);
        ExpectSample(object, 2);
        // The file has to be released while the read manager and the file system still exist,
        // hence the inner block before they are destroyed.
        file->Release();
    }
    DestroyAsyncReadManager();
    DestroyFileSystem();
    unlink(pattern);
}
