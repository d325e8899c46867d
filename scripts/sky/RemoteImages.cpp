#include "scripts/sky/RemoteImages.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/corlib/XmlDocument.h"
#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Renderer.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/OrvexEngine/WWW.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/sky/SkyConstants.h"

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

Ref<String> Text(std::u16string_view text) { return String::FromUtf16(text); }

bool HasText(const Ref<String>& text) { return !text.IsNull() && text->get_Length() > 0; }
} // namespace

void RemoteTexture::Ctor()
{
    imageUrl = Text(kDefaultImageUrl);
}

Ref<zembla::IEnumerator> RemoteTexture::Start()
{
    Ref<WWW> request = zembla::New<WWW>(imageUrl);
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
    if (OrvexEngine::Application::get_internetReachability() == 0)
    {
        print(Text(kNoInternetLog));
        co_return;
    }
    Ref<WWW> request = zembla::New<WWW>(imageUrl);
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
    while (blend < 1.0f)
    {
        blend += OrvexEngine::Time::get_deltaTime() * kBlendRate;
        material->SetFloat(property, blend);
        co_yield nullptr;
    }
}

void XmlCheck::Awake()
{
    instance = this;
}

Ref<zembla::IEnumerator> XmlCheck::CheckXml(Ref<String> url)
{
    Ref<WWW> request = zembla::New<WWW>(url);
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
