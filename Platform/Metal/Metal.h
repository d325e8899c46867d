#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A recording and validating stand-in for the GPU interface the Metal back
// end and the shell's Metal surfaces use. Objects are CPU records: buffers and
// textures own real memory (contents, replaceRegion, getBytes), clears,
// resolves, blits and mipmap generation run on the CPU as they are encoded,
// draws are recorded but not rasterised (except the embedded final-blit
// program, which runs natively so that its pixels can be checked). Every call
// is checked; a violation (an encoder opened while another is open, a draw
// without a pipeline, attachment formats that differ from the pass, a missing
// vertex buffer, a misaligned or out-of-range constant offset, a texture used
// beyond its usage flags ...) is recorded in the device's error list, which
// tests require to be empty. Command buffers keep their command stream, which
// DecodeCommands turns into text. Completion of committed command buffers is
// under test control. Main thread only.
namespace mtl
{
enum MTLPixelFormat : uint32_t
{
    PixelFormatInvalid = 0,
    PixelFormatA8Unorm = 1,
    PixelFormatR8Unorm = 10,
    PixelFormatR8Unorm_sRGB = 11,
    PixelFormatR16Unorm = 20,
    PixelFormatR16Float = 25,
    PixelFormatR32Uint = 53,
    PixelFormatRG8Unorm = 30,
    PixelFormatB5G6R5Unorm = 40,
    PixelFormatA1BGR5Unorm = 41,
    PixelFormatABGR4Unorm = 42,
    PixelFormatR32Float = 55,
    PixelFormatRG16Float = 65,
    PixelFormatRGBA8Unorm = 70,
    PixelFormatRGBA8Unorm_sRGB = 71,
    PixelFormatBGRA8Unorm = 80,
    PixelFormatBGRA8Unorm_sRGB = 81,
    PixelFormatRGB10A2Unorm = 90,
    PixelFormatRG11B10Float = 92,
    PixelFormatRG32Uint = 103,
    PixelFormatRG32Float = 105,
    PixelFormatRGBA16Float = 115,
    PixelFormatRGBA16Uint = 123,
    PixelFormatRGBA32Float = 125,
    PixelFormatPVRTC_RGB_2BPP = 160,
    PixelFormatPVRTC_RGB_4BPP = 162,
    PixelFormatPVRTC_RGBA_2BPP = 164,
    PixelFormatPVRTC_RGBA_4BPP = 166,
    PixelFormatEAC_R11Unorm = 170,
    PixelFormatETC2_RGB8 = 180,
    PixelFormatASTC_4x4_sRGB = 186,
    PixelFormatASTC_4x4_LDR = 204,
    PixelFormatDepth32Float = 252,
    PixelFormatStencil8 = 253,
};

// Bytes of one pixel (0 for block formats and unknown values).
uint32_t BytesPerPixel(MTLPixelFormat format);
// Block edge and bytes per block of a compressed format ({0, 0} otherwise).
struct BlockInfo
{
    uint32_t width;
    uint32_t height;
    uint32_t bytes;
};
BlockInfo BlockInfoOf(MTLPixelFormat format);
// Bytes of one image of the given size in the format.
size_t ImageBytes(MTLPixelFormat format, uint32_t width, uint32_t height);
const char* PixelFormatName(MTLPixelFormat format);

enum TextureType : uint32_t
{
    TextureType2D = 2,
    TextureType2DMultisample = 4,
    TextureTypeCube = 5,
    TextureType3D = 7,
};

enum TextureUsage : uint32_t
{
    TextureUsageShaderRead = 1,
    TextureUsageShaderWrite = 2,
    TextureUsageRenderTarget = 4,
};

struct TextureDescriptor
{
    TextureType textureType = TextureType2D;
    MTLPixelFormat pixelFormat = PixelFormatBGRA8Unorm;
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t depth = 1;
    uint32_t mipmapLevelCount = 1;
    uint32_t sampleCount = 1;
    uint32_t arrayLength = 1;
    // Textures made by the engine are sampled and rendered into.
    uint32_t usage = TextureUsageShaderRead | TextureUsageRenderTarget;

