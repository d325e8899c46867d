/*
 * Turns engine textures, buffers and render surfaces into Metal objects and keeps track of who
 * holds them. Uploads pick a pixel format, convert or decompress the data if needed, then fill a
 * Metal texture level by level. Texture IDs lead to pooled records that hold a reference to the
 * Metal texture, and registering or deleting an ID also updates TextureIdMap and clears the units
 * bound to it. Render surfaces hold their own references and register the texture that shaders
 * sample through the same path. Dynamic buffers rotate through four slots, moving on at the first
 * write in a new frame.
 */
#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/Metal/GfxDeviceMetal.h"
#include "Runtime/Textures/Decompression/DecompressFormats.h"
#include "Runtime/Textures/Formats/TextureFormat.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/PixelAccess/PixelAccess.h"

// ---------------------------------------------------------------------------
// Format tables

uint32_t TextureFormatToPixelFormatMetal(int format, bool sRGB, int* uploadFormat)
{
    // The output starts as the input format, so a caller detects a needed conversion simply by
    // comparing the two. Passing null is fine when that answer is not wanted.
    if (uploadFormat != nullptr)
        *uploadFormat = format;
    auto upload = [&](int as)
    {
        if (uploadFormat != nullptr)
            *uploadFormat = as;
    };
    switch (format)
    {
    case 1:
        return 1;
    case 2:
        // Format 2 has to be rewritten as format 13 before upload; both then share pixel format
        // 42.
        upload(13);
        return 42;
    case 3:
    case 5:
    case 8:
        // These three are converted to format 4 on the CPU, so they end up with the same pixel
        // formats as case 4 below.
        upload(4);
        return sRGB ? 71 : 70;
    case 4:
        return sRGB ? 71 : 70;
    case 6:
    case 20:
        return 125;
    case 7:
        return 40;
    case 9:
        return 20;
    case 13:
        return 42;
    case 14:
        return sRGB ? 81 : 80;
    case 15:
        return 25;
    case 16:
        return 65;
    case 17:
        return 115;
    case 18:
        return 55;
    case 19:
        return 105;
    case 30:
        return sRGB ? 161 : 160;
    case 31:
        return sRGB ? 165 : 164;
    case 32:
        return sRGB ? 163 : 162;
    case 33:
        return sRGB ? 167 : 166;
    case 41:
        return 170;
    case 42:
        return 172;
    case 43:
        return 174;
    case 44:
        return 176;
    case 45:
        return sRGB ? 181 : 180;
    case 46:
        return sRGB ? 183 : 182;
    case 47:
        return sRGB ? 179 : 178;
    default:
        break;
    }
    if (format >= 48 && format <= 59)
    {
        // Formats 48 to 53 and 54 to 59 share one set of six entries. Format 57 gives (57 - 48) %
        // 6 = 3, the same as format 51, so 212 when linear and 194 when sRGB.
        static const uint32_t kLinear[] = {204, 206, 208, 212, 216, 218};
        static const uint32_t kSRGB[] = {186, 188, 190, 194, 198, 200};
        const int index = (format - 48) % 6;
        return sRGB ? kSRGB[index] : kLinear[index];
    }
    // Zero means there is no direct equivalent; UploadTexture then returns without touching the
    // texture.
    return 0;
}

// Render texture formats are numbered separately from texture formats: 4 gives 40 here but 70 or
// 71 in the table above, so the two functions can't stand in for each other. Zero makes color
// surface creation fail.
uint32_t RenderTextureFormatToPixelFormatMetal(int format, bool sRGB)
{
    switch (format)
    {
    case 0:
    case 20:
        return sRGB ? 81 : 80;
    case 2:
        return 115;
    case 4:
        return 40;
    case 5:
        return 42;
    case 6:
        return 41;
    case 7:
        return sRGB ? 71 : 70;
    case 8:
        return 90;
    case 9:
        return 92;
    case 11:
        return 125;
    case 12:
        return 105;
    case 13:
        return 65;
    case 14:
        return 55;
    case 15:
        return 25;
    case 16:
        return sRGB ? 11 : 10;
    case 17:
        return 123;
    case 18:
        return 103;
    case 19:
        return 53;
    default:
        return 0;
    }
}

