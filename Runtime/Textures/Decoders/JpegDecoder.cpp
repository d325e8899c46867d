/*
 * Decodes JPEG data into a caller's pixel rows and encodes RGB pixels to JPEG, both through
 * libjpeg. Decoding takes two calls in order: ReadHeader builds the library state, connects a
 * source that pulls bytes through the decoder's Read and records the size; Decode picks the output
 * colour layout, writes the rows and releases that state. Encoding is a single call that fills a
 * heap buffer and hands it to a callback piece by piece. A library error does not return: it jumps
 * back to the setjmp of the running function, which frees what it holds and reports failure.
 */
#include "Runtime/Textures/Decoders/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "Runtime/Foundation/Memory/MemoryManager.h"

// The library's error manager followed by the way back out of the library.
struct JpegErrorRecord
{
    // Must stay the first member: the library only knows the address of this part, and
    // ExitThroughJump casts that address back to the whole record.
    jpeg_error_mgr manager;
    jmp_buf jump;
};

namespace
{
// Passed to the library's create calls, which compare it with the version the library was built
// for. The assertion catches a different header at build time already.
constexpr int kJpegInterfaceVersion = 62;
static_assert(JPEG_LIB_VERSION == kJpegInterfaceVersion, "the decoder is written for interface version 62");

// Prints the library's message, then leaves the library through the jump buffer.
void ExitThroughJump(j_common_ptr info)
{
    (*info->err->output_message)(info);
    // Works because info->err was set to the address of the record's first member.
    JpegErrorRecord* record = reinterpret_cast<JpegErrorRecord*>(info->err);
    // The jump skips destructors, so the functions that call setjmp here keep only plain locals
    // and free their memory by hand.
    longjmp(record->jump, 1);
}

// The library sees only the leading manager; the callbacks cast info->src back to reach the
// decoder and the buffer, so manager must stay first.
struct JpegSource
{
    jpeg_source_mgr manager;
    JpegDecoder* decoder;
    JOCTET* buffer;
};

// Nothing to prepare or release: the source starts with zero bytes available, so the first read
// calls FillInputBuffer, and the buffer belongs to the library's own pool.
void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// Same layout rule as JpegSource: manager first, so that info->dest can be cast back.
struct JpegDestination
{
    jpeg_destination_mgr manager;
    JOCTET* buffer;
    void* userData;
    ImageWriteCallback callback;
    // Bytes left in the buffer when compression ends. TermDestination sets it and
    // EncodeJPGToBuffer passes that rest to the callback.
    size_t lastCount;
};

void InitDestination(j_compress_ptr info)
{
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(info->dest);
    destination->manager.next_output_byte = destination->buffer;
    destination->manager.free_in_buffer = kJpegOutputBufferSize;
}

// The library calls this when the buffer is full. The whole buffer goes out, whatever
// free_in_buffer says at that moment, because the library does not keep its fields up to date for
// this call.
boolean EmptyOutputBuffer(j_compress_ptr info)
{
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(info->dest);
    destination->callback(destination->userData, destination->buffer, kJpegOutputBufferSize);
    destination->manager.next_output_byte = destination->buffer;
    destination->manager.free_in_buffer = kJpegOutputBufferSize;
    return TRUE;
}

void TermDestination(j_compress_ptr info)
{
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(info->dest);
    // With 65000 bytes still free, 65535 - 65000 = 535 bytes remain to be written.
    destination->lastCount = kJpegOutputBufferSize - destination->manager.free_in_buffer;
}
} // namespace

// The friend that JpegDecoder declares, through which the plain callback functions reach Read. It
// stands outside the unnamed namespace because a function inside it would not be the one the class
// befriends.
size_t ReadJpegSourceData(JpegDecoder& decoder, void* destination, size_t count)
{
    return decoder.Read(destination, count);
}