    static TextureDescriptor Texture2D(MTLPixelFormat format, uint32_t width, uint32_t height,
                                       bool mipmapped);
};

class Device;

// Every object has a device-wide number (for decoded streams) and a label.
class Object : public std::enable_shared_from_this<Object>
{
public:
    explicit Object(Device& device);
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    const std::string& label() const { return m_Label; }
    void setLabel(const std::string& label) { m_Label = label; }
    Device& device() const { return m_Device; }
    uint32_t objectID() const { return m_ObjectID; }
    // The label, or "<kind>#<number>" without one.
    std::string Name(const char* kind) const;

private:
    Device& m_Device;
    uint32_t m_ObjectID;
    std::string m_Label;
};

struct Origin
{
    uint32_t x = 0, y = 0, z = 0;
};
struct Size
{
    uint32_t width = 0, height = 0, depth = 1;
};
struct Region
{
    Origin origin;
    Size size;
    static Region Make2D(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
    {
        return Region{{x, y, 0}, {width, height, 1}};
    }
};

class Texture : public Object
{
public:
    Texture(Device& device, const TextureDescriptor& descriptor);
    const TextureDescriptor& descriptor() const { return m_Descriptor; }
    uint32_t width() const { return m_Descriptor.width; }
    uint32_t height() const { return m_Descriptor.height; }
    uint32_t depth() const { return m_Descriptor.depth; }
    MTLPixelFormat pixelFormat() const { return m_Descriptor.pixelFormat; }
    uint32_t sampleCount() const { return m_Descriptor.sampleCount; }
    uint32_t mipmapLevelCount() const { return m_Descriptor.mipmapLevelCount; }
    uint32_t usage() const { return m_Descriptor.usage; }
    TextureType textureType() const { return m_Descriptor.textureType; }
    // Cube faces (6), array slices or 1.
    uint32_t sliceCount() const;
    uint32_t LevelWidth(uint32_t level) const;
    uint32_t LevelHeight(uint32_t level) const;
    uint32_t LevelDepth(uint32_t level) const;

    // Rows top-down; bytesPerRow 0 means packed rows (block formats).
    void replaceRegion(const Region& region, uint32_t level, uint32_t slice, const void* bytes,
                       size_t bytesPerRow, size_t bytesPerImage);
    void replaceRegion(const Region& region, uint32_t level, const void* bytes, size_t bytesPerRow)
    {
        replaceRegion(region, level, 0, bytes, bytesPerRow, 0);
    }
    void getBytes(void* bytes, size_t bytesPerRow, const Region& region, uint32_t level,
                  uint32_t slice = 0) const;
    // The memory of one slice and level (z images after each other).
    std::vector<uint8_t>& Storage(uint32_t slice, uint32_t level);
    const std::vector<uint8_t>& Storage(uint32_t slice, uint32_t level) const;
    // How many times replaceRegion was called (tests of uploads).
    int replaceCount() const { return m_ReplaceCount; }

private:
    bool CheckRegion(const Region& region, uint32_t level, uint32_t slice, const char* call) const;

