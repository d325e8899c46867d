// The packet loop of the network manager: what each message ID means, the
// handshake that admits a client, disconnections, state updates, the removal
// of buffered calls and the proxy's relay.

#include "Platform/NetKit/MessageIdentifiers.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"

namespace
{
// The engine's own message IDs.
constexpr uint8_t kStateUpdate = 127;
constexpr uint8_t kStateUpdateInitial = 128;
constexpr uint8_t kPlayerInit = 129;
constexpr uint8_t kRemoveBufferedCalls = 130;
constexpr uint8_t kClientInit = 131;
constexpr uint8_t kProxiedClientInit = 132;
constexpr uint8_t kRelay = 134;
constexpr uint8_t kRelayed = 135;
constexpr uint8_t kRelayService = 136;
constexpr uint32_t kProtocolVersion = 1;
// A relayed message: the ID byte and a 48-bit address come before the inner message.
constexpr size_t kRelayedInnerOffset = 7;
// With a timestamp (27 and 8 bytes) the inner ID sits 9 bytes further.
constexpr size_t kRelayedTimestampedIDOffset = 16;

// For messages that must show whatever m_DebugLevel is; NetworkError, NetworkInfo and NetworkTrace
// are the gated way.
void LogAlways(uint32_t mode, const EngineString& text)
{
    ReportLogMessage(text.c_str(), 0, "", 0, mode, 0);
}
} // namespace

// Sends the packet in m_Packet to its handler; the handlers take their data from m_Packet again,
// so it has to be set before the call. For a timestamped packet messageID is the ID behind the
// timestamp and so differs from the first byte of the data.
void NetworkManager::ProcessPacket(uint8_t messageID)
{
    const netkit::SystemAddress sender = m_Packet->systemAddress;
    switch (messageID)
    {
    case netkit::kMessageInternalPing:
        break;
    case netkit::kMessageRemoteProcedureCall:
        // A null answer means the call was handled; otherwise the answer is the text of the error.
        if (const char* error = m_Peer->HandleRPCPacket(m_Packet->data, m_Packet->length, sender))
            NetworkError(0, "%s", error);
        break;
    case netkit::kMessageConnectionRequestAccepted:
        ConnectionAccepted();
        break;
    case netkit::kMessageConnectionAttemptFailed:
    case netkit::kMessageAlreadyConnected:
    case netkit::kMessageNoFreeIncomingConnections:
    case netkit::kMessagePublicKeyMismatch:
    case netkit::kMessageConnectionBanned:
    case netkit::kMessageInvalidPassword:
        ConnectionFailed(messageID);
        break;
    case netkit::kMessageNewIncomingConnection:
        IncomingConnection();
        break;
    case netkit::kMessageDisconnectionNotification:
    case netkit::kMessageConnectionLost:
        ConnectionEnded(messageID);
        break;
    case netkit::kMessageModifiedPacket:
        LogAlways(kLogModeError, "A packet has been tampered with in transit.");
        break;
    case netkit::kMessagePong:
        LogAlways(kLogModeLog, FormatString("Received pong from %s", sender.ToString().c_str()));
        // A pong is logged in any case, but leads to a connection only while a probe is pending.
        ProbeAnswered(sender);
        break;
    case netkit::kMessageNatTargetNotConnected:
    case netkit::kMessageNatTargetConnectionLost:
    case netkit::kMessageNatPunchthroughFailed:
    case netkit::kMessageNatPunchthroughSucceeded:
        NatResult(messageID);
        break;
    // Both state messages take the same path; StateUpdate reads the ID again from the stream and
    // passes it on to the view, which can tell the two apart.
    case kStateUpdate:
    case kStateUpdateInitial:
        StateUpdate(sender);
        break;
    case kPlayerInit:
        PlayerInit();
        break;
    case kRemoveBufferedCalls:
        RemoveBufferedCalls();
        break;
    case kClientInit:
        // The unassigned address marks a client that is connected directly. Relayed clients reach
        // NewConnection through RelayedMessage, with their own address.
        NewConnection(netkit::kUnassignedSystemAddress);
        break;
    case kRelayed:
        RelayedMessage();
        break;
    case kRelayService:
        ProxyAnswer();
        break;
    default:
        NetworkError(0, "Unhandled message %d from %s", m_Packet->length > 0 ? m_Packet->data[0] : 0,
                     sender.ToString().c_str());
        break;
    }
}

