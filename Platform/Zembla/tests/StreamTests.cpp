/*
 * Exercises the class library's memory and file streams, the binary reader and writer, and the
 * Directory and File helpers. Memory tests pass bytes in with StreamOf and take them out with
 * BytesOf; file tests work inside a TemporaryFolder that is deleted afterwards. Failures are
 * checked through RaisedClassName, which runs a callable and gives the managed class name of what
 * it raised. Several tests depend on the order of their steps, because position, length and closed
 * state carry over from one check to the next.
 */
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/BinaryReader.h"
#include "Platform/Zembla/corlib/FileStream.h"
#include "Platform/Zembla/corlib/MemoryStream.h"
#include "Platform/Zembla/tests/ZemblaTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace zembla;
using zembla::testing::RaisedClassName;

namespace
{
// The array is exactly as long as the input, and the stream is built around it, so there is no
// spare room to write past the end.
Ref<MemoryStream> StreamOf(const std::string& bytes)
{
    Ref<Array<uint8_t>> array = Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), array->Data());
    return New<MemoryStream>(array);
}

// Takes the whole contents whatever the position, and is also used below on a closed stream.
std::string BytesOf(const Ref<MemoryStream>& stream)
{
    Ref<Array<uint8_t>> bytes = stream->ToArray();
    return std::string(reinterpret_cast<const char*>(bytes->Data()), static_cast<size_t>(bytes->Length()));
}

class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string and is read back only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "zembla-streams-XXXXXX").string();
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Path = pattern;
    }
    ~TemporaryFolder() { std::filesystem::remove_all(m_Path); }
    // Joins text only: the name may contain further slashes, and nothing is created.
    std::string operator/(const char* name) const { return m_Path + "/" + name; }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};
} // namespace

TEST(MemoryStream, GrowsWhenMadeEmptyAndStaysInsideAGivenArray)
{
    Ref<MemoryStream> growing = New<MemoryStream>();
    const std::string text(1000, 'x');
    growing->WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), 1000);
    EXPECT_EQ(growing->get_Length(), 1000);
    // Two past the end of 1000 bytes. The next write fills the gap with zeros and brings the
    // length to 1003.
    growing->set_Position(1002);
    growing->WriteByte('y');
    // The explicit length 3 is needed because the literal starts with a zero byte and would
    // otherwise count as empty.
    EXPECT_EQ(BytesOf(growing), text + std::string("\0\0y", 3));
    growing->set_Position(999);
    uint8_t buffer[8];
    // From 999 up to 1003 there are four bytes left, so a request for eight is cut short. After
    // that a block read gives 0 and a single-byte read gives -1.
    EXPECT_EQ(growing->ReadBytes(buffer, 8), 4);
    EXPECT_EQ(growing->ReadBytes(buffer, 8), 0);
    EXPECT_EQ(growing->ReadByte(), -1);

    Ref<MemoryStream> fixed = StreamOf("abc");
    // The position starts at 0, so this overwrites the first byte in place.
    fixed->WriteByte('A');
    EXPECT_EQ(BytesOf(fixed), "Abc");
    fixed->set_Position(3);
    EXPECT_EQ(RaisedClassName([&] { fixed->WriteByte('d'); }), "System.NotSupportedException");
    EXPECT_EQ(RaisedClassName([&] { fixed->Read(nullptr, 0, 1); }), "System.ArgumentNullException");
    // Offset 1 plus count 2 needs three elements, but the array has two.
    EXPECT_EQ(RaisedClassName([&] { fixed->Read(Array<uint8_t>::New(2), 1, 2); }),
              "System.ArgumentException");
    fixed->Close();
    EXPECT_EQ(RaisedClassName([&] { fixed->ReadByte(); }), "System.InvalidOperationException");
    // Closing stops reads but keeps the contents available to ToArray.
    EXPECT_EQ(BytesOf(fixed), "Abc");
}

