/*
 * Scales generated textures with a forced processor count and checks the pixels, the row slices
 * and the marks of the parts. The count reaches the scaler through a replaced native binding, so a
 * test can compare a scale done in one part with the same scale done in sixteen. The scaler keeps
 * its pixels, marks and error in static members, which tests read after a call and which TearDown
 * drops once the started threads have ended. The last test uses those statics directly: it starts
 * a worker by hand on values that make it fail.
 */
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/Thread.h"
#include "Runtime/Foundation/Platform/PlatformInfo.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/SystemInfo.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "scripts/sky/ThreadedTextureScaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using app_scripts::ThreadData;
using app_scripts::ThreadedTextureScaler;
using OrvexEngine::Color32;
using OrvexEngine::Texture2D;
using zembla::Ref;

namespace
{
// The same name is used to force the count and to put the system's back, so both registrations
// replace the same binding.
constexpr const char* kProcessorCountBinding = "OrvexEngine.SystemInfo::get_processorCount";

// The binding is a plain function and cannot carry a value, so the forced count sits in a static
// that it reads at each call.
int32_t& ForcedProcessors()
{
    static int32_t s_Count = 1;
    return s_Count;
}
int32_t ForcedProcessorCount()
{
    return ForcedProcessors();
}
// Stands in for the system's binding after a test, so tests that run later see the real count
// again.
int32_t SystemProcessorCount()
{
    return GetProcessorCount();
}

// Textures of test patterns, with the processor count the scaler sees forced;
// the system's count and the scaler's arrays are put back afterwards.
class ThreadedTextureScalerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The workers end before the arrays they wrote are dropped.
        zembla::JoinStartedThreads();
        RegisterNativeBinding<OrvexEngine::SystemInfo_get_processorCount>(kProcessorCountBinding,
                                                                          &SystemProcessorCount);
        // The textures are destroyed explicitly and not left to the references, which go away with
        // the fixture.
        for (Ref<Texture2D>& texture : m_Textures)
            OrvexEngine::Object::DestroyImmediate(texture.Get());
        // Static members outlast the test; without this the next one could read the marks or the
        // error of this one.
        ThreadedTextureScaler::sourcePixels = nullptr;
        ThreadedTextureScaler::resultPixels = nullptr;
        ThreadedTextureScaler::partDone = nullptr;
        ThreadedTextureScaler::partError = nullptr;
    }

    // Must come before the scale it is meant for. A later call just changes the count, and the
    // forced binding stays until TearDown.
    static void SetProcessors(int32_t count)
    {
        ForcedProcessors() = count;
        RegisterNativeBinding<OrvexEngine::SystemInfo_get_processorCount>(kProcessorCountBinding,
                                                                          &ForcedProcessorCount);
    }

    // Each pixel tells its place: red x, green y, blue x + y, alpha 255.
    Ref<Texture2D> Pattern(int32_t width, int32_t height)
    {
        Ref<Texture2D> texture = zembla::New<Texture2D>(width, height);
        Ref<ThreadedTextureScaler::Pixels> pixels = ThreadedTextureScaler::Pixels::New(width * height);
        // The casts keep the low eight bits. In the 256 x 256 pattern red and green reach 255 and
        // still fit, while blue wraps: 255 + 255 = 510 is stored as 254.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                (*pixels)[y * width + x] = Color32(static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                                                   static_cast<uint8_t>(x + y), 255);
        texture->SetAllPixels32(pixels.Get(), 0);
        texture->Apply();
        // The list lets TearDown destroy the texture even if the test ends early on a failed
        // assertion.
        m_Textures.push_back(texture);
        return texture;
    }

    // Packs each pixel into one number, red in the lowest byte, so that whole textures compare
    // with ==. Alpha is widened before the shift because 255 << 24 does not fit a signed int.
    static std::vector<uint32_t> Words(const Ref<Texture2D>& texture)
    {
        Ref<ThreadedTextureScaler::Pixels> pixels = texture->GetPixels32(0);
        std::vector<uint32_t> words;
        for (const Color32& c : *pixels)
            words.push_back(c.r | (c.g << 8) | (c.b << 16) | (static_cast<uint32_t>(c.a) << 24));
        return words;
    }

private:
    std::vector<Ref<Texture2D>> m_Textures;
};
} // namespace

