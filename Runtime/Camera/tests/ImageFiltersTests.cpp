// Image filter stages on a recording device: the lists of a camera's record,
// the chain of calls over the alternating temporaries, the turn to low
// dynamic range, the source of the final stage and the device without
// render-texture support; the blits' messages and quads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/tests/RenderTextureTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// One entry for each call of a recording filter. The format is read during the call, because the
// final stage gives the temporaries back and they can't be asked for it later.
struct FilterCall
{
    Object* component;
    RenderTexture* source;
    RenderTexture* destination;
    // -1 stands for a null destination, which has no texture to ask.
    int destinationFormat;
};

// The filter callback is a plain function pointer without user data, so its records must be
// reachable without an object. The list outlives a test, which is why the fixture clears it both
// before and after.
std::vector<FilterCall>& Calls()
{
    static std::vector<FilterCall> s_Calls;
    return s_Calls;
}

void RecordFilter(Object* component, RenderTexture* source, RenderTexture* destination)
{
    Calls().push_back(
        {component, source, destination, destination != nullptr ? destination->GetColorFormat() : -1});
}

// Does nothing: only its address matters, as a second function that can be registered on the same
// object as RecordFilter.
void OtherFilter(Object*, RenderTexture*, RenderTexture*) {}

// Gives each test a 320 by 240 screen, a current camera, four filter objects and an empty record.
// Temporaries come from the render buffer manager, which is therefore set up here and cleaned up
// last among the things that use it.
class ImageFilterTest : public RenderTextureTest
{
protected:
    void SetUp() override
    {
        RenderTextureTest::SetUp();
        GetGraphicsCaps().renderTextureFormatSupport[2] = true;
        InitializeRenderBufferManager();
        SetScreenManager(new FixedScreen(320, 240));
        m_Object = &CreateGameObject("Camera", "Transform", "Camera", nullptr);
        // Index 1 is the camera because "Camera" follows "Transform" in the list above. The cast
        // isn't checked, so a change to that list must change the index too.
        GetCameraRenderRegistry().SetCurrentCamera(static_cast<Camera*>(&m_Object->GetComponentAtIndex(1)));
        for (GameObject*& filter : m_Filters)
            filter = &CreateGameObject("Filter", "Transform", nullptr);
        Calls().clear();
    }
    void TearDown() override
    {
        // The record goes before the manager is cleaned up, since some tests end after Prepare
        // with temporaries still held.
        m_Record.reset();
        Calls().clear();
        CleanupRenderBufferManager();
        // The registry drops its pointer before the camera's object is destroyed, so it isn't left
        // pointing at a dead camera.
        GetCameraRenderRegistry().SetCurrentCamera(nullptr);
        DestroyObjectImmediate(m_Object, 0);
        for (GameObject* filter : m_Filters)
            DestroyObjectImmediate(filter, 0);
        SetScreenManager(nullptr);
        RenderTextureTest::TearDown();
    }
    // Distinct filter objects.
    Object* Filter(int index) { return m_Filters[static_cast<size_t>(index)]; }
    // The index picks both the filter object and the component index, so the component of a
    // recorded call or list entry tells its place in the order. It must be 0 to 3, the size of
    // m_Filters.
    ImageFilter Entry(int index, bool toLDR = false, bool afterOpaque = false)
    {
        ImageFilter filter;
        filter.component = Filter(index);
        filter.function = &RecordFilter;
        filter.transformsToLDR = toLDR;
        filter.afterOpaque = afterOpaque;
        filter.componentIndex = index;
        return filter;
    }
    // Zero after a final stage shows that each temporary taken by Prepare or by the stage itself
    // went back to the manager.
    size_t InUse() const { return GetRenderBufferManager().GetInUseCount(); }

    // Held by pointer so that TearDown can destroy it at a chosen moment, ahead of the fixture's
    // other members.
    std::unique_ptr<ImageFilterRecord> m_Record = std::make_unique<ImageFilterRecord>();
    GameObject* m_Object = nullptr;
    GameObject* m_Filters[4] = {};
};
} // namespace