namespace
{
// Selects the formats that UploadTexture may decompress on the CPU. Formats 10 to 12, 28, 29 and
// 34 to 36 are listed here but have no entry in TextureFormatToPixelFormatMetal, so they reach a
// texture only through decompression.
bool IsBlockFormatMetal(int format)
{
    return (format >= 10 && format <= 12) || (format >= 30 && format <= 36) ||
           (format >= 41 && format <= 47) || (format >= 48 && format <= 59) || format == 28 || format == 29;
}

bool IsPVRTC(int format)
{
    return format >= 30 && format <= 33;
}

// Rounds down by counting halvings: 16 gives 4, 20 also gives 4, and values of 1 or less give 0.
int Log2(int value)
{
    int result = 0;
    while (value > 1)
    {
        value >>= 1;
        ++result;
    }
    return result;
}

// Decodes one two-dimensional image to four bytes per pixel. The whole-image decoder is tried
// first and the region decoder is the fallback. The output must have room for width * height * 4
// bytes, packed without row padding.
void DecompressLevelMetal(int format, const uint8_t* source, size_t sourceSize, int width, int height,
                          uint8_t* out)
{
    if (DecodeCompressedImage(format, width, height, source, sourceSize, width, height, out))
        return;
    DecodedRegion region = DecodeCompressedRegion(source, width, height, format, 0, 0, width, height);
    if (region.pixels == nullptr)
    {
        // When neither decoder handles the data the image becomes all zeros, so the caller doesn't
        // upload leftover bytes from its uninitialized buffer.
        std::memset(out, 0, size_t(width) * size_t(height) * 4);
        return;
    }
    // The decoded region may start at another origin and have longer rows than the image, so rows
    // are copied one by one. With origin 0, 0, a stride of 8 and a width of 5, row 2 is read from
    // byte 64 and written to byte 40.
    for (int y = 0; y < height; ++y)
        std::memcpy(out + size_t(y) * size_t(width) * 4,
                    region.pixels +
                        (size_t(y - region.originY) * size_t(region.stride) - size_t(region.originX)) * 4,
                    size_t(width) * 4);
    // The region owns its pixels, so it can be released only after the last row is copied.
    FreeDecodedRegion(region);
}
} // namespace

// Trims the levels that would be smaller than the format's minimum size. With a minimum of 8, Log2
// gives 3, so an 11-level chain from 1024 keeps 8 levels and ends at 1024 >> 7 = 8. The count
// works from mipCount alone, without looking at the texture's size.
int KeptMipLevelsMetal(int format, int mipCount, bool cube)
{
    int smallest = GetMinimumTextureMipSizeForFormat(format);
    // Cube maps in these two formats stop at 16, which drops four levels: a 9-level chain from 256
    // keeps 5 and ends at 16.
    if (cube && (format == 32 || format == 33))
        smallest = 16;
    const int dropped = Log2(std::max(smallest, 1));
    // The base level survives even when the format would drop more levels than there are.
    return std::max(1, mipCount - dropped);
}

// ---------------------------------------------------------------------------
// Texture records

TextureRecordPoolMetal::~TextureRecordPoolMetal()
{
    while (m_First != nullptr)
    {
        // The link has to be read before the block that holds it is deleted.
        Block* next = m_First->next;
        OrvexDelete(m_First, kMemGfxDevice);
        m_First = next;
    }
}

// Takes the first block with a free record and appends a new block when all are full. Blocks stay
// where they are as the pool grows, which matters because the ID map and TextureIdMap keep plain
// pointers to records.
TextureRecordMetal* TextureRecordPoolMetal::Allocate()
{
    Block* block = m_First;
    Block* last = nullptr;
    while (block != nullptr && block->freeCount == 0)
    {
        last = block;
        block = block->next;
    }
    if (block == nullptr)
    {
        block = ORVEX_NEW(Block, kMemGfxDevice)();
        // Chains the records as 0, 1, 2 and so on. The last entry points past the end, but it
        // isn't followed because freeCount reaches zero first. Links are stored as bytes, so
        // record indices must fit in 0 to 255.
        for (int i = 0; i < kBlockRecords; ++i)
            block->nextFree[i] = uint8_t(i + 1);
        block->firstFree = 0;
        block->freeCount = kBlockRecords;
        block->next = nullptr;
        (last != nullptr ? last->next : m_First) = block;
    }
    // Pops the head of the free list; the record's own link becomes the new head.
    const int index = block->firstFree;
    block->firstFree = block->nextFree[index];
    --block->freeCount;
    ++m_Live;
    // Storage is raw bytes, so the record is constructed in place here and destroyed by hand in
    // Free.
    return new (block->storage[index]) TextureRecordMetal();
}

// Finds the owning block by address, since records carry no link back to it. Null, or a record
// that lies in none of the blocks, changes nothing.
void TextureRecordPoolMetal::Free(TextureRecordMetal* record)
{
    if (record == nullptr)
        return;
    for (Block* block = m_First; block != nullptr; block = block->next)
    {
        unsigned char* bytes = reinterpret_cast<unsigned char*>(record);
        // The upper bound is the start of the last record and is inclusive, because a valid
        // pointer always addresses the start of a record.
        if (bytes < block->storage[0] || bytes > block->storage[kBlockRecords - 1])
            continue;
        const int index = int((bytes - block->storage[0]) / sizeof(TextureRecordMetal));
        // The destructor gives up the record's reference to its Metal texture before the storage
        // goes back on the free list.
        record->~TextureRecordMetal();
        // The freed record becomes the list head, so it is the next one handed out from this
        // block. An empty block is kept for reuse until the pool itself is destroyed.
        block->nextFree[index] = uint8_t(block->firstFree);
        block->firstFree = index;
        ++block->freeCount;
        --m_Live;
        return;
    }
}

