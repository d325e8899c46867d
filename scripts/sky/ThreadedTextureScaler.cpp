/*
 * Point and Bilinear both go through ThreadedScale, which copies the texture's pixels out, fills
 * the static fields, shares out row ranges and puts the finished array back into the texture. Only
 * the calling thread touches the texture; the parts see just the two pixel arrays, the widths and
 * the ratios. Those fields must be set before the first thread starts and stay unchanged until the
 * wait is over. A routine that completes sets its own mark, while RunPart sets the mark of one
 * that threw a managed error.
 */
#include "scripts/sky/ThreadedTextureScaler.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/Thread.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/SystemInfo.h"

#include <cmath>
#include <mutex>

namespace app_scripts
{
using OrvexEngine::Color32;
using OrvexEngine::Texture2D;
using zembla::Ref;

Ref<ThreadedTextureScaler::Pixels> ThreadedTextureScaler::sourcePixels;
Ref<ThreadedTextureScaler::Pixels> ThreadedTextureScaler::resultPixels;
int32_t ThreadedTextureScaler::sourceWidth;
float ThreadedTextureScaler::ratioX;
float ThreadedTextureScaler::ratioY;
int32_t ThreadedTextureScaler::resultWidth;
Ref<zembla::Array<int32_t>> ThreadedTextureScaler::partDone;
Ref<zembla::Exception> ThreadedTextureScaler::partError;

namespace
{
// Parts that fail at the same time store their errors one at a time.
std::mutex s_ErrorLock;

// Rounds toward zero. C++ defines no result for a value outside the int32 range, so a caller has
// to keep within it or check first, as PointScale does for its row.
int32_t Truncate(float value)
{
    return static_cast<int32_t>(value);
}

template <void (*Routine)(Ref<ThreadData>)> void RunPart(const Ref<zembla::Object>& argument)
{
    // The cast is unchecked: the argument must be the ThreadData that MakePart made.
    ThreadData* part = static_cast<ThreadData*>(argument.Get());
    try
    {
        Routine(part);
    }
    catch (const zembla::ManagedThrow& thrown)
    {
        {
            // Parts share `partError`, so the null test and the store have to happen under one
            // lock; otherwise two failing parts could both find it empty and the later one would
            // replace the first error.
            std::lock_guard<std::mutex> lock(s_ErrorLock);
            if (ThreadedTextureScaler::partError.IsNull())
                ThreadedTextureScaler::partError = thrown.GetException();
        }
        // The routines set their mark as their last statement, so a throw means it is still unset.
        // Without this mark the caller would wait forever. It comes after the error is stored, so
        // a caller that sees the mark sees the error as well.
        zembla::AddRelease((*ThreadedTextureScaler::partDone)[part->index], 1);
    }
}
} // namespace

void ThreadData::Ctor(int32_t startRow, int32_t endRow, int32_t partIndex)
{
    start = startRow;
    end = endRow;
    index = partIndex;
}

void ThreadedTextureScaler::Point(Ref<Texture2D> texture, int32_t newWidth, int32_t newHeight)
{
    ThreadedScale(texture, newWidth, newHeight, false);
}

void ThreadedTextureScaler::Bilinear(Ref<Texture2D> texture, int32_t newWidth, int32_t newHeight)
{
    ThreadedScale(texture, newWidth, newHeight, true);
}

void ThreadedTextureScaler::ThreadedScale(Ref<Texture2D> texture, int32_t newWidth, int32_t newHeight,
                                          bool useBilinear)
{
    // Pixels and size are read before the texture is resized further down, since they have to
    // describe the old image.
    sourcePixels = texture->GetPixels32(0);
    // Every part writes each pixel of its rows, so the result is not cleared
    // first (a megabyte for a 512 x 512 result, on the caller before any part
    // starts).
    resultPixels = Pixels::NewUninitialized(newWidth * newHeight);
    const int32_t width = texture->get_width();
    const int32_t height = texture->get_height();
    if (useBilinear)
    {
        // This equals (width - 1) / newWidth, which leaves room for the right-hand neighbour. From
        // 4 to 8 columns the ratio is 0.375: the last column, 7, samples at 2.625 and blends
        // source columns 2 and 3, the last one there is.
        ratioX = 1.0f / (static_cast<float>(newWidth) / static_cast<float>(width - 1));
        ratioY = 1.0f / (static_cast<float>(newHeight) / static_cast<float>(height - 1));
    }
    else
    {
        // Point sampling needs no neighbour, so the full width is spread over the result: from 4
        // to 2 columns the ratio is 2, and source columns 0 and 2 are taken.
        ratioX = static_cast<float>(width) / static_cast<float>(newWidth);
        ratioY = static_cast<float>(height) / static_cast<float>(newHeight);
    }
    sourceWidth = width;
    resultWidth = newWidth;
    partError = nullptr;

    // With 8 processors and 3 rows there are 3 parts, so MakePart's slice is at least one row.
    const int32_t parts = OrvexEngine::Mathf::Min(OrvexEngine::SystemInfo::get_processorCount(), newHeight);
    // The marks must be zero before any part starts, as one left from an earlier call would end
    // the wait too soon. Plain writes are enough here because no part is running yet. The array is
    // replaced only when the number of parts changes.
    if (!partDone.IsNull() && partDone->Length() == parts)
    {
        for (int32_t& mark : *partDone)
            mark = 0;
    }
    else
    {
        partDone = zembla::Array<int32_t>::New(parts);
    }

    // The caller's own part uses the same entry as the threads do, but through a plain function
    // pointer instead of a delegate.
    void (*entry)(Ref<zembla::Object>) = useBilinear ? &BilinearScaleEntry : &PointScaleEntry;
    if (parts > 1)
    {
        // Looked up once, on the first call that needs threads. The order, point and then
        // bilinear, has to agree with the index chosen below.
        static zembla::Method* const kEntries[2] = {
            zembla::FindMethod(zembla::ClassOf<ThreadedTextureScaler>(), "PointScaleEntry", 1, 0),
            zembla::FindMethod(zembla::ClassOf<ThreadedTextureScaler>(), "BilinearScaleEntry", 1, 0),
        };
        zembla::Method* method = kEntries[useBilinear ? 1 : 0];
        for (int32_t i = 0; i < parts - 1; ++i)
        {
            Ref<ThreadData> part = MakePart(i, parts, newHeight);
            Ref<zembla::Thread> thread = zembla::New<zembla::Thread>(
                zembla::NewDelegate<zembla::ParameterizedThreadStart>(nullptr, method));
            thread->Start(part);
        }
        // An error in this part must not leave the method at once, because the other threads would
        // still be writing to the shared arrays. The entry catches it, and it is raised after the
        // wait.
        entry(MakePart(parts - 1, parts, newHeight));
        for (;;)
        {
            // The sum starts again on each pass. A part adds 1 to its own slot once, so the total
            // reaches `parts` only when no part is left running.
            int32_t done = 0;
            for (int32_t i = 0; i < parts; ++i)
                done += zembla::LoadAcquire((*partDone)[i]);
            if (done >= parts)
                break;
        }
    }
    else
    {
        entry(MakePart(0, 1, newHeight));
    }
    // Raised before the texture is changed, so a failed call leaves it with its old size and
    // pixels. The static field is emptied first, so the error does not stay behind for a later
    // call.
    if (!partError.IsNull())
    {
        Ref<zembla::Exception> error = partError;
        partError = nullptr;
        zembla::Raise(error);
    }

    // The resize has to come first, since the array holds newWidth * newHeight pixels and would
    // not fit the old size.
    texture->Internal_ResizeWH(newWidth, newHeight);
    texture->SetAllPixels32(resultPixels.Get(), 0);
    texture->Apply(true, false);
}

// Takes the nearest source pixel at or before each sampling point. From 4 x 4 to 2 x 2 both ratios
// are 2: result pixel (1, 1) has row 2, base 8 and index 8 + 2 = 10, which is column 2 of source
// row 2.
void ThreadedTextureScaler::PointScale(Ref<ThreadData> part)
{
    Pixels& source = *sourcePixels;
    Pixels& result = *resultPixels;
    for (int32_t y = part->start; y < part->end; ++y)
    {
        const float row = static_cast<float>(y) * ratioY;
        // 2147483648 is the first float above the int32 range. The negated comparison also catches
        // a NaN, which would pass a plain `row >= limit` test.
        if (!(row < 2147483648.0f))
            zembla::RaiseOverflowException();
        // The row is truncated before it is multiplied by the width. A fractional row of 1.5 would
        // otherwise move the index half a row sideways.
        const float base = static_cast<float>(sourceWidth * Truncate(row));
        for (int32_t x = 0; x < resultWidth; ++x)
            result[y * resultWidth + x] = source[Truncate(base + static_cast<float>(x) * ratioX)];
    }
    // Has to stay the last statement: once all marks are set, the caller goes on to use the
    // result.
    zembla::AddRelease((*partDone)[part->index], 1);
}

namespace
{
// LerpColor32 on the four channels at once: the same single-precision steps
// per channel (from + (to - from) x t, truncated), so the results are the
// same to the bit.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));

Float4 Channels(const Color32& colour)
{
    const Int4 channels = {colour.r, colour.g, colour.b, colour.a};
    return __builtin_convertvector(channels, Float4);
}

Int4 LerpTruncated(Float4 from, Float4 to, float t)
{
    // The conversion to int drops the fraction: 10 to 20 at 0.25 is 12.5 and gives 12.
    return __builtin_convertvector(from + (to - from) * t, Int4);
}

// One result row of the bilinear filter. Unchecked reads run where the row's
// lowest and highest source indices (the sampled indices grow with x) are
// known to lie in the source; any other row reads through the arrays' checks.
template <bool Checked>
void BilinearRow(ThreadedTextureScaler::Pixels& source, Color32* out, float fy, float width)
{
    const Color32* pixels = source.Data();
    const auto at = [&](float index) -> Float4
    {
        // Chosen at compile time, so the unchecked version has no test per pixel.
        if constexpr (Checked)
            return Channels(source[Truncate(index)]);
        else
            return Channels(pixels[Truncate(index)]);
    };
    // For `fy` 2.625 and a width of 4, the two source rows start at indices 8 and 12, and the
    // lower one gets a weight of 0.625.
    const float yFloor = std::floor(fy);
    const float row0 = yFloor * width;
    const float row1 = (yFloor + 1.0f) * width;
    const float ty = fy - yFloor;
    // The call's fields read once: the byte stores below may alias them.
    const int32_t resultWidth = ThreadedTextureScaler::resultWidth;
    const float ratioX = ThreadedTextureScaler::ratioX;
    for (int32_t x = 0; x < resultWidth; ++x)
    {
        const float fx = static_cast<float>(x) * ratioX;
        const float xFloor = std::floor(fx);
        const float tx = fx - xFloor;
        // Blends along x in both source rows first, then between the two results along y. The x
        // results are truncated before the y step, so 10 and 11 at 0.5 enter it as 10, not 10.5;
        // merging the steps would change some pixels.
        const Int4 c0 = LerpTruncated(at(row0 + xFloor), at(row0 + xFloor + 1.0f), tx);
        const Int4 c1 = LerpTruncated(at(row1 + xFloor), at(row1 + xFloor + 1.0f), tx);
        const Int4 c =
            LerpTruncated(__builtin_convertvector(c0, Float4), __builtin_convertvector(c1, Float4), ty);
        // The weights lie from 0 up to but not including 1, so each channel stays between its
        // source values and fits a byte.
        out[x] = Color32(static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2]),
                         static_cast<uint8_t>(c[3]));
    }
}
} // namespace

