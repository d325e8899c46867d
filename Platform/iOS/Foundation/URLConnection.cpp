/*
 * Loads http and https URLs with libcurl's multi interface, driven by the main run loop. Start
 * queues BeginOnMain, which configures an easy handle and adds it to the one shared URLLoading;
 * each loop turn calls Perform, where curl calls back with headers, data and upload progress, and
 * finished transfers go to Complete. The delegate gets the response once, before any data, then
 * either an end or an error, unless the connection is cancelled. Transfer state belongs to the
 * main thread; Cancel from another thread only sets the atomic flag and queues the rest.
 */
#include "Platform/iOS/Foundation/URLConnection.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "Platform/iOS/Foundation/MainQueue.h"

namespace ios
{
namespace
{
bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    const size_t length = strlen(b);
    if (a.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string Trimmed(const char* begin, const char* end)
{
    while (begin < end && isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    while (end > begin && isspace(static_cast<unsigned char>(end[-1])))
        --end;
    return std::string(begin, end);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A malformed escape is copied as it stands: "%4" and "100%" come back unchanged. The text is
// decoded once, so "%2541" becomes "%41", not "A".
std::string PercentDecoded(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0)
        {
            result.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        }
        else
            result.push_back(text[i]);
    }
    return result;
}

URLError ErrorForCurlCode(CURLcode code)
{
    URLError error;
    switch (code)
    {
    case CURLE_UNSUPPORTED_PROTOCOL:
        error.code = kURLErrorUnsupportedURL;
        error.localizedDescription = "unsupported URL";
        break;
    case CURLE_URL_MALFORMAT:
        error.code = kURLErrorBadURL;
        error.localizedDescription = "bad URL";
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
        error.code = kURLErrorCannotFindHost;
        error.localizedDescription = "A server with the specified hostname could not be found.";
        break;
    case CURLE_COULDNT_CONNECT:
        error.code = kURLErrorCannotConnectToHost;
        error.localizedDescription = "Could not connect to the server.";
        break;
    case CURLE_OPERATION_TIMEDOUT:
        error.code = kURLErrorTimedOut;
        error.localizedDescription = "The request timed out.";
        break;
    case CURLE_TOO_MANY_REDIRECTS:
        error.code = kURLErrorHTTPTooManyRedirects;
        error.localizedDescription = "too many HTTP redirects";
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        error.code = kURLErrorServerCertificateUntrusted;
        error.localizedDescription = "The certificate for this server is invalid.";
        break;
    case CURLE_SSL_CONNECT_ERROR:
        error.code = kURLErrorSecureConnectionFailed;
        error.localizedDescription =
            "An SSL error has occurred and a secure connection to the server cannot be made.";
        break;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        error.code = kURLErrorNetworkConnectionLost;
        error.localizedDescription = "The network connection was lost.";
        break;
    case CURLE_LOGIN_DENIED:
        error.code = kURLErrorUserAuthenticationRequired;
        error.localizedDescription = "The operation couldn't be completed. (authentication required)";
        break;
    default:
        error.code = kURLErrorUnknown;
        error.localizedDescription = curl_easy_strerror(code);
        break;
    }
    return error;
}

// Whether a redirect to location, from a request whose URL has the scheme
// currentScheme, would carry user information over plain http: an absolute
// http URL, or a scheme-relative one ("//user:pw@host/...") from an http
// page, whose authority holds an "@".
bool RedirectCarriesCredentialsOverHttp(const std::string& location, const std::string& currentScheme)
{
    size_t authority = std::string::npos;
    if (location.compare(0, 2, "//") == 0)
    {
        if (currentScheme != "http")
            return false;
        authority = 2;
    }
    else
    {
        const size_t colon = location.find(':');
        if (colon == std::string::npos || location.compare(colon, 3, "://") != 0)
            return false;
        std::string scheme = location.substr(0, colon);
        for (char& c : scheme)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        if (scheme != "http")
            return false;
        authority = colon + 3;
    }
    const size_t end = location.find_first_of("/?#", authority);
    const std::string host =
        location.substr(authority, end == std::string::npos ? std::string::npos : end - authority);
    return host.find('@') != std::string::npos;
}

bool IsFollowedRedirect(int32_t status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}
} // namespace

// The per-transfer state that lives on the main thread.
struct NSURLConnection::Transfer
{
    // Owned. Non-null from BeginOnMain until Remove frees it, which is how Cancel, Busy and Remove
    // tell a live transfer.
    CURL* easy = nullptr;
    // curl uses this list without copying it, so it is freed only after the easy handle.
    curl_slist* headerList = nullptr;
    URLResponse pending;
    bool haveResponse = false; // a final response is collected in pending
    // EndOfHeaders, OnData and Complete each try to report the response; this lets only the first
    // succeed.
    bool responseReported = false;
    bool authRetried = false;
    bool hasCredential = false;
    bool followingRedirect = false;
    int64_t lastBytesSent = 0;
    // The field a folded continuation line belongs to (an index into the
    // pending headers), -1 before the first field of a response.
    int lastField = -1;
    // Set when the transfer is ended for a reason of ours; reported instead
    // of the transport's own error.
    bool refused = false;
    URLError refusal;
    // When the transfer began, on the system's clock (whatever clock the
    // run loop follows).
    std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
};

struct URLLoading
{
    CURLM* multi = nullptr;
    // These references keep a connection alive while curl holds its raw address, even when the
    // caller has dropped its own.
    std::vector<std::shared_ptr<NSURLConnection>> active;
    std::vector<std::shared_ptr<NSURLConnection>> toRemove;
    // True while curl_multi_perform runs. curl does not allow a handle to be removed from inside
    // its callbacks, so Remove then only notes the connection in toRemove.
    bool performing = false;
    // Set before the delegate is called; Perform clears it first and returns it as its answer to
    // whether work was done.
    bool reported = false;

