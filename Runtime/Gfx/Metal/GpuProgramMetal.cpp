/*
 * Compiles one shader stage from Metal source, decodes a recorded parameter stream into constant
 * memory, and manages the ring of buffers that memory comes from. ApplyGpuProgram walks the stream
 * in a fixed order and stores the values, converted to the shader's base types, where the current
 * device's ring places the program's stage. The ring expects Restart or BeginBlock, then
 * ReserveStage for the stages, then FinishLayout, before values are written. BindStage has to come
 * before Advance, because Advance moves on to a copy of the block.
 */
#include "Runtime/Gfx/Metal/GpuProgramMetal.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/Metal/GfxDeviceMetal.h"

namespace
{
// Tables indexed by the eight exponent bits of a float. The half is the base entry combined with
// the mantissa shifted right by the shift entry, so the conversion itself needs no branches.
struct HalfTables
{
    uint16_t base[256];
    uint8_t shift[256];
    HalfTables()
    {
        for (int i = 0; i < 256; ++i)
        {
            const int e = i - 127;
            if (e < -24)
            {
                // Magnitudes below 2^-24, zero included, become zero: a shift of 24 drops all 23
                // mantissa bits.
                base[i] = 0x0000;
                shift[i] = 24;
            }
            else if (e < -14)
            {
                // These results are subnormal halves, so the float's implicit leading one has to
                // be stored in the base. For e = -15 the base is 0x0200 and the shift 14; for e =
                // -24 they are 1 and 23.
                base[i] = uint16_t(0x0400 >> (-e - 14));
                shift[i] = uint8_t(-e - 1);
            }
            else if (e <= 15)
            {
                // Moves the exponent from a bias of 127 to one of 15: e = 0 gives 0x3C00, the half
                // 1.0.
                base[i] = uint16_t((e + 15) << 10);
                shift[i] = 13;
            }
            else if (e < 128)
            {
                // Too large for a half, so infinity. The mantissa must vanish here, or the result
                // would read as a NaN.
                base[i] = 0x7C00;
                shift[i] = 24;
            }
            else
            {
                // Infinity and NaN share this exponent. Keeping the upper ten mantissa bits lets a
                // quiet NaN stay a NaN.
                base[i] = 0x7C00;
                shift[i] = 13;
            }
        }
    }
};

const HalfTables& GetHalfTables()
{
    static const HalfTables tables;
    return tables;
}

// Moves the caller's position past the value. The copy permits any alignment, and no end is
// checked, so the stream's own terminators must bound the walk.
template <class T> T ReadValue(const uint8_t*& position)
{
    T value;
    std::memcpy(&value, position, sizeof(T));
    position += sizeof(T);
    return value;
}

// Space a value takes in the stream, not in the constant block: a three-column half vector still
// occupies 16 bytes there but writes only 6.
size_t ValueSize(const GpuProgramValueParam& param)
{
    return param.isMatrix != 0 || param.arraySize > 1 ? 64 : 16;
}

// Bytes of one stored component of a base type.
size_t ComponentSize(int baseType)
{
    // Must agree with what StoreConstantBytesMetal writes per component, since ApplyGpuProgram
    // checks the region's bounds with these sizes.
    switch (baseType)
    {
    case 2:
        return 1;
    case 3:
    case 4:
        return 2;
    default:
        return 4;
    }
}
} // namespace

uint16_t FloatToHalfMetal(float value)
{
    const HalfTables& tables = GetHalfTables();
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint32_t exponent = (bits >> 23) & 0xFF;
    // 1.5f is 0x3FC00000: exponent 127 gives base 0x3C00, the mantissa 0x400000 >> 13 gives 0x200,
    // together 0x3E00. Truncation rounds toward zero, so 65535.0f becomes 65504.
    return uint16_t(tables.base[exponent] | ((bits >> 16) & 0x8000u) |
                    ((bits & 0x7FFFFFu) >> tables.shift[exponent]));
}

void StoreConstantMetal(uint8_t* destination, int baseType, const float* values, int count)
{
    StoreConstantBytesMetal(destination, baseType, values, count);
}

void StoreConstantBytesMetal(uint8_t* destination, int baseType, const void* source, int count)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    auto value = [bytes](int i)
    {
        float result;
        std::memcpy(&result, bytes + 4 * i, 4);
        return result;
    };
    switch (baseType)
    {
    case 0:
        // Whole vectors and matrices are fixed-size moves.
        if (count == 4)
            std::memcpy(destination, bytes, 16);
        else if (count == 16)
            std::memcpy(destination, bytes, 64);
        else
            std::memcpy(destination, bytes, size_t(count) * 4);
        return;
    case 2:
        for (int i = 0; i < count; ++i)
            destination[i] = value(i) != 0.0f ? 1 : 0;
        return;
    case 3:
        for (int i = 0; i < count; ++i)
        {
            const uint16_t half = FloatToHalfMetal(value(i));
            std::memcpy(destination + 2 * i, &half, 2);
        }
        return;
    case 4:
        for (int i = 0; i < count; ++i)
        {
            // Going through a 64-bit integer makes out-of-range values wrap: -1.0 stores 65535 and
            // 65537.0 stores 1.
            const uint16_t converted = uint16_t(int64_t(value(i)));
            std::memcpy(destination + 2 * i, &converted, 2);
        }
        return;
    default:
        for (int i = 0; i < count; ++i)
        {
            // The wider step keeps the bit pattern of large unsigned values: 3000000000.0 is
            // stored as 0xB2D05E00.
            const int32_t converted = int32_t(int64_t(value(i)));
            std::memcpy(destination + 4 * i, &converted, 4);
        }
        return;
    }
}

