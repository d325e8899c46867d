// The script members of the legacy networking records, Network and HostData:
// thin forwarders to the network bindings.

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/corlib/NumberText.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Math/ValueTypeSupport.h"
#include "managed/OrvexEngine/Network/Network.h"
#include "managed/OrvexEngine/Network/NetworkBindingSignatures.h"

namespace OrvexEngine
{
using zembla::BindingSlot;
using zembla::Ref;
using zembla::String;

// Both parameters are unnamed because neither is read. The result has index 0, not the -1 of
// get_unassigned, so a comparison with the unassigned player does not reveal that the call failed;
// the log entry does.
NetworkPlayer NetworkPlayer::Create(Ref<String>, int32_t)
{
    Debug::LogError(
        String::FromUtf8("Players cannot be made from an address and port; the result is player 0"));
    return NetworkPlayer{0};
}

Ref<String> NetworkPlayer::Internal_GetIPAddress(int32_t playerIndex)
{
    // The slot is local to the method and shared by all calls of it. constinit makes its
    // initialisation constant, so it depends on no start-up order. The signature type and the
    // quoted managed name describe the same call and have to be changed together; the other
    // forwarders follow the same pattern.
    static constinit BindingSlot<NetworkPlayer_Internal_GetIPAddress::Function> s_Binding{
        "OrvexEngine.NetworkPlayer::Internal_GetIPAddress(System.Int32)"};
    return Ref<String>(s_Binding(playerIndex));
}

int32_t NetworkPlayer::Internal_GetPort(int32_t playerIndex)
{
    static constinit BindingSlot<NetworkPlayer_Internal_GetPort::Function> s_Binding{
        "OrvexEngine.NetworkPlayer::Internal_GetPort(System.Int32)"};
    return s_Binding(playerIndex);
}

Ref<String> NetworkPlayer::Internal_GetExternalIP()
{
    static constinit BindingSlot<NetworkPlayer_Internal_GetExternalIP::Function> s_Binding{
        "OrvexEngine.NetworkPlayer::Internal_GetExternalIP()"};
    return Ref<String>(s_Binding());
}

int32_t NetworkPlayer::Internal_GetExternalPort()
{
    static constinit BindingSlot<NetworkPlayer_Internal_GetExternalPort::Function> s_Binding{
        "OrvexEngine.NetworkPlayer::Internal_GetExternalPort()"};
    return s_Binding();
}

Ref<String> NetworkPlayer::Internal_GetLocalIP()
{
    static constinit BindingSlot<NetworkPlayer_Internal_GetLocalIP::Function> s_Binding{
        "OrvexEngine.NetworkPlayer::Internal_GetLocalIP()"};
    return Ref<String>(s_Binding());
}

int32_t NetworkPlayer::Internal_GetLocalPort()
{
    static constinit BindingSlot<NetworkPlayer_Internal_GetLocalPort::Function> s_Binding{
        "OrvexEngine.NetworkPlayer::Internal_GetLocalPort()"};
    return s_Binding();
}

// The accessors below compare a record's index with this value to choose between the local and the
// indexed bindings.
int32_t NetworkPlayer::Internal_GetPlayerIndex()
{
    static constinit BindingSlot<NetworkPlayer_Internal_GetPlayerIndex::Function> s_Binding{
        "OrvexEngine.NetworkPlayer::Internal_GetPlayerIndex()"};
    return s_Binding();
}

Ref<String> NetworkPlayer::Internal_GetGUID(int32_t playerIndex)
{
    static constinit BindingSlot<NetworkPlayer_Internal_GetGUID::Function> s_Binding{
        "OrvexEngine.NetworkPlayer::Internal_GetGUID(System.Int32)"};
    return Ref<String>(s_Binding(playerIndex));
}

Ref<String> NetworkPlayer::Internal_GetLocalGUID()
{
    static constinit BindingSlot<NetworkPlayer_Internal_GetLocalGUID::Function> s_Binding{
        "OrvexEngine.NetworkPlayer::Internal_GetLocalGUID()"};
    return Ref<String>(s_Binding());
}

// The local index is asked for again on each call, not cached. If it is 2, a record with index 2
// takes Internal_GetLocalIP, while one with index 0 takes Internal_GetIPAddress(0). An unassigned
// record (-1) goes to the indexed form too, unless the local index is itself -1.
Ref<String> NetworkPlayer::get_ipAddress() const
{
    return index == Internal_GetPlayerIndex() ? Internal_GetLocalIP() : Internal_GetIPAddress(index);
}

int32_t NetworkPlayer::get_port() const
{
    return index == Internal_GetPlayerIndex() ? Internal_GetLocalPort() : Internal_GetPort(index);
}

// Makes the same local-or-indexed choice as get_ipAddress, so the three accessors of one record
// agree on whether it is the local player.
Ref<String> NetworkPlayer::get_guid() const
{
    return index == Internal_GetPlayerIndex() ? Internal_GetLocalGUID() : Internal_GetGUID(index);
}

// Static, unlike get_ipAddress: the binding takes no index, so the answer does not depend on any
// NetworkPlayer record.
Ref<String> NetworkPlayer::get_externalIP()
{
    return Internal_GetExternalIP();
}

int32_t NetworkPlayer::get_externalPort()
{
    return Internal_GetExternalPort();
}

bool NetworkPlayer::Equals(Ref<zembla::Object> other) const
{
    // A null result means the argument does not hold a NetworkPlayer, so it has to be tested
    // before index is read. Such an argument compares unequal and raises nothing here.
    const NetworkPlayer* player = UnboxExactly<NetworkPlayer>(other);
    return player != nullptr && player->index == index;
}

// The text is the index alone, without address or port: player 3 gives "3" and the unassigned
// player gives "-1".
Ref<String> NetworkPlayer::ToString() const
{
    return zembla::Int32ToString(index);
}

NetworkViewID NetworkViewID::get_unassigned()
{
    static constinit BindingSlot<NetworkViewID_INTERNAL_get_unassigned::Function> s_Binding{
        "OrvexEngine.NetworkViewID::INTERNAL_get_unassigned(OrvexEngine.NetworkViewID&)"};
    // The binding returns its answer through this address. Starting from zeros keeps the three
    // fields defined whatever the binding writes.
    NetworkViewID result{0, 0, 0};
    s_Binding(&result);
    return result;
}

bool NetworkViewID::get_isMine() const
{
    static constinit BindingSlot<NetworkViewID_INTERNAL_CALL_Internal_IsMine::Function> s_Binding{
        "OrvexEngine.NetworkViewID::INTERNAL_CALL_Internal_IsMine(OrvexEngine.NetworkViewID&)"};
    // The binding takes the identifier by address, the & in its name. The copy gives this const
    // method an object it may hand out as writable, and nothing written to it reaches the caller's
    // record.
    NetworkViewID self = *this;
    return s_Binding(&self);
}

NetworkPlayer NetworkViewID::get_owner() const
{
    static constinit BindingSlot<NetworkViewID_INTERNAL_CALL_Internal_GetOwner::Function> s_Binding{
        "OrvexEngine.NetworkViewID::INTERNAL_CALL_Internal_GetOwner(OrvexEngine.NetworkViewID&,"
        "OrvexEngine.NetworkPlayer&)"};
    NetworkViewID self = *this;
    // Second address is the output, the first the input. The owner starts as player 0, so the
    // record is never returned uninitialised.
    NetworkPlayer owner{0};
    s_Binding(&self, &owner);
    return owner;
}

Ref<String> NetworkViewID::ToString() const
{
    static constinit BindingSlot<NetworkViewID_INTERNAL_CALL_Internal_GetString::Function> s_Binding{
        "OrvexEngine.NetworkViewID::INTERNAL_CALL_Internal_GetString(OrvexEngine.NetworkViewID&)"};
    NetworkViewID self = *this;
    return Ref<String>(s_Binding(&self));
}

// The parameters are already copies, so their addresses can be passed on directly. The fields are
// not compared here; the binding alone decides what counts as equal, and op_Inequality and Equals
// follow it.
bool NetworkViewID::op_Equality(NetworkViewID left, NetworkViewID right)
{
    static constinit BindingSlot<NetworkViewID_INTERNAL_CALL_Internal_Compare::Function> s_Binding{
        "OrvexEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare(OrvexEngine.NetworkViewID&,"
        "OrvexEngine.NetworkViewID&)"};
    return s_Binding(&left, &right);
}

bool NetworkViewID::Equals(Ref<zembla::Object> other) const
{
    const NetworkViewID* viewID = UnboxExactly<NetworkViewID>(other);
    // The null test comes first because the right side dereferences the unboxed pointer. A boxed
    // identifier is then judged by the same binding as the == operator, so the two forms cannot
    // disagree.
    return viewID != nullptr && op_Equality(*this, *viewID);
}

Ref<NetworkView> NetworkView::Find(NetworkViewID viewID)
{
    static constinit BindingSlot<NetworkView_INTERNAL_CALL_Find::Function> s_Binding{
        "OrvexEngine.NetworkView::INTERNAL_CALL_Find(OrvexEngine.NetworkViewID&)"};
    return Ref<NetworkView>(s_Binding(&viewID));
}

Ref<NetworkView> NetworkMessageInfo::get_networkView() const
{
    // The test itself makes two binding calls, one to fetch the unassigned identifier and one to
    // compare. It comes before Find so that the unassigned case is logged. Find may still give
    // null for an assigned identifier, and that case logs nothing, so callers have to check the
    // result either way.
    if (NetworkViewID::op_Equality(m_ViewID, NetworkViewID::get_unassigned()))
    {
        Debug::LogError(
            String::FromUtf8("No NetworkView is assigned to this NetworkMessageInfo object. Note that "
                             "this is expected in OnNetworkInstantiate()."));
        return NullNetworkView();
    }
    return NetworkView::Find(m_ViewID);
}

Ref<NetworkView> NetworkMessageInfo::NullNetworkView()
{
    static constinit BindingSlot<NetworkMessageInfo_NullNetworkView::Function> s_Binding{
        "OrvexEngine.NetworkMessageInfo::NullNetworkView()"};
    return Ref<NetworkView>(s_Binding());
}

// Passes the stream object itself and does not look at m_Ptr; the check for a missing packer is
// left to the binding.
bool BitStream::get_isReading()
{
    static constinit BindingSlot<BitStream_get_isReading::Function> s_Binding{
        "OrvexEngine.BitStream::get_isReading()"};
    return s_Binding(this);
}

bool BitStream::get_isWriting()
{
    static constinit BindingSlot<BitStream_get_isWriting::Function> s_Binding{
        "OrvexEngine.BitStream::get_isWriting()"};
    return s_Binding(this);
}

void BitStream::Serialize(bool& value)
{
    static constinit BindingSlot<BitStream_Serializeb::Function> s_Binding{
        "OrvexEngine.BitStream::Serializeb(System.Int32&)"};
    // The binding's parameter is System.Int32&, four bytes wide, while a bool is normally one
    // byte. Passing the bool's own address would let the binding touch memory beyond it, so the
    // value crosses in a full int32_t.
    int32_t crossing = value ? 1 : 0;
    s_Binding(this, &crossing);
    // This runs in both directions. While writing, an untouched 1 turns back into true; while
    // reading, 0 gives false and any other number gives true.
    value = crossing != 0;
}

// char16_t has the width of System.Char, so the binding can work on the caller's variable without
// the detour that bool needs.
void BitStream::Serialize(char16_t& value)
{
    static constinit BindingSlot<BitStream_Serializec::Function> s_Binding{
        "OrvexEngine.BitStream::Serializec(System.Char&)"};
    s_Binding(this, &value);
}

void BitStream::Serialize(int16_t& value)
{
    static constinit BindingSlot<BitStream_Serializes::Function> s_Binding{
        "OrvexEngine.BitStream::Serializes(System.Int16&)"};
    s_Binding(this, &value);
}

void BitStream::Serialize(int32_t& value)
{
    static constinit BindingSlot<BitStream_Serializei::Function> s_Binding{
        "OrvexEngine.BitStream::Serializei(System.Int32&)"};
    s_Binding(this, &value);
}

// maxDelta goes to the binding unchanged and without a range check; callers that leave it out get
// kDefaultMaxDelta from the declaration.
void BitStream::Serialize(float& value, float maxDelta)
{
    static constinit BindingSlot<BitStream_Serializef::Function> s_Binding{
        "OrvexEngine.BitStream::Serializef(System.Single&,System.Single)"};
    s_Binding(this, &value, maxDelta);
}

void BitStream::Serialize(Quaternion& value, float maxDelta)
{
    // The INTERNAL_CALL names list the stream as an explicit first parameter, where names such as
    // Serializef leave it implied. The C++ call is the same in both cases: this comes first.
    static constinit BindingSlot<BitStream_INTERNAL_CALL_Serializeq::Function> s_Binding{
        "OrvexEngine.BitStream::INTERNAL_CALL_Serializeq(OrvexEngine.BitStream,OrvexEngine.Quaternion&,System.Single)"};
    s_Binding(this, &value, maxDelta);
}

void BitStream::Serialize(Vector3& value, float maxDelta)
{
    static constinit BindingSlot<BitStream_INTERNAL_CALL_Serializev::Function> s_Binding{
        "OrvexEngine.BitStream::INTERNAL_CALL_Serializev(OrvexEngine.BitStream,OrvexEngine.Vector3&,System.Single)"};
    s_Binding(this, &value, maxDelta);
}

void BitStream::Serialize(NetworkPlayer& value)
{
    // The index is an int32_t, so this picks the int32_t overload, and a player travels exactly as
    // a plain integer would. Reading replaces the index in place, with no check that such a player
    // exists.
    Serialize(value.index);
}

void BitStream::Serialize(NetworkViewID& value)
{
    static constinit BindingSlot<BitStream_INTERNAL_CALL_Serializen::Function> s_Binding{
        "OrvexEngine.BitStream::INTERNAL_CALL_Serializen(OrvexEngine.BitStream,OrvexEngine.NetworkViewID&)"};
    // The record's own address is passed, so reading can replace all three fields in one call.
    s_Binding(this, &value);
}

void BitStream::Serialize(Ref<String>& value)
{
    static constinit BindingSlot<BitStream_Serialize::Function> s_Binding{
        "OrvexEngine.BitStream::Serialize(System.String&)"};
    // The binding works on a raw string pointer, not on a Ref, and may replace that pointer while
    // reading.
    String* crossing = value.Get();
    s_Binding(this, &crossing);
    // Without this step a string that was read would stay in the local pointer and the caller
    // would keep the old one.
    value = Ref<String>(crossing);
}

// Both Connect forms end in Internal_ConnectToGuid and return its result code unchanged.
int32_t Network::Connect(Ref<String> guid)
{
    return Internal_ConnectToGuid(guid, String::FromUtf8(""));
}

int32_t Network::Connect(Ref<String> guid, Ref<String> password)
{
    return Internal_ConnectToGuid(guid, password);
}

int32_t Network::Internal_ConnectToGuid(Ref<String> guid, Ref<String> password)
{
    static constinit BindingSlot<Network_Internal_ConnectToGuid::Function> s_Binding{
        "OrvexEngine.Network::Internal_ConnectToGuid(System.String,System.String)"};
    // The raw pointers are taken without a null check, so a null guid or password reaches the
    // binding as null.
    return s_Binding(guid.Get(), password.Get());
}

// The timeout is forwarded as given; no unit or range is enforced here.
void Network::Disconnect(int32_t timeout)
{
    static constinit BindingSlot<Network_Disconnect::Function> s_Binding{
        "OrvexEngine.Network::Disconnect(System.Int32)"};
    s_Binding(timeout);
}

NetworkPlayer Network::get_player()
{
    static constinit BindingSlot<Network_Internal_GetPlayer::Function> s_Binding{
        "OrvexEngine.Network::Internal_GetPlayer()"};
    // The binding gives a bare index, which is wrapped into a record. No address or port is
    // fetched until an accessor of that record is called.
    return NetworkPlayer{s_Binding()};
}

// Describes the class to the runtime under its managed name. The list holds Disconnect and the
// player getter; the Connect overloads are not in it. The template argument ties each entry to a
// C++ member, while the quoted name is separate text that a rename has to update by hand.
void ZemblaDescribe(zembla::ClassBuilder<Network>& c)
{
    c.Name("OrvexEngine", "Network")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    constexpr uint32_t kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    c.Method<&Network::Disconnect>("Disconnect", kStatic);
    // The special-name flag is the metadata mark for property accessors, which is why Disconnect
    // goes without it.
    c.Method<&Network::get_player>("get_player", kStatic | zembla::kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(Network);

// The fields are described as private, and the public accessors listed after them are the
// described way in. Not every field has one: m_Port and m_Comment, for example, appear as fields
// only.
void ZemblaDescribe(zembla::ClassBuilder<HostData>& c)
{
    c.Name("OrvexEngine", "HostData")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    ZEMBLA_FIELD(c, HostData, m_Nat, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, HostData, m_GameType, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, HostData, m_GameName, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, HostData, m_ConnectedPlayers, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, HostData, m_PlayerLimit, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, HostData, m_IP, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, HostData, m_Port, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, HostData, m_PasswordProtected, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, HostData, m_Comment, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, HostData, m_GUID, zembla::kFieldAttrPrivate);
    // Unlike kStatic above, this carries no static flag, because the accessors work on a HostData
    // instance.
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&HostData::get_useNat>("get_useNat", kAccessor);
    c.Method<&HostData::set_useNat>("set_useNat", kAccessor);
    c.Method<&HostData::get_gameName>("get_gameName", kAccessor);
    c.Method<&HostData::get_passwordProtected>("get_passwordProtected", kAccessor);
    c.Method<&HostData::set_passwordProtected>("set_passwordProtected", kAccessor);
    c.Method<&HostData::get_guid>("get_guid", kAccessor);
}
ZEMBLA_REGISTER(HostData);
} // namespace OrvexEngine