namespace
{
// Refills from the start of the buffer and always delivers at least two bytes, so the library is
// never told to suspend. A read of 10 bytes puts the marker at positions 10 and 11 and reports 12;
// a read of none reports just the marker.
boolean FillInputBuffer(j_decompress_ptr info)
{
    JpegSource* source = reinterpret_cast<JpegSource*>(info->src);
    size_t count = ReadJpegSourceData(*source->decoder, source->buffer, JpegDecoder::kInputBufferSize);
    if (count < JpegDecoder::kInputBufferSize)
    {
        // The end of the data: an end-of-image marker lets the library finish.
        source->buffer[count] = 0xFF;
        source->buffer[count + 1] = JPEG_EOI;
        count += 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = count;
    return TRUE;
}

// Skips may be longer than what is buffered. With 300 bytes buffered, a skip of 1000 drops those
// 300, refills and moves 700 into the new data. Past the end of the data each refill still brings
// two marker bytes, so the loop ends.
void SkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    JpegSource* source = reinterpret_cast<JpegSource*>(info->src);
    size_t remaining = static_cast<size_t>(count);
    while (remaining > source->manager.bytes_in_buffer)
    {
        remaining -= source->manager.bytes_in_buffer;
        FillInputBuffer(info);
    }
    source->manager.next_input_byte += remaining;
    source->manager.bytes_in_buffer -= remaining;
}
} // namespace

JpegDecoder::~JpegDecoder()
{
    DestroyLibraryState();
}

// Can be called repeatedly and on half-built state, since each pointer is tested and then cleared.
// Destroying the decompressor also frees the source and its buffer, which came from its permanent
// pool.
void JpegDecoder::DestroyLibraryState()
{
    if (m_Decompressor != nullptr)
    {
        jpeg_destroy_decompress(m_Decompressor);
        ORVEX_FREE(kMemNewDelete, m_Decompressor);
        m_Decompressor = nullptr;
    }
    // Released after the decompressor, whose err field points into this record.
    if (m_Error != nullptr)
    {
        ORVEX_FREE(kMemNewDelete, m_Error);
        m_Error = nullptr;
    }
}

void JpegDecoder::Fail()
{
    DestroyLibraryState();
    SetFailed();
}

void JpegDecoder::ReadHeader()
{
    if (m_Failed)
        return;
    m_Decompressor =
        static_cast<jpeg_decompress_struct*>(ORVEX_MALLOC(kMemNewDelete, sizeof(jpeg_decompress_struct)));
    m_Error = static_cast<JpegErrorRecord*>(ORVEX_MALLOC(kMemNewDelete, sizeof(JpegErrorRecord)));
    // Zeroed first, so that Fail can destroy the decompressor even when its creation is what
    // raised the error.
    std::memset(m_Decompressor, 0, sizeof(jpeg_decompress_struct));
    std::memset(m_Error, 0, sizeof(JpegErrorRecord));
    jpeg_decompress_struct* info = m_Decompressor;
    info->err = jpeg_std_error(&m_Error->manager);
    // Has to follow jpeg_std_error, which fills in every handler, including the one that exits the
    // process.
    m_Error->manager.error_exit = ExitThroughJump;
    // Armed before the decompressor is created, because creation can already raise an error.
    if (setjmp(m_Error->jump))
    {
        Fail();
        return;
    }
    jpeg_CreateDecompress(info, kJpegInterfaceVersion, sizeof(jpeg_decompress_struct));

    JpegSource* source = static_cast<JpegSource*>(
        (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(JpegSource)));
    // Two bytes beyond the buffer for the end-of-image marker.
    source->buffer = static_cast<JOCTET*>((*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info),
                                                                    JPOOL_PERMANENT, kInputBufferSize + 2));
    source->decoder = this;
    source->manager.init_source = InitSource;
    source->manager.fill_input_buffer = FillInputBuffer;
    source->manager.skip_input_data = SkipInputData;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = TermSource;
    source->manager.next_input_byte = nullptr;
    source->manager.bytes_in_buffer = 0;
    info->src = &source->manager;

    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK || info->image_height == 0)
    {
        Fail();
        return;
    }
    // The claimed size is stored before the range check, while m_Width and m_Height are assigned
    // here only once it has passed. A height of zero was refused above, so only the width is
    // compared with zero.
    m_DeclaredWidth = info->image_width;
    m_DeclaredHeight = info->image_height;
    // A forged header must not be able to ask for more than a texture holds.
    if (m_DeclaredWidth <= 0 || m_DeclaredWidth > kMaxDecodedImageSize ||
        m_DeclaredHeight > kMaxDecodedImageSize)
    {
        Fail();
        return;
    }
    m_Width = static_cast<int32_t>(m_DeclaredWidth);
    m_Height = static_cast<int32_t>(m_DeclaredHeight);
}

