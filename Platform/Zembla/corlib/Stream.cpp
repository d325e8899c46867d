/*
 * Provides the base behaviour of byte streams and the IO exceptions with their messages and result
 * codes. Managed Read and Write check the array range and then forward to ReadBytes and
 * WriteBytes, as the single-byte forms do with a local byte. A concrete stream therefore overrides
 * those two, plus the length and position members if it can seek. Whatever it leaves alone raises
 * NotSupportedException here.
 */
#include "Platform/Zembla/corlib/Stream.h"

#include "Platform/Zembla/ManagedThrow.h"

namespace zembla
{
namespace
{
// The literal is too large for int32_t and so has an unsigned type; the cast keeps its bits and
// gives a negative number.
constexpr int32_t kHResultIO = static_cast<int32_t>(0x80131620);
constexpr int32_t kHResultEndOfStream = static_cast<int32_t>(0x80070026);
constexpr int32_t kHResultFileNotFound = static_cast<int32_t>(0x80070002);
constexpr uint32_t kConstructor = kMethodAttrPublic | kMethodAttrSpecialName | kMethodAttrRTSpecialName;
constexpr uint32_t kPublicVirtual = kMethodAttrPublic | kMethodAttrVirtual;

// Shared by the three exception classes, which differ only in name here. T must declare both Ctor
// overloads itself, because the casts name them as members of T.
template <class T> void DescribeIOException(ClassBuilder<T>& c, const char* name)
{
    c.Name("System.IO", name).Image(kCorlibAssemblyName).Flags(kTypeAttrPublic | kTypeAttrSerializable);
    c.template Method<static_cast<void (T::*)()>(&T::Ctor)>(".ctor", kConstructor);
    c.template Method<static_cast<void (T::*)(Ref<String>)>(&T::Ctor)>(".ctor", kConstructor);
}

void CheckRange(const Ref<Array<uint8_t>>& buffer, int32_t offset, int32_t count)
{
    if (buffer.IsNull())
        RaiseArgumentNullException("buffer");
    // Subtracting avoids the overflow that offset + count could run into. With length 10 and
    // offset 8, a count of 2 passes and 3 raises. An offset of 10 with count 0 is accepted, while
    // 12 with count 0 raises, since -2 is below 0.
    if (offset < 0 || count < 0 || buffer->Length() - offset < count)
        RaiseArgumentException("Offset and length were out of bounds for the array.");
}
} // namespace

void IOException::Ctor()
{
    SystemException::Ctor(String::FromUtf8("I/O error occurred."));
    _HResult = kHResultIO;
}

void IOException::Ctor(Ref<String> message)
{
    SystemException::Ctor(message);
    _HResult = kHResultIO;
}

void EndOfStreamException::Ctor()
{
    IOException::Ctor(String::FromUtf8("Unable to read beyond the end of the stream."));
    // This must follow the base Ctor, which writes the general IO code into the same field; the
    // other derived constructors keep the same order.
    _HResult = kHResultEndOfStream;
}

void EndOfStreamException::Ctor(Ref<String> message)
{
    IOException::Ctor(message);
    _HResult = kHResultEndOfStream;
}

void FileNotFoundException::Ctor()
{
    IOException::Ctor(String::FromUtf8("Unable to find the specified file."));
    _HResult = kHResultFileNotFound;
}

void FileNotFoundException::Ctor(Ref<String> message)
{
    IOException::Ctor(message);
    _HResult = kHResultFileNotFound;
}

void RaiseIOException(const std::string& message)
{
    Raise(New<IOException>(String::FromUtf8(message)));
}

void RaiseEndOfStream()
{
    Raise(New<EndOfStreamException>());
}

int64_t Stream::get_Length()
{
    // The length and position defaults match get_CanSeek returning false; a stream that returns
    // true there has to override all three.
    RaiseNotSupportedException("Stream does not support seeking.");
}
int64_t Stream::get_Position()
{
    RaiseNotSupportedException("Stream does not support seeking.");
}
void Stream::set_Position(int64_t)
{
    RaiseNotSupportedException("Stream does not support seeking.");
}
int32_t Stream::ReadBytes(uint8_t*, int32_t)
{
    RaiseNotSupportedException("Stream does not support reading.");
}
void Stream::WriteBytes(const uint8_t*, int32_t)
{
    RaiseNotSupportedException("Stream does not support writing.");
}

int32_t Stream::Read(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count)
{
    // The check comes before buffer is dereferenced, so ReadBytes gets a pointer with at least
    // count bytes behind it.
    CheckRange(buffer, offset, count);
    return ReadBytes(buffer->Data() + offset, count);
}

void Stream::Write(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count)
{
    CheckRange(buffer, offset, count);
    WriteBytes(buffer->Data() + offset, count);
}

int32_t Stream::ReadByte()
{
    uint8_t value = 0;
    // A byte read comes back as 0 to 255, so a data byte of 255 cannot be mistaken for the -1 that
    // marks the end.
    return ReadBytes(&value, 1) == 1 ? value : -1;
}

void Stream::WriteByte(uint8_t value)
{
    WriteBytes(&value, 1);
}

int64_t Stream::BytesLeft()
{
    // Asked first because the default get_Length and get_Position raise. Callers must treat -1 as
    // unknown, not as an amount.
    if (!get_CanSeek())
        return -1;
    const int64_t left = get_Length() - get_Position();
    // A position beyond the end counts as nothing left: length 10 and position 14 give 0, which
    // keeps -1 free for streams that cannot seek.
    return left < 0 ? 0 : left;
}

void ZemblaDescribe(ClassBuilder<IOException>& c)
{
    DescribeIOException(c, "IOException");
}
ZEMBLA_REGISTER(IOException);
void ZemblaDescribe(ClassBuilder<EndOfStreamException>& c)
{
    DescribeIOException(c, "EndOfStreamException");
}
ZEMBLA_REGISTER(EndOfStreamException);
void ZemblaDescribe(ClassBuilder<FileNotFoundException>& c)
{
    DescribeIOException(c, "FileNotFoundException");
}
ZEMBLA_REGISTER(FileNotFoundException);

void ZemblaDescribe(ClassBuilder<Stream>& c)
{
    // The class is abstract in the metadata, although each native member has a body.
    c.Name("System.IO", "Stream")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrAbstract | kTypeAttrSerializable);
    c.Implements<IDisposable>();
    c.Method<&Stream::get_CanRead>("get_CanRead", kPublicVirtual | kMethodAttrSpecialName);
    c.Method<&Stream::get_CanWrite>("get_CanWrite", kPublicVirtual | kMethodAttrSpecialName);
    c.Method<&Stream::get_CanSeek>("get_CanSeek", kPublicVirtual | kMethodAttrSpecialName);
    c.Method<&Stream::get_Length>("get_Length", kPublicVirtual | kMethodAttrSpecialName);
    c.Method<&Stream::get_Position>("get_Position", kPublicVirtual | kMethodAttrSpecialName);
    c.Method<&Stream::set_Position>("set_Position", kPublicVirtual | kMethodAttrSpecialName);
    // Read, Write, ReadByte and WriteByte are flagged virtual here but are not virtual in C++, so
    // native streams change them through ReadBytes and WriteBytes. Those two and BytesLeft are not
    // registered, which leaves them to native callers.
    c.Method<&Stream::Read>("Read", kPublicVirtual);
    c.Method<&Stream::Write>("Write", kPublicVirtual);
    c.Method<&Stream::ReadByte>("ReadByte", kPublicVirtual);
    c.Method<&Stream::WriteByte>("WriteByte", kPublicVirtual);
    c.Method<&Stream::Flush>("Flush", kPublicVirtual);
    c.Method<&Stream::Close>("Close", kPublicVirtual);
    c.Method<&Stream::Dispose>("Dispose", kPublicVirtual);
}
ZEMBLA_REGISTER(Stream);
} // namespace zembla
