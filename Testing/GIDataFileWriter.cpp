/*
 * Builds the bytes of each kind of GI data file from plain values and writes them to disk on
 * request. Everything rests on Put, which appends one value, and Append, which joins finished
 * parts; the BlockFile and chunk functions add the framing around payloads made by the small
 * header and pattern functions. Lengths and counts are written as the caller gives them, without a
 * check against the contents. MakeSystemFiles and MakeProbeSetFiles combine these parts with
 * numbers that agree with each other.
 */
#include "Testing/GIDataFileWriter.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

// The writers append to byte vectors that start empty. Once Put and Append
// are inlined into them, GCC 12's optimiser loses track of the vector's growth
// and warns about the growth's own copies; the bounds warnings are off for
// this file's code.
#pragma GCC diagnostic push
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wunknown-warning-option"
#endif
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#pragma GCC diagnostic ignored "-Warray-bounds"

namespace gitest
{
// BlockFile takes the version and head size from here. The block count is not checked there, so a
// caller can write too few or too many blocks.
const BlockFileKind kInputWorkspaceKind = {"iws", 16, 16, 5};
const BlockFileKind kAlbedoMaterialKind = {"caw", 11, 16, 3};
const BlockFileKind kSystemCoreKind = {"rsc", 36, 48, 4};
const BlockFileKind kProbeSetCoreKind = {"rpc", 29, 128, 6};

namespace
{
// The argument's type decides how many bytes are written, which is why callers spell out types
// such as uint32_t(0): a wider or narrower value would shift all that follows.
template <class T> void Put(Bytes& out, T value)
{
    // The files hold the device's byte order, little-endian like this host.
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

void Append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// Makes each folder in front of a slash: "out/ab/x.iws" gives "out" and "out/ab". The search
// starts at 1 to skip a leading slash. Results of mkdir are ignored because a folder may already
// exist; a real failure shows when WriteFile cannot open the file.
bool MakeFolders(const std::string& path)
{
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        mkdir(path.substr(0, at).c_str(), 0755);
    return true;
}
} // namespace

Bytes BlockFile(uint32_t magic, uint32_t version, const Bytes& head, const std::vector<Block>& blocks)
{
    Bytes out;
    Put(out, magic);
    Put(out, version);
    Append(out, head);
    for (const Block& block : blocks)
    {
        // Type, platform and length are put one by one, so each block starts with exactly 8 bytes
        // and no padding. The blocks keep the caller's order.
        Put(out, block.type);
        Put(out, block.platform);
        // The marker for the real size is INT32_MIN, so false lengths such as 0 or -1 can still be
        // written as they are.
        Put(out, block.storedLength == kActualLength ? int32_t(block.payload.size()) : block.storedLength);
        Append(out, block.payload);
    }
    return out;
}

Bytes BlockFile(const BlockFileKind& kind, const Bytes& head, const std::vector<Block>& blocks)
{
    // Works on a copy, so the caller's head keeps its size while this one is padded with zeros or
    // cut.
    Bytes sized = head;
    sized.resize(kind.headSize, 0);
    return BlockFile(kBlockFileMagic, kind.version, sized, blocks);
}

Bytes Head(uint64_t guid0, uint64_t guid1, size_t size, uint8_t fill)
{
    Bytes out;
    Put(out, guid0);
    Put(out, guid1);
    // The first resize adds the fill behind the GUID, the second cuts when fewer than 16 bytes are
    // wanted. Size 48 gives the GUID and 32 fill bytes; size 10 gives the first 10 bytes of the
    // GUID.
    out.resize(size < 16 ? 16 : size, fill);
    out.resize(size);
    return out;
}

Bytes Pattern(size_t size, uint8_t seed)
{
    Bytes out(size);
    // The count wraps after 255: seed 250 and size 8 give 250 to 255, then 0 and 1.
    for (size_t i = 0; i < size; ++i)
        out[i] = uint8_t(seed + i);
    return out;
}

Bytes InputWorkspaceHeader(uint32_t texelCount, int32_t width, int32_t height)
{
    Bytes out;
    Put(out, texelCount);
    Put(out, width);
    Put(out, height);
    Put(out, uint32_t(0));
    return out;
}

Bytes InputTexels(uint32_t texelCount)
{
    Bytes out;
    for (uint32_t i = 0; i < texelCount; ++i)
    {
        // Three floats and an integer that runs 0, 1, 2, 0 and so on, 16 bytes for each texel.
        Put(out, 0.0f);
        Put(out, 1.0f);
        Put(out, 0.0f);
        Put(out, int32_t(i % 3));
    }
    return out;
}

Bytes SystemCoreHeader(int32_t outputWidth, int32_t outputHeight, uint32_t texelCount)
{
    Bytes out;
    // Here the texel count comes after the width and height, while InputWorkspaceHeader puts it
    // first.
    Put(out, outputWidth);
    Put(out, outputHeight);
    Put(out, texelCount);
    Put(out, uint32_t(0));
    return out;
}

Bytes AlbedoMaterialHeader(uint32_t clusterCount)
{
    Bytes out;
    Put(out, clusterCount);
    for (int i = 0; i < 3; ++i)
        Put(out, uint32_t(0));
    return out;
}

Bytes VisibilityFile(uint32_t storedLength, const Bytes& payload)
{
    Bytes out;
    Put(out, storedLength);
    Append(out, payload);
    return out;
}

Bytes ChartMapFile(int32_t width, int32_t height, const std::vector<int32_t>& values)
{
    Bytes out;
    Put(out, width);
    Put(out, height);
    for (int32_t value : values)
        Put(out, value);
    return out;
}

Bytes PositionsFile(uint32_t storedCount, const std::vector<float>& positions)
{
    Bytes out;
    Put(out, storedCount);
    for (float value : positions)
        Put(out, value);
    return out;
}

Bytes ChunkBytes(const Chunk& chunk)
{
    Bytes out;
    // An id shorter than four characters is filled up with spaces and a longer one is cut, so the
    // length always starts at byte 4.
    for (int i = 0; i < 4; ++i)
        out.push_back(i < int(chunk.id.size()) ? uint8_t(chunk.id[size_t(i)]) : uint8_t(' '));
    Put(out, chunk.storedLength == 0xFFFFFFFFu ? uint32_t(chunk.contents.size()) : chunk.storedLength);
    Append(out, chunk.contents);
    return out;
}

Bytes RGBXFile(const std::string& formType, const std::vector<Chunk>& chunks)
{
    // The outer form is itself a chunk, so ChunkBytes writes its length too. That length covers
    // the form type and the inner chunks with their heads: for MakeSystemFiles at 2 x 2 it is 4 +
    // 12 + 40 = 56.
    Chunk form{"FORM", {}};
    for (int i = 0; i < 4; ++i)
        form.contents.push_back(i < int(formType.size()) ? uint8_t(formType[size_t(i)]) : uint8_t(' '));
    for (const Chunk& chunk : chunks)
        Append(form.contents, ChunkBytes(chunk));
    return ChunkBytes(form);
}

Chunk VersionChunk(uint32_t version)
{
    Chunk chunk{"VERS", {}};
    Put(chunk.contents, version);
    return chunk;
}

Chunk BodyChunk(int32_t width, int32_t height, uint32_t value0, uint32_t value1,
                const std::vector<uint32_t>& texels)
{
    Chunk chunk{"BODY", {}};
    Put(chunk.contents, width);
    Put(chunk.contents, height);
    Put(chunk.contents, value0);
    Put(chunk.contents, value1);
    for (uint32_t texel : texels)
        Put(chunk.contents, texel);
    return chunk;
}

SystemFiles MakeSystemFiles(int32_t width, int32_t height)
{
    // This one count feeds both headers, the texel records and the texture, which keeps the files
    // in agreement.
    const uint32_t texels = uint32_t(width * height);
    SystemFiles files;
    files.inputWorkspace = BlockFile(kInputWorkspaceKind, Head(0x1111, 0x2222, 16),
                                     {{1, 5, InputWorkspaceHeader(texels, width, height)},
                                      {2, 5, InputTexels(texels)},
                                      {3, 5, Pattern(64, 3)},
                                      {4, 5, Pattern(32, 4)},
                                      {5, 5, Pattern(16, 5)}});
    files.visibility = VisibilityFile(48, Pattern(48, 9));
    files.albedoMaterial =
        BlockFile(kAlbedoMaterialKind, Head(0x3333, 0x4444, 16),
                  {{12, 5, Pattern(20, 1)}, {10, 5, AlbedoMaterialHeader(3)}, {11, 5, Pattern(24, 2)}});
    files.systemCore = BlockFile(kSystemCoreKind, Head(0x5555, 0x6666, 48, 0x7),
                                 {{20, 5, SystemCoreHeader(width, height, texels)},
                                  {22, 5, Pattern(40, 6)},
                                  {21, 5, Pattern(32, 7)},
                                  {23, 5, Pattern(8, 8)}});
    std::vector<uint32_t> rgbx(texels);
    // The index sits in the lower 24 bits, so a misplaced texel can be told from its value; the
    // top byte is always 0xFF.
    for (uint32_t i = 0; i < texels; ++i)
        rgbx[i] = 0xFF000000u | i;
    files.texture = RGBXFile("RTEX", {VersionChunk(1), BodyChunk(width, height, 7, 9, rgbx)});
    // The chart map is twice as wide and twice as high, so it has four values per texel: 4 x 2
    // texels give an 8 x 4 map with 32 values.
    std::vector<int32_t> charts(size_t(texels) * 4);
    for (size_t i = 0; i < charts.size(); ++i)
        charts[i] = int32_t(i % 5);
    files.chartMap = ChartMapFile(width * 2, height * 2, charts);
    return files;
}

ProbeSetFiles MakeProbeSetFiles(uint32_t probeCount)
{
    ProbeSetFiles files;
    // Block 31 grows with the probes, 48 bytes for each. Block 35 has no payload but still gets
    // its 8-byte head with length 0.
    files.core = BlockFile(kProbeSetCoreKind, Head(0x7777, 0x8888, 128, 0x1),
                           {{30, 5, Pattern(16, 1)},
                            {32, 5, Pattern(12, 2)},
                            {31, 5, Pattern(probeCount * 48, 3)},
                            {33, 5, Pattern(8, 4)},
                            {34, 5, Pattern(4, 5)},
                            {35, 5, {}}});
    std::vector<float> positions;
    // Four floats for each probe, while the stored count is in probes. Probe 2 gives 2, 1, -2, 0;
    // for probe 0 the third value is negative zero, whose bits are not all zero.
    for (uint32_t i = 0; i < probeCount; ++i)
        for (float value : {float(i), 1.0f, -float(i), 0.0f})
            positions.push_back(value);
    files.positions = PositionsFile(probeCount, positions);
    return files;
}

std::string HashDigits(const uint8_t (&hash)[16])
{
    std::string digits;
    // Space for two digits and the closing null.
    char pair[3];
    for (uint8_t byte : hash)
    {
        std::snprintf(pair, sizeof(pair), "%02x", byte);
        digits += pair;
    }
    return digits;
}

std::string FileName(const uint8_t (&hash)[16], const std::string& extension)
{
    std::string digits = HashDigits(hash);
    return digits.substr(0, 2) + "/" + digits + "." + extension;
}

bool WriteFile(const std::string& folder, const std::string& relativeName, const Bytes& bytes)
{
    std::string path = folder + "/" + relativeName;
    MakeFolders(path);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    // An empty vector may have a null data pointer, so nothing is written for it; the file is
    // still created with no bytes.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close comes first in the condition, so the file is closed even after a failed write, and
    // an error while closing counts as a failure too.
    return std::fclose(file) == 0 && ok;
}
} // namespace gitest

#pragma GCC diagnostic pop
