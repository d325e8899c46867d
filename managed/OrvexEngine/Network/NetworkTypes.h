#pragma once

// The value records and handles of the legacy multiplayer layer that its
// bindings pass: NetworkPlayer, NetworkViewID, NetworkMessageInfo, the
// BitStream handle of a native state packer, the RPC attribute and the
// NetworkView component.
// Their layouts are binding contracts; the script members are defined in
// managed/OrvexEngine/Network/NetworkScriptApi.cpp.

#include "Platform/Zembla/Object.h"
#include "Platform/Zembla/FieldOffset.h"
#include "Platform/Zembla/corlib/CoreClasses.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Math/Quaternion.h"
#include "managed/OrvexEngine/Math/Vector.h"
#include "managed/OrvexEngine/Object.h"

#include <cstddef>
#include <cstdint>

namespace OrvexEngine
{
struct NetworkPlayer
{
    ZEMBLA_VALUE_TYPE(NetworkPlayer)

    int32_t index; // -1: the unassigned player

    // Logs that players cannot be built from an address and makes player 0.
    static NetworkPlayer Create(zembla::Ref<zembla::String> ip, int32_t port);
    static NetworkPlayer get_unassigned() { return NetworkPlayer{-1}; }
    // The local forms for this device's player, else the forms by index.
    zembla::Ref<zembla::String> get_ipAddress() const;
    int32_t get_port() const;
    zembla::Ref<zembla::String> get_guid() const;
    static zembla::Ref<zembla::String> get_externalIP();
    static int32_t get_externalPort();
    static bool op_Equality(NetworkPlayer a, NetworkPlayer b) { return a.index == b.index; }
    static bool op_Inequality(NetworkPlayer a, NetworkPlayer b) { return a.index != b.index; }
    bool Equals(zembla::Ref<zembla::Object> other) const;
    int32_t GetHashCode() const { return index; }
    zembla::Ref<zembla::String> ToString() const;

    static zembla::Ref<zembla::String> Internal_GetIPAddress(int32_t index);
    static int32_t Internal_GetPort(int32_t index);
    static zembla::Ref<zembla::String> Internal_GetExternalIP();
    static int32_t Internal_GetExternalPort();
    static zembla::Ref<zembla::String> Internal_GetLocalIP();
    static int32_t Internal_GetLocalPort();
    static int32_t Internal_GetPlayerIndex();
    static zembla::Ref<zembla::String> Internal_GetGUID(int32_t index);
    static zembla::Ref<zembla::String> Internal_GetLocalGUID();
};

class NetworkView;

struct NetworkViewID
{
    ZEMBLA_VALUE_TYPE(NetworkViewID)

    int32_t a; // level prefix
    int32_t b; // ID
    int32_t c; // type: 1 scene ID, 0 allocated ID

    // The all-zero identifier, as the core gives it.
    static NetworkViewID get_unassigned();
    // Whether this device allocated the identifier.
    bool get_isMine() const;
    NetworkPlayer get_owner() const;
    zembla::Ref<zembla::String> ToString() const;
    // The core's comparison.
    static bool op_Equality(NetworkViewID a, NetworkViewID b);
    static bool op_Inequality(NetworkViewID a, NetworkViewID b) { return !op_Equality(a, b); }
    bool Equals(zembla::Ref<zembla::Object> other) const;
    int32_t GetHashCode() const { return a ^ b ^ c; }
};

struct NetworkMessageInfo
{
    ZEMBLA_VALUE_TYPE(NetworkMessageInfo)

    double m_TimeStamp;
    NetworkPlayer m_Sender;
    NetworkViewID m_ViewID;

    double get_timestamp() const { return m_TimeStamp; }
    NetworkPlayer get_sender() const { return m_Sender; }
    // The view that sent the message; an unassigned identifier logs an error
    // and gives null.
    zembla::Ref<NetworkView> get_networkView() const;
    static zembla::Ref<NetworkView> NullNetworkView();
};

class BitStream : public zembla::Object
{
    ZEMBLA_CLASS(BitStream, zembla::Object)
public:
    // The native state packer, null outside a serialization callback.
    void* m_Ptr;

    // The float precision used when a script gives none.
    static constexpr float kDefaultMaxDelta = 0.00001f;

    // While reading each member replaces the value with the one read; while
    // writing it writes the value. A stream without packer raises
    // NullReferenceException "CHECK_PTR".
    bool get_isReading();
    bool get_isWriting();
    void Serialize(bool& value);
    void Serialize(char16_t& value);
    void Serialize(int16_t& value);
    void Serialize(int32_t& value);
    void Serialize(float& value, float maxDelta = kDefaultMaxDelta);
    void Serialize(Quaternion& value, float maxDelta = kDefaultMaxDelta);
    void Serialize(Vector3& value, float maxDelta = kDefaultMaxDelta);
    void Serialize(NetworkPlayer& value);
    void Serialize(NetworkViewID& value);
    void Serialize(zembla::Ref<zembla::String>& value);
};

// Marks a script method as callable from other peers.
class RPC : public zembla::Attribute
{
    ZEMBLA_CLASS(RPC, zembla::Attribute)
};

class NetworkView : public Object
{
    ZEMBLA_CLASS(NetworkView, Object)
public:
    // The view with that identifier, or null.
    static zembla::Ref<NetworkView> Find(NetworkViewID viewID);
};

static_assert(sizeof(NetworkPlayer) == 4);
static_assert(sizeof(NetworkViewID) == 12 && offsetof(NetworkViewID, c) == 8);
static_assert(offsetof(NetworkMessageInfo, m_Sender) == 8 && offsetof(NetworkMessageInfo, m_ViewID) == 12);
static_assert(ZEMBLA_FIELD_OFFSET(BitStream, m_Ptr) == zembla::kObjectHeaderSize,
              "the native-handle field comes first");
} // namespace OrvexEngine
