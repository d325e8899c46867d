#pragma once

#include <cstdint>
#include <mutex>

#include "Platform/GIKit/GIGpuTexture.h"

// The kit's view of one output of a GI system: the updater points the kit
// straight at the system's rectangle inside an atlas texture's pixel data.
// Both are taken through the kit allocator and freed by their Release.
//
// Threading contract: the kit writes the texels from its worker threads
// between BeginUpdate and EndUpdate, which hold the publish lock when one is
// set (the lock of the atlas texture set, which its upload takes too); the
// lock is set before the texture is handed to the kit.
class OrvexGPUTextureUpdater : public gikit::Enlighten::IGpuTextureUpdater
{
public:
    OrvexGPUTextureUpdater(int format, int rowPitch, void* data, int width, int height, int colorSpace,
                           int updateMode, int outputIndex);

    void Release() override;
    void* GetData() override { return m_Data; }
    int GetRowPitch() const override { return m_RowPitch; }
    int GetUpdateFlags() const override { return 0; }
    bool IsCpuAccessible() const override { return true; }
    void CommitUpdate() override {}
    void BeginUpdate() override;
    void EndUpdate() override;
    void Flush() override {}
    bool SupportsFormat(int format) const override { return format == m_Format; }

    void SetPublishLock(std::mutex* lock) { m_PublishLock = lock; }
    int GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetColorSpace() const { return m_ColorSpace; }
    int GetUpdateMode() const { return m_UpdateMode; }
    int GetOutputIndex() const { return m_OutputIndex; }

private:
    ~OrvexGPUTextureUpdater() override = default;

    int m_Format;
    int m_RowPitch;
    int m_Width;
    int m_Height;
    void* m_Data;
    int m_ColorSpace;
    int m_UpdateMode;
    int m_OutputIndex;
    std::mutex* m_PublishLock = nullptr;
};

class OrvexGPUTexture : public gikit::Enlighten::IGpuTexture
{
public:
    // Owns the updater.
    explicit OrvexGPUTexture(gikit::Enlighten::IGpuTextureUpdater* updater) : m_Updater(updater) {}

    void Release() override;
    gikit::Enlighten::IGpuTextureUpdater* GetTextureUpdater() override { return m_Updater; }

private:
    ~OrvexGPUTexture() override = default;

    gikit::Enlighten::IGpuTextureUpdater* m_Updater;
};

// Null when the kit allocator refuses the memory.
OrvexGPUTextureUpdater* CreateOrvexGPUTextureUpdater(int format, int rowPitch, void* data, int width,
                                                     int height, int colorSpace, int updateMode,
                                                     int outputIndex);
// Null when the updater is null, or when the memory is refused (the updater
// then stays the caller's to release).
OrvexGPUTexture* CreateOrvexGPUTexture(gikit::Enlighten::IGpuTextureUpdater* updater);
