#pragma once

#include <cstdint>

class FileSystemEntry;
class FileAccessor;

// A reusable open-file slot: Open always closes what the slot held first, so the
// slot can be reopened on another path at any time. Belongs to one owner, which
// serialises its use.
class CachedOpenFile
{
public:
    // Flag bit 1 of Open: retry a failed open (five attempts, 0.2 s apart).
    static const uint32_t kRetryOpen = 2;

    CachedOpenFile();
    ~CachedOpenFile();
    CachedOpenFile(const CachedOpenFile&) = delete;
    CachedOpenFile& operator=(const CachedOpenFile&) = delete;

    bool Open(const char* path, int32_t mode, uint32_t flags);
    uint64_t ReadAt(uint64_t offset, void* buffer, uint64_t count);
    uint64_t Read(void* buffer, uint64_t count);
    bool Write(const void* buffer, uint64_t count);
    uint64_t Size();
    // Locks through a second stream of the slot's entry, beside the accessor's.
    bool Lock(int32_t lockType);
    bool IsOpen() const { return m_Entry != nullptr && m_Accessor != nullptr; }
    bool Close();

    uint64_t GetPosition() const { return m_Position; }
    const char* GetPath() const;

private:
    FileSystemEntry* m_Entry;
    FileAccessor* m_Accessor;
    uint64_t m_Position;
};