// Adding 2, 0, 1 and then another 1 gives 0, 1, other 1, 2: an equal index goes behind the entries
// already there. The after-opaque entry lands in its own list and doesn't count among the four.
TEST_F(ImageFilterTest, EntriesGoAfterTheLastOfNoGreaterComponentIndexAndLeaveByObjectAndFunction)
{
    ImageFilterRecord& record = *m_Record;
    record.AddImageFilter(Entry(2));
    record.AddImageFilter(Entry(0));
    record.AddImageFilter(Entry(1));
    ImageFilter other = Entry(1);
    other.function = &OtherFilter;
    record.AddImageFilter(other);
    record.AddImageFilter(Entry(1, false, true));
    ASSERT_EQ(4u, record.GetFinalFilters().size());
    EXPECT_EQ(Filter(0), record.GetFinalFilters()[0].component);
    EXPECT_EQ(Filter(1), record.GetFinalFilters()[1].component);
    EXPECT_EQ(&OtherFilter, record.GetFinalFilters()[2].function);
    EXPECT_EQ(Filter(2), record.GetFinalFilters()[3].component);
    ASSERT_EQ(1u, record.GetAfterOpaqueFilters().size());

    // Removal needs both object and function to match, and it covers both lists. The entry with
    // OtherFilter on the same object stays and moves up from place 2 to place 1.
    record.RemoveImageFilter(Filter(1), &RecordFilter);
    ASSERT_EQ(3u, record.GetFinalFilters().size());
    EXPECT_EQ(&OtherFilter, record.GetFinalFilters()[1].function);
    EXPECT_TRUE(record.GetAfterOpaqueFilters().empty());
}

// With one filter there is nothing to alternate: it reads the first temporary and writes the
// target, and the second temporary isn't touched by a call.
TEST_F(ImageFilterTest, SingleFilterWritesStraightIntoTheDestination)
{
    RenderTexture& target = Make(320, 240);
    m_Record->AddImageFilter(Entry(1));
    // The arguments are whether to prepare even without filters, whether the temporaries are HDR,
    // and the anti-aliasing count.
    m_Record->Prepare(false, false, 1);
    RenderTexture* first = m_Record->GetFirstTemporary();
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ("ImageEffects Temp", first->GetName());
    EXPECT_EQ(320, first->GetWidth());
    // The first temporary has a depth buffer and the second, which only takes filter output, has
    // none.
    EXPECT_EQ(2, first->GetDepthFormat());
    ASSERT_NE(nullptr, m_Record->GetSecondTemporary());
    EXPECT_EQ(0, m_Record->GetSecondTemporary()->GetDepthFormat());

    m_Record->RunStage(&target, false, kImageFilterStageFinal, false, false);
    ASSERT_EQ(1u, Calls().size());
    EXPECT_EQ(first, Calls()[0].source);
    EXPECT_EQ(&target, Calls()[0].destination);
    // The current texture follows the last write, so code after the stage finds the image in the
    // target.
    EXPECT_EQ(&target, m_Record->GetCurrentTexture());
    // The final stage gives both temporaries back.
    EXPECT_EQ(nullptr, m_Record->GetFirstTemporary());
    EXPECT_EQ(0u, InUse());
}

// The source of each call is the destination of the one before it, and the last call writes the
// target instead of a temporary. For three filters that is first to second, second to first, first
// to target.
TEST_F(ImageFilterTest, ChainAlternatesBetweenTheTwoTemporaries)
{
    RenderTexture& target = Make(320, 240);
    for (int i = 0; i < 3; ++i)
        m_Record->AddImageFilter(Entry(i));
    m_Record->Prepare(false, false, 1);
    // Both pointers are taken before the stage runs, as the record forgets its temporaries at the
    // end of the final stage. Afterwards they are compared by address only.
    RenderTexture* first = m_Record->GetFirstTemporary();
    RenderTexture* second = m_Record->GetSecondTemporary();
    m_Record->RunStage(&target, true, kImageFilterStageFinal, false, false);
    ASSERT_EQ(3u, Calls().size());
    const RenderTexture* expected[3][2] = {{first, second}, {second, first}, {first, &target}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Filter(static_cast<int>(i)), Calls()[i].component) << i;
        EXPECT_EQ(expected[i][0], Calls()[i].source) << i;
        EXPECT_EQ(expected[i][1], Calls()[i].destination) << i;
    }
    EXPECT_EQ(0u, InUse());
}