    TextureDescriptor m_Descriptor;
    std::vector<std::vector<uint8_t>> m_Storage;
    int m_ReplaceCount = 0;
};
using TextureRef = std::shared_ptr<Texture>;

class Buffer : public Object
{
public:
    Buffer(Device& device, size_t length, uint32_t options);
    void* contents() { return m_Bytes.data(); }
    size_t length() const { return m_Bytes.size(); }
    uint32_t options() const { return m_Options; }

private:
    std::vector<uint8_t> m_Bytes;
    uint32_t m_Options;
};
using BufferRef = std::shared_ptr<Buffer>;

// An error as Metal reports it: a localized description and failure reason.
struct Error
{
    std::string localizedDescription;
    std::string localizedFailureReason;
};

// A compiled function. The final-blit fragment function runs natively.
class Function : public Object
{
public:
    enum Kind
    {
        kVertex,
        kFragment,
    };
    Function(Device& device, std::string name, Kind kind, bool nativeBlit)
        : Object(device), m_Name(std::move(name)), m_Kind(kind), m_NativeBlit(nativeBlit)
    {
    }
    const std::string& name() const { return m_Name; }
    Kind kind() const { return m_Kind; }
    bool nativeBlit() const { return m_NativeBlit; }

private:
    std::string m_Name;
    Kind m_Kind;
    bool m_NativeBlit;
};
using FunctionRef = std::shared_ptr<Function>;

class Library : public Object
{
public:
    Library(Device& device, std::vector<FunctionRef> functions)
        : Object(device), m_Functions(std::move(functions))
    {
    }
    // None when the source defines no function of that name.
    FunctionRef newFunctionWithName(const std::string& name) const;

private:
    std::vector<FunctionRef> m_Functions;
};
using LibraryRef = std::shared_ptr<Library>;

enum MTLVertexFormat : uint32_t
{
    VertexFormatInvalid = 0,
    VertexFormatUChar2 = 1,
    VertexFormatUChar3 = 2,
    VertexFormatUChar4 = 3,
    VertexFormatHalf2 = 25,
    VertexFormatHalf3 = 26,
    VertexFormatHalf4 = 27,
    VertexFormatFloat = 28,
    VertexFormatFloat2 = 29,
    VertexFormatFloat3 = 30,
    VertexFormatFloat4 = 31,
    VertexFormatUChar4Normalized = 9,
};

enum VertexStepFunction : uint32_t
{
    VertexStepFunctionConstant = 0,
    VertexStepFunctionPerVertex = 1,
};

struct VertexAttributeDescriptor
{
    MTLVertexFormat format = VertexFormatInvalid;
    uint32_t offset = 0;
    uint32_t bufferIndex = 0;
};
struct VertexBufferLayoutDescriptor
{
    uint32_t stride = 0;
    VertexStepFunction stepFunction = VertexStepFunctionPerVertex;
    uint32_t stepRate = 1;
};
enum
{
    kMaxVertexAttributes = 31,
    kMaxBufferIndices = 31,
    kMaxColorAttachments = 8,
    kMaxTextureIndices = 31,
};
struct VertexDescriptor
{
    VertexAttributeDescriptor attributes[kMaxVertexAttributes];
    VertexBufferLayoutDescriptor layouts[kMaxBufferIndices];
};

enum MTLBlendOperation : uint32_t
{
    BlendOperationAdd = 0,
    BlendOperationSubtract = 1,
    BlendOperationReverseSubtract = 2,
    BlendOperationMin = 3,
    BlendOperationMax = 4,
};
enum MTLBlendFactor : uint32_t
{
    BlendFactorZero = 0,
    BlendFactorOne = 1,
    BlendFactorSourceColor = 2,
    BlendFactorOneMinusSourceColor = 3,
    BlendFactorSourceAlpha = 4,
    BlendFactorOneMinusSourceAlpha = 5,
    BlendFactorDestinationColor = 6,
    BlendFactorOneMinusDestinationColor = 7,
    BlendFactorDestinationAlpha = 8,
    BlendFactorOneMinusDestinationAlpha = 9,
    BlendFactorSourceAlphaSaturated = 10,
};
enum ColorWriteMask : uint32_t
{
    ColorWriteMaskNone = 0,
    ColorWriteMaskAlpha = 1,
    ColorWriteMaskBlue = 2,
    ColorWriteMaskGreen = 4,
    ColorWriteMaskRed = 8,
    ColorWriteMaskAll = 15,
};

struct RenderPipelineColorAttachmentDescriptor
{
    MTLPixelFormat pixelFormat = PixelFormatInvalid;
    bool blendingEnabled = false;
    MTLBlendOperation rgbBlendOperation = BlendOperationAdd;
    MTLBlendOperation alphaBlendOperation = BlendOperationAdd;
    MTLBlendFactor sourceRGBBlendFactor = BlendFactorOne;
    MTLBlendFactor destinationRGBBlendFactor = BlendFactorZero;
    MTLBlendFactor sourceAlphaBlendFactor = BlendFactorOne;
    MTLBlendFactor destinationAlphaBlendFactor = BlendFactorZero;
    uint32_t writeMask = ColorWriteMaskAll;
};

struct RenderPipelineDescriptor
{
    FunctionRef vertexFunction;
    FunctionRef fragmentFunction;
    VertexDescriptor vertexDescriptor;
    bool hasVertexDescriptor = false;
    RenderPipelineColorAttachmentDescriptor colorAttachments[kMaxColorAttachments];
    MTLPixelFormat depthAttachmentPixelFormat = PixelFormatInvalid;
    MTLPixelFormat stencilAttachmentPixelFormat = PixelFormatInvalid;
    uint32_t sampleCount = 1;
    std::string label;
};

class RenderPipelineState : public Object
{
public:
    RenderPipelineState(Device& device, const RenderPipelineDescriptor& descriptor)
        : Object(device), m_Descriptor(descriptor)
    {
        setLabel(descriptor.label);
    }
    const RenderPipelineDescriptor& descriptor() const { return m_Descriptor; }

private:
    RenderPipelineDescriptor m_Descriptor;
};
using RenderPipelineStateRef = std::shared_ptr<RenderPipelineState>;

enum MTLCompareFunction : uint32_t
{
    CompareFunctionNever = 0,
    CompareFunctionLess = 1,
    CompareFunctionEqual = 2,
    CompareFunctionLessEqual = 3,
    CompareFunctionGreater = 4,
    CompareFunctionNotEqual = 5,
    CompareFunctionGreaterEqual = 6,
    CompareFunctionAlways = 7,
};
struct StencilDescriptor
{
    MTLCompareFunction stencilCompareFunction = CompareFunctionAlways;
    uint32_t stencilFailureOperation = 0;
    uint32_t depthFailureOperation = 0;
    uint32_t depthStencilPassOperation = 0;
    uint32_t readMask = 0xFFFFFFFFu;
    uint32_t writeMask = 0xFFFFFFFFu;
};
struct DepthStencilDescriptor
{
    MTLCompareFunction depthCompareFunction = CompareFunctionAlways;
    bool depthWriteEnabled = false;
    std::shared_ptr<StencilDescriptor> frontFaceStencil;
    std::shared_ptr<StencilDescriptor> backFaceStencil;
    std::string label;
};
class DepthStencilState : public Object
{
public:
    DepthStencilState(Device& device, const DepthStencilDescriptor& descriptor)
        : Object(device), m_Descriptor(descriptor)
    {
        setLabel(descriptor.label);
    }
    const DepthStencilDescriptor& descriptor() const { return m_Descriptor; }

private:
    DepthStencilDescriptor m_Descriptor;
};
using DepthStencilStateRef = std::shared_ptr<DepthStencilState>;

enum SamplerMinMagFilter : uint32_t
{
    SamplerMinMagFilterNearest = 0,
    SamplerMinMagFilterLinear = 1,
};
enum SamplerMipFilter : uint32_t
{
    SamplerMipFilterNotMipmapped = 0,
    SamplerMipFilterNearest = 1,
    SamplerMipFilterLinear = 2,
};
enum SamplerAddressMode : uint32_t
{
    SamplerAddressModeClampToEdge = 0,
    SamplerAddressModeRepeat = 2,
};
struct SamplerDescriptor
{
    SamplerMinMagFilter minFilter = SamplerMinMagFilterNearest;
    SamplerMinMagFilter magFilter = SamplerMinMagFilterNearest;
    SamplerMipFilter mipFilter = SamplerMipFilterNotMipmapped;
    uint32_t maxAnisotropy = 1;
    SamplerAddressMode sAddressMode = SamplerAddressModeClampToEdge;
    SamplerAddressMode tAddressMode = SamplerAddressModeClampToEdge;
    SamplerAddressMode rAddressMode = SamplerAddressModeClampToEdge;
    std::string label;
};
class SamplerState : public Object
{
public:
    SamplerState(Device& device, const SamplerDescriptor& descriptor)
        : Object(device), m_Descriptor(descriptor)
    {
        setLabel(descriptor.label);
    }
    const SamplerDescriptor& descriptor() const { return m_Descriptor; }

private:
    SamplerDescriptor m_Descriptor;
};
using SamplerStateRef = std::shared_ptr<SamplerState>;

enum LoadAction : uint32_t
{
    LoadActionDontCare = 0,
    LoadActionLoad = 1,
    LoadActionClear = 2,
};
enum StoreAction : uint32_t
{
    StoreActionDontCare = 0,
    StoreActionStore = 1,
    StoreActionMultisampleResolve = 2,
};
struct RenderPassAttachmentDescriptor
{
    TextureRef texture;
    uint32_t level = 0;
    uint32_t slice = 0;
    LoadAction loadAction = LoadActionDontCare;
    StoreAction storeAction = StoreActionDontCare;
    TextureRef resolveTexture;
};
struct ClearColor
{
    double red = 0.0, green = 0.0, blue = 0.0, alpha = 1.0;
};
struct RenderPassDescriptor
{
    RenderPassAttachmentDescriptor colorAttachments[kMaxColorAttachments];
    ClearColor clearColors[kMaxColorAttachments];
    RenderPassAttachmentDescriptor depthAttachment;
    double clearDepth = 1.0;
    RenderPassAttachmentDescriptor stencilAttachment;
    uint32_t clearStencil = 0;
};

enum PrimitiveType : uint32_t
{
    PrimitiveTypePoint = 0,
    PrimitiveTypeLine = 1,
    PrimitiveTypeLineStrip = 2,
    PrimitiveTypeTriangle = 3,
    PrimitiveTypeTriangleStrip = 4,
};
enum IndexType : uint32_t
{
    IndexTypeUInt16 = 0,
    IndexTypeUInt32 = 1,
};
enum CullMode : uint32_t
{
    CullModeNone = 0,
    CullModeFront = 1,
    CullModeBack = 2,
};
enum Winding : uint32_t
{
    WindingClockwise = 0,
    WindingCounterClockwise = 1,
};
enum TriangleFillMode : uint32_t
{
    TriangleFillModeFill = 0,
    TriangleFillModeLines = 1,
};
struct Viewport
{
    double originX = 0, originY = 0, width = 0, height = 0, znear = 0, zfar = 1;
};
struct ScissorRect
{
    uint32_t x = 0, y = 0, width = 0, height = 0;
};

// One entry of a command buffer's stream.
enum class CommandOp : uint32_t
{
    BeginRenderPass,
    EndRenderPass,
    SetRenderPipelineState,
    SetDepthStencilState,
    SetStencilReferenceValue,
    SetCullMode,
    SetFrontFacingWinding,
    SetDepthBias,
    SetTriangleFillMode,
    SetViewport,
    SetScissorRect,
    SetVertexBuffer,
    SetFragmentBuffer,
    SetVertexTexture,
    SetFragmentTexture,
    SetVertexSamplerState,
    SetFragmentSamplerState,
    DrawPrimitives,
    DrawIndexedPrimitives,
    BeginBlitPass,
    CopyFromTexture,
    GenerateMipmaps,
    EndBlitPass,
    PresentDrawable,
};
struct Command
{
    CommandOp op;
    int64_t values[8] = {};
    double reals[6] = {};
    std::shared_ptr<Object> objects[2];
    std::shared_ptr<RenderPassDescriptor> pass;
};

class CommandBuffer;
class Drawable;
using DrawableRef = std::shared_ptr<Drawable>;

// Shared state of render and blit encoders.
class CommandEncoder
{
public:
    CommandEncoder(CommandBuffer& buffer) : m_Buffer(buffer) {}
    virtual ~CommandEncoder() = default;
    CommandEncoder(const CommandEncoder&) = delete;
    CommandEncoder& operator=(const CommandEncoder&) = delete;
    void endEncoding();
    bool ended() const { return m_Ended; }

protected:
    virtual void OnEnd() = 0;
    bool Check(bool condition, const std::string& violation) const;
    Command& Append(CommandOp op);
    CommandBuffer& m_Buffer;
    bool m_Ended = false;
};

class RenderCommandEncoder : public CommandEncoder
{
public:
    RenderCommandEncoder(CommandBuffer& buffer, const RenderPassDescriptor& pass);
    void setRenderPipelineState(const RenderPipelineStateRef& state);
    void setDepthStencilState(const DepthStencilStateRef& state);
    void setStencilReferenceValue(uint32_t value);
    void setCullMode(CullMode mode);
    void setFrontFacingWinding(Winding winding);
    void setDepthBias(float bias, float slopeScale, float clamp);
    void setTriangleFillMode(TriangleFillMode mode);
    void setViewport(const Viewport& viewport);
    void setScissorRect(const ScissorRect& rect);
    void setVertexBuffer(const BufferRef& buffer, size_t offset, uint32_t index);
    void setFragmentBuffer(const BufferRef& buffer, size_t offset, uint32_t index);
    void setVertexTexture(const TextureRef& texture, uint32_t index);
    void setFragmentTexture(const TextureRef& texture, uint32_t index);
    void setVertexSamplerState(const SamplerStateRef& sampler, uint32_t index);
    void setFragmentSamplerState(const SamplerStateRef& sampler, uint32_t index);
    void drawPrimitives(PrimitiveType type, size_t vertexStart, size_t vertexCount);
    void drawIndexedPrimitives(PrimitiveType type, size_t indexCount, IndexType indexType,
                               const BufferRef& indexBuffer, size_t indexBufferOffset);
    const RenderPassDescriptor& pass() const { return *m_Pass; }

private:
    void OnEnd() override;
    void SetBuffer(bool vertex, const BufferRef& buffer, size_t offset, uint32_t index);
    void SetTexture(bool vertex, const TextureRef& texture, uint32_t index);
    // The checks every draw runs; false after a violation.
    bool ValidateDraw(const char* call);
    void RunNativeBlit();

