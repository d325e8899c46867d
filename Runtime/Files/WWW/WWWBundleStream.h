#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class AssetBundleLoadFromStreamAsyncOperation;

// Decodes the asset bundle that a web request's body carries, while it
// downloads: every new piece of the body goes to a stream load operation,
// which converts it into a local archive (cached when the request asked for
// it) and opens it. Every stream sits in one process-wide list until a frame
// after its last piece (PollAll), so a bundle download is done one frame after
// its last byte at the earliest.
//
// Threading: the list, the links and the reference count are guarded by the
// list's recursive mutex. Feed runs on the thread that delivers the body;
// PollAll on the main thread. The finished flag is written once, by Feed, and
// read without a lock by WaitUntilFed.
class WWWBundleStream
{
public:
    // url names the operation (and, when cached, the cache entry with the
    // version hash); crc is the content's expected CRC-32 (0: none).
    WWWBundleStream(const char* url, uint64_t versionHashLow, uint64_t versionHashHigh, uint32_t crc,
                    bool cached);

    void Retain();
    // The last release unlinks the stream and frees it (label File).
    void Release();

    // Passes the bytes to the operation; with final set, finishes it.
    void Feed(const uint8_t* bytes, size_t length, bool final);
    void SetPriority(int32_t priority);

    // Failed, or fed whole and marked finished by a later PollAll.
    bool IsDone() const;
    bool IsFailed() const { return m_Failed.load(std::memory_order_acquire); }
    bool IsStreamFinished() const { return m_StreamFinished.load(std::memory_order_acquire); }
    bool IsCached() const { return m_Cached; }
    std::string GetError() const { return m_Error; }
    // The total size that the incoming archive's header announces; 0 before.
    uint64_t GetProcessedBytes() const;
    int64_t GetFedBytes() const { return m_FedBytes; }
    bool IsListed() const;
    AssetBundleLoadFromStreamAsyncOperation* GetOperation() const { return m_Operation; }

    // Marks a stream that has not failed and was fed whole as finished, and
    // takes it off the list.
    void Integrate();
    // Sleeps 1 ms at a time until the last piece was fed or the stream failed,
    // then Integrate. Only for a body that has ended or will end.
    void WaitUntilFed();

    // The per-frame step: Integrate for every listed stream.
    static void PollAll();
    static size_t GetListedCount();

private:
    ~WWWBundleStream();
    void Unlink();

    WWWBundleStream* m_Prev;
    WWWBundleStream* m_Next;
    int32_t m_RefCount;
    int64_t m_FedBytes;
    std::atomic<bool> m_Integrated;
    std::atomic<bool> m_StreamFinished;
    std::atomic<bool> m_Failed;
    bool m_Cached;
    std::string m_Error;
    AssetBundleLoadFromStreamAsyncOperation* m_Operation;
};

// The player loop's once-per-frame step over the live stream list
// (WWWBundleStream::PollAll).
void UpdateWWWBundleStreams();
