#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

// The destination of a web request's response body. Reference-counted like
// UploadHandler: one reference at creation, the release that reaches 0
// destroys it and frees it under WebRequest.
//
// Threading: the count changes only by atomic adds with a full barrier; all
// else is touched by one thread at a time (the main thread for requests).
class DownloadHandler
{
public:
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_seq_cst); }

    virtual void ReservedHookA() {}
    virtual void ReservedHookB() {}
    // Returns the number of bytes taken.
    virtual uint32_t OnReceiveData(const uint8_t* bytes, uint32_t length) = 0;
    virtual void OnContentLength(uint64_t length) = 0;
    virtual void OnComplete() = 0;
    virtual const uint8_t* GetData() = 0;
    virtual uint64_t GetContentLength() = 0;
    virtual uint64_t GetSize() = 0;
    virtual float GetProgress() = 0;
    virtual int32_t ReservedQueryA() { return 0; }
    virtual void ReservedHookC() {}
    virtual int32_t ReservedQueryB() { return 0; }

    bool IsComplete() const { return m_Complete; }
    void SetGCHandle(ScriptingGCHandle handle) { m_GCHandle = handle; }
    ScriptingGCHandle GetGCHandle() const { return m_GCHandle; }

protected:
    DownloadHandler() = default;
    virtual ~DownloadHandler();

    bool m_Complete = false;

private:
    ScriptingGCHandle m_GCHandle = 0;
    std::atomic<int32_t> m_RefCount{1};
};

// Collects the body in one growing byte array. A content length announced
// ahead reserves the array once, so a body of that length arrives without
// reallocation.
class DownloadHandlerBuffer : public DownloadHandler
{
public:
    DownloadHandlerBuffer();

    uint32_t OnReceiveData(const uint8_t* bytes, uint32_t length) override;
    // Reserves room for length bytes; never shrinks.
    void OnContentLength(uint64_t length) override;
    void OnComplete() override { m_Complete = true; }
    const uint8_t* GetData() override { return m_Buffer.data(); }
    uint64_t GetContentLength() override { return m_Buffer.capacity(); }
    uint64_t GetSize() override { return m_Buffer.size(); }
    // 1 once complete, size over capacity while receiving, 0.5 before any
    // room was reserved.
    float GetProgress() override;

    int64_t GetReceived() const { return m_Received; }
    size_t GetCapacity() const { return m_Buffer.capacity(); }

protected:
    ~DownloadHandlerBuffer() override = default;
    void Reserve(uint64_t length);

    int64_t m_Received;
    dynamic_array<uint8_t> m_Buffer;
};
