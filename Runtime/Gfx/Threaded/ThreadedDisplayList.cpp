#include "Runtime/Gfx/Threaded/ThreadedDisplayList.h"

#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Threads/BlockingRingBuffer.h"
#include "Runtime/Gfx/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/Threaded/GfxCommandTable.h"
#include "Runtime/Gfx/Threaded/GfxDeviceClient.h"
#include "Runtime/Gfx/Threaded/GfxDeviceWorker.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"

namespace
{
typedef void (*Resolver)(const GpuProgramParamPatch&, void*, const BuiltinShaderParamValues&,
                         const ShaderPropertySheet*);

struct PatchKind
{
    dynamic_array<GpuProgramParamPatch> GpuProgramParamPatches::*list;
    uint32_t size;
    Resolver resolve;
};

const PatchKind kKinds[] = {
    {&GpuProgramParamPatches::floats, ThreadedDisplayList::kFloatSize,
     &ThreadedDisplayList::ResolveFloatPatch},
    {&GpuProgramParamPatches::vectors, ThreadedDisplayList::kVectorSize,
     &ThreadedDisplayList::ResolveVectorPatch},
    {&GpuProgramParamPatches::matrices, ThreadedDisplayList::kMatrixSize,
     &ThreadedDisplayList::ResolveMatrixPatch},
    {&GpuProgramParamPatches::textures, ThreadedDisplayList::kTextureSize,
     &ThreadedDisplayList::ResolveTexturePatch},
    {&GpuProgramParamPatches::buffers, ThreadedDisplayList::kBufferSize,
     &ThreadedDisplayList::ResolveBufferPatch},
};

bool IsBuiltinName(int32_t nameID)
{
    return nameID != -1 && (static_cast<uint32_t>(nameID) >> 30) != 0;
}

int BuiltinIndex(int32_t nameID)
{
    return static_cast<int>(static_cast<uint32_t>(nameID) & 0x3FFFFFFFu);
}

// The value at a recorded source offset, when the sheet has that many bytes.
const uint8_t* ValueAt(const ShaderPropertySheet* properties, int32_t offset, uint32_t size)
{
    if (properties == nullptr || offset < 0 ||
        static_cast<size_t>(offset) + size > properties->GetValueSize())
        return nullptr;
    return properties->GetValue(offset);
}

const uint8_t* LookUp(const ShaderPropertySheet* properties, ShaderPropertyKind kind, int32_t nameID)
{
    if (properties == nullptr)
        return nullptr;
    return ValueAt(properties, properties->FindOffset(kind, nameID), 0);
}

const BuiltinShaderParamValues& CurrentBuiltins(const BuiltinShaderParamValues* given)
{
    static const BuiltinShaderParamValues s_None;
    if (given != nullptr)
        return *given;
    return IsGfxDevice() ? GetGfxDevice().GetBuiltinParamValues() : s_None;
}

GfxDeviceClient* CurrentClient()
{
    return IsGfxDevice() ? dynamic_cast<GfxDeviceClient*>(&GetGfxDevice()) : nullptr;
}
} // namespace

ThreadedDisplayList::ThreadedDisplayList(const void* bytes, size_t byteCount, GfxCommandQueue& queue)
    : m_Bytes(kMemTempJobAlloc), m_CalledLists(kMemDynamicArray)
{
    const uint8_t* begin = static_cast<const uint8_t*>(bytes);
    m_Bytes.assign(begin, begin + byteCount);
    for (const PatchKind& kind : kKinds)
        m_Patches.*kind.list = queue.patches.*kind.list;
    m_ShadersSet = queue.shadersSet;
    for (int i = 0; i < kShaderStageCount; ++i)
        m_StageActive[i] = queue.stageActive[i];
    m_StencilRefBits = queue.stencilRefBits;
    m_CalledLists.swap(queue.calledLists);
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (ThreadedDisplayList* called : m_CalledLists)
        ReleaseWithoutLabel(called);
}

bool ThreadedDisplayList::NeedsPropertySheet() const
{
    for (const PatchKind& kind : kKinds)
        for (const GpuProgramParamPatch& patch : m_Patches.*kind.list)
            if (!IsBuiltinName(patch.nameID) || kind.list == &GpuProgramParamPatches::buffers)
                return true;
    return false;
}

