/*
 * Runs connections over one ENet host that a background thread services, while the owner's calls
 * come in from outside. Both sides share the connections, the punches and the incoming queue under
 * m_Lock; outgoing messages wait in m_Sends until the thread drains them. A connection carries
 * ordinary messages only after a three-step handshake on channel 0. Incoming messages become
 * packets in m_Queue, which Receive takes over, shows to the plugins and hands to the caller, who
 * gives them back through DeallocatePacket. Pings and punches bypass connections as raw datagrams
 * on the same socket. Startup comes first, and Shutdown joins the thread before it frees what the
 * thread used.
 */
#include "Platform/NetKit/Peer.h"

#include <enet/enet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>

#include "Platform/NetKit/MessageIdentifiers.h"

namespace netkit
{
namespace
{
// ENet channel 0 carries the handshake; ordering channel c uses 1 + c for
// reliable sends and 1 + 32 + c for unreliable ones.
constexpr size_t kChannelCount = 1 + 2 * kOrderingChannelCount;
// Room beyond the connection limit, so that a refused connection can be
// accepted and told why.
constexpr size_t kSpareSlots = 4;
// Ten punches 100 ms apart: the sends fall at about 0 to 900 ms, and the failure is reported from
// about 1000 ms on.
constexpr unsigned kPunchAttempts = 10;
constexpr unsigned kPunchIntervalMs = 100;
constexpr unsigned kPingIntervalMs = 5000;

// Unconnected datagrams start with this; ENet's own never do in practice
// (a connect header followed by these bytes would have to match all six).
constexpr uint8_t kRawMagic[6] = {0xFF, 0xFF, 'n', 'k', 'i', 't'};
// The kind byte follows the magic, then one 64-bit value: the pinging side's clock for a ping and
// its pong, the sender's GUID for a punch and its answer.
constexpr uint8_t kRawPing = 'P';
constexpr uint8_t kRawPong = 'O';
constexpr uint8_t kRawPunch = 'H';
constexpr uint8_t kRawPunchAnswer = 'A';

// ENet's intercept callback gets no user pointer, so ServiceLoop names its peer here around the
// service calls. Being per thread, it keeps several peers in one process apart.
thread_local Peer* t_ServicingPeer = nullptr;

void InitializeTransport()
{
    // A function-local static is initialised once even when several threads construct peers at the
    // same time.
    static const bool initialized = enet_initialize() == 0;
    (void)initialized;
}

int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent* event)
{
    // Zero lets ENet handle the datagram as its own; 1 tells it that the datagram was consumed.
    return t_ServicingPeer != nullptr ? t_ServicingPeer->InterceptDatagram(host, event) : 0;
}

SystemAddress FromENet(const ENetAddress& address)
{
    // Host and port are copied as they are, so binaryAddress holds ENet's form of the host, which
    // is network byte order. ToENet relies on the same.
    return SystemAddress(address.host, address.port);
}

ENetAddress ToENet(const SystemAddress& address)
{
    ENetAddress result;
    result.host = address.binaryAddress;
    result.port = address.port;
    return result;
}

uint64_t RandomGUIDValue()
{
    std::random_device device;
    // Two 32-bit draws fill the 64 bits. The value reserved for "unassigned" is replaced, so that
    // a live peer cannot look like an unknown one.
    uint64_t value = (uint64_t(device()) << 32) | device();
    return value == PeerGUID::kUnassignedValue ? 1 : value;
}
} // namespace

std::string PeerGUID::ToString() const
{
    if (IsUnassigned())
        return "UNASSIGNED_PEER_GUID";
    return std::to_string(value);
}

// The state kept for one ENet peer, which is also its key in m_Connections. An outgoing connection
// goes from kConnecting through kAwaitingReply to kConnected; an incoming one starts at
// kAwaitingRequest and passes kAwaitingConfirm. ENet reuses its peer slots, so an entry must go
// when its transport peer does.
struct Peer::Connection
{
    enum State
    {
        kConnecting,      // outgoing, transport handshake running
        kAwaitingReply,   // outgoing, our request sent
        kAwaitingRequest, // incoming, transport connected
        kAwaitingConfirm, // incoming, our reply sent
        kConnected,
    };
    ENetPeer* peer = nullptr;
    SystemAddress address;
    // Stays unassigned until the handshake brings the other side's value.
    PeerGUID guid = kUnassignedPeerGUID;
    State state = kConnecting;
    bool outgoing = false;
    // Set once this side has begun to disconnect. From then on the connection delivers nothing,
    // takes no sends, does not count towards the limit, and its end is not reported.
    bool closing = false;
    // Used by outgoing connections only: it travels in the handshake request.
    std::string password;
};

// One punch under way. It leaves m_Punches when the target is heard from or the sends run out, and
// either way one message is delivered.
struct Peer::Punch
{
    PeerGUID target;
    SystemAddress address;
    bool initiator = false;
    unsigned sendsLeft = kPunchAttempts;
    // Zero makes the first send due on the next service round.
    uint64_t nextSendMs = 0;
};

