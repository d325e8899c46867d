/*
 * Finds the device's position and the name of the place there, and keeps both in public fields
 * that the loading steps and text labels read. The device's location service is tried first;
 * without a fix from it, the place comes from a stored history entry with the current lookup key
 * or from a network request by that key. Names for a device position come from an XML lookup, with
 * a second service as fallback. The last place and the history are kept in the player preferences
 * as separated text, and the writers and readers must agree on field order. Separately, each frame
 * turns the look direction into coordinates.
 */
#include "scripts/sky/OnlineLocationService.h"

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/NumberText.h"
#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/Input.h"
#include "managed/OrvexEngine/PlayerPrefs.h"
#include "managed/OrvexEngine/WWW.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/json/JsonTree.h"
#include "scripts/sky/CameraRig.h"
#include "scripts/sky/LoadingController.h"
#include "scripts/sky/PageCarousel.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SceneUtilities.h"
#include "scripts/sky/SettingsScreen.h"
#include "scripts/sky/SkyAngleMath.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SkyTextParsing.h"
#include "scripts/sky/SkyServices.h"

#include <initializer_list>

namespace app_scripts
{
using zembla::Ref;
using zembla::String;
using StringArray = zembla::Array<Ref<String>>;

zembla::Ref<OnlineLocationService> OnlineLocationService::instance;

namespace
{
// The marker position and the saved point use the same radius, so moveThreshold is a distance on a
// sphere of this size.
constexpr float kGlobeRadius = 4.0f;
constexpr float kLocationAccuracyMetres = 10.0f;
constexpr float kLocationUpdateMetres = 10.0f;
// Ten waits of one second each, so at most about 10 s for the service to initialise.
constexpr int32_t kLocationWaitBudget = 10;
constexpr float kLocationWaitSeconds = 1.0f;
constexpr float kStopPauseSeconds = 0.1f;
constexpr float kPanelPauseSeconds = 0.1f;
constexpr float kRadiansToDegrees = 57.295776f;
// Key, longitude, latitude, name and detail, as HistoryRecord writes them.
constexpr int32_t kHistoryRecordFields = 5;
// Name, detail, longitude, latitude and the three coordinates of the saved point, as SaveLocation
// writes them. That record ends in a separator, so a split may give one more part; the reader
// therefore accepts seven or more.
constexpr int32_t kSavedLocationFields = 7;
constexpr int32_t kStarFields = 3;

Ref<String> Text(std::u16string_view text)
{
    return String::FromUtf16(text);
}

Ref<String> Join(std::initializer_list<Ref<String>> parts)
{
    return JoinTexts(parts);
}

Ref<String> NumberText(float value)
{
    return zembla::SingleToString(value);
}

// A text shorter than the start compares as different, so an empty reply gives false, as does a
// null one.
bool StartsWithText(Ref<String> text, std::u16string_view start)
{
    return !text.IsNull() && text->View().substr(0, start.size()) == start;
}

// The request begins when the object is created; yielding the object resumes the coroutine once it
// has finished, successfully or not.
Ref<OrvexEngine::WWW> Request(Ref<String> address)
{
    return zembla::New<OrvexEngine::WWW>(address);
}

// Tells only whether a network is available, not whether a service answers, so callers still check
// the request's own error.
bool InternetReachable()
{
    return OrvexEngine::Application::get_internetReachability() !=
           OrvexEngine::NetworkReachability::Unreachable;
}

// The reply as a document; null when it is not well-formed XML, which ends a
// lookup as a failed request does.
Ref<zembla::XmlDocument> LoadReply(Ref<String> text)
{
    Ref<zembla::XmlDocument> document = zembla::New<zembla::XmlDocument>();
    try
    {
        document->LoadXml(text);
    }
    catch (const zembla::ManagedThrow& thrown)
    {
        // Only XmlException and its subclasses mean a malformed reply; other managed exceptions
        // are passed on.
        if (!zembla::ClassIsSubclassOf(thrown.GetException()->GetManagedClass(),
                                       zembla::ClassOf<zembla::XmlException>(), false))
            throw;
        return Ref<zembla::XmlDocument>();
    }
    return document;
}

Ref<zembla::XmlNodeList> Elements(Ref<zembla::XmlDocument> document, std::u16string_view tag)
{
    // Searches the whole document, not just the top level, so item 0 is the first match in
    // document order.
    return document->GetElementsByTagName(Text(tag));
}

// The value of the element's first child; the empty text for an element
// without children or whose first child has no value.
Ref<String> ValueOf(Ref<zembla::XmlNode> element)
{
    Ref<zembla::XmlNode> child = element->get_FirstChild();
    Ref<String> value = child.IsNull() ? Ref<String>() : child->get_Value();
    return value.IsNull() ? String::Empty() : value;
}

// The status elements of a reply: true when there is exactly one, which
// ends the lookup (its value logged); more than one are logged and passed.
bool SingleStatus(Ref<zembla::XmlDocument> document)
{
    Ref<zembla::XmlNodeList> status = Elements(document, kXmlStatusTag);
    if (status->get_Count() == 1)
    {
        OrvexEngine::MonoBehaviour::print(ValueOf(status->Item(0)));
        return true;
    }
    if (status->get_Count() > 1)
        OrvexEngine::MonoBehaviour::print(status->Item(0)->get_Value());
    return false;
}
} // namespace

// Sets the values a new component starts with. FetchLookupKey empties the initial key before it
// asks for a real one.
void OnlineLocationService::Ctor()
{
    lookupKey = Text(kLookupKeyInitial);
    moveThreshold = 0.002f;
}

void OnlineLocationService::Awake()
{
    instance = this;
}

void OnlineLocationService::Start()
{
    // Creates the history array that AddToHistory and LocateByNetwork go through without a null
    // check, so it must run before either of them.
    LoadHistory();
}

void OnlineLocationService::Update()
{
    UpdateLookAngles();
}

// The key and the names are escaped because they could contain the separator, while the numbers go
// in as they are. LocateByNetwork reads the fields by position, with longitude before latitude.
Ref<String> OnlineLocationService::HistoryRecord()
{
    const Ref<String> separator = Text(kValueSeparator);
    return Join({EscapeRecordText(lookupKey), separator, NumberText(longitude), separator,
                 NumberText(latitude), separator, EscapeRecordText(placeName), separator,
                 EscapeRecordText(placeDetail)});
}

// Puts the current place at the front and keeps the array's length. With A, B, C stored, a new
// place D gives D, A, B, and the oldest entry drops out.
void OnlineLocationService::AddToHistory()
{
    Ref<String> record = HistoryRecord();
    Ref<StringArray> old = history;
    const int32_t length = old->Length();
    for (int32_t i = 0; i < length; ++i)
    {
        // Compares whole records, so the same key with other coordinates or names is a different
        // entry. An equal one is emptied here and skipped by the copy below, which keeps it from
        // appearing twice.
        if (!old->Data()[i].IsNull() && String::op_Equality(old->Data()[i], record))
        {
            old->Data()[i] = String::Empty();
            break;
        }
    }
    Ref<StringArray> fresh = StringArray::New(length);
    if (length > 0)
        fresh->Data()[0] = record;
    int32_t next = 1;
    for (int32_t i = 0; i < length - 1 && next < length; ++i)
    {
        Ref<String> entry = old->Data()[i];
        // Only emptied entries are skipped; unset ones are copied and keep their place.
        if (!entry.IsNull() && entry->get_Length() == 0)
            continue;
        fresh->Data()[next++] = entry;
    }
    history = fresh;
    SaveHistory();
}

void OnlineLocationService::SaveHistory()
{
    std::u16string text;
    for (int32_t i = 0; i < history->Length(); ++i)
    {
        // Unset entries are left out and each written one is followed by the separator. This
        // relies on the records holding no kFieldSeparator of their own, as LoadHistory splits at
        // it.
        Ref<String> entry = history->Data()[i];
        if (entry.IsNull())
            continue;
        text += entry->View();
        text += kFieldSeparator;
    }
    OrvexEngine::PlayerPrefs::SetString(Text(kPlaceHistoryPrefKey), String::FromUtf16(text));
}

// Always leaves an array of kHistoryLength entries, even when nothing has been stored; readers
// must expect null among them.
void OnlineLocationService::LoadHistory()
{
    Ref<StringArray> entries = StringArray::New(kHistoryLength);
    if (OrvexEngine::PlayerPrefs::HasKey(Text(kPlaceHistoryPrefKey)))
    {
        prefsText = OrvexEngine::PlayerPrefs::GetString(Text(kPlaceHistoryPrefKey));
        prefsParts = SplitAtFirstChar(prefsText, kFieldSeparator);
        // A history written by an older or damaged store may have fewer
        // fields; the missing entries stay unset.
        const int32_t count = std::min(kHistoryLength, prefsParts->Length());
        for (int32_t i = 0; i < count; ++i)
            entries->Data()[i] = prefsParts->Data()[i];
    }
    history = entries;
}

// The field order differs from a history record: the names come first, then longitude, latitude
// and the saved point. RestoreSavedLocation reads by these positions, so the two must change
// together.
void OnlineLocationService::SaveLocation()
{
    Ref<SettingsScreen> settings = SettingsScreen::instance;
    const Ref<String> separator = Text(kValueSeparator);
    Ref<String> record =
        Join({EscapeRecordText(placeName), separator, EscapeRecordText(placeDetail), separator,
              NumberText(longitude), separator, NumberText(latitude), separator,
              NumberText(settings->savedLocationX), separator, NumberText(settings->savedLocationY),
              separator, NumberText(settings->savedLocationZ), separator});
    OrvexEngine::PlayerPrefs::SetString(Text(kSavedLocationPrefKey), record);
}

// Sends the saved point and reads neither the reply nor an error. It also empties lookupKey, so a
// key needed afterwards has to be fetched again.
Ref<zembla::IEnumerator> OnlineLocationService::ReportLocationPoint()
{
    lookupKey = String::Empty();
    Ref<SettingsScreen> settings = SettingsScreen::instance;
    Ref<OrvexEngine::WWW> request =
        Request(Join({SkyServiceAddress(kPointReportUrlPrefix), NumberText(settings->savedLocationX),
                      Text(kPointReportUrlPart2), NumberText(settings->savedLocationY),
                      Text(kPointReportUrlPart3), NumberText(settings->savedLocationZ)}));
    co_yield request;
    co_yield nullptr;
}

// Reads one position per line into starPositions. A failed request returns early and leaves
// starsLoaded and the earlier positions as they were; like the point report, it empties lookupKey.
Ref<zembla::IEnumerator> OnlineLocationService::LoadStarPositions()
{
    lookupKey = String::Empty();
    Ref<OrvexEngine::WWW> request = Request(SkyServiceAddress(kStarListUrl));
    co_yield request;
    if (!request->get_error().IsNull())
        co_return;
    starLines = SplitAtFirstChar(request->get_text(), kStarLineSeparator);
    // The last piece of the split is left out, being what follows the final line separator: two
    // ended lines split into three pieces and give a count of 2.
    const int32_t count = std::max(0, starLines->Length() - 1);
    starPositions = zembla::Array<OrvexEngine::Vector3>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        // Replacing with a null text removes each occurrence.
        Ref<String> line = starLines->Data()[i]->Replace(Text(kStrippedText), Ref<String>());
        Ref<StringArray> fields = SplitAtFirstChar(line, kValueSeparator);
        // A line without three numbers leaves its position at the origin.
        if (fields->Length() < kStarFields)
            continue;
        float axes[kStarFields];
        for (int32_t axis = 0; axis < kStarFields; ++axis)
            axes[axis] =
                ParseSingleOrZero(fields->Data()[axis]->Replace(Text(kValueSeparator), Ref<String>()));
        starPositions->Data()[i] = OrvexEngine::Vector3(axes[0], axes[1], axes[2]);
    }
    // Set only after the array is filled, with no yield in between, so code that sees it true also
    // sees the complete positions.
    starsLoaded = true;
    co_yield nullptr;
}

