#pragma once

#include <cstdint>

#include "Runtime/Textures/Formats/TextureFormat.h"

enum class ImageBlitMode : int32_t
{
    Copy = 0,
    Point = 1,
    Bilinear = 2,
    HighQuality = 3,
};

// A rectangle of pixel rows in memory, not owned. Row 0 is at the lowest
// address. Only images of an uncompressed format with a positive size keep
// their data pointer; every operation skips an image without data.
class ImageReference
{
public:
    ImageReference() = default;
    ImageReference(int width, int height, int rowBytes, TextureFormat format, void* data);

    TextureFormat GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Image; }
    uint8_t* GetRowPtr(int y) const { return m_Image + static_cast<intptr_t>(y) * m_RowBytes; }
    bool IsValid() const { return m_Image != nullptr; }

    // The sub-rectangle clamped to the image (sizes below one become 0).
    ImageReference ClipImage(int x, int y, int width, int height) const;

protected:
    TextureFormat m_Format = kTexFormatNone;
    int m_Width = 0;
    int m_Height = 0;
    int m_RowBytes = 0;
    uint8_t* m_Image = nullptr;
};

// An image that owns its pixels: rows packed, a buffer of the image size plus
// GetImageDataPadding() bytes, 16-byte aligned, label NewDelete, not cleared.
class PixelImage : public ImageReference
{
public:
    PixelImage() = default;
    PixelImage(int width, int height, TextureFormat format);
    ~PixelImage();
    PixelImage(const PixelImage&) = delete;
    PixelImage& operator=(const PixelImage&) = delete;

    // Pixels are not kept; the buffer is reused when big enough (exactly the
    // same size when exact).
    void SetImageFormat(int width, int height, TextureFormat format, bool exact);
    void CopyFrom(const ImageReference& other, bool exact);
    // Re-samples the pixels into a new size and format with the given mode.
    void ReformatImage(int width, int height, TextureFormat format, ImageBlitMode mode);

private:
    static uint8_t* AllocatePixels(int width, int height, TextureFormat format);
};

void BlitImage(const ImageReference& destination, const ImageReference& source, ImageBlitMode mode);
// The sRGB flag matters for HighQuality only.
void BlitImage(const ImageReference& destination, const ImageReference& source, bool sRGB,
               ImageBlitMode mode);
// Copies the source with its first pixel at (x, y), clipped to both images.
void BlitImageAt(const ImageReference& destination, int x, int y, const ImageReference& source);
void FlipVertically(const ImageReference& image);

enum ClearImageFlags
{
    kClearImageColor = 1,
    kClearImageAlpha = 2,
};
// colour is R, G, B, A bytes.
void ClearImage(const ImageReference& image, const uint8_t color[4], int flags);

// Fills levels 1 ... n - 1 of a packed mip chain from level 0.
void CreateMipMap(uint8_t* data, int width, int height, int depth, TextureFormat format);
void PadCompressedImage(TextureFormat format, const uint8_t* source, int width, int height,
                        uint8_t* destination, int destinationWidth, int destinationHeight, bool zeroFill);
void ReplicateImageBorder(const ImageReference& image, int usedWidth, int usedHeight);

// The resize of the HighQuality mode between two images of one working format.
void ResizeImageHighQuality(const ImageReference& destination, const ImageReference& source, bool sRGB);
