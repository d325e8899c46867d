/*
 * Serves data assets as read-only files. Open turns the path into an asset name, looks the asset
 * up and hangs a heap record with its bytes and a cursor on the entry; reads and seeks work on
 * that record until Close deletes it. Size and Exists also work on an entry that is not open, by
 * looking the asset up from its path.
 */
#include "Runtime/iOS/Files/AssetCatalogFileSystemHandler.h"

#include "Platform/iOS/Foundation/DataAsset.h"
#include "Runtime/Files/FileSystem/FileSystemEntry.h"
#include "Runtime/Foundation/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Runtime/StringUtility.h"

#include <cstring>
#include <memory>

namespace
{
// State of one open file. bytes points into the asset's data, so the asset is held beside it for
// as long as the record lives.
struct OpenAsset
{
    std::shared_ptr<ios::NSDataAsset> asset;
    const uint8_t* bytes;
    uint64_t length;
    uint64_t position;
};

// Null for an entry that Close has finished with, which is why callers test the result.
OpenAsset* Record(FileSystemEntry& entry)
{
    return static_cast<OpenAsset*>(entry.m_File);
}

// An asset without data counts as missing, so both Open and Exists fail for it.
std::shared_ptr<ios::NSDataAsset> Lookup(const char* name)
{
    std::shared_ptr<ios::NSDataAsset> asset = ios::NSDataAsset::Named(name);
    return asset != nullptr && !asset->data().empty() ? asset : nullptr;
}

// Shared by Read and ReadAt, and both leave the cursor behind the bytes copied. With length 10,
// position 8 and count 5 it copies 2 bytes and the cursor becomes 10. A short or empty read still
// returns true, so the end of the file shows only in countRead.
bool ReadFrom(OpenAsset* record, uint64_t position, uint64_t count, void* buffer, uint64_t* countRead)
{
    if (record == nullptr || record->bytes == nullptr)
        return false;
    uint64_t copied = 0;
    // Guards the unsigned subtraction below, which would wrap for a position past the end.
    if (position <= record->length)
    {
        copied = std::min(count, record->length - position);
        if (copied > 0)
            std::memcpy(buffer, record->bytes + position, copied);
    }
    if (countRead != nullptr)
        *countRead = copied;
    record->position = position + copied;
    return true;
}
} // namespace

AssetCatalogFileSystemHandler::AssetCatalogFileSystemHandler(const char* prefix) : m_Prefix(prefix) {}

AssetCatalogFileSystemHandler::~AssetCatalogFileSystemHandler() = default;

// With prefix "res:", "res:/icon" gives "icon". The result points into path and lives no longer
// than it does. Matching stops at the first difference without reporting it; testing for the whole
// prefix is left to IsPathHandled.
const char* AssetCatalogFileSystemHandler::AssetName(const char* path) const
{
    const char* prefix = m_Prefix.c_str();
    while (*path != '\0' && *prefix != '\0' && *path == *prefix)
        ++path, ++prefix;
    while (*path == '/')
        ++path;
    return path;
}

bool AssetCatalogFileSystemHandler::Open(FileSystemEntry& entry, int32_t mode, uint32_t)
{
    // Modes other than 0 are refused before any lookup.
    if (mode != 0)
        return false;
    std::shared_ptr<ios::NSDataAsset> asset = Lookup(AssetName(entry.Path()));
    if (asset == nullptr)
        return false;
    // Owned by the entry from here on, and released by Close.
    auto* record = new OpenAsset{asset, asset->data().data(), asset->data().size(), 0};
    entry.m_FileSystem = this;
    entry.m_Handler = this;
    entry.m_File = record;
    return true;
}

bool AssetCatalogFileSystemHandler::ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t count,
                                           void* buffer, uint64_t* countRead)
{
    return ReadFrom(Record(entry), offset, count, buffer, countRead);
}

bool AssetCatalogFileSystemHandler::Read(FileSystemEntry& entry, uint64_t count, void* buffer,
                                         uint64_t* countRead)
{
    OpenAsset* record = Record(entry);
    return record != nullptr && ReadFrom(record, record->position, count, buffer, countRead);
}

bool AssetCatalogFileSystemHandler::Close(FileSystemEntry& entry)
{
    OpenAsset* record = Record(entry);
    // A second Close ends here, since the first one cleared m_File.
    if (record == nullptr)
        return false;
    delete record;
    entry.m_File = nullptr;
    entry.m_ErrorCode = 0;
    return true;
}

// Origin 1 counts from the start, 2 from the cursor and 3 back from the end: with length 100,
// origin 3 and offset 10 give 90. Any other origin rewinds to 0 and ignores the offset. The end
// itself is a valid position, and a refused seek leaves the cursor where it was.
bool AssetCatalogFileSystemHandler::Seek(FileSystemEntry& entry, int64_t offset, int32_t origin)
{
    OpenAsset* record = Record(entry);
    if (record == nullptr || record->bytes == nullptr)
        return false;
    const int64_t length = static_cast<int64_t>(record->length);
    int64_t position;
    switch (origin)
    {
    case 1:
        position = offset;
        break;
    case 2:
        position = static_cast<int64_t>(record->position) + offset;
        break;
    case 3:
        position = length - offset;
        break;
    default:
        record->position = 0;
        return true;
    }
    // A position before the start is refused like one past the end.
    if (position < 0 || position > length)
        return false;
    record->position = static_cast<uint64_t>(position);
    return true;
}

uint64_t AssetCatalogFileSystemHandler::Position(FileSystemEntry& entry)
{
    const OpenAsset* record = Record(entry);
    return record != nullptr ? record->position : 0;
}

uint64_t AssetCatalogFileSystemHandler::Size(FileSystemEntry& entry)
{
    // An open entry answers from its record, which saves the lookup by name.
    if (const OpenAsset* record = Record(entry))
        return record->length;
    std::shared_ptr<ios::NSDataAsset> asset = ios::NSDataAsset::Named(AssetName(entry.Path()));
    return asset != nullptr ? asset->data().size() : 0;
}

bool AssetCatalogFileSystemHandler::IsPathHandled(const char* path) const
{
    return BeginsWith(path, m_Prefix.c_str());
}

EngineString AssetCatalogFileSystemHandler::ToAbsolute(const char* path) const
{
    return AppendPathName(m_Prefix.c_str(), path);
}

bool AssetCatalogFileSystemHandler::IsAbsolute(const char* path) const
{
    return BeginsWith(path, m_Prefix.c_str());
}

// Binds the entry to this handler without opening anything; m_File is left to Open.
void AssetCatalogFileSystemHandler::InitEntry(FileSystemEntry& entry)
{
    entry.m_FileSystem = this;
    entry.m_Handler = this;
}

bool AssetCatalogFileSystemHandler::Exists(FileSystemEntry& entry)
{
    return Lookup(AssetName(entry.Path())) != nullptr;
}
