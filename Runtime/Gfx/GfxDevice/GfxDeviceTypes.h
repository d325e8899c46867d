#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Utilities/ThreadSharedObject.h"

// Renderer numbers: the API a device talks to. 0 means no real device.
enum GfxDeviceRenderer : int
{
    kGfxRendererNone = 0,
    kGfxRendererUnsupported = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererMetal = 16,
    kGfxRendererOpenGLCore = 17,
};

enum GfxPrimitiveType : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

// Bit of SetWorldMatrixAndType's transform type: an odd number of negative
// scale axes, which reverses the triangle winding.
enum
{
    kOddNegativeScaleTransform = 4,
};

enum GfxClearFlags : uint32_t
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7,
};

enum ShaderStage : int
{
    kShaderStageCount = 6,
};

// Render-state descriptions. Equal descriptions give the same device handle.
struct GfxBlendState
{
    uint32_t renderTargetWriteMask;
    uint8_t srcBlend;
    uint8_t dstBlend;
    uint8_t srcBlendAlpha;
    uint8_t dstBlendAlpha;
    uint8_t blendOp;
    uint8_t blendOpAlpha;
    uint8_t alphaToMask;
};

struct GfxDepthState
{
    uint8_t depthWrite;
    uint8_t depthFunc;
};

struct GfxStencilState
{
    uint8_t stencilEnable;
    uint8_t readMask;
    uint8_t writeMask;
    uint8_t stencilFuncFront;
    uint8_t stencilPassOpFront;
    uint8_t stencilFailOpFront;
    uint8_t stencilZFailOpFront;
    uint8_t stencilFuncBack;
    uint8_t stencilPassOpBack;
    uint8_t stencilFailOpBack;
    uint8_t stencilZFailOpBack;
};

struct GfxRasterState
{
    int32_t cullMode;
    int32_t depthBias;
    float slopeScaledDepthBias;
};

// Opaque per-device records behind the state handles.
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceStencilState;
struct DeviceRasterState;

struct RectInt
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const RectInt&) const = default;
};

// A texture handle; 0 is no texture. Handed out by GfxDevice::CreateTextureID.
typedef int32_t TextureID;

struct GfxTextureBinding
{
    int32_t textureUnit;
    int32_t secondValue;
    TextureID textureID;
};

struct DrawBuffersRange
{
    GfxPrimitiveType topology;
    int32_t firstIndexByte;
    int32_t indexCount;
    int32_t baseVertex;
    int32_t firstVertex;
    int32_t vertexCount;
    int32_t instanceCount;
};

enum GfxBufferTarget : int32_t
{
    kGfxBufferTargetVertex = 0,
    kGfxBufferTargetIndex = 1,
};

// Base of the back ends' vertex and index buffers. Each device keeps one
// intrusive circular list per target; creating a buffer links it at the front.
class GfxBuffer
{
public:
    GfxBuffer* listPrevious = nullptr;
    GfxBuffer* listNext = nullptr;
    GfxBufferTarget target = kGfxBufferTargetVertex;
    int32_t usageMode = 0;
    int32_t updateValue = 0;
    size_t size = 0;

    bool IsInList() const { return listNext != nullptr; }
};

class VertexBuffer : public GfxBuffer
{
};

class IndexBuffer : public GfxBuffer
{
};

// One vertex stream of a draw: its buffer and the bytes from one vertex to the
// next. (The vertex layout's own stream record, `VertexStream`, is the mesh
// data's: channel mask, offset and stride inside the data block.)
struct VertexStreamSource
{
    VertexBuffer* buffer = nullptr;
    uint32_t stride = 0;
};

enum RenderSurfaceFlags : uint32_t
{
    // The back end could not create the surface's API objects.
    kSurfaceCreateFailed = 0x40,
};

// A colour or depth surface. Back ends append their own data; the whole
// record is GetRenderSurfaceRecordSize bytes, allocated zero-filled.
struct RenderSurfaceBase
{
    TextureID textureID;
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t samples;
    uint32_t flags;
    int32_t dimension;
    // Load action 2: the contents need not be loaded.
    uint8_t loadAction;
    uint8_t storeAction;
    uint8_t colorSurface;
    uint8_t backBuffer;
};

enum
{
    kMaxColorRenderTargets = 8,
    // Set-up flag: switch even when the set-up equals the active one.
    kRenderTargetForceSwitch = 0x10,
};

// The size of a display surface: width, height, depth (1), sample count and
// dimension count (1), as the application layer describes it.
struct DisplaySurfaceDesc
{
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t samples;
    int32_t dimension;
};

struct RenderSurfaceSetup
{
    RenderSurfaceBase* color[kMaxColorRenderTargets];
    RenderSurfaceBase* depth;
    int32_t colorCount;
    int32_t mipLevel;
    int32_t cubemapFace;
    uint32_t flags;
    uint8_t colorLoadAction[kMaxColorRenderTargets];
    uint8_t colorStoreAction[kMaxColorRenderTargets];
    uint8_t depthLoadAction;
    uint8_t depthStoreAction;
};

struct GfxDeviceAsyncCommand
{
    // Argument of a deferred render callback; released through the device so
    // that a render thread's last use comes first.
    class Arg : public ThreadSharedObject
    {
    };
};

static_assert(sizeof(GfxBlendState) == 12);
static_assert(sizeof(GfxDepthState) == 2);
static_assert(sizeof(GfxStencilState) == 11);
static_assert(sizeof(GfxRasterState) == 12);
static_assert(sizeof(RectInt) == 16);
static_assert(sizeof(GfxTextureBinding) == 12);
static_assert(sizeof(DrawBuffersRange) == 28);
static_assert(sizeof(GfxBuffer) == 40);
static_assert(sizeof(RenderSurfaceBase) == 32);
static_assert(offsetof(RenderSurfaceBase, loadAction) == 28);
static_assert(sizeof(RenderSurfaceSetup) == 112);
static_assert(offsetof(RenderSurfaceSetup, colorLoadAction) == 88);
