// The OpenGL ES device's textures: native records, uploads of 2D, cube and 3D
// textures with all their levels, sub-rectangle updates, deletion, sparse
// textures, and the fallback for formats the device cannot sample.
#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GLES/GfxDeviceGLES.h"
#include "Runtime/Gfx/GLES/SurfaceStorageGLES.h"
#include "Runtime/Gfx/GLES/TextureRecordGLES.h"
#include "Runtime/Gfx/GLES/TranslateGLES.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Textures/Decompression/DecompressFormats.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/PixelAccess/PixelAccess.h"

// Carries pixel data from engine texture IDs to GL. PrepareTextureRecord finds or creates the
// record holding the GL name. UploadTextureLevels then walks faces and mip levels, and
// UploadTextureSubData2D handles one rectangle. Both pass the data through unchanged when the
// format chosen here equals the source format, and otherwise decode or convert it into a temporary
// buffer first. The m_GL calls do the GL work, while m_State.units records what each unit holds
// and has to be updated whenever a texture is bound or deleted here.
int UploadFallbackFormatGLES(int format)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Comes before the switch because the decoders produce RGBA32 whatever the block format was.
    if (IsCompressedFormatUnsupported(format))
        return kTexFormatRGBA32;
    switch (format)
    {
    // A single channel is kept where a swizzle can route it to alpha or where the context is ES.
    // Elsewhere it is widened to four channels.
    case kTexFormatAlpha8:
        return caps.gles.textureSwizzleMode == 2 || caps.gles.isES ? format : kTexFormatRGBA32;
    case kTexFormatARGB4444:
        return kTexFormatRGBA4444;
    case kTexFormatARGB32:
        return kTexFormatRGBA32;
    case kTexFormatBGR24:
        return kTexFormatRGB24;
    // Both formats are kept where the device supports them. Otherwise float data is reduced to 8
    // bits per channel and loses its range.
    case kTexFormatARGBFloat:
    case kTexFormatBGRA32:
        return caps.textureFormatSupport[format] ? format : kTexFormatRGBA32;
    default:
        return format;
    }
}

// The edge only serves to size the temporary buffer. Uncompressed formats give 1, which leaves
// their size unchanged.
int UploadMinimumBlockEdgeGLES(int format)
{
    if (format == kTexFormatPVRTC_RGB2 || format == kTexFormatPVRTC_RGBA2)
        return 16;
    if (format == kTexFormatPVRTC_RGB4 || format == kTexFormatPVRTC_RGBA4)
        return 8;
    return IsCompressedTextureFormat(format) ? 4 : 1;
}

// Measured in the fallback format, since the buffer receives converted pixels. Width and height
// are raised to one block: a 2x2 image in a format with 4x4 blocks gets 4 * 4 * 4 = 64 bytes as
// RGBA32 rather than 16. Passing the size of level 0 makes the buffer large enough for the smaller
// levels too.
size_t UploadTemporarySizeGLES(int format, int fallback, int width, int height, int depth)
{
    const int edge = UploadMinimumBlockEdgeGLES(format);
    return size_t(CalculateImageSize(std::max(width, edge), std::max(height, edge), fallback)) *
           size_t(depth);
}

namespace
{
constexpr int kColorSpaceSRGB = 1;

// Decodes one level of a block format as RGBA32 rows of `width` pixels.
void DecompressLevel(int format, const uint8_t* source, size_t sourceSize, int width, int height,
                     uint8_t* out)
{
    // The whole-image decoder writes straight into the output. Only if it declines the format or
    // the data is the region decoder below tried, which costs an extra copy.
    if (DecodeCompressedImage(format, width, height, source, sourceSize, width, height, out))
        return;
    DecodedRegion region = DecodeCompressedRegion(source, width, height, format, 0, 0, width, height);
    // When neither decoder succeeds the level becomes transparent black, so no uninitialized
    // memory reaches the texture.
    if (region.pixels == nullptr)
    {
        std::memset(out, 0, size_t(width) * size_t(height) * 4);
        return;
    }
    // The region may be wider than the image, so rows are copied one by one. Stride and origin are
    // in pixels, hence the factor 4. With width 6, stride 8 and origin 0, row 1 is read at byte 32
    // and written at byte 24.
    for (int y = 0; y < height; ++y)
        std::memcpy(out + size_t(y) * size_t(width) * 4,
                    region.pixels +
                        (size_t(y - region.originY) * size_t(region.stride) - size_t(region.originX)) * 4,
                    size_t(width) * 4);
    // The decoder's region belongs to this function and is released once its rows are copied.
    FreeDecodedRegion(region);
}

// Converts every depth slice of a level from one uncompressed format to another.
void ConvertLevel(int format, int fallback, const uint8_t* source, int width, int height, int depth,
                  uint8_t* out)
{
    const int sourceRow = GetRowBytesFromWidthAndFormat(width, format);
    const int outRow = GetRowBytesFromWidthAndFormat(width, fallback);
    // The blit handles flat images, so each slice is wrapped separately. Slices follow each other
    // without gaps, which puts slice 2 at twice the row bytes times the height.
    for (int slice = 0; slice < depth; ++slice)
    {
        // The reference takes a mutable pointer, but the source image is only read.
        ImageReference from(width, height, sourceRow, format,
                            const_cast<uint8_t*>(source) +
                                size_t(slice) * size_t(sourceRow) * size_t(height));
        ImageReference to(width, height, outRow, fallback,
                          out + size_t(slice) * size_t(outRow) * size_t(height));
        BlitImage(to, from, ImageBlitMode::Copy);
    }
}

// The bytes of one level of a format (all its depth slices).
size_t LevelSize(int format, int width, int height, int depth)
{
    return size_t(CalculateImageSize(width, height, format)) * size_t(depth);
}
} // namespace

