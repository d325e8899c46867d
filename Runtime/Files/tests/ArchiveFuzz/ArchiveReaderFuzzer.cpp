// libFuzzer target: opens the input as an archive and reads every node, then the
// whole data in pieces (which also completes a legacy directory) and the nodes again.
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Files/FileSystem/IFileAdapter.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

#include <cstdarg>
#include <cstdint>
#include <vector>

namespace
{
const uint64_t kMaxReadPerNode = 1 << 20;
const uint64_t kMaxDataRead = 4 << 20;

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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool initialized = false;
    if (!initialized)
    {
        MemoryManagerThreadInitialize();
        CreateFileSystem();
        SetConsoleCallback(&QuietConsole);
        initialized = true;
    }
    std::vector<uint8_t> bytes(data, data + size);
    FileSystemEntry entry = CreateMemoryFileEntry(kMemFile, kFileOpenRead, bytes.data(), bytes.size(), false);
    ArchiveStorageReader* reader = ORVEX_NEW(ArchiveStorageReader, kMemFile)();
    if (reader->Open(entry) == 0)
    {
        std::vector<uint8_t> buffer(kMaxReadPerNode);
        ReadNodes(reader, buffer);
        uint64_t got = 0;
        for (uint64_t offset = 0; offset < kMaxDataRead; offset += got)
            if (!reader->Read(offset, 65536, buffer.data(), &got) || got == 0)
                break;
        ReadNodes(reader, buffer);
    }
    reader->Release(kMemFile);
    // The reader's file, closed with the reader, took the entry's adapter with it.
    return 0;
}
