#pragma once

// The component behind every fading, tinting and bouncing element. So far it
// keeps only its shown state: FadeIn and FadeOut record it, and the fade
// channels themselves come with the fade and tween component.

#include "managed/OrvexEngine/Component.h"

namespace app_scripts
{
class FadeTweenEffect : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(FadeTweenEffect, OrvexEngine::MonoBehaviour)
public:
    virtual void FadeIn(float duration);
    virtual void FadeOut(float duration);

    bool isShown;
    bool autoHidden;
};
} // namespace app_scripts
