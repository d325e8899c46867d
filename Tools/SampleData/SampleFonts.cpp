#include "Tools/SampleData/SampleFonts.h"

#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/SerializedFileWriter.h"

#include <fstream>
#include <iterator>

namespace
{
const SampleKitFont* s_Current = nullptr;

namespace maker = font_asset_maker;

// The kit's material properties the shader reads, with their defaults.
constexpr const char kDistanceFieldProperties[] =
    " _MainTex (\"Font Atlas\", 2D) = \"white\" {}\n _FaceColor (\"Face Color\", Color) = (1,1,1,1)\n"
    " _FaceDilate (\"Face Dilate\", Range(-1,1)) = 0\n _OutlineColor (\"Outline Color\", Color) = (0,0,0,1)\n"
    " _OutlineWidth (\"Outline Thickness\", Range(0,1)) = 0\n _WeightRegular (\"Weight Normal\", Float) = 0\n"
    " _WeightBold (\"Weight Bold\", Float) = 0.5\n _Spread (\"Spread\", Float) = 8\n"
    " _CullMode (\"Cull Mode\", Float) = 0\n _DepthTestMode (\"Depth Test\", Float) = 4\n";
} // namespace

bool MakeKitDistanceFieldShader(int64_t pathID, ShaderFixture& shader, std::string& error)
{
    std::ifstream file(ORVEX_TEXT_KIT_SHADER_FILE, std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (source.empty())
    {
        error = std::string("cannot read the distance-field shader from ") + ORVEX_TEXT_KIT_SHADER_FILE;
        return false;
    }
    GpuProgramBlobDescription program;
    program.programType = 4;
    program.code = source;
    // Position, colour and the two texture coordinates.
    program.bindings = {{0, 0}, {2, 1}, {3, 4}, {4, 5}};
    shader = ShaderFixture();
    shader.pathID = pathID;
    shader.name = kSampleKitFontShaderName;
    shader.entries = {GpuProgramBlobWriter::Write(program), GpuProgramBlobWriter::Write(program)};
    shader.script = std::string("Shader \"") + kSampleKitFontShaderName + "\" {\nProperties {\n" +
                    kDistanceFieldProperties +
                    "}\nSubShader {\n Tags { \"Queue\"=\"Transparent\" \"RenderType\"=\"Transparent\" }\n Pass {\n"
                    "  Cull [_CullMode]\n  ZWrite Off\n  ZTest [_DepthTestMode]\n  Blend SrcAlpha OneMinusSrcAlpha\n"
                    "  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                    "  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n }\n}\n}\n";
    shader.baked = true;
    return true;
}

SampleKitFont::SampleKitFont() = default;

SampleKitFont::~SampleKitFont()
{
    if (s_Current == this)
        s_Current = nullptr;
    m_Objects.reset();
    if (m_Shader != nullptr)
        DestroyObjectImmediate(m_Shader, 0);
}

bool SampleKitFont::Make(std::string& error)
{
    maker::DistanceFieldSettings settings;
    settings.fontPath = ORVEX_BUILTIN_FONT_FILE;
    settings.codes = maker::DefaultCharacterCodes();
    maker::DistanceFieldFont font;
    if (!maker::RenderDistanceFieldFont(settings, font, error))
        return false;
    m_Shader = static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    if (m_Shader == nullptr)
    {
        error = "cannot make the kit font's shader";
        return false;
    }
    m_Shader->Reset();
    if (!MakeKitDistanceFieldShader(kSampleKitFontShaderPathID, m_ShaderRecord, error))
        return false;
    maker::FontAssetDescription description;
    description.name = kSampleKitFontName;
    description.sourceFontPath = "DejaVuSans.ttf";
    description.shader = m_Shader;
    auto objects = std::make_unique<maker::FontAssetObjects>();
    if (!maker::MakeFontAssetObjects(font, description, *objects, error))
        return false;
    m_Objects = std::move(objects);
    s_Current = this;
    return true;
}

zembla::Ref<text_kit::TextKitFontAsset> SampleKitFont::Asset() const
{
    return m_Objects != nullptr ? m_Objects->asset : nullptr;
}

void SampleKitFont::MapInto(LiveObjectFileWriter& writer) const
{
    if (m_Objects == nullptr)
        return;
    const int32_t file = writer.AddExternal(kSampleKitFontFile);
    writer.MapExternalReference(m_Objects->script->GetInstanceID(), file, kSampleKitFontScriptPathID);
    writer.MapExternalReference(m_Objects->behaviour->GetInstanceID(), file, kSampleKitFontAssetPathID);
    writer.MapExternalReference(m_Objects->atlas->GetInstanceID(), file, kSampleKitFontAtlasPathID);
    writer.MapExternalReference(m_Objects->material->GetInstanceID(), file, kSampleKitFontMaterialPathID);
    writer.MapExternalReference(m_Shader->GetInstanceID(), file, kSampleKitFontShaderPathID);
}

void SampleKitFont::AddTo(LiveObjectFileWriter& writer) const
{
    if (m_Objects == nullptr)
        return;
    writer.Add(*m_Objects->script, kSampleKitFontScriptPathID);
    writer.Add(*m_Objects->behaviour, kSampleKitFontAssetPathID);
    writer.Add(*m_Objects->atlas, kSampleKitFontAtlasPathID);
    writer.Add(*m_Objects->material, kSampleKitFontMaterialPathID);
    writer.MapExternalReference(m_Shader->GetInstanceID(), 0, kSampleKitFontShaderPathID);
    AddShaderRecord(writer.GetDescription(), m_ShaderRecord);
}

const SampleKitFont* CurrentSampleKitFont()
{
    return s_Current;
}
