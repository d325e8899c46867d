// Rich-text tags: a text of 1,000 tags covering every tag the parser knows
// (fonts from the text's cache, styles from a sheet), parsed tag by tag as a
// layout does, against one scan of the same text with its styles written
// out that hashes every tag's name and values as the kit's text hash does
// and reads the numbers and colours as the parser reads them (goal: at most
// 3x, no managed allocation; "gcBytesPerPass" counts the collector's growth
// over 100 passes outside the timing). A scan that only finds each '>' is
// measured too. And the rebuild
// queue: a flush of 200 queued texts, against calling their rebuilds
// directly (goal: within 1.2x).

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "scripts/TextKit/TextKitBase.h"
#include "scripts/TextKit/TextKitRebuildQueue.h"
#include "scripts/TextKit/TextKitStyles.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
using text_kit::TextKitBase;
using zembla::Array;
using zembla::Ref;
using zembla::String;

// Sum of what every rebuild adds. Both queue benchmarks hand it to DoNotOptimize at their end, so
// the rebuilds have a result that is used.
int32_t s_Rebuilds = 0;

// The two dirty marks do nothing here, so a tag or setter that calls them leaves no work behind
// through them. The texts of the queue benchmark are therefore registered by hand before each
// flush.
class BenchText final : public TextKitBase
{
    ZEMBLA_CLASS(BenchText, TextKitBase)
public:
    void Ctor() { TextKitBase::Ctor(); }
    void MarkGeometryDirty() override {}
    void MarkLayoutDirty() override {}
    void RebuildForStage(OrvexEngine::CanvasUpdateStage stage) override
    {
        // The stage's number plus one, so that a stage numbered 0 still changes the sum.
        s_Rebuilds += 1 + static_cast<int32_t>(stage);
    }

    // Puts back the state that tags change, so that each pass starts from the same point. Without
    // it a pass would begin with whatever sizes, colours, styles and indents the last one left,
    // since the text holds tags with no closer of their own, such as "<margin-left=5>" and
    // "<alpha=#80>".
    void ResetWorkingState()
    {
        m_activeStyleFlags = m_styleFlags;
        m_activeTextSize = m_textSize;
        m_textSizeStack.SetDefault(m_textSize);
        m_colorHistory.SetDefault(Color32(255, 255, 255, 255));
        m_styleHistory.SetDefault(0);
        m_indentHistory.SetDefault(0.0f);
        m_inNoParse = false;
        m_areaWidth = 200.0f;
        m_tagWidthLimit = -1.0f;
    }
};

void ZemblaDescribe(zembla::ClassBuilder<BenchText>& c)
{
    c.Name("", "TextKitRichTextBenchText").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&BenchText::Ctor>(".ctor", zembla::kMethodAttrPublic);
}

// One of each tag, openers before their closers.
const char16_t* const kTags[] = {
    u"<b>",
    u"</b>",
    u"<i>",
    u"</i>",
    u"<u>",
    u"</u>",
    u"<s>",
    u"</s>",
    u"<lowercase>",
    u"</lowercase>",
    u"<uppercase>",
    u"</uppercase>",
    u"<allcaps>",
    u"</allcaps>",
    u"<smallcaps>",
    u"</smallcaps>",
    u"<sup>",
    u"</sup>",
    u"<sub>",
    u"</sub>",
    u"<size=+10>",
    u"</size>",
    u"<size=150%>",
    u"</size>",
    u"<pos=50%>",
    u"<space=2.5>",
    u"<width=100>",
    u"</width>",
    u"<cspace=1.5em>",
    u"</cspace>",
    u"<mspace=12>",
    u"</mspace>",
    u"<indent=10%>",
    u"</indent>",
    u"<line-indent=4>",
    u"</line-indent>",
    u"<margin=10%>",
    u"<margin-left=5>",
    u"<margin-right=6>",
    u"</margin>",
    u"<line-height=120%>",
    u"</line-height>",
    u"<voffset=1em>",
    u"</voffset>",
    u"<align=center>",
    u"</align>",
    u"<color=#FF000080>",
    u"</color>",
    u"<color=orange>",
    u"</color>",
    u"<#00ff00>",
    u"</color>",
    u"<alpha=#80>",
    u"<font=\"Bench\">",
    u"<link=\"id\">",
    u"</link>",
    u"</pos>",
    u"<a name=\"x\">",
    u"</a>",
    u"<action>",
    u"</action>",
    u"<nobr>",
    u"</nobr>",
    u"<page>",
    u"<noparse>",
    u"</noparse>",
    u"<style=\"Bold\">",
    u"</style>",
    u"x",
};

