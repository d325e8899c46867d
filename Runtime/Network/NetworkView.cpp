/*
 * Keeps one observed component in step across the network. On the sending side SendState picks
 * recipients from the manager's player records, PackState builds the message, and SendToPlayers
 * delivers it directly or wrapped for the proxy; ReceiveState is the opposite end. Both directions
 * run through SerializeObserved, so sender and receiver walk the same fields in the same order.
 * Two bit vectors, indexed by a player's init index, record scope and whether the initial state
 * went out. In delta mode the last sent and last received buffers are the baselines, so an initial
 * state has to precede updates.
 */
#include "Runtime/Network/NetworkView.h"

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/MessageIdentifiers.h"
#include "Platform/NetKit/Peer.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/Scripting/MonoScriptCache.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkScriptRPC.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"

namespace
{
constexpr int kRigidbodyClassID = 54;
constexpr int kMonoBehaviourClassID = 114;
// Leading bytes of the proxy messages: this one goes ahead of a state message that a client sends
// when a proxy is in use, the next opens the wrapper SendToPlayers builds for a relayed player.
constexpr uint8_t kRelayToServer = 133;
constexpr uint8_t kRelay = 134;
constexpr int kPriorityHigh = 1;
// The view ID's node in the serialized form.
constexpr uint32_t kViewIDMetaFlag = kHideInSimplifiedViewFlag;
// Bit 0 of the awake mode: loaded with its scene.
constexpr int kAwakeDidLoadFromDisk = 1;

// Per-field thresholds passed to StatePacker with each value; sending and receiving share them
// because both go through SerializeObserved.
constexpr float kPositionDelta = 0.00001f;
constexpr float kRotationDelta = 0.0001f;
constexpr float kScaleDelta = 0.00001f;
constexpr float kVelocityDelta = 0.00001f;

// One hook shared by all views. It stays null until SetScriptSerializer runs, and
// SerializeObserved skips the script's data until then.
NetworkView::ScriptSerializer s_ScriptSerializer = nullptr;

// The static instance below runs this constructor during static initialization, which hands
// RegisterClass over without an explicit call from elsewhere.
struct NetworkViewClassRegistration
{
    NetworkViewClassRegistration()
    {
        InstallPlayerClassCallbacks(NetworkView::kClassID, &NetworkView::RegisterClass, nullptr, nullptr,
                                    nullptr);
    }
} s_NetworkViewClassRegistration;

// The index must already lie inside the vector, as nothing is checked here; SetScope and
// SetInitialStateSent grow the vector first.
void SetBit(std::vector<bool>& bits, int32_t index, bool value)
{
    bits[static_cast<size_t>(index)] = value;
}

// The returned pointer refers to the caller's storage, so it is valid while that string lives and
// is not changed.
const char* ViewIDText(const NetworkViewID& viewID, std::string& storage)
{
    storage = viewID.ToString();
    return storage.c_str();
}
} // namespace

ORVEX_SERIALIZE_TYPE_NAME(NetworkViewID, "NetworkViewID");

template <> struct SerializeTraits<NetworkViewID>
{
    // The level prefix is the loading scene's, never stored.
    template <class TransferFunction> static void Transfer(NetworkViewID& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_ID, "m_ID");
        transfer.Transfer(data.m_Type, "m_Type");
    }
};

NetworkView::NetworkView(MemoryLabel label, CreationMode mode)
    : Behaviour(label, mode), m_SyncListNode(this), m_AllViewsNode(this)
{
    // A zero binary address stands for "no owner known", the same value SetViewID and
    // ClearConnectionState use.
    m_OwnerAddress.binaryAddress = 0;
}

NetworkView::~NetworkView() = default;

void NetworkView::RegisterClass()
{
    // The base class goes first, since the registration that follows names it as the parent.
    RegisterBaseClassIfNeeded(Behaviour::kClassID);
    RegisterObjectClass(kClassID, Behaviour::kClassID, "NetworkView", sizeof(NetworkView),
                        &ProduceObjectOfClass<NetworkView>, false);
    // Script methods marked as remote calls become named calls of the peer.
    SetScriptRPCMethodCallback(&RegisterRPCName);
}

void NetworkView::SetScriptSerializer(ScriptSerializer serializer)
{
    s_ScriptSerializer = serializer;
}

// Of the view's own state, the mode, the observed reference and the view ID are serialized; scope,
// sent flags, owner address and baselines exist at run time only.
template <class TransferFunction> void NetworkView::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Transfer(m_Observed, "m_Observed");
    transfer.Transfer(m_ViewID, "m_ViewID", kViewIDMetaFlag);
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(NetworkView)

