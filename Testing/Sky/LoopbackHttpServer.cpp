/*
 * Answers HTTP/1.1 requests on the loopback interface with canned or computed responses, and can
 * also misbehave on purpose by sending slowly, cutting a body short or stalling after the headers.
 * One thread accepts connections and gives each its own thread, which parses requests, looks up a
 * handler and writes the response until either side ends the connection. The mutex guards the
 * routes, the request log and the lists of open sockets and threads. It is released while a
 * handler runs or a body is sent, so a slow response doesn't hold up other connections.
 */
#include "Testing/Sky/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace
{
// The casts to unsigned char matter because tolower is undefined for negative values, which a
// plain char above 127 may have.
bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    if (a.size() != strlen(b))
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string Trimmed(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// A status outside the list still gets a well-formed status line: 206 is sent as "206 Status".
const char* ReasonPhrase(int status)
{
    switch (status)
    {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}
} // namespace

// Header names match in any case, and the first of repeated fields wins. A missing field and an
// empty one both give an empty string; HasHeader tells them apart.
std::string LoopbackHttpRequest::Header(const char* name) const
{
    for (const std::pair<std::string, std::string>& field : headers)
    {
        if (EqualsIgnoringCase(field.first, name))
            return field.second;
    }
    return std::string();
}

bool LoopbackHttpRequest::HasHeader(const char* name) const
{
    for (const std::pair<std::string, std::string>& field : headers)
    {
        if (EqualsIgnoringCase(field.first, name))
            return true;
    }
    return false;
}

LoopbackHttpServer::LoopbackHttpServer() : m_ListenSocket(-1), m_Port(0), m_Stopping(false) {}

LoopbackHttpServer::~LoopbackHttpServer()
{
    Stop();
}

// On failure the listening socket is back at -1, which makes a later Stop return at once.
bool LoopbackHttpServer::Start()
{
    m_ListenSocket = socket(AF_INET, SOCK_STREAM, 0);
    if (m_ListenSocket < 0)
        return false;
    int yes = 1;
    setsockopt(m_ListenSocket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so servers running side by side don't collide;
    // getsockname below reads back the one chosen, for Url.
    address.sin_port = 0;
    if (bind(m_ListenSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_ListenSocket, 64) != 0)
    {
        close(m_ListenSocket);
        m_ListenSocket = -1;
        return false;
    }
    socklen_t length = sizeof(address);
    getsockname(m_ListenSocket, reinterpret_cast<sockaddr*>(&address), &length);
    m_Port = ntohs(address.sin_port);
    // Cleared before the thread starts, since AcceptLoop would otherwise end at once when the
    // server is started again after a Stop.
    m_Stopping = false;
    m_AcceptThread = std::thread([this]() { AcceptLoop(); });
    return true;
}

// Ends the accept thread first, so that no connection can be added while the rest are shut down
// and joined. Routes and recorded requests are kept. A second call does nothing.
void LoopbackHttpServer::Stop()
{
    if (m_ListenSocket < 0)
        return;
    // Set before the shutdown, so that when accept fails the loop takes it as the end and doesn't
    // try again.
    m_Stopping = true;
    shutdown(m_ListenSocket, SHUT_RDWR);
    if (m_AcceptThread.joinable())
        m_AcceptThread.join();
    close(m_ListenSocket);
    m_ListenSocket = -1;
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (int socket : m_OpenSockets)
            shutdown(socket, SHUT_RDWR);
        // The threads are moved out and joined without the lock, because each connection thread
        // takes the same mutex to remove its socket before it ends. Joining under the lock would
        // deadlock.
        threads.swap(m_ConnectionThreads);
    }
    for (std::thread& thread : threads)
        thread.join();
}

std::string LoopbackHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
}

// The response is copied into the handler, so later changes to the caller's object have no effect.
void LoopbackHttpServer::Serve(const std::string& path, const LoopbackHttpResponse& response)
{
    ServeHandler(path, [response](const LoopbackHttpRequest&) { return response; });
}

void LoopbackHttpServer::ServePrefix(const std::string& prefix, const LoopbackHttpResponse& response)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_PrefixRoutes[prefix] = [response](const LoopbackHttpRequest&) { return response; };
}