void ThreadedDisplayList::Call(const ShaderPropertySheet* properties)
{
    GfxDeviceClient* client = CurrentClient();
    if (client == nullptr)
    {
        ErrorString("A display list can only be called on the device client");
        return;
    }
    CallOn(*client, properties);
}

void ThreadedDisplayList::CallOn(GfxDeviceClient& device, const ShaderPropertySheet* properties)
{
    GfxDeviceClient* client = &device;
    const BuiltinShaderParamValues* builtins = &client->GetBuiltinParamValues();
    if (properties == nullptr && NeedsPropertySheet())
    {
        ErrorString("A display list with patched shader values was called without a property sheet");
        return;
    }
    if (client->IsSerializing())
    {
        AddRef();
        // A call made while recording is played with every playing of the
        // list being recorded: that list keeps this reference, and the worker
        // takes one of its own for each nested playing.
        if (client->IsRecording())
            client->GetCurrentQueue().calledLists.push_back(this);
        BlockingRingBuffer& stream = client->GetCurrentRing();
        stream.WriteValue<uint32_t>(kGfxCmdCallDisplayList);
        stream.WriteValue<const void*>(this);
        WritePatchValues(stream, properties, builtins);
    }
    else
    {
        PatchInPlace(properties, builtins);
        if (client->GetWorker() != nullptr)
            client->GetWorker()->CallDisplayList(this);
    }
    if (m_ShadersSet)
    {
        GfxCommandQueue& queue = client->GetCurrentQueue();
        for (int i = 0; i < kShaderStageCount; ++i)
            queue.stageActive[i] = m_StageActive[i];
    }
    client->SetStencilRefBits(m_StencilRefBits);
}

void ThreadedDisplayList::WritePatchValues(BlockingRingBuffer& stream, const ShaderPropertySheet* properties,
                                           const BuiltinShaderParamValues* given) const
{
    const BuiltinShaderParamValues& builtins = CurrentBuiltins(given);
    for (const PatchKind& kind : kKinds)
    {
        const dynamic_array<GpuProgramParamPatch>& patches = m_Patches.*kind.list;
        if (patches.empty())
            continue;
        uint8_t* block =
            static_cast<uint8_t*>(stream.ReserveWrite(static_cast<uint32_t>(patches.size()) * kind.size, 4));
        for (const GpuProgramParamPatch& patch : patches)
        {
            kind.resolve(patch, block, builtins, properties);
            block += kind.size;
        }
    }
}

void ThreadedDisplayList::PatchInPlace(const ShaderPropertySheet* properties,
                                       const BuiltinShaderParamValues* given)
{
    const BuiltinShaderParamValues& builtins = CurrentBuiltins(given);
    for (const PatchKind& kind : kKinds)
        for (const GpuProgramParamPatch& patch : m_Patches.*kind.list)
        {
            if (patch.destinationOffset < 0 ||
                static_cast<size_t>(patch.destinationOffset) + kind.size > m_Bytes.size())
                continue;
            kind.resolve(patch, m_Bytes.data() + patch.destinationOffset, builtins, properties);
        }
}

void ThreadedDisplayList::ApplyPatchValues(BlockingRingBuffer& reader)
{
    for (const PatchKind& kind : kKinds)
    {
        const dynamic_array<GpuProgramParamPatch>& patches = m_Patches.*kind.list;
        if (patches.empty())
            continue;
        const uint8_t* block = static_cast<const uint8_t*>(
            reader.ReserveRead(static_cast<uint32_t>(patches.size()) * kind.size, 4));
        for (const GpuProgramParamPatch& patch : patches)
        {
            if (patch.destinationOffset >= 0 &&
                static_cast<size_t>(patch.destinationOffset) + kind.size <= m_Bytes.size())
                std::memcpy(m_Bytes.data() + patch.destinationOffset, block, kind.size);
            block += kind.size;
        }
    }
}