    static URLLoading& Get()
    {
        static URLLoading* loading = new URLLoading();
        return *loading;
    }

    static bool Perform();
    static void Wait(double timeoutSeconds);
    static void Wake();
    static bool Busy();
    static const RunLoopSource kSource;

    void EnsureStarted()
    {
        if (multi != nullptr)
            return;
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
        // Registered after multi is set: another thread finds the source under the queue's mutex,
        // and by then Wake sees the handle.
        AddMainRunLoopSource(&kSource);
    }

    void Remove(const std::shared_ptr<NSURLConnection>& connection)
    {
        if (performing)
        {
            toRemove.push_back(connection);
            return;
        }
        NSURLConnection::Transfer* transfer = connection->m_Transfer.get();
        if (transfer != nullptr && transfer->easy != nullptr)
        {
            // The order matters: the easy handle leaves the multi handle before its cleanup, and
            // the header list goes last because the easy handle refers to it. Nulling both marks
            // the transfer as over for the destructor and Cancel.
            curl_multi_remove_handle(multi, transfer->easy);
            curl_easy_cleanup(transfer->easy);
            curl_slist_free_all(transfer->headerList);
            transfer->easy = nullptr;
            transfer->headerList = nullptr;
        }
        connection->m_Delegate.reset();
        active.erase(std::remove(active.begin(), active.end(), connection), active.end());
    }

    static void ReportResponse(NSURLConnection& connection)
    {
        NSURLConnection::Transfer& transfer = *connection.m_Transfer;
        if (transfer.responseReported || !transfer.haveResponse || connection.IsCancelled())
            return;
        transfer.responseReported = true;
        Get().reported = true;
        connection.m_Delegate->DidReceiveResponse(connection, transfer.pending);
    }

