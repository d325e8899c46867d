#pragma once

// What the remote-call fuzz target and its seed writer share: the methods of
// the receiving script, by the index the input's first byte picks (modulo
// their count), and the view the calls are addressed to.

#include <cstdint>

namespace network_script_rpc_fuzz
{
inline constexpr const char* kMethods[] = {
    "Flag",      "Count",     "Number",  "Text",  "Player",     "View",   "Position",
    "Rotation",  "Info",      "Bytes",   "Flags", "Ints",       "Floats", "Views",
    "Positions", "Rotations", "Players", "Mixed", "Everything",
};
inline constexpr int kMethodCount = sizeof(kMethods) / sizeof(kMethods[0]);

// The view ID of the receiving view (level prefix, ID, scene ID).
inline constexpr uint32_t kViewPrefix = 0;
inline constexpr uint32_t kViewID = 9;
inline constexpr uint32_t kViewType = 1;
} // namespace network_script_rpc_fuzz
