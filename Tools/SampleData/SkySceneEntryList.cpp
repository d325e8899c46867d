#include "Tools/SampleData/SkySceneParts.h"

#include "scripts/sky/EntryListPresenter.h"
#include "scripts/sky/EntryRow.h"
#include "scripts/sky/FadeTweenEffect.h"
#include "scripts/sky/NotificationScheduler.h"
#include "scripts/sky/WebInfoUpdater.h"

void BuildSkyEntryList(SkySceneContext& context)
{
    SkySceneBuilder& scene = context.scene;
    // The entry list: its root hangs under the list object, its frame fader
    // moves under the root; no row objects yet, so a built list shows none.
    GameObject& listObject = scene.Object("Entry List");
    auto& entries = scene.Script<app_scripts::EntryListPresenter>(listObject);
    entries.listParent = scene.TransformOf(listObject);
    entries.listFrameFade = &scene.Script<app_scripts::FadeTweenEffect>(scene.Object("List Frame", &listObject));
    entries.rowObjects = zembla::Array<zembla::Ref<OrvexEngine::GameObject>>::New(0);
    entries.rowViews = zembla::Array<zembla::Ref<app_scripts::EntryRow>>::New(0);
    scene.Script<app_scripts::NotificationScheduler>(listObject);
    scene.Script<app_scripts::WebInfoUpdater>(scene.Object("Web Info Updater"));
}
