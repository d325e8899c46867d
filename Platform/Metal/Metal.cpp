#include "Platform/Metal/Metal.h"

namespace mtl
{
TextureDescriptor TextureDescriptor::Texture2D(PixelFormat format, uint32_t width, uint32_t height, bool mipmapped)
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

TextureRef Device::newTexture(const TextureDescriptor& descriptor)
{
    if (descriptor.width == 0 || descriptor.height == 0)
    {
        Error("newTexture: zero size");
        return nullptr;
    }
    if (descriptor.textureType == TextureType2DMultisample && !supportsTextureSampleCount(descriptor.sampleCount))
    {
        Error("newTexture: unsupported sample count " + std::to_string(descriptor.sampleCount));
        return nullptr;
    }
    Record("newTexture " + std::to_string(descriptor.pixelFormat) + " " + std::to_string(descriptor.width) + "x" +
           std::to_string(descriptor.height) + " s" + std::to_string(descriptor.sampleCount));
    return std::make_shared<Texture>(*this, descriptor);
}

CommandQueueRef Device::newCommandQueue()
{
    Record("newCommandQueue");
    return std::make_shared<CommandQueue>(*this);
}

CommandBufferRef CommandQueue::commandBuffer() { return std::make_shared<CommandBuffer>(m_Device); }

void CommandBuffer::presentDrawable(const DrawableRef& drawable)
{
    if (drawable == nullptr)
        return;
    if (m_Committed || drawable->presented())
    {
        m_Device.Error("presentDrawable: drawable presented twice or buffer committed");
        return;
    }
    drawable->MarkPresented();
    m_Drawables.push_back(drawable);
    m_Device.Record("presentDrawable");
}

void CommandBuffer::commit()
{
    if (m_Committed)
    {
        m_Device.Error("commit: committed twice");
        return;
    }
    m_Committed = true;
    m_Device.CountPresent();
    m_Device.Record("commit");
}

DrawableRef CAMetalLayer::nextDrawable()
{
    if (device == nullptr || drawablesUnavailable || drawableWidth < 1.0 || drawableHeight < 1.0)
        return nullptr;
    if (drawablesWithoutTexture)
        return std::make_shared<Drawable>(nullptr);
    TextureDescriptor descriptor = TextureDescriptor::Texture2D(pixelFormat, uint32_t(drawableWidth),
                                                                uint32_t(drawableHeight), false);
    device->Record("nextDrawable");
    return std::make_shared<Drawable>(std::make_shared<Texture>(*device, descriptor));
}
} // namespace mtl
