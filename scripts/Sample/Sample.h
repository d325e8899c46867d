#pragma once

// The sample application's script: a behaviour that says when it wakes, when
// it starts and each frame it is updated, and drifts its object along its own
// x axis. Class "Sample" (no namespace) of the assembly "AppScripts.dll".

#include "managed/OrvexEngine/Component.h"

namespace app_scripts
{
class Sample : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(Sample, OrvexEngine::MonoBehaviour)
public:
    void Awake();
    void Start();
    void Update();
};
} // namespace app_scripts
