#pragma once

#include "Runtime/Foundation/Strings/EngineString.h"

// Appends "Memory overview" and one line per listed allocator (name, used,
// peak and reserved bytes) to `text`.
void PrintMemoryOverview(ScratchString& text);
