#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Gfx/GfxDevice/BuiltinShaderParams.h"

class GfxDevice;
class ShaderPropertySheet;

// The sorted, distinct ordinary property name IDs that a shader's programs use.
typedef std::vector<int32_t> PropertyNameIDSet;

struct GpuProgramValueParam
{
    int32_t nameID;
    int32_t index;
    int32_t arraySize;
    int32_t dataType;
    uint8_t rowCount;
    uint8_t columnCount;
    uint8_t isMatrix;
};

struct GpuProgramTextureParam
{
    int32_t nameID;
    int32_t index;
    int32_t samplerIndex; // -1: none
    int32_t dimension;
};

struct GpuProgramBufferParam
{
    int32_t nameID;
    int32_t index;
    int32_t value1;
    int32_t value2;
};

// An image uniform of the program and the image unit it reads and writes.
struct GpuProgramImageParam
{
    int32_t nameID;
    int32_t unit;
};

struct GpuProgramConstantBuffer
{
    int32_t nameID;
    dynamic_array<GpuProgramValueParam> params{kMemDynamicArray};
    int32_t size; // rounded up to 16
    int32_t bindPoint;
};

// A value that may change after a value buffer was written, and where it went.
struct GpuProgramParamPatch
{
    int32_t sourceOffset; // global-sheet offset, builtin index, or -1 when missing
    int32_t nameID;
    int64_t destinationOffset;
    int32_t textureIndex;
    int32_t samplerIndex;
};

struct GpuProgramParamPatches
{
    dynamic_array<GpuProgramParamPatch> floats{kMemDynamicArray};
    dynamic_array<GpuProgramParamPatch> vectors{kMemDynamicArray};
    dynamic_array<GpuProgramParamPatch> matrices{kMemDynamicArray};
    dynamic_array<GpuProgramParamPatch> textures{kMemDynamicArray};
    dynamic_array<GpuProgramParamPatch> buffers{kMemDynamicArray};
};

// Where the value parameters of a table were last found for one pair of
// sheet layouts (ShaderPropertySheet::GetLayoutStamp; 0 for no sheet): an
// entry a parameter, (offset << 4) | (shape << 2) | source (0 material,
// 1 global, 2 in neither; the shape says how the value is written), or -1
// for a parameter looked up each time (builtins, unnamed, offsets from 2^27).
// Written and read by any thread: a writer that finds the memo busy leaves
// it; a reader takes the entries only when no write began or ended while it
// read them (a sequence count), else it looks everything up.
class GpuProgramParamLookupMemo
{
public:
    static constexpr int kMaxEntries = 64;

    GpuProgramParamLookupMemo() = default;
    // A copy starts empty: the entries belong to the table they were made for.
    GpuProgramParamLookupMemo(const GpuProgramParamLookupMemo&) {}
    GpuProgramParamLookupMemo& operator=(const GpuProgramParamLookupMemo& other)
    {
        if (this != &other)
            Forget();
        return *this;
    }

    // True, with `count` entries in `entries`, when they were written for these layouts.
    bool Read(uint64_t material, uint64_t global, int32_t* entries, int count) const;
    void Write(uint64_t material, uint64_t global, const int32_t* entries, int count);
    void Forget() { Write(0, 0, nullptr, -1); }

private:
    std::atomic<uint32_t> m_Sequence{0};
    std::atomic<uint64_t> m_Material{0};
    std::atomic<uint64_t> m_Global{0};
    std::atomic<int32_t> m_Count{-1};
    // Two entries a word (the first in the low half): half the atomic loads
    // for a reader to copy.
    std::atomic<uint64_t> m_EntryPairs[kMaxEntries / 2] = {};
};

// The uniforms of one GPU program, and the writer of its parameter value
// buffers. A value buffer holds, as 32-bit little-endian words:
//   (position, value) records of the program's own parameters, then -1;
//   the same for each constant buffer in order;
//   a texture count N and N 12-byte GfxTextureBinding records;
//   (position, buffer value) records, then -1.
// A value is 64 bytes for matrices and arrays, otherwise 16 (a float is
// followed by three zero floats). Positions are those after sorting.
class GpuProgramParamTable
{
public:
    enum State
    {
        kEmpty = 0,
        kDirty = 1,
        kReady = 2,
    };
    // Buffer indices come from program data: anything above this is refused.
    static constexpr int kMaxBufferIndex = 1023;
    static constexpr uint16_t kOwnListIndex = 0xFFFF;

    GpuProgramParamTable();

