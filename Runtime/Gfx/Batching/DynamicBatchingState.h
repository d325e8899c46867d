#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Gfx/GfxDevice/DynamicVBO.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"

class VertexDeclaration;

// The device's open dynamic batch (BeginDynamicBatching .. EndDynamicBatching):
// one DynamicVBO chunk that small meshes are transformed into. Zero when no
// batch is open.
struct DynamicBatchingState
{
    bool open = false;
    uint64_t startTicks = 0;
    VertexChannelBindings pass;
    uint32_t channelMask = 0;
    size_t vertexCountReserved = 0;
    size_t indexCountReserved = 0;
    uint32_t verticesWritten = 0;
    uint32_t indicesWritten = 0;
    uint32_t meshCount = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    DynamicVBOChunkHandle chunk;
    uint32_t vertexStride = 0;
    uint8_t* vertexWrite = nullptr;
    uint16_t* indexWrite = nullptr;
    VertexDeclaration* declaration = nullptr;
};