// The same message arrives for each kind of connection this peer opens, so the sender and the
// peer's role decide the next step: punch-through after the facilitator, a relay request to the
// proxy, or the client's half of the handshake with the server.
void NetworkManager::ConnectionAccepted()
{
    const netkit::SystemAddress sender = m_Packet->systemAddress;
    const bool fromFacilitator = sender == m_FacilitatorAddress;
    const bool fromProxy = sender == m_ProxyAddress;
    if (m_UseNAT && fromFacilitator && !IsServer())
    {
        NetworkInfo(0, "Connected to facilitator at %s\n", sender.ToString().c_str());
        NetworkInfo(0, "Doing NAT punch through to %s using %s\n", m_ConnectTargetGUID.ToString().c_str(),
                    m_FacilitatorAddress.ToString().c_str());
        // For a client the facilitator is only a stopover. It gets no client init; the outcome of
        // the punch-through arrives as a NAT message and goes to NatResult.
        m_NatPunchthrough.OpenNAT(m_ConnectTargetGUID, m_FacilitatorAddress);
        return;
    }
    // A server has nothing to ask of the facilitator; without this return it would go on to the
    // client handshake below.
    if (fromFacilitator && IsServer())
    {
        NetworkInfo(0, "Connected to facilitator at %s\n", sender.ToString().c_str());
        return;
    }
    if (fromProxy && IsServer())
    {
        if (!m_UseProxy)
        {
            LogAlways(kLogModeError, "Connected to proxy server but proxy support not enabled.");
            return;
        }
        // The proxy answers this request with message 136, which ProxyAnswer reads for the relay
        // port.
        netkit::BitStream request;
        request.Write(kRelayService);
        request.Write(kProtocolVersion);
        if (!SendToPeer(request, m_ProxyAddress))
        {
            LogAlways(kLogModeError, "Failed to send server init to proxy server.");
            return;
        }
        NetworkInfo(0, "Sending init req. to proxy server at %s", m_ProxyAddress.ToString().c_str());
        return;
    }
    // From here on the peer acts as a client asking to be admitted. Its peer type stays as it was
    // until the server's answer reaches PlayerInit.
    bool sent = false;
    if (!m_UseProxy)
    {
        // Remembered because PlayerInit and StateUpdate compare later senders with it. On the
        // proxied path the sender is the proxy, so m_ServerAddress is left alone there: it still
        // holds the real server, which the proxy has to be told.
        m_ServerAddress = sender;
        netkit::BitStream init;
        init.Write(kClientInit);
        init.Write(kProtocolVersion);
        sent = SendToPeer(init, sender);
    }
    else
    {
        netkit::BitStream init;
        init.Write(kProxiedClientInit);
        init.Write(kProtocolVersion);
        netkit::WriteSystemAddress(init, m_ServerAddress);
        // The flag says whether a length and the bytes follow. The password "abc" goes out as
        // true, a 64-bit 3 and three bytes; an empty one as false alone, with the NAT flag next.
        init.Write(!m_ServerPassword.empty());
        if (!m_ServerPassword.empty())
        {
            init.Write(static_cast<uint64_t>(m_ServerPassword.size()));
            init.WriteBytes(reinterpret_cast<const uint8_t*>(m_ServerPassword.data()),
                            m_ServerPassword.size());
        }
        init.Write(m_UseNAT);
        init.Write(kProtocolVersion);
        NetworkInfo(0, "Sending init req. to %s, relayed through proxy", m_ServerAddress.ToString().c_str());
        sent = SendToPeer(init, m_ProxyAddress);
    }
    if (!sent)
        LogAlways(kLogModeError, "Failed to send client init to server.");
    else
        NetworkInfo(0, "Connected to %s\n", sender.ToString().c_str());
}

