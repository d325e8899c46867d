// Fuzz target over the sky view's readers of its list replies. The first
// byte picks the reader, the rest is the reply's body as the web request
// gets it:
//   0 the path data and 1 the label data of the path view, 2 the entries
//   (the address of the place) and 3 the entries of the fixed source, 4 the
//   gauge table, 5 the star list of the location service, 6 the information
//   panel's lines.
// One script world lives for the whole process, with every reader's
// component on it and a loopback server that answers each input; per input
// the reader's coroutine runs on its component until it ends or raises (a
// malformed reply raises by design, and the world logs the exception). The
// target checks that nothing else happens: a reader that neither ends nor
// raises within its time is a hang and aborts.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "Platform/iOS/Foundation/MainQueue.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Platform/Zembla/Heap.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Testing/Sky/LoopbackHttpServer.h"
#include "Testing/Sky/SkyServiceReplies.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "scripts/sky/EntryListPresenter.h"
#include "scripts/sky/EntryRow.h"
#include "scripts/sky/FadeTweenEffect.h"
#include "scripts/sky/GaugeDataView.h"
#include "scripts/sky/InfoPanel.h"
#include "scripts/sky/OnlineLocationService.h"
#include "scripts/sky/PathLineView.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SkyAngleMath.h"
#include "scripts/sky/SkyServices.h"
#include "scripts/sky/TimeKeeper.h"
#include "scripts/sky/tests/SkyTestScene.h"