mtl::FunctionRef CompileFunctionMetal(mtl::Device& device, const char* source, size_t length,
                                      const char* entryPoint, mtl::LibraryRef* libraryOut)
{
    // The source is taken as ASCII text.
    const std::string text(source != nullptr ? source : "", source != nullptr ? length : 0);
    mtl::Error error;
    error.localizedDescription.clear();
    mtl::LibraryRef library = device.newLibraryWithSource(text, &error);
    // A message alone is not a failure, since a library may come with warnings; only a null
    // library ends the compilation.
    if (!error.localizedDescription.empty() || !error.localizedFailureReason.empty())
    {
        PrintConsole("%s\n%s\n\n",
                     error.localizedDescription.empty() ? "<unknown>" : error.localizedDescription.c_str(),
                     error.localizedFailureReason.c_str());
        PrintConsole("%s", text.c_str());
    }
    if (library == nullptr)
        return nullptr;
    // Handed out before the lookup, so the caller has the library even when the entry point is
    // missing.
    if (libraryOut != nullptr)
        *libraryOut = library;
    mtl::FunctionRef function = library->newFunctionWithName(entryPoint);
    if (function == nullptr)
        PrintConsole("Metal: Failed to get shader entry point '%s'\n", entryPoint);
    return function;
}

GpuProgramMetal::GpuProgramMetal(mtl::Device& device, int programType)
    : m_Device(device),
      m_Stage(programType == kMetalVertexProgramType ? kMetalStageVertex : kMetalStageFragment)
{
    m_Kind = 2;
}

bool GpuProgramMetal::CreateFromTintforgeSource(const char* source, size_t length)
{
    m_Function = CompileFunctionMetal(m_Device, source, length, "xlatMtlMain");
    if (m_Function == nullptr)
    {
        m_NotSupported = 1;
        return false;
    }
    return true;
}

namespace
{
// Ends an apply at a value record that cannot be read: reported, and null
// for the position, since the records after it cannot be found.
const uint8_t* RefuseValueRecord(int32_t index, size_t count)
{
    ErrorString(FormatString("Value record %d is outside the program's %zu values; the rest is not applied",
                             index, count)
                    .c_str());
    return nullptr;
}
} // namespace

const uint8_t* GpuProgramMetal::ApplyGpuProgram(const GpuProgramParamTable& table, const uint8_t* buffer)
{
    // The stream holds the table's own value records, then one list of records per constant
    // buffer, each list ended by -1, then the texture section and a last list. Without a device or
    // region it is still walked in full, because the returned position must lie behind it.
    GfxDeviceMetal* device = GfxDeviceMetal::Current();
    const bool hasRegion = device != nullptr && !table.GetConstantBuffers().empty() &&
                           device->constantRing().currentBuffer() != nullptr;
    uint8_t* region = hasRegion ? device->constantRing().StageData(m_Stage) : nullptr;
    // Records of all constant buffers go into the one region of this stage, whose limit is the
    // size of the first buffer.
    const size_t regionSize = hasRegion ? size_t(table.GetConstantBuffers()[0].size) : 0;

    auto write = [&](const GpuProgramValueParam& param, const uint8_t* values)
    {
        if (region == nullptr || param.index < 0)
            return;
        const int count = param.isMatrix != 0 ? 16 : std::min<int>(param.columnCount, 4);
        const size_t bytes = size_t(count) * ComponentSize(param.dataType);
        // Values outside the stage's region are not written.
        if (size_t(param.index) + bytes > regionSize)
            return;
        StoreConstantBytesMetal(region + param.index, param.dataType, values, count);
    };

    const uint8_t* position = buffer;
    const dynamic_array<GpuProgramValueParam>& own = table.GetValueParams();
    for (int32_t index = ReadValue<int32_t>(position); index != -1; index = ReadValue<int32_t>(position))
    {
        // A record's size comes from its parameter: past an index the table
        // does not have, nothing after it can be found.
        if (index < 0 || size_t(index) >= own.size())
            return RefuseValueRecord(index, own.size());
        const GpuProgramValueParam& param = own[size_t(index)];
        write(param, position);
        position += ValueSize(param);
    }
    for (const GpuProgramConstantBuffer& constantBuffer : table.GetConstantBuffers())
        for (int32_t index = ReadValue<int32_t>(position); index != -1; index = ReadValue<int32_t>(position))
        {
            if (index < 0 || size_t(index) >= constantBuffer.params.size())
                return RefuseValueRecord(index, constantBuffer.params.size());
            const GpuProgramValueParam& param = constantBuffer.params[size_t(index)];
            write(param, position);
            position += ValueSize(param);
        }
    if (device != nullptr)
        position = ApplyTextureBindings(position, *device, m_Stage, table);
    else
    {
        // Steps over the texture section by its count, as there is no device to bind it to.
        const int32_t count = ReadValue<int32_t>(position);
        position += size_t(count > 0 ? count : 0) * sizeof(GfxTextureBinding);
    }
    // Each entry of the last list is an index and four bytes, skipped unread; one entry and its
    // terminator take 12 bytes.
    for (int32_t index = ReadValue<int32_t>(position); index != -1; index = ReadValue<int32_t>(position))
        position += 4;
    return position;
}