// Logs a text that fits the reason, then tells scripts once, whatever the reason was.
void NetworkManager::ConnectionFailed(uint8_t messageID)
{
    const netkit::SystemAddress sender = m_Packet->systemAddress;
    switch (messageID)
    {
    case netkit::kMessageConnectionAttemptFailed:
        LogAlways(
            kLogModeError,
            FormatString("The connection request to %s failed. Are you sure the server can be connected to?",
                         sender.ToString().c_str()));
        break;
    case netkit::kMessageAlreadyConnected:
        // This reason alone goes through NetworkError, so a debug level below 0 hides its text;
        // scripts are told all the same.
        NetworkError(
            0,
            "Failed to connect to %s because this system is already connected. This can occur when the "
            "network connection is disconnected too quickly for the remote system to receive the disconnect "
            "notification, for example when using Network.Disconnect(0).",
            sender.ToString().c_str());
        break;
    case netkit::kMessageNoFreeIncomingConnections:
        LogAlways(kLogModeError, "The system we attempted to connect to is not accepting new connections.");
        break;
    case netkit::kMessagePublicKeyMismatch:
        LogAlways(
            kLogModeError,
            "We preset an RSA public key which does not match what the system we connected to is using.");
        break;
    case netkit::kMessageConnectionBanned:
        LogAlways(kLogModeError, "We are banned from the system we attempted to connect to.");
        break;
    // ProcessPacket sends six IDs here and five have a case above, so this branch is the invalid
    // password. The sender tells whether the proxy's or the server's password was refused.
    default:
        if (sender == m_ProxyAddress)
            LogAlways(kLogModeError,
                      "The proxy server is using a password and has refused our connection because we "
                      "did not set it correctly.");
        else
            LogAlways(kLogModeError,
                      "The remote system is using a password and has refused our connection because "
                      "we did not set the correct password.");
        break;
    }
    // The argument is the message ID itself, so it is not negative; EndUnansweredProbe uses -5 for
    // its own failure.
    SendNetworkMessage(kOnFailedToConnect, messageID);
}

// A new link is not yet a player: on a server the record is created in NewConnection, once the
// client's init message arrives.
void NetworkManager::IncomingConnection()
{
    const netkit::SystemAddress sender = m_Packet->systemAddress;
    // Tested before the server check, because a test may run on a peer that is no server. The
    // tester getting through is the result itself; further down its connection would be closed as
    // unwanted.
    if (sender == m_ConnTesterAddress)
    {
        if (m_ConnTester != nullptr)
        {
            m_ConnTesterStatus = ConnectionTester::kStatusReachable;
            m_ConnTester->Finish(ConnectionTester::kStatusReachable);
        }
        return;
    }
    if (IsServer())
    {
        NetworkInfo(0, "New connection established (%s)", sender.ToString().c_str());
        return;
    }
    m_Peer->CloseConnection(sender, true, 0, 3);
    NetworkError(0, "New incoming connection but not a server.");
}

// Sorts out the service endpoints before it treats the sender as a player or as the server. They
// have no player record, so ClientDisconnected would report an unknown client, and on a client the
// end of a test would look like the loss of the server.
void NetworkManager::ConnectionEnded(uint8_t messageID)
{
    const netkit::SystemAddress sender = m_Packet->systemAddress;
    if ((IsServer() && (sender == m_OldMasterServerAddress || sender == m_OldFacilitatorAddress)) ||
        sender == m_ConnTesterAddress)
        return;
    // Clients reach this server by GUID through the facilitator, so a lost link is opened again at
    // once. The players are not affected; a successful reconnection shows up in
    // ConnectionAccepted.
    if (IsServer() && sender == m_FacilitatorAddress)
    {
        const std::string host = m_FacilitatorAddress.ToString(false);
        if (m_Peer->Connect(host.c_str(), m_FacilitatorAddress.port, nullptr, 0, 12, 500))
            LogAlways(kLogModeLog, "Connection lost to NAT facilitator, reconnecting.\n");
        else
            LogAlways(kLogModeError, FormatString("Failed to reconnect to NAT facilitator at %s\n",
                                                  m_FacilitatorAddress.ToString().c_str()));
        return;
    }
    if (sender == m_ProxyAddress)
    {
        NetworkTrace(0, "Lost connection to proxy server at %s", sender.ToString().c_str());
        if (IsClient())
            SendNetworkMessage(kOnDisconnectedFromServer, m_Packet->data[0]);
        return;
    }
    if (IsServer())
    {
        // Logged before ClientDisconnected, which erases the record that the player index is
        // looked up in.
        NetworkInfo(0, "A client has disconnected from this server. Player ID %d, IP %s",
                    GetPlayerIndexForAddress(sender), sender.ToString().c_str());
        ClientDisconnected(sender);
        return;
    }
    LogAlways(kLogModeLog,
              "The server has disconnected from the client. Most likely the server has shut down.");
    ServerDisconnected(messageID);
}