void NetworkView::CleanupBeforeDestroy()
{
    // Both list nodes are unlinked before the base cleanup, so no manager list still leads to a
    // view that is being destroyed.
    m_SyncListNode.RemoveFromList();
    m_AllViewsNode.RemoveFromList();
    Behaviour::CleanupBeforeDestroy();
}

void NetworkView::AwakeAfterLoad(int awakeMode)
{
    Behaviour::AwakeAfterLoad(awakeMode);
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    manager->AddView(*this);
    // The level prefix is not part of the serialized ID, so a view loaded from disk with ID type 1
    // takes the manager's current one. Without it, the ID would lack the part that belongs to the
    // loaded level.
    if ((awakeMode & kAwakeDidLoadFromDisk) != 0 && m_ViewID.m_Type == 1)
        m_ViewID.m_LevelPrefix = static_cast<uint32_t>(manager->GetLevelPrefix());
}

void NetworkView::Reset()
{
    Behaviour::Reset();
    // An observed component that still resolves is kept; the search below fills in a default, the
    // first Transform or RectTransform on the game object, when there is none.
    if (GetObserved() != nullptr || GetGameObjectPtr() == nullptr)
        return;
    const GameObject& gameObject = GetGameObject();
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const int classID = gameObject.GetComponentClassIDAtIndex(i);
        if (classID == Transform::kClassID || classID == RectTransform::kClassID)
        {
            m_Observed = &gameObject.GetComponentAtIndex(i);
            return;
        }
    }
}

// Files the view in the manager's synced or unsynced list according to its mode, so a change of
// mode has to run this again.
void NetworkView::AddToManager()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    if (m_StateSynchronization != kNetworkSyncOff)
        manager->AddSyncedView(*this);
    else
        manager->AddUnsyncedView(*this);
}

void NetworkView::RemoveFromManager()
{
    // Leaves m_AllViewsNode linked: the view stops being synchronized but remains among all views
    // until CleanupBeforeDestroy.
    m_SyncListNode.RemoveFromList();
}

void NetworkView::SetStateSynchronization(int32_t synchronization)
{
    m_StateSynchronization = synchronization;
    if (IsAddedToManager())
        AddToManager();
}

// Resolves the reference on each call rather than caching a pointer, because the object may have
// gone since. The class check makes the cast valid; null means missing or not a component.
Component* NetworkView::GetObserved() const
{
    Object* object = DereferenceInstanceID(m_Observed.GetInstanceID());
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), Component::kClassID))
        return nullptr;
    return static_cast<Component*>(object);
}

void NetworkView::SetViewID(const NetworkViewID& viewID)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager != nullptr)
    {
        manager->NetworkTrace(GetInstanceID(), "Assigning a view ID: old view ID '%s', new view ID '%s'\n",
                              m_ViewID.ToString().c_str(), viewID.ToString().c_str());
        // The owner's address depends on who asks: this machine's own for its own views, a player
        // look-up on the server, and zero on a client for somebody else's view, where the owner is
        // not looked up.
        if (manager->IsViewMine(viewID))
            m_OwnerAddress = manager->GetOwnAddress();
        else if (manager->IsServer())
            m_OwnerAddress = manager->GetAddressForPlayer(manager->GetViewOwner(viewID));
        else
            m_OwnerAddress.binaryAddress = 0;
        // Fits the scope bits to the init indices in use. Added slots start in scope and existing
        // ones keep their value: with 2 slots and a count of 4, slots 2 and 3 become true; with a
        // count of 1, slot 1 is dropped.
        const size_t count = manager->GetUsedInitIndexCount();
        if (m_Scope.size() < count)
            m_Scope.resize(count, true);
        else
            m_Scope.resize(count);
    }
    m_ViewID = viewID;
}

void NetworkView::SetScope(int32_t initIndex, bool inScope)
{
    if (initIndex < 0)
        return;
    NetworkManager* manager = GetNetworkManagerPtr();
    std::string text;
    const char* format = "Scope index %d is now %s scope for %s";
    if (static_cast<size_t>(initIndex) >= m_Scope.size())
    {
        // Growing by index adds slots as out of scope; the requested value is then written to the
        // last one.
        m_Scope.resize(static_cast<size_t>(initIndex) + 1, false);
        format = "New scope index %d is now %s scope for %s";
    }
    SetBit(m_Scope, initIndex, inScope);
    if (manager != nullptr)
        manager->NetworkInfo(GetInstanceID(), format, initIndex, inScope ? "in" : "out of",
                             ViewIDText(m_ViewID, text));
}

