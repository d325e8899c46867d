/*
 * Turns JPEG or PNG bytes into texture pixels, and images back into PNG or JPEG bytes. For
 * loading, the first byte picks a decoder, DecodeImageIntoTexture reads the header, readies the
 * texture and decodes, and LoadImage then uploads the result. Data that cannot be decoded is
 * replaced by a small built-in picture, while an image the texture cannot take makes the load
 * fail. For encoding, the pixels are first brought into a format the encoder is given, and its
 * output is collected through AppendToArray.
 */
#include "Runtime/Textures/ImageLoading/ImageLoading.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Textures/Decoders/JpegDecoder.h"
#include "Runtime/Textures/Decoders/PngDecoder.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

namespace
{
constexpr uint8_t R[3] = {255, 0, 0};
constexpr uint8_t W[3] = {255, 255, 255};

bool IsDXTFormat(TextureFormat format)
{
    return format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
}

// How a decode into a texture ended.
enum DecodeResult
{
    kDecodeOK,
    kDecodeFailed,  // undecodable data: the fallback image takes its place
    kDecodeRefused, // the texture cannot take the image: the load fails
};

// Keeps the existing pixel memory when size and format already match; the decoder then overwrites
// the old pixels. Otherwise the texture is set up anew, keeping its choice of mip maps and
// skipping the fill, because level 0 is about to be written.
bool PrepareTextureForImage(Texture2D& texture, TextureFormat format, int width, int height)
{
    if (texture.GetPixelData() != nullptr && texture.GetDataWidth() == width &&
        texture.GetDataHeight() == height && texture.GetTextureFormat() == format)
        return true;
    const int flags = (texture.HasMipMap() ? kTextureInitMipMaps : 0) | kTextureInitNoFill;
    return texture.InitTexture(width, height, format, flags, 1, -1, nullptr);
}

// The order matters: the source is set first, then the header's verdict is checked, and only then
// are width and height used to touch the texture. The decoder reads from data directly, so the
// bytes must stay alive until Decode returns. After kDecodeFailed the texture may already have its
// new size and hold incomplete pixels, so the caller has to replace them.
DecodeResult DecodeImageIntoTexture(Texture2D& texture, ImageDecoder& decoder, const uint8_t* data,
                                    size_t size, TextureFormat format, dynamic_array<uint8_t>& scratch)
{
    ImageMemorySource& source = decoder.GetMemorySource();
    source.data = data;
    // Clamped before the cast, as the field takes 32 bits: without it an input of exactly 4 GiB
    // would wrap to 0 remaining bytes.
    source.remaining = static_cast<uint32_t>(std::min<size_t>(size, UINT32_MAX));
    decoder.SetSource(&source, ReadFromMemorySource);
    // Tested before IsFailed, so a decoder that reports both gives a refusal and the fallback
    // image does not replace the texture.
    if (decoder.IsOversized())
    {
        // Refused at the header, before any pixel memory: the load fails as
        // it does for any size the texture cannot take, the texture as it was.
        ErrorStringObject("Texture has out of range width / height", texture.GetInstanceID());
        return kDecodeRefused;
    }
    if (decoder.IsFailed())
        return kDecodeFailed;
    const int width = decoder.GetWidth();
    const int height = decoder.GetHeight();
    if (!PrepareTextureForImage(texture, format, width, height))
        return kDecodeRefused;

    ImageReference target;
    // For uncompressed formats the decoder writes straight into level 0 of the texture, with no
    // copy in between.
    if (!IsCompressedTextureFormat(format))
    {
        if (!texture.GetWritableImageReference(target, 0, 0))
            return kDecodeRefused;
    }
    else
    {
        // Block formats are decoded into RGBA32 first (the whole chain with mip maps).
        if (static_cast<uint64_t>(width) > 0xFFFFFFFCull || static_cast<uint64_t>(height) > 0xFFFFFFFCull)
            return kDecodeRefused;
        // Worked out in 64 bits so that the limit below sees the true size: 23170x23170 gives
        // 2147395600 bytes and passes, 23171x23171 gives 2147580964 and exceeds INT32_MAX.
        const uint64_t levelSize = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4u;
        uint64_t total = levelSize;
        if (texture.HasMipMap())
            total = CalculateFullMipChainSize(width, height, kTexFormatRGBA32);
        if (levelSize > INT32_MAX || total > INT32_MAX || total < levelSize)
            return kDecodeRefused;
        scratch.resize_uninitialized(static_cast<size_t>(total));
        target = ImageReference(width, height, width * 4, kTexFormatRGBA32, scratch.data());
    }
    // The target's own format is passed, not the format parameter, because the two differ for
    // block formats: the decoder writes RGBA32 where DXT5 was asked for.
    decoder.Decode(target.GetImageData(), target.GetRowBytes(), true, target.GetFormat());
    // Damage behind an intact header shows up only while decoding, hence the second check.
    if (decoder.IsFailed())
    {
        scratch.clear();
        return kDecodeFailed;
    }
    return kDecodeOK;
}

// Output callback of both encoders; userData must point to a dynamic_array<uint8_t>. Capacity
// grows by at least half, so many small chunks cause few reallocations: with 4000 of 4096 bytes
// used, 200 more need 4200 and reserve 6144.
void AppendToArray(void* userData, const void* bytes, size_t count)
{
    dynamic_array<uint8_t>& out = *static_cast<dynamic_array<uint8_t>*>(userData);
    const size_t needed = out.size() + count;
    if (needed > out.capacity())
        out.reserve(std::max(needed, out.capacity() + out.capacity() / 2));
    // The old size is where the new bytes go, so it is taken before the resize; data() is read
    // afterwards because growing can move the buffer.
    const size_t start = out.size();
    out.resize_uninitialized(needed);
    std::memcpy(out.data() + start, bytes, count);
}

// The image itself when it is already in the format, else a converted copy.
const ImageReference& ImageInFormat(const ImageReference& image, TextureFormat format, PixelImage& converted)
{
    // The result refers either to the caller's image or to converted, so both must outlive its
    // use.
    if (image.GetFormat() == format)
        return image;
    converted.SetImageFormat(image.GetWidth(), image.GetHeight(), format, true);
    BlitImage(converted, image, ImageBlitMode::Copy);
    return converted;
}
} // namespace

