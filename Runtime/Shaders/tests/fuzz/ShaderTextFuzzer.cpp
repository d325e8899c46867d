// libFuzzer target: parses each input as a shader text and builds the runtime
// shader from what parsed, on the recording device (renderer kind 4, where
// every program type is usable).
#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Building/ShaderBuilding.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
// Zero tells the log sink the message is handled and must not be printed.
int DiscardConsole(int, const char*, va_list)
{
    return 0;
}

RecordingGfxDevice* s_Device = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManagerThreadInitialize();
    ExecuteInitializations();
    SetConsoleCallback(DiscardConsole);
    s_Device = new RecordingGfxDevice(kGfxRendererUnsupported);
    SetGfxDevice(s_Device);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tintforge::ShaderErrors errors;
    Tintforge::ShaderDependencies dependencies;
    Tintforge::ParserShaderPtr parsed;
    Tintforge::RuntimeShaderPtr shader =
        Tintforge::BuildRuntimeShaderFromText(reinterpret_cast<const char*>(data), size, dependencies, 0,
                                              parsed, errors, kGfxRendererUnsupported, nullptr);
    if (shader)
        for (Tintforge::SubShader* subShader : shader->subShaders)
            subShader->ComputeInfo();
    return 0;
}
