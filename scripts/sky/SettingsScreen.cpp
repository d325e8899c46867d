/*
 * Keeps the settings and reminder keys in memory and moves them to and from two separator-joined
 * preference strings. One table, kRecord, drives both LoadSettings and SaveSettings, so a field's
 * place in the table is its place in the stored text. Start runs the two loads in turn, then the
 * first-launch wait and the screen measurement, and raises settingsLoaded last. The reminder mode
 * is shown by a separate coroutine that depends on SceneController::instance and
 * EntryListPresenter::instance.
 */
#include "scripts/sky/SettingsScreen.h"

#include "Platform/Zembla/corlib/CompositeFormat.h"
#include "Platform/Zembla/corlib/NumberText.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/PlayerPrefs.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/sky/ClockTexts.h"
#include "scripts/sky/EntryListPresenter.h"
#include "scripts/sky/PluginBindings.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SkyTextParsing.h"

#include <cmath>
#include <string>

namespace app_scripts
{
using OrvexEngine::PlayerPrefs;
using zembla::Array;
using zembla::IEnumerator;
using zembla::Ref;
using zembla::String;

namespace
{
constexpr float kFirstLaunchBannerDelay = 300.0f;
constexpr float kLargeScreenInches = 6.0f;
// Modes run from 0 to 3, so autoReminderLabels needs at least four entries.
constexpr int32_t kLastAutoReminderMode = 3;
constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
constexpr uint32_t kField = zembla::kFieldAttrPublic;

Ref<String> Text(std::u16string_view text)
{
    return String::FromUtf16(text);
}

// Int32.Parse of the current culture.
int32_t ParseInt(const Ref<String>& text)
{
    return zembla::ParseInt32(text);
}

// The fields of the settings record in record order; index 7 (showAll) is
// written but never read back.
enum class FieldKind
{
    Int,
    Float,
    FloatAsInt,
    Skipped,
};

// Where one stored number lives in SettingsScreen. Each row sets exactly one of the two member
// pointers: LoadSettings picks it by kind, SaveSettings by whether floatField is null, so the two
// have to agree.
struct RecordField
{
    FieldKind kind;
    int32_t SettingsScreen::*intField;
    float SettingsScreen::*floatField;
};

// The row index is the field's index in the stored text; savedLatitude, for example, is field 12.
// Inserting, removing or moving a row would load existing records into the wrong fields, whereas a
// row added at the end is simply absent from older records and keeps its value.
constexpr RecordField kRecord[] = {
    {FieldKind::Int, &SettingsScreen::storedInt0, nullptr},
    {FieldKind::Int, &SettingsScreen::storedInt1, nullptr},
    {FieldKind::Int, &SettingsScreen::storedInt2, nullptr},
    {FieldKind::Int, &SettingsScreen::use24HourClock, nullptr},
    {FieldKind::Int, &SettingsScreen::hintShown0, nullptr},
    {FieldKind::Int, &SettingsScreen::hintShown1, nullptr},
    {FieldKind::Int, &SettingsScreen::hintShown2, nullptr},
    {FieldKind::Skipped, &SettingsScreen::showAll, nullptr},
    {FieldKind::Float, nullptr, &SettingsScreen::savedLocationX},
    {FieldKind::Float, nullptr, &SettingsScreen::savedLocationY},
    {FieldKind::Float, nullptr, &SettingsScreen::savedLocationZ},
    {FieldKind::Int, &SettingsScreen::storedInt11, nullptr},
    {FieldKind::Float, nullptr, &SettingsScreen::savedLatitude},
    {FieldKind::Float, nullptr, &SettingsScreen::savedLongitude},
    {FieldKind::FloatAsInt, &SettingsScreen::firstLaunchDone, nullptr},
    {FieldKind::Int, &SettingsScreen::requestCount1, nullptr},
    {FieldKind::Int, &SettingsScreen::requestCount2, nullptr},
    {FieldKind::Int, &SettingsScreen::requestCount3, nullptr},
    {FieldKind::Int, &SettingsScreen::introPagesDone, nullptr},
    {FieldKind::Int, &SettingsScreen::autoReminderMode, nullptr},
    {FieldKind::Float, nullptr, &SettingsScreen::lastSeenContentVersion},
    {FieldKind::Int, &SettingsScreen::launchCount, nullptr},
};
static_assert(std::size(kRecord) == 22, "the settings record has 22 fields");

// The label of the current automatic-reminder mode on the scene controller's
// label; a mode outside the labels raises the index error first.
void ShowModeLabel(SettingsScreen& settings)
{
    const Ref<String> label = (*settings.autoReminderLabels)[settings.autoReminderMode];
    SceneController::instance->reminderModeText->set_text(label);
}
} // namespace

Ref<SettingsScreen> SettingsScreen::instance;

void SettingsScreen::Ctor()
{
    hintShown3 = 1;
}

void SettingsScreen::Awake()
{
    instance = this;
}

Ref<IEnumerator> SettingsScreen::Start()
{
    // The key methods walk this array, so it has to exist before LoadReminderKeys runs.
    reminderKeys = Array<Ref<String>>::New(kReminderKeyCount);
    co_yield StartCoroutine(LoadReminderKeys());
    co_yield StartCoroutine(LoadSettings());
    if (firstLaunchDone == 0)
    {
        print(Text(kLogFirstLaunch));
        // Recorded before the long wait, so that quitting during it does not make the next launch
        // count as the first. While suppressBanner is set, ShowBanner does nothing.
        firstLaunchDone = 1;
        suppressBanner = true;
        SaveSettings();
        co_yield zembla::New<OrvexEngine::WaitForSeconds>(kFirstLaunchBannerDelay);
        ShowBanner();
        suppressBanner = false;
    }
    co_yield nullptr;
    co_yield StartCoroutine(MeasureScreenSize());
    launchCount += 1;
    // Raised last, so on a first launch it comes after the 300 second wait.
    settingsLoaded = true;
}

// Removes the stored records but leaves the fields and reminderKeys as they are; a later
// SaveSettings or SaveReminderKeys writes them back.
Ref<IEnumerator> SettingsScreen::DeleteAllPreferences()
{
    PlayerPrefs::DeleteAll();
    co_yield nullptr;
}

void SettingsScreen::ClearBannerSuppression()
{
    suppressBanner = false;
}

Ref<IEnumerator> SettingsScreen::LoadSettings()
{
    const Ref<String> key = Text(kSettingsPrefKey);
    if (!PlayerPrefs::HasKey(key))
    {
        noSavedSettings = true;
        print(Text(kLogNoSettings));
        // Writes the current field values as the first record, so the read below has something to
        // split even on a new installation.
        SaveSettings();
        print(Text(kLogDefaultsSaved));
    }
    settingsText = PlayerPrefs::GetString(key);
    // Split takes one character, while SaveSettings joins with the whole kFieldSeparator; the two
    // match only while the separator is a single character.
    settingsFields = settingsText->Split(kFieldSeparator[0]);
    settingsFieldCount = settingsFields->Length();
    // A short record is only logged here. With 22 expected and 20 found, the line begins with 2,
    // the missing count, and gives 20 further on; fields 20 and 21 then keep the values they had.
    if (settingsFieldCount < expectedFieldCount)
    {
        std::u16string line = zembla::Int32Text(expectedFieldCount - settingsFieldCount);
        line += kLogFieldsMissingA;
        line += zembla::Int32Text(settingsFieldCount);
        line += kLogFieldsMissingB;
        print(String::FromUtf16(line));
    }
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kRecord)); ++i)
    {
        const RecordField& field = kRecord[i];
        if (field.kind == FieldKind::Skipped)
        {
            // showAll becomes 1 whatever the record holds, even when the record is too short to
            // reach it.
            this->*field.intField = 1;
            continue;
        }
        if (settingsFieldCount <= i)
            continue;
        const Ref<String> text = (*settingsFields)[i];
        switch (field.kind)
        {
        case FieldKind::Int:
            this->*field.intField = ParseInt(text);
            break;
        case FieldKind::Float:
            this->*field.floatField = ParseSingleText(text);
            break;
        case FieldKind::FloatAsInt:
            this->*field.intField = static_cast<int32_t>(ParseSingleText(text));
            break;
        case FieldKind::Skipped:
            break;
        }
    }
    // Started only now because it needs the loaded autoReminderMode, and not awaited, so
    // LoadSettings can end while that coroutine is still waiting for the entry list.
    StartCoroutine(ShowAutoReminderMode());
    co_yield nullptr;
}

