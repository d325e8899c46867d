#include "scripts/sky/SettingsScreen.h"

namespace app_scripts
{
zembla::Ref<SettingsScreen> SettingsScreen::instance;

void SettingsScreen::Awake()
{
    instance = this;
}

void SettingsScreen::SaveSettings() {}

void ZemblaDescribe(zembla::ClassBuilder<LocationSourceInfo>& c)
{
    c.Name("", "LocationSourceInfo").Image("AppScripts").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, LocationSourceInfo, text, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(LocationSourceInfo);

void ZemblaDescribe(zembla::ClassBuilder<SettingsScreen>& c)
{
    c.Name("", "SettingsScreen").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &SettingsScreen::instance, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SettingsScreen, savedLocationX, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SettingsScreen, savedLocationY, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SettingsScreen, savedLocationZ, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SettingsScreen, savedLatitude, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SettingsScreen, savedLongitude, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SettingsScreen, requestCount1, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SettingsScreen, requestCount2, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SettingsScreen, requestCount3, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SettingsScreen, locationSource, zembla::kFieldAttrPublic);
    c.Method<&SettingsScreen::Awake>("Awake", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&SettingsScreen::SaveSettings>("SaveSettings", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(SettingsScreen);
} // namespace app_scripts
