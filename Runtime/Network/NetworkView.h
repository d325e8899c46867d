#pragma once

// The component that makes a game object take part in the legacy multiplayer
// layer (class 148): it carries the object's view ID, names the component
// whose state stays in step on all peers (the observed component: a rigid
// body, a transform or a script with "OnSerializeNetworkView"), and keeps per
// connected player (by init index) whether the player is in scope and has
// received the full initial state. The network manager runs its send pass
// and hands it every arrived state update.
//
// State messages: [133 through the proxy] 27, the 64-bit clock, 127 (update)
// or 128 (initial state), the compressed view ID, then the observed state
// through the state packer. Synchronisation 1 sends reliably and compresses
// against the last state sent; 2 sends unreliably and in full.
//
// Main thread only (player loop and packet loop).

#include <cstdint>
#include <vector>

#include "Platform/NetKit/SystemAddress.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Objects/BaseClasses/Behaviour.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Objects/Utility/IntrusiveList.h"

namespace netkit
{
class BitStream;
}
class NetworkView;
class StatePacker;

// The record handed to scripts with every state pass and call (the managed
// NetworkMessageInfo's layout).
struct NetworkMessageInfo
{
    double timestamp = -1.0;
    int32_t sender = -1;
    NetworkViewID viewID;
};
static_assert(sizeof(NetworkMessageInfo) == 24, "a message record is a time, a player and a view ID");

typedef ListNode<NetworkView> NetworkViewNode;
typedef List<NetworkView> NetworkViewList;

enum NetworkStateSynchronization : int32_t
{
    kNetworkSyncOff = 0,
    kNetworkSyncReliableDeltaCompressed = 1,
    kNetworkSyncUnreliable = 2,
};

class NetworkView : public Behaviour
{
public:
    static constexpr int kClassID = 148;
    static constexpr uint8_t kStateUpdate = 127;
    static constexpr uint8_t kInitialState = 128;

    NetworkView(MemoryLabel label, CreationMode mode);
    ~NetworkView() override;

    int GetClassID() const override { return kClassID; }
    static const char* GetTypeString() { return "NetworkView"; }
    // The Behaviour part, "m_StateSynchronization", "m_Observed" and "m_ViewID".
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    static void RegisterClass();

    void CleanupBeforeDestroy() override;
    // Joins the manager's list of all views; a view loaded with its scene
    // takes the manager's level prefix for its scene ID.
    void AwakeAfterLoad(int awakeMode) override;
    // Observes the game object's transform when nothing live is observed.
    void Reset() override;

    // One state pass: updates to the players that have the initial state,
    // the initial state to the others (see the file comment).
    void SendState(const netkit::SystemAddress& target, bool broadcast);
    // The server's pass: everybody but the owner.
    void SendToAllButOwner() { SendState(m_OwnerAddress, true); }
    // An arrived state (the stream after the view ID).
    void ReceiveState(netkit::BitStream& stream, const NetworkMessageInfo& info, uint8_t messageID);
    // Builds one state message; false when nothing changed (or nothing can be sent).
    bool PackState(netkit::BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* prevState,
                   int32_t prevStateSize, uint8_t messageID);

    // Assigns an ID and derives the owner's address from it.
    void SetViewID(const NetworkViewID& viewID);
    const NetworkViewID& GetViewID() const { return m_ViewID; }
    const netkit::SystemAddress& GetOwnerAddress() const { return m_OwnerAddress; }
    int32_t GetGroup() const { return m_Group; }
    void SetGroup(int32_t group) { m_Group = group; }
    int32_t GetStateSynchronization() const { return m_StateSynchronization; }
    // Moves the view between the synced and unsynced lists while it is enabled.
    void SetStateSynchronization(int32_t synchronization);
    Component* GetObserved() const;
    void SetObserved(Component* observed) { m_Observed = observed; }

    // Scope and initial-state bits by init index.
    void SetScope(int32_t initIndex, bool inScope);
    bool IsInScope(int32_t initIndex);
    void SetInitialStateSent(int32_t initIndex, bool sent);
    bool HasInitialStateSent(int32_t initIndex) const;
    // No player has the initial state any more; the owner's host part becomes 0.
    void ClearConnectionState();
    bool HasReceivedInitialState() const { return m_HasReceivedInitialState; }

    NetworkViewNode& GetSyncListNode() { return m_SyncListNode; }
    NetworkViewNode& GetAllViewsNode() { return m_AllViewsNode; }

    // How a script's "OnSerializeNetworkView" is run: the scripting layer
    // gives the script a stream handle over the packer for the call. Answers
    // whether the script ran; null leaves scripts unsynchronised.
    using ScriptSerializer = bool (*)(Component& script, StatePacker& packer, const NetworkMessageInfo& info);
    static void SetScriptSerializer(ScriptSerializer serializer);

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // Packs or unpacks the observed component; false when its kind is not
    // supported (the packer's IsDifferent tells what changed).
    enum SerializeResult
    {
        kSerialized,
        kNotSupported,
        kNothingObserved,
    };
    SerializeResult SerializeObserved(StatePacker& packer, const NetworkMessageInfo& info);
    struct Recipient
    {
        netkit::SystemAddress address;
        bool relayed;
        bool initial; // gets the initial state, else the update
    };
    // Sends one packed stream to the recipients of one kind (through the
    // proxy for relayed ones).
    void SendToPlayers(const netkit::BitStream& stream, const std::vector<Recipient>& recipients,
                       bool initial, int reliability);

    NetworkViewID m_ViewID;
    PPtr<Component> m_Observed;
    netkit::SystemAddress m_OwnerAddress;
    int32_t m_Group = 0;
    int32_t m_StateSynchronization = kNetworkSyncReliableDeltaCompressed;
    std::vector<uint8_t> m_LastSentState;
    std::vector<uint8_t> m_LastReceivedState;
    // The snapshot a pass builds before it becomes the last one sent (kept
    // for its storage).
    std::vector<uint8_t> m_NextState;
    std::vector<bool> m_InitialStateSent;
    std::vector<bool> m_Scope;
    NetworkViewNode m_SyncListNode;
    NetworkViewNode m_AllViewsNode;
    bool m_HasReceivedInitialState = false;
};