void SettingsScreen::SaveSettings()
{
    std::u16string record;
    for (size_t i = 0; i < std::size(kRecord); ++i)
    {
        // Separators go between fields, not after the last: 22 numbers take 21 separators and
        // split back into 22 fields.
        if (i > 0)
            record += kFieldSeparator;
        const RecordField& field = kRecord[i];
        if (field.floatField != nullptr)
            record += zembla::SingleText(this->*field.floatField);
        else
            record += zembla::Int32Text(this->*field.intField);
    }
    PlayerPrefs::SetString(Text(kSettingsPrefKey), String::FromUtf16(record));
}

Ref<IEnumerator> SettingsScreen::LoadReminderKeys()
{
    const Ref<String> key = Text(kReminderKeysPrefKey);
    if (!PlayerPrefs::HasKey(key))
        SaveReminderKeys();
    reminderKeysText = PlayerPrefs::GetString(key);
    reminderKeyFields = reminderKeysText->Split(kFieldSeparator[0]);
    reminderKeyFieldCount = reminderKeyFields->Length();
    // Each key is followed by a separator, so 20 stored keys split into 21 fields, the last one
    // empty; the second bound keeps that extra field out of the array.
    for (int32_t i = 0; i < reminderKeyFieldCount && i < reminderKeys->Length(); ++i)
    {
        const Ref<String> field = (*reminderKeyFields)[i];
        if (!String::op_Equality(field, String::Empty()))
            (*reminderKeys)[i] = field;
    }
    co_yield nullptr;
}

