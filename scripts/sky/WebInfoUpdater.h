#pragma once

// Fetches the information for the user's position every two minutes, shows
// its labelled value and its two Unix times (as clock times) in the scene
// controller's web texts, and keeps them in one preference entry with the
// time they were fetched: the clock's Unix seconds, the two time texts and
// the value (escaped as the place records escape their texts), joined by the
// first character of kFieldSeparator. The stored
// values show again through LoadCache, fresh while at most 120 minutes old.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"

namespace app_scripts
{
class WebInfoUpdater : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(WebInfoUpdater, OrvexEngine::MonoBehaviour)
public:
    virtual void Awake();
    // RequestUpdate by name at once and then every 120 s.
    virtual void StartUpdates();
    virtual void RequestUpdate();
    // One request: a failed one logs kWebInfoErrorLog and keeps the texts and
    // the cache; a reply is counted, shown and cached.
    virtual zembla::Ref<zembla::IEnumerator> FetchRoutine();
    virtual void SaveCache();
    // Shows the stored values; true when they are at most 120 minutes old,
    // false (nothing shown) without an entry.
    virtual bool LoadCache();

    static zembla::Ref<WebInfoUpdater> instance;

    bool updateDone;
    zembla::Ref<zembla::String> firstTimeText;
    zembla::Ref<zembla::String> secondTimeText;
    zembla::Ref<zembla::String> infoText;
    zembla::Ref<zembla::String> extraText;
    zembla::Ref<zembla::String> cachedText;
    int32_t cachedPartCount;
    zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>> cachedParts;

private:
    // The three web texts from the current values: the labelled value, then
    // the two times read as int32 Unix seconds (a text that is not one raises
    // the format error after the first text).
    void ShowTexts();
};
} // namespace app_scripts
