#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/Metal/Metal.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgram.h"

class GfxDeviceMetal;

// Metal program types of compiled blobs: 23 vertex, anything else fragment.
constexpr int kMetalVertexProgramType = 23;
constexpr int kMetalStageVertex = 1;
constexpr int kMetalStageFragment = 2;

// One stage of a shader variant, compiled from the Metal source of its blob
// into a library whose function "xlatMtlMain" it keeps. A failed compilation
// leaves the program unsupported (no function); pipelines built with it fail.
class GpuProgramMetal : public GpuProgram
{
public:
    GpuProgramMetal(mtl::Device& device, int programType);
    // Compiles with entry point "xlatMtlMain"; false (and unsupported) on failure.
    bool CreateFromTintforgeSource(const char* source, size_t length);
    // Writes the values into this stage's region of the current constant
    // block, then binds the texture section through the device's SetTextures.
    const uint8_t* ApplyGpuProgram(const GpuProgramParamTable& table, const uint8_t* buffer) override;

    int stage() const { return m_Stage; }
    const mtl::FunctionRef& function() const { return m_Function; }
    const std::string& label() const { return m_Label; }
    void SetLabel(const char* label) { m_Label = label != nullptr ? label : ""; }

private:
    mtl::Device& m_Device;
    int m_Stage;
    std::string m_Label;
    mtl::FunctionRef m_Function;
};

// Compiles a source into a library and takes one function of it, printing
// the compiler's error ("%s\n%s\n\n" and the source) or the missing entry
// point ("Metal: Failed to get shader entry point '%s'\n"). Null on failure.
mtl::FunctionRef CompileFunctionMetal(mtl::Device& device, const char* source, size_t length,
                                      const char* entryPoint, mtl::LibraryRef* libraryOut = nullptr);

// The program factory of the blob reader (program types 23 and 24).
GpuProgram* CreateGpuProgramMetal(int programType, const uint8_t* code, size_t codeSize);

// Float to half: table driven, the mantissa truncated.
uint16_t FloatToHalfMetal(float value);

// Writes one parameter value of a constant block: `count` components of the
// parameter's base type (0 float, 2 boolean, 3 half, 4 unsigned 16-bit, other
// 32-bit integer) converted from floats.
void StoreConstantMetal(uint8_t* destination, int baseType, const float* values, int count);
// The same from value bytes of any alignment.
void StoreConstantBytesMetal(uint8_t* destination, int baseType, const void* source, int count);

// The ring of constant buffers: four 512 KiB Metal buffers carved into per
// draw blocks; each bound stage has a 256-byte aligned region of the block.
class ConstantBufferRingMetal
{
public:
    static constexpr size_t kSlotSize = 0x80000;
    static constexpr int kSlotCount = 4;
    static constexpr int kStageCount = 6;

    ConstantBufferRingMetal() = default;
    void SetDevice(mtl::Device* device) { m_Device = device; }
    // Next slot for a new frame; stage offsets and size cleared.
    void Restart(uint32_t frame, uint32_t lastCompletedFrame);
    // Moves past the current block.
    void BeginBlock();
    void ReserveStage(int stage, size_t constantSize);
    // Rounds the block up and moves to the next slot when it does not fit.
    void FinishLayout(uint32_t frame, uint32_t lastCompletedFrame);
    // After a draw: the next block starts with a copy of this one.
    void Advance(uint32_t frame, uint32_t lastCompletedFrame);
    void BindStage(mtl::RenderCommandEncoder& encoder, int stage) const;

    uint8_t* StageData(int stage) { return m_Contents + m_Offset + m_StageOffsets[stage]; }
    size_t offset() const { return m_Offset; }
    size_t blockSize() const { return m_Size; }
    size_t stageOffset(int stage) const { return m_StageOffsets[stage]; }
    int slotIndex() const { return m_Slot; }
    const mtl::BufferRef& slotBuffer(int slot) const { return m_Buffers[slot]; }
    const mtl::BufferRef& currentBuffer() const { return m_Buffers[m_Slot]; }

private:
    void NextSlot(uint32_t frame, uint32_t lastCompletedFrame);

    mtl::Device* m_Device = nullptr;
    mtl::BufferRef m_Buffers[kSlotCount];
    uint32_t m_SlotFrames[kSlotCount] = {};
    int m_Slot = kSlotCount - 1;
    uint8_t* m_Contents = nullptr;
    size_t m_Offset = 0;
    size_t m_Size = 0;
    size_t m_StageOffsets[kStageCount] = {};
};
