#include "scripts/sky/LoadingController.h"

#include "Platform/Zembla/ClassBuilder.h"

namespace app_scripts
{
zembla::Ref<LoadingController> LoadingController::instance;

void LoadingController::Awake()
{
    instance = this;
}

void ZemblaDescribe(zembla::ClassBuilder<LoadingController>& c)
{
    c.Name("", "LoadingController").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &LoadingController::instance, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, LoadingController, lookTarget, zembla::kFieldAttrPublic);
    c.Method<&LoadingController::Awake>("Awake", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(LoadingController);
} // namespace app_scripts
