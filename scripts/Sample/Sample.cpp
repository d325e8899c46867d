#include "scripts/Sample/Sample.h"

#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/PlayerPrefs.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/OrvexEngine/WWW.h"
#include "managed/OrvexEngine/YieldInstructions.h"

namespace app_scripts
{
using OrvexEngine::Debug;
using OrvexEngine::EngineRef;
using OrvexEngine::PlayerPrefs;
using OrvexEngine::Time;
using OrvexEngine::Transform;
using OrvexEngine::Vector3;
using zembla::Ref;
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
    StartCoroutine(CountSeconds());
    InvokeRepeating(String::FromUtf8("Tick"), 2.0f, 2.0f);
    Ref<String> url = PlayerPrefs::GetString(String::FromUtf8("SampleURL"), String::FromUtf8(""));
    if (!String::IsNullOrEmpty(url))
        StartCoroutine(Fetch(url));
}

zembla::Ref<zembla::IEnumerator> Sample::Fetch(Ref<String> url)
{
    Debug::Log(String::Concat(String::FromUtf8("Sample: fetching "), url));
    Ref<OrvexEngine::WWW> request = zembla::New<OrvexEngine::WWW>(url);
    co_yield request;
    Ref<String> error = request->get_error();
    if (!String::IsNullOrEmpty(error))
        Debug::LogWarning(String::Concat(String::FromUtf8("Sample: fetch failed: "), error));
    else
        Debug::Log(String::Concat(String::FromUtf8("Sample: fetched "), request->get_text()));
    request->Dispose();
}

void Sample::Tick()
{
    Debug::Log(String::FromUtf8("Sample: Tick"));
}

zembla::Ref<zembla::IEnumerator> Sample::CountSeconds()
{
    for (int32_t second = 1; second <= 3; ++second)
    {
        co_yield zembla::New<OrvexEngine::WaitForSeconds>(1.0f);
        Debug::Log(String::Concat(String::FromUtf8("Sample: second "), String::FromUtf8(std::to_string(second))));
    }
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
    c.Method<&Sample::Tick>("Tick", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(Sample);
} // namespace app_scripts
