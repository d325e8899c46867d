// Writes seeds for NetworkScriptRPCFuzzer into the folder given: for each
// receiving method, arguments that match its parameters (the arrays with a
// few elements, one empty: a count, then the elements as they lie in memory),
// the way the sending side writes them, behind the method's byte and a byte of
// no dropped bits.
#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "Platform/NetKit/BitStream.h"
#include "Runtime/Network/NetworkViewID.h"
#include "managed/OrvexEngine/tests/fuzz/NetworkScriptRPCFuzz.h"

namespace
{
using netkit::BitStream;
using network_script_rpc_fuzz::kMethodCount;
using network_script_rpc_fuzz::kMethods;

void Float(BitStream& call, float value)
{
    call.Write(std::bit_cast<uint32_t>(value));
}
void Floats(BitStream& call, std::initializer_list<float> values)
{
    for (float value : values)
        Float(call, value);
}
void View(BitStream& call, uint32_t id)
{
    WriteViewID(NetworkViewID{0, id, 0}, call);
}
// An array: its count, then its elements' bytes as they lie in memory.
template <class T> void Elements(BitStream& call, std::initializer_list<T> values)
{
    call.Write(static_cast<int32_t>(values.size()));
    for (const T& value : values)
        call.WriteBytes(reinterpret_cast<const uint8_t*>(&value), sizeof(value));
}
void Ints(BitStream& call, std::initializer_list<int32_t> values)
{
    Elements(call, values);
}
struct ViewBytes
{
    uint32_t prefix, id, type;
};
struct Floats3
{
    float x, y, z;
};
struct Floats4
{
    float x, y, z, w;
};

// The arguments of each method, in the order of kMethods.
const std::function<void(BitStream&)> kArguments[] = {
    [](BitStream& c) { c.Write(true); },
    [](BitStream& c) { c.Write(int32_t(-7)); },
    [](BitStream& c) { Float(c, 2.5f); },
    [](BitStream& c) { c.WriteString("a remote call"); },
    [](BitStream& c) { c.Write(int32_t(3)); },
    [](BitStream& c) { View(c, 700); },
    [](BitStream& c) {
        Floats(c, {1.0f, 2.0f, 3.0f});
    },
    [](BitStream& c) {
        Floats(c, {0.0f, 0.6f, 0.0f, 0.8f});
    },
    [](BitStream& c) { c.Write(int32_t(5)); },
    [](BitStream& c) {
        Elements<uint8_t>(c, {1, 2, 3});
    },
    [](BitStream& c) {
        Elements<uint8_t>(c, {1, 0});
    },
    [](BitStream& c) {
        Ints(c, {7, 8, 9});
    },
    [](BitStream& c) {
        Elements<float>(c, {0.5f, -1.0f});
    },
    [](BitStream& c) {
        Elements<ViewBytes>(c, {{0, 701, 0}});
    },
    [](BitStream& c) {
        Elements<Floats3>(c, {{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}});
    },
    [](BitStream& c) {
        Elements<Floats4>(c, {{0.0f, 0.0f, 0.0f, 1.0f}});
    },
    [](BitStream& c) {
        Ints(c, {0, 1});
    },
    [](BitStream& c)
    {
        c.WriteString("first");
        c.Write(int32_t(0));
        c.WriteString("second");
        Ints(c, {4});
    },
    [](BitStream& c)
    {
        c.Write(int32_t(42));
        Float(c, 2.5f);
        c.WriteString("hi");
        Floats(c, {1.0f, 2.0f, 3.0f, 0.0f, 0.6f, 0.0f, 0.8f});
        View(c, 700);
        Ints(c, {7, 8});
        c.Write(int32_t(3));
        c.Write(true);
    },
};
static_assert(sizeof(kArguments) / sizeof(kArguments[0]) == kMethodCount);
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 1;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (int i = 0; i < kMethodCount; ++i)
    {
        BitStream call;
        kArguments[i](call);
        std::ofstream out(folder / (std::string("call-") + kMethods[i]), std::ios::binary);
        out.put(static_cast<char>(i));
        out.put(static_cast<char>((8 - call.GetNumberOfBitsUsed() % 8) % 8));
        out.write(reinterpret_cast<const char*>(call.GetData().data()),
                  static_cast<std::streamsize>(call.GetNumberOfBytesUsed()));
        if (!out)
            return 1;
    }
    return 0;
}
