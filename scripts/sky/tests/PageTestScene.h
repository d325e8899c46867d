#pragma once

// The page row's scene on the script world: the camera rig and scene
// controller of the rig scene (with 30 straight curves and a list and a sky
// panel), a settings screen and a swipe tracker that do not start, a loading
// controller, and the page carousel over a row of pages, each with a page
// panel of the given class and fade effects for the introduction.

#include "scripts/sky/PageCarousel.h"
#include "scripts/sky/PagePanel.h"
#include "scripts/sky/SettingsScreen.h"
#include "scripts/sky/SwipeTracker.h"
#include "scripts/sky/tests/SkyTestScene.h"

#include <string>
#include <vector>

namespace sky_test
{
// What the page row's probes did, in order.
std::vector<std::string>& PageCalls();

// A fade effect that notes its fades and pops under its object's name.
class EffectProbe final : public app_scripts::FadeTweenEffect
{
    ZEMBLA_CLASS(EffectProbe, app_scripts::FadeTweenEffect)
public:
    void FadeIn(float duration) override;
    void FadeOut(float duration) override;
    void SetAlpha(float alpha) override;
    zembla::Ref<zembla::IEnumerator> SettleScaleTween(Curve curve, float offset, float duration,
                                                      float amplitude) override;

private:
    void Note(const char* what, float value);
};

struct PageScene
{
    RigScene rig;
    app_scripts::PageCarousel* carousel = nullptr;
    app_scripts::SwipeTracker* swipe = nullptr;
    app_scripts::SettingsScreen* settings = nullptr;
    std::vector<OrvexEngine::GameObject*> pages;
    OrvexEngine::GameObject* strip = nullptr;
};

// A page kind without kind-specific behaviour.
constexpr int32_t kPlainPageKind = 7;

// Pages at local x 0, 100, 200 … under the strip, each with a page panel of
// the plain kind (when asked for) whose hint was seen and whose first part
// is an effect probe "page<i>"; page width 10, drag factor 1, smooth time
// 0.1; the first page's hint was seen. The carousel lays out at its start
// (the first frame).
PageScene BuildPageScene(script_world::ScriptWorld& world, int pageCount, bool withPanels = true);

// An effect probe on a new object of that name.
EffectProbe* NewEffect(script_world::ScriptWorld& world, const char* name);

class PageWorldTest : public SkyWorldTest
{
protected:
    void SetUp() override;
    void TearDown() override;
};
} // namespace sky_test
