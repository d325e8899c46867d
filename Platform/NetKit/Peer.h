#pragma once

// The networking kit's peer: one UDP socket with its connections, run by a
// service thread of its own. The owner's thread starts and stops it, connects,
// sends, and takes delivered packets from a queue; the service thread moves
// datagrams, runs the handshake and fills the queue. One lock guards the
// connection table, the queue and the recorded external address.
//
// A connection is complete after a three-step handshake: the connecting side
// sends its GUID and password, the accepting side answers with its GUID and
// the address under which it sees the other side, and the connecting side
// confirms with the address it sees in turn. Each side keeps the address the
// other reported as its external address. A refused connection (no free
// slot, banned, wrong password) is accepted and closed at once with the
// refusal's message ID as the reason, which the connecting side delivers.
//
// Reliability and ordering: reliable sends of an ordering channel travel in
// order on a channel of their own; unreliable-sequenced sends of that
// channel on another; unreliable sends unsequenced. Priorities are accepted
// and not used: the transport has no send queues to rank.
//
// Threading: every public operation may be called from the owner's thread
// while the service thread runs; plugins run on the owner's thread inside
// Receive. Send may be called from any thread: it does not take the peer's
// lock but queues the message (SendQueue, its own lock, taken after the
// peer's), and the service thread hands what waits to the transport at the
// top of each round, in the order it was sent. CloseConnection and Shutdown
// hand what waits over first, so a message sent before them is treated as
// if the transport already held it.

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/SendQueue.h"
#include "Platform/NetKit/SystemAddress.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

namespace netkit
{
class Peer;

// A delivered packet: its first byte is the message ID. A peer's packets
// keep their bytes in the same block and go back through DeallocatePacket;
// a caller that builds one itself may keep the bytes in `bytes`.
struct Packet
{
    SystemAddress systemAddress;
    PeerGUID guid;
    uint32_t length = 0;
    uint8_t* data = nullptr;
    std::vector<uint8_t> bytes;
};

struct SocketDescriptor
{
    uint16_t port = 0;
    // Dotted host to bind, empty for any.
    std::string hostAddress;
};

// What a named remote procedure receives.
struct RPCParameters
{
    const uint8_t* input = nullptr;
    uint32_t numberOfBitsOfData = 0;
    SystemAddress sender;
    bool hasTimestamp = false;
    uint64_t remoteTimestamp = 0;
    Peer* recipient = nullptr;
    const char* functionName = nullptr;
};
using RPCFunction = void (*)(RPCParameters* parameters, void* userData);

// Attached to a peer, a plugin sees every delivered packet first and may keep it.
class Plugin
{
public:
    virtual ~Plugin() = default;
    virtual void OnAttach(Peer* peer) { m_Peer = peer; }
    virtual void OnDetach() { m_Peer = nullptr; }
    Peer* GetPeer() const { return m_Peer; }
    // True when the plugin has consumed the packet.
    virtual bool OnReceive(Peer& peer, Packet& packet) = 0;

protected:
    Peer* m_Peer = nullptr;
};

class Peer
{
public:
    // The longest message a peer sends or takes, in bytes (ID byte included).
    // The transport refuses to gather a longer one from a remote peer, so a
    // peer cannot make this one hold more than that for it.
    static constexpr size_t kMaxMessageBytes = size_t(1) << 20;

    Peer();
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Binds the first descriptor's port and host and starts the service
    // thread, which sleeps threadSleepMs between rounds. The priority is
    // accepted for the kit's signature (-99999: the default). False when
    // already running or when the socket cannot be bound.
    bool Startup(unsigned maxConnections, int threadSleepMs, const SocketDescriptor* descriptors,
                 unsigned descriptorCount, int threadPriority = -99999);
    // Tells every connection that we leave, waits up to blockMs for them to
    // go, then stops the thread and closes the socket. Undelivered packets are
    // dropped. The GUID and the recorded external address stay.
    void Shutdown(unsigned blockMs, uint8_t orderingChannel = 0, int priority = 3);
    bool IsActive() const;

    // Starts a connection: sendAttempts tries timeBetweenAttemptsMs apart
    // before 15 is delivered. False when the peer does not run, the host is
    // not a literal address or "localhost", or no connection slot is free. A
    // connection that exists already delivers 16.
    bool Connect(const char* host, uint16_t port, const char* password, int passwordLength,
                 unsigned sendAttempts = 12, unsigned timeBetweenAttemptsMs = 500, unsigned timeoutMs = 0);
    // With notification the other side gets 19; without, it finds out by time-out.
    void CloseConnection(const SystemAddress& target, bool sendNotification, uint8_t orderingChannel = 0,
                         int priority = 3);
    // True while a connection to the address exists or is being made.
    bool IsConnected(const SystemAddress& address) const;
    unsigned GetConnectionCount() const;
    // The connections Startup allowed.
    unsigned GetMaximumConnections() const { return m_MaxConnections; }

    // With broadcast, every completed connection but the target; else the
    // target. True when such a connection is completed at the call: the
    // message is then queued for the service thread.
    bool Send(const BitStream& stream, int priority, int reliability, uint8_t orderingChannel,
              const SystemAddress& target, bool broadcast);
    bool Send(const uint8_t* data, size_t length, int priority, int reliability, uint8_t orderingChannel,
              const SystemAddress& target, bool broadcast);
    // The next delivered packet, or null; give it back with DeallocatePacket.
    Packet* Receive();
    void DeallocatePacket(Packet* packet);