// clang-format off
const uint8_t kFallbackImage[kFallbackImageSize * kFallbackImageSize * 3] = {
#define P(c) c[0], c[1], c[2]
    P(W), P(W), P(W), P(R), P(R), P(W), P(W), P(W),
    P(W), P(W), P(W), P(R), P(R), P(W), P(W), P(W),
    P(W), P(W), P(W), P(W), P(W), P(W), P(W), P(W),
    P(W), P(W), P(W), P(R), P(R), P(W), P(W), P(W),
    P(W), P(W), P(W), P(W), P(R), P(R), P(W), P(W),
    P(W), P(R), P(R), P(W), P(W), P(R), P(R), P(W),
    P(W), P(R), P(R), P(W), P(W), P(R), P(R), P(W),
    P(W), P(W), P(R), P(R), P(R), P(R), P(W), P(W),
#undef P
};
// clang-format on

bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, bool compress,
                          bool markNonReadable)
{
    // The request for compression is dropped when the graphics device lacks S3TC support.
    compress = compress && GetGraphicsCaps().s3tcCompression;
    texture.UnshareTextureData();

    dynamic_array<uint8_t> scratch(kMemTempAlloc);
    // Starting from failure means that null data, empty data and an unknown first byte all end in
    // the fallback image.
    DecodeResult result = kDecodeFailed;
    if (data != nullptr && size != 0)
    {
        // 0xFF opens the JPEG start-of-image marker and 0x89 the PNG signature. Only this one byte
        // is tested here; rejecting data that merely starts alike is left to the decoder.
        if (data[0] == 0xFF)
        {
            JpegDecoder decoder;
            result = DecodeImageIntoTexture(texture, decoder, data, size,
                                            compress ? kTexFormatDXT5 : kTexFormatRGB24, scratch);
        }
        else if (data[0] == 0x89)
        {
            PngDecoder decoder;
            result = DecodeImageIntoTexture(texture, decoder, data, size,
                                            compress ? kTexFormatDXT5 : kTexFormatARGB32, scratch);
        }
    }
    if (result == kDecodeRefused)
        return false;
    // This path can still return true, so success does not tell the caller that its data was
    // decoded.
    if (result == kDecodeFailed)
    {
        // Flags of 0 drop the mip maps, and the texture's former size and format are lost as well.
        if (!texture.InitTexture(kFallbackImageSize, kFallbackImageSize, kTexFormatRGB24, 0, 1, -1, nullptr))
            return false;
        ImageReference level;
        if (!texture.GetWritableImageReference(level, 0, 0))
            return false;
        // One block copy for the whole picture, which relies on the level having packed RGB24 rows
        // like the table.
        std::memcpy(level.GetImageData(), kFallbackImage, sizeof(kFallbackImage));
    }
    if (IsDXTFormat(texture.GetTextureFormat()))
        return false;
    scratch.clear();
    // Set only after the pixels are written; a load that returned false before this point leaves
    // both flags as they were.
    if (markNonReadable)
    {
        texture.m_IsReadable = false;
        texture.m_IsUnreloadable = true;
    }
    return true;
}

