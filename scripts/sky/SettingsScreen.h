#pragma once

// The settings screen, as far as the online location service reaches it: the
// saved point and position, the request counters and where the location came
// from. The record, the reminder keys and the screen itself come with the
// settings screen's own scripts.

#include "managed/OrvexEngine/Component.h"

namespace app_scripts
{
// Where the current location came from; the loading controller shows it.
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
    virtual void Awake();
    virtual void SaveSettings();

    static zembla::Ref<SettingsScreen> instance;

    float savedLocationX;
    float savedLocationY;
    float savedLocationZ;
    float savedLatitude;
    float savedLongitude;
    int32_t requestCount1;
    int32_t requestCount2;
    int32_t requestCount3;
    zembla::Ref<LocationSourceInfo> locationSource;
};
} // namespace app_scripts
