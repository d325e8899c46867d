#pragma once

// What the network fuzz targets share: the object model with a fixed clock,
// the delayed calls of a frame, and the log and console quiet (errors are what malformed input is meant to
// give), network managers made and fed packets by hand. Main thread only.

#include <cstddef>
#include <cstdint>

#include "Platform/NetKit/Peer.h"

class NetworkManager;

namespace network_fuzz
{
// Once per process, before any input.
void StartWorld();
// A registered network manager of its own, not yet the current one.
NetworkManager* NewManager();
// Runs the delayed calls the frame's scripts would leave: a remote destroy
// takes its object then.
void EndFrame();
// Destroys the game object of the ID unless something destroyed it already.
void DestroyIfAlive(int32_t gameObjectInstanceID);
// The bytes as one packet from the address (GUID 42) through the manager's
// own receive path.
void Handle(NetworkManager& manager, const uint8_t* data, size_t size, const netkit::SystemAddress& from);
} // namespace network_fuzz
