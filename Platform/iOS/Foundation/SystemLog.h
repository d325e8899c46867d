#pragma once

#include <cstdarg>

namespace ios
{
// The device's system log. Here: the file named by SetSystemLogPath, else by
// the environment variable "ORVEX_SYSTEM_LOG", else standard error. Each
// message is appended as formatted; it is never handed to the machine's own
// system logger. Any thread.
void SetSystemLogPath(const char* path);
void SystemLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SystemLogV(const char* format, va_list args);
} // namespace ios