TEST(BinaryReaderWriter, RoundTripLittleEndianValuesAndSevenBitLengthStrings)
{
    Ref<MemoryStream> stream = New<MemoryStream>();
    Ref<BinaryWriter> writer = New<BinaryWriter>(stream);
    writer->Write(static_cast<uint8_t>(0xAB));
    writer->Write(true);
    writer->Write(int32_t{-2});
    writer->Write(1.5f);
    writer->Write(-0.25);
    writer->Write(String::FromUtf8("caf\xC3\xA9"));
    writer->Write(String::FromUtf8(std::string(200, 'z')));
    writer->Write7BitEncodedInt(-1);
    const std::string bytes = BytesOf(stream);
    // One byte 0xAB, one for true, then -2 as FE FF FF FF with the lowest byte first.
    EXPECT_EQ(bytes.substr(0, 6), std::string("\xAB\x01\xFE\xFF\xFF\xFF", 6));
    // Offset 18 is 1 + 1 + 4 + 4 + 8, the values written before the string. The prefix counts
    // UTF-8 bytes, 5 for four characters, since the last one takes two. The literal is split
    // because the letters c, a and f would be read as part of the hex escape.
    EXPECT_EQ(bytes.substr(18, 6), "\x05"
                                   "caf\xC3\xA9");
    // The low seven bits of 200 are 0x48, and with the continuation bit that is 0xC8; the
    // remaining 128 gives the second byte 1.
    EXPECT_EQ(bytes.substr(24, 2), "\xC8\x01"); // 200 in two bytes
    // -1 is encoded as 32 set bits: four groups of seven with the continuation bit, then the last
    // four bits as 0x0F.
    EXPECT_EQ(bytes.substr(bytes.size() - 5), "\xFF\xFF\xFF\xFF\x0F");

    stream->set_Position(0);
    Ref<BinaryReader> reader = New<BinaryReader>(stream);
    EXPECT_EQ(reader->ReadByte(), 0xAB);
    EXPECT_TRUE(reader->ReadBoolean());
    EXPECT_EQ(reader->ReadInt32(), -2);
    EXPECT_EQ(reader->ReadSingle(), 1.5f);
    EXPECT_EQ(reader->ReadDouble(), -0.25);
    EXPECT_EQ(reader->ReadString()->ToUtf8(), "caf\xC3\xA9");
    EXPECT_EQ(reader->ReadString()->Length(), 200);
    EXPECT_EQ(reader->Read7BitEncodedInt(), -1);
    // All values have been read, so the stream is exactly at its end.
    EXPECT_EQ(RaisedClassName([&] { reader->ReadByte(); }), "System.IO.EndOfStreamException");
    // Closing the reader closes the stream beneath it, and the same read now fails with a
    // different exception than at the end of the data.
    reader->Close();
    EXPECT_FALSE(stream->get_CanRead());
    EXPECT_EQ(RaisedClassName([&] { reader->ReadByte(); }), "System.InvalidOperationException");
    EXPECT_EQ(RaisedClassName([] { New<BinaryWriter>(Ref<Stream>()); }), "System.ArgumentNullException");
    EXPECT_EQ(RaisedClassName(
                  [] {
                      // The typed null selects the string overload. The stream is a real one, so
                      // the exception comes from the null string and not from the constructor.
                      New<BinaryWriter>(New<BinaryWriter>(New<MemoryStream>())->get_BaseStream())
                          .Get()
                          ->Write(Ref<String>());
                  }),
              "System.ArgumentNullException");
}

// The prefix FF FF FF FF 07 decodes to 2147483647 with three bytes behind it, and the same with 0F
// decodes to -1. In the six-byte case the fifth byte still has its continuation bit set, which no
// 32-bit value needs.
TEST(BinaryReaderWriter, OutsideInputFailsBeforeAllocating)
{
    const struct
    {
        const char* name;
        std::string bytes;
        const char* exceptionClass;
    } cases[] = {
        {"short int", "\x01\x02", "System.IO.EndOfStreamException"},
        {"length beyond the bytes",
         "\xFF\xFF\xFF\xFF\x07"
         "abc",
         "System.IO.EndOfStreamException"},
        {"negative length", "\xFF\xFF\xFF\xFF\x0F", "System.IO.IOException"},
        {"six length bytes", "\xFF\xFF\xFF\xFF\xFF\x01", "System.FormatException"},
        {"cut string",
         "\x04"
         "abc",
         "System.IO.EndOfStreamException"},
    };
    for (const auto& c : cases)
    {
        Ref<BinaryReader> reader = New<BinaryReader>(StreamOf(c.bytes));
        EXPECT_EQ(RaisedClassName(
                      [&]
                      {
                          // The name picks the method: one case reads an integer, the others go
                          // through ReadString and its length prefix.
                          if (std::string(c.name) == "short int")
                              reader->ReadInt32();
                          else
                              reader->ReadString();
                      }),
                  c.exceptionClass)
            << c.name;
    }
}

TEST(FileStream, OpensOrCreatesWithoutShorteningAndReportsMissingFiles)
{
    TemporaryFolder folder;
    const std::string path = folder / "data.bin";
    // The temporary stream closes at the end of the statement, so the ten digits are in the file
    // before it is opened again.
    std::ofstream(path) << "0123456789";
    Ref<FileStream> file = New<FileStream>(String::FromUtf8(path), FileMode::OpenOrCreate, FileAccess::Write);
    // Overwrites the first two digits and leaves the other eight, as the length of 10 and the text
    // "ab23456789" confirm further down.
    file->WriteBytes(reinterpret_cast<const uint8_t*>("ab"), 2);
    EXPECT_EQ(file->get_Position(), 2);
    EXPECT_FALSE(file->get_CanRead());
    file->Close();
    // A second Close must be accepted quietly.
    file->Close();
    EXPECT_EQ(RaisedClassName([&] { file->WriteByte('x'); }), "System.InvalidOperationException");

    Ref<FileStream> reading = New<FileStream>(String::FromUtf8(path), FileMode::Open);
    EXPECT_EQ(reading->get_Length(), 10);
    uint8_t buffer[16];
    // The argument order does no harm: the buffer is passed as a mere pointer, and the string
    // copies from it once ReadBytes has returned the count of 10.
    EXPECT_EQ(
        std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(reading->ReadBytes(buffer, 16))),
        "ab23456789");
    EXPECT_EQ(RaisedClassName([&] { reading->WriteByte('x'); }), "System.NotSupportedException");
    reading->Close();

    Ref<FileStream> created = New<FileStream>(String::FromUtf8(folder / "new.bin"), FileMode::Create);
    created->Close();
    EXPECT_TRUE(std::filesystem::exists(folder / "new.bin"));
    EXPECT_EQ(
        RaisedClassName([&] { New<FileStream>(String::FromUtf8(folder / "none.bin"), FileMode::Open); }),
        "System.IO.FileNotFoundException");
    // A missing folder on the way gives the general IOException even in a mode that may create
    // files; FileNotFoundException is for the file itself.
    EXPECT_EQ(RaisedClassName(
                  [&] { New<FileStream>(String::FromUtf8(folder / "no/such.bin"), FileMode::OpenOrCreate); }),
              "System.IO.IOException");
    EXPECT_EQ(RaisedClassName([&] { New<FileStream>(String::FromUtf8(""), FileMode::Open); }),
              "System.ArgumentException");
}

