#pragma once

#include <cstddef>
#include <string>

#include "Runtime/Foundation/Strings/EngineString.h"

// Small services of the platform layer that many parts share.

// The SHA-1 digest of the bytes as 40 lower-case hexadecimal digits.
std::string SHA1HexDigest(const void* bytes, size_t length);

// Platform strings hold valid UTF-8 only: text that is not valid UTF-8 (or a
// null pointer) becomes the empty string, never a missing one.
std::string UTF8ToNSString(const char* text);
std::string UTF8ToNSString(const EngineString& text);
EngineString NSStringToUTF8(const std::string& text);
bool IsValidUTF8(const char* bytes, size_t length);
