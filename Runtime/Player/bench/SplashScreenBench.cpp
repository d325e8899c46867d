// One splash frame on the recording device (settings check, image look-ups,
// layout, frame, clear, matrices, two GUI-texture draws) against issuing the
// same two GUI-texture draws directly.
#include <benchmark/benchmark.h>

#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Player/Splash/SplashScreen.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
class FixedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 640; }
    int GetHeight() const override { return 1136; }
};

Object* const kLogo = reinterpret_cast<Object*>(0x1000);
Object* const kLettering = reinterpret_cast<Object*>(0x2000);
volatile float s_Sink = 0.0f;

Object* FindImage(const char* name)
{
    return std::strcmp(name, kSplashLogoImageName) == 0 ? kLogo : kLettering;
}

// Stands in for the GUI-texture draw: touches what it is given.
void DrawImage(Object* image, const SplashRect& rect, const ColorRGBA32& tint)
{
    s_Sink = s_Sink + rect.x + rect.height + tint.a + (image == kLogo ? 1.0f : 0.0f);
}

RecordingGfxDevice* s_Device = nullptr;

void BaselineTwoGUITextureDraws(benchmark::State& state)
{
    SplashLayout layout;
    CalculateSplashLayout(640, 1136, 1.0, layout);
    const ColorRGBA32 grey(ColorRGBA(0.5f, 0.5f, 0.5f, layout.alpha));
    const ColorRGBA32 white(ColorRGBA(1.0f, 1.0f, 1.0f, layout.alpha));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(&layout);
        DrawImage(kLogo, layout.logo, grey);
        DrawImage(kLettering, layout.lettering, white);
    }
}
BENCHMARK(BaselineTwoGUITextureDraws);

void SplashScreenFrame(benchmark::State& state)
{
    int frames = 0;
    for (auto _ : state)
    {
        DrawSplashScreenAt(4.0);
        // The recording device keeps every call; drop them now and then.
        if (++frames == 1024)
        {
            s_Device->ClearCalls();
            frames = 0;
        }
    }
}
BENCHMARK(SplashScreenFrame);
} // namespace

namespace
{
int RunBenchmarkBody()
{
    StartBenchmarkObjectModel();
    InitializeGameManagerClassIDs();
    Object* settings = ProduceObject(PlayerSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister);
    SetGameManagerInSlot(kPlayerSettingsSlot, static_cast<PlayerSettings*>(settings));
    SetScreenManager(new FixedScreen());
    SetSplashScreenImageFunctions(&FindImage, &DrawImage);
    RecordingGfxDevice device;
    s_Device = &device;
    {
        ScopedGfxDevice scope(&device);
        benchmark::RunSpecifiedBenchmarks();
    }
    SetScreenManager(nullptr);
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
