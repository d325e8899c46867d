/*
 * Moves values between the caller's variables and a bit stream in either direction and, given a
 * new snapshot, sends only what changed. Numbers and view IDs go through SerializeValue, to which
 * each overload hands its comparison and its plain form; bools, strings and raw blocks have
 * branches of their own. Two cursors walk the old and the new snapshot, so both peers must
 * serialize the same fields in the same order against matching snapshots. A failed read does not
 * stop the pass; later calls still run.
 */
#include "Runtime/Network/StatePacker.h"

#include "Platform/NetKit/BitStream.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace
{
// Works by shifts, so the machine's byte order does not matter: the 16-bit 0x1234 gives 0x12,
// 0x34.
template <class Bits> void ToBigEndian(Bits bits, uint8_t* out)
{
    for (size_t i = 0; i < sizeof(Bits); ++i)
        out[i] = static_cast<uint8_t>(bits >> (8 * (sizeof(Bits) - 1 - i)));
}

template <class Bits> Bits FromBigEndian(const uint8_t* in)
{
    uint64_t bits = 0;
    for (size_t i = 0; i < sizeof(Bits); ++i)
        bits = (bits << 8) | in[i];
    return static_cast<Bits>(bits);
}
} // namespace

// The previous size becomes 0 when there is no pointer or the size is negative. The bounds checks
// on the size alone then keep a null snapshot from being read.
StatePacker::StatePacker(netkit::BitStream* stream, std::vector<uint8_t>* newState, const uint8_t* prevState,
                         int32_t prevStateSize, bool reading)
    : m_Stream(stream), m_PrevState(prevState),
      m_PrevStateSize(prevState != nullptr && prevStateSize > 0 ? prevStateSize : 0), m_NewState(newState),
      m_IsReading(reading)
{
}

bool StatePacker::ReadPlainBytes(uint8_t* bigEndian, size_t count)
{
    // Holds at most 8 bytes, which bounds count; the callers ask for 1, 2 or 4. A failed read
    // leaves the caller's bytes untouched.
    uint8_t read[8];
    if (!m_Stream->ReadBits(read, count * 8))
    {
        m_ReadOk = false;
        return false;
    }
    std::memcpy(bigEndian, read, count);
    return true;
}

void StatePacker::WritePlainBytes(const uint8_t* bigEndian, size_t count)
{
    m_Stream->WriteBits(bigEndian, count * 8);
}

// The snapshot accesses run once per value: kept inline in the value paths.
[[gnu::always_inline]] inline void StatePacker::ReadPrevious(void* value, size_t size)
{
    // A value that lies only partly in the snapshot reads as zero as a whole: 4 bytes at position
    // 6 of 8 give 0 and move the cursor to 10, so whatever follows reads as zero too. The sum is
    // made in 64 bits so that it cannot overflow.
    if (static_cast<int64_t>(m_PrevReadPos) + static_cast<int64_t>(size) <= m_PrevStateSize)
        std::memcpy(value, m_PrevState + m_PrevReadPos, size);
    else
        std::memset(value, 0, size);
    m_PrevReadPos += static_cast<int32_t>(size);
}

[[gnu::always_inline]] inline void StatePacker::WriteNew(const void* value, size_t size)
{
    // Writing starts at position 0 whatever the vector holds. Old content is overwritten in place
    // and the vector never shrinks, so a caller that wants only this pass's values hands it over
    // empty.
    const size_t position = static_cast<size_t>(m_NewStateWritePos);
    const auto* bytes = static_cast<const uint8_t*>(value);
    if (m_NewState->size() == position)
    {
        // The common case: the snapshot grows by the value (byte by byte:
        // the values are a few bytes long).
        for (size_t i = 0; i < size; ++i)
            m_NewState->push_back(bytes[i]);
    }
    else
    {
        if (m_NewState->size() < position + size)
            m_NewState->resize(position + size, 0);
        std::memcpy(m_NewState->data() + position, bytes, size);
    }
    m_NewStateWritePos = static_cast<int32_t>(position + size);
}

std::string StatePacker::ReadPreviousString()
{
    // The stored length never sizes anything before it is known to lie
    // within the snapshot.
    const int64_t remaining = static_cast<int64_t>(m_PrevStateSize) - m_PrevReadPos;
    if (remaining < 4 || m_PrevState == nullptr)
        return std::string();
    uint32_t length = 0;
    std::memcpy(&length, m_PrevState + m_PrevReadPos, 4);
    m_PrevReadPos += 4;
    // The remaining count still includes the 4 length bytes, hence the subtraction: with 10 bytes
    // remaining a length of 6 is accepted and 7 is not. Comparing in 64 bits keeps a huge length
    // from turning negative.
    if (static_cast<int64_t>(length) > remaining - 4)
    {
        // A length running past the snapshot: empty, and nothing after it is read.
        m_PrevReadPos = m_PrevStateSize;
        return std::string();
    }
    std::string text(reinterpret_cast<const char*>(m_PrevState + m_PrevReadPos), length);
    m_PrevReadPos += static_cast<int32_t>(length);
    return text;
}