// Loads the last saved place in place of a name lookup, overwriting the current coordinates and
// the point in the settings. Without a record, or with one that is too short or has an empty
// detail, it starts a lookup for the coordinates held at that moment.
void OnlineLocationService::RestoreSavedLocation()
{
    placeName = String::Empty();
    placeDetail = String::Empty();
    const bool saved = OrvexEngine::PlayerPrefs::HasKey(Text(kSavedLocationPrefKey));
    if (saved)
    {
        prefsText = OrvexEngine::PlayerPrefs::GetString(Text(kSavedLocationPrefKey));
        prefsParts = SplitAtFirstChar(prefsText, kValueSeparator);
        // A record too short to hold the place is not used: the names are
        // asked for again below.
        if (prefsParts->Length() >= kSavedLocationFields)
        {
            Ref<String>* fields = prefsParts->Data();
            Ref<SettingsScreen> settings = SettingsScreen::instance;
            placeName = UnescapeRecordText(fields[0]);
            placeDetail = UnescapeRecordText(fields[1]);
            longitude = ParseSingleOrZero(fields[2]);
            latitude = ParseSingleOrZero(fields[3]);
            settings->savedLocationX = ParseSingleOrZero(fields[4]);
            settings->savedLocationY = ParseSingleOrZero(fields[5]);
            settings->savedLocationZ = ParseSingleOrZero(fields[6]);
            savedLocationText = prefsText;
            SetLocationSourceText(kLocationSourceSaved);
        }
    }
    // The detail alone decides: a record with a detail but an empty name is accepted. The return
    // comes without ShowPlace, so showing the names is left to the caller.
    if (placeDetail->get_Length() > 0 && saved)
        return;
    StartCoroutine(LookUpPlaceName(1, latitude, longitude));
}

