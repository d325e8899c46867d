#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Memory/MemoryLabel.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Utilities/ThreadSharedObject.h"

// The shared content behind memory files. Reference counted: a memory node holds
// one reference and every MemoryFile over it another; the last release destroys it.
//
// Threading: every operation locks the data's own recursive mutex, so files on
// different threads may share one data object. Lock keeps the mutex held until
// Unlock, which blocks writers meanwhile.
class MemoryFileData : public ThreadSharedObject
{
public:
    explicit MemoryFileData(MemoryLabel label) : m_Label(label) {}

    // A pointer to the whole content, valid until Unlock.
    virtual bool Lock(void** content) = 0;
    virtual void Unlock(void* content) = 0;
    virtual uint64_t Read(uint64_t offset, uint64_t count, void* buffer) = 0;
    virtual uint64_t Write(uint64_t offset, uint64_t count, const void* source) = 0;
    virtual void SetSize(uint64_t size) = 0;
    virtual uint64_t GetSize() = 0;

    MemoryLabel GetLabel() const { return m_Label; }

protected:
    MemoryLabel m_Label;
};

// One contiguous buffer, possibly borrowed from the caller: borrowed storage is
// never freed and never grows (writes past it are cut); it is copied into owned
// storage when SetSize needs more.
class SingleBlockMemoryFileData : public MemoryFileData
{
public:
    SingleBlockMemoryFileData(MemoryLabel label, void* bytes, uint64_t size, bool takeOwnership);
    ~SingleBlockMemoryFileData() override;

    bool Lock(void** content) override;
    void Unlock(void* content) override;
    uint64_t Read(uint64_t offset, uint64_t count, void* buffer) override;
    uint64_t Write(uint64_t offset, uint64_t count, const void* source) override;
    void SetSize(uint64_t size) override;
    uint64_t GetSize() override;

    bool IsBorrowed() const { return m_Borrowed; }
    uint64_t GetCapacity() const { return m_Capacity; }

private:
    void GrowOwned(uint64_t capacity);

    uint8_t* m_Bytes;
    uint64_t m_Size;
    uint64_t m_Capacity;
    bool m_Borrowed;
    Mutex m_Mutex;
};

// Fixed-size blocks allocated on demand and never moved. A slot never written
// reads as zeros.
class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    static const uint64_t kDefaultBlockSize = 8192;

    MultiBlocksMemoryFileData(MemoryLabel label, uint64_t blockSize);
    ~MultiBlocksMemoryFileData() override;

    bool Lock(void** content) override;
    void Unlock(void* content) override;
    uint64_t Read(uint64_t offset, uint64_t count, void* buffer) override;
    uint64_t Write(uint64_t offset, uint64_t count, const void* source) override;
    void SetSize(uint64_t size) override;
    uint64_t GetSize() override;

    uint64_t GetBlockSize() const { return m_BlockSize; }

private:
    uint64_t ReadLocked(uint64_t offset, uint64_t count, void* buffer);

    uint64_t m_BlockSize;
    dynamic_array<uint8_t*> m_Blocks;
    uint64_t m_Size;
    Mutex m_Mutex;
};
