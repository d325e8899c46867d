#include "Runtime/Gfx/GLES/Programs/VertexAttributesGLES.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GLES/DataBufferGLES.h"
#include "Runtime/Gfx/GLES/DrawBufferGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/VertexData/VertexData.h"

namespace
{
enum
{
    kChannelNormal = 1,
    kChannelTangent = 7,
    kVertexFormatUInt32 = 4,
};

// Every vertex buffer of the OpenGL ES device, its default streams included,
// is a VertexBufferGLES.
uint32_t GLNameOf(VertexBuffer* buffer)
{
    const DataBufferGLES* data = static_cast<VertexBufferGLES*>(buffer)->dataBuffer();
    return data != nullptr ? data->name() : 0;
}
} // namespace

int VertexAttributeForInputSlotGLES(int slot)
{
    if (slot < 0 || slot >= kMaxVertexShaderInputs || slot == kVertexInputSlotUnused)
        return -1;
    if (slot < kVertexInputSlotUnused)
        return slot;
    if (slot < 12)
        return slot - 1;
    return slot - 12;
}

int VertexAttributeKindForInputSlotGLES(int slot)
{
    return slot == 1 || slot >= 12 ? 1 : 0;
}

void SetupVertexAttributes(CallLayerGLES& gl, const VertexChannelBindings& bindings,
                           const VertexChannelsLayout& layout, const VertexStreamSource* streams,
                           int firstVertex, int streamCount, int useDefaultStream)
{
    const int maxAttributes = GetGraphicsCaps().gles.maxVertexAttributes;
    uint32_t used = 0;
    const uint32_t mask = bindings.targetMask;
    // The GL name of the last stream looked at: channels mostly share one.
    int namedStream = -1;
    uint32_t streamName = 0;
    for (int slot = 0; slot < kMaxVertexShaderInputs && (mask >> slot) != 0; ++slot)
    {
        if (((mask >> slot) & 1) == 0)
            continue;
        // NOLINTNEXTLINE(bugprone-signed-char-misuse): a channel number or -1, not a character
        const int channel = bindings.sourceForTarget[slot];
        if (channel < 0 || channel >= kVertexChannelCount)
            continue;
        const ChannelInfo& info = layout.channels[channel];
        if (info.dimension == 0 || info.stream > streamCount ||
            (info.stream == streamCount && useDefaultStream == 0))
            continue;

        VertexBuffer* buffer = nullptr;
        uint32_t name = 0;
        int stride = 0;
        if (info.stream == streamCount)
        {
            if (!IsGfxDevice())
                continue;
            const int kind = channel == kChannelNormal || channel == kChannelTangent ? 1 : 0;
            std::pair<VertexBuffer*, int> stream =
                GetGfxDevice().GetDefaultVertexStream(kind, useDefaultStream);
            buffer = stream.first;
            stride = stream.second;
            if (buffer != nullptr)
                name = GLNameOf(buffer);
        }
        else
        {
            buffer = streams[info.stream].buffer;
            stride = static_cast<int>(streams[info.stream].stride);
            if (buffer != nullptr)
            {
                if (namedStream != info.stream)
                {
                    namedStream = info.stream;
                    streamName = GLNameOf(buffer);
                }
                name = streamName;
            }
        }
        if (buffer == nullptr)
            continue;

        const uintptr_t offset =
            static_cast<uintptr_t>(stride) * static_cast<uintptr_t>(firstVertex) + info.offset;
        if (slot == kVertexInputSlotUnused)
        {
            PrintConsole("Warning: unspecified texcoord bound\n");
            continue;
        }
        const int attribute = VertexAttributeForInputSlotGLES(slot);
        if (attribute >= maxAttributes)
        {
            PrintConsole("Warning: Exceeds maximum vertex attributes.\n");
            continue;
        }
        // Format 4 (32-bit integers) is read as integers whatever the slot.
        const int kind = info.format == kVertexFormatUInt32 ? 2 : VertexAttributeKindForInputSlotGLES(slot);
        const int components = info.dimension;
        used |= 1u << attribute;
        gl.SetVertexAttrib(attribute, name, kind, components, info.format, stride, offset);
    }
    // Only what the shadow may hold enabled needs a disable (all of it while
    // the shadow is not trusted).
    const uint32_t candidates = gl.cacheValid() ? gl.enabledVertexAttribs() : ~0u;
    for (int attribute = 1; attribute < maxAttributes; ++attribute)
        if ((used & (1u << attribute)) == 0 && ((candidates >> attribute) & 1) != 0)
            gl.DisableVertexAttrib(attribute);
}
