// One start-up splash frame drawn through the GUI-texture drawing on the
// recording device (settings check, image look-ups, layout, frame, clear,
// matrices, two GUI-texture draws), against issuing the same two
// GUI-texture draws directly.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GfxDevice/DynamicVBO.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Player/Splash/SplashScreen.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Textures/Formats/TextureFormat.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
// Reports the size that the baseline passes to CalculateSplashLayout by hand; change both
// together, or the two benchmarks lay out different frames.
class FixedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 640; }
    int GetHeight() const override { return 1136; }
};

// The recording device with a dynamic buffer that hands out one reused
// block, so that the draws do their whole work.
class BenchDevice : public RecordingGfxDevice
{
public:
    // One pair of vectors serves every chunk. A new GetChunk overwrites the previous chunk and may
    // move the storage, so one chunk at a time can be in use.
    class BlockVBO : public DynamicVBO
    {
    public:
        bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType,
                      DynamicVBOChunkHandle& handle) override
        {
            // A resize within the capacity already reached allocates nothing, so after the first
            // draws the chunks cost no heap work.
            vertices.resize(size_t(stride) * vertexCount);
            indices.resize(indexCount);
            handle.chunkID = 0;
            handle.vertexPointer = vertices.data();
            handle.indexPointer = indices.data();
            return true;
        }
        void ReleaseChunk(DynamicVBOChunkHandle&, uint32_t, uint32_t) override {}
        void DrawChunk(const DynamicVBOChunkHandle&, const VertexChannelBindings&, uint32_t,
                       VertexDeclaration*, const ChunkDrawRange*) override
        {
            // The count is kept over all frames; RunBenchmarkBody turns it into the exit code.
            ++draws;
        }
        void EndFrame(uint16_t) override {}

        std::vector<uint8_t> vertices;
        std::vector<uint16_t> indices;
        int draws = 0;
    };
    // The buffer is destroyed here, while the object is still a BenchDevice and before the base
    // class destructor runs.
    ~BenchDevice() override { DestroyDynamicVBO(); }
    DynamicVBO* CreateDynamicVBO() override { return new BlockVBO(); }
};

// RunBenchmarkBody fills these four before it starts the benchmarks. The device is a local of that
// function, so the pointer to it must not be used after the function returns.
Texture2D* s_Logo = nullptr;
Texture2D* s_Lettering = nullptr;
Material* s_Material = nullptr;
BenchDevice* s_Device = nullptr;

// Any name other than the logo's yields the lettering, so an unknown name does not come back as
// null once the textures exist.
Object* FindImage(const char* name)
{
    return std::strcmp(name, kSplashLogoImageName) == 0 ? s_Logo : s_Lettering;
}

// Serves as the splash screen's draw function and is called directly by the baseline, so both pay
// the same price per image and differ by the work around it.
void DrawImage(Object* image, const SplashRect& rect, const ColorRGBA32& tint)
{
    DrawGUITexture(Rectf(rect.x, rect.y, rect.width, rect.height), static_cast<Texture*>(image), tint,
                   s_Material);
}

// Drops the recorded calls now and then.
void Trim(int& frames)
{
    // The recording would otherwise grow with the iteration count. The 1,024th frame clears it and
    // restarts the counter, which spreads the cost of clearing thinly over the timed frames.
    if (++frames == 1024)
    {
        s_Device->ClearCalls();
        frames = 0;
    }
}

void BaselineTwoGUITextureDraws(benchmark::State& state)
{
    SplashLayout layout;
    // The layout is worked out once, outside the timed loop, for the same moment (4.0) that
    // SplashScreenFrame draws. Its alpha goes into both tints.
    CalculateSplashLayout(640, 1136, 4.0, layout);
    const ColorRGBA32 grey(ColorRGBA(0.5f, 0.5f, 0.5f, layout.alpha));
    const ColorRGBA32 white(ColorRGBA(1.0f, 1.0f, 1.0f, layout.alpha));
    int frames = 0;
    for (auto _ : state)
    {
        // Exposes the address of the layout, so that the compiler cannot treat its rectangles as
        // known constants in the draws below.
        benchmark::DoNotOptimize(&layout);
        DrawImage(s_Logo, layout.logo, grey);
        DrawImage(s_Lettering, layout.lettering, white);
        Trim(frames);
    }
}
BENCHMARK(BaselineTwoGUITextureDraws);

void SplashScreenFrame(benchmark::State& state)
{
    int frames = 0;
    for (auto _ : state)
    {
        DrawSplashScreenAt(4.0);
        Trim(frames);
    }
}
BENCHMARK(SplashScreenFrame);
} // namespace

namespace
{
// Sets up the object model, device, settings, screen, textures and material, then runs the
// benchmarks and undoes the global registrations. Returns 0 if anything was drawn and 1 otherwise.
int RunBenchmarkBody()
{
    StartBenchmarkObjectModelWithMessages();

    BenchDevice device;
    s_Device = &device;
    int drawn = 0;
    {
        // The inner block ends this scope before the device itself is destroyed.
        ScopedGfxDevice scope(&device);
        PlayerSettings* settings = static_cast<PlayerSettings*>(
            AllocateInstanceID(ProduceObjectOfClass<PlayerSettings>(kMemBaseObject, kCreationModeRegister)));
        settings->m_ShowOrvexSplashScreen = true;
        SetGameManagerInSlot(kPlayerSettingsSlot, settings);
        SetScreenManager(new FixedScreen());
        s_Logo = Texture2D::CreateFromCode(0, kMemBaseObject);
        s_Logo->InitTexture(256, 256, kTexFormatRGBA32, 0, 1, 1, nullptr);
        s_Lettering = Texture2D::CreateFromCode(0, kMemBaseObject);
        s_Lettering->InitTexture(512, 64, kTexFormatRGBA32, 0, 1, 1, nullptr);
        s_Material = Material::CreateMaterialFromShaderText(
            "Shader \"Bench/GUITexture\" { SubShader { Pass { Program \"vp\" { SubProgram { \"v\" } } "
            "Program \"fp\" { SubProgram { \"f\" } } } } }",
            0);
        SetSplashScreenImageFunctions(&FindImage, &DrawImage);

        benchmark::RunSpecifiedBenchmarks();
        // Read while the device still holds its dynamic buffer. The cast relies on
        // CreateDynamicVBO returning a BlockVBO.
        drawn = static_cast<BenchDevice::BlockVBO&>(device.GetDynamicVBO()).draws;

        // The image functions, the screen manager and the settings slot are global, so they are
        // cleared before the function ends.
        ResetSplashScreenImageFunctions();
        SetScreenManager(nullptr);
        SetGameManagerInSlot(kPlayerSettingsSlot, nullptr);
    }
    // Both forms must really draw.
    return drawn > 0 ? 0 : 1;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