GpuProgram* CreateGpuProgramMetal(int programType, const uint8_t* code, size_t codeSize)
{
    GfxDeviceMetal* device = GfxDeviceMetal::Current();
    if (device == nullptr)
        return nullptr;
    GpuProgramMetal* program = new GpuProgramMetal(device->metalDevice(), programType);
    // The result is not checked here: a failed compilation still returns a program, marked as not
    // supported. Null means only that there is no current device.
    program->CreateFromTintforgeSource(reinterpret_cast<const char*>(code), codeSize);
    return program;
}

// ---------------------------------------------------------------------------
// The constant-buffer ring

void ConstantBufferRingMetal::NextSlot(uint32_t frame, uint32_t lastCompletedFrame)
{
    m_Slot = (m_Slot + 1) % kSlotCount;
    // A slot the GPU may still read gets a fresh buffer; Metal keeps the old
    // one alive as long as a command buffer holds it.
    if (m_Buffers[m_Slot] == nullptr || int32_t(m_SlotFrames[m_Slot] - lastCompletedFrame) > 0)
    {
        m_Buffers[m_Slot] = m_Device != nullptr ? m_Device->newBuffer(kSlotSize, 0) : nullptr;
        if (m_Buffers[m_Slot] != nullptr)
        {
            char label[32];
            std::snprintf(label, sizeof(label), "ConstBuffer_%i", int(frame));
            m_Buffers[m_Slot]->setLabel(label);
        }
    }
    m_SlotFrames[m_Slot] = frame;
    m_Contents =
        m_Buffers[m_Slot] != nullptr ? static_cast<uint8_t*>(m_Buffers[m_Slot]->contents()) : nullptr;
    m_Offset = 0;
}

void ConstantBufferRingMetal::Restart(uint32_t frame, uint32_t lastCompletedFrame)
{
    NextSlot(frame, lastCompletedFrame);
    std::memset(m_StageOffsets, 0, sizeof(m_StageOffsets));
    m_Size = 0;
}

void ConstantBufferRingMetal::BeginBlock()
{
    // m_Size still describes the previous block at this point, so the offset has to move before
    // the size is cleared.
    m_Offset += m_Size;
    std::memset(m_StageOffsets, 0, sizeof(m_StageOffsets));
    m_Size = 0;
}

void ConstantBufferRingMetal::ReserveStage(int stage, size_t constantSize)
{
    if (stage < 0 || stage >= kStageCount)
        return;
    // The stage starts at the rounded end of the one before. Sizes 100 and 300 give offsets 0 and
    // 256 and a block of 768 bytes.
    m_StageOffsets[stage] = m_Size;
    m_Size = (m_Size + constantSize + 255) & ~size_t(255);
}

void ConstantBufferRingMetal::FinishLayout(uint32_t frame, uint32_t lastCompletedFrame)
{
    m_Size = (m_Size + 255) & ~size_t(255);
    // The layout survives the move to another slot but no contents are copied, so values must be
    // written after this call.
    if (m_Offset + m_Size > kSlotSize)
        NextSlot(frame, lastCompletedFrame);
}

void ConstantBufferRingMetal::Advance(uint32_t frame, uint32_t lastCompletedFrame)
{
    if (m_Size == 0 || m_Contents == nullptr)
        return;
    // Needs room for this block and its copy. With 768-byte blocks, offset 522752 still fits
    // exactly in the slot, while 523008 moves to the next one.
    if (m_Offset + 2 * m_Size > kSlotSize)
    {
        // The old buffer stays alive until the copy is done.
        const mtl::BufferRef old = m_Buffers[m_Slot];
        const uint8_t* source = m_Contents + m_Offset;
        NextSlot(frame, lastCompletedFrame);
        if (m_Contents != nullptr)
            std::memcpy(m_Contents, source, m_Size);
        return;
    }
    // The draw just encoded keeps reading the old block, so later values go into a copy. The copy
    // also carries over the values that the next draw does not set again.
    std::memcpy(m_Contents + m_Offset + m_Size, m_Contents + m_Offset, m_Size);
    m_Offset += m_Size;
}

void ConstantBufferRingMetal::BindStage(mtl::RenderCommandEncoder& encoder, int stage) const
{
    const size_t offset = m_Offset + m_StageOffsets[stage];
    if (stage == kMetalStageVertex)
        encoder.setVertexBuffer(m_Buffers[m_Slot], offset, 0);
    else
        encoder.setFragmentBuffer(m_Buffers[m_Slot], offset, 0);
}