TEST_F(ThreadedTextureScalerTest, TheRowsAreCutIntoEqualSlicesWithTheRestInTheLastPart)
{
    // Ten rows in four parts give 10 / 4 = 2 rows each, and the last part runs on to row 10. The
    // end is exclusive, so each slice starts where the one before it stops.
    const int32_t expected[4][2] = {{0, 2}, {2, 4}, {4, 6}, {6, 10}};
    for (int32_t i = 0; i < 4; ++i)
    {
        Ref<ThreadData> part = ThreadedTextureScaler::MakePart(i, 4, 10);
        EXPECT_EQ(part->start, expected[i][0]);
        EXPECT_EQ(part->end, expected[i][1]);
        EXPECT_EQ(part->index, i);
    }
    // Every part marks itself done once.
    SetProcessors(4);
    Ref<Texture2D> texture = Pattern(8, 20);
    ThreadedTextureScaler::Point(texture, 8, 10);
    // The marks stay in place after the call returns, one for each part.
    ASSERT_EQ(ThreadedTextureScaler::partDone->Length(), 4);
    for (int32_t mark : *ThreadedTextureScaler::partDone)
        EXPECT_EQ(mark, 1);
}

TEST_F(ThreadedTextureScalerTest, OneProcessorOrOneRowIsOnePartOnTheCaller)
{
    // The part count is limited by the processors and by the rows of the target: one processor
    // with 8 rows gives one part, and so do 16 processors with one row, although the source has 8.
    for (const auto& [processors, height] : {std::pair{1, 8}, std::pair{16, 1}})
    {
        SetProcessors(processors);
        Ref<Texture2D> texture = Pattern(8, 8);
        ThreadedTextureScaler::Bilinear(texture, 4, height);
        EXPECT_EQ(ThreadedTextureScaler::partDone->Length(), 1);
        EXPECT_EQ(texture->get_height(), height);
        EXPECT_EQ(texture->get_width(), 4);
    }
}

TEST_F(ThreadedTextureScalerTest, PointScalingToTheSameSizeCopiesEveryPixel)
{
    SetProcessors(4);
    // 17 rows do not divide by 4: the parts take 4, 4, 4 and 5 rows, so the copy also covers the
    // longer last slice.
    Ref<Texture2D> texture = Pattern(33, 17);
    const std::vector<uint32_t> before = Words(texture);
    ThreadedTextureScaler::Point(texture, 33, 17);
    // 33 / 33 is exactly 1 in floating point, so an exact comparison holds.
    EXPECT_EQ(ThreadedTextureScaler::ratioX, 1.0f);
    EXPECT_EQ(Words(texture), before);
}

TEST_F(ThreadedTextureScalerTest, BilinearDoublingSamplesTheLastColumnWithinItsRow)
{
    SetProcessors(4);
    Ref<Texture2D> texture = Pattern(256, 256);
    ThreadedTextureScaler::Bilinear(texture, 512, 512);
    // Spelled with the two divisions, because 255 / 512 computed directly could round differently
    // in the last bit. The width less one keeps the right-hand neighbour inside the row.
    EXPECT_EQ(ThreadedTextureScaler::ratioX, 1.0f / (512.0f / 255.0f));
    Ref<ThreadedTextureScaler::Pixels> pixels = texture->GetPixels32(0);
    // Column 511 lies between source columns 254 and 255; row 0 between rows 0 and 1.
    const Color32 last = (*pixels)[511];
    // 511 x 255 / 512 is about 254.5, and the blend of 254 and 255 truncates to 254. A neighbour
    // taken from the start of the next row has red 0 and would pull this down to about 127.
    EXPECT_EQ(last.r, 254);
    EXPECT_EQ(last.g, 0);
    EXPECT_EQ((*pixels)[0].r, 0);
}

TEST_F(ThreadedTextureScalerTest, LerpColor32TruncatesEachChannel)
{
    const Color32 mid =
        ThreadedTextureScaler::LerpColor32(Color32(0, 0, 0, 0), Color32(255, 255, 255, 255), 0.5f);
    // 255 x 0.5 = 127.5 loses its fraction; rounding would give 128.
    EXPECT_EQ(mid.r, 127);
    EXPECT_EQ(mid.a, 127);
    const Color32 down =
        ThreadedTextureScaler::LerpColor32(Color32(200, 10, 0, 0), Color32(100, 20, 0, 0), 0.25f);
    // A falling channel needs a signed difference: 200 + (100 - 200) x 0.25 = 175. Green rises to
    // 10 + 2.5 = 12.5 and is cut to 12.
    EXPECT_EQ(down.r, 175);
    EXPECT_EQ(down.g, 12);
}

TEST_F(ThreadedTextureScalerTest, ResultsAreTheSameForOneAndSixteenProcessors)
{
    for (bool bilinear : {false, true})
    {
        std::vector<uint32_t> results[2];
        // Each run scales a fresh pattern, since scaling replaces the texture's content. With 16
        // processors the 51 rows fall into fifteen slices of 3 and a last one of 6.
        for (int run = 0; run < 2; ++run)
        {
            SetProcessors(run == 0 ? 1 : 16);
            Ref<Texture2D> texture = Pattern(150, 97);
            ThreadedTextureScaler::ThreadedScale(texture, 64, 51, bilinear);
            results[run] = Words(texture);
        }
        EXPECT_EQ(results[0], results[1]) << bilinear;
        EXPECT_EQ(results[0].size(), 64u * 51u);
    }
}