// Hands out the lowest free init index, under which each view keeps its per-player flags. With
// used, free, used the answer is 1; with used, used the table grows and the answer is 2.
// ClientDisconnected frees an index again, so the table grows only when there is no gap.
int32_t NetworkManager::AllocateInitIndex()
{
    for (size_t i = 0; i < m_UsedInitIndices.size(); ++i)
    {
        if (!m_UsedInitIndices[i])
        {
            // A reused index: its new player has no initial state yet and is in scope.
            m_UsedInitIndices[i] = true;
            const int32_t index = static_cast<int32_t>(i);
            for (NetworkViewNode* node = m_AllViews.begin(); node != m_AllViews.end(); node = node->GetNext())
            {
                // The flag may still be set from the player who had this index before; it has to
                // be cleared so that the newcomer does not count as already served.
                node->GetData()->SetInitialStateSent(index, false);
                node->GetData()->SetScope(index, true);
            }
            return index;
        }
    }
    m_UsedInitIndices.push_back(true);
    const int32_t index = static_cast<int32_t>(m_UsedInitIndices.size() - 1);
    for (NetworkViewNode* node = m_AllViews.begin(); node != m_AllViews.end(); node = node->GetNext())
        node->GetData()->SetScope(index, true);
    return index;
}

// Admits a client on the server, for both paths. A direct client's packet is loaded here; for a
// relayed one RelayedMessage has already moved m_BitStream to the client's protocol version, so it
// must not be loaded again.
void NetworkManager::NewConnection(const netkit::SystemAddress& relayedClient)
{
    // Player numbers only count up here, while init indices are reused. If players 1 and 2 are
    // connected and 1 leaves, the next player is number 3 but can take the init index that 1 gave
    // back.
    const int32_t player = ++m_HighestPlayerID;
    const bool relayed = !relayedClient.IsUnassigned();
    if (!relayed)
    {
        m_BitStream.SetData(m_Packet->data, m_Packet->length);
        m_BitStream.IgnoreBytes(1);
    }
    uint32_t version = 0;
    m_BitStream.Read(version);
    NetworkTrace(0, "Network protocol version %d connected", static_cast<int>(version));

    PlayerRecord record;
    record.m_PlayerIndex = player;
    record.m_InitIndex = AllocateInitIndex();
    record.m_GUID = std::to_string(m_Packet->guid.value);
    netkit::BitStream reply;
    if (relayed)
    {
        record.m_Address = relayedClient;
        record.m_Relayed = true;
        NetworkInfo(0, "Registering new proxied client %s", relayedClient.ToString().c_str());
        // The relay ID and the client's address go in front of the usual reply in the same stream,
        // so the proxy knows whom to pass the rest to.
        reply.Write(kRelay);
        netkit::WriteSystemAddress(reply, relayedClient);
    }
    else
    {
        record.m_Address = m_Packet->systemAddress;
    }
    // In the table before scripts hear of the player, so a handler of the connected message can
    // already look it up.
    m_Players.push_back(record);

    const uint32_t batchSize = m_ViewIDAllocator.GetBatchSize();
    // Rounds up to enough batches for the minimum number of view IDs. A minimum of 100 with
    // batches of 30 gives 99 / 30 + 1 = 4, with batches of 50 it gives 2, and a batch size of 0
    // gives 1 without dividing. The minimum has to be at least 1, since 0 - 1 would become a huge
    // unsigned number.
    const uint32_t batchCount =
        (batchSize == 0 ? 0 : static_cast<uint32_t>(m_MinimumAllocatableViewIDs - 1) / batchSize) + 1;
    // PlayerInit reads these fields in exactly this order: version, the server's index, the new
    // player's index, batch size, batch count, then the batches. A change here needs the same
    // change there.
    reply.Write(kPlayerInit);
    reply.Write(kProtocolVersion);
    reply.Write(m_PlayerID);
    reply.Write(player);
    reply.Write(batchSize);
    reply.Write(batchCount);
    for (uint32_t i = 0; i < batchCount; ++i)
        reply.Write(m_ViewIDAllocator.AllocateBatch(player));
    NetworkTrace(0, "Allocated %d batches of size %d for player %d", static_cast<int>(batchCount),
                 static_cast<int>(batchSize), player);
    // The packet's sender is the client itself when direct and the proxy when relayed, so this one
    // target serves both.
    if (SendToPeer(reply, m_Packet->systemAddress))
        NetworkInfo(0, "Sent initalization to player %d", player);
    else
        LogAlways(kLogModeError, "Failed to send initialization message to new client");
    // The buffer follows the initialisation, so the client is sent its player number and view IDs
    // ahead of the calls that may depend on them. Scripts are told last.
    SendBufferedRPCs(record);
    SendNetworkMessage(kOnPlayerConnected, player);
}

