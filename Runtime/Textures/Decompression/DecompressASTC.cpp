/*
 * Decompresses ASTC blocks into an RGBA image through the codec library. DecompressASTC maps the
 * footprint to a slot, pads a short source, borrows a codec context for that slot, decodes into a
 * temporary image of the full source size and copies the part that fits into the destination. The
 * free lists of contexts are the only state shared between calls. Codec errors are printed and not
 * returned to the caller.
 */
#include "Runtime/Textures/Decompression/DecompressASTC.h"

#include <astcenc.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Mutex.h"

// Threading: decodes run on any thread. A codec context decodes one image at a
// time, so contexts live in per-footprint free lists guarded by gContextMutex: a
// decode takes a context (creating one, once, under the lock when the list is
// empty) and gives it back when done. Contexts are freed at exit.
namespace
{
// The position in this table is the slot number, which also selects the free list in ContextPool.
constexpr int kFootprints[6] = {4, 5, 6, 8, 10, 12};

struct ContextPool
{
    std::vector<astcenc_context*> free[6];
    ~ContextPool()
    {
        for (auto& list : free)
            for (astcenc_context* context : list)
                astcenc_context_free(context);
    }
};

Mutex gContextMutex;
ContextPool gContextPool;

// A footprint of 8 gives slot 3; one that is not in the table, such as 7, gives -1.
int FootprintSlot(int footprint)
{
    for (int i = 0; i < 6; ++i)
        if (kFootprints[i] == footprint)
            return i;
    return -1;
}

void ReportCodecError(astcenc_error error, int line)
{
    PrintConsole("ASTCenc: Internal error: File=%s Line=%d\n", astcenc_get_error_string(error), line);
}

// The caller owns the context until it hands it back with the same slot. Null means that the codec
// refused the configuration or could not allocate. A list grows no longer than the number of
// decodes that ran at once for its footprint.
astcenc_context* AcquireContext(int slot)
{
    ScopedMutexLock lock(gContextMutex);
    std::vector<astcenc_context*>& list = gContextPool.free[slot];
    if (!list.empty())
    {
        astcenc_context* context = list.back();
        list.pop_back();
        return context;
    }
    const unsigned footprint = static_cast<unsigned>(kFootprints[slot]);
    astcenc_config config;
    // The context is for decoding only, with two-dimensional blocks (depth 1), and is allocated
    // for a single thread. That is why the decode passes thread index 0.
    astcenc_error error = astcenc_config_init(ASTCENC_PRF_LDR, footprint, footprint, 1, ASTCENC_PRE_FASTEST,
                                              ASTCENC_FLG_DECOMPRESS_ONLY, &config);
    astcenc_context* context = nullptr;
    if (error == ASTCENC_SUCCESS)
        error = astcenc_context_alloc(&config, 1, &context);
    if (error != ASTCENC_SUCCESS)
    {
        ReportCodecError(error, __LINE__);
        return nullptr;
    }
    return context;
}

void ReleaseContext(int slot, astcenc_context* context)
{
    ScopedMutexLock lock(gContextMutex);
    gContextPool.free[slot].push_back(context);
}
} // namespace

void DecompressASTC(int footprint, int width, int height, const uint8_t* source, size_t sourceSize,
                    int destinationWidth, int destinationHeight, uint8_t* destination)
{
    const int slot = FootprintSlot(footprint);
    // An unknown footprint or an empty image leaves the destination as it was.
    if (slot < 0 || width <= 0 || height <= 0)
        return;
    // Rounded up to whole blocks of 16 bytes. With a footprint of 6, a 10 x 6 image has (10 + 5) /
    // 6 = 2 blocks across and 1 down, so it needs 32 bytes.
    const size_t blocksAcross = (static_cast<size_t>(width) + footprint - 1) / footprint;
    const size_t blocksDown = (static_cast<size_t>(height) + footprint - 1) / footprint;
    const size_t needed = blocksAcross * blocksDown * 16;

    // A short source is completed with zero bytes so the codec never reads
    // past what the caller handed in.
    const uint8_t* blocks = source;
    uint8_t* padded = nullptr;
    if (sourceSize < needed)
    {
        padded = static_cast<uint8_t*>(ORVEX_MALLOC(kMemTempAlloc, needed));
        std::memset(padded, 0, needed);
        if (source != nullptr && sourceSize > 0)
            std::memcpy(padded, source, sourceSize);
        blocks = padded;
    }

    // The codec writes the full source size, which may differ from the destination, so it gets an
    // image of its own.
    const size_t imageBytes = static_cast<size_t>(width) * height * 4;
    uint8_t* pixels = static_cast<uint8_t*>(ORVEX_MALLOC(kMemTempAlloc, imageBytes));
    // Opaque black is what the caller sees if no context can be had or the codec stops before
    // writing.
    for (size_t i = 0; i < imageBytes; i += 4)
    {
        pixels[i] = pixels[i + 1] = pixels[i + 2] = 0;
        pixels[i + 3] = 255;
    }

    astcenc_context* context = AcquireContext(slot);
    if (context != nullptr)
    {
        void* slices[1] = {pixels};
        astcenc_image image{static_cast<unsigned>(width), static_cast<unsigned>(height), 1, ASTCENC_TYPE_U8,
                            slices};
        const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
        astcenc_error error = astcenc_decompress_image(context, blocks, needed, &image, &swizzle, 0);
        if (error != ASTCENC_SUCCESS)
            ReportCodecError(error, __LINE__);
        // A context must be reset before it decodes another image, so this comes before it returns
        // to the list, where another thread may take it at once.
        astcenc_decompress_reset(context);
        ReleaseContext(slot, context);
    }

    // Only the overlap of both sizes is copied. A smaller destination crops the right and bottom;
    // in a larger one the extra pixels keep their old contents. Destination rows are taken as
    // tightly packed, destinationWidth * 4 bytes each.
    const int rows = std::min(height, destinationHeight);
    const size_t rowBytes = static_cast<size_t>(std::min(width, destinationWidth)) * 4;
    for (int y = 0; y < rows; ++y)
        std::memcpy(destination + static_cast<size_t>(y) * destinationWidth * 4,
                    pixels + static_cast<size_t>(y) * width * 4, rowBytes);
    ORVEX_FREE(kMemTempAlloc, pixels);
    ORVEX_FREE(kMemTempAlloc, padded);
}