    // curl calls this once per header line, of interim responses and redirects too. A return value
    // other than length makes it abort the transfer, which is how a cancel or a refused redirect
    // stops it.
    static size_t OnHeader(char* text, size_t size, size_t count, void* user)
    {
        NSURLConnection& connection = *static_cast<NSURLConnection*>(user);
        NSURLConnection::Transfer& transfer = *connection.m_Transfer;
        const size_t length = size * count;
        if (connection.IsCancelled())
            return 0;
        const char* end = text + length;
        while (end > text && (end[-1] == '\r' || end[-1] == '\n'))
            --end;
        if (end == text)
        {
            EndOfHeaders(connection);
            return connection.IsCancelled() || transfer.refused ? 0 : length;
        }
        if (length > 5 && strncmp(text, "HTTP/", 5) == 0)
        {
            // A new response begins: only the final one's fields are kept.
            const char* space = static_cast<const char*>(memchr(text, ' ', end - text));
            transfer.pending = URLResponse();
            // For "HTTP/1.1 404 Not Found" the first space precedes "404", and atoi stops at the
            // next one. A line without a space gives status 0.
            transfer.pending.statusCode = space != nullptr ? atoi(space + 1) : 0;
            transfer.haveResponse = false;
            transfer.lastField = -1;
            transfer.followingRedirect = false;
            return length;
        }
        if (text[0] == ' ' || text[0] == '\t')
        {
            // An obsolete fold: the line continues the field before it.
            if (transfer.lastField >= 0)
            {
                // A value "a" followed by the line "  b" becomes "a b"; a blank continuation adds
                // nothing.
                const std::string continuation = Trimmed(text, end);
                std::string& value = transfer.pending.headers[static_cast<size_t>(transfer.lastField)].second;
                if (!continuation.empty())
                    value += value.empty() ? continuation : " " + continuation;
            }
            return length;
        }
        const char* colon = static_cast<const char*>(memchr(text, ':', end - text));
        if (colon == nullptr)
            return length;
        std::string name = Trimmed(text, colon);
        std::string value = Trimmed(colon + 1, end);
        // Repeated fields are joined under the first one's spelling and place: "Vary: a" and
        // "vary: b" give "Vary" with "a, b". lastField moves to that entry so that a fold extends
        // the joined value.
        for (size_t i = 0; i < transfer.pending.headers.size(); ++i)
        {
            std::pair<std::string, std::string>& field = transfer.pending.headers[i];
            if (EqualsIgnoringCase(field.first, name.c_str()))
            {
                field.second += ", ";
                field.second += value;
                transfer.lastField = static_cast<int>(i);
                return length;
            }
        }
        transfer.pending.headers.emplace_back(std::move(name), std::move(value));
        transfer.lastField = static_cast<int>(transfer.pending.headers.size()) - 1;
        return length;
    }

    // Decides what a complete header block means: interim (1xx), refused redirect, followed
    // redirect, first authentication challenge, or the response to report. Only the last reaches
    // the delegate from here.
    static void EndOfHeaders(NSURLConnection& connection)
    {
        NSURLConnection::Transfer& transfer = *connection.m_Transfer;
        URLResponse& response = transfer.pending;
        if (response.statusCode >= 100 && response.statusCode < 200)
            return;
        bool hasLocation = false;
        std::string location;
        response.expectedContentLength = -1;
        for (const std::pair<std::string, std::string>& field : response.headers)
        {
            if (EqualsIgnoringCase(field.first, "Location"))
            {
                hasLocation = true;
                location = field.second;
            }
            else if (EqualsIgnoringCase(field.first, "Content-Length"))
                response.expectedContentLength = strtoll(field.second.c_str(), nullptr, 10);
        }
        // Set even for a redirect or challenge that is held back: if curl does not go on to
        // another response, a later ReportResponse can still deliver this one.
        transfer.haveResponse = true;
        if (IsFollowedRedirect(response.statusCode) && hasLocation)
        {
            // The transport would send the target's user information as a
            // basic authorization header: never over plain http.
            const char* current = nullptr;
            curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &current);
            if (RedirectCarriesCredentialsOverHttp(location, URLScheme(current != nullptr ? current : "")))
            {
                // OnHeader returns 0 on this flag; curl then ends with a write error, and Complete
                // reports the refusal stored here in its place.
                transfer.refused = true;
                transfer.refusal.code = kURLErrorUserAuthenticationRequired;
                transfer.refusal.localizedDescription =
                    "redirect refused: its location carries credentials over plain http";
                return;
            }
            // libcurl follows it; the platform reports only where it ends.
            transfer.followingRedirect = true;
            return;
        }
        // Once authRetried is set, a further 401 is reported like other final responses.
        if (response.statusCode == 401 && transfer.hasCredential && !transfer.authRetried)
        {
            // libcurl answers the challenge with the credentials once.
            transfer.authRetried = true;
            return;
        }
        ReportResponse(connection);
    }