TextureRecordMetal* GfxDeviceMetal::FindTextureRecord(TextureID texture) const
{
    auto found = m_TextureRecordsByID.find(texture);
    return found != m_TextureRecordsByID.end() ? found->second : nullptr;
}

// Gives the ID a record if it has none, otherwise swaps the texture inside the existing record, so
// pointers to that record stay valid. ID 0 stands for no texture and is ignored.
void GfxDeviceMetal::RegisterTexture(TextureID texture, const mtl::TextureRef& metalTexture)
{
    if (texture == 0)
        return;
    TextureRecordMetal* record = FindTextureRecord(texture);
    if (record == nullptr)
    {
        record = m_TextureRecords.Allocate();
        m_TextureRecordsByID[texture] = record;
    }
    record->texture = metalTexture;
    TextureIdMap::UpdateTexture(texture, record);
    // A unit that shows the ID must pick up the new texture.
    for (auto& stage : m_BoundTextures)
        for (TextureID& bound : stage)
            if (bound == texture)
                bound = 0;
}

// Puts a texture created elsewhere under an engine ID. Null is accepted and leaves the ID with a
// record that holds no texture.
void GfxDeviceMetal::RegisterNativeTexture(TextureID texture, void* nativeTexture, int)
{
    mtl::Texture* metal = static_cast<mtl::Texture*>(nativeTexture);
    mtl::TextureRef shared;
    if (metal != nullptr)
    {
        // If a shared pointer already owns the object, this joins that ownership. Building a
        // second independent owner from the raw pointer would destroy the texture twice.
        shared = std::static_pointer_cast<mtl::Texture>(metal->weak_from_this().lock());
        if (shared == nullptr)
            // Not owned here: the caller keeps the texture alive.
            shared = mtl::TextureRef(metal, [](mtl::Texture*) {});
    }
    RegisterTexture(texture, shared);
}

// Dropping the record is enough for both kinds of native texture: a shared one loses one
// reference, and one wrapped with the empty deleter is left alive for its owner.
void GfxDeviceMetal::UnregisterNativeTexture(TextureID texture)
{
    DeleteTexture(texture);
}

void GfxDeviceMetal::DeleteTexture(TextureID texture)
{
    // The deletion is noted even when the ID has no record.
    NoteTextureDelete(texture);
    auto found = m_TextureRecordsByID.find(texture);
    if (found == m_TextureRecordsByID.end())
        return;
    // The record is freed while the iterator still reaches it; erasing the map entry first would
    // invalidate found.
    m_TextureRecords.Free(found->second);
    m_TextureRecordsByID.erase(found);
    TextureIdMap::RemoveTexture(texture);
    for (auto& stage : m_BoundTextures)
        for (TextureID& bound : stage)
            if (bound == texture)
                bound = 0;
}

// Returns a borrowed pointer that adds no reference, so it is good only while something else keeps
// the texture alive. An unknown ID gives null.
void* GfxDeviceMetal::GetNativeTexture(TextureID texture) const
{
    const TextureRecordMetal* record = FindTextureRecord(texture);
    return record != nullptr ? record->texture.get() : nullptr;
}

// ---------------------------------------------------------------------------
// Texture uploads

