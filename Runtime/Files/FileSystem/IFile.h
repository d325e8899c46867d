#pragma once

#include <cstdint>

// A file object without a path: memory files and archive files implement it, the
// adapter puts any of them behind the ordinary accessor.
class IFile
{
public:
    virtual ~IFile() {}
    virtual bool IsOpen() = 0;
    virtual bool Close() = 0;
    virtual bool ReadAt(uint64_t offset, uint64_t count, void* buffer, uint64_t* countRead) = 0;
    virtual bool Read(uint64_t count, void* buffer, uint64_t* countRead) = 0;
    virtual bool WriteAt(uint64_t offset, uint64_t count, const void* buffer, uint64_t* countWritten) = 0;
    virtual bool Write(uint64_t count, const void* buffer, uint64_t* countWritten) = 0;
    virtual bool Seek(int64_t offset, int32_t origin) = 0;
    virtual uint64_t Position() = 0;
    virtual bool Truncate(uint64_t length) = 0;
    virtual uint64_t Size() = 0;
    // Every file object of this system answers true.
    virtual bool ReservedFileQuery() = 0;
};
