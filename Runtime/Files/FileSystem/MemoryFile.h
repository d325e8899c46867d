#pragma once

#include <cstdint>

#include "Runtime/Files/FileSystem/IFile.h"
#include "Runtime/Files/FileSystem/MemoryFileData.h"

// An IFile over shared memory-file data; holds one reference to the data.
// Not locked itself: a MemoryFile belongs to the entry that opened it.
class MemoryFile : public IFile
{
public:
    // Without data the file makes a multi-block data object that it owns alone.
    MemoryFile(MemoryLabel label, MemoryFileData* data, int32_t mode);
    ~MemoryFile() override;

    bool IsOpen() override;
    bool Close() override;
    bool ReadAt(uint64_t offset, uint64_t count, void* buffer, uint64_t* countRead) override;
    bool Read(uint64_t count, void* buffer, uint64_t* countRead) override;
    bool WriteAt(uint64_t offset, uint64_t count, const void* buffer, uint64_t* countWritten) override;
    bool Write(uint64_t count, const void* buffer, uint64_t* countWritten) override;
    bool Seek(int64_t offset, int32_t origin) override;
    uint64_t Position() override;
    bool Truncate(uint64_t length) override;
    uint64_t Size() override;
    bool ReservedFileQuery() override;

    MemoryFileData* GetData() const { return m_Data; }
    int32_t GetMode() const { return m_Mode; }

private:
    MemoryFileData* m_Data;
    int32_t m_Mode;
    MemoryLabel m_Label;
    uint64_t m_Position;
};
