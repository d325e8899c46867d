// The server's side of remote calls: sending a call to every other player of
// a group, relaying a client's call to its audience, the buffer of calls
// replayed to players who join later, calls to one chosen player and the
// removal of buffered calls.

#include "Platform/NetKit/MessageIdentifiers.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Network/NetworkManager.h"

namespace
{
constexpr uint8_t kRemoveBufferedCalls = 130;
constexpr uint8_t kRelay = 134;
constexpr int kPriorityHigh = 1;

// RemoveRPCs takes a default-constructed ID as a wildcard for the view, so a real view must never
// carry that value.
bool IsAllZero(const NetworkViewID& viewID)
{
    return viewID == NetworkViewID();
}
} // namespace

void NetworkManager::RegisterRPC(const char* name, netkit::RPCFunction handler)
{
    // The manager passes itself as the pointer the handler gets back; ReceiveRPC casts that
    // userData to NetworkManager, so anything else here would break it.
    m_Peer->RegisterRPC(name, handler, this);
}

// Walks the player table and sends the call to each connected player the group allows, except the
// excluded address. A failed send is logged and the loop goes on, so one unreachable player does
// not keep the call from the rest.
void NetworkManager::BroadcastRPC(const char* name, const netkit::BitStream* parameters, int priority,
                                  const netkit::SystemAddress& excluded, const uint64_t* timestamp,
                                  int32_t group)
{
    // A notification during a send may change the table: its size is read every round.
    for (size_t i = 0; i < m_Players.size(); ++i)
    {
        // A copy rather than a reference: if the table changes during the send, the address handed
        // to the peer must still be there.
        const PlayerRecord player = m_Players[i];
        if (player.m_Address == excluded || player.m_IsDisconnected || !MaySendTo(player.m_Address, group))
            continue;
        // A relayed player is reached through the proxy: the message goes to the proxy's address,
        // and the player's own address travels as the last argument.
        if (player.m_Relayed)
        {
            if (!m_Peer->RPC(name, parameters, priority, netkit::kReliableOrdered, 0, m_ProxyAddress, false,
                             timestamp, kRelay, player.m_Address))
                NetworkError(0, "Couldn't send RPC function '%s' through proxy\n", name);
        }
        else if (!m_Peer->RPC(name, parameters, priority, netkit::kReliableOrdered, 0, player.m_Address,
                              false, timestamp))
        {
            NetworkError(0, "Couldn't send RPC function '%s'\n", name);
        }
    }
}

void NetworkManager::PerformRPCRelay(const char* name, int32_t mode, const NetworkViewID& viewID,
                                     int32_t group, uint64_t timestamp, const netkit::SystemAddress& sender,
                                     const netkit::BitStream* parameters)
{
    // The low two bits hold the audience and the bit worth 4 asks for buffering. Mode 6, for
    // example, is 4 + 2: audience 2, and buffered.
    const int32_t audience = mode & 3;
    if (m_DebugLevel >= 2) // the sender's text only when the trace is written
        NetworkTrace(0, "Relay RPC - name: %s - mode %d - sender %s", name, audience,
                     sender.ToString().c_str());
    // ReceiveRPC comes here whatever this peer's role; the return leaves relaying and buffering to
    // the server alone.
    if (!IsServer())
        return;
    // The sender is excluded because the call came from there, and the timestamp received with the
    // call is passed on instead of a new one. Audiences 0 and 3 are not broadcast.
    if (audience == 1 || audience == 2)
        BroadcastRPC(name, parameters, kPriorityHigh, sender, &timestamp, group);
    // Tested apart from the audience, so mode 4 is buffered without being broadcast.
    if ((mode & 4) != 0)
    {
        const netkit::BitStream empty;
        AddRPCToBuffer(name, GetPlayerIndexForAddress(sender), viewID, group,
                       parameters != nullptr ? *parameters : empty);
    }
}

void NetworkManager::PerformRPCSpecificTarget(const char* name, const netkit::BitStream* parameters,
                                              int32_t targetPlayer)
{
    const PlayerRecord* target = nullptr;
    for (const PlayerRecord& player : m_Players)
    {
        if (player.m_PlayerIndex == targetPlayer)
        {
            target = &player;
            break;
        }
    }
    if (target == nullptr)
    {
        NetworkError(0, "Couldn't relay RPC call '%s' because the player %d is not connected", name,
                     targetPlayer);
        return;
    }
    // The forwarded call is stamped with the time of forwarding, as this method receives no
    // timestamp from its caller.
    const uint64_t now = netkit::GetTimeMs();
    bool sent = false;
    if (target->m_Relayed)
    {
        NetworkTrace(0, "Server sending proxied relay specific target RPC '%s' to %s", name,
                     target->m_Address.ToString().c_str());
        sent = m_Peer->RPC(name, parameters, kPriorityHigh, netkit::kReliableOrdered, 0, m_ProxyAddress,
                           false, &now, kRelay, target->m_Address);
    }
    else
    {
        sent = m_Peer->RPC(name, parameters, kPriorityHigh, netkit::kReliableOrdered, 0, target->m_Address,
                           false, &now);
    }
    if (!sent)
        NetworkError(0, "Couldn't relay RPC call '%s'", name);
}