// Returns null when the ID has no record and none can be made. The dimension is stored only when
// the name is created here, so a texture that already has a name keeps its own, including one set
// by RegisterNativeTexture.
TextureRecordGLES* GfxDeviceGLES::PrepareTextureRecord(TextureID texture, int dimension)
{
    TextureRecordGLES* record = EnsureTextureRecordGLES(texture);
    if (record == nullptr)
        return nullptr;
    if (record->name == 0)
    {
        record->name = m_GL.GenTexture();
        record->dimension = dimension;
    }
    // If the GPU wrote the texture earlier, a barrier is added so that those writes and the coming
    // update happen in order.
    m_State.barriers.AddIfWritten(record->writeStamp, kBarrierTextureUpdate);
    return record;
}

// Updates the call layer and the device's own table together. If only the first changed,
// m_State.units would still name the previous texture on unit 0.
void GfxDeviceGLES::BindTextureOnUnit0(const TextureRecordGLES& record)
{
    m_GL.SetTexture(0, record.name, record.dimension);
    m_State.units[0] = TextureUnitGLES{record.name, record.dimension, -1};
}

// Returns the number of bytes passed to GL, counted in the uploaded format, or 0 when the
// arguments are refused. Data is expected face by face, each face holding its levels from the
// largest down without gaps.
size_t GfxDeviceGLES::UploadTextureLevels(TextureID texture, int dimension, const uint8_t* data,
                                          size_t dataSize, size_t faceDataSize, int width, int height,
                                          int depth, int format, int mipCount, int colorSpace)
{
    TextureRecordGLES* record = PrepareTextureRecord(texture, dimension);
    if (record == nullptr || data == nullptr || width <= 0 || height <= 0 || depth <= 0 || mipCount <= 0 ||
        !IsValidTextureFormat(format))
        return 0;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const TranslateGLES& translate = *m_GL.translate();
    const bool sRGB = colorSpace == kColorSpaceSRGB;
    // 1.
    BindTextureOnUnit0(*record);
    // 2.
    if (caps.gles.textureSwizzleMode == 2 && (format == kTexFormatAlpha8 || format == kTexFormatBGR24 ||
                                              format == kTexFormatAlpha16 || format == kTexFormatBGRA32))
        m_GL.SetTextureSwizzle(dimension,
                               int(translate.formatDesc(translate.GetFormatRow(format, sRGB)).swizzle));
    // 3.
    const bool decompress = IsCompressedFormatUnsupported(format);
    if (decompress)
        WarnDecompressingFormat(format);
    const int fallback = UploadFallbackFormatGLES(format);
    // The row describes the fallback format, because that is what GL receives. The swizzle above
    // was looked up with the original format instead.
    const int row = translate.GetFormatRow(fallback, sRGB);
    // Immutable storage must exist before the sub-image uploads of the loop. The count that comes
    // back replaces mipCount, so the loop never addresses a level that was not allocated. Mutable
    // rows skip this, as each upload defines its own level.
    if ((translate.formatDesc(row).flags & kFormatFlagImmutable) != 0)
        mipCount =
            m_GL.AllocateTextureStorage(record->name, dimension, row, mipCount, width, height, depth, false);
    // 4.
    uint8_t* temporary = nullptr;
    // One buffer sized for level 0 serves all levels and faces. It stays null when the data can go
    // to GL directly.
    if (decompress || fallback != format)
        temporary = static_cast<uint8_t*>(ORVEX_MALLOC_ALIGNED(
            kMemTempAlloc, UploadTemporarySizeGLES(format, fallback, width, height, depth), 16));
    // 5.
    const int faces = dimension == 4 ? 6 : 1;
    const uint8_t* const end = data + dataSize;
    size_t uploaded = 0;
    for (int face = 0; face < faces; ++face)
    {
        // Each face starts at its own multiple of faceDataSize. Levels dropped from the end of one
        // face therefore do not shift the start of the next.
        const uint8_t* source = data + size_t(face) * faceDataSize;
        for (int level = 0; level < mipCount; ++level)
        {
            // Sizes halve and stop at 1: a width of 5 gives 5, 2, 1, 1.
            const int levelWidth = std::max(width >> level, 1);
            const int levelHeight = std::max(height >> level, 1);
            const int levelDepth = std::max(depth >> level, 1);
            const size_t sourceSize = LevelSize(format, levelWidth, levelHeight, levelDepth);
            // The pointer comparison has to come first, since a negative distance converted to
            // size_t would look like plenty of data. The break ends only the current face, and the
            // next one is checked afresh.
            if (source > end || size_t(end - source) < sourceSize)
            {
                ErrorString(
                    "Texture upload data is smaller than its mip levels; the remaining levels are skipped");
                break;
            }
            // Source and upload sizes differ when the format changes. An 8x8 level with 8 bytes
            // per 4x4 block has 32 source bytes but 256 as RGBA32.
            const size_t uploadSize = LevelSize(fallback, levelWidth, levelHeight, levelDepth);
            const uint8_t* bytes = source;
            if (decompress)
            {
                const size_t sliceSize = sourceSize / size_t(levelDepth);
                const size_t outSlice = uploadSize / size_t(levelDepth);
                // The decoders work on flat images, so a 3D level is decoded slice by slice. Both
                // sizes divide evenly because LevelSize multiplies by the depth.
                for (int slice = 0; slice < levelDepth; ++slice)
                    DecompressLevel(format, source + size_t(slice) * sliceSize, sliceSize, levelWidth,
                                    levelHeight, temporary + size_t(slice) * outSlice);
                bytes = temporary;
            }
            else if (fallback != format)
            {
                ConvertLevel(format, fallback, source, levelWidth, levelHeight, levelDepth, temporary);
                bytes = temporary;
            }
            m_GL.UploadTextureImage(dimension, dimension == 4 ? face : -1, row, level, levelWidth,
                                    levelHeight, levelDepth, uploadSize, bytes);
            uploaded += uploadSize;
            // Advances by the size in the source format, not by what was uploaded, or the next
            // level would be read from the wrong place.
            source += sourceSize;
        }
    }
    // 6.
    if (temporary != nullptr)
        ORVEX_FREE(kMemTempAlloc, temporary);
    return uploaded;
}

