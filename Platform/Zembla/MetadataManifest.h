#pragma once

// The metadata file "global-metadata.dat": the runtime's manifest of the
// images compiled into the program. Little-endian:
//   8 bytes  magic "ZMBLMETA"
//   u32      version (kMetadataVersion)
//   u32      image count (at most kMaxMetadataImages)
//   per image: u32 name length (1 to kMaxMetadataNameLength), the name bytes
//   u32      FNV-1a hash of every byte before it
// Nothing may follow the hash.

#include <cstdint>
#include <string>
#include <vector>

namespace zembla
{
constexpr char kMetadataMagic[8] = {'Z', 'M', 'B', 'L', 'M', 'E', 'T', 'A'};
constexpr uint32_t kMetadataVersion = 1;
constexpr uint32_t kMaxMetadataImages = 4096;
constexpr uint32_t kMaxMetadataNameLength = 1024;

struct MetadataManifest
{
    std::vector<std::string> imageFileNames;

    bool ListsImage(const std::string& fileName) const;
};

// False with a reason in `error` when the file is missing, truncated, has
// another magic or version, a bad hash, or bytes after the hash.
bool ReadMetadataManifest(const std::string& path, MetadataManifest& manifest, std::string& error);
std::vector<uint8_t> EncodeMetadataManifest(const MetadataManifest& manifest);
bool WriteMetadataManifest(const std::string& path, const MetadataManifest& manifest);
} // namespace zembla
