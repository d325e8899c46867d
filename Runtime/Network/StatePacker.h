#pragma once

// Reads or writes one value at a time on a network bit stream. One packer
// serves one direction, chosen when it is made, so the same serialization
// code both sends and receives: on a writing packer each Serialize writes the
// value, on a reading one it overwrites the value with what it reads.
//
// With a new-snapshot vector the packer compresses against the previous
// snapshot: a value that has not changed since then costs one 0 bit, a
// changed one a 1 bit and its plain form. Both sides keep their snapshot of
// the values in serialization order, without padding, in the machine's own
// byte order (snapshots never leave the process): bool and char 1 byte,
// short 2, int and float 4, a view ID 12, a string a 4-byte length and its
// characters. Reading past the end of the previous snapshot yields zeros.
//
// Threading: a packer lives for one pass on its caller's stack.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Network/NetworkViewID.h"

namespace netkit
{
class BitStream;
}

class StatePacker
{
public:
    // With delta compression when newState is given; prevState (prevStateSize
    // bytes) may be null. Neither the stream nor the snapshots are owned.
    StatePacker(netkit::BitStream* stream, std::vector<uint8_t>* newState, const uint8_t* prevState,
                int32_t prevStateSize, bool reading);
    // Without snapshots.
    StatePacker(netkit::BitStream* stream, bool reading) : StatePacker(stream, nullptr, nullptr, 0, reading)
    {
    }

    // A bool is one bit, with and without snapshots.
    void Serialize(bool& value);
    void Serialize(char& value);
    // Two's complement in network byte order.
    void Serialize(int16_t& value);
    void Serialize(int32_t& value);
    // The float's bits in network byte order; against a snapshot a value
    // within maxDelta of the previous one is unchanged (a NaN difference is a
    // change), and the snapshot keeps the previous value, so drifts add up.
    void Serialize(float& value, float maxDelta);
    // Component by component through the float form, each with its own change bit.
    void Serialize(Vector3f& value, float maxDelta);
    void Serialize(Quaternionf& value, float maxDelta);
    void Serialize(NetworkViewID& value);
    // A UTF-8 text through the kit's string coding (at most
    // netkit::BitStream::kMaxStringLength characters). A text that cannot be
    // read becomes empty (the previous value against a snapshot).
    void Serialize(std::string& value);
    // The bytes in order; the length is not written. Without snapshots only:
    // against a snapshot the block goes in its plain form, outside the snapshot.
    void Serialize(uint8_t* bytes, int32_t length);

    bool IsReading() const { return m_IsReading; }
    bool IsWriting() const { return !m_IsReading; }
    bool IsDifferent() const { return m_IsDifferent; }
    bool IsReadOk() const { return m_ReadOk; }

private:
    // A number's plain form: count bytes, most significant first.
    bool ReadPlainBytes(uint8_t* bigEndian, size_t count);
    void WritePlainBytes(const uint8_t* bigEndian, size_t count);
    // The snapshots: a missing value reads as zero and the position advances.
    void ReadPrevious(void* value, size_t size);
    void WriteNew(const void* value, size_t size);
    std::string ReadPreviousString();
    void WriteNewString(const std::string& value);
    // Delta reading: false (and m_ReadOk cleared) when the stream has no
    // bit left, else the change bit.
    bool ReadChangeBit(bool& changed);
    // One value of a fixed-size kind: plain, or against the snapshots.
    template <class T, class Differs, class WritePlain, class ReadPlain>
    void SerializeValue(T& value, Differs differs, WritePlain writePlain, ReadPlain readPlain);

    netkit::BitStream* m_Stream;
    int32_t m_PrevReadPos = 0;
    const uint8_t* m_PrevState;
    int32_t m_PrevStateSize;
    std::vector<uint8_t>* m_NewState;
    int32_t m_NewStateWritePos = 0;
    bool m_IsDifferent = false;
    bool m_IsReading;
    bool m_ReadOk = true;
};
