#pragma once

// Remote calls on scripts: methods that carry the engine's "RPC" attribute
// are registered by name with the manager's peer; an arriving call names a
// network view, and the first script component of the view's game object
// whose method of that name takes the call receives it, its arguments
// decoded from the call's bits by the method's parameter types.
//
// Call header: the view ID (compressed form), 3 mode bits (the low two the
// audience, 3 meaning one player; bit 2 buffered), for audience 3 a target
// flag and, when it is 1, the target player index (int32, network order).
//
// Threading: main thread.

#include <cstdint>

#include "Platform/NetKit/Peer.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Network/NetworkViewID.h"

namespace netkit
{
class BitStream;
}
class MonoBehaviour;
class NetworkManager;
class NetworkView;

// The scripting layer's hook for RPC methods: registers the name with the
// loaded manager and with every manager made later.
void RegisterRPCName(const char* name, bool flag);
// Registers every name seen so far with the manager (its constructor calls it).
void RegisterKnownRPCNames(NetworkManager& manager);

// The handler of every script call; the user data is the manager.
void ReceiveRPC(netkit::RPCParameters* parameters, void* manager);

// Finds the method on the scripts of the view's game object and invokes it;
// the stream stands at the first argument.
void InvokeRPCOnScripts(NetworkManager& manager, NetworkView& view, const char* name,
                        netkit::BitStream& stream, const netkit::SystemAddress& sender, uint64_t timestamp);

enum RPCMethodSearch : int32_t
{
    kRPCMethodFound = 0,
    kRPCMethodNotHere = 1,
    kRPCMethodFailed = 2,
};
// The script's method of that name (any parameter count, base classes
// included); a failure is logged with the instance ID given.
RPCMethodSearch FindRPCMethod(MonoBehaviour& script, const char* name, ScriptingMethodPtr& method,
                              int32_t logInstanceID);

// Decodes the arguments from the stream and invokes the method; true when it
// ran without throwing. A returned enumerator starts as a coroutine.
bool InvokeRPCMethod(NetworkManager& manager, MonoBehaviour& script, ScriptingMethodPtr method,
                     netkit::BitStream& stream, const netkit::SystemAddress& sender,
                     const NetworkViewID& viewID, uint64_t timestamp, int32_t logInstanceID);