TEST_F(ThreadedTextureScalerTest, EachBilinearPixelIsThreeLerpColor32OfItsFourSourcePixels)
{
    SetProcessors(3);
    Ref<Texture2D> texture = Pattern(150, 97);
    // Taken before the call, because afterwards the texture holds the scaled pixels.
    const Ref<ThreadedTextureScaler::Pixels> source = texture->GetPixels32(0);
    ThreadedTextureScaler::Bilinear(texture, 64, 51);
    const Ref<ThreadedTextureScaler::Pixels> result = texture->GetPixels32(0);
    // The same expressions as the scaler's ratios, from the source size less one: 150 - 1 and 97 -
    // 1.
    const float ratioX = 1.0f / (64.0f / 149.0f);
    const float ratioY = 1.0f / (51.0f / 96.0f);
    // Counting the differences gives one failure with a total instead of up to 3264 separate ones.
    int32_t differing = 0;
    for (int32_t y = 0; y < 51; ++y)
        for (int32_t x = 0; x < 64; ++x)
        {
            const float fy = static_cast<float>(y) * ratioY, fx = static_cast<float>(x) * ratioX;
            // The largest positions are 63 x 149 / 64, about 146.7, and 50 x 96 / 51, about 94.1.
            // The neighbours one further, 147 and 95, are still inside the source, so no clamp is
            // needed.
            const float yFloor = std::floor(fy), xFloor = std::floor(fx);
            // Row and column are whole numbers and the index stays below 15000, so the float
            // arithmetic is exact and the cast loses nothing.
            const auto at = [&](float row, float column)
            { return (*source)[static_cast<int32_t>(row * 150.0f + column)]; };
            // Both rows are blended across first and the results then down. Each blend truncates,
            // so another order could give values that differ by one.
            const Color32 c0 = ThreadedTextureScaler::LerpColor32(at(yFloor, xFloor),
                                                                  at(yFloor, xFloor + 1.0f), fx - xFloor);
            const Color32 c1 = ThreadedTextureScaler::LerpColor32(
                at(yFloor + 1.0f, xFloor), at(yFloor + 1.0f, xFloor + 1.0f), fx - xFloor);
            const Color32 expected = ThreadedTextureScaler::LerpColor32(c0, c1, fy - yFloor);
            const Color32 got = (*result)[y * 64 + x];
            differing +=
                got.r == expected.r && got.g == expected.g && got.b == expected.b && got.a == expected.a ? 0
                                                                                                         : 1;
        }
    EXPECT_EQ(differing, 0);
}

TEST_F(ThreadedTextureScalerTest, APartThatOverflowsOnAWorkerIsMarkedDoneAndItsErrorKept)
{
    SetProcessors(2);
    Ref<Texture2D> texture = Pattern(4, 4);
    // An ordinary scale first, so that the source, the result and the sizes the worker reads are
    // set.
    ThreadedTextureScaler::Point(texture, 4, 4);
    // A row factor no real call has: y x ratioY leaves the int32 range.
    ThreadedTextureScaler::partDone = zembla::Array<int32_t>::New(1);
    ThreadedTextureScaler::ratioY = 3.0e9f;
    // Finds the worker's entry by name and its one argument; the null target of the delegate below
    // marks it as a static method.
    zembla::Method* entry =
        zembla::FindMethod(zembla::ClassOf<ThreadedTextureScaler>(), "PointScaleEntry", 1, 0);
    ASSERT_NE(entry, nullptr);
    Ref<zembla::Thread> thread =
        zembla::New<zembla::Thread>(zembla::NewDelegate<zembla::ParameterizedThreadStart>(nullptr, entry));
    // Row 1 up to but not including row 2, with mark 0. Row 0 would not overflow, as 0 x 3.0e9 is
    // 0, while 1 x 3.0e9 is past 2147483647.
    thread->Start(zembla::New<ThreadData>(1, 2, 0));
    // The wait ends when the mark is set, so a failing part must set it too. The acquire load
    // makes what the worker wrote before the mark visible here, which is why the error is read
    // only after the loop.
    while (zembla::LoadAcquire((*ThreadedTextureScaler::partDone)[0]) == 0)
    {
    }
    ASSERT_FALSE(ThreadedTextureScaler::partError.IsNull());
    EXPECT_EQ(ThreadedTextureScaler::partError->GetManagedClass(),
              zembla::ClassOf<zembla::OverflowException>());
}
