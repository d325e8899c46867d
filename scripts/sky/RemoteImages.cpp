#include "scripts/sky/RemoteImages.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/corlib/XmlDocument.h"
#include "Platform/Zembla/corlib/DateTime.h"
#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Input.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Renderer.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/OrvexEngine/WWW.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/SpriteKit/TextMesh.h"
#include "scripts/sky/FadeTweenEffect.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SkyServices.h"
#include "scripts/sky/SkyTextParsing.h"

namespace app_scripts
{
using OrvexEngine::WWW;
using zembla::Ref;
using zembla::String;

Ref<XmlCheck> XmlCheck::instance;

namespace
{
constexpr float kBlendStartDelay = 1.0f;
constexpr float kBlendAfterTexture = 0.5f;
constexpr float kBlendRate = 0.5f;

Ref<String> Text(std::u16string_view text)
{
    return String::FromUtf16(text);
}

bool HasText(const Ref<String>& text)
{
    return !text.IsNull() && text->get_Length() > 0;
}

// One frame of a blend: the value rises by half the frame time and goes into
// the material; false once it has reached 1 (the last value written is the
// first at or above 1).
bool RaiseBlend(OrvexEngine::Material& material, const Ref<String>& property, float& blend)
{
    blend += OrvexEngine::Time::get_deltaTime() * kBlendRate;
    material.SetFloat(property, blend);
    return blend < 1.0f;
}

constexpr float kOverlayFadeIn = 0.2f;
constexpr float kOverlayFadeOut = 1.5f;
constexpr float kPressFadeOut = 0.5f;
constexpr float kAnchorDepth = 1.0f;
constexpr float kVisibleProgress = 0.01f;
// What a request reports while it knows nothing of the reply's length yet
// (before its headers, or before the first bytes of a reply without a
// length): no share of the download.
constexpr float kUnknownProgress = 0.5f;
} // namespace

void RemoteTexture::Ctor()
{
    imageUrl = Text(kDefaultImageUrl);
}

Ref<zembla::IEnumerator> RemoteTexture::Start()
{
    Ref<WWW> request = zembla::New<WWW>(SettingAddress(imageUrl));
    co_yield request;
    const Ref<OrvexEngine::Renderer> renderer(GetComponent<OrvexEngine::Renderer>());
    renderer->get_material()->set_mainTexture(request->get_texture());
}

void RemoteBlendTexture::Ctor()
{
    imageUrl = Text(kDefaultImageUrl);
}

Ref<zembla::IEnumerator> RemoteBlendTexture::Start()
{
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(kBlendStartDelay);
    StartCoroutine(LoadAndBlend());
}

Ref<zembla::IEnumerator> RemoteBlendTexture::LoadAndBlend()
{
    if (OrvexEngine::Application::get_internetReachability() == OrvexEngine::NetworkReachability::Unreachable)
    {
        print(Text(kNoInternetLog));
        co_return;
    }
    Ref<WWW> request = zembla::New<WWW>(SettingAddress(imageUrl));
    while (!request->get_isDone())
    {
        const Ref<String> error = request->get_error();
        if (HasText(error))
            print(error);
        co_yield nullptr;
    }
    material->SetTexture(Text(kImageTextureProperty), request->get_texture());
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(kBlendAfterTexture);
    blend = 0.0f;
    const Ref<String> property = Text(kProgressShaderProperty);
    OrvexEngine::Material& target = *material;
    bool rising = true;
    while (rising)
    {
        rising = RaiseBlend(target, property, blend);
        co_yield nullptr;
    }
}

Ref<String> RemoteImagePanel::ImageAddressUnderRoot(const Ref<String>& path)
{
    const std::u16string text = path.IsNull() ? std::u16string() : std::u16string(path->View());
    // The path begins with "/", so nothing in it reaches the host part.
    return SkyServiceAddress(text.empty() || text.front() != u'/' ? u"/" + text : text);
}

void RemoteImagePanel::Ctor()
{
    imageAddress = Text(kDefaultImageAddress);
}

void RemoteImagePanel::Idle() {}

void RemoteImagePanel::IdleAgain() {}

void RemoteImagePanel::LogPanelObject()
{
    print(String::Concat(Text(kLogPanelObject), get_gameObject()->ToString()));
}

void RemoteImagePanel::Start()
{
    StartCoroutine(LoadImage());
}

Ref<zembla::IEnumerator> RemoteImagePanel::LoadImage()
{
    overlay->FadeIn(kOverlayFadeIn);
    Ref<WWW> request = zembla::New<WWW>(ImageAddressUnderRoot(imageAddress));
    // The unknown mark counts as progress only once a real share was read.
    bool progressKnown = false;
    while (!request->get_isDone())
    {
        const float progress = request->get_progress();
        progressKnown = progressKnown || progress != kUnknownProgress;
        if (progressKnown && progress >= kVisibleProgress)
        {
            statusText->set_Text(Text(kImageLoadingText));
            percentText->set_Text(
                String::Concat(FormatSingleFixed(progress * 100.0f, kNumberFormat), Text(kPercentSuffix)));
        }
        else
        {
            statusText->set_Text(Text(kImageWaitingText));
        }
        co_yield nullptr;
    }
    imageMaterial->SetTexture(Text(kImageTextureProperty), request->get_texture());
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(kBlendAfterTexture);
    overlay->FadeOut(kOverlayFadeOut);
    float blend = 0.0f;
    const Ref<String> property = Text(kProgressShaderProperty);
    OrvexEngine::Material& target = *imageMaterial;
    bool rising = true;
    while (rising)
    {
        rising = RaiseBlend(target, property, blend);
        co_yield nullptr;
    }
}

void RemoteImagePanel::PlaceAnchors()
{
    const Ref<OrvexEngine::Camera> camera = layoutCamera;
    const float width = static_cast<float>(camera->get_pixelWidth());
    const float height = static_cast<float>(camera->get_pixelHeight());
    topLeftAnchor->set_position(camera->ScreenToWorldPoint(OrvexEngine::Vector3(0.0f, height, kAnchorDepth)));
    bottomRightAnchor->set_position(
        camera->ScreenToWorldPoint(OrvexEngine::Vector3(width, 0.0f, kAnchorDepth)));
    overlay->get_transform()->set_position(
        camera->ScreenToWorldPoint(OrvexEngine::Vector3(0.0f, 0.0f, kAnchorDepth)));
}

void RemoteImagePanel::Update()
{
    if (OrvexEngine::Application::get_isEditor() && !OrvexEngine::Application::get_isPlaying())
    {
        PlaceAnchors();
        return;
    }
    if (OrvexEngine::Input::GetMouseButtonDown(0))
        pressFade->FadeOut(kPressFadeOut);
    if (logTimeOnce)
    {
        logTimeOnce = false;
        print(zembla::DateTime::get_Now().ToString());
    }
}

void RemoteImagePanel::ResetBlend()
{
    imageMaterial->SetFloat(Text(kProgressShaderProperty), 0.0f);
}

void XmlCheck::Awake()
{
    instance = this;
}

Ref<zembla::IEnumerator> XmlCheck::CheckXml(Ref<String> url)
{
    Ref<WWW> request = zembla::New<WWW>(SettingAddress(url));
    co_yield request;
    if (!request->get_error().IsNull())
    {
        print(Text(kXmlCheckErrorLog));
        co_return;
    }
    Ref<zembla::XmlDocument> document = zembla::New<zembla::XmlDocument>();
    Ref<zembla::Exception> parseError;
    try
    {
        document->LoadXml(request->get_text());
    }
    catch (const zembla::ManagedThrow& thrown)
    {
        if (!zembla::ClassIsSubclassOf(thrown.GetException()->GetManagedClass(),
                                       zembla::ClassOf<zembla::XmlException>(), false))
            throw;
        parseError = thrown.GetException();
    }
    if (!parseError.IsNull())
    {
        print(parseError->get_Message());
        status = Text(kXmlStatusTag);
        co_return;
    }
    print(document);
    status = String::Empty();
}

namespace
{
constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
}

void ZemblaDescribe(zembla::ClassBuilder<RemoteTexture>& c)
{
    c.Name("", "RemoteTexture").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, RemoteTexture, imageUrl, zembla::kFieldAttrPublic);
    c.Method<&RemoteTexture::Start>("Start", kVirtual);
}
ZEMBLA_REGISTER(RemoteTexture);