// Filter 1 of four turns the image to low dynamic range. Call 0 still writes an HDR temporary,
// calls 1 and 2 write LDR ones, and call 3 writes the target, whose format is not the chain's
// choice and isn't checked.
TEST_F(ImageFilterTest, LowDynamicRangeFilterInAnHDRChainMakesEveryLaterTemporaryLDR)
{
    RenderTexture& target = Make(320, 240);
    m_Record->AddImageFilter(Entry(0));
    m_Record->AddImageFilter(Entry(1, true));
    m_Record->AddImageFilter(Entry(2));
    m_Record->AddImageFilter(Entry(3));
    m_Record->Prepare(false, true, 1);
    const int hdr = device.GetDefaultHDRRTFormat();
    const int ldr = device.GetDefaultRTFormat();
    // If the device gave the same format for both, the format checks below would pass without
    // proving anything.
    ASSERT_NE(hdr, ldr);
    EXPECT_EQ(hdr, m_Record->GetFirstTemporary()->GetColorFormat());
    EXPECT_EQ(hdr, m_Record->GetSecondTemporary()->GetColorFormat());

    m_Record->RunStage(&target, true, kImageFilterStageFinal, false, true);
    ASSERT_EQ(4u, Calls().size());
    EXPECT_EQ(hdr, Calls()[0].destinationFormat);
    EXPECT_EQ(ldr, Calls()[1].destinationFormat);
    EXPECT_EQ(ldr, Calls()[2].destinationFormat);
    // Swapping HDR temporaries for LDR ones must not break the chain: each filter still reads
    // exactly what the previous one wrote.
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(Calls()[i - 1].destination, Calls()[i].source) << i;
    // The HDR temporaries that were replaced midway must have gone back too, not just the last
    // pair.
    EXPECT_EQ(0u, InUse());
}

// The two stages share one pair of temporaries. The after-opaque filter moves the image from the
// first to the second, so the final stage has to start from the second, not from the first as it
// would on its own.
TEST_F(ImageFilterTest, AfterOpaqueStageWritesTheSecondTemporaryWhenRenderingThroughAnIntermediate)
{
    m_Record->AddImageFilter(Entry(1, false, true));
    m_Record->AddImageFilter(Entry(2));
    m_Record->Prepare(false, false, 1);
    RenderTexture* first = m_Record->GetFirstTemporary();
    RenderTexture* second = m_Record->GetSecondTemporary();
    m_Record->RunStage(nullptr, true, kImageFilterStageAfterOpaque, false, false);
    ASSERT_EQ(1u, Calls().size());
    EXPECT_EQ(first, Calls()[0].source);
    EXPECT_EQ(second, Calls()[0].destination);
    EXPECT_EQ(second, m_Record->GetCurrentTexture());
    // The temporaries live on to the final stage.
    EXPECT_EQ(2u, InUse());
    EXPECT_EQ(second, m_Record->GetStageSource(true, false));
    m_Record->RunStage(nullptr, true, kImageFilterStageFinal, false, false);
    ASSERT_EQ(2u, Calls().size());
    EXPECT_EQ(second, Calls()[1].source);
    // A null destination is handed to the last filter as it is, not replaced by a temporary.
    EXPECT_EQ(nullptr, Calls()[1].destination);
    EXPECT_EQ(0u, InUse());
}

// The rows fit one rule: the source is the second temporary when there is an after-opaque filter
// and either an intermediate is used, or a final filter exists and no copy is asked for. For
// example, after-opaque and final filters without an intermediate give the second, but the same
// with a copy gives the first.
TEST_F(ImageFilterTest, StageSourceIsTheSecondTemporaryOnlyAfterAnAfterOpaqueStageThatFeedsTheFinalOne)
{
    struct Case
    {
        bool afterOpaque, final, intermediate, copy, second;
    };
    const Case cases[] = {
        {false, true, true, false, false}, {true, true, true, false, true},
        {true, true, true, true, true},    {true, false, false, false, false},
        {true, true, false, true, false},  {true, true, false, false, true},
        {true, false, true, false, true},
    };
    for (const Case& c : cases)
    {
        // A fresh record for each row, since entries added for one row would otherwise stay in the
        // lists for the next.
        ImageFilterRecord record;
        if (c.afterOpaque)
            record.AddImageFilter(Entry(1, false, true));
        if (c.final)
            record.AddImageFilter(Entry(2));
        record.Prepare(false, false, 1);
        // Each row has at least one filter, so Prepare makes the temporaries and this isn't a
        // comparison of null with null.
        RenderTexture* expected = c.second ? record.GetSecondTemporary() : record.GetFirstTemporary();
        EXPECT_EQ(expected, record.GetStageSource(c.intermediate, c.copy))
            << c.afterOpaque << c.final << c.intermediate << c.copy;
    }
}

