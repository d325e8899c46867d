#include "Runtime/iOS/WebRequest/iPhoneWWW.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Platform/iOS/Foundation/MainQueue.h"
#include "Runtime/Files/WWW/WWWBundleStream.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Runtime/Foundation/Platform/PlatformInfo.h"
#include "Runtime/iOS/Device/DeviceServices.h"
#include "Runtime/iOS/WebRequest/WWWConnection.h"

namespace
{
inline unsigned char FoldCase(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

inline bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}
} // namespace

bool HeaderNameLess::operator()(const std::string& a, const std::string& b) const
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
    {
        const unsigned char x = FoldCase(static_cast<unsigned char>(a[i]));
        const unsigned char y = FoldCase(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

void ParseHeaderText(HeaderMapNoCase& map, const char* text)
{
    if (text == nullptr)
        return;
    const size_t length = strlen(text);
    size_t position = 0;
    while (position < length)
    {
        while (position < length && IsLineBreak(text[position]))
            ++position;
        size_t colon = position;
        while (colon < length && text[colon] != ':' && !IsLineBreak(text[colon]))
            ++colon;
        if (colon >= length)
            return;
        if (IsLineBreak(text[colon]))
        {
            position = colon;
            continue;
        }
        size_t lineEnd = colon + 1;
        while (lineEnd < length && !IsLineBreak(text[lineEnd]))
            ++lineEnd;
        size_t valueStart = colon + 1;
        while (valueStart < lineEnd && isspace(static_cast<unsigned char>(text[valueStart])))
            ++valueStart;
        const std::string name(text + position, colon - position);
        HeaderMapNoCase::iterator found = map.find(name);
        if (found != map.end())
            found->second.assign(text + valueStart, lineEnd - valueStart);
        else
            map.emplace(name, std::string(text + valueStart, lineEnd - valueStart));
        position = lineEnd;
    }
}

namespace
{
bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

std::string EscapeLineBreaks(const std::string& text)
{
    std::string escaped;
    for (char c : text)
        escaped += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
    return escaped;
}
} // namespace

std::string FormatHeaderText(const HeaderMapNoCase& map)
{
    std::string text;
    for (const std::pair<const std::string, std::string>& entry : map)
        text += entry.first + ": " + entry.second + "\r\n";
    return text;
}

std::shared_ptr<ios::NSMutableDictionary> HeadersToDictionary(const HeaderMapNoCase* map)
{
    if (map == nullptr)
        return nullptr;
    std::shared_ptr<ios::NSMutableDictionary> dictionary = NewMutableDictionaryWithCapacity(map->size());
    for (const std::pair<const std::string, std::string>& entry : *map)
    {
        if (HasLineBreak(entry.first) || HasLineBreak(entry.second))
        {
            const std::string message = "Request header '" + EscapeLineBreaks(entry.first) +
                                        "' holds a line break in its name or value and is not sent";
            ErrorString(message.c_str());
            continue;
        }
        SetDictionaryString(*dictionary, entry.first.c_str(), entry.second.c_str());
    }
    return dictionary;
}

// ---------------------------------------------------------------------------

iPhoneWWWUploadHandler::iPhoneWWWUploadHandler(iPhoneWWW& owner, const uint8_t* data, uint64_t length)
    : UploadHandlerRaw(data, length), m_Owner(owner)
{
}

void iPhoneWWWUploadHandler::OnBytesSent(int64_t total)
{
    if (GetLength() != 0)
        m_Owner.m_UploadProgress =
            static_cast<float>(static_cast<uint64_t>(total)) / static_cast<float>(GetLength());
}

iPhoneWWWDownloadBuffer::iPhoneWWWDownloadBuffer(iPhoneWWW& owner) : m_Owner(owner), m_AnnouncedLength(0) {}

uint32_t iPhoneWWWDownloadBuffer::OnReceiveData(const uint8_t* bytes, uint32_t length)
{
    m_Owner.m_ReceivedData = true;
    // Doubling, held at the announced length while the body stays within it.
    const uint64_t needed = uint64_t(m_Buffer.size()) + length;
    if (needed > m_Buffer.capacity())
    {
        uint64_t grown = std::max<uint64_t>(needed, uint64_t(m_Buffer.capacity()) * 2);
        if (m_AnnouncedLength >= needed)
            grown = std::min(grown, m_AnnouncedLength);
        Reserve(grown);
    }
    DownloadHandlerBuffer::OnReceiveData(bytes, length);
    m_Owner.OnChunkReceived();
    return length;
}

void iPhoneWWWDownloadBuffer::OnContentLength(uint64_t length)
{
    if (length == 0)
        length = GetStreamedBundleProcessedBytes(&m_Owner);
    m_AnnouncedLength = length;
    // A kept region that holds the whole announced body takes the part
    // reserved now, so that the growth to it stays in place.
    LowLevelAllocator::GrowthRoom room(static_cast<size_t>(std::min<uint64_t>(length, SIZE_MAX / 2)));
    Reserve(std::min(length, kUpFrontReservation));
}

void iPhoneWWWDownloadBuffer::OnComplete()
{
    m_Owner.FeedAssetBundleStream(true);
    m_Complete = true;
}

float iPhoneWWWDownloadBuffer::GetProgress()
{
    if (m_Complete)
        return 1.0f;
    // Against the announced length when the reservation stopped short of it.
    const uint64_t expected =
        m_AnnouncedLength > m_Buffer.capacity() ? m_AnnouncedLength : m_Buffer.capacity();
    if (expected != 0)
        return static_cast<float>(m_Buffer.size()) / static_cast<float>(expected);
    return 0.5f;
}

// ---------------------------------------------------------------------------

WebRequestTransfer::~WebRequestTransfer()
{
    DestroyConnection();
}

void WebRequestTransfer::DestroyConnection()
{
    if (m_Connection != nullptr)
        DestroyWWWConnection(m_Connection);
    m_Connection = nullptr;
    m_Upload = nullptr;
    m_Download = nullptr;
}

int32_t WebRequestTransfer::Start(const char* url, int64_t completionMarker, int32_t methodIndex,
                                  const char* customMethod, const HeaderMapNoCase& headers,
                                  UploadHandler* upload, DownloadHandler* download, ResponseSink* sink)
{
    if (m_Aborted)
        return 17;
    // The whole body goes to the connection in one contiguous block.
    dynamic_array<uint8_t> body(kMemWebRequest);
    if (upload != nullptr)
    {
        upload->Rewind();
        body.resize_uninitialized(static_cast<size_t>(upload->GetRemaining()));
        if (!body.empty() && upload->Read(body.data(), 1, body.size()) == UploadHandler::kReadFailed)
            return 17;
    }
    static const char* const kMethods[] = {"GET", "POST", "PUT", "HEAD"};
    const char* method = methodIndex >= 0 && methodIndex < 4 ? kMethods[methodIndex]
                         : methodIndex == 4                  ? (customMethod != nullptr ? customMethod : "")
                                                             : "unknown";
    const std::shared_ptr<ios::NSMutableDictionary> fields = HeadersToDictionary(&headers);
    m_Upload = upload;
    m_Download = download;
    m_Sink = sink;
    m_CompleteOnFinish = completionMarker == -1 && download != nullptr;
    m_Connection = CreateWWWConnection(this, method, fields.get(), url);
    StartWWWConnection(m_Connection, body.empty() ? nullptr : body.data(), body.size());
    return 0;
}

void WebRequestTransfer::Abort()
{
    if (m_Connection == nullptr)
        return;
    AbortWWWConnection(m_Connection);
    m_Aborted = true;
}

void WebRequestTransfer::WaitUntilDone()
{
    if (m_Connection != nullptr)
        WaitForWWWConnection(m_Connection);
}

bool WebRequestTransfer::IsConnectionDone()
{
    return m_Connection != nullptr && IsWWWConnectionDone(m_Connection);
}

void WebRequestTransfer::OnResponse(const char* headerText, int32_t status, int64_t expectedLength)
{
    if (m_Sink != nullptr)
    {
        if (m_Sink->status != nullptr)
            m_Sink->status->SetStatusCode(status);
        if (headerText != nullptr && m_Sink->headers != nullptr)
            ParseHeaderText(*m_Sink->headers, headerText);
    }
    // Lengths of 4 GiB and more are kept whole: the buffer bounds what it reserves.
    if (expectedLength > 0 && m_Download != nullptr)
        m_Download->OnContentLength(static_cast<uint64_t>(expectedLength));
}

void WebRequestTransfer::OnData(const uint8_t* bytes, uint64_t length, uint64_t expectedLength)
{
    if (m_Aborted)
        return;
    if (m_Sink != nullptr && m_Sink->status != nullptr && m_Sink->status->IsRedirectStatus())
        return;
    if (m_Download != nullptr)
    {
        m_Download->OnContentLength(expectedLength);
        // The handler takes 32-bit lengths: a chunk of 4 GiB or more reaches
        // it whole, in pieces.
        do
        {
            const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(length, UINT32_MAX));
            m_Download->OnReceiveData(bytes, piece);
            bytes += piece;
            length -= piece;
        } while (length > 0);
    }
}

void WebRequestTransfer::OnError(int32_t code, const char* text)
{
    if (m_Sink != nullptr && m_Sink->status != nullptr)
        m_Sink->status->SetStatusCode(code);
    if (text != nullptr)
        m_Error = text;
    if (m_Connection != nullptr)
    {
        AbortWWWConnection(m_Connection);
        m_Aborted = true;
    }
}

void WebRequestTransfer::OnFinished()
{
    if (m_CompleteOnFinish)
    {
        m_CompleteOnFinish = false;
        if (m_Download != nullptr)
            m_Download->OnComplete();
    }
    m_Download = nullptr;
}

void WebRequestTransfer::OnBytesSent(int64_t total)
{
    if (m_Upload != nullptr)
        m_Upload->OnBytesSent(total);
}

void WWWConnectionReportResponse(void* udata, int32_t status, int64_t expectedLength, const char* headerText)
{
    static_cast<WebRequestTransfer*>(udata)->OnResponse(headerText, status, expectedLength);
}

void WWWConnectionReportError(void* udata, int32_t code, const char* text)
{
    static_cast<WebRequestTransfer*>(udata)->OnError(code, text);
}

void WWWConnectionReportData(void* udata, const uint8_t* bytes, uint64_t length, uint64_t expectedLength)
{
    static_cast<WebRequestTransfer*>(udata)->OnData(bytes, length, expectedLength);
}

void WWWConnectionReportFinished(void* udata)
{
    static_cast<WebRequestTransfer*>(udata)->OnFinished();
}

void WWWConnectionReportBytesSent(void* udata, int64_t totalBytesWritten, int64_t)
{
    static_cast<WebRequestTransfer*>(udata)->OnBytesSent(totalBytesWritten);
}

// ---------------------------------------------------------------------------

WWW* WWW::Create(const char* url, const uint8_t* postData, int32_t postLength, const WWWHeaders& headers,
                 bool cached, uint64_t versionHashLow, uint64_t versionHashHigh, uint32_t crc)
{
    const WWWHeaders requestHeaders = MakeRequestHeaders(url, headers);
    return new iPhoneWWW(url, postData, postLength, requestHeaders, cached, versionHashLow, versionHashHigh,
                         crc);
}

iPhoneWWW::iPhoneWWW(const char* url, const uint8_t* postData, int32_t postLength, const WWWHeaders& headers,
                     bool cached, uint64_t versionHashLow, uint64_t versionHashHigh, uint32_t crc)
    : WWW(cached, versionHashLow, versionHashHigh, crc), m_UploadHandler(nullptr),
      m_DownloadBuffer(nullptr), m_Sink{&m_Status, &m_ResponseHeaders}, m_Url(url != nullptr ? url : ""),
      m_StartTime(GetTimeSinceStartup()), m_ETA(0.0), m_UploadProgress(0.0), m_ReceivedData(false)
{
    if (postData != nullptr && postLength > 0)
        m_UploadHandler = ORVEX_NEW_ALIGNED(iPhoneWWWUploadHandler, kMemWebRequest,
                                            16)(*this, postData, static_cast<uint64_t>(postLength));
    m_DownloadBuffer = ORVEX_NEW_ALIGNED(iPhoneWWWDownloadBuffer, kMemWebRequest, 16)(*this);
    HeaderMapNoCase requestHeaders;
    for (const std::pair<const std::string, std::string>& entry : headers)
        requestHeaders.emplace(entry.first, entry.second);
    m_Transfer.Start(m_Url.c_str(), -1, m_UploadHandler != nullptr ? 1 : 0, "", requestHeaders,
                     m_UploadHandler, m_DownloadBuffer, &m_Sink);
}

iPhoneWWW::~iPhoneWWW()
{
    // On the main thread a running transfer would hold the frame loop until it
    // ends; with the last reference gone nobody reads its result.
    if (ios::IsMainThread() && !m_Transfer.IsConnectionDone())
        m_Transfer.Abort();
    iPhoneWWW::WaitUntilDone();
    // The transfer's connection must be gone before the handlers it borrows.
    m_Transfer.DestroyConnection();
    if (m_UploadHandler != nullptr)
        m_UploadHandler->Release();
    m_DownloadBuffer->Release();
}

float iPhoneWWW::GetUploadProgress()
{
    return m_ReceivedData ? 1.0f : static_cast<float>(m_UploadProgress);
}

const char* iPhoneWWW::GetError()
{
    if (!m_Transfer.GetError().empty())
        return m_Transfer.GetError().c_str();
    return WWW::GetError();
}

void iPhoneWWW::WaitUntilDone()
{
    m_Transfer.WaitUntilDone();
    // The stream gets its last piece only with a complete body.
    if (m_BundleStream != nullptr && m_DownloadBuffer->IsComplete())
        m_BundleStream->WaitUntilFed();
}

bool iPhoneWWW::IsDownloadingDone()
{
    return m_Transfer.IsAborted() || (m_Transfer.IsConnectionDone() && m_DownloadBuffer->IsComplete());
}

void iPhoneWWW::OnChunkReceived()
{
    const uint64_t received = m_DownloadBuffer->GetSize();
    const uint64_t expected = m_DownloadBuffer->GetContentLength();
    const double remaining = expected > received ? static_cast<double>(expected - received) : 0.0;
    const double elapsed = std::max(GetTimeSinceStartup() - m_StartTime, 0.1);
    const double rate = static_cast<double>(received) / elapsed;
    m_ETA = rate > 0.0 ? remaining / rate : 0.0;
    FeedAssetBundleStream(false);
}