// Tries the device first and the network only if that gave no location. The flags are cleared
// before the first yield because LocationStep starts polling hasLocation as soon as this has been
// started.
Ref<zembla::IEnumerator> OnlineLocationService::LocateDevice()
{
    Ref<OrvexEngine::LocationService> service = OrvexEngine::Input::get_locationService();
    print(Text(service->get_isEnabledByUser() ? kLogLocationEnabled : kLogLocationDisabled));
    hasLocation = false;
    locatedByDevice = false;
    locatedByNetwork = false;
    placeName = String::Empty();
    placeDetail = String::Empty();
    SetLocationSourceText(kLocationSourceLocating);
    co_yield StartCoroutine(LocateWithService());
    if (!hasLocation)
        co_yield StartCoroutine(LocateByNetwork());
    Ref<OrvexEngine::Transform> marker = focusMarker;
    if (hasLocation)
    {
        // Placed only after the location coroutines have ended, so hasLocation can be true for a
        // moment while the marker still has its old position. Without a location the marker goes
        // to the origin.
        marker->set_position(SkyAnglesToDirection(latitude, longitude, kGlobeRadius));
        marker->LookAt(LoadingController::instance->lookTarget.Get());
    }
    else
        marker->set_position(OrvexEngine::Vector3(0.0f, 0.0f, 0.0f));
    co_yield nullptr;
}

