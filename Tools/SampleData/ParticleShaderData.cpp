#include "Tools/SampleData/ParticleShaderData.h"

#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"
#include "Tools/SampleData/SampleDataParts.h"

namespace
{
// The vertex's "tangent" holds the next frame's coordinates (x, y) and the
// blend (z).
constexpr const char* kParticleProgram =
    "#version 300 es\n"
    "#ifdef VERTEX\n"
    "in vec4 _glesVertex;\n"
    "in vec4 _glesColor;\n"
    "in vec4 _glesMultiTexCoord0;\n"
    "in vec4 _glesTANGENT;\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "out lowp vec4 xlv_COLOR;\n"
    "out highp vec2 xlv_TEXCOORD0;\n"
    "out highp vec3 xlv_TEXCOORD1;\n"
    "void main() {\n"
    "  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
    "  xlv_COLOR = _glesColor;\n"
    "  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;\n"
    "  xlv_TEXCOORD1 = _glesTANGENT.xyz;\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "precision mediump float;\n"
    "uniform lowp sampler2D _MainTex;\n"
    "uniform lowp vec4 _TintColor;\n"
    "in lowp vec4 xlv_COLOR;\n"
    "in highp vec2 xlv_TEXCOORD0;\n"
    "in highp vec3 xlv_TEXCOORD1;\n"
    "out lowp vec4 color;\n"
    "void main() {\n"
    "  lowp vec4 texel = mix(texture(_MainTex, xlv_TEXCOORD0), texture(_MainTex, xlv_TEXCOORD1.xy), xlv_TEXCOORD1.z);\n"
    "  color = texel * xlv_COLOR * _TintColor;\n"
    "}\n"
    "#endif\n";
} // namespace

ShaderFixture MakeParticleShaderFixture(int64_t pathID)
{
    GpuProgramBlobDescription description;
    description.programType = 4;
    description.code = kParticleProgram;
    // Position, colour, normal, texture coordinates and the tangent's slot.
    description.bindings = {{0, 0}, {2, 1}, {1, 2}, {3, 4}, {7, 6}};
    ShaderFixture shader;
    shader.pathID = pathID;
    shader.name = kParticleShaderName;
    shader.entries.push_back(GpuProgramBlobWriter::Write(description));
    shader.entries.push_back(GpuProgramBlobWriter::Write(description));
    shader.script = std::string("Shader \"") + kParticleShaderName +
                    "\" {\nProperties {\n _TintColor (\"Tint Color\", Color) = (1,1,1,1)\n"
                    " _MainTex (\"Particle Texture\", 2D) = \"white\" {}\n}\n"
                    "SubShader {\n Tags { \"Queue\"=\"Transparent\" }\n Pass {\n"
                    "  Cull Off\n  ZWrite Off\n  Blend SrcAlpha OneMinusSrcAlpha\n"
                    "  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                    "  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n }\n}\n}\n";
    shader.baked = true;
    return shader;
}

bool AddParticleShaderFixture(std::vector<ShaderFixture>& shaders, std::string& error)
{
    for (const ShaderFixture& shader : shaders)
        if (shader.pathID == kParticleShaderPathID || shader.name == kParticleShaderName)
        {
            error = "the particle shader's name or path ID is taken by " + shader.name;
            return false;
        }
    shaders.push_back(MakeParticleShaderFixture());
    return true;
}

void AddParticleMaterial(OwnedObjects& owned, LiveObjectFileWriter& writer)
{
    // The shader stands in for the record of the same file.
    Shader& shader = static_cast<Shader&>(*owned.Produce(Shader::kClassID));
    writer.MapExternalReference(shader.GetInstanceID(), 0, kParticleShaderPathID);
    Material& material = static_cast<Material&>(*owned.Produce(Material::kClassID));
    material.SetName(kParticleMaterialName);
    material.SetShader(&shader);
    Texture2D& texture = static_cast<Texture2D&>(*owned.Produce(Texture2D::kClassID));
    texture.SetName(kParticleTextureName);
    texture.InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, nullptr);
    const std::vector<ColorRGBA32> white(16, ColorRGBA32(255, 255, 255, 255));
    texture.SetPixels32(0, white.data(), static_cast<int>(white.size()));
    FastPropertyName mainTexture;
    mainTexture.index = FastPropertyName::LookupOrRegister("_MainTex");
    material.GetSavedProperties().m_TexEnvs[mainTexture].m_Texture = PPtr<Texture>(&texture);
    FastPropertyName tint;
    tint.index = FastPropertyName::LookupOrRegister("_TintColor");
    material.GetSavedProperties().m_Colors[tint] = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    writer.Add(material, kParticleMaterialPathID);
    writer.Add(texture, kParticleTexturePathID);
}