// Needs a successful ReadHeader and works once: both success and failure release the library
// state, and a further call finds m_Decompressor null and marks the decoder as failed.
void JpegDecoder::Decode(uint8_t* destination, int rowBytes, bool flip, TextureFormat format)
{
    if (m_Failed || m_Decompressor == nullptr)
    {
        SetFailed();
        return;
    }
    jpeg_decompress_struct* info = m_Decompressor;
    // The colour layout has to be chosen before jpeg_start_decompress, which sets up the
    // conversion from it.
    switch (format)
    {
    case kTexFormatRGB24:
        info->out_color_space = JCS_RGB;
        break;
    case kTexFormatRGBA32:
        info->out_color_space = JCS_EXT_RGBA;
        break;
    case kTexFormatARGB32:
        info->out_color_space = JCS_EXT_ARGB;
        break;
    case kTexFormatBGR24:
        info->out_color_space = JCS_EXT_BGR;
        break;
    case kTexFormatBGRA32:
        info->out_color_space = JCS_EXT_BGRA;
        break;
    default:
        Fail();
        return;
    }
    // Set again because the jump point from ReadHeader died when that function returned.
    if (setjmp(m_Error->jump))
    {
        Fail();
        return;
    }
    if (!jpeg_start_decompress(info))
    {
        Fail();
        return;
    }
    const int height = m_Height;
    while (info->output_scanline < info->output_height)
    {
        const int row = static_cast<int>(info->output_scanline);
        // With flip and a height of 4, scanlines 0, 1, 2, 3 land in rows 3, 2, 1, 0. The offset is
        // widened before multiplying so that large images do not overflow an int.
        JSAMPROW target = destination + static_cast<ptrdiff_t>(rowBytes) * (flip ? height - 1 - row : row);
        if (jpeg_read_scanlines(info, &target, 1) != 1)
        {
            Fail();
            return;
        }
    }
    // An error raised here still marks the decoder as failed, although the rows are already
    // written.
    jpeg_finish_decompress(info);
    DestroyLibraryState();
}

bool EncodeJPGToBuffer(const uint8_t* pixels, int width, int height, int rowBytes, int quality,
                       void* userData, ImageWriteCallback writeCallback)
{
    if (pixels == nullptr || writeCallback == nullptr)
        return false;
    jpeg_compress_struct info;
    JpegErrorRecord error;
    std::memset(&info, 0, sizeof(info));
    std::memset(&error, 0, sizeof(error));
    // Assigned before setjmp and not changed later, so its value still holds in the error branch,
    // which has to free it.
    JOCTET* buffer = static_cast<JOCTET*>(ORVEX_MALLOC(kMemMallocFree, kJpegOutputBufferSize));
    info.err = jpeg_std_error(&error.manager);
    // With the library's own exit a bad image would end the process.
    error.manager.error_exit = ExitThroughJump;
    if (setjmp(error.jump))
    {
        jpeg_destroy_compress(&info);
        ORVEX_FREE(kMemMallocFree, buffer);
        return false;
    }
    jpeg_CreateCompress(&info, kJpegInterfaceVersion, sizeof(jpeg_compress_struct));
    JpegDestination* destination = static_cast<JpegDestination*>((*info.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&info), JPOOL_PERMANENT, sizeof(JpegDestination)));
    destination->buffer = buffer;
    destination->userData = userData;
    destination->callback = writeCallback;
    destination->lastCount = 0;
    destination->manager.init_destination = InitDestination;
    destination->manager.empty_output_buffer = EmptyOutputBuffer;
    destination->manager.term_destination = TermDestination;
    info.dest = &destination->manager;

    // A negative size becomes 0, which the library rejects as an empty image, giving false; a
    // direct cast would turn it into a huge unsigned size.
    info.image_width = static_cast<JDIMENSION>(width < 0 ? 0 : width);
    info.image_height = static_cast<JDIMENSION>(height < 0 ? 0 : height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // FALSE allows quantisation values above 255, so very low qualities can leave the baseline
    // format.
    jpeg_set_quality(&info, quality, FALSE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        // For a height of 4 the input rows are taken in the order 3, 2, 1, 0.
        const int row = height - 1 - static_cast<int>(info.next_scanline);
        JSAMPROW source = const_cast<JSAMPROW>(pixels + static_cast<ptrdiff_t>(rowBytes) * row);
        jpeg_write_scanlines(&info, &source, 1);
    }
    jpeg_finish_compress(&info);
    // An empty rest is not reported. The count is read before the compressor is destroyed, because
    // destination lives in its pool.
    if (destination->lastCount != 0)
        writeCallback(userData, buffer, destination->lastCount);
    jpeg_destroy_compress(&info);
    ORVEX_FREE(kMemMallocFree, buffer);
    return true;
}
