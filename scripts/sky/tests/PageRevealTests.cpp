// A page's reveal on the script world with real faders over renderer objects
// and a colour sweep over a 3D kit title: the extras come in on their
// schedule after the main parts, the staged fader waits for its stage, the
// title sweeps, and leaving takes the extras and the main parts away.
#include "scripts/sky/tests/PageTestScene.h"

#include "Runtime/Camera/Renderer.h"
#include "Testing/LogCapture.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Renderer.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/TextKit/TextKitRebuildQueue.h"
#include "scripts/TextKit/TextKitTextInfo.h"
#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/TextColourSweep.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace sky_test;
using app_scripts::FadeTweenEffect;
using app_scripts::PagePanel;
using OrvexEngine::Color;
using OrvexEngine::Color32;
using text_kit::TextKitRebuildQueue;
using zembla::Ref;
namespace grid = text_kit::testing;

namespace
{
// The fades are read back as the alpha of the material colour, so the shader needs a _Color
// property; its alpha starts at 1.
const char* const kTintedShader = R"(Shader "Tinted" {
    Properties { _Color ("Main Color", Color) = (1, 1, 1, 1) }
    SubShader { Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";

// The faders here are real and run over renderers, so the tests read alphas and enabled flags
// instead of logged calls. Only the hint and the title's pop are still recorded effects.
class PageRevealTest : public PageWorldTest
{
protected:
    void SetUp() override
    {
        PageWorldTest::SetUp();
        // Must exist before the first Part below, which hands it to its renderer.
        m_Material = zembla::New<OrvexEngine::Material>(zembla::String::FromUtf8(kTintedShader).Get());
        m_Scene = BuildPageScene(World(), 1);
        m_Panel = m_Scene.pages[0]->GetComponent<PagePanel>();
        m_Panel->hint = NewEffect(World(), "hint");
        m_Panel->revealFaderA = Part("revealA");
        m_Panel->revealFaderB = Part("revealB");
        m_Panel->extraFaderA = Part("extraA");
        m_Panel->extraFaderB = Part("extraB");
        m_Panel->extraFaderC = Part("extraC");
        m_Panel->stagedFader = Part("staged");
    }

    void TearDown() override
    {
        // Only a test that called AddTitleSweep has a text and a font to clear up.
        if (m_Text != nullptr)
        {
            // Pending rebuilds are worked off while the text and its font still exist; the font
            // goes only after that.
            TextKitRebuildQueue::FlushBeforeRender(nullptr);
            grid::DestroyGridFont(m_Font);
            m_Font = nullptr;
        }
        // The renderers' own material copies, the shared material and its
        // shader are assets: they go with the test.
        std::vector<Ref<OrvexEngine::Material>> copies;
        // The copies have to be collected while the renderers are alive, as they are reached
        // through them. They are destroyed after the world, when no renderer uses them any more.
        for (OrvexEngine::GameObject* item : m_Items)
            copies.push_back(item->GetComponent<OrvexEngine::Renderer>()->get_material());
        // These are plain pointers to objects of the world and would dangle after its teardown.
        m_Items.clear();
        PageWorldTest::TearDown();
        for (Ref<OrvexEngine::Material>& copy : copies)
            OrvexEngine::Object::DestroyImmediate(copy.Get());
        // The shader is reached through the material, so it has to be fetched before the material
        // is destroyed.
        Ref<OrvexEngine::Shader> shader = m_Material->get_shader();
        OrvexEngine::Object::DestroyImmediate(m_Material.Get());
        OrvexEngine::Object::DestroyImmediate(shader.Get());
        m_Material = nullptr;
    }

    // A hidden fader over one renderer object of the shared material.
    FadeTweenEffect* Part(const char* name)
    {
        OrvexEngine::GameObject* root = World().NewObject(name);
        auto* effect = World().AddScript<FadeTweenEffect>(root);
        OrvexEngine::GameObject* item = World().NewObject("Item", root);
        // All parts start from one shared material, but each renderer gets its own copy once its
        // material is asked for, so one part's fade does not change another's alpha.
        item->AddComponent<OrvexEngine::MeshRenderer>()->set_sharedMaterial(m_Material);
        // Listed so that TearDown can find the renderer's own material copy.
        m_Items.push_back(item);
        effect->rendererObjects = zembla::Array<Ref<OrvexEngine::GameObject>>::New(1);
        (*effect->rendererObjects)[0] = item;
        // Has to be set before Init, which puts the part into its starting state; the renderer is
        // then off and the alpha is 0.
        effect->startHidden = true;
        effect->Init();
        return effect;
    }

    static OrvexEngine::GameObject* Item(const Ref<FadeTweenEffect>& part)
    {
        // Part gives each fader exactly one object, so index 0 is the whole part.
        return (*part->rendererObjects)[0].Get();
    }
    static float Alpha(const Ref<FadeTweenEffect>& part)
    {
        // Asks for the renderer's own material, not the shared one, because that is where the fade
        // leaves its value.
        return Item(part)->GetComponent<OrvexEngine::Renderer>()->get_material()->get_color().a;
    }
    static bool Shown(const Ref<FadeTweenEffect>& part)
    {
        OrvexEngine::Renderer* renderer = Item(part)->GetComponent<OrvexEngine::Renderer>();
        // Reads the enabled flag of the native renderer beneath the script object. This is
        // separate from the alpha: a part can be at 0 and still be switched on.
        return static_cast<::Renderer*>(renderer->GetCachedPtr())->GetEnabled();
    }

    // A ten-letter 3D kit title on the grid font with a sweep between two
    // palette colours, set as the panel's title sweep.
    app_scripts::TextColourSweep* AddTitleSweep()
    {
        auto* colours = World().AddScript<app_scripts::ColourHelper>(World().NewObject("Colours"));
        // Three entries, of which the first is red, the second blue and the third left at its
        // default.
        colours->palette = zembla::Array<Color>::New(3);
        (*colours->palette)[0] = Color(1.0f, 0.0f, 0.0f, 1.0f);
        (*colours->palette)[1] = Color(0.0f, 0.0f, 1.0f, 1.0f);
        {
            // The text wakes before it has a font and logs two messages. The inner scope ends the
            // capture right after that, so messages from later steps are not covered by it.
            LogCapture log;
            log.Expect("no font asset");
            log.Expect("left without a font");
            m_Text = World().AddScript<text_kit::TextKit3D>(World().NewObject("Title"));
        }
        m_Font = grid::MakeGridFont(grid::GridFontOptions(grid::GridAlphanumerics()));
        m_Text->m_typeface = m_Font;
        m_Text->m_orthographicScale = true;
        m_Text->m_textSize = 10.0f;
        // Wide enough for the ten letters to stay on one line.
        m_Text->m_areaWidth = 1000.0f;
        m_Text->m_areaHeight = 1000.0f;
        m_Text->set_text(zembla::String::FromUtf8("abcdefghij"));
        // Builds the mesh now, because the test reads a vertex colour before the first frame.
        TextKitRebuildQueue::FlushBeforeRender(nullptr);

        auto* sweep = World().AddScript<app_scripts::TextColourSweep>(World().NewObject("Sweep"));
        sweep->paletteIndex = 1;
        sweep->gradientCurve = NewLinearCurve();
        sweep->sweepText = m_Text;
        // A recorded effect, so the pop of the title can be counted in the call log.
        sweep->popFade = NewEffect(World(), "titlePop");
        m_Panel->titleSweep = sweep;
        return sweep;
    }

    // The vertex colours of character c.
    Color32 CharacterColour(int32_t c)
    {
        text_kit::TextKitTextInfo& info = *m_Text->get_layoutInfo();
        // Only the first vertex of the character is read, from the text's first mesh.
        return (*(*info.meshes)[0].colors)[(*info.characters)[c].firstVertex];
    }

    PageScene m_Scene;
    PagePanel* m_Panel = nullptr;
    Ref<OrvexEngine::Material> m_Material;
    std::vector<OrvexEngine::GameObject*> m_Items;
    // Stays null unless a test adds the title; TearDown relies on this.
    text_kit::TextKit3D* m_Text = nullptr;
    Ref<text_kit::TextKitFontAsset> m_Font;
};

bool Same(Color32 a, Color32 b)
{
    // Exact comparison is possible because the channels are whole bytes.
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
} // namespace

TEST_F(PageRevealTest, AnEntryWithExtrasShowsThemOnTheirScheduleSweepsTheTitleAndTheExitHidesThem)
{
    // Must be set before the first step, since the entry decides there whether to bring in the
    // extras.
    m_Panel->hasExtras = true;
    app_scripts::TextColourSweep* sweep = AddTitleSweep();
    // Taken before the entry, as the sweep starts with it.
    const Color32 before = CharacterColour(0);
    World().Step();
    EXPECT_EQ(m_Scene.carousel->currentPanel.Get(), m_Panel);
    EXPECT_FALSE(Shown(m_Panel->extraFaderA)) << "a seen hint gives the reveal time first";

    struct Moment
    {
        double at;            // seconds after the entry
        float extraA, extraC; // both come in at once
        bool extraBRising;    // between 0 and 1
        float extraB;         // when not rising
    };
    // The moments are set around the events. extraA appears between 0.05 and 0.15 s, extraB is
    // under way at 0.3 s, and extraC appears between 0.3 and 0.45 s. At 1.0 s the long fade of
    // extraB is over too.
    const Moment moments[] = {{0.05, 0.0f, 0.0f, false, 0.0f},
                              {0.15, 1.0f, 0.0f, false, 0.0f},
                              {0.3, 1.0f, 0.0f, true, 0.0f},
                              {0.45, 1.0f, 1.0f, true, 0.0f},
                              {1.0, 1.0f, 1.0f, false, 1.0f}};
    double elapsed = 0.0;
    for (const Moment& m : moments)
    {
        SCOPED_TRACE(testing::Message() << m.at << " s");
        // The table holds times since the entry but the world takes a span, so the difference is
        // stepped: 0.05, then 0.10, 0.15, 0.15 and 0.55 s.
        World().StepSeconds(m.at - elapsed);
        elapsed = m.at;
        EXPECT_FLOAT_EQ(Alpha(m_Panel->extraFaderA), m.extraA);
        EXPECT_FLOAT_EQ(Alpha(m_Panel->extraFaderC), m.extraC);
        EXPECT_EQ(Shown(m_Panel->extraFaderC), m.extraC > 0.0f);
        // In the middle of a fade only the bounds are checked, so the test does not depend on the
        // shape of the curve. The extraB value of such a row is not used.
        if (m.extraBRising)
        {
            EXPECT_GT(Alpha(m_Panel->extraFaderB), 0.0f);
            EXPECT_LT(Alpha(m_Panel->extraFaderB), 1.0f);
        }
        else
        {
            EXPECT_FLOAT_EQ(Alpha(m_Panel->extraFaderB), m.extraB);
        }
    }
    // The main parts came in with the extras; the staged part waits for a
    // staged fade-in.
    EXPECT_FLOAT_EQ(Alpha(m_Panel->revealFaderA), 1.0f);
    EXPECT_FLOAT_EQ(Alpha(m_Panel->revealFaderB), 1.0f);
    EXPECT_FLOAT_EQ(Alpha(m_Panel->stagedFader), 0.0f);
    EXPECT_FALSE(Shown(m_Panel->stagedFader));

    // The title sweeps under its pop and leaves every letter on the gradient.
    EXPECT_EQ(std::count(PageCalls().begin(), PageCalls().end(), "titlePop pop 0.5"), 1);
    // Long enough for the sweep to end; running is then false and the colours no longer change.
    World().StepSeconds(3.0);
    EXPECT_FALSE(sweep->running);
    EXPECT_FALSE(Same(CharacterColour(0), before));
    // The gradient is offset by one against the letters: letter 0 has entry 1 and letter 9 has
    // entry 10.
    for (int32_t c = 0; c < 10; ++c)
        EXPECT_TRUE(Same(CharacterColour(c), Color32::op_Implicit((*sweep->gradient)[c + 1]))) << c;

    m_Panel->Leave();
    EXPECT_FLOAT_EQ(Alpha(m_Panel->extraFaderC), 0.0f) << "the last extra goes at once";
    EXPECT_FALSE(Shown(m_Panel->extraFaderC));
    // The first extra has only begun its fade, so its renderer must still be on; it is switched
    // off at the end.
    EXPECT_TRUE(Shown(m_Panel->extraFaderA));
    // Covers the longer of the two fades, 0.3 s for the main parts against 0.2 s for the extras.
    World().StepSeconds(0.4);
    for (const Ref<FadeTweenEffect>* part :
         {&m_Panel->extraFaderA, &m_Panel->extraFaderB, &m_Panel->revealFaderA, &m_Panel->revealFaderB})
    {
        EXPECT_FLOAT_EQ(Alpha(*part), 0.0f) << (*part)->get_name()->ToUtf8();
        EXPECT_FALSE(Shown(*part)) << (*part)->get_name()->ToUtf8();
    }
}

TEST_F(PageRevealTest, TheStagedFadeInRaisesTheDimmedPartsInThreeStagesAndHoldsTheFadeOutBack)
{
    World().Step();
    // Lets the reveal from the entry finish first, so that it does not run into the dimming.
    World().StepSeconds(0.5);
    // Dimming sets the alpha without a fade, so the values can be checked with no step in between.
    // It also lifts parts that were still hidden, such as the staged one, to 0.4.
    m_Panel->DimParts();
    for (const Ref<FadeTweenEffect>* part :
         {&m_Panel->revealFaderA, &m_Panel->extraFaderB, &m_Panel->extraFaderA, &m_Panel->stagedFader,
          &m_Panel->revealFaderB})
        EXPECT_FLOAT_EQ(Alpha(*part), 0.4f) << (*part)->get_name()->ToUtf8();
    EXPECT_FLOAT_EQ(Alpha(m_Panel->extraFaderC), 0.0f) << "the last extra is not a part";

    // Started before the fade-out, so that ready is already cleared when the fade-out first looks
    // at it.
    m_Panel->StartCoroutine(m_Panel->FadeInStaged());
    m_Panel->StartCoroutine(m_Panel->FadeOutParts());
    // Just past the 0.2 s that the fades of the first stage take, and before the second stage
    // starts.
    World().StepSeconds(0.22);
    EXPECT_FLOAT_EQ(Alpha(m_Panel->extraFaderA), 1.0f);
    EXPECT_FLOAT_EQ(Alpha(m_Panel->revealFaderA), 1.0f);
    EXPECT_FLOAT_EQ(Alpha(m_Panel->stagedFader), 0.4f) << "the second stage waits";
    // Now 0.35 s after the start: the staged part is on its way up, so it must lie strictly
    // between its dimmed value and 1.
    World().StepSeconds(0.13);
    EXPECT_GT(Alpha(m_Panel->stagedFader), 0.4f);
    EXPECT_LT(Alpha(m_Panel->stagedFader), 1.0f);
    EXPECT_FLOAT_EQ(Alpha(m_Panel->revealFaderB), 0.4f) << "the third stage waits";
    EXPECT_FLOAT_EQ(Alpha(m_Panel->extraFaderA), 1.0f) << "the fade-out waits";
    EXPECT_FALSE(m_Panel->ready);
    // The fade-out starts once the last stage is under way.
    World().StepSeconds(0.25);
    // At 0.6 s the fade-in gives the parts free, and the waiting fade-out can begin.
    EXPECT_TRUE(m_Panel->ready);
    // The fade-out takes 0.2 s, so by now all five parts are at 0 and their renderers are off.
    World().StepSeconds(0.4);
    for (const Ref<FadeTweenEffect>* part :
         {&m_Panel->revealFaderA, &m_Panel->extraFaderB, &m_Panel->extraFaderA, &m_Panel->stagedFader,
          &m_Panel->revealFaderB})
    {
        EXPECT_FLOAT_EQ(Alpha(*part), 0.0f) << (*part)->get_name()->ToUtf8();
        EXPECT_FALSE(Shown(*part)) << (*part)->get_name()->ToUtf8();
    }

    // A staged part that is gone is passed over.
    OrvexEngine::Object::DestroyImmediate(m_Panel->stagedFader.Get());
    m_Panel->StartCoroutine(m_Panel->FadeInStaged());
    // The third stage is still reached and ready is set again, so the missing second part does not
    // end the sequence.
    World().StepSeconds(0.7);
    EXPECT_TRUE(m_Panel->ready);
    EXPECT_FLOAT_EQ(Alpha(m_Panel->revealFaderB), 1.0f);
}