    static size_t OnData(char* bytes, size_t size, size_t count, void* user)
    {
        NSURLConnection& connection = *static_cast<NSURLConnection*>(user);
        NSURLConnection::Transfer& transfer = *connection.m_Transfer;
        const size_t length = size * count;
        if (connection.IsCancelled())
            return 0;
        // The body of a redirect is swallowed; the flag falls when the next status line arrives.
        if (transfer.followingRedirect)
            return length;
        // Usually reported by EndOfHeaders already; this catches a 401 whose challenge curl did
        // not answer, so that its body still comes after a response.
        ReportResponse(connection);
        if (connection.IsCancelled())
            return 0;
        Get().reported = true;
        connection.m_Delegate->DidReceiveData(connection, reinterpret_cast<const uint8_t*>(bytes), length);
        return connection.IsCancelled() ? 0 : length;
    }

    // Called by curl often, also while nothing moves. A nonzero return aborts the transfer, so a
    // cancel takes effect even when no header or data arrives.
    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploadNow)
    {
        NSURLConnection& connection = *static_cast<NSURLConnection*>(user);
        NSURLConnection::Transfer& transfer = *connection.m_Transfer;
        if (connection.IsCancelled())
            return 1;
        if (uploadNow != transfer.lastBytesSent && uploadNow > 0)
        {
            transfer.lastBytesSent = uploadNow;
            Get().reported = true;
            connection.m_Delegate->DidSendBodyData(connection, uploadNow, uploadTotal);
        }
        return connection.IsCancelled() ? 1 : 0;
    }

    void Complete(CURL* easy, CURLcode result)
    {
        // The raw pointer is only compared with the active connections; the match gives a strong
        // reference that outlasts Remove, which erases the one in active.
        NSURLConnection* raw = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&raw));
        std::shared_ptr<NSURLConnection> connection;
        for (const std::shared_ptr<NSURLConnection>& candidate : active)
        {
            if (candidate.get() == raw)
                connection = candidate;
        }
        if (!connection)
            return;
        // Taken before Remove, which resets m_Delegate. The local reference also keeps the
        // delegate alive if it cancels the connection during one of the calls below.
        std::shared_ptr<NSURLConnectionDataDelegate> delegate = connection->m_Delegate;
        const bool cancelled = connection->IsCancelled();
        const bool refused = connection->m_Transfer != nullptr && connection->m_Transfer->refused;
        const URLError refusal = refused ? connection->m_Transfer->refusal : URLError();
        Remove(connection);
        if (cancelled || !delegate)
            return;
        reported = true;
        // Tested before result, which for a refused redirect is only the write error provoked by
        // OnHeader.
        if (refused)
            delegate->DidFailWithError(*connection, refusal);
        else if (result == CURLE_OK)
        {
            // Lent back for one call, as ReportResponse goes through m_Delegate. It matters for a
            // response held back until now, such as an unanswered 401 with an empty body;
            // otherwise responseReported makes the call do nothing.
            connection->m_Delegate = delegate;
            ReportResponse(*connection);
            connection->m_Delegate.reset();
            if (!connection->IsCancelled())
                delegate->DidFinishLoading(*connection);
        }
        else
            delegate->DidFailWithError(*connection, ErrorForCurlCode(result));
    }
};