// Not const, because asking about an index beyond the vector records it as in scope through
// SetScope. A negative index is out of scope and is not recorded.
bool NetworkView::IsInScope(int32_t initIndex)
{
    if (initIndex < 0)
        return false;
    if (static_cast<size_t>(initIndex) >= m_Scope.size())
        SetScope(initIndex, true);
    return m_Scope[static_cast<size_t>(initIndex)];
}

void NetworkView::SetInitialStateSent(int32_t initIndex, bool sent)
{
    if (initIndex < 0)
        return;
    if (static_cast<size_t>(initIndex) >= m_InitialStateSent.size())
    {
        // A slot beyond the end already reads as "not sent" in HasInitialStateSent, so clearing it
        // needs no storage.
        if (!sent)
            return;
        m_InitialStateSent.resize(static_cast<size_t>(initIndex) + 1, false);
        SetBit(m_InitialStateSent, initIndex, true);
        return;
    }
    SetBit(m_InitialStateSent, initIndex, sent);
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->NetworkInfo(GetInstanceID(), "Initial state being sent to index %d", initIndex);
}

bool NetworkView::HasInitialStateSent(int32_t initIndex) const
{
    return initIndex >= 0 && static_cast<size_t>(initIndex) < m_InitialStateSent.size() &&
           m_InitialStateSent[static_cast<size_t>(initIndex)];
}

// Forgetting the sent flags makes the next SendState treat each player as needing the initial
// state again. The scope bits are left as they are.
void NetworkView::ClearConnectionState()
{
    m_InitialStateSent.clear();
    m_InitialStateSent.shrink_to_fit();
    m_OwnerAddress.binaryAddress = 0;
}

// One path serves both directions: when writing, live values are loaded before the Serialize
// calls; when reading, results are applied after them. The order of those calls is the wire
// layout, so changing it breaks exchange with peers that use the old order.
NetworkView::SerializeResult NetworkView::SerializeObserved(StatePacker& packer,
                                                            const NetworkMessageInfo& info)
{
    Component* observed = GetObserved();
    if (observed == nullptr)
        return kNothingObserved;
    const int classID = observed->GetClassID();
    if (IsDerivedFrom(classID, kRigidbodyClassID))
    {
        IPhysics* physics = GetIPhysics();
        // Value-initialized so that, without a physics module, a writer still packs defined values
        // and a reader still takes the fields off the stream, though nothing applies them.
        RigidbodyState state{};
        if (physics != nullptr && packer.IsWriting())
            physics->GetRigidbodyState(*observed, state);
        packer.Serialize(state.position, kPositionDelta);
        packer.Serialize(state.rotation, kRotationDelta);
        packer.Serialize(state.velocity, kVelocityDelta);
        packer.Serialize(state.angularVelocity, kVelocityDelta);
        if (physics != nullptr && packer.IsReading())
            physics->SetRigidbodyState(*observed, state);
        return kSerialized;
    }
    if (IsDerivedFrom(classID, Transform::kClassID))
    {
        Transform& transform = static_cast<Transform&>(*observed);
        Vector3f position = transform.GetLocalPosition();
        Quaternionf rotation = transform.GetLocalRotation();
        Vector3f scale = transform.GetLocalScale();
        packer.Serialize(position, kPositionDelta);
        packer.Serialize(rotation, kRotationDelta);
        packer.Serialize(scale, kScaleDelta);
        if (packer.IsReading())
            transform.SetLocalTRS(position, rotation, scale);
        return kSerialized;
    }
    if (IsDerivedFrom(classID, kMonoBehaviourClassID))
    {
        // An inactive script or a missing hook transfers nothing, yet the result is still
        // kSerialized, as the class itself is supported; when sending, IsDifferent then decides
        // whether an update is due.
        if (s_ScriptSerializer != nullptr && observed->IsActive())
            s_ScriptSerializer(*observed, packer, info);
        return kSerialized;
    }
    return kNotSupported;
}