// The client's end of the handshake and the reader of what NewConnection wrote. Once it succeeds,
// this peer counts as a client.
void NetworkManager::PlayerInit()
{
    // Only the server this peer connected to (through the proxy, when one
    // relays) makes it a client; from anyone else, or on a server, the
    // message would hand a stranger the peer's identity and view IDs.
    const netkit::SystemAddress& sender = m_Packet->systemAddress;
    // An unassigned sender is refused outright, so it cannot match a server or proxy address that
    // is itself unassigned.
    const bool fromServer = sender != netkit::kUnassignedSystemAddress &&
                            (sender == m_ServerAddress || (m_UseProxy && sender == m_ProxyAddress));
    if (IsServer() || !fromServer)
    {
        NetworkError(0, "Player initialisation from %s refused: it is not the server this peer connects to",
                     sender.ToString().c_str());
        return;
    }
    m_BitStream.SetData(m_Packet->data, m_Packet->length);
    m_BitStream.IgnoreBytes(1);
    uint32_t version = 0;
    int32_t serverIndex = 0;
    int32_t ownIndex = -1;
    uint32_t batchSize = 0;
    uint32_t batchCount = 0;
    // All five fixed fields are read before any of the identity or allocator state changes, so a
    // truncated packet leaves the peer as it was.
    if (!m_BitStream.Read(version) || !m_BitStream.Read(serverIndex) || !m_BitStream.Read(ownIndex) ||
        !m_BitStream.Read(batchSize) || !m_BitStream.Read(batchCount))
    {
        NetworkError(0, "Received a truncated player initialisation from %s",
                     m_Packet->systemAddress.ToString().c_str());
        return;
    }
    m_PlayerID = ownIndex;
    m_ViewIDAllocator.ResetBatches(batchSize, static_cast<uint32_t>(m_MinimumAllocatableViewIDs), serverIndex,
                                   m_PlayerID);
    // The count comes from the network: only the batches the packet holds are read.
    uint32_t batch = 0;
    // A count of 5 with two batches left in the packet feeds two; the third read fails and ends
    // the loop.
    for (uint32_t i = 0; i < batchCount && m_BitStream.Read(batch); ++i)
        m_ViewIDAllocator.FeedAvailableBatch(batch);

    // The server gets a record too, because StateUpdate looks its sender up in the player table.
    // Its address is where the packet came from, which is the proxy when one relays.
    PlayerRecord server;
    server.m_PlayerIndex = serverIndex;
    server.m_InitIndex = 0;
    server.m_Address = m_Packet->systemAddress;
    m_Players.push_back(server);
    m_PeerType = kNetworkClient;
    m_SendGroupMask = 0xFFFFFFFFu;
    // The real server's address was needed only for the proxied init; from now on the traffic
    // comes from the proxy and goes to it.
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    // Sent after the peer type, player ID and table are set, so handlers find a complete client.
    SendNetworkMessageNoArgument(kOnConnectedToServer);
    NetworkInfo(0, "Set player ID to %d\n", m_PlayerID);
}