Peer::Peer()
{
    InitializeTransport();
    // Non-blocking, so that a read which finds no count returns instead of holding up the service
    // thread.
    m_WakeEvent = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_GUID.value = RandomGUIDValue();
    m_GUID.systemIndex = 65535;
    // Both lists are capped at this size, so returning a block never reallocates them.
    m_PacketPool.reserve(kMaxPooledPackets);
    m_Returned.reserve(kMaxPooledPackets);
}

Peer::~Peer()
{
    // This comes first: it joins the thread and puts small leftover packets into m_Returned, which
    // is freed below.
    Shutdown(0);
    // The peer does not own its plugins. Those still attached must be alive here, because each is
    // told of the detach.
    for (Plugin* plugin : m_Plugins)
        plugin->OnDetach();
    if (m_WakeEvent >= 0)
        close(m_WakeEvent);
    for (void* block : m_PacketPool)
        std::free(block);
    for (void* block : m_Returned)
        std::free(block);
}

bool Peer::Startup(unsigned maxConnections, int threadSleepMs, const SocketDescriptor* descriptors,
                   unsigned descriptorCount, int)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Host != nullptr)
        return false;
    ENetAddress bind;
    bind.host = ENET_HOST_ANY;
    bind.port = 0;
    // Only the first descriptor is used. Without one, the host binds to all interfaces on a port
    // the system picks.
    if (descriptors != nullptr && descriptorCount > 0)
    {
        bind.port = descriptors[0].port;
        if (!descriptors[0].hostAddress.empty())
        {
            SystemAddress host;
            if (!host.SetBinaryAddress(descriptors[0].hostAddress.c_str()))
                return false;
            bind.host = host.binaryAddress;
        }
    }
    // A limit of 8 gives 12 transport slots. The limit itself is enforced in HandleInternal, where
    // a refusal can carry its reason. The two zeros leave bandwidth unlimited.
    m_Host = enet_host_create(&bind, std::max<size_t>(1, maxConnections) + kSpareSlots, kChannelCount, 0, 0);
    if (m_Host == nullptr)
        return false;
    m_Host->intercept = &Intercept;
    // The transport neither sends nor gathers a longer message.
    m_Host->maximumPacketSize = kMaxMessageBytes;
    m_MaxConnections = maxConnections;
    m_StopThread = false;
    // The new thread first waits for m_Lock, which is held here until the return, so it sees a
    // complete setup.
    m_Thread = std::thread(&Peer::ServiceLoop, this, threadSleepMs);
    return true;
}

void Peer::Shutdown(unsigned blockMs, uint8_t, int)
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // A peer that was never started or is already stopped has nothing to undo, so the
        // destructor may call this again.
        if (m_Host == nullptr)
            return;
        // No send is queued from here on; those queued go to the transport
        // before the disconnects, which let them out or drop them.
        m_Targets.clear();
        m_Sends.SetTargets(m_Targets);
        DrainSendsLocked();
        for (auto& entry : m_Connections)
        {
            entry.second->closing = true;
            // A shut-down with time to spare lets what was sent go out first.
            if (blockMs == 0)
                enet_peer_disconnect_now(entry.first, kMessageDisconnectionNotification);
            else
                enet_peer_disconnect_later(entry.first, kMessageDisconnectionNotification);
        }
        // enet_peer_disconnect_now raises no local event, so nothing else would remove these
        // entries. In the other case HandleEvent erases each one when its disconnect completes.
        if (blockMs == 0)
            m_Connections.clear();
        enet_host_flush(m_Host);
    }
    const uint64_t deadline = GetTimeMs() + blockMs;
    // The lock is free during each sleep, so that the service thread can finish the disconnects.
    // The wait ends early once no connection is left.
    while (GetTimeMs() < deadline)
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (m_Connections.empty())
                break;
        }
        SleepMs(1);
    }
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Set under the lock, but the join below must run without it: ServiceLoop has to take the
        // lock again before it sees the flag.
        m_StopThread = true;
        Wake();
    }
    if (m_Thread.joinable())
        m_Thread.join();
    std::lock_guard<std::mutex> lock(m_Lock);
    // Connections that did not finish in time are dropped without notice. This must precede
    // destroying the host, which owns the ENet peers.
    for (auto& entry : m_Connections)
        enet_peer_reset(entry.first);
    m_Connections.clear();
    enet_host_destroy(m_Host);
    m_Host = nullptr;
    // Only packets still waiting are released. One that Receive has already returned stays with
    // the caller, who still has to give it back.
    for (Packet* packet : m_Queue)
        DeallocatePacket(packet);
    m_Queue.clear();
    for (Packet* packet : m_Taken)
        DeallocatePacket(packet);
    m_Taken.clear();
    m_Punches.clear();
    m_Sends.Clear();
    m_Draining.Clear();
}

bool Peer::IsActive() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Host != nullptr;
}