void ThreadedTextureScaler::BilinearScale(Ref<ThreadData> part)
{
    Pixels& source = *sourcePixels;
    Pixels& result = *resultPixels;
    const float width = static_cast<float>(sourceWidth);
    // The source column left of the last sample in a row. It is the same for all rows, so it is
    // worked out once.
    const float lastFloor = std::floor(static_cast<float>(resultWidth - 1) * ratioX);
    for (int32_t y = part->start; y < part->end; ++y)
    {
        // The row's place in the result, checked once.
        Color32* out = &result[y * resultWidth];
        (void)result[y * resultWidth + resultWidth - 1];
        const float fy = static_cast<float>(y) * ratioY;
        const float yFloor = std::floor(fy);
        // The first index a row reads and the last, which is the right neighbour in the lower
        // source row. From 4 x 4 to 8 x 8, result row 7 has `yFloor` 2 and `lastFloor` 2, so the
        // last index is 12 + 2 + 1 = 15, below the length of 16, and the unchecked version runs.
        const float lowest = yFloor * width;
        const float highest = (yFloor + 1.0f) * width + lastFloor + 1.0f;
        if (lowest >= 0.0f && highest < static_cast<float>(source.Length()))
            BilinearRow<false>(source, out, fy, width);
        else
            BilinearRow<true>(source, out, fy, width);
    }
    zembla::AddRelease((*partDone)[part->index], 1);
}

