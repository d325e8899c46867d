// The text colour sweep on the script world over a 3D kit text on the grid
// font: the gradient between two palette colours, the steps and offsets of a
// sweep, a second sweep that stops the first, and the separators left alone.
#include "scripts/sky/tests/PageTestScene.h"

#include "Testing/LogCapture.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/TextKit/TextKitRebuildQueue.h"
#include "scripts/TextKit/TextKitTextInfo.h"
#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/TextColourSweep.h"

#include <algorithm>

using namespace sky_test;
using OrvexEngine::Color;
using OrvexEngine::Color32;
using text_kit::TextKitRebuildQueue;
namespace grid = text_kit::testing;

namespace
{
// One list shared by the probes of a test. It is static and outlives the world, so SetUp and
// TearDown both empty it.
std::vector<int32_t>& Offsets()
{
    static std::vector<int32_t> offsets;
    return offsets;
}

// Notes the offset of every step it colours.
class SweepProbe final : public app_scripts::TextColourSweep
{
    ZEMBLA_CLASS(SweepProbe, app_scripts::TextColourSweep)
public:
    // The offset is noted before the base colours the text, so the list holds the value that step
    // was given. A direct call from a test is noted like one from the routine.
    void ApplyColours() override
    {
        Offsets().push_back(windowOffset);
        TextColourSweep::ApplyColours();
    }
};

void ZemblaDescribe(zembla::ClassBuilder<SweepProbe>& c)
{
    c.Name("SkyTests", "SweepProbe").Image("AppScripts");
}
ZEMBLA_REGISTER(SweepProbe);

bool Same(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

class TextColourSweepTest : public PageWorldTest
{
protected:
    void SetUp() override
    {
        PageWorldTest::SetUp();
        // Emptied before the scene is built, so the list holds nothing but this test's steps.
        Offsets().clear();
        m_Scene = BuildPageScene(World(), 1);
        app_scripts::ColourHelper* colours =
            World().AddScript<app_scripts::ColourHelper>(World().NewObject("Colours"));
        // Entries 0 and 1 are the two that a palette index of 1 reads: red is the end of the
        // gradient and blue its start.
        colours->palette = zembla::Array<Color>::New(3);
        (*colours->palette)[0] = Color(1.0f, 0.0f, 0.0f, 1.0f);
        (*colours->palette)[1] = Color(0.0f, 0.0f, 1.0f, 1.0f);

        OrvexEngine::GameObject* label = World().NewObject("Title");
        {
            // The text wakes before it has a font and logs both messages. The capture lives just
            // for this block, so the same messages later in a test are not expected ones.
            LogCapture log;
            log.Expect("no font asset");
            log.Expect("left without a font");
            m_Text = World().AddScript<text_kit::TextKit3D>(label);
        }
        std::vector<int32_t> codes = grid::GridAlphanumerics();
        // The space needs a glyph of its own for the separator test.
        codes.push_back(' ');
        m_Font = grid::MakeGridFont(grid::GridFontOptions(codes));
        m_Text->m_typeface = m_Font;
        m_Text->m_orthographicScale = true;
        m_Text->m_textSize = 10.0f;
        m_Text->m_areaWidth = 1000.0f;
        m_Text->m_areaHeight = 1000.0f;

        m_Sweep = World().AddScript<SweepProbe>(World().NewObject("Sweep"));
        m_Sweep->paletteIndex = 1;
        m_Sweep->gradientCurve = NewLinearCurve();
        m_Sweep->sweepText = m_Text;
        m_Sweep->popFade = NewEffect(World(), "fade");
        // The sweep starts in this frame and builds its gradient from the fields set above, so
        // they must be complete by now.
        World().Step();
        PageCalls().clear();
    }
    void TearDown() override
    {
        // Runs the rebuilds still queued while the font exists; after the next call a queued text
        // would be laid out with a destroyed one.
        TextKitRebuildQueue::FlushBeforeRender(nullptr);
        grid::DestroyGridFont(m_Font);
        m_Font = nullptr;
        PageWorldTest::TearDown();
        Offsets().clear();
    }
    // Setting the text just queues a rebuild. The flush carries it out at once, so character
    // counts and vertex colours can be read without waiting for a frame.
    void SetText(const char* text)
    {
        m_Text->set_text(zembla::String::FromUtf8(text));
        TextKitRebuildQueue::FlushBeforeRender(nullptr);
    }
    // Looks the array up again at each call, since a new text can bring new layout data. It needs
    // a text that has been laid out.
    zembla::Array<Color32>& VertexColours() { return *(*m_Text->get_layoutInfo()->meshes)[0].colors; }
    // Starts one more routine and leaves earlier ones alone. The routines share windowOffset and
    // running on the component, which is how one can affect another.
    void Sweep() { m_Sweep->StartCoroutine(m_Sweep->SweepRoutine()); }

    PageScene m_Scene;
    text_kit::TextKit3D* m_Text = nullptr;
    zembla::Ref<text_kit::TextKitFontAsset> m_Font;
    SweepProbe* m_Sweep = nullptr;
};
} // namespace

TEST_F(TextColourSweepTest, TheGradientRunsFromThePaletteColourToTheOneBeforeIt)
{
    ASSERT_EQ(m_Sweep->gradient->Length(), 100);
    EXPECT_TRUE(Same(m_Sweep->colourA, Color32(0, 0, 255, 255)));
    EXPECT_TRUE(Same(m_Sweep->colourB, Color32(255, 0, 0, 255)));
    zembla::Array<Color>& gradient = *m_Sweep->gradient;
    EXPECT_FLOAT_EQ(gradient[0].b, 1.0f);
    EXPECT_FLOAT_EQ(gradient[0].r, 0.0f);
    EXPECT_NEAR(gradient[50].r, 0.5f, 1e-5f);
    // Entry i lies i/100 of the way, so the last one stops at 0.99 and the second colour itself is
    // not reached.
    EXPECT_NEAR(gradient[99].r, 0.99f, 1e-5f);
}

TEST_F(TextColourSweepTest, TenCharactersTakeNinetyStepsWithOffsetsNinetyDownToOne)
{
    SetText("abcdefghij");
    ASSERT_EQ(m_Text->get_layoutInfo()->characterCount, 10);
    Sweep();
    World().StepSeconds(0.15);
    EXPECT_TRUE(Offsets().empty()) << "the first 0.2 s wait";
    EXPECT_FALSE(m_Sweep->running);
    World().StepSeconds(0.1);
    EXPECT_TRUE(m_Sweep->running);
    EXPECT_EQ(PageCalls(), std::vector<std::string>({"fade pop 0.5"}));
    // Each 0.02 s wait takes two frames at 60 frames a second.
    World().StepSeconds(3.5);
    EXPECT_FALSE(m_Sweep->running);
    std::vector<int32_t> expected;
    // The start is the gradient length less the characters, 100 - 10 = 90, so the last character
    // begins at entry 99. An offset of 0 gets no step.
    for (int32_t offset = 90; offset >= 1; --offset)
        expected.push_back(offset);
    EXPECT_EQ(Offsets(), expected);

    // The last step coloured character c with gradient entry c + 1.
    text_kit::TextKitTextInfo& info = *m_Text->get_layoutInfo();
    for (int32_t c = 0; c < 10; ++c)
    {
        const int32_t first = (*info.characters)[c].firstVertex;
        const Color32 colour = Color32::op_Implicit((*m_Sweep->gradient)[c + 1]);
        for (int32_t v = 0; v < 4; ++v)
            EXPECT_TRUE(Same(VertexColours()[first + v], colour)) << c;
    }
    EXPECT_TRUE(Same(m_Text->get_mesh()->get_colors32()->operator[](0), VertexColours()[0]))
        << "the mesh took the array";
}

TEST_F(TextColourSweepTest, ASecondSweepStopsTheFirstWithinAStepAndRunsInFull)
{
    SetText("abcdefghij");
    Sweep();
    // After the first wait of 0.2 s about 0.3 s remain, some nine steps of two frames, so the
    // sweep is well under way but far from its end.
    World().StepSeconds(0.5);
    const size_t before = Offsets().size();
    ASSERT_GT(before, 5u);
    Sweep();
    World().Step();
    // Still inside the second sweep's own first wait, so running is false although a sweep is
    // pending.
    World().StepSeconds(0.03);
    EXPECT_FALSE(m_Sweep->running) << "the first stopped at its next step";
    EXPECT_LE(Offsets().size(), before + 1);
    World().StepSeconds(4.0);
    // The last 90 entries are the second sweep's; the first sweep's few steps lie ahead of them.
    const std::vector<int32_t> second(Offsets().end() - 90, Offsets().end());
    for (int32_t i = 0; i < 90; ++i)
        EXPECT_EQ(second[static_cast<size_t>(i)], 90 - i);
    EXPECT_EQ(std::count(PageCalls().begin(), PageCalls().end(), "fade pop 0.5"), 2)
        << "each with its own pop";
}

TEST_F(TextColourSweepTest, TwoStartsInTheFirstWaitRunSideBySideToTheirEnds)
{
    SetText("abcdefghij");
    Sweep();
    // The first routine is still in its 0.2 s wait and has not set running, so the second finds no
    // sweep to stop.
    World().StepSeconds(0.05);
    Sweep();
    World().StepSeconds(4.0);
    // Both take the shared offset down: it leaves the gradient halfway, and
    // the characters past its ends keep their colours.
    EXPECT_EQ(Offsets().size(), 180u);
    // 180 steps down from 90 end near 90 - 180 = -90; the looser bound leaves room for the moment
    // at which the second one sets out.
    EXPECT_LT(m_Sweep->windowOffset, -80);
    EXPECT_FALSE(m_Sweep->running);
}

TEST_F(TextColourSweepTest, SeparatorCharactersKeepTheirColours)
{
    SetText("ab cd");
    const int32_t count = m_Text->get_layoutInfo()->characterCount;
    ASSERT_EQ(count, 5);
    // The gradient's colours have alpha 255, so this one, with alpha 4, cannot be mistaken for a
    // coloured vertex.
    const Color32 marker(1, 2, 3, 4);
    for (Color32& colour : VertexColours())
        colour = marker;
    // Sets the offset by hand and colours once, without the routine and its waits.
    m_Sweep->windowOffset = 10;
    m_Sweep->ApplyColours();
    int32_t changed = 0;
    for (const Color32& colour : VertexColours())
        changed += Same(colour, marker) ? 0 : 1;
    EXPECT_EQ(changed, 16) << "four vertices for each of the four letters";
    // The space is not coloured but keeps its place in the count: d is character 4 and takes entry
    // 4 + 10 = 14, not 13.
    const int32_t d = (*m_Text->get_layoutInfo()->characters)[4].firstVertex;
    EXPECT_TRUE(Same(VertexColours()[d], Color32::op_Implicit((*m_Sweep->gradient)[14])));
}

TEST_F(TextColourSweepTest, ATextOfAHundredCharactersGetsNoStep)
{
    // 100 characters leave 100 - 100 = 0 steps, so the sweep ends without colouring anything.
    SetText(std::string(100, 'a').c_str());
    Sweep();
    World().StepSeconds(0.5);
    EXPECT_TRUE(Offsets().empty());
    EXPECT_FALSE(m_Sweep->running);
}

TEST_F(TextColourSweepTest, APaletteIndexOfZeroStopsTheStartWithTheIndexError)
{
    // The fixture's own sweep has already started, so a fresh one is needed. Its palette index
    // stays 0, and the second colour would come from entry -1.
    SweepProbe* sweep = World().AddScript<SweepProbe>(World().NewObject("Sweep0"));
    sweep->gradientCurve = NewLinearCurve();
    LogCapture capture;
    capture.Expect("IndexOutOfRangeException");
    World().Step();
    // The exception ends the start before colourB is assigned, so it keeps its zero value.
    EXPECT_TRUE(Same(sweep->colourB, Color32(0, 0, 0, 0)));
}