bool Peer::Connect(const char* host, uint16_t port, const char* password, int passwordLength,
                   unsigned sendAttempts, unsigned timeBetweenAttemptsMs, unsigned)
{
    SystemAddress target(0xFFFFFFFFu, port);
    if (host == nullptr || !target.SetBinaryAddress(host))
        return false;
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Host == nullptr)
        return false;
    // A connection in any state counts here, even one still in its handshake. The caller gets true
    // and learns the rest from the delivered message.
    if (Connection* existing = FindConnection(target))
    {
        DeliverLocked(kMessageAlreadyConnected, target, existing->guid, nullptr, 0);
        return true;
    }
    const ENetAddress address = ToENet(target);
    ENetPeer* peer = enet_host_connect(m_Host, &address, kChannelCount, 0);
    if (peer == nullptr)
        return false;
    const unsigned attempts = std::max(1u, sendAttempts);
    // 6 attempts 500 ms apart give 3000 ms. As both the minimum and the maximum, that bounds how
    // long unacknowledged data is tolerated. Zero arguments count as 1, since ENet reads a zero
    // here as its own default.
    const unsigned giveUpMs = attempts * std::max(1u, timeBetweenAttemptsMs);
    enet_peer_timeout(peer, attempts, giveUpMs, giveUpMs);
    auto connection = std::make_unique<Connection>();
    connection->peer = peer;
    connection->address = target;
    connection->outgoing = true;
    if (password != nullptr && passwordLength > 0)
        connection->password.assign(password, static_cast<size_t>(passwordLength));
    m_Connections[peer] = std::move(connection);
    // Sends the connect request now rather than on the next service round. True therefore means
    // only that the attempt has begun; its outcome arrives as a packet.
    enet_host_flush(m_Host);
    Wake();
    return true;
}

void Peer::CloseConnection(const SystemAddress& target, bool sendNotification, uint8_t, int)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    Connection* connection = FindConnection(target);
    if (connection == nullptr)
        return;
    // Messages queued before the close are handed over while this connection still exists. Left
    // waiting, they could go to a later connection with the same address.
    DrainSendsLocked();
    ENetPeer* peer = connection->peer;
    if (sendNotification)
    {
        // The notification goes out once, without waiting for an acknowledgement. Without it, the
        // reset below tells the other side nothing, and that side notices only by timeout.
        enet_peer_disconnect_now(peer, kMessageDisconnectionNotification);
        enet_host_flush(m_Host);
    }
    else
    {
        enet_peer_reset(peer);
    }
    // Neither way of closing raises a local event, so the entry is removed here and the owner gets
    // no disconnection packet for its own close.
    m_Connections.erase(peer);
    PublishTargetsLocked();
}

bool Peer::IsConnected(const SystemAddress& address) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const Connection* connection = FindConnection(address);
    return connection != nullptr && !connection->closing;
}

unsigned Peer::GetConnectionCount() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return CountLiveConnections(nullptr);
}

bool Peer::Send(const BitStream& stream, int priority, int reliability, uint8_t orderingChannel,
                const SystemAddress& target, bool broadcast)
{
    return Send(stream.GetData().data(), stream.GetNumberOfBytesUsed(), priority, reliability,
                orderingChannel, target, broadcast);
}

bool Peer::Send(const uint8_t* data, size_t length, int, int reliability, uint8_t orderingChannel,
                const SystemAddress& target, bool broadcast)
{
    // An empty message has no ID byte, so it is refused. The upper bound is the one given to the
    // transport in Startup.
    if (data == nullptr || length == 0 || length > kMaxMessageBytes)
        return false;
    // A stopped peer has no targets: the queue refuses the message.
    const SendQueue::Appended appended =
        m_Sends.Append(data, length, reliability, orderingChannel, target, broadcast);
    // Only the first message into an empty queue wakes the thread; later ones go out with the same
    // drain. Send does not take m_Lock, so it does not wait for a service round. True means
    // queued, not delivered.
    if (appended == SendQueue::Appended::kFirst)
        Wake();
    return appended != SendQueue::Appended::kNoTarget;
}

void Peer::DrainSendsLocked()
{
    // Moves the whole batch into m_Draining, which only holders of m_Lock touch, so new sends can
    // be queued while this one is handed over.
    m_Sends.TakeAll(m_Draining);
    for (const SendQueue::Message& message : m_Draining.messages)
    {
        // The completed connections now: one lost or closed by the other
        // side since the Send drops the message, as it would have dropped it
        // from the transport's queue.
        for (auto& entry : m_Connections)
        {
            const Connection& connection = *entry.second;
            if (connection.state != Connection::kConnected || connection.closing)
                continue;
            if (!SendReaches(connection.address, message.target, message.broadcast))
                continue;
            SendLocked(m_Draining.Data(message), message.length, message.reliability, message.orderingChannel,
                       connection.peer);
            // A message to a single target is done at its first match; a broadcast goes on through
            // all the connections.
            if (!message.broadcast)
                break;
        }
    }
    m_Draining.Clear();
}

// Gives the send queue its own list of reachable addresses, which lets Send refuse an unknown
// target without looking at m_Connections. It must run after a change to which connections are
// completed and open; otherwise Send would judge by the old list.
void Peer::PublishTargetsLocked()
{
    m_Targets.clear();
    for (const auto& entry : m_Connections)
    {
        const Connection& connection = *entry.second;
        if (connection.state == Connection::kConnected && !connection.closing)
            m_Targets.push_back(connection.address);
    }
    m_Sends.SetTargets(m_Targets);
}

