/*
 * Serves screenshot requests with one endless coroutine: Start launches Capture, which wakes after
 * each rendered frame and goes back to waiting unless captureRequested is set. A request then
 * passes through CaptureAndWrite, which reads, scales, encodes and writes the picture, and ends in
 * EndRequest whether or not that worked. The requester and the coroutine share shotTexture,
 * captureBehaviour and captureRequested; clearing the flag is the signal that the shot is
 * finished.
 */
#include "scripts/sky/ScreenshotSaver.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/FileStream.h"
#include "Runtime/Foundation/Platform/AtomicFileWrite.h"
#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/ThreadedTextureScaler.h"

#include <cstring>
#include <string>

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
        // Only a successful write outside the editor leads to the wait below; after a failed one
        // the file might never appear, and the loop would hold the request open.
        if (CaptureAndWrite(path) && !OrvexEngine::Application::get_isEditor())
        {
            while (!zembla::File::Exists(path))
                co_yield nullptr;
        }
        EndRequest();
    }
}

void ScreenshotSaver::WriteShot(const Ref<String>& path, const Ref<zembla::Array<uint8_t>>& png)
{
    if (path.IsNull())
        zembla::RaiseArgumentNullException("path");
    if (png.IsNull())
        zembla::RaiseArgumentNullException("png");
    const std::string target = path->ToUtf8();
    // The result is an error number, 0 for success, which strerror turns into the text of the
    // exception.
    const int error = WriteFileAtomically(target.c_str(), png->Data(), static_cast<size_t>(png->Length()));
    if (error != 0)
        zembla::RaiseIOException("Could not write \"" + target + "\": " + std::strerror(error));
}

bool ScreenshotSaver::CaptureAndWrite(const Ref<String>& path)
{
    try
    {
        // The bottom square: the screen's origin is its bottom-left corner.
        const int32_t width = OrvexEngine::Screen::get_width();
        // Both sides are the screen width: a 1080 x 1920 screen gives a 1080 x 1080 texture filled
        // from the lowest 1080 rows. The field is set before the read, so a failure further on
        // still leaves this texture in place.
        shotTexture = zembla::New<Texture2D>(width, width, OrvexEngine::TextureFormat::RGB24, false);
        shotTexture->ReadPixels(
            OrvexEngine::Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(width)), 0, 0);
        ThreadedTextureScaler::Bilinear(shotTexture, kShotSize, kShotSize);
        WriteShot(path, shotTexture->EncodeToPNG());
        return true;
    }
    catch (const zembla::ManagedThrow& thrown)
    {
        // Ending the throw here keeps it out of Capture, whose loop would otherwise stop and serve
        // no later request.
        OrvexEngine::Debug::LogError(
            String::Concat(String::FromUtf16(kScreenshotErrorPrefix), thrown.GetException()->get_Message()));
        return false;
    }
}

void ScreenshotSaver::EndRequest()
{
    // captureBehaviour is optional. There is no yield between switching it off and clearing the
    // flag, so a requester polling the flag finds both done.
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