TEST_F(ImageFilterTest, WithoutRenderTexturesTheFiltersDoNotRunAndTheMessageComesOnce)
{
    // Once per run of the program: a repeat of this test in the same process
    // gets no message at all.
    static bool s_Logged = false;
    // The log-once state belongs to the process, not to the record or fixture, so this flag has to
    // be static as well to keep in step with it.
    const int expected = s_Logged ? 0 : 1;
    s_Logged = true;
    GetGraphicsCaps().renderTextures = false;
    m_Record->AddImageFilter(Entry(1));
    {
        LogCapture capture;
        capture.Expect("can't use image filters (npot-RT are not supported or RT are disabled completely)",
                       expected);
        // Two calls against one expected message show that the second one stays silent.
        m_Record->Prepare(false, false, 1);
        m_Record->Prepare(false, false, 1);
    }
    EXPECT_EQ(nullptr, m_Record->GetFirstTemporary());
    // Without temporaries there is no source to filter, so the stage must return without calling
    // the filter.
    m_Record->RunStage(nullptr, false, kImageFilterStageFinal, false, false);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ImageFilterTest, EmptyListsPrepareNothingUnlessForced)
{
    m_Record->Prepare(false, false, 1);
    EXPECT_EQ(nullptr, m_Record->GetFirstTemporary());
    // The first argument forces the temporaries although both lists are empty, and the 2 reaches
    // the first one as its anti-aliasing count. They are still held when the test ends and go with
    // the record in TearDown.
    m_Record->Prepare(true, false, 2);
    ASSERT_NE(nullptr, m_Record->GetFirstTemporary());
    EXPECT_EQ(2, m_Record->GetFirstTemporary()->GetAntiAliasing());
}

TEST_F(ImageFilterTest, FinalStageThroughAnIntermediateWithoutFiltersCopiesTheSource)
{
    // Forced, because there are no filters. The image then sits in a temporary, and with no filter
    // to carry it to the target the final stage has to blit it there.
    m_Record->Prepare(true, false, 1);
    RenderTexture& target = Make(320, 240);
    LogCapture capture;
    // No copy shader in this test: the copy is attempted and refused.
    capture.Expect("Unable to use Blit. Shader is not yet initialized!");
    m_Record->RunStage(&target, true, kImageFilterStageFinal, false, false);
    // The target becomes the current texture even though the copy itself was refused.
    EXPECT_EQ(&target, m_Record->GetCurrentTexture());
}

TEST_F(ImageFilterTest, FilterWritingTheFinalDestinationKeepsTheSourceDepth)
{
    RenderTexture& target = Make(320, 240);
    // The target gets a depth buffer of its own, so that the checks can tell it from the depth of
    // the source.
    target.SetDepthFormat(2);
    // A lambda without captures converts to the function pointer that a filter needs, and it can
    // still reach a static. The reset below matters when the test is repeated in one process.
    static RenderSurfaceBase* s_SeenDepth = nullptr;
    s_SeenDepth = nullptr;
    m_Record->AddImageFilter({Filter(1),
                              [](Object*, RenderTexture*, RenderTexture* destination)
                              {
                                  RenderSurfaceBase* color = nullptr;
                                  // Asked from inside the filter call, the destination's surfaces
                                  // pair its own colour with the depth of the first temporary.
                                  GetRenderTextureSurfaces(destination, color, s_SeenDepth);
                              },
                              false, false, 1});
    m_Record->Prepare(false, false, 1);
    RenderTexture* first = m_Record->GetFirstTemporary();
    m_Record->RunStage(&target, false, kImageFilterStageFinal, false, false);
    // Guards the next check, which would also hold if both depths were null.
    ASSERT_NE(nullptr, first->GetDepthSurface());
    EXPECT_EQ(first->GetDepthSurface(), s_SeenDepth);
    // Outside a filter call the texture's own depth is used.
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    ASSERT_TRUE(GetRenderTextureSurfaces(&target, color, depth));
    EXPECT_EQ(target.GetDepthSurface(), depth);
}

