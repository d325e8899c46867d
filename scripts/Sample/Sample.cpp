#include "scripts/Sample/Sample.h"

#include "managed/OrvexEngine/Debug.h"

namespace app_scripts
{
using OrvexEngine::Debug;
using zembla::String;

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
