// Native side of the legacy network bindings of the scripting API. Queries
// and connections go to the network manager; while none is installed they
// answer the unassigned forms (empty address, port 0, GUID "0", no player,
// no view). The BitStream handle forwards to its native state packer.

#include <bit>
#include <cstdlib>
#include <string>

#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/MonoScriptCache.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "managed/OrvexEngine/Network/NetworkBindingSignatures.h"

namespace OrvexEngine
{
namespace
{
// The index that GetPlayerIndex and GetOwner answer while no network manager is installed.
constexpr int32_t kNoPlayer = -1;
// What a connect answers when there is no network manager to connect with.
constexpr int32_t kConnectionRefused = -3;
// Class number that NullNetworkView passes to the Mono manager to look up the network view's
// scripting class.
constexpr int kNetworkViewClassID = 148;

// Makes a script string from the text's length instead of its terminator, so a zero character
// inside the text does not cut it short here.
zembla::String* NewString(const std::string& text)
{
    return ScriptingStringNewWithLength(text.data(), text.size());
}

::NetworkViewID ToNative(const NetworkViewID& viewID)
{
    // The script-side and native IDs are separate types with the same bits. bit_cast refuses to
    // compile when their sizes differ, but fields swapped between two equal-sized layouts would
    // still compile and silently give wrong IDs, so change both structs together.
    return std::bit_cast<::NetworkViewID>(viewID);
}

// Entry point of the stream bindings to the native packer. The handle holds an untyped pointer, so
// this cast is right only as long as m_Ptr is set from a StatePacker, as
// SerializeNetworkViewScript does.
StatePacker& PackerOrRaise(BitStream* self)
{
    // Covers both a null handle and one whose packer was cleared after its script call ended. The
    // dereference below relies on the raise not coming back.
    if (self == nullptr || self->m_Ptr == nullptr)
        RaiseNullReferenceExceptionFormat("CHECK_PTR");
    return *static_cast<StatePacker*>(self->m_Ptr);
}

zembla::String* NetworkPlayer_CUSTOM_Internal_GetIPAddress(int32_t index)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return NewString(manager != nullptr ? manager->GetIPAddress(index) : std::string());
}

int32_t NetworkPlayer_CUSTOM_Internal_GetPort(int32_t index)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetPort(index) : 0;
}

zembla::String* NetworkPlayer_CUSTOM_Internal_GetExternalIP()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return NewString(manager != nullptr ? manager->GetExternalIP() : std::string());
}

int32_t NetworkPlayer_CUSTOM_Internal_GetExternalPort()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetExternalPort() : 0;
}

zembla::String* NetworkPlayer_CUSTOM_Internal_GetLocalIP()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return NewString(manager != nullptr ? manager->GetLocalIP() : std::string("0.0.0.0"));
}

int32_t NetworkPlayer_CUSTOM_Internal_GetLocalPort()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetLocalPort() : 0;
}

// Registered under two script names, NetworkPlayer's Internal_GetPlayerIndex and Network's
// Internal_GetPlayer, so a change here reaches both.
int32_t NetworkPlayer_CUSTOM_Internal_GetPlayerIndex()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetPlayerID() : kNoPlayer;
}

zembla::String* NetworkPlayer_CUSTOM_Internal_GetGUID(int32_t index)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return NewString(manager != nullptr ? manager->GetGUID(index) : std::string("0"));
}

zembla::String* NetworkPlayer_CUSTOM_Internal_GetLocalGUID()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return NewString(manager != nullptr ? manager->GetLocalGUID() : std::string("0"));
}

// The struct result goes out through a pointer that the caller supplies. The unassigned ID is the
// one with its three fields zero.
void NetworkViewID_CUSTOM_INTERNAL_get_unassigned(NetworkViewID* result)
{
    *result = NetworkViewID{0, 0, 0};
}

bool NetworkViewID_CUSTOM_Internal_IsMine(NetworkViewID* viewID)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    // The null test comes first, so without a manager no view counts as the caller's own.
    return manager != nullptr && manager->IsViewMine(ToNative(*viewID));
}

