/*
 * Converts numbers, booleans and strings to and from the bytes of a stream. Values are read
 * through ReadExactly, which gathers the requested bytes or raises; the writer hands its bytes
 * straight to the stream. Both classes keep the stream in _stream, set by Ctor and cleared by
 * Close, and reach it through OpenStream, so reading or writing after Close raises
 * InvalidOperationException. A string is built from two steps on either side: the byte count in
 * 7-bit groups, then the UTF-8 bytes.
 */
#include "Platform/Zembla/corlib/BinaryReader.h"

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/CompositeFormat.h"
#include "Platform/Zembla/corlib/StringConversion.h"

#include <bit>
#include <cstring>
#include <string>

namespace zembla
{
namespace
{
constexpr uint32_t kConstructor = kMethodAttrPublic | kMethodAttrSpecialName | kMethodAttrRTSpecialName;
constexpr uint32_t kPublicVirtual = kMethodAttrPublic | kMethodAttrVirtual;

// The number methods copy bytes between memory and stream as they lie, without swapping; on a
// big-endian host they would produce and expect the wrong order.
static_assert(std::endian::native == std::endian::little,
              "the binary forms are little-endian, as is the host");

// Copied with memcpy because a byte buffer need not be aligned for T, and reading it through a
// cast pointer would break the aliasing rules. The bytes 01 02 00 00 give the int32_t 513.
template <class T> T FromLittleEndian(const uint8_t* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}
} // namespace

void BinaryReader::Ctor(Ref<Stream> input)
{
    if (input.IsNull())
        RaiseArgumentNullException("input");
    if (!input->get_CanRead())
        RaiseArgumentException("Stream was not readable.");
    _stream = input;
}

Ref<Stream> BinaryReader::OpenStream()
{
    if (_stream.IsNull())
        RaiseInvalidOperationException("Cannot access a closed file.");
    return _stream;
}

// A stream may deliver fewer bytes than asked for, so the loop asks again for the rest: a request
// for 8 can be met by 5 and then 3. A result of zero or less before that counts as the end of the
// stream.
void BinaryReader::ReadExactly(uint8_t* destination, int32_t count)
{
    Ref<Stream> stream = OpenStream();
    int32_t done = 0;
    while (done < count)
    {
        const int32_t got = stream->ReadBytes(destination + done, count - done);
        if (got <= 0)
            RaiseEndOfStream();
        done += got;
    }
}

int64_t BinaryReader::BytesLeft()
{
    return OpenStream()->BytesLeft();
}

uint8_t BinaryReader::ReadByte()
{
    uint8_t value;
    ReadExactly(&value, 1);
    return value;
}

bool BinaryReader::ReadBoolean()
{
    return ReadByte() != 0;
}

int32_t BinaryReader::ReadInt32()
{
    uint8_t bytes[4];
    ReadExactly(bytes, 4);
    return FromLittleEndian<int32_t>(bytes);
}

float BinaryReader::ReadSingle()
{
    uint8_t bytes[4];
    ReadExactly(bytes, 4);
    return FromLittleEndian<float>(bytes);
}

double BinaryReader::ReadDouble()
{
    uint8_t bytes[8];
    ReadExactly(bytes, 8);
    return FromLittleEndian<double>(bytes);
}

// Each byte adds 7 bits, lowest group first. AC 02 gives 0x2C = 44, then 2 << 7 = 256, together
// 300.
int32_t BinaryReader::Read7BitEncodedInt()
{
    uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7)
    {
        const uint8_t byte = ReadByte();
        // At shift 28 only 4 of the 32 bits are left. The test also catches a set high bit, so a
        // sixth byte is never read, and leaving the loop leads to the FormatException.
        if (shift == 28 && byte > 0x0F)
            break;
        value |= uint32_t{byte & 0x7Fu} << shift;
        if ((byte & 0x80) == 0)
            return static_cast<int32_t>(value);
    }
    Raise(New<FormatException>(
        String::FromUtf8("Too many bytes in what should have been a 7 bit encoded Int32.")));
}

Ref<String> BinaryReader::ReadString()
{
    const int32_t length = Read7BitEncodedInt();
    // The decoder fills all 32 bits, so FF FF FF FF 0F arrives here as -1.
    if (length < 0)
        RaiseIOException("Invalid string length: " + std::to_string(length));
    if (length == 0)
        return String::Empty();
    // A negative answer means the stream cannot tell its remaining length; a string cut short is
    // then noticed by ReadExactly.
    const int64_t left = BytesLeft();
    if (left >= 0 && length > left)
        RaiseEndOfStream();
    std::string bytes(static_cast<size_t>(length), '\0');
    ReadExactly(reinterpret_cast<uint8_t*>(bytes.data()), length);
    return String::FromUtf8(bytes);
}

void BinaryReader::Close()
{
    if (_stream.IsNull())
        return;
    // The field is cleared before the stream is closed, so a second Close returns at once, and the
    // reader counts as closed even if the stream's Close throws.
    Ref<Stream> stream = _stream;
    _stream = nullptr;
    stream->Close();
}

void BinaryWriter::Ctor(Ref<Stream> output)
{
    if (output.IsNull())
        RaiseArgumentNullException("output");
    if (!output->get_CanWrite())
        RaiseArgumentException("Stream was not writable.");
    _stream = output;
}

Ref<Stream> BinaryWriter::OpenStream()
{
    if (_stream.IsNull())
        RaiseInvalidOperationException("Cannot access a closed file.");
    return _stream;
}

void BinaryWriter::Write(uint8_t value)
{
    OpenStream()->WriteBytes(&value, 1);
}

void BinaryWriter::Write(bool value)
{
    // The cast selects the one-byte overload. Without it the int from the conditional would pick
    // the int32_t overload and write four bytes.
    Write(static_cast<uint8_t>(value ? 1 : 0));
}