void StatePacker::WriteNewString(const std::string& value)
{
    const uint32_t length = static_cast<uint32_t>(value.size());
    WriteNew(&length, 4);
    // An empty text is stored as its four length bytes alone.
    if (length != 0)
        WriteNew(value.data(), length);
}

bool StatePacker::ReadChangeBit(bool& changed)
{
    if (m_Stream->ReadBit(changed))
        return true;
    m_ReadOk = false;
    return false;
}

template <class T, class Differs, class WritePlain, class ReadPlain>
void StatePacker::SerializeValue(T& value, Differs differs, WritePlain writePlain, ReadPlain readPlain)
{
    // Without a snapshot there is no change bit and nothing to compare with, so every write counts
    // as a difference.
    if (m_NewState == nullptr)
    {
        if (m_IsReading)
        {
            readPlain(value);
            return;
        }
        writePlain(value);
        m_IsDifferent = true;
        return;
    }
    T previous;
    // Read in both directions, since the cursor must pass this value even when the stream supplies
    // a new one.
    ReadPrevious(&previous, sizeof(T));
    if (m_IsReading)
    {
        bool changed = false;
        // Without a change bit the previous value stands in. When the bit says changed but the
        // plain form cannot be read, the value stays as the caller passed it and m_ReadOk is
        // cleared.
        if (!ReadChangeBit(changed))
            value = previous;
        else if (changed)
            readPlain(value);
        else
            value = previous;
        // Stored even after a failed read, so that the values after it keep their positions in the
        // snapshot.
        WriteNew(&value, sizeof(T));
        return;
    }
    if (!differs(previous, value))
    {
        m_Stream->Write0();
        // Keeps the value the reader still has, not the current one. With a maxDelta of 0.1 and
        // 1.0 in the snapshot, 1.06 is not sent and 1.0 stays; a later 1.12 is then 0.12 away and
        // goes out.
        WriteNew(&previous, sizeof(T));
        return;
    }
    m_Stream->Write1();
    writePlain(value);
    WriteNew(&value, sizeof(T));
    m_IsDifferent = true;
}

void StatePacker::Serialize(bool& value)
{
    if (m_NewState != nullptr)
    {
        // No change bit: the bit is the value; the snapshot holds one byte.
        uint8_t previous = 0;
        // When reading, the old value is not used, but the cursor must still move past its byte.
        ReadPrevious(&previous, 1);
        if (m_IsReading)
        {
            bool bit = false;
            if (m_Stream->ReadBit(bit))
                value = bit;
            else
                m_ReadOk = false;
        }
        else
        {
            // The bit is written even when unchanged; a change bit would only make a changed bool
            // cost two bits.
            m_Stream->Write(value);
            if (value != (previous != 0))
                m_IsDifferent = true;
        }
        const uint8_t stored = value ? 1 : 0;
        WriteNew(&stored, 1);
        return;
    }
    if (m_IsReading)
    {
        bool bit = false;
        if (m_Stream->ReadBit(bit))
            value = bit;
        else
            m_ReadOk = false;
        return;
    }
    m_Stream->Write(value);
    m_IsDifferent = true;
}

namespace
{
// Compares the raw bytes, which suits the integer kinds it is used for, as they have no padding.
// Floats and view IDs bring their own tests.
template <class T> bool Differs(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) != 0;
}
} // namespace

void StatePacker::Serialize(char& value)
{
    SerializeValue(
        value, Differs<char>,
        [this](char v)
        {
            const uint8_t byte = static_cast<uint8_t>(v);
            WritePlainBytes(&byte, 1);
        },
        [this](char& v)
        {
            uint8_t byte = 0;
            if (ReadPlainBytes(&byte, 1))
                v = static_cast<char>(byte);
        });
}

void StatePacker::Serialize(int16_t& value)
{
    SerializeValue(
        value, Differs<int16_t>,
        [this](int16_t v)
        {
            uint8_t bytes[2];
            ToBigEndian(static_cast<uint16_t>(v), bytes);
            WritePlainBytes(bytes, 2);
        },
        [this](int16_t& v)
        {
            uint8_t bytes[2];
            if (ReadPlainBytes(bytes, 2))
                v = static_cast<int16_t>(FromBigEndian<uint16_t>(bytes));
        });
}