// Leaves lookupKey empty on a failed request, an empty reply or a reply of one character, and
// ConnectionStep takes an empty key as no connection.
Ref<zembla::IEnumerator> OnlineLocationService::FetchLookupKey()
{
    lookupKey = String::Empty();
    Ref<OrvexEngine::WWW> request = Request(SkyServiceAddress(kLookupKeyUrl));
    co_yield request;
    if (!request->get_error().IsNull())
        co_return;
    Ref<String> reply = request->get_text();
    // Drops the first character of the reply: "xAB" gives "AB".
    lookupKey = reply.IsNull() || reply->get_Length() == 0 ? String::Empty() : reply->Substring(1);
    co_yield nullptr;
}

// Run by LocateByNetwork when its request brought no place.
Ref<zembla::IEnumerator> OnlineLocationService::ClosePlacePanel()
{
    SceneController::instance->PlayLocationAnimation();
    panelOpen = false;
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(kPanelPauseSeconds);
    co_yield nullptr;
}

// Gets one fix from the device's service. It returns without touching hasLocation when the user
// has switched the service off or it reports failure, and LocateDevice then falls back to the
// network.
Ref<zembla::IEnumerator> OnlineLocationService::LocateWithService()
{
    Ref<OrvexEngine::LocationService> service = OrvexEngine::Input::get_locationService();
    service->Start(kLocationAccuracyMetres, kLocationUpdateMetres);
    if (!service->get_isEnabledByUser())
        co_return;
    int32_t budget = kLocationWaitBudget;
    // Ends as soon as the service leaves the initialising state, or after ten rounds even if it
    // has not.
    while (service->get_status() == OrvexEngine::LocationServiceStatus::Initializing && budget >= 1)
    {
        co_yield zembla::New<OrvexEngine::WaitForSeconds>(kLocationWaitSeconds);
        --budget;
    }
    if (service->get_status() == OrvexEngine::LocationServiceStatus::Failed)
        co_return;
    const OrvexEngine::LocationInfo fix = service->get_lastData();
    // A reading of exactly 0, 0 counts as no fix; a zero in just one of the two is accepted.
    if (fix.get_latitude() == 0.0f && fix.get_longitude() == 0.0f)
        hasLocation = false;
    else
    {
        locatedByDevice = true;
        SetLocationSourceText(kLocationSourceDevice);
        longitude = fix.get_longitude();
        latitude = fix.get_latitude();
        altitude = fix.get_altitude();
        hasLocation = true;
        lookupPending = false;
        // Needs the new coordinates in the fields already. After a real move the names are asked
        // for anew; otherwise the saved record supplies them and saves a request.
        if (UpdateSettingsLocation())
            StartCoroutine(LookUpPlaceName(1, latitude, longitude));
        else
            RestoreSavedLocation();
    }
    service->Stop();
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(kStopPauseSeconds);
    co_yield nullptr;
}