// This and the other static pointers own nothing. Locals of RunBenchmarkBody and its world hold
// the objects, and the pointers are set to null there before those go.
BenchText* s_Text = nullptr;
Array<int32_t>* s_Codes = nullptr;
// Counted while the text is built, where it also ends the building loop. It is reported beside the
// timings so that a time per tag can be worked out.
int32_t s_TagCount = 0;

// Walks the codes up to the terminating zero and returns how many tags the parser took. A '<' that
// the parser refuses is passed like a plain character, so the walk goes on with the code after it
// and the count comes out lower than ScanAll's.
int32_t ParseAll()
{
    s_Text->ResetWorkingState();
    Ref<Array<int32_t>> codes(s_Codes);
    int32_t accepted = 0;
    for (int32_t i = 0; (*codes)[i] != 0; ++i)
    {
        int32_t end = i;
        if ((*codes)[i] == u'<' && s_Text->ParseRichTextTag(codes, i + 1, &end))
        {
            // The loop's own ++i then goes on with the code after the tag. For "<b>" at 0 the
            // parser is given 1, and an end of 2 makes 3 the next code looked at.
            i = end;
            ++accepted;
        }
    }
    return accepted;
}

// Counts each '<' that has a '>' somewhere after it, without looking at what stands between. A '<'
// with no '>' before the terminating zero is not counted, and the scan goes on from the code after
// it.
int32_t ScanAll()
{
    Array<int32_t>& codes = *s_Codes;
    int32_t found = 0;
    for (int32_t i = 0; codes[i] != 0; ++i)
    {
        if (codes[i] != u'<')
            continue;
        int32_t j = i + 1;
        while (codes[j] != 0 && codes[j] != u'>')
            ++j;
        if (codes[j] == u'>')
        {
            i = j;
            ++found;
        }
    }
    return found;
}

// The text with every style tag followed by what it expands into, and the
// characters of the tag being read.
Array<int32_t>* s_Expanded = nullptr;
// One buffer used again for every tag, so that the scan itself allocates nothing.
Array<char16_t>* s_TagChars = nullptr;

// A value of a tag's characters: a number or a colour read, a text hashed.
uint32_t ReadValue(const Ref<Array<char16_t>>& chars, int32_t start, int32_t end, float& numbers)
{
    // The first character picks the reading, so the range must not be empty; the caller checks
    // that. A quoted value starts with '"' and is therefore hashed even if digits follow.
    const char16_t* tag = chars->Data();
    const char16_t first = tag[start];
    if (first == u'+' || first == u'-' || (first >= u'0' && first <= u'9'))
    {
        int32_t stop = start;
        // Stays 0 for a number without a point. No real point can be at 0, because the tag's
        // characters are stored from 1.
        int32_t point = 0;
        // Stops at the unit. In "cspace=1.5em" the value starts at 8, the point is at 9 and the
        // 'e' at 11, so three characters are parsed.
        for (; stop < end && tag[stop] != u'p' && tag[stop] != u'e' && tag[stop] != u'%'; ++stop)
            if (tag[stop] == u'.')
                point = stop;
        numbers += TextKitBase::ParseTagNumber(chars, start, stop - start, point);
        return 0;
    }
    if (first == u'#')
    {
        // The length includes the '#': nine characters for "#FF000080". One channel is enough to
        // make the result count.
        numbers += TextKitBase::ParseHexColorAt(chars, start, end - start).a;
        return 0;
    }
    // Quotes are left out, so "Bold" with and without them gives the same hash. The unsigned
    // arithmetic wraps, as a hash may.
    uint32_t hash = 0;
    for (int32_t k = start; k < end; ++k)
        if (tag[k] != u'"')
            hash = (hash * 33u) ^ tag[k];
    return hash;
}