// Runs in two passes around the script notification: the record is found by address and marked,
// scripts are told, then the record is looked up again by number and removed.
void NetworkManager::ClientDisconnected(const netkit::SystemAddress& address)
{
    auto found = m_Players.begin();
    while (found != m_Players.end() && found->m_Address != address)
        ++found;
    if (found == m_Players.end())
    {
        LogAlways(kLogModeError, "A client which was not in the connected player list disconnected. ???");
        return;
    }
    // While the handlers run, the player can still be looked up, but broadcasts pass it over
    // because of this mark.
    found->m_IsDisconnected = true;
    const int32_t player = found->m_PlayerIndex;
    SendNetworkMessage(kOnPlayerDisconnected, player);
    // The notification may have changed the table.
    for (auto record = m_Players.begin(); record != m_Players.end(); ++record)
    {
        // The iterator from the first pass may no longer be valid after the notification, so the
        // player number is what identifies the record. If a handler already removed it, the loop
        // ends without doing anything.
        if (record->m_PlayerIndex != player)
            continue;
        // Gives the index back to AllocateInitIndex. The range is tested because the notification
        // may also have changed this table.
        if (record->m_InitIndex >= 0 && static_cast<size_t>(record->m_InitIndex) < m_UsedInitIndices.size())
            m_UsedInitIndices[static_cast<size_t>(record->m_InitIndex)] = false;
        // Erasing invalidates the loop's iterator, so the loop has to end right here.
        m_Players.erase(record);
        break;
    }
}

// Scripts are told first and so still see a client and its player table in their handlers; only
// then are both reset.
void NetworkManager::ServerDisconnected(int32_t reason)
{
    SendNetworkMessage(kOnDisconnectedFromServer, reason);
    m_PeerType = kNetworkDisconnected;
    m_Players.clear();
}

// Checks an update step by step before the view may read it: sender, view, group, then ownership.
// The sender is a parameter because m_Packet names the proxy for a relayed update, not the client
// who sent it.
void NetworkManager::StateUpdate(const netkit::SystemAddress& sender)
{
    // The stream is at the message for a relayed update; load it otherwise.
    if (m_Packet->data[0] != kRelayed)
        m_BitStream.SetData(m_Packet->data, m_Packet->length);
    uint8_t id = 0;
    m_BitStream.Read(id);
    // Stays -1 for an update that carries no timestamp.
    double time = -1.0;
    if (id == netkit::kMessageTimestamp)
    {
        uint64_t timestamp = 0;
        if (!m_BitStream.Read(timestamp) || !m_BitStream.Read(id))
            return;
        // Kit time is in milliseconds, the message info in seconds: 12500 becomes 12.5.
        time = static_cast<double>(timestamp) / 1000.0;
    }
    NetworkViewID viewID;
    if (!ReadViewID(viewID, m_BitStream))
    {
        NetworkError(0, "Received a truncated state update from %s", sender.ToString().c_str());
        return;
    }
    // Only the server may send a client state: checked before anything else
    // is looked at.
    if (IsClient() && sender != (m_UseProxy ? m_ProxyAddress : m_ServerAddress))
    {
        NetworkError(
            0,
            "State update was received from someone else than the server. Packet was ignored. Sender was %s",
            sender.ToString().c_str());
        return;
    }
    NetworkView* view = ViewIDLookup(viewID);
    if (view == nullptr)
    {
        NetworkError(0, "Received state update for view id' %s' but the NetworkView doesn't exist",
                     viewID.ToString().c_str());
        return;
    }
    // One bit of the mask stands for each group modulo 32, so group 33 shares bit 1 with group 1.
    // A sender without a record is turned away here as well, with the same text.
    const PlayerRecord* record = FindPlayer(sender);
    if (record == nullptr ||
        ((record->m_ReceiveGroupMask >> (static_cast<uint32_t>(view->GetGroup()) % 32)) & 1) == 0)
    {
        NetworkInfo(
            0, "Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
            viewID.ToString().c_str(), view->GetGroup());
        return;
    }
    // A server takes a view's state only from the player that owns the view:
    // any other client would move objects that are not its own.
    if (IsServer() && GetViewOwner(viewID) != record->m_PlayerIndex)
    {
        NetworkError(0,
                     "State update for view '%s' from player %d, which does not own it. Packet was ignored.",
                     viewID.ToString().c_str(), record->m_PlayerIndex);
        return;
    }
    if (IsClient() && view->GetOwnerAddress().binaryAddress != 0)
    {
        NetworkError(0,
                     "State update for an object this players owns has been received. Packet was ignored.");
        return;
    }
    NetworkMessageInfo info;
    info.timestamp = time;
    info.sender = record->m_PlayerIndex;
    info.viewID = viewID;
    // The stream now stands just behind the view ID, where the view's own data begins.
    view->ReceiveState(m_BitStream, info, id);
}

