#pragma once

// System.IO.Stream, the base of the byte streams, and the IO exceptions.
//
// Managed callers use Read and Write over byte arrays; native callers (the
// binary reader and writer) use ReadBytes and WriteBytes over native memory,
// which the managed forms forward to. Every operation on a closed stream
// raises ObjectDisposedException semantics as InvalidOperationException
// ("Cannot access a closed Stream."); closing twice does nothing.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/Exception.h"
#include "Platform/Zembla/corlib/Interfaces.h"

#include <cstdint>

namespace zembla
{
class IOException : public SystemException
{
    ZEMBLA_CLASS(IOException, SystemException)
public:
    void Ctor();
    void Ctor(Ref<String> message);
};

// Reading past the end: "Unable to read beyond the end of the stream."
class EndOfStreamException : public IOException
{
    ZEMBLA_CLASS(EndOfStreamException, IOException)
public:
    void Ctor();
    void Ctor(Ref<String> message);
};

class FileNotFoundException : public IOException
{
    ZEMBLA_CLASS(FileNotFoundException, IOException)
public:
    void Ctor();
    void Ctor(Ref<String> message);
};

[[noreturn]] void RaiseIOException(const std::string& message);
[[noreturn]] void RaiseEndOfStream();

class Stream : public Object, public IDisposable
{
    ZEMBLA_CLASS(Stream, Object)
public:
    virtual bool get_CanRead() { return false; }
    virtual bool get_CanWrite() { return false; }
    virtual bool get_CanSeek() { return false; }
    // Streams that cannot seek raise NotSupportedException.
    virtual int64_t get_Length();
    virtual int64_t get_Position();
    virtual void set_Position(int64_t position);
    // Up to `count` bytes; 0 only at the end.
    virtual int32_t ReadBytes(uint8_t* destination, int32_t count);
    virtual void WriteBytes(const uint8_t* source, int32_t count);
    virtual void Flush() {}
    virtual void Close() {}

    // Range-checked forms over arrays: a null buffer raises
    // ArgumentNullException, an offset or count outside it ArgumentException.
    int32_t Read(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count);
    void Write(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count);
    // The next byte, or -1 at the end.
    int32_t ReadByte();
    void WriteByte(uint8_t value);
    void Dispose() override { Close(); }
    // Bytes between the position and the end; -1 for a stream that cannot seek.
    int64_t BytesLeft();
};
} // namespace zembla
