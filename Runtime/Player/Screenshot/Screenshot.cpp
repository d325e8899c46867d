/*
 * Turns a pending screenshot request into a PNG file, with the work split between the main thread
 * and one save thread. RequestScreenshot fills the static request; CaptureScreenshotIfRequested
 * reads the back buffer or, for a size factor of 2 or more, renders the display again with
 * sub-pixel shifts and interleaves the results. The image then passes to the save thread in a heap
 * job that the thread owns. The request statics have no lock, so they must stay on the main
 * thread.
 */
#include "Runtime/Player/Screenshot/Screenshot.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Objects/Teardown/CleanupAllObjects.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/ImageLoading/ImageLoading.h"
#include "Runtime/Textures/Texture/Texture.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

namespace
{
constexpr int kTextureClassID = 27;

// The path and factor below count only while this is set; otherwise the getters answer with an
// empty path and 0.
bool s_Requested = false;
EngineString s_Path;
int32_t s_SizeFactor = 0;

// Owns what the save needs, so the main thread can clear the request while the file is being
// written.
struct SaveJob
{
    std::string path;
    std::unique_ptr<PixelImage> image;
};

// The one save thread; joined before each new save and at teardown.
Thread& SaveThread()
{
    static Thread thread;
    return thread;
}

void* SaveThreadBody(void* userData)
{
    // Takes over the raw pointer at once, so the job and its image are freed when the body
    // returns.
    std::unique_ptr<SaveJob> job(static_cast<SaveJob*>(userData));
    const ImageReference* image = job->image.get();
    // Declared outside the branch because image may point at it until the encoding is done.
    PixelImage converted;
    if (image->GetFormat() != kTexFormatRGB24)
    {
        converted.SetImageFormat(image->GetWidth(), image->GetHeight(), kTexFormatRGB24, true);
        BlitImage(converted, *image, ImageBlitMode::Copy);
        image = &converted;
    }
    dynamic_array<uint8_t> buffer;
    buffer.reserve(4096);
    // A failed encoding skips the write. Either failure is logged from this thread, and the
    // capture call does not learn of it.
    if (!EncodeImagePNG(*image, buffer) || !WriteBytesToFile(buffer.data(), buffer.size(), job->path.c_str()))
        ErrorString("Failed to store screen shot");
    return nullptr;
}

// The teardown joins a save still running.
struct RegisterTeardownHook
{
    RegisterTeardownHook()
    {
        // Reads the current hooks and changes one entry, so hooks set elsewhere are kept.
        TeardownHooks hooks = GetTeardownHooks();
        hooks.waitForScreenshotThread = &WaitForScreenshotThread;
        SetTeardownHooks(hooks);
    }
} s_RegisterTeardownHook;

// The frame again for display 0, as the player loop draws it.
void RenderDisplayAgain()
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    if (hooks.CanvasCameraSpaceUpdate != nullptr)
        hooks.CanvasCameraSpaceUpdate();
    if (hooks.CanvasWillRender != nullptr)
        hooks.CanvasWillRender();
    if (hooks.CanvasCameraSpaceRender != nullptr)
        hooks.CanvasCameraSpaceRender();
    if (GetPlayerServiceHooks().renderDisplayCameras != nullptr)
        GetPlayerServiceHooks().renderDisplayCameras(0);
    GfxDevice& device = GetGfxDevice();
    const bool sRGBWrite = device.GetSRGBWrite();
    // The IMGUI pass draws with sRGB write off; the previous setting is back before the overlay
    // canvas.
    device.SetSRGBWrite(false);
    if (hooks.IMGUIRender != nullptr)
        hooks.IMGUIRender(0);
    device.SetSRGBWrite(sRGBWrite);
    if (hooks.CanvasOverlayRender != nullptr)
        hooks.CanvasOverlayRender(0);
}