const RunLoopSource URLLoading::kSource = {&URLLoading::Perform, &URLLoading::Wait, &URLLoading::Wake,
                                           &URLLoading::Busy};

// A transfer is waited for until it reports its end, or for this long of
// system time after it began: a server that does not answer holds the run
// loop up once, not at every turn.
constexpr std::chrono::seconds kLongestWaitedTransfer{3};

// Age is measured on the steady clock: a transfer begun at 10.0 s counts at 12.9 s and no longer
// at 13.0 s. It keeps running after that but stops holding up WaitUntil on the virtual clock.
bool URLLoading::Busy()
{
    const auto now = std::chrono::steady_clock::now();
    for (const std::shared_ptr<NSURLConnection>& connection : Get().active)
    {
        const NSURLConnection::Transfer* transfer = connection->m_Transfer.get();
        if (transfer != nullptr && transfer->easy != nullptr &&
            now - transfer->began < kLongestWaitedTransfer)
            return true;
    }
    return false;
}

bool URLLoading::Perform()
{
    URLLoading& loading = Get();
    if (loading.multi == nullptr)
        return false;
    loading.reported = false;
    int running = 0;
    loading.performing = true;
    curl_multi_perform(loading.multi, &running);
    loading.performing = false;
    std::vector<std::shared_ptr<NSURLConnection>> removals;
    removals.swap(loading.toRemove);
    // Done before the messages are read: a connection cancelled in a callback is then gone from
    // active, and Complete does not report it.
    for (const std::shared_ptr<NSURLConnection>& connection : removals)
        loading.Remove(connection);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(loading.multi, &left))
    {
        // Handle and result are passed by value, since the message does not outlive the removal of
        // its handle in Complete.
        if (message->msg == CURLMSG_DONE)
            loading.Complete(message->easy_handle, message->data.result);
    }
    return loading.reported;
}

void URLLoading::Wait(double timeoutSeconds)
{
    URLLoading& loading = Get();
    if (loading.multi == nullptr)
        return;
    int milliseconds = static_cast<int>(timeoutSeconds * 1000.0);
    // curl_multi_poll, unlike curl_multi_wait, waits out the timeout even with no transfer open,
    // so an idle loop does not spin.
    curl_multi_poll(loading.multi, nullptr, 0, std::max(milliseconds, 0), nullptr);
}

void URLLoading::Wake()
{
    URLLoading& loading = Get();
    // curl lets other threads call this on a multi handle in use; with no poll blocked, the next
    // one returns early.
    if (loading.multi != nullptr)
        curl_multi_wakeup(loading.multi);
}

// Codes with a text of their own come first, then the hundred they fall in: 418 gives "client
// error". Whatever remains outside 100 to 499, 0 included, ends as "server error".
const char* URLResponse::LocalizedStringForStatusCode(int32_t statusCode)
{
    switch (statusCode)
    {
    case 100:
        return "continue";
    case 101:
        return "switching protocols";
    case 200:
        return "no error";
    case 201:
        return "created";
    case 202:
        return "accepted";
    case 203:
        return "non-authoritative information";
    case 204:
        return "no content";
    case 205:
        return "reset content";
    case 206:
        return "partial content";
    case 300:
        return "multiple choices";
    case 301:
        return "moved permanently";
    case 302:
        return "found";
    case 303:
        return "see other";
    case 304:
        return "not modified";
    case 305:
        return "needs proxy";
    case 307:
        return "temporarily redirected";
    case 308:
        return "permanently redirected";
    case 400:
        return "bad request";
    case 401:
        return "unauthorized";
    case 402:
        return "payment required";
    case 403:
        return "forbidden";
    case 404:
        return "not found";
    case 405:
        return "method not allowed";
    case 406:
        return "unacceptable";
    case 407:
        return "proxy authentication required";
    case 408:
        return "request timed out";
    case 409:
        return "conflict";
    case 410:
        return "no longer exists";
    case 411:
        return "length required";
    case 412:
        return "precondition failed";
    case 413:
        return "request too large";
    case 414:
        return "requested URL too long";
    case 415:
        return "unsupported media type";
    case 416:
        return "requested range not satisfiable";
    case 417:
        return "expectation failed";
    case 429:
        return "too many requests";
    case 500:
        return "internal server error";
    case 501:
        return "unimplemented";
    case 502:
        return "bad gateway";
    case 503:
        return "service unavailable";
    case 504:
        return "gateway timed out";
    case 505:
        return "unsupported version";
    default:
        break;
    }
    if (statusCode >= 100 && statusCode < 200)
        return "informational";
    if (statusCode >= 200 && statusCode < 300)
        return "success";
    if (statusCode >= 300 && statusCode < 400)
        return "redirected";
    if (statusCode >= 400 && statusCode < 500)
        return "client error";
    return "server error";
}

