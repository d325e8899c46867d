#include "scripts/sky/SceneController.h"

#include "scripts/sky/TimeKeeper.h"

namespace app_scripts
{
zembla::Ref<SceneController> SceneController::instance;

void SceneController::Awake()
{
    instance = this;
}

void SceneController::UpdateClockText()
{
    const zembla::Ref<TimeKeeper> clock = TimeKeeper::instance;
    const zembla::Ref<zembla::String> text = clock->FormatClockTime(clock->localNow, false);
    if (clockText.IsNull())
        zembla::RaiseNullReferenceException();
    (void)text;
}

zembla::Ref<zembla::IEnumerator> SceneController::FlashAlert()
{
    co_return;
}

void ZemblaDescribe(zembla::ClassBuilder<SceneController>& c)
{
    c.Name("", "SceneController").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &SceneController::instance, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, curves, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, busy, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, overlayFader, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, clockText, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SceneController, reminderModeText, zembla::kFieldAttrPublic);
    c.Method<&SceneController::Awake>("Awake", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&SceneController::UpdateClockText>("UpdateClockText", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&SceneController::FlashAlert>("FlashAlert", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(SceneController);
} // namespace app_scripts