// Adds the upload to LoadImageIntoTexture. When that returns false nothing is uploaded, though the
// texture's pixel memory may have been set up anew by then.
bool LoadImage(Texture2D& texture, const uint8_t* data, size_t size, bool compress, bool markNonReadable)
{
    if (!LoadImageIntoTexture(texture, data, size, compress, markNonReadable))
        return false;
    if (IsDXTFormat(texture.GetTextureFormat()))
        texture.UpdateImageDataDontTouchMipmap();
    else
        texture.UpdateImageData();
    return true;
}

// Clears out before anything else and again on failure, so a false result leaves it empty.
bool EncodeImagePNG(const ImageReference& image, dynamic_array<uint8_t>& out)
{
    out.clear();
    if (!image.IsValid())
        return false;
    // Reduces the source formats to two: with alpha to RGBA32, without to RGB24. A BGRA32 image is
    // therefore converted, an RGBA32 one is encoded in place.
    const TextureFormat format =
        HasAlphaTextureFormat(image.GetFormat()) ? kTexFormatRGBA32 : kTexFormatRGB24;
    PixelImage converted;
    const ImageReference& source = ImageInFormat(image, format, converted);
    out.reserve(4096);
    // An encoder that reports success without having written a byte counts as failed too.
    if (!EncodePNGToBuffer(source.GetImageData(), source.GetWidth(), source.GetHeight(), source.GetRowBytes(),
                           format, &out, AppendToArray) ||
        out.empty())
    {
        out.clear();
        return false;
    }
    return true;
}

// Follows the same steps as EncodeImagePNG but always encodes RGB24, as JPEG carries no alpha. The
// quality goes to the encoder unchecked.
bool EncodeImageJPG(const ImageReference& image, dynamic_array<uint8_t>& out, int quality)
{
    out.clear();
    if (!image.IsValid())
        return false;
    PixelImage converted;
    const ImageReference& source = ImageInFormat(image, kTexFormatRGB24, converted);
    out.reserve(4096);
    if (!EncodeJPGToBuffer(source.GetImageData(), source.GetWidth(), source.GetHeight(), source.GetRowBytes(),
                           quality, &out, AppendToArray) ||
        out.empty())
    {
        out.clear();
        return false;
    }
    return true;
}

// Encodes fully in memory first, so a failed encode never reaches the file at path.
bool WriteImagePNGToFile(const ImageReference& image, const char* path)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!EncodeImagePNG(image, bytes))
        return false;
    return WriteBytesToFile(bytes.data(), bytes.size(), path);
}
