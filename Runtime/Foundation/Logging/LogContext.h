#pragma once

#include <cstdint>

// For log listeners: the instance ID of the object the message being handed
// to them is about (0 for none, and outside a listener). Answered per thread
// by the log sink (LogAssert.cpp).
int32_t GetLogMessageContextInstanceID();
