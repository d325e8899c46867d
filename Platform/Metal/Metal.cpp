#include "Platform/Metal/Metal.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace mtl
{
uint32_t BytesPerPixel(MTLPixelFormat format)
{
    switch (format)
    {
    case PixelFormatA8Unorm:
    case PixelFormatR8Unorm:
    case PixelFormatR8Unorm_sRGB:
    case PixelFormatStencil8:
        return 1;
    case PixelFormatR16Float:
    case PixelFormatRG8Unorm:
    case PixelFormatB5G6R5Unorm:
    case PixelFormatA1BGR5Unorm:
    case PixelFormatABGR4Unorm:
    case PixelFormatR16Unorm:
        return 2;
    case PixelFormatR32Float:
    case PixelFormatRG16Float:
    case PixelFormatRGBA8Unorm:
    case PixelFormatRGBA8Unorm_sRGB:
    case PixelFormatBGRA8Unorm:
    case PixelFormatBGRA8Unorm_sRGB:
    case PixelFormatRGB10A2Unorm:
    case PixelFormatRG11B10Float:
    case PixelFormatDepth32Float:
    case PixelFormatR32Uint:
        return 4;
    case PixelFormatRG32Float:
    case PixelFormatRGBA16Float:
    case PixelFormatRG32Uint:
    case PixelFormatRGBA16Uint:
        return 8;
    case PixelFormatRGBA32Float:
        return 16;
    default:
        return 0;
    }
}

BlockInfo BlockInfoOf(MTLPixelFormat format)
{
    const uint32_t value = format;
    if (value >= 160 && value <= 167)
        // PVRTC: 2 bits per pixel in 8 x 4 blocks, 4 bits in 4 x 4 blocks.
        return (value == 160 || value == 161 || value == 164 || value == 165) ? BlockInfo{8, 4, 8}
                                                                              : BlockInfo{4, 4, 8};
    if (value >= 170 && value <= 183)
    {
        // EAC R11 and ETC2 RGB / punch-through: 8 bytes; EAC RG11 and ETC2 with EAC alpha: 16.
        const bool sixteen =
            value == 174 || value == 175 || value == 176 || value == 177 || value == 178 || value == 179;
        return BlockInfo{4, 4, sixteen ? 16u : 8u};
    }
    static const uint32_t kASTCEdges[][2] = {{4, 4}, {5, 4},  {5, 5},  {6, 5},  {6, 6},   {8, 5},   {8, 6},
                                             {8, 8}, {10, 5}, {10, 6}, {10, 8}, {10, 10}, {12, 10}, {12, 12}};
    if (value >= 186 && value <= 199)
        return BlockInfo{kASTCEdges[value - 186][0], kASTCEdges[value - 186][1], 16};
    if (value >= 204 && value <= 217)
        return BlockInfo{kASTCEdges[value - 204][0], kASTCEdges[value - 204][1], 16};
    if (value == 218 || value == 200)
        return BlockInfo{12, 12, 16};
    return BlockInfo{0, 0, 0};
}

size_t ImageBytes(MTLPixelFormat format, uint32_t width, uint32_t height)
{
    const BlockInfo block = BlockInfoOf(format);
    if (block.bytes != 0)
    {
        // PVRTC images are at least two blocks wide and high.
        const bool pvrtc = format >= 160 && format <= 167;
        uint32_t columns = (width + block.width - 1) / block.width;
        uint32_t rows = (height + block.height - 1) / block.height;
        if (pvrtc)
        {
            columns = std::max(columns, 2u);
            rows = std::max(rows, 2u);
        }
        return size_t(columns) * rows * block.bytes;
    }
    return size_t(width) * height * BytesPerPixel(format);
}

const char* PixelFormatName(MTLPixelFormat format)
{
    switch (format)
    {
    case PixelFormatInvalid:
        return "Invalid";
    case PixelFormatRGBA8Unorm:
        return "RGBA8Unorm";
    case PixelFormatRGBA8Unorm_sRGB:
        return "RGBA8Unorm_sRGB";
    case PixelFormatBGRA8Unorm:
        return "BGRA8Unorm";
    case PixelFormatBGRA8Unorm_sRGB:
        return "BGRA8Unorm_sRGB";
    case PixelFormatRGBA16Float:
        return "RGBA16Float";
    case PixelFormatRGBA32Float:
        return "RGBA32Float";
    case PixelFormatDepth32Float:
        return "Depth32Float";
    case PixelFormatStencil8:
        return "Stencil8";
    default:
        return nullptr;
    }
}

TextureDescriptor TextureDescriptor::Texture2D(MTLPixelFormat format, uint32_t width, uint32_t height,
                                               bool mipmapped)
{
    TextureDescriptor descriptor;
    descriptor.pixelFormat = format;
    descriptor.width = width;
    descriptor.height = height;
    uint32_t levels = 1;
    for (uint32_t size = width > height ? width : height; mipmapped && size > 1; size /= 2)
        ++levels;
    descriptor.mipmapLevelCount = levels;
    return descriptor;
}

Object::Object(Device& device) : m_Device(device), m_ObjectID(device.NextObjectID()) {}

std::string Object::Name(const char* kind) const
{
    if (!m_Label.empty())
        return m_Label;
    return std::string(kind) + "#" + std::to_string(m_ObjectID);
}

// ---------------------------------------------------------------------------
// Textures

Texture::Texture(Device& device, const TextureDescriptor& descriptor)
    : Object(device), m_Descriptor(descriptor)
{
    const uint32_t levels = std::max(1u, m_Descriptor.mipmapLevelCount);
    m_Storage.resize(size_t(sliceCount()) * levels);
    for (uint32_t slice = 0; slice < sliceCount(); ++slice)
        for (uint32_t level = 0; level < levels; ++level)
        {
            size_t bytes = ImageBytes(m_Descriptor.pixelFormat, LevelWidth(level), LevelHeight(level));
            bytes *= LevelDepth(level) * std::max(1u, m_Descriptor.sampleCount);
            m_Storage[size_t(slice) * levels + level].assign(bytes, 0);
        }
}

uint32_t Texture::sliceCount() const
{
    if (m_Descriptor.textureType == TextureTypeCube)
        return 6 * std::max(1u, m_Descriptor.arrayLength);
    return std::max(1u, m_Descriptor.arrayLength);
}

uint32_t Texture::LevelWidth(uint32_t level) const
{
    return std::max(1u, m_Descriptor.width >> level);
}
uint32_t Texture::LevelHeight(uint32_t level) const
{
    return std::max(1u, m_Descriptor.height >> level);
}
uint32_t Texture::LevelDepth(uint32_t level) const
{
    return m_Descriptor.textureType == TextureType3D ? std::max(1u, m_Descriptor.depth >> level) : 1u;
}

std::vector<uint8_t>& Texture::Storage(uint32_t slice, uint32_t level)
{
    return m_Storage[size_t(slice) * std::max(1u, m_Descriptor.mipmapLevelCount) + level];
}
const std::vector<uint8_t>& Texture::Storage(uint32_t slice, uint32_t level) const
{
    return m_Storage[size_t(slice) * std::max(1u, m_Descriptor.mipmapLevelCount) + level];
}

bool Texture::CheckRegion(const Region& region, uint32_t level, uint32_t slice, const char* call) const
{
    if (level >= std::max(1u, m_Descriptor.mipmapLevelCount) || slice >= sliceCount())
    {
        device().Error(std::string(call) + ": level " + std::to_string(level) + " or slice " +
                       std::to_string(slice) + " outside " + Name("texture"));
        return false;
    }
    if (region.origin.x + region.size.width > LevelWidth(level) ||
        region.origin.y + region.size.height > LevelHeight(level) ||
        region.origin.z + region.size.depth > LevelDepth(level))
    {
        device().Error(std::string(call) + ": region outside level " + std::to_string(level) + " of " +
                       Name("texture"));
        return false;
    }
    if (m_Descriptor.sampleCount > 1)
    {
        device().Error(std::string(call) + ": multisampled " + Name("texture"));
        return false;
    }
    return true;
}

void Texture::replaceRegion(const Region& region, uint32_t level, uint32_t slice, const void* bytes,
                            size_t bytesPerRow, size_t bytesPerImage)
{
    if (!CheckRegion(region, level, slice, "replaceRegion") || bytes == nullptr)
        return;
    ++m_ReplaceCount;
    std::vector<uint8_t>& storage = Storage(slice, level);
    const BlockInfo block = BlockInfoOf(pixelFormat());
    if (block.bytes != 0)
    {
        // Block formats: whole levels only, rows packed.
        const size_t size = ImageBytes(pixelFormat(), region.size.width, region.size.height);
        std::memcpy(storage.data(), bytes, std::min(size, storage.size()));
        return;
    }
    const size_t pixel = BytesPerPixel(pixelFormat());
    const size_t rowBytes = size_t(LevelWidth(level)) * pixel;
    const size_t imageBytes = rowBytes * LevelHeight(level);
    const size_t sourceRow = bytesPerRow != 0 ? bytesPerRow : region.size.width * pixel;
    const size_t sourceImage = bytesPerImage != 0 ? bytesPerImage : sourceRow * region.size.height;
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    for (uint32_t z = 0; z < region.size.depth; ++z)
        for (uint32_t y = 0; y < region.size.height; ++y)
            std::memcpy(storage.data() + (region.origin.z + z) * imageBytes +
                            (region.origin.y + y) * rowBytes + region.origin.x * pixel,
                        source + z * sourceImage + y * sourceRow, region.size.width * pixel);
}

void Texture::getBytes(void* bytes, size_t bytesPerRow, const Region& region, uint32_t level,
                       uint32_t slice) const
{
    if (!CheckRegion(region, level, slice, "getBytes") || bytes == nullptr)
        return;
    if (BlockInfoOf(pixelFormat()).bytes != 0)
    {
        device().Error("getBytes: block-compressed " + Name("texture"));
        return;
    }
    const std::vector<uint8_t>& storage = Storage(slice, level);
    const size_t pixel = BytesPerPixel(pixelFormat());
    const size_t rowBytes = size_t(LevelWidth(level)) * pixel;
    for (uint32_t y = 0; y < region.size.height; ++y)
        std::memcpy(static_cast<uint8_t*>(bytes) + y * bytesPerRow,
                    storage.data() + (region.origin.y + y) * rowBytes + region.origin.x * pixel,
                    region.size.width * pixel);
}

Buffer::Buffer(Device& device, size_t length, uint32_t options)
    : Object(device), m_Bytes(length, 0), m_Options(options)
{
}

FunctionRef Library::newFunctionWithName(const std::string& name) const
{
    for (const FunctionRef& function : m_Functions)
        if (function->name() == name)
            return function;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Device

TextureRef Device::newTexture(const TextureDescriptor& descriptor)
{
    if (descriptor.width == 0 || descriptor.height == 0)
    {
        Error("newTexture: zero size");
        return nullptr;
    }
    if (descriptor.textureType == TextureType2DMultisample &&
        !supportsTextureSampleCount(descriptor.sampleCount))
    {
        Error("newTexture: unsupported sample count " + std::to_string(descriptor.sampleCount));
        return nullptr;
    }
    if (descriptor.pixelFormat == PixelFormatInvalid)
    {
        Error("newTexture: invalid pixel format");
        return nullptr;
    }
    Record("newTexture " + std::to_string(descriptor.pixelFormat) + " " + std::to_string(descriptor.width) +
           "x" + std::to_string(descriptor.height) + " s" + std::to_string(descriptor.sampleCount));
    return std::make_shared<Texture>(*this, descriptor);
}

CommandQueueRef Device::newCommandQueue()
{
    Record("newCommandQueue");
    return std::make_shared<CommandQueue>(*this);
}

BufferRef Device::newBuffer(size_t length, uint32_t options)
{
    if (length == 0)
    {
        Error("newBuffer: zero length");
        return nullptr;
    }
    ++m_BuffersMade;
    return std::make_shared<Buffer>(*this, length, options);
}

BufferRef Device::newBuffer(const void* bytes, size_t length, uint32_t options)
{
    BufferRef buffer = newBuffer(length, options);
    if (buffer != nullptr && bytes != nullptr)
        std::memcpy(buffer->contents(), bytes, length);
    return buffer;
}

namespace
{
bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The name of the function declared after a stage qualifier at `position`:
// "<qualifier> <return type> <name>(".
std::string FunctionNameAfter(const std::string& source, size_t position)
{
    size_t open = source.find('(', position);
    if (open == std::string::npos)
        return std::string();
    size_t end = open;
    while (end > position && std::isspace(static_cast<unsigned char>(source[end - 1])) != 0)
        --end;
    size_t begin = end;
    while (begin > position && IsIdentifierChar(source[begin - 1]))
        --begin;
    return source.substr(begin, end - begin);
}
} // namespace

LibraryRef Device::newLibraryWithSource(const std::string& source, mtl::Error* error)
{
    int depth = 0;
    bool balanced = true;
    for (char c : source)
    {
        depth += c == '{' ? 1 : c == '}' ? -1 : 0;
        balanced = balanced && depth >= 0;
    }
    const size_t errorLine = source.find("#error");
    if (source.empty() || !balanced || depth != 0 || errorLine != std::string::npos)
    {
        if (error != nullptr)
        {
            error->localizedDescription = "Compilation failed";
            if (source.empty())
                error->localizedFailureReason = "program_source: error: empty source";
            else if (errorLine != std::string::npos)
                error->localizedFailureReason =
                    "program_source: error: " +
                    source.substr(errorLine + 6, source.find('\n', errorLine) - errorLine - 6);
            else
                error->localizedFailureReason = "program_source: error: unbalanced braces";
        }
        Record("newLibrary failed");
        return nullptr;
    }
    const bool blitSource = source.find("blit_tex_sampler") != std::string::npos;
    std::vector<FunctionRef> functions;
    for (const char* qualifier : {"vertex", "fragment"})
    {
        const size_t length = std::strlen(qualifier);
        for (size_t at = source.find(qualifier); at != std::string::npos;
             at = source.find(qualifier, at + length))
        {
            const bool wordStart = at == 0 || !IsIdentifierChar(source[at - 1]);
            const bool wordEnd =
                at + length < source.size() && std::isspace(static_cast<unsigned char>(source[at + length]));
            if (!wordStart || !wordEnd)
                continue;
            std::string name = FunctionNameAfter(source, at + length);
            if (name.empty())
                continue;
            const bool fragment = qualifier[0] == 'f';
            functions.push_back(std::make_shared<Function>(
                *this, name, fragment ? Function::kFragment : Function::kVertex, blitSource && fragment));
        }
    }
    Record("newLibrary " + std::to_string(functions.size()));
    return std::make_shared<Library>(*this, std::move(functions));
}

RenderPipelineStateRef
Device::newRenderPipelineStateWithDescriptor(const RenderPipelineDescriptor& descriptor, mtl::Error* error)
{
    std::string reason;
    if (descriptor.vertexFunction == nullptr)
        reason = "vertexFunction must not be nil.";
    else if (descriptor.vertexFunction->kind() != Function::kVertex)
        reason = "vertexFunction is not a vertex function.";
    else if (descriptor.fragmentFunction != nullptr &&
             descriptor.fragmentFunction->kind() != Function::kFragment)
        reason = "fragmentFunction is not a fragment function.";
    else if (descriptor.sampleCount == 0 || !supportsTextureSampleCount(descriptor.sampleCount))
        reason = "sampleCount " + std::to_string(descriptor.sampleCount) + " is not supported.";
    if (!reason.empty())
    {
        if (error != nullptr)
        {
            error->localizedDescription = "Invalid pipeline descriptor";
            error->localizedFailureReason = reason;
        }
        Record("newRenderPipelineState failed");
        return nullptr;
    }
    ++m_PipelinesMade;
    Record("newRenderPipelineState " + descriptor.label);
    return std::make_shared<RenderPipelineState>(*this, descriptor);
}

DepthStencilStateRef Device::newDepthStencilStateWithDescriptor(const DepthStencilDescriptor& descriptor)
{
    ++m_DepthStencilStatesMade;
    return std::make_shared<DepthStencilState>(*this, descriptor);
}

SamplerStateRef Device::newSamplerStateWithDescriptor(const SamplerDescriptor& descriptor)
{
    if (descriptor.maxAnisotropy < 1 || descriptor.maxAnisotropy > 16)
    {
        Error("newSamplerState: maxAnisotropy " + std::to_string(descriptor.maxAnisotropy) +
              " outside 1..16");
        return nullptr;
    }
    ++m_SamplersMade;
    return std::make_shared<SamplerState>(*this, descriptor);
}

void Device::Committed(const CommandBufferRef& buffer)
{
    if (m_ManualCompletion)
        m_Pending.push_back(buffer);
    else
        buffer->Complete();
}

void Device::CompleteCommittedBuffers()
{
    std::vector<CommandBufferRef> pending;
    pending.swap(m_Pending);
    for (const CommandBufferRef& buffer : pending)
        buffer->Complete();
}

const Class* Bundle::ClassNamed(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (size_t i = 0; i < m_Count; ++i)
        if (std::strcmp(m_Classes[i].name, name) == 0)
            return &m_Classes[i];
    return nullptr;
}

const Bundle* MetalFrameworkBundle()
{
    static const Class kClasses[] = {
        {"MTLDepthStencilDescriptor"},
        {"MTLStencilDescriptor"},
        {"MTLRenderPipelineDescriptor"},
        {"MTLRenderPipelineColorAttachmentDescriptor"},
        {"MTLRenderPassDescriptor"},
        {"MTLRenderPassAttachmentDescriptor"},
        {"MTLRenderPassColorAttachmentDescriptor"},
        {"MTLRenderPassDepthAttachmentDescriptor"},
        {"MTLRenderPassStencilAttachmentDescriptor"},
        {"MTLSamplerDescriptor"},
        {"MTLVertexDescriptor"},
        {"MTLVertexAttributeDescriptor"},
        {"MTLVertexBufferLayoutDescriptor"},
        {"MTLTextureDescriptor"},
    };
    static const Bundle kBundle(kClasses, sizeof(kClasses) / sizeof(kClasses[0]));
    return &kBundle;
}

// ---------------------------------------------------------------------------
// Queues, command buffers and the layer

CommandBufferRef CommandQueue::commandBuffer()
{
    return std::make_shared<CommandBuffer>(m_Device);
}

CommandBuffer::CommandBuffer(Device& device) : Object(device) {}

bool CommandBuffer::CanOpenEncoder(const char* call)
{
    if (m_Status != kNotEnqueued)
    {
        device().Error(std::string(call) + ": command buffer already committed");
        return false;
    }
    if (m_EncoderOpen)
    {
        device().Error(std::string(call) + ": an encoder is open (endEncoding was not called)");
        return false;
    }
    return true;
}

RenderCommandEncoderRef CommandBuffer::renderCommandEncoderWithDescriptor(const RenderPassDescriptor& pass)
{
    if (!CanOpenEncoder("renderCommandEncoder"))
        return nullptr;
    m_EncoderOpen = true;
    return std::make_shared<RenderCommandEncoder>(*this, pass);
}

BlitCommandEncoderRef CommandBuffer::blitCommandEncoder()
{
    if (!CanOpenEncoder("blitCommandEncoder"))
        return nullptr;
    m_EncoderOpen = true;
    return std::make_shared<BlitCommandEncoder>(*this);
}

void CommandBuffer::presentDrawable(const DrawableRef& drawable)
{
    if (drawable == nullptr)
        return;
    if (m_Status != kNotEnqueued || drawable->presented())
    {
        device().Error("presentDrawable: drawable presented twice or buffer committed");
        return;
    }
    drawable->MarkPresented();
    m_Drawables.push_back(drawable);
    Command command;
    command.op = CommandOp::PresentDrawable;
    command.objects[0] = drawable->texture();
    m_Commands.push_back(std::move(command));
    device().Record("presentDrawable");
}

void CommandBuffer::addCompletedHandler(std::function<void(CommandBuffer&)> handler)
{
    if (m_Status != kNotEnqueued)
    {
        device().Error("addCompletedHandler: command buffer already committed");
        return;
    }
    m_CompletedHandlers.push_back(std::move(handler));
}

void CommandBuffer::commit()
{
    if (m_Status != kNotEnqueued)
    {
        device().Error("commit: committed twice");
        return;
    }
    if (m_EncoderOpen)
        device().Error("commit: an encoder is still open");
    m_Status = kCommitted;
    device().CountPresent();
    device().Record("commit");
    device().Committed(std::static_pointer_cast<CommandBuffer>(shared_from_this()));
}

void CommandBuffer::waitUntilCompleted()
{
    if (m_Status == kNotEnqueued)
    {
        device().Error("waitUntilCompleted: command buffer not committed");
        return;
    }
    Complete();
}

void CommandBuffer::Complete()
{
    if (m_Status == kCompleted)
        return;
    m_Status = kCompleted;
    std::vector<std::function<void(CommandBuffer&)>> handlers;
    handlers.swap(m_CompletedHandlers);
    for (auto& handler : handlers)
        handler(*this);
}

DrawableRef CAMetalLayer::nextDrawable()
{
    if (device == nullptr || drawablesUnavailable || drawableWidth < 1.0 || drawableHeight < 1.0)
        return nullptr;
    if (drawablesWithoutTexture)
        return std::make_shared<Drawable>(nullptr);
    TextureDescriptor descriptor =
        TextureDescriptor::Texture2D(pixelFormat, uint32_t(drawableWidth), uint32_t(drawableHeight), false);
    descriptor.usage = framebufferOnly ? uint32_t(TextureUsageRenderTarget)
                                       : uint32_t(TextureUsageRenderTarget | TextureUsageShaderRead);
    device->Record("nextDrawable");
    return std::make_shared<Drawable>(std::make_shared<Texture>(*device, descriptor));
}
} // namespace mtl