void ThreadedDisplayList::ResolveFloatPatch(const GpuProgramParamPatch& patch, void* destination,
                                            const BuiltinShaderParamValues& builtins,
                                            const ShaderPropertySheet* properties)
{
    float value = 0.0f;
    if (IsBuiltinName(patch.nameID))
    {
        const int index = BuiltinIndex(patch.nameID);
        if (index < kBuiltinVectorParamCount)
            value = builtins.vectors[index].x;
    }
    else if (patch.sourceOffset >= 0)
    {
        if (const uint8_t* at = ValueAt(properties, patch.sourceOffset, kFloatSize))
            std::memcpy(&value, at, kFloatSize);
    }
    else if (const uint8_t* at = LookUp(properties, kShaderPropFloat, patch.nameID))
        std::memcpy(&value, at, kFloatSize);
    std::memcpy(destination, &value, kFloatSize);
}

void ThreadedDisplayList::ResolveVectorPatch(const GpuProgramParamPatch& patch, void* destination,
                                             const BuiltinShaderParamValues& builtins,
                                             const ShaderPropertySheet* properties)
{
    const void* source = nullptr;
    if (IsBuiltinName(patch.nameID))
    {
        const int index = BuiltinIndex(patch.nameID);
        if (index < kBuiltinVectorParamCount)
            source = &builtins.vectors[index];
    }
    else if (patch.sourceOffset >= 0)
        source = ValueAt(properties, patch.sourceOffset, kVectorSize);
    else
        source = LookUp(properties, kShaderPropVector, patch.nameID);
    if (source != nullptr)
        std::memcpy(destination, source, kVectorSize);
    else
        std::memset(destination, 0, kVectorSize);
}

void ThreadedDisplayList::ResolveMatrixPatch(const GpuProgramParamPatch& patch, void* destination,
                                             const BuiltinShaderParamValues& builtins,
                                             const ShaderPropertySheet* properties)
{
    const void* source = nullptr;
    if (IsBuiltinName(patch.nameID))
    {
        const int index = BuiltinIndex(patch.nameID);
        if (index < kBuiltinMatrixParamCount)
            source = &builtins.matrices[index];
    }
    else if (patch.sourceOffset >= 0)
        source = ValueAt(properties, patch.sourceOffset, kMatrixSize);
    else
        source = LookUp(properties, kShaderPropMatrix, patch.nameID);
    if (source != nullptr)
        std::memcpy(destination, source, kMatrixSize);
    else
    {
        const Matrix4x4f identity;
        std::memcpy(destination, &identity, kMatrixSize);
    }
}

void ThreadedDisplayList::ResolveTexturePatch(const GpuProgramParamPatch& patch, void* destination,
                                              const BuiltinShaderParamValues& builtins,
                                              const ShaderPropertySheet* properties)
{
    // A texture value starts with its texture ID and its default-texture kind.
    const uint8_t* value = nullptr;
    if (IsBuiltinName(patch.nameID))
    {
        const int index = BuiltinIndex(patch.nameID);
        if (index < kBuiltinTexParamCount)
            value = reinterpret_cast<const uint8_t*>(&builtins.textures[index]);
    }
    else if (patch.sourceOffset >= 0)
        value = ValueAt(properties, patch.sourceOffset, 8);
    if (value == nullptr)
    {
        std::memset(destination, 0, kTextureSize);
        return;
    }
    int32_t textureID;
    int32_t kind;
    std::memcpy(&textureID, value, 4);
    std::memcpy(&kind, value + 4, 4);
    if (textureID == 0)
        textureID = GetDefaultTextureIDForDimension(kind);
    const GfxTextureBinding binding{patch.textureIndex, patch.samplerIndex, textureID};
    std::memcpy(destination, &binding, kTextureSize);
}

void ThreadedDisplayList::ResolveBufferPatch(const GpuProgramParamPatch& patch, void* destination,
                                             const BuiltinShaderParamValues&,
                                             const ShaderPropertySheet* properties)
{
    int32_t value = 0;
    const uint8_t* at = patch.sourceOffset >= 0 ? ValueAt(properties, patch.sourceOffset, kBufferSize)
                                                : LookUp(properties, kShaderPropBuffer, patch.nameID);
    if (at != nullptr)
        std::memcpy(&value, at, kBufferSize);
    std::memcpy(destination, &value, kBufferSize);
}
