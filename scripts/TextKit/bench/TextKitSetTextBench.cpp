// A counter text that changes every frame: SetText("{0:2}", v) with a new v,
// then the conversion into the code buffer, against what a script does
// without SetText: the class library formats the value, rounded to two
// decimals, into a new string, then the same set_text and conversion. The
// formatted input should be no slower and make no garbage; the counter
// "gcBytesPerFrame" is the growth of the collector's byte counter over 1,000
// frames made outside the timing, on both. Setting a string formatted
// beforehand is measured too.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Platform/Zembla/corlib/NumberText.h"
#include "Testing/BenchmarkMain.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "scripts/TextKit/TextKitBase.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
using text_kit::TextKitBase;
using zembla::Ref;
using zembla::String;

constexpr int kValues = 1000;

// A text of the base alone: its buffers need no sizing here.
class BenchText final : public TextKitBase
{
    ZEMBLA_CLASS(BenchText, TextKitBase)
public:
    void Ctor() { TextKitBase::Ctor(); }
};

void ZemblaDescribe(zembla::ClassBuilder<BenchText>& c)
{
    c.Name("", "TextKitSetTextBenchText").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&BenchText::Ctor>(".ctor", zembla::kMethodAttrPublic);
}

BenchText* s_Text = nullptr;
String* s_Format = nullptr;
std::vector<float> s_Values;
// The values formatted beforehand, kept alive by the array.
zembla::Array<Ref<String>>* s_Strings = nullptr;

void FormattedFrame(int i)
{
    s_Text->SetText(Ref<String>(s_Format), s_Values[static_cast<size_t>(i)]);
    s_Text->ConvertInputToCodes();
}

void BM_SetTextFormattedValue(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
    {
        FormattedFrame(i);
        i = (i + 1) % kValues;
        benchmark::DoNotOptimize(s_Text->m_codeBuffer.Get());
    }
    const size_t before = GC_get_total_bytes();
    for (int frame = 0; frame < 1000; ++frame)
        FormattedFrame(frame % kValues);
    state.counters["gcBytesPerFrame"] = static_cast<double>(GC_get_total_bytes() - before) / 1000.0;
}
BENCHMARK(BM_SetTextFormattedValue);

// The value to two decimals through the class library, a new string each
// frame, set as the text.
void ClassLibraryFrame(int i)
{
    const float value = s_Values[static_cast<size_t>(i)];
    s_Text->set_text(zembla::SingleToString(OrvexEngine::Mathf::Round(value * 100.0f) / 100.0f));
    s_Text->ConvertInputToCodes();
}

void BM_SetTextClassLibraryFormatted(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
    {
        ClassLibraryFrame(i);
        i = (i + 1) % kValues;
        benchmark::DoNotOptimize(s_Text->m_codeBuffer.Get());
    }
    const size_t before = GC_get_total_bytes();
    for (int frame = 0; frame < 1000; ++frame)
        ClassLibraryFrame(frame % kValues);
    state.counters["gcBytesPerFrame"] = static_cast<double>(GC_get_total_bytes() - before) / 1000.0;
}
BENCHMARK(BM_SetTextClassLibraryFormatted);

void BM_SetTextPreformattedString(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
    {
        s_Text->set_text((*s_Strings)[i]);
        s_Text->ConvertInputToCodes();
        i = (i + 1) % kValues;
        benchmark::DoNotOptimize(s_Text->m_codeBuffer.Get());
    }
}
BENCHMARK(BM_SetTextPreformattedString);
} // namespace

ZEMBLA_REGISTER(BenchText);

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("text-kit-set-text-bench"))
        return 1;
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        OrvexEngine::GameObject* canvas = world->NewObject("Canvas");
        canvas->AddComponent<OrvexEngine::RectTransform>();
        canvas->AddComponent<OrvexEngine::Canvas>();
        OrvexEngine::GameObject* object = world->NewObject("Counter", canvas);
        object->AddComponent<OrvexEngine::RectTransform>();
        s_Text = world->AddScript<BenchText>(object);
        Ref<String> format = String::FromUtf8("{0:2}");
        s_Format = format.Get();
        Ref<zembla::Array<Ref<String>>> strings = zembla::Array<Ref<String>>::New(kValues);
        for (int i = 0; i < kValues; ++i)
        {
            // Frame times in milliseconds, as a frame-rate counter shows them.
            const float value = 16.0f + static_cast<float>(i % 97) * 0.137f;
            s_Values.push_back(value);
            char text[32];
            std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(value));
            (*strings)[i] = String::FromUtf8(text);
        }
        s_Strings = strings.Get();
        FormattedFrame(0);

        benchmark::RunSpecifiedBenchmarks();
        s_Text = nullptr;
        s_Strings = nullptr;
        s_Format = nullptr;
        world.reset();
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