// True requires both a serialized component and a difference reported by the packer, which lets
// SendState skip unchanged updates. Null state pointers mean that no baseline is captured or
// compared.
bool NetworkView::PackState(netkit::BitStream& stream, std::vector<uint8_t>* newState,
                            const uint8_t* prevState, int32_t prevStateSize, uint8_t messageID)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return false;
    std::string text;
    if (!HasCompressedForm(m_ViewID))
    {
        manager->NetworkError(GetInstanceID(),
                              "State of view ID %s cannot be sent: the ID lies beyond the compressed ranges",
                              ViewIDText(m_ViewID, text));
        return false;
    }
    // [133] 27, the clock in network order, the message ID.
    uint8_t header[11];
    // The length is 1 + 8 + 1 = 10 bytes normally and 11 with the relay byte, which has to come
    // first.
    size_t length = 0;
    if (manager->GetUseProxy() && manager->IsClient())
        header[length++] = kRelayToServer;
    header[length++] = netkit::kMessageTimestamp;
    const uint64_t now = manager->GetTimestamp();
    // Most significant byte first, whatever the host's byte order: a clock of 0x0102 gives six
    // zero bytes, then 01 and 02.
    for (int shift = 56; shift >= 0; shift -= 8)
        header[length++] = static_cast<uint8_t>(now >> shift);
    header[length++] = messageID;
    stream.Reset();
    stream.WriteBytes(header, length);
    WriteViewID(m_ViewID, stream);

    StatePacker packer(&stream, newState, prevState, prevStateSize, false);
    NetworkMessageInfo info;
    info.viewID = m_ViewID;
    switch (SerializeObserved(packer, info))
    {
    case kSerialized:
        return packer.IsDifferent();
    case kNotSupported:
    {
        // Not null here, since kNotSupported is returned only after a component was found; its
        // game object may be missing, which gives an empty name.
        Component* observed = GetObserved();
        const char* name = observed->GetGameObjectPtr() != nullptr ? observed->GetGameObject().GetName() : "";
        const EngineString what = FormatString("%s (%s)", name, ClassIDToName(observed->GetClassID()));
        manager->NetworkError(
            GetInstanceID(),
            "Network View synchronization of  %s is not supported. Pack the state manually from a "
            "script.",
            what.c_str());
        return false;
    }
    case kNothingObserved:
        break;
    }
    return false;
}

// Serves the recipients whose initial flag matches, so one list works for both passes of
// SendState, which has already ruled out a null manager. A failed send is logged and the loop goes
// on.
void NetworkView::SendToPlayers(const netkit::BitStream& stream, const std::vector<Recipient>& recipients,
                                bool initial, int reliability)
{
    NetworkManager& manager = *GetNetworkManagerPtr();
    netkit::Peer& peer = *manager.GetPeer();
    for (const Recipient& recipient : recipients)
    {
        if (recipient.initial != initial)
            continue;
        if (!recipient.relayed)
        {
            if (!peer.Send(stream, kPriorityHigh, reliability, 0, recipient.address, false))
                manager.NetworkError(GetInstanceID(), initial ? "Failed to send initial update"
                                                              : "Failed to send state update");
            continue;
        }
        // The wrapper holds the relay byte, the final destination and the complete packed message,
        // and goes to the proxy. It is built per recipient because the address differs.
        netkit::BitStream relay;
        relay.Write(kRelay);
        netkit::WriteSystemAddress(relay, recipient.address);
        relay.WriteBytes(stream.GetData().data(), stream.GetNumberOfBytesUsed());
        if (manager.GetDebugLevel() >= 2)
            manager.NetworkTrace(GetInstanceID(),
                                 initial
                                     ? "Sending initial state relay message through proxy, destination is %s"
                                     : "Sending state update relay message through proxy, destination is %s",
                                 recipient.address.ToString().c_str());
        if (!peer.Send(relay, kPriorityHigh, reliability, 0, manager.GetProxyAddress(), false))
            manager.NetworkError(GetInstanceID(), initial ? "Failed to send relayed initial update"
                                                          : "Failed to send relayed state update");
    }
}

