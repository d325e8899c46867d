#pragma once

// A fixture for drawing the effects' passes on the software rasteriser:
// render-target textures (bytes or half floats, bilinear and clamped), one
// pass drawn from a texture into a target with the pass's other values set
// by the test, and read-back. Skips where the context is not GLSL ES 3; puts
// back the framebuffer and program and frees what it made.

#include "Testing/Graphics/GLESTestContext.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/tests/EffectShaderSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace effect_test
{
using Pixels = std::vector<std::array<uint8_t, 4>>;
// Four floats a texel, row by row from the bottom.
using FloatPixels = std::vector<std::array<float, 4>>;

struct PixelTarget
{
    GLuint texture = 0;
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;
    bool halfFloat = false;
};

class EffectPixelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, GetGLESTestContext());
        if (GetGLESTestContextMajorVersion() < 3)
            GTEST_SKIP() << "the passes are GLSL ES 3";
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        m_FloatTargets = extensions != nullptr &&
                         std::string(extensions).find("GL_EXT_color_buffer_float") != std::string::npos;
        glDisable(GL_BLEND);
    }
    void TearDown() override
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        for (const PixelTarget& target : m_Targets)
        {
            glDeleteFramebuffers(1, &target.framebuffer);
            glDeleteTextures(1, &target.texture);
        }
        m_Targets.clear();
        glUseProgram(0);
    }

    // A target of bytes, optionally filled.
    PixelTarget Make(int width, int height, const Pixels* pixels = nullptr)
    {
        return MakeTarget(width, height, GL_RGBA8, GL_UNSIGNED_BYTE,
                          pixels != nullptr ? pixels->data() : nullptr);
    }
    // A target of half floats, optionally filled.
    PixelTarget MakeHalf(int width, int height, const FloatPixels* pixels = nullptr)
    {
        PixelTarget target =
            MakeTarget(width, height, GL_RGBA16F, GL_FLOAT, pixels != nullptr ? pixels->data() : nullptr);
        target.halfFloat = true;
        m_Targets.back().halfFloat = true;
        return target;
    }
    static Pixels Flat(int width, int height, uint8_t value)
    {
        return Pixels(static_cast<size_t>(width) * height, {value, value, value, 255});
    }

    // Draws one pass from `from` (as _MainTex, with its texel size) into
    // `into`; `setup` binds the pass's other textures and values.
    void Pass(const char* file, int pass, const PixelTarget& from, const PixelTarget& into,
              const std::function<void(const EffectPassProgram&)>& setup = {})
    {
        EffectPassProgram program(file, pass);
        ASSERT_TRUE(program.Linked()) << file << " " << pass;
        glBindFramebuffer(GL_FRAMEBUFFER, into.framebuffer);
        glViewport(0, 0, into.width, into.height);
        program.Texture(image_effects::kPropMainTex, 0, from.texture);
        glUniform4f(program.Uniform("_MainTex_TexelSize"), 1.0f / static_cast<float>(from.width),
                    1.0f / static_cast<float>(from.height), static_cast<float>(from.width),
                    static_cast<float>(from.height));
        if (setup)
            setup(program);
        program.Draw();
    }

    static Pixels Read(const PixelTarget& target)
    {
        Pixels result(static_cast<size_t>(target.width) * target.height);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE, result.data());
        return result;
    }
    static FloatPixels ReadFloats(const PixelTarget& target)
    {
        FloatPixels result(static_cast<size_t>(target.width) * target.height);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_FLOAT, result.data());
        return result;
    }
    // The largest difference of any channel of any pixel.
    static int Worst(const Pixels& a, const Pixels& b)
    {
        int worst = 0;
        for (size_t i = 0; i < a.size(); ++i)
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(static_cast<int>(a[i][c]) - static_cast<int>(b[i][c])));
        return worst;
    }

    bool m_FloatTargets = false;

private:
    PixelTarget MakeTarget(int width, int height, GLenum internalFormat, GLenum type, const void* data)
    {
        PixelTarget target{0, 0, width, height, false};
        glGenTextures(1, &target.texture);
        glActiveTexture(GL_TEXTURE7);
        glBindTexture(GL_TEXTURE_2D, target.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, GL_RGBA, type, data);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &target.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
        m_Targets.push_back(target);
        return target;
    }

    std::vector<PixelTarget> m_Targets;
};
} // namespace effect_test
