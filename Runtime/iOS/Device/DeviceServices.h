#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Platform/iOS/Foundation/FoundationValues.h"

// Device queries and system services the core reads from the platform layer.
// Device answers are computed once and cached; a failed query answers a
// neutral value without logging.

// The device generation of a hardware model text ("iPhone7,1" -> 22);
// 10001, 10002, 10003 for unknown iPhone, iPad and iPod models, 0 otherwise.
int DeviceGenerationForModel(const char* model);
// Dots per inch of a generation; 0 for a generation without a known screen.
float DeviceDPIForGeneration(int generation);
// The running device's generation (a 0 answer is asked again next time).
int QueryDeviceGeneration();
// The hardware model text ("iPhone7,1"); empty when the device gives none.
std::string QueryHardwareModel();
// The device's system name ("iOS").
const char* GetSystemName();
// The system name and version joined by a blank ("iOS 9.3").
std::string GetOSDescription();
// The name of the local architecture ("x86_64"), "UNKNOWN" when the system gives none.
std::string GetCPUArchitectureName();
// Always 0: the platform does not tell the processor's frequency.
int GetCPUFrequency();
// The screen's dots per inch, looked up once from the device generation and
// cached; 0 for a device whose generation is not recognised.
float GetDeviceDPI();
// Tests and the player's scenarios: the dots per inch GetDeviceDPI answers from now on; a negative
// value makes it read the device table again at the next call.
void SetDeviceDPIForTests(float dpi);

// Reachability of the internet: 0 not reachable, 1 over the cellular
// network, 2 over a local network.
int ReachabilityForFlags(bool flagsRead, uint32_t flags);
int GetInternetReachability();

// The application's idle timer (enabled = the screen may dim and lock).
bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);
// Plays the vibration sound (system sound 4095).
void VibrateDevice();
// Asks the system to open the URL (UTF-8).
void OpenURLWithApplication(const char* url);

// A platform dictionary with room for that many entries, and a string value
// set for a string key in one (both made from UTF-8; a null text is empty).
std::shared_ptr<ios::NSMutableDictionary> NewMutableDictionaryWithCapacity(size_t capacity);
void SetDictionaryString(ios::NSMutableDictionary& dictionary, const char* key, const char* value);

// The MD5 digest (16 bytes) of the data; true.
bool ComputeMD5(const void* data, size_t length, uint8_t digest[16]);

// The vendor identifier as an upper-case UUID text, the same on every call;
// null when the device has none. GetDeviceIdentifier answers the same text.
const char* GetVendorIdentifier();
const char* GetDeviceIdentifier();

// The information dictionary's "UILaunchStoryboardName", read once; null when absent.
const char* GetLaunchStoryboardName();
