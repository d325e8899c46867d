#pragma once

// The settings screen: the user's settings and the application's small
// persistent state, in two preference records. The settings record is 22
// numbers joined with kFieldSeparator; the reminder-key list is 20 keys, each
// followed by the separator. It loads both at start, handles the first
// launch (a saved default record, and no ad banner for five minutes),
// measures the screen, counts the launch, and steps the automatic-reminder
// mode of the settings view. Other components read and write its fields and
// call SaveSettings.
//
// A malformed field raises the class library's format error and ends
// LoadSettings there; the fields before it keep their loaded values.
//
// Main thread only: Start interleaves with the other components' starts
// frame by frame.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"

namespace app_scripts
{
// Where the current place came from.
class LocationSourceInfo : public zembla::Object
{
    ZEMBLA_CLASS(LocationSourceInfo, zembla::Object)
public:
    zembla::Ref<zembla::String> text;
};

class SettingsScreen : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(SettingsScreen, OrvexEngine::MonoBehaviour)
public:
    static constexpr int32_t kReminderKeyCount = 20;

    void Ctor();

    // In the order of their slots.
    virtual void Awake();
    virtual zembla::Ref<zembla::IEnumerator> Start();
    virtual zembla::Ref<zembla::IEnumerator> DeleteAllPreferences();
    virtual void ClearBannerSuppression();
    virtual zembla::Ref<zembla::IEnumerator> LoadSettings();
    virtual void SaveSettings();
    virtual zembla::Ref<zembla::IEnumerator> LoadReminderKeys();
    virtual void SaveReminderKeys();
    virtual void AddReminderKey(zembla::Ref<zembla::String> key);
    virtual zembla::Ref<zembla::IEnumerator> RemoveReminderKey(zembla::Ref<zembla::String> key);
    virtual void ShowBanner();
    virtual zembla::Ref<zembla::IEnumerator> MeasureScreenSize();
    virtual void CycleAutoReminderMode();
    virtual zembla::Ref<zembla::IEnumerator> ShowAutoReminderMode();
    virtual void RunAutoReminders();

    static zembla::Ref<SettingsScreen> instance;

    // The settings record, in record order.
    int32_t storedInt0;
    int32_t storedInt1;
    int32_t storedInt2;
    int32_t use24HourClock;
    int32_t hintShown0;
    int32_t hintShown1;
    int32_t hintShown2;
    int32_t showAll;
    float savedLocationX;
    float savedLocationY;
    float savedLocationZ;
    int32_t storedInt11;
    float savedLatitude;
    float savedLongitude;
    int32_t firstLaunchDone;
    int32_t requestCount1;
    int32_t requestCount2;
    int32_t requestCount3;
    int32_t introPagesDone;
    int32_t autoReminderMode;
    float lastSeenContentVersion;
    int32_t launchCount;

    zembla::Ref<LocationSourceInfo> locationSource;
    bool isLargeScreen;
    bool noSavedSettings;
    bool suppressBanner;
    int32_t reminderLeadSeconds;
    zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>> autoReminderLabels;
    int32_t hintShown3;
    zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>> reminderKeys;
    int32_t expectedFieldCount;
    bool settingsLoaded;

    // The last loaded records, split, and their field counts.
    zembla::Ref<zembla::String> settingsText;
    zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>> settingsFields;
    int32_t settingsFieldCount;
    zembla::Ref<zembla::String> reminderKeysText;
    zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>> reminderKeyFields;
    int32_t reminderKeyFieldCount;
};
} // namespace app_scripts
