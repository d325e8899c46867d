/*
 * Builds the scene the page carousel tests run on and records as text what its fade effects are
 * asked to do. The probes append to one shared list, so a test can check the order of calls across
 * several effects. The fixture empties that list before and after a test and clears two static
 * instances while their world still stands. The builder only wires objects and fields together, so
 * start-up work waits until the test steps the world.
 */
#include "scripts/sky/tests/PageTestScene.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "scripts/sky/LoadingController.h"
#include "scripts/sky/TransformUtilities.h"

#include <cstdio>

namespace sky_test
{
using OrvexEngine::GameObject;
using zembla::Ref;

std::vector<std::string>& PageCalls()
{
    // Constructed at the first call and then shared by all callers, so entries outlive a scene
    // until the fixture clears them.
    static std::vector<std::string> calls;
    return calls;
}

void EffectProbe::Note(const char* what, float value)
{
    // %g drops trailing zeros, so FadeIn(0.5f) on "card" is noted as "card in 0.5" and a duration
    // of 1.0f as "1". Expected strings must use that form.
    char number[32];
    std::snprintf(number, sizeof(number), "%g", value);
    PageCalls().push_back(get_gameObject()->get_name()->ToUtf8() + " " + what + " " + number);
}

void EffectProbe::FadeIn(float duration)
{
    Note("in", duration);
}

void EffectProbe::FadeOut(float duration)
{
    Note("out", duration);
}

void EffectProbe::SetAlpha(float alpha)
{
    Note("alpha", alpha);
}

// Notes only the duration; curve, offset and amplitude are ignored. The body never yields, so no
// time passes in it and no scale changes.
Ref<zembla::IEnumerator> EffectProbe::SettleScaleTween(Curve, float, float duration, float)
{
    Note("pop", duration);
    co_return;
}

EffectProbe* NewEffect(script_world::ScriptWorld& world, const char* name)
{
    return world.AddScript<EffectProbe>(world.NewObject(name));
}

PageScene BuildPageScene(script_world::ScriptWorld& world, int pageCount, bool withPanels)
{
    PageScene scene;
    scene.rig = BuildRigScene(world);
    app_scripts::SceneController* controller = scene.rig.controller;
    controller->curves = zembla::Array<Ref<OrvexEngine::AnimationCurve>>::New(30);
    for (Ref<OrvexEngine::AnimationCurve>& curve : *controller->curves)
        curve = NewLinearCurve();
    controller->listPanel = NewEffect(world, "list");
    controller->skyPanel = NewEffect(world, "sky");
    controller->set_enabled(false);

    scene.settings = world.AddScript<app_scripts::SettingsScreen>(world.NewObject("Settings"));
    scene.settings->set_enabled(false);
    scene.settings->suppressBanner = true;
    scene.settings->hintShown0 = 1;
    scene.swipe = world.AddScript<app_scripts::SwipeTracker>(world.NewObject("SwipeTracker"));
    scene.swipe->set_enabled(false);
    // Only its published instance and its loading flag serve here: its own
    // start-up sequence stays off.
    world.AddScript<app_scripts::LoadingController>(world.NewObject("Loading"))->set_enabled(false);

    scene.strip = world.NewObject("Strip");
    for (int i = 0; i < pageCount; ++i)
    {
        GameObject* page = world.NewObject(("Page" + std::to_string(i)).c_str(), scene.strip);
        // The spacing of 100 differs on purpose from the carousel's page width of 10: page 2
        // stands at x 200 until a layout moves it.
        page->get_transform()->set_localPosition(OrvexEngine::Vector3(100.0f * i, 1.0f, 2.0f));
        if (withPanels)
        {
            app_scripts::PagePanel* panel = world.AddScript<app_scripts::PagePanel>(page);
            panel->pageKind = kPlainPageKind;
            panel->hintShown = 1;
            panel->revealFaderA = NewEffect(world, ("page" + std::to_string(i)).c_str());
        }
        scene.pages.push_back(page);
    }
    GameObject* carouselObject = world.NewObject("Carousel");
    app_scripts::PageCarousel* carousel = world.AddScript<app_scripts::PageCarousel>(carouselObject);
    carousel->strip = scene.strip->get_transform();
    carousel->pageWidth = 10.0f;
    carousel->dragFactor = 1.0f;
    carousel->smoothTime = 0.1f;
    carousel->pages = zembla::Array<Ref<OrvexEngine::Transform>>::New(pageCount);
    // Carousel index i must be the page named "Page<i>", since tests address pages through both
    // lists.
    for (int i = 0; i < pageCount; ++i)
        (*carousel->pages)[i] = scene.pages[static_cast<size_t>(i)]->get_transform();
    carousel->introPivot = world.NewObject("IntroPivot")->get_transform();
    carousel->introPivot->set_localPosition(OrvexEngine::Vector3(1.0f, 5.0f, 3.0f));
    carousel->introBackdrop = NewEffect(world, "backdrop");
    carousel->introCard = NewEffect(world, "card");
    carousel->linkNotice = NewEffect(world, "notice");
    scene.carousel = carousel;
    return scene;
}

void PageWorldTest::SetUp()
{
    SkyWorldTest::SetUp();
    PageCalls().clear();
}

void PageWorldTest::TearDown()
{
    // Cleared before the base class takes the world down, so no static pointer to a script of this
    // test reaches the next one.
    app_scripts::PageCarousel::instance = nullptr;
    app_scripts::DayRotator::instance = nullptr;
    SkyWorldTest::TearDown();
    PageCalls().clear();
}

void ZemblaDescribe(zembla::ClassBuilder<EffectProbe>& c)
{
    c.Name("SkyTests", "EffectProbe").Image("AppScripts");
}
ZEMBLA_REGISTER(EffectProbe);
} // namespace sky_test
