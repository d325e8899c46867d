/*
 * Asks connected servers for punch-through and NAT-type detection, and turns the facilitator's
 * address message, laid out as the writer at the end does it, into a punch that the peer runs.
 */
#include "Platform/NetKit/NatClients.h"

#include "Platform/NetKit/MessageIdentifiers.h"

namespace netkit
{
bool NatPunchthroughClient::OpenNAT(const PeerGUID& target, const SystemAddress& facilitator)
{
    if (m_Peer == nullptr)
        return false;
    BitStream request;
    request.Write(static_cast<uint8_t>(kMessageNatPunchthroughRequest));
    request.Write(target.value);
    return m_Peer->Send(request, 1, kReliableOrdered, 0, facilitator, false);
}

bool NatPunchthroughClient::OnReceive(Peer& peer, Packet& packet)
{
    if (packet.length == 0 || packet.data[0] != kMessageNatConnectAt)
        return false;
    BitStream in(packet.data, packet.length);
    // The ID was checked above, so the reads start at the GUID.
    in.IgnoreBytes(1);
    PeerGUID other;
    SystemAddress address;
    bool initiator = false;
    if (in.Read(other.value) && ReadSystemAddress(in, address) && in.Read(initiator))
        peer.StartPunch(other, address, initiator);
    // A cut-short message starts no punch, but it is still consumed and does not reach the caller.
    return true;
}

bool NatTypeDetectionClient::DetectNATType(const SystemAddress& tester)
{
    if (m_Peer == nullptr)
        return false;
    BitStream request;
    request.Write(static_cast<uint8_t>(kMessageNatTypeDetectionRequest));
    return m_Peer->Send(request, 1, kReliable, 0, tester, false);
}

void WriteNatConnectAt(BitStream& stream, const PeerGUID& other, const SystemAddress& address, bool initiator)
{
    // The order must match the reads in OnReceive: ID, GUID, address, initiator flag.
    stream.Write(static_cast<uint8_t>(kMessageNatConnectAt));
    stream.Write(other.value);
    WriteSystemAddress(stream, address);
    stream.Write(initiator);
}
} // namespace netkit
