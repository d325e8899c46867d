#pragma once

// The sky services as a process for the tests: started with its options in
// a fresh temporary folder (its standard output and error there), its port
// read from the port file, plain HTTP exchanges with it over loopback, and
// its end with the exit status.

#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

namespace sky_services_test
{
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

std::string ReadFile(const std::string& path);

class ServicesProcess
{
public:
    // Starts the program with these arguments; with waitForPort, also
    // "-portFile" and waits (up to 10 s) until the port file is there; with
    // logToFile, "-log" with a file of the folder.
    ServicesProcess(const std::vector<std::string>& arguments, bool waitForPort = true,
                    bool logToFile = true);
    ~ServicesProcess();
    ServicesProcess(const ServicesProcess&) = delete;
    ServicesProcess& operator=(const ServicesProcess&) = delete;

    uint16_t Port() const { return m_Port; }
    pid_t Pid() const { return m_Pid; }
    const std::string& Folder() const { return m_Folder.Path(); }
    // Sends the signal and waits for the end (up to 10 s); the exit status,
    // or -1 when the process was killed or did not end.
    int Stop(int signal);
    // Waits for the end (up to 10 s) without a signal.
    int Wait();
    std::string Output() const { return ReadFile(m_Folder.Path() + "/stdout"); }
    std::string Errors() const { return ReadFile(m_Folder.Path() + "/stderr"); }
    std::string Log() const { return ReadFile(m_Folder.Path() + "/requests.log"); }

private:
    TemporaryFolder m_Folder;
    pid_t m_Pid = -1;
    uint16_t m_Port = 0;
    int m_Status = -1;
};

struct HttpExchange
{
    int status = 0;      // 0 when no reply came
    std::string headers; // the status line and header lines
    std::string body;
    double seconds = 0; // from the connection to the end of the stream
};
// Sends the bytes to 127.0.0.1:port and reads the reply to the end of the
// stream (up to 10 s); with halfClose, shuts the sending side once the bytes
// are sent.
HttpExchange Exchange(uint16_t port, const std::string& request, bool halfClose = false);
// "GET target HTTP/1.1" with a Host header.
HttpExchange Get(uint16_t port, const std::string& target);
} // namespace sky_services_test
