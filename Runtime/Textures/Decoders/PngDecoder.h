#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Textures/Decoders/ImageDecoder.h"

// PNG through libpng. Output formats: RGBA32, ARGB32 and BGRA32; every input
// (palette, grey, 1 to 16 bits, tRNS, interlaced) becomes 8-bit RGB(A), and
// files with a gAMA chunk are corrected to a screen gamma of 2.0.
class PngDecoder : public ImageDecoder
{
public:
    PngDecoder() = default;
    ~PngDecoder() override;

    void ReadHeader() override;
    void Decode(uint8_t* destination, int rowBytes, bool flip, TextureFormat format) override;

    // Refuse chunks with bad CRCs after the header instead of using them.
    void SetStrictCRC(bool strict) { m_StrictCRC = strict; }

private:
    friend void ReadPngData(struct png_struct_def* png, uint8_t* destination, size_t count);
    void DestroyLibraryState();
    void Fail();

    void* m_Png = nullptr;
    void* m_Info = nullptr;
    uint8_t** m_RowPointers = nullptr;
    bool m_StrictCRC = false;
};

// Writes 8-bit RGB (format RGB24) or RGBA (any other format) PNG data, the
// last pixel row first (textures keep their rows bottom-up). False on a
// library error; whatever reached the callback by then is incomplete.
bool EncodePNGToBuffer(const uint8_t* pixels, int width, int height, int rowBytes, TextureFormat format,
                       void* userData, ImageWriteCallback writeCallback);