void SettingsScreen::SaveReminderKeys()
{
    std::u16string list;
    for (const Ref<String>& entry : *reminderKeys)
    {
        if (!entry.IsNull())
            list += entry->View();
        list += kFieldSeparator;
    }
    PlayerPrefs::SetString(Text(kReminderKeysPrefKey), String::FromUtf16(list));
}

// Changes the array only; unlike RemoveReminderKey it does not save, so a new key reaches the
// preferences with the next SaveReminderKeys.
void SettingsScreen::AddReminderKey(Ref<String> key)
{
    for (Ref<String>& entry : *reminderKeys)
    {
        if (String::op_Equality(entry, key))
            return;
        if (String::op_Equality(entry, String::Empty()))
        {
            entry = key;
            return;
        }
    }
}

Ref<IEnumerator> SettingsScreen::RemoveReminderKey(Ref<String> key)
{
    for (Ref<String>& entry : *reminderKeys)
    {
        if (String::op_Equality(entry, key))
        {
            // The slot is emptied in place, so the other keys keep their positions, and the loop
            // goes on to clear any further entry equal to the key.
            entry = String::Empty();
            SaveReminderKeys();
        }
    }
    co_yield nullptr;
}

void SettingsScreen::ShowBanner()
{
    if (!suppressBanner)
        AdsPlugin::CreateBanner(false, 0);
}

Ref<IEnumerator> SettingsScreen::MeasureScreenSize()
{
    const float dpi = OrvexEngine::Screen::get_dpi();
    const float width = static_cast<float>(OrvexEngine::Screen::get_width()) / dpi;
    const float height = static_cast<float>(OrvexEngine::Screen::get_height()) / dpi;
    const float diagonal = std::sqrt(width * width + height * height);
    // A screen of 1200 x 1600 pixels at 200 dpi measures 6 by 8 inches, a diagonal of 10, and
    // counts as large; 1080 x 1440 at 360 dpi gives 5 and does not. A dpi of 0 makes the divisions
    // above infinite, which would pass the size test, hence the separate check.
    isLargeScreen = dpi != 0.0f && diagonal >= kLargeScreenInches;
    co_yield nullptr;
}

void SettingsScreen::CycleAutoReminderMode()
{
    // Steps through 0, 1, 2, 3 and back to 0; a stored value above 3 also returns to 0.
    autoReminderMode = autoReminderMode >= kLastAutoReminderMode ? 0 : autoReminderMode + 1;
    // Comes before the save: if the mode has no label, the index error leaves the stored record
    // unchanged and the reminders are not applied.
    ShowModeLabel(*this);
    SaveSettings();
    RunAutoReminders();
}

Ref<IEnumerator> SettingsScreen::ShowAutoReminderMode()
{
    ShowModeLabel(*this);
    while (!EntryListPresenter::instance->listBuilt)
        co_yield nullptr;
    RunAutoReminders();
}

void SettingsScreen::RunAutoReminders()
{
    EntryListPresenter::instance->ApplyAutoReminders();
}

