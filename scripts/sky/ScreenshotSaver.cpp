#include "scripts/sky/ScreenshotSaver.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/FileStream.h"
#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/ThreadedTextureScaler.h"

namespace app_scripts
{
using OrvexEngine::Texture2D;
using zembla::IEnumerator;
using zembla::Ref;
using zembla::String;

Ref<ScreenshotSaver> ScreenshotSaver::instance;

void ScreenshotSaver::Awake()
{
    instance = this;
}

void ScreenshotSaver::Start()
{
    StartCoroutine(Capture());
}

Ref<String> ScreenshotSaver::ShotPath()
{
    return String::Concat(OrvexEngine::Application::get_persistentDataPath(),
                          String::FromUtf16(kScreenshotFileName));
}

Ref<IEnumerator> ScreenshotSaver::Capture()
{
    for (;;)
    {
        // The screen is read once the frame has been rendered.
        co_yield zembla::New<OrvexEngine::WaitForEndOfFrame>();
        if (!captureRequested)
            continue;
        print(String::FromUtf16(kScreenshotStartMessage));
        const Ref<String> path = ShotPath();
        if (CaptureAndWrite(path) && !OrvexEngine::Application::get_isEditor())
        {
            while (!zembla::File::Exists(path))
                co_yield nullptr;
        }
        EndRequest();
    }
}

bool ScreenshotSaver::CaptureAndWrite(const Ref<String>& path)
{
    try
    {
        // The bottom square: the screen's origin is its bottom-left corner.
        const int32_t width = OrvexEngine::Screen::get_width();
        shotTexture = zembla::New<Texture2D>(width, width, OrvexEngine::TextureFormat::RGB24, false);
        shotTexture->ReadPixels(
            OrvexEngine::Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(width)), 0, 0);
        ThreadedTextureScaler::Bilinear(shotTexture, kShotSize, kShotSize);
        zembla::File::WriteAllBytes(path, shotTexture->EncodeToPNG());
        return true;
    }
    catch (const zembla::ManagedThrow& thrown)
    {
        OrvexEngine::Debug::LogError(
            String::Concat(String::FromUtf16(kScreenshotErrorPrefix), thrown.GetException()->get_Message()));
        return false;
    }
}

void ScreenshotSaver::EndRequest()
{
    if (captureBehaviour != nullptr)
        captureBehaviour->set_enabled(false);
    captureRequested = false;
}

void ZemblaDescribe(zembla::ClassBuilder<ScreenshotSaver>& c)
{
    c.Name("", "ScreenshotSaver").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &ScreenshotSaver::instance, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, ScreenshotSaver, shotTexture, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, ScreenshotSaver, captureBehaviour, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, ScreenshotSaver, captureRequested, zembla::kFieldAttrPublic);
    c.Method<&ScreenshotSaver::Awake>("Awake", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&ScreenshotSaver::Capture>("Capture", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&ScreenshotSaver::Start>("Start", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(ScreenshotSaver);
} // namespace app_scripts
