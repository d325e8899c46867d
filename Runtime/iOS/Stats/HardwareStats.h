#pragma once

#include <cstdint>
#include <string>

// The hardware statistics report: once per installation, a URL-encoded form
// describing the device and its graphics capabilities is posted to the
// statistics endpoint and never read back. The request lives until the
// player's clean-up.
//
// The endpoint and the digest salt are settings of the build, never part of
// the sources: the CMake variable ORVEX_STATS_SETTINGS_FILE names a file
// outside the source tree holding the endpoint and the salt, one per line,
// which configuring turns into a header in the build folder (so no command
// line or build log shows them). Without both no report is built or sent, and
// they are never logged. Only https endpoints are accepted (and plain http to
// 127.0.0.1, which tests use).
//
// Main thread only (player start-up and clean-up).

// The preference that records that a report was started.
extern const char* const kHardwareStatsDoneKey; // "StatsDone"

// Every value the report carries, as collected from the device.
struct HardwareStatsValues
{
    std::string os;
    std::string cpu;
    std::string gfxName;
    std::string gfxVendor;
    std::string gfxVersion; // already shortened
    std::string gfxDriver;
    int32_t gfxShader = 0;
    bool hasGfxDevice = false;
    int32_t gfxApi = 0;
    uint32_t gfxTex = 0;
    uint32_t gfxRT = 0;
    uint32_t gfxFlags = 0;
    int32_t cpuCount = 0;
    int32_t cpuFrequency = 0;
    int32_t ram = 0;
    int32_t vram = 0;
    std::string screen;
    int32_t dpi = 0;
    int32_t platform = 0;
    uint32_t flags = 0; // without bits 30 and 31, which are added when written
    std::string appId;
    std::string uuid;
    std::string model;
    std::string engineVersion;
    std::string buildVersion;
    std::string projectId;
};

// Escapes one form value: a blank becomes "+", control bytes, bytes above
// 0x7E and the sixteen reserved characters "@&;:<>=?\"'/\\!#%+" become "%xx"
// with lower-case hexadecimal digits; every other byte passes unchanged.
std::string EscapeFormValue(const char* text);
// The version text without the driver text and the one character before it,
// when the driver occurs at index 2 or later; unchanged otherwise.
std::string ShortenGfxVersion(const std::string& version, const std::string& driver);
// "%u x %u".
std::string FormatStatsScreen(unsigned width, unsigned height);

HardwareStatsValues CollectHardwareStatsValues();
// The MD5 digest of salt, uuid, os, cpu, gfx name, vendor and shortened
// version, as 32 lower-case hexadecimal digits.
std::string ComputeHardwareStatsDigest(const std::string& salt, const HardwareStatsValues& values);
// The 26 form fields in their fixed order.
std::string BuildHardwareStatsForm(const HardwareStatsValues& values, const std::string& digest);

// Replaces the build's endpoint and salt (tests). Empty texts disable the report.
void SetHardwareStatsSettings(const std::string& endpoint, const std::string& salt);
// Lets plain http to 127.0.0.1 through, for tests that talk to a loopback
// server without certificates; off unless a test turns it on.
void SetHardwareStatsLoopbackAllowed(bool allowed);
// Whether the endpoint is one the report may be sent to: https, or the
// loopback address while a test allows it.
bool IsAcceptedStatsEndpoint(const std::string& endpoint);

// Builds and sends the report when the conditions hold; called once by the
// player's graphics start-up.
void ReportHardwareStats();
// Releases the report's request, finished or not; called by the player's clean-up.
void ReleaseHardwareStatsRequest();
// The report's request while it is held (tests); null otherwise.
class WWW;
WWW* GetHardwareStatsRequest();
