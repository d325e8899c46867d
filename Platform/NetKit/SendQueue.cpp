/*
 * Collects outgoing messages from several threads and hands them over in bulk. Append copies a
 * message's bytes behind the earlier ones and records where they lie; TakeAll swaps the whole
 * collection for the caller's emptied batch, so the lock covers two swaps and no copying. Until
 * SetTargets has supplied addresses, Append queues nothing.
 */
#include "Platform/NetKit/SendQueue.h"

#include <utility>

namespace netkit
{
namespace
{
// Buffers larger than this after a burst are given back rather than kept:
// a steady stream of small messages stays far below them.
constexpr size_t kKeptBytes = size_t(4) << 20;
constexpr size_t kKeptMessages = size_t(1) << 16;
} // namespace

void SendQueue::Batch::Clear()
{
    // clear() keeps a vector's capacity; swapping with an empty temporary is what gives the memory
    // back.
    if (bytes.capacity() > kKeptBytes)
        std::vector<uint8_t>().swap(bytes);
    else
        bytes.clear();
    if (messages.capacity() > kKeptMessages)
        std::vector<Message>().swap(messages);
    else
        messages.clear();
}

SendQueue::Appended SendQueue::Append(const uint8_t* data, size_t length, int reliability,
                                      uint8_t orderingChannel, const SystemAddress& target, bool broadcast)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!MatchesLocked(target, broadcast))
        return Appended::kNoTarget;
    // Read before the push, so only the append that finds the queue empty reports kFirst and asks
    // for a wake.
    const bool first = m_Waiting.messages.empty();
    if (m_Waiting.messages.size() == m_Waiting.messages.capacity() ||
        m_Waiting.bytes.capacity() - m_Waiting.bytes.size() < length)
        ++m_Growths;
    Message message;
    // An offset survives the insert below moving the buffer, where a pointer would not. After two
    // 100-byte messages the third gets 200.
    message.offset = m_Waiting.bytes.size();
    message.length = static_cast<uint32_t>(length);
    message.reliability = reliability;
    message.orderingChannel = orderingChannel;
    message.broadcast = broadcast;
    message.target = target;
    m_Waiting.messages.push_back(message);
    m_Waiting.bytes.insert(m_Waiting.bytes.end(), data, data + length);
    return first ? Appended::kFirst : Appended::kBehind;
}

void SendQueue::TakeAll(Batch& batch)
{
    // Must precede the swap: the queue inherits these vectors, and records left in them would be
    // taken a second time.
    batch.Clear();
    std::lock_guard<std::mutex> lock(m_Lock);
    std::swap(batch.messages, m_Waiting.messages);
    std::swap(batch.bytes, m_Waiting.bytes);
}

bool SendQueue::HasWaiting() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return !m_Waiting.messages.empty();
}

void SendQueue::Clear()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Waiting.Clear();
}

void SendQueue::SetTargets(const std::vector<SystemAddress>& targets)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Targets.assign(targets.begin(), targets.end());
}

size_t SendQueue::GetGrowthCount() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Growths;
}

bool SendQueue::MatchesLocked(const SystemAddress& target, bool broadcast) const
{
    for (const SystemAddress& address : m_Targets)
    {
        if (SendReaches(address, target, broadcast))
            return true;
    }
    return false;
}
} // namespace netkit
