// The conversion of a 1,000-character text into the code buffer (escapes
// read, surrogate pairs joined) against a plain loop widening the same UTF-16
// units into int32 codes; the conversion should take at most three times the
// baseline.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "scripts/TextKit/TextKitTextInput.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
using text_kit::TextKitTextInput;
using zembla::Array;
using zembla::Ref;
using zembla::String;

constexpr int kTextLength = 1000;

String* s_Text = nullptr;
Array<int32_t>* s_Buffer = nullptr;
std::vector<int32_t> s_Widened;

void BM_StringToCodeBuffer(benchmark::State& state)
{
    Ref<Array<int32_t>> buffer(s_Buffer);
    Ref<String> text(s_Text);
    for (auto _ : state)
    {
        TextKitTextInput::StringToCodeBuffer(text, buffer, true);
        benchmark::DoNotOptimize(buffer->Data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTextLength);
}
BENCHMARK(BM_StringToCodeBuffer);

void BM_PlainWideningLoop(benchmark::State& state)
{
    const char16_t* units = s_Text->Chars();
    const int32_t length = s_Text->Length();
    for (auto _ : state)
    {
        int32_t* codes = s_Widened.data();
        for (int32_t i = 0; i < length; ++i)
            codes[i] = units[i];
        codes[length] = 0;
        benchmark::DoNotOptimize(codes);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTextLength);
}
BENCHMARK(BM_PlainWideningLoop);
} // namespace

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("text-kit-input-bench"))
        return 1;
    // A label's kind of text: words, digits and punctuation, with a line
    // break escape ending each line of about 250 characters.
    std::u16string text;
    const std::u16string words[] = {u"Altitude ", u"42.5", u"\u00B0 ", u"azimuth ", u"north-east, "};
    for (size_t i = 0; text.size() < static_cast<size_t>(kTextLength); ++i)
    {
        text += words[i % 5];
        if (text.size() % 250 < 12)
            text += u"\\n";
    }
    text.resize(kTextLength);
    Ref<String> managedText = String::FromUtf16(text);
    Ref<Array<int32_t>> buffer;
    TextKitTextInput::StringToCodeBuffer(managedText, buffer, true);
    s_Text = managedText.Get();
    s_Buffer = buffer.Get();
    s_Widened.resize(kTextLength + 1);

    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