// Any dimension other than 3 or 4 is treated as 2D, and the depth is 1 in each case. The size
// noted afterwards is that of the source data, not of the converted pixels.
void GfxDeviceGLES::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize,
                                    int width, int height, int format, int mipCount, uint32_t, int,
                                    int colorSpace)
{
    UploadTextureLevels(texture, dimension == 4 || dimension == 3 ? dimension : 2, data, dataSize, dataSize,
                        width, height, 1, format, mipCount, colorSpace);
    NoteTextureUpload(texture, dataSize);
}

// A negative face size is raised to 0, since converting it to size_t would give a huge offset.
// With 0, each face is read from the start of the data.
void GfxDeviceGLES::UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize,
                                      int faceDataSize, int size, int format, int mipCount, uint32_t,
                                      int colorSpace)
{
    UploadTextureLevels(texture, 4, data, dataSize, size_t(std::max(faceDataSize, 0)), size, size, 1, format,
                        mipCount, colorSpace);
    NoteTextureUpload(texture, dataSize);
}

// The last argument is the color space: 0 is not kColorSpaceSRGB, so 3D textures use the linear
// format row.
void GfxDeviceGLES::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width,
                                    int height, int depth, int format, int mipCount, uint32_t)
{
    UploadTextureLevels(texture, 3, data, dataSize, dataSize, width, height, depth, format, mipCount, 0);
    NoteTextureUpload(texture, dataSize);
}