// Stores the current position in the settings and returns whether it lies further than
// moveThreshold from the one stored before. On the globe of radius 4, a distance of 0.002 is an
// angle of 0.0005 radians, about 0.029 degrees or some 3 km on the ground.
bool OnlineLocationService::UpdateSettingsLocation()
{
    const OrvexEngine::Vector3 point = SkyAnglesToDirection(latitude, longitude, kGlobeRadius);
    Ref<SettingsScreen> settings = SettingsScreen::instance;
    // Must be measured before the settings are overwritten below, or the distance would always be
    // 0. If the old point is still the origin, the distance is the radius, 4, and counts as a
    // move.
    const float distance = OrvexEngine::Vector3::Distance(
        point,
        OrvexEngine::Vector3(settings->savedLocationX, settings->savedLocationY, settings->savedLocationZ));
    settings->savedLocationX = point.x;
    settings->savedLocationY = point.y;
    settings->savedLocationZ = point.z;
    settings->savedLatitude = latitude;
    settings->savedLongitude = longitude;
    settings->SaveSettings();
    return distance > moveThreshold;
}

// Only logs the service's reply or the failure. It clears the current place on the way, so the
// coordinates read 0 until another lookup sets them.
Ref<zembla::IEnumerator> OnlineLocationService::ProbeLookupService()
{
    lookupPending = true;
    ClearPlace();
    Ref<OrvexEngine::WWW> request = Request(SkyServiceAddress(kProbeUrl));
    co_yield request;
    if (!request->get_error().IsNull())
        print(Join({Text(kLogProbeFailed), request->ToString()}));
    else
        print(request->get_text());
    co_yield nullptr;
}

// Uses the first history entry with the current lookup key and asks the network service only when
// there is none that gives coordinates. It therefore depends on FetchLookupKey having run.
Ref<zembla::IEnumerator> OnlineLocationService::LocateByNetwork()
{
    print(Text(kLogNetworkLocate));
    lookupPending = true;
    ClearPlace();
    for (int32_t i = 0; i < history->Length(); ++i)
    {
        Ref<String> entry = history->Data()[i];
        if (entry.IsNull())
            continue;
        Ref<StringArray> fields = SplitAtFirstChar(entry, kValueSeparator);
        // Entries without all five fields (an emptied entry among them)
        // cannot supply a place.
        if (fields->Length() < kHistoryRecordFields ||
            !String::op_Equality(UnescapeRecordText(fields->Data()[0]), lookupKey))
            continue;
        // The positions are those of HistoryRecord.
        longitude = ParseSingleOrZero(fields->Data()[1]);
        latitude = ParseSingleOrZero(fields->Data()[2]);
        placeName = UnescapeRecordText(fields->Data()[3]);
        placeDetail = UnescapeRecordText(fields->Data()[4]);
        SetLocationSourceText(kLocationSourceHistory);
        // New records go in at the front, so the first match is the latest one for this key.
        break;
    }
    // ClearPlace set both to zero, so two nonzero values mean that a history entry supplied them.
    // An entry with a zero in either does not count, and the request is made.
    if (longitude != 0.0f && latitude != 0.0f)
        hasLocation = true;
    if (!hasLocation)
    {
        Ref<OrvexEngine::WWW> request =
            Request(Join({SkyServiceAddress(kNetworkLocateUrlPrefix), EscapeAddressText(lookupKey),
                          Text(kNetworkLocateUrlSuffix)}));
        co_yield request;
        // Stays false for a failed request as well as for a reply that does not parse, so both end
        // in ClosePlacePanel below.
        bool located = false;
        if (request->get_error().IsNull())
        {
            Ref<JsonValueNode> root = JsonTree::Parse(request->get_text());
            if (JsonValueNode::op_Equality(root, Ref<zembla::Object>()))
                print(Text(kLogNetworkLocateNoData));
            else
            {
                placeName = root->GetChild(Text(kPlaceKey))->GetText();
                placeDetail = root->GetChild(Text(kJsonKeyPlaceDetail))->GetText();
                latitude = ParseSingleOrZero(root->GetChild(Text(kJsonKeyLatitude))->GetText());
                longitude = ParseSingleOrZero(root->GetChild(Text(kJsonKeyLongitude))->GetText());
                SetLocationSourceText(kLocationSourceNetwork);
                locatedByNetwork = true;
                hasLocation = true;
                lookupPending = false;
                located = true;
                // On the place page the view turns to the new place and shows its names.
                if (PageCarousel::instance->pageIndex == 1)
                {
                    CameraRig::instance->LookAtTransform(focusMarker);
                    SceneController::instance->ShowLocationTexts();
                }
            }
        }
        if (!located)
            StartCoroutine(ClosePlacePanel());
    }
    // Also runs when nothing was found, in which case it blanks the two labels.
    ShowPlace();
    // Stores the place under the current key, so a later run with the same key can be answered
    // from the history without a request.
    if (hasLocation)
        AddToHistory();
    co_yield nullptr;
}

// Resets the names, the note and the coordinates, but not hasLocation, the altitude or the address
// parts.
void OnlineLocationService::ClearPlace()
{
    placeName = String::Empty();
    placeDetail = String::Empty();
    placeNote = String::Empty();
    longitude = 0.0f;
    latitude = 0.0f;
}

