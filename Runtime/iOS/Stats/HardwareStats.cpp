/*
 * Collects facts about the device, its graphics capabilities and the build, and posts them once as
 * a form signed with a salted digest. ReportHardwareStats drives it all: it checks the conditions,
 * stores the done mark, then passes the collected values through the digest and the form builder
 * into a web request. The endpoint, the salt, the loopback switch and the request are file
 * statics, so replacements must be set before the report runs. The request is held until
 * ReleaseHardwareStatsRequest gives it up.
 */
#include "Runtime/iOS/Stats/HardwareStats.h"

#include "Platform/iOS/UIKit/Application.h"
#include "Platform/iOS/UIKit/Device.h"
#include "Runtime/Files/WWW/WWW.h"
#include "Runtime/Foundation/CommandLine/CommandLine.h"
#include "Runtime/Foundation/Platform/PlatformInfo.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/iOS/Device/DeviceServices.h"
#include "Runtime/Player/Settings/PlayerPrefs.h"

#include <cstdio>
#include <cstring>

// The build's endpoint and salt (generated in the build folder).
#include "HardwareStatsSettings.h"

const char* const kHardwareStatsDoneKey = "StatsDone";

namespace
{
const char* const kEngineVersion = "5.3.0p0";
const size_t kSaltLength = 28;

// Holds the reference that ReleaseHardwareStatsRequest gives back; GetHardwareStatsRequest lends
// the pointer without adding one.
WWW* s_Request = nullptr;
std::string s_Endpoint = ORVEX_STATS_ENDPOINT;
std::string s_Salt = ORVEX_STATS_SALT;

void SetBitIf(uint32_t& bits, int bit, bool condition)
{
    if (condition)
        bits |= 1u << bit;
}

uint32_t TextureFormatBits(const GraphicsCaps& caps)
{
    // A format's place in this table, not its number, decides its bit: format 12 stands at index 7
    // and sets bit 8. Reordering the table changes the meaning of the reported value.
    static const int kFormats[9] = {1, 2, 3, 4, 5, 7, 10, 12, 30};
    uint32_t bits = 1;
    for (int i = 0; i < 9; ++i)
        SetBitIf(bits, i + 1, caps.textureFormatSupport[kFormats[i]]);
    return bits;
}

uint32_t RenderTextureFormatBits(const GraphicsCaps& caps)
{
    // Bit 0 is set in every report. Here, unlike in the texture table, the bit is the format
    // number itself, from 1 to 7.
    uint32_t bits = 1;
    for (int format = 1; format <= 7; ++format)
        SetBitIf(bits, format, caps.renderTextureFormatSupport[format]);
    return bits;
}

uint32_t FeatureBits(const GraphicsCaps& caps)
{
    // Bit 0 is constant and bit 1 is set for level 2 alone, so the facts that follow start at bit
    // 2.
    uint32_t bits = caps.npotTextureLevel == 2 ? 3u : 1u;
    // The order is part of the reported format: hasStencil at index 7 becomes bit 9, and the last
    // entry becomes bit 13. A new fact belongs at the end, with the array size and the loop bound
    // raised together.
    const bool facts[12] = {
        caps.renderTextures,  caps.cubemapRenderTextures, caps.textures3D,           caps.computeShaders,
        caps.instancedDraws,  caps.nativeDepthTextures,   caps.hasShadows,           caps.hasStencil,
        caps.twoSidedStencil, caps.hasSRGBReadWrite,      caps.anisotropicFiltering, caps.hasMipLevelBias};
    for (int i = 0; i < 12; ++i)
        SetBitIf(bits, i + 2, facts[i]);
    return bits;
}

void AppendNumber(std::string& body, const char* name, int32_t value)
{
    // The longest value, -2147483648, takes 11 characters and the terminator, so 16 bytes are
    // enough.
    char text[16];
    snprintf(text, sizeof(text), "%i", value);
    body += name;
    body += text;
}

void AppendEscaped(std::string& body, const char* name, const std::string& value)
{
    body += name;
    body += EscapeFormValue(value.c_str());
}

// Accepts exactly 28 printable ASCII characters, which also turns away an empty salt. A byte above
// 0x7E fails whether char is signed or not: it is either negative and below 0x20, or above the
// upper limit.
bool IsAcceptedSalt(const std::string& salt)
{
    if (salt.size() != kSaltLength)
        return false;
    for (char c : salt)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}
} // namespace

