// orvex-sky-services: the sky view's web services on loopback, answered
// from the data folder generate_sky_data.py writes at build time.

#include "Tools/SkyServices/SkyData.h"
#include "Tools/SkyServices/SkyHttpServer.h"
#include "Tools/SkyServices/SkyServiceRouter.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace
{
// The steps of main run in a fixed order: options, signal handlers, data folder, log, router,
// listening socket, and only then the announcement of the port, so that whoever reads the port
// finds a socket already listening. A failure at any of these steps returns through Fail with its
// reason on standard error. After that main stays inside the server's Run, and g_Stop is what the
// signal handler and that call share.
constexpr const char* kProgram = "orvex-sky-services";

// A signal handler may portably write only a flag of this kind, and volatile makes the loop that
// gets its address read it afresh.
volatile std::sig_atomic_t g_Stop = 0;

void RequestStop(int)
{
    // Nothing but a store happens here, because logging or closing files is not allowed at the
    // arbitrary point where a signal interrupts the program.
    g_Stop = 1;
}

void PrintUsage(std::FILE* out)
{
    std::fprintf(out,
                 "Usage: %s [options]\n"
                 "Answers the sky view's web services on 127.0.0.1 until SIGTERM or SIGINT, or until its\n"
                 "parent process ends.\n"
                 "  -port N         the port to listen on (default 0: one the system gives)\n"
                 "  -portFile FILE  write the port there (atomically) instead of to standard output\n"
                 "  -data DIR       the data folder (default: %s)\n"
                 "  -log FILE       append the request lines there instead of to standard error\n"
                 "  --help          this text\n",
                 kProgram, ORVEX_SKY_SERVICES_DATA_DIR);
}

int Fail(const std::string& message)
{
    // The status is returned and not passed to exit, so main can write "return Fail(...)" and its
    // locals are still destroyed.
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    return 1;
}

// Writes the port beside the file, then renames it into place, so that a
// reader never sees a partial number.
bool WritePortFile(const std::string& path, uint16_t port, std::string& error)
{
    // The temporary file lies in the target's own folder because a rename is atomic only within
    // one file system. The process id keeps two instances apart: "/run/port" becomes
    // "/run/port.tmp42" for process 42.
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    std::FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file)
    {
        error = "cannot write " + temporary + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fprintf(file, "%u\n", static_cast<unsigned>(port)) > 0;
    // fclose stands first so that the file is closed even after a failed write, and because
    // buffered output may fail only there, on a full disk for example. The rename is reached only
    // when both went well.
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        error = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

struct Options
{
    // Wider than a port, so that ParseOptions can see and refuse 65536 before main narrows the
    // value to 16 bits.
    long port = 0;
    std::string portFile;
    std::string data = ORVEX_SKY_SERVICES_DATA_DIR;
    std::string log;
};

// False with a message for an unknown option or a missing or bad value.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        // Each option here takes a value, so a last argument standing alone is refused before its
        // name is looked at, which is why the message names both causes.
        if (i + 1 >= argc)
        {
            error = "unknown option or missing value: " + option + " (--help lists the options)";
            return false;
        }
        const std::string value = argv[++i];
        if (option == "-port")
        {
            char* end = nullptr;
            options.port = std::strtol(value.c_str(), &end, 10);
            // The empty text needs its own test, since strtol then leaves end on the terminator as
            // it does after a full parse. "80x" stops at the x, and a number too large for long
            // comes back as the largest long, above 65535.
            if (value.empty() || *end != '\0' || options.port < 0 || options.port > 65535)
            {
                error = "-port takes a number from 0 to 65535, not " + value;
                return false;
            }
        }
        else if (option == "-portFile")
            options.portFile = value;
        else if (option == "-data")
            options.data = value;
        else if (option == "-log")
            options.log = value;
        else
        {
            error = "unknown option: " + option + " (--help lists the options)";
            return false;
        }
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    // A scan of its own, ahead of ParseOptions, which would refuse a lone --help as an option
    // without a value.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-help") == 0)
        {
            PrintUsage(stdout);
            return 0;
        }
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error))
        return Fail(error);

    // The services end with the process that started them: the poll loop
    // looks at its parent on every wake. (Not the parent-death signal: that
    // follows the thread that started the process, which may end first.)
    const pid_t parent = ::getppid();
    // Installed before the data are loaded, so a signal during loading is remembered in g_Stop and
    // does not kill the process.
    struct sigaction stop = {};
    stop.sa_handler = &RequestStop;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    // Without this, writing to a connection whose client has gone would end the whole process; now
    // the write fails with EPIPE.
    std::signal(SIGPIPE, SIG_IGN);

    sky_services::SkyData data;
    if (!sky_services::LoadSkyData(options.data, data, error))
        return Fail("no usable data folder at " + options.data + ": " + error);
    std::FILE* log = stderr;
    if (!options.log.empty() && !(log = std::fopen(options.log.c_str(), "a")))
        return Fail("cannot open the log " + options.log + ": " + std::strerror(errno));
    const sky_services::SkyServiceRouter router(data);
    sky_services::SkyHttpServer server(router, log);
    // The cast loses nothing, as ParseOptions has limited the range. For port 0 the number to
    // announce is known only afterwards, from server.Port().
    if (!server.Listen(static_cast<uint16_t>(options.port), error))
        return Fail(error);
    if (options.portFile.empty())
    {
        std::printf("%u\n", static_cast<unsigned>(server.Port()));
        // Standard output into a pipe is buffered in full, so without the flush a waiting reader
        // would not see the port while the services run.
        std::fflush(stdout);
    }
    else if (!WritePortFile(options.portFile, server.Port(), error))
        return Fail(error);
    // A parent of 1 means that init started the process, or that the starter had already ended
    // when getppid ran; Run is then given 0 and no process id.
    server.Run(&g_Stop, parent == 1 ? 0 : parent);
    if (log != stderr)
        std::fclose(log);
    return 0;
}
