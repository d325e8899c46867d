#pragma once

// The web probe, which fetches one fixed address (kProbeAddress under the
// service root) when it starts and writes the reply, or the error after
// kGaugeErrorLogPrefix, to the log; and two components the scene data
// attaches to objects, without behaviour.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"

namespace app_scripts
{
class WebProbe : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(WebProbe, OrvexEngine::MonoBehaviour)
public:
    // Logs kProbeLogPrefix and the object's name, then starts ProbeRoutine.
    virtual void Start();
    virtual zembla::Ref<zembla::IEnumerator> ProbeRoutine();
};

class PlainComponentA : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(PlainComponentA, OrvexEngine::MonoBehaviour)
};

class PlainComponentB : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(PlainComponentB, OrvexEngine::MonoBehaviour)
};
} // namespace app_scripts
