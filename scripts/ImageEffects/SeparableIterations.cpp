/*
 * Runs two-blit blur rounds on a pooled texture for several effects. Both loops take ownership of
 * the texture passed in, alternate between it and fresh temporaries, and return the last one
 * drawn, which the caller must release. They differ in what separates the two blits of a round:
 * SeparableIterations changes the pass, AspectBlurRounds the offset vector.
 */
#include "scripts/ImageEffects/SeparableIterations.h"

#include "managed/OrvexEngine/Graphics.h"

namespace image_effects
{
using OrvexEngine::Graphics;
using OrvexEngine::RenderTexture;
using OrvexEngine::Vector4;
using zembla::Ref;

Ref<RenderTexture> BilinearTemporary(int32_t width, int32_t height, OrvexEngine::RenderTextureFormat format)
{
    Ref<RenderTexture> texture = RenderTexture::GetTemporary(width, height, 0, format);
    // Set on every texture taken, because GetTemporary is not told a filter mode.
    texture->set_filterMode(OrvexEngine::FilterMode::Bilinear);
    return texture;
}

// The caller must go on with the returned texture, as rt is released in the first iteration. With
// no iterations rt itself comes back.
Ref<RenderTexture> SeparableIterations(OrvexEngine::Material* material, int32_t parameterID,
                                       IterationParameter parameter, Ref<RenderTexture> rt,
                                       OrvexEngine::RenderTextureFormat format, int32_t iterations,
                                       int32_t firstPass, int32_t secondPass)
{
    const int32_t width = rt->get_width();
    const int32_t height = rt->get_height();
    // Keeps a reference to the material for the whole loop and gives Blit the type it takes.
    Ref<OrvexEngine::Material> held(material);
    for (int32_t i = 0; i < iterations; ++i)
    {
        const float spacing = parameter.spacing + static_cast<float>(i);
        // With spacing 1.5 and negateY, iteration 0 uses (1.5, -1.5) and iteration 1 uses (2.5,
        // -2.5); parameter.y is then ignored.
        const float y = parameter.negateY ? -spacing : parameter.y;
        material->SetVector(parameterID, Vector4(spacing, y, parameter.z, parameter.w));
        Ref<RenderTexture> t = BilinearTemporary(width, height, format);
        Graphics::Blit(rt, t, held, firstPass);
        RenderTexture::ReleaseTemporary(rt);
        rt = BilinearTemporary(width, height, format);
        Graphics::Blit(t, rt, held, secondPass);
        RenderTexture::ReleaseTemporary(t);
    }
    return rt;
}

Ref<RenderTexture> AspectBlurRounds(OrvexEngine::Material* material, int32_t offsetsID, Ref<RenderTexture> rt,
                                    OrvexEngine::RenderTextureFormat format, float step, float aspect,
                                    int32_t rounds)
{
    const int32_t width = rt->get_width();
    const int32_t height = rt->get_height();
    Ref<OrvexEngine::Material> held(material);
    for (int32_t i = 0; i < rounds; ++i)
    {
        material->SetVector(offsetsID, Vector4(0.0f, step, 0.0f, 0.0f));
        // Taken straight from the pool, so unlike in SeparableIterations no filter mode is set.
        Ref<RenderTexture> t = RenderTexture::GetTemporary(width, height, 0, format);
        Graphics::Blit(rt, t, held);
        RenderTexture::ReleaseTemporary(rt);
        // Dividing by the aspect evens out the reach in pixels. On a 1000 by 500 target with
        // aspect 2, a step of 0.01 covers 5 pixels vertically, and 0.005 covers 5 horizontally.
        // The aspect must not be zero.
        material->SetVector(offsetsID, Vector4(step / aspect, 0.0f, 0.0f, 0.0f));
        rt = RenderTexture::GetTemporary(width, height, 0, format);
        Graphics::Blit(t, rt, held);
        RenderTexture::ReleaseTemporary(t);
    }
    return rt;
}
} // namespace image_effects
