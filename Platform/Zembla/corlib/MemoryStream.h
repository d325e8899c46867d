#pragma once

// System.IO.MemoryStream: a stream over a byte array. Made empty, it grows as
// it is written; made over an array, it reads and writes inside that array
// and cannot grow (writing past its end raises NotSupportedException).

#include "Platform/Zembla/corlib/Stream.h"

namespace zembla
{
class MemoryStream final : public Stream
{
    ZEMBLA_CLASS(MemoryStream, Stream)
public:
    void Ctor();
    // A null buffer raises ArgumentNullException.
    void Ctor(Ref<Array<uint8_t>> buffer);

    bool get_CanRead() override { return !_closed; }
    bool get_CanWrite() override { return !_closed; }
    bool get_CanSeek() override { return !_closed; }
    int64_t get_Length() override;
    int64_t get_Position() override;
    // A negative position raises ArgumentException.
    void set_Position(int64_t position) override;
    int32_t ReadBytes(uint8_t* destination, int32_t count) override;
    void WriteBytes(const uint8_t* source, int32_t count) override;
    void Close() override { _closed = true; }
    // A copy of the bytes written (or held), even after Close.
    Ref<Array<uint8_t>> ToArray();
    // The held bytes in place (valid until the next write), for native readers.
    const uint8_t* Bytes() { return _buffer->Data(); }

    Ref<Array<uint8_t>> _buffer;
    int32_t _length;
    int32_t _position;
    bool _expandable;
    bool _closed;

private:
    void CheckOpen();
};
} // namespace zembla