std::string URLScheme(const std::string& url)
{
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return std::string();
    std::string scheme;
    for (size_t i = 0; i < colon; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!isalnum(c) && c != '+' && c != '-' && c != '.')
            return std::string();
        scheme.push_back(static_cast<char>(tolower(c)));
    }
    return scheme;
}

std::string ExtractCredentialsFromURL(const std::string& url, URLCredential& credential)
{
    credential = URLCredential();
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos)
        return url;
    const size_t authorityStart = schemeEnd + 3;
    size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string::npos)
        authorityEnd = url.size();
    // The last "@" of the authority splits it, so "a@b@h" has the user "a@b"; starting at
    // authorityEnd - 1 leaves out an "@" in the path or query.
    const size_t at = url.rfind('@', authorityEnd - 1);
    if (at == std::string::npos || at < authorityStart || authorityEnd == authorityStart)
        return url;
    const std::string userInfo = url.substr(authorityStart, at - authorityStart);
    const size_t colon = userInfo.find(':');
    // Split first, decoded after: an escaped "%3A" in the user name does not count as the colon.
    // With no colon substr takes the whole text and the password stays empty.
    credential.user = PercentDecoded(userInfo.substr(0, colon));
    if (colon != std::string::npos)
        credential.password = PercentDecoded(userInfo.substr(colon + 1));
    return url.substr(0, authorityStart) + url.substr(at + 1);
}

NSURLConnection::NSURLConnection(NSMutableURLRequest request,
                                 std::shared_ptr<NSURLConnectionDataDelegate> delegate,
                                 URLCredential credential)
    : m_Request(std::move(request)), m_Credential(std::move(credential)), m_Delegate(std::move(delegate))
{
}

NSURLConnection::~NSURLConnection()
{
    if (m_Transfer && m_Transfer->easy != nullptr)
    {
        curl_easy_cleanup(m_Transfer->easy);
        curl_slist_free_all(m_Transfer->headerList);
    }
}

// Usable from any thread. Called on the main thread, it returns before the first delegate call,
// because BeginOnMain waits for a run-loop turn.
std::shared_ptr<NSURLConnection> NSURLConnection::Start(NSMutableURLRequest request,
                                                        std::shared_ptr<NSURLConnectionDataDelegate> delegate,
                                                        URLCredential credential)
{
    std::shared_ptr<NSURLConnection> connection(
        new NSURLConnection(std::move(request), std::move(delegate), std::move(credential)));
    std::shared_ptr<NSURLConnection> self = connection;
    DispatchAsyncMain([self]() { self->BeginOnMain(); });
    return connection;
}

