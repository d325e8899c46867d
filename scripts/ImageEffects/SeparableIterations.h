#pragma once

// The iterated separable blur the fast blur and the fast bloom share: each
// iteration sets the material's parameter vector for that iteration, blits
// the work texture into a new temporary with the first pass, gives the old
// one back, and blits that into another new temporary with the second pass.
// The temporaries have the work texture's size and the given format, no
// depth buffer and bilinear filtering. Main thread only.

#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/RenderTexture.h"

namespace image_effects
{
// A temporary of that size and format with no depth buffer, filtered bilinearly.
zembla::Ref<OrvexEngine::RenderTexture> BilinearTemporary(int32_t width, int32_t height,
                                                          OrvexEngine::RenderTextureFormat format);

// The parameter vector of iteration i: (spacing + i, y, z, w), with y negated
// along with the spacing when negateY holds.
struct IterationParameter
{
    float spacing;
    float y;
    float z;
    float w;
    bool negateY;
};

// Runs the iterations on rt (taken from the pool; given back) and answers the
// temporary holding the result.
zembla::Ref<OrvexEngine::RenderTexture>
SeparableIterations(OrvexEngine::Material* material, int32_t parameterID, IterationParameter parameter,
                    zembla::Ref<OrvexEngine::RenderTexture> rt, OrvexEngine::RenderTextureFormat format,
                    int32_t iterations, int32_t firstPass, int32_t secondPass);

// The edge blurs' rounds: each sets the offsets to (0, step) and blits rt
// through every pass of the material into a new temporary of rt's size (no
// depth, the given format), giving rt back, then sets them to (step / aspect,
// 0) and blits that into another. Answers the temporary holding the result
// (rt itself for no rounds).
zembla::Ref<OrvexEngine::RenderTexture> AspectBlurRounds(OrvexEngine::Material* material, int32_t offsetsID,
                                                         zembla::Ref<OrvexEngine::RenderTexture> rt,
                                                         OrvexEngine::RenderTextureFormat format, float step,
                                                         float aspect, int32_t rounds);
} // namespace image_effects