Ref<ThreadData> ThreadedTextureScaler::MakePart(int32_t index, int32_t parts, int32_t newHeight)
{
    // 10 rows in 4 parts give a slice of 2: rows 0-2, 2-4, 4-6, and 6-10 for the last part, each
    // end exclusive. Neighbouring parts meet without a gap or overlap, so no two threads write the
    // same pixel.
    const int32_t slice = newHeight / parts;
    const int32_t start = index * slice;
    return zembla::New<ThreadData>(start, index == parts - 1 ? newHeight : start + slice, index);
}

Color32 ThreadedTextureScaler::LerpColor32(Color32 a, Color32 b, float t)
{
    const auto channel = [t](uint8_t from, uint8_t to)
    {
        // The subtraction is done in float so that a falling channel gets a negative difference:
        // 200 to 100 at 0.5 gives 150.
        const float from32 = static_cast<float>(from);
        return static_cast<uint8_t>(Truncate(from32 + (static_cast<float>(to) - from32) * t));
    };
    return Color32(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a));
}

// The parameter is a plain object because a ParameterizedThreadStart delegate passes one; RunPart
// turns it back into the part.
void ThreadedTextureScaler::PointScaleEntry(Ref<zembla::Object> part)
{
    RunPart<&PointScale>(part);
}