bool Peer::SendLocked(const uint8_t* data, size_t length, int reliability, uint8_t orderingChannel,
                      ENetPeer* peer)
{
    // Wraps out-of-range channels: 35 becomes 3. A reliable send on 3 then uses ENet channel 4, an
    // unreliable one 36.
    const uint8_t channel = static_cast<uint8_t>(orderingChannel % kOrderingChannelCount);
    enet_uint32 flags = 0;
    uint8_t enetChannel = static_cast<uint8_t>(1 + channel);
    switch (reliability)
    {
    case kUnreliable:
        // Unsequenced packets may arrive in any order. The next case leaves the flags at zero,
        // which in ENet means unreliable but sequenced: a packet older than one already delivered
        // is dropped.
        flags = ENET_PACKET_FLAG_UNSEQUENCED;
        enetChannel = static_cast<uint8_t>(1 + kOrderingChannelCount + channel);
        break;
    case kUnreliableSequenced:
        enetChannel = static_cast<uint8_t>(1 + kOrderingChannelCount + channel);
        break;
    // All three reliable kinds end here, and ENet delivers them in order within their channel.
    default:
        flags = ENET_PACKET_FLAG_RELIABLE;
        break;
    }
    // ENet copies the bytes, so the drained batch can be cleared afterwards.
    ENetPacket* packet = enet_packet_create(data, length, flags);
    if (packet == nullptr)
        return false;
    if (enet_peer_send(peer, enetChannel, packet) != 0)
    {
        // enet_peer_send takes the packet over only when it succeeds; after a failure it is still
        // ours to free.
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

Packet* Peer::Receive()
{
    for (;;)
    {
        // m_Taken belongs to the owner's thread alone, so packets already taken over need no lock.
        if (m_Taken.empty())
        {
            // The whole queue at once: one lock for every packet waiting.
            std::lock_guard<std::mutex> lock(m_Lock);
            // Returned blocks move to the pool only here, under the lock, because DeliverLocked
            // takes from the pool on the service thread. DeallocatePacket can thus do without the
            // lock.
            for (void* block : m_Returned)
            {
                if (m_PacketPool.size() < kMaxPooledPackets)
                    m_PacketPool.push_back(block);
                else
                    std::free(block);
            }
            m_Returned.clear();
            if (m_Queue.empty())
                return nullptr;
            m_Taken.swap(m_Queue);
        }
        Packet* packet = m_Taken.front();
        m_Taken.pop_front();
        bool consumed = false;
        // Loops over a copy, because a plugin may attach or detach plugins from inside OnReceive.
        // The lock is not held, so a plugin can also call methods that take it.
        for (Plugin* plugin : std::vector<Plugin*>(m_Plugins))
        {
            if (plugin->OnReceive(*this, *packet))
            {
                consumed = true;
                break;
            }
        }
        if (!consumed)
            return packet;
        // A consumed packet is released here and the loop goes on to the next, so null means that
        // nothing is left for the caller.
        DeallocatePacket(packet);
    }
}

void Peer::DeallocatePacket(Packet* packet)
{
    if (packet == nullptr)
        return;
    // A small packet's block has room for any small packet: it is kept.
    const bool pooled = packet->length <= kPooledPacketBytes &&
                        packet->data == reinterpret_cast<uint8_t*>(packet) + sizeof(Packet);
    // The record was built by placement new in a malloc block, so it is destroyed by hand and then
    // freed with std::free, not delete.
    packet->~Packet();
    if (pooled && m_Returned.size() < kMaxPooledPackets)
        m_Returned.push_back(packet);
    else
        std::free(packet);
}

void Peer::RegisterRPC(const char* name, RPCFunction function, void* userData)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Registering a name again replaces the earlier entry.
    m_Procedures[name] = Procedure{function, userData};
}

namespace
{
// Writes the layout that HandleRPCPacket reads: ID, name, timestamp flag, the timestamp if there
// is one, the argument length in bits, then the arguments. The two must change together.
void WriteCall(BitStream& out, const char* name, const BitStream* parameters, const uint64_t* timestamp)
{
    out.Write(static_cast<uint8_t>(kMessageRemoteProcedureCall));
    out.WriteString(name);
    out.Write(timestamp != nullptr);
    if (timestamp != nullptr)
        out.Write(*timestamp);
    // The length is in bits, so arguments that end inside a byte keep their exact size. A null
    // stream is sent as 0 bits.
    const uint32_t bits =
        parameters != nullptr ? static_cast<uint32_t>(parameters->GetNumberOfBitsUsed()) : 0;
    out.Write(bits);
    if (parameters != nullptr)
        out.Write(*parameters);
}
} // namespace

bool Peer::RPC(const char* name, const BitStream* parameters, int priority, int reliability,
               uint8_t orderingChannel, const SystemAddress& target, bool broadcast,
               const uint64_t* timestamp)
{
    BitStream out;
    WriteCall(out, name, parameters, timestamp);
    return Send(out, priority, reliability, orderingChannel, target, broadcast);
}

bool Peer::RPC(const char* name, const BitStream* parameters, int priority, int reliability,
               uint8_t orderingChannel, const SystemAddress& target, bool broadcast,
               const uint64_t* timestamp, uint8_t relayMessageID, const SystemAddress& finalTarget)
{
    BitStream out;
    // The relay ID and the final address go in front of an ordinary call. The message itself is
    // sent to target; finalTarget only travels inside it.
    out.Write(relayMessageID);
    WriteSystemAddress(out, finalTarget);
    WriteCall(out, name, parameters, timestamp);
    return Send(out, priority, reliability, orderingChannel, target, broadcast);
}

const char* Peer::HandleRPCPacket(const uint8_t* data, size_t length, const SystemAddress& sender)
{
    if (data == nullptr || length == 0)
        return "Empty remote procedure call";
    BitStream in(data, length);
    uint8_t id = 0;
    std::string name;
    bool hasTimestamp = false;
    uint64_t timestamp = 0;
    uint32_t bits = 0;
    // The claimed length is compared with the bits really left before a buffer is sized from it,
    // so a short packet cannot ask for a huge allocation.
    if (!in.Read(id) || id != kMessageRemoteProcedureCall || !in.ReadString(name) || !in.Read(hasTimestamp) ||
        (hasTimestamp && !in.Read(timestamp)) || !in.Read(bits) || in.GetNumberOfUnreadBits() < bits)
        return "Malformed remote procedure call";
    Procedure procedure{};
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        auto found = m_Procedures.find(name);
        if (found == m_Procedures.end())
        {
            // The text lives in a member, so the returned pointer holds only until the next
            // unregistered name replaces it.
            m_RPCError = "Remote procedure '" + name + "' is not registered";
            return m_RPCError.c_str();
        }
        // Copied so that the procedure runs without the lock and may itself call Send, RPC or
        // RegisterRPC.
        procedure = found->second;
    }
    // The arguments, left-aligned as they were written.
    std::vector<uint8_t> input((bits + 7) / 8 + 1, 0);
    in.ReadBits(input.data(), bits / 8 * 8);
    if (bits % 8 != 0)
    {
        uint8_t last = 0;
        in.ReadBits(&last, bits % 8);
        // Of 13 bits, 8 are copied whole and 5 remain; read as 10110, they are shifted left by 3
        // to 10110000.
        input[bits / 8] = static_cast<uint8_t>(last << (8 - bits % 8));
    }
    RPCParameters parameters;
    // The input and the name point at locals of this call, so a procedure must copy what it wants
    // to keep.
    parameters.input = input.data();
    parameters.numberOfBitsOfData = bits;
    parameters.sender = sender;
    parameters.hasTimestamp = hasTimestamp;
    parameters.remoteTimestamp = timestamp;
    parameters.recipient = this;
    parameters.functionName = name.c_str();
    procedure.function(&parameters, procedure.userData);
    return nullptr;
}

