#pragma once

// What the network fuzz targets' seed writers share: the seed folder, a seed
// file of a selector byte and a body, and the loop's messages they both
// write (a remote procedure call, a state update of a view with ten synchronised floats, its
// timestamped form, a relayed message).

#include <cstdint>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/SystemAddress.h"
#include "Runtime/Network/NetworkViewID.h"

namespace network_fuzz
{
// The folder of the program's arguments, made; false (with the usage printed)
// without one.
bool OpenSeedFolder(int argc, char** argv);
// The next seed file: the selector byte, then the body's bytes.
bool WriteSeed(uint8_t selector, const netkit::BitStream& body);

// A remote procedure call of the name, timestamped, with the arguments.
netkit::BitStream Call(const char* name, const netkit::BitStream& arguments);
// A server's player initialisation: protocol 1, server player 0, player 4,
// one batch of 50 IDs (batch 8).
netkit::BitStream PlayerInit();
netkit::BitStream StateUpdate(uint8_t messageID, const NetworkViewID& view);
netkit::BitStream Timestamped(const netkit::BitStream& message);
netkit::BitStream Relayed(const netkit::SystemAddress& client, const netkit::BitStream& inner);
} // namespace network_fuzz
