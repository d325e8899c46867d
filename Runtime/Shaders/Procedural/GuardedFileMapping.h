#pragma once

// Reading a file through a mapping instead of copying its bytes out. A read
// from a mapping faults (SIGBUS) when another process cuts the file short
// under it; reads through GuardedMappingRead report that as a failed read
// instead of ending the process.

#include <cstddef>
#include <cstdint>

class GuardedFileMapping
{
public:
    GuardedFileMapping() = default;
    GuardedFileMapping(const GuardedFileMapping&) = delete;
    GuardedFileMapping& operator=(const GuardedFileMapping&) = delete;
    ~GuardedFileMapping();

    // Maps the first size bytes of the open file for reading. False when the
    // mapping cannot be made or its faults cannot be guarded: the caller then
    // reads the bytes some other way.
    bool Map(int descriptor, size_t size);
    const uint8_t* GetData() const { return m_Data; }
    size_t GetSize() const { return m_Size; }

    // Runs reader(context) on the mapped bytes. False when the reader fails or
    // the file turned out shorter than mapped (the reader was stopped where
    // it met the missing bytes; whatever it had written stays as it is).
    bool Read(bool (*reader)(void* context), void* context) const;

private:
    uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
};