void NSURLConnection::BeginOnMain()
{
    URLLoading& loading = URLLoading::Get();
    loading.EnsureStarted();
    // Cancelled between Start and this turn: no transfer is made and the delegate hears nothing.
    if (IsCancelled())
    {
        m_Delegate.reset();
        return;
    }
    const std::string scheme = URLScheme(m_Request.url);
    if (scheme != "http" && scheme != "https")
    {
        std::shared_ptr<NSURLConnectionDataDelegate> delegate = std::move(m_Delegate);
        URLError error;
        error.code = kURLErrorUnsupportedURL;
        error.localizedDescription = "unsupported URL";
        delegate->DidFailWithError(*this, error);
        return;
    }

    m_Transfer.reset(new Transfer());
    CURL* easy = curl_easy_init();
    m_Transfer->easy = easy;
    const bool secure = scheme == "https";
    // Credentials are used only over https and only with both parts present; otherwise the request
    // goes out without them.
    m_Transfer->hasCredential = secure && !m_Credential.user.empty() && !m_Credential.password.empty();

    curl_easy_setopt(easy, CURLOPT_URL, m_Request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Credentials meant for https must not follow a redirect to plain http.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, m_Transfer->hasCredential ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 16L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 60L);
    // Fewer than 1 byte per second for 60 seconds counts as a timeout. No limit is set on the
    // total time, so a slow but moving transfer goes on.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 512L * 1024L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &URLLoading::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &URLLoading::OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &URLLoading::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    if (m_Transfer->hasCredential)
    {
        curl_easy_setopt(easy, CURLOPT_USERNAME, m_Credential.user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, m_Credential.password.c_str());
        // With CURLAUTH_ANY curl first asks without credentials to learn what the server accepts,
        // hence the initial 401 that EndOfHeaders holds back.
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
    }

    // Unless the caller sets Expect, the empty "Expect:" line stops curl from adding "Expect:
    // 100-continue" to larger uploads and waiting for the server's go-ahead.
    bool callerSetExpect = false;
    for (const std::pair<std::string, std::string>& field : m_Request.headers)
    {
        if (EqualsIgnoringCase(field.first, "Expect"))
            callerSetExpect = true;
        const std::string line = field.first + ": " + field.second;
        m_Transfer->headerList = curl_slist_append(m_Transfer->headerList, line.c_str());
    }
    if (!callerSetExpect)
        m_Transfer->headerList = curl_slist_append(m_Transfer->headerList, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_Transfer->headerList);

    const std::string& method = m_Request.method;
    // A GET with a body takes the last branch and is sent as a POST under the name GET.
    if (method == "GET" && m_Request.body.empty())
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    else if (method == "HEAD")
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else
    {
        // Changes only the verb in the request line; CURLOPT_POST below still makes curl send the
        // body.
        if (method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_Request.body.size()));
        // curl keeps this pointer without copying, so m_Request.body must not change while the
        // transfer runs. An empty body passes "" because null would make curl ask a read callback
        // for data.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                         m_Request.body.empty() ? "" : reinterpret_cast<const char*>(m_Request.body.data()));
    }

    loading.active.push_back(shared_from_this());
    curl_multi_add_handle(loading.multi, easy);
}

void NSURLConnection::Cancel()
{
    if (m_Cancelled.exchange(true, std::memory_order_acq_rel))
        return;
    // Remove drops the reference in active, perhaps the last; this one keeps the object alive
    // until Cancel returns.
    std::shared_ptr<NSURLConnection> self = shared_from_this();
    if (IsMainThread())
    {
        URLLoading& loading = URLLoading::Get();
        // No live handle means the transfer has not begun or is over; then only the delegate is
        // left to release. From inside a curl callback Remove merely queues the connection.
        if (m_Transfer && m_Transfer->easy != nullptr)
            loading.Remove(self);
        else
            m_Delegate.reset();
        return;
    }
    // m_Transfer and m_Delegate belong to the main thread, so they are examined there; the flag is
    // already set, and curl's callbacks may stop on it before this task runs.
    DispatchAsyncMain(
        [self]()
        {
            URLLoading& loading = URLLoading::Get();
            if (self->m_Transfer && self->m_Transfer->easy != nullptr)
                loading.Remove(self);
            else
                self->m_Delegate.reset();
        });
}
} // namespace ios
