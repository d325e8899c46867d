/*
 * Routes a compressed image to the PVRTC, ETC or ASTC decoder by its format number, and tells
 * which block formats the device cannot take. DecodeCompressedImage settles the format first and
 * the empty cases second, so the decoders get positive sizes and a destination that is not null.
 * Nothing is kept between calls; device support is looked up in the graphics capabilities. The
 * choices rest on ranges of TextureFormat numbers, so the order of those numbers matters here.
 */
#include "Runtime/Textures/Decompression/DecompressFormats.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Textures/Decompression/DecompressASTC.h"
#include "Runtime/Textures/Decompression/DecompressETC.h"
#include "Runtime/Textures/Decompression/DecompressPVRTC.h"

bool DecodeCompressedImage(TextureFormat format, int width, int height, const uint8_t* source,
                           size_t sourceSize, int destinationWidth, int destinationHeight,
                           uint8_t* destination)
{
    // Two runs of numbers, 30 to 34 and 45 to 59. ATC (35, 36) and the one and two channel EAC
    // formats (41 to 44) lie between them and are refused.
    const bool decoded = (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatETC_RGB4) ||
                         (format >= kTexFormatETC2_RGB && format <= kTexFormatASTC_RGBA_12x12);
    if (!decoded)
        return false;
    // The result tells whether the format is handled, not whether pixels were written: an empty
    // image in a known format still answers true.
    if (width <= 0 || height <= 0 || destinationWidth <= 0 || destinationHeight <= 0 ||
        destination == nullptr)
        return true;
    // With a size of 0 every read counts as past the end, so a null source decodes as zero bytes
    // and is not dereferenced.
    if (source == nullptr)
        sourceSize = 0;
    // 30 and 31 are the 2 bit formats, 32 and 33 the 4 bit ones, so one comparison gives the bit
    // rate.
    if (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4)
        DecompressPVRTC(format >= kTexFormatPVRTC_RGB4 ? 4 : 2, width, height, source, sourceSize,
                        destinationWidth, destinationHeight, destination);
    else if (format == kTexFormatETC_RGB4 || (format >= kTexFormatETC2_RGB && format <= kTexFormatETC2_RGBA8))
        DecompressETC(format, width, height, source, sourceSize, destinationWidth, destinationHeight,
                      destination);
    else
        DecompressASTC(GetASTCFootprint(format), width, height, source, sourceSize, destinationWidth,
                       destinationHeight, destination);
    return true;
}

bool DecodeCompressedImage(TextureFormat format, int width, int height, int /*mipLevel*/,
                           const uint8_t* source, size_t sourceSize, int destinationWidth,
                           int destinationHeight, uint8_t* destination)
{
    // Width and height must already be those of the level to decode, as they are passed on
    // unscaled.
    return DecodeCompressedImage(format, width, height, source, sourceSize, destinationWidth,
                                 destinationHeight, destination);
}

bool IsCompressedFormatUnsupported(TextureFormat format)
{
    const bool blockFormat =
        (format >= 10 && format <= 12) || (format >= 28 && format <= 36) || (format >= 41 && format <= 59);
    // The range test has to come first: it keeps numbers such as 1000 (ABGR32) or a negative one
    // from indexing the support table.
    return blockFormat && !GetGraphicsCaps().textureFormatSupport[format];
}

int GetASTCFootprint(TextureFormat format)
{
    // The footprint the name gives: ASTC_4x4_RGB to ASTC_12x12_RGB, then the
    // same six with alpha.
    static constexpr struct
    {
        TextureFormat format;
        int footprint;
    } kFootprints[] = {{ASTC_4x4_RGB, 4},  {ASTC_5x5_RGB, 5},     {ASTC_6x6_RGB, 6},
                       {ASTC_8x8_RGB, 8},  {ASTC_10x10_RGB, 10},  {ASTC_12x12_RGB, 12},
                       {ASTC_4x4_RGBA, 4}, {ASTC_5x5_RGBA, 5},    {ASTC_6x6_RGBA, 6},
                       {ASTC_8x8_RGBA, 8}, {ASTC_10x10_RGBA, 10}, {ASTC_12x12_RGBA, 12}};
    for (const auto& entry : kFootprints)
    {
        if (entry.format == format)
            return entry.footprint;
    }
    // DecodeCompressedImage gets here only with 48 to 59, all of which are in the table, so the
    // ASTC decoder is not handed a 0 edge from there.
    return 0;
}

void WarnDecompressingFormat(TextureFormat format)
{
    // Stays null for a number outside the ranges below, which selects the message that prints the
    // number instead. The ranges do not overlap, so their order is free.
    const char* family = nullptr;
    if (format >= 10 && format <= 12)
        family = "DXT";
    else if (format >= 30 && format <= 33)
        family = "PVRTC";
    else if (format == 34)
        family = "ETC";
    else if (format >= 35 && format <= 36)
        family = "ATC";
    else if (format >= 41 && format <= 44)
        family = "EAC";
    else if (format >= 45 && format <= 47)
        family = "ETC2";
    else if (format >= 48 && format <= 59)
        family = "ASTC";
    else if (format >= 28 && format <= 29)
        family = "Crunch";
    if (family != nullptr)
        PrintConsole("WARNING: %s texture format is not supported, decompressing texture\n", family);
    else
        PrintConsole("WARNING: Compressed texture format (%d) is not supported, decompressing texture\n",
                     format);
}