void NetworkViewID_CUSTOM_Internal_GetOwner(NetworkViewID* viewID, NetworkPlayer* result)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    // Writes the index straight into the caller's struct, so the result is set on both paths, with
    // or without a manager.
    result->index = manager != nullptr ? manager->GetViewOwner(ToNative(*viewID)) : kNoPlayer;
}

zembla::String* NetworkViewID_CUSTOM_Internal_GetString(NetworkViewID* viewID)
{
    // Needs no network manager: the text is made from the ID's own bits, so it also works before
    // networking is set up.
    return NewString(ToNative(*viewID).ToString());
}

bool NetworkViewID_CUSTOM_Internal_Compare(NetworkViewID* lhs, NetworkViewID* rhs)
{
    // Converts both sides so that the native type's own equality decides, and script and engine
    // agree on when two IDs are the same.
    return ToNative(*lhs) == ToNative(*rhs);
}

NetworkView* NetworkView_CUSTOM_Find(NetworkViewID* viewID)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    ::Object* view = manager != nullptr ? manager->ViewIDLookup(ToNative(*viewID)) : nullptr;
    // With no manager the view is null, and that null takes the same route through the wrapper
    // conversion as a found view.
    return static_cast<NetworkView*>(ToManagedObject(ScriptingWrapperFor(view)));
}

int32_t Network_CUSTOM_Internal_ConnectToGuid(zembla::String* guidText, zembla::String* password)
{
    netkit::PeerGUID guid;
    const EngineString text = ScriptingStringToCpp(guidText);
    // The GUID travels as decimal text. strtoull stops at the first character that is no digit, so
    // "12ab" gives 12, text without leading digits gives 0, and a number too large for 64 bits
    // gives the largest one. None of these is reported to the script.
    guid.value = std::strtoull(text.c_str(), nullptr, 10);
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return kConnectionRefused;
    // The converted password is a temporary that lives until this full expression ends, which is
    // long enough for the call but not for a pointer kept afterwards.
    return manager->ConnectToGUID(guid, 0, ScriptingStringToCpp(password).c_str());
}

void Network_CUSTOM_Disconnect(int32_t timeoutMs)
{
    // Without a manager there is nothing to disconnect, and the call returns without a log or an
    // exception.
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->Disconnect(timeoutMs, true);
}

NetworkView* NetworkMessageInfo_CUSTOM_NullNetworkView()
{
    if (MonoManager* manager = GetMonoManagerPtr())
        manager->ClassIDToScriptingClass(kNetworkViewClassID);
    return nullptr;
}

void BitStream_CUSTOM_Serializeb(BitStream* self, int32_t* value)
{
    StatePacker& packer = PackerOrRaise(self);
    // The flag crosses the script boundary as a 32-bit integer, and a nonzero value means true. It
    // is written back in normalized form in both directions, so a caller that passes 5 finds 1
    // afterwards, even when the stream is writing.
    bool flag = *value != 0;
    packer.Serialize(flag);
    *value = flag ? 1 : 0;
}

void BitStream_CUSTOM_Serializec(BitStream* self, char16_t* value)
{
    StatePacker& packer = PackerOrRaise(self);
    // Just the low byte of the 16-bit character goes through the stream. The high byte stays what
    // the caller had: with 0x1234 in the variable and 0xAB received, the result is 0x12AB. The
    // cast to uint8_t on the way back matters where char is signed, since 0xAB would otherwise
    // widen to 0xFFAB and overwrite the high byte.
    char byte = static_cast<char>(*value & 0xFF);
    packer.Serialize(byte);
    *value = static_cast<char16_t>((*value & 0xFF00) | static_cast<uint8_t>(byte));
}

void BitStream_CUSTOM_Serializes(BitStream* self, int16_t* value)
{
    // Passes the caller's variable itself, so a value that the packer reads lands there directly.
    // The argument's 16-bit type selects the Serialize overload.
    PackerOrRaise(self).Serialize(*value);
}

