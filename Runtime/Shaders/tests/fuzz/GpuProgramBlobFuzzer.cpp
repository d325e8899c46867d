// libFuzzer target: reads each input as a compiled-program blob (and peeks
// its type), then turns the record's parameters into a parameter table and
// fills a value buffer from it, as a shader does with blobs it loads.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"
#include "Runtime/Shaders/GpuProgramBlob/ReadGpuProgramBlob.h"

namespace
{
// Zero tells the log sink the message is handled and must not be printed.
int DiscardConsole(int, const char*, va_list)
{
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManagerThreadInitialize();
    ExecuteInitializations();
    SetConsoleCallback(DiscardConsole);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Blobs are read from 4-byte-aligned memory.
    std::vector<uint8_t> aligned(data, data + size);
    const uint8_t* begin = aligned.data();
    const uint8_t* end = begin + aligned.size();
    PeekGpuProgramBlobType(begin, end);
    std::unique_ptr<Tintforge::ParsedSubProgram> program = ReadGpuProgramBlob(begin, end);
    if (program == nullptr)
        return 0;

    GpuProgramParamTable table;
    PropertyNameIDSet names;
    for (const auto& p : program->vectorParams)
        table.AddVectorParam(p.index, p.dataType, p.columnCount, p.name.c_str(), -1, &names);
    for (const auto& p : program->matrixParams)
        table.AddMatrixParam(p.index, p.dataType, p.name.c_str(), p.rowCount, 4, -1, &names);
    for (const auto& buffer : program->constantBuffers)
    {
        int index = table.AddConstantBuffer(buffer.name.c_str(), buffer.size, -1);
        for (const auto& p : buffer.vectorParams)
            table.AddVectorParam(p.index, p.dataType, p.columnCount, p.name.c_str(), index, &names);
        for (const auto& p : buffer.matrixParams)
            table.AddMatrixParam(p.index, p.dataType, p.name.c_str(), p.rowCount, 4, index, &names);
    }
    table.MakeReady();
    for (const auto& t : program->textureParams)
        table.AddTextureParam(t.index, t.samplerIndex, t.name.c_str(), t.dimension, &names);
    for (const auto& b : program->bufferParams)
        table.AddBufferParam(b.index, b.name.c_str(), &names);

    BuiltinShaderParamValues builtins;
    dynamic_array<uint8_t> values(kMemTempAlloc);
    table.PrepareValues(nullptr, nullptr, builtins, values);
    return 0;
}
