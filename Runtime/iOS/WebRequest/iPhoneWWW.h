#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Platform/iOS/Foundation/FoundationValues.h"
#include "Runtime/Files/WWW/WWW.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/iOS/WebRequest/DownloadHandler.h"
#include "Runtime/iOS/WebRequest/UploadHandler.h"

class OrvexWWWConnectionDelegate;
class iPhoneWWW;

// ASCII case-insensitive order: 'A' to 'Z' compare as lower case, other bytes
// by value, a proper prefix first.
struct HeaderNameLess
{
    bool operator()(const std::string& a, const std::string& b) const;
};
// Response header fields; names differing only in letter case are one entry.
typedef std::map<std::string, std::string, HeaderNameLess> HeaderMapNoCase;

// Adds "Name: value" lines of text to the map (a later line of the same name
// replaces the value); lines without a colon are skipped.
void ParseHeaderText(HeaderMapNoCase& map, const char* text);
// "Name: value\r\n" per entry, in map order.
std::string FormatHeaderText(const HeaderMapNoCase& map);
// The entries as a platform dictionary of strings, in map order; null for no
// map. An entry with a line break in its name or value is left out (it would
// end the header and start one of the caller's choosing) and logged.
std::shared_ptr<ios::NSMutableDictionary> HeadersToDictionary(const HeaderMapNoCase* map);

// The status of the last response or failure: an HTTP status, or the platform
// error code after a failure; 0 until either arrives.
class StatusHelper
{
public:
    virtual ~StatusHelper() {}
    virtual int64_t GetStatusCode() const { return m_Code; }
    virtual int32_t SetStatusCode(int64_t code)
    {
        m_Code = code;
        return 0;
    }
    virtual bool IsErrorStatus() const { return m_Code >= 400; }
    virtual bool IsFinalStatus() const { return !IsRedirectStatus() && m_Code != 100 && m_Code != 101; }
    virtual bool IsRedirectStatus() const
    {
        return m_Code >= 300 && m_Code <= 307 && m_Code != 304 && m_Code != 306;
    }

private:
    int64_t m_Code = 0;
};

// Where a transfer writes what the response tells: its status and its
// header fields (both owned by the request).
struct ResponseSink
{
    StatusHelper* status = nullptr;
    HeaderMapNoCase* headers = nullptr;
};

// The body of a request; reports bytes sent as the owner's upload progress.
class iPhoneWWWUploadHandler : public UploadHandlerRaw
{
public:
    iPhoneWWWUploadHandler(iPhoneWWW& owner, const uint8_t* data, uint64_t length);
    void OnBytesSent(int64_t total) override;

private:
    iPhoneWWW& m_Owner;
};

// The response body of a request. The server's header must not choose the
// allocation: at most kUpFrontReservation of an announced length is reserved
// before the body arrives, and the buffer then grows with the bytes received,
// doubling up to the announced length (past it when the body runs longer).
// A body of an announced length up to kUpFrontReservation arrives without
// reallocation.
class iPhoneWWWDownloadBuffer : public DownloadHandlerBuffer
{
public:
    static constexpr uint64_t kUpFrontReservation = 16u << 20;

    explicit iPhoneWWWDownloadBuffer(iPhoneWWW& owner);

    uint32_t OnReceiveData(const uint8_t* bytes, uint32_t length) override;
    // 0 is replaced by the size a streamed bundle's header announces.
    void OnContentLength(uint64_t length) override;
    void OnComplete() override;
    uint64_t GetContentLength() override { return m_AnnouncedLength; }
    // 1 once complete; received over reserved (or over the announced length,
    // when that is larger) while receiving; 0.5 before anything was reserved.
    float GetProgress() override;

private:
    iPhoneWWW& m_Owner;
    uint64_t m_AnnouncedLength;
};

// One HTTP connection of a request, reporting into the request's status,
// headers and download buffer.
class WebRequestTransfer
{
public:
    WebRequestTransfer() = default;
    ~WebRequestTransfer();
    WebRequestTransfer(const WebRequestTransfer&) = delete;
    WebRequestTransfer& operator=(const WebRequestTransfer&) = delete;

