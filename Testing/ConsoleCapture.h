#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Testing/LogCapture.h"

// Collects what PrintConsole prints while alive (instead of printing it);
// restores the test console hook at the end. Main thread only.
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

    const std::string& text() const { return Text(); }

private:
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
        Text() += buffer;
        return 0;
    }
};