void Peer::SetIncomingPassword(const char* password, int length)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // The password is compared only during a handshake, so a change leaves existing connections
    // alone. Once cleared, it matches only a request without a password.
    if (password == nullptr || length <= 0)
        m_IncomingPassword.clear();
    else
        m_IncomingPassword.assign(password, static_cast<size_t>(length));
}

std::string Peer::GetIncomingPassword() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_IncomingPassword;
}

void Peer::DisableSecurity()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // This empties the ban list and nothing else; the incoming password stays in force.
    m_Banned.clear();
}

void Peer::AddToBanList(const char* host)
{
    SystemAddress address;
    if (host == nullptr || !address.SetBinaryAddress(host))
        return;
    std::lock_guard<std::mutex> lock(m_Lock);
    // The ban covers the host on all its ports. It is checked when a handshake request arrives, so
    // a connection that is already up stays.
    m_Banned.insert(address.binaryAddress);
}

SystemAddress Peer::GetInternalID() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Host == nullptr)
        return kUnassignedSystemAddress;
    ENetAddress bound;
    if (enet_socket_get_address(m_Host->socket, &bound) != 0)
        return kUnassignedSystemAddress;
    SystemAddress address = FromENet(bound);
    // A host bound to all interfaces reports the wildcard, which nobody can connect to, so
    // loopback stands in for it. The port is the one actually bound.
    if (address.binaryAddress == ENET_HOST_ANY)
        address.SetBinaryAddress("127.0.0.1");
    return address;
}

SystemAddress Peer::GetExternalID(const SystemAddress&) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // The address another peer last reported seeing us at during a handshake, whichever peer that
    // was; the argument plays no part.
    return m_ExternalAddress;
}

PeerGUID Peer::GetGuidFromSystemAddress(const SystemAddress& address) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const Connection* connection = FindConnection(address);
    // The result is also unassigned for a known connection whose handshake has not yet brought a
    // GUID.
    return connection != nullptr ? connection->guid : kUnassignedPeerGUID;
}

void Peer::SetOccasionalPing(bool enabled)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Read when a transport connection completes, so it affects later connections and not those
    // already up.
    m_OccasionalPing = enabled;
}

void Peer::AttachPlugin(Plugin* plugin)
{
    // Attaching twice is ignored, so a plugin sees each packet at most once. The list has no lock:
    // attach, detach and Receive belong on one thread.
    if (plugin == nullptr || IsAttached(plugin))
        return;
    m_Plugins.push_back(plugin);
    plugin->OnAttach(this);
}

void Peer::DetachPlugin(Plugin* plugin)
{
    auto found = std::find(m_Plugins.begin(), m_Plugins.end(), plugin);
    if (found == m_Plugins.end())
        return;
    // Removed before the callback, so IsAttached is already false inside OnDetach.
    m_Plugins.erase(found);
    plugin->OnDetach();
}

