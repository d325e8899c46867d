/*
 * Converts the image manifest to and from its file form, with the whole file held in memory.
 * Encoding appends the fields in order and hashes them last. Reading checks length, magic, version
 * and hash in that order, and only then parses the names through a Reader that ends before the
 * stored hash.
 */
#include "Platform/Zembla/MetadataManifest.h"

#include <cstdio>
#include <cstring>

namespace zembla
{
namespace
{
// The xor comes before the multiply, and the product wraps modulo 2^32; changing either would make
// existing files fail the hash check. No bytes give the start value 2166136261.
uint32_t HashBytes(const uint8_t* bytes, size_t count)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < count; ++i)
    {
        hash ^= bytes[i];
        hash *= 16777619u;
    }
    return hash;
}

// Shifting writes the low byte first whatever the host's byte order: 4096 becomes 0, 16, 0, 0.
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A cursor over the first `end` bytes of a vector it only refers to, so the vector must outlive it
// and hold at least that many. The position never passes the end, so "m_End - m_Position" cannot
// wrap, as adding a large count to the position could. A failed read does not move the cursor.
class Reader
{
public:
    Reader(const std::vector<uint8_t>& bytes, size_t end) : m_Bytes(bytes), m_End(end) {}
    bool U32(uint32_t& value)
    {
        if (m_End - m_Position < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(m_Bytes[m_Position + i]) << (8 * i);
        m_Position += 4;
        return true;
    }
    bool Bytes(void* out, size_t count)
    {
        if (m_End - m_Position < count)
            return false;
        std::memcpy(out, m_Bytes.data() + m_Position, count);
        m_Position += count;
        return true;
    }
    bool AtEnd() const { return m_Position == m_End; }

private:
    const std::vector<uint8_t>& m_Bytes;
    size_t m_End;
    size_t m_Position = 0;
};

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    uint8_t buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
    {
        bytes.insert(bytes.end(), buffer, buffer + count);
        // Tested after each append, so at most 4096 bytes beyond the limit are held. The largest
        // manifest the reader accepts is 20 + 4096 * 1028 = 4210708 bytes, far below it.
        if (bytes.size() > 64u * 1024 * 1024)
            break;
    }
    std::fclose(file);
    return true;
}
} // namespace

bool MetadataManifest::ListsImage(const std::string& fileName) const
{
    for (const std::string& name : imageFileNames)
        if (name == fileName)
            return true;
    return false;
}

std::vector<uint8_t> EncodeMetadataManifest(const MetadataManifest& manifest)
{
    std::vector<uint8_t> out(kMetadataMagic, kMetadataMagic + sizeof(kMetadataMagic));
    PutU32(out, kMetadataVersion);
    PutU32(out, static_cast<uint32_t>(manifest.imageFileNames.size()));
    for (const std::string& name : manifest.imageFileNames)
    {
        PutU32(out, static_cast<uint32_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
    }
    // The argument is computed before PutU32 appends, so the hash covers everything written so far
    // but not itself.
    PutU32(out, HashBytes(out.data(), out.size()));
    return out;
}

bool WriteMetadataManifest(const std::string& path, const MetadataManifest& manifest)
{
    std::vector<uint8_t> bytes = EncodeMetadataManifest(manifest);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close comes first in the condition so that it runs even after a short write. It also
    // flushes buffered bytes, so a full disk may show only here.
    return std::fclose(file) == 0 && written;
}

bool ReadMetadataManifest(const std::string& path, MetadataManifest& manifest, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes))
    {
        error = "metadata file '" + path + "' is missing";
        return false;
    }
    const std::string corrupt = "metadata file '" + path + "' is corrupt: ";
    // The minimum is 20 bytes: magic 8, then version, count and hash at 4 each, which is an empty
    // manifest. It keeps bodyEnd from wrapping and ensures the magic and version reads succeed, so
    // their results are not tested.
    if (bytes.size() < sizeof(kMetadataMagic) + 12)
    {
        error = corrupt + "too short";
        return false;
    }
    const size_t bodyEnd = bytes.size() - 4;
    uint32_t storedHash = 0;
    for (int i = 0; i < 4; ++i)
        storedHash |= static_cast<uint32_t>(bytes[bodyEnd + i]) << (8 * i);

    Reader reader(bytes, bodyEnd);
    char magic[sizeof(kMetadataMagic)];
    uint32_t version = 0;
    uint32_t count = 0;
    reader.Bytes(magic, sizeof(magic));
    if (std::memcmp(magic, kMetadataMagic, sizeof(magic)) != 0)
    {
        error = corrupt + "wrong magic";
        return false;
    }
    reader.U32(version);
    // Checked before the hash so that a file of another version is reported as such, even if its
    // hash would not match either.
    if (version != kMetadataVersion)
    {
        error =
            corrupt + "version " + std::to_string(version) + ", expected " + std::to_string(kMetadataVersion);
        return false;
    }
    if (HashBytes(bytes.data(), bodyEnd) != storedHash)
    {
        error = corrupt + "hash mismatch";
        return false;
    }
    if (!reader.U32(count) || count > kMaxMetadataImages)
    {
        error = corrupt + "bad image count";
        return false;
    }
    MetadataManifest result;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t length = 0;
        // The length is bounded before it sizes the string, so a damaged value cannot cause a huge
        // allocation.
        if (!reader.U32(length) || length == 0 || length > kMaxMetadataNameLength)
        {
            error = corrupt + "bad image name length";
            return false;
        }
        std::string name(length, '\0');
        if (!reader.Bytes(name.data(), length))
        {
            error = corrupt + "truncated";
            return false;
        }
        result.imageFileNames.push_back(std::move(name));
    }
    // The names must use up the body exactly; leftover bytes are refused even when the hash
    // matches.
    if (!reader.AtEnd())
    {
        error = corrupt + "unexpected bytes after the image list";
        return false;
    }
    // The caller's manifest is assigned only here, so a failed read leaves it unchanged.
    manifest = std::move(result);
    return true;
}
} // namespace zembla