void ThreadedTextureScaler::BilinearScaleEntry(Ref<zembla::Object> part)
{
    RunPart<&BilinearScale>(part);
}

void ZemblaDescribe(zembla::ClassBuilder<ThreadData>& c)
{
    c.Name("", "ThreadData").Image("AppScripts").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    ZEMBLA_FIELD(c, ThreadData, start, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, ThreadData, end, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, ThreadData, index, zembla::kFieldAttrPublic);
    c.Method<&ThreadData::Ctor>(".ctor", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName |
                                             zembla::kMethodAttrRTSpecialName);
}
ZEMBLA_REGISTER(ThreadData);

void ZemblaDescribe(zembla::ClassBuilder<ThreadedTextureScaler>& c)
{
    constexpr uint32_t kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    c.Name("", "ThreadedTextureScaler").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("sourcePixels", &ThreadedTextureScaler::sourcePixels, zembla::kFieldAttrPrivate);
    c.StaticField("resultPixels", &ThreadedTextureScaler::resultPixels, zembla::kFieldAttrPrivate);
    c.StaticField("sourceWidth", &ThreadedTextureScaler::sourceWidth, zembla::kFieldAttrPrivate);
    c.StaticField("ratioX", &ThreadedTextureScaler::ratioX, zembla::kFieldAttrPrivate);
    c.StaticField("ratioY", &ThreadedTextureScaler::ratioY, zembla::kFieldAttrPrivate);
    c.StaticField("resultWidth", &ThreadedTextureScaler::resultWidth, zembla::kFieldAttrPrivate);
    c.StaticField("partDone", &ThreadedTextureScaler::partDone, zembla::kFieldAttrPrivate);
    c.StaticField("partError", &ThreadedTextureScaler::partError, zembla::kFieldAttrPrivate);
    c.Method<&ThreadedTextureScaler::Point>("Point", kStatic);
    c.Method<&ThreadedTextureScaler::Bilinear>("Bilinear", kStatic);
    c.Method<&ThreadedTextureScaler::ThreadedScale>("ThreadedScale", kStatic);
    c.Method<&ThreadedTextureScaler::PointScale>("PointScale", kStatic);
    c.Method<&ThreadedTextureScaler::BilinearScale>("BilinearScale", kStatic);
    c.Method<&ThreadedTextureScaler::MakePart>("MakePart", kStatic);
    c.Method<&ThreadedTextureScaler::LerpColor32>("LerpColor32", kStatic);
    // ThreadedScale finds the two entries by these strings, so a rename has to be made in both
    // places.
    c.Method<&ThreadedTextureScaler::PointScaleEntry>("PointScaleEntry", kStatic);
    c.Method<&ThreadedTextureScaler::BilinearScaleEntry>("BilinearScaleEntry", kStatic);
}
ZEMBLA_REGISTER(ThreadedTextureScaler);
} // namespace app_scripts