void BitStream_CUSTOM_Serializei(BitStream* self, int32_t* value)
{
    PackerOrRaise(self).Serialize(*value);
}

void BitStream_CUSTOM_Serializef(BitStream* self, float* value, float maxDelta)
{
    // maxDelta is handed to the packer unchanged; no range check happens on this side.
    PackerOrRaise(self).Serialize(*value, maxDelta);
}

void BitStream_CUSTOM_Serializeq(BitStream* self, Quaternion* value, float maxDelta)
{
    StatePacker& packer = PackerOrRaise(self);
    // The packer works on the native quaternion type, so the value goes into a local and is copied
    // back afterwards. The copy back runs in both directions, so after a write the caller gets
    // whatever the packer left in the local.
    Quaternionf rotation(value->x, value->y, value->z, value->w);
    packer.Serialize(rotation, maxDelta);
    *value = Quaternion{rotation.x, rotation.y, rotation.z, rotation.w};
}

void BitStream_CUSTOM_Serializev(BitStream* self, Vector3* value, float maxDelta)
{
    StatePacker& packer = PackerOrRaise(self);
    // Same route as the quaternion: into a native local, through the packer, and back in both
    // directions.
    Vector3f vector(value->x, value->y, value->z);
    packer.Serialize(vector, maxDelta);
    *value = Vector3{vector.x, vector.y, vector.z};
}

void BitStream_CUSTOM_Serializen(BitStream* self, NetworkViewID* value)
{
    StatePacker& packer = PackerOrRaise(self);
    ::NetworkViewID viewID = ToNative(*value);
    // The native ID is converted back after the call, so an ID read from the stream reaches the
    // script with its bits unchanged.
    packer.Serialize(viewID);
    *value = std::bit_cast<NetworkViewID>(viewID);
}

// Strings depend on the direction, unlike the other types. When writing, the script string is the
// source and stays untouched; when reading, the caller's reference is replaced by a new string and
// its old content is not looked at.
void BitStream_CUSTOM_Serialize(BitStream* self, zembla::String** value)
{
    StatePacker& packer = PackerOrRaise(self);
    std::string text;
    // The copy goes through c_str, so the text sent ends at its first zero character. When
    // reading, the text starts empty and the packer fills it.
    if (packer.IsWriting())
        text = ScriptingStringToCpp(*value).c_str();
    packer.Serialize(text);
    if (packer.IsReading())
        *value = NewString(text);
}

bool BitStream_CUSTOM_get_isReading(BitStream* self)
{
    // On a dead handle this raises instead of answering false, so a script cannot take an expired
    // stream for one that is writing.
    return PackerOrRaise(self).IsReading();
}

bool BitStream_CUSTOM_get_isWriting(BitStream* self)
{
    return PackerOrRaise(self).IsWriting();
}
// A network view's script state: the script's "OnSerializeNetworkView"
// gets a stream handle over the packer for the length of the call (a handle
// it keeps raises "CHECK_PTR" afterwards) and the message information.
bool SerializeNetworkViewScript(::Component& script, StatePacker& packer, const ::NetworkMessageInfo& info)
{
    // An unchecked downcast: the caller must pass a component that really is a MonoBehaviour.
    auto& behaviour = static_cast<::MonoBehaviour&>(script);
    ScriptingObjectPtr instance = behaviour.GetInstance();
    ScriptingMethodPtr method = behaviour.GetMethod(kSerializeNetView);
    // False tells the caller that no script ran and that the packer was not touched, either
    // because the script instance is missing or because it has no such method.
    if (instance == nullptr || method == nullptr)
        return false;
    zembla::Ref<BitStream> handle = zembla::New<BitStream>();
    // The handle borrows the packer without owning it. The Ref keeps the handle itself referenced
    // until this function returns, which the clearing of m_Ptr below needs.
    handle->m_Ptr = &packer;
    NetworkMessageInfo managedInfo{};
    managedInfo.m_TimeStamp = info.timestamp;
    managedInfo.m_Sender.index = info.sender;
    managedInfo.m_ViewID = std::bit_cast<NetworkViewID>(info.viewID);
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.contextInstanceID = behaviour.GetInstanceID();
    // The arguments must be added in the order of the script method's parameters: the stream
    // first, then the message information.
    invocation.AddObject(reinterpret_cast<ScriptingObjectPtr>(handle.Get()));
    // Passes the address of a local, which therefore has to stay in scope until Invoke has
    // returned.
    invocation.AddStruct(&managedInfo);
    ScriptingExceptionPtr exception = nullptr;
    // A script exception is received in the local above instead of leaving this function, so the
    // handle is still cleared and the result is still true: it says that the method was called,
    // not that it succeeded.
    invocation.Invoke(&exception);
    // Must follow Invoke on every path that reached it. The packer belongs to the caller, and a
    // handle kept by the script would otherwise still point at it after the caller is done.
    handle->m_Ptr = nullptr;
    return true;
}
} // namespace

