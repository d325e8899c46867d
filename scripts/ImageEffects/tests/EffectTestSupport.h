#pragma once

// Effects on the effect bench: a camera with the effect's shaders, the
// property names the effects' passes read watched on every blit, and look-ups
// over the recorded blits.

#include "Testing/EffectBench/EffectTestBench.h"
#include "Testing/LogCapture.h"
#include "scripts/ImageEffects/Bloom.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/Tonemapping.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace effect_test
{
using effect_bench::BlitRecord;
using zembla::Ref;

class EffectTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    effect_bench::EffectTestBench& Bench() { return *m_Bench; }
    const effect_bench::EffectTestBench& Bench() const { return *m_Bench; }
    OrvexEngine::Camera* EffectCamera() { return m_Camera; }

    template <class T> T* AddEffect() { return Bench().World().AddScript<T>(m_Camera->get_gameObject()); }
    // A Bloom with its four shaders, started.
    image_effects::Bloom* NewBloom();
    // A Tonemapping with its shader, started.
    image_effects::Tonemapping* NewTonemapping();

    // Clears the records and runs the effect's image callback from a new
    // source image into a new destination of that size; every temporary it
    // takes goes back within the frame. Answers the source.
    template <class T>
    Ref<OrvexEngine::RenderTexture> RunFrame(T* effect, int width, int height, int format = 7)
    {
        Ref<OrvexEngine::RenderTexture> source = Bench().SourceImage(width, height, format);
        Ref<OrvexEngine::RenderTexture> destination = Bench().SourceImage(width, height, format);
        Bench().ClearRecords();
        const size_t inUse = Bench().TemporariesInUse();
        effect->OnRenderImage(source, destination);
        EXPECT_EQ(inUse, Bench().TemporariesInUse()) << "every temporary goes back within the frame";
        return source;
    }

    // Materials and render textures alive (temporaries and hidden ones
    // included).
    size_t LiveOwnedObjects() const;

    // The blits made with the named shader.
    std::vector<BlitRecord> BlitsWith(const char* shader) const;

private:
    std::unique_ptr<effect_bench::EffectTestBench> m_Bench;
    OrvexEngine::Camera* m_Camera = nullptr;
};
} // namespace effect_test
