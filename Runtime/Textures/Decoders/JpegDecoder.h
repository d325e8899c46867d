#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Textures/Decoders/ImageDecoder.h"

struct jpeg_decompress_struct;
struct JpegErrorRecord;

// JPEG through libjpeg. Output formats: RGB24, RGBA32, ARGB32, BGR24 and
// BGRA32 (alpha 255). Data that ends early is closed with an end-of-image
// marker, so a cut file decodes at full size with what it holds.
class JpegDecoder : public ImageDecoder
{
public:
    JpegDecoder() = default;
    ~JpegDecoder() override;

    void ReadHeader() override;
    void Decode(uint8_t* destination, int rowBytes, bool flip, TextureFormat format) override;

    // Size of the input buffer the library reads from.
    static constexpr size_t kInputBufferSize = 65536;

private:
    friend size_t ReadJpegSourceData(JpegDecoder& decoder, void* destination, size_t count);
    void DestroyLibraryState();
    void Fail();

    jpeg_decompress_struct* m_Decompressor = nullptr;
    JpegErrorRecord* m_Error = nullptr;
};

// Writes baseline-or-better JPEG data (3 components, RGB) of RGB24 pixels, the
// last pixel row first. Output reaches the callback in pieces of
// kJpegOutputBufferSize bytes, then the rest. A library error gives false.
constexpr size_t kJpegOutputBufferSize = 65535;
bool EncodeJPGToBuffer(const uint8_t* pixels, int width, int height, int rowBytes, int quality,
                       void* userData, ImageWriteCallback writeCallback);