void ZemblaDescribe(zembla::ClassBuilder<LocationSourceInfo>& c)
{
    c.Name("", "LocationSourceInfo")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, LocationSourceInfo, text, kField);
}
ZEMBLA_REGISTER(LocationSourceInfo);

// The methods are registered in the slot order of the header, so a new one belongs at the same
// place in both.
void ZemblaDescribe(zembla::ClassBuilder<SettingsScreen>& c)
{
    using S = SettingsScreen;
    c.Name("", "SettingsScreen").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &S::instance, kField);
    ZEMBLA_FIELD(c, S, storedInt0, kField);
    ZEMBLA_FIELD(c, S, storedInt1, kField);
    ZEMBLA_FIELD(c, S, storedInt2, kField);
    ZEMBLA_FIELD(c, S, use24HourClock, kField);
    ZEMBLA_FIELD(c, S, hintShown0, kField);
    ZEMBLA_FIELD(c, S, hintShown1, kField);
    ZEMBLA_FIELD(c, S, hintShown2, kField);
    ZEMBLA_FIELD(c, S, showAll, kField);
    ZEMBLA_FIELD(c, S, savedLocationX, kField);
    ZEMBLA_FIELD(c, S, savedLocationY, kField);
    ZEMBLA_FIELD(c, S, savedLocationZ, kField);
    ZEMBLA_FIELD(c, S, storedInt11, kField);
    ZEMBLA_FIELD(c, S, savedLatitude, kField);
    ZEMBLA_FIELD(c, S, savedLongitude, kField);
    ZEMBLA_FIELD(c, S, firstLaunchDone, kField);
    ZEMBLA_FIELD(c, S, requestCount1, kField);
    ZEMBLA_FIELD(c, S, requestCount2, kField);
    ZEMBLA_FIELD(c, S, requestCount3, kField);
    ZEMBLA_FIELD(c, S, introPagesDone, kField);
    ZEMBLA_FIELD(c, S, autoReminderMode, kField);
    ZEMBLA_FIELD(c, S, lastSeenContentVersion, kField);
    ZEMBLA_FIELD(c, S, launchCount, kField);
    ZEMBLA_FIELD(c, S, locationSource, kField);
    ZEMBLA_FIELD(c, S, isLargeScreen, kField);
    ZEMBLA_FIELD(c, S, noSavedSettings, kField);
    ZEMBLA_FIELD(c, S, suppressBanner, kField);
    ZEMBLA_FIELD(c, S, reminderLeadSeconds, kField);
    ZEMBLA_FIELD(c, S, autoReminderLabels, kField);
    ZEMBLA_FIELD(c, S, hintShown3, kField);
    ZEMBLA_FIELD(c, S, reminderKeys, kField);
    ZEMBLA_FIELD(c, S, expectedFieldCount, kField);
    ZEMBLA_FIELD(c, S, settingsLoaded, kField);
    ZEMBLA_FIELD(c, S, settingsText, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, S, settingsFields, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, S, settingsFieldCount, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, S, reminderKeysText, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, S, reminderKeyFields, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, S, reminderKeyFieldCount, zembla::kFieldAttrPrivate);
    c.Method<&S::Awake>("Awake", kVirtual);
    c.Method<&S::Start>("Start", kVirtual);
    c.Method<&S::DeleteAllPreferences>("DeleteAllPreferences", kVirtual);
    c.Method<&S::ClearBannerSuppression>("ClearBannerSuppression", kVirtual);
    c.Method<&S::LoadSettings>("LoadSettings", kVirtual);
    c.Method<&S::SaveSettings>("SaveSettings", kVirtual);
    c.Method<&S::LoadReminderKeys>("LoadReminderKeys", kVirtual);
    c.Method<&S::SaveReminderKeys>("SaveReminderKeys", kVirtual);
    c.Method<&S::AddReminderKey>("AddReminderKey", kVirtual);
    c.Method<&S::RemoveReminderKey>("RemoveReminderKey", kVirtual);
    c.Method<&S::ShowBanner>("ShowBanner", kVirtual);
    c.Method<&S::MeasureScreenSize>("MeasureScreenSize", kVirtual);
    c.Method<&S::CycleAutoReminderMode>("CycleAutoReminderMode", kVirtual);
    c.Method<&S::ShowAutoReminderMode>("ShowAutoReminderMode", kVirtual);
    c.Method<&S::RunAutoReminders>("RunAutoReminders", kVirtual);
}
ZEMBLA_REGISTER(SettingsScreen);
} // namespace app_scripts
