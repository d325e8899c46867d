// libFuzzer target over the archive readers. The input is taken as an archive:
// - opened by a reader over memory, which reads every node, then the whole data
//   in pieces (completing a legacy directory) while a second thread reads the
//   same data, then the nodes again;
// - mounted from a file in an archive file system, whose files are listed,
//   opened, sought and read;
// - fed in pieces to the stream converter, whose worker thread reads it
//   through a reader of its own, copying or re-encoding it into a file.
// Seeds come from WriteArchiveFuzzSeeds.
#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/AssetBundles/ArchiveStorageConverter.h"
#include "Runtime/Files/FileSystem/FilePathHelpers.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Files/FileSystem/IFileAdapter.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
const uint64_t kMaxReadPerNode = 1 << 20;
const uint64_t kMaxDataRead = 4 << 20;
const size_t kMaxFilesPerMount = 64;

std::string gArchivePath;
std::string gOutputPath;

int QuietConsole(int, const char*, va_list)
{
    return 0;
}

void ReadNodes(ArchiveStorageReader* reader, std::vector<uint8_t>& buffer)
{
    const ArchiveDirectory& directory = reader->GetDirectory();
    for (size_t i = 0; i < directory.size() && i < 64; ++i)
    {
        const ArchiveStorageNode& node = directory[i];
        if (node.m_Offset < 0 || node.m_Size <= 0)
            continue;
        uint64_t size = uint64_t(node.m_Size) < kMaxReadPerNode ? uint64_t(node.m_Size) : kMaxReadPerNode;
        uint64_t got = 0;
        reader->Read(uint64_t(node.m_Offset), size, buffer.data(), &got);
    }
}

void ReadData(ArchiveStorageReader* reader, uint64_t piece)
{
    std::vector<uint8_t> buffer(piece);
    uint64_t got = 0;
    for (uint64_t offset = 0; offset < kMaxDataRead; offset += got)
        if (!reader->Read(offset, piece, buffer.data(), &got) || got == 0)
            break;
}

void ReadFromMemory(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    FileSystemEntry entry = CreateMemoryFileEntry(kMemFile, kFileOpenRead, bytes.data(), bytes.size(), false);
    ArchiveStorageReader* reader = ORVEX_NEW(ArchiveStorageReader, kMemFile)();
    if (reader->Open(entry) == 0)
    {
        std::vector<uint8_t> buffer(kMaxReadPerNode);
        ReadNodes(reader, buffer);
        // A legacy directory is completed by one thread's sequential reads;
        // the second thread only shares the decoded blocks.
        bool legacy = !reader->IsDirectoryLoaded();
        std::thread second;
        if (!legacy)
            second = std::thread([reader] { ReadData(reader, 4093); });
        ReadData(reader, 65536);
        if (second.joinable())
            second.join();
        ReadNodes(reader, buffer);
    }
    reader->Release(kMemFile);
    // The reader's file, closed with the reader, took the entry's adapter with it.
}

void ReadThroughMount(const uint8_t* data, size_t size)
{
    FILE* file = fopen(gArchivePath.c_str(), "wb");
    if (file == nullptr)
        return;
    bool written = fwrite(data, 1, size, file) == size;
    if (fclose(file) != 0 || !written)
        return;
    ArchiveFileSystem* handler = ORVEX_NEW(ArchiveFileSystem, kMemFile)("/fuzz/");
    if (handler->MountArchive(gArchivePath.c_str(), nullptr))
    {
        FileSystemEntry root;
        filepath::CopyPathText(root.m_Path, sizeof(root.m_Path), "/fuzz");
        dynamic_array<FileEntryInfo> list(kMemTempAlloc);
        handler->Enumerate(root, list, true, 0);
        std::vector<uint8_t> buffer(65536);
        for (size_t i = 0; i < list.size() && i < kMaxFilesPerMount; ++i)
        {
            FileSystemEntry entry;
            filepath::CopyPathText(entry.m_Path, sizeof(entry.m_Path), list[i].m_Path);
            handler->InitEntry(entry);
            if (handler->IsDirectory(entry) || !handler->Open(entry, kFileOpenRead, 0))
            {
                handler->ReleaseEntry(entry);
                continue;
            }
            uint64_t length = handler->Size(entry);
            uint64_t got = 0;
            handler->Read(entry, buffer.size(), buffer.data(), &got);
            if (length > 0 && handler->Seek(entry, -int64_t(length / 2 + 1), kFileSeekEnd))
                handler->Read(entry, 1024, buffer.data(), &got);
            handler->ReadAt(entry, length > 8 ? length - 8 : 0, 16, buffer.data(), &got);
            handler->Close(entry);
            handler->ReleaseEntry(entry);
        }
    }
    ORVEX_DELETE(handler, kMemFile);
}

class FuzzListener : public IArchiveStorageConverterListener
{
public:
    explicit FuzzListener(uint32_t type) : m_Type(type) {}
    bool HeaderReady(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
    {
        return converter.OpenOutput(gOutputPath.c_str(), m_Type, 0x20000);
    }
    bool DirectoryReady(ArchiveStorageConverter&) override { return true; }

private:
    uint32_t m_Type;
};

void Convert(const uint8_t* data, size_t size)
{
    // The input's length picks the pieces and whether the blocks are kept
    // (copied when they suit) or re-encoded.
    FuzzListener listener(size % 2 == 0 ? kCompressionLz4 : kCompressionNone);
    ArchiveStorageConverter converter(&listener, true);
    size_t piece = 1 + size % 1021;
    for (size_t at = 0; at < size; at += piece)
        if (converter.Feed(data + at, size - at < piece ? size - at : piece) < 0)
            break;
    uint32_t crc = 0;
    converter.Finish(&crc);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManagerThreadInitialize();
    CreateFileSystem();
    SetConsoleCallback(&QuietConsole);
    std::string stem = "/tmp/orvex-archive-fuzz-" + std::to_string(getpid());
    gArchivePath = stem + ".orvex";
    gOutputPath = stem + ".out";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadFromMemory(data, size);
    ReadThroughMount(data, size);
    Convert(data, size);
    return 0;
}
