#pragma once

// The C++ signatures of the legacy network bindings, shared by the managed
// members' slots and the native registrars.

#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Math/Quaternion.h"
#include "managed/OrvexEngine/Network/NetworkTypes.h"

namespace OrvexEngine
{
ORVEX_NATIVE_BINDING(NetworkPlayer_Internal_GetIPAddress, zembla::String* (*)(int32_t));
ORVEX_NATIVE_BINDING(NetworkPlayer_Internal_GetPort, int32_t (*)(int32_t));
ORVEX_NATIVE_BINDING(NetworkPlayer_Internal_GetExternalIP, zembla::String* (*)());
ORVEX_NATIVE_BINDING(NetworkPlayer_Internal_GetExternalPort, int32_t (*)());
ORVEX_NATIVE_BINDING(NetworkPlayer_Internal_GetLocalIP, zembla::String* (*)());
ORVEX_NATIVE_BINDING(NetworkPlayer_Internal_GetLocalPort, int32_t (*)());
ORVEX_NATIVE_BINDING(NetworkPlayer_Internal_GetPlayerIndex, int32_t (*)());
ORVEX_NATIVE_BINDING(NetworkPlayer_Internal_GetGUID, zembla::String* (*)(int32_t));
ORVEX_NATIVE_BINDING(NetworkPlayer_Internal_GetLocalGUID, zembla::String* (*)());
ORVEX_NATIVE_BINDING(NetworkViewID_INTERNAL_get_unassigned, void (*)(NetworkViewID*));
ORVEX_NATIVE_BINDING(NetworkViewID_INTERNAL_CALL_Internal_IsMine, bool (*)(NetworkViewID*));
ORVEX_NATIVE_BINDING(NetworkViewID_INTERNAL_CALL_Internal_GetOwner, void (*)(NetworkViewID*, NetworkPlayer*));
ORVEX_NATIVE_BINDING(NetworkViewID_INTERNAL_CALL_Internal_GetString, zembla::String* (*)(NetworkViewID*));
ORVEX_NATIVE_BINDING(NetworkViewID_INTERNAL_CALL_Internal_Compare, bool (*)(NetworkViewID*, NetworkViewID*));
ORVEX_NATIVE_BINDING(NetworkView_INTERNAL_CALL_Find, NetworkView* (*)(NetworkViewID*));
ORVEX_NATIVE_BINDING(Network_Internal_ConnectToGuid, int32_t (*)(zembla::String*, zembla::String*));
ORVEX_NATIVE_BINDING(Network_Disconnect, void (*)(int32_t));
ORVEX_NATIVE_BINDING(Network_Internal_GetPlayer, int32_t (*)());
ORVEX_NATIVE_BINDING(NetworkMessageInfo_NullNetworkView, NetworkView* (*)());
ORVEX_NATIVE_BINDING(BitStream_Serializeb, void (*)(BitStream*, int32_t*));
ORVEX_NATIVE_BINDING(BitStream_Serializec, void (*)(BitStream*, char16_t*));
ORVEX_NATIVE_BINDING(BitStream_Serializes, void (*)(BitStream*, int16_t*));
ORVEX_NATIVE_BINDING(BitStream_Serializei, void (*)(BitStream*, int32_t*));
ORVEX_NATIVE_BINDING(BitStream_Serializef, void (*)(BitStream*, float*, float));
ORVEX_NATIVE_BINDING(BitStream_INTERNAL_CALL_Serializeq, void (*)(BitStream*, Quaternion*, float));
ORVEX_NATIVE_BINDING(BitStream_INTERNAL_CALL_Serializev, void (*)(BitStream*, Vector3*, float));
ORVEX_NATIVE_BINDING(BitStream_INTERNAL_CALL_Serializen, void (*)(BitStream*, NetworkViewID*));
ORVEX_NATIVE_BINDING(BitStream_Serialize, void (*)(BitStream*, zembla::String**));
ORVEX_NATIVE_BINDING(BitStream_get_isReading, bool (*)(BitStream*));
ORVEX_NATIVE_BINDING(BitStream_get_isWriting, bool (*)(BitStream*));
} // namespace OrvexEngine