    std::shared_ptr<RenderPassDescriptor> m_Pass;
    RenderPipelineStateRef m_Pipeline;
    BufferRef m_VertexBuffers[kMaxBufferIndices];
    size_t m_VertexOffsets[kMaxBufferIndices] = {};
    BufferRef m_FragmentBuffers[kMaxBufferIndices];
    TextureRef m_FragmentTextures[kMaxTextureIndices];
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
};
using RenderCommandEncoderRef = std::shared_ptr<RenderCommandEncoder>;

class BlitCommandEncoder : public CommandEncoder
{
public:
    explicit BlitCommandEncoder(CommandBuffer& buffer);
    void copyFromTexture(const TextureRef& source, uint32_t sourceSlice, uint32_t sourceLevel,
                         Origin sourceOrigin, Size sourceSize, const TextureRef& destination,
                         uint32_t destinationSlice, uint32_t destinationLevel, Origin destinationOrigin);
    void generateMipmapsForTexture(const TextureRef& texture);

private:
    void OnEnd() override;
};
using BlitCommandEncoderRef = std::shared_ptr<BlitCommandEncoder>;

class CommandBuffer : public Object
{
public:
    enum Status
    {
        kNotEnqueued,
        kCommitted,
        kCompleted,
    };
    explicit CommandBuffer(Device& device);
    // Null (and a violation) while another encoder of this buffer is open or
    // after commit.
    RenderCommandEncoderRef renderCommandEncoderWithDescriptor(const RenderPassDescriptor& pass);
    BlitCommandEncoderRef blitCommandEncoder();
    void presentDrawable(const DrawableRef& drawable);
    void addCompletedHandler(std::function<void(CommandBuffer&)> handler);
    void commit();
    // Completes the buffer now (after commit).
    void waitUntilCompleted();
    bool committed() const { return m_Status != kNotEnqueued; }
    bool completed() const { return m_Status == kCompleted; }
    const std::vector<DrawableRef>& drawables() const { return m_Drawables; }
    const std::vector<Command>& commands() const { return m_Commands; }

