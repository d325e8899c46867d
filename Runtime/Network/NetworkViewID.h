#pragma once

// The identifier of a network view on all connected peers: a scene ID (type
// 1) with the level prefix of its level, or an allocated ID (type 0). All
// zero is the unassigned ID.

#include <cstdint>
#include <string>

namespace netkit
{
class BitStream;
}

struct NetworkViewID
{
    uint32_t m_LevelPrefix = 0;
    uint32_t m_ID = 0;
    uint32_t m_Type = 0;

    bool operator==(const NetworkViewID& other) const
    {
        return m_LevelPrefix == other.m_LevelPrefix && m_ID == other.m_ID && m_Type == other.m_Type;
    }
    // "SceneID: %u Level Prefix: %u" for a scene ID, else "AllocatedID: %u".
    std::string ToString() const;
};
static_assert(sizeof(NetworkViewID) == 12, "a view ID is three 32-bit words");

// The limits of the compressed form (exclusive).
constexpr uint32_t kMaxCompressedSceneID = 16384;
constexpr uint32_t kMaxCompressedLevelPrefix = 32768;
constexpr uint32_t kMaxCompressedAllocatedID = 1u << 29;
bool HasCompressedForm(const NetworkViewID& viewID);

// The compressed bit form: a length bit, a kind bit, then the fields. An ID
// beyond the compressed ranges is refused with a logged error: false, and
// nothing written.
bool WriteViewID(const NetworkViewID& viewID, netkit::BitStream& stream);
// Clears the ID, then reads it; false when the stream does not hold enough bits.
bool ReadViewID(NetworkViewID& viewID, netkit::BitStream& stream);
