/*
 * Decodes PNG data into four-byte pixels and encodes pixels to PNG through libpng. ReadHeader must
 * come first: it creates the library state and reads the chunks ahead of the pixel data, from
 * which Decode chooses its conversions before the library writes straight into the destination
 * rows. Bytes come in through ReadPngData and go out through WritePngData, which find their object
 * in the library's io pointer. Errors jump to the most recent setjmp, so ReadHeader, Decode and
 * EncodePNGToBuffer each set their own.
 */
#include "Runtime/Textures/Decoders/PngDecoder.h"

#include <png.h>

#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
// Any 1.6 library accepts this version.
constexpr char kPngVersion[] = "1.6.10";

void IgnoreWarning(png_structp, png_const_charp) {}

// Lives on the stack of EncodePNGToBuffer, which outlasts the library's use of it.
struct PngWriteTarget
{
    void* userData;
    ImageWriteCallback callback;
};

void WritePngData(png_structp png, png_bytep bytes, size_t count)
{
    PngWriteTarget* target = static_cast<PngWriteTarget*>(png_get_io_ptr(png));
    target->callback(target->userData, bytes, count);
}

// Does nothing, but has to be given: without a flush function the library uses its default, which
// treats the io pointer as a FILE.
void FlushPngData(png_structp) {}
} // namespace

PngDecoder::~PngDecoder()
{
    DestroyLibraryState();
}

// Copes with partly built state: the row table, the read structure and the info structure may each
// be null.
void PngDecoder::DestroyLibraryState()
{
    if (m_RowPointers != nullptr)
    {
        ORVEX_FREE(kMemNewDelete, m_RowPointers);
        m_RowPointers = nullptr;
    }
    if (m_Png != nullptr)
    {
        // The library clears the pointers it is given, which here are local copies, so the members
        // are reset separately below.
        png_structp png = static_cast<png_structp>(m_Png);
        png_infop info = static_cast<png_infop>(m_Info);
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
    m_Png = nullptr;
    m_Info = nullptr;
}

void PngDecoder::Fail()
{
    DestroyLibraryState();
    SetFailed();
}

void ReadPngData(png_structp png, uint8_t* destination, size_t count)
{
    PngDecoder* decoder = static_cast<PngDecoder*>(png_get_io_ptr(png));
    // A short read is an error, and png_error does not return. A cut PNG therefore fails, where a
    // cut JPEG is completed with an end marker.
    if (decoder->Read(destination, count) != count)
        png_error(png, "Read Error");
}

void PngDecoder::ReadHeader()
{
    if (m_Failed)
        return;
    png_structp png = png_create_read_struct(kPngVersion, nullptr, nullptr, IgnoreWarning);
    if (png == nullptr)
    {
        Fail();
        return;
    }
    // Stored at once so that Fail can release the structure if a later step goes wrong.
    m_Png = png;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        Fail();
        return;
    }
    m_Info = info;
    if (setjmp(png_jmpbuf(png)))
    {
        Fail();
        return;
    }
    // A forged header must not be able to ask for more than a texture holds:
    // the header is read up to the format's own limit (which allocates no
    // pixel memory) and a larger side is refused here, its size kept so the
    // caller can report it.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_read_fn(png, this, ReadPngData);
    // Reads up to the first pixel data chunk, so the palette, tRNS and gAMA details are known when
    // Decode asks for them.
    png_read_info(png, info);
    m_DeclaredWidth = png_get_image_width(png, info);
    m_DeclaredHeight = png_get_image_height(png, info);
    if (m_DeclaredWidth <= 0 || m_DeclaredHeight <= 0 || m_DeclaredWidth > kMaxDecodedImageSize ||
        m_DeclaredHeight > kMaxDecodedImageSize)
    {
        Fail();
        return;
    }
    m_Width = static_cast<int32_t>(m_DeclaredWidth);
    m_Height = static_cast<int32_t>(m_DeclaredHeight);
}

