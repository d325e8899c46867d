#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builds archive files in the container variants the reader must handle, as
// byte strings: "OrvexFS" with any block types (LZMA, LZ4, LZ4HC, stored),
// compressed blocks-info sections, old header versions and the section at the
// end; "OrvexWeb" and "OrvexRaw" with their legacy directory; "OrvexArchive"
// with any number of blocks, none included.
struct ArchiveFixtureBlock
{
    uint32_t type = 0;
    bool streamed = false;
    std::string data;
    // Stores the bytes as they are under a nonzero type (both sizes equal).
    bool storedAsIs = false;
    // Recorded as the decoded size instead of the data's size when nonzero.
    uint32_t claimedSize = 0;
};

struct ArchiveFixtureNode
{
    std::string path;
    int64_t offset = 0;
    int64_t size = 0;
    uint32_t flags = 0;
};

struct ArchiveFixtureFSOptions
{
    uint32_t version = 6;
    uint32_t blocksInfoType = 0;
    bool blocksInfoAtEnd = false;
    bool withDirectory = true;
    // Writes 0 as the total size (a size not known when the header was written).
    bool zeroTotalSize = false;
    // Recorded instead of the true values when nonzero (damaged headers).
    uint64_t totalSizeClaim = 0;
    uint32_t blocksInfoSizeClaim = 0;
};

// One unit in a block's format: LZMA gets its 5 property bytes in front.
std::string CompressArchiveFixtureUnit(uint32_t type, const std::string& data);

std::string WriteArchiveFixtureFS(const std::vector<ArchiveFixtureBlock>& blocks,
                                  const std::vector<ArchiveFixtureNode>& nodes,
                                  const ArchiveFixtureFSOptions& options = ArchiveFixtureFSOptions());

// Data that begins with the legacy directory of the files, then their contents.
std::string MakeLegacyArchiveFixtureData(const std::vector<std::pair<std::string, std::string>>& files);

// "OrvexWeb" (one LZMA stream in the classic form) or "OrvexRaw" over data made
// by MakeLegacyArchiveFixtureData. compressedEndOverride replaces the level's
// compressed end when nonzero.
std::string WriteLegacyArchiveFixture(bool web, uint32_t version, const std::string& data,
                                      uint32_t compressedEndOverride = 0);

std::string WriteOldArchiveFixture(const std::vector<ArchiveFixtureBlock>& blocks,
                                   const std::vector<ArchiveFixtureNode>& nodes);

// Writes bytes to a file; false when it could not be written whole.
bool WriteArchiveFixtureFile(const std::string& path, const std::string& bytes);