bool Peer::IsAttached(const Plugin* plugin) const
{
    return std::find(m_Plugins.begin(), m_Plugins.end(), plugin) != m_Plugins.end();
}

bool Peer::Ping(const char* host, uint16_t port)
{
    SystemAddress target(0xFFFFFFFFu, port);
    if (host == nullptr || !target.SetBinaryAddress(host))
        return false;
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Host == nullptr)
        return false;
    // Needs a started host but no connection. An answer arrives as kMessagePong with this clock
    // value as its body, from which the caller can work out the round trip. True does not promise
    // an answer.
    SendRawMessage(target, kRawPing, GetTimeMs());
    return true;
}

void Peer::StartPunch(const PeerGUID& target, const SystemAddress& address, bool initiator)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Host == nullptr)
        return;
    Punch punch;
    punch.target = target;
    punch.address = address;
    punch.initiator = initiator;
    // The service thread sends the punches from its next round on; the result comes through
    // Receive.
    m_Punches.push_back(punch);
}

void Peer::SendRawMessage(const SystemAddress& to, uint8_t kind, uint64_t value)
{
    BitStream out;
    out.WriteBytes(kRawMagic, sizeof(kRawMagic));
    out.Write(kind);
    out.Write(value);
    SendRaw(to, out.GetData().data(), out.GetNumberOfBytesUsed());
}

void Peer::SendRaw(const SystemAddress& to, const uint8_t* data, size_t length)
{
    const ENetAddress address = ToENet(to);
    ENetBuffer buffer;
    buffer.data = const_cast<uint8_t*>(data);
    buffer.dataLength = length;
    // Goes straight to the host's socket, past ENet's protocol, and so leaves from the same port
    // as the connections. A punch depends on that, since the path it opens belongs to this port.
    // The caller holds m_Lock and has checked m_Host.
    enet_socket_send(m_Host->socket, &address, &buffer, 1);
}

// Runs inside enet_host_service on the service thread with m_Lock held, so it must not call a
// method that takes the lock. Anything that starts with the magic is consumed, even if cut short
// or of an unknown kind.
int Peer::InterceptDatagram(ENetHost* host, ENetEvent*)
{
    const size_t length = host->receivedDataLength;
    const uint8_t* data = host->receivedData;
    // Six magic bytes and the kind make 7 the shortest datagram of ours; anything else is left to
    // ENet.
    if (length < sizeof(kRawMagic) + 1 || std::memcmp(data, kRawMagic, sizeof(kRawMagic)) != 0)
        return 0;
    const SystemAddress from = FromENet(host->receivedAddress);
    BitStream in(data, length);
    in.IgnoreBytes(sizeof(kRawMagic));
    uint8_t kind = 0;
    in.Read(kind);
    if (kind == kRawPing)
    {
        uint64_t sent = 0;
        if (!in.Read(sent))
            return 1;
        // Returns the sender's own clock value unchanged, so the two machines' clocks need not
        // agree.
        SendRawMessage(from, kRawPong, sent);
    }
    else if (kind == kRawPong)
    {
        uint64_t sent = 0;
        if (!in.Read(sent))
            return 1;
        BitStream body;
        body.Write(sent);
        DeliverLocked(kMessagePong, from, kUnassignedPeerGUID, body.GetData().data(),
                      body.GetNumberOfBytesUsed());
    }
    else if (kind == kRawPunch || kind == kRawPunchAnswer)
    {
        PeerGUID sender;
        if (!in.Read(sender.value))
            return 1;
        if (kind == kRawPunch)
        {
            // Every punch is answered, even when none of ours is under way, so the other side can
            // finish although our own entry is already gone.
            SendRawMessage(from, kRawPunchAnswer, m_GUID.value);
        }
        for (auto punch = m_Punches.begin(); punch != m_Punches.end(); ++punch)
        {
            // Both the address and the GUID must match, so a datagram from another peer does not
            // end this punch. A punch and an answer count alike, as either shows that the other
            // side's datagrams get through.
            if (punch->address != from || punch->target != sender)
                continue;
            const uint8_t initiated = punch->initiator ? 1 : 0;
            DeliverLocked(kMessageNatPunchthroughSucceeded, from, sender, &initiated, 1);
            // Erasing invalidates the iterator, hence the break right after it.
            m_Punches.erase(punch);
            break;
        }
    }
    return 1;
}

