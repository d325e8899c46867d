#pragma once

#include <cstdint>

class DataBufferGLES;

// One compute buffer of the OpenGL ES device, owned by the device's map.
struct ComputeBufferGLES
{
    enum : uint32_t
    {
        // The buffer holds indirect draw arguments.
        kFlagIndirectArguments = 1u << 8,
    };

    DataBufferGLES* data = nullptr;
    // The atomic-counter binding and byte offset of the buffer's hidden
    // counter; binding -1 until a program with a counter bound it.
    int32_t counterBinding = -1;
    int32_t counterOffset = 0;
    uint64_t count = 0;
    uint64_t stride = 0;
    uint32_t flags = 0;
    // The barrier counter at the last GPU write; 0 when never written.
    uint64_t writeStamp = 0;
};

// The record behind a compute program handle: the GL program (0 when the
// link failed).
struct ComputeProgramGLES
{
    uint32_t program = 0;
};

// One value parameter of a compute program: base type 0 float, 1 signed
// integer, otherwise unsigned; columns x rows x array size elements.
struct ComputeValueParamGLES
{
    int32_t location = -1;
    int32_t baseType = 0;
    int32_t arraySize = 1;
    int32_t columns = 1;
    int32_t rows = 1;
};

// The counter information of a storage-buffer binding: the atomic-counter
// binding and offset of its counter; negative when the program has none.
struct ComputeCounterInfoGLES
{
    int32_t binding = -1;
    int32_t offset = -1;
};

// A shader-storage binding point is a random-write target's index; the image
// entries of a compute write-target list set this bit on their unit.
enum : uint32_t
{
    kComputeImageUnitBitGLES = 1u << 31
};
