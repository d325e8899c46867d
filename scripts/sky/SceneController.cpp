#include "scripts/sky/SceneController.h"

namespace app_scripts
{
zembla::Ref<SceneController> SceneController::instance;

void SceneController::Awake()
{
    instance = this;
}

void ZemblaDescribe(zembla::ClassBuilder<SceneController>& c)
{
    c.Name("", "SceneController").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &SceneController::instance, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, curves, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, busy, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, overlayFader, zembla::kFieldAttrPublic);
    c.Method<&SceneController::Awake>("Awake", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(SceneController);
} // namespace app_scripts
