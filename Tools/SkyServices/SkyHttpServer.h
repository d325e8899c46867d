#pragma once

// The sky services' HTTP/1.1 server: one thread, one poll loop. It listens
// on 127.0.0.1 only, reads each request's line and headers (a request line
// over kMaxRequestLine bytes or headers over kMaxHeaderBytes get 400, as
// does a request line that is not "METHOD /target HTTP/1.x", a line end
// that is not CRLF, or a request that its client ends before the headers
// end), answers through the router, closes the connection after each reply,
// and writes one log line per request: method, target, status, body bytes.
// A client that half-closes after its request still gets the reply. A
// connection silent for kIdleSeconds is closed, and one whose reply is sent
// after kDrainSeconds at most; at kMaxConnections a new connection closes
// the one that has waited longest for its request.

#include "Tools/SkyServices/SkyServiceRouter.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/types.h>

namespace sky_services
{
inline constexpr size_t kMaxRequestLine = 8192;
inline constexpr size_t kMaxHeaderBytes = 16384;
inline constexpr double kIdleSeconds = 10.0;
inline constexpr double kDrainSeconds = 1.0;
inline constexpr int kMaxConnections = 64;

// The reason phrase of a status the services answer with.
const char* StatusText(int status);
// The bytes sent for a reply: status line, headers, then the body unless
// left out (HEAD); out keeps its capacity from one reply to the next.
void FrameReply(const HttpReply& reply, bool withBody, std::string& out);

class SkyHttpServer
{
public:
    SkyHttpServer(const SkyServiceRouter& router, std::FILE* log);
    ~SkyHttpServer();
    SkyHttpServer(const SkyHttpServer&) = delete;
    SkyHttpServer& operator=(const SkyHttpServer&) = delete;

    // Listens on 127.0.0.1:port (0: a port the system gives); false with a
    // message otherwise.
    bool Listen(uint16_t port, std::string& error);
    uint16_t Port() const { return m_Port; }

    // Serves until *stop becomes non-zero (a signal handler sets it) or,
    // when parent is not 0, the process's parent is no longer that process.
    void Run(const volatile std::sig_atomic_t* stop, pid_t parent);

private:
    struct Connection
    {
        int socket = -1;
        std::string in;
        std::string out;
        size_t sent = 0;
        double lastActivity = 0.0;
        bool answered = false;
        // The reply is sent: what the client still sends is read and dropped
        // until it closes, so that closing does not reset the connection
        // before the client has read the reply.
        bool draining = false;
    };

    // Accepts what waits; at kMaxConnections each new connection takes the
    // place of the one waiting longest for its request.
    void Accept(double now);
    // The open connection whose request has waited longest, if any.
    Connection* OldestWaiting();
    // Reads what arrived; answers once the headers are complete or too long.
    void Read(Connection& connection, double now);
    void Answer(Connection& connection, const std::string& method, const std::string& target,
                const HttpReply& reply, bool withBody);
    void Refuse(Connection& connection, const std::string& why);
    // Sends what is pending, then starts draining; false on an error.
    bool Write(Connection& connection, double now);
    // Drops what arrived; closes at the client's end.
    void Drain(Connection& connection);
    void Close(Connection& connection);

    const SkyServiceRouter& m_Router;
    std::FILE* m_Log;
    int m_ListenSocket = -1;
    uint16_t m_Port = 0;
    std::vector<Connection> m_Connections;
};
} // namespace sky_services
