#pragma once

#include <cstdint>
#include <string>

namespace ios
{
// The device this process runs as. Its hardware model text comes from
// SetHardwareModel, else the environment variable "ORVEX_DEVICE_MODEL",
// else it is empty (a model no table knows). Network reachability is
// configured the same way ("ORVEX_REACHABILITY": "wifi", "cellular" or
// "none"; Wi-Fi when unset). Main thread only.
void SetHardwareModel(const char* model);
std::string GetHardwareModel();
// The user-interface idiom: 1 (pad) for a model beginning "iPad", else 0 (phone).
int GetUserInterfaceIdiom();

// The reachability flags of a network address, as the system reports them.
enum ReachabilityFlags : uint32_t
{
    kReachable = 1u << 1,
    kConnectionRequired = 1u << 2,
    kIsWWAN = 1u << 18,
};
enum class Reachability
{
    kWiFi,
    kCellular,
    kNone,
    kUnknown,
};
void SetReachability(Reachability reachability);
// False when the flags cannot be read.
bool GetReachabilityFlags(uint32_t* flags);

// The device's orientation notifications: each begin asks for them, each
// end withdraws one request (an end without a begin does nothing); they are
// generated while a request stands.
void BeginGeneratingDeviceOrientationNotifications();
void EndGeneratingDeviceOrientationNotifications();
bool IsGeneratingDeviceOrientationNotifications();

// Plays a system sound (4095 vibrates); answers the sounds played so far.
void PlaySystemSound(uint32_t soundID);
uint32_t GetLastSystemSound();
int GetSystemSoundCount();

// URLs the application asked the system to open, in order. They are only
// recorded: nothing is launched and no shell ever sees them.
void OpenURL(const char* url);
const std::string& GetLastOpenedURL();
int GetOpenedURLCount();
} // namespace ios

namespace ios
{
// The vendor identifier: a random upper-case UUID made once per install and
// kept in "VendorIdentifier" of the settings folder ($XDG_DATA_HOME/orvex3d,
// or ~/.local/share/orvex3d), readable by its owner only (mode 0600). Empty
// when no folder is known or the file cannot be made.
std::string GetIdentifierForVendor();
} // namespace ios
