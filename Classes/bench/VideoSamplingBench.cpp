// A 640 x 480 BGRA video frame turned into a GL texture through
// CMVideoSampling (the CoreVideo cache's texture, its upload and sampling
// parameters) against the same GL calls issued directly, on the software
// rasteriser. Every iteration ends with glFinish in both. The allocation
// counter counts every allocation of the process (the driver's included).
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>
#include <atomic>
#include <cstring>
#include <memory>

#include "Classes/Orvex/CMVideoSampling.h"
#include "Classes/Orvex/DisplayManager.h"
#include "Classes/UI/OrvexRenderingView.h"
#include "Platform/iOS/AVFoundation/AVFoundation.h"
#include "Platform/iOS/OpenGLES/EAGLContext.h"
#include "Platform/iOS/UIKit/RenderingAPI.h"
#include "Runtime/iOS/Screen/ScreenManagerIPhone.h"
#include "Testing/MallocCounter.h"

namespace
{
// GetScene builds the GL context, the display and two frames of different shades once, and both
// benchmarks draw on that one scene. Each skips itself when the scene is not ready, then uploads
// the two frames in turn, so that consecutive uploads differ in content. The frames' size is also
// what the bytes-per-second figures are worked out from.
constexpr int kWidth = 640, kHeight = 480;

struct Scene
{
    // The view is declared after the window, so it is destroyed before it.
    std::unique_ptr<ios::ScreenWindow> window;
    std::unique_ptr<OrvexRenderingView> view;
    ios::CMSampleBuffer* frames[2] = {};
    bool ready = false;
};

// Fills every byte with the shade, so the four channels of each pixel are equal, alpha included.
// Returns null when the pixel buffer cannot be created, which leaves the scene not ready.
ios::CMSampleBuffer* MakeFrame(uint8_t shade)
{
    ios::CVPixelBuffer* pixels = nullptr;
    if (ios::CVPixelBufferCreate(kWidth, kHeight, ios::kCVPixelFormatType_32BGRA, true, true, true,
                                 &pixels) != ios::kCVReturnSuccess)
        return nullptr;
    pixels->imageContent = true;
    std::memset(pixels->bytes.data(), shade, pixels->bytes.size());
    auto* sample = new ios::CMSampleBuffer();
    ios::CVObjectCreated();
    sample->imageBuffer = pixels;
    return sample;
}

Scene& GetScene()
{
    // Built on the first call only, before either benchmark's timed loop. A failed build is kept
    // as well: later calls get the same scene with ready still false, and no retry.
    static Scene scene = []
    {
        Scene made;
        if (!ios::CreateEAGLContext(3))
            return made;
        ios::EAGLContext::SetCurrentContext(ios::GetMainEAGLContext());
        ios::SetSelectedRenderingAPI(ios::apiOpenGLES3);
        // 320 x 240 points at scale 2 give 640 x 480 pixels, the size of the video frame.
        ios::ResetScreens(320.0, 240.0, 2.0);
        OrvexRenderingView::InitializeForAPI(ios::apiOpenGLES3);
        InitScreenManager();
        made.window = std::make_unique<ios::ScreenWindow>(320.0, 240.0);
        made.view = std::make_unique<OrvexRenderingView>(320.0, 240.0);
        DisplayConnection& main = *DisplayManager::Instance().mainDisplay();
        main.createWithWindow(made.window.get(), made.view.get());
        main.initRendering();
        // The benchmarks' GL calls go to the context current on the thread, so the display's own
        // context is made current once initRendering has run.
        ios::EAGLContext::SetCurrentContext(GetMainDisplayEAGLContext());
        made.frames[0] = MakeFrame(0x40);
        made.frames[1] = MakeFrame(0xC0);
        made.ready =
            GetMainDisplayEAGLContext() != nullptr && made.frames[0] != nullptr && made.frames[1] != nullptr;
        return made;
    }();
    return scene;
}

bool HasBGRA()
{
    // glGetString gives null without a current context, which counts as the extension being
    // absent.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions != nullptr && std::strstr(extensions, "GL_EXT_texture_format_BGRA8888") != nullptr;
}

void SampleThroughCMVideoSampling(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    CMVideoSampling sampling;
    CMVideoSampling_Initialize(&sampling);
    size_t width = 0, height = 0;
    // One frame first: the cache's first texture record is allocated once.
    CMVideoSampling_SampleBuffer(&sampling, scene.frames[1], &width, &height);
    int64_t frame = 0;
    // Counted from after the warm-up frame. That one used frames[1], so the first measured pass,
    // with frame at 0, uploads the other shade.
    const uint64_t before = CountedMallocs();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(
            CMVideoSampling_SampleBuffer(&sampling, scene.frames[frame++ & 1], &width, &height));
        glFinish();
    }
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(CountedMallocs() - before),
                                                       benchmark::Counter::kAvgIterations);
    CMVideoSampling_Uninitialize(&sampling);
    // 640 * 480 * 4 = 1,228,800 bytes per iteration.
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(SampleThroughCMVideoSampling)->Unit(benchmark::kMicrosecond);

void DirectTexImage2D(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    const bool bgra = HasBGRA();
    // Without the extension the same bytes go up as GL_RGBA: red and blue trade places, but the
    // upload is still four bytes a pixel.
    const GLenum format = bgra ? 0x80E1 : GL_RGBA;
    GLuint previous = 0;
    int64_t frame = 0;
    const uint64_t before = CountedMallocs();
    for (auto _ : state)
    {
        const uint8_t* bytes = scene.frames[frame++ & 1]->imageBuffer->bytes.data();
        // The last pass's texture goes before a new one is made, so one texture at most is alive;
        // 0 marks the first pass.
        if (previous != 0)
            glDeleteTextures(1, &previous);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Internal format and format are the same value, as OpenGL ES asks of unsized formats. A
        // row is 640 * 4 = 2560 bytes, a multiple of the default unpack alignment of 4, so the
        // rows need no padding.
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), kWidth, kHeight, 0, format, GL_UNSIGNED_BYTE, bytes);
        // Restoring the old binding and binding the texture again belongs to the measured call
        // sequence; merging the two would change what is compared.
        glBindTexture(GL_TEXTURE_2D, GLuint(bound));
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // The texture has level 0 alone, and the default minifying filter expects mipmaps, so
        // without this it would be incomplete for sampling.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        previous = texture;
        glFinish();
    }
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(CountedMallocs() - before),
                                                       benchmark::Counter::kAvgIterations);
    // The last pass's texture is still alive after the loop; a name of 0 would be ignored.
    glDeleteTextures(1, &previous);
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(DirectTexImage2D)->Unit(benchmark::kMicrosecond);
} // namespace