    // Encoder bookkeeping.
    std::vector<Command>& MutableCommands() { return m_Commands; }
    void EncoderEnded() { m_EncoderOpen = false; }
    void Complete();

private:
    bool CanOpenEncoder(const char* call);

    std::vector<DrawableRef> m_Drawables;
    std::vector<Command> m_Commands;
    std::vector<std::function<void(CommandBuffer&)>> m_CompletedHandlers;
    Status m_Status = kNotEnqueued;
    bool m_EncoderOpen = false;
};
using CommandBufferRef = std::shared_ptr<CommandBuffer>;

class CommandQueue
{
public:
    explicit CommandQueue(Device& device) : m_Device(device) {}
    CommandBufferRef commandBuffer();
    Device& device() const { return m_Device; }

private:
    Device& m_Device;
};
using CommandQueueRef = std::shared_ptr<CommandQueue>;

class Drawable
{
public:
    explicit Drawable(TextureRef texture) : m_Texture(std::move(texture)) {}
    const TextureRef& texture() const { return m_Texture; }
    bool presented() const { return m_Presented; }
    void MarkPresented() { m_Presented = true; }

private:
    TextureRef m_Texture;
    bool m_Presented = false;
};

// A class of the framework bundle, looked up by name.
struct Class
{
    const char* name;
};
// A framework bundle: "classNamed:" answers the classes it holds, or null.
class Bundle
{
public:
    Bundle(const Class* classes, size_t count) : m_Classes(classes), m_Count(count) {}
    const Class* ClassNamed(const char* name) const;

private:
    const Class* m_Classes;
    size_t m_Count;
};
// The framework's own bundle, holding the descriptor classes the layer knows.
const Bundle* MetalFrameworkBundle();

class Device
{
public:
    Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    std::string name = "Orvex Recording GPU";