    // `arraySize` is the element count the back end reflected (1 for a plain value).
    void AddVectorParam(int index, int dataType, int columnCount, const char* name, int constantBuffer,
                        PropertyNameIDSet* names, int arraySize = 1);
    void AddMatrixParam(int index, int dataType, const char* name, int rowCount, int columnCount,
                        int constantBuffer, PropertyNameIDSet* names);
    void AddTextureParam(int index, int samplerIndex, const char* name, int dimension,
                         PropertyNameIDSet* names);
    // False, with an error, for an index outside 0..kMaxBufferIndex.
    bool AddBufferParam(int index, const char* name, PropertyNameIDSet* names, int value1 = -1,
                        int value2 = -1);
    // Appends an image uniform on its unit (images have no section in the
    // value buffer: they are bound as random-write targets).
    void AddImageParam(int unit, const char* name);
    // Drops every constant buffer and its parameters (a back end that reflects
    // its program's blocks starts from an empty list).
    void ClearConstantBuffers()
    {
        m_ConstantBuffers.clear();
        m_State = kDirty;
    }
    // Appends a constant buffer (size rounded up to 16) and answers its index.
    int AddConstantBuffer(const char* name, int size, int bindPoint);

    void MakeReady();
    void MakeReadyIfDirty()
    {
        if (m_State == kDirty)
            MakeReady();
    }

    // Appends one complete value buffer for the two sheets (either may be
    // null), taking builtin values from `builtins`.
    void PrepareValues(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                       const BuiltinShaderParamValues& builtins, dynamic_array<uint8_t>& buffer,
                       size_t baseOffset = 0, GpuProgramParamPatches* patches = nullptr,
                       bool* missingTexture = nullptr);
    // The same with the current device's builtin values.
    void PrepareValues(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                       dynamic_array<uint8_t>& buffer, size_t baseOffset = 0,
                       GpuProgramParamPatches* patches = nullptr, bool* missingTexture = nullptr);
    // Only what `sheet` holds, and an empty buffer section.
    void PrepareValuesFromSheet(const ShaderPropertySheet& sheet, dynamic_array<uint8_t>& buffer);

    const dynamic_array<GpuProgramValueParam>& GetValueParams() const { return m_ValueParams; }
    const dynamic_array<uint64_t>& GetKeys() const { return m_Keys; }
    const std::vector<GpuProgramTextureParam>& GetTextureParams() const { return m_TextureParams; }
    const dynamic_array<GpuProgramBufferParam>& GetBufferParams() const { return m_BufferParams; }
    const std::vector<GpuProgramConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }
    const dynamic_array<GpuProgramImageParam>& GetImageParams() const { return m_ImageParams; }
    const BuiltinMatrixSlot* GetBuiltinMatrixSlots() const { return m_MatrixSlots; }
    std::vector<int32_t>& GetAtomicCounterSizes() { return m_AtomicCounterSizes; }
    State GetState() const { return m_State; }

    static int32_t KeyNameID(uint64_t key) { return static_cast<int32_t>(key & 0xFFFFFFFFu); }
    static uint16_t KeyConstantBuffer(uint64_t key) { return static_cast<uint16_t>(key >> 32); }
    static uint16_t KeyPosition(uint64_t key) { return static_cast<uint16_t>(key >> 48); }

private:
    dynamic_array<GpuProgramValueParam>& ListFor(int constantBuffer);
    void AddValueParam(const GpuProgramValueParam& param, int constantBuffer, PropertyNameIDSet* names);

    dynamic_array<GpuProgramValueParam> m_ValueParams;
    dynamic_array<uint64_t> m_Keys;
    std::vector<GpuProgramTextureParam> m_TextureParams;
    dynamic_array<GpuProgramBufferParam> m_BufferParams;
    std::vector<GpuProgramConstantBuffer> m_ConstantBuffers;
    dynamic_array<GpuProgramImageParam> m_ImageParams;
    std::vector<int32_t> m_AtomicCounterSizes;
    BuiltinMatrixSlot m_MatrixSlots[kBuiltinPerObjectMatrixCount];
    State m_State = kEmpty;
    GpuProgramParamLookupMemo m_LookupMemo;
};

// Binds the texture section of a value buffer that starts at `position`:
// nothing for a count of 0, otherwise one GfxDevice::SetTextures call.
// Answers the position after the section.
const uint8_t* ApplyTextureBindings(const uint8_t* position, GfxDevice& device, int shaderStage,
                                    const GpuProgramParamTable& table);

// True when the name ends in "[0]" (checked from 4 characters on) or the
// array size is above 1; `isArrayName` receives the "[0]" test alone.
bool IsArrayParameterName(const char* name, size_t length, int arraySize, bool* isArrayName);

// The text of every "#ifdef <symbol>" section of `source` (nested "#if"s
// kept), and in `remainder` the source without them.
EngineString ExtractDefineSection(const char* symbol, const EngineString& source, EngineString* remainder);

// The device texture that stands for a missing texture of a dimension; the
// texture code sets them when it creates its builtin textures.
int32_t GetDefaultTextureIDForDimension(int dimension);
void SetDefaultTextureIDForDimension(int dimension, int32_t textureID);