    // Named remote procedures: message 11 carries the name, an optional
    // millisecond timestamp and the argument bits.
    void RegisterRPC(const char* name, RPCFunction function, void* userData = nullptr);
    bool RPC(const char* name, const BitStream* parameters, int priority, int reliability,
             uint8_t orderingChannel, const SystemAddress& target, bool broadcast, const uint64_t* timestamp);
    // The same call wrapped for a relay: relayMessageID, the final target's
    // address, then the call, sent to the relay at target.
    bool RPC(const char* name, const BitStream* parameters, int priority, int reliability,
             uint8_t orderingChannel, const SystemAddress& target, bool broadcast, const uint64_t* timestamp,
             uint8_t relayMessageID, const SystemAddress& finalTarget);
    // Runs the handler of a message-11 packet; the error text, or null.
    const char* HandleRPCPacket(const uint8_t* data, size_t length, const SystemAddress& sender);

    void SetIncomingPassword(const char* password, int length);
    std::string GetIncomingPassword() const;
    // Drops the security settings; this transport carries none, so only
    // the ban list goes.
    void DisableSecurity();
    // Connections from the host are refused with 22.
    void AddToBanList(const char* host);

    // The first bound address (127.0.0.1 when bound to any host);
    // unassigned while stopped.
    SystemAddress GetInternalID() const;
    // The address the most recent completed handshake reported for us;
    // the target is not used (the kit answers for "any" system).
    SystemAddress GetExternalID(const SystemAddress& target) const;
    PeerGUID GetGuidFromSystemAddress(const SystemAddress& address) const;
    PeerGUID GetMyGUID() const { return m_GUID; }
    // Periodic pings of the connections keep round-trip estimates fresh.
    void SetOccasionalPing(bool enabled);

    void AttachPlugin(Plugin* plugin);
    void DetachPlugin(Plugin* plugin);
    bool IsAttached(const Plugin* plugin) const;
    size_t GetPluginCount() const { return m_Plugins.size(); }

    // An unconnected ping; the other peer answers with an unconnected pong (28).
    bool Ping(const char* host, uint16_t port);
    // Punch-through: unconnected datagrams to the address until the other
    // side's arrive (74) or the attempts run out (73); initiator marks the
    // side that asked. Used by the punch-through client.
    void StartPunch(const PeerGUID& target, const SystemAddress& address, bool initiator);

    // The ENet host's datagram hook, on the service thread.
    int InterceptDatagram(ENetHost* host, ENetEvent* event);

private:
    struct Connection;
    struct Punch;

    void ServiceLoop(int sleepMs);
    void HandleEvent(ENetEvent& event);
    void HandleInternal(Connection& connection, const uint8_t* data, size_t length);
    void DeliverLocked(uint8_t id, const SystemAddress& from, const PeerGUID& guid, const uint8_t* body,
                       size_t bodyLength);
    void SendInternal(Connection& connection, const BitStream& stream);
    // Hands the queued sends to the transport (under m_Lock).
    void DrainSendsLocked();
    // Gives the send queue the addresses of the completed connections, after
    // any change of the table or of a connection's state (under m_Lock).
    void PublishTargetsLocked();
    bool SendLocked(const uint8_t* data, size_t length, int reliability, uint8_t orderingChannel,
                    ENetPeer* peer);
    void SendRaw(const SystemAddress& to, const uint8_t* data, size_t length);
    // An unconnected datagram: the marker, the kind and a 64-bit value.
    void SendRawMessage(const SystemAddress& to, uint8_t kind, uint64_t value);
    void RunPunches();
    Connection* FindConnection(const SystemAddress& address) const;
    unsigned CountLiveConnections(const Connection* except) const;

    void Wake();

    mutable std::mutex m_Lock;
    // Wakes the idle service thread (an event descriptor it polls with the socket).
    int m_WakeEvent = -1;
    std::atomic<bool> m_WakeRequested{false};

    ENetHost* m_Host = nullptr;
    std::thread m_Thread;
    bool m_StopThread = false;
    unsigned m_MaxConnections = 0;
    PeerGUID m_GUID;
    SystemAddress m_ExternalAddress;
    std::string m_IncomingPassword;
    std::set<uint32_t> m_Banned;
    std::map<ENetPeer*, std::unique_ptr<Connection>> m_Connections;
    std::deque<Packet*> m_Queue;
    SendQueue m_Sends;
    // The service thread's (or a closing owner's) batch of sends, and the
    // addresses handed to m_Sends; under m_Lock.
    SendQueue::Batch m_Draining;
    std::vector<SystemAddress> m_Targets;
    // Packets taken from the queue and not yet handed out (owner's thread only).
    std::deque<Packet*> m_Taken;
    // Blocks of delivered packets of up to kPooledPacketBytes, kept for the
    // next deliveries: DeallocatePacket gives them back to m_Returned (owner's
    // thread only), and Receive moves them into m_PacketPool (under m_Lock)
    // when it takes the queue; DeliverLocked takes them from there.
    static constexpr size_t kPooledPacketBytes = 256;
    static constexpr size_t kMaxPooledPackets = 1024;
    std::vector<void*> m_PacketPool;
    std::vector<void*> m_Returned;
    std::vector<Punch> m_Punches;
    struct Procedure
    {
        RPCFunction function;
        void* userData;
    };
    std::map<std::string, Procedure> m_Procedures;
    std::vector<Plugin*> m_Plugins;
    bool m_OccasionalPing = false;
    std::string m_RPCError;
};
} // namespace netkit
