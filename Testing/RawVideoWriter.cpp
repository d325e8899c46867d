/*
 * Builds a small header in memory, then writes it and the solid-colour frames to a binary file,
 * stopping at the first short write.
 */
#include "Testing/RawVideoWriter.h"

#include <cstdio>

namespace
{
void PutLE32(std::vector<uint8_t>& bytes, uint32_t value)
{
    // Shifting puts the lowest byte first on a host of either byte order: 10 becomes 0A 00 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(uint8_t(value >> shift));
}
} // namespace

std::vector<uint8_t> RawVideoFramePixel(uint32_t index)
{
    // The casts wrap, so index 130 gives 130, 125, 4, 255.
    return {uint8_t(index), uint8_t(255 - index), uint8_t(2 * index), 255};
}

bool WriteRawVideoFile(const std::string& path, const RawVideoDescription& description)
{
    std::vector<uint8_t> header = {'O', 'R', 'V', 'V'};
    PutLE32(header, 1);
    PutLE32(header, description.width);
    PutLE32(header, description.height);
    PutLE32(header, description.framesPerSecond);
    PutLE32(header, description.frameCount);
    PutLE32(header, description.audioTracks);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    std::vector<uint8_t> frame(size_t(description.width) * description.height * 4);
    for (uint32_t i = 0; ok && i < description.frameCount; ++i)
    {
        const std::vector<uint8_t> pixel = RawVideoFramePixel(i);
        for (size_t p = 0; p < frame.size(); p += 4)
            for (size_t c = 0; c < 4; ++c)
                frame[p + c] = pixel[c];
        ok = std::fwrite(frame.data(), 1, frame.size(), file) == frame.size();
    }
    // Closing flushes buffered bytes and can fail too; it comes first so that the file is closed
    // even after a failed write.
    return std::fclose(file) == 0 && ok;
}
