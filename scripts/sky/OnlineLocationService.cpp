#include "scripts/sky/OnlineLocationService.h"

namespace app_scripts
{
zembla::Ref<OnlineLocationService> OnlineLocationService::instance;

void OnlineLocationService::Awake()
{
    instance = this;
}

void ZemblaDescribe(zembla::ClassBuilder<OnlineLocationService>& c)
{
    c.Name("", "OnlineLocationService").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &OnlineLocationService::instance, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, OnlineLocationService, focusMarker, zembla::kFieldAttrPublic);
    c.Method<&OnlineLocationService::Awake>("Awake", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(OnlineLocationService);
} // namespace app_scripts