// Hashes and numbers are added into one returned value, so that none of the reading can be dropped
// as unused.
float HashExpandedTags()
{
    const int32_t* codes = s_Expanded->Data();
    Ref<Array<char16_t>> chars(s_TagChars);
    char16_t* tag = chars->Data();
    const int32_t capacity = chars->Length();
    uint32_t hashes = 0;
    float numbers = 0.0f;
    for (int32_t i = 0; codes[i] != 0; ++i)
    {
        if (codes[i] != u'<')
            continue;
        // The tag's characters, from 1 (a value never starts at 0).
        int32_t length = 1;
        int32_t j = i + 1;
        // Room for 127 characters, as index 0 is not used. A longer tag stops the copy short of
        // its '>' and is passed over by the check below.
        for (; codes[j] != 0 && codes[j] != u'>' && length < capacity; ++j)
            tag[length++] = static_cast<char16_t>(codes[j]);
        if (codes[j] != u'>')
            continue;
        // Attributes split at spaces: each name hashed, each value read.
        int32_t at = 1;
        while (at < length)
        {
            uint32_t name = 0;
            // A tag with neither '=' nor a space, such as "</b>", is one name up to its end.
            for (; at < length && tag[at] != u'=' && tag[at] != u' '; ++at)
                name = (name * 33u) ^ tag[at];
            hashes += name;
            if (at < length && tag[at] == u'=')
            {
                const int32_t start = ++at;
                if (at < length && tag[at] == u'"')
                {
                    ++at;
                    while (at < length && tag[at] != u'"')
                        ++at;
                    // Steps past the closing quote. A value whose quote is never closed has
                    // already reached the length, and the limit keeps it from going one further.
                    // In "font="Bench"" the value runs from 6 to 13, both quotes included.
                    at = std::min(at + 1, length);
                }
                else
                    while (at < length && tag[at] != u' ')
                        ++at;
                // An '=' with nothing after it has no first character for ReadValue to look at.
                if (at > start)
                    hashes += ReadValue(chars, start, at, numbers);
            }
            ++at;
        }
        i = j;
    }
    return static_cast<float>(hashes) + numbers;
}

void BM_ParseRichTextTags(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseAll());
    // The counter grows with every allocation and is not lowered by a collection, so garbage freed
    // during the 100 passes still shows.
    const size_t before = GC_get_total_bytes();
    for (int pass = 0; pass < 100; ++pass)
        ParseAll();
    state.counters["gcBytesPerPass"] = static_cast<double>(GC_get_total_bytes() - before) / 100.0;
    state.counters["tags"] = s_TagCount;
}
BENCHMARK(BM_ParseRichTextTags);

void BM_ScanTagEnds(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ScanAll());
}
BENCHMARK(BM_ScanTagEnds);

void BM_HashTagsOfTheExpandedText(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(HashExpandedTags());
}
BENCHMARK(BM_HashTagsOfTheExpandedText);

std::vector<Ref<TextKitBase>>* s_Queued = nullptr;

void BM_FlushQueuedTexts(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Registering stays outside the timing. It is done anew in each iteration so that every
        // flush is given all the texts.
        state.PauseTiming();
        for (Ref<TextKitBase>& text : *s_Queued)
            text_kit::TextKitRebuildQueue::RegisterForLayout(text);
        state.ResumeTiming();
        text_kit::TextKitRebuildQueue::FlushBeforeRender(nullptr);
    }
    benchmark::DoNotOptimize(s_Rebuilds);
}
BENCHMARK(BM_FlushQueuedTexts);

void BM_RebuildTextsDirectly(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Paused and resumed as the flush is, so both carry the same cost.
        state.PauseTiming();
        state.ResumeTiming();
        for (Ref<TextKitBase>& text : *s_Queued)
            text->RebuildForStage(OrvexEngine::CanvasUpdateStage::BeforeLayout);
    }
    benchmark::DoNotOptimize(s_Rebuilds);
}
BENCHMARK(BM_RebuildTextsDirectly);
} // namespace