// Reads a client's request in the order player, view, group mask, and leaves the matching to
// RemoveRPCs. Nothing is removed unless all three were read.
void NetworkManager::RemoveBufferedCalls()
{
    m_BitStream.SetData(m_Packet->data, m_Packet->length);
    m_BitStream.IgnoreBytes(1);
    int32_t player = -1;
    NetworkViewID viewID;
    uint32_t groupMask = 0;
    if (!m_BitStream.Read(player) || !ReadViewID(viewID, m_BitStream) || !m_BitStream.Read(groupMask))
    {
        NetworkError(0, "Received a truncated remove RPCs command from %s",
                     m_Packet->systemAddress.ToString().c_str());
        return;
    }
    // Only the server keeps a buffer; a client would send the command back.
    if (IsServer())
        RemoveRPCs(player, viewID, groupMask);
}

// Unwraps a client's message from the proxy and handles it in that client's name. The client's
// address, not the proxy's, is passed on as the sender, and it is also what NewConnection stored
// in the record, so lookups by address find the right player.
void NetworkManager::RelayedMessage()
{
    const netkit::SystemAddress proxy = m_Packet->systemAddress;
    // Only the proxy this server connected to relays its clients' messages:
    // from anyone else a relayed message would speak in a client's name.
    if (!m_UseProxy || proxy != m_ProxyAddress)
    {
        NetworkError(0, "Refused a relayed message from %s: it is not this server's proxy",
                     proxy.ToString().c_str());
        return;
    }
    m_BitStream.SetData(m_Packet->data, m_Packet->length);
    m_BitStream.IgnoreBytes(1);
    netkit::SystemAddress client;
    // Seven bytes are only the header, so at least eight are needed before the inner ID at offset
    // 7 can be read. The -1 in the log stands for an ID that is not there.
    if (!netkit::ReadSystemAddress(m_BitStream, client) || m_Packet->length <= kRelayedInnerOffset)
    {
        NetworkError(0, "Unhandled relayed message %d from %s", -1, proxy.ToString().c_str());
        return;
    }
    // Looked up in the raw data rather than read from m_BitStream, which so stays at the inner
    // message for StateUpdate and the client init.
    uint8_t innerID = m_Packet->data[kRelayedInnerOffset];
    if (innerID == netkit::kMessageTimestamp)
    {
        // The timestamp ID at offset 7 and its 8 bytes put the real ID at offset 16, so the packet
        // has to be at least 17 bytes long.
        if (m_Packet->length <= kRelayedTimestampedIDOffset)
        {
            NetworkError(0, "Unhandled relayed message %d from %s", innerID, client.ToString().c_str());
            return;
        }
        innerID = m_Packet->data[kRelayedTimestampedIDOffset];
    }
    switch (innerID)
    {
    case netkit::kMessageRemoteProcedureCall:
        // The inner message is handed over from its first byte, including a timestamp if it has
        // one.
        if (const char* error = m_Peer->HandleRPCPacket(m_Packet->data + kRelayedInnerOffset,
                                                        m_Packet->length - kRelayedInnerOffset, client))
            NetworkError(0, "Error receiving proxy RPC: %s", error);
        break;
    case netkit::kMessageDisconnectionNotification:
        NetworkInfo(0, "A proxied client has disconnected from this server. Player ID %d, IP %s",
                    GetPlayerIndexForAddress(client), client.ToString().c_str());
        ClientDisconnected(client);
        break;
    case kStateUpdate:
    case kStateUpdateInitial:
        NetworkTrace(0, "State update from client %s, through proxy", client.ToString().c_str());
        StateUpdate(client);
        break;
    case kClientInit:
    {
        // Skips the inner ID; the first version behind it is the proxy's and is read here, which
        // leaves the stream at the client's own version for NewConnection.
        m_BitStream.IgnoreBytes(1);
        uint32_t version = 0;
        m_BitStream.Read(version);
        NetworkTrace(0, "Proxy version %d", static_cast<int>(version));
        NewConnection(client);
        break;
    }
    default:
        NetworkError(0, "Unhandled relayed message %d from %s", innerID, client.ToString().c_str());
        break;
    }
}