void BinaryWriter::Write(int32_t value)
{
    OpenStream()->WriteBytes(reinterpret_cast<const uint8_t*>(&value), 4);
}

void BinaryWriter::Write(float value)
{
    OpenStream()->WriteBytes(reinterpret_cast<const uint8_t*>(&value), 4);
}

void BinaryWriter::Write(double value)
{
    OpenStream()->WriteBytes(reinterpret_cast<const uint8_t*>(&value), 8);
}

// The inverse of Read7BitEncodedInt: 300 is written as AC, its low 7 bits with the high bit set,
// and then 02. Five bytes hold any 32-bit value.
void BinaryWriter::Write7BitEncodedInt(int32_t value)
{
    uint8_t bytes[5];
    int32_t count = 0;
    // Unsigned, so that -1 becomes 0xFFFFFFFF and takes five bytes; a signed negative value would
    // fail the loop test at once and lose its upper bits.
    uint32_t rest = static_cast<uint32_t>(value);
    while (rest >= 0x80)
    {
        bytes[count++] = static_cast<uint8_t>(rest | 0x80);
        rest >>= 7;
    }
    bytes[count++] = static_cast<uint8_t>(rest);
    OpenStream()->WriteBytes(bytes, count);
}

void BinaryWriter::Write(Ref<String> value)
{
    if (value.IsNull())
        RaiseArgumentNullException("value");
    const size_t units = static_cast<size_t>(value->Length());
    char small[256];
    std::string large;
    char* bytes = small;
    // One UTF-16 unit needs at most three UTF-8 bytes (a surrogate pair needs four for two units),
    // so units * 3 is enough. Up to 85 units, 255 bytes, fit the stack buffer; longer texts use
    // the heap.
    if (units * 3 > sizeof(small))
    {
        large.resize(units * 3);
        bytes = large.data();
    }
    const size_t count = Utf16ToUtf8(value->Chars(), units, bytes, units * 3);
    // Both the length prefix and WriteBytes take an int32_t. The check stands before the first
    // write, so a text that is too long leaves nothing in the stream.
    if (count > static_cast<size_t>(INT32_MAX))
        RaiseIOException("String too long for the binary form.");
    Write7BitEncodedInt(static_cast<int32_t>(count));
    OpenStream()->WriteBytes(reinterpret_cast<const uint8_t*>(bytes), static_cast<int32_t>(count));
}

void BinaryWriter::Flush()
{
    OpenStream()->Flush();
}

void BinaryWriter::Close()
{
    if (_stream.IsNull())
        return;
    // As in the reader, the field is cleared first, so a repeated Close does nothing. Flush comes
    // before Close to push out buffered bytes while the stream is still open.
    Ref<Stream> stream = _stream;
    _stream = nullptr;
    stream->Flush();
    stream->Close();
}

void ZemblaDescribe(ClassBuilder<BinaryReader>& c)
{
    c.Name("System.IO", "BinaryReader").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic);
    c.Implements<IDisposable>();
    ZEMBLA_FIELD(c, BinaryReader, _stream, kFieldAttrPrivate);
    c.Method<&BinaryReader::Ctor>(".ctor", kConstructor);
    c.Method<&BinaryReader::get_BaseStream>("get_BaseStream", kPublicVirtual | kMethodAttrSpecialName);
    c.Method<&BinaryReader::ReadByte>("ReadByte", kPublicVirtual);
    c.Method<&BinaryReader::ReadBoolean>("ReadBoolean", kPublicVirtual);
    c.Method<&BinaryReader::ReadInt32>("ReadInt32", kPublicVirtual);
    c.Method<&BinaryReader::ReadSingle>("ReadSingle", kPublicVirtual);
    c.Method<&BinaryReader::ReadDouble>("ReadDouble", kPublicVirtual);
    c.Method<&BinaryReader::ReadString>("ReadString", kPublicVirtual);
    c.Method<&BinaryReader::Close>("Close", kPublicVirtual);
}
ZEMBLA_REGISTER(BinaryReader);

void ZemblaDescribe(ClassBuilder<BinaryWriter>& c)
{
    c.Name("System.IO", "BinaryWriter").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic);
    c.Implements<IDisposable>();
    ZEMBLA_FIELD(c, BinaryWriter, _stream, kFieldAttrPrivate);
    c.Method<&BinaryWriter::Ctor>(".ctor", kConstructor);
    c.Method<&BinaryWriter::get_BaseStream>("get_BaseStream", kPublicVirtual | kMethodAttrSpecialName);
    // The name Write alone is ambiguous as a template argument, so each cast picks one overload by
    // its parameter type.
    c.Method<static_cast<void (BinaryWriter::*)(uint8_t)>(&BinaryWriter::Write)>("Write", kPublicVirtual);
    c.Method<static_cast<void (BinaryWriter::*)(bool)>(&BinaryWriter::Write)>("Write", kPublicVirtual);
    c.Method<static_cast<void (BinaryWriter::*)(int32_t)>(&BinaryWriter::Write)>("Write", kPublicVirtual);
    c.Method<static_cast<void (BinaryWriter::*)(float)>(&BinaryWriter::Write)>("Write", kPublicVirtual);
    c.Method<static_cast<void (BinaryWriter::*)(double)>(&BinaryWriter::Write)>("Write", kPublicVirtual);
    c.Method<static_cast<void (BinaryWriter::*)(Ref<String>)>(&BinaryWriter::Write)>("Write", kPublicVirtual);
    c.Method<&BinaryWriter::Flush>("Flush", kPublicVirtual);
    c.Method<&BinaryWriter::Close>("Close", kPublicVirtual);
}
ZEMBLA_REGISTER(BinaryWriter);
} // namespace zembla