namespace
{
using OrvexEngine::GameObject;
using zembla::Ref;

constexpr auto kReaderTime = std::chrono::seconds(8);

struct Scene
{
    std::unique_ptr<script_world::ScriptWorld> world;
    LoopbackHttpServer server;
    app_scripts::PathLineView* paths = nullptr;
    app_scripts::EntryListPresenter* entries = nullptr;
    app_scripts::GaugeDataView* gauge = nullptr;
    app_scripts::OnlineLocationService* place = nullptr;
    app_scripts::InfoPanel* panel = nullptr;
};
Scene* gScene = nullptr;
int gExceptions = 0;

int DiscardConsole(int, const char*, va_list)
{
    return 0;
}

void CountExceptions(const char*, const char*, int logType, bool)
{
    if (logType == kLogTypeException)
        ++gExceptions;
}

// A component whose own start-up stays off: its coroutines run when started.
template <class T> T* Disabled(script_world::ScriptWorld& world, const char* name)
{
    T* component = world.AddScript<T>(world.NewObject(name));
    component->set_enabled(false);
    return component;
}

void BuildScene(Scene& scene)
{
    script_world::ScriptWorld& world = *scene.world;
    Disabled<app_scripts::TimeKeeper>(world, "Clock");
    world.AddScript<app_scripts::SkyAngleMath>(world.NewObject("Angles"));
    Disabled<app_scripts::SceneController>(world, "Controller");

    scene.paths = Disabled<app_scripts::PathLineView>(world, "PathView");
    scene.paths->markerSettings = zembla::New<app_scripts::PathMarkerSettings>();

    scene.place = Disabled<app_scripts::OnlineLocationService>(world, "Location");
    scene.place->latitude = 47.5f;
    scene.place->longitude = -8.25f;

    // No rows: the list is built over the entries with none to fill.
    scene.entries = Disabled<app_scripts::EntryListPresenter>(world, "Presenter");
    scene.entries->listParent = world.NewObject("ListParent")->get_transform();
    scene.entries->listFrameFade = Disabled<app_scripts::FadeTweenEffect>(world, "Frame");
    scene.entries->emptyListFade = Disabled<app_scripts::FadeTweenEffect>(world, "Empty");
    scene.entries->rowObjects = zembla::Array<Ref<GameObject>>::New(0);
    scene.entries->rowViews = zembla::Array<Ref<app_scripts::EntryRow>>::New(0);
    scene.entries->fixedSourceValue = 7.0f;

    scene.gauge = Disabled<app_scripts::GaugeDataView>(world, "Gauge");
    scene.gauge->needle = world.NewObject("Needle")->get_transform();
    scene.gauge->tiltObject = world.NewObject("Tilt")->get_transform();
    scene.gauge->valueText = sky_test::NewKitText(world, "GaugeValue");
    scene.gauge->modeText = sky_test::NewKitText(world, "GaugeMode");

    scene.panel = Disabled<app_scripts::InfoPanel>(world, "Info");
    for (Ref<text_kit::TextKitBase>* text :
         {&scene.panel->titleText, &scene.panel->lineText1, &scene.panel->lineText2, &scene.panel->lineText3,
          &scene.panel->lineText4, &scene.panel->lineText5, &scene.panel->yearsText})
        *text = sky_test::NewKitText(world, "InfoText");
}

// The reader's component and its coroutine.
struct Reader
{
    OrvexEngine::MonoBehaviour* component;
    std::function<Ref<zembla::IEnumerator>()> start;
};

// At exit: the published instances first, so that the world's last
// collection frees what they and the readers' coroutines held.
void TearDownScene()
{
    gScene->server.Stop();
    app_scripts::SetSkyServiceRoot(app_scripts::kDefaultSkyServiceRoot);
    sky_test::ForgetInstances();
    gScene->world.reset();
    delete gScene;
    gScene = nullptr;
}

Reader ReaderOf(uint8_t selector)
{
    Scene& s = *gScene;
    switch (selector % 7)
    {
    case 0:
        return {s.paths, [&s] { return s.paths->DownloadPathData(); }};
    case 1:
        return {s.paths, [&s] { return s.paths->DownloadLabelData(); }};
    case 2:
    case 3:
        s.entries->useFixedSource = selector % 7 == 3;
        return {s.entries, [&s] { return s.entries->DownloadEntries(); }};
    case 4:
        return {s.gauge, [&s] { return s.gauge->Start(); }};
    case 5:
        return {s.place, [&s] { return s.place->LoadStarPositions(); }};
    default:
        return {s.panel, [&s] { return s.panel->DownloadLines(); }};
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManagerThreadInitialize();
    ExecuteInitializations();
    if (!StartEngineScriptingRuntime("sky-list-replies-fuzzer"))
        std::abort();
    // Exceptions are what malformed replies are meant to give: counted, not printed.
    SetConsoleCallback(DiscardConsole);
    GetGlobalCallbacks().logMessage.Register(&CountExceptions);
    gScene = new Scene();
    gScene->world = std::make_unique<script_world::ScriptWorld>();
    if (!gScene->server.Start())
        std::abort();
    const std::string root = gScene->server.Url("");
    app_scripts::SetSkyServiceRoot(std::u16string(root.begin(), root.end()));
    BuildScene(*gScene);
    gScene->world->Step();
    std::atexit(&TearDownScene);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    gScene->server.ServePrefix(
        "/", sky_replies::Ok(std::string(reinterpret_cast<const char*>(data) + 1, size - 1)));
    const Reader reader = ReaderOf(data[0]);
    auto* native = static_cast<MonoBehaviour*>(reader.component->GetCachedPtr());
    const int exceptions = gExceptions;
    reader.component->StartCoroutine(reader.start());
    const auto deadline = std::chrono::steady_clock::now() + kReaderTime;
    while (!native->GetActiveCoroutines().IsEmpty() && gExceptions == exceptions)
    {
        if (std::chrono::steady_clock::now() > deadline)
            std::abort();
        gScene->world->Step();
        ios::RunMainLoopOnce(0.001);
    }
    // A raise leaves the coroutine that waited for the raising one behind.
    reader.component->StopAllCoroutines();
    // The coroutines' records and the request's connection are freed by the
    // finalizers of their managed objects: run now, so that an input leaves
    // no native memory behind it.
    for (int i = 0; i < 2; ++i)
    {
        ScriptingCollectGarbage();
        zembla::RunPendingFinalizers();
    }
    return 0;
}
