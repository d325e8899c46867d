#pragma once

#include <string_view>

#include "Runtime/Foundation/Strings/EngineString.h"

// The engine's process-wide copy buffer, empty at start. Main thread.
EngineString GetClipboardText();
void SetClipboardText(std::string_view text);
