#pragma once

// Resizes a readable texture in place with point sampling or bilinear
// filtering, the rows of the result cut into one part per processor (never
// more parts than rows). Every part but the last runs on a thread of its own;
// the caller computes the last part and then waits, without sleeping, until
// every part has set its completion mark. Each part writes only its own rows
// and its own mark; a mark is set with release ordering after the part's last
// write and read with acquire ordering, so the caller sees the rows with it.
//
// All state is class-level and belongs to the running call: one call at a
// time (the only caller is the main thread, which blocks in the call). An
// error a part meets (the arithmetic overflow of a sampling row out of the
// int32 range, an index past the source) ends that part, still marked done;
// the caller raises the first one after the wait.
//
// Limits: a new width and height of at least 1; bilinear filtering needs a
// source of at least 2 x 2 pixels.

#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Texture2D.h"

namespace app_scripts
{
// One part of a scaling call: result rows start up to end (exclusive), and
// its slot in the completion marks.
class ThreadData final : public zembla::Object
{
    ZEMBLA_CLASS(ThreadData, zembla::Object)
public:
    void Ctor(int32_t startRow, int32_t endRow, int32_t partIndex);

    int32_t start;
    int32_t end;
    int32_t index;
};

class ThreadedTextureScaler : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(ThreadedTextureScaler, OrvexEngine::MonoBehaviour)
public:
    using Pixels = zembla::Array<OrvexEngine::Color32>;

    static void Point(zembla::Ref<OrvexEngine::Texture2D> texture, int32_t newWidth, int32_t newHeight);
    static void Bilinear(zembla::Ref<OrvexEngine::Texture2D> texture, int32_t newWidth, int32_t newHeight);
    static void ThreadedScale(zembla::Ref<OrvexEngine::Texture2D> texture, int32_t newWidth,
                              int32_t newHeight, bool useBilinear);
    static void PointScale(zembla::Ref<ThreadData> part);
    static void BilinearScale(zembla::Ref<ThreadData> part);
    // Part index of parts over newHeight result rows: slices of
    // newHeight / parts rows, the last part taking the rows left over.
    static zembla::Ref<ThreadData> MakePart(int32_t index, int32_t parts, int32_t newHeight);
    static OrvexEngine::Color32 LerpColor32(OrvexEngine::Color32 a, OrvexEngine::Color32 b, float t);
    // The entries of a part's thread (and of the caller's own part): the
    // routine under a catch that keeps the error for the caller and marks the
    // part done.
    static void PointScaleEntry(zembla::Ref<zembla::Object> part);
    static void BilinearScaleEntry(zembla::Ref<zembla::Object> part);

    static zembla::Ref<Pixels> sourcePixels;
    static zembla::Ref<Pixels> resultPixels;
    static int32_t sourceWidth;
    static float ratioX;
    static float ratioY;
    static int32_t resultWidth;
    static zembla::Ref<zembla::Array<int32_t>> partDone;
    // The first error a part met in the running call.
    static zembla::Ref<zembla::Exception> partError;
};
} // namespace app_scripts
