#pragma once

// Once at start: keeps the screen awake, runs the older devices at 30 frames
// per second and the others at 60, and selects the first quality level.

#include "managed/OrvexEngine/Component.h"

namespace app_scripts
{
class DeviceSetup : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(DeviceSetup, OrvexEngine::MonoBehaviour)
public:
    virtual void Start();
    virtual void ConfigureDevice();
};
} // namespace app_scripts
