// The present of a 1136 x 640 display surface with 4x multisampling and a
// smaller target (852 x 480: resolve, draw it scaled onto the screen through
// the blit texture, discard) through the display's operations and the
// OpenGL ES device, against the same work as GL calls issued directly (the
// scaling there a framebuffer blit); and a screenshot of that surface to
// PNG, split into the main thread's part (the read-back) and the whole save.
// All on the software rasteriser; every iteration ends with glFinish so that
// the GPU work is counted in both.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "Classes/Orvex/DisplayManager.h"
#include "Classes/Orvex/OrvexDisplaySurfaceGLES.h"
#include "Classes/UI/OrvexRenderingView.h"
#include "Platform/iOS/OpenGLES/EAGLContext.h"
#include "Platform/iOS/UIKit/RenderingAPI.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GLES/GfxDeviceGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Player/Screenshot/Screenshot.h"
#include "Runtime/iOS/Screen/ScreenManagerIPhone.h"
#include "Runtime/iOS/Shell/DisplayEntries.h"

namespace
{
constexpr int kScreenW = 1136, kScreenH = 640, kTargetW = 852, kTargetH = 480;

struct Scene
{
    std::unique_ptr<ios::ScreenWindow> window;
    std::unique_ptr<OrvexRenderingView> view;
    GfxDevice* device = nullptr;
    bool ready = false;
};

Scene& GetScene()
{
    static Scene scene = []
    {
        Scene made;
        if (!ios::CreateEAGLContext(3))
            return made;
        CreateFileSystem();
        ios::EAGLContext::SetCurrentContext(ios::GetMainEAGLContext());
        ios::SetSelectedRenderingAPI(ios::apiOpenGLES3);
        ios::ResetScreens(kScreenW / 2.0, kScreenH / 2.0, 2.0);
        OrvexRenderingView::InitializeForAPI(ios::apiOpenGLES3);
        InitScreenManager();
        made.window = std::make_unique<ios::ScreenWindow>(kScreenW / 2.0, kScreenH / 2.0);
        made.view = std::make_unique<OrvexRenderingView>(kScreenW / 2.0, kScreenH / 2.0);
        made.view->SetContentScaleFactor(2.0);
        DisplayConnection& main = *DisplayManager::Instance().mainDisplay();
        main.createWithWindow(made.window.get(), made.view.get());
        main.initRendering();
        // The device lives on the main display's context, as in the player.
        ios::EAGLContext::SetCurrentContext(GetMainDisplayEAGLContext());
        GetGraphicsCaps().SetDefaults();
        TextureIdMap::Initialize();
        made.device = CreateGfxDeviceGLES(11, false);
        if (made.device == nullptr)
            return made;
        SetRealGfxDevice(made.device);
        SetGfxDevice(made.device);
        InitRenderingGLES();
        RenderingSurfaceParams params{4, kTargetW, kTargetH, 0, 0, 0};
        main.recreateSurface(params);
        EntrySetMainDisplaySurfaces(main.surface()->engineColorBuffer, main.surface()->engineDepthBuffer);
        main.surface()->allowScreenshot = 1;
        made.ready = main.surfaceGLES()->msaaFB != 0 && main.surfaceGLES()->targetFB != 0;
        return made;
    }();
    return scene;
}

OrvexDisplaySurfaceGLES* Surface()
{
    return DisplayManager::Instance().mainDisplay()->surfaceGLES();
}

void Draw(const OrvexDisplaySurfaceGLES* surface)
{
    glBindFramebuffer(GL_FRAMEBUFFER, surface->msaaFB);
    glViewport(0, 0, kTargetW, kTargetH);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// 1 when the screen shows the drawn colour after the last present.
double ScreenShowsTheFrame(const OrvexDisplaySurfaceGLES* surface)
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    uint8_t rgba[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, surface->systemFB);
    glReadPixels(kScreenW / 2, kScreenH / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (IsGfxDevice())
        GetGfxDevice().InvalidateState();
    return rgba[0] == 51 && rgba[1] == 102 && rgba[2] == 153 ? 1.0 : 0.0;
}

void PresentThroughTheDisplay(benchmark::State& state)
{
    if (!GetScene().ready)
    {
        state.SkipWithError("no OpenGL ES 3 context with multisampling");
        return;
    }
    OrvexDisplaySurfaceGLES* surface = Surface();
    for (auto _ : state)
    {
        Draw(surface);
        DisplayManager::Instance().present();
        glFinish();
    }
    state.counters["screen_ok"] = ScreenShowsTheFrame(surface);
}
BENCHMARK(PresentThroughTheDisplay)->Unit(benchmark::kMicrosecond);

void PresentWithDirectGLCalls(benchmark::State& state)
{
    if (!GetScene().ready)
    {
        state.SkipWithError("no OpenGL ES 3 context with multisampling");
        return;
    }
    OrvexDisplaySurfaceGLES* surface = Surface();
    const GLenum depthStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    const GLenum all[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    for (auto _ : state)
    {
        Draw(surface);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, surface->msaaFB);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface->targetFB);
        glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 2, depthStencil);
        glBlitFramebuffer(0, 0, kTargetW, kTargetH, 0, 0, kTargetW, kTargetH, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, surface->targetFB);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface->systemFB);
        glBlitFramebuffer(0, 0, kTargetW, kTargetH, 0, 0, kScreenW, kScreenH, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, surface->msaaFB);
        glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 3, all);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface->targetFB);
        glInvalidateFramebuffer(GL_FRAMEBUFFER, 3, all);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface->systemFB);
        glInvalidateFramebuffer(GL_FRAMEBUFFER, 2, all + 1);
        glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB);
        glFlush();
        glFinish();
    }
    state.counters["screen_ok"] = ScreenShowsTheFrame(surface);
    // The device's bindings no longer match GL.
    if (IsGfxDevice())
        GetGfxDevice().InvalidateState();
}
BENCHMARK(PresentWithDirectGLCalls)->Unit(benchmark::kMicrosecond);

