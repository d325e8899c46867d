#pragma once

// The online location service: where the user is, found through the device's
// location service, the history of recent places or the network location
// service (asked with a key the address service hands out); the current place
// with its two name lines, kept in the preferences with the history; the
// place names from the two XML place services; the star positions; and the
// latitude and longitude under the view, every frame.
//
// Records in the preferences (fields joined by kValueSeparator):
// - a history entry: lookupKey, longitude, latitude, placeName, placeDetail;
//   the history preference is the ten entries, each followed by
//   kFieldSeparator (nothing for an entry never set);
// - the saved location: placeName, placeDetail, longitude, latitude and the
//   settings screen's saved point x, y, z, each followed by kValueSeparator.
// The key and the place names come from outside: within a record their
// separators and the escape character % stand as %7C, %7E and %25.
// Records that are too short are not used, and numbers that do not parse read
// as 0, so that the location sequence always goes on to its end.
//
// Main thread only: everything runs in the player loop's updates and
// coroutines.

#include "Platform/Zembla/Iterator.h"
#include "Platform/Zembla/corlib/XmlDocument.h"
#include "managed/OrvexEngine/Component.h"
#include "scripts/sky/FadeTweenEffect.h"

namespace app_scripts
{
class OnlineLocationService : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(OnlineLocationService, OrvexEngine::MonoBehaviour)
public:
    static constexpr int32_t kHistoryLength = 10;

    void Ctor();

    virtual void Awake();
    virtual void Start();
    virtual void Update();
    virtual void AddToHistory();
    virtual void SaveHistory();
    virtual void LoadHistory();
    virtual void SaveLocation();
    virtual zembla::Ref<zembla::IEnumerator> ReportLocationPoint();
    virtual zembla::Ref<zembla::IEnumerator> LoadStarPositions();
    virtual void RestoreSavedLocation();
    virtual zembla::Ref<zembla::IEnumerator> LocateDevice();
    virtual zembla::Ref<zembla::IEnumerator> FetchLookupKey();
    virtual zembla::Ref<zembla::IEnumerator> ClosePlacePanel();
    virtual zembla::Ref<zembla::IEnumerator> LocateWithService();
    virtual bool UpdateSettingsLocation();
    virtual zembla::Ref<zembla::IEnumerator> ProbeLookupService();
    virtual zembla::Ref<zembla::IEnumerator> LocateByNetwork();
    virtual void ClearPlace();
    virtual zembla::Ref<zembla::IEnumerator> LookUpPlaceName(int32_t save, float latitude, float longitude);
    virtual zembla::Ref<zembla::IEnumerator> LookUpViewedPlace();
    virtual void ParseXmlPlace(zembla::Ref<zembla::XmlDocument> document);
    virtual zembla::Ref<zembla::IEnumerator> LookUpPlaceNameFallback(int32_t save, float latitude,
                                                                     float longitude);
    virtual void ResetPlace(bool retry, int32_t save);
    virtual void ShowPlace();
    virtual void UpdateLookAngles();

    static zembla::Ref<OnlineLocationService> instance;

    bool panelOpen;
    bool hasLocation;
    bool lookupPending;
    zembla::Ref<zembla::String> lookupKey;
    bool locatedByDevice;
    bool locatedByNetwork;
    zembla::Ref<zembla::String> placeName;
    zembla::Ref<zembla::String> placeDetail;
    float longitude;
    float latitude;
    float altitude;
    zembla::Ref<zembla::String> placeNote;
    zembla::Ref<zembla::String> addressPart1;
    zembla::Ref<zembla::String> addressPart2;
    zembla::Ref<zembla::String> addressPart3;
    zembla::Ref<zembla::String> addressPart4;
    zembla::Ref<zembla::String> addressPart5;
    zembla::Ref<zembla::String> addressPart6;
    zembla::Ref<OrvexEngine::Transform> focusMarker;
    // The place panel's animator and fade (scene data), played and faded by
    // the scene controller.
    zembla::Ref<OrvexEngine::Behaviour> placePanelAnimator;
    zembla::Ref<FadeTweenEffect> placePanelFade;
    zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>> history;
    zembla::Ref<zembla::String> savedLocationText;
    zembla::Ref<zembla::String> prefsText;
    zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>> prefsParts;
    bool starsLoaded;
    zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>> starLines;
    zembla::Ref<zembla::Array<OrvexEngine::Vector3>> starPositions;
    float moveThreshold;
    float lookLatitude;
    float lookLongitude;
    zembla::Ref<OrvexEngine::Transform> lookSource;
    zembla::Ref<OrvexEngine::Component> lookProbe;
    float lookElevation;
    float lookAzimuth;

private:
    void SetLocationSourceText(std::u16string_view text);
    // The history record of the current place.
    zembla::Ref<zembla::String> HistoryRecord();
};
} // namespace app_scripts
