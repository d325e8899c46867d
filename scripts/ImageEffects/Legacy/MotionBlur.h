#pragma once

// MotionBlur: blurs motion by keeping a full-size accumulation image across
// frames and blending each new frame into it with the weight of the new
// image, 1 - historyWeight. A new output size restarts the history from that
// frame's image; the history is the component's own and goes when it is
// disabled. Main thread only.

#include "scripts/ImageEffects/Legacy/ShaderImageEffect.h"

namespace image_effects
{
class MotionBlur : public ShaderImageEffect
{
    ZEMBLA_CLASS(MotionBlur, ShaderImageEffect)
public:
    static constexpr float kMaxHistoryWeight = 0.92f;

    void Ctor();
    void Start() override;
    void OnDisable() override;
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);

    float historyWeight;
    bool blurHistory;
    zembla::Ref<OrvexEngine::RenderTexture> historyTexture;
};
} // namespace image_effects
