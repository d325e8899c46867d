#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Writes compiled-program blobs in the engine's format: for tests, fuzz seeds
// and the shaders of the sample Data. No engine code in it, so the reader
// cannot share a mistake with it.
struct GpuProgramBlobParameter
{
    std::string name;
    uint32_t dataType = 0;
    uint32_t rowCount = 1;
    uint32_t columnCount = 4;
    bool isMatrix = false;
    uint32_t index = 0;
};

struct GpuProgramBlobGroup
{
    std::string name;
    uint32_t size = 0;
    std::vector<GpuProgramBlobParameter> parameters;
};

struct GpuProgramBlobResource
{
    std::string name;
    uint32_t kind = 0; // 0 texture, 1 constant-buffer bind point, 2 buffer
    uint32_t value1 = 0;
    uint32_t value2 = 0;
};

struct GpuProgramBlobDescription
{
    uint32_t programType = 4; // GLSL ES 3
    uint32_t reserved[3] = {0, 0, 0};
    std::vector<std::string> keywords;
    std::string code;
    uint32_t extraSourceMask = 0;
    std::vector<std::pair<int32_t, int32_t>> bindings; // (source channel, target input)
    std::vector<GpuProgramBlobGroup> groups;           // the first is the program's own parameters
    std::vector<GpuProgramBlobResource> resources;
};

class GpuProgramBlobWriter
{
public:
    static constexpr uint32_t kTag = 0x0C02C8A6u;

    void Word(uint32_t value);
    // A byte length, the bytes and padding to a multiple of 4.
    void String(std::string_view text);
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

    static std::vector<uint8_t> Write(const GpuProgramBlobDescription& description);

private:
    std::vector<uint8_t> m_Bytes;
};

// A blob of GLSL ES 3 text (program type 4) with the vertex and colour
// channels bound to inputs 0 and 1, as the sample Data's shaders carry.
std::vector<uint8_t> WriteGlslEs3ProgramBlob(std::string_view source);
