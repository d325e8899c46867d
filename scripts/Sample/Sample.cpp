#include "scripts/Sample/Sample.h"

#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Time.h"

namespace app_scripts
{
using OrvexEngine::Debug;
using OrvexEngine::EngineRef;
using OrvexEngine::Time;
using OrvexEngine::Transform;
using OrvexEngine::Vector3;
using zembla::String;

// How far the behaviour's object drifts along its own x axis each second.
constexpr float kDriftPerSecond = 0.5f;

void Sample::Awake()
{
    Debug::Log(String::FromUtf8("Sample: Awake"));
}

void Sample::Start()
{
    Debug::Log(String::FromUtf8("Sample: Start"));
}

void Sample::Update()
{
    Debug::Log(String::FromUtf8("Sample: Update"));
    EngineRef<Transform> transform = get_transform();
    transform->Translate(Vector3(kDriftPerSecond * Time::get_deltaTime(), 0.0f, 0.0f));
}

void ZemblaDescribe(zembla::ClassBuilder<Sample>& c)
{
    c.Name("", "Sample").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&Sample::Awake>("Awake", zembla::kMethodAttrPrivate);
    c.Method<&Sample::Start>("Start", zembla::kMethodAttrPrivate);
    c.Method<&Sample::Update>("Update", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(Sample);
} // namespace app_scripts
