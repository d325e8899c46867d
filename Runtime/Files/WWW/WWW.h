#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

class Object;
class WWWBundleStream;

// Request header fields by name; names compare byte by byte, so they are
// case-sensitive and unique. The transport receives them in this order.
typedef std::map<std::string, std::string> WWWHeaders;

// The version header that requests to http and https addresses carry.
extern const char* const kWWWVersionHeaderName;  // "X-Orvex-Version"
extern const char* const kWWWVersionHeaderValue; // "5.3.0p0"

// The native object behind a web request. Abstract: the platform layer
// supplies the concrete request (its transport, buffers and response) and
// defines WWW::Create. The base keeps what no platform changes: the
// reference count, the error text, the cache parameters and priority handed
// to a bundle stream, the hand-over of an archive body to that stream, and
// the completion callback that resumes a coroutine waiting on the request.
//
// Threading: Retain and Release from any thread (atomic, full barriers).
// FeedAssetBundleStream runs on the thread that delivers the body (the main
// thread here); the stream-tested flag, the fed count and the stream field are
// touched only there and by the destructor. Everything else is main thread.
class WWW
{
public:
    typedef void CompletionCallback(Object* object, void* userData);
    typedef void CompletionCleanup(void* userData);

    // A new request with one reference, owned by the caller. postLength is -1
    // without post data. Defined by the platform layer.
    static WWW* Create(const char* url, const uint8_t* postData, int32_t postLength,
                       const WWWHeaders& headers, bool cached, uint64_t versionHashLow,
                       uint64_t versionHashHigh, uint32_t crc);
    // The headers that Create hands to the platform request: a copy of the
    // caller's, with the version header set when the address begins with the
    // lower-case letters "http".
    static WWWHeaders MakeRequestHeaders(const char* url, const WWWHeaders& headers);

    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    void Retain();
    // The release that brings the count to 0 destroys the request.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_seq_cst); }

    virtual const uint8_t* GetData() = 0;
    virtual const uint8_t* GetPartialData() = 0;
    virtual size_t GetSize() = 0;
    virtual size_t GetPartialSize() = 0;
    virtual double GetETA() = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    // With a bundle stream its done state (failed, or fed whole and marked
    // finished by a later frame), else IsDownloadingDone.
    virtual bool IsDone();
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    // The error text; with a failed bundle stream, its text followed by
    // " URL: " and the address. Null when there is none.
    virtual const char* GetError();
    virtual void SetError(const char* error);
    virtual const char* GetUrl() = 0;
    virtual std::string GetResponseHeaders();
    virtual bool HasDownloadFinished() = 0;
    virtual void WaitUntilDone() = 0;
    virtual int32_t HasCrossDomainPolicy() { return 1; }
    virtual int32_t GetKind() = 0;
    virtual WWWBundleStream* GetAssetBundleStream() { return m_BundleStream; }
    virtual bool IsCached();
    virtual int32_t GetPriority() { return m_Priority; }
    virtual void SetPriority(int32_t priority);
    virtual void* GetAudioClip() { return m_AudioClip; }
    virtual void SetAudioClip(void* clip) { m_AudioClip = clip; }
    virtual bool IsDownloadingDone() = 0;

    // Called by the platform request each time body bytes arrived (complete
    // false) and once when the body has ended (complete true). The first call
    // tests the bytes received so far for an archive signature; an archive
    // body is handed to a bundle stream, piece by piece, from then on.
    void FeedAssetBundleStream(bool complete);

    // Runs callback(object, userData) on the main thread in the first frame
    // after the request is done (never in the current one), then
    // cleanup(userData). Dropped, with its clean-up, when the object is
    // destroyed first. The pending call holds a reference on the request.
    // Defined with the delayed-call queue, in the library that links the
    // object model.
    static void ScheduleCompletionCallback(WWW* request, CompletionCallback* callback, Object* object,
                                           void* userData, CompletionCleanup* cleanup);

    bool GetCachedFlag() const { return m_Cached; }
    uint64_t GetVersionHashLow() const { return m_VersionHashLow; }
    uint64_t GetVersionHashHigh() const { return m_VersionHashHigh; }
    uint32_t GetCRC() const { return m_CRC; }

protected:
    WWW(bool cached, uint64_t versionHashLow, uint64_t versionHashHigh, uint32_t crc);
    // Releases the bundle stream. A platform destructor first waits for its
    // transfer, so the stream is never fed after this.
    virtual ~WWW();

    WWWBundleStream* m_BundleStream;
    bool m_StreamTested;
    int64_t m_BytesFed;
    void* m_AudioClip;
    std::string m_Error;
    bool m_Cached;
    uint64_t m_VersionHashLow;
    uint64_t m_VersionHashHigh;
    uint32_t m_CRC;
    int32_t m_Priority;
    std::string m_ResponseHeaders;
    std::atomic<int32_t> m_RefCount;
};

// The total archive size announced by the header of the bundle that streams
// from the request, once its converter has read that header; 0 before and
// without a bundle stream.
uint64_t GetStreamedBundleProcessedBytes(WWW* request);
