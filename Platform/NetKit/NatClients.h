#pragma once

// The kit's punch-through and NAT-type clients, plugins of a peer.
//
// Punch-through: the client asks a facilitator it is connected to for a
// path to a target GUID (64). The facilitator answers 69 when the target is
// not connected to it, else tells both sides each other's address (65); each
// side then sends unconnected datagrams to the other until the other's
// arrive (74: byte 1 non-zero on the side that asked) or the attempts run
// out (73: the first bit set on the side that asked).
//
// NAT-type detection: the client asks a connection tester (66), which
// answers 108 with the type.
//
// Threading: the owner's thread of the peer.

#include "Platform/NetKit/Peer.h"

namespace netkit
{
class NatPunchthroughClient : public Plugin
{
public:
    // False while not attached or when the request cannot be sent.
    bool OpenNAT(const PeerGUID& target, const SystemAddress& facilitator);
    // Takes the facilitator's 65 and starts the punch.
    bool OnReceive(Peer& peer, Packet& packet) override;
};

class NatTypeDetectionClient : public Plugin
{
public:
    bool DetectNATType(const SystemAddress& tester);
    bool OnReceive(Peer&, Packet&) override { return false; }
};

// The facilitator's and tester's messages, for the servers that speak them.
void WriteNatConnectAt(BitStream& stream, const PeerGUID& other, const SystemAddress& address,
                       bool initiator);
} // namespace netkit