void GfxDeviceMetal::UploadTexture(TextureID texture, mtl::TextureType type, const uint8_t* data,
                                   size_t dataSize, size_t faceDataSize, int width, int height, int depth,
                                   int format, int mipCount, int colorSpace)
{
    // The data holds the faces one after another, faceDataSize bytes apart, each with its levels
    // from largest to smallest. Empty sizes or missing data leave an existing texture as it was.
    if (width <= 0 || height <= 0 || depth <= 0 || data == nullptr)
        return;
    const bool cube = type == mtl::TextureTypeCube;
    const bool sRGB = colorSpace == 1;
    int uploadFormat = format;
    uint32_t pixelFormat = 0;
    int kept = std::max(1, mipCount);
    if (IsBlockFormatMetal(format) && !GetGraphicsCaps().textureFormatSupport[format])
    {
        WarnDecompressingFormat(format);
        // A block format the device can't sample is expanded to format 4. The minimum level size
        // belongs to the compressed format, so on this path all levels are kept.
        uploadFormat = 4;
        pixelFormat = 70;
    }
    else
    {
        pixelFormat = TextureFormatToPixelFormatMetal(format, sRGB, &uploadFormat);
        kept = KeptMipLevelsMetal(format, std::max(1, mipCount), cube);
    }
    if (pixelFormat == 0)
        return;

    mtl::TextureDescriptor descriptor;
    descriptor.textureType = type;
    descriptor.pixelFormat = mtl::MTLPixelFormat(pixelFormat);
    descriptor.width = uint32_t(width);
    descriptor.height = uint32_t(height);
    // Depth counts only for 3D textures. Cube faces are addressed as slices in replaceRegion, not
    // through depth or arrayLength.
    descriptor.depth = uint32_t(type == mtl::TextureType3D ? depth : 1);
    descriptor.arrayLength = 1;
    descriptor.mipmapLevelCount = uint32_t(kept);
    descriptor.usage = mtl::TextureUsageShaderRead;

    // An existing texture of the same shape is reused; any other is replaced
    // (its levels could not hold the new data).
    TextureRecordMetal* record = FindTextureRecord(texture);
    mtl::TextureRef metal = record != nullptr ? record->texture : nullptr;
    if (metal != nullptr)
    {
        const mtl::TextureDescriptor& existing = metal->descriptor();
        if (existing.textureType != type || existing.pixelFormat != descriptor.pixelFormat ||
            existing.width != descriptor.width || existing.height != descriptor.height ||
            existing.depth != descriptor.depth || existing.mipmapLevelCount != descriptor.mipmapLevelCount)
            metal = nullptr;
    }
    if (metal == nullptr)
    {
        metal = m_Device.newTexture(descriptor);
        if (metal == nullptr)
        {
            // When allocation fails, the old texture and its record go as well, so the ID doesn't
            // keep showing contents of the wrong shape.
            DeleteTexture(texture);
            return;
        }
        // Registration happens only for a new Metal texture. Reuse keeps the same object, so the
        // units bound to it need no reset.
        RegisterTexture(texture, metal);
    }

    const int faces = cube ? 6 : 1;
    const bool convert = uploadFormat != format;
    dynamic_array<uint8_t> temporary(kMemTempAlloc);
    for (int face = 0; face < faces; ++face)
    {
        // Restarting at a multiple of faceDataSize steps over the small levels that were trimmed
        // from the end of the previous face.
        size_t offset = size_t(face) * faceDataSize;
        for (int level = 0; level < kept; ++level)
        {
            // Each side halves separately and stops at 1: a 16 x 4 texture has 8 x 2 at level 1
            // and 2 x 1 at level 3.
            const int levelWidth = std::max(1, width >> level);
            const int levelHeight = std::max(1, height >> level);
            const int levelDepth = type == mtl::TextureType3D ? std::max(1, depth >> level) : 1;
            // Measured in the source format, before any conversion, because it is used to walk
            // through the caller's data.
            const size_t levelSize =
                size_t(CalculateImageSize(levelWidth, levelHeight, format)) * size_t(levelDepth);
            // Checked before the level is read. Levels uploaded before this point stay in the
            // texture.
            if (offset + levelSize > dataSize)
            {
                ErrorString("Metal: texture data is smaller than its levels");
                return;
            }
            const uint8_t* source = data + offset;
            if (convert)
            {
                const size_t outRow = size_t(GetRowBytesFromWidthAndFormat(levelWidth, uploadFormat));
                // The buffer is shared by all levels and is not cleared on resize; the slice loop
                // below fills it.
                temporary.resize_uninitialized(outRow * size_t(levelHeight) * size_t(levelDepth));
                // The decoder and the blit both work on two-dimensional images, so a 3D level is
                // converted slice by slice.
                for (int slice = 0; slice < levelDepth; ++slice)
                {
                    // This divides evenly, since levelSize was built by multiplying one slice by
                    // levelDepth.
                    const size_t sliceSize = levelSize / size_t(levelDepth);
                    uint8_t* out = temporary.data() + size_t(slice) * outRow * size_t(levelHeight);
                    if (IsBlockFormatMetal(format))
                        DecompressLevelMetal(format, source + size_t(slice) * sliceSize, sliceSize,
                                             levelWidth, levelHeight, out);
                    else
                    {
                        const int sourceRow = GetRowBytesFromWidthAndFormat(levelWidth, format);
                        // ImageReference takes a writable pointer, hence the const_cast; this
                        // image serves as the source of the copy.
                        ImageReference from(levelWidth, levelHeight, sourceRow, format,
                                            const_cast<uint8_t*>(source) + size_t(slice) * sliceSize);
                        ImageReference to(levelWidth, levelHeight, int(outRow), uploadFormat, out);
                        BlitImage(to, from, ImageBlitMode::Copy);
                    }
                }
                // Redirected only after the loop, because the slices are still read through
                // source.
                source = temporary.data();
            }
            const bool pvrtc = IsPVRTC(uploadFormat);
            // PVRTC data isn't arranged in rows, and Metal expects zero for both strides there.
            // For uncompressed data a 64-pixel row at 4 bytes per pixel gives 256.
            const size_t bytesPerRow =
                pvrtc ? 0 : size_t(levelWidth) * size_t(GetBytesFromTextureFormat(uploadFormat));
            const size_t bytesPerImage = pvrtc ? 0 : bytesPerRow * size_t(levelHeight);
            const mtl::Region region{{0, 0, 0},
                                     {uint32_t(levelWidth), uint32_t(levelHeight), uint32_t(levelDepth)}};
            metal->replaceRegion(region, uint32_t(level), uint32_t(face), source, bytesPerRow, bytesPerImage);
            // Advances by the source size even after a conversion, as the next level still lies in
            // the original data.
            offset += levelSize;
        }
    }
}

