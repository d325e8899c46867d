#pragma once

// A moving colour gradient over the characters of a kit text: 100 colours
// between two neighbouring palette colours, shaped by a curve, slide across
// the characters one step every 0.02 seconds while the text's fade effect
// gives it a small scale pop. The page panel starts a sweep on the title of
// its page; releasing the sweep key starts one too. A sweep started while
// another runs stops that one at its next step.
//
// Main thread only.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/AnimationCurve.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "scripts/TextKit/TextKitBase.h"
#include "scripts/sky/FadeTweenEffect.h"

namespace app_scripts
{
class TextColourSweep : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextColourSweep, OrvexEngine::MonoBehaviour)
public:
    static constexpr int32_t kGradientLength = 100;

    // In the order of their slots.
    virtual void Awake();
    virtual void Start();
    virtual void Update();
    virtual void BuildGradient();
    virtual zembla::Ref<zembla::IEnumerator> SweepRoutine();
    virtual void ApplyColours();

    int32_t paletteIndex;
    zembla::Ref<OrvexEngine::AnimationCurve> gradientCurve;
    zembla::Ref<text_kit::TextKitBase> sweepText;
    zembla::Ref<FadeTweenEffect> popFade;
    OrvexEngine::Color32 colourA;
    OrvexEngine::Color32 colourB;
    zembla::Ref<zembla::Array<OrvexEngine::Color>> gradient;
    int32_t windowOffset;
    bool running;
    bool skipRequested;
};
} // namespace app_scripts