// Renders n x n shifted frames and weaves them into one image: 1920 x 1080 with n = 2 takes 4
// renders and gives 3840 x 2160. Mip biases, anisotropic limits and projections are changed
// meanwhile and put back at the end, so a return added in between would leave them altered.
std::unique_ptr<PixelImage> CaptureSuperSampled(int x, int y, int w, int h, int n)
{
    GfxDevice& device = GetGfxDevice();
    auto result = std::make_unique<PixelImage>(w * n, h * n, kTexFormatRGBA32);
    PixelImage tile(w, h, kTexFormatRGBA32);
    const bool sRGBWrite = device.GetSRGBWrite();

    ScreenshotCameraHooks& cameraHooks = GetScreenshotCameraHooks();
    dynamic_array<ScreenshotCamera> cameras;
    if (cameraHooks.collectCameras != nullptr)
        cameraHooks.collectCameras(cameras);

    // Sharper mips at the higher resolution.
    struct TextureBias
    {
        int32_t instanceID;
        float bias;
    };
    dynamic_array<TextureBias> biases;
    dynamic_array<Object*> textures;
    FindObjectsOfClassID(kTextureClassID, textures, false);
    // One mip level for each doubling of the resolution plus one more: n = 4 gives 1 + 2 = 3, so a
    // bias of 0 becomes -3.
    const float biasShift = 1.0f + std::log2(float(n));
    for (Object* object : textures)
    {
        Texture* texture = static_cast<Texture*>(object);
        biases.push_back(TextureBias{texture->GetInstanceID(), texture->GetSettings().m_MipBias});
        if (texture->GetDimension() == 2 && texture->HasMipMap())
        {
            texture->GetSettings().m_MipBias -= biasShift;
            texture->ApplySettings();
        }
    }
    int anisoMin = 0, anisoMax = 0;
    Texture::GetAnisoLimits(anisoMin, anisoMax);
    Texture::SetAnisoLimits(16, 16);

    for (int i = 0; i < n; ++i)
    {
        for (int j = 0; j < n; ++j)
        {
            for (const ScreenshotCamera& camera : cameras)
            {
                float projection[16];
                bool orthographic = false;
                float pixelWidth = 0.0f, pixelHeight = 0.0f;
                // Starting from the reset projection keeps the shifts of successive tiles from
                // adding up. A camera that is gone is skipped.
                if (cameraHooks.resetProjection == nullptr ||
                    !cameraHooks.resetProjection(camera.instanceID, projection, orthographic, pixelWidth,
                                                 pixelHeight))
                    continue;
                ShiftProjectionForTile(projection, orthographic, pixelWidth, pixelHeight, j, i, n);
                if (cameraHooks.setProjection != nullptr)
                    cameraHooks.setProjection(camera.instanceID, projection);
            }
            RenderDisplayAgain();
            if (!device.CaptureScreenshot(x, y, w, h, tile.GetImageData()))
                continue;
            for (int k = 0; k < h; ++k)
            {
                const uint8_t* source = tile.GetRowPtr(k);
                // Pixel (l, k) of the tile lands at (l * n + j, k * n + i). With n = 2, i = 1 and
                // j = 0, pixel (3, 5) goes to (6, 11).
                uint8_t* row = result->GetRowPtr(k * n + i);
                for (int l = 0; l < w; ++l)
                    std::copy(source + l * 4, source + l * 4 + 4, row + (l * n + j) * 4);
            }
        }
    }

    Texture::SetAnisoLimits(anisoMin, anisoMax);
    for (const TextureBias& entry : biases)
    {
        // Looked up by ID, because a texture may have been destroyed while the frames were
        // rendered.
        Texture* texture = static_cast<Texture*>(InstanceIDToObject(entry.instanceID, 0));
        if (texture == nullptr)
            continue;
        texture->GetSettings().m_MipBias = entry.bias;
        texture->ApplySettings();
    }
    // Without this the shift of the last tile would stay on the cameras.
    for (const ScreenshotCamera& camera : cameras)
        if (cameraHooks.restoreViewport != nullptr)
            cameraHooks.restoreViewport(camera.instanceID, camera.viewport);
    device.SetSRGBWrite(sRGBWrite);
    return result;
}
} // namespace

void RequestScreenshot(const char* fileName, int32_t sizeFactor)
{
    s_Path = AppendPathName(GetDocumentsFolderPath(), fileName != nullptr ? fileName : "");
    // A factor of 40 becomes 16 and a negative one 0; values below 2 lead to a plain capture.
    s_SizeFactor = std::clamp<int32_t>(sizeFactor, 0, 16);
    s_Requested = true;
}

bool IsScreenshotRequested()
{
    return s_Requested;
}

EngineString GetRequestedScreenshotPath()
{
    return s_Requested ? s_Path : EngineString();
}

int32_t GetRequestedScreenshotSizeFactor()
{
    return s_Requested ? s_SizeFactor : 0;
}

void ClearScreenshotRequest()
{
    s_Requested = false;
    s_Path = EngineString();
    s_SizeFactor = 0;
}

ScreenshotCameraHooks& GetScreenshotCameraHooks()
{
    static ScreenshotCameraHooks hooks;
    return hooks;
}

void ShiftProjectionForTile(float projection[16], bool orthographic, float pixelWidth, float pixelHeight,
                            int column, int row, int factor)
{
    // The shift runs from -0.5 to 0.5 - 1 / factor pixels and is divided by half the pixel count
    // because clip space is 2 units wide. Column 0 of 2 at width 1920 gives -0.5 / 960, about
    // -0.00052; column 1 gives 0.
    const float ox = (float(column) / float(factor) - 0.5f) / (pixelWidth * 0.5f);
    const float oy = (float(row) / float(factor) - 0.5f) / (pixelHeight * 0.5f);
    if (orthographic)
    {
        projection[12] -= ox;
        projection[13] -= oy;
    }
    else
    {
        // This term is multiplied by view-space z; after the division by w = -z it moves the
        // picture by -ox, the same direction as in the orthographic case.
        projection[8] += ox;
        projection[9] += oy;
    }
}

// Joins the last save thread, also when it has already finished: a finished
// thread that is never joined keeps its resources.
void WaitForScreenshotThread()
{
    SaveThread().WaitForExit(false);
}

void CaptureScreenshotIfRequested()
{
    if (!s_Requested)
        return;
    std::unique_ptr<PixelImage> image;
    const ScreenManager* screen = GetScreenManagerPtr();
    if (IsGfxDevice() && screen != nullptr)
    {
        const int x = 0, y = 0;
        const int w = screen->GetWidth(), h = screen->GetHeight();
        const int n = s_SizeFactor;
        if (w > 0 && h > 0)
        {
            if (n < 2)
            {
                image = std::make_unique<PixelImage>(w, h, kTexFormatRGBA32);
                if (!GetGfxDevice().CaptureScreenshot(x, y, w, h, image->GetImageData()))
                    image.reset();
            }
            else
                image = CaptureSuperSampled(x, y, w, h, n);
        }
    }
    if (image != nullptr)
    {
        // The single Thread object must be finished before it runs again, so a capture blocks here
        // while the previous file is still being written.
        WaitForScreenshotThread();
        SaveJob* job = new SaveJob{std::string(s_Path.c_str()), std::move(image)};
        SaveThread().SetName("Screenshot");
        SaveThread().Run(&SaveThreadBody, job);
    }
    else
        ErrorString("Failed to capture screen shot");
    // Cleared after a failure too, so a failed capture is not tried again on the next frame.
    ClearScreenshotRequest();
}
