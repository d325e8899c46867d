#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class DataBufferPoolGLES;

// Marks a usage that has no buffer target.
enum : int
{
    kInvalidBufferTargetGLES = int(0xDEADDEAD)
};

// Usages 0 to 10: vertex (0-2 static, dynamic, stream; 3 transform-feedback
// output), index (4-6), generic (7-10).
enum
{
    kDataBufferUsageCountGLES = 11
};

// The buffer target index a usage binds to.
int BufferTargetForUsageGLES(int usage);

// One GL buffer object of the back end, recycled through the pool.
class DataBufferGLES
{
public:
    DataBufferGLES(DataBufferPoolGLES* pool, size_t size, int usage, bool clear);
    ~DataBufferGLES();
    DataBufferGLES(const DataBufferGLES&) = delete;
    DataBufferGLES& operator=(const DataBufferGLES&) = delete;

    void AllocateStorage(size_t size, const void* data);
    void EnsureStorage(size_t size);
    void Update(size_t offset, size_t size, const void* data);
    void MarkWritten();
    void* Map(size_t offset, size_t size, uint32_t access);
    void FlushMapped(size_t offset, size_t size);
    void Unmap();
    void CopyFrom(const DataBufferGLES& source, size_t sourceOffset, size_t destinationOffset, size_t size);
    void MarkUsed();
    bool IsInFlight() const;
    // Gives the buffer back to its pool.
    void Release();

    uint32_t name() const { return m_Name; }
    size_t size() const { return m_Size; }
    int usage() const { return m_Usage; }
    uint32_t glUsage() const { return m_GLUsage; }
    bool hasStorage() const { return m_StorageAllocated != 0; }
    uint32_t storageFrame() const { return m_StorageFrame; }
    uint32_t writeFrame() const { return m_WriteFrame; }
    uint32_t useFrame() const { return m_UseFrame; }

private:
    friend class DataBufferPoolGLES;
    uint32_t Frame() const;
    int Target() const;

    DataBufferPoolGLES* m_Pool;
    uint32_t m_Name;
    size_t m_Size;
    int m_Usage;
    uint32_t m_GLUsage;
    uint8_t m_StorageAllocated;
    uint8_t m_MappedForReading;
    uint32_t m_StorageFrame;
    uint32_t m_WriteFrame;
    uint32_t m_UseFrame;
    // The free-list node this buffer travels in, kept while the buffer is out
    // of the pool so that giving it back allocates nothing.
    std::multimap<size_t, DataBufferGLES*>::node_type m_FreeNode;
};

// The process's pool of GL buffers: buffers given back while the GPU may still
// read them wait three frames, then are handed out again for the same usage
// and a size in [requested, 2 x requested). Render thread only.
class DataBufferPoolGLES
{
public:
    static DataBufferPoolGLES& GetPool();
    // Null until the first GetPool.
    static DataBufferPoolGLES* GetPoolIfExists();
    // Destroys every buffer (deleting its GL object) and the pool.
    static void DestroyPool();

    DataBufferGLES* Acquire(size_t size, int usage, bool clear);
    void ReleaseBuffer(DataBufferGLES* buffer);
    void NextFrame();
    // After a device reset: frees every buffer without GL calls (the objects are gone).
    void ReleaseAll();

    uint32_t frame() const { return m_Frame; }
    size_t pendingCount() const { return m_Pending.size(); }
    size_t freeCount(int usage) const;

    ~DataBufferPoolGLES();

private:
    DataBufferPoolGLES();
    void AddFree(DataBufferGLES* buffer);
    void DestroyBuffer(DataBufferGLES* buffer);

    uint32_t m_Frame = 0;
    std::vector<DataBufferGLES*> m_Pending;
    std::multimap<size_t, DataBufferGLES*> m_Free[kDataBufferUsageCountGLES];
};
