// A 64 MiB download from a loopback server through a web request, against
// libcurl alone writing the same body nowhere (what `curl -o /dev/null` does).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Platform/iOS/Foundation/MainQueue.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Files/WWW/WWW.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/iOS/WebRequest/iPhoneWWW.h"
#include "Testing/BenchmarkMain.h"

namespace
{
// 67,108,864 bytes, four times the 16 MiB that iPhoneWWWDownloadBuffer reserves up front. A
// download therefore has to grow its buffer, from 16 to 32 to 64 MiB.
const size_t kBodySize = 64u << 20;

// Serves the same body to every request, one thread per connection.
class BodyServer
{
public:
    BodyServer() : m_Body(kBodySize, 'd')
    {
        m_Socket = socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        setsockopt(m_Socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        // The port stays 0, so the system picks a free one at bind; getsockname then reads it back
        // for the URL.
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(m_Socket, 16);
        socklen_t length = sizeof(address);
        getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_Url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/body";
        // Started last, when the socket is listening and every member the thread uses has been
        // constructed.
        m_Thread = std::thread([this]() { Accept(); });
    }
    ~BodyServer()
    {
        // The flag is set before the shutdown, which wakes the blocked accept; the loop then sees
        // the flag and ends.
        m_Stop = true;
        shutdown(m_Socket, SHUT_RDWR);
        // Joined before the connection list is walked, because the accepting thread appends to
        // that list.
        m_Thread.join();
        close(m_Socket);
        for (std::thread& thread : m_Connections)
            thread.join();
    }
    const std::string& Url() const { return m_Url; }

private:
    void Accept()
    {
        while (!m_Stop)
        {
            int client = accept(m_Socket, nullptr, nullptr);
            if (client < 0)
                continue;
            m_Connections.emplace_back([this, client]() { Serve(client); });
        }
    }
    // Answers requests on one connection until the peer closes it or a send fails. Bytes collect
    // until a blank line ends a request head; the path and method are not looked at.
    void Serve(int client)
    {
        std::string request;
        char buffer[4096];
        for (;;)
        {
            const size_t end = request.find("\r\n\r\n");
            if (end != std::string::npos)
            {
                // Removes one head with its four closing bytes: a match at 40 erases 44 bytes.
                // What follows stays, so a second request already received is answered before the
                // next recv.
                request.erase(0, end + 4);
                const std::string head =
                    "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(m_Body.size()) + "\r\n\r\n";
                if (!SendAll(client, head.data(), head.size()) ||
                    !SendAll(client, m_Body.data(), m_Body.size()))
                    break;
                continue;
            }
            const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
            // Zero means the peer has closed the connection, a negative value an error; both end
            // the thread's loop.
            if (got <= 0)
                break;
            request.append(buffer, size_t(got));
        }
        close(client);
    }
    static bool SendAll(int socket, const char* bytes, size_t count)
    {
        while (count > 0)
        {
            // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
            // peer into an error return instead of a SIGPIPE that would end the process.
            const ssize_t sent = send(socket, bytes, count, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            bytes += sent;
            count -= size_t(sent);
        }
        return true;
    }

    std::string m_Body;
    int m_Socket;
    std::string m_Url;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
    std::vector<std::thread> m_Connections;
};

BodyServer& Server()
{
    // Created on the first call and never deleted, so its destructor and the joins in it do not
    // run at exit.
    static BodyServer* server = new BodyServer();
    return *server;
}

void BM_CurlToNowhere(benchmark::State& state)
{
    // One handle serves all iterations, so libcurl can keep the connection open, and the server
    // answers repeated requests on it.
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, Server().Url().c_str());
    // Returning the full byte count tells libcurl that the data was taken; a different count would
    // fail the transfer. The plus sign turns the lambda into the plain function pointer that a
    // variadic call needs.
    curl_easy_setopt(
        easy, CURLOPT_WRITEFUNCTION,
        +[](char*, size_t size, size_t count, void*) -> size_t { return size * count; });
    for (auto _ : state)
    {
        if (curl_easy_perform(easy) != CURLE_OK)
            state.SkipWithError("transfer failed");
    }
    curl_easy_cleanup(easy);
    state.SetBytesProcessed(int64_t(state.iterations() * kBodySize));
}
// Measured in wall time, because much of a transfer is spent waiting for the server's thread,
// which this thread's CPU time would not show.
BENCHMARK(BM_CurlToNowhere)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WWWDownload(benchmark::State& state)
{
    size_t reallocations = 0;
    for (auto _ : state)
    {
        // Null data with length -1 asks for a GET without a body.
        WWW* request = WWW::Create(Server().Url().c_str(), nullptr, -1, WWWHeaders(), false, 0, 0, 0);
        // A move of the buffer between two turns of the run loop is a
        // reallocation (several in one turn count as one).
        const uint8_t* buffer = nullptr;
        while (!request->IsDone())
        {
            // The transfer's callbacks run on the main thread, so the run loop has to be turned
            // here for the download to advance.
            ios::RunMainLoopOnce(0.001);
            const uint8_t* now = request->GetData();
            // The first change, from null to the initial reservation, is not a reallocation and is
            // skipped.
            if (buffer != nullptr && now != buffer)
                ++reallocations;
            buffer = now;
        }
        if (request->GetSize() != kBodySize || request->GetError() != nullptr)
            state.SkipWithError("download failed");
        // Requests are given up through Release; the destructor of iPhoneWWW is private.
        request->Release();
    }
    state.counters["reallocations per download"] = double(reallocations) / double(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations() * kBodySize));
}
BENCHMARK(BM_WWWDownload)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    CreateFileSystem();
    return true;
}

void TearDownBenchmarks()
{
    DestroyFileSystem();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
