// The services' process: refused and unknown requests, start-up failures,
// and its end on a signal or with its parent.
#include "Testing/Sky/SkyServicesProcess.h"
#include "Tools/SkyServices/SkyHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include <arpa/inet.h>
#include <spawn.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// The tests run the real program and judge it from outside: by the reply on a loopback socket, by
// what it writes to its log or standard streams, and by its exit status. Most go through
// ServicesProcess and Exchange or Get; where a test needs silent connections, a taken port or a
// parent it can kill, it makes the sockets or the shell itself. The log is compared from the
// length it had before a request, which ties each line to its case. The declaration below is the
// environment that posix_spawn hands to that shell.
extern char** environ;

namespace
{
using namespace sky_services_test;

// One row of the refusal table: the raw bytes to send, so that malformed requests can be written
// as they are, and what must come back.
struct RefusedCase
{
    const char* what;
    std::string request;
    int status;
    const char* logged; // the start of its log line
};

TEST(SkyServicesProcess, RefusedAndUnknownRequestsGetTheirStatusAndALogLine)
{
    // Ends the request line, adds the one header and closes with the blank line, so a case appends
    // it to get a complete request.
    const std::string host = "\r\nHost: 127.0.0.1\r\n\r\n";
    // The expected log lines have two shapes. A request refused as malformed is logged as "- " and
    // its raw request line; one that could be read is logged as method, target and status, even
    // when the status is 400 for a bad number or latitude.
    const std::vector<RefusedCase> cases = {
        {"no target", "GET\r\n\r\n", 400, "- GET 400 "},
        {"not HTTP", "HELLO there\r\n\r\n", 400, "- HELLO there 400 "},
        {"relative target", "GET sky/path.txt HTTP/1.1" + host, 400, "- GET sky/path.txt HTTP/1.1 400 "},
        {"request line over the bound", "GET /" + std::string(9000, 'a') + " HTTP/1.1" + host, 400,
         "- GET /aaaa"},
        {"headers over the bound",
         "GET /sky/path.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Fill: " + std::string(20000, 'b') + "\r\n\r\n",
         400, "- GET /sky/path.txt HTTP/1.1 400 "},
        {"unknown path", "GET /sky/nothing.txt HTTP/1.1" + host, 404, "GET /sky/nothing.txt 404 "},
        {"outside every service", "GET /etc/passwd HTTP/1.1" + host, 404, "GET /etc/passwd 404 "},
        {"number that does not parse", "GET /sky/info?lat=north&lon=8.5417 HTTP/1.1" + host, 400,
         "GET /sky/info?lat=north&lon=8.5417 400 "},
        {"latitude out of range", "GET /geo/place/91/8/names.xml HTTP/1.1" + host, 400,
         "GET /geo/place/91/8/names.xml 400 "},
        {"a place the data do not describe", "GET /sky/events?lat=52.52&lon=13.4&days=1 HTTP/1.1" + host, 404,
         "GET /sky/events?lat=52.52&lon=13.4&days=1 404 "},
        {"a key never handed out", "GET /geo/locate?key=other&format=json HTTP/1.1" + host, 404,
         "GET /geo/locate?key=other&format=json 404 "},
        {"another method", "POST /sky/path.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n", 405,
         "POST /sky/path.txt 405 "},
    };
    // One process serves all the cases, so a refusal that left it in a bad state would show in the
    // cases after it.
    ServicesProcess services({});
    ASSERT_NE(services.Port(), 0);
    for (const RefusedCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The log only grows, so its length now is where this case's line will begin.
        const size_t logged = services.Log().size();
        EXPECT_EQ(Exchange(services.Port(), c.request).status, c.status);
        // Just the start is compared, because the line goes on with the size of the reply. The log
        // is read straight after the exchange, with no wait, so the line must be written by the
        // time the reply has ended.
        EXPECT_EQ(services.Log().substr(logged, std::string(c.logged).size()), c.logged) << services.Log();
    }
    // The services go on answering after all of them.
    EXPECT_EQ(Get(services.Port(), "/geo/key").status, 200);
    // HEAD must give the status that GET gives but no body.
    const HttpExchange head = Exchange(services.Port(), "HEAD /sky/path.txt HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.body, "");
    EXPECT_EQ(services.Stop(SIGTERM), 0);
}

// Well under the services' idle limit: a reply that comes within it was not
// waiting for the connection to fall silent.
constexpr double kAtOnceSeconds = 2.0;

// A row for the timed tests. It differs from RefusedCase in that the connection may also end with
// no reply at all.
struct AtOnceCase
{
    const char* what;
    std::string request;
    int status;         // 0: the connection ends without a reply
    const char* logged; // the start of its log line; none for status 0
};

// Each request on a connection of its own, the reply (or the end) and the
// log line there at once.
void ExpectAnsweredAtOnce(const std::vector<AtOnceCase>& cases, bool halfClose)
{
    ServicesProcess services({});
    ASSERT_NE(services.Port(), 0);
    for (const AtOnceCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const size_t logged = services.Log().size();
        const HttpExchange exchange = Exchange(services.Port(), c.request, halfClose);
        EXPECT_EQ(exchange.status, c.status);
        EXPECT_LT(exchange.seconds, kAtOnceSeconds);
        // The whole tail is kept, not only a prefix, so that the status 0 case can demand that
        // nothing was logged.
        const std::string log = services.Log().substr(logged);
        if (c.status == 0)
            EXPECT_EQ(log, "");
        else
            EXPECT_EQ(log.substr(0, std::string(c.logged).size()), c.logged) << log;
    }
    EXPECT_EQ(services.Stop(SIGTERM), 0);
}

// Here the end of the client's input tells the services that nothing more will come, so an
// unfinished request has to be refused and not waited for. A connection that sent nothing is
// closed without a reply or a log line. The HEAD case also pins the logged size, 0.
TEST(SkyServicesProcess, AClientThatHalfClosesAfterItsRequestIsAnsweredOrRefusedAndLogged)
{
    ExpectAnsweredAtOnce(
        {
            {"a whole request", "GET /geo/probe HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 200,
             "GET /geo/probe 200 "},
            {"a HEAD request", "HEAD /sky/path.txt HTTP/1.0\r\n\r\n", 200, "HEAD /sky/path.txt 200 0\n"},
            {"a malformed request line", "HELLO there\r\n\r\n", 400, "- HELLO there 400 "},
            {"headers cut short", "GET /geo/probe HTTP/1.1\r\nHost: 127.0.0.1\r\n", 400,
             "- GET /geo/probe HTTP/1.1 400 "},
            {"a request line cut short", "GET /geo/pro", 400, "- GET /geo/pro 400 "},
            {"nothing asked", "", 0, ""},
        },
        true);
}

// The sending side stays open here, so no end of input helps: the services must notice the lone
// line feed themselves. In the first and third cases the usual end of the headers, two CRLF pairs
// in a row, never arrives, and a server waiting for it would sit there until its idle limit.
TEST(SkyServicesProcess, ARequestWithBareLineFeedsIsRefusedAtOnce)
{
    ExpectAnsweredAtOnce(
        {
            {"every line", "GET /geo/probe HTTP/1.1\nHost: 127.0.0.1\n\n", 400,
             "- GET /geo/probe HTTP/1.1 400 "},
            {"the request line", "GET /geo/probe HTTP/1.1\nHost: 127.0.0.1\r\n\r\n", 400,
             "- GET /geo/probe HTTP/1.1 400 "},
            {"the blank line", "GET /geo/probe HTTP/1.1\r\nHost: 127.0.0.1\r\n\n", 400,
             "- GET /geo/probe HTTP/1.1 400 "},
            {"one header's", "GET /geo/probe HTTP/1.1\r\nHost: 127.0.0.1\nAccept: */*\r\n\r\n", 400,
             "- GET /geo/probe HTTP/1.1 400 "},
        },
        false);
}

TEST(SkyServicesProcess, IdleConnectionsAtTheCapGiveWayOldestFirstToANewRequest)
{
    ServicesProcess services({});
    ASSERT_NE(services.Port(), 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(services.Port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // As many connections as the services keep, each silent after it opens.
    std::vector<int> idle;
    for (int i = 0; i < sky_services::kMaxConnections; ++i)
    {
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(socket, 0);
        idle.push_back(socket);
        // A successful connect shows only that the kernel finished the handshake and queued the
        // connection, not that the services have accepted it; hence the pause after the loop.
        ASSERT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << i;
    }
    // Accepted, all of them, before the new request comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // This is one connection more than the cap, so it can be served only if an idle one is given
    // up.
    const HttpExchange probe = Get(services.Port(), "/geo/probe");
    EXPECT_EQ(probe.status, 200);
    EXPECT_LT(probe.seconds, kAtOnceSeconds);

    // The first connection was closed for it, and no other.
    auto ended = [](int socket, int waitMilliseconds)
    {
        // True only for an orderly close, where recv returns 0. A poll that times out, a waiting
        // byte (recv gives 1) and a reset connection (recv gives -1) all count as not ended.
        pollfd wait = {socket, POLLIN, 0};
        char byte = 0;
        return ::poll(&wait, 1, waitMilliseconds) == 1 && ::recv(socket, &byte, 1, MSG_DONTWAIT) == 0;
    };
    // The oldest gets up to a second for its close to arrive; the others are looked at without
    // waiting, so the loop costs no time per connection.
    EXPECT_TRUE(ended(idle.front(), 1000));
    for (size_t i = 1; i < idle.size(); ++i)
        EXPECT_FALSE(ended(idle[i], 0)) << i;
    // The newest idle one is still served.
    const std::string request = "GET /geo/probe HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // An open socket alone would not prove service, so a request is sent on it. MSG_NOSIGNAL turns
    // a connection closed by the services into a failed assertion, where SIGPIPE would end the
    // test program.
    ASSERT_EQ(::send(idle.back(), request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    std::string reply;
    char buffer[4096];
    // Reads until the services close the connection or stay silent for two seconds, so the loop
    // ends whether or not they keep it open.
    for (pollfd wait = {idle.back(), POLLIN, 0}; ::poll(&wait, 1, 2000) == 1;)
    {
        const ssize_t got = ::recv(idle.back(), buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        reply.append(buffer, static_cast<size_t>(got));
    }
    // rfind with position 0 looks at the very beginning only, which makes it a "starts with" test.
    EXPECT_EQ(reply.rfind("HTTP/1.1 200 ", 0), 0u) << reply;
    for (int socket : idle)
        ::close(socket);
    EXPECT_EQ(services.Stop(SIGTERM), 0);
}

TEST(SkyServicesProcess, WithoutAPortFileThePortGoesToStandardOutputAndTheLogToStandardError)
{
    ServicesProcess services({}, false, false);
    uint16_t port = 0;
    // atoi gives 0 while no number has been printed, so the loop polls for up to about 1000 times
    // 10 ms, ten seconds, before the assertion below gives up.
    for (int i = 0; i < 1000 && port == 0; ++i)
    {
        port = static_cast<uint16_t>(std::atoi(services.Output().c_str()));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(port, 0);
    EXPECT_EQ(Get(port, "/geo/probe").status, 200);
    // SIGINT here and SIGTERM in the other tests, so that both installed handlers are exercised.
    EXPECT_EQ(services.Stop(SIGINT), 0);
    EXPECT_EQ(services.Errors().rfind("GET /geo/probe 200 ", 0), 0u) << services.Errors();
}

// The failures come from three different steps of main: loading the data folder, listening, and
// parsing the options.
TEST(SkyServicesProcess, StartUpFailuresSayWhyAndExitWithStatusOne)
{
    {
        ServicesProcess missing({"-data", "/nonexistent/sky-data"}, false);
        EXPECT_EQ(missing.Wait(), 1);
        EXPECT_NE(missing.Errors().find("no usable data folder at /nonexistent/sky-data"), std::string::npos)
            << missing.Errors();
    }
    {
        // A port taken by this test's own listener.
        const int taken = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero, which lets the system pick a free one; getsockname then reads it
        // back into the same structure.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(taken, 1), 0);
        ASSERT_EQ(::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length), 0);
        const std::string port = std::to_string(ntohs(address.sin_port));
        ServicesProcess busy({"-port", port}, false);
        EXPECT_EQ(busy.Wait(), 1);
        EXPECT_NE(busy.Errors().find("cannot listen on 127.0.0.1:" + port + ": Address already in use"),
                  std::string::npos)
            << busy.Errors();
        ::close(taken);
    }
    {
        // The value "blue" matters: with "-colour" alone the parser would stop earlier, with its
        // message about an unknown option or a missing value, and the text looked for below would
        // not appear.
        ServicesProcess unknown({"-colour", "blue"}, false);
        EXPECT_EQ(unknown.Wait(), 1);
        EXPECT_NE(unknown.Errors().find("unknown option: -colour"), std::string::npos) << unknown.Errors();
    }
}

TEST(SkyServicesProcess, HelpListsTheOptions)
{
    ServicesProcess help({"--help"}, false, false);
    // Status 0 and the text on standard output: asking for help is not a failure.
    EXPECT_EQ(help.Wait(), 0);
    for (const char* option : {"-port", "-portFile", "-data", "-log", "--help"})
        EXPECT_NE(help.Output().find(option), std::string::npos) << option;
}

TEST(SkyServicesProcess, EndsWhenItsParentEnds)
{
    // A shell starts the services and is killed: the services, its child,
    // stop and their port closes.
    TemporaryFolder folder;
    const std::string portFile = folder.Path() + "/port";
    // Starting the services in the background with "&" makes them a child of the shell, and "wait"
    // keeps the shell alive until the test kills it.
    std::string script =
        std::string(ORVEX_SKY_SERVICES_PATH) + " -portFile " + portFile + " -log /dev/null & wait";
    // Arrays and not literals, because argv needs pointers to writable characters; script is
    // non-const for the same reason.
    char shell[] = "/bin/sh", dashC[] = "-c";
    char* argv[] = {shell, dashC, script.data(), nullptr};
    pid_t parent = -1;
    ASSERT_EQ(posix_spawn(&parent, shell, nullptr, nullptr, argv, environ), 0);
    uint16_t port = 0;
    for (int i = 0; i < 1000 && port == 0; ++i)
    {
        // The port file is renamed into place complete, so the first number other than 0 read here
        // is the whole port.
        port = static_cast<uint16_t>(std::atoi(ReadFile(portFile).c_str()));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(port, 0);
    EXPECT_EQ(Get(port, "/geo/probe").status, 200);
    ::kill(parent, SIGKILL);
    // The shell cannot catch SIGKILL, so it passes nothing on to its child; the services have to
    // find out for themselves. Collecting the shell's status makes sure that it has ended.
    int status = 0;
    ::waitpid(parent, &status, 0);
    bool closed = false;
    // Each attempt is also a connection that can wake the services' poll loop, where they look at
    // their parent. A status of 0 means that no reply came, which is taken as the port being
    // closed.
    for (int i = 0; i < 500 && !closed; ++i)
    {
        closed = Get(port, "/geo/probe").status == 0;
        if (!closed)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(closed) << "the services outlived their parent";
}
} // namespace