void RegisterNetworkBindings()
{
    ::NetworkView::SetScriptSerializer(&SerializeNetworkViewScript);
    // Each registration ties a script name of the form Class::Method to its native function. The
    // names with INTERNAL_CALL_ belong to functions that take structs by pointer, and the native
    // names leave that prefix out. The text must match the script side's declaration exactly.
    RegisterNativeBinding<NetworkPlayer_Internal_GetIPAddress>(
        "OrvexEngine.NetworkPlayer::Internal_GetIPAddress", &NetworkPlayer_CUSTOM_Internal_GetIPAddress);
    RegisterNativeBinding<NetworkPlayer_Internal_GetPort>("OrvexEngine.NetworkPlayer::Internal_GetPort",
                                                          &NetworkPlayer_CUSTOM_Internal_GetPort);
    RegisterNativeBinding<NetworkPlayer_Internal_GetExternalIP>(
        "OrvexEngine.NetworkPlayer::Internal_GetExternalIP", &NetworkPlayer_CUSTOM_Internal_GetExternalIP);
    RegisterNativeBinding<NetworkPlayer_Internal_GetExternalPort>(
        "OrvexEngine.NetworkPlayer::Internal_GetExternalPort",
        &NetworkPlayer_CUSTOM_Internal_GetExternalPort);
    RegisterNativeBinding<NetworkPlayer_Internal_GetLocalIP>("OrvexEngine.NetworkPlayer::Internal_GetLocalIP",
                                                             &NetworkPlayer_CUSTOM_Internal_GetLocalIP);
    RegisterNativeBinding<NetworkPlayer_Internal_GetLocalPort>(
        "OrvexEngine.NetworkPlayer::Internal_GetLocalPort", &NetworkPlayer_CUSTOM_Internal_GetLocalPort);
    RegisterNativeBinding<NetworkPlayer_Internal_GetPlayerIndex>(
        "OrvexEngine.NetworkPlayer::Internal_GetPlayerIndex", &NetworkPlayer_CUSTOM_Internal_GetPlayerIndex);
    RegisterNativeBinding<NetworkPlayer_Internal_GetGUID>("OrvexEngine.NetworkPlayer::Internal_GetGUID",
                                                          &NetworkPlayer_CUSTOM_Internal_GetGUID);
    RegisterNativeBinding<NetworkPlayer_Internal_GetLocalGUID>(
        "OrvexEngine.NetworkPlayer::Internal_GetLocalGUID", &NetworkPlayer_CUSTOM_Internal_GetLocalGUID);
    RegisterNativeBinding<NetworkViewID_INTERNAL_get_unassigned>(
        "OrvexEngine.NetworkViewID::INTERNAL_get_unassigned", &NetworkViewID_CUSTOM_INTERNAL_get_unassigned);
    RegisterNativeBinding<NetworkViewID_INTERNAL_CALL_Internal_IsMine>(
        "OrvexEngine.NetworkViewID::INTERNAL_CALL_Internal_IsMine", &NetworkViewID_CUSTOM_Internal_IsMine);
    RegisterNativeBinding<NetworkViewID_INTERNAL_CALL_Internal_GetOwner>(
        "OrvexEngine.NetworkViewID::INTERNAL_CALL_Internal_GetOwner",
        &NetworkViewID_CUSTOM_Internal_GetOwner);
    RegisterNativeBinding<NetworkViewID_INTERNAL_CALL_Internal_GetString>(
        "OrvexEngine.NetworkViewID::INTERNAL_CALL_Internal_GetString",
        &NetworkViewID_CUSTOM_Internal_GetString);
    RegisterNativeBinding<NetworkViewID_INTERNAL_CALL_Internal_Compare>(
        "OrvexEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare", &NetworkViewID_CUSTOM_Internal_Compare);
    RegisterNativeBinding<NetworkView_INTERNAL_CALL_Find>("OrvexEngine.NetworkView::INTERNAL_CALL_Find",
                                                          &NetworkView_CUSTOM_Find);
    RegisterNativeBinding<Network_Internal_ConnectToGuid>("OrvexEngine.Network::Internal_ConnectToGuid",
                                                          &Network_CUSTOM_Internal_ConnectToGuid);
    RegisterNativeBinding<Network_Disconnect>("OrvexEngine.Network::Disconnect", &Network_CUSTOM_Disconnect);
    RegisterNativeBinding<Network_Internal_GetPlayer>("OrvexEngine.Network::Internal_GetPlayer",
                                                      &NetworkPlayer_CUSTOM_Internal_GetPlayerIndex);
    RegisterNativeBinding<NetworkMessageInfo_NullNetworkView>(
        "OrvexEngine.NetworkMessageInfo::NullNetworkView", &NetworkMessageInfo_CUSTOM_NullNetworkView);
    // The stream's overloads are told apart by a suffix on the name: b, c, s, i, f, q, v and n.
    // The plain Serialize is the one for strings.
    RegisterNativeBinding<BitStream_Serializeb>("OrvexEngine.BitStream::Serializeb",
                                                &BitStream_CUSTOM_Serializeb);
    RegisterNativeBinding<BitStream_Serializec>("OrvexEngine.BitStream::Serializec",
                                                &BitStream_CUSTOM_Serializec);
    RegisterNativeBinding<BitStream_Serializes>("OrvexEngine.BitStream::Serializes",
                                                &BitStream_CUSTOM_Serializes);
    RegisterNativeBinding<BitStream_Serializei>("OrvexEngine.BitStream::Serializei",
                                                &BitStream_CUSTOM_Serializei);
    RegisterNativeBinding<BitStream_Serializef>("OrvexEngine.BitStream::Serializef",
                                                &BitStream_CUSTOM_Serializef);
    RegisterNativeBinding<BitStream_INTERNAL_CALL_Serializeq>(
        "OrvexEngine.BitStream::INTERNAL_CALL_Serializeq", &BitStream_CUSTOM_Serializeq);
    RegisterNativeBinding<BitStream_INTERNAL_CALL_Serializev>(
        "OrvexEngine.BitStream::INTERNAL_CALL_Serializev", &BitStream_CUSTOM_Serializev);
    RegisterNativeBinding<BitStream_INTERNAL_CALL_Serializen>(
        "OrvexEngine.BitStream::INTERNAL_CALL_Serializen", &BitStream_CUSTOM_Serializen);
    RegisterNativeBinding<BitStream_Serialize>("OrvexEngine.BitStream::Serialize",
                                               &BitStream_CUSTOM_Serialize);
    RegisterNativeBinding<BitStream_get_isReading>("OrvexEngine.BitStream::get_isReading",
                                                   &BitStream_CUSTOM_get_isReading);
    RegisterNativeBinding<BitStream_get_isWriting>("OrvexEngine.BitStream::get_isWriting",
                                                   &BitStream_CUSTOM_get_isWriting);
}

ORVEX_NATIVE_BINDING_UNIT(NetworkBindings);
} // namespace OrvexEngine