// Asks for the name of a position and, when save is nonzero, stores the result as the saved
// location. Without internet it returns before clearing anything, so the old names stay; after any
// other failure the fallback service is tried.
Ref<zembla::IEnumerator> OnlineLocationService::LookUpPlaceName(int32_t save, float atLatitude,
                                                                float atLongitude)
{
    print(
        Join({Text(kLogPlaceLookup), NumberText(atLatitude), Text(kPartSeparator), NumberText(atLongitude)}));
    if (!InternetReachable())
    {
        print(Text(kLogNoInternet));
        co_return;
    }
    placeName = String::Empty();
    placeDetail = String::Empty();
    Ref<OrvexEngine::WWW> request =
        Request(Join({SkyServiceAddress(kPlaceLookupUrlPrefix), NumberText(atLatitude),
                      Text(kPlaceLookupUrlMiddle), NumberText(atLongitude), Text(kPlaceLookupUrlSuffix)}));
    co_yield request;
    // Checking the first character turns away replies that cannot be XML before they are counted
    // or parsed.
    if (!request->get_error().IsNull() || !StartsWithText(request->get_text(), kXmlFirstChar))
    {
        ResetPlace(true, save);
        co_return;
    }
    Ref<String> reply = request->get_text();
    print(reply);
    Ref<SettingsScreen> settings = SettingsScreen::instance;
    // Counts replies that look like XML, including those that turn out malformed or carry only a
    // status.
    settings->requestCount1 += 1;
    settings->SaveSettings();
    Ref<zembla::XmlDocument> document = LoadReply(reply);
    if (document.IsNull() || SingleStatus(document))
    {
        ResetPlace(true, save);
        co_return;
    }
    Ref<zembla::XmlNodeList> names = Elements(document, kPlaceTag);
    if (names->get_Count() > 0)
    {
        placeName = ValueOf(names->Item(0));
        print(Join({Text(kLogXmlPlaceName), placeName}));
    }
    Ref<zembla::XmlNodeList> details = Elements(document, kXmlTagAddress1);
    if (details->get_Count() > 0)
    {
        placeDetail = ValueOf(details->Item(0));
        print(Join({Text(kLogXmlPlaceName), placeDetail}));
    }
    // Reads the same two tags again along with the other address parts, so a later part can supply
    // the detail when the first is empty. It has to come before SaveLocation for the record to
    // hold the final names.
    ParseXmlPlace(document);
    if (save != 0)
        SaveLocation();
    ShowPlace();
    print(Join({Text(kLogPlaceResultPrefix), placeName, Text(kLogPlaceResultMiddle), placeDetail}));
    co_yield nullptr;
}

// Names the place being looked at, using the angles from UpdateLookAngles. It has no fallback and
// saves nothing, yet it writes the same placeName and placeDetail as the device lookup, while
// latitude and longitude keep the located position.
Ref<zembla::IEnumerator> OnlineLocationService::LookUpViewedPlace()
{
    if (!InternetReachable())
    {
        print(Text(kLogNoInternet));
        co_return;
    }
    placeName = String::Empty();
    placeDetail = String::Empty();
    Ref<OrvexEngine::WWW> request =
        Request(Join({SkyServiceAddress(kPlaceLookupUrlPrefix), NumberText(lookLatitude),
                      Text(kPlaceLookupUrlMiddle), NumberText(lookLongitude), Text(kViewedPlaceUrlSuffix)}));
    co_yield request;
    // The names have been emptied by now, but without ShowPlace the labels keep their earlier
    // texts.
    if (!request->get_error().IsNull() || !StartsWithText(request->get_text(), kXmlFirstChar))
        co_return;
    Ref<String> reply = request->get_text();
    print(reply);
    Ref<zembla::XmlDocument> document = LoadReply(reply);
    if (document.IsNull() || SingleStatus(document))
        co_return;
    ParseXmlPlace(document);
    ShowPlace();
    print(Join({Text(kLogPlaceResultPrefix), placeName, Text(kLogPlaceResultMiddle), placeDetail}));
    co_yield nullptr;
}

