/*
 * Gives shader program tests a ready call layer and small GLSL sources that compile on either
 * context version. SetUp picks the level from the context, and the source helpers follow that
 * level through macros such as ATTR and TEX, so a test writes its shader once.
 */
#pragma once

#include <GLES3/gl32.h>
#include <gtest/gtest.h>
#include <string>

#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/Graphics/GLESTestContext.h"

// A call layer on the test context (GLSL ES 3.00 at level 2, GLSL ES 1.00 on
// the ES 2.0 context), counting its GL calls.
class ProgramGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(GetGLESTestContext(), nullptr);
        GetGraphicsCaps().SetDefaults();
        int level = GetGLESTestContextMajorVersion() >= 3 ? kGfxLevelES3 : kGfxLevelES2;
        {
            ConsoleCapture console;
            m_Layer.Init(level);
        }
        m_Layer.ResetState();
        // Tracing goes on last, so the calls made by Init and ResetState stay out of a test's
        // counts.
        m_Layer.SetTracing(true);
    }
    void TearDown() override
    {
        m_Layer.UseProgram(0);
        // GL can hold several error flags and returns one per call, so the loop drains them all
        // before the next test uses the shared context.
        while (glGetError() != GL_NO_ERROR)
        {
        }
        SetCallLayerGLES(nullptr);
        GetGraphicsCaps().SetDefaults();
    }

    bool IsES3() const { return m_Layer.level() >= kGfxLevelES3; }
    // The version line and keyword spellings of the level's shading language.
    std::string Header() const
    {
        return IsES3() ? "#version 300 es\n#define ATTR in\n#define VOUT out\n#define VIN in\n"
                       : "#define ATTR attribute\n#define VOUT varying\n#define VIN varying\n";
    }
    std::string FragmentHeader() const
    {
        // ES fragment shaders have no default float precision, hence the precision line in both
        // variants. fragColor is a declared output on ES 3 and a macro for gl_FragColor on ES 2.
        return IsES3()
                   ? Header() + "precision mediump float;\nout vec4 fragColor;\n#define TEX texture\n"
                   : Header() +
                         "precision mediump float;\n#define fragColor gl_FragColor\n#define TEX texture2D\n";
    }
    std::string SimpleVertex() const
    {
        return Header() + "ATTR vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n";
    }
    std::string SimpleFragment(const std::string& declarations = "",
                               const std::string& color = "vec4(1.0)") const
    {
        return FragmentHeader() + declarations + "void main() { fragColor = " + color + "; }\n";
    }
    // One combined text with a vertex and a fragment section.
    std::string Combined(const std::string& vertex, const std::string& fragment) const
    {
        // Both texts must end in a newline, since #endif is appended directly and has to start its
        // own line.
        return "#ifdef VERTEX\n" + vertex + "#endif\n#ifdef FRAGMENT\n" + fragment + "#endif\n";
    }

    CallLayerGLES m_Layer;
};