    // Null (and an error recorded) for a descriptor of zero size.
    TextureRef newTexture(const TextureDescriptor& descriptor);
    CommandQueueRef newCommandQueue();
    BufferRef newBuffer(size_t length, uint32_t options);
    BufferRef newBuffer(const void* bytes, size_t length, uint32_t options);
    // A library of the functions the source defines ("vertex|fragment <type>
    // <name>("). Compilation fails (none, and an error) for an empty source,
    // unbalanced braces or an "#error" line.
    LibraryRef newLibraryWithSource(const std::string& source, Error* error);
    // None and an error without a vertex function, or with a function whose
    // kind does not fit its slot.
    RenderPipelineStateRef newRenderPipelineStateWithDescriptor(const RenderPipelineDescriptor& descriptor,
                                                                Error* error);
    DepthStencilStateRef newDepthStencilStateWithDescriptor(const DepthStencilDescriptor& descriptor);
    SamplerStateRef newSamplerStateWithDescriptor(const SamplerDescriptor& descriptor);
    bool supportsTextureSampleCount(uint32_t count) const { return count == 1 || count == 2 || count == 4; }

    // "newTexture 80 640x960 s1" ... in order.
    const std::vector<std::string>& log() const { return m_Log; }
    // Violations and misuse.
    const std::vector<std::string>& errors() const { return m_Errors; }
    void Record(std::string line) { m_Log.push_back(std::move(line)); }
    void Error(std::string line) { m_Errors.push_back(std::move(line)); }
    void ClearLog() { m_Log.clear(); }
    void ClearErrors() { m_Errors.clear(); }
    // The texture every command buffer presents from is the current frame's.
    int64_t presentCount() const { return m_PresentCount; }
    void CountPresent() { ++m_PresentCount; }