std::string EscapeFormValue(const char* text)
{
    static const char kHex[] = "0123456789abcdef";
    static const char kReserved[] = "@&;:<>=?\"'/\\!#%+";
    std::string escaped;
    if (text == nullptr)
        return escaped;
    // The bytes are read as unsigned so that the shift below gives an index from 0 to 15. A
    // negative char would index outside kHex.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
    {
        const unsigned char c = *p;
        // The blank is handled before the range test, which would let it through unchanged as
        // 0x20.
        if (c == ' ')
            escaped += '+';
        else if (c < 0x20 || c > 0x7E || std::strchr(kReserved, c) != nullptr)
        {
            // Each byte is escaped by itself, so a two-byte UTF-8 character becomes two groups: C3
            // A9 is written as "%c3%a9", and a slash as "%2f".
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        }
        else
            escaped += static_cast<char>(c);
    }
    return escaped;
}

std::string ShortenGfxVersion(const std::string& version, const std::string& driver)
{
    if (driver.empty())
        return version;
    // The first occurrence counts. For version "ES 3.0 Drv-7" and driver "Drv-7" it is found at 7,
    // and erasing 6 characters from index 6 leaves "ES 3.0". An index below 2 would leave nothing
    // in front of the removed separator.
    const size_t at = version.find(driver);
    if (at == std::string::npos || at < 2)
        return version;
    std::string shortened = version;
    shortened.erase(at - 1, driver.size() + 1);
    return shortened;
}

std::string FormatStatsScreen(unsigned width, unsigned height)
{
    // Two ten-digit numbers, the three characters between them and the terminator take 24 bytes at
    // most.
    char text[32];
    snprintf(text, sizeof(text), "%u x %u", width, height);
    return text;
}

HardwareStatsValues CollectHardwareStatsValues()
{
    HardwareStatsValues values;
    const GraphicsCaps& caps = GetGraphicsCaps();
    values.os = GetOSDescription();
    values.cpu = GetCPUArchitectureName();
    values.gfxName = caps.rendererName.c_str();
    values.gfxVendor = caps.vendorName.c_str();
    values.gfxDriver = caps.driverText.c_str();
    // Needs gfxDriver from the line above; with an empty driver the version would stay
    // unshortened.
    values.gfxVersion = ShortenGfxVersion(caps.versionText.c_str(), values.gfxDriver);
    values.gfxShader = caps.shaderLevel;
    values.hasGfxDevice = IsGfxDevice();
    // The renderer can be asked only of an existing device. The 0 used otherwise is not sent,
    // because the form leaves the field out.
    values.gfxApi = values.hasGfxDevice ? GetGfxDevice().GetRenderer() : 0;
    values.gfxTex = TextureFormatBits(caps);
    values.gfxRT = RenderTextureFormatBits(caps);
    values.gfxFlags = FeatureBits(caps);
    values.cpuCount = GetProcessorCount();
    values.cpuFrequency = GetCPUFrequency();
    values.ram = QuerySystemMemory();
    values.vram = static_cast<int32_t>(caps.videoMemoryMB);
    if (const ScreenManager* screen = GetScreenManagerPtr())
    {
        values.screen = FormatStatsScreen(static_cast<unsigned>(screen->GetWidth()),
                                          static_cast<unsigned>(screen->GetHeight()));
        values.dpi = static_cast<int32_t>(screen->GetDPI());
    }
    else
        values.screen = FormatStatsScreen(0, 0);
    values.platform = GetRuntimePlatform();
    // These two bits are set in every report; bits 24 and 25 depend on the graphics capabilities.
    values.flags = (1u << 6) | (1u << 11);
    SetBitIf(values.flags, 24, !caps.uvStartsAtTop);
    SetBitIf(values.flags, 25, caps.isGLES);
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
    {
        values.appId = settings->bundleIdentifier.c_str();
        values.projectId = settings->cloudProjectId.c_str();
    }
    const char* uuid = GetDeviceIdentifier();
    // A std::string must not be assigned from a null pointer, so a missing identifier becomes an
    // empty text.
    values.uuid = uuid != nullptr ? uuid : "";
    values.model = QueryHardwareModel();
    values.engineVersion = kEngineVersion;
    if (const BuildSettings* build = GetBuildSettingsPtr())
        values.buildVersion = build->GetVersion().c_str();
    return values;
}

