/*
 * Builds sample network messages field by field and stores them as numbered seed files.
 * OpenSeedFolder has to succeed before WriteSeed, which takes the folder from shared state. The
 * builders return plain streams that can be nested, so a state update can be timestamped and the
 * result relayed.
 */
#include "Runtime/Network/tests/fuzz/NetworkFuzzSeeds.h"

#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/NetKit/MessageIdentifiers.h"

namespace network_fuzz
{
namespace
{
std::filesystem::path gFolder;
// Counts over all selectors, so names stay unique within a run: selector 2 as the sixth seed gives
// seed-2-5. A new run starts at 0 and overwrites files of the same name.
int gWritten = 0;
} // namespace

bool OpenSeedFolder(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return false;
    }
    gFolder = argv[1];
    // Makes missing parent folders too and accepts an existing folder; a failure throws instead of
    // returning false.
    std::filesystem::create_directories(gFolder);
    return true;
}

bool WriteSeed(uint8_t selector, const netkit::BitStream& body)
{
    std::ofstream out(gFolder / ("seed-" + std::to_string(selector) + "-" + std::to_string(gWritten++)),
                      std::ios::binary);
    out.put(static_cast<char>(selector));
    out.write(reinterpret_cast<const char*>(body.GetData().data()),
              static_cast<std::streamsize>(body.GetNumberOfBytesUsed()));
    return static_cast<bool>(out);
}

netkit::BitStream Call(const char* name, const netkit::BitStream& arguments)
{
    netkit::BitStream call;
    call.Write(uint8_t(netkit::kMessageRemoteProcedureCall));
    call.WriteString(name);
    call.Write(true);
    call.Write(uint64_t(1234));
    // The length is in bits, not bytes, so arguments that end within a byte keep their exact size.
    call.Write(static_cast<uint32_t>(arguments.GetNumberOfBitsUsed()));
    call.WriteBits(arguments.GetData().data(), arguments.GetNumberOfBitsUsed(), false);
    return call;
}

netkit::BitStream PlayerInit()
{
    netkit::BitStream init;
    init.Write(uint8_t(129));
    init.Write(uint32_t(1));
    init.Write(int32_t(0));
    init.Write(int32_t(4));
    init.Write(uint32_t(50));
    // One batch, followed by its number; the 50 before it is the size of a batch.
    init.Write(uint32_t(1));
    init.Write(uint32_t(8));
    return init;
}

netkit::BitStream StateUpdate(uint8_t messageID, const NetworkViewID& view)
{
    netkit::BitStream update;
    update.Write(messageID);
    WriteViewID(view, update);
    for (int i = 0; i < 10; ++i)
    {
        // Each float has a set change bit before it, the form a delta StatePacker uses for a
        // changed value.
        update.Write(true);
        update.Write(std::bit_cast<uint32_t>(0.25f * static_cast<float>(i)));
    }
    return update;
}

netkit::BitStream Timestamped(const netkit::BitStream& message)
{
    netkit::BitStream stream;
    stream.Write(uint8_t(netkit::kMessageTimestamp));
    stream.Write(uint64_t(5000));
    // The whole message follows, its own identifier included, after the timestamp's identifier and
    // time.
    stream.WriteBits(message.GetData().data(), message.GetNumberOfBitsUsed(), false);
    return stream;
}

netkit::BitStream Relayed(const netkit::SystemAddress& client, const netkit::BitStream& inner)
{
    netkit::BitStream relayed;
    relayed.Write(uint8_t(135));
    netkit::WriteSystemAddress(relayed, client);
    // No length is written, so the inner message is whatever comes after the address.
    relayed.WriteBits(inner.GetData().data(), inner.GetNumberOfBitsUsed(), false);
    return relayed;
}
} // namespace network_fuzz
