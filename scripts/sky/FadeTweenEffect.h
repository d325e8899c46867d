#pragma once

// The component behind every fading, tinting and bouncing element. So far it
// keeps only its shown state: FadeIn and FadeOut record it, and the fade
// channels and the curve tweens (SettleScaleTween ends at once until then)
// come with the fade and tween component.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/AnimationCurve.h"

namespace app_scripts
{
class FadeTweenEffect : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(FadeTweenEffect, OrvexEngine::MonoBehaviour)
public:
    virtual void FadeIn(float duration);
    virtual void FadeOut(float duration);
    virtual zembla::Ref<zembla::IEnumerator> SettleScaleTween(zembla::Ref<OrvexEngine::AnimationCurve> curve,
                                                              float offset, float duration, float amplitude);

    bool isShown;
    bool autoHidden;
};
} // namespace app_scripts
