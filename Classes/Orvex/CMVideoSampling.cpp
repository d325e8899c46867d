/*
 * Turns the image of each sample buffer passed in into a GPU texture, holding at most one retained
 * image and one cache texture in the record. Initialization comes first, each sampling call then
 * replaces what the one before left, and uninitialization drops everything. The texture cache
 * functions hide the choice of rendering API, except for the sampler state set here under OpenGL
 * ES.
 */
#include "Classes/Orvex/CMVideoSampling.h"

#include <GLES3/gl3.h>

#include "Classes/Orvex/CVTextureCache.h"
#include "Classes/Orvex/OrvexDisplaySurfaceGLES.h"
#include "Platform/iOS/AVFoundation/AVFoundation.h"
#include "Platform/iOS/UIKit/RenderingAPI.h"

#define GLES_CHK(call)                                                                                       \
    do                                                                                                       \
    {                                                                                                        \
        call;                                                                                                \
        CheckGLESError(__FILE__, __LINE__);                                                                  \
    } while (0)

// Overwrites the fields without releasing them, so the record must not hold objects yet. The cache
// stays null when it can't be made, and sampling then gives 0.
void CMVideoSampling_Initialize(CMVideoSampling* sampling)
{
    sampling->cvTextureCache = nullptr;
    sampling->cvTextureCacheTexture = nullptr;
    sampling->cvImageBuffer = nullptr;
    sampling->cvTextureCache = CreateCVTextureCache();
}

// Each field is cleared after its release, so a second call does nothing.
void CMVideoSampling_Uninitialize(CMVideoSampling* sampling)
{
    if (sampling->cvImageBuffer != nullptr)
    {
        ReleaseCVObject(sampling->cvImageBuffer);
        sampling->cvImageBuffer = nullptr;
    }
    if (sampling->cvTextureCacheTexture != nullptr)
    {
        ReleaseCVObject(sampling->cvTextureCacheTexture);
        sampling->cvTextureCacheTexture = nullptr;
    }
    if (sampling->cvTextureCache != nullptr)
    {
        ReleaseCVObject(sampling->cvTextureCache);
        sampling->cvTextureCache = nullptr;
    }
}

intptr_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, void* sampleBuffer, size_t* outWidth,
                                      size_t* outHeight)
{
    if (sampling->cvImageBuffer != nullptr)
        ReleaseCVObject(sampling->cvImageBuffer);
    ios::CVPixelBuffer* image =
        ios::CMSampleBufferGetImageBuffer(static_cast<ios::CMSampleBuffer*>(sampleBuffer));
    // Getting the image passes on no ownership; this reference keeps it alive after the sample
    // buffer goes and pairs with the release in the next call or at uninitialization.
    ios::CVRetain(image);
    sampling->cvImageBuffer = image;

    // The size is reported even when no texture follows: no image gives 0 x 0, but a missing cache
    // gives the real size with a result of 0.
    const size_t width = image != nullptr ? size_t(image->width) : 0;
    const size_t height = image != nullptr ? size_t(image->height) : 0;
    if (outWidth != nullptr)
        *outWidth = width;
    if (outHeight != nullptr)
        *outHeight = height;

    // The old texture must be released before the flush, as the cache recycles only textures
    // nobody holds.
    if (sampling->cvTextureCacheTexture != nullptr)
    {
        ReleaseCVObject(sampling->cvTextureCacheTexture);
        sampling->cvTextureCacheTexture = nullptr;
        FlushCVTextureCache(sampling->cvTextureCache);
    }
    if (image == nullptr || sampling->cvTextureCache == nullptr)
        return 0;
    sampling->cvTextureCacheTexture =
        CreateTextureFromCVTextureCache(sampling->cvTextureCache, image, uint32_t(width), uint32_t(height));
    if (sampling->cvTextureCacheTexture == nullptr)
        return 0;

    // The texture has one level, while GL's default minifying filter expects mipmaps and would
    // leave it incomplete. OpenGL ES 2 also needs edge clamping for sizes that aren't powers of
    // two, such as 1920x1080.
    const int api = ios::OrvexSelectedRenderingAPI();
    if (api == ios::apiOpenGLES2 || api == ios::apiOpenGLES3)
    {
        const GLuint name = GetGLTextureFromCVTextureCache(sampling->cvTextureCacheTexture);
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, name));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, 0));
    }
    return CMVideoSampling_LastSampledTexture(sampling);
}

intptr_t CMVideoSampling_LastSampledTexture(CMVideoSampling* sampling)
{
    if (sampling->cvTextureCacheTexture == nullptr)
        return 0;
    return static_cast<intptr_t>(GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture));
}
