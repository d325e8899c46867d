#include "Platform/iOS/UIKit/Device.h"

#include <cstdlib>
#include <cstring>

namespace ios
{
namespace
{
std::string s_Model;
bool s_ModelSet = false;
Reachability s_Reachability = Reachability::kWiFi;
bool s_ReachabilitySet = false;
uint32_t s_LastSound = 0;
int s_SoundCount = 0;
std::string s_LastURL;
int s_URLCount = 0;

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

void SetReachability(Reachability reachability)
{
    s_Reachability = reachability;
    s_ReachabilitySet = true;
}

bool GetReachabilityFlags(uint32_t* flags)
{
    switch (ConfiguredReachability())
    {
        case Reachability::kWiFi: *flags = kReachable; return true;
        case Reachability::kCellular: *flags = kReachable | kIsWWAN; return true;
        case Reachability::kNone: *flags = kConnectionRequired; return true;
        case Reachability::kUnknown: break;
    }
    return false;
}

void PlaySystemSound(uint32_t soundID)
{
    s_LastSound = soundID;
    ++s_SoundCount;
}

uint32_t GetLastSystemSound() { return s_LastSound; }
int GetSystemSoundCount() { return s_SoundCount; }

void OpenURL(const char* url)
{
    s_LastURL = url != nullptr ? url : "";
    ++s_URLCount;
}

const std::string& GetLastOpenedURL() { return s_LastURL; }
int GetOpenedURLCount() { return s_URLCount; }
} // namespace ios
