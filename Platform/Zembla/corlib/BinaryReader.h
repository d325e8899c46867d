#pragma once

// System.IO.BinaryReader and BinaryWriter: little-endian numbers, booleans as
// one byte, strings as their UTF-8 byte count in a 7-bit variable-length
// integer (lowest bits first, the high bit set on every byte but the last)
// followed by the bytes (through the class library's UTF-8 conversion).
//
// The reader treats its stream as outside input: a read past the end raises
// EndOfStreamException, and a string length larger than the bytes the stream
// has left raises it before anything is allocated.

#include "Platform/Zembla/corlib/Stream.h"
#include "Platform/Zembla/corlib/String.h"

namespace zembla
{
class BinaryReader final : public Object, public IDisposable
{
    ZEMBLA_CLASS(BinaryReader, Object)
public:
    // A null stream raises ArgumentNullException, one that cannot read ArgumentException.
    void Ctor(Ref<Stream> input);
    Ref<Stream> get_BaseStream() { return _stream; }
    uint8_t ReadByte();
    // Any non-zero byte reads as true.
    bool ReadBoolean();
    int32_t ReadInt32();
    float ReadSingle();
    double ReadDouble();
    // More than five bytes, or a fifth byte above 4 bits, raises FormatException.
    int32_t Read7BitEncodedInt();
    // A negative length raises IOException.
    Ref<String> ReadString();
    // Closes the reader and its stream.
    void Close();
    void Dispose() override { Close(); }
    // Bytes the stream has left, or -1 when it cannot tell.
    int64_t BytesLeft();

    Ref<Stream> _stream;

private:
    void ReadExactly(uint8_t* destination, int32_t count);
    Ref<Stream> OpenStream();
};

class BinaryWriter final : public Object, public IDisposable
{
    ZEMBLA_CLASS(BinaryWriter, Object)
public:
    // A null stream raises ArgumentNullException, one that cannot write ArgumentException.
    void Ctor(Ref<Stream> output);
    Ref<Stream> get_BaseStream() { return _stream; }
    void Write(uint8_t value);
    void Write(bool value);
    void Write(int32_t value);
    void Write(float value);
    void Write(double value);
    // A null text raises ArgumentNullException.
    void Write(Ref<String> value);
    void Write7BitEncodedInt(int32_t value);
    void Flush();
    // Closes the writer and its stream.
    void Close();
    void Dispose() override { Close(); }

    Ref<Stream> _stream;

private:
    Ref<Stream> OpenStream();
};
} // namespace zembla
