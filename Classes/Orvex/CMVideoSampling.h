#pragma once

#include <cstddef>
#include <cstdint>

// A sample buffer's image turned into a GPU texture through the CoreVideo
// texture cache: the texture of the last sampled image stays valid until the
// next one is made. Used by the video player and the camera capture. Main
// thread only.
struct CMVideoSampling
{
    void* cvTextureCache = nullptr;
    void* cvTextureCacheTexture = nullptr;
    // The image buffer the texture was made from, retained.
    void* cvImageBuffer = nullptr;
};

// Empties the record and makes the texture cache of the selected rendering API.
void CMVideoSampling_Initialize(CMVideoSampling* sampling);
// Releases the image buffer, the texture and the cache, each when present.
void CMVideoSampling_Uninitialize(CMVideoSampling* sampling);
// The sample buffer's image as a texture (GL name or Metal texture), 0 when
// none was made; the image's pixel size goes to `outWidth` and `outHeight`.
intptr_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, void* sampleBuffer, size_t* outWidth,
                                      size_t* outHeight);
intptr_t CMVideoSampling_LastSampledTexture(CMVideoSampling* sampling);