void ZemblaDescribe(zembla::ClassBuilder<RemoteBlendTexture>& c)
{
    c.Name("", "RemoteBlendTexture").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, RemoteBlendTexture, material, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, RemoteBlendTexture, imageUrl, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, RemoteBlendTexture, blend, zembla::kFieldAttrPublic);
    c.Method<&RemoteBlendTexture::Start>("Start", kVirtual);
    c.Method<&RemoteBlendTexture::LoadAndBlend>("LoadAndBlend", kVirtual);
}
ZEMBLA_REGISTER(RemoteBlendTexture);

void ZemblaDescribe(zembla::ClassBuilder<RemoteImagePanel>& c)
{
    using P = RemoteImagePanel;
    c.Name("", "RemoteImagePanel").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, P, layoutCamera, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, P, topLeftAnchor, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, P, bottomRightAnchor, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, P, pressFade, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, P, overlay, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, P, percentText, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, P, statusText, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, P, imageMaterial, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, P, logTimeOnce, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, P, imageAddress, zembla::kFieldAttrPublic);
    c.Method<&P::Idle>("Idle", kVirtual);
    c.Method<&P::IdleAgain>("IdleAgain", kVirtual);
    c.Method<&P::LogPanelObject>("LogPanelObject", kVirtual);
    c.Method<&P::LoadImage>("LoadImage", kVirtual);
    c.Method<&P::PlaceAnchors>("PlaceAnchors", kVirtual);
    c.Method<&P::Update>("Update", kVirtual);
    c.Method<&P::ResetBlend>("ResetBlend", kVirtual);
    c.Method<&P::Start>("Start", kVirtual);
}
ZEMBLA_REGISTER(RemoteImagePanel);

void ZemblaDescribe(zembla::ClassBuilder<XmlCheck>& c)
{
    c.Name("", "XmlCheck").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &XmlCheck::instance, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, XmlCheck, status, zembla::kFieldAttrPublic);
    c.Method<&XmlCheck::Awake>("Awake", kVirtual);
    c.Method<&XmlCheck::CheckXml>("CheckXml", kVirtual);
}
ZEMBLA_REGISTER(XmlCheck);
} // namespace app_scripts
