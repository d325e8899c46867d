/*
 * Shared groundwork for image decoders: a read callback over memory, source setup and the failed
 * state.
 */
#include "Runtime/Textures/Decoders/ImageDecoder.h"

#include <algorithm>
#include <cstring>

size_t ReadFromMemorySource(void* source, void* destination, size_t count)
{
    ImageMemorySource& memory = *static_cast<ImageMemorySource*>(source);
    // With 10 bytes left, a request for 16 copies 10 and the next one returns 0.
    const size_t copied = std::min(count, static_cast<size_t>(memory.remaining));
    if (copied != 0)
        std::memcpy(destination, memory.data, copied);
    memory.data += copied;
    memory.remaining -= static_cast<uint32_t>(copied);
    return copied;
}

void ImageDecoder::SetSource(void* userData, ImageReadCallback readCallback)
{
    m_UserData = userData;
    m_ReadCallback = readCallback;
    // Comes last because header reads go through the callback just stored.
    ReadHeader();
}

void ImageDecoder::SetFailed()
{
    m_Failed = true;
    m_Width = 0;
    m_Height = 0;
}