// ---------------------------------------------------------------------------
// Blits on the recording device

namespace
{
// Two identical passes, each drawn as one quad, so the number of ImmediateBegin calls is the
// number of passes drawn.
const char* const kTwoPassShader =
    "Shader \"Test/TwoPasses\" { SubShader {"
    " Pass { Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } }"
    " Pass { Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } } } }";

// Adds to the filter fixture the cleanup of shaders and counts over the device's recorded calls.
// Tests call ClearCalls before a blit so that setup work isn't counted.
class BlitTest : public ImageFilterTest
{
protected:
    void TearDown() override
    {
        // Pending shader changes are handled while the shader globals still exist, and both steps
        // come before the base fixture takes its own setup down.
        ProcessPendingShaderChanges();
        CleanupShaderGlobals();
        ImageFilterTest::TearDown();
    }
    int Count(const char* name) const { return device.CountCalls(name); }
    // Collects the vertical coordinate of each recorded corner in drawing order. The device
    // records coordinates as whole thousandths, so 1.0 appears as 1000.
    std::vector<int64_t> TexCoordV() const
    {
        std::vector<int64_t> values;
        for (const RecordingGfxDevice::Call& call : device.Calls())
        {
            if (call.name == "ImmediateTexCoordAll")
                values.push_back(call.b);
        }
        return values;
    }
};
} // namespace

TEST_F(BlitTest, MissingCopyShaderLogsOnEveryAttempt)
{
    RenderTexture& source = Make(16, 16);
    LogCapture capture;
    Blit(&source, nullptr);
    Blit(&source, nullptr);
    EXPECT_EQ(nullptr, GetBlitCopyMaterial());
    // Three messages: one from each Blit and one from GetBlitCopyMaterial, which looks for the
    // shader as well. Unlike the filter message, this one repeats.
    capture.Expect("Unable to use Blit. Shader is not yet initialized!", 3);
    EXPECT_EQ(0, Count("ImmediateBegin"));
}

TEST_F(BlitTest, MaterialPassesAllInOrderOneOrNoneWithTheMessage)
{
    Material* material = Material::CreateMaterialFromShaderText(kTwoPassShader, 0);
    ASSERT_NE(nullptr, material);
    ASSERT_EQ(2, material->GetPassCount());
    RenderTexture& source = Make(16, 16);
    RenderTexture& target = Make(16, 16);
    const Vector2f one(1.0f, 1.0f), zero(0.0f, 0.0f);

    device.ClearCalls();
    // Pass -1 draws all passes, here two quads.
    BlitMaterial(&source, &target, material, -1, true, -1, one, zero);
    EXPECT_EQ(2, Count("ImmediateBegin"));
    // The blit leaves its destination active; it doesn't restore the target that was active
    // before.
    EXPECT_EQ(&target, RenderTexture::GetActive());

    device.ClearCalls();
    BlitMaterial(&source, &target, material, 1, true, -1, one, zero);
    EXPECT_EQ(1, Count("ImmediateBegin"));

    device.ClearCalls();
    {
        LogCapture capture;
        // Valid passes are 0 and 1. Pass 3 is refused with the message and draws nothing, rather
        // than being clamped to the last pass.
        capture.Expect("Invalid pass number (3) for Graphics.Blit. Material=Test/TwoPasses, npasses=2");
        BlitMaterial(&source, &target, material, 3, true, -1, one, zero);
    }
    EXPECT_EQ(0, Count("ImmediateBegin"));

    // The shader made from the text is a separate object. Its pointer is fetched first, because
    // the material can't be asked once it is destroyed.
    Shader* shader = material->GetShader();
    DestroyObjectImmediate(material, 0);
    DestroyObjectImmediate(shader, 0);
}

