#pragma once

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Testing/LogCapture.h"

// Collects what PrintConsole prints while alive (instead of printing it);
// restores the test console hook at the end. Made and destroyed on the main
// thread; any thread may print meanwhile (threads it should hear from start
// after it and are joined before it goes).
class ConsoleCapture
{
public:
    ConsoleCapture()
    {
        Text().clear();
        SetConsoleCallback(&Hook);
    }
    ~ConsoleCapture() { InstallTestLogListener(); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::string text() const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Text();
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::string& Text()
    {
        static std::string text;
        return text;
    }
    static int Hook(int, const char* format, va_list args)
    {
        char buffer[4096];
        va_list copy;
        va_copy(copy, args);
        std::vsnprintf(buffer, sizeof(buffer), format, copy);
        va_end(copy);
        std::lock_guard<std::mutex> lock(Mutex());
        Text() += buffer;
        return 0;
    }
};
