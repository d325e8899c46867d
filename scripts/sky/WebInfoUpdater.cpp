/*
 * Runs a repeating request whose reply passes through the text fields to the screen and the
 * preferences. StartUpdates schedules RequestUpdate, which starts FetchRoutine; that fills the
 * fields, then calls ShowTexts and SaveCache. LoadCache fills the same fields from the stored
 * entry and also ends in ShowTexts. The shared instances of the clock, the location service, the
 * settings screen and the scene controller must be set before these methods run.
 */
#include "scripts/sky/WebInfoUpdater.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/corlib/NumberText.h"
#include "managed/OrvexEngine/PlayerPrefs.h"
#include "managed/OrvexEngine/WWW.h"
#include "scripts/json/JsonTree.h"
#include "scripts/sky/OnlineLocationService.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SettingsScreen.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SkyServices.h"
#include "scripts/sky/SkyTextParsing.h"
#include "scripts/sky/TimeKeeper.h"

namespace app_scripts
{
using OrvexEngine::PlayerPrefs;
using zembla::Ref;
using zembla::String;

Ref<WebInfoUpdater> WebInfoUpdater::instance;

namespace
{
// In seconds, while kFreshMinutes below is in minutes: the equal numbers are two minutes and two
// hours.
constexpr float kRequestInterval = 120.0f;
constexpr double kFreshMinutes = 120.0;
// Positions in the reply: the first entry of the list, then inside that entry element 1 for
// infoText and element 3 for extraText.
constexpr int32_t kListElement = 0;
constexpr int32_t kInfoElement = 1;
constexpr int32_t kExtraElement = 3;

Ref<String> Text(std::u16string_view text)
{
    return String::FromUtf16(text);
}

// The web text at the index, null reference when the scene lacks it.
void WriteWebText(int32_t index, const Ref<String>& text)
{
    (*SceneController::instance->webRefs)[index]->set_text(text);
}
} // namespace

void WebInfoUpdater::Awake()
{
    instance = this;
}

void WebInfoUpdater::StartUpdates()
{
    InvokeRepeating(Text(kWebInfoRequestMethod), 0.0f, kRequestInterval);
}

void WebInfoUpdater::RequestUpdate()
{
    StartCoroutine(FetchRoutine());
}

Ref<zembla::IEnumerator> WebInfoUpdater::FetchRoutine()
{
    print(Text(kWebInfoStartLog));
    // Stays false if the request fails or reading the reply raises; it turns true only after the
    // texts are on screen.
    updateDone = false;
    const Ref<OnlineLocationService> place = OnlineLocationService::instance;
    const Ref<String> address = JoinTexts(
        {SkyServiceAddress(kWebInfoAddressStart), zembla::SingleToString(place->latitude),
         Text(kWebInfoAddressMiddle), zembla::SingleToString(place->longitude), Text(kWebInfoAddressEnd)});
    Ref<OrvexEngine::WWW> request = zembla::New<OrvexEngine::WWW>(address);
    // Suspends until the request has finished; the error and the text are read only after that.
    co_yield request;
    if (!request->get_error().IsNull())
    {
        print(Text(kWebInfoErrorLog));
        co_return;
    }
    const Ref<JsonValueNode> root = JsonTree::Parse(request->get_text());
    const Ref<SettingsScreen> settings = SettingsScreen::instance;
    // Counted and saved before the fields are read, so a reply that raises further down still
    // counts.
    settings->requestCount3 += 1;
    settings->SaveSettings();
    const Ref<JsonValueNode> times = root->GetChild(Text(kInfoKeyMain));
    firstTimeText = times->GetChild(Text(kInfoKeyFirstTime))->GetText();
    secondTimeText = times->GetChild(Text(kInfoKeySecondTime))->GetText();
    const Ref<JsonValueNode> entry = root->GetChild(Text(kInfoKeyList))->GetAt(kListElement);
    extraText = JsonValueNode::TextOrNull(entry->GetAt(kExtraElement));
    infoText = JsonValueNode::TextOrNull(entry->GetAt(kInfoElement));
    // Comes before the flag and the cache on purpose of order: a time that is not a number raises
    // in here, so such a reply is neither marked done nor stored.
    ShowTexts();
    updateDone = true;
    SaveCache();
}

// The order of the parts is a contract with LoadCache, which reads them by index: 0 the save time,
// 1 and 2 the two times, 3 the value. extraText is not stored.
void WebInfoUpdater::SaveCache()
{
    // The texts come from the service: escaped, so that none can split the
    // entry (a null one stays empty, as when joined plain).
    const Ref<String> separator = Text(kFieldSeparator);
    PlayerPrefs::SetString(
        Text(kWebInfoPrefKey),
        JoinTexts({zembla::Int32ToString(TimeKeeper::instance->unixSeconds), separator,
                   EscapeRecordText(firstTimeText), separator, EscapeRecordText(secondTimeText), separator,
                   EscapeRecordText(infoText)}));
}

bool WebInfoUpdater::LoadCache()
{
    if (!PlayerPrefs::HasKey(Text(kWebInfoPrefKey)))
        return false;
    cachedText = PlayerPrefs::GetString(Text(kWebInfoPrefKey));
    cachedParts = cachedText->Split(kFieldSeparator.front());
    cachedPartCount = cachedParts->Length();
    const Ref<TimeKeeper> clock = TimeKeeper::instance;
    const zembla::DateTime saved = clock->UtcFromUnix(zembla::ParseInt32((*cachedParts)[0]));
    // Decides only the return value; older texts are shown all the same. An age of exactly 120
    // minutes is fresh, 120.5 is not.
    const bool fresh = (clock->utcNow - saved).get_TotalMinutes() <= kFreshMinutes;
    firstTimeText = UnescapeRecordText((*cachedParts)[1]);
    secondTimeText = UnescapeRecordText((*cachedParts)[2]);
    infoText = UnescapeRecordText((*cachedParts)[3]);
    ShowTexts();
    return fresh;
}

// Needs the text fields filled first, and entries 0 to 2 in the scene controller's webRefs.
void WebInfoUpdater::ShowTexts()
{
    const Ref<TimeKeeper> clock = TimeKeeper::instance;
    WriteWebText(0, JoinTexts({Text(kWebInfoLabelPrefix), infoText}));
    WriteWebText(1,
                 clock->FormatClockTime(clock->LocalTimeFromUnix(zembla::ParseInt32(firstTimeText)), false));
    WriteWebText(2,
                 clock->FormatClockTime(clock->LocalTimeFromUnix(zembla::ParseInt32(secondTimeText)), false));
}

void ZemblaDescribe(zembla::ClassBuilder<WebInfoUpdater>& c)
{
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "WebInfoUpdater").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &WebInfoUpdater::instance, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, WebInfoUpdater, updateDone, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, WebInfoUpdater, firstTimeText, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, WebInfoUpdater, secondTimeText, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, WebInfoUpdater, infoText, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, WebInfoUpdater, extraText, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, WebInfoUpdater, cachedText, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, WebInfoUpdater, cachedPartCount, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, WebInfoUpdater, cachedParts, zembla::kFieldAttrPublic);
    c.Method<&WebInfoUpdater::Awake>("Awake", kVirtual);
    c.Method<&WebInfoUpdater::StartUpdates>("StartUpdates", kVirtual);
    // InvokeRepeating finds the method by this name, so it has to match the text of
    // kWebInfoRequestMethod.
    c.Method<&WebInfoUpdater::RequestUpdate>("RequestUpdate", kVirtual);
    c.Method<&WebInfoUpdater::FetchRoutine>("FetchRoutine", kVirtual);
    c.Method<&WebInfoUpdater::SaveCache>("SaveCache", kVirtual);
    c.Method<&WebInfoUpdater::LoadCache>("LoadCache", kVirtual);
}
ZEMBLA_REGISTER(WebInfoUpdater);
} // namespace app_scripts
