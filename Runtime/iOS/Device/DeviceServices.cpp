/*
 * Answers questions about the device and passes small requests on to the platform layer. The
 * hardware model text is mapped to a generation number, and that number to a screen density; both
 * results are kept in statics, each with its own value for "not known yet". The remaining
 * functions are thin wrappers that turn platform answers into plain values, with 0, null or a
 * fixed text where the platform gives nothing.
 */
#include "Runtime/iOS/Device/DeviceServices.h"

#include "Platform/iOS/Foundation/Bundle.h"
#include "Platform/iOS/UIKit/Application.h"
#include "Platform/iOS/UIKit/Device.h"
#include "Platform/iOS/UIKit/IdleTimer.h"

#include <openssl/evp.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace
{
bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The number after the comma of a model text with that prefix.
int ModelNumber(const char* model, const char* prefix)
{
    // The caller must have matched the prefix first, since the pointer is moved past it unchecked.
    // Text without digits there counts as 0.
    return std::atoi(model + std::strlen(prefix));
}
} // namespace

// Tests run from specific to general, and the first match wins. The comma in a prefix such as
// "iPad2," keeps a longer family number from matching it.
int DeviceGenerationForModel(const char* model)
{
    if (model == nullptr)
        return 0;
    if (std::strcmp(model, "iPhone2,1") == 0)
        return 3;
    if (StartsWith(model, "iPhone3,"))
        return 8;
    if (StartsWith(model, "iPhone4,"))
        return 11;
    // "iPhone5,2" gives 2 and so 13; "iPhone5,3" gives 3 and so 17.
    if (StartsWith(model, "iPhone5,"))
        return ModelNumber(model, "iPhone5,") < 3 ? 13 : 17;
    if (StartsWith(model, "iPhone6,"))
        return 18;
    if (StartsWith(model, "iPhone7,2"))
        return 21;
    if (StartsWith(model, "iPhone7,1"))
        return 22;
    if (StartsWith(model, "iPhone8,1"))
        return 25;
    if (StartsWith(model, "iPhone8,2"))
        return 26;
    if (std::strcmp(model, "iPod4,1") == 0)
        return 9;
    if (StartsWith(model, "iPod5,"))
        return 14;
    if (StartsWith(model, "iPad2,"))
        return ModelNumber(model, "iPad2,") < 5 ? 10 : 15;
    if (StartsWith(model, "iPad3,"))
        return ModelNumber(model, "iPad3,") < 4 ? 12 : 16;
    if (StartsWith(model, "iPad4,"))
    {
        const int n = ModelNumber(model, "iPad4,");
        // "iPad4,3" gives 19, "iPad4,6" gives 20 and "iPad4,7" gives 23.
        return n < 4 ? 19 : n < 7 ? 20 : 23;
    }
    // Numbers 1 and 2 of this family fall through to the general iPad answer, 10002, as do the
    // iPad6 numbers not listed below.
    if (StartsWith(model, "iPad5,") && ModelNumber(model, "iPad5,") >= 3)
        return 24;
    if (StartsWith(model, "iPad6,"))
    {
        const int n = ModelNumber(model, "iPad6,");
        if (n == 7 || n == 8)
            return 27;
        if (n == 3 || n == 4)
            return 28;
    }
    // The family fallbacks must stay behind the exact tests, because they would match those models
    // too.
    if (StartsWith(model, "iPhone"))
        return 10001;
    if (StartsWith(model, "iPad"))
        return 10002;
    if (StartsWith(model, "iPod"))
        return 10003;
    return 0;
}

// Must be kept in step with DeviceGenerationForModel: a generation added there but not here gets
// 0. Unknown iPads share the 264 group, unknown iPhones and iPods the 326 group.
float DeviceDPIForGeneration(int generation)
{
    switch (generation)
    {
    case 3:
    case 15:
        return 163.0f;
    case 10:
        return 132.0f;
    case 12:
    case 16:
    case 19:
    case 24:
    case 27:
    case 10002:
        return 264.0f;
    case 22:
    case 26:
        return 401.0f;
    case 8:
    case 9:
    case 11:
    case 13:
    case 14:
    case 17:
    case 18:
    case 20:
    case 21:
    case 23:
    case 25:
    case 28:
    case 10001:
    case 10003:
        return 326.0f;
    default:
        return 0.0f;
    }
}