namespace
{
// The 32-bit plain form of ints and floats.
template <class T> void WriteWord(T v, uint8_t* bytes)
{
    ToBigEndian(std::bit_cast<uint32_t>(v), bytes);
}
} // namespace

void StatePacker::Serialize(int32_t& value)
{
    SerializeValue(
        value, Differs<int32_t>,
        [this](int32_t v)
        {
            uint8_t bytes[4];
            WriteWord(v, bytes);
            WritePlainBytes(bytes, 4);
        },
        [this](int32_t& v)
        {
            uint8_t bytes[4];
            if (ReadPlainBytes(bytes, 4))
                v = std::bit_cast<int32_t>(FromBigEndian<uint32_t>(bytes));
        });
}

void StatePacker::Serialize(float& value, float maxDelta)
{
    // The negated test makes NaN count as a change, since any comparison with NaN is false. Two
    // equal infinities also subtract to NaN, so an infinite value goes out again on every pass.
    SerializeValue(
        value, [maxDelta](float previous, float v) { return !(std::fabs(v - previous) <= maxDelta); },
        [this](float v)
        {
            uint8_t bytes[4];
            WriteWord(v, bytes);
            WritePlainBytes(bytes, 4);
        },
        [this](float& v)
        {
            uint8_t bytes[4];
            if (ReadPlainBytes(bytes, 4))
                v = std::bit_cast<float>(FromBigEndian<uint32_t>(bytes));
        });
}

// Against a snapshot, a vector of which only y changed costs 1 + 33 + 1 = 35 bits.
void StatePacker::Serialize(Vector3f& value, float maxDelta)
{
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
}

// The components are compared as plain numbers, so a quaternion whose signs all flip is sent
// although it is the same rotation.
void StatePacker::Serialize(Quaternionf& value, float maxDelta)
{
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
    Serialize(value.w, maxDelta);
}

void StatePacker::Serialize(NetworkViewID& value)
{
    SerializeValue(
        value, [](const NetworkViewID& a, const NetworkViewID& b) { return !(a == b); },
        [this](const NetworkViewID& v)
        {
            // A refused ID goes out as the unassigned one, so that the
            // fields after it stay where the reader expects them.
            if (!WriteViewID(v, *m_Stream))
                WriteViewID(NetworkViewID(), *m_Stream);
        },
        [this](NetworkViewID& v)
        {
            // Read into a local because ReadViewID clears its argument first; a failed read would
            // otherwise wipe the caller's ID.
            NetworkViewID read;
            if (ReadViewID(read, *m_Stream))
                v = read;
            else
                m_ReadOk = false;
        });
}

void StatePacker::Serialize(std::string& value)
{
    if (m_NewState == nullptr)
    {
        if (m_IsReading)
        {
            // An unreadable text shows only as an empty value; m_ReadOk is not touched.
            if (!m_Stream->ReadString(value))
                value.clear();
            return;
        }
        m_Stream->WriteString(value);
        m_IsDifferent = true;
        return;
    }
    // Taken before the branches because both need it, and because it moves the cursor past the old
    // text.
    std::string previous = ReadPreviousString();
    if (m_IsReading)
    {
        bool changed = false;
        // A stream without bits leaves m_ReadOk as it is for strings.
        if (m_Stream->ReadBit(changed) && changed)
        {
            if (!m_Stream->ReadString(value))
                value = std::move(previous);
        }
        else
        {
            value = std::move(previous);
        }
        // Whichever text the value ended up with is stored, so the next pass compares against what
        // the caller was given.
        WriteNewString(value);
        return;
    }
    // The stream carries at most kMaxStringLength characters: that is the
    // value the reader gets, so it is the one compared and kept.
    const std::string sent = value.size() > netkit::BitStream::kMaxStringLength
                                 ? value.substr(0, netkit::BitStream::kMaxStringLength)
                                 : value;
    // Comparing the uncut text would make an overlong string differ from its own snapshot and go
    // out on every pass.
    if (sent == previous)
    {
        m_Stream->Write0();
        WriteNewString(previous);
        return;
    }
    m_Stream->Write1();
    m_Stream->WriteString(sent);
    WriteNewString(sent);
    m_IsDifferent = true;
}

void StatePacker::Serialize(uint8_t* bytes, int32_t length)
{
    // Also keeps a negative length from becoming a huge size_t in the casts below. An empty block
    // does not count as a difference.
    if (length <= 0)
        return;
    if (m_IsReading)
    {
        if (!m_Stream->ReadBytes(bytes, static_cast<size_t>(length)))
            m_ReadOk = false;
        return;
    }
    // Neither snapshot cursor moves for a block, so the values around it keep their places. Any
    // block written marks the state as different.
    m_Stream->WriteBytes(bytes, static_cast<size_t>(length));
    m_IsDifferent = true;
}
