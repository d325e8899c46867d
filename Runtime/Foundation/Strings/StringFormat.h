#pragma once

#include <cstdarg>

#include "Runtime/Foundation/Strings/EngineString.h"

// printf-style formatting through a 10,240-byte stack buffer; longer output is
// cut at 10,239 bytes.
constexpr int kFormatStringBufferSize = 10240;

EngineString FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
EngineString FormatStringV(const char* format, va_list args);
ScratchString FormatScratchString(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScratchString FormatScratchStringV(const char* format, va_list args);

// The text followed by the string, as a new string (the string's bytes all
// kept, zeros included).
EngineString ConcatEngineString(const char* text, const EngineString& string);
