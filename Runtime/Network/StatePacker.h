#pragma once

// Reads or writes one value at a time on a network bit stream. One packer
// serves one direction, chosen when it is made, so the same serialization
// code both sends and receives: on a writing packer each Serialize writes the
// value, on a reading one it overwrites the value with what it reads.
//
// Only the plain form is here: values are written as they are, without
// compression against a previous snapshot.
//
// Threading: a packer lives for one pass on its caller's stack.

#include <cstdint>
#include <string>

#include "Runtime/Network/NetworkViewID.h"

namespace netkit
{
class BitStream;
}

class StatePacker
{
public:
    StatePacker(netkit::BitStream* stream, bool reading) : m_Stream(stream), m_IsReading(reading) {}

    // A bool is one bit.
    void Serialize(bool& value);
    void Serialize(char& value);
    // Two's complement in network byte order.
    void Serialize(int16_t& value);
    void Serialize(int32_t& value);
    // The float's bits in network byte order; maxDelta matters only against a snapshot.
    void Serialize(float& value, float maxDelta);
    void Serialize(NetworkViewID& value);
    // A UTF-8 text through the kit's string coding. A text that cannot be read becomes empty.
    void Serialize(std::string& value);

    bool IsReading() const { return m_IsReading; }
    bool IsWriting() const { return !m_IsReading; }
    bool IsDifferent() const { return m_IsDifferent; }
    bool IsReadOk() const { return m_ReadOk; }

private:
    void SerializeBytes(uint8_t* bigEndian, size_t count);

    netkit::BitStream* m_Stream;
    bool m_IsDifferent = false;
    bool m_IsReading;
    bool m_ReadOk = true;
};