void ScreenshotDocumentsFolder()
{
    static const std::filesystem::path folder = []
    {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("orvex-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path / "orvex3d" / "Documents");
        setenv("XDG_DATA_HOME", path.c_str(), 1);
        return path;
    }();
}

// The main thread's part: resolve, read-back before present, present; the
// PNG is written meanwhile and joined outside the timing.
void ScreenshotReadbackOnTheMainThread(benchmark::State& state)
{
    if (!GetScene().ready)
    {
        state.SkipWithError("no OpenGL ES 3 context with multisampling");
        return;
    }
    ScreenshotDocumentsFolder();
    OrvexDisplaySurfaceGLES* surface = Surface();
    for (auto _ : state)
    {
        Draw(surface);
        RequestScreenshot("bench.png", 0);
        DisplayManager::Instance().present();
        glFinish();
        state.PauseTiming();
        WaitForScreenshotThread();
        state.ResumeTiming();
    }
}
BENCHMARK(ScreenshotReadbackOnTheMainThread)->Unit(benchmark::kMillisecond);

// The whole screenshot: read-back, conversion, PNG encoding and the file.
void ScreenshotToPNG(benchmark::State& state)
{
    if (!GetScene().ready)
    {
        state.SkipWithError("no OpenGL ES 3 context with multisampling");
        return;
    }
    ScreenshotDocumentsFolder();
    OrvexDisplaySurfaceGLES* surface = Surface();
    for (auto _ : state)
    {
        Draw(surface);
        RequestScreenshot("bench.png", 0);
        DisplayManager::Instance().present();
        WaitForScreenshotThread();
    }
}
BENCHMARK(ScreenshotToPNG)->Unit(benchmark::kMillisecond);
} // namespace
