/*
 * Wraps a block of texel memory as a kit texture without copying or owning the texels. Both
 * objects are placed in kit-allocated memory, so each Release runs the destructor by hand and
 * returns the block to that allocator.
 */
#include "Runtime/Lighting/GI/OrvexGPUTexture.h"

#include <new>

#include "Platform/GIKit/GeoMemory.h"

namespace
{
constexpr size_t kKitAlignment = 16;
}

OrvexGPUTextureUpdater::OrvexGPUTextureUpdater(int format, int rowPitch, void* data, int width, int height,
                                               int colorSpace, int updateMode, int outputIndex)
    : m_Format(format), m_RowPitch(rowPitch), m_Width(width), m_Height(height), m_Data(data),
      m_ColorSpace(colorSpace), m_UpdateMode(updateMode), m_OutputIndex(outputIndex)
{
}

// The mutex is not recursive: a thread must end one update before it begins another under the same
// lock. The lock pointer must not change in between, or EndUpdate would unlock the wrong mutex.
void OrvexGPUTextureUpdater::BeginUpdate()
{
    if (m_PublishLock != nullptr)
        m_PublishLock->lock();
}

void OrvexGPUTextureUpdater::EndUpdate()
{
    if (m_PublishLock != nullptr)
        m_PublishLock->unlock();
}

void OrvexGPUTextureUpdater::Release()
{
    this->~OrvexGPUTextureUpdater();
    gikit::Geo::GeoAlignedFree(this);
}

void OrvexGPUTexture::Release()
{
    // The updater goes first, while the member is still valid; no one else may release it once the
    // texture owns it.
    if (m_Updater != nullptr)
    {
        m_Updater->Release();
        m_Updater = nullptr;
    }
    this->~OrvexGPUTexture();
    gikit::Geo::GeoAlignedFree(this);
}

OrvexGPUTextureUpdater* CreateOrvexGPUTextureUpdater(int format, int rowPitch, void* data, int width,
                                                     int height, int colorSpace, int updateMode,
                                                     int outputIndex)
{
    void* memory =
        gikit::Geo::GeoAlignedMalloc(sizeof(OrvexGPUTextureUpdater), kKitAlignment, "OrvexGPUTextureUpdater");
    // Checked before the placement new, which would otherwise construct at a null address.
    if (memory == nullptr)
        return nullptr;
    return new (memory)
        OrvexGPUTextureUpdater(format, rowPitch, data, width, height, colorSpace, updateMode, outputIndex);
}

OrvexGPUTexture* CreateOrvexGPUTexture(gikit::Enlighten::IGpuTextureUpdater* updater)
{
    if (updater == nullptr)
        return nullptr;
    void* memory = gikit::Geo::GeoAlignedMalloc(sizeof(OrvexGPUTexture), kKitAlignment, "OrvexGPUTexture");
    if (memory == nullptr)
        return nullptr;
    return new (memory) OrvexGPUTexture(updater);
}
