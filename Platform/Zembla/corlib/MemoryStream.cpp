#include "Platform/Zembla/corlib/MemoryStream.h"

#include "Platform/Zembla/ManagedThrow.h"

#include <cstring>

namespace zembla
{
namespace
{
constexpr uint32_t kConstructor = kMethodAttrPublic | kMethodAttrSpecialName | kMethodAttrRTSpecialName;
}

void MemoryStream::Ctor()
{
    _buffer = Array<uint8_t>::New(0);
    _expandable = true;
}

void MemoryStream::Ctor(Ref<Array<uint8_t>> buffer)
{
    if (buffer.IsNull())
        RaiseArgumentNullException("buffer");
    _buffer = buffer;
    _length = buffer->Length();
}

void MemoryStream::CheckOpen()
{
    if (_closed)
        RaiseInvalidOperationException("Cannot access a closed Stream.");
}

int64_t MemoryStream::get_Length()
{
    CheckOpen();
    return _length;
}

int64_t MemoryStream::get_Position()
{
    CheckOpen();
    return _position;
}

void MemoryStream::set_Position(int64_t position)
{
    CheckOpen();
    if (position < 0 || position > INT32_MAX)
        RaiseArgumentException("The position must be between zero and the largest array length.");
    _position = static_cast<int32_t>(position);
}

int32_t MemoryStream::ReadBytes(uint8_t* destination, int32_t count)
{
    CheckOpen();
    if (count <= 0 || _position >= _length)
        return 0;
    const int32_t taken = count < _length - _position ? count : _length - _position;
    std::memcpy(destination, _buffer->Data() + _position, static_cast<size_t>(taken));
    _position += taken;
    return taken;
}

void MemoryStream::WriteBytes(const uint8_t* source, int32_t count)
{
    CheckOpen();
    if (count <= 0)
        return;
    const int64_t end = int64_t{_position} + count;
    if (end > INT32_MAX)
        RaiseIOException("Stream was too long.");
    if (end > _buffer->Length())
    {
        if (!_expandable)
            RaiseNotSupportedException("Memory stream is not expandable.");
        int64_t capacity = _buffer->Length() < 256 ? 256 : int64_t{_buffer->Length()} * 2;
        if (capacity < end)
            capacity = end;
        if (capacity > INT32_MAX)
            capacity = INT32_MAX;
        Ref<Array<uint8_t>> larger = Array<uint8_t>::New(static_cast<int32_t>(capacity));
        std::memcpy(larger->Data(), _buffer->Data(), static_cast<size_t>(_length));
        _buffer = larger;
    }
    // A position set beyond the end leaves zeroes in the gap.
    if (_position > _length)
        std::memset(_buffer->Data() + _length, 0, static_cast<size_t>(_position - _length));
    std::memcpy(_buffer->Data() + _position, source, static_cast<size_t>(count));
    _position = static_cast<int32_t>(end);
    if (_position > _length)
        _length = _position;
}

Ref<Array<uint8_t>> MemoryStream::ToArray()
{
    Ref<Array<uint8_t>> copy = Array<uint8_t>::NewUninitialized(_length);
    std::memcpy(copy->Data(), _buffer->Data(), static_cast<size_t>(_length));
    return copy;
}

void ZemblaDescribe(ClassBuilder<MemoryStream>& c)
{
    c.Name("System.IO", "MemoryStream")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrSerializable);
    ZEMBLA_FIELD(c, MemoryStream, _buffer, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, MemoryStream, _length, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, MemoryStream, _position, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, MemoryStream, _expandable, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, MemoryStream, _closed, kFieldAttrPrivate);
    c.Method<static_cast<void (MemoryStream::*)()>(&MemoryStream::Ctor)>(".ctor", kConstructor);
    c.Method<static_cast<void (MemoryStream::*)(Ref<Array<uint8_t>>)>(&MemoryStream::Ctor)>(".ctor",
                                                                                            kConstructor);
    c.Method<&MemoryStream::ToArray>("ToArray", kMethodAttrPublic | kMethodAttrVirtual);
}
ZEMBLA_REGISTER(MemoryStream);
} // namespace zembla
