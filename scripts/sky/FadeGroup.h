#pragma once

// A bundle of four fading panels that hide and show together, with a fifth
// panel that others fade (the entry list presenter) and a transform that the
// entry row slides sideways.

#include "managed/OrvexEngine/Component.h"
#include "scripts/sky/FadeTweenEffect.h"

namespace app_scripts
{
class FadeGroup : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(FadeGroup, OrvexEngine::MonoBehaviour)
public:
    // FadeOut(0) on panels A to D, in that order: they vanish at once.
    virtual void HideAll();
    // FadeIn(0) on the same four, in the same order.
    virtual void ShowAll();

    zembla::Ref<FadeTweenEffect> panelA;
    zembla::Ref<FadeTweenEffect> panelB;
    zembla::Ref<FadeTweenEffect> panelC;
    zembla::Ref<FadeTweenEffect> accentPanel;
    zembla::Ref<FadeTweenEffect> panelD;
    zembla::Ref<OrvexEngine::Transform> slidePivot;
};
} // namespace app_scripts
