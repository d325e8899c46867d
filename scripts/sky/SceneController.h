#pragma once

// The scene controller, as far as the camera rig reaches it: the shared
// library of animation curves, the busy flag of its sequences and the
// overlay fader. The rest of the controller comes with its own scripts.

#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/AnimationCurve.h"
#include "scripts/sky/FadeTweenEffect.h"

namespace app_scripts
{
class SceneController : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(SceneController, OrvexEngine::MonoBehaviour)
public:
    virtual void Awake();

    static zembla::Ref<SceneController> instance;

    zembla::Ref<zembla::Array<zembla::Ref<OrvexEngine::AnimationCurve>>> curves;
    bool busy;
    zembla::Ref<FadeTweenEffect> overlayFader;
};
} // namespace app_scripts
