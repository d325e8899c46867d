#pragma once

#include <cstddef>
#include <string_view>

#include "Runtime/Foundation/Strings/EngineString.h"

// Path-name arithmetic on "/" separated text. No other separator is
// recognised and nothing is normalised: callers get exactly the text
// arithmetic below, so results are predictable for any handler's paths.

// Longest path text the file system keeps (its entries hold 1040 bytes with
// the terminator). Whatever writes, deletes or moves refuses a longer path
// rather than act on a cut-down one, which would name a different file.
const size_t kMaxPathNameLength = 1039;

// a and b with exactly one "/" between them; an empty side yields the other.
EngineString AppendPathName(std::string_view a, std::string_view b);
// path + "." + extension; the path unchanged for an empty extension.
EngineString AppendPathNameExtension(std::string_view path, std::string_view extension);
// The text after the last "." of the last component; empty when there is none.
EngineString GetPathNameExtension(std::string_view path);
// The path cut at the last "." of its last component; unchanged when there is none.
EngineString DeletePathNameExtension(std::string_view path);
// The text after the last "/"; the whole path when there is none.
EngineString GetLastPathNameComponent(std::string_view path);
// The parent: trailing "/" ignored, the last component and the "/" run before
// it removed; "/" when only the root remains; empty when there is no parent.
EngineString DeleteLastPathNameComponent(std::string_view path);
// The text after the first "/"; empty when there is none.
EngineString GetPathAfterFirstSeparator(std::string_view path);
// The path without a single leading "/" (a leading "//" is kept).
EngineString StripLeadingSeparator(std::string_view path);

// Every "\" becomes "/", in place (up to the terminating NUL for C strings).
void ConvertBackslashes(char* text);
void ConvertBackslashes(EngineString& text);

// atStart: skips the prefix when the path begins with it; otherwise skips past
// the first occurrence of the prefix anywhere in the path. Either way any "/"
// characters that follow are skipped too. Returns a pointer into path.
const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool atStart);