void GfxDeviceMetal::UploadTexture2D(TextureID texture, int, const uint8_t* data, size_t dataSize, int width,
                                     int height, int format, int mipCount, uint32_t, int, int colorSpace)
{
    // A 2D texture has a single face, so the whole data size serves as the face size.
    UploadTexture(texture, mtl::TextureType2D, data, dataSize, dataSize, width, height, 1, format, mipCount,
                  colorSpace);
    NoteTextureUpload(texture, dataSize);
}

void GfxDeviceMetal::UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize,
                                       int faceDataSize, int size, int format, int mipCount, uint32_t,
                                       int colorSpace)
{
    // The sign is tested before the cast, and the product is computed in size_t so that large
    // faces don't overflow an int. Faces of 1000 bytes need at least 6000 bytes of data.
    if (faceDataSize <= 0 || size_t(faceDataSize) * 6 > dataSize)
    {
        ErrorString("Metal: cube texture data is smaller than its six faces");
        return;
    }
    UploadTexture(texture, mtl::TextureTypeCube, data, dataSize, size_t(faceDataSize), size, size, 1, format,
                  mipCount, colorSpace);
    NoteTextureUpload(texture, dataSize);
}

void GfxDeviceMetal::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width,
                                     int height, int depth, int format, int mipCount, uint32_t)
{
    // Color space 0 selects the linear pixel formats, so 3D textures are not read as sRGB.
    UploadTexture(texture, mtl::TextureType3D, data, dataSize, dataSize, width, height, depth, format,
                  mipCount, 0);
    NoteTextureUpload(texture, dataSize);
}

void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize,
                                            int mipLevel, int x, int y, int width, int height, int format,
                                            int)
{
    // Writes a rectangle into a level that already exists. Nothing is converted here, so the data
    // must already have the layout the Metal texture stores.
    TextureRecordMetal* record = FindTextureRecord(texture);
    if (record == nullptr || record->texture == nullptr || data == nullptr || width <= 0 || height <= 0 ||
        x < 0 || y < 0 || mipLevel < 0)
        return;
    // Rows are taken as tightly packed: a 16 x 8 rectangle at 4 bytes per pixel has 64-byte rows
    // and needs 512 bytes.
    const size_t bytesPerRow = size_t(width) * size_t(GetBytesFromTextureFormat(format));
    if (bytesPerRow * size_t(height) > dataSize)
    {
        ErrorString("Metal: texture sub-data is smaller than its rectangle");
        return;
    }
    record->texture->replaceRegion(
        mtl::Region::Make2D(uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height)), uint32_t(mipLevel),
        data, bytesPerRow);
}

// ---------------------------------------------------------------------------
// Buffers and vertex declarations

BufferSlotsMetal* BufferSlotsOfMetal(GfxBuffer* buffer)
{
    // The target field alone decides the concrete type, and the casts aren't checked. It must
    // therefore be set as soon as a buffer is created, as both create methods do.
    if (buffer->target == kGfxBufferTargetIndex)
        return &static_cast<IndexBufferMetal*>(static_cast<IndexBuffer*>(buffer))->state;
    return &static_cast<VertexBufferMetal*>(static_cast<VertexBuffer*>(buffer))->state;
}

IndexBuffer* GfxDeviceMetal::CreateIndexBuffer()
{
    IndexBufferMetal* buffer = ORVEX_NEW(IndexBufferMetal, kMemGfxDevice)();
    buffer->target = kGfxBufferTargetIndex;
    LinkBuffer(buffer);
    return buffer;
}

VertexBuffer* GfxDeviceMetal::CreateVertexBuffer()
{
    VertexBufferMetal* buffer = ORVEX_NEW(VertexBufferMetal, kMemGfxDevice)();
    buffer->target = kGfxBufferTargetVertex;
    LinkBuffer(buffer);
    return buffer;
}

