#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes precomputed GI data files of all eight kinds for tests and
// benchmarks, from the fields a test gives, so damaged files (lengths and
// counts that lie, wrong magic or version, cut files) are one argument away.
// Standard library only: it shares no code with the readers.
namespace gitest
{
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kBlockFileMagic = 0xAD105174;

// The block-file kinds: version, fixed-part size and block count.
struct BlockFileKind
{
    const char* extension;
    uint32_t version;
    uint32_t headSize;
    int blockCount;
};
extern const BlockFileKind kInputWorkspaceKind; // "iws" 16, 16, 5
extern const BlockFileKind kAlbedoMaterialKind; // "caw" 11, 16, 3
extern const BlockFileKind kSystemCoreKind;     // "rsc" 36, 48, 4
extern const BlockFileKind kProbeSetCoreKind;   // "rpc" 29, 128, 6

constexpr int32_t kActualLength = INT32_MIN;

struct Block
{
    uint16_t type = 0;
    uint16_t platform = 5;
    Bytes payload;
    // The length field written; kActualLength writes the payload's size.
    int32_t storedLength = kActualLength;
};

// Magic, version, the head (padded or cut to the kind's size) and the blocks.
Bytes BlockFile(const BlockFileKind& kind, const Bytes& head, const std::vector<Block>& blocks);
Bytes BlockFile(uint32_t magic, uint32_t version, const Bytes& head, const std::vector<Block>& blocks);
// A head whose first 16 bytes are the GUID (two 64-bit words), then `fill`.
Bytes Head(uint64_t guid0, uint64_t guid1, size_t size, uint8_t fill = 0);
// A payload of `size` bytes counting up from `seed`.
Bytes Pattern(size_t size, uint8_t seed);

// The kit's header payloads and texels (16 bytes each record).
Bytes InputWorkspaceHeader(uint32_t texelCount, int32_t width, int32_t height);
Bytes InputTexels(uint32_t texelCount);
Bytes SystemCoreHeader(int32_t outputWidth, int32_t outputHeight, uint32_t texelCount);
Bytes AlbedoMaterialHeader(uint32_t clusterCount);

// "vis": the stored length, then the payload.
Bytes VisibilityFile(uint32_t storedLength, const Bytes& payload);
// "ecm": width, height, then the values as given.
Bytes ChartMapFile(int32_t width, int32_t height, const std::vector<int32_t>& values);
// "pos": the stored count, then the positions (4 floats each) as given.
Bytes PositionsFile(uint32_t storedCount, const std::vector<float>& positions);

// "rgb": chunks of four characters, a length and the contents.
struct Chunk
{
    std::string id;
    Bytes contents;
    uint32_t storedLength = 0xFFFFFFFFu; // 0xFFFFFFFF writes the contents' size
};
Bytes ChunkBytes(const Chunk& chunk);
// "FORM", its length, the form type, then the chunks.
Bytes RGBXFile(const std::string& formType, const std::vector<Chunk>& chunks);
Chunk VersionChunk(uint32_t version);
Chunk BodyChunk(int32_t width, int32_t height, uint32_t value0, uint32_t value1,
                const std::vector<uint32_t>& texels);

// The files of one whole, consistent system or probe set.
struct SystemFiles
{
    Bytes inputWorkspace, visibility, albedoMaterial, systemCore, texture, chartMap;
};
SystemFiles MakeSystemFiles(int32_t width, int32_t height);
struct ProbeSetFiles
{
    Bytes core, positions;
};
ProbeSetFiles MakeProbeSetFiles(uint32_t probeCount);

// "<32 hex digits>" of 16 hash bytes, two per byte in byte order.
std::string HashDigits(const uint8_t (&hash)[16]);
// The file's relative name: "<2 digits>/<32 digits>.<extension>".
std::string FileName(const uint8_t (&hash)[16], const std::string& extension);
// Writes the bytes below the folder, making the folders on the way.
bool WriteFile(const std::string& folder, const std::string& relativeName, const Bytes& bytes);
} // namespace gitest