// Keeps the call with its view, player and group, the three things RemoveRPCs filters on. A stream
// of 13 bits is stored as 2 bytes, so a replay can carry up to 7 padding bits after the last
// argument.
void NetworkManager::AddRPCToBuffer(const char* name, int32_t playerIndex, const NetworkViewID& viewID,
                                    int32_t group, const netkit::BitStream& parameters)
{
    BufferedCall call;
    call.m_Name = name;
    call.m_ViewID = viewID;
    call.m_PlayerIndex = playerIndex;
    call.m_Group = group;
    // The used bits, rounded up to whole bytes, in a buffer of its own.
    call.m_Data =
        std::make_unique<netkit::BitStream>(parameters.GetData().data(), parameters.GetNumberOfBytesUsed());
    // The entry is moved from here on, which is why the log line below uses the parameter and not
    // the entry's name.
    m_RPCBuffer.push_back(std::move(call));
    NetworkInfo(0, "Added RPC '%s' to buffer.", name);
}

// Replays in the order the calls were added, over the ordered channel, so a later call still
// follows the one it builds on. Each is stamped with the time of the replay, not of the original
// call.
void NetworkManager::SendBufferedRPCs(const PlayerRecord& player)
{
    for (const BufferedCall& call : m_RPCBuffer)
    {
        const uint64_t now = netkit::GetTimeMs();
        if (player.m_Relayed)
        {
            if (!m_Peer->RPC(call.m_Name.c_str(), call.m_Data.get(), kPriorityHigh, netkit::kReliableOrdered,
                             0, m_ProxyAddress, false, &now, kRelay, player.m_Address))
                ReportLogMessage("Couldn't send buffered RPCs to proxied client", 0, "", 0, kLogModeError, 0);
        }
        else if (!m_Peer->RPC(call.m_Name.c_str(), call.m_Data.get(), kPriorityHigh, netkit::kReliableOrdered,
                              0, player.m_Address, false, &now))
        {
            ReportLogMessage("Couldn't send buffered RPCs to client", 0, "", 0, kLogModeError, 0);
        }
    }
}

// A client only asks the server to do the removal; otherwise the local buffer is filtered. An
// entry goes only if all three filters match: its group is in the mask, its view matches or none
// was given, and its player matches or the index is -1.
void NetworkManager::RemoveRPCs(int32_t playerIndex, const NetworkViewID& viewID, uint32_t groupMask)
{
    if (IsClient())
    {
        netkit::BitStream command;
        command.Write(kRemoveBufferedCalls);
        command.Write(playerIndex);
        // An ID beyond the compressed form is refused (and logged) by the writer.
        if (!WriteViewID(viewID, command))
            return;
        command.Write(groupMask);
        if (SendToPeer(command, m_ServerAddress))
            NetworkInfo(0, "Sent remove RPCs player command to server");
        else
            NetworkError(0, "Failed to send remove RPCs command to network");
        return;
    }
    int32_t removed = 0;
    for (auto call = m_RPCBuffer.begin(); call != m_RPCBuffer.end();)
    {
        // Groups 32 apart share a mask bit: group 33 tests bit 1, just as group 1 does. The cast
        // keeps the shift in range for a negative group, and a mask of 0 removes nothing.
        const bool inMask = ((groupMask >> (static_cast<uint32_t>(call->m_Group) % 32)) & 1) != 0;
        if (!inMask || (!IsAllZero(viewID) && !(viewID == call->m_ViewID)) ||
            (playerIndex != -1 && playerIndex != call->m_PlayerIndex))
        {
            ++call;
            continue;
        }
        NetworkInfo(0, "RPC %s with %s, player ID %d and group %d, removed from RPC buffer.",
                    call->m_Name.c_str(), call->m_ViewID.ToString().c_str(), call->m_PlayerIndex,
                    call->m_Group);
        // Erasing yields the next entry, so only the branch that keeps an entry advances the
        // iterator itself.
        call = m_RPCBuffer.erase(call);
        ++removed;
    }
    NetworkInfo(0, "%d RPC function were removed with RemoveRPC", removed);
}
