#pragma once

// The messages a peer's Send hands to its service thread. Any thread appends
// (Send); the service thread takes everything waiting at once into a batch of
// its own and hands the batch's buffers back on the next take, so that once
// the buffers have grown to the traffic's size no message allocates.
//
// The queue also keeps the addresses of the peer's completed connections, set
// by the service thread (or the owner's) whenever the connection table
// changes, so that Send answers whether a connection matches without the
// peer's lock.
//
// Threading: one lock of its own guards the waiting messages and the
// addresses; it is taken after the peer's lock, never before it.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Platform/NetKit/SystemAddress.h"

namespace netkit
{
// Whether a send to `target` reaches the connection at `address`: with
// broadcast every connection but the target, else the target alone.
inline bool SendReaches(const SystemAddress& address, const SystemAddress& target, bool broadcast)
{
    return broadcast ? address != target : address == target;
}

class SendQueue
{
public:
    struct Message
    {
        size_t offset = 0;
        uint32_t length = 0;
        int reliability = 0;
        uint8_t orderingChannel = 0;
        bool broadcast = false;
        SystemAddress target;
    };

    // Messages in the order they were appended, their bytes back to back.
    struct Batch
    {
        std::vector<Message> messages;
        std::vector<uint8_t> bytes;

        const uint8_t* Data(const Message& message) const { return bytes.data() + message.offset; }
        // Empties the batch; its buffers stay for the next messages unless a
        // burst made them larger than is worth keeping.
        void Clear();
    };

    enum class Appended
    {
        kNoTarget, // no completed connection matches: nothing queued
        kFirst,    // queued into an empty queue: the service thread needs a wake
        kBehind,   // queued behind others
    };

    // Queues the message when a completed connection matches: the target, or
    // with broadcast any other than the target.
    Appended Append(const uint8_t* data, size_t length, int reliability, uint8_t orderingChannel,
                    const SystemAddress& target, bool broadcast);
    // Gives the batch's buffers to the queue and takes what waits into it.
    void TakeAll(Batch& batch);
    bool HasWaiting() const;
    // Drops what waits (the peer has stopped).
    void Clear();

    void SetTargets(const std::vector<SystemAddress>& targets);

    // Appends that had to grow the queue's buffers.
    size_t GetGrowthCount() const;

private:
    bool MatchesLocked(const SystemAddress& target, bool broadcast) const;

    mutable std::mutex m_Lock;
    Batch m_Waiting;
    std::vector<SystemAddress> m_Targets;
    size_t m_Growths = 0;
};
} // namespace netkit
