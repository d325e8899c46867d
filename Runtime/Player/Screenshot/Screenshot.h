#pragma once

#include <cstdint>

#include "Runtime/Foundation/Strings/EngineString.h"

// Screenshots asked for by scripts. A request is only recorded here; the
// platform layer asks at the end of a rendered frame whether one is pending
// and has it captured then.
//
// Threading: main thread only.

// Records a request for the file name inside the user documents folder; the
// size factor is clamped to [0, 16]. A new request replaces a pending one.
void RequestScreenshot(const char* fileName, int32_t sizeFactor);
bool IsScreenshotRequested();
// The pending request's full path and size factor; empty and 0 when none.
EngineString GetRequestedScreenshotPath();
int32_t GetRequestedScreenshotSizeFactor();
// Drops the pending request.
void ClearScreenshotRequest();
