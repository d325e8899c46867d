/*
 * Wraps an mpg123 handle in feed mode, so compressed bytes are pushed in and 16-bit PCM is pulled
 * out without any file. A decoder is created, fed through repeated decode calls, reset to begin
 * another stream and finally released.
 */
#include "Platform/AudioKit/KitInternal.h"

#include <mpg123.h>

namespace audiokit
{
class MpegDecoder
{
public:
    mpg123_handle* handle = nullptr;
};

namespace
{
bool InitializeLibrary()
{
    // The static runs mpg123_init once, even with several threads creating decoders, and keeps its
    // outcome for later calls.
    static const bool s_Ready = mpg123_init() == MPG123_OK;
    return s_Ready;
}
} // namespace

MpegDecoder* MpegDecoderCreate()
{
    if (!InitializeLibrary())
        return nullptr;
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (handle == nullptr)
        return nullptr;
    // Quiet: errors come back as results.
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    if (mpg123_open_feed(handle) != MPG123_OK)
    {
        mpg123_delete(handle);
        return nullptr;
    }
    MpegDecoder* decoder = KitNew<MpegDecoder>();
    decoder->handle = handle;
    return decoder;
}

void MpegDecoderRelease(MpegDecoder* decoder)
{
    if (decoder == nullptr)
        return;
    mpg123_delete(decoder->handle);
    KitDelete(decoder);
}

Result MpegDecoderReset(MpegDecoder* decoder)
{
    mpg123_close(decoder->handle);
    // Reopening the feed drops the old stream's state while keeping the handle.
    return mpg123_open_feed(decoder->handle) == MPG123_OK ? kOk : kErrFormat;
}

Result MpegDecoderDecode(MpegDecoder* decoder, const void* in, size_t inSize, void* out, size_t maxBytes,
                         size_t* produced)
{
    *produced = 0;
    const unsigned char* input = static_cast<const unsigned char*>(in);
    unsigned char* output = static_cast<unsigned char*>(out);
    for (;;)
    {
        size_t done = 0;
        const int result =
            mpg123_decode(decoder->handle, input, inSize, output + *produced, maxBytes - *produced, &done);
        // The input is handed over on the first pass only; later passes drain what the handle has
        // buffered, as feeding it again would decode it twice.
        input = nullptr;
        inSize = 0;
        *produced += done;
        if (result == MPG123_NEW_FORMAT)
        {
            // Every stream decodes to signed 16-bit samples.
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(decoder->handle, &rate, &channels, &encoding);
            if (encoding != MPG123_ENC_SIGNED_16)
                return kErrFormat;
            continue;
        }
        if (result == MPG123_NEED_MORE || result == MPG123_DONE)
            return kOk;
        if (result != MPG123_OK)
            return kErrFormat;
        // A full buffer ends the call with the rest still in the handle; a pass without output
        // also ends it, so the loop can't spin.
        if (*produced >= maxBytes || done == 0)
            return kOk;
    }
}
} // namespace audiokit