// The extra X-Redirect-Hop header names the path that redirected, which lets a client's view of
// the headers show which hop they came from.
void LoopbackHttpServer::ServeRedirect(const std::string& path, int status, const std::string& location)
{
    LoopbackHttpResponse response;
    response.status = status;
    response.headers.emplace_back("Location", location);
    response.headers.emplace_back("X-Redirect-Hop", path);
    response.body = "redirecting";
    Serve(path, response);
}

// Registering a path again replaces its handler. Handlers run on connection threads, possibly
// several at once, so state they share needs its own protection.
void LoopbackHttpServer::ServeHandler(const std::string& path, Handler handler)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Routes[path] = std::move(handler);
}

std::vector<LoopbackHttpRequest> LoopbackHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

// Counts by path without the query: "/a?x=1" counts for "/a". Requests that were answered with 404
// count too.
size_t LoopbackHttpServer::RequestCount(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    size_t count = 0;
    for (const LoopbackHttpRequest& request : m_Requests)
    {
        if (request.target.substr(0, request.target.find('?')) == path)
            ++count;
    }
    return count;
}

void LoopbackHttpServer::AcceptLoop()
{
    while (!m_Stopping)
    {
        const int client = accept(m_ListenSocket, nullptr, nullptr);
        if (client < 0)
        {
            if (m_Stopping)
                return;
            continue;
        }
        int yes = 1;
        // Without this the system may hold back small writes and merge them, which would blur the
        // separate pieces of a chunked response.
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        // Socket and thread are listed under one lock, so Stop finds both or neither. Threads of
        // finished connections stay listed until Stop joins them.
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Stopping)
        {
            close(client);
            return;
        }
        m_OpenSockets.push_back(client);
        m_ConnectionThreads.emplace_back([this, client]() { ServeConnection(client); });
    }
}

bool LoopbackHttpServer::SendAll(int socket, const char* bytes, size_t count)
{
    while (count > 0)
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE could end the whole test program.
        const ssize_t sent = send(socket, bytes, count, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes += sent;
        count -= static_cast<size_t>(sent);
    }
    return true;
}

// Returns true when the time passed with the connection still up, false when the server is
// stopping or the peer has closed. The wait goes in polls of up to 10 ms, so a stop is noticed
// soon even in a long wait, and a wait of 5 ms can last about 10.
bool LoopbackHttpServer::WaitUntilStoppedOrClosed(int socket, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!m_Stopping && std::chrono::steady_clock::now() < deadline)
    {
        pollfd descriptor = {socket, POLLIN, 0};
        if (poll(&descriptor, 1, 10) > 0)
        {
            char probe;
            // Peeking leaves the bytes of a further request in the socket for ServeConnection to
            // read.
            if (recv(socket, &probe, 1, MSG_PEEK | MSG_DONTWAIT) <= 0)
                return false;
        }
    }
    return !m_Stopping;
}

// The request is recorded before its handler runs, so a handler already finds it in Requests. The
// handler is copied and called outside the lock, so it may call the server's own methods.
LoopbackHttpResponse LoopbackHttpServer::Respond(const LoopbackHttpRequest& request)
{
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Requests.push_back(request);
        const std::string path = request.target.substr(0, request.target.find('?'));
        std::map<std::string, Handler>::const_iterator found = m_Routes.find(path);
        if (found != m_Routes.end())
            handler = found->second;
        else
        {
            // An exact route goes before any prefix, and among prefixes the longest match wins:
            // with "/a" and "/a/b", the path "/a/b/c" goes to "/a/b". The >= lets an empty prefix
            // match as a catch-all.
            size_t longest = 0;
            for (const std::pair<const std::string, Handler>& route : m_PrefixRoutes)
                if (route.first.size() >= longest && path.compare(0, route.first.size(), route.first) == 0)
                    handler = route.second, longest = route.first.size();
        }
    }
    if (handler)
        return handler(request);
    LoopbackHttpResponse missing;
    missing.status = 404;
    return missing;
}

