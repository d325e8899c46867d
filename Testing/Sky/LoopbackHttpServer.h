#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Test helper: a small HTTP/1.1 server on 127.0.0.1 that runs on threads of
// the test process. Routes answer with fixed responses, redirects or a
// handler; responses can be slow (paced chunks), truncated (fewer bytes than
// announced, then the connection closes) or stalled (headers, then nothing
// until the client goes away or the server stops). Every request is recorded.
struct LoopbackHttpRequest
{
    std::string method;
    std::string target; // path with query, as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The value of the first field of that name (ignoring case); "" when absent.
    std::string Header(const char* name) const;
    bool HasHeader(const char* name) const;
};

struct LoopbackHttpResponse
{
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Leaves out the Content-Length field and closes the connection after the body.
    bool omitContentLength = false;
    // Sends only this many body bytes (Content-Length still announces the whole
    // body), then closes the connection.
    size_t truncateAfter = static_cast<size_t>(-1);
    // Sends the body in pieces of this size with this pause before each piece.
    size_t chunkSize = 0;
    double chunkDelaySeconds = 0.0;
    // When set, the server asks it before each piece past the first (with the
    // offset about to be sent) and waits while it answers false: a test holds
    // the body part-way until it has looked at what arrived.
    std::function<bool(size_t offset)> mayContinue;
    // Sends the headers, then nothing more.
    bool stallAfterHeaders = false;
};

class LoopbackHttpServer
{
public:
    typedef std::function<LoopbackHttpResponse(const LoopbackHttpRequest&)> Handler;

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Listens on an ephemeral port; false when that fails.
    bool Start();
    // Closes every connection and joins every thread.
    void Stop();

    uint16_t Port() const { return m_Port; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string Url(const std::string& path) const;

    // Routes match the path (the target up to its "?"); a path without a
    // route of its own goes to the longest prefix route it begins with;
    // unknown paths get 404. Serving a path again replaces its route.
    void Serve(const std::string& path, const LoopbackHttpResponse& response);
    void ServePrefix(const std::string& prefix, const LoopbackHttpResponse& response);
    void ServeRedirect(const std::string& path, int status, const std::string& location);
    void ServeHandler(const std::string& path, Handler handler);

    std::vector<LoopbackHttpRequest> Requests() const;
    size_t RequestCount(const std::string& path) const;

private:
    void AcceptLoop();
    void ServeConnection(int socket);
    bool SendAll(int socket, const char* bytes, size_t count);
    bool WaitUntilStoppedOrClosed(int socket, double seconds);
    LoopbackHttpResponse Respond(const LoopbackHttpRequest& request);

    int m_ListenSocket;
    uint16_t m_Port;
    std::atomic<bool> m_Stopping;
    std::thread m_AcceptThread;
    mutable std::mutex m_Mutex;
    std::vector<std::thread> m_ConnectionThreads;
    std::vector<int> m_OpenSockets;
    std::map<std::string, Handler> m_Routes;
    std::map<std::string, Handler> m_PrefixRoutes;
    std::vector<LoopbackHttpRequest> m_Requests;
};
