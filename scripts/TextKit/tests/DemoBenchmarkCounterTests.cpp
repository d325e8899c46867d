// The benchmark counters' numbers (3D and canvas), the field spawner's kinds
// and the size ladder's labels.

#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/OrvexEngine/TextMesh.h"
#include "managed/UI/Graphics/Text.h"
#include "scripts/TextKit/Demos/TextKitBenchmarkCounters.h"
#include "scripts/TextKit/Demos/TextKitDemoTexts.h"
#include "scripts/TextKit/TextKitRebuildQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using OrvexEngine::GameObject;
using zembla::String;

constexpr uint16_t kMainCameraTag = 5;

// Gives a screen of fixed size, so that what the demos derive from its height can be checked
// against plain numbers.
class TestScreen : public ScreenManager
{
public:
    int GetWidth() const override { return script_world::ScriptWorld::kScreenWidth; }
    int GetHeight() const override { return script_world::ScriptWorld::kScreenHeight; }
};

// Holds a world with one tagged camera, a fixed screen and a grid font. The demos make their texts
// in their first frame, before a test can give those texts the font, so the tests expect the
// missing-font messages there and hand the font over afterwards.
class BenchmarkCounterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(GetScreenManagerPtr(), nullptr) << "the program keeps no screen between worlds";
        // Set before the world is made and taken away only after the world is gone, so that
        // nothing in the world runs without a screen.
        SetScreenManager(new TestScreen);
        m_World = std::make_unique<script_world::ScriptWorld>();
        GameObject* cameraObject = m_World->NewObject("Main Camera");
        // The tag is set on the native object behind the script one. The spawner's canvas and the
        // size ladder are later checked against this camera.
        static_cast<::GameObject*>(cameraObject->GetCachedPtr())->SetTag(kMainCameraTag);
        m_Camera = cameraObject->AddComponent<OrvexEngine::Camera>();
        std::vector<int32_t> codes = text_kit::testing::GridAlphanumerics();
        codes.push_back(' ');
        m_Font = text_kit::testing::MakeGridFont(text_kit::testing::GridFontOptions(codes));
    }
    void TearDown() override
    {
        // Empties the queue while the texts that may be in it, and their font, still exist.
        text_kit::TextKitRebuildQueue::FlushBeforeRender(nullptr);
        // The canvas texts' generators free their native halves here: a
        // finalizer runs only once the collector finds the text unreachable,
        // which a stale word on the stack may put off past the program's end.
        for (OrvexEngine::Text* text : m_CanvasTexts)
            for (zembla::Ref<OrvexEngine::TextGenerator> generator :
                 {text->cachedGenerator, text->layoutGenerator})
                if (!generator.IsNull())
                    generator->Dispose();
        m_CanvasTexts.clear();
        // Destroyed in the order in which the tests added them, before the world. The font goes
        // last, after every text that used it.
        for (GameObject* made : m_Made)
            OrvexEngine::Object::DestroyImmediate(made);
        m_Camera = nullptr;
        m_World.reset();
        SetScreenManager(nullptr);
        text_kit::testing::DestroyGridFont(m_Font);
        m_Font = nullptr;
    }

    GameObject* NewCanvas()
    {
        GameObject* canvas = m_World->NewObject("Canvas");
        canvas->AddComponent<OrvexEngine::RectTransform>();
        canvas->AddComponent<OrvexEngine::Canvas>();
        return canvas;
    }

    // The frames (as counts) at which a type 0 counter under the parent
    // changed its material, over 3000 frames, starting on the first.
    template <class Counter>
    std::vector<int> Swaps(GameObject* parent, zembla::Ref<OrvexEngine::Material> first,
                           zembla::Ref<OrvexEngine::Material> second)
    {
        // The counter builds its text in the first Step, not here, so the font set on the next
        // line is already in place by then.
        Counter* counter = m_World->AddScript<Counter>(m_World->NewObject("Counter", parent));
        counter->m_typeface = m_Font;
        {
            LogCapture log;
            // The text is made before the font is given to it.
            log.Expect("no font asset");
            log.Expect("left without a font");
            log.Expect("found no material at");
            m_World->Step();
        }
        EXPECT_NE(nullptr, counter->m_kitText);
        if (counter->m_kitText == nullptr)
            return {};
        EXPECT_EQ(48.0f, counter->m_kitText->get_textSize());
        EXPECT_EQ(5, counter->m_kitText->get_alignment());
        // Set only now, since the text that has to show the first material was made by the Step
        // above. Giving it to the text as well makes the starting material known.
        counter->m_fontMaterial = first;
        counter->m_altMaterial = second;
        counter->m_kitText->set_commonMaterial(first);
        // Frame k runs the count k - 1.
        std::vector<int> swaps;
        OrvexEngine::Material* shown = first.Get();
        // The first frame, count 0, was the Step above. Frame 1000 therefore runs count 999, where
        // the first swap is expected, and frame 3000 runs count 2999.
        for (int frame = 2; frame <= 3000; ++frame)
        {
            m_World->Step();
            // Compares which material it is, not what it looks like: the two are made from the
            // same shader text.
            if (counter->m_kitText->get_commonMaterial().Get() != shown)
            {
                swaps.push_back(frame - 1);
                shown = counter->m_kitText->get_commonMaterial().Get();
            }
        }
        // Three swaps lead from the first material to the second, back, and to the second again.
        EXPECT_EQ(second.Get(), shown);
        // Destroyed at once, so that this counter does not run along in the next one's 3000
        // frames.
        OrvexEngine::Object::DestroyImmediate(counter->get_gameObject());
        return swaps;
    }

    std::unique_ptr<script_world::ScriptWorld> m_World;
    zembla::Ref<OrvexEngine::Camera> m_Camera;
    std::vector<GameObject*> m_Made;
    // Engine canvas texts the tests made, alive until the world goes.
    std::vector<OrvexEngine::Text*> m_CanvasTexts;
    zembla::Ref<text_kit::TextKitFontAsset> m_Font;
};

