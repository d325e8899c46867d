#pragma once

// The loading controller of the scene's start-up. It holds so far only what
// the views read: its published instance and the aim of the camera and the
// path marker; the start-up sequence comes with the loading screen.

#include "managed/OrvexEngine/Component.h"

namespace app_scripts
{
class LoadingController : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(LoadingController, OrvexEngine::MonoBehaviour)
public:
    virtual void Awake();

    static zembla::Ref<LoadingController> instance;

    zembla::Ref<OrvexEngine::Transform> lookTarget;
};
} // namespace app_scripts
