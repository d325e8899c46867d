#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

// The source of a web request's body. Reference-counted: created with one
// reference, the owning request's; the release that reaches 0 destroys it
// and frees it under WebRequest. A managed wrapper may hold it through a GC
// handle, freed with the handler.
//
// Threading: the count changes only by atomic adds with a full barrier; all
// else is touched by one thread at a time (the main thread for requests).
class UploadHandler
{
public:
    UploadHandler(const UploadHandler&) = delete;
    UploadHandler& operator=(const UploadHandler&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_seq_cst); }

    virtual void ReservedHookA() {}
    virtual void ReservedHookB() {}
    virtual void Rewind() = 0;
    // Bytes copied into destination; kReadFailed when there is nothing to send.
    virtual uint64_t Read(void* destination, uint64_t elementSize, uint64_t count) = 0;
    virtual uint64_t GetRemaining() = 0;
    virtual const uint8_t* GetData() = 0;
    virtual uint64_t GetPosition() = 0;
    virtual float GetProgress() = 0;
    virtual void OnBytesSent(int64_t /*total*/) {}

    void SetGCHandle(ScriptingGCHandle handle) { m_GCHandle = handle; }
    ScriptingGCHandle GetGCHandle() const { return m_GCHandle; }

    // The 32-bit all-ones value widened to 64 bits.
    static constexpr uint64_t kReadFailed = 0xFFFFFFFFu;

protected:
    UploadHandler() = default;
    virtual ~UploadHandler();

private:
    std::atomic<int32_t> m_RefCount{1};
    ScriptingGCHandle m_GCHandle = 0;
    std::string m_Text;
};

// A fixed body: an owned copy of the bytes, handed out in order.
class UploadHandlerRaw : public UploadHandler
{
public:
    // Copies the bytes; with no data or a length of 0 the body is empty.
    UploadHandlerRaw(const uint8_t* data, uint64_t length);

    void Rewind() override { m_Position = 0; }
    uint64_t Read(void* destination, uint64_t elementSize, uint64_t count) override;
    uint64_t GetRemaining() override { return m_Position < m_Length ? m_Length - m_Position : 0; }
    const uint8_t* GetData() override { return m_Data; }
    uint64_t GetPosition() override { return m_Position; }
    // 1 for an empty body.
    float GetProgress() override;
    uint64_t GetLength() const { return m_Length; }

protected:
    ~UploadHandlerRaw() override;

private:
    uint8_t* m_Data;
    uint64_t m_Length;
    uint64_t m_Position;
};
