/*
 * Describes the device from process-wide variables and records what the application asks of it.
 * For the model and the reachability a setter wins over the environment, while sounds and URLs are
 * just stored and counted. The later part keeps the vendor identifier: it finds and creates the
 * settings folder, returns the stored UUID when well formed, and otherwise generates one and
 * returns it only after it is in place on disk. The variables have no locking, so callers must
 * stay on one thread.
 */
#include "Platform/iOS/UIKit/Device.h"

#include <cstdlib>
#include <cstring>

namespace ios
{
namespace
{
std::string s_Model;
// Kept apart from the text so that a model set to empty still overrides the environment.
bool s_ModelSet = false;
Reachability s_Reachability = Reachability::kWiFi;
bool s_ReachabilitySet = false;
uint32_t s_LastSound = 0;
int s_SoundCount = 0;
std::string s_LastURL;
int s_URLCount = 0;
int s_OrientationNotificationRequests = 0;

Reachability ConfiguredReachability()
{
    if (s_ReachabilitySet)
        return s_Reachability;
    const char* text = std::getenv("ORVEX_REACHABILITY");
    if (text == nullptr || std::strcmp(text, "wifi") == 0)
        return Reachability::kWiFi;
    if (std::strcmp(text, "cellular") == 0)
        return Reachability::kCellular;
    if (std::strcmp(text, "none") == 0)
        return Reachability::kNone;
    // Unrecognized text ends here, and GetReachabilityFlags then reports failure.
    return Reachability::kUnknown;
}
} // namespace

void SetHardwareModel(const char* model)
{
    s_Model = model != nullptr ? model : "";
    s_ModelSet = true;
}

std::string GetHardwareModel()
{
    if (s_ModelSet)
        return s_Model;
    const char* model = std::getenv("ORVEX_DEVICE_MODEL");
    return model != nullptr ? model : "";
}

int GetUserInterfaceIdiom()
{
    // Searching backwards from position 0 can match only at the start: "iPad4,1" gives 1,
    // "iPhone7,2" gives 0.
    return GetHardwareModel().rfind("iPad", 0) == 0 ? 1 : 0;
}

void SetReachability(Reachability reachability)
{
    s_Reachability = reachability;
    s_ReachabilitySet = true;
}

// Writes through flags only when it returns true; cellular gives 2 + 262144 = 262146.
bool GetReachabilityFlags(uint32_t* flags)
{
    switch (ConfiguredReachability())
    {
    case Reachability::kWiFi:
        *flags = kReachable;
        return true;
    case Reachability::kCellular:
        *flags = kReachable | kIsWWAN;
        return true;
    case Reachability::kNone:
        *flags = kConnectionRequired;
        return true;
    case Reachability::kUnknown:
        break;
    }
    return false;
}

void BeginGeneratingDeviceOrientationNotifications()
{
    ++s_OrientationNotificationRequests;
}

void EndGeneratingDeviceOrientationNotifications()
{
    // Without this test an unmatched end would make the count negative and cancel a later begin.
    if (s_OrientationNotificationRequests > 0)
        --s_OrientationNotificationRequests;
}

bool IsGeneratingDeviceOrientationNotifications()
{
    return s_OrientationNotificationRequests > 0;
}

void PlaySystemSound(uint32_t soundID)
{
    s_LastSound = soundID;
    ++s_SoundCount;
}

uint32_t GetLastSystemSound()
{
    return s_LastSound;
}
int GetSystemSoundCount()
{
    return s_SoundCount;
}

void OpenURL(const char* url)
{
    // A null URL is recorded as empty text and still counted.
    s_LastURL = url != nullptr ? url : "";
    ++s_URLCount;
}

// The reference is to the stored text, which the next OpenURL replaces; copy it to keep it.
const std::string& GetLastOpenedURL()
{
    return s_LastURL;
}
int GetOpenedURLCount()
{
    return s_URLCount;
}
} // namespace ios

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ios
{
namespace
{
// Only absolute paths are accepted, so a relative XDG_DATA_HOME falls through to HOME. Empty means
// no folder is known.
std::string SettingsFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/')
        return std::string(data) + "/orvex3d";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.local/share/orvex3d";
    return std::string();
}

// Accepts 36 characters with dashes at 8, 13, 18 and 23 and upper-case hex elsewhere; lower-case
// digits are refused.
bool IsUUIDText(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-'
                 : !(std::isdigit(static_cast<unsigned char>(text[i])) || (text[i] >= 'A' && text[i] <= 'F')))
            return false;
    }
    return true;
}

std::string NewUUIDText()
{
    uint8_t bytes[16];
    const int random = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (random < 0)
        return std::string();
    const bool read = ::read(random, bytes, sizeof(bytes)) == static_cast<ssize_t>(sizeof(bytes));
    close(random);
    if (!read)
        return std::string();
    // These two lines mark a random (version 4) UUID: the high half of byte 6 becomes 4, so 0xB7
    // turns into 0x47, and the top bits of byte 8 become 10, so 0xFF turns into 0xBF.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    char text[37];
    std::snprintf(text, sizeof(text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

// A missing file, a symbolic link and a file shorter than 36 bytes all give empty text, which
// IsUUIDText rejects. Anything after the first 36 bytes is ignored.
std::string ReadIdentifier(const std::string& path)
{
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file < 0)
        return std::string();
    char text[37] = {};
    const ssize_t count = ::read(file, text, 36);
    close(file);
    return count == 36 ? std::string(text, 36) : std::string();
}
} // namespace

std::string GetIdentifierForVendor()
{
    const std::string folder = SettingsFolder();
    if (folder.empty())
        return std::string();
    // Parents as needed, each private to the user when made here.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1))
    {
        // With no slash left, substr takes the whole path, so the last round makes the folder
        // itself. For "/home/u/.local" the rounds are "/home", "/home/u" and "/home/u/.local";
        // existing ones pass through EEXIST.
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return std::string();
        if (slash == std::string::npos)
            break;
    }
    const std::string path = folder + "/VendorIdentifier";
    std::string identifier = ReadIdentifier(path);
    if (IsUUIDText(identifier))
        return identifier;
    identifier = NewUUIDText();
    if (identifier.empty())
        return identifier;
    // A new file beside the old one, then renamed over it: never a half-written identifier.
    const std::string temporary = path + ".new";
    // A leftover from an interrupted run would make the O_EXCL open below fail each time.
    unlink(temporary.c_str());
    const int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0)
        return std::string();
    const bool written =
        ::write(file, identifier.data(), identifier.size()) == static_cast<ssize_t>(identifier.size());
    // The umask may have cleared owner bits when the file was created; this sets exactly 0600.
    fchmod(file, 0600);
    close(file);
    // On failure the new identifier is dropped, not returned, because the next call could not find
    // it again and would answer with another.
    if (!written || rename(temporary.c_str(), path.c_str()) != 0)
    {
        unlink(temporary.c_str());
        return std::string();
    }
    return identifier;
}
} // namespace ios