TEST_F(BlitTest, FlippedSourceIsSampledWithItsVerticalCoordinatesReversed)
{
    Material* material = Material::CreateMaterialFromShaderText(kTwoPassShader, 0);
    RenderTexture& source = Make(16, 16);
    RenderTexture& target = Make(16, 16);
    const Vector2f one(1.0f, 1.0f), zero(0.0f, 0.0f);
    Texture::SetUVVerticalFlip(&source, true);
    device.ClearCalls();
    // One pass only, so exactly four corners are recorded; -1 would give eight.
    BlitMaterial(&source, &target, material, 0, true, -1, one, zero);
    EXPECT_EQ((std::vector<int64_t>{0, 1000, 1000, 0}), TexCoordV());

    Texture::SetUVVerticalFlip(&source, false);
    // The negative vertical texel size is what marks the source as upside down. With it the
    // corners read 1, 0, 0, 1 instead of 0, 1, 1, 0.
    ASSERT_LT(source.GetTexelSizeY(), 0.0f);
    device.ClearCalls();
    BlitMaterial(&source, &target, material, 0, true, -1, one, zero);
    EXPECT_EQ((std::vector<int64_t>{1000, 0, 0, 1000}), TexCoordV());

    Shader* shader = material->GetShader();
    DestroyObjectImmediate(material, 0);
    DestroyObjectImmediate(shader, 0);
}

// The source is 16 by 8, so a pixel is 0.0625 wide and 0.125 high. Tap 0 adds 0.0625 to u,
// recorded as 62; tap 1 adds 2 x 0.125 = 0.25 to v, recorded as 250.
TEST_F(BlitTest, MultiTapGivesEachTapItsOffsetInSourcePixels)
{
    Material* material = Material::CreateMaterialFromShaderText(kTwoPassShader, 0);
    RenderTexture& source = Make(16, 8);
    RenderTexture& target = Make(16, 8);
    // Sets the source upright, so that the corners start at v = 0 and the offsets can be read off
    // directly.
    Texture::SetUVVerticalFlip(&source, true);
    const Vector2f taps[2] = {Vector2f(1.0f, 0.0f), Vector2f(0.0f, 2.0f)};
    device.ClearCalls();
    BlitMultiTap(&source, &target, material, 2, taps, -1);
    EXPECT_EQ(2, Count("ImmediateBegin"));
    std::vector<std::vector<int64_t>> coords;
    for (const RecordingGfxDevice::Call& call : device.Calls())
    {
        if (call.name == "ImmediateTexCoord")
            coords.push_back({call.a, call.b, call.c});
    }
    // Two passes of four corners with two taps each. Within a pass, entry = corner x 2 + tap, so
    // entry 4 is tap 0 of the third corner.
    ASSERT_EQ(16u, coords.size());
    // First corner (0, 0): tap 0 one pixel right, tap 1 two rows up.
    EXPECT_EQ((std::vector<int64_t>{0, 62, 0}), coords[0]);
    EXPECT_EQ((std::vector<int64_t>{1, 0, 250}), coords[1]);
    // Third corner (1, 1).
    EXPECT_EQ((std::vector<int64_t>{0, 1062, 1000}), coords[4]);
    const int32_t blurID = FastPropertyName::LookupOrRegister("_BlurOffsets");
    // The material gets the offset in pixels as it was passed, 1 and not 0.0625.
    EXPECT_FLOAT_EQ(1.0f, material->GetColor(blurID).r);
    EXPECT_FLOAT_EQ(0.0f, material->GetColor(blurID).a);

    Shader* shader = material->GetShader();
    DestroyObjectImmediate(material, 0);
    DestroyObjectImmediate(shader, 0);
}

// A null source means grabbing from the active target, which needs no quad and so no copy shader.
// The grabbed area is 256 by 128 like the destination, not 320 by 240 like the screen.
TEST_F(BlitTest, WithoutSourceTheActiveTargetIsCopiedOverTheCameraRectangle)
{
    RenderTexture& target = Make(256, 128);
    device.ClearCalls();
    Blit(nullptr, &target);
    ASSERT_EQ(1, Count("GrabIntoRenderTexture"));
    for (const RecordingGfxDevice::Call& call : device.Calls())
    {
        if (call.name == "GrabIntoRenderTexture")
        {
            EXPECT_EQ(0, call.a);
            EXPECT_EQ(0, call.b);
            EXPECT_EQ(256, call.c);
            EXPECT_EQ(128, call.d);
        }
    }
    EXPECT_EQ(0, Count("ImmediateBegin"));
}
