#pragma once

#include <cstdint>
#include <cstring>
#include <map>

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

class CallLayerGLES;
class GlslGpuProgramGLES;
class GpuProgramParamTable;

// The device's state objects: one per distinct description, owned by the
// device's maps and never freed while the device lives, so callers compare
// and keep plain pointers.

struct DeviceBlendStateGLES
{
    // The engine description without its last word.
    uint32_t writeMask;
    uint8_t factors[4];
    uint8_t colorOp;
    uint8_t alphaOp;
    uint8_t following[2];
    uint16_t glFactors[4];
    uint16_t glColorOp;
    uint16_t glAlphaOp;
    // Bit 0: a min or max operation; bit 1: an advanced operation.
    uint16_t flags;

    bool IsOpaque() const { return factors[0] == 1 && factors[1] == 0 && factors[2] == 1 && factors[3] == 0; }
};

struct DeviceDepthStateGLES
{
    uint8_t write;
    uint8_t function;
    uint16_t glFunction;
};

struct DeviceStencilStateGLES
{
    // The whole engine description; the call layer reads these bytes.
    GfxStencilState desc;
    uint16_t glFunctions[2];
    uint16_t glOps[6];
};

struct DeviceRasterStateGLES
{
    int32_t cullMode;
    int32_t depthBias;
    float slopeBias;
};

struct BlendKeyGLES
{
    uint8_t bytes[12];
    bool operator<(const BlendKeyGLES& other) const
    {
        return std::memcmp(bytes, other.bytes, sizeof bytes) < 0;
    }
};
struct StencilKeyGLES
{
    uint8_t bytes[sizeof(GfxStencilState)];
    bool operator<(const StencilKeyGLES& other) const
    {
        return std::memcmp(bytes, other.bytes, sizeof bytes) < 0;
    }
};
struct RasterKeyGLES
{
    int32_t cullMode;
    int32_t depthBias;
    float slopeBias;
    bool operator<(const RasterKeyGLES& other) const
    {
        if (cullMode != other.cullMode)
            return cullMode < other.cullMode;
        if (depthBias != other.depthBias)
            return depthBias < other.depthBias;
        return slopeBias < other.slopeBias;
    }
};

// One texture unit as the device bound it.
struct TextureUnitGLES
{
    uint32_t name = 0;
    int32_t dimension = 2;
    int32_t samplerKind = -1;
};

// Which GPU writes still need a memory barrier before a later read. Each
// kind keeps the counter value of its last issue; a resource written after
// that (its write stamp is newer) needs the kind's barrier before it is read.
enum MemoryBarrierKindGLES
{
    kBarrierVertexAttribArray = 0,
    kBarrierElementArray = 1,
    kBarrierUniform = 2,
    kBarrierTextureFetch = 3,
    kBarrierShaderImageAccess = 4,
    kBarrierCommand = 5,
    kBarrierPixelBuffer = 6,
    kBarrierTextureUpdate = 7,
    kBarrierBufferUpdate = 8,
    kBarrierFramebuffer = 9,
    kBarrierTransformFeedback = 10,
    kBarrierAtomicCounter = 11,
    kBarrierShaderStorage = 12,
    kBarrierKindCount = 13,
};

struct MemoryBarriersGLES
{
    enum : uint32_t
    {
        // Everything but command, pixel-buffer, texture-update and
        // buffer-update barriers.
        kDrawMask = 0x3C2F,
    };
    static uint32_t Bit(int kind);

    uint64_t counter = 1;
    uint64_t stamps[kBarrierKindCount] = {};
    uint32_t pending = 0;
    uint32_t mask = kDrawMask;

    // Adds the kind's bit to the pending bits when the write is newer than
    // the kind's last barrier.
    void AddIfWritten(uint64_t writeStamp, int kind)
    {
        if (writeStamp > stamps[kind])
            pending |= Bit(kind);
    }
    // Issues the kind's barrier at once when the write is newer than it.
    void IssueNow(CallLayerGLES& gl, uint64_t writeStamp, int kind);
    // Issues the pending bits the mask allows, then resets the mask.
    void IssuePending(CallLayerGLES& gl);
    void Reset() { *this = MemoryBarriersGLES(); }
};

// Everything the device has applied. Dirty bits: 1 world, 2 view,
// 4 projection.
class UniformBufferSetGLES;

struct DeviceStateGLES
{
    enum
    {
        kDirtyWorld = 1,
        kDirtyView = 2,
        kDirtyProjection = 4,
    };

    CallLayerGLES* gl = nullptr;
    // The device's constant buffers, which programs write their block
    // members into.
    UniformBufferSetGLES* uniformBuffers = nullptr;
    Matrix4x4f world;
    Matrix4x4f projection;
    Matrix4x4f worldView;
    uint32_t dirty = 0;
    TextureUnitGLES units[32];
    int32_t activeUnit = 0;
    uint32_t samplers[4] = {};
    const GlslGpuProgramGLES* program = nullptr;
    const GpuProgramParamTable* programParams = nullptr;
    const DeviceDepthStateGLES* depth = nullptr;
    const DeviceStencilStateGLES* stencil = nullptr;
    const DeviceBlendStateGLES* blend = nullptr;
    const DeviceRasterStateGLES* raster = nullptr;
    std::map<uint16_t, DeviceDepthStateGLES> depthStates;
    std::map<StencilKeyGLES, DeviceStencilStateGLES> stencilStates;
    std::map<BlendKeyGLES, DeviceBlendStateGLES> blendStates;
    std::map<RasterKeyGLES, DeviceRasterStateGLES> rasterStates;
    const DeviceDepthStateGLES* defaultDepth = nullptr;
    const DeviceBlendStateGLES* defaultBlend = nullptr;
    RectInt viewport;
    RectInt scissor;
    bool scissorEnabled = false;
    int32_t stencilRef = -1;
    bool oddNegativeScale = false;
    bool sRGBWriteRequested = false;
    MemoryBarriersGLES barriers;
};

// The process-wide current device state (the device's, while one lives).
DeviceStateGLES* GetDeviceStateGLES();
void SetDeviceStateGLES(DeviceStateGLES* state);

// Find-or-insert of the state objects; never null.
const DeviceBlendStateGLES* GetBlendStateGLES(DeviceStateGLES& state, const GfxBlendState& desc);
const DeviceDepthStateGLES* GetDepthStateGLES(DeviceStateGLES& state, const GfxDepthState& desc);
const DeviceStencilStateGLES* GetStencilStateGLES(DeviceStateGLES& state, const GfxStencilState& desc);
const DeviceRasterStateGLES* GetRasterStateGLES(DeviceStateGLES& state, const GfxRasterState& desc);

// Primitive count of a sub-draw of `count` indices or vertices.
int PrimitiveCountGLES(int topology, int count);
