#include "Tools/SampleData/LineShaderData.h"

#include "Testing/GpuProgramBlobWriter.h"
#include "scripts/Lines/LineConstants.h"

ShaderFixture MakeLineShaderFixture(int64_t pathID)
{
    GpuProgramBlobDescription program;
    program.programType = 4;
    program.code = line_kit::kLineProgramCode;
    // Position and colour.
    program.bindings = {{0, 0}, {2, 1}};
    GpuProgramBlobDescription es2 = program;
    es2.programType = 5;
    es2.code = line_kit::kLineProgramCodeES2;
    ShaderFixture shader;
    shader.pathID = pathID;
    shader.name = line_kit::kLineShaderName;
    shader.script = line_kit::kLineShaderText;
    // Programs 0 and 1 of the text: the vertex and the fragment stage at the
    // OpenGL ES 3 level; 2 and 3 the same at the ES 2 level.
    shader.entries = {GpuProgramBlobWriter::Write(program), GpuProgramBlobWriter::Write(program),
                      GpuProgramBlobWriter::Write(es2), GpuProgramBlobWriter::Write(es2)};
    shader.baked = true;
    return shader;
}

bool AddLineShaderFixture(std::vector<ShaderFixture>& shaders, std::string& error)
{
    for (const ShaderFixture& shader : shaders)
        if (shader.pathID == kLineShaderPathID || shader.name == line_kit::kLineShaderName)
        {
            error = "the line shader's name or path ID is taken by " + shader.name;
            return false;
        }
    shaders.push_back(MakeLineShaderFixture());
    return true;
}
