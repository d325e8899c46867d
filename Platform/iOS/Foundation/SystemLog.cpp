/*
 * Formats each message into a log file or standard error under one mutex, so messages from several
 * threads do not mix; the file is opened and closed per message.
 */
#include "Platform/iOS/Foundation/SystemLog.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace ios
{
namespace
{
std::mutex s_Mutex;
std::string s_Path;
bool s_PathSet = false;
} // namespace

void SetSystemLogPath(const char* path)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Path = path != nullptr ? path : "";
    s_PathSet = true;
}

void SystemLogV(const char* format, va_list args)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    std::string path = s_Path;
    // The environment counts only until SetSystemLogPath is called; after that a null or empty
    // path selects standard error.
    if (!s_PathSet)
    {
        const char* configured = std::getenv("ORVEX_SYSTEM_LOG");
        path = configured != nullptr ? configured : "";
    }
    FILE* file = path.empty() ? stderr : std::fopen(path.c_str(), "a");
    if (file == nullptr)
        return;
    std::vfprintf(file, format, args);
    if (file != stderr)
        std::fclose(file);
    else
        std::fflush(stderr);
}

void SystemLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    SystemLogV(format, args);
    va_end(args);
}
} // namespace ios