// Fills the name, the address parts and the detail from a reply. If part 1 is present but empty,
// part 2 is "North" and part 3 is "South", the detail becomes "North". Callers empty placeDetail
// first, so that later parts can fill it when part 1 is missing.
void OnlineLocationService::ParseXmlPlace(Ref<zembla::XmlDocument> document)
{
    Ref<zembla::XmlNodeList> names = Elements(document, kPlaceTag);
    if (names->get_Count() > 0)
    {
        placeName = ValueOf(names->Item(0));
        print(Join({Text(kLogXmlPlaceName), placeName}));
    }
    // Address part K (1 to 6): its element's tag, its log prefix, its field.
    struct AddressPart
    {
        std::u16string_view tag;
        std::u16string_view kLogXmlAddressK;
        Ref<String> OnlineLocationService::*addressPartK;
    };
    // The order is the priority for the detail, so it must not be rearranged.
    static const AddressPart kParts[] = {
        {kXmlTagAddress1, kLogXmlAddress1, &OnlineLocationService::addressPart1},
        {kXmlTagAddress2, kLogXmlAddress2, &OnlineLocationService::addressPart2},
        {kXmlTagAddress3, kLogXmlAddress3, &OnlineLocationService::addressPart3},
        {kXmlTagAddress4, kLogXmlAddress4, &OnlineLocationService::addressPart4},
        {kXmlTagAddress5, kLogXmlAddress5, &OnlineLocationService::addressPart5},
        {kXmlTagAddress6, kLogXmlAddress6, &OnlineLocationService::addressPart6},
    };
    bool first = true;
    for (const AddressPart& part : kParts)
    {
        Ref<zembla::XmlNodeList> elements = Elements(document, part.tag);
        if (elements->get_Count() > 0)
        {
            Ref<String> value = ValueOf(elements->Item(0));
            this->*part.addressPartK = value;
            // The first part always names the detail; a later one only
            // while the detail is still empty.
            if (first || String::IsNullOrEmpty(placeDetail))
                placeDetail = value;
            print(Join({Text(part.kLogXmlAddressK), value}));
        }
        // Outside the test for the element, so that a missing first part does not pass its special
        // role on to the second.
        first = false;
    }
}

// The second service, with its own address, tags and request counter. Its failures call ResetPlace
// with retry false, which ends the chain; passing true would start this lookup again after each
// failure.
Ref<zembla::IEnumerator> OnlineLocationService::LookUpPlaceNameFallback(int32_t save, float atLatitude,
                                                                        float atLongitude)
{
    print(Join({Text(kLogPlaceLookupFallback), NumberText(atLatitude), Text(kPartSeparator),
                NumberText(atLongitude)}));
    if (!InternetReachable())
    {
        print(Text(kLogNoInternet));
        co_return;
    }
    placeName = String::Empty();
    placeDetail = String::Empty();
    Ref<OrvexEngine::WWW> request =
        Request(Join({SkyServiceAddress(kFallbackUrlPrefix), NumberText(atLatitude), Text(kFallbackUrlMiddle),
                      NumberText(atLongitude), Text(kFallbackUrlSuffix)}));
    co_yield request;
    if (!request->get_error().IsNull() || !StartsWithText(request->get_text(), kXmlFirstChar))
    {
        ResetPlace(false, save);
        co_return;
    }
    Ref<String> reply = request->get_text();
    print(reply);
    Ref<SettingsScreen> settings = SettingsScreen::instance;
    settings->requestCount2 += 1;
    settings->SaveSettings();
    Ref<zembla::XmlDocument> document = LoadReply(reply);
    if (document.IsNull() || SingleStatus(document))
    {
        ResetPlace(false, save);
        co_return;
    }
    Ref<zembla::XmlNodeList> names = Elements(document, kPlaceKey);
    if (names->get_Count() > 0)
        placeName = ValueOf(names->Item(0));
    Ref<zembla::XmlNodeList> details = Elements(document, kDetailTag);
    if (details->get_Count() > 0)
        placeDetail = ValueOf(details->Item(0));
    if (save != 0)
        SaveLocation();
    ShowPlace();
    print(Join({Text(kLogPlaceResultPrefix), placeName, Text(kLogPlaceResultMiddle), placeDetail}));
    co_yield nullptr;
}

// Common end of a failed lookup: empties the names and, if retry is set, starts the fallback with
// the same save flag.
void OnlineLocationService::ResetPlace(bool retry, int32_t save)
{
    placeDetail = String::Empty();
    placeName = String::Empty();
    if (retry)
        StartCoroutine(LookUpPlaceNameFallback(save, latitude, longitude));
    print(Text(kLogPlaceReset));
}

void OnlineLocationService::ShowPlace()
{
    const Ref<UiTextRefs> texts = UiTextRefs::instance;
    SetComponentText(texts->placeText, placeName);
    SetComponentText(texts->regionText, placeDetail);
}

