/*
 * Assembles a six-pass sky shader in memory, writing the script text and the program entries side
 * by side. Each pass names its programs by their position in the entries, so the order of the
 * pushes and the indices in the script must change together.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"

// A GLSL ES 3 six-pass sky for the software rasteriser: pass f (the cube's
// face f) writes the flat colour colours[f] (8-bit channels), drawn both
// sides, without depth writes.
inline ShaderFixture SixFlatColourSkyShader(int64_t pathID, const std::string& name,
                                            const uint8_t colours[6][3])
{
    const std::string vertex = "#ifdef VERTEX\nin vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                               "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n";
    ShaderFixture fixture;
    fixture.pathID = pathID;
    fixture.name = name;
    fixture.script = "Shader \"" + name + "\" {\nSubShader {\n";
    for (int face = 0; face < 6; ++face)
    {
        std::string colour;
        // Each channel ends in a comma because the alpha follows: 255, 128, 0 gives "255.0 /
        // 255.0, 128.0 / 255.0, 0.0 / 255.0, " and then "1.0".
        for (int c = 0; c < 3; ++c)
            colour += std::to_string(colours[face][c]) + ".0 / 255.0, ";
        GpuProgramBlobDescription description;
        description.programType = 4;
        description.code =
            "#version 300 es\n" + vertex +
            "#ifdef FRAGMENT\nprecision highp float;\nout vec4 result;\nvoid main() { result = vec4(" +
            colour + "1.0); }\n#endif\n";
        // One source holds both stages under VERTEX and FRAGMENT, so it is stored twice: face 2
        // owns entry 4 as its vertex program and entry 5 as its fragment program.
        fixture.entries.push_back(GpuProgramBlobWriter::Write(description));
        fixture.entries.push_back(GpuProgramBlobWriter::Write(description));
        fixture.script +=
            " Pass { ZWrite Off Cull Off\n  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex " +
            std::to_string(2 * face) + " } }\n  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex " +
            std::to_string(2 * face + 1) + " } }\n }\n";
    }
    fixture.script += "}\n}\n";
    return fixture;
}
