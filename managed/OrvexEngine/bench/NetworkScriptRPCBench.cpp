// An arriving remote call of eight parameters (int, float, string, Vector3,
// Quaternion, view ID, an int array of 16, the message information) taken by
// a script's RPC method through the receiving path, against a hand-written
// decode of the same bits calling the same method directly. The counter
// "heapBytesPerCall" is the growth of the collected heap per call, over
// 1000 calls made outside the timing (the string and the array are the
// arguments' own).

#include "Platform/NetKit/BitStream.h"
#include "Platform/Zembla/Heap.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkScriptRPC.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Quaternion.h"
#include "managed/OrvexEngine/Math/Vector.h"
#include "managed/OrvexEngine/Network/NetworkTypes.h"
#include "Testing/Scripting/ScriptingRuntimeStart.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cstring>
#include <string>
#include <unistd.h>

namespace OrvexEngine
{
namespace
{

bool StartRuntime()
{
    return StartTestScriptingRuntime("rpc-bench", {"mscorlib.dll", "OrvexEngine.dll"},
                                     "NetworkScriptRPCBench");
}

constexpr int kArrayLength = 16;

class RPCReceiver : public MonoBehaviour
{
    ZEMBLA_CLASS(RPCReceiver, MonoBehaviour)
public:
    void Eight(int32_t value, float number, zembla::Ref<zembla::String> text, Vector3 position,
               Quaternion rotation, NetworkViewID viewID, zembla::Ref<zembla::Array<int32_t>> values,
               NetworkMessageInfo info)
    {
        // Uses a part of every argument, so none of them can go unread. The floats are added first
        // and truncated once: 2.5 + 1.0 + 0.8 = 4.3 adds 4. The text "a remote call" adds 13 and
        // the last array element adds 15.
        sum += value + static_cast<int32_t>(number + position.x + rotation.w) + text->Length() + viewID.b +
               values->Data()[kArrayLength - 1] + info.m_Sender.index;
    }
    // Run compares this before and after its calls; only the change matters, not the starting
    // value.
    int32_t sum;
};

void ZemblaDescribe(zembla::ClassBuilder<RPCReceiver>& c)
{
    c.Name("OrvexEngine.Bench", "RPCReceiver").Image("OrvexEngine");
    ZEMBLA_FIELD(c, RPCReceiver, sum, zembla::kFieldAttrPublic);
    // The name given here is the one ReceiveOnce puts into functionName, so the two have to change
    // together. The attribute marks the method as a remote call.
    c.Method<&RPCReceiver::Eight>("Eight", zembla::kMethodAttrPublic).Attribute<RPC>();
}
ZEMBLA_REGISTER(RPCReceiver);

// Identifies the receiver's NetworkView. SetUp gives it to the component and also writes it at the
// head of the recorded call, and the two must agree for the call to reach the script.
constexpr ::NetworkViewID kViewID{0, 9, 1};

// State that SetUp fills once and the benchmarks then share. The recorded call is not written to
// again, so each pass decodes the same bits.
struct Fixture
{
    ::NetworkManager* manager = nullptr;
    ::MonoBehaviour* behaviour = nullptr;
    netkit::BitStream call;
    netkit::SystemAddress server = netkit::SystemAddress("127.0.0.1", 4000);
};
Fixture s_Fixture;

void Handle(std::vector<uint8_t> bytes)
{
    netkit::Packet packet;
    packet.systemAddress = s_Fixture.server;
    packet.bytes = std::move(bytes);
    // Set after the move, because the pointer must refer to the packet's own bytes. The packet
    // outlives the HandlePacket call, so the pointer stays valid throughout it.
    packet.data = packet.bytes.data();
    packet.length = static_cast<uint32_t>(packet.bytes.size());
    s_Fixture.manager->HandlePacket(packet);
}

bool SetUp()
{
    StartBenchmarkObjectModel();
    CreateMessageHandler();
    InitializeGameManagerClassIDs();
    RunModuleInitializeCallbacks(GetModuleCallbacks());
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();
    if (!StartRuntime())
        return false;
    // The scripting manager of the player, with the engine assembly loaded.
    auto* scripting = static_cast<MonoManager*>(
        ProduceObject(MonoManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    // The list has to be in place before LoadAssemblies reads it.
    scripting->GetAssemblyNames() = {EngineString("OrvexEngine.dll")};
    // Swallows console output while the assemblies load and the two connection packets are
    // handled; the callback is removed again after the second packet.
    SetConsoleCallback([](int, const char*, va_list) { return 0; });
    scripting->LoadAssemblies();
    GetCommonScriptingClasses();
    scripting->RebuildClassIDToScriptingClass();
    Fixture& f = s_Fixture;
    f.manager = static_cast<::NetworkManager*>(
        AllocateInstanceID(ProduceObjectOfClass<::NetworkManager>(kMemBaseObject, kCreationModeRegister)));
    SetNetworkManager(f.manager);
    // A client of the server at f.server, as far as its packet loop knows.
    Handle({14});
    netkit::BitStream init;
    init.Write(uint8_t(129));
    init.Write(uint32_t(1));
    init.Write(int32_t(0));
    init.Write(int32_t(3));
    init.Write(uint32_t(50));
    init.Write(uint32_t(0));
    Handle(init.GetData());
    SetConsoleCallback(nullptr);

    ::GameObject& gameObject = CreateGameObject("Receiver", "Transform", "NetworkView", nullptr);
    // Finds the view by its class ID, so the order of the components does not matter here.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) == ::NetworkView::kClassID)
            static_cast<::NetworkView&>(gameObject.GetComponentAtIndex(i)).SetViewID(kViewID);
    }
    f.behaviour = static_cast<::MonoBehaviour*>(
        ProduceObject(::MonoBehaviour::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    f.behaviour->Reset();
    gameObject.AttachComponent(*f.behaviour);
    // Ties the behaviour to the RPCReceiver class. Receiver() relies on the instance behind it, so
    // this must come before any benchmark runs.
    f.behaviour->SetScriptFromClass(zembla::ClassOf<RPCReceiver>(), nullptr);
    f.behaviour->AwakeAfterLoad(4);

    // Records the message in the order in which HandDecodeOnce reads it back: target view, mode,
    // then the arguments in parameter order. The message information is not part of it. Any change
    // to this layout has to be made in both places.
    WriteViewID(kViewID, f.call);
    const uint8_t mode = 0;
    // Only three bits are written, so the message is measured in bits and later values need not
    // start on a byte boundary.
    f.call.WriteBits(&mode, 3);
    f.call.Write(int32_t(42));
    // Floats travel as their raw bit patterns, so nothing is lost by rounding: 2.5f goes out as
    // 0x40200000. ReadFloat reverses this.
    f.call.Write(std::bit_cast<uint32_t>(2.5f));
    f.call.WriteString("a remote call");
    // The first three values are the position and the last four the rotation, which has unit
    // length since 0.6 squared plus 0.8 squared is 1.
    for (float value : {1.0f, 2.0f, 3.0f, 0.0f, 0.6f, 0.0f, 0.8f})
        f.call.Write(std::bit_cast<uint32_t>(value));
    // This is the view ID passed as an argument, not the target written at the head of the
    // message.
    WriteViewID(::NetworkViewID{0, 700, 0}, f.call);
    // The count goes ahead of the elements so that the reader can size its array first: 16
    // elements, then 64 bytes.
    f.call.Write(int32_t(kArrayLength));
    int32_t elements[kArrayLength];
    for (int i = 0; i < kArrayLength; ++i)
        elements[i] = i;
    f.call.WriteBytes(reinterpret_cast<const uint8_t*>(elements), sizeof(elements));
    return true;
}
ORVEX_BENCHMARK_SETUP(&SetUp, nullptr);

RPCReceiver& Receiver()
{
    // An unchecked cast, valid only once SetUp has given the behaviour an instance of RPCReceiver.
    return *reinterpret_cast<RPCReceiver*>(s_Fixture.behaviour->GetInstance());
}

void ReceiveOnce()
{
    netkit::RPCParameters parameters;
    parameters.input = s_Fixture.call.GetData().data();
    // The length is given in bits because the three mode bits can leave the last byte partly used.
    parameters.numberOfBitsOfData = static_cast<uint32_t>(s_Fixture.call.GetNumberOfBitsUsed());
    parameters.sender = s_Fixture.server;
    parameters.hasTimestamp = true;
    parameters.remoteTimestamp = 5000;
    parameters.functionName = "Eight";
    ReceiveRPC(&parameters, s_Fixture.manager);
}

float ReadFloat(netkit::BitStream& stream)
{
    uint32_t bits = 0;
    stream.Read(bits);
    return std::bit_cast<float>(bits);
}

// The same bits read by hand, the same method called directly.
void HandDecodeOnce()
{
    netkit::BitStream stream;
    stream.SetData(s_Fixture.call.GetData().data(), s_Fixture.call.GetNumberOfBytesUsed(),
                   s_Fixture.call.GetNumberOfBitsUsed());
    ::NetworkViewID target;
    ReadViewID(target, stream);
    uint8_t mode = 0;
    // The mode is not needed here, but its three bits must still be consumed, or every value after
    // them would be read from the wrong position.
    stream.ReadBits(&mode, 3);
    int32_t value = 0;
    stream.Read(value);
    const float number = ReadFloat(stream);
    std::string text;
    stream.ReadString(text);
    Vector3 position(ReadFloat(stream), ReadFloat(stream), ReadFloat(stream));
    Quaternion rotation{ReadFloat(stream), ReadFloat(stream), ReadFloat(stream), ReadFloat(stream)};
    ::NetworkViewID viewID;
    ReadViewID(viewID, stream);
    int32_t count = 0;
    stream.Read(count);
    zembla::Ref<zembla::Array<int32_t>> values = zembla::Array<int32_t>::New(count);
    stream.ReadBytes(reinterpret_cast<uint8_t*>(values->Data()), static_cast<size_t>(count) * 4);
    NetworkMessageInfo info{};
    info.m_TimeStamp = 5.0;
    info.m_Sender.index = 0;
    // The native and managed IDs are copied bit for bit; the cast compiles only while the two
    // types have the same size.
    info.m_ViewID = std::bit_cast<NetworkViewID>(target);
    Receiver().Eight(value, number, zembla::String::FromUtf8(text.c_str()), position, rotation,
                     std::bit_cast<NetworkViewID>(viewID), values, info);
}

// The function is a template argument, so both benchmarks share this measuring code while each
// gets its own direct call.
template <void (*Call)()> void Run(benchmark::State& state)
{
    const int32_t before = Receiver().sum;
    const size_t heapBefore = zembla::GetHeapUsedSize();
    for (int i = 0; i < 1000; ++i)
        Call();
    const size_t heapAfter = zembla::GetHeapUsedSize();
    // The sizes are unsigned, so a collection that shrinks the heap would make the difference wrap
    // round; that case reports 0. A growth of 200,000 bytes over the 1000 calls would report 200.
    state.counters["heapBytesPerCall"] =
        heapAfter > heapBefore ? static_cast<double>(heapAfter - heapBefore) / 1000.0 : 0.0;
    for (auto _ : state)
        Call();
    // Covers the untimed and the timed calls together. A call that never reaches the method would
    // otherwise look merely fast, so an unchanged sum is reported as an error.
    if (Receiver().sum == before)
        state.SkipWithError("the method did not run");
    state.SetItemsProcessed(state.iterations());
}

void BM_ReceiveRPCOfEightParameters(benchmark::State& state)
{
    Run<&ReceiveOnce>(state);
}
BENCHMARK(BM_ReceiveRPCOfEightParameters);

void BM_HandDecodedCallOfEightParameters(benchmark::State& state)
{
    Run<&HandDecodeOnce>(state);
}
BENCHMARK(BM_HandDecodedCallOfEightParameters);
} // namespace
} // namespace OrvexEngine