// Works out the look direction each frame, as angles in radians and as coordinates in degrees for
// LookUpViewedPlace.
void OnlineLocationService::UpdateLookAngles()
{
    Ref<OrvexEngine::Transform> probe = lookProbe->get_transform();
    // Setting the world position and then reading the local one converts the source's position
    // into the frame of the probe's parent, which the angles refer to.
    probe->set_position(lookSource->get_position());
    const OrvexEngine::Vector2 angles = SkyDirectionToAngles(probe->get_localPosition());
    lookElevation = angles.x;
    lookAzimuth = angles.y;
    lookLatitude = angles.x * kRadiansToDegrees;
    // The sign is reversed: an azimuth of 0.5 radians gives a longitude of about -28.65 degrees,
    // while an elevation of 0.5 gives a latitude of +28.65.
    lookLongitude = angles.y * -kRadiansToDegrees;
}

// Only changes the stored text; LocationStep copies it to the status label after its wait.
void OnlineLocationService::SetLocationSourceText(std::u16string_view text)
{
    SettingsScreen::instance->locationSource->text = Text(text);
}

// Registers the fields and methods under their C++ names, which the two local macros take from the
// identifier, so renaming a member also renames it for the runtime. HistoryRecord and
// SetLocationSourceText are not registered and are reachable only from C++.
void ZemblaDescribe(zembla::ClassBuilder<OnlineLocationService>& c)
{
    constexpr uint32_t kField = zembla::kFieldAttrPublic;
    constexpr uint32_t kMethod = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "OnlineLocationService").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &OnlineLocationService::instance, kField);
#define LOCATION_FIELD(name) ZEMBLA_FIELD(c, OnlineLocationService, name, kField)
    LOCATION_FIELD(panelOpen);
    LOCATION_FIELD(hasLocation);
    LOCATION_FIELD(lookupPending);
    LOCATION_FIELD(lookupKey);
    LOCATION_FIELD(locatedByDevice);
    LOCATION_FIELD(locatedByNetwork);
    LOCATION_FIELD(placeName);
    LOCATION_FIELD(placeDetail);
    LOCATION_FIELD(longitude);
    LOCATION_FIELD(latitude);
    LOCATION_FIELD(altitude);
    LOCATION_FIELD(placeNote);
    LOCATION_FIELD(addressPart1);
    LOCATION_FIELD(addressPart2);
    LOCATION_FIELD(addressPart3);
    LOCATION_FIELD(addressPart4);
    LOCATION_FIELD(addressPart5);
    LOCATION_FIELD(addressPart6);
    LOCATION_FIELD(focusMarker);
    LOCATION_FIELD(placePanelAnimator);
    LOCATION_FIELD(placePanelFade);
    LOCATION_FIELD(history);
    LOCATION_FIELD(savedLocationText);
    LOCATION_FIELD(prefsText);
    LOCATION_FIELD(prefsParts);
    LOCATION_FIELD(starsLoaded);
    LOCATION_FIELD(starLines);
    LOCATION_FIELD(starPositions);
    LOCATION_FIELD(moveThreshold);
    LOCATION_FIELD(lookLatitude);
    LOCATION_FIELD(lookLongitude);
    LOCATION_FIELD(lookSource);
    LOCATION_FIELD(lookProbe);
    LOCATION_FIELD(lookElevation);
    LOCATION_FIELD(lookAzimuth);
#undef LOCATION_FIELD
#define LOCATION_METHOD(name) c.Method<&OnlineLocationService::name>(#name, kMethod)
    LOCATION_METHOD(Awake);
    LOCATION_METHOD(Start);
    LOCATION_METHOD(Update);
    LOCATION_METHOD(AddToHistory);
    LOCATION_METHOD(SaveHistory);
    LOCATION_METHOD(LoadHistory);
    LOCATION_METHOD(SaveLocation);
    LOCATION_METHOD(ReportLocationPoint);
    LOCATION_METHOD(LoadStarPositions);
    LOCATION_METHOD(RestoreSavedLocation);
    LOCATION_METHOD(LocateDevice);
    LOCATION_METHOD(FetchLookupKey);
    LOCATION_METHOD(ClosePlacePanel);
    LOCATION_METHOD(LocateWithService);
    LOCATION_METHOD(UpdateSettingsLocation);
    LOCATION_METHOD(ProbeLookupService);
    LOCATION_METHOD(LocateByNetwork);
    LOCATION_METHOD(ClearPlace);
    LOCATION_METHOD(LookUpPlaceName);
    LOCATION_METHOD(LookUpViewedPlace);
    LOCATION_METHOD(ParseXmlPlace);
    LOCATION_METHOD(LookUpPlaceNameFallback);
    LOCATION_METHOD(ResetPlace);
    LOCATION_METHOD(ShowPlace);
    LOCATION_METHOD(UpdateLookAngles);
#undef LOCATION_METHOD
}
ZEMBLA_REGISTER(OnlineLocationService);
} // namespace app_scripts
