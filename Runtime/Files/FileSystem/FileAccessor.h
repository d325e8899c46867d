#pragma once

#include <cstdint>

#include "Runtime/Files/FileSystem/FileSystemEntry.h"

// Opens, reads, writes and closes one file through the handler of its entry.
// Owned by one thread at a time.
class FileAccessor
{
public:
    FileAccessor();
    virtual ~FileAccessor();
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    bool Open(const FileSystemEntry& entry, int32_t mode, uint32_t flags = 0);
    bool Open(const char* path, int32_t mode, uint32_t flags = 0);
    bool Close();

    bool Read(uint64_t count, void* buffer, uint64_t* countRead);
    bool Write(uint64_t count, const void* buffer, uint64_t* countWritten);
    bool ReadAt(uint64_t offset, uint64_t count, void* buffer, uint64_t* countRead);
    bool WriteAt(uint64_t offset, uint64_t count, const void* buffer, uint64_t* countWritten);
    bool Seek(int64_t offset, int32_t origin);
    uint64_t Position();
    bool Truncate(uint64_t length);
    uint64_t Size();

    FileSystemEntry& GetEntry() { return m_Entry; }
    const FileSystemEntry& GetEntry() const { return m_Entry; }
    bool IsOpenFlagSet() const { return m_Open; }

private:
    friend class FileSystemEntry;
    FileSystemEntry m_Entry;
    bool m_Open;
};
