#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A recording stand-in for the GPU interface the Metal back end and the
// shell's Metal surfaces use: devices, command queues and buffers, textures
// made from descriptors, and the layer that hands out drawables. Objects are
// CPU records; every call that matters is appended to the device's log so
// that tests can check the sequence, and misuse (a texture of zero size, a
// drawable presented twice, a command buffer committed twice) is recorded
// as an error. Main thread only.
namespace mtl
{
enum PixelFormat : uint32_t
{
    PixelFormatInvalid = 0,
    PixelFormatBGRA8Unorm = 80,
    PixelFormatBGRA8Unorm_sRGB = 81,
    PixelFormatDepth32Float = 252,
    PixelFormatStencil8 = 253,
};

enum TextureType : uint32_t
{
    TextureType2D = 2,
    TextureType2DMultisample = 4,
};

struct TextureDescriptor
{
    TextureType textureType = TextureType2D;
    PixelFormat pixelFormat = PixelFormatBGRA8Unorm;
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t depth = 1;
    uint32_t mipmapLevelCount = 1;
    uint32_t sampleCount = 1;
    uint32_t arrayLength = 1;

    static TextureDescriptor Texture2D(PixelFormat format, uint32_t width, uint32_t height, bool mipmapped);
};

class Device;

class Texture
{
public:
    Texture(Device& device, const TextureDescriptor& descriptor) : m_Device(device), m_Descriptor(descriptor) {}
    const TextureDescriptor& descriptor() const { return m_Descriptor; }
    uint32_t width() const { return m_Descriptor.width; }
    uint32_t height() const { return m_Descriptor.height; }
    PixelFormat pixelFormat() const { return m_Descriptor.pixelFormat; }
    uint32_t sampleCount() const { return m_Descriptor.sampleCount; }
    TextureType textureType() const { return m_Descriptor.textureType; }
    const std::string& label() const { return m_Label; }
    void setLabel(const std::string& label) { m_Label = label; }
    Device& device() const { return m_Device; }

private:
    Device& m_Device;
    TextureDescriptor m_Descriptor;
    std::string m_Label;
};
using TextureRef = std::shared_ptr<Texture>;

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
using DrawableRef = std::shared_ptr<Drawable>;

class CommandBuffer
{
public:
    explicit CommandBuffer(Device& device) : m_Device(device) {}
    void presentDrawable(const DrawableRef& drawable);
    void commit();
    bool committed() const { return m_Committed; }
    const std::vector<DrawableRef>& drawables() const { return m_Drawables; }

private:
    Device& m_Device;
    std::vector<DrawableRef> m_Drawables;
    bool m_Committed = false;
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

class Device
{
public:
    Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Null (and an error recorded) for a descriptor of zero size.
    TextureRef newTexture(const TextureDescriptor& descriptor);
    CommandQueueRef newCommandQueue();
    bool supportsTextureSampleCount(uint32_t count) const { return count == 1 || count == 2 || count == 4; }

    // "newTexture 80 640x960 s1" ... in order.
    const std::vector<std::string>& log() const { return m_Log; }
    const std::vector<std::string>& errors() const { return m_Errors; }
    void Record(std::string line) { m_Log.push_back(std::move(line)); }
    void Error(std::string line) { m_Errors.push_back(std::move(line)); }
    void ClearLog() { m_Log.clear(); }
    // The texture every command buffer presents from is the current frame's.
    int64_t presentCount() const { return m_PresentCount; }
    void CountPresent() { ++m_PresentCount; }

private:
    std::vector<std::string> m_Log;
    std::vector<std::string> m_Errors;
    int64_t m_PresentCount = 0;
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
    PixelFormat pixelFormat = PixelFormatBGRA8Unorm;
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
} // namespace mtl