void PngDecoder::Decode(uint8_t* destination, int rowBytes, bool flip, TextureFormat format)
{
    if (m_Failed || m_Png == nullptr)
    {
        SetFailed();
        return;
    }
    png_structp png = static_cast<png_structp>(m_Png);
    png_infop info = static_cast<png_infop>(m_Info);
    // The jump point set in ReadHeader is no longer valid once that function has returned.
    if (setjmp(png_jmpbuf(png)))
    {
        Fail();
        return;
    }
    const int bitDepth = png_get_bit_depth(png, info);
    const int colorType = png_get_color_type(png, info);
    // Describes the file's own colour type. Transparency from a tRNS chunk is not counted here and
    // is turned into alpha further down.
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;

    switch (format)
    {
    case kTexFormatRGBA32:
        if (!hasAlpha)
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        break;
    // An opaque file gets 0xFF placed ahead of R, while a file with alpha has its RGBA order
    // swapped to ARGB.
    case kTexFormatARGB32:
        if (!hasAlpha)
            png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
        png_set_swap_alpha(png);
        break;
    case kTexFormatBGRA32:
        png_set_bgr(png);
        if (!hasAlpha)
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        break;
    default:
        Fail();
        return;
    }

    if (bitDepth == 16)
        png_set_strip_16(png);
    if (bitDepth < 8)
        png_set_packing(png);
    // Applies from here on only; the chunks read by ReadHeader were checked under the library's
    // default rules.
    if (!m_StrictCRC)
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    double fileGamma = 0.0;
    // The correction depends on the product of both values: a file gamma of 0.5 gives 0.5 * 2.0 =
    // 1.0 and leaves the samples alone. Files without the chunk are not touched.
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.0, fileGamma);

    // Gives 7 for an interlaced file and 1 otherwise. It must be asked before
    // png_read_update_info, which fixes the conversions chosen above.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // Held in a member rather than a local so that Fail can free it when reading the rows jumps
    // out.
    m_RowPointers = static_cast<uint8_t**>(ORVEX_MALLOC(kMemNewDelete, sizeof(uint8_t*) * m_Height));
    for (int i = 0; i < m_Height; ++i)
    {
        // With flip and a height of 3, file rows 0, 1, 2 go to destination rows 2, 1, 0.
        const int row = flip ? m_Height - 1 - i : i;
        m_RowPointers[i] = destination + static_cast<ptrdiff_t>(rowBytes) * row;
    }
    // Every pass covers the same rows and adds its pixels to those of the earlier passes, so the
    // destination must stay untouched between them.
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(png, m_RowPointers, nullptr, static_cast<png_uint_32>(m_Height));
    ORVEX_FREE(kMemNewDelete, m_RowPointers);
    // Cleared because png_read_end can still fail, and Fail would otherwise free the table a
    // second time.
    m_RowPointers = nullptr;
    // Reads the chunks after the pixels, so damage there can fail a decode whose rows are
    // complete. On success the library state stays until the destructor.
    png_read_end(png, nullptr);
}

bool EncodePNGToBuffer(const uint8_t* pixels, int width, int height, int rowBytes, TextureFormat format,
                       void* userData, ImageWriteCallback writeCallback)
{
    if (pixels == nullptr || width <= 0 || height <= 0 || writeCallback == nullptr)
        return false;
    png_structp png = png_create_write_struct(kPngVersion, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    PngWriteTarget target = {userData, writeCallback};
    // From here on a library error lands in this branch. png, info and target are set before it
    // and keep their values.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &target, WritePngData, FlushPngData);
    // Level 1 favours speed over size.
    png_set_compression_level(png, 1);
    // The format decides how the rows are read: 3 bytes per pixel for RGB24, 4 for anything else.
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 format == kTexFormatRGB24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int row = height - 1; row >= 0; --row)
        png_write_row(png, pixels + static_cast<ptrdiff_t>(rowBytes) * row);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
