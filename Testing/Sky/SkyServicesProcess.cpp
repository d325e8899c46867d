/*
 * Runs the services program as a child process and talks to it over raw loopback sockets. The
 * constructor spawns it with its files in a private temporary folder and polls for the port file;
 * a test then passes the port to the exchange functions and ends the process through a signal or a
 * plain wait. The process id doubles as the state: it is positive only while there is a child left
 * to reap.
 */
#include "Testing/Sky/SkyServicesProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sky_services_test
{
namespace
{
// Limits each wait separately: start-up, process end and the reading of a reply.
constexpr auto kPatience = std::chrono::seconds(10);
} // namespace

TemporaryFolder::TemporaryFolder()
{
    // mkdtemp writes the chosen name over the six X in place, so the pattern has to be a
    // modifiable string. On failure the path stays empty, and the destructor then removes nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "sky-services-XXXXXX").string();
    if (::mkdtemp(pattern.data()))
        m_Path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    // The overload with an error code reports failures there, so a failed removal doesn't throw
    // out of the destructor.
    std::error_code ignored;
    if (!m_Path.empty())
        std::filesystem::remove_all(m_Path, ignored);
}

std::string ReadFile(const std::string& path)
{
    // A file that can't be opened reads as "", the same as an empty one; the start-up polling
    // relies on this.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ServicesProcess::ServicesProcess(const std::vector<std::string>& arguments, bool waitForPort, bool logToFile)
{
    std::vector<std::string> words = {ORVEX_SKY_SERVICES_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const std::string portFile = m_Folder.Path() + "/port";
    if (waitForPort)
        words.insert(words.end(), {"-portFile", portFile});
    if (logToFile)
        words.insert(words.end(), {"-log", m_Folder.Path() + "/requests.log"});
    // These pointers lead into the strings of words, which must therefore stay unchanged until the
    // spawn. The null pointer marks the end of the list.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (m_Folder.Path() + "/stdout").c_str(), O_WRONLY | O_CREAT,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, (m_Folder.Path() + "/stderr").c_str(), O_WRONLY | O_CREAT,
                                     0644);
    const int spawned = posix_spawn(&m_Pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
    {
        // With the id at -1 the destructor sends no signal, and a later wait returns -1 at once.
        ADD_FAILURE() << "cannot start " << argv[0];
        m_Pid = -1;
        return;
    }
    if (!waitForPort)
        return;
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < until)
    {
        const std::string text = ReadFile(portFile);
        if (!text.empty())
        {
            m_Port = static_cast<uint16_t>(std::atoi(text.c_str()));
            return;
        }
        // Notices a child that ended before writing its port, instead of waiting out the limit.
        // This call also reaps it, so the id is dropped while m_Status keeps the exit status for a
        // later Wait().
        if (::waitpid(m_Pid, &m_Status, WNOHANG) == m_Pid)
        {
            m_Pid = -1;
            ADD_FAILURE() << "the services ended at start-up: " << Errors();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The child is still running here and its id is kept, so the destructor ends it.
    ADD_FAILURE() << "no port file within the time limit";
}

ServicesProcess::~ServicesProcess()
{
    // The destructor body runs before the members are destroyed, so the process is gone before
    // m_Folder deletes the files it writes to.
    if (m_Pid > 0)
        Stop(SIGKILL);
}

int ServicesProcess::Stop(int signal)
{
    // Once the child is reaped no signal goes out, and the result is the remembered status.
    if (m_Pid > 0)
        ::kill(m_Pid, signal);
    return Wait();
}

int ServicesProcess::Wait()
{
    // An exit with code 3 gives 3; an end by a signal gives -1, as does the initial m_Status when
    // nothing was started.
    if (m_Pid <= 0)
        return WIFEXITED(m_Status) ? WEXITSTATUS(m_Status) : -1;
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < until)
    {
        if (::waitpid(m_Pid, &m_Status, WNOHANG) == m_Pid)
        {
            m_Pid = -1;
            return WIFEXITED(m_Status) ? WEXITSTATUS(m_Status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(m_Pid, SIGKILL);
    ::waitpid(m_Pid, &m_Status, 0);
    // The blocking wait has reaped the child, so its id may be given to another process and must
    // not be signalled again.
    m_Pid = -1;
    return -1;
}

// Reads until the peer closes the stream, an error occurs or the time is up, so a connection that
// stays open costs the whole limit. Whatever arrived by then is still parsed.
HttpExchange Exchange(uint16_t port, const std::string& request, bool halfClose)
{
    HttpExchange exchange;
    const auto start = std::chrono::steady_clock::now();
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (socket < 0 || ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    {
        if (socket >= 0)
            ::close(socket);
        return exchange;
    }
    size_t sent = 0;
    while (sent < request.size())
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the test process. One call may take only part of the bytes, hence the
        // loop.
        const ssize_t put = ::send(socket, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (put <= 0)
            break;
        sent += static_cast<size_t>(put);
    }
    if (halfClose)
        ::shutdown(socket, SHUT_WR);
    std::string reply;
    const auto until = std::chrono::steady_clock::now() + kPatience;
    char buffer[8192];
    while (std::chrono::steady_clock::now() < until)
    {
        // The short poll lets the loop check its deadline even when the peer stays silent.
        pollfd wait = {socket, POLLIN, 0};
        if (::poll(&wait, 1, 100) <= 0)
            continue;
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        reply.append(buffer, static_cast<size_t>(got));
    }
    ::close(socket);
    exchange.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const size_t end = reply.find("\r\n\r\n");
    // A reply without this start or without the blank line keeps status 0, though its duration is
    // already set.
    if (reply.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos)
        return exchange;
    // "HTTP/1.1 " is 9 characters long, so the number starts at offset 9, and atoi stops at the
    // space after it.
    exchange.status = std::atoi(reply.c_str() + 9);
    exchange.headers = reply.substr(0, end);
    exchange.body = reply.substr(end + 4);
    return exchange;
}

HttpExchange Get(uint16_t port, const std::string& target)
{
    return Exchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n");
}
} // namespace sky_services_test
