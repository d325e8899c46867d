/*
 * Serves one request per connection from a single poll loop over non-blocking sockets. A
 * connection moves through three states: Read collects bytes until the request can be answered or
 * refused, Write sends the framed reply, and Drain discards input until the client closes or time
 * runs out. Answer is the one way from the first state to the second, for good and refused
 * requests alike. Close only marks a connection; Run and Accept erase the marked ones afterwards.
 * Listen must succeed before Run, as it provides the socket that Run polls.
 */
#include "Tools/SkyServices/SkyHttpServer.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sky_services
{
namespace
{
// How often the loop wakes to look at its parent and the idle connections.
constexpr int kPollMilliseconds = 200;

// Setting the system's date does not move this clock, so the idle and drain limits keep their
// length.
double MonotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Accept calls accept4 until nothing is left; on a blocking listen socket that last call would
// halt the whole loop.
bool SetNonBlocking(int socket)
{
    const int flags = fcntl(socket, F_GETFL, 0);
    return flags >= 0 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Splits "METHOD /target HTTP/1.x"; false when the line is not of that form.
bool ParseRequestLine(const std::string& line, std::string& method, std::string& target)
{
    // Exactly two spaces are allowed. In "GET /sky HTTP/1.1" they stand at 3 and 8, so the target
    // is the 4 bytes from 4. With no first space, second becomes npos too, and one test covers
    // both cases.
    const size_t first = line.find(' ');
    const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    if (second == std::string::npos || line.find(' ', second + 1) != std::string::npos)
        return false;
    method = line.substr(0, first);
    target = line.substr(first + 1, second - first - 1);
    const std::string version = line.substr(second + 1);
    if (method.empty() || target.empty() || target[0] != '/' ||
        (version != "HTTP/1.1" && version != "HTTP/1.0"))
        return false;
    for (char c : method)
        if (c < 'A' || c > 'Z')
            return false;
    for (char c : target)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return false;
    return true;
}

// Whether a line feed of the first `end` bytes has no carriage return
// before it: such a head would never end in CRLF CRLF.
bool HasBareLineFeed(const std::string& in, size_t end)
{
    for (size_t at = in.find('\n'); at != std::string::npos && at < end; at = in.find('\n', at + 1))
        if (at == 0 || in[at - 1] != '\r')
            return true;
    return false;
}
} // namespace

const char* StatusText(int status)
{
    switch (status)
    {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    default:
        return "Internal Server Error";
    }
}

// The router and the log are borrowed and must outlive the server; a null log turns logging off.
SkyHttpServer::SkyHttpServer(const SkyServiceRouter& router, std::FILE* log) : m_Router(router), m_Log(log) {}

SkyHttpServer::~SkyHttpServer()
{
    for (Connection& connection : m_Connections)
        Close(connection);
    if (m_ListenSocket >= 0)
        ::close(m_ListenSocket);
}

bool SkyHttpServer::Listen(uint16_t port, std::string& error)
{
    m_ListenSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_ListenSocket < 0)
    {
        error = std::string("cannot open a socket: ") + std::strerror(errno);
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_ListenSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_ListenSocket, kMaxConnections) != 0 || !SetNonBlocking(m_ListenSocket) ||
        ::getsockname(m_ListenSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        // The message is built before the socket is closed, since close may change errno.
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(m_ListenSocket);
        m_ListenSocket = -1;
        return false;
    }
    // Read back from the socket, so that a request for port 0 yields the port really given.
    m_Port = ntohs(address.sin_port);
    return true;
}

void SkyHttpServer::Run(const volatile std::sig_atomic_t* stop, pid_t parent)
{
    std::vector<pollfd> polled;
    while (!*stop && (parent == 0 || ::getppid() == parent))
    {
        polled.clear();
        // At the cap the listen socket is still polled while a connection
        // waits for its request: the oldest such one gives way to a new one.
        const bool accepting =
            m_Connections.size() < static_cast<size_t>(kMaxConnections) || OldestWaiting() != nullptr;
        // With no events asked for, clients waiting in the backlog do not wake poll. POLLIN would
        // make it return at once, pass after pass, with none of them accepted.
        polled.push_back({m_ListenSocket, static_cast<short>(accepting ? POLLIN : 0), 0});
        for (const Connection& connection : m_Connections)
            polled.push_back(
                {connection.socket,
                 static_cast<short>(connection.answered && !connection.draining ? POLLOUT : POLLIN), 0});
        // A signal interrupting the wait is no failure: the pass goes on, and the loop's condition
        // then sees the flag its handler set.
        if (::poll(polled.data(), polled.size(), kPollMilliseconds) < 0 && errno != EINTR)
            break;
        const double now = MonotonicSeconds();
        // Connections accepted in this pass have no poll entry yet.
        const size_t count = m_Connections.size();
        for (size_t i = 0; i < count; ++i)
        {
            // Entry 0 is the listen socket, hence i + 1 below. The pairing holds because nothing
            // is added to or erased from m_Connections until this loop is over.
            Connection& connection = m_Connections[i];
            const short events = polled[i + 1].revents;
            if (connection.draining)
            {
                if (events & (POLLIN | POLLHUP | POLLERR))
                    Drain(connection);
                // lastActivity dates from the end of sending and Drain leaves it alone, so a
                // client that keeps sending does not extend the limit.
                if (connection.socket >= 0 && now - connection.lastActivity > kDrainSeconds)
                    Close(connection);
                continue;
            }
            if (!connection.answered && (events & (POLLIN | POLLHUP | POLLERR)))
                Read(connection, now);
            // This pass polled an unanswered connection for POLLIN only, so a reply just made by
            // Read normally goes out in the next pass.
            if (connection.answered && (events & (POLLOUT | POLLHUP | POLLERR)) && !Write(connection, now))
                Close(connection);
            if (connection.socket >= 0 && now - connection.lastActivity > kIdleSeconds)
                Close(connection);
        }
        std::erase_if(m_Connections, [](const Connection& c) { return c.socket < 0; });
        if (polled[0].revents & POLLIN)
            Accept(now);
    }
}

// Waiting counts from the last bytes received, or from the accept if none came, so a silent
// connection goes before one whose request is still arriving.
SkyHttpServer::Connection* SkyHttpServer::OldestWaiting()
{
    Connection* oldest = nullptr;
    for (Connection& connection : m_Connections)
        if (connection.socket >= 0 && !connection.answered &&
            (oldest == nullptr || connection.lastActivity < oldest->lastActivity))
            oldest = &connection;
    return oldest;
}

void SkyHttpServer::Accept(double now)
{
    for (;;)
    {
        Connection* evicted = nullptr;
        if (m_Connections.size() >= static_cast<size_t>(kMaxConnections))
        {
            // Every place taken by a connection that is sending or draining
            // its reply: the new ones wait in the backlog for one to end.
            evicted = OldestWaiting();
            if (evicted == nullptr)
                return;
        }
        const int socket = ::accept4(m_ListenSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0)
            return;
        // The old connection gives way only once accept4 has delivered a new one. evicted points
        // into m_Connections, so it must be used before the erase and the push_back, which can
        // move the elements.
        if (evicted != nullptr)
        {
            Close(*evicted);
            std::erase_if(m_Connections, [](const Connection& c) { return c.socket < 0; });
        }
        Connection connection;
        connection.socket = socket;
        connection.lastActivity = now;
        m_Connections.push_back(std::move(connection));
    }
}

void SkyHttpServer::Read(Connection& connection, double now)
{
    char buffer[4096];
    // The client has closed its sending side (or all of it): what it sent
    // is the whole request, answered or refused now.
    bool ended = false;
    // Reads until the socket is empty or the size limit is passed. The limit is tested after each
    // append, so at most 16388 + 4096 bytes are held.
    for (;;)
    {
        const ssize_t got = ::recv(connection.socket, buffer, sizeof buffer, 0);
        if (got == 0)
        {
            ended = true;
            break;
        }
        if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        {
            Close(connection);
            return;
        }
        if (got < 0)
            break;
        connection.lastActivity = now;
        connection.in.append(buffer, static_cast<size_t>(got));
        if (connection.in.size() > kMaxHeaderBytes + 4)
            break;
    }
    if (ended && connection.in.empty())
    {
        // Nothing was asked.
        Close(connection);
        return;
    }
    const size_t lineEnd = connection.in.find("\r\n");
    // Until a line end arrives, all bytes so far count as the line, so an endless one is refused
    // without waiting for its end.
    if (lineEnd == std::string::npos ? connection.in.size() > kMaxRequestLine : lineEnd > kMaxRequestLine)
    {
        Refuse(connection, "request line too long");
        return;
    }
    const size_t headersEnd = connection.in.find("\r\n\r\n");
    // Tested before waiting for more input: a client that ends its lines with bare line feeds
    // would otherwise get no answer until the idle limit. What follows the headers is not looked
    // at.
    if (HasBareLineFeed(connection.in, headersEnd == std::string::npos ? connection.in.size() : headersEnd))
    {
        Refuse(connection, "line ends must be CRLF");
        return;
    }
    if (headersEnd == std::string::npos)
    {
        if (connection.in.size() > kMaxHeaderBytes)
            Refuse(connection, "headers too long");
        else if (ended)
            Refuse(connection, "request cut short");
        return;
    }
    // The closing CRLF CRLF counts towards the limit, so headersEnd may be 16380 at most.
    if (headersEnd + 4 > kMaxHeaderBytes)
    {
        Refuse(connection, "headers too long");
        return;
    }
    std::string method, target;
    if (!ParseRequestLine(connection.in.substr(0, lineEnd), method, target))
    {
        Refuse(connection, "malformed request line");
        return;
    }
    const HttpReply reply = m_Router.Respond(method, target);
    Answer(connection, method, target, reply, method != "HEAD");
}

void SkyHttpServer::Refuse(Connection& connection, const std::string& why)
{
    HttpReply reply;
    reply.status = 400;
    reply.body = why + "\n";
    // The refused line goes to the log cut short: it may be anything.
    const std::string shown =
        connection.in.substr(0, std::min<size_t>(connection.in.find_first_of("\r\n"), 80));
    // shown has to be a copy, because Answer clears connection.in before it writes the log line.
    Answer(connection, "-", shown, reply, true);
}

void FrameReply(const HttpReply& reply, bool withBody, std::string& out)
{
    const std::string& body = reply.Body();
    out.clear();
    out += "HTTP/1.1 ";
    out += std::to_string(reply.status);
    out += ' ';
    out += StatusText(reply.status);
    out += "\r\nContent-Type: ";
    out += reply.contentType;
    out += "\r\nContent-Length: ";
    // The body's size is given even when the body itself is left out, which HTTP allows for HEAD.
    out += std::to_string(body.size());
    out += "\r\nConnection: close\r\n";
    if (reply.status == 405)
        out += "Allow: GET, HEAD\r\n";
    out += "\r\n";
    if (withBody)
        out += body;
}

void SkyHttpServer::Answer(Connection& connection, const std::string& method, const std::string& target,
                           const HttpReply& reply, bool withBody)
{
    FrameReply(reply, withBody, connection.out);
    // From here on Run polls for POLLOUT instead of POLLIN. Bytes received after the headers are
    // dropped, so a second request sent along gets no reply.
    connection.answered = true;
    connection.in.clear();
    if (m_Log)
    {
        std::string safe;
        // Control characters become '?', so a tab in a refused line shows as one and each request
        // stays on a single log line.
        for (char c : target)
            safe += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
        std::fprintf(m_Log, "%s %s %d %zu\n", method.c_str(), safe.c_str(), reply.status,
                     withBody ? reply.Body().size() : size_t(0));
        std::fflush(m_Log);
    }
}

// A full send buffer is no error: sent keeps the position and the next POLLOUT continues from it.
// MSG_NOSIGNAL makes a vanished client an error result here instead of a SIGPIPE, which by default
// ends the process.
bool SkyHttpServer::Write(Connection& connection, double now)
{
    while (connection.sent < connection.out.size())
    {
        const ssize_t put = ::send(connection.socket, connection.out.data() + connection.sent,
                                   connection.out.size() - connection.sent, MSG_NOSIGNAL);
        if (put < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        connection.sent += static_cast<size_t>(put);
        connection.lastActivity = now;
    }
    // Everything sent: the client reads to the end of the stream.
    ::shutdown(connection.socket, SHUT_WR);
    connection.draining = true;
    connection.lastActivity = now;
    return true;
}

void SkyHttpServer::Drain(Connection& connection)
{
    // A bounded number of reads a pass, so that a client sending without end
    // cannot hold the loop.
    char buffer[4096];
    // At 4096 bytes a read, one pass drops at most 65536 bytes; the next poll reports what is
    // left.
    for (int reads = 0; reads < 16; ++reads)
    {
        const ssize_t got = ::recv(connection.socket, buffer, sizeof buffer, 0);
        if (got > 0)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        Close(connection);
        return;
    }
}

// The -1 makes a repeated call do nothing and marks the entry for removal. The element stays in
// place, so callers may be looping over m_Connections.
void SkyHttpServer::Close(Connection& connection)
{
    if (connection.socket >= 0)
        ::close(connection.socket);
    connection.socket = -1;
}
} // namespace sky_services