TEST_F(BenchmarkCounterTest, TheKitCountersSwapTheirMaterialAtEveryThousandthFrame)
{
    // The device lives on this test's stack, so the previous one has to be back before the test
    // returns.
    GfxDevice* previousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    RecordingGfxDevice device(kGfxRendererUnsupported);
    SetGfxDevice(&device);
    const char* const shader = R"(Shader "TextKit Demo Plain" {
    SubShader { Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";
    zembla::Ref<OrvexEngine::Material> first =
        zembla::New<OrvexEngine::Material>(String::FromUtf8(shader).Get());
    zembla::Ref<OrvexEngine::Material> second =
        zembla::New<OrvexEngine::Material>(String::FromUtf8(shader).Get());
    // The 3D counter, then the canvas one.
    EXPECT_EQ((std::vector<int>{999, 1999, 2999}),
              Swaps<text_kit::TextKitCounterBenchmark3D>(nullptr, first, second));
    EXPECT_EQ((std::vector<int>{999, 1999, 2999}),
              Swaps<text_kit::TextKitCounterBenchmarkUI>(NewCanvas(), first, second));
    // The world goes before the materials, as its texts may still show them. TearDown's own reset
    // then finds nothing to do.
    m_World.reset();
    for (const zembla::Ref<OrvexEngine::Material>& material : {first, second})
    {
        // The shader is fetched while its material still exists. Each material was made from
        // source and brings its own shader, so both are destroyed.
        zembla::Ref<OrvexEngine::Shader> made = material->get_shader();
        OrvexEngine::Object::DestroyImmediate(material.Get());
        OrvexEngine::Object::DestroyImmediate(made.Get());
    }
    SetGfxDevice(previousDevice);
}

TEST_F(BenchmarkCounterTest, TheEngineCountersShowTheFrameNumberModuloAThousand)
{
    text_kit::TextKitCounterBenchmark3D* counter = nullptr;
    text_kit::TextKitCounterBenchmarkUI* canvasCounter = nullptr;
    {
        LogCapture log;
        // Once for each of the two counters, which both look for their font in the Step below.
        log.Expect("no engine font named", 2);
        counter = m_World->AddScript<text_kit::TextKitCounterBenchmark3D>(m_World->NewObject("Counter"));
        counter->m_benchmarkType = 1;
        canvasCounter = m_World->AddScript<text_kit::TextKitCounterBenchmarkUI>(
            m_World->NewObject("Counter", NewCanvas()));
        canvasCounter->m_benchmarkType = 1;
        m_World->Step();
    }
    // Noted before the checks, so that TearDown frees the generators even when an ASSERT ends the
    // test early.
    if (!canvasCounter->m_engineText.IsNull())
        m_CanvasTexts.push_back(canvasCounter->m_engineText.Get());
    ASSERT_NE(nullptr, counter->m_engineText);
    EXPECT_EQ(48, counter->m_engineText->get_fontSize());
    EXPECT_EQ(OrvexEngine::TextAnchor::MiddleCenter, counter->m_engineText->get_anchor());
    ASSERT_NE(nullptr, canvasCounter->m_engineText);
    EXPECT_EQ(48, canvasCounter->m_engineText->get_fontSize());
    EXPECT_EQ(static_cast<int32_t>(OrvexEngine::TextAnchor::MiddleCenter),
              canvasCounter->m_engineText->get_alignment());
    // The first number is read, not assumed, and the later one is worked out from it. From 998,
    // three frames on is 1, as the count starts again at 0 after 999.
    const int first = std::stoi(counter->m_engineText->get_text()->ToUtf8());
    const int canvasFirst = std::stoi(canvasCounter->m_engineText->get_text()->ToUtf8());
    m_World->Step(3);
    EXPECT_EQ(std::to_string((first + 3) % 1000), counter->m_engineText->get_text()->ToUtf8());
    EXPECT_EQ(std::to_string((canvasFirst + 3) % 1000), canvasCounter->m_engineText->get_text()->ToUtf8());
    // A counter of this type makes the engine's text and leaves the kit's unset.
    EXPECT_EQ(nullptr, counter->m_kitText);
    EXPECT_EQ(nullptr, canvasCounter->m_kitText);
}

TEST_F(BenchmarkCounterTest, TheFieldSpawnerMakesItsKindAndNothingForNoCount)
{
    struct Case
    {
        int32_t type;
        int32_t count;
        bool makes;
    };
    // The first case has a known type and no count, the second a count and a type that makes
    // nothing. The last two make one object each, so the last counter is the only one.
    for (const Case& c : {Case{1, 0, false}, Case{3, 2, false}, Case{1, 1, true}, Case{2, 1, true}})
    {
        SCOPED_TRACE(c.type);
        text_kit::TextKitFieldSpawner* spawner =
            m_World->AddScript<text_kit::TextKitFieldSpawner>(m_World->NewObject("Field"));
        // Both are set before the Step in which the spawner does its work.
        spawner->m_spawnType = c.type;
        spawner->m_count = c.count;
        {
            LogCapture log;
            if (c.makes && c.type == 1)
                log.Expect("no engine font named");
            if (c.makes && c.type == 2)
            {
                // The canvas text and the counter's 3D text come without a font.
                log.Expect("no font asset", 3);
                log.Expect("left without a font", 2);
            }
            if (c.makes && c.type == 1)
                log.Expect("found no font at");
            m_World->Step();
        }
        ASSERT_EQ(c.makes, spawner->m_lastCounter != nullptr);
        if (!c.makes)
            continue;
        GameObject* made = spawner->m_lastCounter->get_gameObject();
        // Noted before the detailed checks, so that a failed one still leaves both objects to
        // TearDown.
        m_Made.push_back(spawner->m_lastCounter->m_counterObject.Get());
        m_Made.push_back(made);
        if (c.type == 1)
        {
            EXPECT_EQ(text_kit::TextKitRisingCounter::kEngineText, spawner->m_lastCounter->m_textSource);
            OrvexEngine::TextMesh* label = made->GetComponent<OrvexEngine::TextMesh>();
            ASSERT_NE(nullptr, label);
            EXPECT_EQ(OrvexEngine::TextAnchor::LowerCenter, label->get_anchor());
            EXPECT_EQ(96, label->get_fontSize());
            EXPECT_EQ(0.25f, made->get_transform()->get_position().y);
            continue;
        }
        // A canvas for the main camera, a tenth in scale, 5 up, with the
        // label's rectangle under it.
        EXPECT_EQ(text_kit::TextKitRisingCounter::kKitText, spawner->m_lastCounter->m_textSource);
        OrvexEngine::Canvas* canvas = made->GetComponent<OrvexEngine::Canvas>();
        ASSERT_NE(nullptr, canvas);
        EXPECT_EQ(m_Camera.Get(), canvas->get_worldCamera().Get());
        EXPECT_EQ(OrvexEngine::Vector3(0.1f, 0.1f, 0.1f), made->get_transform()->get_localScale());
        EXPECT_EQ(5.0f, made->get_transform()->get_position().y);
        // Checked with ASSERT because the next line takes child 0.
        ASSERT_EQ(1, made->get_transform()->get_childCount());
        text_kit::TextKitUI* label = made->get_transform()->GetChild(0)->GetComponent<text_kit::TextKitUI>();
        ASSERT_NE(nullptr, label);
        EXPECT_EQ(9, label->get_alignment());
        EXPECT_EQ(96.0f, label->get_textSize());
        EXPECT_EQ(text_kit::kDemoFieldLabelText, label->get_text()->ToUtf8());
        EXPECT_EQ(canvas, label->m_parentCanvas.Get());
        // Both texts came up without a font. They get one here, before TearDown flushes the queue.
        label->m_typeface = m_Font;
        spawner->m_lastCounter->m_text3D->m_typeface = m_Font;
    }
}

TEST_F(BenchmarkCounterTest, TheSizeLadderShowsSizesUntilTheFirstPastTheScreenHeight)
{
    // 480 pixels high: 12 + 16 + ... + 60 = 468 still fits under 480 for the
    // 64 label; after it the offset of 532 is past the height.
    constexpr int kLabels = 14;
    text_kit::TextKitSizeLadder* ladder =
        m_World->AddScript<text_kit::TextKitSizeLadder>(m_World->NewObject("Ladder"));
    // Well above 64, so it is the screen's height and not this limit that ends the ladder.
    ladder->m_maxSize = 100;
    {
        LogCapture log;
        log.Expect("no font asset", kLabels);
        log.Expect("left without a font", kLabels);
        m_World->Step();
    }
    // Half the screen's 480 pixels, so that one world unit covers one pixel of height.
    EXPECT_EQ(240.0f, m_Camera->get_orthographicSize());
    std::vector<int> shown;
    // Looks for all 23 sizes up to the limit, not only the 14 expected, so that a label made past
    // the stop is found and spoils the count.
    for (int size = 12; size <= 100; size += 4)
    {
        GameObject* label =
            GameObject::Find(String::FromUtf8(text_kit::kDemoLadderNamePrefix + std::to_string(size)).Get());
        // Goes on to the next size, so a gap does not hide the labels after it.
        if (label == nullptr)
            continue;
        shown.push_back(size);
        m_Made.push_back(label);
        text_kit::TextKit3D* text = label->GetComponent<text_kit::TextKit3D>();
        ASSERT_NE(nullptr, text);
        EXPECT_EQ(static_cast<float>(size), text->get_textSize());
        EXPECT_EQ(std::to_string(size) + text_kit::kDemoLadderSizeSuffix, text->get_text()->ToUtf8());
        text->m_typeface = m_Font;
    }
    // Fourteen labels from 12 to 64 in steps of 4 leave no room for a gap: (64 - 12) / 4 + 1 is
    // 14.
    ASSERT_EQ(static_cast<size_t>(kLabels), shown.size());
    EXPECT_EQ(12, shown.front());
    EXPECT_EQ(64, shown.back());
}
} // namespace
