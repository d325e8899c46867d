#pragma once

// The online location service, as far as the compass mode reaches it: the
// focus marker on the place globe. The look-ups come with the service's own
// scripts.

#include "managed/OrvexEngine/Component.h"

namespace app_scripts
{
class OnlineLocationService : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(OnlineLocationService, OrvexEngine::MonoBehaviour)
public:
    virtual void Awake();

    static zembla::Ref<OnlineLocationService> instance;

    zembla::Ref<OrvexEngine::Transform> focusMarker;
};
} // namespace app_scripts