void Peer::RunPunches()
{
    const uint64_t now = GetTimeMs();
    for (size_t i = 0; i < m_Punches.size();)
    {
        Punch& punch = m_Punches[i];
        if (now < punch.nextSendMs)
        {
            ++i;
            continue;
        }
        // Reached one interval after the last send, so the final punch also gets its 100 ms to be
        // answered.
        if (punch.sendsLeft == 0)
        {
            const uint8_t bit = punch.initiator ? 0x80 : 0x00;
            DeliverLocked(kMessageNatPunchthroughFailed, punch.address, punch.target, &bit, 1);
            // The next punch moves into position i, so i is not advanced.
            m_Punches.erase(m_Punches.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        SendRawMessage(punch.address, kRawPunch, m_GUID.value);
        --punch.sendsLeft;
        punch.nextSendMs = now + kPunchIntervalMs;
        ++i;
    }
}

void Peer::ServiceLoop(int sleepMs)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    // The socket stays the same for the host's whole life, so poll can use this copy without the
    // lock.
    const int socket = m_Host->socket;
    while (!m_StopThread)
    {
        // Runs before the service calls, so that messages just queued go out in this same round.
        DrainSendsLocked();
        t_ServicingPeer = this;
        ENetEvent event;
        int events = 0;
        while (enet_host_service(m_Host, &event, 0) > 0)
        {
            HandleEvent(event);
            ++events;
        }
        RunPunches();
        // Sends what the events queued, such as handshake replies, before the thread goes to
        // sleep.
        enet_host_flush(m_Host);
        t_ServicingPeer = nullptr;
        m_WakeRequested.store(false);
        lock.unlock();
        // While traffic flows or sends wait, the next round starts at once
        // (the unlock lets the owner's thread in between). A send queued
        // after the drain above wakes us only if the wake flag is clear; it
        // is clear from here on, so either that wake comes or the queue
        // shows the send here.
        if (events == 0 && !m_Sends.HasWaiting())
        {
            // Idle: until a datagram arrives, a send wakes us or the time is up.
            pollfd waits[2] = {{socket, POLLIN, 0}, {m_WakeEvent, POLLIN, 0}};
            // A sleep time of zero or less makes poll return at once; a negative value passed
            // through would wait without limit.
            if (poll(waits, 2, sleepMs > 0 ? sleepMs : 0) > 0 && (waits[1].revents & POLLIN) != 0)
            {
                uint64_t count = 0;
                // Reading resets the event counter; otherwise poll would report it as ready every
                // time.
                if (read(m_WakeEvent, &count, sizeof(count)) < 0)
                    count = 0;
            }
        }
        lock.lock();
    }
}

void Peer::Wake()
{
    // The exchange lets only the first of several callers write, until ServiceLoop clears the
    // flag.
    if (m_WakeEvent < 0 || m_WakeRequested.exchange(true))
        return;
    const uint64_t one = 1;
    // After a failed write the flag is taken back, or later callers would believe that a wake is
    // already on its way.
    if (write(m_WakeEvent, &one, sizeof(one)) < 0)
        m_WakeRequested.store(false);
}

void Peer::HandleEvent(ENetEvent& event)
{
    auto found = m_Connections.find(event.peer);
    Connection* connection = found != m_Connections.end() ? found->second.get() : nullptr;
    switch (event.type)
    {
    case ENET_EVENT_TYPE_CONNECT:
    {
        if (m_OccasionalPing)
            enet_peer_ping_interval(event.peer, kPingIntervalMs);
        // We opened this connection, so we start the handshake. Otherwise the peer is new to us,
        // and it gets an entry that waits for the request.
        if (connection != nullptr && connection->outgoing)
        {
            BitStream request;
            request.Write(static_cast<uint8_t>(kMessageHandshakeRequest));
            request.Write(m_GUID.value);
            request.WriteString(connection->password);
            connection->state = Connection::kAwaitingReply;
            SendInternal(*connection, request);
            break;
        }
        auto incoming = std::make_unique<Connection>();
        incoming->peer = event.peer;
        incoming->address = FromENet(event.peer->address);
        incoming->state = Connection::kAwaitingRequest;
        m_Connections[event.peer] = std::move(incoming);
        PublishTargetsLocked();
        break;
    }
    case ENET_EVENT_TYPE_RECEIVE:
    {
        const uint8_t* data = event.packet->data;
        const size_t length = event.packet->dataLength;
        if (connection != nullptr && !connection->closing && length > 0)
        {
            // Channel 0 never reaches the caller. Messages on the other channels are dropped until
            // the handshake is complete.
            if (event.channelID == 0)
                HandleInternal(*connection, data, length);
            else if (connection->state == Connection::kConnected)
                DeliverLocked(data[0], connection->address, connection->guid, data + 1, length - 1);
        }
        enet_packet_destroy(event.packet);
        break;
    }
    case ENET_EVENT_TYPE_DISCONNECT:
    {
        if (connection == nullptr)
            break;
        // An end that this side began is not reported. Otherwise one message tells the owner: a
        // completed connection was closed or lost, or an outgoing attempt failed. An incoming one
        // that never completed ends silently.
        if (!connection->closing)
        {
            const uint32_t reason = event.data;
            if (connection->state == Connection::kConnected)
                DeliverLocked(reason == kMessageDisconnectionNotification ? kMessageDisconnectionNotification
                                                                          : kMessageConnectionLost,
                              connection->address, connection->guid, nullptr, 0);
            else if (connection->outgoing)
                DeliverLocked(reason == kMessageNoFreeIncomingConnections ||
                                      reason == kMessageConnectionBanned || reason == kMessageInvalidPassword
                                  ? static_cast<uint8_t>(reason)
                                  : static_cast<uint8_t>(kMessageConnectionAttemptFailed),
                              connection->address, connection->guid, nullptr, 0);
        }
        m_Connections.erase(found);
        PublishTargetsLocked();
        break;
    }
    default:
        break;
    }
}

// Advances the handshake: request, reply, confirm. Each step is accepted only in the state that
// waits for it, so a repeated or early message changes nothing, and neither does a cut-short one.
void Peer::HandleInternal(Connection& connection, const uint8_t* data, size_t length)
{
    BitStream in(data, length);
    uint8_t id = 0;
    in.Read(id);
    if (id == kMessageHandshakeRequest && connection.state == Connection::kAwaitingRequest)
    {
        uint64_t guid = 0;
        std::string password;
        if (!in.Read(guid) || !in.ReadString(password))
            return;
        uint32_t refusal = 0;
        // The order decides which reason is given: a banned host hears of the ban even if the peer
        // is full or the password is wrong.
        if (m_Banned.count(connection.address.binaryAddress) != 0)
            refusal = kMessageConnectionBanned;
        else if (CountLiveConnections(&connection) >= m_MaxConnections)
            refusal = kMessageNoFreeIncomingConnections;
        else if (password != m_IncomingPassword)
            refusal = kMessageInvalidPassword;
        if (refusal != 0)
        {
            // Frees its place in the count at once, while the transport slot stays in use until
            // the refusal is through. The spare slots exist for this.
            connection.closing = true;
            enet_peer_disconnect_later(connection.peer, refusal);
            return;
        }
        connection.guid.value = guid;
        BitStream reply;
        reply.Write(static_cast<uint8_t>(kMessageHandshakeReply));
        reply.Write(m_GUID.value);
        // Tells the other side the address we see it at, which it keeps as its external address.
        // The confirm does the same in return.
        WriteSystemAddress(reply, connection.address);
        connection.state = Connection::kAwaitingConfirm;
        SendInternal(connection, reply);
    }
    else if (id == kMessageHandshakeReply && connection.state == Connection::kAwaitingReply)
    {
        uint64_t guid = 0;
        SystemAddress seenAs;
        if (!in.Read(guid) || !ReadSystemAddress(in, seenAs))
            return;
        connection.guid.value = guid;
        m_ExternalAddress = seenAs;
        BitStream confirm;
        confirm.Write(static_cast<uint8_t>(kMessageHandshakeConfirm));
        WriteSystemAddress(confirm, connection.address);
        connection.state = Connection::kConnected;
        // Published before the owner can see the acceptance, so a Send made in answer to that
        // packet finds its target.
        PublishTargetsLocked();
        SendInternal(connection, confirm);
        DeliverLocked(kMessageConnectionRequestAccepted, connection.address, connection.guid, nullptr, 0);
    }
    else if (id == kMessageHandshakeConfirm && connection.state == Connection::kAwaitingConfirm)
    {
        SystemAddress seenAs;
        if (!ReadSystemAddress(in, seenAs))
            return;
        m_ExternalAddress = seenAs;
        connection.state = Connection::kConnected;
        PublishTargetsLocked();
        DeliverLocked(kMessageNewIncomingConnection, connection.address, connection.guid, nullptr, 0);
    }
}

void Peer::SendInternal(Connection& connection, const BitStream& stream)
{
    // Handshake steps are sent reliably on channel 0, which keeps them in order and apart from
    // ordinary messages.
    ENetPacket* packet =
        enet_packet_create(stream.GetData().data(), stream.GetNumberOfBytesUsed(), ENET_PACKET_FLAG_RELIABLE);
    if (packet != nullptr && enet_peer_send(connection.peer, 0, packet) != 0)
        enet_packet_destroy(packet);
}

// Queues a packet for Receive, both for messages from the network and for events made here. The
// caller holds m_Lock. If memory runs out, the message is dropped.
void Peer::DeliverLocked(uint8_t id, const SystemAddress& from, const PeerGUID& guid, const uint8_t* body,
                         size_t bodyLength)
{
    // One block holds the record and its bytes; a small packet takes a kept
    // block, or a new one with room for any small packet.
    const size_t length = 1 + bodyLength;
    void* block = nullptr;
    if (length <= kPooledPacketBytes && !m_PacketPool.empty())
    {
        block = m_PacketPool.back();
        m_PacketPool.pop_back();
    }
    else
        block = std::malloc(sizeof(Packet) + (length <= kPooledPacketBytes ? kPooledPacketBytes : length));
    if (block == nullptr)
        return;
    auto* packet = new (block) Packet;
    packet->systemAddress = from;
    packet->guid = guid;
    packet->data = static_cast<uint8_t*>(block) + sizeof(Packet);
    packet->data[0] = id;
    if (body != nullptr && bodyLength > 0)
        std::memcpy(packet->data + 1, body, bodyLength);
    packet->length = static_cast<uint32_t>(1 + bodyLength);
    m_Queue.push_back(packet);
}

// Searches by address, since the map is keyed by ENet peer. It also finds connections that are
// closing or still in their handshake. The result is valid only while m_Lock is held.
Peer::Connection* Peer::FindConnection(const SystemAddress& address) const
{
    for (const auto& entry : m_Connections)
    {
        if (entry.second->address == address)
            return entry.second.get();
    }
    return nullptr;
}

// Handshakes still under way count too, so several callers arriving together cannot pass the
// limit. The connection being judged is left out: with a limit of 8, it is admitted next to 7
// others and refused next to 8.
unsigned Peer::CountLiveConnections(const Connection* except) const
{
    unsigned count = 0;
    for (const auto& entry : m_Connections)
    {
        if (entry.second.get() != except && !entry.second->closing)
            ++count;
    }
    return count;
}
} // namespace netkit