ZEMBLA_REGISTER(BenchText);

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("text-kit-rich-text-bench"))
        return 1;
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        OrvexEngine::GameObject* canvas = world->NewObject("Canvas");
        canvas->AddComponent<OrvexEngine::RectTransform>();
        canvas->AddComponent<OrvexEngine::Canvas>();
        std::vector<Ref<TextKitBase>> texts;
        // One more than the queue needs: the last is taken off below and becomes the text that
        // parses, which leaves 200 to queue.
        for (int i = 0; i < 201; ++i)
        {
            OrvexEngine::GameObject* object = world->NewObject("Text", canvas);
            object->AddComponent<OrvexEngine::RectTransform>();
            texts.push_back(Ref<TextKitBase>(world->AddScript<BenchText>(object)));
        }
        s_Text = static_cast<BenchText*>(texts.back().Get());
        texts.pop_back();
        s_Queued = &texts;

        Ref<text_kit::TextKitFontAsset> font =
            text_kit::testing::MakeGridFont(text_kit::testing::GridFontOptions({'A'}));
        s_Text->m_typeface = s_Text->m_activeTypeface = font;
        // The key is the hash of the bare name, while the tag in the text writes it in quotes.
        s_Text->m_typefaceCache->Add(text_kit::TagValueHash(u"Bench"), font);
        Ref<OrvexEngine::ScriptableObject> created =
            OrvexEngine::ScriptableObject::CreateInstanceFromType(Ref<zembla::Object>(
                reinterpret_cast<zembla::Object*>(OrvexEngine::TypeOf<text_kit::TextKitStyleSheet>())));
        Ref<text_kit::TextKitStyleSheet> sheet =
            Ref<text_kit::TextKitStyleSheet>::FromObject(created.AsObject());
        Ref<text_kit::TextKitTextStyle> style = zembla::New<text_kit::TextKitTextStyle>();
        style->set_name(String::FromUtf8("Bold"));
        style->SetMarkup(String::FromUtf8("<b>"), String::FromUtf8("</b>"));
        sheet->get_styles()->Add(style);
        // Comes after the style has its name and markup and is in the list, as a lookup built
        // earlier would be made without it.
        sheet->BuildStyleLookup();
        text_kit::TextKitStyleSheet::s_instance = sheet;

        std::u16string text;
        const size_t kinds = sizeof(kTags) / sizeof(kTags[0]);
        // Goes round the list until 1,000 tags are in. A round has 68 tags and one plain "x", so
        // 14 rounds give 952 and the last 48 end with the "</color>" that closes
        // "<color=#FF000080>".
        for (size_t i = 0; s_TagCount < 1000; ++i)
        {
            const std::u16string tag = kTags[i % kinds];
            text += tag;
            if (tag[0] == u'<')
                ++s_TagCount;
        }
        // The extra element is never written. It is the zero at which ParseAll and ScanAll stop,
        // so New has to hand out zeroed elements.
        Ref<Array<int32_t>> codes = Array<int32_t>::New(static_cast<int32_t>(text.size()) + 1);
        for (size_t i = 0; i < text.size(); ++i)
            (*codes)[static_cast<int32_t>(i)] = text[i];
        s_Codes = codes.Get();
        std::u16string expanded;
        for (size_t at = 0; at < text.size();)
        {
            static const std::u16string kOpen = u"<style=\"Bold\">";
            static const std::u16string kClose = u"</style>";
            // Each style tag stays and gains its markup, so "<style="Bold"></style>" becomes
            // "<style="Bold"><b></style></b>". With 14 pairs in the text, the scan reads 1,028
            // tags where the parser is given 1,000.
            if (text.compare(at, kOpen.size(), kOpen) == 0)
            {
                expanded += kOpen + u"<b>";
                at += kOpen.size();
            }
            else if (text.compare(at, kClose.size(), kClose) == 0)
            {
                expanded += kClose + u"</b>";
                at += kClose.size();
            }
            else
                expanded += text[at++];
        }
        Ref<Array<int32_t>> expandedCodes = Array<int32_t>::New(static_cast<int32_t>(expanded.size()) + 1);
        for (size_t i = 0; i < expanded.size(); ++i)
            (*expandedCodes)[static_cast<int32_t>(i)] = expanded[i];
        s_Expanded = expandedCodes.Get();
        Ref<Array<char16_t>> tagChars = Array<char16_t>::New(128);
        s_TagChars = tagChars.Get();
        // A refused tag would make the timing one of something else than parsing, so the counts
        // are compared first. A difference is only printed; the benchmarks run all the same.
        if (ParseAll() != ScanAll())
            std::fprintf(stderr, "not every tag was accepted: %d of %d\n", ParseAll(), ScanAll());

        benchmark::RunSpecifiedBenchmarks();
        // The pointers go first, then the queued texts, the font and the world, so that no static
        // is left pointing at something already gone.
        s_Text = nullptr;
        s_Codes = nullptr;
        s_Expanded = nullptr;
        s_TagChars = nullptr;
        s_Queued = nullptr;
        text_kit::TextKitStyleSheet::s_instance = nullptr;
        texts.clear();
        text_kit::testing::DestroyGridFont(font);
        world.reset();
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