// Collects the recipients once, then makes up to two passes: an update for players who already had
// the initial state, and an initial state for the others.
void NetworkView::SendState(const netkit::SystemAddress& target, bool broadcast)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    // The walk changes nothing in the table, and the table is not looked at
    // again once the recipients are known.
    const std::vector<PlayerRecord>& players = manager->GetPlayerRecords();
    // Scratch storage for the passes of every view (main thread; a pass
    // never starts another, not even through a script's serialization).
    static std::vector<Recipient> s_Recipients;
    static netkit::BitStream s_Stream;
    std::vector<Recipient>& recipients = s_Recipients;
    recipients.clear();
    bool anyUpdate = false;
    bool anyInitial = false;
    for (const PlayerRecord& player : players)
    {
        // With players A, B and C and target B, a broadcast addresses A and C, otherwise B alone.
        // On a client neither this nor MaySendTo restricts the choice; scope still does.
        const bool addressed = broadcast ? player.m_Address != target : player.m_Address == target;
        // The record is the one an address look-up would find.
        const bool candidate =
            (addressed && NetworkManager::MaySendTo(player, m_Group)) || manager->IsClient();
        if (!candidate || !IsInScope(player.m_InitIndex))
            continue;
        // Read before the flag is set, so a new player joins the initial pass now and the update
        // pass next time.
        const bool initial = !HasInitialStateSent(player.m_InitIndex);
        if (initial)
            SetInitialStateSent(player.m_InitIndex, true);
        recipients.push_back({player.m_Address, player.m_Relayed, initial});
        anyInitial |= initial;
        anyUpdate |= !initial;
    }
    if (recipients.empty())
        return;

    const bool tracing = manager->GetDebugLevel() >= 2;
    const bool delta = m_StateSynchronization == kNetworkSyncReliableDeltaCompressed;
    netkit::BitStream& stream = s_Stream;
    // Updates go first because they are compared with m_LastSentState, which the initial pass
    // below replaces.
    if (anyUpdate)
    {
        m_NextState.clear();
        const bool changed = delta ? PackState(stream, &m_NextState, m_LastSentState.data(),
                                               static_cast<int32_t>(m_LastSentState.size()), kStateUpdate)
                                   : PackState(stream, nullptr, nullptr, 0, kStateUpdate);
        if (changed)
        {
            // A delta builds on the state before it, so it must arrive, and in order. Without
            // deltas a lost update is simply superseded by a later one.
            SendToPlayers(stream, recipients, false,
                          delta ? netkit::kReliableOrdered : netkit::kUnreliableSequenced);
            if (tracing)
                manager->NetworkTrace(GetInstanceID(),
                                      "Sending generic state update, broadcast %s, view ID '%s'\n",
                                      broadcast ? "on" : "off", m_ViewID.ToString().c_str());
            // The packed state becomes the new baseline without copying. When nothing was sent the
            // old baseline stays, so later changes are still measured against it.
            m_LastSentState.swap(m_NextState);
        }
    }
    if (anyInitial)
    {
        m_NextState.clear();
        // No previous state is passed, so the recipient needs no baseline to decode this; in delta
        // mode the result is captured as the baseline for later updates.
        PackState(stream, delta ? &m_NextState : nullptr, nullptr, 0, kInitialState);
        SendToPlayers(stream, recipients, true, netkit::kReliableOrdered);
        if (tracing)
            manager->NetworkTrace(GetInstanceID(),
                                  "Sending generic initial state update, broadcast %s, view ID '%s'\n",
                                  broadcast ? "on" : "off", m_ViewID.ToString().c_str());
        m_LastSentState.swap(m_NextState);
    }
}

void NetworkView::ReceiveState(netkit::BitStream& stream, const NetworkMessageInfo& info, uint8_t messageID)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    std::string text;
    const bool delta = m_StateSynchronization == kNetworkSyncReliableDeltaCompressed;
    if (messageID == kInitialState)
    {
        m_HasReceivedInitialState = true;
        // An initial state is decoded without a baseline, mirroring the sender, which packs it
        // against none.
        m_LastReceivedState.clear();
    }
    else if (!m_HasReceivedInitialState && delta)
    {
        // In delta mode an update is meaningless without the state it was built on, so it is
        // dropped before the stream is read. Without deltas it is accepted.
        manager->NetworkError(
            GetInstanceID(),
            "Received state update for view ID %s but no initial state has ever been sent. Ignoring "
            "message.\n",
            ViewIDText(m_ViewID, text));
        return;
    }
    m_NextState.clear();
    // The final true selects reading, so SerializeObserved applies the decoded values to the
    // component. Outside delta mode no new state is captured.
    StatePacker packer(&stream, delta ? &m_NextState : nullptr, m_LastReceivedState.data(),
                       static_cast<int32_t>(m_LastReceivedState.size()), true);
    switch (SerializeObserved(packer, info))
    {
    case kSerialized:
        break;
    case kNotSupported:
        ReportLogMessage(
            "Network View synchronization error. Received packet but the observed class is not supported "
            "as a synchronization type",
            0, "", 0, kLogModeError, GetInstanceID());
        break;
    case kNothingObserved:
        ReportLogMessage(
            "Receiving state for an object whose network view exists but the observed object no longer "
            "exists",
            0, "", 0, kLogModeLog, GetInstanceID());
        break;
    }
    if (manager->GetDebugLevel() >= 2)
        manager->NetworkTrace(GetInstanceID(), "Received state update for view ID %s\n",
                              ViewIDText(m_ViewID, text));
    // In delta mode the state just decoded becomes the baseline for the next update, in step with
    // the sender's own swap; otherwise the buffer swapped in is empty.
    m_LastReceivedState.swap(m_NextState);
}
