#pragma once

// The value records and handles of the legacy multiplayer layer that its
// bindings pass: NetworkPlayer, NetworkViewID, NetworkMessageInfo, the
// BitStream handle of a native state packer, the RPC attribute and the
// NetworkView component.
// Their layouts are binding contracts; their script members come with the
// networking API.

#include "Platform/Zembla/Object.h"
#include "Platform/Zembla/corlib/CoreClasses.h"
#include "managed/OrvexEngine/Object.h"

#include <cstddef>
#include <cstdint>

namespace OrvexEngine
{
struct NetworkPlayer
{
    ZEMBLA_VALUE_TYPE(NetworkPlayer)

    int32_t index; // -1: the unassigned player
};

struct NetworkViewID
{
    ZEMBLA_VALUE_TYPE(NetworkViewID)

    int32_t a; // level prefix
    int32_t b; // ID
    int32_t c; // type: 1 scene ID, 0 allocated ID
};

struct NetworkMessageInfo
{
    ZEMBLA_VALUE_TYPE(NetworkMessageInfo)

    double m_TimeStamp;
    NetworkPlayer m_Sender;
    NetworkViewID m_ViewID;
};

class BitStream : public zembla::Object
{
    ZEMBLA_CLASS(BitStream, zembla::Object)
public:
    // The native state packer, null outside a serialization callback.
    void* m_Ptr;
};

// Marks a script method as callable from other peers.
class RPC : public zembla::Attribute
{
    ZEMBLA_CLASS(RPC, zembla::Attribute)
};

class NetworkView : public Object
{
    ZEMBLA_CLASS(NetworkView, Object)
};

static_assert(sizeof(NetworkPlayer) == 4);
static_assert(sizeof(NetworkViewID) == 12 && offsetof(NetworkViewID, c) == 8);
static_assert(offsetof(NetworkMessageInfo, m_Sender) == 8 && offsetof(NetworkMessageInfo, m_ViewID) == 12);
static_assert(offsetof(BitStream, m_Ptr) == zembla::kObjectHeaderSize, "the native-handle field comes first");
} // namespace OrvexEngine
