#include "scripts/Sample/Sample.h"

#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/PlayerPrefs.h"
#include "managed/OrvexEngine/Renderer.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/OrvexEngine/WWW.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/Lines/LineObject.h"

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

// The path line: a white Strip of width 4 below the quads, drawn in world
// space through the scene's camera with the quads' unlit vertex-colour shader.
constexpr float kPathLineWidth = 4.0f;
constexpr float kPathPoints[][3] = {
    {-1.5f, -2.0f, 5.0f}, {-0.5f, -1.4f, 5.0f}, {0.5f, -1.9f, 5.0f}, {1.5f, -1.3f, 5.0f}};

void StartPathLine()
{
    using OrvexEngine::Camera;
    using OrvexEngine::GameObject;
    GameObject* cameraObject = GameObject::Find(String::FromUtf8("Main Camera").Get());
    Camera* camera = cameraObject != nullptr ? cameraObject->GetComponent<Camera>() : nullptr;
    if (camera == nullptr)
    {
        Debug::Log(String::FromUtf8("Sample: no camera, so no path line"));
        return;
    }
    line_kit::LineObject::SelectCamera3D(camera);
    // The quads' shader, from the material of the opaque one.
    Ref<OrvexEngine::Material> material;
    GameObject* quad = GameObject::Find(String::FromUtf8("OpaqueQuad").Get());
    OrvexEngine::Renderer* renderer = quad != nullptr ? quad->GetComponent<OrvexEngine::Renderer>() : nullptr;
    Ref<OrvexEngine::Material> quadMaterial = renderer != nullptr ? renderer->get_sharedMaterial() : nullptr;
    if (OrvexEngine::Object::op_Implicit(quadMaterial.Get()))
        material = zembla::New<OrvexEngine::Material>(quadMaterial->get_shader().Get());
    constexpr int32_t count = static_cast<int32_t>(sizeof(kPathPoints) / sizeof(kPathPoints[0]));
    Ref<zembla::Array<Vector3>> points = zembla::Array<Vector3>::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*points)[i] = Vector3(kPathPoints[i][0], kPathPoints[i][1], kPathPoints[i][2]);
    Ref<line_kit::LineObject> line = zembla::New<line_kit::LineObject>(
        String::FromUtf8("Path"), points, material, kPathLineWidth, line_kit::LineKind::Strip);
    line->DrawEveryFrame();
}

void Sample::Awake()
{
    Debug::Log(String::FromUtf8("Sample: Awake"));
}

void Sample::Start()
{
    Debug::Log(String::FromUtf8("Sample: Start"));
    StartCoroutine(CountSeconds());
    InvokeRepeating(String::FromUtf8("Tick"), 2.0f, 2.0f);
    StartPathLine();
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