int QueryDeviceGeneration()
{
    static int s_Generation = 0;
    // 0 doubles as "not known yet", so an unrecognised model is queried again, while a fallback
    // such as 10001 is kept.
    if (s_Generation == 0)
        s_Generation = DeviceGenerationForModel(QueryHardwareModel().c_str());
    return s_Generation;
}

std::string QueryHardwareModel()
{
    return ios::GetHardwareModel();
}

const char* GetSystemName()
{
    return "iOS";
}

std::string GetOSDescription()
{
    return std::string(GetSystemName()) + " " + ios::GetSystemVersion();
}

std::string GetCPUArchitectureName()
{
    struct utsname name;
    // The text is copied into the returned string, as the buffer ends with this call.
    if (uname(&name) != 0 || name.machine[0] == '\0')
        return "UNKNOWN";
    return name.machine;
}

int GetCPUFrequency()
{
    return 0;
}

namespace
{
// Negative until the table has been read (or after a test override ends).
float s_ScreenDpi = -1.0f;
} // namespace

float GetDeviceDPI()
{
    // Only a negative value triggers the lookup, so a density of 0 is cached like any other.
    if (s_ScreenDpi < 0.0f)
        s_ScreenDpi = DeviceDPIForGeneration(QueryDeviceGeneration());
    return s_ScreenDpi;
}

void SetDeviceDPIForTests(float dpi)
{
    s_ScreenDpi = dpi;
}

// The order of the tests decides: a cellular link that still requires a connection answers 1,
// whereas the same flag without the cellular one answers 0. Flags that could not be read count as
// not reachable.
int ReachabilityForFlags(bool flagsRead, uint32_t flags)
{
    if (!flagsRead || (flags & ios::kReachable) == 0)
        return 0;
    if ((flags & ios::kIsWWAN) != 0)
        return 1;
    if ((flags & ios::kConnectionRequired) != 0)
        return 0;
    return 2;
}

int GetInternetReachability()
{
    uint32_t flags = 0;
    const bool read = ios::GetReachabilityFlags(&flags);
    return ReachabilityForFlags(read, flags);
}

bool IsIdleTimerEnabled()
{
    return !ios::IsIdleTimerDisabled();
}

void SetIdleTimerEnabled(bool enabled)
{
    ios::SetIdleTimerDisabled(!enabled);
}

void VibrateDevice()
{
    ios::PlaySystemSound(4095);
}

void OpenURLWithApplication(const char* url)
{
    ios::OpenURL(url);
}

std::shared_ptr<ios::NSMutableDictionary> NewMutableDictionaryWithCapacity(size_t capacity)
{
    std::shared_ptr<ios::NSMutableDictionary> dictionary = std::make_shared<ios::NSMutableDictionary>();
    dictionary->Reserve(capacity);
    return dictionary;
}

void SetDictionaryString(ios::NSMutableDictionary& dictionary, const char* key, const char* value)
{
    dictionary.Set(ios::MakeString(key), ios::MakeString(value));
}

bool ComputeMD5(const void* data, size_t length, uint8_t digest[16])
{
    unsigned int size = 16;
    // EVP_Digest returns 1 on success; after a false result the digest must not be used.
    return EVP_Digest(data, length, digest, &size, EVP_md5(), nullptr) == 1;
}

const char* GetVendorIdentifier()
{
    static std::string s_Identifier;
    // An empty answer is asked for again on the next call. Once filled, the string is not assigned
    // again, so the returned pointer stays valid.
    if (s_Identifier.empty())
        s_Identifier = ios::GetIdentifierForVendor();
    return s_Identifier.empty() ? nullptr : s_Identifier.c_str();
}

const char* GetDeviceIdentifier()
{
    return GetVendorIdentifier();
}

const char* GetLaunchStoryboardName()
{
    static bool s_Read = false;
    static std::optional<std::string> s_Name;
    // A separate flag, so that an absent name is remembered too and the dictionary is read a
    // single time.
    if (!s_Read)
    {
        s_Read = true;
        s_Name = ios::GetInfoDictionaryString("UILaunchStoryboardName");
    }
    return s_Name ? s_Name->c_str() : nullptr;
}