// Receives the answer to the relay request from ConnectionAccepted. Scripts learn the outcome
// through the server-initialised message: -2, the index that also stands for the proxy in the
// queries, when a port was given, and -1 when not.
void NetworkManager::ProxyAnswer()
{
    const netkit::SystemAddress proxy = m_Packet->systemAddress;
    // The relay port is where clients are told to reach this server: only
    // the proxy it connected to may give it.
    if (!m_UseProxy || proxy != m_ProxyAddress)
    {
        NetworkError(0, "Refused a relay-service answer from %s: it is not this server's proxy",
                     proxy.ToString().c_str());
        return;
    }
    m_BitStream.SetData(m_Packet->data, m_Packet->length);
    m_BitStream.IgnoreBytes(1);
    uint32_t version = 0;
    uint16_t port = 0;
    if (!m_BitStream.Read(version) || !m_BitStream.Read(port))
    {
        NetworkError(0, "Received a truncated relay-service answer from %s", proxy.ToString().c_str());
        return;
    }
    NetworkTrace(0, "Proxy version %d", static_cast<int>(version));
    // Port 0 means the proxy had none to give; m_RelayPort then keeps its value.
    if (port != 0)
    {
        m_RelayPort = port;
        NetworkTrace(0, "Successfully initialized relay service from proxy server. Using port %u.", port);
        SendNetworkMessage(kOnServerInitialized, -2);
    }
    else
    {
        NetworkTrace(0, "Failed to initialize relay service from proxy server. No available ports reported.");
        SendNetworkMessage(kOnServerInitialized, -1);
    }
}

// The probe of internal addresses

void NetworkManager::SetProbePending(bool pending)
{
    // Setting it to true again restarts the six seconds. The time is written for false too, but it
    // is read only while the flag is set.
    m_ProbePending = pending;
    m_ProbeStartTime = Realtime();
}

void NetworkManager::ProbeAnswered(const netkit::SystemAddress& sender)
{
    if (!m_ProbePending)
        return;
    // Cleared before connecting, so that a second pong does not start another connection.
    m_ProbePending = false;
    // ToString(false) gives the host without the port, which is passed separately.
    ConnectToAddress(sender.ToString(false), sender.port, m_ServerPassword);
}

// Called by the frame update. A probe started at 10.0 s is still waiting at 15.9 s and is given up
// from 16.0 s on, since exactly six seconds already count as too long.
void NetworkManager::EndUnansweredProbe()
{
    constexpr double kProbeTimeoutSeconds = 6.0;
    if (!m_ProbePending || Realtime() - m_ProbeStartTime < kProbeTimeoutSeconds)
        return;
    // Cleared before scripts are told, so the failure is reported once and a handler may start a
    // new probe that stays pending.
    m_ProbePending = false;
    LogAlways(kLogModeError, "Unable to connect internally to NAT target(s), no response.");
    SendNetworkMessage(kOnFailedToConnect, -5);
}
