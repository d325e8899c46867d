#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ios
{
typedef std::vector<std::pair<std::string, std::string>> HeaderFields;

// What a connection is asked to fetch.
struct NSMutableURLRequest
{
    std::string url;
    std::string method = "GET";
    HeaderFields headers; // sent in this order
    std::vector<uint8_t> body;
};

// The final response of a connection (redirects and interim responses are not
// reported). Field names are unique ignoring case; repeated fields are joined
// with ", " as the platform does.
struct URLResponse
{
    bool isHTTP = true;
    int32_t statusCode = 0;
    int64_t expectedContentLength = -1; // -1 when the response announces none
    HeaderFields headers;

    // The platform's short text for a status, in lower case ("not found").
    static const char* LocalizedStringForStatusCode(int32_t statusCode);
};

// URL-loading error codes, as the platform numbers them.
enum URLErrorCode : int32_t
{
    kURLErrorUnknown = -1,
    kURLErrorCancelled = -999,
    kURLErrorBadURL = -1000,
    kURLErrorTimedOut = -1001,
    kURLErrorUnsupportedURL = -1002,
    kURLErrorCannotFindHost = -1003,
    kURLErrorCannotConnectToHost = -1004,
    kURLErrorNetworkConnectionLost = -1005,
    kURLErrorHTTPTooManyRedirects = -1007,
    kURLErrorUserAuthenticationRequired = -1013,
    kURLErrorSecureConnectionFailed = -1200,
    kURLErrorServerCertificateUntrusted = -1202,
};

struct URLError
{
    int32_t code = kURLErrorUnknown;
    std::string localizedDescription;
};

class NSURLConnection;

// Receives what a connection reports, always on the main thread. After
// DidFailWithError or DidFinishLoading, or once the connection was cancelled,
// nothing more is reported.
class NSURLConnectionDataDelegate
{
public:
    virtual ~NSURLConnectionDataDelegate() {}
    virtual void DidReceiveResponse(NSURLConnection& connection, const URLResponse& response) = 0;
    virtual void DidReceiveData(NSURLConnection& connection, const uint8_t* bytes, size_t length) = 0;
    virtual void DidFailWithError(NSURLConnection& connection, const URLError& error) = 0;
    virtual void DidFinishLoading(NSURLConnection& connection) = 0;
    virtual void DidSendBodyData(NSURLConnection& connection, int64_t totalBytesWritten,
                                 int64_t totalBytesExpectedToWrite)
    {
        (void)connection;
        (void)totalBytesWritten;
        (void)totalBytesExpectedToWrite;
    }
};

// Credentials given with a request, kept for that request only.
struct URLCredential
{
    std::string user;
    std::string password;
};

// One HTTP transfer on the main run loop, over libcurl.
//
// Only "http" and "https" addresses are loaded, and redirects are followed only
// to them; anything else fails with kURLErrorUnsupportedURL. Certificates and
// host names are verified. Credentials are offered only over https (a
// server's challenge is answered with them once); over http they are never
// sent.
//
// Threading: Start and Cancel may be called on any thread; the transfer is
// added, advanced and removed on the main thread (ios::RunMainLoopOnce), where
// every delegate call happens. The connection keeps its delegate alive until
// it has finished, failed or been cancelled.
class NSURLConnection : public std::enable_shared_from_this<NSURLConnection>
{
public:
    static std::shared_ptr<NSURLConnection> Start(NSMutableURLRequest request,
                                                  std::shared_ptr<NSURLConnectionDataDelegate> delegate,
                                                  URLCredential credential = URLCredential());
    ~NSURLConnection();
    NSURLConnection(const NSURLConnection&) = delete;
    NSURLConnection& operator=(const NSURLConnection&) = delete;

    // No delegate call follows a Cancel made on the main thread; from another
    // thread, none follows the next main-loop turn.
    void Cancel();
    bool IsCancelled() const { return m_Cancelled.load(std::memory_order_acquire); }

    const NSMutableURLRequest& GetRequest() const { return m_Request; }

    struct Transfer;

private:
    NSURLConnection(NSMutableURLRequest request, std::shared_ptr<NSURLConnectionDataDelegate> delegate,
                    URLCredential credential);
    void BeginOnMain();

    NSMutableURLRequest m_Request;
    URLCredential m_Credential;
    std::shared_ptr<NSURLConnectionDataDelegate> m_Delegate;
    std::unique_ptr<Transfer> m_Transfer;
    std::atomic<bool> m_Cancelled{false};
    friend struct URLLoading;
};

// The scheme of an address in lower case ("" when it has none).
std::string URLScheme(const std::string& url);
// Splits "scheme://user:password@host/..." into the address without user
// information and the credentials; other components are kept as written.
std::string ExtractCredentialsFromURL(const std::string& url, URLCredential& credential);
} // namespace ios