    // Completion: by default a committed buffer completes at once; with
    // manual completion it waits for CompleteCommittedBuffers.
    void setManualCompletion(bool manual) { m_ManualCompletion = manual; }
    bool manualCompletion() const { return m_ManualCompletion; }
    void CompleteCommittedBuffers();
    void Committed(const CommandBufferRef& buffer);

    // Counts of objects made (tests of caches).
    int buffersMade() const { return m_BuffersMade; }
    int pipelinesMade() const { return m_PipelinesMade; }
    int depthStencilStatesMade() const { return m_DepthStencilStatesMade; }
    int samplersMade() const { return m_SamplersMade; }
    uint32_t NextObjectID() { return ++m_LastObjectID; }

private:
    std::vector<std::string> m_Log;
    std::vector<std::string> m_Errors;
    std::vector<CommandBufferRef> m_Pending;
    int64_t m_PresentCount = 0;
    bool m_ManualCompletion = false;
    int m_BuffersMade = 0;
    int m_PipelinesMade = 0;
    int m_DepthStencilStatesMade = 0;
    int m_SamplersMade = 0;
    uint32_t m_LastObjectID = 0;
};

// The layer behind a Metal view: it hands out a drawable of its drawable
// size per frame (none when the size is zero or the drawables are made
// unavailable), each with a texture of the layer's pixel format.
class CAMetalLayer
{
public:
    CAMetalLayer() = default;
    CAMetalLayer(const CAMetalLayer&) = delete;
    CAMetalLayer& operator=(const CAMetalLayer&) = delete;

    DrawableRef nextDrawable();

    Device* device = nullptr;
    MTLPixelFormat pixelFormat = PixelFormatBGRA8Unorm;
    bool framebufferOnly = true;
    bool presentsWithTransaction = true;
    bool drawsAsynchronously = false;
    bool opaque = false;
    float backgroundColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    double drawableWidth = 0.0;
    double drawableHeight = 0.0;
    // Tests: no drawable at all, or drawables without a texture.
    bool drawablesUnavailable = false;
    bool drawablesWithoutTexture = false;
};

// The command stream of a buffer as text, one command a line ("pass
// color0=... load=Clear store=Store", "draw indexed Triangle count=6" ...).
std::string DecodeCommands(const CommandBuffer& buffer);
std::string DecodeCommand(const Command& command);
} // namespace mtl
