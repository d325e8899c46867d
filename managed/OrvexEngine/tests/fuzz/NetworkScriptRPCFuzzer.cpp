// Fuzz target over the decoding of a remote call's parameters into a
// script's method: the receiving path of the engine (the call's view and
// audience, then each parameter decoded by the method's declared types) into
// a script on a view of a client's scene.
//
// Input: the first byte picks the method (NetworkScriptRPCFuzz.h), the low
// three bits of the second byte are bits left off the end (a call need not
// end on a byte), the rest is the call's arguments after the header the
// target writes (the view's ID, audience 0). The receiving methods read every
// argument they are given. A call whose parameters do not match is an error
// in the log, not a finding; a crash, a hang or an allocation the input cannot
// hold is.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/Peer.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkScriptRPC.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Testing/fuzz/GuardedStep.h"
#include "managed/OrvexEngine/Math/Quaternion.h"
#include "managed/OrvexEngine/Math/Vector.h"
#include "managed/OrvexEngine/Network/NetworkTypes.h"
#include "managed/OrvexEngine/tests/fuzz/NetworkScriptRPCFuzz.h"

namespace OrvexEngine
{
namespace
{
using zembla::Array;
using zembla::Ref;
using zembla::String;

// What the methods read, summed so that no read is left out: integers as
// they are (an unsigned sum: it may wrap), floats in a sum of their own (any
// float adds to a double).
uint64_t gSeen = 0;
double gSeenFloats = 0;

void See(const NetworkViewID& id)
{
    gSeen += int64_t(id.a) + int64_t(id.b) + int64_t(id.c);
}
void See(const Vector3& v)
{
    gSeenFloats += double(v.x) + double(v.y) + double(v.z);
}
void See(const Quaternion& q)
{
    gSeenFloats += double(q.x) + double(q.y) + double(q.z) + double(q.w);
}
void See(const NetworkPlayer& p)
{
    gSeen += p.index;
}
void See(Ref<String> text)
{
    if (text != nullptr)
        gSeen += static_cast<int64_t>(text->ToUtf8().size());
}
template <class T> void SeeAll(Ref<Array<T>> values)
{
    if (values == nullptr)
        return;
    for (const T& value : *values)
    {
        if constexpr (std::is_floating_point_v<T>)
            gSeenFloats += value;
        else if constexpr (std::is_arithmetic_v<T>)
            gSeen += static_cast<int64_t>(value);
        else
            See(value);
    }
}

class RPCFuzzReceiver : public MonoBehaviour
{
    ZEMBLA_CLASS(RPCFuzzReceiver, MonoBehaviour)
public:
    void Flag(bool value) { gSeen += value; }
    void Count(int32_t value) { gSeen += value; }
    void Number(float value) { gSeenFloats += value; }
    void Text(Ref<String> text) { See(text); }
    void Player(NetworkPlayer player) { See(player); }
    void View(NetworkViewID id) { See(id); }
    void Position(Vector3 position) { See(position); }
    void Rotation(Quaternion rotation) { See(rotation); }
    void Info(int32_t value, NetworkMessageInfo info)
    {
        gSeen += value;
        gSeenFloats += info.m_TimeStamp;
        See(info.m_Sender);
        See(info.m_ViewID);
    }
    void Bytes(Ref<Array<uint8_t>> values) { SeeAll(values); }
    void Flags(Ref<Array<bool>> values) { SeeAll(values); }
    void Ints(Ref<Array<int32_t>> values) { SeeAll(values); }
    void Floats(Ref<Array<float>> values) { SeeAll(values); }
    void Views(Ref<Array<NetworkViewID>> values) { SeeAll(values); }
    void Positions(Ref<Array<Vector3>> values) { SeeAll(values); }
    void Rotations(Ref<Array<Quaternion>> values) { SeeAll(values); }
    void Players(Ref<Array<NetworkPlayer>> values) { SeeAll(values); }
    void Mixed(Ref<String> first, Ref<Array<uint8_t>> bytes, Ref<String> second, Ref<Array<int32_t>> ints)
    {
        See(first);
        SeeAll(bytes);
        See(second);
        SeeAll(ints);
    }
    void Everything(int32_t value, float number, Ref<String> text, Vector3 position, Quaternion rotation,
                    NetworkViewID id, Ref<Array<int32_t>> values, NetworkMessageInfo info,
                    NetworkPlayer player, bool flag)
    {
        gSeen += int64_t(value) + int64_t(flag);
        gSeenFloats += number;
        See(text);
        See(position);
        See(rotation);
        See(id);
        SeeAll(values);
        See(info.m_Sender);
        See(player);
    }
};

void ZemblaDescribe(zembla::ClassBuilder<RPCFuzzReceiver>& c)
{
    c.Name("OrvexEngine.NetworkFuzz", "RPCFuzzReceiver").Image("OrvexEngine");
    constexpr auto kPrivate = zembla::kMethodAttrPrivate;
    c.Method<&RPCFuzzReceiver::Flag>("Flag", kPrivate).Attribute<RPC>();
    c.Method<&RPCFuzzReceiver::Count>("Count", kPrivate).Attribute<RPC>();
    c.Method<&RPCFuzzReceiver::Number>("Number", kPrivate).Attribute<RPC>();
    c.Method<&RPCFuzzReceiver::Text>("Text", kPrivate).Attribute<RPC>();
    c.Method<&RPCFuzzReceiver::Player>("Player", kPrivate).Attribute<RPC>();
    c.Method<&RPCFuzzReceiver::View>("View", kPrivate).Attribute<RPC>();
    c.Method<&RPCFuzzReceiver::Position>("Position", kPrivate).Attribute<RPC>();
    c.Method<&RPCFuzzReceiver::Rotation>("Rotation", kPrivate).Attribute<RPC>();
    c.Method<&RPCFuzzReceiver::Info>("Info", kPrivate).Attribute<RPC>();
    c.Method<&RPCFuzzReceiver::Bytes>("Bytes", kPrivate).Attribute<RPC>();
    c.Method<&RPCFuzzReceiver::Flags>("Flags", kPrivate).Attribute<RPC>();
    c.Method<&RPCFuzzReceiver::Ints>("Ints", kPrivate).Attribute<RPC>();
    c.Method<&RPCFuzzReceiver::Floats>("Floats", kPrivate).Attribute<RPC>();
    c.Method<&RPCFuzzReceiver::Views>("Views", kPrivate).Attribute<RPC>();
    c.Method<&RPCFuzzReceiver::Positions>("Positions", kPrivate).Attribute<RPC>();
    c.Method<&RPCFuzzReceiver::Rotations>("Rotations", kPrivate).Attribute<RPC>();
    c.Method<&RPCFuzzReceiver::Players>("Players", kPrivate).Attribute<RPC>();
    c.Method<&RPCFuzzReceiver::Mixed>("Mixed", kPrivate).Attribute<RPC>();
    c.Method<&RPCFuzzReceiver::Everything>("Everything", kPrivate).Attribute<RPC>();
}
ZEMBLA_REGISTER(RPCFuzzReceiver);

struct Scene
{
    std::unique_ptr<script_world::ScriptWorld> world;
    ::NetworkManager* manager = nullptr;
};
Scene* gScene = nullptr;
const netkit::SystemAddress kServer("127.0.0.1", 4000);

int DiscardConsole(int, const char*, va_list)
{
    return 0;
}

void Handle(std::vector<uint8_t> bytes)
{
    netkit::Packet packet;
    packet.systemAddress = kServer;
    packet.guid.value = 42;
    packet.bytes = std::move(bytes);
    packet.data = packet.bytes.data();
    packet.length = static_cast<uint32_t>(packet.bytes.size());
    gScene->manager->HandlePacket(packet);
}

// A client of kServer as far as its packet loop knows (the server is player
// 0), with a view carrying the receiving script.
void BuildScene()
{
    gScene = new Scene;
    gScene->world = std::make_unique<script_world::ScriptWorld>();
    gScene->manager = static_cast<::NetworkManager*>(
        AllocateInstanceID(ProduceObjectOfClass<::NetworkManager>(kMemBaseObject, kCreationModeRegister)));
    SetNetworkManager(gScene->manager);
    Handle({14});
    netkit::BitStream init;
    init.Write(uint8_t(129));
    init.Write(uint32_t(1));
    init.Write(int32_t(0));
    init.Write(int32_t(3));
    init.Write(uint32_t(50));
    init.Write(uint32_t(0));
    Handle(init.GetData());

    GameObject* object = gScene->world->NewObject("Receiver");
    auto* native = static_cast<::GameObject*>(object->GetCachedPtr());
    auto* view = static_cast<::NetworkView*>(AddComponent(*native, ::NetworkView::kClassID, nullptr));
    view->SetViewID(::NetworkViewID{network_script_rpc_fuzz::kViewPrefix, network_script_rpc_fuzz::kViewID,
                                    network_script_rpc_fuzz::kViewType});
    gScene->world->AddScript<RPCFuzzReceiver>(object);
}
} // namespace
} // namespace OrvexEngine

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManagerThreadInitialize();
    ExecuteInitializations();
    if (!StartEngineScriptingRuntime("network-script-rpc-fuzzer"))
        std::abort();
    SetConsoleCallback(OrvexEngine::DiscardConsole);
    OrvexEngine::BuildScene();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace network_script_rpc_fuzz;
    if (size < 2)
        return 0;
    const char* method = kMethods[data[0] % kMethodCount];
    const size_t droppedBits = data[1] & 7u;
    netkit::BitStream call;
    WriteViewID(::NetworkViewID{kViewPrefix, kViewID, kViewType}, call);
    const uint8_t mode = 0;
    call.WriteBits(&mode, 3);
    const size_t argumentBits = (size - 2) * 8 > droppedBits ? (size - 2) * 8 - droppedBits : 0;
    if (argumentBits > 0)
        call.WriteBits(data + 2, argumentBits, false);

    netkit::RPCParameters parameters;
    parameters.input = call.GetData().data();
    parameters.numberOfBitsOfData = static_cast<uint32_t>(call.GetNumberOfBitsUsed());
    parameters.sender = OrvexEngine::kServer;
    parameters.hasTimestamp = true;
    parameters.remoteTimestamp = 5000;
    parameters.functionName = method;
    GuardedStep([&] { ReceiveRPC(&parameters, OrvexEngine::gScene->manager); });
    // The arguments' strings and arrays are the collector's from here on.
    OrvexEngine::gScene->world->Step();
    return 0;
}