std::string ComputeHardwareStatsDigest(const std::string& salt, const HardwareStatsValues& values)
{
    // The parts are joined without separators, so their order matters. The version is the
    // shortened one and the driver text is not included, which means a change to the shortening
    // changes the digest too.
    const std::string input =
        salt + values.uuid + values.os + values.cpu + values.gfxName + values.gfxVendor + values.gfxVersion;
    uint8_t digest[16];
    ComputeMD5(input.data(), input.size(), digest);
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : digest)
    {
        // Both halves are written even when the first is zero, so byte 0x0a gives "0a" and the
        // text has 32 digits.
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

std::string BuildHardwareStatsForm(const HardwareStatsValues& values, const std::string& digest)
{
    std::string body;
    AppendEscaped(body, "os=", values.os);
    AppendEscaped(body, "&cpu=", values.cpu);
    AppendEscaped(body, "&gfxname=", values.gfxName);
    AppendEscaped(body, "&gfxvendor=", values.gfxVendor);
    AppendEscaped(body, "&gfxversion=", values.gfxVersion);
    AppendEscaped(body, "&gfxdriver=", values.gfxDriver);
    AppendNumber(body, "&gfxshader=", values.gfxShader);
    // Left out rather than sent as 0, so that a missing device cannot be taken for a renderer
    // number.
    if (values.hasGfxDevice)
        AppendNumber(body, "&gfxapi=", values.gfxApi);
    AppendNumber(body, "&gfxtex=", static_cast<int32_t>(values.gfxTex));
    AppendNumber(body, "&gfxrt=", static_cast<int32_t>(values.gfxRT));
    AppendNumber(body, "&gfxflags=", static_cast<int32_t>(values.gfxFlags));
    AppendNumber(body, "&cpucount=", values.cpuCount);
    AppendNumber(body, "&cpufreq=", values.cpuFrequency);
    AppendNumber(body, "&ram=", values.ram);
    AppendNumber(body, "&vram=", values.vram);
    AppendEscaped(body, "&screen=", values.screen);
    AppendNumber(body, "&dpi=", values.dpi);
    AppendNumber(body, "&platform=", values.platform);
    // The two top bits make the signed number negative. With only bits 6 and 11 set, flags is 2112
    // and the field reads -1073739712.
    AppendNumber(body, "&flags=", static_cast<int32_t>(values.flags | 0xC0000000u));
    body += "&hash=" + digest;
    AppendEscaped(body, "&appId=", values.appId);
    body += "&uuid=" + values.uuid;
    body += "&model=" + values.model;
    body += "&orvex=" + values.engineVersion;
    body += "&build=" + values.buildVersion;
    if (!values.projectId.empty())
        body += "&projectId=" + values.projectId;
    return body;
}

// Nothing is checked here; ReportHardwareStats tests both texts when it runs.
void SetHardwareStatsSettings(const std::string& endpoint, const std::string& salt)
{
    s_Endpoint = endpoint;
    s_Salt = salt;
}

namespace
{
bool s_LoopbackAllowed = false;
} // namespace

void SetHardwareStatsLoopbackAllowed(bool allowed)
{
    s_LoopbackAllowed = allowed;
}

bool IsAcceptedStatsEndpoint(const std::string& endpoint)
{
    if (endpoint.rfind("https://", 0) == 0)
        return endpoint.size() > 8;
    // Tests talk to a loopback server without certificates.
    if (!s_LoopbackAllowed)
        return false;
    static const char kLoopback[] = "http://127.0.0.1";
    if (endpoint.rfind(kLoopback, 0) != 0)
        return false;
    // The character after the address must end the host. A further digit or a dot would name a
    // different host that merely begins with the same text, so only the end, a port or a path is
    // accepted.
    const char next = endpoint.size() > sizeof(kLoopback) - 1 ? endpoint[sizeof(kLoopback) - 1] : '\0';
    return next == '\0' || next == ':' || next == '/';
}

void ReportHardwareStats()
{
    if (!IsInteractiveSession())
        return;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr || !settings->GetSubmitAnalytics())
        return;
    if (PlayerPrefsGetString(kHardwareStatsDoneKey, "") == "yes")
        return;
    // A build without its statistics settings has nowhere to report to; the
    // settings are never logged.
    if (!IsAcceptedStatsEndpoint(s_Endpoint) || !IsAcceptedSalt(s_Salt))
        return;
    // Stored first: a report that fails on the way is never tried again.
    PlayerPrefsSetString(kHardwareStatsDoneKey, "yes");

    const HardwareStatsValues values = CollectHardwareStatsValues();
    const std::string body = BuildHardwareStatsForm(values, ComputeHardwareStatsDigest(s_Salt, values));
    WWWHeaders headers;
    headers["Content-Type"] = "application/x-www-form-urlencoded";
    // Gives up a request still held from an earlier call, which would leak once the pointer is
    // overwritten.
    ReleaseHardwareStatsRequest();
    s_Request = WWW::Create(s_Endpoint.c_str(), reinterpret_cast<const uint8_t*>(body.data()),
                            static_cast<int32_t>(body.size()), headers, false, 0, 0, 0);
}

void ReleaseHardwareStatsRequest()
{
    if (s_Request == nullptr)
        return;
    s_Request->Release();
    // Cleared so that a second release does nothing and GetHardwareStatsRequest answers null.
    s_Request = nullptr;
}

WWW* GetHardwareStatsRequest()
{
    return s_Request;
}