// Allocates no storage, so the level must have been uploaded or allocated before. The row comes
// from the same fallback rule as in UploadTextureLevels, which keeps the rectangle in the format
// the texture was created with.
void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize,
                                           int mipLevel, int x, int y, int width, int height, int format,
                                           int colorSpace)
{
    TextureRecordGLES* record = PrepareTextureRecord(texture, 2);
    if (record == nullptr || data == nullptr || width <= 0 || height <= 0 || !IsValidTextureFormat(format))
        return;
    const TranslateGLES& translate = *m_GL.translate();
    BindTextureOnUnit0(*record);
    const bool decompress = IsCompressedFormatUnsupported(format);
    const int fallback = UploadFallbackFormatGLES(format);
    const int row = translate.GetFormatRow(fallback, colorSpace == kColorSpaceSRGB);
    const size_t sourceSize = LevelSize(format, width, height, 1);
    if (dataSize < sourceSize)
    {
        ErrorString("Texture sub-rectangle data is smaller than the rectangle; nothing was uploaded");
        return;
    }
    // Nothing to convert: the caller's data goes to GL without a temporary buffer.
    if (!decompress && fallback == format)
    {
        m_GL.UploadTextureSubImage(record->name, record->dimension, row, mipLevel, x, y, 0, width, height, 1,
                                   sourceSize, data);
        return;
    }
    // Sized for the rectangle, not for the texture.
    uint8_t* temporary = static_cast<uint8_t*>(
        ORVEX_MALLOC_ALIGNED(kMemTempAlloc, UploadTemporarySizeGLES(format, fallback, width, height, 1), 16));
    if (decompress)
        DecompressLevel(format, data, sourceSize, width, height, temporary);
    else
        ConvertLevel(format, fallback, data, width, height, 1, temporary);
    m_GL.UploadTextureSubImage(record->name, record->dimension, row, mipLevel, x, y, 0, width, height, 1,
                               LevelSize(fallback, width, height, 1), temporary);
    ORVEX_FREE(kMemTempAlloc, temporary);
}

void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    NoteTextureDelete(texture);
    // Only looks the record up. The Ensure function would create one for an ID that never had a
    // texture.
    TextureRecordGLES* record = static_cast<TextureRecordGLES*>(TextureIdMap::QueryNativeTexture(texture));
    if (record == nullptr)
        return;
    m_SparseTextures.Delete(texture);
    // The next binding of whatever reuses the name must not be skipped.
    for (TextureUnitGLES& unit : m_State.units)
        if (record->name != 0 && unit.name == record->name)
            unit = TextureUnitGLES{};
    // The name is copied first because the record must not be used once it has been removed.
    uint32_t name = record->name;
    RemoveTextureRecordGLES(texture);
    if (name != 0)
        m_GL.DeleteTexture(name);
}

// The pointer is not an address: it carries the GL name as an integer, and GetNativeTexture
// returns it in the same form. Later uploads find a name other than 0 and use that texture instead
// of creating one.
void GfxDeviceGLES::RegisterNativeTexture(TextureID texture, void* nativeTexture, int dimension)
{
    TextureRecordGLES* record = EnsureTextureRecordGLES(texture);
    if (record == nullptr)
        return;
    record->name = uint32_t(reinterpret_cast<uintptr_t>(nativeTexture));
    record->dimension = dimension;
}

// Drops only the record. The GL texture stays alive for whoever registered it, unlike in
// DeleteTexture, which deletes it as well.
void GfxDeviceGLES::UnregisterNativeTexture(TextureID texture)
{
    RemoveTextureRecordGLES(texture);
}

void* GfxDeviceGLES::GetNativeTexture(TextureID texture) const
{
    return reinterpret_cast<void*>(uintptr_t(GetTextureNameGLES(texture)));
}

// Creates a sparse texture and returns its tile size. The format goes to the row without
// UploadFallbackFormatGLES, so the device has to support it as it is.
std::pair<int, int> GfxDeviceGLES::AllocateTexture2DStorage(TextureID texture, int width, int height,
                                                            int format, int mipCount, int colorSpace)
{
    const int row = m_GL.translate()->GetFormatRow(format, colorSpace == kColorSpaceSRGB);
    const uint64_t tile = m_SparseTextures.Create(m_GL, texture, width, height, row, mipCount);
    m_State.units[0] = TextureUnitGLES{GetTextureNameGLES(texture), 2, -1};
    // Two 32-bit numbers share the result, the first in the low half: 0x0000008000000100 becomes
    // {256, 128}.
    return {int(uint32_t(tile)), int(uint32_t(tile >> 32))};
}

// Updates one tile. The rectangle size, the format and the data size are not used, so data must
// hold a complete tile in the texture's own format.
void GfxDeviceGLES::UploadTexture2DRegion(TextureID texture, int mipLevel, int x, int y, int, int, int,
                                          const uint8_t* data, size_t)
{
    const SparseTextureInfoGLES* info = m_SparseTextures.Find(texture);
    // Textures that are not sparse are ignored, and the size check prevents a division by zero
    // below.
    if (info == nullptr || info->tileWidth <= 0 || info->tileHeight <= 0)
        return;
    // Turns texels into tile indices, dropping the remainder: with tiles 128 wide, x = 256 and x =
    // 300 both mean column 2.
    m_SparseTextures.UpdateTile(m_GL, texture, x / info->tileWidth, y / info->tileHeight, mipLevel, data);
}