void LoopbackHttpServer::ServeConnection(int socket)
{
    // Holds bytes received but not yet used. One recv may bring the end of one request and the
    // start of the next, so the remainder carries over to the next round.
    std::string pending;
    char buffer[16384];
    bool keepOpen = true;
    while (keepOpen && !m_Stopping)
    {
        size_t headerEnd;
        while ((headerEnd = pending.find("\r\n\r\n")) == std::string::npos)
        {
            const ssize_t got = recv(socket, buffer, sizeof(buffer), 0);
            if (got <= 0)
            {
                keepOpen = false;
                break;
            }
            pending.append(buffer, static_cast<size_t>(got));
        }
        if (!keepOpen)
            break;

        LoopbackHttpRequest request;
        const std::string head = pending.substr(0, headerEnd);
        pending.erase(0, headerEnd + 4);
        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t firstSpace = requestLine.find(' ');
        const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
        request.method = requestLine.substr(0, firstSpace);
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from
        // 4, "/a".
        request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        while (lineEnd != std::string::npos)
        {
            const size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line =
                head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const size_t colon = line.find(':');
            if (colon != std::string::npos)
                request.headers.emplace_back(line.substr(0, colon), Trimmed(line.substr(colon + 1)));
        }
        // Without a Content-Length this is 0 and the body stays empty. If the peer closes early,
        // the request is answered with the part that came.
        const size_t bodyLength =
            static_cast<size_t>(strtoull(request.Header("Content-Length").c_str(), nullptr, 10));
        while (pending.size() < bodyLength)
        {
            const ssize_t got = recv(socket, buffer, sizeof(buffer), 0);
            if (got <= 0)
                break;
            pending.append(buffer, static_cast<size_t>(got));
        }
        request.body = pending.substr(0, bodyLength);
        pending.erase(0, std::min(bodyLength, pending.size()));
        if (EqualsIgnoringCase(request.Header("Connection"), "close"))
            keepOpen = false;

        const LoopbackHttpResponse response = Respond(request);
        std::string head2 =
            "HTTP/1.1 " + std::to_string(response.status) + " " + ReasonPhrase(response.status) + "\r\n";
        for (const std::pair<std::string, std::string>& field : response.headers)
            head2 += field.first + ": " + field.second + "\r\n";
        // In these cases the client can't find the end of the response by counting bytes, so the
        // connection must close after it. The stated length remains that of the full body: 100
        // bytes with truncateAfter 40 announces 100, sends 40 and closes.
        const bool closeAfter = response.omitContentLength || response.truncateAfter < response.body.size() ||
                                response.stallAfterHeaders;
        if (!response.omitContentLength)
            head2 += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
        if (closeAfter)
            head2 += "Connection: close\r\n";
        head2 += "\r\n";
        if (!SendAll(socket, head2.data(), head2.size()))
            break;
        if (response.stallAfterHeaders)
        {
            // Holds the connection open with no body until the client gives up or the server
            // stops; the hour is just an upper limit.
            WaitUntilStoppedOrClosed(socket, 3600.0);
            break;
        }
        const bool isHead = request.method == "HEAD";
        // A HEAD response keeps the Content-Length of the full body but sends none of it.
        const size_t toSend = isHead ? 0 : std::min(response.truncateAfter, response.body.size());
        const size_t piece = response.chunkSize > 0 ? response.chunkSize : std::max<size_t>(toSend, 1);
        bool sent = true;
        // Ten bytes with chunkSize 4 go out as 4, 4 and 2, at offsets 0, 4 and 8. The delay comes
        // before each piece, the first included.
        for (size_t offset = 0; offset < toSend && sent; offset += piece)
        {
            if (response.chunkDelaySeconds > 0.0 &&
                !WaitUntilStoppedOrClosed(socket, response.chunkDelaySeconds))
            {
                sent = false;
                break;
            }
            // From the second piece on, mayContinue is asked with the number of body bytes already
            // sent, and asked again after short waits until it agrees or the connection ends.
            while (offset > 0 && response.mayContinue && !response.mayContinue(offset) && sent)
                sent = WaitUntilStoppedOrClosed(socket, 0.005);
            if (!sent)
                break;
            sent = SendAll(socket, response.body.data() + offset, std::min(piece, toSend - offset));
        }
        if (!sent || closeAfter)
            break;
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Unlisted before the close and under the same lock, because the system may reuse the
    // descriptor number at once and Stop would then shut down an unrelated socket.
    m_OpenSockets.erase(std::remove(m_OpenSockets.begin(), m_OpenSockets.end(), socket), m_OpenSockets.end());
    close(socket);
}
