#pragma once

#include <cstdint>

#include "Runtime/Files/FileSystem/FileSystemHandler.h"
#include "Runtime/Files/FileSystem/IFile.h"
#include "Runtime/Foundation/Memory/MemoryLabel.h"

// Puts a path-less IFile behind the ordinary FileAccessor. Serves one open and one
// close: closing the entry frees the adapter and, when it owns it, the file.
class IFileAdapter : public FileAccessorHandler
{
public:
    IFileAdapter(IFile* file, MemoryLabel label, bool ownsFile);
    ~IFileAdapter() override;

    bool Open(FileSystemEntry& entry, int32_t mode, uint32_t flags) override;
    bool ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t count, void* buffer,
                uint64_t* countRead) override;
    bool Read(FileSystemEntry& entry, uint64_t count, void* buffer, uint64_t* countRead) override;
    bool WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t count, const void* buffer,
                 uint64_t* countWritten) override;
    bool Write(FileSystemEntry& entry, uint64_t count, const void* buffer, uint64_t* countWritten) override;
    bool Close(FileSystemEntry& entry) override;
    bool Seek(FileSystemEntry& entry, int64_t offset, int32_t origin) override;
    uint64_t Position(FileSystemEntry& entry) override;
    bool Truncate(FileSystemEntry& entry, uint64_t length) override;
    uint64_t Size(FileSystemEntry& entry) override;

private:
    IFile* m_File;
    MemoryLabel m_Label;
    bool m_OwnsFile;
};

// An entry without path whose handler is a new adapter over file.
FileSystemEntry CreateIFileAdapterEntry(MemoryLabel label, IFile* file, bool ownsFile);
// An entry over a byte buffer (borrowed, or owned under label with takeOwnership).
FileSystemEntry CreateMemoryFileEntry(MemoryLabel label, int32_t mode, void* bytes, uint64_t size,
                                      bool takeOwnership);
