#pragma once

// The sample application's script: a behaviour that says when it wakes, when
// it starts and each frame it is updated, and drifts its object along its own
// x axis; from Start on, a coroutine says so each second three times, and a
// repeating invocation ticks every two seconds. Class "Sample" (no namespace)
// of the assembly "AppScripts.dll".

#include "Platform/Zembla/Iterator.h"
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
    void Tick();
    zembla::Ref<zembla::IEnumerator> CountSeconds();
};
} // namespace app_scripts