void GfxDeviceMetal::UpdateBuffer(GfxBuffer* buffer, int usageMode, int value, size_t size, const void* data,
                                  uint32_t)
{
    if (buffer == nullptr)
        return;
    BufferSlotsMetal& state = *BufferSlotsOfMetal(buffer);
    state.dynamic = usageMode != 0;
    // Mode 0 is static and lives in slot 0; any other mode fills all four slots.
    const int used = state.dynamic ? 4 : 1;
    for (int slot = 0; slot < 4; ++slot)
    {
        BufferSlotsMetal::Slot& entry = state.slots[slot];
        // Resetting a slot releases its Metal buffer. This covers slots 1 to 3 when a buffer turns
        // static, and all four when the size is zero.
        if (slot >= used || size == 0)
        {
            entry = BufferSlotsMetal::Slot();
            continue;
        }
        // A Metal buffer is kept only if its length and the usage mode are unchanged and the mode
        // is 1 or 2. The comparison needs the old buffer->usageMode, which is why the new one is
        // stored after the loop.
        const bool remake = entry.buffer == nullptr || entry.buffer->length() != size ||
                            usageMode != buffer->usageMode || (usageMode != 1 && usageMode != 2);
        // Each slot in use receives the same data, so the contents are right whichever slot is
        // current.
        if (remake)
            entry.buffer = data != nullptr ? m_Device.newBuffer(data, size, 0) : m_Device.newBuffer(size, 0);
        else if (data != nullptr)
            std::memcpy(entry.buffer->contents(), data, size);
        // An offset and size of -1 mark the slot as having no write in progress.
        entry.mappedOffset = -1;
        entry.mappedSize = -1;
    }
    // Static buffers use only slot 0, so a position left from an earlier dynamic mode must be
    // reset.
    if (!state.dynamic)
        state.current = 0;
    buffer->size = size;
    buffer->usageMode = usageMode;
    buffer->updateValue = value;
    // Counts one upload per call, not one per slot, and none when memory is merely reserved.
    if (data != nullptr)
    {
        if (buffer->target == kGfxBufferTargetIndex)
        {
            ++m_Stats.m_IndexBufferUploads;
            m_Stats.m_IndexBufferUploadBytes += int32_t(size);
        }
        else
        {
            ++m_Stats.m_VertexBufferUploads;
            m_Stats.m_VertexBufferUploadBytes += int32_t(size);
        }
    }
}

void* GfxDeviceMetal::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (buffer == nullptr)
        return nullptr;
    BufferSlotsMetal& state = *BufferSlotsOfMetal(buffer);
    // The first write in a frame moves a dynamic buffer to the next slot, 3 wrapping to 0; later
    // writes in that frame stay there. A slot is thus left alone while the other three take their
    // turns. Nothing is copied across, so the slot still holds what was last put in it.
    if (state.dynamic && state.lastSlotFrame != frameNumber())
    {
        state.current = (state.current + 1) % 4;
        state.lastSlotFrame = frameNumber();
    }
    BufferSlotsMetal::Slot& slot = state.slots[state.current];
    if (slot.buffer == nullptr && buffer->size != 0)
        slot.buffer = m_Device.newBuffer(buffer->size, 0);
    // A range that runs past the end gives null, and the caller must then not write.
    if (slot.buffer == nullptr || offset + size > slot.buffer->length())
        return nullptr;
    slot.mappedOffset = ptrdiff_t(offset);
    slot.mappedSize = ptrdiff_t(size);
    if (buffer->target == kGfxBufferTargetIndex)
    {
        ++m_Stats.m_IndexBufferUploads;
        m_Stats.m_IndexBufferUploadBytes += int32_t(buffer->size);
    }
    else
    {
        ++m_Stats.m_VertexBufferUploads;
        m_Stats.m_VertexBufferUploadBytes += int32_t(buffer->size);
    }
    // The caller writes straight into the Metal buffer's memory, so EndBufferWrite has nothing to
    // copy.
    return static_cast<uint8_t*>(slot.buffer->contents()) + offset;
}

void GfxDeviceMetal::EndBufferWrite(GfxBuffer* buffer, size_t)
{
    if (buffer == nullptr)
        return;
    BufferSlotsMetal& state = *BufferSlotsOfMetal(buffer);
    // Clears the slot BeginBufferWrite marked. Call it before another frame's write moves current
    // on, or the mark stays on the old slot.
    state.slots[state.current].mappedOffset = -1;
    state.slots[state.current].mappedSize = -1;
}

void GfxDeviceMetal::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    UnlinkBuffer(buffer);
    // The stream table holds plain pointers that don't keep a buffer alive, so matching entries
    // are cleared before the delete drops the reference.
    for (mtl::Buffer*& bound : m_StreamBuffers)
        if (bound == BufferSlotsOfMetal(buffer)->currentBuffer().get())
            bound = nullptr;
    // Deletes through the concrete type, which is chosen by target in the same way as in
    // BufferSlotsOfMetal.
    if (buffer->target == kGfxBufferTargetIndex)
        OrvexDelete(static_cast<IndexBufferMetal*>(static_cast<IndexBuffer*>(buffer)), kMemGfxDevice);
    else
        OrvexDelete(static_cast<VertexBufferMetal*>(static_cast<VertexBuffer*>(buffer)), kMemGfxDevice);
}

VertexDeclaration* GfxDeviceMetal::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    return m_VertexDeclarations.GetVertexDecl(layout);
}

// ---------------------------------------------------------------------------
// Render surfaces

RenderSurfaceBase* GfxDeviceMetal::AllocRenderSurface(bool color)
{
    // Memory and construction are separate steps here, so DeallocRenderSurface has to run the
    // destructor and free the memory separately too.
    void* memory = MemoryManagerAllocate(sizeof(RenderSurfaceMetal), 16, kMemGfxDevice, kAllocateOptionNone,
                                         __FILE__, __LINE__);
    std::memset(memory, 0, sizeof(RenderSurfaceMetal));
    RenderSurfaceMetal* surface = new (memory) RenderSurfaceMetal();
    surface->samples = 1;
    surface->colorSurface = color ? 1 : 0;
    return surface;
}