    // methodIndex: 0 "GET", 1 "POST", 2 "PUT", 3 "HEAD", 4 customMethod.
    // Returns 0, or 17 when refused (already aborted, or the upload handler
    // failed to read). The handlers and the sink are borrowed; without a
    // sink the status and header fields of the response are not kept.
    int32_t Start(const char* url, int64_t completionMarker, int32_t methodIndex, const char* customMethod,
                  const HeaderMapNoCase& headers, UploadHandler* upload, DownloadHandler* download,
                  ResponseSink* sink);
    void Abort();
    // Drops the connection; no callback reaches the handlers afterwards.
    void DestroyConnection();
    void WaitUntilDone();
    bool IsConnectionDone();
    bool IsAborted() const { return m_Aborted; }
    const std::string& GetError() const { return m_Error; }

    void OnResponse(const char* headerText, int32_t status, int64_t expectedLength);
    void OnData(const uint8_t* bytes, uint64_t length, uint64_t expectedLength);
    void OnError(int32_t code, const char* text);
    void OnFinished();
    void OnBytesSent(int64_t total);

private:
    UploadHandler* m_Upload = nullptr;
    DownloadHandler* m_Download = nullptr;
    ResponseSink* m_Sink = nullptr;
    std::string m_Error;
    OrvexWWWConnectionDelegate* m_Connection = nullptr;
    bool m_Aborted = false;
    bool m_CompleteOnFinish = false;
};

// The request of this platform: the whole body is posted (POST) or nothing
// is (GET); the response body collects in a download buffer, and an archive
// body streams into a bundle as it arrives.
//
// Threading: built on any thread; the transfer's callbacks run on the main
// thread and write the status, the headers, the buffer and the ETA, which
// the main thread reads without locks. Destruction waits for the transfer (on
// the main thread it cancels it first, since nobody can read the result).
class iPhoneWWW : public WWW
{
public:
    iPhoneWWW(const char* url, const uint8_t* postData, int32_t postLength, const WWWHeaders& headers,
              bool cached, uint64_t versionHashLow, uint64_t versionHashHigh, uint32_t crc);

    const uint8_t* GetData() override { return m_DownloadBuffer->GetData(); }
    const uint8_t* GetPartialData() override { return m_DownloadBuffer->GetData(); }
    size_t GetSize() override { return m_DownloadBuffer->GetSize(); }
    size_t GetPartialSize() override { return m_DownloadBuffer->GetSize(); }
    double GetETA() override { return m_DownloadBuffer->IsComplete() ? 0.0 : m_ETA; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override { m_Transfer.Abort(); }
    float GetProgress() override { return m_DownloadBuffer->GetProgress(); }
    float GetUploadProgress() override;
    // The transport's error; without one, a failed bundle stream's.
    const char* GetError() override;
    const char* GetUrl() override { return m_Url.c_str(); }
    std::string GetResponseHeaders() override { return FormatHeaderText(m_ResponseHeaders); }
    bool HasDownloadFinished() override { return m_DownloadBuffer->IsComplete(); }
    void WaitUntilDone() override;
    int32_t GetKind() override { return 1; }
    bool IsDownloadingDone() override;

    int64_t GetStatusCode() const { return m_Status.GetStatusCode(); }
    const HeaderMapNoCase& GetResponseHeaderMap() const { return m_ResponseHeaders; }
    size_t GetBufferCapacity() const { return m_DownloadBuffer->GetCapacity(); }
    uint64_t GetExpectedLength() const { return m_DownloadBuffer->GetContentLength(); }
    iPhoneWWWUploadHandler* GetUploadHandler() const { return m_UploadHandler; }
    iPhoneWWWDownloadBuffer* GetDownloadBuffer() const { return m_DownloadBuffer; }

private:
    friend class iPhoneWWWDownloadBuffer;
    friend class iPhoneWWWUploadHandler;
    ~iPhoneWWW() override;

    void OnChunkReceived();

    iPhoneWWWUploadHandler* m_UploadHandler;
    iPhoneWWWDownloadBuffer* m_DownloadBuffer;
    ResponseSink m_Sink;
    std::string m_Url;
    StatusHelper m_Status;
    HeaderMapNoCase m_ResponseHeaders;
    WebRequestTransfer m_Transfer;
    double m_StartTime;
    double m_ETA;
    double m_UploadProgress;
    bool m_ReceivedData;
};
