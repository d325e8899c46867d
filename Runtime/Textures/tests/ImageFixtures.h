#pragma once

// Small PNG and JPEG files written with libpng and libjpeg themselves, so the
// decoders are checked against the libraries' own output.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace image_fixtures
{
struct PngOptions
{
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    double gamma = 0.0;                // a gAMA chunk when non-zero
    std::vector<png_color> palette;    // PLTE for palette images
    std::vector<uint8_t> transparency; // tRNS alphas of palette entries
};

inline void AppendPng(png_structp png, png_bytep bytes, size_t count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), bytes, bytes + count);
}

// rows: top row first, packed as the colour type and bit depth say.
inline std::vector<uint8_t> WritePng(int width, int height, const std::vector<std::vector<uint8_t>>& rows,
                                     const PngOptions& options)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendPng, nullptr);
    png_set_IHDR(png, info, width, height, options.bitDepth, options.colorType,
                 options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!options.palette.empty())
        png_set_PLTE(png, info, options.palette.data(), static_cast<int>(options.palette.size()));
    if (!options.transparency.empty())
        png_set_tRNS(png, info, options.transparency.data(), static_cast<int>(options.transparency.size()),
                     nullptr);
    if (options.gamma != 0.0)
        png_set_gAMA(png, info, options.gamma);
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    for (const auto& row : rows)
        pointers.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A width x height RGB JPEG of the pixels (top row first, 3 bytes a pixel).
inline std::vector<uint8_t> WriteJpeg(int width, int height, const std::vector<uint8_t>& rgb,
                                      int quality = 90)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < height; ++y)
    {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + static_cast<size_t>(y) * width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return out;
}

inline std::vector<uint8_t> SolidRgb(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> rgb;
    for (int i = 0; i < width * height; ++i)
        rgb.insert(rgb.end(), {r, g, b});
    return rgb;
}

// Big-endian 32-bit value at offset.
inline uint32_t ReadBE32(const std::vector<uint8_t>& bytes, size_t offset)
{
    return (uint32_t(bytes[offset]) << 24) | (uint32_t(bytes[offset + 1]) << 16) |
           (uint32_t(bytes[offset + 2]) << 8) | bytes[offset + 3];
}
inline void WriteBE32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}
// IHDR sits right after the 8-byte signature: length 8..11, type 12..15,
// width 16..19, height 20..23, bit depth 24, colour type 25, ..., CRC 29..32.
constexpr size_t kIHDRWidth = 16, kIHDRHeight = 20, kIHDRColorType = 25, kIHDRCRC = 29;
} // namespace image_fixtures

namespace image_fixtures
{
inline uint32_t Crc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
// Recomputes the CRC of the IHDR chunk after its fields were changed.
inline void FixIHDRCrc(std::vector<uint8_t>& png)
{
    WriteBE32(png, kIHDRCRC, Crc32(png.data() + 12, 17));
}
} // namespace image_fixtures