void GfxDeviceMetal::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    // The two back buffer records are members of the device and did not come from
    // AllocRenderSurface, so they must not be freed.
    if (surface == nullptr || surface == &m_BackBufferColorRecord || surface == &m_BackBufferDepthRecord)
        return;
    // Releases the surface's own texture references but leaves its texture ID registered;
    // DestroyRenderSurfacePlatform removes that and has to run first.
    static_cast<RenderSurfaceMetal*>(surface)->~RenderSurfaceMetal();
    MemoryManagerFree(surface, kMemGfxDevice);
}

void GfxDeviceMetal::CopyRenderSurface(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    if (destination == nullptr || source == nullptr || destination == source)
        return;
    *static_cast<RenderSurfaceMetal*>(destination) = *static_cast<const RenderSurfaceMetal*>(source);
}

bool GfxDeviceMetal::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int colorFormat)
{
    RenderSurfaceMetal& record = *static_cast<RenderSurfaceMetal*>(surface);
    const uint32_t pixelFormat =
        RenderTextureFormatToPixelFormatMetal(colorFormat, (record.flags & kSurfaceSRGBMetal) != 0);
    // An external surface gets its textures from elsewhere, so there is nothing to create and the
    // call succeeds whatever the format.
    if ((record.flags & kSurfaceExternalMetal) != 0)
        return true;
    if (pixelFormat == 0 || record.width <= 0 || record.height <= 0)
        return false;
    // The clamped count is written back to the surface: 0 becomes 1 and 8 becomes 4.
    record.samples = std::clamp(record.samples, 1, 4);
    mtl::TextureDescriptor descriptor;
    // Cube maps take priority over multisampling, so a cube surface asking for 4 samples gets a
    // plain cube texture with one sample.
    descriptor.textureType = record.dimension == 4 ? mtl::TextureTypeCube
                             : record.samples < 2  ? mtl::TextureType2D
                                                   : mtl::TextureType2DMultisample;
    descriptor.pixelFormat = mtl::MTLPixelFormat(pixelFormat);
    descriptor.width = uint32_t(record.width);
    descriptor.height = uint32_t(record.height);
    descriptor.depth = 1;
    descriptor.arrayLength = 1;
    // The level count of a full chain is read from a temporary mipmapped descriptor, which saves
    // computing it here.
    descriptor.mipmapLevelCount = (record.flags & kSurfaceMipMappedMetal) != 0
                                      ? mtl::TextureDescriptor::Texture2D(
                                            descriptor.pixelFormat, descriptor.width, descriptor.height, true)
                                            .mipmapLevelCount
                                      : 1;
    descriptor.sampleCount =
        descriptor.textureType == mtl::TextureType2DMultisample ? uint32_t(record.samples) : 1;
    // Metal doesn't allow mipmaps on multisampled textures, so this overrides the mipmap flag.
    if (descriptor.sampleCount > 1)
        descriptor.mipmapLevelCount = 1;
    record.texture = m_Device.newTexture(descriptor);
    if (record.texture == nullptr)
        return false;
    // A multisampled surface also needs a single-sampled texture of the same size and format to
    // resolve into. For color surfaces that is what secondTexture holds; for depth surfaces it
    // holds the stencil.
    if (descriptor.sampleCount > 1)
    {
        mtl::TextureDescriptor resolve = descriptor;
        resolve.sampleCount = 1;
        resolve.textureType = mtl::TextureType2D;
        record.secondTexture = m_Device.newTexture(resolve);
    }
    // What shaders sample is the single-sampled texture.
    RegisterTexture(record.textureID,
                    record.secondTexture != nullptr ? record.secondTexture : record.texture);
    return true;
}

bool GfxDeviceMetal::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat)
{
    RenderSurfaceMetal& record = *static_cast<RenderSurfaceMetal*>(surface);
    if ((record.flags & kSurfaceExternalMetal) != 0)
        return true;
    // Depth format 2 is the one with a stencil. The flag is set before the early return, so a
    // surface without depth is also marked as having no stencil.
    record.noStencil = depthFormat != 2 ? 1 : 0;
    // Format 0 asks for no depth buffer; that counts as success, with no texture made or
    // registered.
    if (depthFormat == 0)
        return true;
    if (record.width <= 0 || record.height <= 0)
        return false;
    record.samples = std::clamp(record.samples, 1, 4);
    mtl::TextureDescriptor descriptor;
    descriptor.textureType = record.dimension == 4 ? mtl::TextureTypeCube
                             : record.samples < 2  ? mtl::TextureType2D
                                                   : mtl::TextureType2DMultisample;
    descriptor.pixelFormat = mtl::PixelFormatDepth32Float;
    descriptor.width = uint32_t(record.width);
    descriptor.height = uint32_t(record.height);
    descriptor.sampleCount =
        descriptor.textureType == mtl::TextureType2DMultisample ? uint32_t(record.samples) : 1;
    record.texture = m_Device.newTexture(descriptor);
    if (record.texture == nullptr)
        return false;
    // Stencil goes into a separate texture with the same size, type and sample count as the depth.
    // It isn't registered, so the surface's texture ID gives shaders the depth alone.
    if (depthFormat == 2)
    {
        mtl::TextureDescriptor stencil = descriptor;
        stencil.pixelFormat = mtl::PixelFormatStencil8;
        record.secondTexture = m_Device.newTexture(stencil);
    }
    RegisterTexture(record.textureID, record.texture);
    return true;
}