TEST(Directory, CreatesMissingParentsAndReportsAFileInTheWay)
{
    TemporaryFolder folder;
    Directory::CreateDirectory(String::FromUtf8(folder / "a/b/c"));
    EXPECT_TRUE(Directory::Exists(String::FromUtf8(folder / "a/b/c")));
    // Creating a folder that already exists is not an error.
    Directory::CreateDirectory(String::FromUtf8(folder / "a/b/c"));
    std::ofstream(folder / "file") << "x";
    EXPECT_EQ(RaisedClassName([&] { Directory::CreateDirectory(String::FromUtf8(folder / "file")); }),
              "System.IO.IOException");
    // Here the file stands in the place of a parent folder, not of the last part.
    EXPECT_EQ(RaisedClassName([&] { Directory::CreateDirectory(String::FromUtf8(folder / "file/sub")); }),
              "System.IO.IOException");
    EXPECT_FALSE(Directory::Exists(String::FromUtf8(folder / "file")));
}

TEST(File, WriteAllBytesCreatesOrReplacesTheFileNamedByThePathAsItStands)
{
    TemporaryFolder folder;
    const std::string path = folder / "shot.png";
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(3);
    bytes->Data()[0] = 1;
    bytes->Data()[2] = 3;
    File::WriteAllBytes(String::FromUtf8(path), bytes);
    // Shorter than the first write on purpose: without truncation the size would stay 3.
    File::WriteAllBytes(String::FromUtf8(path), Array<uint8_t>::New(2));
    EXPECT_EQ(std::filesystem::file_size(path), 2u);
    EXPECT_TRUE(File::Exists(String::FromUtf8(path)));

    // Nothing in a name is expanded or run: the file gets the name verbatim.
    const std::string odd = folder / "$(touch ran) ~ *;`x`.png";
    File::WriteAllBytes(String::FromUtf8(odd), bytes);
    EXPECT_EQ(std::filesystem::file_size(odd), 3u);
    // If a shell had run the name, touch would have left "ran" either in this folder or in the
    // working directory, so both are checked.
    EXPECT_FALSE(std::filesystem::exists(folder / "ran"));
    EXPECT_FALSE(std::filesystem::exists("ran"));
}

TEST(File, WriteAllBytesRaisesTheRuntimesErrorsAndExistsAnswersForFilesOnly)
{
    TemporaryFolder folder;
    struct Case
    {
        std::string path;
        bool nullBytes;
        const char* raised;
    };
    const Case cases[] = {
        {folder / "no/such/folder.png", false, "System.IO.IOException"},
        {folder.Path(), false, "System.IO.IOException"}, // a folder is in the way
        {"/dev/full", false, "System.IO.IOException"},   // the write itself fails
        {folder / "x.png", true, "System.ArgumentNullException"},
        {"", false, "System.ArgumentException"},
    };
    for (const Case& c : cases)
    {
        // Sixteen bytes fit in a typical output buffer, so a buffered writer would meet the
        // /dev/full error only on flush or close, and that result has to be checked too.
        Ref<Array<uint8_t>> bytes = c.nullBytes ? Ref<Array<uint8_t>>() : Array<uint8_t>::New(16);
        EXPECT_EQ(RaisedClassName([&] { File::WriteAllBytes(String::FromUtf8(c.path), bytes); }), c.raised)
            << c.path;
    }
    // Kept out of the table because a std::string path cannot stand for a null reference.
    EXPECT_EQ(RaisedClassName([] { File::WriteAllBytes(Ref<String>(), Array<uint8_t>::New(1)); }),
              "System.ArgumentNullException");
    // The null array must be refused before the file is created, or the failed case above would
    // have left an empty x.png.
    EXPECT_FALSE(File::Exists(String::FromUtf8(folder / "x.png")));
    EXPECT_FALSE(File::Exists(String::FromUtf8(folder.Path())));
    EXPECT_FALSE(File::Exists(String::FromUtf8("")));
    EXPECT_FALSE(File::Exists(Ref<String>()));
}
