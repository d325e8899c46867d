// Executing a command buffer of 10,000 SetGlobalVector commands against
// setting the same vectors on the global sheet directly.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Camera/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Camera/tests/CommandStreamWriter.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
// Measures what the command buffer adds to setting shader vectors. Both benchmarks take the same
// list from Commands(): one encodes it into a RenderingCommandBuffer before timing and executes
// that buffer in the loop, the other calls SetVector on the context's property sheet for each
// entry. Both report items as commands, so their rates compare directly.
constexpr int kCommandCount = 10000;
// The commands cycle through this many property names.
constexpr int kNameCount = 64;
// Names run from 5000 to 5063.
constexpr int32_t kFirstName = 5000;

struct VectorCommand
{
    int32_t name;
    float value[4];
};

std::vector<VectorCommand> Commands()
{
    std::vector<VectorCommand> commands;
    for (int i = 0; i < kCommandCount; ++i)
    {
        const float f = static_cast<float>(i);
        // Command 70 sets name 5006 to (70, 71, 72, 73), replacing what command 6 stored there.
        commands.push_back(VectorCommand{kFirstName + i % kNameCount, {f, f + 1.0f, f + 2.0f, f + 3.0f}});
    }
    return commands;
}

void ExecuteSetGlobalVectorBuffer(benchmark::State& state)
{
    RecordingGfxDevice device;
    // Declared after the device, so the scope ends before the device is destroyed.
    ScopedGfxDevice scope(&device);
    RenderTexture::InitializeSurfaceMap();
    CommandStreamWriter writer;
    for (const VectorCommand& command : Commands())
        writer.SetGlobalVector(command.name, command.value[0], command.value[1], command.value[2],
                               command.value[3]);
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create("Bench");
    writer.AppendTo(*buffer);
    // Kept across iterations: after the first pass the names are already present, and later passes
    // overwrite values.
    ShaderPassContext context;
    for (auto _ : state)
    {
        buffer->Execute(context);
        benchmark::DoNotOptimize(context.properties.GetValueSize());
    }
    state.SetItemsProcessed(state.iterations() * kCommandCount);
    // The buffer is released before the surface map set up ahead of it is torn down.
    buffer->Release(RenderingCommandBuffer::kLabel);
    RenderTexture::CleanupSurfaceMap();
}
BENCHMARK(ExecuteSetGlobalVectorBuffer);

void SetGlobalVectorsDirectlyBaseline(benchmark::State& state)
{
    const std::vector<VectorCommand> commands = Commands();
    ShaderPassContext context;
    for (auto _ : state)
    {
        for (const VectorCommand& command : commands)
            context.properties.SetVector(command.name, command.value[0], command.value[1], command.value[2],
                                         command.value[3]);
        benchmark::DoNotOptimize(context.properties.GetValueSize());
    }
    state.SetItemsProcessed(state.iterations() * kCommandCount);
}
BENCHMARK(SetGlobalVectorsDirectlyBaseline);
} // namespace