void GfxDeviceMetal::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    RenderSurfaceMetal& record = *static_cast<RenderSurfaceMetal*>(surface);
    // The ID's record and the surface hold separate references, so both must go before the Metal
    // texture can be released. The textureID value itself stays in the surface.
    if (record.textureID != 0)
        DeleteTexture(record.textureID);
    record.texture = nullptr;
    record.secondTexture = nullptr;
}

void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    RenderSurfaceMetal* from = static_cast<RenderSurfaceMetal*>(source);
    RenderSurfaceMetal* to = static_cast<RenderSurfaceMetal*>(destination);
    if (from == nullptr || to == nullptr || from->secondTexture == nullptr)
        return;
    // No pixels are copied: the destination takes a reference to the source's resolve texture, so
    // later resolves into it show up in both. A source without a second texture leaves the
    // destination unchanged.
    to->texture = from->secondTexture;
    RegisterTexture(to->textureID, to->texture);
}

void GfxDeviceMetal::DiscardContents(RenderSurfaceBase*& surface)
{
    // Only a marker is set; the textures and the caller's pointer stay as they are.
    if (surface != nullptr)
        static_cast<RenderSurfaceMetal*>(surface)->loadMarker = 2;
}

namespace
{
mtl::TextureRef SharedTexture(void* texture)
{
    mtl::Texture* metal = static_cast<mtl::Texture*>(texture);
    if (metal == nullptr)
        return nullptr;
    // Follows the same ownership rule as RegisterNativeTexture: join an existing owner, or else
    // wrap the pointer with a deleter that does nothing, so the caller has to keep the texture
    // alive.
    mtl::TextureRef shared = std::static_pointer_cast<mtl::Texture>(metal->weak_from_this().lock());
    return shared != nullptr ? shared : mtl::TextureRef(metal, [](mtl::Texture*) {});
}

// The step both display wrappers share: the given record (else a new one of
// the kind) becomes a two-dimensional surface of the display's size over the
// Metal texture; the caller sets the second native object.
RenderSurfaceMetal* CreateMetalSurface(GfxDeviceMetal& device, RenderSurfaceBase* existing, bool color,
                                       void* texture, const DisplaySurfaceDesc& desc)
{
    // A given record is overwritten in place, so pointers to it stay valid across calls. A new one
    // comes from AllocRenderSurface and is released with DeallocRenderSurface.
    RenderSurfaceMetal* record =
        static_cast<RenderSurfaceMetal*>(existing != nullptr ? existing : device.AllocRenderSurface(color));
    record->width = desc.width;
    record->height = desc.height;
    record->depth = 1;
    record->samples = std::clamp(desc.samples, 1, 4);
    record->dimension = 2;
    record->colorSurface = color ? 1 : 0;
    // Drops any flags left from the record's earlier use, including external, sRGB and mipmapped.
    record->flags = 0;
    record->texture = SharedTexture(texture);
    return record;
}
} // namespace

RenderSurfaceBase* GfxDeviceMetal::WrapMetalDisplaySurface(RenderSurfaceBase* existing, void* texture,
                                                           void* resolve, const DisplaySurfaceDesc& desc)
{
    RenderSurfaceMetal* record = CreateMetalSurface(*this, existing, true, texture, desc);
    record->secondTexture = SharedTexture(resolve);
    // An ID is made on the first wrap only. Wrapping again with the same record keeps the ID, and
    // the registration below points it at the new texture.
    if (record->textureID == 0)
        record->textureID = CreateTextureID();
    RegisterTexture(record->textureID,
                    record->secondTexture != nullptr ? record->secondTexture : record->texture);
    return record;
}

RenderSurfaceBase* GfxDeviceMetal::WrapMetalDepthDisplaySurface(RenderSurfaceBase* existing, void* depth,
                                                                void* stencil, const DisplaySurfaceDesc& desc)
{
    RenderSurfaceMetal* record = CreateMetalSurface(*this, existing, false, depth, desc);
    record->secondTexture = SharedTexture(stencil);
    // Derived from the pointer, so it always agrees with whether secondTexture holds a stencil.
    // Unlike the color wrapper, this one registers no texture ID.
    record->noStencil = stencil == nullptr ? 1 : 0;
    return record;
}
