#include "Runtime/Files/FileSystem/IFileAdapter.h"

#include "Runtime/Files/FileSystem/MemoryFile.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
IFile* FileOf(FileSystemEntry& entry)
{
    return static_cast<IFile*>(entry.m_File);
}
} // namespace

IFileAdapter::IFileAdapter(IFile* file, MemoryLabel label, bool ownsFile)
    : m_File(file), m_Label(label), m_OwnsFile(ownsFile)
{
}

IFileAdapter::~IFileAdapter() {}

bool IFileAdapter::Open(FileSystemEntry& entry, int32_t, uint32_t)
{
    entry.m_File = m_File;
    return true;
}

bool IFileAdapter::ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t count, void* buffer,
                          uint64_t* countRead)
{
    return FileOf(entry) != nullptr && FileOf(entry)->ReadAt(offset, count, buffer, countRead);
}

bool IFileAdapter::Read(FileSystemEntry& entry, uint64_t count, void* buffer, uint64_t* countRead)
{
    return FileOf(entry) != nullptr && FileOf(entry)->Read(count, buffer, countRead);
}

bool IFileAdapter::WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t count, const void* buffer,
                           uint64_t* countWritten)
{
    return FileOf(entry) != nullptr && FileOf(entry)->WriteAt(offset, count, buffer, countWritten);
}

bool IFileAdapter::Write(FileSystemEntry& entry, uint64_t count, const void* buffer, uint64_t* countWritten)
{
    return FileOf(entry) != nullptr && FileOf(entry)->Write(count, buffer, countWritten);
}

bool IFileAdapter::Close(FileSystemEntry& entry)
{
    bool result = true;
    MemoryLabel label = m_Label;
    if (m_OwnsFile && m_File != nullptr)
    {
        result = m_File->Close();
        OrvexDelete(m_File, label);
        m_File = nullptr;
    }
    IFileAdapter* self = this;
    entry.m_Handler = nullptr;
    entry.m_File = nullptr;
    OrvexDelete(self, label);
    return result;
}

bool IFileAdapter::Seek(FileSystemEntry& entry, int64_t offset, int32_t origin)
{
    return FileOf(entry) != nullptr && FileOf(entry)->Seek(offset, origin);
}

uint64_t IFileAdapter::Position(FileSystemEntry& entry)
{
    return FileOf(entry) != nullptr ? FileOf(entry)->Position() : 0;
}

bool IFileAdapter::Truncate(FileSystemEntry& entry, uint64_t length)
{
    return FileOf(entry) != nullptr && FileOf(entry)->Truncate(length);
}

uint64_t IFileAdapter::Size(FileSystemEntry& entry)
{
    return FileOf(entry) != nullptr ? FileOf(entry)->Size() : 0;
}

FileSystemEntry CreateIFileAdapterEntry(MemoryLabel label, IFile* file, bool ownsFile)
{
    FileSystemEntry entry;
    entry.m_Handler = ORVEX_NEW_ALIGNED(IFileAdapter, label, 16)(file, label, ownsFile);
    return entry;
}

FileSystemEntry CreateMemoryFileEntry(MemoryLabel label, int32_t mode, void* bytes, uint64_t size,
                                      bool takeOwnership)
{
    SingleBlockMemoryFileData* data =
        ORVEX_NEW_ALIGNED(SingleBlockMemoryFileData, label, 16)(label, bytes, size, takeOwnership);
    MemoryFile* file = ORVEX_NEW_ALIGNED(MemoryFile, label, 16)(label, data, mode);
    // The file took its own reference; it keeps the only one.
    data->Release(label);
    return CreateIFileAdapterEntry(label, file, true);
}
